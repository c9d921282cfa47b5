/*
 * Checks that ClockRecognizer identifies clock export files from their first lines, their file
 * names and the import settings, and that the file writers produce files it reads back as the
 * intended clock. Each data-driven case writes its bytes into a per-test temporary folder. It then
 * runs recognize, or recognizeFirstLine, with settings built by settingsFor. It compares the
 * recognised flag, caption, clock name, required line length, warning and message, or the field
 * positions of the layout. The expected texts are the exact user-facing strings, so any change of
 * wording in the recognizer must be made here as well.
 */
#include "import/clockfilewriter.h"
#include "import/clockrecognizer.h"
#include "import/stationfilewriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace marcora;
using namespace marcora::import;

namespace {

// Expected when a file has an accepted header or first line but no event lines after it; the
// station and mode 1 rows share it.
const QString kNoEvents =
    QStringLiteral("Error: El archivo seleccionado no tiene aún eventos de tarjeta que importar.");
// Expected for a 21-character line in a file whose name starts with A; it names the file the other
// 21-character clock would use.
const QString kWarn8606 =
    QStringLiteral("Si este archivo fué obtenido del reloj 8606 Timepoint, por favor cambie el "
                   "nombre de este archivo a: Moviment.txt e intente leerlo de nuevo");
// Expected for a 21-character line in a file whose name starts with M; it names the file the other
// 21-character clock would use.
const QString kWarn8506 =
    QStringLiteral("Si este archivo fué obtenido del reloj 8506, por favor cambie el nombre de "
                   "este archivo a: Arqmovim.txt e intente leerlo de nuevo");

// Modes 0 and 1 turn automatic detection on, and only mode 1 sets ImportAutoType to 1. Mode 2
// turns detection off and supplies fixed positions. With those positions the two-character
// function field starting at 20 ends at column 21, which the fixed rows rely on.
core::Settings settingsFor(int mode)
{
    core::Settings s;
    s.ImportAuto = mode != 2;
    s.ImportAutoType = mode == 1 ? 1 : 0;
    if (mode == 2) {
        // card 1-6, day 7, month 9, year 11 (4), hour 15, minutes 17, function 20 (2)
        s.ImportIDPos = 1;
        s.ImportIDLen = 6;
        s.ImportDayPos = 7;
        s.ImportMonthPos = 9;
        s.ImportYearPos = 11;
        s.ImportYearLen = 4;
        s.ImportHourPos = 15;
        s.ImportMinPos = 17;
        s.ImportFuncPos = 20;
        s.ImportFuncLen = 2;
    }
    return s;
}

// Uses a fixed timestamp, so every call yields the same bytes and stationGuideExample can compare
// them literally.
QByteArray station(const QString& name)
{
    return StationFileWriter::headerLine(name, QDateTime(QDate(2026, 1, 15), QTime(6, 0)));
}

} // namespace

class TstClockRecognition : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Truncate matters because many rows reuse names such as x.txt. A write failure aborts the
    // whole test run through qFatal instead of failing one row.
    QString write(const QString& name, const QByteArray& data)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write fixture");
        f.write(data);
        return path;
    }

