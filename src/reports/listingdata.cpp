#include "listingdata.h"

#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/dialect.h"

#include <QSqlError>
#include <QSqlRecord>

namespace marcora::reports {

using storage::Dialect;
using storage::DbAccess;

namespace {

QString dateCondition(const ReportSelection& sel, const QString& column, QVariantList& values)
{
    values << Dialect::date(sel.firstDate);
    if (sel.singleDay())
        return QStringLiteral(" AND ") + column + QStringLiteral(" = ?");
    values << Dialect::date(sel.lastDate);
    return QStringLiteral(" AND ") + column + QStringLiteral(" BETWEEN ? AND ?");
}

// The time filter of a delay or early-departure category on a duration column.
QString timeFilter(const PunctualityCategory& c, const QString& column, QVariantList& values)
{
    if (!c.timeFiltered())
        return QString();
    values << Dialect::time(c.timeFrom);
    switch (c.timeType) {
    case 0:
        return QStringLiteral(" AND ") + column + QStringLiteral(" <= ?");
    case 1:
        return QStringLiteral(" AND ") + column + QStringLiteral(" >= ?");
    default:
        values << Dialect::time(c.timeTo);
        return QStringLiteral(" AND ") + column + QStringLiteral(" BETWEEN ? AND ?");
    }
}

QString countTerm(const PunctualityCategory& c, const QString& column, QVariantList& values)
{
    switch (c.countType) {
    case 0:
        values << 0;
        return column + QStringLiteral(" = ?");
    case 1:
        values << c.countFrom;
        return column + QStringLiteral(" <= ?");
    case 2:
        values << c.countFrom;
        return column + QStringLiteral(" >= ?");
    default:
        values << c.countFrom << c.countTo;
        return column + QStringLiteral(" BETWEEN ? AND ?");
    }
}

std::optional<int> countOf(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return qRound(v.toDouble());
}

} // namespace

ListingData::ListingData(const core::Settings& settings, core::Prompter& prompter)
    : m_settings(settings), m_prompter(prompter)
{
}

QString ListingData::employeeConditions(const ReportSelection& sel, QVariantList& values)
{
    QString sql = QStringLiteral(" Emplea.Emp = ?");
    values << sel.division;
    if (sel.department == QLatin1String("-1")) {
        sql += QStringLiteral(" AND Emplea.DepID IS NULL");
    } else if (!sel.department.isEmpty()) {
        sql += QStringLiteral(" AND Emplea.DepID = ?");
        values << sel.department.toInt();
    }
    if (sel.hasCards()) {
        sql += QStringLiteral(" AND Emplea.ID >= ? AND Emplea.ID <= ?");
        values << sel.firstCard << sel.lastCard;
    }
    return sql;
}

bool ListingData::days(const ReportSelection& sel, const QString& card, const QString& condition,
                       const QVariantList& condValues, QList<DayRow>& out)
{
    out.clear();
    QVariantList values{card};
    QString sql = QStringLiteral("SELECT * FROM Proceso WHERE ID = ?") + dateCondition(sel, QStringLiteral("ProcDay"),
                                                                                        values);
    if (!condition.isEmpty()) {
        sql += QStringLiteral(" AND (") + condition + QLatin1Char(')');
        values += condValues;
    }
    sql += QStringLiteral(" ORDER BY ProcDay ASC");
    QSqlQuery q;
    if (!DbAccess::OpenQuery(m_prompter, q, sql, values))
        return false;
    while (q.next())
        out.append(DayRow::fromRecord(q.record()));
    return true;
}

bool ListingData::events(const ReportSelection& sel, const QString& card, int functions, QList<EventRow>& out)
{
    out.clear();
    QVariantList values{card};
    QString sql = QStringLiteral("SELECT EvDate, EvTime, EvFunction FROM Event WHERE ID = ?") +
                  dateCondition(sel, QStringLiteral("EvDate"), values);
    if (functions == 1)
        sql += QStringLiteral(" AND (EvFunction IS NULL OR EvFunction = 0)");
    else if (functions == 2)
        sql += QStringLiteral(" AND (EvFunction IS NOT NULL AND EvFunction <> 0)");
    sql += QStringLiteral(" ORDER BY EvDate ASC, EvTime ASC");
    QSqlQuery q;
    if (!DbAccess::OpenQuery(m_prompter, q, sql, values))
        return false;
    while (q.next()) {
        EventRow e;
        e.date = Dialect::toDate(q.value(0));
        e.time = Dialect::toTime(q.value(1)).value_or(0);
        e.function = q.value(2).toInt();
        out.append(e);
    }
    return true;
}

bool ListingData::firstEvent(const QString& card, const QDate& date, std::optional<int>& time)
{
    time.reset();
    QSqlQuery q;
    if (!DbAccess::OpenQuery(m_prompter, q,
                             QStringLiteral("SELECT EvTime FROM Event WHERE ID = ? AND EvDate = ? ORDER BY EvTime ASC"),
                             {card, Dialect::date(date)}))
        return false;
    if (q.next())
        time = Dialect::toTime(q.value(0)).value_or(0);
    return true;
}

bool ListingData::functionNames(QHash<int, QString>& out)
{
    out.clear();
    QSqlQuery q;
    if (!DbAccess::OpenQuery(m_prompter, q, QStringLiteral("SELECT FnNum, FnDesc FROM Func")))
        return false;
    while (q.next())
        out.insert(q.value(0).toInt(), q.value(1).toString().trimmed());
    return true;
}

bool ListingData::scheduleNames(int division, QHash<int, QString>& out)
{
    out.clear();
    QSqlQuery q;
    if (!DbAccess::OpenQuery(m_prompter, q, QStringLiteral("SELECT ID, Name FROM Horario WHERE Emp = ?"), {division}))
        return false;
    while (q.next())
        out.insert(q.value(0).toInt(), q.value(1).toString().trimmed());
    return true;
}

bool ListingData::permits(const ReportSelection& sel, int type, QList<PermitRow>& out)
{
    out.clear();
    QVariantList values{type};
    QString sql = QStringLiteral("SELECT Emplea.*, Permiso.PrFrom, Permiso.PrTo, Permiso.Autoriza, Permiso.Ref "
                                 "FROM vw_emplea Emplea, Permiso WHERE Permiso.Type = ? AND Permiso.ID = Emplea.ID "
                                 "AND");
    sql += employeeConditions(sel, values);
    sql += QStringLiteral(" AND Permiso.PrFrom >= ? AND Permiso.PrTo <= ?");
    values << Dialect::date(sel.firstDate) << Dialect::date(sel.lastDate);
    sql += QStringLiteral(" ORDER BY Permiso.PrFrom, Permiso.PrTo, Emplea.ID");
    QSqlQuery q;
    if (!DbAccess::OpenQuery(m_prompter, q, sql, values))
        return false;
    while (q.next()) {
        const QSqlRecord r = q.record();
        PermitRow p;
        p.employee = ReportData::employeeFromRecord(r, m_settings);
        p.from = Dialect::toDate(r.value(QStringLiteral("PrFrom")));
        p.to = Dialect::toDate(r.value(QStringLiteral("PrTo")));
        p.ref = r.value(QStringLiteral("Ref")).toString().trimmed();
        p.autoriza = r.value(QStringLiteral("Autoriza")).toString().trimmed();
        out.append(p);
    }
    return true;
}

bool ListingData::clearPunctual(int sessionNumber)
{
    if (DbAccess::ExecuteSQL(m_prompter, QStringLiteral("DELETE FROM Puntual WHERE Semaphore = ?"), {sessionNumber}))
        return true;
    m_prompter.error(QStringLiteral("Error: No ha sido posible eliminar información de la tabla de puntualidad para "
                                    "el semáforo ") +
                     QString::number(sessionNumber) + QLatin1Char('.'));
    return false;
}

bool ListingData::countCategory(const ReportSelection& sel, const PunctualityFilters& f, int kind,
                                QMap<QString, PunctualCounts>& counts)
{
    QVariantList values;
    QString sql = QStringLiteral("SELECT Emplea.ID, COUNT(Emplea.ID) AS Total FROM Emplea "
                                 "INNER JOIN Proceso ON (Emplea.ID = Proceso.ID) WHERE") +
                  employeeConditions(sel, values);
    values << Dialect::date(sel.firstDate) << Dialect::date(sel.lastDate);
    sql += QStringLiteral(" AND Proceso.ProcDay BETWEEN ? AND ? AND ") +
           categoryCondition(f, kind, QStringLiteral("Proceso."), values);
    sql += QStringLiteral(" GROUP BY Emplea.ID");
    QSqlQuery q;
    if (!DbAccess::OpenQuery(m_prompter, q, sql, values)) {
        m_prompter.error(QStringLiteral("Error: No ha sido posible abrir la tabla de Proceso."));
        return false;
    }
    while (q.next()) {
        PunctualCounts& c = counts[q.value(0).toString().trimmed()];
        const int n = q.value(1).toInt();
        (kind == 0 ? c.fal : kind == 1 ? c.ret : c.ant) = n;
    }
    return true;
}

bool ListingData::fillPunctual(const ReportSelection& sel, const PunctualityFilters& f, int sessionNumber)
{
    if (!clearPunctual(sessionNumber))
        return false;
    QMap<QString, PunctualCounts> counts;
    const PunctualityCategory* cats[3] = {&f.absences, &f.delays, &f.early};
    bool anyZero = false;
    for (int kind = 0; kind < 3; ++kind) {
        if (!cats[kind]->checked)
            continue;
        if (!countCategory(sel, f, kind, counts))
            return false;
        anyZero = anyZero || cats[kind]->countType == 0;
    }
    // A "Sin" choice gives every selected employee without a count of that kind a zero.
    if (anyZero) {
        QVariantList values;
        QSqlQuery q;
        if (!DbAccess::OpenQuery(m_prompter, q,
                                 QStringLiteral("SELECT Emplea.ID FROM Emplea WHERE") +
                                     employeeConditions(sel, values) + QStringLiteral(" ORDER BY Emplea.ID"),
                                 values))
            return false;
        while (q.next()) {
            const QString id = q.value(0).toString().trimmed();
            PunctualCounts& c = counts[id];
            if (f.absences.checked && f.absences.countType == 0 && c.fal.value_or(0) == 0)
                c.fal = 0;
            if (f.delays.checked && f.delays.countType == 0 && c.ret.value_or(0) == 0)
                c.ret = 0;
            if (f.early.checked && f.early.countType == 0 && c.ant.value_or(0) == 0)
                c.ant = 0;
            if (!c.fal && !c.ret && !c.ant)
                counts.remove(id);
        }
    }
    const bool ok = DbAccess::ExecuteInTransaction(m_prompter, [&](QSqlDatabase& db, QString& error) {
        QSqlQuery ins(db);
        if (!ins.prepare(QStringLiteral("INSERT INTO Puntual (Semaphore, ID, Fal, Ret, Ant) VALUES (?, ?, ?, ?, ?)"))) {
            error = DbAccess::errorText(ins);
            return false;
        }
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            ins.bindValue(0, sessionNumber);
            ins.bindValue(1, it.key());
            ins.bindValue(2, Dialect::nullableInt(it->fal));
            ins.bindValue(3, Dialect::nullableInt(it->ret));
            ins.bindValue(4, Dialect::nullableInt(it->ant));
            if (!ins.exec()) {
                error = DbAccess::errorText(ins);
                return false;
            }
        }
        return true;
    });
    if (!ok)
        m_prompter.error(QStringLiteral("Error: Error al enviar eventos a la tabla de proceso."));
    return ok;
}

