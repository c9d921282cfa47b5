/*
 * Exports the selected employees to a text file in one of four layouts. load() reads the rows from
 * the report query into m_rows and strips trailing blanks from each value. run() loads on demand
 * and writes each row through an ExportFile using formatLine, reporting progress and honouring
 * cancellation. It then commits the file, adds an audit entry and shows the closing messages.
 * formatLine is static and uses only its arguments, so a layout's line can be built without the
 * database; m_count holds the rows written by the last run.
 */
#include "employeeexport.h"

#include "storage/audit.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/dialect.h"
#include "storage/queries/reportqueries.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace marcora::reports {

namespace {

// Fixed-length text columns come back blank-padded from some engines; the stored value ends at
// its last non-blank character.
QString text(const QVariant& v)
{
    // Only spaces are stripped, and only at the end: "ABC  " gives "ABC", while leading blanks and
    // tabs stay.
    QString s = v.toString();
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    s.truncate(n);
    return s;
}

} // namespace

EmployeeExport::EmployeeExport(const ReportSelection& sel, EmployeeExportFormat format, const QString& path,
                               core::Prompter& prompter)
    : m_sel(sel), m_format(format), m_path(path), m_prompter(prompter)
{
}

QString EmployeeExport::cardText(const QString& id)
{
    bool ok = false;
    // For example, "000000000001234" gives "1234" and " 12 " gives "12"; text that is not a
    // number, or that overflows qint64, such as "A12", is returned as stored without trimming.
    const qint64 n = id.trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : id;
}

QString EmployeeExport::formatName(EmployeeExportFormat format)
{
    switch (format) {
    case EmployeeExportFormat::Dimep:
        return QStringLiteral("SW Comunicaciones Dimep");
    case EmployeeExportFormat::Semicolon:
        return QStringLiteral("Separado por punto y coma");
    case EmployeeExportFormat::Tab:
        return QStringLiteral("Separado por tabuladores");
    case EmployeeExportFormat::Fixed:
        return QStringLiteral("Fijo");
    }
    // Reached only for a value outside the four enumerators, for example a stored number cast to
    // the enum.
    return QString();
}

QString EmployeeExport::formatLine(EmployeeExportFormat format, const EmployeeExportRow& row,
                                   ExportEncoding encoding)
{
    const QString card = cardText(row.id);
    // These are the nine columns written after the card, in the same order by the delimited and
    // the fixed layouts.
    const QStringList values{row.id2,    row.name,   row.pat,    row.mat,   row.add[0],
                             row.add[1], row.add[2], row.add[3], row.add[4]};
    switch (format) {
    case EmployeeExportFormat::Dimep: {
        // The clock software's reader knows no quoting: separators, quotes and line breaks in a
        // name become blanks.
        QString line = ExportFile::padLeft(ExportFile::blanked(card, QStringLiteral(";\"")), 20,
                                           QLatin1Char('0'), encoding) +
                       QLatin1Char(';');
        // The card is zero-padded to 20 bytes, and the full name is cut and then blank-padded to
        // exactly 30 bytes. An empty full name leaves that field out, so the card's ";" runs
        // straight into the constant tail. For example, card "1234" and name "ANA RUIZ" give 16
        // zeros, "1234;ANA RUIZ", 22 blanks and then the tail.
        if (!row.full.isEmpty())
            line += ExportFile::padRight(
                ExportFile::leftBytes(ExportFile::blanked(row.full, QStringLiteral(";\"")), 30, encoding), 30,
                QLatin1Char(' '), encoding);
        line += QStringLiteral(";0;000;1;00;000000");
        return line;
    }
    case EmployeeExportFormat::Semicolon:
    case EmployeeExportFormat::Tab: {
        // The card comes first, and each value is quoted only when it holds the separator, a quote
        // or a line break.
        const QChar sep = format == EmployeeExportFormat::Tab ? QLatin1Char('\t') : QLatin1Char(';');
        QString line = ExportFile::quoted(card, sep);
        for (const QString& v : values)
            line += sep + ExportFile::quoted(v, sep);
        return line;
    }
    case EmployeeExportFormat::Fixed: {
        // The card is zero-padded to 15 bytes and each value is right-aligned in 30 bytes. Line
        // breaks and tabs are blanked so the record stays on one line.
        QString line = ExportFile::padLeft(ExportFile::blanked(card), 15, QLatin1Char('0'), encoding);
        for (const QString& v : values) // a longer value is written whole
            line += ExportFile::padLeft(ExportFile::blanked(v), 30, QLatin1Char(' '), encoding);
        return line;
    }
    }
    return QString();
}

