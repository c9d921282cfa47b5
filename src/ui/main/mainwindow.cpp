/*
 * Main window: a splitter with an option bar on the left and a stacked desk on the right, whose
 * page 0 is a plain title and page 1 a first-steps guide. Every function the user can open is an
 * Entry in m_entries keyed by tag; bar items, menu actions and guide buttons all call dispatch,
 * which finds the entry and runs its open function after closing other windows. refreshAll
 * rebuilds the division list and which entries show from each entry's predicate, so it must follow
 * any change of division, user or rights. buildEntries must run before buildMenus, which makes one
 * action per entry at the same index.
 */
#include "mainwindow.h"

#include "aboutwindow.h"
#include "auditwindow.h"
#include "backupwindow.h"
#include "catalogs/divisions.h"
#include "catalogs/settingswriter.h"
#include "core/rightslevel.h"
#include "core/sessionstate.h"
#include "core/settingsstore.h"
#include "optionbar.h"
#include "ui/catalogs/departmentswindow.h"
#include "ui/catalogs/divisionswindow.h"
#include "ui/catalogs/employeeswindow.h"
#include "ui/catalogs/eventswindow.h"
#include "ui/catalogs/groupchangewizard.h"
#include "ui/catalogs/holidayswindow.h"
#include "ui/catalogs/permitswindow.h"
#include "ui/catalogs/schedulewindow.h"
#include "ui/help/helptopics.h"
#include "ui/help/helpwindow.h"
#include "ui/import/importwindow.h"
#include "ui/import/migrationwindow.h"
#include "ui/options/configwindow.h"
#include "ui/reports/dashboardwindow.h"
#include "ui/reports/dayexplanationlink.h"
#include "ui/reports/reportwizard.h"
#include "ui/users/userswindow.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/jobrunner.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCommandLinkButton>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace marcora::ui {

namespace {

// A division id of 0 means none is chosen; the entries that need a division and the guide both
// test this.
bool divisionSelected()
{
    return core::session().CurrentDivisionId != 0;
}

// Indexed by Entry::group, so every group number used in m_entries must be 0..3.
const char* const kGroupFolders[] = {"Catálogos", "Eventos de Reloj", "Reportes y Movimientos", "Sistema"};

// The hint's long part: what follows "|" when a hint has both parts.
QString longHint(const QString& hint)
{
    // Example: "Abrir|Abre el archivo" gives "Abre el archivo"; a hint with no bar comes back
    // whole.
    const int bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

// Opens a window of type W as a non-modal function window.
template <typename W> MainWindow::Opener nonModal()
{
    // W must take (Prompter&, QWidget*); the new window is parented to the main window, then adopt
    // makes it a separate top-level that deletes itself on close.
    return [](MainWindow& m) -> QWidget* {
        auto* w = new W(m.prompter(), &m);
        m.adopt(w);
        w->show();
        return w;
    };
}

} // namespace

MainWindow::MainWindow(core::Prompter& prompter, QWidget* parent) : QMainWindow(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frm_Main"));
    setWindowTitle(QStringLiteral("Marcora"));
    setWindowIcon(Icons::application());
    // Depth 16 or more counts as high colour and picks the icon set used in the bar; with no
    // primary screen the session value is left unchanged.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        core::session().HighColorDisplay = screen->depth() > 15;

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("spl_Opt"));
    m_bar = new OptionBar(m_splitter);
    // reset makes folder 0 the division list; itemActivated relies on folder 0 holding divisions.
    m_bar->reset(QStringLiteral("Divisiones"));
    m_bar->setContextMenuPolicy(Qt::CustomContextMenu);
    m_desk = new QStackedWidget(m_splitter);
    m_desk->setObjectName(QStringLiteral("stk_Desk"));
    auto* desk = new QLabel(m_desk);
    desk->setObjectName(QStringLiteral("pnl_Desk"));
    desk->setAlignment(Qt::AlignCenter);
    desk->setText(QStringLiteral("<div style='color:#7f8c8d'><span style='font-size:28pt; font-weight:bold'>"
                                 "Marcora</span><br/>Control de asistencia</div>"));
    desk->setAutoFillBackground(true);
    m_desk->addWidget(desk);
    // The guide is page 1; updateGuide and event switch pages by these indexes.
    m_desk->addWidget(buildGuide());
    m_splitter->addWidget(m_bar);
    m_splitter->addWidget(m_desk);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({220, 740});
    setCentralWidget(m_splitter);

    buildEntries();
    buildMenus();
    buildStatus();
    HelpTopics::installKey();