bool ListingData::punctualEmployees(const PunctualityFilters& f, int sessionNumber, QList<PunctualEmployee>& out)
{
    out.clear();
    QVariantList values{sessionNumber};
    QStringList terms;
    if (f.absences.checked)
        terms << countTerm(f.absences, QStringLiteral("Puntual.Fal"), values);
    if (f.delays.checked)
        terms << countTerm(f.delays, QStringLiteral("Puntual.Ret"), values);
    if (f.early.checked)
        terms << countTerm(f.early, QStringLiteral("Puntual.Ant"), values);
    if (terms.isEmpty())
        return true;
    const QString sql =
        QStringLiteral("SELECT Emplea.*, Horario.Name AS HName, Puntual.Fal, Puntual.Ret, Puntual.Ant "
                       "FROM vw_emplea Emplea, Puntual, Horario WHERE Puntual.Semaphore = ? "
                       "AND Puntual.ID = Emplea.ID AND Horario.ID = Emplea.Normal AND (") +
        terms.join(QStringLiteral(" AND ")) + QStringLiteral(") ORDER BY Emplea.ID");
    QSqlQuery q;
    if (!DbAccess::OpenQuery(m_prompter, q, sql, values))
        return false;
    while (q.next()) {
        const QSqlRecord r = q.record();
        PunctualEmployee p;
        p.employee = ReportData::employeeFromRecord(r, m_settings);
        p.scheduleName = r.value(QStringLiteral("HName")).toString().trimmed();
        p.counts.fal = countOf(r.value(QStringLiteral("Fal")));
        p.counts.ret = countOf(r.value(QStringLiteral("Ret")));
        p.counts.ant = countOf(r.value(QStringLiteral("Ant")));
        out.append(p);
    }
    return true;
}

