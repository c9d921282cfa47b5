/*
 * Qt Test cases for TimeField check which typed keys it keeps on each clock setting, whether the
 * result counts as complete, and how times in seconds are shown and read back.
 */
#include "ui/widgets/timefield.h"

#include <QTest>

using namespace marcora;
using ui::TimeField;

// Keys typed into the one time box: what is not part of a time never gets in.
class TestTimeField : public QObject
{
    Q_OBJECT

private slots:
    void refusesWhatIsNotATime_data()
    {
        // Each row gives the clock setting, the keys typed, the text expected to remain and
        // whether that text is a complete time.
        QTest::addColumn<bool>("hours");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("complete");
        QTest::newRow("12 horas") << false << "08:30 pm"
                                  << "08:30 pm" << true;
        QTest::newRow("mayúsculas") << false << "8:05AM"
                                    << "8:05AM" << true;
        QTest::newRow("24 horas") << false << "17:45"
                                  << "17:45" << true;
        QTest::newRow("letras en medio") << false << "0x8:3o0"
                                         << "08:30" << true;
        QTest::newRow("sólo letras") << false << "ocho"
                                     << "" << false;
        QTest::newRow("a medias") << false << "8:"
                                  << "8:" << false;
        QTest::newRow("marca sin hora") << false << "ampm"
                                        << "" << false;
        QTest::newRow("horas sin marca") << true << "07:30 am"
                                         << "07:30 " << true;
        QTest::newRow("horas con letras") << true << "h1:2m0"
                                          << "1:20" << true;
    }
    // A true hours flag selects Clock::Hours, which drops the am/pm marker; otherwise Clock::Both
    // takes either form.
    void refusesWhatIsNotATime()
    {
        QFETCH(bool, hours);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, complete);
        TimeField f(nullptr, hours ? TimeField::Clock::Hours : TimeField::Clock::Both);
        QTest::keyClicks(&f, typed);
        QCOMPARE(f.text(), shown);
        // An empty box also counts as acceptable input, so "ocho", which leaves nothing, passes
        // while a partial "8:" does not.
        QCOMPARE(f.hasAcceptableInput(), complete || shown.isEmpty());
    }

    // A time put into the box follows the one formatter; switching to hours drops the marker.
    void showsAndSwitches()
    {
        TimeField f;
        // 17 × 3600 + 5 × 60 = 61500 seconds shows as "05:05 pm" and reads back unchanged.
        f.setTime(17 * 3600 + 5 * 60);
        QCOMPARE(f.text(), QStringLiteral("05:05 pm"));
        QCOMPARE(f.time(), std::optional<int>(17 * 3600 + 5 * 60));
        f.setClock(TimeField::Clock::Hours);
        QCOMPARE(f.text(), QStringLiteral("05:05"));
        f.setTime(9 * 3600);
        QCOMPARE(f.text(), QStringLiteral("09:00"));
        // std::nullopt clears the box.
        f.setTime(std::nullopt);
        QVERIFY(f.text().isEmpty());
    }
};

QTEST_MAIN(TestTimeField)
#include "tst_timefield.moc"
