/*
 * Tests a settings store that reads an INI-format file into a `Settings` record and a
 * `DatabaseAlias`, reports startup problems through a prompter, and writes single values and whole
 * aliases back. Each test builds its own file with `makeFile`, which declares an alias `main`
 * whose path is the `db` folder that `initTestCase` creates, so `initTestCase` must run before any
 * test that reads through that alias. Row texts such as "Key=value;Key=value" are turned into
 * pairs by `pairs`, and `field` renders a read field as text so rows can compare it.
 * `ScriptedPrompter` records every message the store shows, and most tests assert on its `texts()`
 * or `entries` as well as on the return value.
 */
#include "core/settingsstore.h"
#include "support/scriptedprompter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace marcora::core;
using marcora::test::ScriptedPrompter;

namespace {

// "Key=value;Key=value" into pairs; an empty text gives none.
QList<QPair<QString, QString>> pairs(const QString& text)
{
    QList<QPair<QString, QString>> out;
    // `SkipEmptyParts` lets an empty text or a trailing ';' add no pair: "A=1;" yields one pair.
    // Values therefore cannot contain ';', but they may contain commas.
    for (const QString& item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // The split is at the first '=', so a value such as "00:00:30" or one that itself holds
        // '=' stays whole.
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        out.append({item.left(eq), item.mid(eq + 1)});
    }
    return out;
}

// A field of the read settings as text; flags as "1"/"0".
QString field(const Settings& s, const QString& name)
{
    // Flags are rendered as "1"/"0", the same form the rows store, so expected text compares
    // directly against stored text.
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    // The lambdas capture `s` by reference, which holds because the table is used and discarded
    // before `field` returns. The last three entries call derived accessors rather than read
    // stored fields.
    const QHash<QString, std::function<QString()>> fields{
        {"IDDigits", [&] { return QString::number(s.IDDigits); }},
        {"IDFormat", [&] { return flag(s.IDFormat); }},
        {"IDNDigits", [&] { return QString::number(s.IDNDigits); }},
        {"IDNNumeric", [&] { return flag(s.IDNNumeric); }},
        {"IDNFormat", [&] { return flag(s.IDNFormat); }},
        {"OutlookSpeed", [&] { return QString::number(s.OutlookSpeed); }},
        {"Logo", [&] { return flag(s.Logo); }},
        {"RegUser", [&] { return s.RegUser; }},
        {"RegCompany", [&] { return s.RegCompany; }},
        {"NomipaqPath", [&] { return s.NomipaqPath; }},
        {"AnalisisMsg", [&] { return flag(s.AnalisisMsg); }},
        {"AnalisisWrn", [&] { return flag(s.AnalisisWrn); }},
        {"AnalisisErr", [&] { return flag(s.AnalisisErr); }},
        {"AnalisisDet", [&] { return flag(s.AnalisisDet); }},
        {"AnalisisContinue", [&] { return flag(s.AnalisisContinue); }},
        {"Rounding", [&] { return QString::number(s.Rounding); }},
        {"Proxim", [&] { return QString::number(s.Proxim); }},
        {"Print12Hour", [&] { return flag(s.Print12Hour); }},
        {"PrintDecimalHour", [&] { return flag(s.PrintDecimalHour); }},
        {"PrintDecimalHourPrecision", [&] { return QString::number(s.PrintDecimalHourPrecision); }},
        {"FitDecimalTimes", [&] { return flag(s.FitDecimalTimes); }},
        {"ImportAuto", [&] { return flag(s.ImportAuto); }},
        {"ImportIDPos", [&] { return QString::number(s.ImportIDPos); }},
        {"ImportIDLen", [&] { return QString::number(s.ImportIDLen); }},
        {"ImportDayPos", [&] { return QString::number(s.ImportDayPos); }},
        {"ImportMinPos", [&] { return QString::number(s.ImportMinPos); }},
        {"ImportFuncPos", [&] { return QString::number(s.ImportFuncPos); }},
        {"ImportFuncLen", [&] { return QString::number(s.ImportFuncLen); }},
        {"ImportAutoType", [&] { return QString::number(s.ImportAutoType); }},
        {"ExigirUsuario", [&] { return flag(s.ExigirUsuario); }},
        {"idNumberFormat", [&] { return s.idNumberFormat(); }},
        {"idnNumberFormat", [&] { return s.idnNumberFormat(); }},
        {"topdataClocks", [&] { return flag(s.topdataClocks()); }},
    };
    const auto it = fields.find(name);
    // An unknown name gives marker text instead of an empty string, so a misspelled field in a row
    // fails the comparison and shows the name.
    return it == fields.end() ? QStringLiteral("<unknown field %1>").arg(name) : it.value()();
}

// A complete fixed-column import layout with automatic detection off. Rows append the function
// position and length. Only some of these keys are in the `field` table, so the others are checked
// only through the resulting `ImportAuto`.
const char* kFixedPositions = "ImportAuto=0;ImportIDPos=1;ImportIDLen=5;ImportDayPos=7;ImportMonthPos=9;"
                              "ImportYearPos=11;ImportYearLen=2;ImportHourPos=13;ImportMinPos=15;";

} // namespace

