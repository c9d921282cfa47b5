/*
 * Fills a freshly installed database with a small fixed installation: two divisions, four
 * departments, five users, two function codes, one schedule, one employee with two punches, three
 * non-working days and two permits. `seed` hashes the shared password once, opens one transaction
 * and calls `writeRows`, which stops at the first refused row. `writeRows` writes the rows in
 * dependency order: the division, department and schedule IDs it reads back are the keys that
 * later rows name. `commit` is reached only when every row was accepted.
 */
#include "showcase.h"

#include "core/cardnumbers.h"
#include "storage/dbaccess.h"
#include "storage/dialect.h"
#include "storage/passwordhash.h"
#include "storage/tables/dep.h"
#include "storage/tables/emplea.h"
#include "storage/tables/empresa.h"
#include "storage/tables/event.h"
#include "storage/tables/func.h"
#include "storage/tables/horario.h"
#include "storage/tables/inhabil.h"
#include "storage/tables/permiso.h"
#include "storage/tables/users.h"

namespace marcora::demo {

namespace tables = storage::tables;

namespace {

// Seconds per hour. Schedule bounds and punch times count seconds from midnight, so 8 * kHour is
// 28800 for eight o'clock.
constexpr int kHour = 3600;

// The rows, in an order where each finds the keys it names already written.
bool writeRows(QSqlDatabase& db, const QString& hash, QString& error)
{
    // Both divisions start with ID 0; `head.id` is read after `saveEmpresa` as the key that the
    // departments, schedule, employee and non-working days name.
    tables::EmpresaRow head{0, QStringLiteral("Matriz"), QStringLiteral("Industrias del Norte, S.A. de C.V."),
                            QStringLiteral("Planta 1")};
    tables::EmpresaRow south{0, QStringLiteral("Sucursal Sur"), QStringLiteral("Distribuidora del Sur"), {}};
    if (!tables::saveEmpresa(db, head, error) || !tables::saveEmpresa(db, south, error))
        return false;
    // Holds the ID of the first department saved, "Administración", which becomes the employee's
    // department; zero means none has been saved yet.
    int firstDep = 0;
    for (const char* name : {"Administración", "Almacén", "Producción", "Ventas"}) {
        tables::DepRow dep{0, head.id, QString::fromUtf8(name)};
        if (!tables::saveDep(db, dep, error))
            return false;
        if (!firstDep)
            firstDep = dep.id;
    }
    // One user for each level from 1 to 5. All of them share the single hash computed in `seed`,
    // so each logs in with the same password.
    const struct
    {
        const char* name;
        const char* full;
        int level;
    } users[] = {{"admin", "Administrador del Sistema", 5},
                 {"ana", "Ana López Treviño", 1},
                 {"beto", "Roberto Garza", 2},
                 {"carmen", "Carmen Ruiz", 3},
                 {"diego", "Diego Salinas", 4}};
    for (const auto& u : users) {
        if (!tables::insertUser(db, {QString::fromLatin1(u.name), hash, QString::fromUtf8(u.full), u.level},
                                error))
            return false;
    }
    // Two function codes, 2 and 3, written straight as rows of the function table.
    for (const tables::FuncRow& f : {tables::FuncRow{2, QStringLiteral("Comida")},
                                     tables::FuncRow{3, QStringLiteral("Salida a comisión")}}) {
        if (!tables::insertRow(db, tables::func(), f, error))
            return false;
    }
    // Monday and Tuesday from eight to five.
    tables::HorarioRow day;
    day.emp = head.id;
    day.name = QStringLiteral("Diurno");
    day.type = 1;
    // Only the first two day entries are set: entry 0 to 28800 and 61200 seconds, with `w` set.
    // The other days keep their defaults.
    for (size_t i = 0; i < 2; ++i) {
        day.days[i].e = 8 * kHour;
        day.days[i].s = 17 * kHour;
        day.days[i].w = true;
    }
    // `day.id` is read afterwards as the employee's normal schedule, so this insert must come
    // before the employee's.
    if (!tables::insertHorario(db, day, error))
        return false;

    // The employee's ID is the card key from `core::cardKey`, while ID2 holds the plain number
    // "42".
    const QString card = Showcase::employeeKey();
    tables::EmpleaRow employee;
    employee.id = card;
    employee.emp = head.id;
    employee.id2 = QString::number(Showcase::kEmployeeCard);
    employee.name = QStringLiteral("Laura");
    employee.pat = QStringLiteral("Martínez");
    employee.mat = QStringLiteral("Soto");
    employee.full = QStringLiteral("Laura Martínez Soto");
    employee.normal = day.id;
    employee.depId = firstDep;
    // The columns a new employee has filled in; the rest stay empty.
    const QStringList columns{QStringLiteral("ID"),   QStringLiteral("Emp"),    QStringLiteral("ID2"),
                              QStringLiteral("Name"), QStringLiteral("Pat"),    QStringLiteral("Mat"),
                              QStringLiteral("Full"), QStringLiteral("Normal"), QStringLiteral("DepID")};
    if (!tables::insertEmpleado(db, employee, columns, error))
        return false;

    // A fixed Monday with two punches at 7:58 (28680 s) and 17:03 (61380 s), two minutes before
    // and three minutes after the 8-to-5 schedule.
    const QDate monday(2024, 3, 4);
    for (const int time : {7 * kHour + 58 * 60, 17 * kHour + 3 * 60}) {
        if (!tables::insertEvent(db, {card, monday, time, 1, std::nullopt}, error))
            return false;
    }
    // Each non-working day is given as day then month, with no year. The flag is true for the
    // first two and false for 24 December.
    for (const tables::InhabilRow& h :
         {tables::InhabilRow{head.id, 1, 1, QStringLiteral("Año Nuevo"), true},
          tables::InhabilRow{head.id, 16, 9, QStringLiteral("Día de la Independencia"), true},
          tables::InhabilRow{head.id, 24, 12, QStringLiteral("Nochebuena"), false}}) {
        if (!tables::insertInhabil(db, h, error))
            return false;
    }
    // A twelve-day type 7 permit from 1 to 12 April with a reference, and a one-day type 1 permit
    // on 5 March, the day after the punches, with no reference.
    for (const tables::PermisoRow& p :
         {tables::PermisoRow{card, 7, QDate(2024, 4, 1), QDate(2024, 4, 12),
                             QStringLiteral("Vacaciones de primavera"), QStringLiteral("Lic. Martínez"),
                             QStringLiteral("VAC-2024-07")},
          tables::PermisoRow{card,
                             1,
                             QDate(2024, 3, 5),
                             QDate(2024, 3, 5),
                             QStringLiteral("Cita médica"),
                             QStringLiteral("Supervisor"),
                             {}}}) {
        if (!tables::insertPermiso(db, p, error))
            return false;
    }
    return true;
}

} // namespace

QString Showcase::employeeKey()
{
    // The stored key is derived from the constant card, so callers can find the showcase employee
    // without a query.
    return core::cardKey(kEmployeeCard);
}

bool Showcase::seed(QSqlDatabase& db, QString& error)
{
    // Hashed before the transaction opens. An empty hash means hashing failed, and the database is
    // never touched.
    const QString hash = storage::PasswordHash::hash(QStringLiteral("demo"));
    if (hash.isEmpty()) {
        error = QStringLiteral("No se pudo calcular la contraseña de los usuarios de demostración.");
        return false;
    }
    // A transaction that fails to open returns its own error text.
    storage::Transaction transaction(db);
    if (!transaction.ok()) {
        error = transaction.error();
        return false;
    }
    // Short-circuit: `commit` runs only when `writeRows` succeeded, and a failed commit puts its
    // message in `error`.
    return writeRows(db, hash, error) && transaction.commit(&error);
}

} // namespace marcora::demo
