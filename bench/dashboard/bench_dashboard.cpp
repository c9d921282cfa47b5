// The attendance dashboard's reads over a division of EMPLOYEES × 31 days of analysed days on
// SQLite (default 10,000): each aggregate statement and the whole load the window makes, three
// runs each, with every department and with one; wall-clock and processor time. The days are written straight
// into Proceso with a spread of worked, late, absent, leave and rest days, so no analysis is needed first.
//
//   bench_dashboard [EMPLOYEES]

#include "core/cardnumbers.h"
#include "core/prompter.h"
#include "reports/attendancedashboard.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "storage/installer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>

using namespace marcora;
using storage::Dialect;
using storage::queries::DashboardQueries;
using storage::queries::DashboardScope;
using storage::queries::DepartmentFilter;

namespace {

// Every employee gets one Proceso row for each of these 31 days, spread over 12 departments.
const QDate kFrom(2024, 3, 1);
constexpr int kDays = 31;
constexpr int kDepartments = 12;

// Prepares the statement, binds values in order, then executes; on failure it prints the driver's
// error and returns false. The query is passed in so one object serves every statement.
bool exec(QSqlQuery& q, const QString& sql, const QVariantList& values = {})
{
    if (!q.prepare(sql)) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// Turns minutes into a time of day: 95 gives "01:35:00", and 0 gives "00:00:00".
QString clock(int minutes)
{
    return QString::asprintf("%02d:%02d:00", minutes / 60, minutes % 60);
}

// All inserts happen in one transaction, and the commit's result is returned. The Emplea and
// Proceso statements are prepared once and executed again for each row.
bool fill(QSqlDatabase db, int employees)
{
    QSqlQuery q(db);
    const Dialect d = Dialect::of(db);
    if (!db.transaction() ||
        !exec(q, QStringLiteral("INSERT INTO Empresa (Name, FullName) VALUES ('Banco', 'Banco')")))
        return false;
    for (int i = 1; i <= kDepartments; ++i)
        if (!exec(q, QStringLiteral("INSERT INTO Dep (Emp, Name) VALUES (1, ?)"),
                  {QStringLiteral("Depto %1").arg(i)}))
            return false;
    if (!q.prepare(
            QStringLiteral("INSERT INTO Emplea (ID, Emp, ID2, Name, %1, DepID) VALUES (?, 1, ?, ?, ?, ?)")
                .arg(d.id(QStringLiteral("Full")))))
        return false;
    for (int e = 1; e <= employees; ++e) {
        q.addBindValue(core::cardKey(e));
        q.addBindValue(QString::number(e));
        q.addBindValue(QStringLiteral("Empleado"));
        q.addBindValue(QStringLiteral("Empleado %1").arg(e));
        // Every 25th employee has no department (NULL); the rest get 1 + e % 12. For example,
        // employee 13 is in department 2 and employee 26 in department 3.
        q.addBindValue(e % 25 == 0 ? QVariant() : QVariant(1 + e % kDepartments));
        if (!q.exec())
            return false;
    }
    if (!q.prepare(QStringLiteral(
            "INSERT INTO Proceso (ID, ProcDay, DayType, HorType, DayName, EWorked, DayTypeExt, "
            "Perm, Delayed, TDelay, ADelay, Earlier, TEarly, AEarly, Extra, ExtraMade, ExtraAut, "
            "ToWork, Worked, HoursAut, ShowTimes, MsgStat, CTotalEv, TTotalEv, NamePerm, Message) "
            "VALUES (?, ?, ?, 1, 'Lun', ?, ?, ?, ?, ?, 0, ?, ?, 0, ?, ?, ?, '08:00:00', "
            "'08:00:00', '08:00:00', 1, 0, 4, 4, '', '')")))
        return false;
    // The seed is fixed, so every run writes the same spread of days.
    QRandomGenerator rnd(20240301);
    for (int e = 1; e <= employees; ++e) {
        for (int i = 0; i < kDays; ++i) {
            const QDate day = kFrom.addDays(i);
            // Weekends are rest days (type 2, "D", not worked); weekdays start as worked days
            // ("A").
            int dayType = day.dayOfWeek() >= 6 ? 2 : 1;
            bool worked = dayType == 1;
            QString ext = worked ? QStringLiteral("A") : QStringLiteral("D");
            int perm = 0;
            int late = 0, early = 0, made = 0, aut = 0;
            const int r = int(rnd.bounded(100));
            // On a weekday, r picks the case. 0–3 is an unexcused absence ("F"). 4 is a leave that
            // is not worked ("S", Perm 3). 5–6 is "V" with Perm 7, still counted as worked.
            // Otherwise 7–14 adds 1–45 late minutes, 90 and up adds 1–30 early minutes, and 80 and
            // up adds 15–120 extra minutes in steps of 15, half of them authorised. For example, r
            // = 95 gives both early departure and extra time.
            if (dayType == 1) {
                if (r < 4) {
                    worked = false, ext = QStringLiteral("F");
                } else if (r < 5) {
                    worked = false, ext = QStringLiteral("S"), perm = 3;
                } else if (r < 7) {
                    ext = QStringLiteral("V"), perm = 7;
                } else {
                    if (r < 15)
                        late = 1 + int(rnd.bounded(45));
                    if (r >= 90)
                        early = 1 + int(rnd.bounded(30));
                    if (r >= 80)
                        made = 15 * int(1 + rnd.bounded(8)), aut = made / 2;
                }
            }
            q.addBindValue(core::cardKey(e));
            q.addBindValue(Dialect::date(day));
            q.addBindValue(dayType);
            q.addBindValue(worked);
            q.addBindValue(ext);
            q.addBindValue(perm);
            // Each flag is bound as true only when its minutes are above zero, so a day with no
            // lateness gets false and "00:00:00".
            q.addBindValue(late > 0);
            q.addBindValue(clock(late));
            q.addBindValue(early > 0);
            q.addBindValue(clock(early));
            q.addBindValue(made > 0);
            q.addBindValue(clock(made));
            q.addBindValue(clock(aut));
            if (!q.exec()) {
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                return false;
            }
        }
    }
    return db.commit();
}

// Runs the work three times and prints one Markdown table row. A failed run prints falló and the
// next run still goes ahead. CPU time comes from std::clock, the processor time this process used.
void timed(const char* what, const std::function<bool()>& work)
{
    std::printf("| %s |", what);
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        const std::clock_t cpu = std::clock();
        if (!work()) {
            std::printf(" falló |");
            continue;
        }
        // The processor time too: on a busy machine the wall clock measures the others' work.
        std::printf(" %.3f s (CPU %.3f s) |", t.nsecsElapsed() / 1e9,
                    double(std::clock() - cpu) / CLOCKS_PER_SEC);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument parses as 0.
    const int employees = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    core::DatabaseAlias alias;
    alias.name = QStringLiteral("Bench");
    alias.path = dir.filePath(QStringLiteral("datos"));
    QString error;
    bool created = false;
    if (!storage::Installer::createDatabase(alias, created, &error)) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(error));
        return 1;
    }
    storage::Database::configure(alias);
    QSqlDatabase db = storage::Database::connection(&error);
    QElapsedTimer t;
    t.start();
    if (!db.isOpen() || !fill(db, employees)) {
        std::fprintf(stderr, "no data: %s\n", qPrintable(error));
        return 1;
    }
    // Goes to stderr, so stdout holds only the table.
    std::fprintf(stderr, "%d empleados × %d días escritos en %.1f s\n", employees, kDays,
                 t.nsecsElapsed() / 1e9);

