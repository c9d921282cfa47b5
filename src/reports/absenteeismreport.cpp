/*
 * Builds report 6000, an absence grid: for each selected employee it prints one row of day codes
 * over the period, with his count of absences, and hands the same cells to the builder as one
 * record. The column header band is set to repeat before the employee rows and is cleared before
 * the closing summary. That summary counts the employees, explains the codes and warns when some
 * date had no analysed row. A database failure while reading employees or days ends the report
 * with nothing, and an empty employee list gives the no-data document.
 */
#include "absenteeismreport.h"

#include "listingreports.h"

namespace marcora::reports {

using namespace labour;
using namespace listing;

std::optional<ReportDocument> AbsenteeismReport::generate(ListingContext& c, const ReportSelection& sel)
{
    QList<EmployeeRow> emps;
    if (!c.employees(sel, emps))
        return std::nullopt;
    if (emps.isEmpty())
        return c.noData();
    ReportData data(c.ctx.settings, c.prompter);
    ReportBuilder builder(ListingReports::title(6000), true, c.ctx.build);
    const qreal w = builder.width();
    const QString heading = QStringLiteral("Reporte de Ausentismo");
    builder.setTitleBand(titleBand(heading, sel, c.ctx, w));
    builder.setPageHeader(pageHeader(heading, sel, w));
    // Column i spans x[i] to x[i+1], in the order of the captions below.
    const QList<qreal> x = edges({58, 50, 168, 404, 40});
    const qreal mono = 7;
    QString dayNumbers;
    // Each date takes three characters ("dd "), the width of each cell of codes below, so the
    // monospaced numbers sit over their codes; a period from the 1st to the 3rd gives "01 02 03 ".
    // The validity test stops the loop on an invalid first date.
    for (QDate d = sel.firstDate; d.isValid() && d <= sel.lastDate; d = d.addDays(1))
        dayNumbers += d.toString(QStringLiteral("dd")) + QLatin1Char(' ');
    Band head(28);
    const QStringList caps{QStringLiteral("Tarjeta"), QStringLiteral("Nómina"), QStringLiteral("Nombre"),
                           QStringLiteral("Dias"), QStringLiteral("Faltas")};
    for (int i = 0; i < caps.size(); ++i)
        head.text(x[i], 0, x[i + 1] - x[i], 12, caps[i], Band::kLeft, 7, true);
    head.mono(x[3], 13, x[4] - x[3], 12, dayNumbers, mono);
    {
        QList<TableColumn> cols{
            {QStringLiteral("Tarjeta")}, {QStringLiteral("Nómina")}, {QStringLiteral("Nombre")}};
        for (QDate d = sel.firstDate; d.isValid() && d <= sel.lastDate; d = d.addDays(1))
            cols.append({d.toString(QStringLiteral("dd"))});
        cols.append({QStringLiteral("Faltas"), CellType::Number});
        builder.setColumns(cols);
    }
    head.line(0, 26, w, 26);
    builder.add(head);
    builder.setRepeatHeader(head);
    QList<DayRow> days;
    // When lastDate precedes firstDate, span is zero or less and no day cells are made.
    const int span = int(sel.firstDate.daysTo(sel.lastDate)) + 1;
    bool missing = false;
    for (const EmployeeRow& e : std::as_const(emps)) {
        if (!data.days(sel, e.id, days))
            return std::nullopt;
        // Each code under its own date: "-" for a date never analysed, a blank for a row without code.
        QString codes;
        int absences = 0;
        int next = 0;
        // A merge walk in which next only moves forward, so the rows must come in ascending
        // procDay order; rows dated before firstDate are skipped over.
        for (int i = 0; i < span; ++i) {
            const QDate date = sel.firstDate.addDays(i);
            while (next < days.size() && days[next].procDay < date)
                ++next;
            QChar code = QLatin1Char('-');
            if (next < days.size() && days[next].procDay == date) {
                const QString ext = days[next].dayTypeExt;
                code = ext.isEmpty() ? QLatin1Char(' ') : ext.at(0);
                // Only a code that reads "F" in either case counts as an absence; a longer code
                // that starts with F shows as F but is not counted.
                if (ext.toUpper() == QLatin1String("F"))
                    ++absences;
            } else {
                missing = true;
            }
            codes += QLatin1Char(' ') + QString(code) + QLatin1Char(' ');
        }
        Band b(12);
        b.text(x[0], 0, x[1] - x[0] - 2, 12, e.iid, Band::kLeft, 7);
        b.text(x[1], 0, x[2] - x[1] - 2, 12, e.iid2, Band::kLeft, 7);
        b.text(x[2], 0, x[3] - x[2] - 2, 12, e.full, Band::kLeft, 7);
        b.mono(x[3], 0, x[4] - x[3], 12, codes, mono);
        b.text(x[4], 0, x[5] - x[4], 12, QString::number(absences), Band::kLeft, 7, true);
        builder.add(b);
        QStringList record{e.iid, e.iid2, e.full};
        // Each cell is three characters with its code in the middle, so the code of date i sits at
        // i*3+1; trimming turns a blank code into an empty cell.
        for (int i = 0; i < span; ++i)
            record << codes.mid(i * 3 + 1, 1).trimmed();
        record << QString::number(absences);
        builder.record(record);
    }
    builder.setRepeatHeader(std::nullopt);
    // The extra 12 points make room for the warning line at y 33.
    Band sum(missing ? 48 : 36);
    sum.line(0, 3, w, 3);
    sum.text(0, 6, 200, 12, QStringLiteral("%1 Empleados").arg(emps.size()), Band::kLeft, 8, true);
    sum.text(0, 20, w, 12,
             QStringLiteral(
                 "[A] Asistencia  [F] Falta  [D] Descanso  [P] Permiso con goce de sueldo  [S] Permiso sin "
                 "goce de sueldo  [I] Incapacidad  [V] Vacaciones  [-] Sin analizar"),
             Band::kLeft, 7.5);
    if (missing)
        sum.text(0, 33, w, 12, QStringLiteral("Parte del período no ha sido analizada."), Band::kLeft, 8,
                 true);
    builder.add(sum);
    return builder.finish();
}

} // namespace marcora::reports