    connect(m_bar, &OptionBar::itemHovered, this, [this](const QString& d) { m_panHint->setText(d); });
    // In folder 0 the tag is a division id; in every other folder it is an entry tag for dispatch.
    connect(m_bar, &OptionBar::itemActivated, this, [this](int folder, int tag, const QString& caption) {
        if (folder == 0)
            divisionClicked(tag, caption);
        else
            dispatch(tag);
    });
    connect(m_bar, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("mnu_Bar"));
        menu.addAction(QStringLiteral("&Ocultar"), this, [this] { toggleBar(false); });
        QMenu* speed = menu.addMenu(QStringLiteral("&Velocidad"));
        // The same actions as the speed group in the View menu, so both menus share one check
        // mark.
        for (QAction* a : std::as_const(m_speedActions))
            speed->addAction(a);
        menu.exec(m_bar->mapToGlobal(pos));
    });

    // Bar and status line as they were left; an unreadable value counts as shown.
    const core::SettingsStore store(core::session().settingsFile);
    bool barShown = true, statusShown = true;
    if (!core::session().settingsFile.isEmpty() && QFileInfo::exists(core::session().settingsFile)) {
        barShown = store.value(QStringLiteral("OutlookShow")) != QLatin1String("0");
        statusShown = store.value(QStringLiteral("StatusShow")) != QLatin1String("0");
    }
    // The size a first start opens at; later ones take the user's own (WindowState).
    resize(1000, 680);
    // The View menu's check marks are set to match, since they were made unchecked in buildMenus.
    m_bar->setVisible(barShown);
    m_actBar->setChecked(barShown);
    statusBar()->setVisible(statusShown);
    m_actStatus->setChecked(statusShown);
    // Needs m_panUser, so it must come after buildStatus.
    fitUserPanel();
    m_panCompany->setText(QStringLiteral("(Ninguna División)"));
}

MainWindow::~MainWindow() = default;

