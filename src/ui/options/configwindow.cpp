/*
 * Runs the options dialog. Eight tab pages create member widgets, and bindFields then ties each
 * one to an OptionsForm member through a FieldBinding with show, read, a field id and a focus
 * widget. The constructor loads the session's options through those bindings. Aceptar reads every
 * binding into a fresh form, verifies it with Options and, when the check fails, opens the failing
 * page and focuses the bound widget; otherwise it stores the form. applyEnabling keeps dependent
 * widgets in step with their controlling boxes. Database tools and purges run through a JobRunner,
 * and the dialog refuses to close while one runs.
 */
#include "configwindow.h"

#include "core/sessionstate.h"
#include "nomipaqfolderdialog.h"
#include "storage/configtable.h"
#include "ui/widgets/datefield.h"
#include "ui/widgets/jobrunner.h"
#include "ui/widgets/storedtext.h"
#include "ui/widgets/timefield.h"
#include "ui/widgets/titlelabel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace marcora::ui {

using catalogs::Options;
using catalogs::OptionsForm;

namespace {

// Names the widget and returns the same pointer, so creating and naming fit one expression.
template <typename W> W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLabel* buddyLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

// Accepts only ASCII digits, or nothing, up to maxLength characters; e.g. maxLength 3 allows at
// most "999".
QLineEdit* digitsEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = named(new QLineEdit(parent), name);
    e->setMaxLength(maxLength);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setMaximumWidth(60);
    return e;
}

} // namespace

// The page builders must run before bindFields, because the bindings capture the member widgets
// they create; load then needs the bindings.
ConfigWindow::ConfigWindow(core::Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_runner(new JobRunner(prompter, this))
{
    setObjectName(QStringLiteral("frm_Config"));
    setWindowTitle(QStringLiteral("Marcora"));
    m_tabs = named(new QTabWidget(this), "tab_Pages");
    m_tabs->addTab(pageGeneral(), QStringLiteral("&General"));
    m_tabs->addTab(pageFunctions(), QStringLiteral("&Funciones"));
    m_tabs->addTab(pageEmployees(), QStringLiteral("Empleados"));
    m_tabs->addTab(pageCalculation(), QStringLiteral("Cálcul&o"));
    m_tabs->addTab(pagePayroll(), QStringLiteral("Nómina"));
    m_tabs->addTab(pageClock(), QStringLiteral("R&eloj"));
    m_tabs->addTab(pageDatabase(), QStringLiteral("&Base de Datos"));
    m_tabs->addTab(pagePurge(), QStringLiteral("&Purgar Datos"));

    m_ok = named(new QPushButton(QStringLiteral("Aceptar"), this), "btn_Ok");
    m_ok->setDefault(true);
    m_cancel = named(new QPushButton(QStringLiteral("Cancelar"), this), "btn_Cancel");
    connect(m_ok, &QPushButton::clicked, this, &ConfigWindow::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(m_ok);
    bl->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral("Configuración y Mantenimiento"), this));
    layout->addWidget(m_tabs, 1);
    layout->addLayout(bl);
    bindFields();

    // The session's options become a form, the function list is filled in through Options, and
    // load shows the result.
    Options options(m_prompter);
    OptionsForm f = Options::fromSession(core::session());
    options.loadFunctions(f.functions);
    load(f);
    // The dialog always opens on the General page.
    m_tabs->setCurrentIndex(0);
    resize(760, 500);
}

