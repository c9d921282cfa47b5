#pragma once

#include "tabledef.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace marcora::storage::tables {

// A Permiso row: a permit of an employee over a range of days. A permit is told apart by its
// card, its range and its type (0 when the stored type is null).
struct PermisoRow
{
    QString id;
    int type = 0;
    QDate prFrom;
    QDate prTo;
    QString name;
    QString autoriza;
    QString ref;

    bool operator==(const PermisoRow&) const = default;
};

const Table<PermisoRow>& permiso();

// A card's permits, latest first; `byDate`: only those overlapping from..to.
bool listPermisos(QSqlDatabase& db, const QString& card, bool byDate, const QDate& from, const QDate& to,
                  QList<PermisoRow>& out, QString& error);
// How many of the card's permits overlap from..to, leaving `except` out when given.
bool countOverlappingPermisos(QSqlDatabase& db, const QString& card, const QDate& from, const QDate& to,
                              const PermisoRow* except, int& count, QString& error);
bool insertPermiso(QSqlDatabase& db, const PermisoRow& row, QString& error);
// Rewrites the permit `original` as `row`; `changed` false when it no longer exists.
bool updatePermiso(QSqlDatabase& db, const PermisoRow& original, const PermisoRow& row, bool& changed,
                   QString& error);
bool deletePermiso(QSqlDatabase& db, const PermisoRow& row, QString& error);

} // namespace marcora::storage::tables