void MainWindow::buildEntries()
{
    // Predicates are lambdas read each time they are called, so they follow the session's current
    // level and division without rebuilding the list.
    auto level = [] { return core::session().CurrentUserLevel; };
    using Right = core::RightsLevel::Right;
    auto may = [](Right r) { return core::RightsLevel::allows(core::session().CurrentUserLevel, r); };
    auto inDivision = [] { return divisionSelected(); };
    // List order sets menu and bar order, and entries of one group must stay together; tags need
    // not be ascending (120 comes first) but must be unique, because dispatch and menuAction stop
    // at the first match.
    m_entries = {
        {120, 0, QStringLiteral("Departamentos"), 13, QStringLiteral("Mantenimiento de Departamentos"),
         QStringLiteral("Depar&tamentos..."), QStringLiteral("itm_Departamentos"), QString(), inDivision,
         true, nonModal<DepartmentsWindow>()},
        {10, 0, QStringLiteral("Horarios"), 3,
         QStringLiteral("Mantenimiento de horarios normales y de tiempo extra"),
         QStringLiteral("&Horarios..."), QStringLiteral("itm_Horarios"), QString(), inDivision, true,
         nonModal<ScheduleWindow>()},
        {20, 0, QStringLiteral("Empleados"), 5, QStringLiteral("Mantenimiento del catálogo de empleados"),
         QStringLiteral("&Personal..."), QStringLiteral("itm_Personal"), QString(), inDivision, true,
         nonModal<EmployeesWindow>()},
        {30, 0, QStringLiteral("Días Inhábiles"), 4,
         QStringLiteral("Mantenimiento de días festivos para la división seleccionada"),
         QStringLiteral("&Días Inhábiles..."), QStringLiteral("itm_Inhabil"), QString(), inDivision, true,
         nonModal<HolidaysWindow>()},
        {40, 0, QStringLiteral("Permisos e Incapacidades"), 6,
         QStringLiteral("Mantenimiento del catálogo de permisoso e incapacidades"),
         QStringLiteral("Per&misos..."), QStringLiteral("itm_Permisos"), QString(), inDivision, false,
         nonModal<PermitsWindow>()},
        {50, 1, QStringLiteral("Eventos de reloj"), 8,
         QStringLiteral("Listado de eventos de reloj en el sistema por empleado"),
         QStringLiteral("E&ventos..."), QStringLiteral("itm_Eventos"), QString(), inDivision, false,
         nonModal<EventsWindow>()},
        {60, 1, QStringLiteral("Importar archivo con eventos de reloj"), 7,
         QStringLiteral("Importa archivo de reloj con eventos al sistema"),
         QStringLiteral("&Importar Archivo de Reloj..."), QStringLiteral("itm_Importar"),
         QStringLiteral("Lee desde la unidad de disco el archivo de reloj"),
         [=] { return divisionSelected() && may(Right::Import); }, true,
         [](MainWindow& m) -> QWidget* {
             // Modal: exec blocks until the import closes, and nullptr tells the caller no window
             // stays open.
             ImportWindow w(core::session(), m.prompter(), &m);
             w.exec();
             return nullptr;
         }},
        {70, 2, QStringLiteral("Reportes"), 9, QStringLiteral("Genera los diferentes reportes de asistencia"),
         QStringLiteral("&Reportes..."), QStringLiteral("itm_Reportes"), QString(), inDivision, true,
         [](MainWindow& m) -> QWidget* {
             // One wizard for the whole run: hidden after use, re-initialised when chosen again.
             auto* w = m.findChild<ReportWizard*>(QStringLiteral("frm_Report"), Qt::FindDirectChildrenOnly);
             if (w) {
                 // Reusing the existing wizard needs initialize to clear what the last use left in
                 // it.
                 w->initialize();
             } else {
                 w = new ReportWizard(m.prompter(), &m);
                 m.adopt(w);
             }
             w->show();
             w->raise();
             return w;
         }},
        {75, 2, QStringLiteral("Tablero de Asistencia"), 9,
         QStringLiteral("Gráficas de asistencia, retardos y tiempo extra del periodo analizado"),
         QStringLiteral("Ta&blero de Asistencia..."), QStringLiteral("itm_Tablero"), QString(), inDivision,
         true,
         [](MainWindow& m) -> QWidget* {
             auto* w = new DashboardWindow(m.prompter(), &m);
             // The connection's context is the dashboard, so it ends when the dashboard deletes
             // itself on close; the explanation window is parented to the dashboard.
             connect(w, &DashboardWindow::dayExplanationRequested, w,
                     [w, &m](const QString& card, const QDate& day, const QString& name) {
                         openDayExplanation(m.prompter(), card, name, day, w);
                     });
             m.adopt(w);
             w->show();
             return w;
         }},
        {80, 2, QStringLiteral("Movimientos en Grupo"), 10, QStringLiteral("Cambios en grupo para empleados"),
         QStringLiteral("Cambios en &Grupo..."), QStringLiteral("itm_Grupo"), QString(),
         [=] { return divisionSelected() && may(Right::ChangeCatalogs); }, true,
         [](MainWindow& m) -> QWidget* {
             GroupChangeWizard w(m.prompter(), &m);
             w.exec();
             return nullptr;
         }},
        {90, 3, QStringLiteral("Divisiones"), 2, QStringLiteral("Mantenimiento de divisiones"),
         QStringLiteral("Divisio&nes..."), QStringLiteral("itm_Divisiones"), QString(),
         [=] { return may(Right::Administer); }, true,
         [](MainWindow& m) -> QWidget* {
             auto* w = new DivisionsWindow(m.prompter(), &m);
             // Any change to divisions rebuilds the bar, so added, renamed or removed divisions
             // show at once.
             connect(w, &DivisionsWindow::divisionsChanged, &m, &MainWindow::refreshAll);
             m.adopt(w);
             w->show();
             return w;
         }},
        {100, 3, QStringLiteral("Usuarios"), 11, QStringLiteral("Mantenimiento de los accesos al sistema"),
         QStringLiteral("&Usuarios..."), QStringLiteral("itm_Usuarios"), QString(),
         [=] { return may(Right::Administer); }, true,
         [](MainWindow& m) -> QWidget* {
             auto* w = new UsersWindow(m.prompter(), &m);
             // A user change may alter the current user's name or level text, so the status panel
             // is refitted.
             connect(w, &UsersWindow::usersChanged, &m, [&m] { m.fitUserPanel(); });
             m.adopt(w);
             w->show();
             return w;
         }},
        {110, 3, QStringLiteral("Opciones de Sistema"), 12, QStringLiteral("Configuración del sistema"),
         QStringLiteral("&Opciones y Utilerías..."), QStringLiteral("itm_Opciones"), QString(),
         [=] { return may(Right::Administer); }, true,
         [](MainWindow& m) -> QWidget* {
             ConfigWindow w(m.prompter(), &m);
             w.exec();
             return nullptr;
         }},
        {112, 3, QStringLiteral("Respaldar"), 14,
         QStringLiteral("Respaldo de toda la base de datos en un archivo"), QStringLiteral("Respald&ar..."),
         QStringLiteral("itm_Respaldar"), QString(), [=] { return may(Right::Administer); }, true,
         [](MainWindow& m) -> QWidget* {
             // Backup runs to the end here and leaves no window open.
             BackupWindow::backup(m.prompter(), &m);
             return nullptr;
         }},
        {114, 3, QStringLiteral("Restaurar"), 15,
         QStringLiteral("Restauración de un respaldo de la base de datos"), QStringLiteral("R&estaurar..."),
         QStringLiteral("itm_Restaurar"), QString(), [=] { return may(Right::Administer); }, true,
         [](MainWindow& m) -> QWidget* {
             // Everything the session holds (division, user, lists) came from the data just
             // replaced: the session starts again on the restored data.
             if (BackupWindow::restore(m.prompter(), &m))
                 m.reopenSession();
             return nullptr;
         }},
        {116, 3, QStringLiteral("Bitácora"), 16, QStringLiteral("Quién cambió qué y cuándo"),
         QStringLiteral("Bitá&cora..."), QStringLiteral("itm_Bitacora"), QString(),
         [=] { return AuditWindow::allowed(level()); }, false,
         [](MainWindow& m) -> QWidget* {
             // The level is checked again because dispatch runs any entry by tag without testing
             // its shown predicate.
             if (!AuditWindow::allowed(core::session().CurrentUserLevel))
                 return nullptr;
             auto* w = new AuditWindow(m.prompter(), &m);
             m.adopt(w);
             w->show();
             return w;
         }},
    };
}

