#pragma once

#include "import/legacymigration.h"
#include "ui/widgets/processwindow.h"

#include <memory>

namespace marcora::ui {

// frm_Migrate: the migration of an older installation's database folder, shown modally with the
// folder, the table being read, the progress bar and "Cancelar". The run goes on a worker thread.
class MigrationWindow : public ProcessWindow
{
    Q_OBJECT
public:
    MigrationWindow(import::LegacyMigration::Options options, core::Prompter& prompter,
                    QWidget* parent = nullptr);

    // Valid once exec() has returned.
    const import::LegacyMigration::Result& migrationResult() const { return *m_result; }

    // The whole exchange behind the menu entry: the replace question when the current database
    // holds data, the run, the closing report, and the offer to leave refused rows out.
    // True when data were written.
    static bool migrate(const QString& folder, core::Prompter& prompter, QWidget* parent);

protected:
    void startRun() override;
    bool succeeded(int result) const override;

private:
    import::LegacyMigration::Options m_options;
    std::shared_ptr<import::LegacyMigration::Result> m_result;
};

} // namespace marcora::ui
