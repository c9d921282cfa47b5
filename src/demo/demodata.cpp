/*
 * Builds a reproducible demonstration division: catalogs, schedules, employees and permits written
 * together, plus punches made per employee from a seeded generator. The constructor only lays out
 * the employees' cards and kinds. createCatalogs() must run before any schedule is built, because
 * it sets m_division, which every schedule and employee row carries. punchesOf() rebuilds one
 * employee's punches from the seed, the index, that employee's permits and the holidays, so any
 * employee can be produced alone. generatePunches() and insertPunches() walk all employees.
 * loadIntoNewInstallation() runs the whole load for the previous month.
 */
#include "demodata.h"

#include "core/cardnumbers.h"
#include "core/domainkinds.h"
#include "storage/audit.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "storage/engineerror.h"
#include "storage/queries/demoqueries.h"
#include "storage/tables/dep.h"
#include "storage/tables/emplea.h"
#include "storage/tables/empresa.h"
#include "storage/tables/func.h"
#include "storage/tables/horario.h"
#include "storage/tables/inhabil.h"
#include "storage/tables/permiso.h"

#include <QSqlError>
#include <algorithm>
#include <iterator>
#include <random>

using marcora::storage::Dialect;
namespace tables = marcora::storage::tables;
namespace audit = marcora::storage::audit;

