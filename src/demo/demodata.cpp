#include "demodata.h"

#include "storage/database.h"
#include "storage/dialect.h"
#include "storage/pgcopy.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <random>
#include <sqlite3.h>

using marcora::storage::Dialect;

namespace marcora::demo {

// The demo builds the analysis's own schedule records.
using namespace analysis;

namespace {

constexpr int kMin = 60;
constexpr int kHour = 3600;
constexpr int kDay = 86400;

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
    Dice(quint32 seed, int index) : m_rng(seed * 1000003u + quint32(index) * 7919u + 17u) {}
    int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool chance(int percent) { return range(0, 99) < percent; }

private:
    std::mt19937 m_rng;
};

bool exec(QSqlQuery& q, const QString& sql, const QVariantList& values, QString& error)
{
    if (!q.prepare(sql)) {
        error = q.lastError().text();
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        error = q.lastError().text();
        return false;
    }
    return true;
}

bool insertReturningId(QSqlDatabase& db, const QString& sql, const QVariantList& values, int& id,
                       QString& error)
{
    QSqlQuery q(db);
    if (!exec(q, sql + QStringLiteral(" RETURNING ID"), values, error))
        return false;
    if (!q.next()) {
        error = QStringLiteral("La base de datos no devolvió la clave del registro nuevo.");
        return false;
    }
    id = q.value(0).toInt();
    return true;
}

} // namespace

