#pragma once

#include "tabledef.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace marcora::storage::tables {

// An Inhabil row: a non-working day (day and month, every year) of a division.
struct InhabilRow
{
    int emp = 0;
    int inhDay = 0;
    int inhMonth = 0;
    QString name;
    bool obliga = false;

    bool operator==(const InhabilRow&) const = default;
};

const Table<InhabilRow>& inhabil();

// The division's days in calendar order; with `name`, only the days of that name.
bool listInhabil(QSqlDatabase& db, int division, QList<InhabilRow>& out, QString& error,
                 const QString& name = {});
bool inhabilExists(QSqlDatabase& db, int division, int day, int month, bool& exists, QString& error);
bool insertInhabil(QSqlDatabase& db, const InhabilRow& row, QString& error);
bool updateInhabil(QSqlDatabase& db, const InhabilRow& row, QString& error);
bool deleteInhabil(QSqlDatabase& db, int division, int day, int month, QString& error);
bool deleteInhabilNamed(QSqlDatabase& db, int division, const QString& name, QString& error);

} // namespace marcora::storage::tables
