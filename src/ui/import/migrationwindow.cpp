/*
 * Drives the migration of an older installation's database folder. migrate() first asks whether
 * existing data may be replaced, then loops. Each pass runs a fresh MigrationWindow whose worker
 * writes into a Result shared through a shared_ptr. The report built from that Result decides the
 * next step: either offer to skip refused rows and run again, or show the closing message.
 */
#include "migrationwindow.h"

#include "ui/widgets/jobrunner.h"

#include "core/sessionstate.h"

#include <QDir>
#include <QLabel>

namespace marcora::ui {

namespace {

// The report in a message box: every table, but only the first refusals.
QString boxText(const QStringList& lines)
{
    // Up to 42 lines go in whole. With 100 lines, the first 40 are kept, then a line counting 59
    // more, then the last line, so 40 + 59 + 1 covers all 100. The +2 margin avoids replacing just
    // one or two lines with a summary line.
    constexpr int kShown = 40;
    if (lines.size() <= kShown + 2)
        return lines.join(QStringLiteral("\r\n"));
    QStringList shown = lines.mid(0, kShown);
    shown << QStringLiteral("  ... y %1 líneas más").arg(lines.size() - kShown - 1) << lines.last();
    return shown.join(QStringLiteral("\r\n"));
}

} // namespace

MigrationWindow::MigrationWindow(import::LegacyMigration::Options options, core::Prompter& prompter,
                                 QWidget* parent)
    : ProcessWindow(QStringLiteral("frm_Migrate"), QDir::toNativeSeparators(options.folder),
                    QStringLiteral("lbl_Counters"), QStringLiteral("Leyendo las tablas..."), prompter,
                    parent),
      m_options(std::move(options)), m_result(std::make_shared<import::LegacyMigration::Result>())
{
    setWindowTitle(QStringLiteral("Importar datos de una instalación anterior"));
    layOut(520);
}

void MigrationWindow::startRun()
{
    const import::LegacyMigration::Options options = m_options;
    const std::shared_ptr<import::LegacyMigration::Result> result = m_result;
    m_runner->start([options, result](core::Prompter& prompter, core::JobContext& job) {
        import::LegacyMigration migration(options, prompter);
        *result = migration.run(job);
        // The outcome is stored in the Result as well, so migrate can read it after exec()
        // returns.
        return int(result->outcome);
    });
}

bool MigrationWindow::succeeded(int result) const
{
    return result == int(core::RunOutcome::Completed);
}

bool MigrationWindow::migrate(const QString& folder, core::Prompter& prompter, QWidget* parent)
{
    using import::LegacyMigration;
    LegacyMigration::Options o;
    o.folder = folder;
    o.tablePassword = core::session().settings.TablePassword;
    bool holds = false;
    QString error;
    // If the check itself fails, its error is shown and nothing runs.
    if (!LegacyMigration::currentHoldsData(holds, &error)) {
        prompter.error(QStringLiteral("Error: ") + error);
        return false;
    }
    if (holds) {
        if (!prompter.askYesNo(
                QStringLiteral("La base de datos actual ya tiene datos.\r\n¿Desea reemplazarlos con los "
                               "de la instalación anterior?"),
                core::Prompter::Icon::Warning))
            return false;
        o.replace = true;
    }
    // Repeats only after the user agrees to leave refused rows out; each pass builds a new window
    // from the updated options.
    for (;;) {
        MigrationWindow w(o, prompter, parent);
        w.exec();
        const LegacyMigration::Result& r = w.migrationResult();
        const QString text = boxText(LegacyMigration::report(r));
        if (r.stop == LegacyMigration::Stop::RowsRefused) {
            if (prompter.askYesNo(text +
                                      QStringLiteral("\r\n\r\n¿Desea migrar los demás datos y dejar fuera lo "
                                                     "rechazado?"),
                                  core::Prompter::Icon::Warning)) {
                // The retry starts from the beginning with skipErrors set.
                o.skipErrors = true;
                continue;
            }
            return false;
        }
        // Only Completed returns true; a cancelled run shows the same report as information.
        switch (r.outcome) {
        case core::RunOutcome::Completed:
            prompter.info(QStringLiteral("Información: ") + text);
            return true;
        case core::RunOutcome::Cancelled:
            prompter.info(QStringLiteral("Información: ") + text);
            return false;
        case core::RunOutcome::Failed:
            prompter.error(text);
            return false;
        }
    }
}

} // namespace marcora::ui