bool insertSchedule(QSqlDatabase& db, const Schedule& s, int& id, QString& error)
{
    QStringList cols;
    QVariantList vals;
    const auto put = [&](const QString& c, const QVariant& v) {
        cols << c;
        vals << v;
    };
    const auto optInt = [](std::optional<int> v) { return v ? QVariant(*v) : QVariant(); };
    put(QStringLiteral("Emp"), s.Emp);
    put(QStringLiteral("Name"), s.Name);
    put(QStringLiteral("Type"), s.Type);
    const bool working = s.Type >= 1 && s.Type <= 3;
    put(QStringLiteral("SMeal"), working && s.Type != 2 ? QVariant(s.SMeal) : QVariant());
    put(QStringLiteral("DetRang"), s.Type == 3 ? QVariant(true) : QVariant());
    put(QStringLiteral("MissES"), optInt(s.MissES));
    put(QStringLiteral("MissEX"), optInt(s.MissEX));
    put(QStringLiteral("MissRE"), optInt(s.MissRE));
    put(QStringLiteral("MissHR"), optInt(s.MissHR));
    const bool tolerances = s.Type == 1 || s.Type == 3;
    put(QStringLiteral("Tol"), tolerances ? Dialect::time(s.Tol) : QVariant());
    put(QStringLiteral("MTol"), tolerances && s.SMeal ? Dialect::time(s.MTol) : QVariant());
    for (int i = 0; i < 7; ++i) {
        const QString p = dayPrefix(i);
        const ScheduleDay& d = s.days[size_t(i)];
        if (!working)
            continue;
        put(p + QStringLiteral("W"), d.W);
        put(p + QStringLiteral("E"), Dialect::time(d.E));
        put(p + QStringLiteral("S"), Dialect::time(d.S));
        put(p + QStringLiteral("MS"), Dialect::time(d.MS));
        put(p + QStringLiteral("ME"), Dialect::time(d.ME));
        if (s.Type != 2) {
            put(p + QStringLiteral("Hor"), d.W ? QVariant(d.Hor) : QVariant());
            put(p + QStringLiteral("Opc"), d.W ? QVariant(d.Opc) : QVariant());
        }
        if (s.Type == 3) {
            put(p + QStringLiteral("N"), d.W ? QVariant(d.N) : QVariant());
            put(p + QStringLiteral("NMS"), d.W ? QVariant(d.NMS) : QVariant());
            put(p + QStringLiteral("NME"), d.W ? QVariant(d.NME) : QVariant());
            put(p + QStringLiteral("MealHor"), d.W ? QVariant(d.MealHor) : QVariant());
            put(p + QStringLiteral("RB"), Dialect::time(d.RB));
            put(p + QStringLiteral("RE"), Dialect::time(d.RE));
            put(p + QStringLiteral("RN"), d.RN);
        }
    }
    if (s.Type == 4) {
        put(QStringLiteral("HoFrom"), Dialect::date(s.HoFrom));
        put(QStringLiteral("HoTo"), Dialect::date(s.HoTo));
        put(QStringLiteral("ExtraMeal"), s.ExtraMeal);
        put(QStringLiteral("ExtraAnt"), s.ExtraAnt);
        put(QStringLiteral("ExtraDesp"), s.ExtraDesp);
        put(QStringLiteral("ExtraFest"), s.ExtraFest);
        put(QStringLiteral("ExtraMin"), Dialect::time(s.ExtraMin));
        put(QStringLiteral("ExtraMax"), Dialect::time(s.ExtraMax));
    }
    const Dialect dialect = Dialect::of(db);
    QStringList names;
    for (const QString& c : cols)
        names << dialect.id(c);
    return insertReturningId(
        db,
        QStringLiteral("INSERT INTO Horario (%1) VALUES (%2)")
            .arg(names.join(QStringLiteral(", ")),
                 QStringList(cols.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
        vals, id, error);
}

DemoData::DemoData(const Options& options) : m_opt(options)
{
    m_opt.employees = std::max(0, m_opt.employees);
    m_opt.days = std::max(1, m_opt.days);
    m_employees.reserve(size_t(m_opt.employees));
    for (int i = 0; i < m_opt.employees; ++i) {
        DemoEmployee e;
        e.index = i;
        e.card = qint64(m_opt.firstCard) + i;
        const int k = i % 10;
        e.kind = k < 6 ? Kind::Office : (k < 8 ? Kind::Hourly : Kind::Night);
        m_employees.push_back(e);
    }
}

QString DemoData::cardKey(qint64 card)
{
    return Dialect::cardKey(card);
}

Schedule DemoData::officeSchedule() const
{
    Schedule s;
    s.Emp = m_division;
    s.Name = QStringLiteral("Oficina");
    s.Type = 1;
    s.SMeal = true;
    s.Tol = 10 * kMin;
    s.MTol = 10 * kMin;
    s.MissES = 1;
    s.MissEX = 4;
    s.MissRE = 1;
    s.MissHR = 1;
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
    Schedule s;
    s.Emp = m_division;
    s.Name = QStringLiteral("Por Hora");
    s.Type = 2;
    s.MissHR = 1;
    for (int i = 0; i < 6; ++i) {
        s.days[size_t(i)].W = true;
        s.days[size_t(i)].E = hm(6, 0);
    }
    return s;
}

Schedule DemoData::nightSchedule() const
{
    Schedule s;
    s.Emp = m_division;
    s.Name = QStringLiteral("Nocturno");
    s.Type = 3;
    s.SMeal = true;
    s.Tol = 10 * kMin;
    s.MTol = 5 * kMin;
    s.MissES = 1;
    s.MissEX = 5;
    s.MissRE = 1;
    s.MissHR = 1;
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
    Schedule s;
    s.Emp = m_division;
    s.Name = QStringLiteral("Tiempo Extra Demo");
    s.Type = 4;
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
    if (m_opt.days > 14)
        out.emplace_back(m_opt.from.addDays(14), true);
    if (m_opt.days > 24)
        out.emplace_back(m_opt.from.addDays(24), false);
    return out;
}

std::vector<DemoData::DemoPermit> DemoData::permitsOf(int i) const
{
    std::vector<DemoPermit> out;
    const auto add = [&](int type, int fromOffset, int toOffset, const char* name) {
        if (toOffset >= m_opt.days)
            return;
        out.push_back(
            {type, m_opt.from.addDays(fromOffset), m_opt.from.addDays(toOffset), QString::fromUtf8(name)});
    };
    switch ((i * 7 + 3) % 16) {
    case 0:
        add(7, 9, 13, "Vacaciones de primavera");
        break;
    case 1:
        add(5, 4, 6, "Incapacidad por enfermedad");
        break;
    case 2:
        add(4, 17, 17, "Trámite personal");
        break;
    case 3:
        add(3, 22, 22, "Permiso sin goce");
        break;
    case 4:
        add(6, 8, 8, "Salida a clínica");
        break;
    case 5:
        add(1, 2, 2, "Entrada tarde autorizada");
        break;
    case 6:
        add(2, 11, 11, "Salida temprano autorizada");
        break;
    default:
        break;
    }
    return out;
}

bool DemoData::removeExisting(QSqlDatabase& db, QString& error, bool* found)
{
    if (found)
        *found = false;
    QList<int> ids;
    {
        QSqlQuery q(db);
        if (!exec(q, QStringLiteral("SELECT ID FROM Empresa WHERE UPPER(Name) = ?"), {QStringLiteral("DEMO")},
                  error))
            return false;
        while (q.next())
            ids << q.value(0).toInt();
    }
    for (const int id : ids) {
        QSqlQuery q(db);
        for (const char* sql : {"DELETE FROM Event WHERE ID IN (SELECT ID FROM Emplea WHERE Emp = ?)",
                                "DELETE FROM Permiso WHERE ID IN (SELECT ID FROM Emplea WHERE Emp = ?)",
                                "DELETE FROM Proceso WHERE ID IN (SELECT ID FROM Emplea WHERE Emp = ?)",
                                "DELETE FROM Emplea WHERE Emp = ?", "DELETE FROM Horario WHERE Emp = ?",
                                "DELETE FROM Inhabil WHERE Emp = ?", "DELETE FROM Dep WHERE Emp = ?",
                                "DELETE FROM Empresa WHERE ID = ?"}) {
            if (!exec(q, QString::fromLatin1(sql), {id}, error))
                return false;
        }
        if (found)
            *found = true;
    }
    return true;
}

bool DemoData::createCatalogs(QSqlDatabase& db, QString& error, bool ownTransaction)
{
    const Dialect d = Dialect::of(db);
    {
        QSqlQuery q(db);
        if (!exec(q, QStringLiteral("SELECT ID FROM Empresa WHERE UPPER(Name) = ?"), {QStringLiteral("DEMO")},
                  error))
            return false;
        if (q.next()) {
            error = QStringLiteral("Ya existe una división llamada Demo.");
            return false;
        }
    }
    if (ownTransaction && !db.transaction()) {
        error = db.lastError().text();
        return false;
    }
    const auto fail = [&]() {
        if (ownTransaction)
            db.rollback();
        return false;
    };
    if (!insertReturningId(db,
                           QStringLiteral("INSERT INTO Empresa (Name, FullName, %1) VALUES (?, ?, ?)")
                               .arg(d.id(QStringLiteral("Desc"))),
                           {QStringLiteral("Demo"), QStringLiteral("División de demostración"),
                            QStringLiteral("Datos generados para probar el análisis")},
                           m_division, error))
        return fail();

    int deps[4] = {};
    for (int i = 0; i < 4; ++i)
        if (!insertReturningId(db, QStringLiteral("INSERT INTO Dep (Emp, Name) VALUES (?, ?)"),
                               {m_division, QString::fromUtf8(kDepartments[i])}, deps[i], error))
            return fail();

    int office = 0, hourly = 0, night = 0, window = 0;
    if (!insertSchedule(db, officeSchedule(), office, error) ||
        !insertSchedule(db, hourlySchedule(), hourly, error) ||
        !insertSchedule(db, nightSchedule(), night, error) ||
        !insertSchedule(db, overtimeWindow(), window, error))
        return fail();

    QSqlQuery q(db);
    for (const auto& [date, obligatory] : holidays()) {
        if (!exec(q,
                  QStringLiteral(
                      "INSERT INTO Inhabil (Emp, InhDay, InhMonth, Name, Obliga) VALUES (?, ?, ?, ?, ?)"),
                  {m_division, date.day(), date.month(),
                   obligatory ? QStringLiteral("Día de la Demo") : QStringLiteral("Puente de la Demo"),
                   obligatory},
                  error))
            return fail();
    }
    const char* const functions[] = {"Comisión", "Comida", "Asunto personal", "Médico"};
    for (int f = 0; f < 4; ++f) {
        if (!exec(q, QStringLiteral("INSERT INTO Func (FnNum, FnDesc) VALUES (?, ?) ON CONFLICT DO NOTHING"),
                  {f + 2, QString::fromUtf8(functions[f])}, error))
            return fail();
    }

    QSqlQuery emp(db);
    if (!emp.prepare(QStringLiteral(
                         "INSERT INTO Emplea (ID, Emp, ID2, Name, Pat, Mat, %1, Normal, Extra, PrivEnt, "
                         "PrivSal, PrivCheck, PrivRepon, DepID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                         "?, ?)")
                         .arg(d.id(QStringLiteral("Full"))))) {
        error = emp.lastError().text();
        return fail();
    }
    QSqlQuery perm(db);
    if (!perm.prepare(
            QStringLiteral("INSERT INTO Permiso (ID, Type, PrFrom, PrTo, Name, Autoriza, Ref) VALUES (?, ?, "
                           "?, ?, ?, ?, ?)"))) {
        error = perm.lastError().text();
        return fail();
    }
    for (const DemoEmployee& e : m_employees) {
        const int i = e.index;
        const QString name = QString::fromUtf8(kNames[i % 16]);
        const QString pat = QString::fromUtf8(kSurnames[(i / 16) % 20]);
        const QString mat = QString::fromUtf8(kSurnames[(i * 7 + 3) % 20]);
        int dep = 0;
        switch (e.kind) {
        case Kind::Office:
            dep = deps[i % 3 == 0 ? 0 : 1];
            break;
        case Kind::Hourly:
            dep = deps[2];
            break;
        case Kind::Night:
            dep = deps[3];
            break;
        }
        const int normal = e.kind == Kind::Office ? office : (e.kind == Kind::Hourly ? hourly : night);
        const QVariantList values = {cardKey(e.card),
                                     m_division,
                                     QString::number(50000 + i),
                                     name,
                                     pat,
                                     mat,
                                     name + QLatin1Char(' ') + pat + QLatin1Char(' ') + mat,
                                     normal,
                                     i % 3 == 0 ? QVariant(window) : QVariant(),
                                     i % 25 == 3,
                                     i % 40 == 7,
                                     i % 50 == 11,
                                     i % 30 == 5,
                                     i % 20 == 19 ? QVariant() : QVariant(dep)};
        for (int v = 0; v < values.size(); ++v)
            emp.bindValue(v, values[v]);
        if (!emp.exec()) {
            error = emp.lastError().text();
            return fail();
        }
        for (const DemoPermit& p : permitsOf(i)) {
            const QVariantList pv = {cardKey(e.card),
                                     p.type,
                                     Dialect::date(p.from),
                                     Dialect::date(p.to),
                                     p.name,
                                     QStringLiteral("Supervisor"),
                                     QStringLiteral("DEMO-%1").arg(i)};
            for (int v = 0; v < pv.size(); ++v)
                perm.bindValue(v, pv[v]);
            if (!perm.exec()) {
                error = perm.lastError().text();
                return fail();
            }
        }
    }
    emp.finish();
    perm.finish();
    if (ownTransaction && !db.commit()) {
        error = db.lastError().text();
        return fail();
    }
    return true;
}

std::vector<DemoData::DemoPunch> DemoData::punchesOf(int index) const
{
    std::vector<DemoPunch> out;
    if (index < 0 || index >= int(m_employees.size()))
        return out;
    const DemoEmployee& e = m_employees[size_t(index)];
    Dice dice(m_opt.seed, index);
    const auto permits = permitsOf(index);
    const auto hol = holidays();
    const auto add = [&](const QDate& date, int t, int function = 0) {
        // Times past midnight belong to the next calendar day.
        out.push_back({e.card, date.addDays(t / kDay), t % kDay, function});
    };

    for (int offset = 0; offset < m_opt.days; ++offset) {
        const QDate date = m_opt.from.addDays(offset);
        const int dow = date.dayOfWeek(); // 1 Monday .. 7 Sunday
        int permit = 0;
        for (const DemoPermit& p : permits)
            if (p.from <= date && date <= p.to)
                permit = p.type;
        bool holiday = false;
        for (const auto& h : hol)
            if (h.first == date)
                holiday = true;
        if (permit == 3 || permit == 4 || permit == 5 || permit == 7)
            continue; // on leave: no punches
        if (holiday && !dice.chance(5))
            continue;

        switch (e.kind) {
        case Kind::Office: {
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
            if (permit == 6) { // temporary absence: out and back in the morning
                add(date, hm(8, 55) + dice.range(0, 5) * kMin);
                add(date, hm(11, 0) + dice.range(0, 10) * kMin);
                add(date, hm(12, 30) + dice.range(0, 10) * kMin);
                add(date, hm(18, 0) + dice.range(0, 10) * kMin);
                break;
            }
            int in = hm(8, 45) + dice.range(0, 22) * kMin;
            if (permit == 1 || dice.chance(8))
                in = hm(9, 11) + dice.range(0, 30) * kMin;
            int out = hm(18, 0) + dice.range(0, 15) * kMin;
            if (permit == 2 || dice.chance(5))
                out = hm(16, 30) + dice.range(0, 60) * kMin;
            else if (dice.chance(12))
                out = hm(19, 0) + dice.range(0, 90) * kMin;
            const bool forgotMeal = dice.chance(6);
            const bool forgotExit = dice.chance(2);
            if (!dice.chance(1))
                add(date, in);
            if (dice.chance(15))
                add(date, in + kMin); // double swipe
            if (dice.chance(60)) {    // out on an errand and back, punched with a function key
                const int f = 2 + dice.range(0, 3);
                const int away = hm(10, 30) + dice.range(0, 60) * kMin;
                add(date, away, f);
                add(date, away + (15 + dice.range(0, 30)) * kMin, f);
            }
            if (dice.chance(50)) { // an afternoon errand, punched with a function key
                const int f = 2 + dice.range(0, 3);
                const int away = hm(16, 0) + dice.range(0, 45) * kMin;
                add(date, away, f);
                add(date, away + (10 + dice.range(0, 20)) * kMin, f);
            }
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
            if (dice.chance(60)) {
                const int f = 2 + dice.range(0, 3);
                const int away = t + hm(1, 0) + dice.range(0, 30) * kMin;
                add(date, away, f);
                add(date, away + (10 + dice.range(0, 20)) * kMin, f);
            }
            const int pairs = dice.chance(60) ? 2 : 1;
            for (int p = 0; p < pairs; ++p) {
                add(date, t);
                t += (pairs == 1 ? hm(5, 30) : hm(3, 0)) + dice.range(0, 90) * kMin;
                if (p + 1 == pairs && dice.chance(4))
                    break; // forgot to punch out
                add(date, t);
                t += hm(0, 30) + dice.range(0, 30) * kMin;
            }
            break;
        }
        case Kind::Night: {
            if (dow >= 6 || dice.chance(3))
                break;
            int in = hm(21, 45) + dice.range(0, 20) * kMin;
            if (dice.chance(6))
                in = hm(22, 15) + dice.range(0, 20) * kMin;
            add(date, in);
            if (dice.chance(10))
                add(date, in + kMin); // double swipe
            if (dice.chance(60)) {
                const int f = 2 + dice.range(0, 3);
                const int away = hm(23, 30) + dice.range(0, 40) * kMin;
                add(date, away, f);
                add(date, away + (10 + dice.range(0, 15)) * kMin, f);
            }
            if (dice.chance(4)) // wandering in and out: more punches than needed
                add(date, in + hm(1, 0) + dice.range(0, 30) * kMin);
            if (!dice.chance(8)) {
                const int out1 = kDay + hm(1, 0) + dice.range(0, 60) * kMin;
                add(date, out1);
                add(date, out1 + 25 * kMin + dice.range(0, 20) * kMin);
            }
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
    std::sort(out.begin(), out.end(), [](const DemoPunch& a, const DemoPunch& b) {
        return a.date != b.date ? a.date < b.date : a.time < b.time;
    });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const DemoPunch& a, const DemoPunch& b) {
                              return a.date == b.date && a.time == b.time;
                          }),
              out.end());
    return out;
}

void DemoData::generatePunches(const std::function<void(const DemoPunch&)>& sink) const
{
    for (const DemoEmployee& e : m_employees)
        for (const DemoPunch& p : punchesOf(e.index))
            sink(p);
}

bool DemoData::insertPunches(QSqlDatabase& db, QString& error, qint64* inserted) const
{
    const QString sql = QStringLiteral("INSERT INTO Event (ID, EvDate, EvTime, EvType, EvFunction) VALUES "
                                       "(?, ?, ?, 1, ?) ON CONFLICT DO NOTHING");
    qint64 count = 0;
    constexpr int kBatch = 20000;
    if (sqlite3* h = storage::Database::sqliteHandle(db)) {
        sqlite3_stmt* st = nullptr;
        const QByteArray s = sql.toUtf8();
        if (sqlite3_prepare_v2(h, s.constData(), int(s.size()), &st, nullptr) != SQLITE_OK) {
            error = QString::fromUtf8(sqlite3_errmsg(h));
            return false;
        }
        bool ok = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        int inBatch = 0;
        for (const DemoEmployee& e : m_employees) {
            if (!ok)
                break;
            const QByteArray card = cardKey(e.card).toLatin1();
            for (const DemoPunch& p : punchesOf(e.index)) {
                char date[16];
                char time[16];
                const int dl = std::snprintf(date, sizeof date, "%04d-%02d-%02d", p.date.year(),
                                             p.date.month(), p.date.day());
                const int tl = std::snprintf(time, sizeof time, "%02d:%02d:%02d", p.time / 3600,
                                             (p.time / 60) % 60, p.time % 60);
                sqlite3_bind_text(st, 1, card.constData(), int(card.size()), SQLITE_STATIC);
                sqlite3_bind_text(st, 2, date, dl, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 3, time, tl, SQLITE_TRANSIENT);
                if (p.function > 1)
                    sqlite3_bind_int(st, 4, p.function);
                else
                    sqlite3_bind_null(st, 4);
                if (sqlite3_step(st) != SQLITE_DONE) {
                    ok = false;
                    break;
                }
                sqlite3_reset(st);
                ++count;
                if (++inBatch >= kBatch) {
                    inBatch = 0;
                    ok = sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK &&
                         sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
                    if (!ok)
                        break;
                }
            }
        }
        if (ok)
            ok = sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) {
            error = QString::fromUtf8(sqlite3_errmsg(h));
            sqlite3_reset(st);
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        sqlite3_finalize(st);
        if (inserted)
            *inserted = count;
        return ok;
    }

    if (storage::Database::postgresHandle(db)) {
        // Streamed by COPY and moved with one statement: a demo of a large division loads in
        // seconds instead of minutes.
        storage::PgCopy pg(db);
        if (!db.transaction()) {
            error = db.lastError().text();
            return false;
        }
        bool ok = pg.exec("CREATE TEMPORARY TABLE marcora_demo_in (ID varchar(15), EvDate date, EvTime time, "
                          "EvFunction integer) ON COMMIT DROP",
                          error) &&
                  pg.begin("COPY marcora_demo_in FROM STDIN", error);
        char buf[32];
        for (const DemoEmployee& e : m_employees) {
            if (!ok)
                break;
            const QByteArray card = cardKey(e.card).toLatin1();
            for (const DemoPunch& p : punchesOf(e.index)) {
                QByteArray& b = pg.buffer();
                b.append(card).append('\t');
                b.append(buf, std::snprintf(buf, sizeof buf, "%04d-%02d-%02d\t%02d:%02d:%02d\t",
                                            p.date.year(), p.date.month(), p.date.day(), p.time / 3600,
                                            (p.time / 60) % 60, p.time % 60));
                if (p.function > 1)
                    b.append(QByteArray::number(p.function));
                else
                    storage::PgCopy::appendNull(b);
                b.append('\n');
                ++count;
                if (!pg.sendIfFull(error)) {
                    ok = false;
                    break;
                }
            }
        }
        ok = ok && pg.end(error) &&
             pg.exec(
                 "INSERT INTO Event (ID, EvDate, EvTime, EvType, EvFunction) SELECT ID, EvDate, EvTime, 1, "
                 "EvFunction FROM marcora_demo_in ORDER BY ID, EvDate, EvTime ON CONFLICT DO NOTHING",
                 error);
        if (!ok) {
            pg.abandon();
            db.rollback();
            return false;
        }
        if (!db.commit()) {
            error = db.lastError().text();
            db.rollback();
            return false;
        }
        if (inserted)
            *inserted = count;
        return true;
    }

    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        error = q.lastError().text();
        return false;
    }
    if (!db.transaction()) {
        error = db.lastError().text();
        return false;
    }
    int inBatch = 0;
    for (const DemoEmployee& e : m_employees) {
        const QString card = cardKey(e.card);
        for (const DemoPunch& p : punchesOf(e.index)) {
            q.bindValue(0, card);
            q.bindValue(1, Dialect::date(p.date));
            q.bindValue(2, Dialect::time(p.time));
            q.bindValue(3, p.function > 1 ? QVariant(p.function) : QVariant());
            if (!q.exec()) {
                error = q.lastError().text();
                db.rollback();
                return false;
            }
            ++count;
            if (++inBatch >= kBatch) {
                inBatch = 0;
                if (!db.commit() || !db.transaction()) {
                    error = db.lastError().text();
                    db.rollback();
                    return false;
                }
            }
        }
    }
    q.finish();
    if (!db.commit()) {
        error = db.lastError().text();
        db.rollback();
        return false;
    }
    if (inserted)
        *inserted = count;
    return true;
}

} // namespace marcora::demo
