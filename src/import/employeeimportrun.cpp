/*
 * Imports employees from a tab-separated text file into the Emplea table inside one locked
 * transaction, and writes each refused or updated line with its reason to a report file. run opens
 * the source, creates the report as an output file that replaces its target only on commit, reads
 * the first non-empty line, then connects and begins the transaction, retrying for as long as the
 * user agrees. Each line is checked by EmployeeLine, looked up by card, then inserted, updated or
 * refused, and the counters and progress are refreshed after every line. Every failure or cancel
 * after the transaction starts goes through one path that rolls back and discards the report.
 * Success finishes the report, records an audit entry, commits, and only then puts the report in
 * place.
 */
#include "employeeimportrun.h"

#include "core/userfiles.h"
#include "employeeline.h"
#include "linereader.h"
#include "storage/lockedtransaction.h"

#include "storage/audit.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "storage/engineerror.h"
#include "storage/tables/emplea.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

namespace marcora::import {

bool EmployeeImportRun::sameFile(const QString& a, const QString& b)
{
    // The key is the trimmed absolute path in lower case, so "Data/A.txt " and "data/a.txt" in the
    // same folder compare equal.
    auto key = [](const QString& p) { return QFileInfo(p.trimmed()).absoluteFilePath().toLower(); };
    if (key(a) == key(b))
        return true;
    // A symbolic or hard link names the same file under another path: only the device and the
    // inode tell.
    struct stat sa
    {
    }, sb{};
    // If either path cannot be stat'ed, for example a report that does not exist yet, the two
    // count as different files.
    if (::stat(QFile::encodeName(a.trimmed()).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b.trimmed()).constData(), &sb) != 0)
        return false;
    // Both the device and the inode must match: equal inode numbers on different devices are
    // different files.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

EmployeeImportRun::EmployeeImportRun(EmployeeImportOptions options, core::Prompter& prompter)
    : m_opt(std::move(options)), m_prompter(prompter)
{
}

QString EmployeeImportRun::summary() const
{
    // The refusals line is added only when something was rejected, and it names only the reasons
    // whose counts are above zero.
    return QStringLiteral(
               "El proceso de importación ha concluído.\r\n\r\nde %1 registros, %2 han sido importados del "
               "archivo: %3")
               .arg(m_counters.processed)
               .arg(m_counters.accepted)
               .arg(m_opt.sourcePath) +
           (m_counters.rejected > 0 ? QStringLiteral("\r\n") + m_counters.refusalsLine() : QString());
}

QString EmployeeImportRun::checkChoices(const QString& sourcePath, const QString& reportPath,
                                        bool scheduleChosen)
{
    // The checks run in this order and the first failure is returned, so an empty source hides
    // every later problem.
    if (sourcePath.trimmed().isEmpty())
        return QStringLiteral("Error: Debe suministar un archivo de texto de origen.");
    if (reportPath.trimmed().isEmpty())
        return QStringLiteral("Error: Debe suministar un nombre de archivo para el informe de importación.");
    if (!scheduleChosen)
        return QStringLiteral("Error: Necesita seleccionar un horario hábil válido.");
    if (sameFile(sourcePath, reportPath))
        return QStringLiteral(
            "Error: El archivo de origen de empleados y el de informe no pueden ser el mismo.");
    return QString();
}

core::RunOutcome EmployeeImportRun::fail(const QString& text)
{
    // Shows the message through the prompter and returns Failed, so callers can return its result
    // directly.
    m_prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(text));
    return core::RunOutcome::Failed;
}