bool EmployeeExport::load()
{
    // Clearing first keeps a repeated load from doubling the rows. Query columns 1 and 2 are not
    // read.
    m_rows.clear();
    const storage::queries::Statement st =
        storage::queries::ReportQueries::exportEmployees(m_sel.employeeScope());
    QSqlQuery q;
    if (!storage::DbAccess::openQuery(m_prompter, q, st.sql, st.values))
        return false;
    while (q.next()) {
        EmployeeExportRow r;
        r.id = text(q.value(0));
        r.id2 = text(q.value(3));
        r.name = text(q.value(4));
        r.pat = text(q.value(5));
        r.mat = text(q.value(6));
        r.full = text(q.value(7));
        for (int i = 0; i < 5; ++i)
            r.add[size_t(i)] = text(q.value(8 + i));
        m_rows.append(r);
    }
    // The flag is set only after a full successful read, so run() retries a load that failed.
    m_loaded = true;
    return true;
}

ExportOutcome EmployeeExport::run(core::JobContext& job)
{
    // Reset so that count() reports only this run, including a run that stops early.
    m_count = 0;
    if (!m_loaded && !load())
        return ExportOutcome::Failed;
    // With nothing to export, no file is created and the target is left untouched.
    if (m_rows.isEmpty()) {
        m_prompter.info(
            QStringLiteral("Información: En el rango de datos especificado no hay datos que exportar."));
        return ExportOutcome::Empty;
    }
    ExportFile file(m_path, m_encoding);
    QString error;
    // Each failing call fills `error` before fail() runs; discarding drops the temporary file so
    // the target keeps its earlier contents.
    auto fail = [&] {
        file.discard();
        m_prompter.error(QStringLiteral("Error: ") + error);
        return ExportOutcome::Failed;
    };
    if (!file.create(error))
        return fail();
    const int total = int(m_rows.size());
    job.progress(0, total, QStringLiteral("Registros Exportados: 0"));
    for (const EmployeeExportRow& row : std::as_const(m_rows)) {
        // Cancellation is checked before each row, and a confirmed cancel discards everything
        // written so far.
        if (job.cancelConfirmed(cancelQuestion())) {
            file.discard();
            return ExportOutcome::Cancelled;
        }
        if (!file.writeLine(formatLine(m_format, row, m_encoding), error))
            return fail();
        ++m_count;
        job.progress(m_count, total, QStringLiteral("Registros Exportados: ") + QString::number(m_count));
    }
    // The audit entry and the messages follow only a successful commit, so they never describe a
    // file that is not in place.
    if (!file.commit(error))
        return fail();
    {
        // The file is written; an entry that cannot be added is no reason to call it failed.
        QString ignored;
        storage::audit::recordAlone(storage::audit::run(storage::audit::Action::Exportacion,
                                                        QStringLiteral("Emplea"),
                                                        {{QStringLiteral("Archivo"), m_path},
                                                         {QStringLiteral("Formato"), formatName(m_format)},
                                                         {QStringLiteral("Registros"), m_count}}),
                                    ignored);
    }
    // The warning about characters written as "?" comes before the final success message.
    if (file.replaced() > 0)
        m_prompter.warning(ExportFile::replacedNotice(file.replaced()));
    m_prompter.info(QStringLiteral("El proceso de exportación ha concluído exitosamente.\r\n") +
                    QString::number(m_count) +
                    QStringLiteral(" registros han sido escritos al archivo: \r\n") + m_path);
    return ExportOutcome::Completed;
}

} // namespace marcora::reports
