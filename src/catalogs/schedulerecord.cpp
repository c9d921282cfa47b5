#include "schedulerecord.h"

#include "storage/dialect.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace marcora::catalogs {

using storage::Dialect;

namespace {

QVariant flag(const std::optional<bool>& b)
{
    return b ? Dialect::boolean(*b) : QVariant();
}

std::optional<int> optInt(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? std::optional<int>(i) : std::nullopt;
}

std::optional<bool> optBool(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return Dialect::toBool(v);
}

} // namespace

QList<QPair<QString, QVariant>> ScheduleRecord::columnValues() const
{
    QList<QPair<QString, QVariant>> c;
    auto add = [&](const QString& name, const QVariant& v) { c.append({name, v}); };
    add(QStringLiteral("Emp"), Emp);
    add(QStringLiteral("Name"), Name);
    add(QStringLiteral("Type"), Type);
    add(QStringLiteral("SMeal"), flag(SMeal));
    add(QStringLiteral("DetRang"), flag(DetRang));
    add(QStringLiteral("MissES"), Dialect::nullableInt(MissES));
    add(QStringLiteral("MissEX"), Dialect::nullableInt(MissEX));
    add(QStringLiteral("MissRE"), Dialect::nullableInt(MissRE));
    add(QStringLiteral("MissHR"), Dialect::nullableInt(MissHR));
    add(QStringLiteral("Tol"), Dialect::time(Tol));
    add(QStringLiteral("MTol"), Dialect::time(MTol));
    for (int i = 0; i < 7; ++i) {
        const QString p = schedule::dayPrefix(i);
        const ScheduleDayRecord& d = days[size_t(i)];
        add(p + QStringLiteral("W"), flag(d.W));
        add(p + QStringLiteral("Hor"), flag(d.Hor));
        add(p + QStringLiteral("E"), Dialect::time(d.E));
        add(p + QStringLiteral("S"), Dialect::time(d.S));
        add(p + QStringLiteral("MS"), Dialect::time(d.MS));
        add(p + QStringLiteral("ME"), Dialect::time(d.ME));
        add(p + QStringLiteral("N"), flag(d.N));
        add(p + QStringLiteral("NMS"), flag(d.NMS));
        add(p + QStringLiteral("NME"), flag(d.NME));
        add(p + QStringLiteral("MealHor"), flag(d.MealHor));
        add(p + QStringLiteral("Opc"), flag(d.Opc));
        add(p + QStringLiteral("RB"), Dialect::time(d.RB));
        add(p + QStringLiteral("RE"), Dialect::time(d.RE));
        add(p + QStringLiteral("RN"), flag(d.RN));
    }
    add(QStringLiteral("HoFrom"), Dialect::date(HoFrom));
    add(QStringLiteral("HoTo"), Dialect::date(HoTo));
    add(QStringLiteral("ExtraMeal"), flag(ExtraMeal));
    add(QStringLiteral("ExtraAnt"), flag(ExtraAnt));
    add(QStringLiteral("ExtraDesp"), flag(ExtraDesp));
    add(QStringLiteral("ExtraFest"), flag(ExtraFest));
    add(QStringLiteral("ExtraMin"), Dialect::time(ExtraMin));
    add(QStringLiteral("ExtraMax"), Dialect::time(ExtraMax));
    return c;
}

ScheduleRecord ScheduleRecord::fromQuery(const QSqlQuery& q)
{
    const QSqlRecord rec = q.record();
    const auto value = [&](const QString& name) {
        // PostgreSQL folds unquoted names to lower case; look the column up either way.
        int i = rec.indexOf(name);
        if (i < 0)
            i = rec.indexOf(name.toLower());
        return i < 0 ? QVariant() : q.value(i);
    };
    const auto b = [&](const QString& n) { return optBool(value(n)); };
    const auto t = [&](const QString& n) { return Dialect::toTime(value(n)); };
    const auto n = [&](const QString& f) { return optInt(value(f)); };

    ScheduleRecord s;
    s.ID = value(QStringLiteral("ID")).toInt();
    s.Emp = value(QStringLiteral("Emp")).toInt();
    s.Name = value(QStringLiteral("Name")).toString();
    s.Type = value(QStringLiteral("Type")).toInt();
    s.SMeal = b(QStringLiteral("SMeal"));
    s.DetRang = b(QStringLiteral("DetRang"));
    s.MissES = n(QStringLiteral("MissES"));
    s.MissEX = n(QStringLiteral("MissEX"));
    s.MissRE = n(QStringLiteral("MissRE"));
    s.MissHR = n(QStringLiteral("MissHR"));
    s.Tol = t(QStringLiteral("Tol"));
    s.MTol = t(QStringLiteral("MTol"));
    for (int i = 0; i < 7; ++i) {
        const QString p = schedule::dayPrefix(i);
        ScheduleDayRecord& d = s.days[size_t(i)];
        d.W = b(p + QStringLiteral("W"));
        d.Hor = b(p + QStringLiteral("Hor"));
        d.E = t(p + QStringLiteral("E"));
        d.S = t(p + QStringLiteral("S"));
        d.MS = t(p + QStringLiteral("MS"));
        d.ME = t(p + QStringLiteral("ME"));
        d.N = b(p + QStringLiteral("N"));
        d.NMS = b(p + QStringLiteral("NMS"));
        d.NME = b(p + QStringLiteral("NME"));
        d.MealHor = b(p + QStringLiteral("MealHor"));
        d.Opc = b(p + QStringLiteral("Opc"));
        d.RB = t(p + QStringLiteral("RB"));
        d.RE = t(p + QStringLiteral("RE"));
        d.RN = b(p + QStringLiteral("RN"));
    }
    s.HoFrom = Dialect::toDate(value(QStringLiteral("HoFrom")));
    s.HoTo = Dialect::toDate(value(QStringLiteral("HoTo")));
    s.ExtraMeal = b(QStringLiteral("ExtraMeal"));
    s.ExtraAnt = b(QStringLiteral("ExtraAnt"));
    s.ExtraDesp = b(QStringLiteral("ExtraDesp"));
    s.ExtraFest = b(QStringLiteral("ExtraFest"));
    s.ExtraMin = t(QStringLiteral("ExtraMin"));
    s.ExtraMax = t(QStringLiteral("ExtraMax"));
    return s;
}

namespace schedule {

QString kindText(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("Estándar");
    case 2:
        return QStringLiteral("Por Hora");
    case 3:
        return QStringLiteral("Extendido");
    case 4:
        return QStringLiteral("Tiempo Extra");
    default:
        return QString();
    }
}

QString dayPrefix(int index)
{
    static const char* const p[] = {"Lun", "Mar", "Mie", "Jue", "Vie", "Sab", "Dom"};
    return QString::fromLatin1(p[((index % 7) + 7) % 7]);
}

QString dayName(int index)
{
    static const char* const n[] = {"Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado", "Domingo"};
    return QString::fromUtf8(n[((index % 7) + 7) % 7]);
}

bool isBlank(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String(":");
}

QString format12(int seconds)
{
    int s = ((seconds % 86400) + 86400) % 86400;
    const int h = s / 3600;
    const int m = (s / 60) % 60;
    int h12 = h % 12;
    if (h12 == 0)
        h12 = 12;
    return QString::asprintf("%02d:%02d %s", h12, m, h < 12 ? "am" : "pm");
}

QString format24(int seconds)
{
    int s = ((seconds % 86400) + 86400) % 86400;
    return QString::asprintf("%02d:%02d", s / 3600, (s / 60) % 60);
}

} // namespace schedule

} // namespace marcora::catalogs