namespace marcora::demo {

// The demo builds the analysis's own schedule records.
using namespace analysis;
using core::ScheduleKind;

namespace {

constexpr int kMin = 60;
constexpr int kHour = 3600;
constexpr int kDay = 86400;

// Seconds since midnight; for example, hm(13, 55) is 50100.
int hm(int h, int m)
{
    return h * kHour + m * kMin;
}

const char* const kNames[] = {"María",    "José",      "Guadalupe", "Juan",  "Ana",   "Luis",
                              "Rosa",     "Carlos",    "Laura",     "Jorge", "Elena", "Miguel",
                              "Patricia", "Francisco", "Sofía",     "Pedro"};
const char* const kSurnames[] = {"Hernández", "García",    "Martínez", "López",     "González",
                                 "Pérez",     "Rodríguez", "Sánchez",  "Ramírez",   "Cruz",
                                 "Flores",    "Gómez",     "Morales",  "Vázquez",   "Reyes",
                                 "Jiménez",   "Torres",    "Díaz",     "Gutiérrez", "Ruiz"};
const char* const kDepartments[] = {"Administración", "Ventas", "Producción", "Vigilancia"};

// A generator per employee, so that any employee's data can be made on its own.
class Dice
{
public:
    // Mixes the run's seed with the employee's index. Each employee's draws therefore do not
    // depend on the other employees or on the order they are produced in.
    Dice(quint32 seed, int index) : m_rng(seed * 1000003u + quint32(index) * 7919u + 17u) {}
    int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    // range(0, 99) gives 0..99, so chance(5) passes on 0..4, five draws in a hundred on average.
    bool chance(int percent) { return range(0, 99) < percent; }

private:
    std::mt19937 m_rng;
};

// The Horario row of a demo schedule: only the columns its kind uses, the others null.
tables::HorarioRow horarioRow(const Schedule& s)
{
    // Columns the kind does not use stay null. The kind comes from s.Type, an unknown type counts
    // as None, and only a working kind gets its days written.
    tables::HorarioRow r;
    r.emp = s.Emp;
    r.name = s.Name;
    r.type = s.Type;
    const ScheduleKind kind = core::fromInt<ScheduleKind>(s.Type).value_or(ScheduleKind::None);
    const bool working = core::labels(kind).working;
    if (working && kind != ScheduleKind::Hours)
        r.sMeal = s.SMeal;
    if (kind == ScheduleKind::Extended)
        r.detRang = true;
    r.missES = s.MissES;
    r.missEX = s.MissEX;
    r.missRE = s.MissRE;
    r.missHR = s.MissHR;
    if (kind == ScheduleKind::Normal || kind == ScheduleKind::Extended) {
        r.tol = s.Tol;
        if (s.SMeal)
            r.mTol = s.MTol;
    }
    for (size_t i = 0; working && i < 7; ++i) {
        const ScheduleDay& d = s.days[i];
        tables::HorarioDay& to = r.days[i];
        // Per-day flags are written only for working days; a rest day leaves them null.
        const auto ifWorking = [&d](bool v) { return d.W ? std::optional<bool>(v) : std::nullopt; };
        to.w = d.W;
        to.e = d.E;
        to.s = d.S;
        to.ms = d.MS;
        to.me = d.ME;
        if (kind != ScheduleKind::Hours) {
            to.hor = ifWorking(d.Hor);
            to.opc = ifWorking(d.Opc);
        }
        if (kind == ScheduleKind::Extended) {
            to.n = ifWorking(d.N);
            to.nms = ifWorking(d.NMS);
            to.nme = ifWorking(d.NME);
            to.mealHor = ifWorking(d.MealHor);
            to.rb = d.RB;
            to.re = d.RE;
            to.rn = d.RN;
        }
    }
    if (kind == ScheduleKind::Overtime) {
        r.hoFrom = s.HoFrom;
        r.hoTo = s.HoTo;
        r.extraMeal = s.ExtraMeal;
        r.extraAnt = s.ExtraAnt;
        r.extraDesp = s.ExtraDesp;
        r.extraFest = s.ExtraFest;
        r.extraMin = s.ExtraMin;
        r.extraMax = s.ExtraMax;
    }
    return r;
}

// On success, id is the new row's key, which the employee rows refer to.
bool insertSchedule(QSqlDatabase& db, const Schedule& s, int& id, QString& error)
{
    tables::HorarioRow row = horarioRow(s);
    if (!tables::insertHorario(db, row, error))
        return false;
    id = row.id;
    return true;
}

} // namespace

DemoData::DemoData(const Options& options) : m_opt(options)
{
    // A negative employee count becomes zero, and the period is at least one day long.
    m_opt.employees = std::max(0, m_opt.employees);
    m_opt.days = std::max(1, m_opt.days);
    m_employees.reserve(size_t(m_opt.employees));
    for (int i = 0; i < m_opt.employees; ++i) {
        DemoEmployee e;
        e.index = i;
        e.card = qint64(m_opt.firstCard) + i;
        const int k = i % 10;
        // Kinds repeat every ten employees: indexes ending in 0 to 5 are office, 6 to 7 hourly,
        // and 8 to 9 night. For example, index 17 is hourly.
        e.kind = k < 6 ? Kind::Office : (k < 8 ? Kind::Hourly : Kind::Night);
        m_employees.push_back(e);
    }
}

QString DemoData::cardKey(qint64 card)
{
    return core::cardKey(card);
}

Schedule DemoData::schedule(const char* name, int type) const
{
    Schedule s;
    // Uses m_division, so createCatalogs() must have set it before any schedule is built.
    s.Emp = m_division;
    s.Name = QString::fromUtf8(name);
    s.Type = type;
    return s;
}

// A schedule with fixed times and a meal break: ten minutes' tolerance and the demo's rules for
// missing punches, which differ only in `missingExit` (MissEX).
Schedule DemoData::mealSchedule(const char* name, int type, int mealTolerance, int missingExit) const
{
    Schedule s = schedule(name, type);
    s.SMeal = true;
    s.Tol = 10 * kMin;
    s.MTol = mealTolerance;
    s.MissES = 1;
    s.MissEX = missingExit;
    s.MissRE = 1;
    s.MissHR = 1;
    return s;
}

Schedule DemoData::officeSchedule() const
{
    Schedule s = mealSchedule("Oficina", 1, 10 * kMin, 4);
    // Days are indexed from Monday at 0: Monday to Thursday run from 9:00 to 18:00 with a meal
    // from 14:00 to 15:00.
    for (int i = 0; i < 4; ++i) { // Monday to Thursday
        ScheduleDay& d = s.days[size_t(i)];
        d.W = true;
        d.E = hm(9, 0);
        d.S = hm(18, 0);
        d.MS = hm(14, 0);
        d.ME = hm(15, 0);
    }
    ScheduleDay& fri = s.days[4]; // Friday by hours: eight hours, no fixed times
    fri.W = true;
    fri.Hor = true;
    fri.E = hm(8, 0);
    ScheduleDay& sat = s.days[5]; // Saturday morning, optional
    sat.W = true;
    sat.Opc = true;
    sat.E = hm(9, 0);
    sat.S = hm(13, 0);
    return s;
}

Schedule DemoData::hourlySchedule() const
{
    // Monday to Saturday are worked, each with E set to hm(6, 0); Sunday stays unworked.
    Schedule s = schedule("Por Hora", 2);
    s.MissHR = 1;
    for (int i = 0; i < 6; ++i) {
        s.days[size_t(i)].W = true;
        s.days[size_t(i)].E = hm(6, 0);
    }
    return s;
}

Schedule DemoData::nightSchedule() const
{
    Schedule s = mealSchedule("Nocturno", 3, 5 * kMin, 5);
    // Monday to Friday run from 22:00 to 6:00 with N set. RB, RE and RN are set on all seven days,
    // before the loop skips the weekend.
    for (int i = 0; i < 7; ++i) {
        ScheduleDay& d = s.days[size_t(i)];
        d.RB = hm(19, 0);
        d.RE = hm(10, 0);
        d.RN = true;
        if (i >= 5)
            continue;
        d.W = true;
        d.E = hm(22, 0);
        d.S = hm(6, 0);
        d.N = true;
        d.MealHor = true; // the break is half an hour, whenever it is taken
        d.MS = 30 * kMin;
    }
    return s;
}

Schedule DemoData::overtimeWindow() const
{
    // An overtime window over the whole demo period, from the first day to lastDate(), with a
    // minimum of 30 minutes and a maximum of 3 hours.
    Schedule s = schedule("Tiempo Extra Demo", 4);
    s.HoFrom = m_opt.from;
    s.HoTo = lastDate();
    s.ExtraDesp = true;
    s.ExtraFest = true;
    s.ExtraMin = 30 * kMin;
    s.ExtraMax = 3 * kHour;
    return s;
}

std::vector<std::pair<QDate, bool>> DemoData::holidays() const
{
    std::vector<std::pair<QDate, bool>> out;
    // One holiday on day 14 of the period, marked obligatory, and one on day 24, each only when
    // the period reaches that day.
    if (m_opt.days > 14)
        out.emplace_back(m_opt.from.addDays(14), true);
    if (m_opt.days > 24)
        out.emplace_back(m_opt.from.addDays(24), false);
    return out;
}

std::vector<DemoData::DemoPermit> DemoData::permitsOf(int i) const
{
    std::vector<DemoPermit> out;
    // One employee in sixteen has each kind of permit; the rest have none.
    const struct
    {
        int type;
        int fromOffset;
        int toOffset;
        const char* name;
    } plans[] = {{7, 9, 13, "Vacaciones de primavera"},
                 {5, 4, 6, "Incapacidad por enfermedad"},
                 {4, 17, 17, "Trámite personal"},
                 {3, 22, 22, "Permiso sin goce"},
                 {6, 8, 8, "Salida a clínica"},
                 {1, 2, 2, "Entrada tarde autorizada"},
                 {2, 11, 11, "Salida temprano autorizada"}};
    // Only plans 0 to 6 exist, and 7 is coprime to 16, so seven of every sixteen consecutive
    // indexes get exactly one permit. Example: i = 1 gives 10, so no permit; i = 2 gives 17 % 16 =
    // 1, the sick leave from day 4 to day 6.
    const size_t plan = size_t((i * 7 + 3) % 16);
    // A permit whose last day falls outside the period is dropped whole.
    if (plan < std::size(plans) && plans[plan].toOffset < m_opt.days) {
        const auto& p = plans[plan];
        out.push_back({p.type, m_opt.from.addDays(p.fromOffset), m_opt.from.addDays(p.toOffset),
                       QString::fromUtf8(p.name)});
    }
    return out;
}

bool DemoData::removeExisting(QSqlDatabase& db, QString& error, bool* found)
{
    if (found)
        *found = false;
    QList<int> ids;
    if (!tables::findEmpresasNamed(db, QStringLiteral("DEMO"), ids, error))
        return false;
    for (const int id : std::as_const(ids)) {
        tables::EmpleaSelection everyone;
        everyone.division = id;
        // Recorded like any removal: an entry for each employee and one for the division (its
        // schedules, days and departments go with it).
        const QString inDivision = QStringLiteral("Emp = ?");
        QList<audit::Fields> before, after;
        audit::Change division(db, QStringLiteral("Empresa"));
        // The steps run in the order written and stop at the first failure, leaving error set.
        // This function opens no transaction of its own.
        if (!audit::snapshot(db, QStringLiteral("Emplea"), inDivision, {id}, before, error) ||
            !tables::deleteEmpleadosAndRecords(db, everyone, error) ||
            !audit::snapshot(db, QStringLiteral("Emplea"), inDivision, {id}, after, error) ||
            !audit::recordRows(db, QStringLiteral("Emplea"), QStringLiteral("ID"), before, after, true,
                               error) ||
            !division.before(QStringLiteral("ID = ?"), {id}, error) ||
            !tables::deleteEmpresaAndCatalogs(db, id, error) || !division.removed(QString::number(id), error))
            return false;
        // found becomes true once any division has been removed.
        if (found)
            *found = true;
    }
    return true;
}

bool DemoData::createCatalogs(QSqlDatabase& db, QString& error, bool ownTransaction)
{
    QList<int> existing;
    if (!tables::findEmpresasNamed(db, QStringLiteral("DEMO"), existing, error))
        return false;
    // A division named DEMO already present is refused, so a second demo is never added beside the
    // first.
    if (!existing.isEmpty()) {
        error = QStringLiteral("Ya existe una división llamada Demo.");
        return false;
    }
    // With ownTransaction false, the caller's transaction holds everything, and rolling back after
    // a failure is left to the caller.
    if (ownTransaction && !db.transaction()) {
        error = db.lastError().text();
        return false;
    }
    // Every failure after the transaction starts passes through here, so partial catalogs are
    // rolled back when this function owns the transaction.
    const auto fail = [&]() {
        if (ownTransaction)
            db.rollback();
        return false;
    };
    tables::EmpresaRow division{0, QStringLiteral("Demo"), QStringLiteral("División de demostración"),
                                QStringLiteral("Datos generados para probar el análisis")};
    // Saved first, because departments, schedules, days and employees all refer to its id.
    if (!tables::saveEmpresa(db, division, error))
        return fail();
    m_division = division.id;

    int deps[4] = {};
    for (int i = 0; i < 4; ++i) {
        tables::DepRow dep{0, m_division, QString::fromUtf8(kDepartments[i])};
        if (!tables::saveDep(db, dep, error))
            return fail();
        deps[i] = dep.id;
    }

    int office = 0, hourly = 0, night = 0, window = 0;
    // One schedule per employee kind plus the overtime window. Their ids go into the employee rows
    // below.
    if (!insertSchedule(db, officeSchedule(), office, error) ||
        !insertSchedule(db, hourlySchedule(), hourly, error) ||
        !insertSchedule(db, nightSchedule(), night, error) ||
        !insertSchedule(db, overtimeWindow(), window, error))
        return fail();

    for (const auto& [date, obligatory] : holidays()) {
        // The row stores only the day and month of the date.
        const tables::InhabilRow day{
            m_division, date.day(), date.month(),
            obligatory ? QStringLiteral("Día de la Demo") : QStringLiteral("Puente de la Demo"), obligatory};
        if (!tables::insertInhabil(db, day, error))
            return fail();
    }
    const char* const functions[] = {"Comisión", "Comida", "Asunto personal", "Médico"};
    for (int f = 0; f < 4; ++f) {
        // Function keys 2 to 5, the same range that errand() draws from in punchesOf(). A key
        // already present is left as it is.
        if (!tables::addFuncIfMissing(db, {f + 2, QString::fromUtf8(functions[f])}, error))
            return fail();
    }

    // Prepared once, then reused for every employee and every permit.
    tables::RowInserter<tables::EmpleaRow> employees(db, tables::emplea());
    tables::RowInserter<tables::PermisoRow> permits(db, tables::permiso());
    if (!employees.prepare(error) || !permits.prepare(error))
        return fail();
    // Example for index 17: card firstCard + 17, name kNames[1], first surname kSurnames[1],
    // second surname kSurnames[122 % 20 = 2], and the hourly schedule in the third department,
    // with no overtime window.
    for (const DemoEmployee& e : m_employees) {
        const int i = e.index;
        tables::EmpleaRow row;
        row.id = cardKey(e.card);
        row.emp = m_division;
        row.id2 = QString::number(50000 + i);
        row.name = QString::fromUtf8(kNames[i % 16]);
        row.pat = QString::fromUtf8(kSurnames[(i / 16) % 20]);
        row.mat = QString::fromUtf8(kSurnames[(i * 7 + 3) % 20]);
        row.full = row.name + QLatin1Char(' ') + row.pat + QLatin1Char(' ') + row.mat;
        int dep = 0;
        switch (e.kind) {
        case Kind::Office:
            row.normal = office;
            // Office staff go to the first department when the index is a multiple of three, and
            // to the second otherwise.
            dep = deps[i % 3 == 0 ? 0 : 1];
            break;
        case Kind::Hourly:
            row.normal = hourly;
            dep = deps[2];
            break;
        case Kind::Night:
            row.normal = night;
            dep = deps[3];
            break;
        }
        // Every third employee, counting from index 0, also gets the overtime window.
        if (i % 3 == 0)
            row.extra = window;
        row.privEnt = i % 25 == 3;
        row.privSal = i % 40 == 7;
        row.privCheck = i % 50 == 11;
        row.privRepon = i % 30 == 5;
        // Indexes that leave 19 after division by 20 get no department.
        if (i % 20 != 19)
            row.depId = dep;
        if (!employees.insert(row, error))
            return fail();
        for (const DemoPermit& p : permitsOf(i)) {
            const tables::PermisoRow permit{row.id,
                                            p.type,
                                            p.from,
                                            p.to,
                                            p.name,
                                            QStringLiteral("Supervisor"),
                                            QStringLiteral("DEMO-%1").arg(i)};
            if (!permits.insert(permit, error))
                return fail();
        }
    }
    employees.finish();
    permits.finish();
    if (ownTransaction && !db.commit()) {
        error = db.lastError().text();
        return fail();
    }
    return true;
}

std::vector<DemoData::DemoPunch> DemoData::punchesOf(int index) const
{
    std::vector<DemoPunch> out;
    // An index outside the employee list gives no punches.
    if (index < 0 || index >= int(m_employees.size()))
        return out;
    const DemoEmployee& e = m_employees[size_t(index)];
    // Draws happen in a fixed order for each day, so changing, adding or removing a draw shifts
    // every later value for that employee.
    Dice dice(m_opt.seed, index);
    const auto permits = permitsOf(index);
    const auto hol = holidays();
    const auto add = [&](const QDate& date, int t, int function = 0) {
        // Times past midnight belong to the next calendar day.
        out.push_back({e.card, date.addDays(t / kDay), t % kDay, function});
    };
    // Out on an errand and back, both punched with the same function key: out `away` plus up to
    // `awaySpread` minutes, back `least` to `least + spread` minutes later.
    const auto errand = [&](const QDate& date, int away, int awaySpread, int least, int spread) {
        // Drawn once, so the departure and the return carry the same function key.
        const int f = 2 + dice.range(0, 3);
        const int out = away + dice.range(0, awaySpread) * kMin;
        add(date, out, f);
        add(date, out + (least + dice.range(0, spread)) * kMin, f);
    };

    for (int offset = 0; offset < m_opt.days; ++offset) {
        const QDate date = m_opt.from.addDays(offset);
        const int dow = date.dayOfWeek(); // 1 Monday .. 7 Sunday
        int permit = 0;
        // There is at most one permit per employee, so the last match is the only one.
        for (const DemoPermit& p : permits)
            if (p.from <= date && date <= p.to)
                permit = p.type;
        bool holiday = false;
        for (const auto& h : hol)
            if (h.first == date)
                holiday = true;
        // Types 3, 4, 5 and 7 leave the day without punches; types 1, 2 and 6 change the office
        // times below.
        if (permit == 3 || permit == 4 || permit == 5 || permit == 7)
            continue; // on leave: no punches
        // On a holiday, about one employee in twenty still comes in.
        if (holiday && !dice.chance(5))
            continue;

        switch (e.kind) {
        case Kind::Office: {
            // Each weekend branch uses only its own draws and ends the day with break.
            if (dow == 7) { // Sunday: now and then someone comes in
                if (dice.chance(3)) {
                    const int in = hm(10, 0) + dice.range(0, 30) * kMin;
                    add(date, in);
                    add(date, in + hm(3, 0) + dice.range(0, 60) * kMin);
                }
                break;
            }
            if (dow == 6) { // optional Saturday morning
                if (dice.chance(30)) {
                    add(date, hm(8, 50) + dice.range(0, 15) * kMin);
                    add(date, hm(13, 0) + dice.range(0, 20) * kMin);
                }
                break;
            }
            if (dice.chance(3))
                break;      // absent
            if (dow == 5) { // Friday by hours
                const int in = hm(8, 0) + dice.range(0, 20) * kMin;
                add(date, in);
                if (dice.chance(50)) {
                    const int out1 = hm(12, 30) + dice.range(0, 30) * kMin;
                    add(date, out1);
                    add(date, out1 + hm(0, 40) + dice.range(0, 20) * kMin);
                }
                if (!dice.chance(5))
                    add(date, hm(16, 30) + dice.range(0, 60) * kMin);
                break;
            }
            // Permit 6 gives exactly four punches, with no errands or meal, and ends the day.
            if (permit == 6) { // temporary absence: out and back in the morning
                add(date, hm(8, 55) + dice.range(0, 5) * kMin);
                add(date, hm(11, 0) + dice.range(0, 10) * kMin);
                add(date, hm(12, 30) + dice.range(0, 10) * kMin);
                add(date, hm(18, 0) + dice.range(0, 10) * kMin);
                break;
            }
            // The usual entry falls between 8:45 and 9:07. A late one, from permit 1 or an 8%
            // draw, falls between 9:11 and 9:41.
            int in = hm(8, 45) + dice.range(0, 22) * kMin;
            if (permit == 1 || dice.chance(8))
                in = hm(9, 11) + dice.range(0, 30) * kMin;
            // The usual exit is 18:00 to 18:15. An early exit from permit 2 or a 5% draw falls
            // between 16:30 and 17:30, and otherwise 12% stay late, until 19:00 to 20:30.
            int out = hm(18, 0) + dice.range(0, 15) * kMin;
            if (permit == 2 || dice.chance(5))
                out = hm(16, 30) + dice.range(0, 60) * kMin;
            else if (dice.chance(12))
                out = hm(19, 0) + dice.range(0, 90) * kMin;
            const bool forgotMeal = dice.chance(6);
            const bool forgotExit = dice.chance(2);
            // One day in a hundred the entry is not punched.
            if (!dice.chance(1))
                add(date, in);
            if (dice.chance(15))
                add(date, in + kMin); // double swipe
            if (dice.chance(60))      // a morning errand
                errand(date, hm(10, 30), 60, 15, 30);
            if (dice.chance(50)) // an afternoon errand
                errand(date, hm(16, 0), 45, 10, 20);
            if (!forgotMeal) {
                const int mealOut = hm(13, 55) + dice.range(0, 10) * kMin;
                int mealIn = hm(14, 55) + dice.range(0, 13) * kMin;
                if (dice.chance(4))
                    mealIn = hm(15, 12) + dice.range(0, 18) * kMin;
                add(date, mealOut);
                add(date, mealIn);
            }
            if (!forgotExit) {
                add(date, out);
                if (dice.chance(5))
                    add(date, out + kMin);
            }
            break;
        }
        case Kind::Hourly: {
            if (dow == 7) {
                if (dice.chance(2)) {
                    const int in = hm(9, 0) + dice.range(0, 60) * kMin;
                    add(date, in);
                    add(date, in + hm(4, 0));
                }
                break;
            }
            if (dice.chance(4))
                break;
            int t = hm(7, 0) + dice.range(0, 120) * kMin;
            if (dice.chance(60))
                errand(date, t + hm(1, 0), 30, 10, 20);
            // Either one stretch of 5:30 to 7:00, or two stretches of 3:00 to 4:30 with a gap of
            // 30 to 60 minutes between them.
            const int pairs = dice.chance(60) ? 2 : 1;
            for (int p = 0; p < pairs; ++p) {
                add(date, t);
                t += (pairs == 1 ? hm(5, 30) : hm(3, 0)) + dice.range(0, 90) * kMin;
                // The last exit is skipped 4% of the time, leaving an odd number of punches.
                if (p + 1 == pairs && dice.chance(4))
                    break; // forgot to punch out
                add(date, t);
                t += hm(0, 30) + dice.range(0, 30) * kMin;
            }
            break;
        }
        case Kind::Night: {
            // Night staff work Monday to Friday only, and 3% of those nights are absences.
            if (dow >= 6 || dice.chance(3))
                break;
            int in = hm(21, 45) + dice.range(0, 20) * kMin;
            if (dice.chance(6))
                in = hm(22, 15) + dice.range(0, 20) * kMin;
            add(date, in);
            if (dice.chance(10))
                add(date, in + kMin); // double swipe
            if (dice.chance(60))
                errand(date, hm(23, 30), 40, 10, 15);
            if (dice.chance(4)) // wandering in and out: more punches than needed
                add(date, in + hm(1, 0) + dice.range(0, 30) * kMin);
            if (!dice.chance(8)) {
                // Times past kDay fall on the next morning; add() moves them onto the next date.
                const int out1 = kDay + hm(1, 0) + dice.range(0, 60) * kMin;
                add(date, out1);
                add(date, out1 + 25 * kMin + dice.range(0, 20) * kMin);
            }
            // The exit comes after midnight as well: usually 6:00 to 6:20, sometimes 5:00 to 5:30
            // or 7:00 to 8:00.
            int out = kDay + hm(6, 0) + dice.range(0, 20) * kMin;
            if (dice.chance(3))
                out = kDay + hm(5, 0) + dice.range(0, 30) * kMin;
            else if (dice.chance(8))
                out = kDay + hm(7, 0) + dice.range(0, 60) * kMin;
            add(date, out);
            break;
        }
        }
    }
    // Sorted by date, then time, because the steps above add punches out of order.
    std::sort(out.begin(), out.end(), [](const DemoPunch& a, const DemoPunch& b) {
        return a.date != b.date ? a.date < b.date : a.time < b.time;
    });
    // Two punches at the same date and second become one, whatever function each had.
    out.erase(std::unique(out.begin(), out.end(),
                          [](const DemoPunch& a, const DemoPunch& b) {
                              return a.date == b.date && a.time == b.time;
                          }),
              out.end());
    return out;
}

// Calls sink once per punch, employee by employee, with each employee's punches in time order.
void DemoData::generatePunches(const std::function<void(const DemoPunch&)>& sink) const
{
    for (const DemoEmployee& e : m_employees)
        for (const DemoPunch& p : punchesOf(e.index))
            sink(p);
}

// Sends every punch through a single ArchivePunchWriter. inserted gets the writer's own count, and
// only on success.
bool DemoData::insertPunches(QSqlDatabase& db, QString& error, qint64* inserted) const
{
    storage::queries::ArchivePunchWriter writer(db);
    if (!writer.begin(error))
        return false;
    for (const DemoEmployee& e : m_employees) {
        for (const DemoPunch& p : punchesOf(e.index)) {
            if (!writer.add(e.card, p.date, p.time, p.function, error))
                return false;
        }
    }
    if (!writer.finish(error))
        return false;
    if (inserted)
        *inserted = writer.count();
    return true;
}

int DemoData::loadIntoNewInstallation(const QDate& today, QString& error)
{
    Options opt;
    // The period starts on the first day of the month before today's month.
    opt.from = QDate(today.year(), today.month(), 1).addMonths(-1);
    DemoData demo(opt);
    QSqlDatabase db = storage::Database::connection(&error);
    // A closed connection or any failing step returns 0, with error rewritten through
    // EngineError::describe(). Otherwise the new division's id is returned.
    if (!db.isOpen() || !demo.createCatalogs(db, error) || !demo.insertPunches(db, error)) {
        error = storage::EngineError::describe(error);
        return 0;
    }
    return demo.divisionId();
}

} // namespace marcora::demo
