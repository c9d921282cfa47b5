#include "eventswindow.h"

#include "catalogs/rightslevel.h"
#include "core/sessionstate.h"
#include "ui/catalogs/employeeswindow.h"
#include "ui/catalogs/eventaddwindow.h"
#include "ui/catalogs/eventfilterwindow.h"
#include "ui/widgets/titlelabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace marcora::ui {

catalogs::CardFilter& EventsWindow::cardFilter()
{
    static catalogs::CardFilter f;
    return f;
}

catalogs::DateFilter& EventsWindow::dateFilter()
{
    static catalogs::DateFilter f;
    return f;
}

EventsWindow::EventsWindow(core::Prompter& prompter, QWidget* parent) : QWidget(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frm_Event"));
    setWindowTitle(QStringLiteral("Marcora"));
    // Each opening starts unfiltered, but the kept filters (flag and ranges) stay as they are: the
    // filter window opens with their ranges and the card filter's flag still enables adding.

    lbl_Employees = new QLabel(this);
    lbl_Employees->setObjectName(QStringLiteral("lbl_Employees"));
    lbl_Events = new QLabel(this);
    lbl_Events->setObjectName(QStringLiteral("lbl_Events"));
    grd_Employees = new QTableWidget(0, 9, this);
    grd_Employees->setObjectName(QStringLiteral("grd_Employees"));
    EmployeesWindow::setUpGrid(grd_Employees);
    grd_Events = new QTableWidget(0, 5, this);
    grd_Events->setObjectName(QStringLiteral("grd_Events"));
    grd_Events->setHorizontalHeaderLabels({QStringLiteral("Fecha"), QStringLiteral("Día"), QStringLiteral("Hora"),
                                           QStringLiteral("Función"), QStringLiteral("Origen")});
    grd_Events->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_Events->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd_Events->setSelectionMode(QAbstractItemView::SingleSelection);
    grd_Events->verticalHeader()->hide();
    grd_Events->horizontalHeader()->setStretchLastSection(true);

    auto filterButton = [&](const char* name, const char* text, const char* hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromUtf8(text));
        b->setIcon(QIcon::fromTheme(QStringLiteral("edit-find"),
                                    style()->standardIcon(QStyle::SP_FileDialogContentsView)));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setCheckable(true);
        b->setToolTip(QString::fromUtf8(hint));
        return b;
    };
    btn_CardFilter = filterButton("btn_CardFilter", "Tarjeta",
                                  "Presione para activar o desactivar el filtro por número de tarjeta.");
    btn_DateFilter =
        filterButton("btn_DateFilter", "Fecha", "Presione para activar o desactivar el filtro por fecha.");
    connect(btn_CardFilter, &QToolButton::clicked, this, &EventsWindow::btn_CardFilterClick);
    connect(btn_DateFilter, &QToolButton::clicked, this, &EventsWindow::btn_DateFilterClick);

    auto button = [&](const char* name, const char* text, const char* hint) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        if (hint) {
            b->setToolTip(QString::fromUtf8(hint));
            b->setStatusTip(b->toolTip());
        }
        return b;
    };
    m_add = button("btn_Add", "&Agregar...", "Agrega un nuevo evento.");
    m_modify = button("btn_Modify", "&Modificar...", "Modifica el evento seleccionado en la rejilla.");
    m_delete = button("btn_Delete", "&Eliminar...", "Elimina el evento seleccionado en la rejilla.");
    auto* close = button("btn_Close", "&Cerrar", nullptr);
    connect(m_add, &QPushButton::clicked, this, &EventsWindow::btn_AddClick);
    connect(m_modify, &QPushButton::clicked, this, &EventsWindow::btn_ModifyClick);
    connect(m_delete, &QPushButton::clicked, this, &EventsWindow::btn_DeleteClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    const bool canChange = catalogs::RightsLevel::mayChangeEvents(core::session().CurrentUserLevel);
    for (QPushButton* b : {m_add, m_modify, m_delete})
        b->setVisible(canChange);
    connect(grd_Events, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_modify->isEnabled() && catalogs::RightsLevel::mayChangeEvents(core::session().CurrentUserLevel))
            btn_ModifyClick();
    });
    connect(grd_Employees, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previous, int) {
                if (row != previous)
                    reloadEvents();
            });

    auto* left = new QWidget(this);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    auto* lh = new QHBoxLayout;
    lh->addWidget(lbl_Employees, 1);
    lh->addWidget(btn_CardFilter);
    ll->addLayout(lh);
    ll->addWidget(grd_Employees);
    auto* right = new QWidget(this);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    auto* rh = new QHBoxLayout;
    rh->addWidget(lbl_Events, 1);
    rh->addWidget(btn_DateFilter);
    rl->addLayout(rh);
    rl->addWidget(grd_Events);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_modify);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral(" Eventos de Reloj"), this));
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    resize(1000, 520);
    split->setSizes({560, 440});

    QString error;
    if (!catalogs::ClockEvents::functionNames(m_functions, error))
        m_prompter.error(QStringLiteral("Error: ") + error);
    reloadEmployees();
}

int EventsWindow::currentEmployee() const
{
    const int r = grd_Employees->currentRow();
    return r >= 0 && r < m_employees.size() ? r : -1;
}