QWidget* MainWindow::buildGuide()
{
    auto* guide = new QWidget(m_desk);
    guide->setObjectName(QStringLiteral("pnl_Guide"));
    auto* lay = new QVBoxLayout(guide);
    lay->setContentsMargins(32, 24, 32, 24);
    auto* title = new QLabel(
        QStringLiteral("<span style='font-size:16pt; font-weight:bold'>Primeros pasos</span>"), guide);
    lay->addWidget(title);
    auto* intro =
        new QLabel(QStringLiteral("Para empezar a controlar la asistencia, siga estos pasos en orden. "
                                  "Cada uno abre su ventana; la barra de la izquierda y el menú "
                                  "«Opciones» llevan a las mismas ventanas."),
                   guide);
    intro->setWordWrap(true);
    lay->addWidget(intro);
    // The steps in the order a new installation needs them: nothing can be analysed before there
    // are employees with schedules, and employees belong to a division and its departments.
    const struct
    {
        int tag;
        const char* text;
        const char* detail;
    } steps[] = {
        {90, "Dar de alta la división",
         "La empresa o planta cuyo personal se controla. Después selecciónela en la barra, bajo "
         "«Divisiones»."},
        {120, "Dar de alta los departamentos", "Las áreas en que se agrupan los empleados de la división."},
        {10, "Definir los horarios", "Las entradas, salidas, comidas y tolerancias de cada turno."},
        {20, "Dar de alta a los empleados",
         "Uno por uno, o todos de una vez con «Importar» en la ventana de empleados."},
        {60, "Importar los archivos de los relojes",
         "Las marcas de entrada y salida que registraron los relojes."},
        {70, "Analizar la asistencia e imprimir los reportes",
         "El asistente de reportes analiza el periodo elegido y muestra, imprime o exporta el resultado."},
    };
    // n numbers the buttons 1 to 6 in array order, independent of the tags.
    int n = 0;
    for (const auto& st : steps) {
        auto* b = new QCommandLinkButton(QStringLiteral("%1. %2").arg(++n).arg(QString::fromUtf8(st.text)),
                                         QString::fromUtf8(st.detail), guide);
        b->setObjectName(QStringLiteral("btn_Step%1").arg(st.tag));
        const int tag = st.tag;
        connect(b, &QCommandLinkButton::clicked, this, [this, tag] { dispatch(tag); });
        lay->addWidget(b);
        // m_steps pairs each tag with its button so updateGuide can enable them by entry.
        m_steps.append({tag, b});
    }
    m_guideNote = new QLabel(guide);
    m_guideNote->setObjectName(QStringLiteral("lbl_GuideNote"));
    m_guideNote->setWordWrap(true);
    lay->addWidget(m_guideNote);
    lay->addStretch(1);
    guide->setAutoFillBackground(true);
    return guide;
}

void MainWindow::updateGuide()
{
    // The guide stays until the current division has people to control.
    const bool guide =
        !divisionSelected() || catalogs::Divisions::employeeCount(core::session().CurrentDivisionId) == 0;
    // Page 1 is the guide, page 0 the plain title.
    m_desk->setCurrentIndex(guide ? 1 : 0);
    if (!guide)
        return;
    // blocked becomes true if any step is disabled; the note then gives the first matching reason:
    // no rights and no division, no division, or a level too low for some step.
    bool blocked = false;
    for (const auto& [tag, button] : std::as_const(m_steps)) {
        const auto e = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [tag](const Entry& x) { return x.tag == tag; });
        // A step is usable only when its entry exists, can open and its shown predicate holds now.
        const bool usable = e != m_entries.cend() && e->open && e->shown();
        button->setEnabled(usable);
        blocked = blocked || !usable;
    }
    if (!blocked)
        m_guideNote->clear();
    else if (!core::RightsLevel::allows(core::session().CurrentUserLevel,
                                        core::RightsLevel::Right::Administer) &&
             !divisionSelected())
        m_guideNote->setText(QStringLiteral("Pida al administrador del sistema que dé de alta la división."));
    else if (!divisionSelected())
        m_guideNote->setText(QStringLiteral("Los pasos siguientes se habilitan al seleccionar una división "
                                            "en la barra de la izquierda."));
    else
        m_guideNote->setText(QStringLiteral("Los pasos deshabilitados requieren un nivel de acceso mayor."));
}

