#include "func.h"

#include "storage/dbaccess.h"

namespace marcora::storage::tables {

const Table<FuncRow>& func()
{
    using R = FuncRow;
    static const Table<R> t(QStringLiteral("Func"),
                            {col::integer("FnNum", &R::fnNum), col::text("FnDesc", &R::fnDesc)},
                            {QStringLiteral("FnNum")});
    return t;
}

bool listFuncs(QSqlDatabase& db, QList<FuncRow>& out, QString& error)
{
    out.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!DbAccess::exec(q, func().select(Dialect::of(db)) + QStringLiteral(" ORDER BY FnNum"), {}, error))
        return false;
    while (q.next())
        out.append(func().read(q));
    return true;
}

bool replaceFuncs(QSqlDatabase& db, const QList<FuncRow>& rows, QString& error)
{
    {
        QSqlQuery q(db);
        if (!DbAccess::exec(q, QStringLiteral("DELETE FROM Func"), {}, error))
            return false;
    }
    const QString insert = func().insert(Dialect::of(db));
    for (const FuncRow& r : rows) {
        QSqlQuery q(db);
        if (!DbAccess::exec(q, insert, func().values(r), error))
            return false;
    }
    return true;
}

} // namespace marcora::storage::tables
