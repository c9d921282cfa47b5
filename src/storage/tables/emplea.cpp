/*
 * Maps the Emplea employee table and the operations on it: single lookups and writes by card,
 * listings joined with department and schedule names, and group changes and deletes over a
 * selection whose WHERE clause whereOf builds. The delete functions remove an employee's Event,
 * Permiso and Proceso rows, and ResumenAnual rows when DaySummary reports that table, before the
 * Emplea row itself. EmpleaWriter prepares its three statements once, and prepare must succeed
 * before find, insert or updateGiven is called.
 */
#include "emplea.h"

#include "storage/database.h"
#include "storage/daysummary.h"
#include "storage/dbaccess.h"

#include <QSqlError>
#include <cstring>

namespace marcora::storage::tables {

namespace {

// Builds the CHAR(50) column for additional field i under the name empleaAddColumn gives. It
// writes the entry through value::textOrNull and reads it back with toString.
Column<EmpleaRow> addColumn(int i)
{
    return {empleaAddColumn(i), sql::chars(50),
            [i](const EmpleaRow& r) { return value::textOrNull(r.add[size_t(i)]); },
            [i](EmpleaRow& r, const QVariant& v) { r.add[size_t(i)] = v.toString(); }};
}

QList<Column<EmpleaRow>> empleaColumns()
{
    using R = EmpleaRow;
    return {col::text("ID", &R::id, sql::chars(15)),
            col::integer("Emp", &R::emp, sql::integer),
            col::optionalText("ID2", &R::id2, sql::chars(30)),
            col::text("Name", &R::name, sql::chars(30)),
            col::optionalText("Pat", &R::pat, sql::chars(30)),
            col::optionalText("Mat", &R::mat, sql::chars(30)),
            col::text("Full", &R::full, sql::chars(100)),
            col::integer("Normal", &R::normal, sql::integer),
            col::optionalInt("Extra", &R::extra, sql::integer),
            col::flag("PrivEnt", &R::privEnt, sql::boolean),
            col::flag("PrivSal", &R::privSal, sql::boolean),
            col::flag("PrivCheck", &R::privCheck, sql::boolean),
            col::flag("PrivRepon", &R::privRepon, sql::boolean),
            addColumn(0),
            addColumn(1),
            addColumn(2),
            addColumn(3),
            addColumn(4),
            col::bytes("Picture", &R::picture, sql::graphic),
            col::optionalInt("DepID", &R::depId, sql::integer)};
}

// " WHERE ..." for a selection, its values appended in order.
QString whereOf(const EmpleaSelection& sel, QVariantList& values)
{
    // Every selection is limited to its division. Values are appended in the same order as the
    // placeholders, so a caller that binds SET values first must append them before calling.
    QString cond = QStringLiteral(" WHERE Emp = ?");
    values << sel.division;
    if (sel.scope == EmpleaSelection::Scope::Department) {
        // No department selects the employees without one; IS NULL is needed because = NULL
        // matches no row.
        if (sel.department) {
            cond += QStringLiteral(" AND DepID = ?");
            values << *sel.department;
        } else {
            cond += QStringLiteral(" AND DepID IS NULL");
        }
    } else if (sel.scope == EmpleaSelection::Scope::Cards) {
        // Cards compare as text; with the fixed 15-digit stored form, text order is also numeric
        // order.
        cond += QStringLiteral(" AND ID BETWEEN ? AND ?");
        values << sel.fromKey << sel.toKey;
    }
    return cond;
}

} // namespace

const Table<EmpleaRow>& emplea()
{
    static const Table<EmpleaRow> t(QStringLiteral("Emplea"), empleaColumns(), {QStringLiteral("ID")});
    return t;
}

QString empleaAddColumn(int i)
{
    // i = 0 gives Add01 and i = 4 gives Add05; the zero is literal text.
    return QStringLiteral("Add0%1").arg(i + 1);
}

bool listEmpleados(QSqlDatabase& db, int division, const QString& fromKey, const QString& toKey,
                   QList<EmpleaListed>& out, QString& error)
{
    out.clear();
    const Dialect d = Dialect::of(db);
    QStringList cols = emplea().columns();
    // The picture is left out of lists, so rows read here have an empty picture.
    cols.removeAll(QStringLiteral("Picture"));
    // LEFT JOINs keep employees who have no department or schedules; their names come back null
    // and read as empty text.
    QString sql = QStringLiteral("SELECT ") + emplea().list(d, QStringLiteral("e"), cols) +
                  QStringLiteral(", dp.Name, hn.Name, hx.Name FROM Emplea e "
                                 "LEFT JOIN Dep dp ON dp.ID = e.DepID "
                                 "LEFT JOIN Horario hn ON hn.ID = e.Normal "
                                 "LEFT JOIN Horario hx ON hx.ID = e.Extra WHERE e.Emp = ?");
    QVariantList values{division};
    // The card range applies only when both bounds are given; otherwise the whole division is
    // listed.
    if (!fromKey.isEmpty() && !toKey.isEmpty()) {
        sql += QStringLiteral(" AND e.ID BETWEEN ? AND ?");
        values << fromKey << toKey;
    }
    sql += QStringLiteral(" ORDER BY e.ID ASC");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!DbAccess::exec(q, sql, values, error))
        return false;
    while (q.next()) {
        EmpleaListed e;
        e.row = emplea().read(q, cols);
        // The three joined names follow the employee columns, so they start at index cols.size().
        e.depName = q.value(cols.size()).toString();
        e.normalName = q.value(cols.size() + 1).toString();
        e.extraName = q.value(cols.size() + 2).toString();
        out.append(std::move(e));
    }
    return true;
}