void MainWindow::buildMenus()
{
    m_menuOptions = menuBar()->addMenu(QStringLiteral("&Opciones"));
    m_menuOptions->setObjectName(QStringLiteral("mnu_Opciones"));
    // lastGroup starts at 0, so each change of group adds a separator after the previous group:
    // m_separators[g] ends up following group g's items, and the fourth one, added after the
    // migrate action, follows group 3.
    int lastGroup = 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (e.group != lastGroup) {
            m_separators << m_menuOptions->addSeparator();
            lastGroup = e.group;
        }
        QAction* a = m_menuOptions->addAction(e.menuText);
        a->setObjectName(e.menuName);
        if (!e.menuHint.isEmpty())
            a->setStatusTip(e.menuHint);
        // An entry with no open function keeps its action disabled.
        a->setEnabled(bool(e.open));
        const int tag = e.tag;
        connect(a, &QAction::triggered, this, [this, tag] { dispatch(tag); });
        // m_entryActions[i] belongs to m_entries[i]; refreshAll and menuAction depend on that
        // index match.
        m_entryActions << a;
    }
    m_actMigrate = m_menuOptions->addAction(QStringLiteral("Importar datos de una instalación anterior..."));
    m_actMigrate->setObjectName(QStringLiteral("itm_Migrar"));
    m_actMigrate->setStatusTip(
        QStringLiteral("Trae los datos de la carpeta de base de datos de una instalación anterior"));
    // Hidden until refreshAll finds the administrator right.
    m_actMigrate->setVisible(false);
    connect(m_actMigrate, &QAction::triggered, this, &MainWindow::migrateLegacy);
    m_separators << m_menuOptions->addSeparator();
    QAction* quit = m_menuOptions->addAction(QStringLiteral("&Salir"));
    quit->setObjectName(QStringLiteral("itm_Salir"));
    quit->setStatusTip(QStringLiteral("Termina su sesión con el sistema"));
    // Ctrl+Q from any window of the program; the closing question still follows.
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::ApplicationShortcut);
    // Goes through closeEvent, so the running-job check and the question still apply.
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&Ver"));
    view->setObjectName(QStringLiteral("mnu_Ver"));
    m_actBar = view->addAction(QStringLiteral("Barra de Opciones"));
    m_actBar->setObjectName(QStringLiteral("itm_BarraOpciones"));
    m_actBar->setCheckable(true);
    connect(m_actBar, &QAction::triggered, this, [this](bool on) { toggleBar(on); });
    m_actStatus = view->addAction(QStringLiteral("Línea de Estado"));
    m_actStatus->setObjectName(QStringLiteral("itm_LineaEstado"));
    m_actStatus->setCheckable(true);
    connect(m_actStatus, &QAction::triggered, this, [this](bool on) { toggleStatus(on); });

    // The group makes the three speeds mutually exclusive; each action's data holds the speed that
    // setOutlookSpeed compares.
    auto* speeds = new QActionGroup(this);
    const struct
    {
        const char* text;
        int speed;
    } speedList[] = {{"&Lenta", 1}, {"&Mediana", 5}, {"&Rápida", 10}};
    for (const auto& s : speedList) {
        QAction* a = speeds->addAction(QString::fromUtf8(s.text));
        a->setCheckable(true);
        a->setData(s.speed);
        const int sp = s.speed;
        connect(a, &QAction::triggered, this, [this, sp] { setOutlookSpeed(sp); });
        m_speedActions << a;
    }
    // Lenta is checked until setOutlookSpeed is called with the stored speed.
    m_speedActions.first()->setChecked(true);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Ayuda"));
    help->setObjectName(QStringLiteral("mnu_Ayuda"));
    help->addAction(QStringLiteral("C&ontenido..."), this, [this] { openHelp(QStringLiteral("contenido")); })
        ->setObjectName(QStringLiteral("itm_Contenido"));
    help->addAction(QStringLiteral("&Buscar Ayuda en..."), this,
                    [this] { openHelp(QStringLiteral("buscar")); })
        ->setObjectName(QStringLiteral("itm_Buscar"));
    help->addAction(QStringLiteral("Cómo &Usar la Ayuda..."), this,
                    [this] { openHelp(QStringLiteral("ayuda")); })
        ->setObjectName(QStringLiteral("itm_ComoUsar"));
    help->addSeparator();
    help->addAction(QStringLiteral("Ortivex en el &Internet.."), this,
                    [this] { openAddress(QStringLiteral("WebHome")); })
        ->setObjectName(QStringLiteral("itm_Internet"));
    help->addAction(QStringLiteral("Actuali&zaciones de Marcora..."), this,
                    [this] { openAddress(QStringLiteral("WebUpdates")); })
        ->setObjectName(QStringLiteral("itm_Actualizaciones"));
    help->addAction(QStringLiteral("Reporte de &Errores..."), this,
                    [this] { openAddress(QStringLiteral("WebErrors")); })
        ->setObjectName(QStringLiteral("itm_Errores"));
    help->addSeparator();
    help->addAction(QStringLiteral("Acerca de &Marcora..."), this, [this] { openAbout(); })
        ->setObjectName(QStringLiteral("itm_Acerca"));
}

