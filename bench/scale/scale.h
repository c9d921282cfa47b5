#pragma once

// The large site's benchmark: one executable, several measurements. Each measurement lives in
// its own source file of this folder and registers itself with a ScalePart; the main program
// builds or reuses the cached site and runs the measurements named on the command line.

#include "benchsupport.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace marcora::scale {

// The cached installation: 20,000 employees over 2025, demo data, analysed. Everything lives
// under `dir` (MARCORA_SCALE_DIR, else /var/tmp/marcora-scale): the site in site/, the stamp
// site/listo written last, and whatever the measurements cache beside it. A smaller site for a
// quick look or a profile: MARCORA_SCALE_EMPLEADOS and MARCORA_SCALE_DIAS (its own folder then,
// /var/tmp/marcora-scale-EMPLEADOSxDIAS, unless MARCORA_SCALE_DIR names one).
struct Site
{
    QString dir;      // the cache folder
    QString folder;   // dir/site
    QString settings; // the site's settings file
    QString database; // the SQLite folder
    QString cli;      // marcora-cli of this build
    int division = 0; // the demo division

    int employees = 20000;
    int days = 365;
    static QDate firstDate() { return QDate(2025, 1, 1); }
    QDate lastDate() const { return firstDate().addDays(days - 1); }
};

struct Options
{
    int times = 3;
    bool sqlite = true;
    bool postgres = true;
    QStringList rest; // arguments no one else took, for the measurements
};

// A measurement. `order` sorts them when all run.
struct ScalePart
{
    QString name;
    QString summary;
    int order = 0;
    int (*run)(const Site& site, const Options& options) = nullptr;
    // False for a measurement that makes its own data: it then runs without waiting for the site.
    bool usesSite = true;
};

std::vector<ScalePart>& parts();

struct ScalePartRegistration
{
    explicit ScalePartRegistration(ScalePart part) { parts().push_back(std::move(part)); }
};

// A child process run to its end: wall time and its peak resident memory (from wait4).
struct ChildRun
{
    int exitCode = -1;
    double secs = 0;
    long peakKb = 0;
};

// Runs `program` with `args`; standard output and error go to `logFile` (appended), or to
// this process's own when empty.
ChildRun runChild(const QString& program, const QStringList& args, const QString& logFile = {});

// marcora-cli --settings `settings` args...
ChildRun runCli(const Site& site, const QString& settings, const QStringList& args,
                const QString& logFile = {});

// This process's peak resident memory in KiB since the last resetPeak().
using bench::peakKb;
using bench::resetPeak;

// One-minute load average, printed with every figure (the machine is shared).
double loadAverage();

double median(std::vector<double> v);

} // namespace marcora::scale
