/*
 * Tests that a clock-file line parser, set up from the recognition of a file's first line, turns
 * each line into a card, a date, a time of day in seconds and a function code, or reports which
 * field failed. Each case first runs ClockRecognizer on a sample first line, or on explicit
 * position settings, to get a layout. It then builds a ClockLineParser from that layout with a
 * given current year and parses one line. The two-digit year rule is checked directly through
 * fullYear. A round trip confirms that lines written by ClockFileWriter for every format and card
 * width parse back to the same punch.
 */
#include "import/clockfilewriter.h"
#include "import/clocklineparser.h"
#include "import/clockrecognizer.h"
#include "import/stationfilewriter.h"

#include <QTest>

using namespace marcora;
using namespace marcora::import;

using R = ClockLineParser::Result;
// Registers Result with the meta-type system so it can serve as a QTest data column and be
// compared through QTEST.
Q_DECLARE_METATYPE(ClockLineParser::Result)

namespace {

// Recognises a layout from one sample line, passing the line's whole size as its length; autoType
// is the only setting changed from the Settings defaults, and rows using the blank-separated
// layout pass 1.
ClockRecognition recognitionOf(const QByteArray& firstLine, const QString& name = QStringLiteral("m.txt"),
                               int autoType = 0)
{
    core::Settings s;
    s.ImportAutoType = autoType;
    return ClockRecognizer::recognizeFirstLine(firstLine, firstLine.size(), true, name, s);
}

} // namespace