void MainWindow::buildStatus()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("stb_Status"));
    bar->setSizeGripEnabled(true);
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    // Ignored horizontal policy lets the stretches alone share the width: 20, 20 and 60 split the
    // bar about 1:1:3, so long texts cannot widen a panel beyond its share.
    auto panel = [&](const char* name, const char* hint, int stretch) {
        auto* l = new QLabel(bar);
        l->setObjectName(QString::fromLatin1(name));
        l->setToolTip(QString::fromUtf8(hint));
        l->setStatusTip(QString::fromUtf8(hint));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(40);
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        bar->addWidget(l, stretch);
        return l;
    };
    m_panUser = panel("pan_User", "Usuario en el sistema", 20);
    m_panCompany = panel("pan_Company", "Empresa Activa", 20);
    m_panHint = panel("pan_Hint", "Línea de Mensajes", 60);
    // bar is captured so the menu opens at the click point mapped from the status bar.
    connect(bar, &QWidget::customContextMenuRequested, this, [this, bar](const QPoint& pos) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("mnu_Status"));
        menu.addAction(QStringLiteral("&Ocultar"), this, [this] { toggleStatus(false); });
        menu.exec(bar->mapToGlobal(pos));
    });
}

bool MainWindow::event(QEvent* event)
{
    // Hints go to the message panel, never over the other two.
    if (event->type() == QEvent::StatusTip) {
        // The null test covers status tips arriving before buildStatus has made the panel.
        if (m_panHint)
            m_panHint->setText(longHint(static_cast<QStatusTipEvent*>(event)->tip()));
        // Returning true keeps QMainWindow from also writing the tip into the status bar's own
        // message area.
        return true;
    }
    // Back from a catalogue window: the guide gives way once the division has employees.
    if (event->type() == QEvent::WindowActivate && m_desk->currentIndex() == 1 && !core::session().StartingUp)
        updateGuide();
    return QMainWindow::event(event);
}

QString MainWindow::userText() const
{
    // With no login name the user shows as generic; otherwise the full name is shown, followed by
    // the level's suffix.
    const QString name = core::session().CurrentUserName.isEmpty() ? QStringLiteral("Genérico")
                                                                   : core::session().CurrentUserFullName;
    return name + core::RightsLevel::shown(core::session().CurrentUserLevel).statusSuffix();
}

QAction* MainWindow::menuAction(int tag) const
{
    // Index i of m_entries matches index i of m_entryActions, so the action is taken by position.
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].tag == tag)
            return m_entryActions[i];
    return nullptr;
}

void MainWindow::fitUserPanel()
{
    // The user's name and level stay readable even when a fifth of the window is too narrow.
    m_panUser->setText(userText());
    // The minimum width is the text's width plus 12 pixels.
    m_panUser->setMinimumWidth(m_panUser->fontMetrics().horizontalAdvance(userText()) + 12);
}

void MainWindow::refreshAll()
{
    // Cursors are stacked: the wait cursor covers the whole refresh, and the arrow pushed around
    // the read makes any message from Divisions show a normal cursor; a failed read pops both.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_panCompany->setText(QStringLiteral("(Ninguna División)"));
    fitUserPanel();
    m_bar->reset(QStringLiteral("Divisiones"));

    catalogs::Divisions divisions(m_prompter);
    QList<catalogs::Division> list;
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const bool read = divisions.list(list);
    QApplication::restoreOverrideCursor();
    if (!read) {
        QApplication::restoreOverrideCursor();
        return;
    }
    const bool high = core::session().HighColorDisplay;
    // With no divisions the notice appears once per window; the guide is brought up first so it is
    // behind the notice.
    if (list.isEmpty()) {
        core::session().CurrentDivisionName = QStringLiteral("(Ninguna División)");
        if (!m_noDivisionNoticeDone) {
            m_noDivisionNoticeDone = true;
            // The first steps are already in view behind the notice.
            updateGuide();
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            m_prompter.info(QStringLiteral("No existe una división dada de alta y seleccionada.\r\nPor favor "
                                           "seleccione o dé de alta una división para usar el sistema."));
            QApplication::restoreOverrideCursor();
        }
    } else {
        // Set even when divisions exist, so a later refresh that finds none shows no notice.
        m_noDivisionNoticeDone = true;
        for (const catalogs::Division& d : list) {
            // Icon 1 marks the current division, icon 0 the others.
            const bool current = d.ID == core::session().CurrentDivisionId;
            m_bar->addItem(0, d.Name, Icons::bar(current ? 1 : 0, high),
                           d.FullName.isEmpty() ? d.Name : d.FullName, d.ID);
            if (current) {
                m_panCompany->setText(d.Name);
                core::session().CurrentDivisionName = d.Name;
            }
        }
    }

    // Everything is hidden first and shown again only where shown() holds, so a lower level hides
    // entries a previous user could see.
    for (QAction* a : std::as_const(m_entryActions))
        a->setVisible(false);
    for (QAction* s : std::as_const(m_separators))
        s->setVisible(false);
    int folder = -1;
    int folderGroup = -1;
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (!e.shown())
            continue;
        // A new bar folder starts at each change of group, which is why one group's entries must
        // be adjacent in m_entries.
        if (e.group != folderGroup) {
            folder = m_bar->addFolder(QString::fromUtf8(kGroupFolders[e.group]));
            folderGroup = e.group;
            m_separators[e.group]->setVisible(true);
        }
        // Items of entries with no open function are added disabled.
        m_bar->addItem(folder, e.caption, Icons::bar(e.icon, high), e.description, e.tag, bool(e.open));
        m_entryActions[i]->setVisible(true);
    }
    // The migrate action shows only for users with the administrator right.
    m_actMigrate->setVisible(
        core::RightsLevel::allows(core::session().CurrentUserLevel, core::RightsLevel::Right::Administer));
    updateGuide();
    QApplication::restoreOverrideCursor();
}

