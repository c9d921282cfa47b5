#include "catalogreader.h"

#include "storage/dialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using marcora::storage::Dialect;

namespace marcora::analysis {

namespace {

std::optional<int> optInt(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? std::optional<int>(i) : std::nullopt;
}

} // namespace

Schedule CatalogReader::scheduleFromRow(const QSqlQuery& q)
{
    const QSqlRecord rec = q.record();
    const auto value = [&](const QString& name) {
        const int i = rec.indexOf(name);
        return i < 0 ? QVariant() : q.value(i);
    };
    const auto flag = [&](const QString& name) { return Dialect::toBool(value(name)); };
    const auto time = [&](const QString& name) { return Dialect::toTime(value(name)); };

    Schedule s;
    s.ID = value(QStringLiteral("ID")).toInt();
    s.Emp = value(QStringLiteral("Emp")).toInt();
    s.Name = value(QStringLiteral("Name")).toString();
    s.Type = value(QStringLiteral("Type")).toInt();
    s.SMeal = flag(QStringLiteral("SMeal"));
    s.MissES = optInt(value(QStringLiteral("MissES")));
    s.MissEX = optInt(value(QStringLiteral("MissEX")));
    s.MissRE = optInt(value(QStringLiteral("MissRE")));
    s.MissHR = optInt(value(QStringLiteral("MissHR")));
    s.Tol = time(QStringLiteral("Tol")).value_or(0);
    s.MTol = time(QStringLiteral("MTol")).value_or(0);
    for (int i = 0; i < 7; ++i) {
        const QString p = dayPrefix(i);
        ScheduleDay& d = s.days[size_t(i)];
        d.W = flag(p + QStringLiteral("W"));
        d.Hor = flag(p + QStringLiteral("Hor"));
        d.E = time(p + QStringLiteral("E"));
        d.S = time(p + QStringLiteral("S"));
        d.MS = time(p + QStringLiteral("MS"));
        d.ME = time(p + QStringLiteral("ME"));
        d.N = flag(p + QStringLiteral("N"));
        // Without a next-day exit the break is on the same day, whatever older rows say.
        d.NMS = d.N && flag(p + QStringLiteral("NMS"));
        d.NME = d.N && flag(p + QStringLiteral("NME"));
        d.MealHor = flag(p + QStringLiteral("MealHor"));
        d.Opc = flag(p + QStringLiteral("Opc"));
        d.RB = time(p + QStringLiteral("RB"));
        d.RE = time(p + QStringLiteral("RE"));
        d.RN = flag(p + QStringLiteral("RN"));
    }
    s.HoFrom = Dialect::toDate(value(QStringLiteral("HoFrom")));
    s.HoTo = Dialect::toDate(value(QStringLiteral("HoTo")));
    s.ExtraMeal = flag(QStringLiteral("ExtraMeal"));
    s.ExtraAnt = flag(QStringLiteral("ExtraAnt"));
    s.ExtraDesp = flag(QStringLiteral("ExtraDesp"));
    s.ExtraFest = flag(QStringLiteral("ExtraFest"));
    s.ExtraMin = time(QStringLiteral("ExtraMin"));
    s.ExtraMax = time(QStringLiteral("ExtraMax"));
    return s;
}

bool CatalogReader::loadSchedules(QSqlDatabase& db, QHash<int, Schedule>& out, QString& error)
{
    out.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM Horario"))) {
        error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        Schedule s = scheduleFromRow(q);
        out.insert(s.ID, std::move(s));
    }
    if (q.lastError().isValid()) {
        error = q.lastError().text();
        return false;
    }
    return true;
}

bool CatalogReader::loadHolidays(QSqlDatabase& db, int division, HolidayCalendar& out, QString& error)
{
    out.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT InhDay, InhMonth, Obliga FROM Inhabil WHERE Emp = ?"))) {
        error = q.lastError().text();
        return false;
    }
    q.addBindValue(division);
    if (!q.exec()) {
        error = q.lastError().text();
        return false;
    }
    while (q.next())
        out.add(q.value(0).toInt(), q.value(1).toInt(), Dialect::toBool(q.value(2)));
    return true;
}

} // namespace marcora::analysis
