/*
 * Exports absence days from the database to a payroll file in one of six layouts. load reads the
 * day rows once through the payroll-days query, and run calls it first if no load has succeeded.
 * run opens the NomiPaq period tables when that layout is chosen, writes each row through
 * formatLine into an ExportFile and gathers the days that have no period as log lines. The export
 * and its log are committed only at the end, so the failing and cancelling paths discard them; a
 * committed export is followed by an audit entry and a closing message.
 */
#include "payrollexport.h"

#include "nomipaqperiods.h"

#include "storage/audit.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/dialect.h"
#include "storage/queries/reportqueries.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <sys/stat.h>

namespace marcora::reports {

using storage::Dialect;

namespace {

// Same path, or two names of one file (a link): same device and inode.
bool sameFile(const QString& a, const QString& b)
{
    // Equal absolute paths decide at once; otherwise the device and inode of both names are
    // compared.
    const QFileInfo fa(a), fb(b);
    if (fa.absoluteFilePath() == fb.absoluteFilePath())
        return true;
    struct stat sa
    {
    }, sb{};
    // Both names must exist for this check: when either stat fails, as for a log not yet written,
    // the two names count as different files.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

PayrollExport::PayrollExport(const ReportSelection& sel, PayrollFormat format, bool sickLeave,
                             const QString& path, const core::Settings& settings, core::Prompter& prompter)
    : m_sel(sel), m_format(format), m_sick(sickLeave), m_path(path), m_settings(settings),
      m_prompter(prompter)
{
}

QString PayrollExport::formatName(PayrollFormat format)
{
    switch (format) {
    case PayrollFormat::Noi:
        return QStringLiteral("Noi");
    case PayrollFormat::NomiPaq:
        return QStringLiteral("NomiPaq");
    case PayrollFormat::Semicolon:
        return QStringLiteral("Separado por punto y coma");
    case PayrollFormat::Tab:
        return QStringLiteral("Separado por tabuladores");
    case PayrollFormat::Fixed:
        return QStringLiteral("Fijo");
    case PayrollFormat::Noi35:
        return QStringLiteral("Noi 3.5");
    }
    return QString();
}

PayrollFormat PayrollExport::formatFor(int stored, bool nomipaqOn)
{
    // Stored values other than 2 to 5, including 1 and any unknown value, fall back to NomiPaq or
    // NOI according to nomipaqOn.
    switch (stored) {
    case 2:
        return PayrollFormat::Semicolon;
    case 3:
        return PayrollFormat::Tab;
    case 4:
        return PayrollFormat::Fixed;
    case 5:
        return PayrollFormat::Noi35;
    default:
        return nomipaqOn ? PayrollFormat::NomiPaq : PayrollFormat::Noi;
    }
}

QString PayrollExport::logPath(const QString& exportPath)
{
    const QFileInfo fi(exportPath);
    // completeBaseName drops only the last suffix: "dias.txt" gives "dias.log", "a.b.txt" gives
    // "a.b.log", and a name without a suffix such as "dias" keeps its whole name and gives
    // "dias.log".
    const QString base = fi.suffix().isEmpty() ? fi.fileName() : fi.completeBaseName();
    // For an export named "dias.log" this would be "dias.log" itself, so sameFile sends the log to
    // "dias.errores.log".
    const QString log = fi.dir().filePath(base + QStringLiteral(".log"));
    // An export named "*.log" (or a log name that leads to the export itself) would have its
    // records overwritten by the log; the log then takes a name of its own.
    if (sameFile(log, exportPath))
        return fi.dir().filePath(base + QStringLiteral(".errores.log"));
    return log;
}

void PayrollExport::setNomipaq(const QString& folder, const QString& sickCode, const QString& absenceCode)
{
    m_nomipaqFolder = folder;
    m_sickCode = sickCode;
    m_absenceCode = absenceCode;
}

QString PayrollExport::formatLine(PayrollFormat format, const PayrollRow& row, bool sickLeave,
                                  const core::Settings& settings, const PayrollPeriod& period,
                                  const QString& code, ExportEncoding encoding)
{
    const QString ddmmyy = row.day.toString(QStringLiteral("ddMMyy"));
    // No value may shift a column or break a line: the fixed and bar layouts know no quoting.
    const QString plain = ExportFile::blanked(row.id2);
    QString noiNumber = plain;
    // A numeric payroll number loses its leading spaces and zeros, so " 00123" becomes "123"; a
    // value that does not parse keeps its blanked text.
    if (settings.IDNNumeric) {
        bool ok = false;
        const qint64 n = row.id2.trimmed().toLongLong(&ok);
        if (ok)
            noiNumber = QString::number(n);
    }
    // The padding is IDNDigits minus the number's length in bytes of the encoding, never below
    // zero: with IDNDigits 10 and "123" it is 7 spaces, and a number longer than IDNDigits is not
    // cut, so the line grows instead.
    const int pad = qMax(0, int(settings.IDNDigits - ExportFile::byteLength(noiNumber, encoding)));
    switch (format) {
    case PayrollFormat::Noi:
        // The number is right-aligned in the padded width, the day is written twice, and the tail
        // starts with 1 for sick leave or 2 for an unpaid absence.
        return QString(pad, QLatin1Char(' ')) + noiNumber + QStringLiteral("f0004") + ddmmyy + ddmmyy +
               (sickLeave ? QStringLiteral("100000000000000000000001")
                          : QStringLiteral("200000000000000000000001"));
    case PayrollFormat::Noi35: {
        const QString blanks(pad, QLatin1Char(' '));
        // Numeric numbers are right-aligned and other numbers left-aligned within the IDNDigits
        // width.
        const QString number = settings.IDNNumeric ? blanks + noiNumber : noiNumber + blanks;
        return number + QStringLiteral("f") + QStringLiteral("000") + QStringLiteral("4") + ddmmyy + ddmmyy +
               (sickLeave ? QStringLiteral("1") : QStringLiteral("2")) + QString(11, QLatin1Char(' ')) +
               QString(11, QLatin1Char(' ')) + QStringLiteral("1") + QString(29, QLatin1Char(' '));
    }
    case PayrollFormat::NomiPaq:
        // Each text field has its bars blanked, so a value cannot add a field; the quantity is
        // always "1.00".
        return QStringList{ExportFile::blanked(row.id2, QStringLiteral("|")),
                           ExportFile::blanked(period.typeName, QStringLiteral("|")),
                           QString::number(period.number),
                           QString::number(period.year),
                           ExportFile::blanked(code, QStringLiteral("|")),
                           row.day.toString(QStringLiteral("dd/MM/yyyy")),
                           QStringLiteral("1.00")}
            .join(QLatin1Char('|'));
    case PayrollFormat::Semicolon:
    case PayrollFormat::Tab: {
        const QChar sep = format == PayrollFormat::Tab ? QLatin1Char('\t') : QLatin1Char(';');
        // Only the payroll number needs quoting; the day is split into separate day, month and
        // four-digit year fields.
        return ExportFile::quoted(row.id2, sep) + sep + row.day.toString(QStringLiteral("dd")) + sep +
               row.day.toString(QStringLiteral("MM")) + sep + row.day.toString(QStringLiteral("yyyy"));
    }
    case PayrollFormat::Fixed:
        // The blanked number is brought to 15 bytes of the encoding before the eight-digit day.
        return ExportFile::padLeft(plain, 15, QLatin1Char(' '), encoding) +
               row.day.toString(QStringLiteral("ddMMyyyy"));
    }
    // Reached only for a value outside the enumeration.
    return QString();
}

bool PayrollExport::load()
{
    // A repeated call replaces the rows rather than adding to them.
    m_rows.clear();
    // Either card bounds the range here, unlike the other reads.
    storage::queries::EmployeeScope scope = m_sel.employeeScope();
    scope.cards = !m_sel.firstCard.isEmpty() || !m_sel.lastCard.isEmpty();
    const storage::queries::Statement st =
        storage::queries::ReportQueries::payrollDays(scope, m_sel.dateScope(), m_sick);
    QSqlQuery q;
    if (!storage::DbAccess::openQuery(m_prompter, q, st.sql, st.values))
        return false;
    while (q.next()) {
        PayrollRow r;
        // Columns 0, 1 and 4 hold the card, the day and the payroll number; columns 2 and 3 are
        // not read here.
        r.card = q.value(0).toString().trimmed();
        r.day = Dialect::toDate(q.value(1));
        QString id2 = q.value(4).toString();
        // Only trailing blanks are removed; leading blanks stay in the number and are trimmed only
        // where formatLine parses it.
        while (id2.endsWith(QLatin1Char(' ')))
            id2.chop(1); // fixed-length columns come back blank-padded from some engines
        r.id2 = id2;
        m_rows.append(r);
    }
    // Set only after the whole result has been read, so run reuses these rows and a failed query
    // leaves the next run to load again.
    m_loaded = true;
    return true;
}

ExportOutcome PayrollExport::run(core::JobContext& job)
{
    // The counters start fresh on each run, even though the loaded rows are kept.
    m_count = 0;
    m_logged = false;
    if (!m_loaded && !load())
        return ExportOutcome::Failed;
    // With no rows, no export or log file is created.
    if (m_rows.isEmpty()) {
        m_prompter.info(QStringLiteral(
            "Información: En el rango de datos especificado no hay información que exportar."));
        return ExportOutcome::Empty;
    }
    const bool nomipaq = m_format == PayrollFormat::NomiPaq;
    const QString log = logPath(m_path);
    QString error;
    NomipaqPeriods periods;
    // The company tables are read before anything is written: a damaged table leaves no file.
    auto stop = [&job] { return job.cancelConfirmed(cancelQuestion()); };
    if (nomipaq && !periods.open(m_nomipaqFolder, error, stop, m_timeLimitMs)) {
        // stopped() tells a confirmed cancellation during the table read apart from a read error.
        if (periods.stopped())
            return ExportOutcome::Cancelled;
        m_prompter.error(QStringLiteral("Error: ") + error);
        return ExportOutcome::Failed;
    }
    // From here on, every failing return discards this file through fail.
    ExportFile file(m_path, m_encoding);
    auto fail = [&](const QString& text) {
        file.discard();
        m_prompter.error(QStringLiteral("Error: ") + text);
        return ExportOutcome::Failed;
    };
    if (!file.create(error))
        return fail(error);

    const int total = int(m_rows.size());
    // The code reaches the NomiPaq lines only; the other layouts ignore it.
    const QString code = m_sick ? m_sickCode : m_absenceCode;
    // Log lines are kept until the end: the log file is only written, and an older file of its
    // name only replaced, when the run completes with days that had no period.
    QStringList logLines;
    job.progress(0, total, QStringLiteral("Registros Exportados: 0"));
    for (const PayrollRow& row : std::as_const(m_rows)) {
        // Cancellation is checked before each row, and a confirmed cancel discards the partial
        // export.
        if (job.cancelConfirmed(cancelQuestion())) {
            file.discard();
            return ExportOutcome::Cancelled;
        }
        PayrollPeriod period;
        bool write = true;
        if (nomipaq) {
            const std::optional<PayrollPeriod> found = periods.find(row.id2, row.day);
            if (found) {
                period = *found;
            } else {
                // A day without a period writes no line but sets m_logged, which chooses the
                // closing message.
                write = false;
                m_logged = true;
                logLines << QStringLiteral("No hay datos en Nomipaq para el num de nómina: ") + row.id2 +
                                QStringLiteral(" En la fecha: ") +
                                row.day.toString(QStringLiteral("dd/MM/yyyy")) +
                                QStringLiteral(
                                    ". Probablemente el período no esté creado aún o el número de nómina "
                                    "no corresponde en NomiPaq.");
            }
        }
        if (write &&
            !file.writeLine(formatLine(m_format, row, m_sick, m_settings, period, code, m_encoding), error))
            return fail(error);
        // The count advances for every row, including one sent to the log, so progress reaches the
        // total at the end.
        ++m_count;
        job.progress(m_count, total, QStringLiteral("Registros Exportados: ") + QString::number(m_count));
    }
    // Built even without log lines, so the commit, discard and replaced() calls below have an
    // object to use.
    ExportFile logFile(log, m_encoding);
    if (!logLines.isEmpty()) {
        if (!logFile.create(error))
            return fail(error);
        for (const QString& line : std::as_const(logLines))
            if (!logFile.writeLine(line, error)) {
                logFile.discard();
                return fail(error);
            }
    }
    // The export is committed before the log; if that fails, the log created above is discarded
    // too.
    if (!file.commit(error)) {
        logFile.discard();
        return fail(error);
    }
    if (!logLines.isEmpty() && !logFile.commit(error)) {
        // The export is already committed here, so only the error is shown.
        m_prompter.error(QStringLiteral("Error: ") + error);
        return ExportOutcome::Failed;
    }
    {
        // The file is written; an entry that cannot be added is no reason to call it failed.
        QString ignored;
        // Recorded with the number of rows processed and the layout's wizard name.
        storage::audit::recordAlone(storage::audit::run(storage::audit::Action::Exportacion,
                                                        QStringLiteral("Proceso"),
                                                        {{QStringLiteral("Archivo"), m_path},
                                                         {QStringLiteral("Formato"), formatName(m_format)},
                                                         {QStringLiteral("Registros"), m_count}}),
                                    ignored);
    }
    // Older files replaced by the export and by the log are counted together in one warning.
    if (const int replaced = file.replaced() + logFile.replaced(); replaced > 0)
        m_prompter.warning(ExportFile::replacedNotice(replaced));
    QString text = QStringLiteral("El proceso de exportación ha concluído exitosamente.\r\n");
    // When days were logged, the message also names the log file that holds them.
    if (!m_logged)
        text += QStringLiteral("\r\n") + QString::number(m_count) +
                QStringLiteral(" registros han sido escritos al archivo: ") + m_path;
    else
        text += QString::number(m_count) + QStringLiteral(" registros han sido escritos al archivo: \r\n") +
                m_path +
                QStringLiteral(
                    "\r\n\r\nAdicionalmente se han encontrado errores que se detallan en el archivo:\r\n") +
                log;
    m_prompter.info(text);
    return ExportOutcome::Completed;
}

} // namespace marcora::reports