// Every file lives under one temporary directory. A counter gives each file its own subfolder, so
// no test reads a file that another test wrote.
class SettingsStoreTest : public QObject
{
    Q_OBJECT

private:
    // Removed with everything in it when the test object is destroyed.
    QTemporaryDir m_dir;
    int m_files = 0;

    // A settings file with a working alias "main" whose folder exists, plus `values`.
    QString makeFile(const QList<QPair<QString, QString>>& values, bool withAlias = true)
    {
        // Pre-increment makes the first file `s1/Marcora.conf`, the next `s2/...`, and so on.
        const QString path = m_dir.filePath(QStringLiteral("s%1/Marcora.conf").arg(++m_files));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSettings ini(path, QSettings::IniFormat);
        // The three keys form a minimal valid alias: `DBAlias` names it, and the `Aliases/main`
        // group gives a driver and a folder that exists.
        if (withAlias) {
            ini.setValue(QStringLiteral("DBAlias"), QStringLiteral("main"));
            ini.setValue(QStringLiteral("Aliases/main/Driver"), QStringLiteral("QSQLITE"));
            ini.setValue(QStringLiteral("Aliases/main/Path"), dbFolder());
        }
        // Row values are written after the alias, so a row can override `DBAlias` or the alias
        // path, as `startupFailures` does.
        for (const auto& [k, v] : values)
            ini.setValue(k, v);
        // Flushed to disk before the store under test opens the same path.
        ini.sync();
        return path;
    }
    QString dbFolder() const { return m_dir.filePath(QStringLiteral("db")); }

private slots:
    void initTestCase();
    void readingRules_data();
    void readingRules();
    void handEditedFile();
    void tablePassword();
    void startupFailures_data();
    void startupFailures();
    void missingFileIsQuiet();
    void writesApplicationValues();
    void splitExecutablePath_data();
    void splitExecutablePath();
    void locatePrecedence();
    void keyExists();
    void writeSetting();
    void savedFileKeepsGroupAndBits();
    void malformedFileIsNeverOverwritten();
    void aliasRoundTrip();
    void latin1File();
    void unchangedValuesAreNotWritten();
};

// Runs once before the tests; the alias folder must exist, because a missing one is a startup
// failure.
void SettingsStoreTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(dbFolder()));
}

