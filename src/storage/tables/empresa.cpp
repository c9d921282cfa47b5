/*
 * Stores the divisions in the Empresa table, whose IDs the engine numbers. It lists them by name,
 * finds them by id or by capitalised name, saves them, and deletes a division together with its
 * schedules, non-working days and departments.
 */
#include "empresa.h"

#include "storage/dbaccess.h"

namespace marcora::storage::tables {

const Table<EmpresaRow>& empresa()
{
    using R = EmpresaRow;
    static const Table<R> t(QStringLiteral("Empresa"),
                            {col::integer("ID", &R::id, sql::autoInc),
                             col::text("Name", &R::name, sql::chars(30)),
                             col::optionalText("FullName", &R::fullName, sql::chars(150)),
                             col::optionalText("Desc", &R::desc, sql::chars(150))},
                            {QStringLiteral("ID")}, true);
    return t;
}

bool listEmpresas(QSqlDatabase& db, QList<EmpresaRow>& out, QString& error)
{
    return selectRows(db, empresa(), {}, {},
                      Dialect::of(db).byName(QStringLiteral("Name")) + QStringLiteral(" ASC"), out, error);
}

bool findEmpresa(QSqlDatabase& db, int id, EmpresaRow& out, bool& found, QString& error)
{
    return findByKey(db, empresa(), {id}, out, found, error);
}

bool findEmpresasNamed(QSqlDatabase& db, const QString& upperName, QList<int>& ids, QString& error)
{
    ids.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // UPPER applies only to the stored name, so the caller passes the name already in capitals.
    // Any number of divisions may match, including none.
    if (!DbAccess::exec(q, QStringLiteral("SELECT ID FROM Empresa WHERE UPPER(Name) = ?"), {upperName},
                        error))
        return false;
    while (q.next())
        ids << q.value(0).toInt();
    return true;
}

bool saveEmpresa(QSqlDatabase& db, EmpresaRow& row, QString& error)
{
    // A zero id marks a new division; insertRow stores the engine's number in row.id.
    if (row.id != 0)
        return updateRow(db, empresa(), row, error);
    return insertRow(db, empresa(), row, error, &row.id);
}

bool deleteEmpresaAndCatalogs(QSqlDatabase& db, int id, QString& error)
{
    // The deletes run in this order and the first failure stops the rest; the deletes before it
    // are not undone here. Employees of the division are not touched.
    for (const char* sql : {"DELETE FROM Horario WHERE Emp = ?", "DELETE FROM Inhabil WHERE Emp = ?",
                            "DELETE FROM Empresa WHERE ID = ?", "DELETE FROM Dep WHERE Emp = ?"}) {
        if (!run(db, QString::fromLatin1(sql), {id}, error))
            return false;
    }
    return true;
}

} // namespace marcora::storage::tables
