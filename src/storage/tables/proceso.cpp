#include "proceso.h"

#include "storage/dialect.h"

namespace marcora::storage::tables {

const QStringList& procesoColumns()
{
    static const QStringList c = {
        QStringLiteral("ID"),        QStringLiteral("ProcDay"),   QStringLiteral("DayType"),
        QStringLiteral("DayName"),   QStringLiteral("HorType"),   QStringLiteral("CTotalEv"),
        QStringLiteral("TTotalEv"),  QStringLiteral("EWorked"),   QStringLiteral("Ent"),
        QStringLiteral("Sal"),       QStringLiteral("MSal"),      QStringLiteral("MEnt"),
        QStringLiteral("MMade"),     QStringLiteral("ToWork"),    QStringLiteral("Worked"),
        QStringLiteral("ShowTimes"), QStringLiteral("HoursAut"),  QStringLiteral("HoursAutAdj"),
        QStringLiteral("ExtraMade"), QStringLiteral("ExtraAut"),  QStringLiteral("ExtraAutAdj"),
        QStringLiteral("Extra"),     QStringLiteral("Delayed"),   QStringLiteral("TDelay"),
        QStringLiteral("ADelay"),    QStringLiteral("IDelay"),    QStringLiteral("Earlier"),
        QStringLiteral("TEarly"),    QStringLiteral("AEarly"),    QStringLiteral("IEarly"),
        QStringLiteral("Perm"),      QStringLiteral("NamePerm"),  QStringLiteral("MsgStat"),
        QStringLiteral("Message"),   QStringLiteral("DayTypeExt")};
    return c;
}

namespace proceso {

namespace {

// "INSERT INTO Proceso (<columns>) <rows> ON CONFLICT (ID, ProcDay) DO UPDATE SET <the others>".
QString upsert(const QString& rows)
{
    const Dialect d; // the names need no quoting in either engine
    QStringList sets;
    for (const QString& c : procesoColumns())
        if (c != QLatin1String("ID") && c != QLatin1String("ProcDay"))
            sets << d.id(c) + QStringLiteral(" = excluded.") + d.id(c);
    return QStringLiteral("INSERT INTO Proceso (%1) %2 ON CONFLICT (ID, ProcDay) DO UPDATE SET %3")
        .arg(procesoColumns().join(QStringLiteral(", ")), rows, sets.join(QStringLiteral(", ")));
}

QByteArray columnList()
{
    return procesoColumns().join(QStringLiteral(", ")).toLatin1();
}

} // namespace

QString upsertSql()
{
    return upsert(QStringLiteral("VALUES (") +
                  QStringList(procesoColumns().size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                  QLatin1Char(')'));
}

const QByteArray& copyIn()
{
    static const QByteArray sql = "COPY Proceso (" + columnList() + ") FROM STDIN (FORMAT binary)";
    return sql;
}

const char* const kCreateStaging =
    "CREATE TEMPORARY TABLE IF NOT EXISTS marcora_proceso_in (LIKE Proceso) ON "
    "COMMIT DELETE ROWS";

const QByteArray& copyStaging()
{
    static const QByteArray sql = "COPY marcora_proceso_in (" + columnList() + ") FROM STDIN (FORMAT binary)";
    return sql;
}

const char* const kCountDays = "SELECT COUNT(*) FROM unnest($1::varchar[], $2::date[], $3::date[]) AS k(ID, "
                               "DayFrom, DayTo) JOIN Proceso p "
                               "ON p.ID = k.ID AND p.ProcDay >= k.DayFrom AND p.ProcDay <= k.DayTo";

const char* const kProbeByKey = "SET LOCAL enable_hashjoin = off; SET LOCAL enable_mergejoin = off";

const QByteArray& updateChangedFromStaging()
{
    static const QByteArray sql = [] {
        const Dialect d;
        QStringList sets;
        QStringList mine;
        QStringList theirs;
        for (const QString& c : procesoColumns()) {
            if (c == QLatin1String("ID") || c == QLatin1String("ProcDay"))
                continue;
            sets << d.id(c) + QStringLiteral(" = s.") + d.id(c);
            mine << QStringLiteral("p.") + d.id(c);
            theirs << QStringLiteral("s.") + d.id(c);
        }
        return QStringLiteral("UPDATE Proceso p SET %1 FROM marcora_proceso_in s WHERE p.ID = s.ID AND "
                              "p.ProcDay = s.ProcDay AND (%2) IS DISTINCT FROM (%3)")
            .arg(sets.join(QStringLiteral(", ")), mine.join(QStringLiteral(", ")),
                 theirs.join(QStringLiteral(", ")))
            .toUtf8();
    }();
    return sql;
}

const QByteArray& insertNewFromStaging()
{
    static const QByteArray sql =
        upsert(QStringLiteral("SELECT %1 FROM marcora_proceso_in s WHERE NOT EXISTS "
                              "(SELECT 1 FROM Proceso p WHERE p.ID = s.ID AND "
                              "p.ProcDay = s.ProcDay)")
                   .arg(QString::fromLatin1(columnList())))
            .toUtf8();
    return sql;
}

const char* const kVacuum = "VACUUM (SKIP_LOCKED) Proceso";

} // namespace proceso

} // namespace marcora::storage::tables
