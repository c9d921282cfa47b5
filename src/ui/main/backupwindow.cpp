/*
 * Runs a database backup or restore through the shared ProcessWindow frame and reports the outcome
 * in a message box. The static entry points backup and restore first get a path from choose.
 * choose uses the chooseFile hook when one is set and the file dialogs otherwise. restore also
 * inspects the file and asks for confirmation before running. Both then run a modal BackupWindow,
 * whose startRun hands m_runner a job that calls storage::Backup and shows one message for each
 * RunOutcome. The job's int result is that RunOutcome, which succeeded and restore compare with
 * Completed.
 */
#include "backupwindow.h"

#include "core/prompter.h"
#include "storage/audit.h"
#include "storage/backup.h"
#include "ui/widgets/filechooser.h"
#include "ui/widgets/jobrunner.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QLabel>

namespace marcora::ui {

// Empty by default. While it holds a function, choose returns that function's answer and no dialog
// opens.
std::function<QString(QWidget*, BackupWindow::Mode)> BackupWindow::chooseFile;

// The object name and the first status text depend on the mode; the path is kept for startRun.
BackupWindow::BackupWindow(Mode mode, const QString& path, core::Prompter& prompter, QWidget* parent)
    : ProcessWindow(mode == Mode::Backup ? QStringLiteral("frm_Respaldar") : QStringLiteral("frm_Restaurar"),
                    path, QStringLiteral("lbl_Table"),
                    mode == Mode::Backup ? QStringLiteral("Preparando el respaldo...")
                                         : QStringLiteral("Preparando la restauración..."),
                    prompter, parent),
      m_mode(mode), m_path(path)
{
    layOut(480);
}

void BackupWindow::startRun()
{
    // The job lambda gets its own copies of the mode and path rather than reading the window's
    // members.
    const Mode mode = m_mode;
    const QString path = m_path;
    m_runner->start([mode, path](core::Prompter& prompter, core::JobContext& job) {
        QString error;
        const core::RunOutcome o = mode == Mode::Backup ? storage::Backup::write(path, job, error)
                                                        : storage::Backup::restore(path, true, job, error);
        switch (o) {
        case core::RunOutcome::Completed:
            if (mode == Mode::Backup) {
                // A backup carries every table, password hashes included: who took one is recorded.
                QString ignored;
                // This is recorded only after a completed backup. The audit error text is
                // discarded, so a failed record changes neither the message nor the outcome.
                storage::audit::recordAlone(storage::audit::run(storage::audit::Action::Exportacion,
                                                                QString(),
                                                                {{QStringLiteral("Respaldo"), path}}),
                                            ignored);
            }
            prompter.info(
                mode == Mode::Backup
                    ? QStringLiteral("El respaldo ha concluido.\r\n\r\nArchivo: ") + path
                    : QStringLiteral("La restauración ha concluido. La sesión se abrirá de nuevo con los "
                                     "datos restaurados."));
            break;
        case core::RunOutcome::Cancelled:
            prompter.info(
                mode == Mode::Backup
                    ? QStringLiteral("El respaldo fue cancelado; no se escribió ningún archivo.")
                    : QStringLiteral("La restauración fue cancelada; la base de datos quedó como estaba."));
            break;
        case core::RunOutcome::Failed:
            // error holds whatever write or restore put in it when they returned Failed.
            prompter.error(QStringLiteral("Error: ") + error);
            break;
        }
        // The outcome travels as an int; succeeded and restore compare it with
        // RunOutcome::Completed.
        return int(o);
    });
}

bool BackupWindow::succeeded(int result) const
{
    return result == int(core::RunOutcome::Completed);
}

static QString choose(QWidget* parent, BackupWindow::Mode mode)
{
    if (BackupWindow::chooseFile)
        return BackupWindow::chooseFile(parent, mode);
    const QStringList filters{QStringLiteral("Respaldos de Marcora (*.sqlite)"),
                              QStringLiteral("Todos los archivos (*)")};
    const QString kind = QStringLiteral("respaldos");
    if (mode == BackupWindow::Mode::Backup) {
        // The suggested name carries the date and the time to the minute, so backups taken in
        // different minutes get different names.
        const QString suggested =
            QStringLiteral("marcora-%1.sqlite")
                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm")));
        return FileChooser::saveFile(parent, QStringLiteral("Respaldar la base de datos"), kind, suggested,
                                     filters);
    }
    return FileChooser::openFile(parent, QStringLiteral("Restaurar un respaldo"), kind, filters);
}

void BackupWindow::backup(core::Prompter& prompter, QWidget* parent)
{
    const QString path = choose(parent, Mode::Backup);
    // An empty path means no file was chosen, and nothing runs.
    if (path.isEmpty())
        return;
    BackupWindow w(Mode::Backup, path, prompter, parent);
    w.exec();
}

bool BackupWindow::restore(core::Prompter& prompter, QWidget* parent)
{
    const QString path = choose(parent, Mode::Restore);
    if (path.isEmpty())
        return false;
    // The file is checked before the question, which then says what it would bring.
    storage::Backup::Contents contents;
    QString error;
    // A file that fails inspect is refused with its error before any question is asked or any run
    // starts.
    if (!storage::Backup::inspect(path, contents, error)) {
        prompter.error(QStringLiteral("Error: ") + error);
        return false;
    }
    if (!prompter.askYesNo(
            QStringLiteral("La restauración sustituye todos los datos de esta base de datos por los "
                           "del respaldo:\r\n%1\r\n%2\r\n\r\n¿Está usted seguro en restaurar el respaldo?")
                .arg(path, storage::Backup::describe(contents)),
            core::Prompter::Icon::Warning))
        return false;
    BackupWindow w(Mode::Restore, path, prompter, parent);
    w.exec();
    // True only for a completed restore; a cancel, a failure or a "No" answer all give false.
    return w.outcome() == int(core::RunOutcome::Completed);
}

} // namespace marcora::ui