QString ListingData::categoryCondition(const PunctualityFilters& f, int kind, const QString& table,
                                       QVariantList& values)
{
    const QString t = table;
    if (kind == 0) {
        values << Dialect::boolean(false);
        QString sql = QStringLiteral("(%1DayType = 1 AND %1EWorked = ?").arg(t);
        if (!f.ignorePermits)
            sql += QStringLiteral(" AND %1Perm NOT IN (3, 4)").arg(t);
        return sql + QLatin1Char(')');
    }
    const bool delay = kind == 1;
    values << Dialect::boolean(true) << Dialect::boolean(true);
    QString sql = QStringLiteral("(%1DayType = 1 AND %1EWorked = ? AND ").arg(t) +
                  (delay ? QStringLiteral("%1Delayed = ?") : QStringLiteral("%1Earlier = ?")).arg(t);
    if (!f.ignorePermits)
        sql += (delay ? QStringLiteral(" AND %1Perm <> 1") : QStringLiteral(" AND %1Perm <> 2")).arg(t);
    sql += timeFilter(delay ? f.delays : f.early, t + (delay ? QStringLiteral("TDelay") : QStringLiteral("TEarly")),
                      values);
    return sql + QLatin1Char(')');
}

bool ListingData::dayMeets(const PunctualityFilters& f, int kind, const DayRow& d)
{
    if (d.dayType != 1)
        return false;
    if (kind == 0)
        return !d.eWorked && (f.ignorePermits || (d.perm != 3 && d.perm != 4));
    const bool delay = kind == 1;
    const PunctualityCategory& c = delay ? f.delays : f.early;
    const std::optional<int>& t = delay ? d.tDelay : d.tEarly;
    if (!d.eWorked || !(delay ? d.delayed : d.earlier))
        return false;
    if (!f.ignorePermits && d.perm == (delay ? 1 : 2))
        return false;
    return !c.timeFiltered() || (t && c.timeMatches(*t));
}

QString ListingData::punctualDayCondition(const PunctualityFilters& f, QVariantList& values)
{
    QStringList groups;
    const PunctualityCategory* cats[3] = {&f.absences, &f.delays, &f.early};
    for (int kind = 0; kind < 3; ++kind)
        if (cats[kind]->checked)
            groups << categoryCondition(f, kind, QString(), values);
    if (groups.isEmpty())
        return QStringLiteral("DayType = 1");
    return QStringLiteral("DayType = 1 AND (") + groups.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

} // namespace marcora::reports
