/*
 * Checks two conversions of a count of seconds since midnight: TimeRound, which moves a time to
 * the nearest multiple of a step given in minutes, and decimalHundredths, which turns a duration
 * into hundredths of an hour. Each check is a data-driven Qt test: a _data slot fills a table of
 * rows and the slot of the same name fetches each row and compares. everyMinuteToNearest adds a
 * sweep that checks the rounding rule directly instead of against listed values.
 */
#include "analysis/decimalhours.h"
#include "analysis/timeround.h"

#include <QTest>

using namespace marcora::analysis;

namespace {
// Builds a count of seconds since midnight; hms(8, 2, 10) is 28930.
int hms(int h, int m, int s = 0)
{
    return h * 3600 + m * 60 + s;
}
} // namespace

class TstTimeRound : public QObject
{
    Q_OBJECT

private slots:
    // Steps 0 and 25 return the input unchanged, including its seconds. Ties round down: with step
    // 5, 8:02:30 is exactly 150 s into a 300 s slot and goes to 8:00, while 8:02:31 goes up to
    // 8:05.
    void rounding_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");

        QTest::newRow("none keeps seconds") << 0 << hms(8, 2, 10) << hms(8, 2, 10);
        QTest::newRow("unknown step keeps") << 25 << hms(8, 2, 10) << hms(8, 2, 10);
        QTest::newRow("5 down") << 5 << hms(8, 2, 10) << hms(8, 0);
        QTest::newRow("5 seconds carry up") << 5 << hms(8, 2, 40) << hms(8, 5);
        QTest::newRow("5 next hour") << 5 << hms(8, 58) << hms(9, 0);
        QTest::newRow("5 midpoint down") << 5 << hms(8, 2, 30) << hms(8, 0);
        QTest::newRow("5 past midpoint up") << 5 << hms(8, 2, 31) << hms(8, 5);
        QTest::newRow("10 minute 4") << 10 << hms(10, 4) << hms(10, 0);
        QTest::newRow("10 minute 6 up") << 10 << hms(10, 6) << hms(10, 10);
        QTest::newRow("10 minute 9 up") << 10 << hms(10, 9) << hms(10, 10);
        QTest::newRow("10 midpoint down") << 10 << hms(10, 5) << hms(10, 0);
        QTest::newRow("10 just past midpoint") << 10 << hms(10, 5, 1) << hms(10, 10);
        QTest::newRow("10 seconds below midpoint") << 10 << hms(10, 4, 40) << hms(10, 0);
        QTest::newRow("15 minute 7") << 15 << hms(10, 7) << hms(10, 0);
        QTest::newRow("15 minute 8") << 15 << hms(10, 8) << hms(10, 15);
        QTest::newRow("15 quarter midpoint down") << 15 << hms(10, 22, 30) << hms(10, 15);
        QTest::newRow("15 past quarter midpoint") << 15 << hms(10, 22, 31) << hms(10, 30);
        QTest::newRow("15 minute 37") << 15 << hms(10, 37) << hms(10, 30);
        QTest::newRow("15 minute 38") << 15 << hms(10, 38) << hms(10, 45);
        QTest::newRow("15 minute 53") << 15 << hms(10, 53) << hms(11, 0);
        QTest::newRow("20 midpoint down") << 20 << hms(10, 10) << hms(10, 0);
        QTest::newRow("20 minute 11") << 20 << hms(10, 11) << hms(10, 20);
        QTest::newRow("20 minute 51") << 20 << hms(10, 51) << hms(11, 0);
        QTest::newRow("30 minute 14") << 30 << hms(8, 14) << hms(8, 0);
        QTest::newRow("30 minute 16") << 30 << hms(8, 16) << hms(8, 30);
        QTest::newRow("30 minute 50") << 30 << hms(8, 50) << hms(9, 0);
        QTest::newRow("30 midpoint down") << 30 << hms(8, 45) << hms(8, 30);
        QTest::newRow("60 minute 29") << 60 << hms(8, 29) << hms(8, 0);
        QTest::newRow("60 midpoint down") << 60 << hms(8, 30) << hms(8, 0);
        QTest::newRow("60 minute 31") << 60 << hms(8, 31) << hms(9, 0);
        // The result is not wrapped to the next day: rounding 23:40 to the hour gives 86400, not
        // 0.
        QTest::newRow("60 to end of day") << 60 << hms(23, 40) << 86400;
        QTest::newRow("15 to end of day") << 15 << hms(23, 59, 59) << 86400;
    }

    void rounding()
    {
        QFETCH(int, step);
        QFETCH(int, in);
        QFETCH(int, out);
        QCOMPARE(TimeRound(in, step), out);
    }

    // Every minute of an hour goes to its nearest multiple, for every step.
    void everyMinuteToNearest()
    {
        // Goes through every second of the first two hours for each listed step, so every slot
        // boundary and midpoint is met.
        for (int step : {5, 10, 15, 20, 30, 60}) {
            for (int second = 0; second < 3600 * 2; ++second) {
                const int r = TimeRound(second, step);
                // The result must be a whole multiple of the step in seconds, and at most half a
                // step from the input.
                QVERIFY2(r % (step * 60) == 0, qPrintable(QString::number(second)));
                QVERIFY2(std::abs(r - second) * 2 <= step * 60, qPrintable(QString::number(second)));
            }
        }
    }

    // Precision 1 rounds and precision 2 truncates. 7:01 is 7.0166 hours, so 702 rounded and 701
    // truncated.
    void decimalHours_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("hundredths");
        QTest::newRow("7:30") << hms(7, 30) << 1 << 750;
        QTest::newRow("7:01 rounded") << hms(7, 1) << 1 << 702;
        QTest::newRow("7:01 truncated") << hms(7, 1) << 2 << 701;
        QTest::newRow("7:59") << hms(7, 59) << 1 << 798;
        QTest::newRow("7:04 rounded") << hms(7, 4) << 1 << 707;
        QTest::newRow("7:04 truncated") << hms(7, 4) << 2 << 706;
        // Only minutes count: 7:49 is 7.8166 hours, giving 782; 7:49:59 counted to the second
        // would be 7.8331 and give 783.
        QTest::newRow("seconds ignored") << hms(7, 49, 59) << 1 << 782;
    }

    void decimalHours()
    {
        QFETCH(int, seconds);
        QFETCH(int, precision);
        QFETCH(int, hundredths);
        QCOMPARE(decimalHundredths(seconds, precision), hundredths);
    }
};

// The tests need no application object, so the appless main is enough.
QTEST_APPLESS_MAIN(TstTimeRound)
#include "tst_timeround.moc"
