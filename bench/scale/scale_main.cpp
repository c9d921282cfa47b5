// The large site: a year of 20,000 employees (about 29 M punches, 7.3 M employee-days), made
// once with the demo generator and kept in MARCORA_SCALE_DIR (default /var/tmp/marcora-scale),
// then each measurement named on the command line (all when none is):
//
//   bench_scale [MEDICIÓN...] [--veces N] [--sin-postgresql | --solo-postgresql] [--reconstruir]
//
// The site is what these console commands make, in this order; the stamp site/listo is written
// last and a site with it is reused as it is:
//   marcora-cli --settings site/marcora.conf instalar --carpeta site/datos
//   marcora-cli --settings site/marcora.conf demo --empleados 20000 --dias 365 --desde 01/01/2025
//               --semilla 1
//   marcora-cli --settings site/marcora.conf analizar --desde 01/01/2025 --hasta 31/12/2025
// A site folder without the stamp is being made (or its making was cut short): it is left alone
// unless --reconstruir says to start it again.

#include "scale.h"

#include "core/settingsstore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace marcora::scale {

std::vector<ScalePart>& parts()
{
    static std::vector<ScalePart> all;
    return all;
}

// Runs `program` as a child with `args` and waits for it; the timer starts before the fork, so the
// seconds include starting the program as well as its work.
ChildRun runChild(const QString& program, const QStringList& args, const QString& logFile)
{
    ChildRun out;
    // The argument bytes are all made before any pointer is taken, so the `argv` pointers stay
    // valid through `execv`.
    std::vector<QByteArray> bytes;
    bytes.push_back(QFile::encodeName(program));
    for (const QString& a : args)
        bytes.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    // An empty `logFile` leaves the child writing to this process's own stdout and stderr.
    const QByteArray log = QFile::encodeName(logFile);
    // Pending output is flushed before the fork so it appears before anything the child writes to
    // the same stream.
    std::fflush(stdout);
    std::fflush(stderr);
    QElapsedTimer t;
    t.start();
    const pid_t pid = ::fork();
    // A failed fork or wait returns `out` as default-constructed, without a measured time or peak.
    if (pid < 0)
        return out;
    if (pid == 0) {
        if (!log.isEmpty()) {
            // The log is opened for appending, so several runs given the same file keep one
            // another's output.
            const int fd = ::open(log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) {
                ::dup2(fd, STDOUT_FILENO);
                ::dup2(fd, STDERR_FILENO);
                ::close(fd);
            }
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    // `wait4` fills `usage` for this child alone; its `ru_maxrss` is the child's peak resident
    // set, in kilobytes on Linux.
    if (::wait4(pid, &status, 0, &usage) != pid)
        return out;
    out.secs = t.nsecsElapsed() / 1e9;
    out.peakKb = usage.ru_maxrss;
    // A killed child reports 128 plus its signal, e.g. 137 for SIGKILL (9).
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return out;
}

ChildRun runCli(const Site& site, const QString& settings, const QStringList& args, const QString& logFile)
{
    return runChild(site.cli, QStringList{QStringLiteral("--settings"), settings} + args, logFile);
}

double loadAverage()
{
    // The one-minute load average, or -1 when the system cannot give it.
    double l[1] = {-1};
    return ::getloadavg(l, 1) == 1 ? l[0] : -1;
}

// Takes `v` by value so sorting does not reorder the caller's vector; {3, 1, 2} gives 2, {4, 1, 3,
// 2} gives (2 + 3) / 2 = 2.5, and empty gives 0.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

namespace {

QString dateArg(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// A site made by hand may name its settings file otherwise: the only .conf in the folder is it.
QString findSettings(const QString& folder)
{
    const QString standard = QDir(folder).filePath(QStringLiteral("marcora.conf"));
    if (QFileInfo::exists(standard))
        return standard;
    const QStringList confs = QDir(folder).entryList({QStringLiteral("*.conf")}, QDir::Files);
    // With no .conf or several, the standard path is returned even though no such file exists
    // there.
    return confs.size() == 1 ? QDir(folder).filePath(confs.first()) : standard;
}

bool step(const Site& site, const QString& what, const QStringList& args, const QString& log)
{
    std::printf("sitio: %s...\n", qPrintable(what));
    const ChildRun r = runCli(site, site.settings, args, log);
    std::printf("sitio: %s, %.1f s, memoria máxima %.1f MiB (salida en %s)\n", qPrintable(what), r.secs,
                r.peakKb / 1024.0, qPrintable(log));
    // Failures are reported but not handled here; the caller stops at the first false.
    if (r.exitCode != 0)
        std::fprintf(stderr, "sitio: «%s» terminó con %d; ver %s\n", qPrintable(what), r.exitCode,
                     qPrintable(log));
    return r.exitCode == 0;
}

// Makes the site unless its stamp is there. Only one process makes it at a time.
bool ensureSite(Site& site, bool rebuild)
{
    const QString stamp = QDir(site.folder).filePath(QStringLiteral("listo"));
    // The parent folder is made first because the lock file lives in it, beside the site folder.
    if (!QDir().mkpath(site.dir)) {
        std::fprintf(stderr, "no es posible crear %s\n", qPrintable(site.dir));
        return false;
    }
    QLockFile lock(QDir(site.dir).filePath(QStringLiteral("sitio.lock")));
    // A stale time of 0 keeps the lock from being taken over for its age, and `tryLock(0)` does
    // not wait; the lock is held until this function returns, through all three steps and the
    // stamp.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        std::fprintf(stderr, "otro proceso está preparando el sitio (%s)\n", qPrintable(lock.fileName()));
        return false;
    }
    // Only a stamped site is reused, and then its settings file is found again, as it may have
    // been made by hand.
    if (QFileInfo::exists(stamp) && !rebuild) {
        site.settings = findSettings(site.folder);
        std::printf("sitio: %s (ya preparado)\n", qPrintable(site.folder));
        return true;
    }
    if (QFileInfo::exists(site.folder)) {
        if (!rebuild) {
            std::fprintf(stderr,
                         "%s existe sin la marca «listo»: se está preparando o quedó a medias. "
                         "Bórrelo o use --reconstruir.\n",
                         qPrintable(site.folder));
            return false;
        }
        // With --reconstruir, a stamped site or one left half made is removed whole before it is
        // made again.
        QDir(site.folder).removeRecursively();
    }
    if (!QDir().mkpath(site.folder))
        return false;
    site.settings = QDir(site.folder).filePath(QStringLiteral("marcora.conf"));
    const QString log = QDir(site.dir).filePath(QStringLiteral("sitio.log"));
    // The three steps append to one log, so an old log is removed first and it holds only this
    // making.
    QFile::remove(log);
    QElapsedTimer t;
    t.start();
    // The chain stops at the first failing step; the stamp is then not written, so the next run
    // finds a folder without it and refuses unless --reconstruir is given.
    if (!step(site, QStringLiteral("instalar"),
              {QStringLiteral("instalar"), QStringLiteral("--carpeta"), site.database}, log) ||
        !step(site, QStringLiteral("demo"),
              {QStringLiteral("demo"), QStringLiteral("--empleados"), QString::number(site.employees),
               QStringLiteral("--dias"), QString::number(site.days), QStringLiteral("--desde"),
               dateArg(Site::firstDate()), QStringLiteral("--semilla"), QStringLiteral("1")},
              log) ||
        !step(site, QStringLiteral("analizar"),
              {QStringLiteral("analizar"), QStringLiteral("--desde"), dateArg(Site::firstDate()),
               QStringLiteral("--hasta"), dateArg(site.lastDate())},
              log))
        return false;
    // `QSaveFile` makes the stamp appear only when `commit` succeeds, so a half-written stamp
    // never marks a site as ready.
    QSaveFile f(stamp);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // `t.elapsed() / 1000` gives whole seconds, e.g. 5432 ms gives 5.
    f.write(QStringLiteral("%1 empleados × %2 días desde %3, semilla 1, analizado; %4 s\n")
                .arg(site.employees)
                .arg(site.days)
                .arg(dateArg(Site::firstDate()))
                .arg(t.elapsed() / 1000)
                .toUtf8());
    return f.commit();
}

void usage()
{
    std::printf("bench_scale [MEDICIÓN...] [--veces N] [--sin-postgresql | --solo-postgresql] "
                "[--reconstruir]\nmediciones:\n");
    for (const ScalePart& p : parts())
        std::printf("  %-12s %s\n", qPrintable(p.name), qPrintable(p.summary));
    // "sitio" is no part; it is listed last, by hand, as the choice that only makes the site.
    std::printf("  %-12s %s\n", "sitio", "sólo prepara el sitio");
}

} // namespace
} // namespace marcora::scale

int main(int argc, char** argv)
{
    using namespace marcora::scale;
    // The window measurements draw offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A `QApplication` rather than a core application, because the window measurements need
    // widgets.
    QApplication app(argc, argv);
    // Parts are run and listed in ascending `order`, whatever order they were registered in.
    std::sort(parts().begin(), parts().end(),
              [](const ScalePart& a, const ScalePart& b) { return a.order < b.order; });

    Options opt;
    bool rebuild = false;
    QStringList chosen;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--veces"))
            opt.times = std::max(1, args.value(++i).toInt());
        else if (a == QLatin1String("--sin-postgresql"))
            opt.postgres = false;
        else if (a == QLatin1String("--solo-postgresql"))
            opt.sqlite = false;
        else if (a == QLatin1String("--reconstruir"))
            rebuild = true;
        else if (a == QLatin1String("--ayuda") || a == QLatin1String("-h") || a == QLatin1String("--help")) {
            usage();
            return 0;
        } else if (a == QLatin1String("sitio") ||
                   std::any_of(parts().begin(), parts().end(),
                               [&](const ScalePart& p) { return p.name == a; }))
            chosen << a;
        else
            opt.rest << a;
    }

    Site site;
    if (qEnvironmentVariableIsSet("MARCORA_SCALE_EMPLEADOS"))
        site.employees = std::clamp(qEnvironmentVariableIntValue("MARCORA_SCALE_EMPLEADOS"), 1, 100000);
    if (qEnvironmentVariableIsSet("MARCORA_SCALE_DIAS"))
        site.days = std::clamp(qEnvironmentVariableIntValue("MARCORA_SCALE_DIAS"), 1, 366);
    const bool standard = site.employees == Site().employees && site.days == Site().days;
    site.dir = qEnvironmentVariable(
        "MARCORA_SCALE_DIR",
        standard ? QStringLiteral("/var/tmp/marcora-scale")
                 : QStringLiteral("/var/tmp/marcora-scale-%1x%2").arg(site.employees).arg(site.days));
    site.folder = QDir(site.dir).filePath(QStringLiteral("site"));
    site.database = QDir(site.folder).filePath(QStringLiteral("datos"));
    site.cli = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("marcora-cli"));
    if (!QFileInfo(site.cli).isExecutable()) {
        std::fprintf(stderr, "falta %s: compile también marcora-cli\n", qPrintable(site.cli));
        return 1;
    }
    // The site is made when every part runs, when "sitio" is named, or when any named part has
    // `usesSite`.
    const bool needSite = chosen.isEmpty() || chosen.contains(QLatin1String("sitio")) ||
                          std::any_of(parts().begin(), parts().end(), [&](const ScalePart& p) {
                              return p.usesSite && chosen.contains(p.name);
                          });
    if (needSite) {
        if (!ensureSite(site, rebuild))
            return 1;
        // The division comes from the site's settings key "Empresa" and is read before any part
        // runs.
        site.division = marcora::core::SettingsStore(site.settings).value(QStringLiteral("Empresa")).toInt();
        std::printf("sitio: %s, división %d\n", qPrintable(site.settings), site.division);
    }
    std::printf("carga media %.1f\n", loadAverage());
    std::fflush(stdout);

    int failed = 0;
    for (const ScalePart& p : parts()) {
        // With names given, only those parts run; "sitio" alone runs none after making the site.
        if (!chosen.isEmpty() && !chosen.contains(p.name))
            continue;
        std::printf("== %s ==\n", qPrintable(p.name));
        std::fflush(stdout);
        if (p.run(site, opt) != 0) {
            std::fprintf(stderr, "%s: falló\n", qPrintable(p.name));
            ++failed;
        }
        std::fflush(stdout);
    }
    // Each failing part is counted, and any failure makes the exit status 1.
    return failed ? 1 : 0;
}
