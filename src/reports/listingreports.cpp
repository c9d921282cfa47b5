#include "listingreports.h"

#include "labourtexts.h"
#include "reportbuilder.h"
#include "reportcatalog.h"

#include "core/timehelpers.h"
#include "storage/database.h"
#include "storage/dialect.h"

#include <QLocale>
#include <algorithm>

namespace marcora::reports {

using namespace labour;

namespace {

QLocale spanish()
{
    return QLocale(QLocale::Spanish, QLocale::Mexico);
}

// Left edges of columns of the given widths, and the right edge last.
QList<qreal> edges(const QList<qreal>& widths)
{
    QList<qreal> x{0};
    for (qreal w : widths)
        x << x.last() + w;
    return x;
}

Band row(const QList<qreal>& x, const QStringList& cells, qreal h, qreal size, bool bold = false)
{
    Band b(h);
    for (int i = 0; i < cells.size() && i + 1 < x.size(); ++i)
        b.text(x[i], 0, x[i + 1] - x[i] - 2, h, cells[i], Band::kLeft, size, bold);
    return b;
}

// Columns named as printed, with the types given (text for the rest).
QList<TableColumn> namedColumns(const QStringList& names, const QHash<int, CellType>& types = {})
{
    QList<TableColumn> out;
    for (int i = 0; i < names.size(); ++i)
        out.append({names[i], types.value(i, CellType::Text)});
    return out;
}

Band columnHeader(const QList<qreal>& x, const QStringList& caps, qreal size = 7)
{
    Band b = row(x, caps, 13, size, true);
    b.height = 15;
    b.line(0, 13, x.last(), 13);
    return b;
}

// The range as the summary and permit reports word it.
QString listRange(const ReportSelection& sel, const core::Settings& s)
{
    if (sel.department == QLatin1String("-1"))
        return QStringLiteral("Sin departamento");
    if (!sel.department.isEmpty())
        return QStringLiteral("Departamento ") + sel.departmentName;
    if (!sel.hasCards())
        return QStringLiteral("Para todos los empleados");
    if (sel.firstCard == sel.lastCard)
        return QStringLiteral("Para el empleado ") + core::FormatCardNumber(sel.firstCard, s);
    return QStringLiteral("Del empleado ") + core::FormatCardNumber(sel.firstCard, s) + QStringLiteral(" al ") +
           core::FormatCardNumber(sel.lastCard, s);
}

QString hoursMinutes(qint64 minutes)
{
    return core::MinutesToHHMM(QString::number(minutes));
}

QString countText(const std::optional<int>& n)
{
    return n ? QString::number(*n) : QString();
}

// Employee heading of the reports that print days under each employee.
Band employeeHeading(const EmployeeRow& e, qreal w)
{
    Band h(22);
    h.line(0, 3, w, 3);
    h.text(0, 6, 86, 12, QStringLiteral("Número de Tarjeta:"), Band::kLeft, 8);
    h.text(86, 6, 62, 12, e.iid, Band::kLeft, 8, true);
    h.text(150, 6, 86, 12, QStringLiteral("Número de Nómina:"), Band::kLeft, 8);
    h.text(236, 6, 56, 12, e.iid2, Band::kLeft, 8, true);
    h.text(0, 18, 86, 12, QStringLiteral("Nombre Completo:"), Band::kLeft, 8);
    h.text(86, 18, 260, 12, e.full, Band::kLeft, 8, true);
    h.text(300, 6, w - 300, 12, e.depName, Band::kRight, 8, true);
    h.height = 34;
    return h;
}

// The table form of the event lists: one row per event.
QList<TableColumn> eventColumns()
{
    return employeeColumns() + QList<TableColumn>{{QStringLiteral("Fecha"), CellType::Date},
                                                  {QStringLiteral("Hora"), CellType::ClockTime},
                                                  {QStringLiteral("Función"), CellType::Number},
                                                  {QStringLiteral("Nombre de la función")}};
}

constexpr int kSwipeEvents = 7;
const QString kContinuation = QString(19, QLatin1Char(' '));

} // namespace

ListingReports::ListingReports(const ReportContext& ctx, core::Prompter& prompter, int sessionNumber)
    : m_ctx(ctx), m_prompter(prompter), m_session(sessionNumber), m_data(ctx.settings, prompter)
{
}

bool ListingReports::handles(int code)
{
    switch (code) {
    case 2000:
    case 2010:
    case 2020:
    case 2030:
    case 2040:
    case 2045:
    case 2050:
    case 2055:
    case 2060:
    case 2070:
    case 2080:
    case 3020:
    case 3030:
    case 3040:
    case 4000:
    case 4010:
    case 6000:
        return true;
    default:
        return false;
    }
}

QString ListingReports::title(int code)
{
    const char* t = "";
    switch (code) {
    case 2000: t = "Reporte de asistencia por deslice de tarjeta"; break;
    case 2060: t = "Lista de eventos de deslice de tarjeta con función"; break;
    case 2010: t = "Reporte de permisos con goce de sueldo"; break;
    case 2020: t = "Reporte de permisos sin goce de sueldo"; break;
    case 2030: t = "Reporte de permisos de entrada después de la hora"; break;
    case 2040: t = "Reporte de permisos de salida antes de la hora"; break;
    case 2045: t = "Reporte de permisos de salida temporal de labores"; break;
    case 2050: t = "Reporte de Incapacidades"; break;
    case 2055: t = "Reporte de Vacaciones"; break;
    case 2080: t = "Sumario por empleado"; break;
    case 2070: t = "Reporte simple de asistencia para un día"; break;
    case 3030: t = "Reporte de tiempo extra"; break;
    case 3040: t = "Reporte de faltas injustificadas"; break;
    case 3020: t = "Reporte de retardos / salida a destiempo injustificadas"; break;
    case 6000: t = "Reporte de Ausentismo"; break;
    case 4000: t = "Reporte de Puntualidad Detallado"; break;
    case 4010: t = "Reporte de Puntualidad Breve"; break;
    default: break;
    }
    return QStringLiteral("Marcora : ") + QString::fromUtf8(t);
}

int ListingReports::permitType(int code)
{
    switch (code) {
    case 2010: return 4;
    case 2020: return 3;
    case 2030: return 1;
    case 2040: return 2;
    case 2045: return 6;
    case 2050: return 5;
    case 2055: return 7;
    default: return 0;
    }
}

std::nullopt_t ListingReports::noData()
{
    m_prompter.info(ReportGenerator::noDataText());
    return std::nullopt;
}

bool ListingReports::employees(const ReportSelection& sel, QList<EmployeeRow>& out, const QString& orderBy)
{
    ReportData data(m_ctx.settings, m_prompter);
    return data.employees(sel, out, orderBy);
}

std::optional<ReportDocument> ListingReports::generate(int code, const ReportSelection& sel, const ReportOptions& opt)
{
    switch (code) {
    case 2080: return summary2080(sel);
    case 2070: return attendance2070(sel, opt);
    case 3020:
    case 3030:
    case 3040: return qualifying(code, sel);
    case 6000: return absenteeism6000(sel);
    case 4000:
    case 4010: return punctuality(code, sel, opt);
    case 2000: return swipe2000(sel, opt);
    case 2060: return functions2060(sel);
    default: return permitList(code, sel);
    }
}

// ---- 2080 ----

std::optional<ReportDocument> ListingReports::summary2080(const ReportSelection& sel)
{
    const core::Settings& s = m_ctx.settings;
    QList<EmployeeRow> emps;
    QHash<int, QString> schedules;
    if (!employees(sel, emps) || !m_data.scheduleNames(sel.division, schedules))
        return std::nullopt;
    std::stable_sort(emps.begin(), emps.end(), [](const EmployeeRow& a, const EmployeeRow& b) {
        return a.depName != b.depName ? a.depName < b.depName : a.id < b.id;
    });
    // Whole-day ranges are read with BETWEEN even for one day.
    ReportSelection range = sel;
    struct Line
    {
        EmployeeRow e;
        QString schedule;
        qint64 minW = 0, minWAut = 0, minE = 0, minEAut = 0;
        int delay = 0, early = 0, daysT = 0, daysW = 0;
    };
    QList<Line> lines;
    QList<DayRow> days;
    auto minutes = [](const std::optional<int>& t) { return qint64(t.value_or(0) / 60); };
    for (const EmployeeRow& e : std::as_const(emps)) {
        if (!schedules.contains(e.normal))
            continue;
        if (!m_data.days(range, e.id, QStringLiteral("DayType = 1 AND ShowTimes = ?"),
                         {storage::Dialect::boolean(true)}, days))
            return std::nullopt;
        if (days.isEmpty())
            continue;
        Line l{e, schedules.value(e.normal)};
        for (const DayRow& d : std::as_const(days)) {
            l.minW += minutes(d.worked);
            l.minWAut += minutes(d.hoursAut);
            l.minE += minutes(d.extraMade);
            l.minEAut += minutes(d.extraAut);
            l.delay += d.delayed ? 1 : 0;
            l.early += d.earlier ? 1 : 0;
            l.daysT += 1;
            l.daysW += d.eWorked ? 1 : 0;
        }
        lines.append(l);
    }
    if (lines.isEmpty())
        return noData();

    ReportBuilder builder(title(2080), true, m_ctx.build);
    const qreal w = builder.width();
    const QString period = sel.singleDay() ? QStringLiteral("Para el ") + ReportSelection::longDate(sel.firstDate)
                                           : QString();
    builder.setTitleBand(titleBand(QStringLiteral("Sumario por empleado"), sel, m_ctx, w, {}, period,
                                   listRange(sel, s)));
    builder.setPageHeader(pageHeader(QStringLiteral("Sumario por empleado"), sel, w));
    const QList<qreal> x = edges({52, 44, 84, 70, 150, 32, 30, 48, 44, 40, 52, 40, 34});
    const Band head = columnHeader(x, {QStringLiteral("Núm. Tarjeta"), QStringLiteral("Nómina"),
                                       QStringLiteral("Departamento"), QStringLiteral("Horario"),
                                       QStringLiteral("Nombre"), QStringLiteral("A Lab."), QStringLiteral("Lab."),
                                       QStringLiteral("Hor.Totales"), QStringLiteral("Hor.Aut."),
                                       QStringLiteral("T. Extra"), QStringLiteral("T. Extra Aut."),
                                       QStringLiteral("Retrasos"), QStringLiteral("Sal. Ant.")},
                                   6.5);
    builder.add(head);
    builder.setRepeatHeader(head);
    {
        using T = CellType;
        builder.setColumns(namedColumns({QStringLiteral("Núm. Tarjeta"), QStringLiteral("Nómina"),
                                         QStringLiteral("Departamento"), QStringLiteral("Horario"),
                                         QStringLiteral("Nombre"), QStringLiteral("A Lab."), QStringLiteral("Lab."),
                                         QStringLiteral("Hor.Totales"), QStringLiteral("Hor.Aut."),
                                         QStringLiteral("T. Extra"), QStringLiteral("T. Extra Aut."),
                                         QStringLiteral("Retrasos"), QStringLiteral("Sal. Ant.")},
                                        {{5, T::Number}, {6, T::Number}, {7, T::Duration}, {8, T::Duration},
                                         {9, T::Duration}, {10, T::Duration}, {11, T::Number}, {12, T::Number}}));
    }
    qint64 tW = 0, tWAut = 0, tE = 0, tEAut = 0;
    for (const Line& l : std::as_const(lines)) {
        const QStringList cells{l.e.iid, l.e.iid2, l.e.depName, l.schedule, l.e.full, QString::number(l.daysT),
                                QString::number(l.daysW), hoursMinutes(l.minW), hoursMinutes(l.minWAut),
                                hoursMinutes(l.minE), hoursMinutes(l.minEAut), QString::number(l.delay),
                                QString::number(l.early)};
        builder.add(row(x, cells, 11, 6.5));
        builder.record(cells);
        tW += l.minW;
        tWAut += l.minWAut;
        tE += l.minE;
        tEAut += l.minEAut;
    }
    builder.setRepeatHeader(std::nullopt);
    Band sum(22);
    sum.line(0, 3, w, 3);
    sum.text(0, 6, x[5], 12, QStringLiteral("%1 Empleados").arg(lines.size()), Band::kLeft, 8, true);
    const QStringList totals{hoursMinutes(tW), hoursMinutes(tWAut), hoursMinutes(tE), hoursMinutes(tEAut)};
    for (int i = 0; i < 4; ++i)
        sum.text(x[7 + i], 6, x[8 + i] - x[7 + i] - 2, 12, totals[i], Band::kLeft, 6.5, true);
    builder.add(sum);
    return builder.finish();
}

// ---- 2070 ----

QString ListingReports::attendanceName(const EmployeeRow& e, int order)
{
    auto join = [](const QString& a, const QString& sep, const QString& b) {
        return a.isEmpty() || b.isEmpty() ? a + b : a + sep + b;
    };
    if (order == 2)
        return join(join(e.pat, QStringLiteral(" "), e.mat), QStringLiteral(", "), e.name);
    return join(join(e.name, QStringLiteral(" "), e.pat), QStringLiteral(" "), e.mat);
}

std::optional<ReportDocument> ListingReports::attendance2070(const ReportSelection& sel, const ReportOptions& opt)
{
    const core::Settings& s = m_ctx.settings;
    const int order = qBound(0, opt.attendanceOrder, 2);
    const int filter = qBound(0, opt.attendanceFilter, 2);
    QList<EmployeeRow> emps;
    const auto d = storage::Database::dialect();
    const QString orders[] = {QStringLiteral("Emplea.ID"), d.byName(QStringLiteral("Emplea.Name")),
                              d.byName(QStringLiteral("Emplea.Pat"))};
    if (!employees(sel, emps, orders[order]))
        return std::nullopt;
    if (emps.isEmpty())
        return noData();

    ReportBuilder builder(title(2070), false, m_ctx.build);
    const qreal w = builder.width();
    static const QString inclusion[] = {QStringLiteral("Todo el personal en el rango"),
                                        QStringLiteral("Únicamente personal que no asistió"),
                                        QStringLiteral("Únicamente personal que asistió")};
    static const QString ordered[] = {QStringLiteral("Ordenado por Número de Tarjeta"),
                                      QStringLiteral("Ordenado por Nombre"),
                                      QStringLiteral("Ordenado por Apellido Paterno")};
    const QString heading = QStringLiteral("Reporte simple de asistencia para un día");
    builder.setTitleBand(titleBand(heading, sel, m_ctx, w, {inclusion[filter], ordered[order]},
                                   QStringLiteral("Para el ") + ReportSelection::longDate(sel.firstDate)));
    builder.setPageHeader(pageHeader(heading, sel, w));
    const bool cardFirst = order == 0;
    const QList<qreal> x = cardFirst ? edges({64, 64, 180, 70, 60, 102}) : edges({180, 64, 64, 70, 60, 102});
    QStringList caps{QStringLiteral("Núm. Tarjeta"), QStringLiteral("Núm. Nómina"), QStringLiteral("Nombre"),
                     QStringLiteral("Trabajó (Si/No)"), QStringLiteral("Hora"), QStringLiteral("Departamento")};
    if (!cardFirst)
        caps.move(2, 0);
    const Band head = columnHeader(x, caps);
    builder.add(head);
    builder.setRepeatHeader(head);
    builder.setColumns(namedColumns(caps, {{int(caps.indexOf(QStringLiteral("Hora"))), CellType::ClockTime}}));
    int printed = 0;
    for (const EmployeeRow& e : std::as_const(emps)) {
        std::optional<int> first;
        if (!m_data.firstEvent(e.id, sel.firstDate, first))
            return std::nullopt;
        const bool attended = first.has_value();
        if ((filter == 1 && attended) || (filter == 2 && !attended))
            continue;
        QStringList cells{e.iid, e.iid2, attendanceName(e, order), yesNo(attended),
                          attended ? clockTime(first, s) : QString(), e.depName};
        if (!cardFirst)
            cells.move(2, 0);
        builder.add(row(x, cells, 12, 7.5));
        builder.record(cells);
        ++printed;
    }
    builder.setRepeatHeader(std::nullopt);
    Band sum(22);
    sum.line(0, 3, w, 3);
    sum.text(0, 6, 200, 12, QStringLiteral("%1 Empleados").arg(printed), Band::kLeft, 9, true);
    builder.add(sum);
    return builder.finish();
}

// ---- 3020, 3030, 3040 ----

std::optional<ReportDocument> ListingReports::qualifying(int code, const ReportSelection& sel)
{
    const core::Settings& s = m_ctx.settings;
    using storage::Dialect;
    QString condition;
    QVariantList values;
    QList<qreal> x;
    QStringList caps;
    if (code == 3020) {
        // A delay or early exit that neither a permit nor the employee's privilege forgave.
        condition = QStringLiteral("(Delayed = ? AND COALESCE(ADelay, ?) = ? AND COALESCE(IDelay, 0) = 0) OR "
                                   "(Earlier = ? AND COALESCE(AEarly, ?) = ? AND COALESCE(IEarly, 0) = 0)");
        const QVariant t = Dialect::boolean(true), f = Dialect::boolean(false);
        values = {t, f, f, t, f, f};
        x = edges({54, 36, 96, 78, 74, 101, 101});
        caps = {QStringLiteral("Fecha"), QStringLiteral("Tipo"), QStringLiteral("Ent. / Sal."),
                QStringLiteral("Comida: Sal./Reg."), QStringLiteral("Horas: Lab./Aut."),
                QStringLiteral("Tiempo de Retraso"), QStringLiteral("Salida Antes")};
    } else if (code == 3030) {
        condition = QStringLiteral("Extra = ?");
        values = {Dialect::boolean(true)};
        x = edges({54, 36, 38, 32, 96, 78, 92, 114});
        caps = {QStringLiteral("Fecha"), QStringLiteral("Tipo"), QStringLiteral("Trabajó"), QStringLiteral("Falta"),
                QStringLiteral("Ent. / Sal."), QStringLiteral("Comida: Sal./Reg."),
                QStringLiteral("Horas: Lab./Aut."), QStringLiteral("T.Extra: Hecho/Aut.")};
    } else {
        condition = QStringLiteral("DayType = 1 AND EWorked = ? AND Perm <> 3 AND Perm <> 4");
        values = {Dialect::boolean(false)};
        x = edges({170, 110, 70, 70});
        caps = {QStringLiteral("Fecha"), QStringLiteral("Tipo"), QStringLiteral("Trabajó"), QStringLiteral("Falta")};
    }
    QList<EmployeeRow> emps;
    if (!employees(sel, emps))
        return std::nullopt;

    ReportBuilder builder(title(code), false, m_ctx.build);
    const qreal w = builder.width();
    const QString heading = title(code).mid(10);
    builder.setTitleBand(titleBand(heading, sel, m_ctx, w));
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
            cols << date << type << TableColumn{QStringLiteral("Trabajó")} << TableColumn{QStringLiteral("Falta")}
                 << TableColumn{QStringLiteral("Entrada"), T::ClockTime}
                 << TableColumn{QStringLiteral("Salida"), T::ClockTime}
                 << TableColumn{QStringLiteral("Comida: Sal."), T::ClockTime}
                 << TableColumn{QStringLiteral("Comida: Reg."), T::ClockTime}
                 << TableColumn{QStringLiteral("Horas: Lab."), T::Duration}
                 << TableColumn{QStringLiteral("Horas: Aut."), T::Duration}
                 << TableColumn{QStringLiteral("T.Extra: Hecho"), T::Duration}
                 << TableColumn{QStringLiteral("T.Extra: Aut."), T::Duration};
        else
            cols << date << type << TableColumn{QStringLiteral("Trabajó")} << TableColumn{QStringLiteral("Falta")};
        builder.setColumns(cols);
    }
    // How many values each printed column holds.
    const QList<int> parts = code == 3020   ? QList<int>{1, 1, 2, 2, 2, 2, 2}
                             : code == 3030 ? QList<int>{1, 1, 1, 1, 2, 2, 2, 2}
                                            : QList<int>{1, 1, 1, 1};
    auto typeText = [](int t) {
        switch (t) {
        case 1: return QStringLiteral("Lab.");
        case 2: return QStringLiteral("No Lab.");
        case 3: return QStringLiteral("Fest.");
        default: return QStringLiteral("Desc.");
        }
    };
    auto both = [](const QString& a, const QString& b) {
        return a.isEmpty() && b.isEmpty() ? QString() : a + QStringLiteral(" / ") + b;
    };
    auto meal = [&](const DayRow& d) {
        return mealEmpty(d) ? QString() : clockTime24(d.mSal, s) + QStringLiteral(" / ") + clockTime24(d.mEnt, s);
    };
    HourTotal allHours, allExtra;
    int allDays = 0;
    int listed = 0;
    QList<DayRow> list;
    // Employees are read and printed one at a time; only those with qualifying days appear.
    for (const EmployeeRow& e : std::as_const(emps)) {
        if (!m_data.days(sel, e.id, condition, values, list))
            return std::nullopt;
        if (list.isEmpty())
            continue;
        ++listed;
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
                cells = {d.procDay.toString(QStringLiteral("dd/MM/yyyy")), typeText(d.dayType),
                         both(clockTime(d.ent, s), clockTime(d.sal, s)), meal(d),
                         both(duration(d.worked, s), duration(d.hoursAut, s, d.hoursAutAdj)),
                         briefLateText(d.delayed, d.tDelay, delayCovered(d), s),
                         briefLateText(d.earlier, d.tEarly, earlyCovered(d), s)};
                counted += (d.eWorked || d.extra) ? 1 : 0;
            } else if (code == 3030) {
                cells = {d.procDay.toString(QStringLiteral("dd/MM/yyyy")), typeText(d.dayType), yesNo(d.eWorked),
                         yesNo(d.dayType == 1 && !d.eWorked), both(clockTime(d.ent, s), clockTime(d.sal, s)), meal(d),
                         both(duration(d.worked, s), duration(d.hoursAut, s, d.hoursAutAdj)),
                         both(duration(d.extraMade, s), duration(d.extraAut, s, d.extraAutAdj))};
                counted += (d.eWorked || d.extra) ? 1 : 0;
                hours.add(d.hoursAut, d.hoursAutAdj, s);
                extra.add(d.extraAut, d.extraAutAdj, s);
            } else {
                cells = {spanish().toString(d.procDay, QStringLiteral("dddd, dd/MM/yyyy")), dayTypeText(d.dayType),
                         yesNo(d.eWorked), yesNo(d.dayType == 1 && !d.eWorked)};
                if (d.dayType == 0)
                    cells[1] = QStringLiteral("Desconocido");
                counted += (isAbsence(d) && !isJustifiedAbsence(d)) ? 1 : 0;
            }
            builder.add(row(x, cells, 11, 7), i + 1 == list.size() ? kFooterHeight : 0);
            QStringList record = employeeCells(e);
            for (int c = 0; c < cells.size(); ++c)
                record << (parts[c] == 1 ? QStringList{cells[c]} : splitCell(cells[c], parts[c]));
            builder.record(record);
        }
        builder.setRepeatHeader(std::nullopt);
        Band f(kFooterHeight);
        f.line(0, 2, w, 2);
        if (code == 3020) {
            f.text(0, 4, w, 12, QStringLiteral("%1 días con retardos/salidas antes no justificadas").arg(counted),
                   Band::kLeft, 7.5, true);
        } else if (code == 3030) {
            f.text(0, 4, x[6], 12, QStringLiteral("%1 Días con tiempo extra.").arg(counted), Band::kLeft, 7.5, true);
            f.text(x[6], 4, x[7] - x[6], 12, hours.text(s) + QStringLiteral(" Horas"), Band::kLeft, 7.5, true);
            f.text(x[7], 4, x[8] - x[7], 12, extra.text(s) + QStringLiteral(" Horas"), Band::kLeft, 7.5, true);
            allHours.add(hours);
            allExtra.add(extra);
            allDays += counted;
        } else {
            f.text(0, 4, w, 12, QStringLiteral("%1 Faltas injustificadas").arg(counted), Band::kLeft, 7.5, true);
        }
        builder.add(f);
    }
    if (listed == 0)
        return noData();
    Band sum = employeeCountBand(listed, w);
    if (code == 3030) {
        sum.height = 40;
        sum.text(0, 22, x[6], 12, QStringLiteral("%1 Días con tiempo extra.").arg(allDays), Band::kLeft, 8, true);
        sum.text(x[6], 22, x[7] - x[6], 12, allHours.text(s) + QStringLiteral(" Horas"), Band::kLeft, 8, true);
        sum.text(x[7], 22, x[8] - x[7], 12, allExtra.text(s) + QStringLiteral(" Horas"), Band::kLeft, 8, true);
    }
    builder.add(sum);
    return builder.finish();
}

