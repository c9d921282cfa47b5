#include "showcase.h"

#include "storage/dialect.h"
#include "storage/passwordhash.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

namespace marcora::demo {

namespace {

bool run(QSqlDatabase& db, const QString& sql, const QVariantList& values, QString& error)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        error = q.lastError().text();
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec()) {
        error = q.lastError().text();
        return false;
    }
    return true;
}

} // namespace

QString Showcase::employeeKey()
{
    return storage::Dialect::cardKey(kEmployeeCard);
}

bool Showcase::seed(QSqlDatabase& db, QString& error)
{
    const storage::Dialect d = storage::Dialect::of(db);
    const QString card = employeeKey();
    const QVariant yes = storage::Dialect::boolean(true);
    const QVariant no = storage::Dialect::boolean(false);
    const QString hash = storage::PasswordHash::hash(QStringLiteral("demo"));
    if (hash.isEmpty()) {
        error = QStringLiteral("No se pudo calcular la contraseña de los usuarios de demostración.");
        return false;
    }

    struct Row
    {
        QString sql;
        QVariantList values;
    };
    QList<Row> rows;
    const QString division =
        QStringLiteral("INSERT INTO Empresa (Name, FullName, %1) VALUES (?, ?, ?)").arg(d.id("Desc"));
    rows << Row{division,
                {QStringLiteral("Matriz"), QStringLiteral("Industrias del Norte, S.A. de C.V."),
                 QStringLiteral("Planta 1")}};
    rows << Row{division,
                {QStringLiteral("Sucursal Sur"), QStringLiteral("Distribuidora del Sur"), QVariant()}};
    for (const char* dep : {"Administración", "Almacén", "Producción", "Ventas"})
        rows << Row{QStringLiteral("INSERT INTO Dep (Emp, Name) VALUES (1, ?)"), {QString::fromUtf8(dep)}};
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
    for (const auto& u : users)
        rows << Row{QStringLiteral("INSERT INTO Users (UName, UPass, FName, ULevel) VALUES (?, ?, ?, ?)"),
                    {QString::fromLatin1(u.name), hash, QString::fromUtf8(u.full), u.level}};
    const QString function = QStringLiteral("INSERT INTO Func (FnNum, FnDesc) VALUES (?, ?)");
    rows << Row{function, {2, QStringLiteral("Comida")}};
    rows << Row{function, {3, QStringLiteral("Salida a comisión")}};
    rows << Row{QStringLiteral("INSERT INTO Horario (Emp, Name, Type, LunE, LunS, LunW, MarE, MarS, MarW) "
                               "VALUES (1, ?, 1, ?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("Diurno"), storage::Dialect::time(8 * 3600),
                 storage::Dialect::time(17 * 3600), yes, storage::Dialect::time(8 * 3600),
                 storage::Dialect::time(17 * 3600), yes}};
    rows << Row{QStringLiteral("INSERT INTO Emplea (ID, Emp, ID2, Name, Pat, Mat, %1, Normal, DepID) "
                               "VALUES (?, 1, ?, ?, ?, ?, ?, 1, 1)")
                    .arg(d.id("Full")),
                {card, QString::number(kEmployeeCard), QStringLiteral("Laura"), QStringLiteral("Martínez"),
                 QStringLiteral("Soto"), QStringLiteral("Laura Martínez Soto")}};
    const QString punch =
        QStringLiteral("INSERT INTO Event (ID, EvDate, EvTime, EvType) VALUES (?, ?, ?, 1)");
    const QDate monday(2024, 3, 4);
    rows << Row{punch, {card, storage::Dialect::date(monday), storage::Dialect::time(7 * 3600 + 58 * 60)}};
    rows << Row{punch, {card, storage::Dialect::date(monday), storage::Dialect::time(17 * 3600 + 3 * 60)}};
    const QString holiday =
        QStringLiteral("INSERT INTO Inhabil (Emp, InhDay, InhMonth, Name, Obliga) VALUES (1, ?, ?, ?, ?)");
    rows << Row{holiday, {1, 1, QStringLiteral("Año Nuevo"), yes}};
    rows << Row{holiday, {16, 9, QStringLiteral("Día de la Independencia"), yes}};
    rows << Row{holiday, {24, 12, QStringLiteral("Nochebuena"), no}};
    const QString permit = QStringLiteral(
        "INSERT INTO Permiso (ID, Type, PrFrom, PrTo, Name, Autoriza, Ref) VALUES (?, ?, ?, ?, ?, ?, ?)");
    rows << Row{permit,
                {card, 7, storage::Dialect::date(QDate(2024, 4, 1)),
                 storage::Dialect::date(QDate(2024, 4, 12)), QStringLiteral("Vacaciones de primavera"),
                 QStringLiteral("Lic. Martínez"), QStringLiteral("VAC-2024-07")}};
    rows << Row{permit,
                {card, 1, storage::Dialect::date(QDate(2024, 3, 5)),
                 storage::Dialect::date(QDate(2024, 3, 5)), QStringLiteral("Cita médica"),
                 QStringLiteral("Supervisor"), QVariant()}};

    if (!db.transaction()) {
        error = db.lastError().text();
        return false;
    }
    for (const Row& r : std::as_const(rows)) {
        if (!run(db, r.sql, r.values, error)) {
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

} // namespace marcora::demo