void MainWindow::migrateLegacy()
{
    // Without the right it returns quietly, as the action is hidden from such users anyway.
    if (!core::RightsLevel::allows(core::session().CurrentUserLevel, core::RightsLevel::Right::Administer))
        return;
    // Other windows are closed before migration replaces the data they show.
    closeAllForms();
    resetSharedDatasets();
    // legacyFolderChooser, when set, replaces the folder dialog; an empty result from either means
    // cancel.
    const QString folder =
        legacyFolderChooser
            ? legacyFolderChooser()
            : QFileDialog::getExistingDirectory(
                  this, QStringLiteral("Carpeta de la base de datos de la instalación anterior"),
                  QDir::homePath());
    if (folder.isEmpty())
        return;
    if (MigrationWindow::migrate(folder, m_prompter, this))
        refreshAll();
}

void MainWindow::divisionClicked(int tag, const QString& caption)
{
    // Choosing the division already current does nothing.
    if (tag == core::session().CurrentDivisionId)
        return;
    const bool hadDivision = divisionSelected();
    // All division icons are reset, then the chosen item is found by its caption and marked.
    QListWidget* list = m_bar->folderList(0);
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setIcon(Icons::bar(0, core::session().HighColorDisplay));
    closeAllForms();
    resetSharedDatasets();
    core::session().CurrentDivisionId = tag;
    core::session().CurrentDivisionName = caption;
    const core::SettingsStore store(core::session().settingsFile);
    // The prompter passed is null, so this reports here itself, and only when a settings file is
    // configured; without one the switch happens silently.
    if (!store.writeSetting(QStringLiteral("Empresa"), QString::number(tag), nullptr) &&
        !core::session().settingsFile.isEmpty())
        m_prompter.warning(QStringLiteral("Error: ") + catalogs::SettingsWriter::failureText());
    if (QListWidgetItem* item = m_bar->findItem(0, caption))
        item->setIcon(Icons::bar(1, core::session().HighColorDisplay));
    m_panCompany->setText(caption);
    // Going from no division to one changes which entries show, so the bar is rebuilt; switching
    // between divisions only needs the guide checked.
    if (!hadDivision)
        refreshAll();
    else
        updateGuide();
}

void MainWindow::adopt(QWidget* window)
{
    // The window frees itself when closed and becomes a separate top-level though parented to the
    // main window.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowFlag(Qt::Window);
    m_windows.append(window);
}

void MainWindow::closeAllForms(const QString& exceptName)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QList<QWidget*> refused;
    // Closing a window can add or remove top-levels, so each close restarts the scan; windows that
    // refuse are kept in refused and skipped, so the loop ends when a full pass closes nothing.
    for (;;) {
        bool closed = false;
        const QList<QWidget*> tops = QApplication::topLevelWidgets();
        for (QWidget* w : tops) {
            if (w == this || !w->isVisible() || refused.contains(w) || qobject_cast<QMenu*>(w))
                continue;
            // Only real windows and dialogs are closed; popups, tool tips and other window types
            // are left alone.
            if (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog)
                continue;
            if (!exceptName.isEmpty() && w->objectName() == exceptName)
                continue;
            // The report wizard is only hidden so its state is kept for the next use.
            if (w->objectName() == QLatin1String("frm_Report")) {
                w->hide(); // the wizard keeps its state
                continue;
            }
            if (!w->close())
                refused << w;
            // Pending events run so a closed window's teardown happens before the next scan.
            QApplication::processEvents();
            closed = true;
            break; // the list may have changed: scan again from the start
        }
        if (!closed)
            break;
    }
    QApplication::restoreOverrideCursor();
}

void MainWindow::resetSharedDatasets()
{
    // Windows keep no shared datasets open between them; only pending screen updates remain.
    QApplication::processEvents();
}