// ---- 6000 ----

std::optional<ReportDocument> ListingReports::absenteeism6000(const ReportSelection& sel)
{
    QList<EmployeeRow> emps;
    if (!employees(sel, emps))
        return std::nullopt;
    if (emps.isEmpty())
        return noData();
    ReportData data(m_ctx.settings, m_prompter);
    ReportBuilder builder(title(6000), true, m_ctx.build);
    const qreal w = builder.width();
    const QString heading = QStringLiteral("Reporte de Ausentismo");
    builder.setTitleBand(titleBand(heading, sel, m_ctx, w));
    builder.setPageHeader(pageHeader(heading, sel, w));
    const QList<qreal> x = edges({58, 50, 168, 404, 40});
    const qreal mono = 7;
    QString dayNumbers;
    for (QDate d = sel.firstDate; d.isValid() && d <= sel.lastDate; d = d.addDays(1))
        dayNumbers += d.toString(QStringLiteral("dd")) + QLatin1Char(' ');
    Band head(28);
    const QStringList caps{QStringLiteral("Tarjeta"), QStringLiteral("Nómina"), QStringLiteral("Nombre"),
                           QStringLiteral("Dias"), QStringLiteral("Faltas")};
    for (int i = 0; i < caps.size(); ++i)
        head.text(x[i], 0, x[i + 1] - x[i], 12, caps[i], Band::kLeft, 7, true);
    head.mono(x[3], 13, x[4] - x[3], 12, dayNumbers, mono);
    {
        QList<TableColumn> cols{{QStringLiteral("Tarjeta")}, {QStringLiteral("Nómina")}, {QStringLiteral("Nombre")}};
        for (QDate d = sel.firstDate; d.isValid() && d <= sel.lastDate; d = d.addDays(1))
            cols.append({d.toString(QStringLiteral("dd"))});
        cols.append({QStringLiteral("Faltas"), CellType::Number});
        builder.setColumns(cols);
    }
    head.line(0, 26, w, 26);
    builder.add(head);
    builder.setRepeatHeader(head);
    QList<DayRow> days;
    const int span = int(sel.firstDate.daysTo(sel.lastDate)) + 1;
    bool missing = false;
    for (const EmployeeRow& e : std::as_const(emps)) {
        if (!data.days(sel, e.id, days))
            return std::nullopt;
        // Each code under its own date: "-" for a date never analysed, a blank for a row without code.
        QString codes;
        int absences = 0;
        int next = 0;
        for (int i = 0; i < span; ++i) {
            const QDate date = sel.firstDate.addDays(i);
            while (next < days.size() && days[next].procDay < date)
                ++next;
            QChar code = QLatin1Char('-');
            if (next < days.size() && days[next].procDay == date) {
                const QString ext = days[next].dayTypeExt;
                code = ext.isEmpty() ? QLatin1Char(' ') : ext.at(0);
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
        for (int i = 0; i < span; ++i)
            record << codes.mid(i * 3 + 1, 1).trimmed();
        record << QString::number(absences);
        builder.record(record);
    }
    builder.setRepeatHeader(std::nullopt);
    Band sum(missing ? 48 : 36);
    sum.line(0, 3, w, 3);
    sum.text(0, 6, 200, 12, QStringLiteral("%1 Empleados").arg(emps.size()), Band::kLeft, 8, true);
    sum.text(0, 20, w, 12,
             QStringLiteral("[A] Asistencia  [F] Falta  [D] Descanso  [P] Permiso con goce de sueldo  [S] Permiso sin "
                            "goce de sueldo  [I] Incapacidad  [V] Vacaciones  [-] Sin analizar"),
             Band::kLeft, 7.5);
    if (missing)
        sum.text(0, 33, w, 12, QStringLiteral("Parte del período no ha sido analizada."), Band::kLeft, 8, true);
    builder.add(sum);
    return builder.finish();
}

// ---- 4000, 4010 ----

std::optional<ReportDocument> ListingReports::punctuality(int code, const ReportSelection& sel,
                                                          const ReportOptions& opt)
{
    const core::Settings& s = m_ctx.settings;
    const PunctualityFilters& f = opt.punctuality;
    // A failure while filling is shown; the report is still prepared from what the table holds.
    m_data.fillPunctual(sel, f, m_session);
    QList<PunctualEmployee> emps;
    if (!m_data.punctualEmployees(f, m_session, emps))
        return std::nullopt;
    if (emps.isEmpty())
        return noData();

    ReportBuilder builder(title(code), false, m_ctx.build);
    const qreal w = builder.width();
    const QString heading = title(code).mid(10);
    builder.setTitleBand(titleBand(heading, sel, m_ctx, w, f.captions()));
    builder.setPageHeader(pageHeader(heading, sel, w));

    if (code == 4010) {
        const QList<qreal> x = edges({60, 54, 180, 36, 44, 56, 110});
        const Band head = columnHeader(x, {QStringLiteral("Tarjeta"), QStringLiteral("Nómina"),
                                           QStringLiteral("Nombre"), QStringLiteral("Falta"),
                                           QStringLiteral("Retardo"), QStringLiteral("Salida Antes"), QString()});
        builder.add(head);
        builder.setRepeatHeader(head);
        builder.setColumns(namedColumns({QStringLiteral("Tarjeta"), QStringLiteral("Nómina"), QStringLiteral("Nombre"),
                                         QStringLiteral("Falta"), QStringLiteral("Retardo"),
                                         QStringLiteral("Salida Antes"), QStringLiteral("Departamento")},
                                        {{3, CellType::Number}, {4, CellType::Number}, {5, CellType::Number}}));
        for (const PunctualEmployee& p : std::as_const(emps)) {
            const QStringList cells{p.employee.iid,          p.employee.iid2,         p.employee.full,
                                    countText(p.counts.fal), countText(p.counts.ret), countText(p.counts.ant),
                                    p.employee.depName};
            builder.add(row(x, cells, 12, 7.5));
            builder.record(cells);
        }
        builder.setRepeatHeader(std::nullopt);
        builder.add(employeeCountBand(int(emps.size()), w));
        return builder.finish();
    }

    QVariantList values;
    const QString condition = ListingData::punctualDayCondition(f, values);
    const QList<qreal> x = edges({170, 90, 60, 90, 90});
    const Band head = columnHeader(x, {QStringLiteral("Fecha"), QStringLiteral("Tipo"), QStringLiteral("Falta"),
                                       QStringLiteral("Retardo"), QStringLiteral("Salida Antes")});
    auto typeText = [](int t) {
        switch (t) {
        case 1: return QStringLiteral("Laborable");
        case 2: return QStringLiteral("No Laborable");
        case 3: return QStringLiteral("Festivo");
        default: return QStringLiteral("Desconocido");
        }
    };
    // The cells follow the same condition that counted the day.
    auto lateText = [&](int kind, const std::optional<int>& t, const DayRow& d) {
        const PunctualityCategory& c = kind == 1 ? f.delays : f.early;
        if (!c.checked || !t || !ListingData::dayMeets(f, kind, d))
            return QString();
        return PunctualityFilters::timeText(*t);
    };
    builder.setColumns(employeeColumns() + QList<TableColumn>{{QStringLiteral("Fecha"), CellType::Date},
                                                               {QStringLiteral("Tipo")},
                                                               {QStringLiteral("Falta")},
                                                               {QStringLiteral("Retardo"), CellType::Duration},
                                                               {QStringLiteral("Salida Antes"), CellType::Duration}});
    QList<DayRow> days;
    for (const PunctualEmployee& p : std::as_const(emps)) {
        if (!m_data.days(sel, p.employee.id, condition, values, days))
            return std::nullopt;
        constexpr qreal kFooterHeight = 18;
        builder.add(employeeHeading(p.employee, w), days.isEmpty() ? kFooterHeight : head.height + 12);
        if (!days.isEmpty()) {
            builder.add(head);
            Band repeat = continuationBand(p.employee.iid, p.employee.full, w);
            repeat.below(head);
            builder.setRepeatHeader(repeat);
        }
        for (int i = 0; i < days.size(); ++i) {
            const DayRow& d = days[i];
            const QStringList cells{
                spanish().toString(d.procDay, QStringLiteral("dddd, dd/MM/yyyy")), typeText(d.dayType),
                f.absences.checked && ListingData::dayMeets(f, 0, d) ? QStringLiteral("Sí") : QString(),
                lateText(1, d.tDelay, d), lateText(2, d.tEarly, d)};
            builder.add(row(x, cells, 11, 7), i + 1 == days.size() ? kFooterHeight : 0);
            builder.record(employeeCells(p.employee) + cells);
        }
        builder.setRepeatHeader(std::nullopt);
        Band foot(kFooterHeight);
        foot.line(0, 2, w, 2);
        foot.text(0, 4, x[2], 12, QStringLiteral("Eventos que no cumplen la Puntualidad:"), Band::kLeft, 7.5, true);
        foot.text(x[2], 4, x[3] - x[2], 12, countText(p.counts.fal), Band::kLeft, 7.5, true);
        foot.text(x[3], 4, x[4] - x[3], 12, countText(p.counts.ret), Band::kLeft, 7.5, true);
        foot.text(x[4], 4, x[5] - x[4], 12, countText(p.counts.ant), Band::kLeft, 7.5, true);
        builder.add(foot);
    }
    builder.add(employeeCountBand(int(emps.size()), w));
    (void)s;
    return builder.finish();
}

// ---- 2000 ----

QStringList ListingReports::swipeLines(const QList<EventRow>& events, int option, const QHash<int, QString>& functions,
                                       const core::Settings& settings)
{
    QStringList lines;
    QString cur;
    int inLine = 0;
    QDate prev;
    auto close = [&] {
        if (!cur.trimmed().isEmpty())
            lines << cur;
        cur = kContinuation;
        inLine = 0;
    };
    for (const EventRow& e : events) {
        const bool hasFunction = e.function != 0;
        QString suffix(7, QLatin1Char(' '));
        const QString code = QStringLiteral("%1").arg(e.function, 2, 10, QLatin1Char('0'));
        if (option == 1 && hasFunction)
            suffix = QStringLiteral(" [") + code + QLatin1Char(']');
        else if (option == 2 && hasFunction)
            suffix = QStringLiteral(" [") + code + QLatin1Char(' ') +
                     functions.value(e.function, QStringLiteral("(Desconocida)")) + QLatin1Char(']');
        if (e.date != prev) {
            close();
            cur = spanish().toString(e.date, QStringLiteral("dd/MMM/yyyy")) + QLatin1Char(':');
            prev = e.date;
        } else if (inLine == kSwipeEvents) {
            close();
        }
        const bool alone = option == 2 && hasFunction;
        if (alone && inLine > 0)
            close();
        cur += QStringLiteral("   ") + clockTime(e.time, settings) + suffix;
        ++inLine;
        if (alone)
            close();
    }
    close();
    return lines;
}

std::optional<ReportDocument> ListingReports::swipe2000(const ReportSelection& sel, const ReportOptions& opt)
{
    const core::Settings& s = m_ctx.settings;
    const int option = qBound(0, opt.swipeOption, 3);
    QList<EmployeeRow> emps;
    QHash<int, QString> functions;
    if (!employees(sel, emps) || (option == 2 && !m_data.functionNames(functions)))
        return std::nullopt;
    if (emps.isEmpty())
        return noData();
    ReportBuilder builder(title(2000), false, m_ctx.build);
    const qreal w = builder.width();
    const QString heading = QStringLiteral("Reporte de Deslice de Tarjeta");
    builder.setPageHeader(pageHeader(heading, sel, w));
    builder.setColumns(eventColumns());
    // One size for every line so that the continuation lines keep their columns.
    const int timeChars = clockTime(0, s).size();
    const int longest = 19 + kSwipeEvents * (3 + timeChars + 7);
    const qreal mono = qMin<qreal>(8, w / (longest * 0.61));
    QList<EventRow> events;
    for (const EmployeeRow& e : std::as_const(emps)) {
        if (!m_data.events(sel, e.id, option == 3 ? 1 : 0, events))
            return std::nullopt;
        Band h = titleBand(heading, sel, m_ctx, w);
        qreal y = h.height;
        auto field = [&](qreal xx, qreal yy, qreal lw, qreal vw, const QString& label, const QString& value) {
            h.text(xx, yy, lw, 12, label, Band::kLeft, 8);
            h.text(xx + lw, yy, vw, 12, value, Band::kLeft, 8, true);
        };
        field(0, y, 90, 80, QStringLiteral("Número de Tarjeta:"), e.iid);
        field(180, y, 90, 80, QStringLiteral("Número de Nómina:"), e.iid2);
        h.text(360, y, w - 360, 12, e.depName, Band::kRight, 8, true);
        y += 14;
        field(0, y, 84, 90, QStringLiteral("Apellido Paterno:"), e.pat);
        field(180, y, 86, 90, QStringLiteral("Apellido Materno:"), e.mat);
        field(360, y, 56, w - 416, QStringLiteral("Nombre(s):"), e.name);
        y += 18;
        h.text(0, y, 200, 12, QStringLiteral("Fecha/Eventos:"), Band::kLeft, 8, true);
        y += 14;
        h.height = y;
        builder.setRepeatHeader(std::nullopt);
        builder.newPage();
        builder.add(h);
        // A statement that runs over pages names its employee on each, and the declaration and
        // signature stay with the last events.
        builder.setRepeatHeader(continuationBand(e.iid, e.full, w));
        constexpr qreal kFooterHeight = 118;
        const QStringList lines = events.isEmpty() ? QStringList{QStringLiteral("(No hay eventos en el período)")}
                                                   : swipeLines(events, option, functions, s);
        for (const EventRow& ev : std::as_const(events))
            builder.record(employeeCells(e) + QStringList{ev.date.toString(QStringLiteral("dd/MM/yyyy")),
                                                          clockTime(ev.time, s),
                                                          ev.function ? QString::number(ev.function) : QString(),
                                                          ev.function ? functions.value(ev.function) : QString()});
        for (int i = 0; i < lines.size(); ++i) {
            Band b(mono * 1.5);
            b.mono(0, 0, w, mono * 1.5, lines[i], mono);
            builder.add(b, i + 1 == lines.size() ? kFooterHeight : 0);
        }
        Band f(kFooterHeight);
        f.text(0, 6, w, 12, QStringLiteral("%1 Eventos Totales.").arg(events.size()), Band::kLeft, 8, true);
        f.text(0, 26, w, 12,
               QStringLiteral("Acredito que los eventos enlistados anteriormente han sido realizados por el firmante,"),
               Band::kLeft, 8);
        f.text(0, 38, w, 12,
               QStringLiteral("a las horas y en los días que se indican, reflejando las entradas y salidas de mi "
                              "jornada laboral."),
               Band::kLeft, 8);
        f.line(w / 2 - 110, 84, w / 2 + 110, 84);
        f.text(w / 2 - 110, 86, 220, 12, QStringLiteral("Firma"), Band::kCenter, 8);
        f.text(w / 2 - 110, 100, 220, 12,
               spanish().toString(m_ctx.printed.date(), QStringLiteral("dddd', 'dd' de 'MMMM' de 'yyyy")),
               Band::kCenter, 8);
        builder.add(f);
    }
    builder.setRepeatHeader(std::nullopt);
    return builder.finish();
}

// ---- 2060 ----

std::optional<ReportDocument> ListingReports::functions2060(const ReportSelection& sel)
{
    const core::Settings& s = m_ctx.settings;
    QList<EmployeeRow> emps;
    QHash<int, QString> functions;
    if (!employees(sel, emps) || !m_data.functionNames(functions))
        return std::nullopt;
    if (emps.isEmpty())
        return noData();
    ReportBuilder builder(title(2060), false, m_ctx.build);
    const qreal w = builder.width();
    const QString heading = QStringLiteral("Lista de eventos de deslice de tarjeta con función");
    builder.setTitleBand(titleBand(heading, sel, m_ctx, w));
    builder.setPageHeader(pageHeader(heading, sel, w));
    const qreal mono = 7.5;
    builder.setColumns(eventColumns());
    QList<EventRow> events;
    for (const EmployeeRow& e : std::as_const(emps)) {
        if (!m_data.events(sel, e.id, 2, events))
            return std::nullopt;
        Band h(20);
        h.line(0, 3, w, 3);
        h.text(0, 6, 62, 12, QStringLiteral("Núm. Tarjeta:"), Band::kLeft, 8);
        h.text(62, 6, 60, 12, e.iid, Band::kLeft, 8, true);
        h.text(124, 6, 62, 12, QStringLiteral("Núm. Nómina:"), Band::kLeft, 8);
        h.text(186, 6, 50, 12, e.iid2, Band::kLeft, 8, true);
        h.text(238, 6, 40, 12, QStringLiteral("Nombre:"), Band::kLeft, 8);
        h.text(278, 6, 170, 12, e.full, Band::kLeft, 8, true);
        h.text(448, 6, w - 448, 12, e.depName, Band::kRight, 8, true);
        constexpr qreal kFooterHeight = 16;
        builder.add(h, 24);
        builder.setRepeatHeader(continuationBand(e.iid, e.full, w));
        QDate prev;
        if (events.isEmpty()) {
            Band b(12);
            b.mono(0, 0, w, 12, QStringLiteral("(No hay eventos con funciones en el período)"), mono);
            builder.add(b, kFooterHeight);
        }
        for (int i = 0; i < events.size(); ++i) {
            const EventRow& ev = events[i];
            QString line = ev.date != prev ? spanish().toString(ev.date, QStringLiteral("dd/MMM/yyyy")) + QLatin1Char(':')
                                           : kContinuation;
            prev = ev.date;
            line += QStringLiteral("   ") + clockTime(ev.time, s) + QStringLiteral(" [") +
                    QStringLiteral("%1").arg(ev.function, 2, 10, QLatin1Char('0')) + QLatin1Char(' ') +
                    functions.value(ev.function, QStringLiteral("(Desconocida)")) + QLatin1Char(']');
            Band b(11);
            b.mono(0, 0, w, 11, line, mono);
            builder.add(b, i + 1 == events.size() ? kFooterHeight : 0);
            builder.record(employeeCells(e) + QStringList{ev.date.toString(QStringLiteral("dd/MM/yyyy")),
                                                          clockTime(ev.time, s), QString::number(ev.function),
                                                          functions.value(ev.function, QStringLiteral("(Desconocida)"))});
        }
        builder.setRepeatHeader(std::nullopt);
        Band f(kFooterHeight);
        f.text(0, 2, w, 12, QStringLiteral("%1 Eventos Totales con Función.").arg(events.size()), Band::kLeft, 8,
               true);
        builder.add(f);
    }
    return builder.finish();
}

// ---- 2010 to 2055 ----

std::optional<ReportDocument> ListingReports::permitList(int code, const ReportSelection& sel)
{
    QList<PermitRow> permits;
    if (!m_data.permits(sel, permitType(code), permits))
        return std::nullopt;
    if (permits.isEmpty())
        return noData();
    const CatalogEntry entry = ReportCatalog::byCode(code);
    ReportBuilder builder(title(code), false, m_ctx.build);
    const qreal w = builder.width();
    auto day = [](const QDate& d) { return spanish().toString(d, QStringLiteral("ddd', 'd' de 'MMM' de 'yyyy")); };
    const QString period = sel.singleDay()
                               ? QStringLiteral("Permisos que aplican el ") + day(sel.firstDate)
                               : QStringLiteral("Permisos que aplican del ") + day(sel.firstDate) +
                                     QStringLiteral(" al ") + day(sel.lastDate);
    builder.setTitleBand(titleBand(entry.entry, sel, m_ctx, w, {}, period, listRange(sel, m_ctx.settings)));
    builder.setPageHeader(pageHeader(entry.entry, sel, w));
    const QList<qreal> x = edges({60, 56, 170, 58, 58, 70, 68});
    const Band head = columnHeader(x, {QStringLiteral("Tarjeta"), QStringLiteral("Nómina"), QStringLiteral("Nombre"),
                                       QStringLiteral("Desde"), QStringLiteral("Hasta"),
                                       QStringLiteral("Referencia"), QStringLiteral("Autorizó")});
    builder.add(head);
    builder.setRepeatHeader(head);
    builder.setColumns(namedColumns({QStringLiteral("Tarjeta"), QStringLiteral("Nómina"), QStringLiteral("Nombre"),
                                     QStringLiteral("Desde"), QStringLiteral("Hasta"), QStringLiteral("Referencia"),
                                     QStringLiteral("Autorizó")},
                                    {{3, CellType::Date}, {4, CellType::Date}}));
    for (const PermitRow& p : std::as_const(permits)) {
        const QStringList cells{p.employee.iid, p.employee.iid2, p.employee.full,
                                p.from.toString(QStringLiteral("d/M/yyyy")), p.to.toString(QStringLiteral("d/M/yyyy")),
                                p.ref, p.autoriza};
        builder.add(row(x, cells, 12, 7.5));
        builder.record(cells);
    }
    builder.setRepeatHeader(std::nullopt);
    Band sum(22);
    sum.line(0, 3, w, 3);
    sum.text(0, 6, 110, 12, QStringLiteral("Permisos Listados:"), Band::kLeft, 9, true);
    sum.text(110, 6, 80, 12, QString::number(permits.size()), Band::kLeft, 9, true);
    builder.add(sum);
    return builder.finish();
}

} // namespace marcora::reports
