#include "schema.h"

#include "tables/proceso.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace marcora::storage {

namespace {

const QStringList& dayPrefixes()
{
    static const QStringList p = {QStringLiteral("Lun"), QStringLiteral("Mar"), QStringLiteral("Mie"),
                                  QStringLiteral("Jue"), QStringLiteral("Vie"), QStringLiteral("Sab"),
                                  QStringLiteral("Dom")};
    return p;
}

QList<ColumnDef> cols(std::initializer_list<std::pair<const char*, const char*>> list)
{
    QList<ColumnDef> out;
    for (const auto& [n, t] : list)
        out.append({QString::fromLatin1(n), QString::fromLatin1(t)});
    return out;
}

QList<ColumnDef> horarioColumns()
{
    QList<ColumnDef> c = cols({{"ID", "AUTOINC"},
                               {"Emp", "INTEGER"},
                               {"Name", "CHAR(30)"},
                               {"Type", "INTEGER"},
                               {"SMeal", "BOOLEAN"},
                               {"DetRang", "BOOLEAN"}});
    for (const QString& d : dayPrefixes()) {
        c.append({d + QStringLiteral("E"), QStringLiteral("TIME")});
        c.append({d + QStringLiteral("S"), QStringLiteral("TIME")});
        c.append({d + QStringLiteral("MS"), QStringLiteral("TIME")});
        c.append({d + QStringLiteral("ME"), QStringLiteral("TIME")});
        c.append({d + QStringLiteral("W"), QStringLiteral("BOOLEAN")});
    }
    c += cols({{"MissES", "INTEGER"},
               {"MissRE", "INTEGER"},
               {"Tol", "TIME"},
               {"MTol", "TIME"},
               {"HoFrom", "DATE"},
               {"HoTo", "DATE"},
               {"ExtraMeal", "BOOLEAN"},
               {"ExtraAnt", "BOOLEAN"},
               {"ExtraDesp", "BOOLEAN"},
               {"ExtraFest", "BOOLEAN"},
               {"ExtraMin", "TIME"},
               {"ExtraMax", "TIME"}});
    for (const QString& d : dayPrefixes()) {
        c.append({d + QStringLiteral("N"), QStringLiteral("BOOLEAN")});
        c.append({d + QStringLiteral("NMS"), QStringLiteral("BOOLEAN")});
        c.append({d + QStringLiteral("NME"), QStringLiteral("BOOLEAN")});
        c.append({d + QStringLiteral("RB"), QStringLiteral("TIME")});
        c.append({d + QStringLiteral("RE"), QStringLiteral("TIME")});
        c.append({d + QStringLiteral("RN"), QStringLiteral("BOOLEAN")});
    }
    c.append({QStringLiteral("MissEX"), QStringLiteral("INTEGER")});
    for (const QString& d : dayPrefixes())
        c.append({d + QStringLiteral("Opc"), QStringLiteral("BOOLEAN")});
    for (const QString& d : dayPrefixes())
        c.append({d + QStringLiteral("Hor"), QStringLiteral("BOOLEAN")});
    c.append({QStringLiteral("MissHR"), QStringLiteral("INTEGER")});
    for (const QString& d : dayPrefixes())
        c.append({d + QStringLiteral("MealHor"), QStringLiteral("BOOLEAN")});
    return c;
}

QList<TableDef> buildTables()
{
    QList<TableDef> t;
    t.append({QStringLiteral("Emplea"),
              cols({{"ID", "CHAR(15)"},       {"Emp", "INTEGER"},     {"ID2", "CHAR(30)"},
                    {"Name", "CHAR(30)"},     {"Pat", "CHAR(30)"},    {"Mat", "CHAR(30)"},
                    {"Full", "CHAR(100)"},    {"Normal", "INTEGER"},  {"Extra", "INTEGER"},
                    {"PrivEnt", "BOOLEAN"},   {"PrivSal", "BOOLEAN"}, {"PrivCheck", "BOOLEAN"},
                    {"PrivRepon", "BOOLEAN"}, {"Add01", "CHAR(50)"},  {"Add02", "CHAR(50)"},
                    {"Add03", "CHAR(50)"},    {"Add04", "CHAR(50)"},  {"Add05", "CHAR(50)"},
                    {"Picture", "BLOB(0,5)"}, {"DepID", "INTEGER"}}),
              {QStringLiteral("ID")},
              {{QStringLiteral("Emp")}}});
    t.append(
        {QStringLiteral("Empresa"),
         cols({{"ID", "AUTOINC"}, {"Name", "CHAR(30)"}, {"FullName", "CHAR(150)"}, {"Desc", "CHAR(150)"}}),
         {},
         {}});
    t.append({QStringLiteral("Event"),
              cols({{"ID", "CHAR(15)"},
                    {"EvDate", "DATE"},
                    {"EvTime", "TIME"},
                    {"EvType", "INTEGER"},
                    {"EvFunction", "INTEGER"}}),
              {QStringLiteral("ID"), QStringLiteral("EvDate"), QStringLiteral("EvTime")},
              {}});
    t.append({QStringLiteral("Horario"), horarioColumns(), {}, {{QStringLiteral("Emp")}}});
    t.append({QStringLiteral("Inhabil"),
              cols({{"Emp", "INTEGER"},
                    {"InhDay", "INTEGER"},
                    {"InhMonth", "INTEGER"},
                    {"Name", "CHAR(30)"},
                    {"Obliga", "BOOLEAN"}}),
              {QStringLiteral("Emp"), QStringLiteral("InhDay"), QStringLiteral("InhMonth")},
              {}});
    t.append({QStringLiteral("Permiso"),
              cols({{"ID", "CHAR(15)"},
                    {"Type", "INTEGER"},
                    {"PrFrom", "DATE"},
                    {"PrTo", "DATE"},
                    {"Name", "CHAR(30)"},
                    {"Autoriza", "CHAR(30)"},
                    {"Ref", "CHAR(30)"}}),
              {},
              {{QStringLiteral("ID"), QStringLiteral("PrFrom")}}});
    t.append(tables::proceso::definition());
    // UPass holds an Argon2id hash, hence wider than the 15 characters a password may have.
    t.append(
        {QStringLiteral("Users"),
         cols({{"UName", "CHAR(15)"}, {"UPass", "CHAR(255)"}, {"FName", "CHAR(60)"}, {"ULevel", "INTEGER"}}),
         {QStringLiteral("UName")},
         {}});
    t.append({QStringLiteral("Func"),
              cols({{"FnNum", "INTEGER"}, {"FnDesc", "CHAR(30)"}}),
              {QStringLiteral("FnNum")},
              {}});
    t.append({QStringLiteral("Dep"),
              cols({{"ID", "AUTOINC"}, {"Emp", "INTEGER"}, {"Name", "CHAR(30)"}}),
              {},
              {{QStringLiteral("Emp")}}});
    t.append({QStringLiteral("Puntual"),
              cols({{"Semaphore", "INTEGER"},
                    {"ID", "CHAR(15)"},
                    {"Fal", "FLOAT"},
                    {"Ret", "FLOAT"},
                    {"Ant", "FLOAT"}}),
              {QStringLiteral("Semaphore"), QStringLiteral("ID")},
              {}});
    // The audit trail: entries are only added (and purged by date), so a row-number key.
    t.append({QStringLiteral("Bitacora"),
              cols({{"ID", "AUTOINC"},
                    {"Stamp", "CHAR(19)"},
                    {"UName", "CHAR(60)"},
                    {"SessNum", "INTEGER"},
                    {"Host", "CHAR(100)"},
                    {"Action", "CHAR(20)"},
                    {"TableName", "CHAR(30)"},
                    {"RecKey", "CHAR(100)"},
                    {"Card", "CHAR(15)"},
                    {"ValBefore", "BLOB(240,1)"},
                    {"ValAfter", "BLOB(240,1)"}}),
              {},
              {{QStringLiteral("Stamp")}, {QStringLiteral("Card")}}});
    t.append({QStringLiteral("Config"),
              cols({{"Key", "CHAR(100)"}, {"Value", "CHAR(4000)"}}),
              {QStringLiteral("Key")},
              {}});
    return t;
}

} // namespace

const QList<TableDef>& Schema::tables()
{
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
            out << QStringLiteral("CREATE INDEX ix_%1_%2 ON %1 (%3)")
                       .arg(t.name)
                       .arg(++n)
                       .arg(k.join(QStringLiteral(", ")));
        }
    }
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
    for (const QString& sql : createStatements(d)) {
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