// Each row stores some values, reads the file, and checks only the fields listed in `expected`.
// Out-of-range or unreadable values fall back to their defaults rather than failing the read.
void SettingsStoreTest::readingRules_data()
{
    QTest::addColumn<QString>("stored");   // values written before reading
    QTest::addColumn<QString>("expected"); // fields after reading

    // An empty `stored` gives no pairs, so this row fixes the default of every listed field.
    QTest::newRow("defaults")
        << ""
        << "IDDigits=5;IDFormat=1;IDNDigits=5;IDNNumeric=1;IDNFormat=1;OutlookSpeed=1;"
           "Logo=1;AnalisisMsg=0;AnalisisWrn=1;AnalisisErr=1;AnalisisDet=1;"
           "AnalisisContinue=1;Rounding=0;Proxim=60;Print12Hour=1;PrintDecimalHour=0;"
           "PrintDecimalHourPrecision=1;FitDecimalTimes=0;ImportAuto=1;ImportAutoType=0;"
           "idNumberFormat=00000;idnNumberFormat=00000;ExigirUsuario=0";
    // Only an explicit 1 asks the console for its user; anything else keeps the old behaviour.
    QTest::newRow("ExigirUsuario 1") << "ExigirUsuario=1"
                                     << "ExigirUsuario=1";
    // "si" is not the literal 1, so the field stays 0.
    QTest::newRow("ExigirUsuario text") << "ExigirUsuario=si"
                                        << "ExigirUsuario=0";
    // Card digits are accepted from 3 through 15. For example, 2, 16 and "abc" all fall back to 5.
    QTest::newRow("IDDigits 2") << "IDDigits=2"
                                << "IDDigits=5";
    QTest::newRow("IDDigits 16") << "IDDigits=16"
                                 << "IDDigits=5";
    QTest::newRow("IDDigits 15") << "IDDigits=15"
                                 << "IDDigits=15";
    QTest::newRow("IDDigits 3") << "IDDigits=3"
                                << "IDDigits=3";
    QTest::newRow("IDDigits text") << "IDDigits=abc"
                                   << "IDDigits=5";
    // Payroll digits accept 30 but reject 3 and 31, falling back to 5.
    QTest::newRow("IDNDigits 3") << "IDNDigits=3"
                                 << "IDNDigits=5";
    QTest::newRow("IDNDigits 30") << "IDNDigits=30"
                                  << "IDNDigits=30";
    QTest::newRow("IDNDigits 31") << "IDNDigits=31"
                                  << "IDNDigits=5";
    // The derived format is one '0' per digit, so 6 gives "000000". With the format flag off it is
    // a single "0".
    QTest::newRow("card format") << "IDDigits=6"
                                 << "idNumberFormat=000000";
    QTest::newRow("card format off") << "IDFormat=0"
                                     << "IDFormat=0;idNumberFormat=0";
    // A flag that defaults on is turned off only by the literal 0, so "no" leaves `IDFormat` at 1.
    QTest::newRow("flag off only for 0") << "IDFormat=no;Logo=0"
                                         << "IDFormat=1;Logo=0";
    QTest::newRow("payroll format off") << "IDNFormat=0"
                                        << "IDNFormat=0;idnNumberFormat=0";
    QTest::newRow("payroll digits") << "IDNDigits=7"
                                    << "idnNumberFormat=0000000";
    // An alphanumeric payroll number forces the format to "0" even with `IDNFormat=1`.
    QTest::newRow("alphanumeric payroll ignores format") << "IDNNumeric=0;IDNFormat=1"
                                                         << "IDNNumeric=0;idnNumberFormat=0";
    QTest::newRow("OutlookSpeed 5") << "OutlookSpeed=5"
                                    << "OutlookSpeed=5";
    QTest::newRow("OutlookSpeed 10") << "OutlookSpeed=10"
                                     << "OutlookSpeed=10";
    // 5 and 10 are kept, but 3 falls back to 1.
    QTest::newRow("OutlookSpeed 3") << "OutlookSpeed=3"
                                    << "OutlookSpeed=1";
    QTest::newRow("texts") << "RegUser=Ana Ruiz;RegCompany=Acme, S.A.;NomipaqPath=/srv/nomi"
                           << "RegUser=Ana Ruiz;RegCompany=Acme, S.A.;NomipaqPath=/srv/nomi";
    // A flag that defaults off turns on only for the literal 1, so "yes" and "true" read as 0.
    QTest::newRow("flag on only for 1") << "AnalisisMsg=yes;PrintDecimalHour=1;FitDecimalTimes=true"
                                        << "AnalisisMsg=0;PrintDecimalHour=1;FitDecimalTimes=0";
    // If message, warning and error reporting are all 0, detail is forced to 0 even when stored as
    // 1.
    QTest::newRow("detail forced off") << "AnalisisMsg=0;AnalisisWrn=0;AnalisisErr=0;AnalisisDet=1"
                                       << "AnalisisDet=0";
    // With detail off, messages and warnings are cleared and errors keep their stored value.
    QTest::newRow("detail off silences msg and wrn")
        << "AnalisisDet=0;AnalisisMsg=1;AnalisisWrn=1;AnalisisErr=1"
        << "AnalisisDet=0;AnalisisMsg=0;AnalisisWrn=0;AnalisisErr=1";
    QTest::newRow("detail on keeps kinds") << "AnalisisMsg=1;AnalisisWrn=1;AnalisisErr=0"
                                           << "AnalisisDet=1;AnalisisMsg=1;AnalisisWrn=1;AnalisisErr=0";
    QTest::newRow("continue off") << "AnalisisContinue=0"
                                  << "AnalisisContinue=0";
    // 15 and 60 are kept, but 25 falls back to 0.
    QTest::newRow("Rounding 25") << "Rounding=25"
                                 << "Rounding=0";
    QTest::newRow("Rounding 15") << "Rounding=15"
                                 << "Rounding=15";
    QTest::newRow("Rounding 60") << "Rounding=60"
                                 << "Rounding=60";
    // `Proxim` is read as a time and kept in seconds: "00:00:30" gives 30, "00:02" reads as
    // hours:minutes and gives 120, and text that is not a time gives the default 60.
    QTest::newRow("Proxim 30 s") << "Proxim=00:00:30"
                                 << "Proxim=30";
    QTest::newRow("Proxim hh:mm") << "Proxim=00:02"
                                  << "Proxim=120";
    QTest::newRow("Proxim not a time") << "Proxim=abc"
                                       << "Proxim=60";
    QTest::newRow("12-hour off") << "Print12Hour=0"
                                 << "Print12Hour=0";
    // Precision 2 through 4 is kept, while 0 and 5 fall back to 1.
    QTest::newRow("precision 2") << "PrintDecimalHourPrecision=2"
                                 << "PrintDecimalHourPrecision=2";
    QTest::newRow("precision 3") << "PrintDecimalHourPrecision=3"
                                 << "PrintDecimalHourPrecision=3";
    QTest::newRow("precision 4") << "PrintDecimalHourPrecision=4"
                                 << "PrintDecimalHourPrecision=4";
    QTest::newRow("precision 0") << "PrintDecimalHourPrecision=0"
                                 << "PrintDecimalHourPrecision=1";
    QTest::newRow("precision 5") << "PrintDecimalHourPrecision=5"
                                 << "PrintDecimalHourPrecision=1";
    // Type 1 also turns on the derived `topdataClocks`, and 2 falls back to 0.
    QTest::newRow("Topdata") << "ImportAutoType=1"
                             << "ImportAutoType=1;topdataClocks=1";
    QTest::newRow("auto type 2") << "ImportAutoType=2"
                                 << "ImportAutoType=0";
    // With every position valid and a function length of 2, the fixed layout is kept and automatic
    // import stays off.
    QTest::newRow("fixed positions") << QString::fromLatin1(kFixedPositions) +
                                            "ImportFuncPos=17;ImportFuncLen=2"
                                     << "ImportAuto=0;ImportIDPos=1;ImportIDLen=5;ImportDayPos=7;"
                                        "ImportMinPos=15;ImportFuncPos=17;ImportFuncLen=2";
    // A function position and length of both 0 is also accepted.
    QTest::newRow("fixed without functions")
        << QString::fromLatin1(kFixedPositions) + "ImportFuncPos=0;ImportFuncLen=0"
        << "ImportAuto=0;ImportFuncLen=0";
    // A function length of 3 rejects the whole layout and turns automatic import back on.
    QTest::newRow("function length 3")
        << QString::fromLatin1(kFixedPositions) + "ImportFuncPos=17;ImportFuncLen=3"
        << "ImportAuto=1";
    // Any position of 0 also returns to automatic import.
    QTest::newRow("a position 0") << QString::fromLatin1(kFixedPositions) +
                                         "ImportDayPos=0;ImportFuncPos=0;ImportFuncLen=0"
                                  << "ImportAuto=1";
    // A position that is not a number returns to automatic import and also resets the clock type
    // from 1 to 0.
    QTest::newRow("a position not a number")
        << QString::fromLatin1(kFixedPositions) +
               "ImportHourPos=x;ImportFuncPos=0;ImportFuncLen=0;ImportAutoType=1"
        << "ImportAuto=1;ImportAutoType=0";
    // When import is automatic, the positions are not validated: "x" reads as 0, nothing is
    // rejected, and the clock type is kept.
    QTest::newRow("positions ignored when automatic") << "ImportAuto=1;ImportIDPos=x;ImportAutoType=1"
                                                      << "ImportAuto=1;ImportIDPos=0;ImportAutoType=1";
}