QWidget* ConfigWindow::pageGeneral()
{
    auto* page = new QWidget(this);
    auto* vis = new QGroupBox(QStringLiteral(" Visualización "), page);
    m_logo = named(new QCheckBox(QStringLiteral("&Mostrar el logotipo de inicio"), vis), "chk_Logo");
    m_12h = named(new QRadioButton(QStringLiteral("1&2Hrs"), vis), "opt_12Hrs");
    m_24h = named(new QRadioButton(QStringLiteral("2&4Hrs"), vis), "opt_24Hrs");
    m_decimal =
        named(new QCheckBox(QStringLiteral("&Imprimir totales en formato decimal:"), vis), "chk_Decimal");
    m_precision = named(new QComboBox(vis), "cbo_Precision");
    m_precision->addItems({QStringLiteral("2 Decimales Redondeado"), QStringLiteral("2 Decimales Truncado")});
    m_fit = named(new QCheckBox(QStringLiteral("&Cuadrar Tiempos"), vis), "chk_Fit");
    m_showRegName = named(new QCheckBox(QStringLiteral("Imprimir nombre de registro en los reportes."), vis),
                          "chk_ShowRegName");
    auto* vg = new QGridLayout(vis);
    vg->addWidget(m_logo, 0, 0, 1, 3);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(new QLabel(QStringLiteral("Impresión de tiempo:"), vis));
    timeRow->addWidget(m_12h);
    timeRow->addWidget(m_24h);
    timeRow->addStretch();
    vg->addLayout(timeRow, 1, 0, 1, 3);
    vg->addWidget(m_decimal, 2, 0);
    vg->addWidget(m_precision, 2, 1);
    vg->addWidget(m_fit, 2, 2);
    vg->addWidget(m_showRegName, 3, 0, 1, 3);
    // Decimal printing decides whether the precision and time-fitting boxes can be used.
    connect(m_decimal, &QCheckBox::toggled, this, &ConfigWindow::applyEnabling);

    auto* card = new QGroupBox(QStringLiteral(" Número de Tarjeta "), page);
    m_idDigits = named(new QSpinBox(card), "txt_IDDigits");
    // Digit counts from 3 to 15; QSpinBox clamps any loaded value into that range.
    m_idDigits->setRange(3, 15);
    m_idFormat = named(new QCheckBox(QStringLiteral("&Formato a números de tarjeta"), card), "chk_IDFormat");
    auto* cg = new QHBoxLayout(card);
    cg->addWidget(buddyLabel(QStringLiteral("Má&ximo número de dígitos:"), m_idDigits, card));
    cg->addWidget(m_idDigits);
    cg->addSpacing(20);
    cg->addWidget(m_idFormat);
    cg->addStretch();

    auto* pay = new QGroupBox(QStringLiteral(" Número de Nómina "), page);
    m_idnDigits = named(new QSpinBox(pay), "txt_IDNDigits");
    m_idnDigits->setRange(4, 30);
    m_noiNote = named(new QLabel(QStringLiteral("(Se recomiendan 5 dígitos para NOI)"), pay), "lbl_NoiNote");
    m_numeric = named(new QRadioButton(QStringLiteral("N&umérico"), pay), "opt_Numeric");
    m_alpha = named(new QRadioButton(QStringLiteral("&Alfanumérico"), pay), "opt_Alpha");
    m_idnFormat = named(new QCheckBox(QStringLiteral("Forma&to a números de nómina"), pay), "chk_IDNFormat");
    auto* pg = new QGridLayout(pay);
    pg->addWidget(buddyLabel(QStringLiteral("Máximo &número de dígitos:"), m_idnDigits, pay), 0, 0);
    pg->addWidget(m_idnDigits, 0, 1);
    pg->addWidget(m_noiNote, 0, 2, 1, 2);
    pg->addWidget(m_numeric, 1, 0);
    pg->addWidget(m_alpha, 1, 1, 1, 2);
    pg->addWidget(m_idnFormat, 2, 0, 1, 3);
    pg->setColumnStretch(3, 1);
    // The NOI note shows for any count but 5, e.g. for 4 or 6.
    connect(m_idnDigits, &QSpinBox::valueChanged, this, [this](int v) { m_noiNote->setVisible(v != 5); });
    connect(m_numeric, &QRadioButton::toggled, this, &ConfigWindow::applyEnabling);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(vis);
    layout->addWidget(card);
    layout->addWidget(pay);
    layout->addStretch();
    return page;
}

QWidget* ConfigWindow::pageFunctions()
{
    auto* page = new QWidget(this);
    auto* group = new QGroupBox(QStringLiteral(" Definición de Funciones "), page);
    m_fnNumber = named(new QSpinBox(group), "txt_FnNumber");
    // Function numbers go from 2 to 99; fnAddClicked proposes the next one after each add.
    m_fnNumber->setRange(2, 99);
    m_fnName = named(new QLineEdit(group), "txt_FnName");
    m_fnName->setMaxLength(30);
    m_fnList = named(new QListWidget(group), "lst_Functions");
    m_fnAdd = named(new QPushButton(QStringLiteral("&Agregar"), group), "btn_FnAdd");
    m_fnDelete = named(new QPushButton(QStringLiteral("E&liminar"), group), "btn_FnDelete");
    auto* g = new QGridLayout(group);
    g->addWidget(buddyLabel(QStringLiteral("Número:"), m_fnNumber, group), 0, 0);
    auto* numRow = new QHBoxLayout;
    numRow->addWidget(m_fnNumber);
    numRow->addWidget(new QLabel(QStringLiteral("(del 2 en adelante)"), group));
    numRow->addStretch();
    g->addLayout(numRow, 0, 1);
    g->addWidget(buddyLabel(QStringLiteral("Nombre:"), m_fnName, group), 1, 0);
    g->addWidget(m_fnName, 1, 1);
    g->addWidget(m_fnAdd, 1, 2);
    g->addWidget(buddyLabel(QStringLiteral("Funciones:"), m_fnList, group), 2, 0, Qt::AlignTop);
    g->addWidget(m_fnList, 2, 1);
    g->addWidget(m_fnDelete, 2, 2, Qt::AlignTop);
    // Agregar works only while the name holds a non-blank character.
    connect(m_fnName, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_fnAdd->setEnabled(!t.trimmed().isEmpty()); });
    connect(m_fnList, &QListWidget::itemSelectionChanged, this,
            [this] { m_fnDelete->setEnabled(!m_fnList->selectedItems().isEmpty()); });
    connect(m_fnAdd, &QPushButton::clicked, this, &ConfigWindow::fnAddClicked);
    // The selection is copied first, because deleting an item removes it from the list and changes
    // the selection.
    connect(m_fnDelete, &QPushButton::clicked, this, [this] {
        const auto sel = m_fnList->selectedItems();
        for (QListWidgetItem* i : sel)
            delete i;
        m_fnDelete->setEnabled(false);
    });
    // Both start disabled: there is no name yet and nothing is selected.
    m_fnAdd->setEnabled(false);
    m_fnDelete->setEnabled(false);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    return page;
}