private slots:
    void recognition_data()
    {
        QTest::addColumn<int>("mode"); // 0 DIMEP/station, 1 Topdata, 2 fixed positions
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("recognised");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<int>("requiredLength"); // -1: not checked
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("message");

        const QString reloj = QStringLiteral("Reloj:");
        const QByteArray second = "\r\nsecond line\r\n";
        // line(n) appended to second gives a two-line file whose first line has exactly n
        // characters, the length that automatic detection keys on.
        auto line = [](int n, char c = '1') { return QByteArray(n, c); };

        // The first line has 20 characters with commas at 2 and 8, and the required length equals
        // that length. For the layouts row, where the second comma is at C = 9, the card starts at
        // 3 with length C−3 = 6. Year, month and day then sit at C+1, C+3 and C+5 (10, 12, 14),
        // hour at C+8 = 17 and minute at C+11 = 20, with the function at column 1.
        QTest::newRow("8226 Micropoint") << 0 << "m.txt" << QByteArray("1,12345,260115 08:30\r\n") << true
                                         << reloj << "DIMEP 8226 Micropoint" << 20 << ""
                                         << "";
        // A line that starts like this format but lacks the second comma is rejected, with no
        // message.
        QTest::newRow("8226 without second comma") << 0 << "m.txt" << QByteArray("1,1234567890123,\r\n")
                                                   << false << reloj << "Desconocido" << -1 << ""
                                                   << "";
        QTest::newRow("33 -> 8226-S") << 0 << "x.txt" << line(33) + second << true << reloj
                                      << "DIMEP 8226-S MicroPoint S / MicroPoint S TCP-IP" << 33 << ""
                                      << "";
        // A first line of 33 blanks is accepted just like one of digits.
        QTest::newRow("33 with blanks -> 8226-S")
            << 0 << "x.txt" << QByteArray(33, ' ') + second << true << reloj
            << "DIMEP 8226-S MicroPoint S / MicroPoint S TCP-IP" << 33 << ""
            << "";
        // Two clocks write 21-character lines, and the file name tells them apart. A name starting
        // with A in either case gives one clock, and M gives the other. Each row carries the
        // warning that names the other clock's file.
        QTest::newRow("21 named a -> 8506") << 0 << "Arqmovim.txt" << line(21) + second << true << reloj
                                            << "DIMEP 8506" << 21 << kWarn8606 << "";
        QTest::newRow("21 named A -> 8506")
            << 0 << "ARQ.TXT" << line(21) + second << true << reloj << "DIMEP 8506" << 21 << kWarn8606 << "";
        QTest::newRow("21 named M -> 8606") << 0 << "Moviment.txt" << line(21) + second << true << reloj
                                            << "DIMEP 8606 Timepoint" << 21 << kWarn8506 << "";
        QTest::newRow("31 -> XP IP") << 0 << "x.txt" << line(31) + second << true << reloj
                                     << "DIMEP Micropoint XP IP" << 31 << ""
                                     << "";
        // These lengths give the same clock as the M-named 21-character row, even though the file
        // name starts with a.
        for (int n : {16, 20, 22, 26})
            QTest::addRow("%d -> 8606", n)
                << 0 << "a.txt" << line(n) + second << true << reloj << "DIMEP 8606 Timepoint" << n << ""
                << "";
        // Lengths next to the accepted ones, and one far above them, are rejected with an empty
        // message; the required length is not checked.
        for (int n : {15, 27, 28, 29, 30, 32, 34, 60})
            QTest::addRow("%d -> unknown", n)
                << 0 << "x.txt" << line(n) + second << false << reloj << "Desconocido" << -1 << ""
                << "";

        // A station file is a header line followed by punch lines. The required length of 31 is
        // the length of a punch line.
        const QByteArray header = station(QStringLiteral("Porteria Norte"));
        const QByteArray punch =
            StationFileWriter::punchLine({42, QDate(2026, 1, 15), 8 * 3600 + 30 * 60, 0});
        QTest::newRow("station") << 0 << "x.txt" << header + "\r\n" + punch + "\r\n"
                                 << true << "Estación:"
                                 << "Porteria Norte" << 31 << ""
                                 << "";
        // The station name is decoded as UTF-8, the header ends with a bare LF and the punch line
        // has no line end at all.
        QTest::newRow("station UTF-8 name")
            << 0 << "x.txt" << station(QString::fromUtf8("Estación Sur")) + "\n" + punch << true
            << "Estación:" << QString::fromUtf8("Estación Sur") << 31 << ""
            << "";
        // Only the last byte of the header, which lies in the station name, is changed. The file
        // is then treated as altered: the caption shows the changed name with a suffix, and the
        // message refuses the import.
        QByteArray altered = header;
        altered[altered.size() - 1] = 'X';
        QTest::newRow("station altered")
            << 0 << "x.txt" << altered + "\r\n" + punch << false << "Estación:"
            << "Porteria NortX (Alterado)" << -1 << ""
            << "Error: El archivo seleccionado pertenece a Fichora, sin embargo ha sido "
               "alterado.\r\nPor razones de seguridad no se importará el archivo.";
        // A valid header followed only by blank lines is recognised as a station but refused for
        // having no events.
        QTest::newRow("station header only") << 0 << "x.txt" << header + "\r\n\r\n"
                                             << false << "Estación:"
                                             << "Porteria Norte" << -1 << "" << kNoEvents;

        // Four blanks separate the five fields of this mode 1 line. The rows below with three or
        // five blanks are refused as not belonging to this format.
        const QByteArray td = "1 15/01/26 08:30 00042 0";
        QTest::newRow("topdata") << 1 << "t.txt" << td + "\r\n" + td << true << reloj << "Topdata T1000" << 20
                                 << ""
                                 << "";
        // A single valid line is refused for having no events, so a good mode 1 file needs at
        // least two lines.
        QTest::newRow("topdata one line") << 1 << "t.txt" << td + "\r\n"
                                          << false << reloj << "Topdata T1000" << -1 << "" << kNoEvents;
        QTest::newRow("topdata three blanks") << 1 << "t.txt" << QByteArray("1 15/01/26 08:30 000420\n") + td
                                              << false << reloj << "Topdata T1000 (Desconocido)" << -1 << ""
                                              << "Error: El archivo seleccionado no corresponde a un reloj "
                                                 "Topdata.\r\nNo es posible importar el archivo.";
        QTest::newRow("topdata five blanks")
            << 1 << "t.txt" << QByteArray("1 15/01/26 08:30 01 00042 0\n") + td << false << reloj
            << "Topdata T1000 (Desconocido)" << -1 << ""
            << "Error: El archivo seleccionado no corresponde a un reloj "
               "Topdata.\r\nNo es posible importar el archivo.";
        // This 19-character line gets the generic identification error, not the format error that
        // the rows with the wrong blank count get.
        QTest::newRow("topdata 19 chars")
            << 1 << "t.txt" << QByteArray("1 5/1/26 8:30 4 0 x\n") + td << false << reloj
            << "Topdata T1000 (Desconocido)" << -1 << ""
            << "Error: No es posible identificar el archivo seleccionado.\r\nNo es "
               "posible importar el archivo.";

        // With the mode 2 positions the last function character sits at column 21, so this
        // 21-character line is accepted with a required length of 21.
        QTest::newRow("fixed") << 2 << "f.txt" << QByteArray("000042150120260830 07\n") << true << reloj
                               << "Reloj con parámetros asignados por el usuario" << 21 << ""
                               << "";
        // One character shorter, the function field no longer fits, and the line is refused.
        QTest::newRow("fixed too short")
            << 2 << "f.txt" << QByteArray("000042150120260830 0\n") << false << reloj
            << "Reloj con parámetros asignados por el usuario" << -1 << ""
            << "Error: El archivo seleccionado no cumple con las características para "
               "ser importado.";

        const QString empty =
            QStringLiteral("Error: El archivo seleccionado está vacío, no hay nada que importar.");
        // Each mode gets the same three degenerate inputs. No bytes and only line ends both count
        // as empty. A million-character first line is refused even though the second line alone
        // has an accepted length.
        for (int mode : {0, 1, 2}) {
            QTest::addRow("empty file %d", mode)
                << mode << "e.txt" << QByteArray() << false << reloj << "Desconocido" << -1 << "" << empty;
            QTest::addRow("only line ends %d", mode) << mode << "e.txt" << QByteArray("\r\n\n") << false
                                                     << reloj << "Desconocido" << -1 << "" << empty;
            QTest::addRow("million-character line %d", mode)
                << mode << "big.txt" << QByteArray(1'000'000, '7') + "\r\n" + line(33) << false << reloj
                << "Desconocido" << -1 << ""
                << "Error: El archivo seleccionado no cumple con las características para ser importado.";
        }
        // 5000 bytes built from a fixed formula, saved under a .dat name; the row expects
        // rejection with an empty message.
        QByteArray binary;
        for (int i = 0; i < 5000; ++i)
            binary += char((i * 7919) % 256);
        QTest::newRow("binary") << 0 << "bin.dat" << binary << false << reloj << "Desconocido" << -1 << ""
                                << "";
    }

    // QTEST compares each result field with the data column of the given name. RequiredLength is
    // skipped when the row holds -1. Removing the file lets the next row that reuses the name
    // start clean.
    void recognition()
    {
        QFETCH(int, mode);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        const QString path = write(fileName, content);
        const ClockRecognition r = ClockRecognizer::recognize(path, settingsFor(mode));
        QTEST(r.recognised, "recognised");
        QTEST(r.caption, "caption");
        QTEST(r.clockName, "clock");
        QFETCH(int, requiredLength);
        if (requiredLength >= 0)
            QCOMPARE(r.RequiredLength, requiredLength);
        QTEST(r.warning, "warning");
        QTEST(r.message, "message");
        QFile::remove(path);
    }

    // The layout each format's first line yields, field by field.
    void layouts_data()
    {
        QTest::addColumn<QByteArray>("firstLine");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QList<int>>("layout"); // IDPos IDLen Day Month Year YearLen Hour Min FuncPos FuncLen

        // Station punch line: a six-character prefix and a blank fill columns 1 to 7. Then come
        // the card at 8 to 17, day 18, month 20, four-digit year 22 to 25, hour 26, minute 28 and
        // a two-digit function at 30 to 31, 31 characters in all.
        QTest::newRow("station") << station(QStringLiteral("E1")) << "s.txt"
                                 << QList<int>{8, 10, 18, 20, 22, 4, 26, 28, 30, 2};
        // comma at 2 and at C = 9
        QTest::newRow("8226") << QByteArray("1,123456,260115 08:30") << "m.txt"
                              << QList<int>{3, 6, 14, 12, 10, 2, 17, 20, 1, 1};
        // 33 characters: a 15-character card from 1, then day, month and two-digit year at 16, 18
        // and 20, hour 22, minute 24 and a two-digit function at 27.
        QTest::newRow("8226-S") << QByteArray(33, '1') << "m.txt"
                                << QList<int>{1, 15, 16, 18, 20, 2, 22, 24, 27, 2};
        // 21 characters in a file named a: a 7-character card, day 8, month 10, two-digit year 12,
        // hour 14, minute 16 and a one-character function at 19.
        QTest::newRow("8506") << QByteArray(21, '1') << "a.txt"
                              << QList<int>{1, 7, 8, 10, 12, 2, 14, 16, 19, 1};
        // 31 characters: like the 33-character layout up to the month, but with a four-digit year
        // at 20, so hour and minute move to 24 and 26 and the function to 28.
        QTest::newRow("XP IP") << QByteArray(31, '1') << "m.txt"
                               << QList<int>{1, 15, 16, 18, 20, 4, 24, 26, 28, 1};
        // The card length is the line length minus 11: 17 gives 6 and 26 gives 15. Every later
        // field shifts with it, and both function values are 0 for these lines.
        QTest::newRow("8606 N=6") << QByteArray(17, '1') << "m.txt"
                                  << QList<int>{1, 6, 7, 9, 11, 2, 13, 15, 0, 0};
        QTest::newRow("8606 N=15") << QByteArray(26, '1') << "m.txt"
                                   << QList<int>{1, 15, 16, 18, 20, 2, 22, 24, 0, 0};
    }
    void layouts()
    {
        QFETCH(QByteArray, firstLine);
        QFETCH(QString, fileName);
        QFETCH(QList<int>, layout);
        // The line is fed in directly, with its own size as the length argument, so no file is
        // read. Mode 0 settings are used for every row.
        const ClockRecognition r =
            ClockRecognizer::recognizeFirstLine(firstLine, firstLine.size(), true, fileName, settingsFor(0));
        QVERIFY(r.recognised);
        const ClockLayout& l = r.layout;
        QCOMPARE((QList<int>{l.IDPos, l.IDLen, l.DayPos, l.MonthPos, l.YearPos, l.YearLen, l.HourPos,
                             l.MinPos, l.FuncPos, l.FuncLen}),
                 layout);
    }

    // A file that cannot be opened is reported as held by another program; a name that is not
    // there says so instead of blaming another program.
    void unopenableFiles()
    {
        // A folder named like a text file exists but cannot be opened as a file. The result
        // therefore uses the held-by-another-program wording, and the message embeds the full
        // path.
        const QString held = m_dir.filePath(QStringLiteral("carpeta.txt"));
        QVERIFY(QDir().mkpath(held)); // a folder cannot be opened as a file
        ClockRecognition r = ClockRecognizer::recognize(held, settingsFor(0));
        QVERIFY(!r.recognised);
        QCOMPARE(r.clockName, QStringLiteral("Desconocido. (El archivo está bloqueado por otro programa)"));
        QCOMPARE(r.message,
                 QStringLiteral("Error: El archivo: ") + held +
                     QStringLiteral(" está bloqueado por otro programa.\r\n\r\n(Si está siendo bloqueado "
                                    "por Fichora, termine el programa o abra las opciones de "
                                    "configuración, deje la ventana abierta e intente importar de "
                                    "nuevo)"));

        // A path that was never created gets the does-not-exist wording instead.
        const QString missing = m_dir.filePath(QStringLiteral("missing.txt"));
        r = ClockRecognizer::recognize(missing, settingsFor(0));
        QVERIFY(!r.recognised);
        QCOMPARE(r.clockName, QStringLiteral("Desconocido. (El archivo no existe)"));
        QCOMPARE(r.message, QStringLiteral("Error: El archivo: ") + missing + QStringLiteral(" no existe."));
    }

    // Every writer produces files the recognition reads as the intended clock.
    void writersAreRecognised_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("clock");
        // Each format detected in mode 0 is written and then read back. The row name and the
        // expected clock both come from clockName.
        for (auto f : {ClockFormat::Dimep8226, ClockFormat::Dimep8226S, ClockFormat::Dimep8506,
                       ClockFormat::DimepXpIp, ClockFormat::Dimep8606})
            QTest::addRow("%s", qPrintable(ClockRecognizer::clockName(f)))
                << int(f) << 0 << ClockRecognizer::clockName(f);
        // Uses mode 1, like the recognition rows of this format.
        QTest::newRow("Topdata") << int(ClockFormat::Topdata) << 1 << "Topdata T1000";
        QTest::newRow("Station") << int(ClockFormat::Station) << 0 << "Estación 1";
    }
    void writersAreRecognised()
    {
        QFETCH(int, format);
        QFETCH(int, mode);
        const auto f = ClockFormat(format);
        // The writer's suggested name is used because, for 21-character lines, recognition picks
        // the clock from the file name.
        const QString path = m_dir.filePath(ClockFileWriter::suggestedFileName(f));
        // Two punches, because a mode 1 file with a single line is refused for having no events.
        // Times are seconds after midnight.
        const QList<ClockPunch> punches{{42, QDate(2026, 1, 15), 8 * 3600, 1},
                                        {43, QDate(2026, 1, 15), 9 * 3600, 0}};
        QString error;
        QVERIFY2(ClockFileWriter::writeFile(path, f, punches, &error), qPrintable(error));
        const ClockRecognition r = ClockRecognizer::recognize(path, settingsFor(mode));
        QVERIFY2(r.recognised, qPrintable(r.message));
        QCOMPARE(r.format, f);
        QTEST(r.clockName, "clock");
    }

    // The worked example of the administrator guide.
    void stationGuideExample()
    {
        // 8 * 3600 + 30 * 60 = 30600 seconds is written as hour 08 and minute 30. Card 42 is
        // padded to ten digits and function 0 to two digits, matching the station row of
        // layouts_data.
        QCOMPARE(StationFileWriter::punchLine({42, QDate(2026, 1, 15), 8 * 3600 + 30 * 60, 0}),
                 QByteArray("#4963# 000000004215012026083000"));
        QCOMPARE(station(QStringLiteral("Porteria Norte")),
                 QByteArray("#2843# Fichoradat 202601150600 Porteria Norte"));
    }
};

// Runs without a GUI application, since only files and strings are involved.
QTEST_GUILESS_MAIN(TstClockRecognition)
#include "tst_clockrecognition.moc"
