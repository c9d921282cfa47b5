// The windows over the large site, drawn offscreen: the employees window and the events window
// (time to the first finished paint, then to the paint after scrolling to the last row and to the
// middle), the attendance dashboard over the whole year for every department (opening to the first
// paint), and report 3000 for 2,000 employees over one month (until the preview has painted
// its first page). Each run is a process of its own, so its peak memory is the window's.
//
//   bench_scale ventanas [--veces N] [--ventana=empleados|eventos|tablero|reporte]

#include "scale.h"

#include "core/prompter.h"
#include "core/sessionstate.h"
#include "core/settingsstore.h"
#include "reports/attendancedashboard.h"
#include "reports/reportgenerator.h"
#include "reports/reportselection.h"
#include "storage/configtable.h"
#include "storage/database.h"
#include "storage/daysummary.h"
#include "ui/catalogs/employeeswindow.h"
#include "ui/catalogs/eventswindow.h"
#include "ui/reports/dashboardwindow.h"
#include "ui/reports/previewwindow.h"
#include "ui/widgets/pageview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <ctime>
#include <functional>

namespace marcora::scale {
namespace {

const QStringList kWindows{QStringLiteral("empleados"), QStringLiteral("eventos"), QStringLiteral("tablero"),
                           QStringLiteral("reporte")};

// Tells when a widget has been painted: the event is seen as it arrives, and the paint is done
// when the event loop call that delivered it returns.
class PaintWatch : public QObject
{
public:
    // `first` runs at the first paint seen (a build still running on its worker cannot look).
    explicit PaintWatch(QWidget* w, std::function<void()> first = {}) : m_widget(w), m_first(std::move(first))
    {
        w->installEventFilter(this);
    }
    bool seen() const { return m_seen; }
    void rearm() { m_seen = false; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_widget && e->type() == QEvent::Paint) {
            if (!m_seen && m_first)
                m_first();
            m_seen = true;
        }
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    std::function<void()> m_first;
    bool m_seen = false;
};

// Runs the event loop until every watch saw a paint; false after 60 s.
bool waitPainted(std::initializer_list<PaintWatch*> watches)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        bool all = true;
        for (PaintWatch* w : watches)
            all = all && w->seen();
        if (all)
            return true;
        if (t.elapsed() > 60000)
            return false;
    }
}

double secs(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e9;
}

bool loadSession(const Site& site)
{
    core::SessionState& s = core::session();
    s = core::SessionState();
    s.settingsFile = site.settings;
    core::SilentPrompter quiet;
    if (!core::SettingsStore(site.settings).readSettings(s.settings, s.alias, quiet, false))
        return false;
    storage::Database::configure(s.alias);
    if (!storage::ConfigTable::ReadConfigOptions(s, quiet))
        return false;
    s.CurrentDivisionId = site.division;
    s.CurrentUserLevel = 5;
    s.CurrentUserName = QStringLiteral("bench");
    s.LoginAccepted = true;
    return true;
}

// Scrolls `grid` to its last row (current, as a user pressing Ctrl+End) and then to its middle,
// each until painted again.
bool scrollGrid(QTableView* grid, PaintWatch& watch, QStringList& figures, QWidget* alsoPainted = nullptr)
{
    std::unique_ptr<PaintWatch> other(alsoPainted ? new PaintWatch(alsoPainted) : nullptr);
    for (const bool toEnd : {true, false}) {
        watch.rearm();
        QElapsedTimer t;
        t.start();
        const int rows = grid->model()->rowCount();
        const QModelIndex index = grid->model()->index(toEnd ? rows - 1 : rows / 2, 0);
        grid->setCurrentIndex(index);
        grid->scrollTo(index, QAbstractItemView::PositionAtCenter);
        if (other) {
            other->rearm();
            if (!waitPainted({&watch, other.get()}))
                return false;
        } else if (!waitPainted({&watch})) {
            return false;
        }
        figures << QString::number(secs(t), 'f', 3);
    }
    return true;
}

int employeesWindow(QStringList& figures)
{
    core::SilentPrompter quiet;
    QElapsedTimer t;
    t.start();
    ui::EmployeesWindow w(quiet);
    auto* grid = w.findChild<QTableView*>(QStringLiteral("grd_Personal"));
    if (!grid)
        return 1;
    PaintWatch watch(grid->viewport());
    w.show();
    if (!waitPainted({&watch}))
        return 1;
    figures << QString::number(secs(t), 'f', 3) << QString::number(grid->model()->rowCount());
    return scrollGrid(grid, watch, figures) ? 0 : 1;
}

