#include "core/domainkinds.h"
#include "core/rightslevel.h"

#include <QTest>

using namespace marcora;
using core::RightsLevel;
using Right = RightsLevel::Right;

class TestDomainKinds : public QObject
{
    Q_OBJECT

private slots:
    void storedNumbers_data();
    void storedNumbers();
    void rightsRule_data();
    void rightsRule();
    void shownLevel();
};

namespace {

// Whether a stored number names a kind, and that it comes back as the same number.
template <core::DomainKind Kind> bool roundTrips(int value)
{
    const std::optional<Kind> k = core::fromInt<Kind>(value);
    return k && core::toInt(*k) == value;
}

bool known(const QString& kind, int value)
{
    if (kind == QLatin1String("permit"))
        return roundTrips<core::PermitKind>(value);
    if (kind == QLatin1String("day"))
        return roundTrips<core::DayType>(value);
    if (kind == QLatin1String("schedule"))
        return roundTrips<core::ScheduleKind>(value);
    if (kind == QLatin1String("punch"))
        return roundTrips<core::PunchPolicy>(value);
    if (kind == QLatin1String("meal"))
        return roundTrips<core::MealPolicy>(value);
    if (kind == QLatin1String("hours"))
        return roundTrips<core::HoursPolicy>(value);
    if (kind == QLatin1String("level"))
        return roundTrips<RightsLevel::Level>(value) && RightsLevel::fromInt(value).has_value();
    return false;
}

} // namespace

// The numbers the database keeps, each end of every list and the numbers just outside it.
void TestDomainKinds::storedNumbers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("known");
    const struct
    {
        const char* kind;
        int first;
        int last;
    } lists[] = {{"permit", 0, 7}, {"day", 0, 3},   {"schedule", 0, 4}, {"punch", 1, 5},
                 {"meal", 1, 3},   {"hours", 1, 3}, {"level", 1, 5}};
    for (const auto& l : lists) {
        QTest::addRow("%s %d", l.kind, l.first - 1) << l.kind << l.first - 1 << false;
        QTest::addRow("%s %d", l.kind, l.first) << l.kind << l.first << true;
        QTest::addRow("%s %d", l.kind, l.last) << l.kind << l.last << true;
        QTest::addRow("%s %d", l.kind, l.last + 1) << l.kind << l.last + 1 << false;
    }
    // The meal policy has no 2: the editor never offered one.
    QTest::newRow("meal 2") << "meal" << 2 << false;
}

void TestDomainKinds::storedNumbers()
{
    QFETCH(QString, kind);
    QFETCH(int, value);
    QFETCH(bool, known);
    QCOMPARE(::known(kind, value), known);
}

// What each stored level may do; 0 is nobody logged in and 6 hand-made data.
void TestDomainKinds::rightsRule_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("allowed"); // view, import, catalogs, events, administer
    QTest::newRow("nobody") << 0 << "V....";
    QTest::newRow("read") << 1 << "V....";
    QTest::newRow("import") << 2 << "VI...";
    QTest::newRow("modify") << 3 << "VIC..";
    QTest::newRow("complete") << 4 << "VICE.";
    QTest::newRow("administrator") << 5 << "VICEA";
    QTest::newRow("hand-made") << 6 << "V....";
    QTest::newRow("negative") << -1 << "V....";
}

void TestDomainKinds::rightsRule()
{
    QFETCH(int, level);
    QFETCH(QString, allowed);
    const Right rights[] = {Right::View, Right::Import, Right::ChangeCatalogs, Right::ChangeEvents,
                            Right::Administer};
    QString got;
    for (int i = 0; i < 5; ++i)
        got += RightsLevel::allows(level, rights[i]) ? allowed[i] : QLatin1Char('.');
    QCOMPARE(got, allowed);
    // The predicates ask the same rule.
    if (const auto l = RightsLevel::fromInt(level)) {
        QCOMPARE(l->mayImport(), allowed[1] != QLatin1Char('.'));
        QCOMPARE(l->mayChangeCatalogs(), allowed[2] != QLatin1Char('.'));
        QCOMPARE(l->mayChangeEvents(), allowed[3] != QLatin1Char('.'));
        QCOMPARE(l->isAdministrator(), allowed[4] != QLatin1Char('.'));
    }
}

// The users' windows show a level outside 1..4 as an administrator, and name the lowest level a
// refused console command needs.
void TestDomainKinds::shownLevel()
{
    QCOMPARE(RightsLevel::shown(2).listText(), QStringLiteral("2: Importación"));
    QCOMPARE(RightsLevel::shown(0).listText(), QStringLiteral("5: Administrador"));
    QCOMPARE(RightsLevel::shown(9).statusSuffix(), QStringLiteral(" (Admin.)"));
    QCOMPARE(RightsLevel::lowestFor(Right::ChangeEvents).listText(), QStringLiteral("4: Completo"));
}

QTEST_GUILESS_MAIN(TestDomainKinds)
#include "tst_domainkinds.moc"
