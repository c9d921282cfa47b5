/*
 * Analyses one employee-day again and sets the result beside the Proceso row the last run stored.
 * explain builds a selection of one card over the analysed day and the day before, loads the
 * schedules and the division's holidays, reads the employee through the run's chunk loader, traces
 * the day, then looks up the display name and the stored row. compare runs only when a row exists
 * and the trace says the day would be saved. storedText puts stored values in the text form
 * rowFields gives, so each column is compared as strings, and DayExplanation turns the outcome
 * into lines or JSON.
 */
#include "dayexplainer.h"

#include "analysisrun.h"
#include "analyzeday.h"
#include "catalogreader.h"
#include "runchunkloader.h"

#include "core/cardnumbers.h"
#include "storage/queries/explainqueries.h"
#include "storage/tables/emplea.h"

#include <QJsonArray>
#include <QTime>

namespace marcora::analysis {

QStringList DayExplanation::comparisonLines() const
{
    // The checks run in this order, so "not saved" is reported only when a stored row exists, and
    // an empty difference list means a match only after both earlier checks pass.
    if (!hasStoredRow)
        return {QStringLiteral("No hay registro guardado de este día en Proceso.")};
    if (!trace.saved)
        return {QStringLiteral("Hay un registro guardado de este día, pero el análisis no lo guardaría.")};
    if (differences.isEmpty())
        return {QStringLiteral("El registro guardado coincide con el análisis.")};
    QStringList out{
        QStringLiteral("El registro guardado difiere del análisis en %1 campos:").arg(differences.size())};
    // Takes the value by copy so replace can edit it; messages joined with CR LF become " | " so
    // each field stays on one line.
    const auto shown = [](QString v) {
        return QStringLiteral("«") + v.replace(QStringLiteral("\r\n"), QStringLiteral(" | ")) +
               QStringLiteral("»");
    };
    for (const FieldDifference& d : differences)
        out << QStringLiteral("  %1: guardado %2, análisis %3")
                   .arg(d.column, shown(d.stored), shown(d.analysed));
    return out;
}

QJsonObject DayExplanation::toJson() const
{
    // Starts from the trace's own JSON and adds only what the explainer knows: the name and the
    // comparison.
    QJsonObject o = explanationJson(trace);
    o[QStringLiteral("nombre")] = employeeName;
    o[QStringLiteral("registro_guardado")] = hasStoredRow;
    // False when there is no stored row or the day would not be saved, even though the difference
    // list is then empty.
    o[QStringLiteral("coincide")] = matches();
    QJsonArray diffs;
    for (const FieldDifference& d : differences)
        diffs.append(QJsonObject{{QStringLiteral("campo"), d.column},
                                 {QStringLiteral("guardado"), d.stored},
                                 {QStringLiteral("analisis"), d.analysed}});
    o[QStringLiteral("diferencias")] = diffs;
    return o;
}

QString DayExplainer::storedText(const QVariant& v)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

QVector<FieldDifference> DayExplainer::compare(const QSqlRecord& stored, const DayRecord& analysed)
{
    QVector<FieldDifference> out;
    for (const RowField& f : rowFields(analysed)) {
        // A column the stored record lacks reads as empty, so any non-empty analysed value in it
        // counts as a difference.
        const int i = stored.indexOf(f.column);
        const QString s = i < 0 ? QString() : storedText(stored.value(i));
        // Card numbers may be stored padded with blanks by older tools; trailing blanks carry nothing.
        if (s.trimmed() != f.value.trimmed())
            out.append({f.column, s, f.value});
    }
    return out;
}

bool DayExplainer::explain(QSqlDatabase& db, int division, const QString& card, const QDate& date,
                           DayExplanation& out, QString& error) const
{
    // Cleared first so nothing from an earlier call survives in the result.
    out = DayExplanation();
    // The run's own reading of the tables: the day before is in the selection only so that its
    // punches can be shown; the analysed day is read exactly as a run reads it.
    AnalysisSelection sel;
    sel.division = division;
    sel.firstCard = card;
    sel.lastCard = card;
    sel.firstDate = date.addDays(-1);
    sel.lastDate = date;
    QHash<int, Schedule> schedules;
    HolidayCalendar holidays;
    if (!CatalogReader::loadSchedules(db, schedules, error) ||
        !CatalogReader::loadHolidays(db, division, holidays, error))
        return false;
    RunChunkLoader loader(sel, 1);
    EmployeeChunk chunk;
    if (!loader.next(db, QString(), chunk, error))
        return false;
    // No employee read means the card is not in this division; the card is shown formatted as the
    // settings require.
    if (chunk.employees.empty()) {
        error = QStringLiteral("No hay un empleado con la tarjeta %1 en la división actual.")
                    .arg(core::FormatCardNumber(card, m_settings));
        return false;
    }
    // A read error for the only employee stops the explanation rather than analysing incomplete
    // rows.
    if (!chunk.readErrors[0].isEmpty()) {
        error = chunk.readErrors[0];
        return false;
    }
    DayInputs in;
    // The inputs point into the chunk and the local catalogues, which all outlive the traceDay
    // call that uses them.
    in.employee = &chunk.employees[0];
    in.schedules = &schedules;
    in.holidays = &holidays;
    in.permits = chunk.permitsOf(0);
    in.punches = chunk.punchesOf(0);
    in.date = date;
    // The log is local and is not read afterwards; what the day reports reaches the caller through
    // the trace.
    MessageLog log(MessageLog::Display{false, false, false, false});
    DayRecord record;
    traceDay(AnalysisRun::analysisSettingsOf(m_settings), in, record, log, out.trace);
    out.trace.shownCard = core::FormatCardNumber(card, m_settings);
    // The name the clerk knows the employee by, in the heading and in the JSON.
    storage::tables::EmpleaRow row;
    bool found = false;
    // A card with no Emplea row is not an error; the name simply stays empty.
    if (!storage::tables::findEmpleado(db, card, row, found, error))
        return false;
    if (found) {
        // The full name wins when it has text; otherwise the parts are joined and simplified, so
        // "Ana", "" and "Ruiz" give "Ana Ruiz" with no double blank.
        out.employeeName = row.full.trimmed().isEmpty()
                               ? QStringList{row.name, row.pat, row.mat}.join(QLatin1Char(' ')).simplified()
                               : row.full.trimmed();
        out.trace.employeeName = out.employeeName;
    }

    QSqlRecord stored;
    if (!storage::queries::procesoRow(db, card, date, stored, out.hasStoredRow, error))
        return false;
    // Without both a stored row and a saved analysis the differences stay empty and
    // comparisonLines explains why.
    if (out.hasStoredRow && out.trace.saved)
        out.differences = compare(stored, out.trace.result);
    return true;
}

} // namespace marcora::analysis
