/*
 * Lays out the four labour reports on a ReportBuilder, both as printed bands and as table records,
 * and keeps per-employee and report-wide totals. The constructor sets the title band, page header
 * and table columns, and for the brief codes turns briefWidths into column edges in m_cols. Each
 * addEmployee call hands off to detailedEmployee or briefEmployee. Each of those adds a header,
 * one band and one record per day, and a totals footer, and swaps the builder's repeat header as
 * it goes. finish must come last: it adds the closing summary and returns the builder's document.
 */
#include "labourreport.h"

#include <QLocale>
#include <QRegularExpression>

namespace marcora::reports {

using namespace labour;

namespace {

// Used wherever dates go through QLocale, so "MMM" and "dddd" print Spanish month and weekday
// names.
QLocale spanish()
{
    return QLocale(QLocale::Spanish, QLocale::Mexico);
}

// Widths of the brief columns: date, type, entry/exit, meal, hours, overtime, delay, early,
// worked, absence, permit (and double/triple in 3011).
// "a / b", or nothing when both sides are empty.
QString both(const QString& a, const QString& b)
{
    // If only one side is empty the separator stays, so "" and "08:00" give " / 08:00".
    return a.isEmpty() && b.isEmpty() ? QString() : a + QStringLiteral(" / ") + b;
}

// 3011 has twelve widths, the last holding the hand-filled double and triple overtime blanks. 3010
// has eleven, with a wider meal column for its added total. The constructor sums them into edges;
// for 3010 these are 0, 54, 94, 166, 266, 338, 416, 486, 556, 594, 626, 698.
QList<qreal> briefWidths(bool annotated)
{
    if (annotated)
        return {54, 40, 72, 72, 72, 78, 66, 66, 30, 30, 62, 78};
    return {54, 40, 72, 100, 72, 78, 70, 70, 38, 32, 72};
}

} // namespace

QString LabourReport::title(int code)
{
    // Only 3010 and 3011 count as brief, the same test the constructor uses for m_brief; any other
    // code gets the detailed title.
    return (code == 3010 || code == 3011) ? QStringLiteral("Marcora : Reporte breve de labores")
                                          : QStringLiteral("Marcora : Reporte de labores detallado");
}

QString LabourReport::heading(int code)
{
    return (code == 3010 || code == 3011) ? QStringLiteral("Reporte Breve de Labores")
                                          : QStringLiteral("Reporte Completo de Asistencia");
}

// The builder is built in the initializer list, so its width() is known before the title band and
// page header are made to fit it.
LabourReport::LabourReport(int code, const ReportSelection& sel, const ReportContext& ctx)
    : m_code(code), m_brief(code == 3010 || code == 3011), m_sel(sel), m_ctx(ctx),
      m_builder(title(code), m_brief, ctx.build)
{
    m_builder.setTitleBand(titleBand(heading(code), sel, ctx, m_builder.width()));
    m_builder.setPageHeader(pageHeader(heading(code), sel, m_builder.width()));
    m_builder.setColumns(columns(code));
    // Edges get one more entry than widths, the last being the right edge, so m_cols[i + 1] exists
    // for every caption and cell index in the brief bands.
    if (m_brief) {
        qreal x = 0;
        for (qreal w : briefWidths(code == 3011)) {
            m_cols << x;
            x += w;
        }
        m_cols << x;
    }
}

void LabourReport::addEmployee(const EmployeeRow& e, const QList<DayRow>& days)
{
    // Counted for either layout; finish prints this number.
    ++m_employees;
    if (m_brief)
        briefEmployee(e, days);
    else
        detailedEmployee(e, days);
}

QList<TableColumn> LabourReport::columns(int code)
{
    using T = CellType;
    // The order of these columns must match the values appended by detailedRecord and briefDay,
    // since each record is a plain list of strings placed column by column.
    QList<TableColumn> c = employeeColumns();
    c << TableColumn{QStringLiteral("Fecha"), T::Date} << TableColumn{QStringLiteral("Tipo")};
    if (code == 3010 || code == 3011) {
        c << TableColumn{QStringLiteral("Entrada"), T::ClockTime}
          << TableColumn{QStringLiteral("Salida"), T::ClockTime}
          << TableColumn{QStringLiteral("Comida: Sal."), T::ClockTime}
          << TableColumn{QStringLiteral("Comida: Reg."), T::ClockTime};
        // Only 3010 carries the meal total column, matching the third meal value briefDay adds
        // when not annotated.
        if (code == 3010)
            c << TableColumn{QStringLiteral("Comida: Total"), T::Duration};
        c << TableColumn{QStringLiteral("Horas: Lab."), T::Duration}
          << TableColumn{QStringLiteral("Horas: Aut."), T::Duration}
          << TableColumn{QStringLiteral("T.Extra: Hecho"), T::Duration}
          << TableColumn{QStringLiteral("T.Extra: Aut."), T::Duration}
          << TableColumn{QStringLiteral("Retraso"), T::Duration}
          << TableColumn{QStringLiteral("Retraso: Aut.")}
          << TableColumn{QStringLiteral("Sal. Antes"), T::Duration}
          << TableColumn{QStringLiteral("Sal. Antes: Aut.")}
          << TableColumn{code == 3011 ? QStringLiteral("Lab.") : QStringLiteral("Trabajó")}
          << TableColumn{QStringLiteral("Falta")} << TableColumn{QStringLiteral("Permiso")};
        return c;
    }
    // The detailed branch adds nineteen columns after the employee ones, one for each value
    // detailedRecord returns.
    c << TableColumn{QStringLiteral("Estado")} << TableColumn{QStringLiteral("Eventos totales"), T::Number}
      << TableColumn{QStringLiteral("Eventos válidos"), T::Number}
      << TableColumn{QStringLiteral("Hora de Entrada"), T::ClockTime}
      << TableColumn{QStringLiteral("Hora de Salida"), T::ClockTime}
      << TableColumn{QStringLiteral("Salida a Comer"), T::ClockTime}
      << TableColumn{QStringLiteral("Regreso de Comida"), T::ClockTime}
      << TableColumn{QStringLiteral("Horas a laborar"), T::Duration}
      << TableColumn{QStringLiteral("Horas Laboradas"), T::Duration}
      << TableColumn{QStringLiteral("Horas Autorizadas"), T::Duration}
      << TableColumn{QStringLiteral("Tiempo Extra Hecho"), T::Duration}
      << TableColumn{QStringLiteral("Tiempo Extra Autorizado"), T::Duration}
      << TableColumn{QStringLiteral("Retraso")} << TableColumn{QStringLiteral("Salida Antes")}
      << TableColumn{QStringLiteral("Permiso")} << TableColumn{QStringLiteral("Nombre del permiso")}
      << TableColumn{QStringLiteral("Mensaje")};
    return c;
}

QStringList LabourReport::detailedRecord(const DayRow& d) const
{
    const core::Settings& s = m_ctx.settings;
    // These flags mirror detailedDay. Event counts need a worked or overtime day, and the time
    // block needs a worked day or an entry time. Clock times also need valid events and showTimes.
    const bool counts = d.eWorked || d.extra;
    const bool block = d.eWorked || d.ent;
    const bool times = block && d.tTotalEv != 0 && d.showTimes;
    const bool meal = block && !mealEmpty(d) && d.showTimes;
    // When either flag is on both cells are filled; delayText and earlyText supply their own text
    // for a flag that is off.
    const bool late = d.delayed || d.earlier;
    QString message;
    // Unlike detailedDay, the message is flattened with simplified(), so its line breaks become
    // single spaces in one table cell.
    if (d.msgStat != 0)
        message = messageKindText(d.msgStat) + QLatin1Char(' ') + d.message.simplified();
    return {spanish().toString(d.procDay, QStringLiteral("dd/MM/yyyy")),
            dayTypeText(d.dayType),
            d.dayType == core::DayType::NotCalculated ? QString()
                                                      : dayStatusText(d.eWorked, d.extra, d.dayType),
            counts ? QString::number(d.cTotalEv) : QString(),
            counts ? QString::number(d.tTotalEv) : QString(),
            times ? clockTime(d.ent, s) : QString(),
            times ? clockTime(d.sal, s) : QString(),
            meal ? clockTime(d.mSal, s) : QString(),
            meal ? clockTime(d.mEnt, s) : QString(),
            block ? duration(d.toWork, s) : QString(),
            block ? duration(d.worked, s) : QString(),
            block ? duration(d.hoursAut, s, d.hoursAutAdj) : QString(),
            d.extra ? duration(d.extraMade, s) : QString(),
            d.extra ? duration(d.extraAut, s, d.extraAutAdj) : QString(),
            late ? delayText(d, s) : QString(),
            late ? earlyText(d, s) : QString(),
            d.perm != core::PermitKind::None ? permitKindText(d.perm) : QString(),
            d.perm != core::PermitKind::None ? d.namePerm : QString(),
            message};
}

// ---- detailed ----

Band LabourReport::detailedDay(const DayRow& d) const
{
    const core::Settings& s = m_ctx.settings;
    const qreal w = m_builder.width();
    // The band is split into four equal columns. pair() puts a label of width lw at 12 + c * col
    // and the bold value in the rest of that column.
    const qreal col = w / 4;
    const qreal lw = 86; // label width inside a column
    const qreal rowH = 11;
    // The band starts at height 0 and y tracks the next free line, so each optional section grows
    // the band. For a worked day with nothing else, y goes 2, 16, 27, 38, then 40 for the rule,
    // giving height 41.
    Band b(0);
    qreal y = 2;

    // Day line.
    const QString date = spanish().toString(d.procDay, QStringLiteral("dd/MMM/yyyy '('dddd')'"));
    b.text(0, y, 150, 12, date, Band::kLeft, 8, true);
    b.text(150, y, 70, 12, dayTypeText(d.dayType), Band::kLeft, 8);
    b.text(222, y, 230, 12,
           d.dayType == core::DayType::NotCalculated ? QString()
                                                     : dayStatusText(d.eWorked, d.extra, d.dayType),
           Band::kLeft, 7.5);
    // Event counts sit in two small lines at the right edge, only for days with work or overtime.
    if (d.eWorked || d.extra) {
        b.text(w - 88, y - 1, 88, 7, QStringLiteral("Eventos totales: %1").arg(d.cTotalEv), Band::kRight,
               6.5);
        b.text(w - 88, y + 6, 88, 7, QStringLiteral("Eventos válidos: %1").arg(d.tTotalEv), Band::kRight,
               6.5);
    }
    y += 14;

    auto pair = [&](int c, const QString& label, const QString& value) {
        b.text(12 + c * col, y, lw, rowH, label, Band::kLeft, 7.5);
        b.text(12 + c * col + lw, y, col - lw - 2, rowH, value, Band::kLeft, 7.5, true);
    };

    // Times.
    if (d.eWorked || d.ent) {
        // Labels and values are blanked rather than skipped, so the meal and hours cells keep
        // their columns. Hour-based schedules show first and last event instead of entry and exit.
        const bool times = d.tTotalEv != 0 && d.showTimes;
        const bool byHours = d.horType == core::ScheduleKind::Hours;
        pair(0,
             times ? (byHours ? QStringLiteral("Primer evento:") : QStringLiteral("Hora de Entrada:"))
                   : QString(),
             times ? clockTime(d.ent, s) : QString());
        pair(1,
             times ? (byHours ? QStringLiteral("Último evento:") : QStringLiteral("Hora de Salida:"))
                   : QString(),
             times ? clockTime(d.sal, s) : QString());
        const bool meal = !mealEmpty(d) && d.showTimes;
        pair(2, meal ? QStringLiteral("Salida a Comer:") : QString(),
             meal ? clockTime(d.mSal, s) : QString());
        pair(3, meal ? QStringLiteral("Regreso de Comida:") : QString(),
             meal ? clockTime(d.mEnt, s) : QString());
        y += rowH;
        pair(0, QStringLiteral("Horas a laborar"), duration(d.toWork, s));
        pair(1, QStringLiteral("Horas Laboradas"), duration(d.worked, s));
        pair(2, QStringLiteral("Horas Autorizadas:"), duration(d.hoursAut, s, d.hoursAutAdj));
        y += rowH;
    }
    // Overtime.
    if (d.extra) {
        pair(0, QStringLiteral("Tiempo Extra Hecho"), duration(d.extraMade, s));
        // The authorised overtime label needs 94 points, wider than lw, so it is placed by hand
        // instead of with pair().
        b.text(12 + col, y, 94, rowH, QStringLiteral("Tiempo Extra Autorizado"), Band::kLeft, 7.5);
        b.text(12 + col + 96, y, col - 98, rowH, duration(d.extraAut, s, d.extraAutAdj), Band::kLeft, 7.5,
               true);
        // 3001 adds blank ruled lines after labels for double and triple overtime, plus 4 points
        // of extra height for them.
        if (m_code == 3001) {
            b.text(12 + 2 * col, y, lw, rowH, QStringLiteral("Tiempo Extra Doble"), Band::kLeft, 7.5);
            b.line(12 + 2 * col + lw, y + rowH - 1, 2 * col + lw + col - 20, y + rowH - 1);
            b.text(12 + 3 * col, y, lw, rowH, QStringLiteral("Tiempo Extra Triple"), Band::kLeft, 7.5);
            b.line(12 + 3 * col + lw, y + rowH - 1, w, y + rowH - 1);
            y += 4;
        }
        y += rowH;
    }
    // Delay and early departure.
    if (d.delayed || d.earlier) {
        b.text(12, y, 48, rowH, QStringLiteral("Retraso:"), Band::kLeft, 7.5);
        b.text(60, y, 2 * col - 60, rowH, delayText(d, s), Band::kLeft, 7.5);
        b.text(12 + 2 * col, y, 60, rowH, QStringLiteral("Salida Antes:"), Band::kLeft, 7.5);
        b.text(12 + 2 * col + 60, y, 2 * col - 72, rowH, earlyText(d, s), Band::kLeft, 7.5);
        y += rowH;
    }
    // Permit.
    if (d.perm != core::PermitKind::None) {
        b.text(12, y, 110, rowH, QStringLiteral("Permiso usado en este día:"), Band::kLeft, 7.5);
        b.text(124, y, 170, rowH, permitKindText(d.perm), Band::kLeft, 7.5, true);
        b.text(296, y, w - 296, rowH, d.namePerm, Band::kLeft, 7.5);
        y += rowH;
    }
    // Messages.
    if (d.msgStat != 0) {
        b.text(12, y, 60, rowH, messageKindText(d.msgStat), Band::kLeft, 7.5, true);
        // CRLF, LF or CR each end a line and empty lines are dropped. A message with no text still
        // gets one line beside its kind label. Each line advances rowH - 1.
        QStringList lines =
            d.message.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
        if (lines.isEmpty())
            lines << QString();
        for (const QString& line : lines) {
            b.text(74, y, w - 74, rowH, line, Band::kLeft, 7);
            y += rowH - 1;
        }
        y += 1;
    }
    // The closing rule sits 2 points under the last section, and the band height includes it.
    y += 2;
    b.line(0, y, w, y);
    b.height = y + 1;
    return b;
}

void LabourReport::detailedEmployee(const EmployeeRow& e, const QList<DayRow>& days)
{
    const qreal w = m_builder.width();
    Band h(40);
    h.frame(0, 2, w, 34);
    auto field = [&](qreal x, qreal y, qreal lw, qreal vw, const QString& label, const QString& value) {
        h.text(x, y, lw, 12, label, Band::kLeft, 8);
        h.text(x + lw, y, vw, 12, value, Band::kLeft, 8, true);
    };
    field(6, 5, 92, 90, QStringLiteral("Número de Tarjeta:"), e.iid);
    field(190, 5, 92, 90, QStringLiteral("Número de Nómina:"), e.iid2);
    h.text(w - 190, 5, 184, 12, e.depName, Band::kRight, 8, true);
    field(6, 20, 82, 100, QStringLiteral("Apellido Paterno:"), e.pat);
    field(190, 20, 84, 100, QStringLiteral("Apellido Materno:"), e.mat);
    field(376, 20, 56, w - 382 - 56, QStringLiteral("Nombre(s):"), e.name);

    // The header band is never passed to add. It is first cleared as repeat header so the page
    // break does not reuse the previous employee's header, then installed for this employee's
    // pages.
    m_builder.setRepeatHeader(std::nullopt);
    m_builder.newPage();
    m_builder.setRepeatHeader(h);

    // The footer never starts a page alone: the last day keeps room for it.
    constexpr qreal kFooterHeight = 40;
    labour::LabourTotals t;
    for (int i = 0; i < days.size(); ++i) {
        // The extra-room argument is zero for every day but the last. Each day also yields one
        // table record: the employee cells followed by detailedRecord.
        m_builder.add(detailedDay(days[i]), i + 1 == days.size() ? kFooterHeight : 0);
        m_builder.record(employeeCells(e) + detailedRecord(days[i]));
        // Per-employee totals feed this employee's footer and are then folded into m_total for
        // finish.
        t.add(days[i], m_ctx.settings);
    }
    m_total.add(t);

    Band f(kFooterHeight);
    f.frame(0, 4, w, 32);
    // The footer splits its width into three columns across two rows of totals.
    const qreal c = w / 3;
    f.text(6, 7, c - 6, 12, QStringLiteral("Días Trabajados: %1").arg(t.daysWorked), Band::kLeft, 8, true);
    f.text(6 + c, 7, c - 6, 12, QStringLiteral("Días a Trabajar: %1").arg(t.daysToWork), Band::kLeft, 8,
           true);
    f.text(6 + 2 * c, 7, c - 6, 12,
           QStringLiteral("Horas Trabajadas Autorizadas: ") + t.hoursAut.text(m_ctx.settings), Band::kLeft, 8,
           true);
    f.text(6, 21, c - 6, 12, QStringLiteral("Tiempo Extra Autorizado: ") + t.extraAut.text(m_ctx.settings),
           Band::kLeft, 8, true);
    f.text(6 + c, 21, c - 6, 12, QStringLiteral("Faltas No Justificadas : %1").arg(t.unjustified),
           Band::kLeft, 8, true);
    f.text(6 + 2 * c, 21, c - 6, 12, QStringLiteral("Faltas Justificadas : %1").arg(t.justified), Band::kLeft,
           8, true);
    m_builder.add(f);
}

// ---- brief ----

Band LabourReport::briefColumns() const
{
    // The caption count equals the width count for the code, 12 or 11, so caps[i] always has both
    // edges m_cols[i] and m_cols[i + 1].
    const bool a = m_code == 3011;
    QStringList caps{QStringLiteral("Fecha"),
                     QStringLiteral("Tipo"),
                     QStringLiteral("Ent. / Sal."),
                     a ? QStringLiteral("Comida: Sal./Reg.") : QStringLiteral("Comida: Sal./Reg./Total"),
                     QStringLiteral("Horas: Lab./Aut."),
                     QStringLiteral("T.Extra: Hecho/Aut."),
                     QStringLiteral("Retraso/Aut."),
                     QStringLiteral("Sal. Antes/Aut."),
                     a ? QStringLiteral("Lab.") : QStringLiteral("Trabajó"),
                     QStringLiteral("Falta"),
                     QStringLiteral("Permiso")};
    if (a)
        caps << QStringLiteral("Dobles    Triples");
    Band b(14);
    for (int i = 0; i < caps.size(); ++i)
        b.text(m_cols[i], 1, m_cols[i + 1] - m_cols[i], 11, caps[i], Band::kLeft, 6.5, true);
    b.line(0, 13, m_cols.last(), 13);
    return b;
}

Band LabourReport::briefDay(const DayRow& d, QStringList& record) const
{
    const core::Settings& s = m_ctx.settings;
    const bool a = m_code == 3011;
    // 3011 lines are taller, leaving room for hand-written overtime over the underlines.
    const qreal h = a ? 16 : 11;
    Band b(h);
    // Unlike the detailed layout, the hours and overtime cells are not gated by the worked or
    // overtime flags. both() leaves them empty only when both formatted values are empty.
    const bool times = d.tTotalEv != 0 && d.showTimes;
    const bool meal = !mealEmpty(d) && d.showTimes;
    QString mealText;
    if (meal) {
        mealText = clockTime24(d.mSal, s) + QStringLiteral(" / ") + clockTime24(d.mEnt, s);
        if (!a)
            mealText += QStringLiteral(" / ") + clockTime24(d.mMade, s);
    }
    // Falta reads Sí for a working day not worked even when overtime was done, a day isAbsence
    // would not count.
    const QStringList cells{d.procDay.toString(QStringLiteral("dd/MM/yyyy")),
                            briefDayTypeText(d.dayType),
                            times ? both(clockTime24(d.ent, s), clockTime24(d.sal, s)) : QString(),
                            mealText,
                            both(duration(d.worked, s), duration(d.hoursAut, s, d.hoursAutAdj)),
                            both(duration(d.extraMade, s), duration(d.extraAut, s, d.extraAutAdj)),
                            briefLateText(d.delayed, d.tDelay, delayCovered(d), s),
                            briefLateText(d.earlier, d.tEarly, earlyCovered(d), s),
                            yesNo(d.eWorked),
                            yesNo(d.dayType == core::DayType::Working && !d.eWorked),
                            briefPermitText(d.perm)};
    // Each cell is clipped 2 points short of the next edge.
    for (int i = 0; i < cells.size(); ++i)
        b.text(m_cols[i], 0, m_cols[i + 1] - m_cols[i] - 2, h, cells[i], Band::kLeft, 6.5);
    // Combined cells are split back into the separate table columns that columns() declares.
    // Entry/exit, hours, overtime, delay and early each give two parts. The meal cell gives three
    // parts for 3010 and two for 3011.
    record << cells[0] << cells[1] << splitCell(cells[2]) << splitCell(cells[3], a ? 2 : 3)
           << splitCell(cells[4]) << splitCell(cells[5]) << splitCell(cells[6]) << splitCell(cells[7])
           << cells[8] << cells[9] << cells[10];
    // 3011 draws two blank underlines in column 11, under the "Dobles    Triples" caption.
    if (a) {
        const qreal x = m_cols[11];
        b.line(x + 2, h - 2, x + 36, h - 2);
        b.line(x + 42, h - 2, x + 76, h - 2);
    }
    return b;
}

void LabourReport::briefEmployee(const EmployeeRow& e, const QList<DayRow>& days)
{
    const core::Settings& s = m_ctx.settings;
    const qreal w = m_builder.width();
    const bool a = m_code == 3011;
    Band h(20);
    h.line(0, 3, w, 3);
    h.text(0, 5, 90, 12, QStringLiteral("Número de Tarjeta:"), Band::kLeft, 8);
    h.text(90, 5, 70, 12, e.iid, Band::kLeft, 8, true);
    h.text(165, 5, 85, 12, QStringLiteral("Nombre Completo:"), Band::kLeft, 8);
    h.text(250, 5, 220, 12, e.full, Band::kLeft, 8, true);
    h.text(470, 5, 88, 12, QStringLiteral("Número de Nómina:"), Band::kLeft, 8);
    h.text(558, 5, 60, 12, e.iid2, Band::kLeft, 8, true);
    h.text(620, 5, w - 620, 12, e.depName, Band::kRight, 8, true);
    const Band cols = briefColumns();

    // The previous employee's continuation header is cleared first, so a break forced by this
    // header does not print it. Only 3011 forces each employee onto a new page.
    m_builder.setRepeatHeader(std::nullopt);
    if (a)
        m_builder.newPage();
    // The header asks for room for the caption band plus 11 points, the height of one 3010 day
    // line, so it is not left alone at a page bottom.
    m_builder.add(h, cols.height + 11);
    m_builder.add(cols);
    // On pages this employee spills onto, the continuation band repeats with the captions placed
    // below it.
    Band repeat = continuationBand(e.iid, e.full, w);
    repeat.below(cols);
    m_builder.setRepeatHeader(repeat);

    const qreal footerHeight = a ? 30 : 26;
    labour::LabourTotals t;
    for (int i = 0; i < days.size(); ++i) {
        QStringList record = employeeCells(e);
        // The last day asks for the footer's height as extra room, as in the detailed layout.
        m_builder.add(briefDay(days[i], record), i + 1 == days.size() ? footerHeight : 0);
        m_builder.record(record);
        t.add(days[i], s);
    }
    m_total.add(t);
    // Cleared before the footer, so neither the footer nor the next employee's header gets this
    // employee's continuation band.
    m_builder.setRepeatHeader(std::nullopt);

    Band f(footerHeight);
    f.line(0, 2, w, 2);
    // Footer totals line up under the brief columns. Days span columns 0 to 2, worked and
    // authorised hours sit under column 4, and overtime under column 5. Absences, on two lines,
    // span columns 6 and 7.
    f.text(0, 4, m_cols[3], 10,
           QStringLiteral("%1 Días Trabajados de  %2").arg(t.daysWorked).arg(t.daysToWork), Band::kLeft, 7,
           true);
    f.text(m_cols[4], 4, m_cols[5] - m_cols[4], 10,
           t.worked.text(s) + QStringLiteral(" / ") + t.hoursAut.text(s), Band::kLeft, 7, true);
    f.text(m_cols[5], 4, m_cols[6] - m_cols[5], 10,
           t.extraMade.text(s) + QStringLiteral(" / ") + t.extraAut.text(s), Band::kLeft, 7, true);
    f.text(m_cols[6], 4, m_cols[8] - m_cols[6], 10,
           QStringLiteral("%1 Faltas No Justificadas").arg(t.unjustified), Band::kLeft, 7, true);
    f.text(m_cols[6], 14, m_cols[8] - m_cols[6], 10,
           QStringLiteral("%1 Faltas Justificadas").arg(t.justified), Band::kLeft, 7, true);
    // 3011 closes with a right-aligned "Total:" in column 10 and the two blanks under column 11.
    if (a) {
        const qreal x = m_cols[11];
        f.text(m_cols[10], 4, x - m_cols[10] - 4, 12, QStringLiteral("Total:"), Band::kRight, 7, true);
        f.line(x + 2, 15, x + 36, 15);
        f.line(x + 42, 15, x + 76, 15);
    }
    m_builder.add(f);
}

ReportDocument LabourReport::finish()
{
    // The last employee's repeat header is cleared, so the closing band does not repeat it after a
    // page break.
    m_builder.setRepeatHeader(std::nullopt);
    const qreal w = m_builder.width();
    // Only 3010 prints report-wide totals: the employee count, four hour totals from m_total
    // paired with the captions in order, and the absence counts.
    if (m_code == 3010) {
        const core::Settings& s = m_ctx.settings;
        Band b(96);
        b.line(0, 4, w, 4);
        b.text(0, 8, 200, 12, QStringLiteral("Número de empleados procesados:"), Band::kLeft, 9, true);
        b.text(200, 8, 80, 12, QString::number(m_employees), Band::kLeft, 9, true);
        const QStringList caps{QStringLiteral("Horas Totales trabajadas:"),
                               QStringLiteral("Horas trabajadas:"), QStringLiteral("Horas de Tiempo Extra:"),
                               QStringLiteral("Horas de Tiempo Extra:")};
        const QStringList vals{m_total.worked.text(s), m_total.hoursAut.text(s), m_total.extraMade.text(s),
                               m_total.extraAut.text(s)};
        for (int i = 0; i < 4; ++i) {
            b.text(0, 24 + i * 12, 140, 12, caps[i], Band::kLeft, 8);
            b.text(140, 24 + i * 12, 90, 12, vals[i], Band::kLeft, 8, true);
        }
        b.text(0, 74, 300, 12, QStringLiteral("%1 Faltas No Justificadas").arg(m_total.unjustified),
               Band::kLeft, 8, true);
        b.text(300, 74, 300, 12, QStringLiteral("%1 Faltas Justificadas").arg(m_total.justified), Band::kLeft,
               8, true);
        m_builder.add(b);
    } else {
        if (m_code == 3000 || m_code == 3001)
            m_builder.setRepeatHeader(std::nullopt);
        // Every other code closes with just the employee count band.
        m_builder.add(employeeCountBand(m_employees, w));
    }
    return m_builder.finish();
}

} // namespace marcora::reports
