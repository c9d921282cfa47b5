/*
 * Reads the data the listing reports need through DbAccess, with each query built by ReportQueries
 * and errors shown by the prompter. Every reader clears its output first and returns false only
 * when its query cannot be opened, so an empty result comes back as true with an empty list. The
 * punctuality reports use a session-numbered table. fillPunctual clears it, counts each chosen
 * category, pads zero counts and inserts the rows in one transaction; punctualEmployees then reads
 * them back with the employee data. dayMeets applies the same categories to a single day row.
 */
#include "listingdata.h"

#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/dialect.h"
#include "storage/queries/reportqueries.h"

#include <QSqlError>
#include <QSqlRecord>

namespace marcora::reports {

using storage::DbAccess;
using storage::Dialect;
using storage::queries::Statement;
namespace ReportQueries = storage::queries::ReportQueries;

namespace {

std::optional<int> countOf(const QVariant& v)
{
    // A null count stays empty so it can be told apart from zero. Other values are read as doubles
    // and rounded, so 2.6 gives 3.
    if (v.isNull())
        return std::nullopt;
    return qRound(v.toDouble());
}

bool open(core::Prompter& prompter, QSqlQuery& q, const Statement& st)
{
    return DbAccess::openQuery(prompter, q, st.sql, st.values);
}

} // namespace

ListingData::ListingData(const core::Settings& settings, core::Prompter& prompter)
    : m_settings(settings), m_prompter(prompter)
{
}

bool ListingData::days(const ReportSelection& sel, const QString& card, const Statement& condition,
                       QList<DayRow>& out)
{
    out.clear();
    QSqlQuery q;
    if (!open(m_prompter, q, ReportQueries::employeeDaysWhere(card, sel.dateScope(), condition)))
        return false;
    DayRow::appendAll(q, out);
    return true;
}

bool ListingData::events(const ReportSelection& sel, const QString& card, int functions, QList<EventRow>& out)
{
    out.clear();
    QSqlQuery q;
    if (!open(m_prompter, q, ReportQueries::employeeEvents(card, sel.dateScope(), functions)))
        return false;
    while (q.next()) {
        EventRow e;
        e.date = Dialect::toDate(q.value(0));
        // A null time becomes 0 rather than dropping the event.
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
    if (!open(m_prompter, q, ReportQueries::firstEvent(card, date)))
        return false;
    // With no event the time stays empty and the call still succeeds; a row with a null time gives
    // 0.
    if (q.next())
        time = Dialect::toTime(q.value(0)).value_or(0);
    return true;
}

bool ListingData::functionNames(QHash<int, QString>& out)
{
    out.clear();
    QSqlQuery q;
    if (!open(m_prompter, q, ReportQueries::functionNames()))
        return false;
    // Keys are function codes from the first column; a repeated code keeps the last name read.
    while (q.next())
        out.insert(q.value(0).toInt(), q.value(1).toString().trimmed());
    return true;
}

bool ListingData::scheduleNames(int division, QHash<int, QString>& out)
{
    out.clear();
    QSqlQuery q;
    if (!open(m_prompter, q, ReportQueries::scheduleNames(division)))
        return false;
    while (q.next())
        out.insert(q.value(0).toInt(), q.value(1).toString().trimmed());
    return true;
}

bool ListingData::permits(const ReportSelection& sel, core::PermitKind type, QList<PermitRow>& out)
{
    out.clear();
    QSqlQuery q;
    // The permit type is passed as its integer code, together with the selection's employee and
    // date scopes.
    if (!open(m_prompter, q, ReportQueries::permits(sel.employeeScope(), core::toInt(type), sel.dateScope())))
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

// Shows its own error text with the session number, so callers only need the result.
bool ListingData::clearPunctual(int sessionNumber)
{
    const Statement st = ReportQueries::clearPunctual(sessionNumber);
    if (DbAccess::executeSql(m_prompter, st.sql, st.values))
        return true;
    m_prompter.error(
        QStringLiteral("Error: No ha sido posible eliminar información de la tabla de puntualidad para "
                       "el semáforo ") +
        QString::number(sessionNumber) + QLatin1Char('.'));
    return false;
}

bool ListingData::countCategory(const ReportSelection& sel, const PunctualityFilters& f, int kind,
                                QMap<QString, PunctualCounts>& counts)
{
    QSqlQuery q;
    const Statement count =
        ReportQueries::punctualCount(sel.employeeScope(), sel.dateScope(), f.query(), kind);
    if (!open(m_prompter, q, count)) {
        m_prompter.error(QStringLiteral("Error: No ha sido posible abrir la tabla de Proceso."));
        return false;
    }
    while (q.next()) {
        // counts is shared across kinds, so each card's entry gathers fal, ret and ant from
        // separate calls. Kind 0 selects absences, 1 delays and 2 early exits.
        PunctualCounts& c = counts[q.value(0).toString().trimmed()];
        const int n = q.value(1).toInt();
        (kind == 0 ? c.fal : kind == 1 ? c.ret : c.ant) = n;
    }
    return true;
}

bool ListingData::fillPunctual(const ReportSelection& sel, const PunctualityFilters& f, int sessionNumber)
{
    // Clearing first means a rerun for the same session number starts from an empty table; a
    // failed clear stops the fill.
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
        // countType 0 is the "Sin" choice, which needs the zero padding below.
        anyZero = anyZero || cats[kind]->countType == 0;
    }
    // A "Sin" choice gives every selected employee without a count of that kind a zero.
    if (anyZero) {
        QSqlQuery q;
        if (!open(m_prompter, q, ReportQueries::scopeCards(sel.employeeScope())))
            return false;
        // A card gets 0 only for categories that are checked, set to "Sin" and still missing or
        // zero. Cards left with no count at all are removed, so they insert no row.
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
    // All rows go in through one prepared insert inside DbAccess::executeInTransaction. The first
    // failing exec stops the loop and passes its error text back.
    const bool ok = DbAccess::executeInTransaction(m_prompter, [&](QSqlDatabase& db, QString& error) {
        QSqlQuery ins(db);
        if (!ins.prepare(ReportQueries::insertPunctual())) {
            error = DbAccess::errorText(ins);
            return false;
        }
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            ins.bindValue(0, sessionNumber);
            ins.bindValue(1, it.key());
            // Missing counts are bound through Dialect::nullableInt, which keeps absent categories
            // apart from zero.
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

bool ListingData::punctualEmployees(const PunctualityFilters& f, int sessionNumber,
                                    QList<PunctualEmployee>& out)
{
    out.clear();
    const std::optional<Statement> st = ReportQueries::punctualEmployees(f.query(), sessionNumber);
    // When ReportQueries gives no statement for these filters there is nothing to read, and the
    // call succeeds with an empty list.
    if (!st)
        return true;
    QSqlQuery q;
    if (!open(m_prompter, q, *st))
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

bool ListingData::dayMeets(const PunctualityFilters& f, int kind, const DayRow& d)
{
    // Only working days qualify for any category.
    if (d.dayType != core::DayType::Working)
        return false;
    // An absence is a day not worked, unless unpaid or paid leave covers it and permits are not
    // ignored; sick leave does not exclude it here.
    if (kind == 0)
        return !d.eWorked && (f.ignorePermits || (d.perm != core::PermitKind::UnpaidLeave &&
                                                  d.perm != core::PermitKind::PaidLeave));
    const bool delay = kind == 1;
    const PunctualityCategory& c = delay ? f.delays : f.early;
    const std::optional<int>& t = delay ? d.tDelay : d.tEarly;
    // A delay or early exit needs a worked day with the matching flag. A LateEntry or EarlyExit
    // permit excludes the day unless permits are ignored.
    if (!d.eWorked || !(delay ? d.delayed : d.earlier))
        return false;
    if (!f.ignorePermits && d.perm == (delay ? core::PermitKind::LateEntry : core::PermitKind::EarlyExit))
        return false;
    // With a time filter active, a null time never matches.
    return !c.timeFiltered() || (t && c.timeMatches(*t));
}

} // namespace marcora::reports
