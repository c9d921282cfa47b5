/*
 * Lists the qualifying days of each employee in the selection. Code 3020 and code 3030 each have
 * their own columns, and any other code prints a four-column form. For each employee it reads the
 * days meeting the code's condition, skips employees with none, and prints a heading, one row per
 * day and a footer total. The printed edges in x, the captions and the recorded columns must
 * agree, because each printed cell is split into parts[c] recorded values. Code 3030 also adds up
 * authorised hours, overtime and counted days across employees for a closing total band.
 */
#include "qualifyingdaysreport.h"

#include "listingreports.h"

namespace marcora::reports {

using namespace labour;
using namespace listing;

std::optional<ReportDocument> QualifyingDaysReport::generate(ListingContext& c, int code,
                                                             const ReportSelection& sel)
{
    const core::Settings& s = c.ctx.settings;
    // The condition depends only on the code, so it is built once for all employees.
    const storage::queries::Statement condition = storage::queries::ReportQueries::qualifyingDays(code);
    QList<qreal> x;
    QStringList caps;
    // Each edges list has one width per caption. The footers and total bands below index x[6] to
    // x[8], which exist only in the eight-column 3030 layout.
    if (code == 3020) {
        x = edges({54, 36, 96, 78, 74, 101, 101});
        caps = {QStringLiteral("Fecha"),
                QStringLiteral("Tipo"),
                QStringLiteral("Ent. / Sal."),
                QStringLiteral("Comida: Sal./Reg."),
                QStringLiteral("Horas: Lab./Aut."),
                QStringLiteral("Tiempo de Retraso"),
                QStringLiteral("Salida Antes")};
    } else if (code == 3030) {
        x = edges({54, 36, 38, 32, 96, 78, 92, 114});
        caps = {QStringLiteral("Fecha"),
                QStringLiteral("Tipo"),
                QStringLiteral("Trabajó"),
                QStringLiteral("Falta"),
                QStringLiteral("Ent. / Sal."),
                QStringLiteral("Comida: Sal./Reg."),
                QStringLiteral("Horas: Lab./Aut."),
                QStringLiteral("T.Extra: Hecho/Aut.")};
    } else {
        x = edges({170, 110, 70, 70});
        caps = {QStringLiteral("Fecha"), QStringLiteral("Tipo"), QStringLiteral("Trabajó"),
                QStringLiteral("Falta")};
    }
    QList<EmployeeRow> emps;
    if (!c.employees(sel, emps))
        return std::nullopt;

    ReportBuilder builder(ListingReports::title(code), false, c.ctx.build);
    const qreal w = builder.width();
    const QString heading = ListingReports::title(code).mid(10);
    builder.setTitleBand(titleBand(heading, sel, c.ctx, w));
    builder.setPageHeader(pageHeader(heading, sel, w));
    const Band head = columnHeader(x, caps);
    {
        using T = CellType;
        QList<TableColumn> cols = employeeColumns();
        const TableColumn date{QStringLiteral("Fecha"), T::Date}, type{QStringLiteral("Tipo")};
        if (code == 3020)
            cols << date << type << TableColumn{QStringLiteral("Entrada"), T::ClockTime}
                 << TableColumn{QStringLiteral("Salida"), T::ClockTime}
                 << TableColumn{QStringLiteral("Comida: Sal."), T::ClockTime}
                 << TableColumn{QStringLiteral("Comida: Reg."), T::ClockTime}
                 << TableColumn{QStringLiteral("Horas: Lab."), T::Duration}
                 << TableColumn{QStringLiteral("Horas: Aut."), T::Duration}
                 << TableColumn{QStringLiteral("Tiempo de Retraso"), T::Duration}
                 << TableColumn{QStringLiteral("Retraso: Aut.")}
                 << TableColumn{QStringLiteral("Salida Antes"), T::Duration}
                 << TableColumn{QStringLiteral("Salida Antes: Aut.")};
        else if (code == 3030)
            cols << date << type << TableColumn{QStringLiteral("Trabajó")}
                 << TableColumn{QStringLiteral("Falta")}
                 << TableColumn{QStringLiteral("Entrada"), T::ClockTime}
                 << TableColumn{QStringLiteral("Salida"), T::ClockTime}
                 << TableColumn{QStringLiteral("Comida: Sal."), T::ClockTime}
                 << TableColumn{QStringLiteral("Comida: Reg."), T::ClockTime}
                 << TableColumn{QStringLiteral("Horas: Lab."), T::Duration}
                 << TableColumn{QStringLiteral("Horas: Aut."), T::Duration}
                 << TableColumn{QStringLiteral("T.Extra: Hecho"), T::Duration}
                 << TableColumn{QStringLiteral("T.Extra: Aut."), T::Duration};
        else
            cols << date << type << TableColumn{QStringLiteral("Trabajó")}
                 << TableColumn{QStringLiteral("Falta")};
        // The recorded columns are the employee columns followed by 12 columns for 3020, 12 for
        // 3030 and 4 otherwise. Each count equals the sum of that code's parts, so split cells
        // fill exactly these columns.
        builder.setColumns(cols);
    }
    // How many values each printed column holds.
    const QList<int> parts = code == 3020   ? QList<int>{1, 1, 2, 2, 2, 2, 2}
                             : code == 3030 ? QList<int>{1, 1, 1, 1, 2, 2, 2, 2}
                                            : QList<int>{1, 1, 1, 1};
    // A missing or not-calculated day type prints as "Desc.".
    auto typeText = [](std::optional<core::DayType> t) {
        return t && t != core::DayType::NotCalculated ? briefDayTypeText(t) : QStringLiteral("Desc.");
    };
    // Joins two values with " / ", but leaves the cell empty when both are empty, so a day without
    // times prints nothing instead of a lone " / ".
    auto both = [](const QString& a, const QString& b) {
        return a.isEmpty() && b.isEmpty() ? QString() : a + QStringLiteral(" / ") + b;
    };
    // Prints the meal exit and return in 24-hour time, or nothing when mealEmpty holds for the
    // day.
    auto meal = [&](const DayRow& d) {
        return mealEmpty(d) ? QString()
                            : clockTime24(d.mSal, s) + QStringLiteral(" / ") + clockTime24(d.mEnt, s);
    };
    HourTotal allHours, allExtra;
    int allDays = 0;
    int listed = 0;
    QList<DayRow> list;
    // Employees are read and printed one at a time; only those with qualifying days appear.
    for (const EmployeeRow& e : std::as_const(emps)) {
        // A failed read of any one employee's days ends the whole report with nullopt.
        if (!c.data.days(sel, e.id, condition, list))
            return std::nullopt;
        if (list.isEmpty())
            continue;
        ++listed;
        // The heading keeps room for the column header plus 12 points, so it is never the last
        // line on a page.
        builder.add(employeeHeading(e, w), head.height + 12);
        builder.add(head);
        Band repeat = continuationBand(e.iid, e.full, w);
        repeat.below(head);
        builder.setRepeatHeader(repeat);
        HourTotal hours, extra;
        int counted = 0;
        constexpr qreal kFooterHeight = 20;
        for (int i = 0; i < list.size(); ++i) {
            const DayRow& d = list[i];
            QStringList cells;
            if (code == 3020) {
                cells = {d.procDay.toString(QStringLiteral("dd/MM/yyyy")),
                         typeText(d.dayType),
                         both(clockTime(d.ent, s), clockTime(d.sal, s)),
                         meal(d),
                         both(duration(d.worked, s), duration(d.hoursAut, s, d.hoursAutAdj)),
                         briefLateText(d.delayed, d.tDelay, delayCovered(d), s),
                         briefLateText(d.earlier, d.tEarly, earlyCovered(d), s)};
                counted += (d.eWorked || d.extra) ? 1 : 0;
            } else if (code == 3030) {
                cells = {d.procDay.toString(QStringLiteral("dd/MM/yyyy")),
                         typeText(d.dayType),
                         yesNo(d.eWorked),
                         yesNo(d.dayType == core::DayType::Working && !d.eWorked),
                         both(clockTime(d.ent, s), clockTime(d.sal, s)),
                         meal(d),
                         both(duration(d.worked, s), duration(d.hoursAut, s, d.hoursAutAdj)),
                         both(duration(d.extraMade, s), duration(d.extraAut, s, d.extraAutAdj))};
                counted += (d.eWorked || d.extra) ? 1 : 0;
                // Authorised hours and overtime add up together with their adjustments, giving the
                // employee totals shown in the 3030 footer.
                hours.add(d.hoursAut, d.hoursAutAdj, s);
                extra.add(d.extraAut, d.extraAutAdj, s);
            } else {
                cells = {spanish().toString(d.procDay, QStringLiteral("dddd, dd/MM/yyyy")),
                         dayTypeText(d.dayType), yesNo(d.eWorked),
                         yesNo(d.dayType == core::DayType::Working && !d.eWorked)};
                // dayTypeText fills the type cell first, and not-calculated days then overwrite
                // it.
                if (d.dayType == core::DayType::NotCalculated)
                    cells[1] = QStringLiteral("Desconocido");
                // Only absences that are not justified count toward the footer's total.
                counted += (isAbsence(d) && !isJustifiedAbsence(d)) ? 1 : 0;
            }
            // The last day keeps footer height free, so the footer stays on the same page as at
            // least one row.
            builder.add(row(x, cells, 11, 7), i + 1 == list.size() ? kFooterHeight : 0);
            QStringList record = employeeCells(e);
            // A cell with parts 1 is recorded as it is. A cell with parts 2 goes through splitCell
            // for two values, so the "Ent. / Sal." cell fills both the Entrada and Salida columns.
            for (int c = 0; c < cells.size(); ++c)
                record << (parts[c] == 1 ? QStringList{cells[c]} : splitCell(cells[c], parts[c]));
            builder.record(record);
        }
        builder.setRepeatHeader(std::nullopt);
        Band f(kFooterHeight);
        f.line(0, 2, w, 2);
        if (code == 3020) {
            f.text(0, 4, w, 12,
                   QStringLiteral("%1 días con retardos/salidas antes no justificadas").arg(counted),
                   Band::kLeft, 7.5, true);
        } else if (code == 3030) {
            // The day count spans up to x[6], and the two hour totals sit under the Horas (x[6] to
            // x[7]) and T.Extra (x[7] to x[8]) columns.
            f.text(0, 4, x[6], 12, QStringLiteral("%1 Días con tiempo extra.").arg(counted), Band::kLeft, 7.5,
                   true);
            f.text(x[6], 4, x[7] - x[6], 12, hours.text(s) + QStringLiteral(" Horas"), Band::kLeft, 7.5,
                   true);
            f.text(x[7], 4, x[8] - x[7], 12, extra.text(s) + QStringLiteral(" Horas"), Band::kLeft, 7.5,
                   true);
            // Only code 3030 folds each employee's totals into the report totals.
            allHours.add(hours);
            allExtra.add(extra);
            allDays += counted;
        } else {
            f.text(0, 4, w, 12, QStringLiteral("%1 Faltas injustificadas").arg(counted), Band::kLeft, 7.5,
                   true);
        }
        builder.add(f);
    }
    // No employee had a qualifying day and no band has been added, so the no-data document is
    // returned instead of an empty report.
    if (listed == 0)
        return c.noData();
    Band sum = employeeCountBand(listed, w);
    if (code == 3030) {
        // For 3030 the count band grows to 40 points and holds the grand totals at y 22, aligned
        // with the footer columns.
        sum.height = 40;
        sum.text(0, 22, x[6], 12, QStringLiteral("%1 Días con tiempo extra.").arg(allDays), Band::kLeft, 8,
                 true);
        sum.text(x[6], 22, x[7] - x[6], 12, allHours.text(s) + QStringLiteral(" Horas"), Band::kLeft, 8,
                 true);
        sum.text(x[7], 22, x[8] - x[7], 12, allExtra.text(s) + QStringLiteral(" Horas"), Band::kLeft, 8,
                 true);
    }
    builder.add(sum);
    return builder.finish();
}

} // namespace marcora::reports