QWidget* MainWindow::openWindow(const Entry& e)
{
    // An entry without an open function does nothing.
    if (!e.open)
        return nullptr;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    closeAllForms();
    if (e.resetsShared)
        resetSharedDatasets();
    QApplication::restoreOverrideCursor();
    // Opened after the cursor is restored, so modal windows run with a normal cursor.
    return e.open(*this);
}

void MainWindow::dispatch(int tag)
{
    for (const Entry& e : std::as_const(m_entries)) {
        if (e.tag == tag) {
            openWindow(e);
            return;
        }
    }
    // A tag matching no entry is reported instead of ignored.
    m_prompter.warning(QStringLiteral("Error: El numero ") + QString::number(tag) +
                       QStringLiteral(" no está asignado."));
}

void MainWindow::setOutlookSpeed(int speed)
{
    // Anything but 1, 5 or 10 becomes 1: a stored 7 gives Lenta.
    if (speed != 1 && speed != 5 && speed != 10)
        speed = 1;
    for (QAction* a : std::as_const(m_speedActions))
        a->setChecked(a->data().toInt() == speed);
    // The bar, session and settings change only when the speed differs, so calling with the
    // current speed just syncs the check marks.
    if (m_bar->scrollStep() != speed) {
        m_bar->setScrollStep(speed);
        core::session().settings.OutlookSpeed = speed;
        core::SettingsStore(core::session().settingsFile)
            .writeSetting(QStringLiteral("OutlookSpeed"), QString::number(speed), &m_prompter);
    }
}

void MainWindow::writeViewSetting(const QString& name, bool on)
{
    // Writes "1" or "0", the values the constructor reads back; a failed write is shown as an
    // error.
    if (!catalogs::SettingsWriter::write(core::session().settingsFile,
                                         {{name, on ? QStringLiteral("1") : QStringLiteral("0")}}))
        m_prompter.error(catalogs::SettingsWriter::failureText());
}

void MainWindow::toggleBar(bool show)
{
    m_bar->setVisible(show);
    m_actBar->setChecked(show);
    writeViewSetting(QStringLiteral("OutlookShow"), show);
}

void MainWindow::toggleStatus(bool show)
{
    statusBar()->setVisible(show);
    m_actStatus->setChecked(show);
    writeViewSetting(QStringLiteral("StatusShow"), show);
}

void MainWindow::openHelp(const QString& what)
{
    HelpWindow::showHelp(this, what);
}

void MainWindow::openAddress(const QString& key)
{
    // A stored address for the key comes first; blank values fall back to a built-in address per
    // key.
    QString url = core::SettingsStore(core::session().settingsFile).value(key).trimmed();
    if (url.isEmpty()) {
        if (key == QLatin1String("WebUpdates"))
            url = QStringLiteral("https://www.ortivex.com/marcora/actualizaciones");
        else if (key == QLatin1String("WebErrors"))
            url = QStringLiteral("https://www.ortivex.com/marcora/errores");
        else
            url = QStringLiteral("https://www.ortivex.com/");
    }
    if (!QDesktopServices::openUrl(QUrl(url)))
        m_prompter.error(QStringLiteral("Error: Imposible la conexión a la página de Internet"));
}

void MainWindow::openAbout()
{
    AboutWindow about(m_prompter, this);
    about.exec();
}

void MainWindow::reopenSession()
{
    closeAllForms();
    resetSharedDatasets();
    // With no reopen function, or one that fails, the session no longer matches the data, so the
    // program closes without asking.
    if (!m_reopen || !m_reopen()) {
        closeWithoutQuestion();
        return;
    }
    refreshAll();
}

void MainWindow::closeWithoutQuestion()
{
    // m_noQuestion skips both the running-job check and the question in closeEvent.
    m_noQuestion = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Once a close is accepted, later close events, such as ones reached during closeAllForms, are
    // accepted at once.
    if (m_closing) {
        event->accept();
        return;
    }
    // Running jobs block closing unless the close was requested without a question.
    if (!m_noQuestion && JobRunner::anyRunning()) {
        m_prompter.info(QStringLiteral("Hay un proceso en curso. Espere a que termine o cancélelo "
                                       "antes de terminar el programa."));
        event->ignore();
        return;
    }
    if (!m_noQuestion &&
        !m_prompter.askYesNo(QStringLiteral("¿Está usted seguro de terminar el programa?"))) {
        event->ignore();
        return;
    }
    m_closing = true;
    // StartingUp is cleared before windows close, so event no longer skips guide updates.
    core::session().StartingUp = false;
    closeAllForms();
    resetSharedDatasets();
    // The wizard survives hidden while the program runs; at the end it goes too.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->objectName() == QLatin1String("frm_Report"))
            w->deleteLater();
    // m_shutdown runs last, after every other window is closed or queued for deletion.
    if (m_shutdown)
        m_shutdown();
    event->accept();
}

} // namespace marcora::ui