bool findEmpleado(QSqlDatabase& db, const QString& card, EmpleaRow& out, bool& found, QString& error)
{
    return findByKey(db, emplea(), {card}, out, found, error);
}

bool empleadoExists(QSqlDatabase& db, const QString& card, bool& exists, QString& error, int* division)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!DbAccess::exec(q, QStringLiteral("SELECT Emp FROM Emplea WHERE ID = ?"), {card}, error))
        return false;
    exists = q.next();
    if (division)
        *division = exists ? q.value(0).toInt() : 0;
    return true;
}

bool insertEmpleado(QSqlDatabase& db, const EmpleaRow& row, const QStringList& cols, QString& error)
{
    QStringList c = cols;
    // A non-empty column list always gets ID, since the key must be written; an empty list is
    // passed through unchanged.
    if (!c.isEmpty() && !c.contains(QStringLiteral("ID")))
        c.prepend(QStringLiteral("ID"));
    return run(db, emplea().insert(Dialect::of(db), c), emplea().values(row, c), error);
}

bool updateEmpleado(QSqlDatabase& db, const EmpleaRow& row, const QStringList& cols, QString& error)
{
    return updateRow(db, emplea(), row, error, nullptr, cols);
}

bool deleteEmpleadoAndRecords(QSqlDatabase& db, const QString& card, QString& error)
{
    // Clock events, permits, day results, then the employee.
    for (const char* sql : {"DELETE FROM Event WHERE ID = ?", "DELETE FROM Permiso WHERE ID = ?",
                            "DELETE FROM Proceso WHERE ID = ?", "DELETE FROM Emplea WHERE ID = ?"}) {
        if (!run(db, QString::fromLatin1(sql), {card}, error))
            return false;
    }
    // When the ResumenAnual table does not exist, the function succeeds once the Emplea delete has
    // run.
    return !DaySummary::exists(db) ||
           run(db, QStringLiteral("DELETE FROM ResumenAnual WHERE ID = ?"), {card}, error);
}

bool countEmpleados(QSqlDatabase& db, const EmpleaSelection& sel, int& count, QString& error)
{
    QVariantList values;
    const QString cond = whereOf(sel, values);
    return countRows(db, QStringLiteral("SELECT COUNT(*) FROM Emplea") + cond, values, count, error);
}

bool setEmpleadosColumns(QSqlDatabase& db, const EmpleaSelection& sel,
                         const QList<QPair<QString, QVariant>>& sets, QString& error)
{
    const Dialect d = Dialect::of(db);
    QStringList parts;
    QVariantList values;
    for (const auto& [name, value] : sets) {
        // Each name is checked against the declared columns before it is put into the SQL text.
        // The first unknown name fails the call before any statement runs.
        if (!emplea().columns().contains(name)) {
            error = QStringLiteral("La tabla Emplea no tiene la columna %1.").arg(name);
            return false;
        }
        parts << d.id(name) + QStringLiteral(" = ?");
        values << value;
    }
    // No pairs means nothing to set: success without a statement.
    if (parts.isEmpty())
        return true;
    // Appended after the SET values, matching the placeholders of "SET ... WHERE".
    const QString cond = whereOf(sel, values);
    return run(db, QStringLiteral("UPDATE Emplea SET ") + parts.join(QStringLiteral(", ")) + cond, values,
               error);
}

bool deleteEmpleadosAndRecords(QSqlDatabase& db, const EmpleaSelection& sel, QString& error)
{
    QVariantList values;
    const QString cond = whereOf(sel, values);
    // The selected employees' rows elsewhere first, the employees last.
    const bool summary = DaySummary::exists(db);
    for (const char* table : {"Event", "Permiso", "Proceso", "ResumenAnual"}) {
        // ResumenAnual is skipped when DaySummary reports no such table.
        if (!summary && std::strcmp(table, "ResumenAnual") == 0)
            continue;
        // The selection runs as a subquery on Emplea with the same values each time. Emplea goes
        // last because these subqueries read it.
        if (!run(db,
                 QStringLiteral("DELETE FROM %1 WHERE ID IN (SELECT ID FROM Emplea%2)")
                     .arg(QLatin1String(table), cond),
                 values, error))
            return false;
    }
    return run(db, QStringLiteral("DELETE FROM Emplea") + cond, values, error);
}