int eventsWindow(QStringList& figures)
{
    core::SilentPrompter quiet;
    QElapsedTimer t;
    t.start();
    ui::EventsWindow w(quiet);
    auto* employees = w.findChild<QTableView*>(QStringLiteral("grd_Employees"));
    auto* events = w.findChild<QTableView*>(QStringLiteral("grd_Events"));
    if (!employees || !events)
        return 1;
    PaintWatch employeesPaint(employees->viewport());
    PaintWatch eventsPaint(events->viewport());
    w.show();
    if (!waitPainted({&employeesPaint, &eventsPaint}))
        return 1;
    figures << QString::number(secs(t), 'f', 3) << QString::number(employees->model()->rowCount());
    // Choosing the last employee and the middle one reads their punches into the other grid.
    if (!scrollGrid(employees, employeesPaint, figures, events->viewport()))
        return 1;
    figures << QString::number(events->model()->rowCount());
    return 0;
}

int dashboardWindow(const Site& site, QStringList& figures)
{
    core::SilentPrompter quiet;
    QElapsedTimer t;
    t.start();
    // A site made before the per-year summary gets it once, as the program's first start does.
    {
        QSqlDatabase db = storage::Database::connection();
        QString error;
        const bool had = storage::DaySummary::exists(storage::Database::sqliteHandle(db));
        if (!storage::DaySummary::ensure(db, error)) {
            std::fprintf(stderr, "tablero: no es posible preparar el resumen por año: %s\n",
                         qPrintable(error));
            return 1;
        }
        if (!had)
            std::printf("resumen por año de los días analizados hecho en %.1f s\n", secs(t));
        t.restart();
    }
    ui::DashboardWindow w(quiet);
    PaintWatch watch(&w);
    w.show();
    if (!waitPainted({&watch}))
        return 1;
    const double open = secs(t);
    // It opens on the last complete analysis; when that is not the year, the year is read again.
    if (w.data().from != Site::firstDate() || w.data().to != site.lastDate()) {
        w.setPeriod(Site::firstDate(), site.lastDate());
        watch.rearm();
        t.restart();
        if (!w.reload() || !waitPainted({&watch}))
            return 1;
        figures << QStringLiteral("%1 (abrir %2)").arg(secs(t), 0, 'f', 3).arg(open, 0, 'f', 3);
    } else {
        figures << QString::number(open, 'f', 3);
    }
    int days = 0;
    for (const reports::DashboardData::Day& d : w.data().days)
        days += d.total();
    figures << QString::number(days);
    // How much of it is reading: the same aggregates once more without the window.
    reports::DashboardScope scope;
    scope.division = site.division;
    scope.from = Site::firstDate();
    scope.to = site.lastDate();
    t.restart();
    const std::clock_t cpu = std::clock();
    if (!reports::AttendanceDashboard(quiet).load(scope))
        return 1;
    // The processor time too: on a busy machine the wall clock measures the others' work.
    figures << QStringLiteral("%1 (CPU %2)")
                   .arg(secs(t), 0, 'f', 3)
                   .arg(double(std::clock() - cpu) / CLOCKS_PER_SEC, 0, 'f', 3);
    return 0;
}

// The demo's departments hold 3,000 to 8,000 employees: the report takes the card range of the
// division's first 2,000 employees instead, which is what the wizard offers besides a department.
bool reportRange(const Site& site, reports::ReportSelection& sel, int& employees)
{
    QSqlQuery q(storage::Database::connection());
    if (!q.exec(
            QStringLiteral("SELECT ID FROM Emplea WHERE Emp = %1 ORDER BY ID LIMIT 2000").arg(site.division)))
        return false;
    employees = 0;
    while (q.next()) {
        if (employees++ == 0)
            sel.firstCard = q.value(0).toString();
        sel.lastCard = q.value(0).toString();
    }
    return employees > 0;
}

int reportPreview(const Site& site, QStringList& figures)
{
    reports::ReportSelection sel;
    sel.division = site.division;
    // A month in the middle of the year, or the site's first month when it is shorter.
    sel.firstDate = Site::firstDate().addMonths(site.days >= 200 ? 5 : 0);
    sel.lastDate = qMin(sel.firstDate.addMonths(1).addDays(-1), site.lastDate());
    int employees = 0;
    if (!reportRange(site, sel, employees))
        return 1;
    core::SilentPrompter quiet;
    QElapsedTimer t;
    t.start();
    double firstPaint = -1;
    std::unique_ptr<PaintWatch> watch;
    const core::SessionState session = core::session();
    QPointer<ui::PreviewWindow> preview = ui::PreviewWindow::build(
        [&](const ui::PreviewWindow::PageHook& hook, core::Prompter& prompter) {
            reports::ReportGenerator gen(session, prompter);
            gen.setOnPage(hook);
            return gen.generate(3000, sel);
        },
        quiet, nullptr,
        [&](ui::PreviewWindow* p) {
            // The page is an image in a scrolled label: its paint is the page shown.
            auto* pages = p->findChild<ui::PageView*>();
            auto* area = pages ? pages->findChild<QScrollArea*>() : nullptr;
            QWidget* page = area && area->widget() ? area->widget() : static_cast<QWidget*>(p);
            watch = std::make_unique<PaintWatch>(page, [&] {
                if (firstPaint < 0)
                    firstPaint = secs(t);
            });
        });
    const double whole = secs(t);
    if (!preview)
        return 1;
    if (firstPaint < 0 && watch && waitPainted({watch.get()}))
        firstPaint = secs(t);
    figures << QString::number(firstPaint, 'f', 3) << QString::number(whole, 'f', 2)
            << QString::number(preview->document().pageCount()) << QString::number(employees);
    delete preview;
    return 0;
}