core::RunOutcome EmployeeImportRun::run(core::JobContext& job)
{
    // The counters are reset so that a second run on the same object starts from zero.
    m_counters = ImportCounters();
    m_updated = 0;
    const QFileInfo info(m_opt.sourcePath);
    // A missing source leaves the size at -1, and percent() then reports 0.
    m_counters.fileSize = info.exists() ? info.size() : -1;

    // Opened without blocking, a regular file only: a FIFO or a device would never answer.
    QFile source;
    {
        QString why;
        bool missing = false;
        // The missing flag separates a file that does not exist from any other open failure, which
        // is reported with openUserFile's own text.
        const int fd = core::openUserFile(m_opt.sourcePath, why, &missing);
        if (fd < 0)
            return fail(
                missing
                    ? QStringLiteral("No es posible abrir el archivo %1: no existe.").arg(m_opt.sourcePath)
                    : why);
        // If QFile fails to take the descriptor, it is closed here by hand. Once the open
        // succeeds, AutoCloseHandle makes QFile close it.
        if (!source.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return fail(QStringLiteral("No es posible abrir el archivo %1.").arg(m_opt.sourcePath));
        }
    }
    // This is checked again before the report is created, so a report path that names the source
    // never reaches report creation.
    if (sameFile(m_opt.sourcePath, m_opt.reportPath))
        return fail(
            QStringLiteral("El archivo de origen de empleados y el de informe no pueden ser el mismo."));
    // The report is written beside its target and takes its place only when the run commits, so
    // a failed or cancelled run leaves whatever file was there untouched.
    core::OutputFile report(m_opt.reportPath);
    {
        QString why;
        if (!report.create(why))
            return fail(why);
    }
    // Used on every early exit after the report exists but before the transaction has begun.
    auto dropReport = [&report]() { report.discard(); };

    LineReader reader(source);
    const QString readError = QStringLiteral("No es posible leer el archivo %1: ").arg(m_opt.sourcePath);
    // The first line is read before the database is touched, so an empty or unreadable file fails
    // without opening a connection.
    LineReader::Status st = reader.nextNonEmpty();
    if (st != LineReader::Status::Line) {
        dropReport();
        return fail(st == LineReader::Status::End ? QStringLiteral("El archivo seleccionado está vacío.")
                                                  : readError + reader.errorString());
    }

    QString error;
    QSqlDatabase db = storage::Database::connection(&error);
    if (!db.isOpen()) {
        dropReport();
        return fail(error);
    }
    storage::LockedTransaction tx(db);
    // Each failed begin asks the user to retry. Declining drops the report and returns Failed
    // without a second message, because the error was already shown.
    while (!tx.begin(QStringLiteral("Emplea"), error)) {
        if (!m_prompter.askRetry(QStringLiteral("Error: ") + storage::EngineError::describe(error),
                                 core::Prompter::Icon::Warning)) {
            dropReport();
            return core::RunOutcome::Failed;
        }
    }
    // The single exit for failure or cancel: it reports progress, rolls back the rows, discards
    // the report, and shows an error only when text is given. A cancel passes empty text.
    auto abandon = [&](const QString& text) {
        job.progress(m_counters.bytesRead, m_counters.fileSize,
                     QStringLiteral("Cancelando el proceso de importación..."));
        tx.rollback();
        dropReport();
        if (!text.isEmpty())
            m_prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(text));
    };

    storage::tables::EmpleaWriter writer(db);
    if (!writer.prepare(error)) {
        abandon(error);
        return core::RunOutcome::Failed;
    }
    const QString sourceFolder = info.absolutePath();

    // Lines are numbered as in the file, from 0, so blank lines passed over still count.
    auto writeReport = [&](const QString& line, const QString& reason) {
        // Each report entry is "Linea N:" followed by the line, a newline, the reason and a
        // newline, written as UTF-8. A negative write result counts as a failure.
        const QString text = QStringLiteral("Linea %1:").arg(reader.lineNumber() - 1) + line +
                             QLatin1Char('\n') + reason + QLatin1Char('\n');
        return report.write(text.toUtf8()) >= 0;
    };
    auto refresh = [&]() {
        m_counters.bytesRead = reader.bytesConsumed();
        job.progress(m_counters.bytesRead, m_counters.fileSize, m_counters.countersLine());
    };
    // Progress at zero bytes is shown before the first line is handled.
    job.progress(0, m_counters.fileSize, m_counters.countersLine());

    // Cards met in this file, to tell a line repeated in it from an employee stored before.
    QSet<QString> seen;
    for (;;) {
        // Cancellation is checked before every line, including the first, and it discards
        // everything done so far.
        if (job.cancelConfirmed(cancelQuestion())) {
            abandon(QString());
            return core::RunOutcome::Cancelled;
        }

        QString line, reason;
        EmployeeRecord rec;
        // An overlong line is never decoded: the report shows its length instead of its text, and
        // it is counted as unreadable.
        if (reader.overlong()) {
            line = QStringLiteral("(línea de %1 caracteres)").arg(reader.lineLength());
            reason = QStringLiteral("La línea es demasiado larga para ser un empleado.");
        } else {
            line = decodeText(reader.line());
            reason = EmployeeLine::validate(EmployeeLine::split(line), m_opt.fieldLabels, sourceFolder, rec);
            // onPicture fires only for a valid line that named a photograph, and only if a handler
            // was set.
            if (reason.isEmpty() && !rec.picturePath.isEmpty() && onPicture)
                onPicture(rec.picturePath);
        }

        bool accepted = false;
        if (!reason.isEmpty())
            ++(reader.overlong() ? m_counters.unreadable : m_counters.invalid);
        if (reason.isEmpty()) {
            bool exists = false;
            int division = 0;
            // find reports whether the card is already stored and in which division. Rows inserted
            // earlier in this run are found too, since they share the transaction.
            if (!writer.find(rec.card, exists, division, error)) {
                abandon(error);
                return core::RunOutcome::Failed;
            }
            storage::tables::EmpleaRow row;
            row.id = rec.card;
            row.emp = m_opt.divisionId;
            row.id2 = rec.payroll;
            row.name = rec.name;
            row.pat = rec.pat;
            row.mat = rec.mat;
            row.full = rec.full();
            row.normal = m_opt.normal;
            row.extra = m_opt.extra;
            for (size_t i = 0; i < 5; ++i)
                row.add[i] = rec.add[i];
            // With pictures off, row.picture keeps its default even when the line named a
            // photograph.
            if (m_opt.pictures)
                row.picture = rec.picture;
            row.depId = m_opt.department;
            if (!exists) {
                if (!writer.insert(row, error)) {
                    abandon(error);
                    return core::RunOutcome::Failed;
                }
                accepted = true;
            } else if (m_opt.updateExisting && division == m_opt.divisionId) {
                if (!writer.updateGiven(row, error)) {
                    abandon(error);
                    return core::RunOutcome::Failed;
                }
                accepted = true;
                ++m_updated;
                if (!writeReport(line,
                                 QStringLiteral("El empleado con número de tarjeta %1 ha sido actualizado.")
                                     .arg(rec.card))) {
                    abandon(report.errorString());
                    return core::RunOutcome::Failed;
                }
            } else {
                // Refused: the card exists in another division, or updating is off. For example,
                // if card 123 appears twice and is new, the first line inserts it, and the second
                // finds it stored and sees it in seen, so it counts as repeatedInFile rather than
                // alreadyStored.
                reason = QStringLiteral("El empleado con número de tarjeta %1 ya existe en la base de datos.")
                             .arg(rec.card);
                ++(seen.contains(rec.card) ? m_counters.repeatedInFile : m_counters.alreadyStored);
            }
            // The card is added to seen only after the lookup, so its first occurrence is never
            // counted as repeated.
            seen.insert(rec.card);
        }
        // Inserted lines are not reported, updates were reported above, and every other line is
        // written with its reason.
        if (!accepted && !writeReport(line, reason)) {
            abandon(report.errorString());
            return core::RunOutcome::Failed;
        }
        // Updates count as accepted, so processed always equals accepted plus rejected.
        ++(accepted ? m_counters.accepted : m_counters.rejected);
        ++m_counters.processed;
        refresh();

        // The next line is read at the end of the loop, because the first one was read before the
        // transaction began.
        st = reader.nextNonEmpty();
        if (st == LineReader::Status::End)
            break;
        if (st == LineReader::Status::Error) {
            abandon(readError + reader.errorString());
            return core::RunOutcome::Failed;
        }
    }

    job.progress(m_counters.bytesRead, m_counters.fileSize,
                 QStringLiteral("Finalizando el proceso de importación..."));
    // The report is whole on the disk before the rows are committed: a full disk refuses the run.
    if (!report.finish(error)) {
        abandon(error);
        return core::RunOutcome::Failed;
    }
    // The audit entry carries the file and the processed, accepted, updated and rejected counts.
    const storage::audit::Entry entry =
        storage::audit::run(storage::audit::Action::Importacion, QStringLiteral("Emplea"),
                            {{QStringLiteral("Archivo"), m_opt.sourcePath},
                             {QStringLiteral("Procesados"), m_counters.processed},
                             {QStringLiteral("Aceptados"), m_counters.accepted},
                             {QStringLiteral("Actualizados"), m_updated},
                             {QStringLiteral("Rechazados"), m_counters.rejected}});
    // The audit entry is recorded on the same connection before the commit. If either step fails,
    // abandon rolls back the rows and discards the finished report.
    if (!storage::audit::record(db, entry, error) || !tx.commit(error)) {
        abandon(error);
        return core::RunOutcome::Failed;
    }
    // The rows are in: a report that cannot take its place is said, but the run stands.
    if (!report.commit(error))
        m_prompter.warning(QStringLiteral("Error: ") + error);
    // The summary is shown only when a run completes.
    m_prompter.info(summary());
    return core::RunOutcome::Completed;
}

} // namespace marcora::import
