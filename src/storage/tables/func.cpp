/*
 * Describes the Func table of function codes and provides three operations on it. They list the
 * rows ordered by FnNum, add one row without overwriting an existing code, and replace the whole
 * contents. All of them go through the descriptor func() builds once.
 */
#include "func.h"

#include "storage/dbaccess.h"

namespace marcora::storage::tables {

const Table<FuncRow>& func()
{
    using R = FuncRow;
    static const Table<R> t(
        QStringLiteral("Func"),
        {col::integer("FnNum", &R::fnNum, sql::integer), col::text("FnDesc", &R::fnDesc, sql::chars(30))},
        {QStringLiteral("FnNum")});
    return t;
}

bool listFuncs(QSqlDatabase& db, QList<FuncRow>& out, QString& error)
{
    return selectRows(db, func(), {}, {}, QStringLiteral("FnNum"), out, error);
}

bool addFuncIfMissing(QSqlDatabase& db, const FuncRow& row, QString& error)
{
    // The dialect's plain insert gets ON CONFLICT DO NOTHING appended, so a taken FnNum keeps its
    // old description and the call still succeeds.
    return run(db, func().insert(Dialect::of(db)) + QStringLiteral(" ON CONFLICT DO NOTHING"),
               func().values(row), error);
}

bool replaceFuncs(QSqlDatabase& db, const QList<FuncRow>& rows, QString& error)
{
    // The delete comes first; if an insert fails partway, the table holds only the rows written so
    // far until the caller's transaction rolls back.
    if (!run(db, QStringLiteral("DELETE FROM Func"), {}, error))
        return false;
    for (const FuncRow& r : rows) {
        if (!insertRow(db, func(), r, error))
            return false;
    }
    return true;
}

} // namespace marcora::storage::tables