int EventsWindow::currentEvent() const
{
    const int r = grd_Events->currentRow();
    return r >= 0 && r < m_events.size() ? r : -1;
}

void EventsWindow::reloadEmployees()
{
    core::SessionState& s = core::session();
    catalogs::Employees svc(m_prompter, s.CurrentDivisionId, s.settings, s.config);
    const catalogs::CardFilter& f = cardFilter();
    const bool on = m_cardApplied && f.active;
    QSignalBlocker block(grd_Employees);
    if (on)
        svc.list(m_employees, f.fromKey(), f.toKey());
    else
        svc.list(m_employees);
    lbl_Employees->setText(on ? f.label() : catalogs::CardFilter{}.label());
    btn_CardFilter->setChecked(on);
    EmployeesWindow::fillGrid(grd_Employees, svc, m_employees);
    if (!m_employees.isEmpty())
        grd_Employees->setCurrentCell(0, 0);
    reloadEvents();
}

void EventsWindow::reloadEvents(const catalogs::ClockEvent* select)
{
    const int e = currentEmployee();
    const catalogs::DateFilter& f = m_dateApplied ? dateFilter() : catalogs::DateFilter{};
    lbl_Events->setText(f.label());
    btn_DateFilter->setChecked(f.active);
    catalogs::ClockEvents svc(m_prompter);
    if (e >= 0)
        svc.list(m_employees[e].ID, f, m_events);
    else
        m_events.clear();
    grd_Events->clearContents();
    grd_Events->setRowCount(int(m_events.size()));
    int selectRow = m_events.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_events.size(); ++i) {
        const catalogs::ClockEvent& ev = m_events[i];
        const QStringList cells{catalogs::ClockEvents::dateText(ev.EvDate), catalogs::ClockEvents::weekdayName(ev.EvDate),
                                catalogs::ClockEvents::timeText(ev.EvTime),
                                catalogs::ClockEvents::functionText(ev.EvFunction, m_functions),
                                catalogs::ClockEvents::originText(ev.EvType)};
        for (int c = 0; c < cells.size(); ++c)
            grd_Events->setItem(i, c, new QTableWidgetItem(cells[c]));
        if (select && ev.ID == select->ID && ev.EvDate == select->EvDate && ev.EvTime == select->EvTime)
            selectRow = i;
    }
    grd_Events->resizeColumnsToContents();
    if (selectRow >= 0)
        grd_Events->setCurrentCell(selectRow, 0);
    updateButtons();
}

void EventsWindow::updateButtons()
{
    m_add->setEnabled(!m_employees.isEmpty() || cardFilter().active);
    m_modify->setEnabled(!m_events.isEmpty());
    m_delete->setEnabled(!m_events.isEmpty());
}

void EventsWindow::btn_CardFilterClick()
{
    catalogs::CardFilter& f = cardFilter();
    bool changed = false;
    if (cardFilterDialog) {
        changed = cardFilterDialog(f);
    } else {
        EventFilterWindow w(m_prompter, f, this);
        w.exec();
        changed = w.outcome() != EventFilterWindow::Outcome::Cancelled;
    }
    if (changed) {
        m_cardApplied = true;
        reloadEmployees();
    }
    btn_CardFilter->setChecked(m_cardApplied && f.active);
}

void EventsWindow::btn_DateFilterClick()
{
    catalogs::DateFilter& f = dateFilter();
    bool changed = false;
    if (dateFilterDialog) {
        changed = dateFilterDialog(f);
    } else {
        EventFilterWindow w(m_prompter, f, this);
        w.exec();
        changed = w.outcome() != EventFilterWindow::Outcome::Cancelled;
    }
    if (changed) {
        m_dateApplied = true;
        reloadEvents();
    }
    btn_DateFilter->setChecked(m_dateApplied && f.active);
}

void EventsWindow::btn_AddClick()
{
    if (!catalogs::RightsLevel::mayChangeEvents(core::session().CurrentUserLevel))
        return;
    const int e = currentEmployee();
    core::SessionState& s = core::session();
    catalogs::Employees svc(m_prompter, s.CurrentDivisionId, s.settings, s.config);
    EventAddWindow w(m_prompter, nullptr, e >= 0 ? svc.cardText(m_employees[e].ID) : QString(), this);
    w.exec();
    if (w.savedAny()) {
        const catalogs::ClockEvent saved = w.lastSaved();
        reloadEvents(&saved);
    }
}

void EventsWindow::btn_ModifyClick()
{
    if (!catalogs::RightsLevel::mayChangeEvents(core::session().CurrentUserLevel))
        return;
    const int r = currentEvent();
    if (r < 0)
        return;
    EventAddWindow w(m_prompter, &m_events[r], QString(), this);
    w.exec();
    if (w.savedAny()) {
        const catalogs::ClockEvent saved = w.lastSaved();
        reloadEvents(&saved);
    }
}

void EventsWindow::btn_DeleteClick()
{
    if (!catalogs::RightsLevel::mayChangeEvents(core::session().CurrentUserLevel))
        return;
    const int r = currentEvent();
    const int e = currentEmployee();
    if (r < 0 || e < 0)
        return;
    catalogs::ClockEvents svc(m_prompter);
    if (svc.remove(m_events[r], m_employees[e].Name))
        reloadEvents();
}

} // namespace marcora::ui