bool EmpleaWriter::prepare(QString& error)
{
    const Dialect d = Dialect::of(m_db);
    const QString full = d.id(QStringLiteral("Full"));
    // An empty value binds as null, which keeps the stored one.
    const QString keep = QStringLiteral("%1 = COALESCE(?, %1)");
    // Full is rebuilt from the given name and each surname, falling back to the stored one.
    // Example: name "Ana", empty Pat given, stored Pat "Ruiz", Mat "Gil" gives "Ana Ruiz Gil".
    // With both surnames empty and none stored, the result is "Ana" followed by two spaces.
    QStringList sets{QStringLiteral("ID2 = ?"), QStringLiteral("Name = ?"), keep.arg(QStringLiteral("Pat")),
                     keep.arg(QStringLiteral("Mat")),
                     full + QStringLiteral(" = CAST(? AS TEXT) || ' ' || COALESCE(?, Pat, '') || ' ' || "
                                           "COALESCE(?, Mat, '')")};
    for (int i = 0; i < 5; ++i)
        sets << keep.arg(empleaAddColumn(i));
    sets << keep.arg(QStringLiteral("Picture"));
    const bool ok = m_find.prepare(QStringLiteral("SELECT Emp FROM Emplea WHERE ID = ?")) &&
                    m_insert.prepare(emplea().insert(d)) &&
                    m_update.prepare(QStringLiteral("UPDATE Emplea SET ") + sets.join(QStringLiteral(", ")) +
                                     QStringLiteral(" WHERE ID = ?"));
    if (!ok) {
        // Because && stops at the first failed prepare, the first statement carrying an error is
        // the one that failed.
        const QSqlQuery* bad = m_find.lastError().isValid()     ? &m_find
                               : m_insert.lastError().isValid() ? &m_insert
                                                                : &m_update;
        error = bad->lastError().text();
    }
    return ok;
}

bool EmpleaWriter::find(const QString& card, bool& exists, int& division, QString& error)
{
    m_find.addBindValue(card);
    if (!m_find.exec()) {
        error = m_find.lastError().text();
        return false;
    }
    exists = m_find.next();
    division = exists ? m_find.value(0).toInt() : 0;
    // Releases the result set so the next call can run the same prepared statement.
    m_find.finish();
    return true;
}

bool EmpleaWriter::insert(const EmpleaRow& row, QString& error)
{
    emplea().bind(m_insert, row);
    if (!m_insert.exec()) {
        error = m_insert.lastError().text();
        return false;
    }
    return true;
}

bool EmpleaWriter::updateGiven(const EmpleaRow& row, QString& error)
{
    // The order follows prepare's SET list: ID2, Name, Pat, Mat, then name and surnames again for
    // Full, the five Add fields, Picture, and the card for WHERE, 14 values in all.
    QVariantList values{row.id2,
                        row.name,
                        value::textOrNull(row.pat),
                        value::textOrNull(row.mat),
                        row.name,
                        value::textOrNull(row.pat),
                        value::textOrNull(row.mat)};
    for (int i = 0; i < 5; ++i)
        values << value::textOrNull(row.add[size_t(i)]);
    values << value::bytesOrNull(row.picture) << row.id;
    for (int i = 0; i < values.size(); ++i)
        m_update.bindValue(i, values.at(i));
    if (!m_update.exec()) {
        error = m_update.lastError().text();
        return false;
    }
    return true;
}

bool countEmpleadosWithSchedule(QSqlDatabase& db, int scheduleId, int& count, QString& error)
{
    // A schedule counts as in use whether it is an employee's normal or extra one.
    return countRows(db, QStringLiteral("SELECT COUNT(*) FROM Emplea WHERE Normal = ? OR Extra = ?"),
                     {scheduleId, scheduleId}, count, error);
}

bool countEmpleadosInDivision(QSqlDatabase& db, int division, int& count, QString& error)
{
    return countRows(db, QStringLiteral("SELECT COUNT(*) FROM Emplea WHERE Emp = ?"), {division}, count,
                     error);
}

bool clearEmpleadosDepartment(QSqlDatabase& db, int division, int department, QString& error)
{
    // Only employees of this division who have this department are set to no department.
    return run(db, QStringLiteral("UPDATE Emplea SET DepID = NULL WHERE DepID = ? AND Emp = ?"),
               {department, division}, error);
}

} // namespace marcora::storage::tables