// The child: one window, its figures written to `resultFile`.
int child(const Site& site, const QString& window, const QString& resultFile)
{
    if (!loadSession(site)) {
        std::fprintf(stderr, "no es posible abrir el sitio %s\n", qPrintable(site.settings));
        return 1;
    }
    QStringList figures;
    int rc = 1;
    if (window == QLatin1String("empleados"))
        rc = employeesWindow(figures);
    else if (window == QLatin1String("eventos"))
        rc = eventsWindow(figures);
    else if (window == QLatin1String("tablero"))
        rc = dashboardWindow(site, figures);
    else if (window == QLatin1String("reporte"))
        rc = reportPreview(site, figures);
    QFile f(resultFile);
    if (rc != 0 || !f.open(QIODevice::WriteOnly))
        return 1;
    f.write(figures.join(QLatin1Char('\t')).toUtf8());
    return 0;
}

int run(const Site& site, const Options& opt)
{
    QString only;
    QString childResult;
    for (const QString& a : opt.rest) {
        if (a.startsWith(QLatin1String("--ventana=")))
            only = a.mid(10);
        else if (a.startsWith(QLatin1String("--resultado=")))
            childResult = a.mid(12);
    }
    if (!childResult.isEmpty())
        return child(site, only, childResult);
    if (!only.isEmpty() && !kWindows.contains(only)) {
        std::fprintf(stderr, "ventana desconocida: %s (%s)\n", qPrintable(only),
                     qPrintable(kWindows.join(QStringLiteral(", "))));
        return 1;
    }

    QTemporaryDir temp;
    const QString log = QDir(site.dir).filePath(QStringLiteral("ventanas.log"));
    const QString self = QCoreApplication::applicationFilePath();
    const char* const headers[] = {
        "| empleados: vuelta | 1ª pintura (s) | filas | al final (s) | a la mitad (s) | memoria | carga |",
        "| eventos: vuelta | 1ª pintura (s) | empleados | último empleado (s) | empleado de en medio (s) | "
        "sus marcas | memoria | carga |",
        "| tablero del año, todos: vuelta | 1ª pintura (s) | empleado-días | sólo la lectura (s) | memoria | "
        "carga |",
        "| reporte 3000, un mes: vuelta | 1ª página pintada (s) | documento entero (s) | páginas | empleados "
        "| "
        "memoria | carga |"};
    int failed = 0;
    for (int i = 0; i < kWindows.size(); ++i) {
        const QString& window = kWindows[i];
        if (!only.isEmpty() && window != only)
            continue;
        std::printf("%s\n", headers[i]);
        for (int n = 0; n < opt.times; ++n) {
            const QString result = temp.filePath(QStringLiteral("%1-%2").arg(window).arg(n));
            const double load = loadAverage();
            const ChildRun r = runChild(self,
                                        {QStringLiteral("ventanas"), QStringLiteral("--ventana=") + window,
                                         QStringLiteral("--resultado=") + result},
                                        log);
            QFile f(result);
            if (r.exitCode != 0 || !f.open(QIODevice::ReadOnly)) {
                std::printf("| %s | falló (ver %s) |\n", qPrintable(window), qPrintable(log));
                ++failed;
                continue;
            }
            const QStringList figures = QString::fromUtf8(f.readAll()).split(QLatin1Char('\t'));
            std::printf("| %d | %s | %.0f MB | %.1f |\n", n + 1,
                        qPrintable(figures.join(QStringLiteral(" | "))), r.peakKb / 1024.0, load);
            std::fflush(stdout);
        }
    }
    return failed ? 1 : 0;
}

const ScalePartRegistration reg({
    .name = QStringLiteral("ventanas"),
    .summary = QStringLiteral("empleados, eventos, tablero del año y reporte 3000 de un mes, sin pantalla"),
    .order = 30,
    .run = run,
});

} // namespace
} // namespace marcora::scale
