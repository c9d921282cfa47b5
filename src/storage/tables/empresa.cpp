#include "empresa.h"

#include "storage/dbaccess.h"

namespace marcora::storage::tables {

const Table<EmpresaRow>& empresa()
{
    using R = EmpresaRow;
    static const Table<R> t(QStringLiteral("Empresa"),
                            {col::integer("ID", &R::id), col::text("Name", &R::name),
                             col::optionalText("FullName", &R::fullName),
                             col::optionalText("Desc", &R::desc)},
                            {QStringLiteral("ID")}, true);
    return t;
}

bool listEmpresas(QSqlDatabase& db, QList<EmpresaRow>& out, QString& error)
{
    out.clear();
    const Dialect d = Dialect::of(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!DbAccess::exec(q,
                        empresa().select(d) + QStringLiteral(" ORDER BY ") +
                            d.byName(QStringLiteral("Name")) + QStringLiteral(" ASC"),
                        {}, error))
        return false;
    while (q.next())
        out.append(empresa().read(q));
    return true;
}

bool findEmpresa(QSqlDatabase& db, int id, EmpresaRow& out, bool& found, QString& error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!DbAccess::exec(q, empresa().selectByKey(Dialect::of(db)), {id}, error))
        return false;
    found = q.next();
    if (found)
        out = empresa().read(q);
    return true;
}

bool saveEmpresa(QSqlDatabase& db, EmpresaRow& row, QString& error)
{
    const Dialect d = Dialect::of(db);
    QSqlQuery q(db);
    if (row.id != 0)
        return DbAccess::exec(q, empresa().update(d), empresa().updateValues(row), error);
    if (!DbAccess::exec(q, empresa().insert(d), empresa().values(row), error))
        return false;
    row.id = d.isPostgres() && q.next() ? q.value(0).toInt() : q.lastInsertId().toInt();
    return true;
}

bool deleteEmpresaAndCatalogs(QSqlDatabase& db, int id, QString& error)
{
    for (const char* sql : {"DELETE FROM Horario WHERE Emp = ?", "DELETE FROM Inhabil WHERE Emp = ?",
                            "DELETE FROM Empresa WHERE ID = ?", "DELETE FROM Dep WHERE Emp = ?"}) {
        QSqlQuery q(db);
        if (!DbAccess::exec(q, QString::fromLatin1(sql), {id}, error))
            return false;
    }
    return true;
}

} // namespace marcora::storage::tables