void SettingsStoreTest::readingRules()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    SettingsStore store(makeFile(pairs(stored)));
    Settings s;
    DatabaseAlias alias;
    ScriptedPrompter prompter;
    // The read must succeed and show no message at all, so any warning about a row's values fails
    // the test.
    QVERIFY(store.readSettings(s, alias, prompter, false));
    QCOMPARE(prompter.texts(), QStringList());
    for (const auto& [name, value] : pairs(expected))
        QCOMPARE(field(s, name), value);
}

// The file is written by hand rather than through `QSettings`. Keys before the first section are
// top-level, and `main\Path` inside `[Aliases]` is the INI form of `Aliases/main/Path`. With no
// Driver line, the driver reads as `QSQLITE`.
void SettingsStoreTest::handEditedFile()
{
    // Keys before any section are top-level; an unquoted comma must not split a text.
    const QString path = m_dir.filePath(QStringLiteral("hand.conf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The doubled backslash in the C++ literal is a single backslash in the file.
    f.write("DBAlias=main\nRegCompany=Acme, S.A.\nIDDigits=7\n[Aliases]\nmain\\Path=" + dbFolder().toUtf8() +
            "\n");
    f.close();
    Settings s;
    DatabaseAlias alias;
    ScriptedPrompter prompter;
    QVERIFY(SettingsStore(path).readSettings(s, alias, prompter, false));
    QCOMPARE(s.RegCompany, QStringLiteral("Acme, S.A."));
    QCOMPARE(s.IDDigits, 7);
    QCOMPARE(alias.driver, QStringLiteral("QSQLITE"));
    QCOMPARE(alias.path, dbFolder());
}

// A read resets fields the file lacks: a stale password already held in `s` becomes the default
// rather than surviving, and a stored one replaces it.
void SettingsStoreTest::tablePassword()
{
    Settings s;
    DatabaseAlias alias;
    ScriptedPrompter prompter;
    s.TablePassword = QStringLiteral("stale");
    QVERIFY(SettingsStore(makeFile({})).readSettings(s, alias, prompter, false));
    QCOMPARE(s.TablePassword, Settings().TablePassword);
    QVERIFY(SettingsStore(makeFile({{"TablePassword", "Otra"}})).readSettings(s, alias, prompter, false));
    QCOMPARE(s.TablePassword, QStringLiteral("Otra"));
}

// Each row breaks the alias setup in one way; `message` is the exact error text expected.
void SettingsStoreTest::startupFailures_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");
    // A path under the temporary directory that is never created.
    const QString missing = m_dir.filePath(QStringLiteral("no-such-folder"));
    QTest::newRow("empty alias") << "DBAlias="
                                 << "Error: El alias de la base de datos no existe";
    QTest::newRow("unknown alias") << "DBAlias=nomina"
                                   << "Error: El alias de la base de datos nomina no se encuentra declarado "
                                      "en la maquinaria de base de datos.";
    QTest::newRow("missing folder") << "Aliases/main/Path=" + missing
                                    << "Error: El directorio de la base de datos " + missing +
                                           " asignado al alias main no existe.";
    // An alias with no Path gives an empty folder name, which leaves two spaces in the message.
    QTest::newRow("alias without path")
        << "DBAlias=pg;Aliases/pg/Driver=QPSQL"
        << "Error: El directorio de la base de datos  asignado al alias pg no existe.";
}

void SettingsStoreTest::startupFailures()
{
    QFETCH(QString, stored);
    QFETCH(QString, message);
    Settings s;
    DatabaseAlias alias;
    ScriptedPrompter prompter;
    // A failed start returns false, shows exactly one message of kind "error", and leaves `DBPath`
    // empty.
    QVERIFY(!SettingsStore(makeFile(pairs(stored))).readSettings(s, alias, prompter, false));
    QCOMPARE(prompter.texts(), QStringList{message});
    QCOMPARE(prompter.entries.first().kind, QStringLiteral("error"));
    QVERIFY(s.DBPath.isEmpty());
}

// An absent file fails with no message, and reading it must not create it.
void SettingsStoreTest::missingFileIsQuiet()
{
    Settings s;
    DatabaseAlias alias;
    ScriptedPrompter prompter;
    const QString path = m_dir.filePath(QStringLiteral("absent.conf"));
    QVERIFY(!SettingsStore(path).readSettings(s, alias, prompter, false));
    QVERIFY(prompter.entries.isEmpty());
    QVERIFY(!QFileInfo::exists(path));
}

// Passing true makes the read change the working directory to the program's folder and publish the
// program values and `DBPath` into the file.
void SettingsStoreTest::writesApplicationValues()
{
    // The working directory is saved and restored before any check, so a failing check cannot
    // leave the process in another folder.
    const QString savedCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    SettingsStore store(makeFile({}));
    Settings s;
    DatabaseAlias alias;
    ScriptedPrompter prompter;
    const bool ok = store.readSettings(s, alias, prompter, true);
    // Captured before restoring, because the next line changes it back.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(savedCwd);
    QVERIFY(ok);
    QCOMPARE(prompter.texts(), QStringList());

    const QString exe = QCoreApplication::applicationFilePath();
    QCOMPARE(cwd, QCoreApplication::applicationDirPath());
    QCOMPARE(store.value("AppDir"), QCoreApplication::applicationDirPath());
    QCOMPARE(store.value("AppExe"), QFileInfo(exe).fileName());
    QCOMPARE(store.value("AppExeFull"), exe);
    QCOMPARE(store.value("AppName"), QStringLiteral("Marcora"));
    QCOMPARE(store.value("AppMainVersion"), QStringLiteral("3"));
    QCOMPARE(store.value("AppSubVersion"), QStringLiteral("4"));
    QCOMPARE(store.value("AppRevVersion"), QStringLiteral("13.0"));
    QCOMPARE(store.value("DBPath"), dbFolder());
    QCOMPARE(s.DBPath, dbFolder());
    QCOMPARE(alias.name, QStringLiteral("main"));
    QCOMPARE(alias.path, dbFolder());
}

// The split is at the last '/'. A file in the root keeps "/" as its folder rather than an empty
// one.
void SettingsStoreTest::splitExecutablePath_data()
{
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("file");
    QTest::newRow("root folder") << "/marcora"
                                 << "/"
                                 << "marcora";
    QTest::newRow("one folder") << "/opt/marcora"
                                << "/opt"
                                << "marcora";
    QTest::newRow("deeper") << "/opt/marcora/bin/marcora"
                            << "/opt/marcora/bin"
                            << "marcora";
}

void SettingsStoreTest::splitExecutablePath()
{
    QFETCH(QString, full);
    QFETCH(QString, dir);
    QFETCH(QString, file);
    QString d;
    QString f;
    SettingsStore::splitExecutablePath(full, &d, &f);
    QCOMPARE(d, dir);
    QCOMPARE(f, file);
}

// An explicit path wins over `MARCORA_SETTINGS`, which wins over the default; an empty variable
// counts as unset.
void SettingsStoreTest::locatePrecedence()
{
    // `qgetenv` gives a null array when the variable is unset, so `isNull` at the end tells unset
    // apart from empty when restoring it.
    const QByteArray saved = qgetenv("MARCORA_SETTINGS");
    QVERIFY(SettingsStore::defaultPath().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
    QVERIFY(SettingsStore::defaultPath().endsWith(QStringLiteral("/Ortivex/Marcora.conf")));

    qunsetenv("MARCORA_SETTINGS");
    QCOMPARE(SettingsStore::locate(), SettingsStore::defaultPath());
    qputenv("MARCORA_SETTINGS", "");
    QCOMPARE(SettingsStore::locate(), SettingsStore::defaultPath());
    qputenv("MARCORA_SETTINGS", "/etc/marcora/env.conf");
    QCOMPARE(SettingsStore::locate(), QStringLiteral("/etc/marcora/env.conf"));
    QCOMPARE(SettingsStore::locate(QStringLiteral("/tmp/cli.conf")), QStringLiteral("/tmp/cli.conf"));

    if (saved.isNull())
        qunsetenv("MARCORA_SETTINGS");
    else
        qputenv("MARCORA_SETTINGS", saved);
}

void SettingsStoreTest::keyExists()
{
    ScriptedPrompter prompter;
    // An existing file gives true and an absent one false, both without a message.
    QVERIFY(SettingsStore(makeFile({})).keyExists(prompter));
    QVERIFY(!SettingsStore(m_dir.filePath(QStringLiteral("absent.conf"))).keyExists(prompter));
    QVERIFY(prompter.entries.isEmpty());

    // Something is there but it cannot be read as a file.
    const QString folder = m_dir.filePath(QStringLiteral("folder.conf"));
    // A directory at the path exists but cannot be read as a file, so the result is false plus one
    // read error.
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(!SettingsStore(folder).keyExists(prompter));
    QCOMPARE(prompter.texts(),
             QStringList{"Error: No es posible leer el archivo de configuración " + folder + "."});
}

void SettingsStoreTest::writeSetting()
{
    ScriptedPrompter prompter;
    const QString absent = m_dir.filePath(QStringLiteral("never/Marcora.conf"));
    // Writing never creates the file: with no file there, the call fails and the file still does
    // not exist.
    QVERIFY(!SettingsStore(absent).writeSetting("Empresa", "3", &prompter));
    QVERIFY(!QFileInfo::exists(absent));

    SettingsStore store(makeFile({{"RegUser", "Ana"}}));
    QVERIFY(store.writeSetting("Empresa", "3", &prompter));
    // A comma inside a value must survive the write and the read.
    QVERIFY(store.writeSetting("Imported", "/home/ana/reloj, marzo.txt", &prompter));
    QCOMPARE(store.value("Empresa"), QStringLiteral("3"));
    QCOMPARE(store.value("Imported"), QStringLiteral("/home/ana/reloj, marzo.txt"));
    QCOMPARE(store.value("RegUser"), QStringLiteral("Ana"));
    // An absent key reads as a null string.
    QCOMPARE(store.value("Missing"), QString());
    QVERIFY(prompter.entries.isEmpty());

    // The superuser ignores permission bits, so the failure half cannot be exercised.
    if (::geteuid() == 0)
        QSKIP("file permissions do not bind the superuser");
    const QString folder = QFileInfo(store.filePath()).absolutePath();
    // With the folder read-and-enter only and the file read-only, neither rewriting in place nor
    // replacing the file can succeed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(store.filePath(), QFile::ReadOwner);
    const bool written = store.writeSetting("Empresa", "4", &prompter);
    // Write permission on the folder is restored before the check, so the temporary directory can
    // still be removed if the check fails.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!written);
    QCOMPARE(prompter.texts(),
             QStringList{"Error: No es posible escribir los datos de configuración en el archivo " +
                         store.filePath() + "."});
}

// In a group-shared installation the file is saved by whichever member changed a value; the
// file that replaces it must keep the group and bits every member reads it through.
void SettingsStoreTest::savedFileKeepsGroupAndBits()
{
    const QString path = makeFile({{"RegUser", "Ana"}});
    const QByteArray p = QFile::encodeName(path);
    // Another group than the writer's own: any as superuser, else a supplementary one.
    gid_t other = ::getegid() + 4321;
    // Without superuser rights a file can only be given a group the user belongs to, so a
    // supplementary group other than the effective one is needed. The superuser can use any id,
    // here the effective group plus 4321.
    if (::geteuid() != 0) {
        gid_t groups[64];
        const int n = ::getgroups(64, groups);
        other = ::getegid();
        // The last group that differs from the effective one wins; if none does, `other` stays
        // equal and the test is skipped.
        for (int i = 0; i < n; ++i)
            if (groups[i] != ::getegid())
                other = groups[i];
        if (other == ::getegid())
            QSKIP("the user belongs to no second group");
    }
    // An owner of -1 leaves the owner unchanged and sets only the group.
    QCOMPARE(::chown(p.constData(), uid_t(-1), other), 0);
    QCOMPARE(::chmod(p.constData(), 0660), 0);

    ScriptedPrompter prompter;
    QVERIFY(SettingsStore(path).writeSetting("Empresa", "2", &prompter));
    struct stat st
    {
    };
    QCOMPARE(::stat(p.constData(), &st), 0);
    QCOMPARE(st.st_gid, other);
    // Masking with 07777 drops the file-type bits, so 0660 prints as "660" in base 8.
    QCOMPARE(QString::number(st.st_mode & 07777, 8), QStringLiteral("660"));
    QCOMPARE(SettingsStore(path).value("Empresa"), QStringLiteral("2"));
}

void SettingsStoreTest::malformedFileIsNeverOverwritten()
{
    // Two copies: the INI reader reports a format error only the first time it parses a file.
    const QByteArray content = "DBAlias=main\n[Aliases\nmain\\Path=/x\n";
    QStringList paths;
    for (const char* name : {"bad1.conf", "bad2.conf"}) {
        paths << m_dir.filePath(QLatin1String(name));
        QFile f(paths.last());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const auto message = [](const QString& path) {
        return "Error: El archivo de configuración " + path + " no tiene un formato válido.";
    };

    ScriptedPrompter prompter;
    // Writing to the malformed file and reading the other each fail with exactly one format
    // message, and afterwards both files must still hold their original bytes.
    QVERIFY(!SettingsStore(paths[0]).writeSetting("Empresa", "3", &prompter));
    Settings s;
    DatabaseAlias alias;
    QVERIFY(!SettingsStore(paths[1]).readSettings(s, alias, prompter, false));
    QCOMPARE(prompter.texts(), (QStringList{message(paths[0]), message(paths[1])}));
    for (const QString& path : paths) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }
}

void SettingsStoreTest::aliasRoundTrip()
{
    // The installer writes aliases into a file that may not exist yet.
    SettingsStore store(m_dir.filePath(QStringLiteral("new/folder/Marcora.conf")));
    DatabaseAlias lite;
    lite.name = QStringLiteral("local");
    lite.path = dbFolder();
    // `writeAlias` creates the missing folders and the file. An alias with no driver reads back as
    // `QSQLITE` with an empty host.
    QVERIFY(store.writeAlias(lite));

    DatabaseAlias pg;
    pg.name = QStringLiteral("central");
    pg.driver = QStringLiteral("QPSQL");
    pg.path = dbFolder();
    pg.host = QStringLiteral("db.example.org");
    pg.port = 5433;
    pg.database = QStringLiteral("marcora");
    pg.user = QStringLiteral("reloj");
    {
        // A stale password left by hand must not survive a rewrite.
        QSettings ini(store.filePath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Aliases/central/Password"), QStringLiteral("secreto"));
    }
    // Rewriting the alias replaces its whole group, so the password key, which the alias does not
    // carry, disappears.
    QVERIFY(store.writeAlias(pg));

    DatabaseAlias read;
    QVERIFY(store.readAlias(QStringLiteral("local"), read));
    QCOMPARE(read.driver, QStringLiteral("QSQLITE"));
    QCOMPARE(read.path, dbFolder());
    QVERIFY(read.host.isEmpty());
    QVERIFY(store.readAlias(QStringLiteral("central"), read));
    QCOMPARE(read.name, pg.name);
    QCOMPARE(read.driver, pg.driver);
    QCOMPARE(read.path, pg.path);
    QCOMPARE(read.host, pg.host);
    QCOMPARE(read.port, pg.port);
    QCOMPARE(read.database, pg.database);
    QCOMPARE(read.user, pg.user);
    // Reading an alias that was never written returns false.
    QVERIFY(!store.readAlias(QStringLiteral("other"), read));

    QFile f(store.filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(!f.readAll().contains("secreto"));
    // A settings file the program creates is its owner's alone.
    QCOMPARE(f.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
}

// A file in Latin-1 (not valid UTF-8) reads as Latin-1, and a value written later leaves the
// others as they were, in the file's own encoding.
void SettingsStoreTest::latin1File()
{
    // The company name is written as bytes that are not valid UTF-8. It must read as Latin-1 and
    // stay the same after another key is written.
    const QString path = m_dir.filePath(QStringLiteral("latin1.conf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("RegCompany=Compa\xf1\xed"
                       "a\nDBAlias=main\n[Aliases]\nmain\\Driver=QSQLITE\nmain\\Path=") +
            QFile::encodeName(dbFolder()) + "\n");
    f.close();
    SettingsStore store(path);
    Settings s;
    DatabaseAlias alias;
    ScriptedPrompter prompter;
    QVERIFY(store.readSettings(s, alias, prompter, false));
    QCOMPARE(s.RegCompany, QString::fromUtf8("Compañía"));
    // After `writeSetting` rewrites the file, a second read must still give the same text.
    QVERIFY(store.writeSetting(QStringLiteral("Empresa"), QStringLiteral("3"), &prompter));
    QVERIFY(store.readSettings(s, alias, prompter, false));
    QCOMPARE(s.RegCompany, QString::fromUtf8("Compañía"));
    QCOMPARE(store.value(QStringLiteral("Empresa")), QStringLiteral("3"));
    QVERIFY(prompter.entries.isEmpty());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character. Its absence shows that no
    // byte was replaced when the file was rewritten, and the raw bytes are printed if one was.
    QVERIFY2(!bytes.contains("\xef\xbf\xbd"), bytes.constData());
}

// Reading the settings at a start and storing values that did not change never write the
// file: a machine-wide file the user may not write works without a message.
void SettingsStoreTest::unchangedValuesAreNotWritten()
{
    SettingsStore store(makeFile({{"RegCompany", "Ortivex"}}));
    Settings s;
    DatabaseAlias alias;
    ScriptedPrompter prompter;
    QVERIFY(store.readSettings(s, alias, prompter, false)); // publishes AppDir and the rest once
    QFile f(store.filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // The file's contents and modification time are taken after the first read has published its
    // values.
    const QDateTime stamp = QFileInfo(store.filePath()).lastModified();
    // The file is made read-only, so any write attempted below would fail and leave a message.
    QVERIFY(QFile::setPermissions(store.filePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The pause lets a rewrite show a later modification time than `stamp`.
    QTest::qSleep(20);
    QVERIFY(store.readSettings(s, alias, prompter, false));
    // Storing a value equal to the one already in the file must succeed without touching the file.
    QVERIFY(store.writeSetting(QStringLiteral("RegCompany"), QStringLiteral("Ortivex"), &prompter));
    QVERIFY(prompter.entries.isEmpty());
    QCOMPARE(QFileInfo(store.filePath()).lastModified(), stamp);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // Owner write permission is restored so the temporary directory can be cleaned up.
    QVERIFY(QFile::setPermissions(store.filePath(), QFile::ReadOwner | QFile::WriteOwner));
}

// Runs with a `QCoreApplication`, so the application path and folder the tests compare against are
// defined.
QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "tst_settingsstore.moc"