QWidget* ConfigWindow::pageEmployees()
{
    auto* page = new QWidget(this);
    auto* group = new QGroupBox(QStringLiteral("Campos Adicionales"), page);
    auto* form = new QFormLayout(group);
    // Five fields, txt_Label1 to txt_Label5; m_labels[i] binds to Field Label1 + i in bindFields.
    for (int i = 0; i < 5; ++i) {
        m_labels[i] = new QLineEdit(group);
        m_labels[i]->setObjectName(QStringLiteral("txt_Label%1").arg(i + 1));
        m_labels[i]->setMaxLength(25);
        form->addRow(buddyLabel(QStringLiteral("Campo %1:").arg(i + 1), m_labels[i], group), m_labels[i]);
    }
    m_picture = named(new QCheckBox(QStringLiteral("Permitir Incluír Fotografías"), group), "chk_Picture");
    form->addRow(m_picture);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* ConfigWindow::pageCalculation()
{
    auto* page = new QWidget(this);
    auto* group = new QGroupBox(QStringLiteral(" Análisis de Eventos "), page);
    m_rounding = named(new QComboBox(group), "cbo_Rounding");
    // The position in this list is what is stored (roundingIndex), from 0 for no rounding to 6 for
    // whole hours.
    m_rounding->addItems({QStringLiteral("Sin redondeo"), QStringLiteral("5 minutos"),
                          QStringLiteral("10 minutos"), QStringLiteral("15 minutos"),
                          QStringLiteral("20 minutos"), QStringLiteral("30 minutos"),
                          QStringLiteral("Horas completas")});
    m_proxim = named(new TimeField(group, TimeField::Clock::Hours), "txt_Proxim");
    m_proxim->setMaximumWidth(70);
    m_detail = named(new QCheckBox(QStringLiteral("&Mostrar detalle del análisis de datos para:"), group),
                     "chk_Detail");
    m_msg = named(new QCheckBox(QStringLiteral("Me&nsajes (No se recomienda)"), group), "chk_Msg");
    m_wrn = named(new QCheckBox(QStringLiteral("&Advertencias"), group), "chk_Wrn");
    m_err = named(new QCheckBox(QStringLiteral("Errore&s"), group), "chk_Err");
    m_continue =
        named(new QCheckBox(QStringLiteral("&Automáticamente continuar con el reporte cuando el cálculo no "
                                           "tenga advertencias o errores."),
                            group),
              "chk_Continue");
    auto* g = new QGridLayout(group);
    g->addWidget(buddyLabel(QStringLiteral("Re&dondear eventos a:"), m_rounding, group), 0, 0);
    g->addWidget(m_rounding, 0, 1, Qt::AlignLeft);
    g->addWidget(buddyLabel(QStringLiteral("Distancia entre &eventos:"), m_proxim, group), 1, 0);
    g->addWidget(m_proxim, 1, 1, Qt::AlignLeft);
    g->addWidget(m_detail, 2, 0, 1, 2);
    auto* kinds = new QVBoxLayout;
    kinds->setContentsMargins(24, 0, 0, 0);
    kinds->addWidget(m_msg);
    kinds->addWidget(m_wrn);
    kinds->addWidget(m_err);
    g->addLayout(kinds, 3, 0, 1, 2);
    g->addWidget(m_continue, 4, 0, 1, 2);
    g->setColumnStretch(1, 1);
    connect(m_detail, &QCheckBox::toggled, this, &ConfigWindow::applyEnabling);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* ConfigWindow::pagePayroll()
{
    auto* page = new QWidget(this);
    auto* group = new QGroupBox(QStringLiteral(" Integración Con Nómina "), page);
    m_noi = named(new QRadioButton(QStringLiteral("Noi y Archivos planos"), group), "opt_Noi");
    m_nomipaq =
        named(new QRadioButton(QStringLiteral("NomiPaq Windows y archivos planos:"), group), "opt_Nomipaq");
    // Only browseClicked writes this box, after the chosen folder passes its check.
    m_nomiPath = named(new QLineEdit(group), "txt_NomipaqPath");
    m_nomiPath->setReadOnly(true);
    m_browse = named(new QPushButton(QStringLiteral("..."), group), "btn_Browse");
    m_browse->setMaximumWidth(40);
    m_nomiInc = named(new QLineEdit(group), "txt_NomiInc");
    m_nomiFal = named(new QLineEdit(group), "txt_NomiFal");
    auto* g = new QGridLayout(group);
    g->addWidget(m_noi, 0, 0, 1, 3);
    g->addWidget(m_nomipaq, 1, 0, 1, 3);
    g->addWidget(buddyLabel(QStringLiteral("Ubicación Base de Datos de Empresa de NomiPaq Windows:"),
                            m_nomiPath, group),
                 2, 0, 1, 3);
    g->addWidget(m_nomiPath, 3, 0, 1, 2);
    g->addWidget(m_browse, 3, 2);
    g->addWidget(buddyLabel(QStringLiteral("Clave para Incapacidades:"), m_nomiInc, group), 4, 0);
    g->addWidget(m_nomiInc, 4, 1);
    g->addWidget(buddyLabel(QStringLiteral("Clave para Faltas Sin goce de sueldo:"), m_nomiFal, group), 5, 0);
    g->addWidget(m_nomiFal, 5, 1);
    connect(m_nomipaq, &QRadioButton::toggled, this, &ConfigWindow::applyEnabling);
    connect(m_browse, &QPushButton::clicked, this, &ConfigWindow::browseClicked);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* ConfigWindow::pageClock()
{
    auto* page = new QWidget(this);
    auto* group = new QGroupBox(QStringLiteral(" Al importar eventos del reloj "), page);
    m_auto = named(new QRadioButton(QStringLiteral("I&dentificar automáticamente los relojes:"), group),
                   "opt_Auto");
    m_clockKind = named(new QComboBox(group), "cbo_ClockKind");
    // Index 0 is Dimep and 1 is TopData; the index is stored as ImportAutoType.
    m_clockKind->addItems({QStringLiteral("Dimep"), QStringLiteral("TopData")});
    m_fixed =
        named(new QRadioButton(
                  QStringLiteral("&No identificar, importar siempre con la siguiente configuración:"), group),
              "opt_Fixed");
    m_idPos = digitsEdit(group, "txt_IDPos", 3);
    m_idLen = digitsEdit(group, "txt_IDLen", 2);
    m_dayPos = digitsEdit(group, "txt_DayPos", 3);
    m_monthPos = digitsEdit(group, "txt_MonthPos", 3);
    m_yearPos = digitsEdit(group, "txt_YearPos", 3);
    m_yearLen = named(new QComboBox(group), "cbo_YearLen");
    // Stored as an index: 0 means a 2-digit year, 1 a 4-digit year.
    m_yearLen->addItems({QStringLiteral("2"), QStringLiteral("4")});
    m_hourPos = digitsEdit(group, "txt_HourPos", 3);
    m_minPos = digitsEdit(group, "txt_MinPos", 3);
    m_function = named(new QCheckBox(QStringLiteral("&Función:"), group), "chk_Function");
    m_funcPos = digitsEdit(group, "txt_FuncPos", 3);
    m_funcLen = named(new QComboBox(group), "cbo_FuncLen");
    m_funcLen->addItems({QStringLiteral("1"), QStringLiteral("2")});

    auto* g = new QGridLayout(group);
    auto* autoRow = new QHBoxLayout;
    autoRow->addWidget(m_auto);
    autoRow->addWidget(m_clockKind);
    autoRow->addStretch();
    g->addLayout(autoRow, 0, 0, 1, 5);
    g->addWidget(m_fixed, 1, 0, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("Posición"), group), 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Longitud"), group), 2, 2);
    // Rows 0 to 2 hold the radios and column headers. Each line call puts a label, a position box
    // and an optional length box on row r and moves down. After the six lines, r is 9, the row of
    // the Función line.
    int r = 3;
    auto line = [&](const QString& text, QWidget* pos, QWidget* len) {
        g->addWidget(buddyLabel(text, pos, group), r, 0);
        g->addWidget(pos, r, 1);
        if (len)
            g->addWidget(len, r, 2);
        ++r;
    };
    line(QStringLiteral("&Tarjeta:"), m_idPos, m_idLen);
    line(QStringLiteral("Dí&a:"), m_dayPos, nullptr);
    line(QStringLiteral("Me&s:"), m_monthPos, nullptr);
    line(QStringLiteral("Añ&o:"), m_yearPos, m_yearLen);
    line(QStringLiteral("&Horas:"), m_hourPos, nullptr);
    line(QStringLiteral("&Minutos:"), m_minPos, nullptr);
    g->addWidget(m_function, r, 0);
    g->addWidget(m_funcPos, r, 1);
    g->addWidget(m_funcLen, r, 2);
    g->setColumnStretch(4, 1);
    // Both radios are wired, so a change from either side updates the fixed-layout boxes.
    for (QRadioButton* b : {m_auto, m_fixed})
        connect(b, &QRadioButton::toggled, this, &ConfigWindow::applyEnabling);
    connect(m_function, &QCheckBox::toggled, this, &ConfigWindow::applyEnabling);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* ConfigWindow::pageDatabase()
{
    auto* page = new QWidget(this);
    auto* group = new QGroupBox(QStringLiteral(" Información de la Base de Datos "), page);
    const core::SessionState& s = core::session();
    auto* alias = named(new QLabel(s.settings.DBAlias, group), "lbl_Alias");
    // A Postgres alias shows as host:port/database, e.g. server:5432/name; otherwise the settings
    // path is shown, or the alias path when that is empty.
    const QString where =
        s.alias.isPostgres()
            ? QStringLiteral("%1:%2/%3").arg(s.alias.host).arg(s.alias.port).arg(s.alias.database)
            : (s.settings.DBPath.isEmpty() ? s.alias.path : s.settings.DBPath);
    auto* path = named(new QLabel(where, group), "lbl_Path");
    path->setWordWrap(true);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_compact = named(new QPushButton(QStringLiteral("&Compactar..."), group), "btn_Compact");
    m_repair = named(new QPushButton(QStringLiteral("Rep&arar..."), group), "btn_Repair");
    m_dbLabel = named(new QLabel(group), "lbl_DbStatus");
    m_dbProgress = named(new QProgressBar(group), "prg_Db");
    m_dbProgress->setRange(0, 100);
    m_dbProgress->setValue(0);
    auto* g = new QGridLayout(group);
    g->addWidget(new QLabel(QStringLiteral("Alias:"), group), 0, 0);
    g->addWidget(alias, 0, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Ubicación:"), group), 1, 0, Qt::AlignTop);
    g->addWidget(path, 1, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_compact);
    buttons->addWidget(m_repair);
    buttons->addStretch();
    g->addLayout(buttons, 2, 0, 1, 3);
    g->addWidget(m_dbLabel, 3, 0, 1, 3);
    g->addWidget(m_dbProgress, 4, 0, 1, 3);
    g->setColumnStretch(2, 1);
    // Each tool runs only after a Yes to its question.
    connect(m_compact, &QPushButton::clicked, this, [this] {
        if (m_prompter.askYesNo(QStringLiteral("¿Desea compactar la base de datos?")))
            runTool(catalogs::Maintenance::Tool::Compact);
    });
    connect(m_repair, &QPushButton::clicked, this, [this] {
        if (m_prompter.askYesNo(QStringLiteral("¿Desea regenerar los índices de la base de datos?")))
            runTool(catalogs::Maintenance::Tool::Reindex);
    });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* ConfigWindow::pagePurge()
{
    auto* page = new QWidget(this);
    auto* group = new QGroupBox(QStringLiteral(" Purga de Datos "), page);
    m_purgeEvents = named(new QCheckBox(QStringLiteral("&Eventos de Reloj"), group), "chk_PurgeEvents");
    m_purgeOvertime =
        named(new QCheckBox(QStringLiteral("&Horarios de Tiempo Extra"), group), "chk_PurgeOvertime");
    m_purgePermits = named(new QCheckBox(QStringLiteral("P&ermisos"), group), "chk_PurgePermits");
    // The purge date starts at today.
    m_purgeDate = named(new DateField(QDate::currentDate(), group), "txt_PurgeDate");
    m_purge = named(new QPushButton(QStringLiteral("Pur&gar..."), group), "btn_Purge");
    m_purgeLabel = named(new QLabel(group), "lbl_PurgeStatus");
    m_purgeLabel->setWordWrap(true);
    m_purgeProgress = named(new QProgressBar(group), "prg_Purge");
    m_purgeProgress->setRange(0, 100);
    m_purgeProgress->setValue(0);
    auto* g = new QGridLayout(group);
    g->addWidget(new QLabel(QStringLiteral("Datos a purgar:"), group), 0, 0, 1, 2);
    g->addWidget(m_purgeEvents, 1, 0, 1, 2);
    g->addWidget(m_purgeOvertime, 2, 0, 1, 2);
    g->addWidget(m_purgePermits, 3, 0, 1, 2);
    g->addWidget(buddyLabel(QStringLiteral("H&asta:"), m_purgeDate, group), 4, 0);
    g->addWidget(m_purgeDate, 4, 1, Qt::AlignLeft);
    g->addWidget(m_purge, 5, 0);
    g->addWidget(m_purgeLabel, 6, 0, 1, 3);
    g->addWidget(m_purgeProgress, 7, 0, 1, 3);
    g->setColumnStretch(2, 1);
    connect(m_purge, &QPushButton::clicked, this, &ConfigWindow::purgeClicked);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

void ConfigWindow::bindFields()
{
    using F = Options::Field;
    // Binds a checkbox to a bool member. Without a field id, the binding is never chosen by
    // focusFailure.
    auto check = [](QCheckBox* box, bool OptionsForm::*value, F field = F::None) {
        return FieldBinding{field, box, [=](const OptionsForm& f) { box->setChecked(f.*value); },
                            [=](OptionsForm& f) { f.*value = box->isChecked(); }};
    };
    // Two radio buttons for one yes/no option.
    auto choice = [](QRadioButton* yes, QRadioButton* no, bool OptionsForm::*value) {
        // Showing checks the yes or the no button; reading stores whether yes is checked. The yes
        // button is the focus widget, and the field is always None.
        return FieldBinding{F::None, yes,
                            [=](const OptionsForm& f) { (f.*value ? yes : no)->setChecked(true); },
                            [=](OptionsForm& f) { f.*value = yes->isChecked(); }};
    };
    auto index = [](QComboBox* box, int OptionsForm::*value, F field = F::None) {
        return FieldBinding{field, box, [=](const OptionsForm& f) { box->setCurrentIndex(f.*value); },
                            [=](OptionsForm& f) { f.*value = box->currentIndex(); }};
    };
    auto text = [](QLineEdit* edit, QString OptionsForm::*value, F field = F::None) {
        return FieldBinding{field, edit, [=](const OptionsForm& f) { edit->setText(f.*value); },
                            [=](OptionsForm& f) { f.*value = edit->text(); }};
    };
    // Digit counts stay text in the form, so that the checks see what the box holds.
    auto digits = [](QSpinBox* box, QString OptionsForm::*value, F field) {
        // Showing parses the stored text, and a non-number gives 0, which the box clamps to its
        // minimum, e.g. 3 for the card digits. Reading stores the box text, e.g. "5".
        return FieldBinding{field, box, [=](const OptionsForm& f) { box->setValue((f.*value).toInt()); },
                            [=](OptionsForm& f) { f.*value = box->text(); }};
    };
    // Label i binds to Field Label1 + i, e.g. i = 2 gives Label3 on txt_Label3.
    auto label = [this](int i) {
        QLineEdit* edit = m_labels[i];
        return FieldBinding{F(int(F::Label1) + i), edit,
                            [=](const OptionsForm& f) { setStoredText(edit, f.labels[size_t(i)]); },
                            [=](OptionsForm& f) { f.labels[size_t(i)] = edit->text(); }};
    };
    // Showing replaces the whole list. Reading appends every item, so it relies on form() starting
    // from a fresh OptionsForm.
    auto functions = FieldBinding{F::None, m_fnList,
                                  [this](const OptionsForm& f) {
                                      m_fnList->clear();
                                      m_fnList->addItems(f.functions);
                                  },
                                  [this](OptionsForm& f) {
                                      for (int i = 0; i < m_fnList->count(); ++i)
                                          f.functions << m_fnList->item(i)->text();
                                  }};
    // The path box is read only: a refused folder sends the user to the button that chooses one.
    FieldBinding nomipaqPath = text(m_nomiPath, &OptionsForm::NomipaqPath, F::NomipaqPath);
    // The focus widget is changed after the binding is made.
    nomipaqPath.focus = m_browse;

    // The order of this list is the order in which load shows and form reads. focusFailure takes
    // the first binding with a matching field id.
    m_fields = {
        check(m_logo, &OptionsForm::Logo),
        choice(m_12h, m_24h, &OptionsForm::Print12Hour),
        check(m_decimal, &OptionsForm::PrintDecimalHour),
        index(m_precision, &OptionsForm::precisionIndex),
        // Kept as checked even while decimal printing is off; it only acts on decimal times.
        check(m_fit, &OptionsForm::FitDecimalTimes),
        check(m_showRegName, &OptionsForm::ShowRegName),
        digits(m_idDigits, &OptionsForm::IDDigits, F::IDDigits),
        check(m_idFormat, &OptionsForm::IDFormat),
        digits(m_idnDigits, &OptionsForm::IDNDigits, F::IDNDigits),
        choice(m_numeric, m_alpha, &OptionsForm::IDNNumeric),
        check(m_idnFormat, &OptionsForm::IDNFormat),
        functions,
        label(0),
        label(1),
        label(2),
        label(3),
        label(4),
        check(m_picture, &OptionsForm::EmpPicture),
        index(m_rounding, &OptionsForm::roundingIndex),
        text(m_proxim, &OptionsForm::proxim, F::Proxim),
        check(m_detail, &OptionsForm::AnalisisDet, F::AnalisisDet),
        check(m_msg, &OptionsForm::AnalisisMsg),
        check(m_wrn, &OptionsForm::AnalisisWrn),
        check(m_err, &OptionsForm::AnalisisErr),
        check(m_continue, &OptionsForm::AnalisisContinue),
        choice(m_nomipaq, m_noi, &OptionsForm::UseNomipaq),
        nomipaqPath,
        text(m_nomiInc, &OptionsForm::NomiInc, F::NomiInc),
        text(m_nomiFal, &OptionsForm::NomiFal, F::NomiFal),
        choice(m_auto, m_fixed, &OptionsForm::ImportAuto),
        index(m_clockKind, &OptionsForm::ImportAutoType, F::ClockKind),
        text(m_idPos, &OptionsForm::idPos, F::CardPos),
        text(m_idLen, &OptionsForm::idLen, F::CardLen),
        text(m_dayPos, &OptionsForm::dayPos, F::DayPos),
        text(m_monthPos, &OptionsForm::monthPos, F::MonthPos),
        text(m_yearPos, &OptionsForm::yearPos, F::YearPos),
        index(m_yearLen, &OptionsForm::yearLenIndex),
        text(m_hourPos, &OptionsForm::hourPos, F::HourPos),
        text(m_minPos, &OptionsForm::minPos, F::MinPos),
        check(m_function, &OptionsForm::useFunction),
        text(m_funcPos, &OptionsForm::funcPos, F::FuncPos),
        index(m_funcLen, &OptionsForm::funcLenIndex),
    };
}

void ConfigWindow::load(const OptionsForm& f)
{
    // Setting values may already fire toggled signals, but only for boxes whose value changes.
    for (const FieldBinding& b : m_fields)
        b.show(f);
    // The note follows the box's changes, and a value the box already held is no change.
    m_noiNote->setVisible(m_idnDigits->value() != 5);
    // Enabling is applied once at the end, so it is right even when no controlling box changed.
    applyEnabling();
}

// Every state here comes only from the current widgets, so the method can run at any time and in
// any order. For example, with the fixed layout chosen and Función unchecked, the position boxes
// are on while the function position and length stay off. Decimal printing governs precision and
// fitting. The numeric payroll number governs its format box. Detail governs the three message
// kinds, NomiPaq governs its path button and keys, and the fixed layout governs every clock
// position box.
void ConfigWindow::applyEnabling()
{
    m_precision->setEnabled(m_decimal->isChecked());
    m_fit->setEnabled(m_decimal->isChecked());
    m_idnFormat->setEnabled(m_numeric->isChecked());
    for (QCheckBox* c : {m_msg, m_wrn, m_err})
        c->setEnabled(m_detail->isChecked());
    const bool nomipaq = m_nomipaq->isChecked();
    m_browse->setEnabled(nomipaq);
    m_nomiInc->setEnabled(nomipaq);
    m_nomiFal->setEnabled(nomipaq);
    const bool fixed = m_fixed->isChecked();
    m_clockKind->setEnabled(!fixed);
    for (QWidget* w : std::initializer_list<QWidget*>{m_idPos, m_idLen, m_dayPos, m_monthPos, m_yearPos,
                                                      m_yearLen, m_hourPos, m_minPos, m_function})
        w->setEnabled(fixed);
    m_funcPos->setEnabled(fixed && m_function->isChecked());
    m_funcLen->setEnabled(fixed && m_function->isChecked());
}

OptionsForm ConfigWindow::form() const
{
    // Members with no binding keep OptionsForm's default values.
    OptionsForm f;
    for (const FieldBinding& b : m_fields)
        b.read(f);
    return f;
}

void ConfigWindow::focusFailure(const Options::Failure& failure)
{
    // The page number is used as a tab index, so it relies on the tabs being added in the
    // constructor's order.
    m_tabs->setCurrentIndex(int(failure.page));
    // With no field id the page is shown and focus stays where it is.
    if (failure.field == Options::Field::None)
        return;
    // When no binding has the field, only the page changes.
    for (const FieldBinding& b : m_fields)
        if (b.field == failure.field) {
            b.focus->setFocus();
            return;
        }
}

void ConfigWindow::okClicked()
{
    Options options(m_prompter);
    const OptionsForm f = form();
    Options::Failure failure;
    // Verify fills failure when it refuses the form; nothing is stored then.
    if (!options.Verify(f, failure)) {
        focusFailure(failure);
        return;
    }
    // The wait cursor covers the store; the dialog stays open when store reports failure.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool stored = options.store(f, core::session());
    QApplication::restoreOverrideCursor();
    if (stored)
        accept();
}

void ConfigWindow::fnAddClicked()
{
    // A copy of the shown names goes to addFunction; on success the copy's last element is what
    // the list widget gains.
    QStringList list;
    for (int i = 0; i < m_fnList->count(); ++i)
        list << m_fnList->item(i)->text();
    Options options(m_prompter);
    if (!options.addFunction(list, m_fnNumber->value(), m_fnName->text()))
        return;
    m_fnList->addItem(list.last());
    // The next number is proposed; at 99 the box clamps and stays at 99.
    m_fnNumber->setValue(m_fnNumber->value() + 1);
    m_fnName->clear();
    m_fnName->setFocus();
}

void ConfigWindow::browseClicked()
{
    const QString start = m_nomiPath->text();
    // The path is cleared before the dialog opens, so cancelling or a refused folder leaves the
    // box empty.
    m_nomiPath->clear();
    NomipaqFolderDialog dlg(start, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The folder is written only when CheckNomipaqDirectory accepts it.
    if (storage::CheckNomipaqDirectory(dlg.folder(), m_prompter))
        m_nomiPath->setText(dlg.folder());
}

void ConfigWindow::closeEvent(QCloseEvent* e)
{
    // A database tool cannot be stopped halfway: the window waits for it.
    if (m_runner->isRunning()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Escape and Cancel do nothing while a tool runs, for the same reason the window refuses to close.
void ConfigWindow::reject()
{
    if (!m_runner->isRunning())
        QDialog::reject();
}

// Disables the tool buttons, Aceptar and Cancelar while work runs. Override cursors stack, so busy
// and idle calls must come in pairs.
void ConfigWindow::setBusy(bool busy)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_compact, m_repair, m_purge, m_ok, m_cancel})
        w->setEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void ConfigWindow::runTool(catalogs::Maintenance::Tool tool)
{
    setBusy(true);
    // The progress handler is connected only for this run and disconnected after it, so purge
    // progress never lands in the database widgets.
    const auto shown =
        connect(m_runner, &JobRunner::progress, this, [this](qint64 percent, qint64, const QString& label) {
            m_dbLabel->setText(label);
            m_dbProgress->setValue(int(percent));
        });
    // run returns the job's result once it is done. The job gives 1 on success and 0 otherwise,
    // passing each label and percent on with a total of 100.
    const int done = m_runner->run([tool](core::Prompter& prompter, core::JobContext& job) {
        catalogs::Maintenance m(prompter);
        return m.run(tool, [&job](const QString& label, int percent) { job.progress(percent, 100, label); })
                   ? 1
                   : 0;
    });
    disconnect(shown);
    // Only success resets the bar; after a failure it keeps the last percentage.
    if (done == 1)
        m_dbProgress->setValue(0);
    setBusy(false);
}

void ConfigWindow::purgeClicked()
{
    // The checked kinds are ORed into one mask of PurgeKind bits.
    int kinds = 0;
    if (m_purgeEvents->isChecked())
        kinds |= int(catalogs::Maintenance::PurgeKind::Events);
    if (m_purgeOvertime->isChecked())
        kinds |= int(catalogs::Maintenance::PurgeKind::Overtime);
    if (m_purgePermits->isChecked())
        kinds |= int(catalogs::Maintenance::PurgeKind::Permits);
    // What would go, counted first, stays in view while the user decides.
    if (kinds != 0) {
        const QString preview = catalogs::Maintenance(m_prompter).purgePreview(kinds, m_purgeDate->date());
        // An empty preview ends the purge before the question is asked.
        if (preview.isEmpty())
            return;
        m_purgeLabel->setText(preview);
    }
    // "No" is the default: one stray Enter must not delete for good.
    if (!m_prompter.askYesNoDefaultNo(
            QStringLiteral("¿Desea eliminar permanentemente información de la base de datos?"))) {
        m_purgeLabel->clear();
        return;
    }
    // With nothing checked there is no preview, and the warning appears only after a Yes.
    if (kinds == 0) {
        m_prompter.warning(QStringLiteral("Por favor seleccione qué tipo de información desea eliminar."));
        return;
    }
    setBusy(true);
    const auto shown =
        connect(m_runner, &JobRunner::progress, this, [this](qint64 percent, qint64, const QString& label) {
            m_purgeLabel->setText(label);
            m_purgeProgress->setValue(int(percent));
        });
    // The date is read once and copied into the job, so it cannot change while the purge runs.
    const QDate upTo = m_purgeDate->date();
    m_runner->run([kinds, upTo](core::Prompter& prompter, core::JobContext& job) {
        catalogs::Maintenance m(prompter);
        return m.purge(kinds, upTo,
                       [&job](const QString& label, int percent) { job.progress(percent, 100, label); })
                   ? 1
                   : 0;
    });
    // The checks are cleared and the bar reset whatever the purge returned; the label keeps the
    // last progress text.
    disconnect(shown);
    setBusy(false);
    for (QCheckBox* c : {m_purgeEvents, m_purgeOvertime, m_purgePermits})
        c->setChecked(false);
    m_purgeProgress->setValue(0);
}

} // namespace marcora::ui
