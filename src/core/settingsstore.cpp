/*
 * Maps the installation's INI file onto the Settings and DatabaseAlias records and back.
 * readSettings is the start-up path: it reads the top-level values in order, each under its own
 * parse rule with a fallback, publishes where the executable lives, then resolves the alias named
 * by DBAlias and checks its folder. The other public members each open their own IniFile on
 * m_path, so nothing read earlier is cached between calls. Failures reach the user only through
 * the Prompter, as "Error: " followed by one of the texts built below.
 */
#include "settingsstore.h"

#include "inifile.h"
#include "timehelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <array>

namespace marcora::core {

namespace {

QString readErrorText(const QString& path)
{
    return QStringLiteral("No es posible leer el archivo de configuración ") +
           QDir::toNativeSeparators(path) + QLatin1Char('.');
}

QString formatErrorText(const QString& path)
{
    return QStringLiteral("El archivo de configuración ") + QDir::toNativeSeparators(path) +
           QStringLiteral(" no tiene un formato válido.");
}

QString writeErrorText(const QString& path)
{
    return QStringLiteral("No es posible escribir los datos de configuración en el archivo ") +
           QDir::toNativeSeparators(path) + QLatin1Char('.');
}

// A format error gets its own text whichever way the file was used; any other failing status
// becomes the read or the write text, as `writing` says.
QString statusText(QSettings::Status status, const QString& path, bool writing)
{
    if (status == QSettings::FormatError)
        return formatErrorText(path);
    return writing ? writeErrorText(path) : readErrorText(path);
}

// Every value is a string. A hand-edited value with an unquoted comma comes back from the INI
// reader as a list; it is joined again so that such a text reads as written.
QString readString(const IniFile& ini, const QString& name)
{
    return ini.value(name);
}

// Unreadable text gives the fallback ("abc" or a missing value with fallback 5 -> 5); `ok` lets a
// caller tell a stored number from a value that only fell back.
int intOr(const QString& text, int fallback, bool* ok = nullptr)
{
    bool good = false;
    const int n = text.toInt(&good);
    if (ok)
        *ok = good;
    return good ? n : fallback;
}

// Unreadable and out-of-range text both give the fallback: IDDigits "20" against 3..15 reads as 5.
int intInRange(const QString& text, int low, int high, int fallback)
{
    const int n = intOr(text, fallback);
    return (n < low || n > high) ? fallback : n;
}

// Only the exact text "0" turns the option off, so a missing value or "no" leaves it on.
bool offOnlyWhenZero(const QString& text)
{
    return text != QLatin1String("0");
}
// Only the exact text "1" turns the option on; "true" or a missing value leave it off.
bool onOnlyWhenOne(const QString& text)
{
    return text == QLatin1String("1");
}

QString aliasGroup(const QString& name)
{
    return QStringLiteral("Aliases/") + name;
}

// An alias counts as declared when its entry has a Driver or a Path key. The entry is built in a
// local and copied out only on success, so `alias` is left untouched on false; a blank Driver
// keeps QSQLITE and an unreadable Port keeps 5432.
bool readAliasFrom(const IniFile& ini, const QString& name, DatabaseAlias& alias)
{
    if (name.isEmpty())
        return false;
    const QString g = aliasGroup(name) + QLatin1Char('/');
    if (!ini.contains(g + QStringLiteral("Driver")) && !ini.contains(g + QStringLiteral("Path")))
        return false;
    DatabaseAlias a;
    a.name = name;
    const QString driver = readString(ini, g + QStringLiteral("Driver")).trimmed();
    if (!driver.isEmpty())
        a.driver = driver;
    a.path = readString(ini, g + QStringLiteral("Path"));
    a.host = readString(ini, g + QStringLiteral("Host"));
    a.port = intOr(readString(ini, g + QStringLiteral("Port")), a.port);
    a.database = readString(ini, g + QStringLiteral("Database"));
    a.user = readString(ini, g + QStringLiteral("User"));
    alias = a;
    return true;
}

// Without a running QCoreApplication the path comes from the /proc link of the process, which
// resolves only where /proc exists; otherwise the result is empty.
QString executableFullPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

SettingsStore::SettingsStore(QString filePath) : m_path(std::move(filePath)) {}

QString SettingsStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Ortivex/Marcora.conf");
}

// An empty command-line path or an empty environment variable counts as not given.
QString SettingsStore::locate(const QString& commandLinePath)
{
    if (!commandLinePath.isEmpty())
        return commandLinePath;
    const QString env = qEnvironmentVariable("MARCORA_SETTINGS");
    if (!env.isEmpty())
        return env;
    return defaultPath();
}

// A missing file is false without a message; a path that is a folder or cannot be opened shows the
// read error. The QFile closes when it leaves scope.
bool SettingsStore::keyExists(Prompter& prompter) const
{
    const QFileInfo fi(m_path);
    if (!fi.exists())
        return false;
    QFile f(m_path);
    if (!fi.isFile() || !f.open(QIODevice::ReadOnly)) {
        prompter.error(QStringLiteral("Error: ") + readErrorText(m_path));
        return false;
    }
    return true;
}

// Traces: "/usr/bin/marcora" has cut 8 and three separators, giving "/usr/bin" and "marcora";
// "/marcora" has one separator, so left(1) keeps "/". With no separator cut is -1, the folder is
// empty and the whole text is the file name.
void SettingsStore::splitExecutablePath(const QString& fullPath, QString* dir, QString* file)
{
    const qsizetype cut = fullPath.lastIndexOf(QLatin1Char('/'));
    if (dir)
        // In the root folder the separator is the folder itself and stays.
        *dir = cut < 0 ? QString() : fullPath.left(fullPath.count(QLatin1Char('/')) < 2 ? cut + 1 : cut);
    if (file)
        *file = fullPath.mid(cut + 1);
}

bool SettingsStore::readSettings(Settings& s, DatabaseAlias& alias, Prompter& prompter,
                                 bool changeWorkingDir) const
{
    // A missing file is not an error here: false without any message.
    if (!QFileInfo(m_path).isFile())
        return false;
    IniFile ini(m_path);
    if (ini.status() != QSettings::NoError) {
        prompter.error(QStringLiteral("Error: ") + statusText(ini.status(), m_path, false));
        return false;
    }
    // Reads one top-level key as text; every rule below starts from this.
    const auto v = [&ini](const char* name) { return readString(ini, QLatin1String(name)); };

    s.IDDigits = intInRange(v("IDDigits"), 3, 15, 5);
    s.IDFormat = offOnlyWhenZero(v("IDFormat"));
    s.IDNDigits = intInRange(v("IDNDigits"), 4, 30, 5);
    s.IDNNumeric = offOnlyWhenZero(v("IDNNumeric"));
    // When IDNNumeric is off, IDNFormat is not read and keeps whatever `s` already held;
    // idnNumberFormat ignores it in that case.
    if (s.IDNNumeric)
        s.IDNFormat = offOnlyWhenZero(v("IDNFormat"));
    {
        const int speed = intOr(v("OutlookSpeed"), 1);
        // Only 1, 5 and 10 are accepted; any other number falls back to 1.
        s.OutlookSpeed = (speed == 1 || speed == 5 || speed == 10) ? speed : 1;
    }
    s.Logo = offOnlyWhenZero(v("Logo"));
    s.RegUser = v("RegUser");
    s.RegCompany = v("RegCompany");
    s.DBAlias = v("DBAlias");

    const auto fail = [&prompter](const QString& text) {
        prompter.error(QStringLiteral("Error: ") + text);
        return false;
    };

    // From here on a failure leaves the values above already stored in `s`.
    if (s.DBAlias.isEmpty())
        return fail(QStringLiteral("El alias de la base de datos no existe"));

    const QString exeFull = executableFullPath();
    QString appDir;
    QString appExe;
    splitExecutablePath(exeFull, &appDir, &appExe);
    // With changeWorkingDir false the process keeps its current working folder; a failure to
    // change it stops the start before anything is published.
    if (changeWorkingDir && !QDir::setCurrent(QFileInfo(exeFull).absolutePath()))
        return fail(QStringLiteral("Imposible establecer como directorio de trabajo ") + exeFull +
                    QLatin1Char('.'));

    // Published for other programs; a file that cannot be written does not stop the start.
    // Only values that changed are written, so an unchanged installation never writes the file.
    ini.set(QStringLiteral("AppDir"), appDir);
    ini.set(QStringLiteral("AppExe"), appExe);
    ini.set(QStringLiteral("AppExeFull"), exeFull);
    ini.set(QStringLiteral("AppName"), QStringLiteral("Marcora"));
    ini.set(QStringLiteral("AppMainVersion"), QStringLiteral("3"));
    ini.set(QStringLiteral("AppSubVersion"), QStringLiteral("4"));
    ini.set(QStringLiteral("AppRevVersion"), QStringLiteral("13.0"));

    DatabaseAlias found;
    // The alias is looked up in the same open IniFile, so the values set just before are not yet
    // synced when it is read.
    if (!readAliasFrom(ini, s.DBAlias, found))
        return fail(QStringLiteral("El alias de la base de datos ") + s.DBAlias +
                    QStringLiteral(" no se encuentra declarado en la maquinaria de base de datos."));
    // DBPath is recorded before the folder check below, so the file holds the alias's path even
    // when the start then fails on it.
    ini.set(QStringLiteral("DBPath"), found.path);
    // A failed sync is only reported; the start goes on with the values already read.
    if (!ini.sync())
        prompter.error(QStringLiteral("Error: ") + statusText(ini.status(), m_path, true));

    // The folder must exist for both engines, PostgreSQL included.
    if (found.path.isEmpty() || !QFileInfo(found.path).isDir())
        return fail(QStringLiteral("El directorio de la base de datos ") + found.path +
                    QStringLiteral(" asignado al alias ") + s.DBAlias + QStringLiteral(" no existe."));
    alias = found;
    s.DBPath = found.path;

    s.NomipaqPath = v("NomipaqPath");
    s.AnalisisMsg = onOnlyWhenOne(v("AnalisisMsg"));
    s.AnalisisWrn = offOnlyWhenZero(v("AnalisisWrn"));
    s.AnalisisErr = offOnlyWhenZero(v("AnalisisErr"));
    s.AnalisisDet = offOnlyWhenZero(v("AnalisisDet"));
    // The analysis options depend on each other: with messages, warnings and errors all off the
    // detail is off too, and with detail off messages and warnings are forced off while errors
    // keep their value (Det "0", Err on -> Msg off, Wrn off, Err on).
    if (!s.AnalisisMsg && !s.AnalisisWrn && !s.AnalisisErr)
        s.AnalisisDet = false;
    if (!s.AnalisisDet) {
        s.AnalisisMsg = false;
        s.AnalisisWrn = false;
    }
    s.AnalisisContinue = offOnlyWhenZero(v("AnalisisContinue"));
    {
        const int r = intOr(v("Rounding"), 0);
        // Any value other than 5, 10, 15, 20, 30 or 60, including 0 and unreadable text, means no
        // rounding.
        s.Rounding = (r == 5 || r == 10 || r == 15 || r == 20 || r == 30 || r == 60) ? r : 0;
    }
    // The value is read as a time of day by ParseTime, so "0:01" is 60 seconds and "1:00" is 3600;
    // unreadable or missing text gives 60.
    s.Proxim = ParseTime(v("Proxim")).value_or(60);
    s.Print12Hour = offOnlyWhenZero(v("Print12Hour"));
    s.PrintDecimalHour = onOnlyWhenOne(v("PrintDecimalHour"));
    // Precision 1 rounds the hundredths in timehelpers; 2..4 truncate.
    s.PrintDecimalHourPrecision = intInRange(v("PrintDecimalHourPrecision"), 1, 4, 1);
    s.FitDecimalTimes = onOnlyWhenOne(v("FitDecimalTimes"));

    s.ImportAuto = offOnlyWhenZero(v("ImportAuto"));
    bool importNumbers = true;
    // Positions are read only for a manual layout; with ImportAuto on they keep their earlier
    // values in `s`.
    if (!s.ImportAuto) {
        const auto pos = [&](const char* name) {
            bool ok = false;
            const int n = intOr(v(name), 0, &ok);
            // One unreadable position is enough to mark the whole layout as unusable.
            importNumbers = importNumbers && ok;
            return n;
        };
        s.ImportIDPos = pos("ImportIDPos");
        s.ImportIDLen = pos("ImportIDLen");
        s.ImportDayPos = pos("ImportDayPos");
        s.ImportMonthPos = pos("ImportMonthPos");
        s.ImportYearPos = pos("ImportYearPos");
        s.ImportYearLen = pos("ImportYearLen");
        s.ImportHourPos = pos("ImportHourPos");
        s.ImportMinPos = pos("ImportMinPos");
        s.ImportFuncPos = pos("ImportFuncPos");
        s.ImportFuncLen = pos("ImportFuncLen");
        const std::array<int, 8> required{s.ImportIDPos,   s.ImportIDLen,   s.ImportDayPos,  s.ImportMonthPos,
                                          s.ImportYearPos, s.ImportYearLen, s.ImportHourPos, s.ImportMinPos};
        // Any of the eight required positions at 0 (an unreadable value reads as 0 too) sends the
        // import back to automatic; the positions read stay stored.
        for (const int n : required)
            if (n == 0)
                s.ImportAuto = true;
        // A function field of three or more characters also sends the import back to automatic.
        if (s.ImportFuncLen >= 3)
            s.ImportAuto = true;
    }
    // Only the exact text "1" selects the second clock type; anything else is type 0.
    s.ImportAutoType = v("ImportAutoType") == QLatin1String("1") ? 1 : 0;
    // Unreadable layout numbers reset both the mode and the clock type.
    if (!importNumbers) {
        s.ImportAuto = true;
        s.ImportAutoType = 0;
    }

    s.ExigirUsuario = onOnlyWhenOne(v("ExigirUsuario"));

    const QString tablePassword = v("TablePassword");
    // An empty or missing value keeps the built-in default of a fresh Settings.
    s.TablePassword = tablePassword.isEmpty() ? Settings().TablePassword : tablePassword;
    return true;
}

// A missing file gives false with no message, even when a prompter is given.
bool SettingsStore::writeSetting(const QString& name, const QString& value, Prompter* prompter) const
{
    if (!QFileInfo(m_path).isFile())
        return false;
    IniFile ini(m_path);
    // A file that could not be read is never written over: that would lose every other value.
    bool ok = ini.status() == QSettings::NoError;
    if (ok) {
        ini.set(name, value);
        ok = ini.sync();
    }
    if (!ok) {
        if (prompter)
            prompter->error(QStringLiteral("Error: ") + statusText(ini.status(), m_path, true));
        return false;
    }
    return true;
}

// A missing file and a missing key both read as an empty string, with no message.
QString SettingsStore::value(const QString& name) const
{
    if (!QFileInfo(m_path).isFile())
        return QString();
    const IniFile ini(m_path);
    return readString(ini, name);
}

// A missing file gives false before any alias lookup.
bool SettingsStore::readAlias(const QString& name, DatabaseAlias& alias) const
{
    if (!QFileInfo(m_path).isFile())
        return false;
    const IniFile ini(m_path);
    return readAliasFrom(ini, name, alias);
}

// An unnamed alias, a file that IniFile::create cannot provide, or a file that does not read
// cleanly all give false with nothing written.
bool SettingsStore::writeAlias(const DatabaseAlias& alias) const
{
    if (alias.name.isEmpty())
        return false;
    if (!IniFile::create(m_path))
        return false;
    IniFile ini(m_path);
    if (ini.status() != QSettings::NoError)
        return false;
    const QString group = aliasGroup(alias.name) + QLatin1Char('/');
    // SQLite entries keep only Driver and Path, so turning an alias from PostgreSQL to SQLite
    // drops Host, Port, Database and User.
    QStringList keep{QStringLiteral("Driver"), QStringLiteral("Path")};
    if (alias.isPostgres())
        keep << QStringLiteral("Host") << QStringLiteral("Port") << QStringLiteral("Database")
             << QStringLiteral("User");
    // No stale key (least of all a password) survives in the entry.
    ini.settings().beginGroup(aliasGroup(alias.name));
    // allKeys inside the group lists keys relative to it, including nested ones, so each is
    // removed below by prefixing the group again.
    const QStringList present = ini.settings().allKeys();
    // The group must be closed before the writes below, which pass full key paths and would
    // otherwise be prefixed twice.
    ini.settings().endGroup();
    for (const QString& k : present)
        if (!keep.contains(k))
            ini.remove(group + k);
    ini.set(group + QStringLiteral("Driver"), alias.driver);
    ini.set(group + QStringLiteral("Path"), alias.path);
    if (alias.isPostgres()) {
        ini.set(group + QStringLiteral("Host"), alias.host);
        ini.set(group + QStringLiteral("Port"), QString::number(alias.port));
        ini.set(group + QStringLiteral("Database"), alias.database);
        ini.set(group + QStringLiteral("User"), alias.user);
    }
    // The alias counts as written only when the sync succeeds.
    return ini.sync();
}

} // namespace marcora::core
