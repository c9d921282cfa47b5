/*
 * Declares every table of the database as a TableDef list. Most tables come from their row
 * mappings, and a few have their columns declared here. The list is built once and turned into
 * dialect-specific CREATE TABLE, CREATE INDEX and view statements. Schema::create runs those
 * statements, plus the day summary's statement, in one transaction. Schema::exists and
 * Schema::columnsOf inspect an already open database.
 */
#include "schema.h"

#include "daysummary.h"

#include "tables/bitacora.h"
#include "tables/dep.h"
#include "tables/emplea.h"
#include "tables/empresa.h"
#include "tables/event.h"
#include "tables/func.h"
#include "tables/horario.h"
#include "tables/inhabil.h"
#include "tables/permiso.h"
#include "tables/proceso.h"
#include "tables/users.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace marcora::storage {

namespace {

// Turns Latin-1 name and type pairs into ColumnDefs for the tables that have no row mapping.
QList<ColumnDef> cols(std::initializer_list<std::pair<const char*, const char*>> list)
{
    QList<ColumnDef> out;
    for (const auto& [n, t] : list)
        out.append({QString::fromLatin1(n), QString::fromLatin1(t)});
    return out;
}

// A table as its row mapping declares it; an engine-numbered key makes its own primary key.
template <class Row> TableDef shapeOf(const tables::Table<Row>& t, QList<QStringList> indexes = {})
{
    // A table whose key is numbered by the engine gets an empty primary key here, so
    // createStatements writes no PRIMARY KEY clause for it.
    TableDef def{t.table(), {}, t.autoKey() ? QStringList() : t.key(), std::move(indexes)};
    for (const tables::Column<Row>& c : t.mapping())
        def.columns.append({c.name, c.type.text()});
    return def;
}

QList<TableDef> buildTables()
{
    QList<TableDef> t;
    // Tables are created in the order they are appended here.
    t.append(shapeOf(tables::emplea(), {{QStringLiteral("Emp")}}));
    t.append(shapeOf(tables::empresa()));
    t.append(shapeOf(tables::events()));
    t.append(shapeOf(tables::horario(), {{QStringLiteral("Emp")}}));
    t.append(shapeOf(tables::inhabil()));
    t.append(shapeOf(tables::permiso(), {{QStringLiteral("ID"), QStringLiteral("PrFrom")}}));
    t.append(tables::proceso::definition());
    t.append(shapeOf(tables::users()));
    t.append(shapeOf(tables::func()));
    t.append(shapeOf(tables::dep(), {{QStringLiteral("Emp")}}));
    // The reports' scratch rows and, last, the settings have no row mapping: their columns are
    // declared here.
    t.append({QStringLiteral("Puntual"),
              cols({{"Semaphore", "INTEGER"},
                    {"ID", "CHAR(15)"},
                    {"Fal", "FLOAT"},
                    {"Ret", "FLOAT"},
                    {"Ant", "FLOAT"}}),
              {QStringLiteral("Semaphore"), QStringLiteral("ID")},
              {}});
    // The audit trail: entries are only added (and purged by date), so a row-number key.
    t.append(shapeOf(tables::bitacora(), {{QStringLiteral("Stamp")}, {QStringLiteral("Card")}}));
    t.append({QStringLiteral("Config"),
              cols({{"Key", "CHAR(100)"}, {"Value", "CHAR(4000)"}}),
              {QStringLiteral("Key")},
              {}});
    return t;
}

} // namespace

const QList<TableDef>& Schema::tables()
{
    // Built on the first call only. Every later call returns the same list.
    static const QList<TableDef> t = buildTables();
    return t;
}

const TableDef& Schema::table(const QString& name)
{
    for (const TableDef& t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    static const TableDef none;
    return none;
}

QStringList Schema::createStatements(const Dialect& d)
{
    QStringList out;
    for (const TableDef& t : tables()) {
        QStringList parts;
        for (const ColumnDef& c : t.columns)
            parts << d.id(c.name) + QLatin1Char(' ') + d.columnType(c.type);
        if (!t.primaryKey.isEmpty()) {
            QStringList k;
            for (const QString& c : t.primaryKey)
                k << d.id(c);
            parts << QStringLiteral("PRIMARY KEY (%1)").arg(k.join(QStringLiteral(", ")));
        }
        // A table keyed by what it holds is stored as one B-tree in that key on SQLite: no
        // hidden row number, no second tree for the key, half the writes per row.
        const QString form = storedByKey(t) && !d.isPostgres() ? QStringLiteral(" WITHOUT ROWID") : QString();
        out << QStringLiteral("CREATE TABLE %1 (%2)%3").arg(t.name, parts.join(QStringLiteral(", ")), form);
        int n = 0;
        for (const QStringList& idx : t.indexes) {
            QStringList k;
            for (const QString& c : idx)
                k << d.id(c);
            // Index names are numbered from 1 within each table. For example, Permiso's single
            // index becomes ix_Permiso_1 on (ID, PrFrom).
            out << QStringLiteral("CREATE INDEX ix_%1_%2 ON %1 (%3)")
                       .arg(t.name)
                       .arg(++n)
                       .arg(k.join(QStringLiteral(", ")));
        }
    }
    // The view comes last because it reads Emplea and Dep, which must already exist.
    out << QStringLiteral(
        "CREATE VIEW vw_emplea AS select emplea.*, dep.Name as DepName from emplea LEFT OUTER JOIN dep "
        "ON Emplea.DepID = Dep.Id");
    return out;
}

bool Schema::create(QSqlDatabase& db, QString* error)
{
    const Dialect d = Dialect::of(db);
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    QStringList statements = createStatements(d);
    // The dashboard's summary of Proceso: derived, so outside the installation's data tables.
    statements << DaySummary::createStatement(d.isPostgres());
    // If any statement fails, the transaction is rolled back so no partial schema is left behind.
    // finish() releases the failed query before the rollback.
    for (const QString& sql : std::as_const(statements)) {
        if (!q.exec(sql)) {
            if (error)
                *error = q.lastError().text();
            q.finish();
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

bool Schema::exists(const QSqlDatabase& db)
{
    // The Empresa table being present is taken to mean the schema is there.
    const QStringList names = db.tables();
    for (const QString& n : names)
        if (n.compare(QLatin1String("Empresa"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList Schema::columnsOf(const QSqlDatabase& db, const QString& table, QString* error)
{
    QSqlQuery q(db);
    QStringList out;
    // "1 = 0" returns no rows, but the record still carries the column names. The table name is
    // joined as text, not bound. On failure the list is empty and error is set.
    if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table))) {
        if (error)
            *error = q.lastError().text();
        return out;
    }
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    return out;
}

} // namespace marcora::storage