class TstClockLineParser : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a first line, which fixes the layout through recognition, with the line
    // actually parsed; failing rows carry zeros and a null date because the punch is compared only
    // when the result is Ok.
    void lines_data()
    {
        QTest::addColumn<QByteArray>("firstLine"); // decides the layout
        QTest::addColumn<int>("autoType");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("currentYear");
        QTest::addColumn<ClockLineParser::Result>("result");
        QTest::addColumn<qint64>("card");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("time");
        QTest::addColumn<int>("function");

        const QByteArray m8226 = "1,012345,260115 08:30";
        // Time is seconds since midnight: 8 * 3600 + 30 * 60 = 30600 for 08:30.
        QTest::newRow("8226 ok") << m8226 << 0 << m8226 << 2026 << R::Ok << qint64(12345)
                                 << QDate(2026, 1, 15) << 8 * 3600 + 30 * 60 << 1;
        QTest::newRow("8226 function 7") << m8226 << 0 << QByteArray("7,000042,260228 23:59") << 2026 << R::Ok
                                         << qint64(42) << QDate(2026, 2, 28) << 23 * 3600 + 59 * 60 << 7;
        // A card of zero is refused with Card, just like a non-numeric or negative card below.
        QTest::newRow("8226 card 0") << m8226 << 0 << QByteArray("1,000000,260115 08:30") << 2026 << R::Card
                                     << qint64(0) << QDate() << 0 << 0;
        QTest::newRow("8226 card not a number") << m8226 << 0 << QByteArray("1,00A042,260115 08:30") << 2026
                                                << R::Card << qint64(0) << QDate() << 0 << 0;
        QTest::newRow("8226 negative card") << m8226 << 0 << QByteArray("1,-00042,260115 08:30") << 2026
                                            << R::Card << qint64(0) << QDate() << 0 << 0;
        // 260231 reads as 31 February 2026, which is not a valid date, so the result is Date.
        QTest::newRow("8226 31 February") << m8226 << 0 << QByteArray("1,000042,260231 08:30") << 2026
                                          << R::Date << qint64(0) << QDate() << 0 << 0;
        QTest::newRow("8226 hour 25") << m8226 << 0 << QByteArray("1,000042,260115 25:30") << 2026 << R::Time
                                      << qint64(0) << QDate() << 0 << 0;
        QTest::newRow("8226 minute 60") << m8226 << 0 << QByteArray("1,000042,260115 08:60") << 2026
                                        << R::Time << qint64(0) << QDate() << 0 << 0;
        // Blank padding inside the time still parses: " 8: 5" gives 8 * 3600 + 5 * 60 = 29100
        // seconds.
        QTest::newRow("8226 blank-padded hour")
            << m8226 << 0 << QByteArray("1,000042,260115  8: 5") << 2026 << R::Ok << qint64(42)
            << QDate(2026, 1, 15) << 8 * 3600 + 5 * 60 << 1;
        QTest::newRow("8226 function not a number") << m8226 << 0 << QByteArray("x,000042,260115 08:30")
                                                    << 2026 << R::Function << qint64(0) << QDate() << 0 << 0;
        // The line is one character shorter than the first line, so it fails as TooShort before
        // any field is read.
        QTest::newRow("8226 short line") << m8226 << 0 << QByteArray("1,000042,260115 08:3") << 2026
                                         << R::TooShort << qint64(0) << QDate() << 0 << 0;
        // The explicit length of 23 keeps the embedded zero byte; the expected result is Card even
        // though the function byte is also invalid, so the card is checked before the function.
        QTest::newRow("8226 binary") << m8226 << 0 << QByteArray("\x01\xff\x00zzzzzzzzzzzzzzzzzzzz", 23)
                                     << 2026 << R::Card << qint64(0) << QDate() << 0 << 0;

        // 8226-S: card 1-15, day 16, month 18, year 20 (2), hour 22, minutes 24, function 27 (2).
        const QByteArray s = "0000000000000421501260830 07  001";
        // Here the first line is also the parsed line: card "000000000000042", then 15, 01, 26,
        // 08, 30 and function "07".
        QTest::newRow("8226-S function 7")
            << s << 0 << s << 2026 << R::Ok << qint64(42) << QDate(2026, 1, 15) << 8 * 3600 + 30 * 60 << 7;
        QTest::newRow("8226-S blank-padded card")
            << s << 0 << QByteArray("             421501260830 07  001") << 2026 << R::Ok << qint64(42)
            << QDate(2026, 1, 15) << 8 * 3600 + 30 * 60 << 7;

        // Two-digit years: after 2024 always 20yy; before, a pivot 25 years ahead of today.
        const QByteArray y99 = "0000000000000421501990830 01  001";
        // In 2030 the year is always 20yy, giving 2099; in 2003 the pivot is 2028, and 99 lies
        // beyond 28, so the year is 1999.
        QTest::newRow("year 99 in 2030")
            << s << 0 << y99 << 2030 << R::Ok << qint64(42) << QDate(2099, 1, 15) << 8 * 3600 + 30 * 60 << 1;
        QTest::newRow("year 99 in 2003")
            << s << 0 << y99 << 2003 << R::Ok << qint64(42) << QDate(1999, 1, 15) << 8 * 3600 + 30 * 60 << 1;

        // 8606: card of N = L - 11 characters, no function.
        const QByteArray t = "00004215012608300";
        // The line has 17 characters, so the card takes 17 - 11 = 6 characters, "000042"; the
        // expected function is 0 because the layout has none.
        QTest::newRow("8606") << t << 0 << t << 2026 << R::Ok << qint64(42) << QDate(2026, 1, 15)
                              << 8 * 3600 + 30 * 60 << 0;

        // XP IP: four-digit year.
        const QByteArray xp = "0000000000000421501202608301001";
        QTest::newRow("XP IP") << xp << 0 << xp << 2026 << R::Ok << qint64(42) << QDate(2026, 1, 15)
                               << 8 * 3600 + 30 * 60 << 1;
        // A year field of 0000 is refused with Date.
        QTest::newRow("XP IP year 0000") << xp << 0 << QByteArray("0000000000000421501000008301001") << 2026
                                         << R::Date << qint64(0) << QDate() << 0 << 0;

        // Topdata: positions from each line's first four blanks.
        const QByteArray td = "1 15/01/26 08:30 00042 0";
        // autoType 1 selects the layout that finds its fields between blanks.
        QTest::newRow("topdata") << td << 1 << td << 2026 << R::Ok << qint64(42) << QDate(2026, 1, 15)
                                 << 8 * 3600 + 30 * 60 << 0;
        // Other separators and a wider card still parse because the positions come from the
        // blanks, giving card 9876543 on 1 February 2026 at 17:05.
        QTest::newRow("topdata other widths")
            << td << 1 << QByteArray("ENTRADA 01-02-26 17.05 9876543 X") << 2026 << R::Ok << qint64(9876543)
            << QDate(2026, 2, 1) << 17 * 3600 + 5 * 60 << 0;
        // With only three blanks no field positions can be found, so the result is NoLayout.
        QTest::newRow("topdata three blanks") << td << 1 << QByteArray("1 15/01/26 08:30 000420000") << 2026
                                              << R::NoLayout << qint64(0) << QDate() << 0 << 0;
        // The line has four blanks but only 18 characters, which is under the 20-character
        // minimum.
        QTest::newRow("topdata under 20") << td << 1 << QByteArray("1 15/01/26 8:3 4 0") << 2026
                                          << R::TooShort << qint64(0) << QDate() << 0 << 0;

        // The header only drives recognition; its timestamp is the current time, so the expected
        // values come solely from the punch line.
        const QByteArray header =
            StationFileWriter::headerLine(QStringLiteral("E1"), QDateTime::currentDateTime());
        const QByteArray punch =
            StationFileWriter::punchLine({42, QDate(2026, 1, 15), 8 * 3600 + 30 * 60, 12});
        QTest::newRow("station punch") << header << 0 << punch << 2026 << R::Ok << qint64(42)
                                       << QDate(2026, 1, 15) << 8 * 3600 + 30 * 60 << 12;
        QByteArray altered = punch;
        // A one-character change yields CheckValue rather than a field error, so a station line
        // carries a check over its content.
        altered[27] = '5';
        QTest::newRow("station altered punch")
            << header << 0 << altered << 2026 << R::CheckValue << qint64(0) << QDate() << 0 << 0;
        // A 16-digit card is still recognised as a layout, which the QVERIFY in lines requires,
        // but parsing refuses it as Card.
        QTest::newRow("8226 card over 15 digits") << QByteArray("1,1234567890123456,260115 08:30") << 0
                                                  << QByteArray("1,1234567890123456,260115 08:30") << 2026
                                                  << R::Card << qint64(0) << QDate() << 0 << 0;
    }

    void lines()
    {
        QFETCH(QByteArray, firstLine);
        QFETCH(int, autoType);
        QFETCH(QByteArray, line);
        QFETCH(int, currentYear);
        const ClockRecognition rec = recognitionOf(firstLine, QStringLiteral("m.txt"), autoType);
        QVERIFY(rec.recognised);
        // The parser is built per row so each row's current year feeds the two-digit year rule.
        const ClockLineParser parser(rec, currentYear);
        ClockPunch p;
        const R result = parser.parse(line, p);
        QTEST(result, "result");
        // On any other result the punch may be partly filled, so its fields are not compared.
        if (result == R::Ok) {
            QTEST(p.card, "card");
            QTEST(p.date, "date");
            QTEST(p.time, "time");
            QTEST(p.function, "function");
        }
    }

    // Fixed positions from the options: card 1-6, day 7, month 9, year 11 (2), hour 13, minutes 16,
    // function 19 (1); the shortest line is 19 characters.
    void fixedPositions()
    {
        // ImportAuto off makes recognition use these 1-based positions; the required length 19 is
        // the function position 19 plus length 1, minus 1.
        core::Settings s;
        s.ImportAuto = false;
        s.ImportIDPos = 1;
        s.ImportIDLen = 6;
        s.ImportDayPos = 7;
        s.ImportMonthPos = 9;
        s.ImportYearPos = 11;
        s.ImportYearLen = 2;
        s.ImportHourPos = 13;
        s.ImportMinPos = 16;
        s.ImportFuncPos = 19;
        s.ImportFuncLen = 1;
        const QByteArray first = "000042150126 8:05 3";
        const ClockRecognition rec =
            ClockRecognizer::recognizeFirstLine(first, first.size(), true, "f.txt", s);
        QVERIFY(rec.recognised);
        QCOMPARE(rec.RequiredLength, 19);
        const ClockLineParser parser(rec, 2026);
        ClockPunch p;
        QCOMPARE(parser.parse(first, p), R::Ok);
        QCOMPARE(p, (ClockPunch{42, QDate(2026, 1, 15), 8 * 3600 + 5 * 60, 3}));
        // Dropping the last character leaves 18, so the line is TooShort.
        QCOMPARE(parser.parse("000042150126 8:05 ", p), R::TooShort);
        // The full length is present but the function character is not a digit.
        QCOMPARE(parser.parse("000042150126 8:05 x", p), R::Function);
    }

    void twoDigitYears_data()
    {
        // The year rule: before 2025 two-digit years up to the current year plus 25 fall in 20yy
        // and the rest in 19yy, so in 2024 the value 49 gives 2049 and 50 gives 1950.
        QTest::addColumn<int>("yy");
        QTest::addColumn<int>("currentYear");
        QTest::addColumn<int>("year");
        QTest::newRow("2003: 99") << 99 << 2003 << 1999;
        QTest::newRow("2003: 28") << 28 << 2003 << 2028;
        QTest::newRow("2003: 29") << 29 << 2003 << 1929;
        QTest::newRow("2024: 49") << 49 << 2024 << 2049;
        QTest::newRow("2024: 50") << 50 << 2024 << 1950;
        QTest::newRow("2025: 99") << 99 << 2025 << 2099;
        QTest::newRow("2030: 99") << 99 << 2030 << 2099;
        QTest::newRow("2030: 00") << 0 << 2030 << 2000;
    }
    void twoDigitYears()
    {
        QFETCH(int, yy);
        QFETCH(int, currentYear);
        QTEST(ClockLineParser::fullYear(yy, currentYear), "year");
    }

    // What a writer puts down, the parser reads back unchanged, for every format.
    void writerRoundTrip_data()
    {
        // Seven formats times three card widths gives 21 rows.
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("cardDigits");
        for (auto f :
             {ClockFormat::Station, ClockFormat::Dimep8226, ClockFormat::Dimep8226S, ClockFormat::Dimep8506,
              ClockFormat::DimepXpIp, ClockFormat::Dimep8606, ClockFormat::Topdata})
            for (int digits : {5, 7, 12})
                QTest::addRow("%s/%d", qPrintable(ClockRecognizer::clockName(f)), digits) << int(f) << digits;
    }
    void writerRoundTrip()
    {
        QFETCH(int, format);
        QFETCH(int, cardDigits);
        const auto f = ClockFormat(format);
        // Formats without a function field read back 0, so their punches are written with function
        // 0 to compare equal.
        const bool hasFunction = f != ClockFormat::Dimep8606 && f != ClockFormat::Topdata;
        const bool twoDigitFunction = f == ClockFormat::Station || f == ClockFormat::Dimep8226S;
        QList<ClockPunch> punches;
        // Cards (1 + i * 997) % 99999 + 1 stay within 1 to 99999, so they fit the 5-digit width;
        // for example i = 1 gives 999; times are whole minutes, for example i = 40 gives 1480 %
        // 1440 = 40 minutes, or 2400 seconds.
        for (int i = 0; i < 50; ++i)
            punches.append({qint64(1 + i * 997) % 99999 + 1, QDate(2026, 1, 1).addDays(i * 7),
                            (i * 37 % 1440) * 60, hasFunction ? (twoDigitFunction ? i % 100 : i % 10) : 0});
        // Station files are recognised from their header line, and every other format from its own
        // first punch line.
        const QByteArray first =
            f == ClockFormat::Station
                ? StationFileWriter::headerLine(QStringLiteral("E"), QDateTime::currentDateTime())
                : ClockFileWriter::line(f, punches[0], cardDigits);
        QVERIFY(!first.isEmpty());
        const ClockRecognition rec =
            recognitionOf(first, ClockFileWriter::suggestedFileName(f), f == ClockFormat::Topdata ? 1 : 0);
        QVERIFY2(rec.recognised, qPrintable(rec.message));
        QCOMPARE(rec.format, f);
        const ClockLineParser parser(rec, 2026);
        for (const ClockPunch& want : punches) {
            QString error;
            const QByteArray l = ClockFileWriter::line(f, want, cardDigits, &error);
            QVERIFY2(!l.isEmpty(), qPrintable(error));
            ClockPunch got;
            QCOMPARE(parser.parse(l, got), R::Ok);
            QCOMPARE(got, want);
        }
        // A card too wide for the format is refused by the writer, not truncated.
        QString error;
        // 1e15 has 16 digits, more than any tested width, so the writer must return an empty line
        // and set the error text.
        QVERIFY(
            ClockFileWriter::line(f, {qint64(1e15), QDate(2026, 1, 1), 0, 0}, cardDigits, &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }
};

// Runs the test class without creating a GUI application.
QTEST_GUILESS_MAIN(TstClockLineParser)
#include "tst_clocklineparser.moc"
