/*
 * Imports a recognised clock file line by line into the event inserter, inside one transaction.
 * run() opens the file, skips a station header, takes a database connection and begins the
 * inserter. It then parses each line with ClockLineParser, counts refused lines and hands good
 * punches to the inserter. After the last line it flushes, works out the duplicate figures, checks
 * that the whole file was read, attaches an audit hook and commits. Every failure after begin goes
 * through abandon, which rolls back. m_counters is reset by each run and is what counters() and
 * summary() report.
 */
#include "clockimportrun.h"

#include "clocklineparser.h"
#include "linereader.h"

#include "storage/audit.h"
#include "storage/bulk/eventinserter.h"
#include "storage/database.h"
#include "storage/engineerror.h"

#include "core/userfiles.h"

#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace marcora::import {

using storage::bulk::EventInserter;

namespace {
// How often the counters line is refreshed; the cancel request is looked at on every line.
constexpr int kReportEvery = 2048;
} // namespace

ClockImportRun::ClockImportRun(QString path, ClockRecognition recognition, core::Prompter& prompter)
    : m_path(std::move(path)), m_rec(std::move(recognition)), m_prompter(prompter),
      m_currentYear(QDate::currentDate().year())
{
}

QString ClockImportRun::summary() const
{
    // The refusals line is appended only when at least one line was rejected.
    return QStringLiteral(
               "El proceso de importación ha concluído.\r\n\r\nde %1 registros, %2 han sido importados del "
               "archivo: %3")
               .arg(m_counters.processed)
               .arg(m_counters.accepted)
               .arg(m_path) +
           (m_counters.rejected > 0 ? QStringLiteral("\r\n") + m_counters.refusalsLine() : QString());
}

// Shows the engine-described error and returns Failed, so each early exit can be a single return.
core::RunOutcome ClockImportRun::fail(const QString& text)
{
    m_prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(text));
    return core::RunOutcome::Failed;
}

