#pragma once

#include "catalogs/auditlog.h"
#include "core/prompter.h"
#include "core/rightslevel.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace marcora::ui {

// "Bitácora": who changed what and when, read only. Filters by dates, user, table and card;
// the selected entry's values before and after are shown below the list.
class AuditWindow : public QWidget
{
    Q_OBJECT

public:
    explicit AuditWindow(core::Prompter& prompter, QWidget* parent = nullptr);
    ~AuditWindow() override;

    // Only the highest level may read the trail.
    static bool allowed(int level)
    {
        return core::RightsLevel::allows(level, core::RightsLevel::Right::Administer);
    }

    // Reads the entries the filters choose; false after a database error (already shown).
    bool refresh();
    int rowCount() const;

private:
    void showSelected();
    void loadNames();

    core::Prompter& m_prompter;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_user;
    QComboBox* m_table;
    QLineEdit* m_card;
    QTableWidget* m_grid;
    QPlainTextEdit* m_before;
    QPlainTextEdit* m_after;
    QLabel* m_count;
    QList<catalogs::AuditLog::Row> m_rows;
    catalogs::AuditLog::Names m_names;
};

} // namespace marcora::ui
