#pragma once

#include "tabledef.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace marcora::storage::tables {

// A Func row: a clock function code and its description.
struct FuncRow
{
    int fnNum = 0;
    QString fnDesc;

    bool operator==(const FuncRow&) const = default;
};

const Table<FuncRow>& func();

// Every function in code order.
bool listFuncs(QSqlDatabase& db, QList<FuncRow>& out, QString& error);
// Adds the function unless its code is taken.
bool addFuncIfMissing(QSqlDatabase& db, const FuncRow& row, QString& error);
// Replaces the whole list; the caller holds the transaction.
bool replaceFuncs(QSqlDatabase& db, const QList<FuncRow>& rows, QString& error);

} // namespace marcora::storage::tables