core::RunOutcome ClockImportRun::run(core::JobContext& job)
{
    m_counters = ImportCounters();
    const QFileInfo info(m_path);
    // Set to -1 when the file is not there, and the truncation check near the end is skipped for
    // -1.
    m_counters.fileSize = info.exists() ? info.size() : -1;

    // Opened without blocking, a regular file only: a FIFO or a device would never answer.
    QFile file;
    {
        QString why;
        bool missing = false;
        // openUserFile sets missing when the path does not exist, which picks the plainer message
        // over the reason text in why.
        const int fd = core::openUserFile(m_path, why, &missing);
        if (fd < 0)
            return fail(missing ? QStringLiteral("No es posible abrir el archivo %1: no existe.").arg(m_path)
                                : why);
        // With AutoCloseHandle, the QFile owns fd only once open succeeds, so the failure branch
        // has to close it itself.
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return fail(QStringLiteral("No es posible abrir el archivo %1.").arg(m_path));
        }
    }
    LineReader reader(file, ClockRecognizer::MaxLineLength);
    const QString readError = QStringLiteral("No es posible leer el archivo %1: ").arg(m_path);

    // Starting as Line makes the next step read the first non-empty line of an ordinary file. A
    // station file has its header read first and then its first punch line. A station file that
    // ends after its header is reported as empty.
    LineReader::Status st = LineReader::Status::Line;
    if (m_rec.StationFile)
        st = reader.nextNonEmpty(); // the header
    if (st == LineReader::Status::Line)
        st = reader.nextNonEmpty();
    if (st == LineReader::Status::Error)
        return fail(readError + reader.errorString());
    if (st == LineReader::Status::End)
        return fail(QStringLiteral("El archivo seleccionado está vacío."));

    QString error;
    QSqlDatabase db = storage::Database::connection(&error);
    if (!db.isOpen())
        return fail(error);
    // Created only after a first line is known to exist, so an empty file never touches the
    // database.
    const std::unique_ptr<EventInserter> events = EventInserter::create(db, m_counters.fileSize, m_join);
    // begin is retried for as long as the user chooses Retry. Declining returns Failed with
    // nothing to roll back, since no transaction was started.
    while (!events->begin(error)) {
        if (!m_prompter.askRetry(QStringLiteral("Error: ") + storage::EngineError::describe(error),
                                 core::Prompter::Icon::Warning))
            return core::RunOutcome::Failed;
    }

    // From here on every way out either commits the whole run or rolls all of it back.
    auto abandon = [&](const QString& text) {
        job.progress(m_counters.bytesRead, m_counters.fileSize,
                     QStringLiteral("Cancelando el proceso de importación..."));
        events->rollback();
        // An empty text is the cancel case, which rolls back without an error box.
        if (!text.isEmpty())
            m_prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(text));
    };
    const ClockLineParser parser(m_rec, m_currentYear);
    // badLines counts lines the parser refused. The inserter counts duplicates, and the two
    // together make up rejected.
    qint64 badLines = 0;
    int sinceReport = 0;
    // Rows still waiting in the inserter count as processed; they are accepted or refused once
    // written.
    auto refresh = [&]() {
        m_counters.accepted = events->accepted();
        m_counters.rejected = badLines + events->duplicates();
        // For example, 900 accepted, 40 rejected and 60 still pending give 1000 processed.
        m_counters.processed = m_counters.accepted + m_counters.rejected + events->pending();
        m_counters.bytesRead = reader.bytesConsumed();
        job.progress(m_counters.bytesRead, m_counters.fileSize, m_counters.countersLine());
    };
    job.progress(0, m_counters.fileSize, m_counters.countersLine());

    for (;;) {
        // Asked before each line. On a confirmed cancel the counters are refreshed first, so
        // counters() shows where the run stopped, and then everything is rolled back.
        if (job.cancelConfirmed(cancelQuestion())) {
            refresh();
            abandon(QString());
            return core::RunOutcome::Cancelled;
        }
        ClockPunch punch;
        // An overlong line is refused without parsing its truncated text.
        const ClockLineParser::Result parsed =
            reader.overlong() ? ClockLineParser::Result::Overlong : parser.parse(reader.line(), punch);
        if (parsed != ClockLineParser::Result::Ok) {
            ++badLines;
            // Card refusals go to badCard; every other refusal, Overlong included, goes to
            // unreadable.
            ++(parsed == ClockLineParser::Result::Card ? m_counters.badCard : m_counters.unreadable);
        } else if (!events->add({punch.card, punch.date, punch.time, punch.function}, error)) {
            abandon(error);
            return core::RunOutcome::Failed;
        }
        if (++sinceReport >= kReportEvery) {
            sinceReport = 0;
            refresh();
        }
        // The current line was read before the loop or at the end of the previous pass. End leaves
        // the loop normally, while Error abandons the run.
        st = reader.nextNonEmpty();
        if (st == LineReader::Status::End)
            break;
        if (st == LineReader::Status::Error) {
            abandon(readError + reader.errorString());
            return core::RunOutcome::Failed;
        }
    }
    // Pending rows are written before the final refresh, so accepted and duplicates are complete
    // when they are read.
    if (!events->flush(error)) {
        abandon(error);
        return core::RunOutcome::Failed;
    }
    refresh();
    // Fills repeatedInFile with the duplicates that come from lines repeated within this file.
    if (!events->repeatedInRun(m_counters.repeatedInFile, error)) {
        abandon(error);
        return core::RunOutcome::Failed;
    }
    // The other duplicates were already stored: 10 duplicates, of which 4 repeat within the file,
    // give 6. The floor of 0 keeps the count from going negative.
    m_counters.alreadyStored = qMax<qint64>(0, events->duplicates() - m_counters.repeatedInFile);
    // A file cut short while it was read would give a partial run that looks complete.
    if (m_counters.fileSize >= 0 && reader.bytesConsumed() < m_counters.fileSize) {
        abandon(QStringLiteral("El archivo %1 cambió mientras se importaba; no se importó ningún registro.")
                    .arg(m_path));
        return core::RunOutcome::Failed;
    }

    job.progress(m_counters.bytesRead, m_counters.fileSize,
                 QStringLiteral("Finalizando el proceso de importación..."));
    // The hook captures db and the counters by reference. events is local to run(), so the hook
    // cannot be called after they are gone. The audit entry carries the final figures computed
    // above.
    events->beforeCommit = [&](QString& why) {
        const storage::audit::Entry entry =
            storage::audit::run(storage::audit::Action::Importacion, QStringLiteral("Event"),
                                {{QStringLiteral("Archivo"), m_path},
                                 {QStringLiteral("Procesados"), m_counters.processed},
                                 {QStringLiteral("Aceptados"), m_counters.accepted},
                                 {QStringLiteral("Rechazados"), m_counters.rejected}});
        return storage::audit::record(db, entry, why);
    };
    if (!events->commit(error)) {
        abandon(error);
        return core::RunOutcome::Failed;
    }
    // The summary is shown only after a successful commit.
    m_prompter.info(summary());
    return core::RunOutcome::Completed;
}

} // namespace marcora::import