    // Both scopes cover the whole month of company 1: one with every department, the other with
    // department 3 only.
    const DashboardScope all{1, DepartmentFilter::all(), kFrom, kFrom.addDays(kDays - 1)};
    const DashboardScope one{1, DepartmentFilter::one(3), kFrom, kFrom.addDays(kDays - 1)};
    DashboardQueries queries(db);
    core::SilentPrompter quiet;
    reports::AttendanceDashboard dashboard(quiet);
    std::printf("%d empleados × %d días, SQLite\n\n| lectura | 1 | 2 | 3 |\n|---|---|---|---|\n", employees,
                kDays);
    // Three aggregate statements are timed one by one first, then the full dashboard load is timed
    // with each scope.
    timed("totales por día y departamento", [&] {
        QList<storage::queries::DayDepartmentTotals> out;
        return queries.dayDepartmentTotals(all, out, error);
    });
    timed("10 con más faltas injustificadas", [&] {
        QList<storage::queries::EmployeeRank> out;
        return queries.topUnjustifiedAbsences(all, 10, out, error);
    });
    timed("10 con más minutos de retardo", [&] {
        QList<storage::queries::EmployeeRank> out;
        return queries.topLateMinutes(all, 10, out, error);
    });
    timed("tablero completo, todos los departamentos", [&] { return dashboard.load(all).has_value(); });
    timed("tablero completo, un departamento", [&] { return dashboard.load(one).has_value(); });
    return 0;
}
