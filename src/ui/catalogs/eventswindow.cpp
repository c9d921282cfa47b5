/*
 * Shows the division's employees on the left and the clock events of the current employee on the
 * right, each list narrowed by a program-wide card or date filter. reloadEmployees applies the
 * card filter and ends by calling reloadEvents, and any change of the current employee row also
 * reloads the events. The m_cardApplied and m_dateApplied flags keep a stored filter from taking
 * effect until its button is pressed in this window. Adding and modifying go through
 * EventAddWindow and deleting goes through the events service; after a save the saved event is
 * selected again in the grid.
 */
#include "eventswindow.h"

#include "core/sessionstate.h"
#include "ui/analysis/dayexplanationwindow.h"
#include "ui/catalogs/employeeswindow.h"
#include "ui/catalogs/employeetablemodel.h"
#include "ui/catalogs/eventaddwindow.h"
#include "ui/catalogs/eventfilterwindow.h"
#include "ui/widgets/listfilter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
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
    // The function-local static gives every EventsWindow the same filter for the life of the
    // program; it is created on the first call.
    static catalogs::CardFilter f;
    return f;
}

catalogs::DateFilter& EventsWindow::dateFilter()
{
    static catalogs::DateFilter f;
    return f;
}

EventsWindow::EventsWindow(core::Prompter& prompter, QWidget* parent)
    : CatalogListWindow(prompter, Editing::Events, parent)
{
    setObjectName(QStringLiteral("frm_Event"));
    // Each opening starts unfiltered, but the kept filters (flag and ranges) stay as they are: the
    // filter window opens with their ranges and the card filter's flag still enables adding.

    m_employeesLabel = new QLabel(this);
    m_employeesLabel->setObjectName(QStringLiteral("lbl_Employees"));
    m_eventsLabel = new QLabel(this);
    m_eventsLabel->setObjectName(QStringLiteral("lbl_Events"));
    m_employeeGrid = new QTableView(this);
    m_employeeGrid->setObjectName(QStringLiteral("grd_Employees"));
    // setUpGrid returns the model it installs, and fillGrid later refills the grid through that
    // model.
    m_employeeModel = EmployeeTableModel::setUpGrid(m_employeeGrid);
    m_eventGrid = makeGrid(QStringLiteral("grd_Events"),
                           {QStringLiteral("Fecha"), QStringLiteral("Día"), QStringLiteral("Hora"),
                            QStringLiteral("Función"), QStringLiteral("Origen")});
    m_eventGrid->horizontalHeader()->setStretchLastSection(true);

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
    m_cardFilterButton = filterButton("btn_CardFilter", "Tarjeta",
                                      "Presione para activar o desactivar el filtro por número de tarjeta.");
    m_dateFilterButton =
        filterButton("btn_DateFilter", "Fecha", "Presione para activar o desactivar el filtro por fecha.");
    connect(m_cardFilterButton, &QToolButton::clicked, this, &EventsWindow::chooseCardFilter);
    connect(m_dateFilterButton, &QToolButton::clicked, this, &EventsWindow::chooseDateFilter);

    setButtonHints(QStringLiteral("Agrega un nuevo evento."),
                   QStringLiteral("Modifica el evento seleccionado en la rejilla."),
                   QStringLiteral("Elimina el evento seleccionado en la rejilla."));
    modifyOnDoubleClick(m_eventGrid);
    // Every change of current employee reloads the events; reloadEmployees blocks this signal
    // while it refills the grid.
    connect(m_employeeGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { reloadEvents(); });

    auto* left = new QWidget(this);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    auto* lh = new QHBoxLayout;
    lh->addWidget(m_employeesLabel, 1);
    lh->addWidget(m_cardFilterButton);
    ll->addLayout(lh);
    // The text filter row searches employee columns 0 to 5; reloadEmployees calls apply on
    // m_filter after each refill.
    ll->addLayout(employeeFilterRow(m_filter, m_employeeGrid, {0, 1, 2, 3, 4, 5}));
    ll->addWidget(m_employeeGrid);
    auto* right = new QWidget(this);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    auto* rh = new QHBoxLayout;
    rh->addWidget(m_eventsLabel, 1);
    rh->addWidget(m_dateFilterButton);
    rl->addLayout(rh);
    rl->addWidget(m_eventGrid);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* body = new QVBoxLayout;
    body->addWidget(split);
    arrange(QStringLiteral(" Eventos de Reloj"), body, Qt::Horizontal);
    auto* explain = new QPushButton(QStringLiteral("E&xplicar día..."), this);
    explain->setObjectName(QStringLiteral("btn_Explain"));
    explain->setToolTip(
        QStringLiteral("Explica el análisis del empleado seleccionado en la fecha del evento seleccionado."));
    connect(explain, &QPushButton::clicked, this, [this] {
        // Explaining needs a selected employee. With no event selected it falls back to yesterday,
        // so on the 10th it explains the 9th.
        const int e = currentEmployee();
        if (e < 0)
            return;
        const int ev = currentRow(m_eventGrid, m_events.size());
        DayExplanationWindow::open(m_prompter, m_employees[e].ID, m_employees[e].Full,
                                   ev >= 0 ? m_events[ev].EvDate : QDate::currentDate().addDays(-1), this);
    });
    insertButton(3, explain);
    resize(1000, 520);
    split->setSizes({560, 440});

    QString error;
    // A failure to read the function names is reported, but the window still opens, and
    // functionText works with whatever m_functions holds.
    if (!catalogs::ClockEvents::functionNames(m_functions, error))
        m_prompter.error(QStringLiteral("Error: ") + error);
    // This fills the employees and, through reloadEvents, the events of the first employee.
    reloadEmployees();
}

int EventsWindow::currentEmployee() const
{
    return currentRow(m_employeeGrid, m_employees.size());
}

void EventsWindow::reloadEmployees()
{
    core::SessionState& s = core::session();
    catalogs::Employees svc(m_prompter, s.CurrentDivisionId, s.settings, s.config);
    const catalogs::CardFilter& f = cardFilter();
    // The kept filter counts only once this window has applied it; a flag left active by an
    // earlier window is ignored until the button is pressed here.
    const bool on = m_cardApplied && f.active;
    {
        // One read of the events at the end, not one per change of the current row on the way.
        QSignalBlocker block(m_employeeGrid->selectionModel());
        if (on)
            svc.list(m_employees, f.fromKey(), f.toKey());
        else
            svc.list(m_employees);
        // With the filter off, the label text comes from a default-constructed filter.
        m_employeesLabel->setText(on ? f.label() : catalogs::CardFilter{}.label());
        m_cardFilterButton->setChecked(on);
        EmployeesWindow::fillGrid(m_employeeGrid, m_employeeModel, m_employees);
        // The first employee is made current while signals are blocked, so the reloadEvents call
        // after the block reads that employee's events once.
        if (!m_employees.isEmpty())
            m_employeeGrid->setCurrentIndex(m_employeeModel->index(0, 0));
        m_filter->apply();
    }
    reloadEvents();
}

void EventsWindow::reloadEvents(const catalogs::ClockEvent* select)
{
    const int e = currentEmployee();
    // The conditional yields a prvalue, so either the kept filter is copied or an empty default
    // filter is used, and the result is bound to the reference for the whole method.
    const catalogs::DateFilter& f = m_dateApplied ? dateFilter() : catalogs::DateFilter{};
    m_eventsLabel->setText(f.label());
    m_dateFilterButton->setChecked(f.active);
    catalogs::ClockEvents svc(m_prompter);
    // With no current employee, for example when the list is empty, the events are cleared instead
    // of queried.
    if (e >= 0)
        svc.list(m_employees[e].ID, f, m_events);
    else
        m_events.clear();
    m_eventGrid->clearContents();
    fillRows(m_eventGrid, m_events, [this](const catalogs::ClockEvent& ev) {
        return QStringList{catalogs::ClockEvents::dateText(ev.EvDate),
                           catalogs::ClockEvents::weekdayName(ev.EvDate),
                           catalogs::ClockEvents::timeText(ev.EvTime),
                           catalogs::ClockEvents::functionText(ev.EvFunction, m_functions),
                           catalogs::ClockEvents::originText(ev.EvType)};
    });
    // The saved event is matched on ID, date and time together; when select is null the predicate
    // is false for every row.
    const int selectRow = rowToSelect(m_events, [&](const catalogs::ClockEvent& ev) {
        return select && ev.ID == select->ID && ev.EvDate == select->EvDate && ev.EvTime == select->EvTime;
    });
    m_eventGrid->resizeColumnsToContents();
    if (selectRow >= 0)
        m_eventGrid->setCurrentCell(selectRow, 0);
    updateButtons();
}

void EventsWindow::updateButtons()
{
    // Adding stays enabled with no employees listed as long as the kept card filter's flag is set,
    // even before this window has applied it.
    m_add->setEnabled(!m_employees.isEmpty() || cardFilter().active);
    // Modify and delete need at least one event row.
    setRowActionsEnabled(!m_events.isEmpty());
}

void EventsWindow::chooseCardFilter()
{
    catalogs::CardFilter& f = cardFilter();
    bool changed = false;
    // When a test hook is installed, it replaces the dialog and its return value decides whether
    // anything changed.
    if (cardFilterDialog) {
        changed = cardFilterDialog(f);
    } else {
        EventFilterWindow w(m_prompter, f, this);
        w.exec();
        // Every outcome except Cancelled counts as a change, including deactivation, which clears
        // the active flag.
        changed = w.outcome() != EventFilterWindow::Outcome::Cancelled;
    }
    if (changed) {
        // From now on this window honours the kept filter, whether the user set it or turned it
        // off.
        m_cardApplied = true;
        reloadEmployees();
    }
    // Clicking the checkable button already toggled it; this puts it back in line with the real
    // filter state, for example after Cancel.
    m_cardFilterButton->setChecked(m_cardApplied && f.active);
}

void EventsWindow::chooseDateFilter()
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
    m_dateFilterButton->setChecked(m_dateApplied && f.active);
}

void EventsWindow::addRow()
{
    const int e = currentEmployee();
    core::SessionState& s = core::session();
    catalogs::Employees svc(m_prompter, s.CurrentDivisionId, s.settings, s.config);
    // Add mode prefills the current employee's card text; with no employee selected the card field
    // starts empty.
    EventAddWindow w(m_prompter, nullptr, e >= 0 ? svc.cardText(m_employees[e].ID) : QString(), this);
    w.exec();
    if (w.savedAny()) {
        // The saved event is copied out before the dialog is destroyed, because reloadEvents
        // receives a pointer to it.
        const catalogs::ClockEvent saved = w.lastSaved();
        reloadEvents(&saved);
    }
}

void EventsWindow::modifyRow()
{
    const int r = currentRow(m_eventGrid, m_events.size());
    if (r < 0)
        return;
    // The dialog gets a pointer into m_events; the list is only reloaded after the dialog has
    // closed.
    EventAddWindow w(m_prompter, &m_events[r], QString(), this);
    w.exec();
    if (w.savedAny()) {
        const catalogs::ClockEvent saved = w.lastSaved();
        reloadEvents(&saved);
    }
}

void EventsWindow::deleteRow()
{
    const int r = currentRow(m_eventGrid, m_events.size());
    const int e = currentEmployee();
    if (r < 0 || e < 0)
        return;
    catalogs::ClockEvents svc(m_prompter);
    // The events are reloaded only when the service reports Removed; any other outcome leaves the
    // grid as it is.
    if (svc.remove(m_events[r], m_employees[e].Name) == catalogs::RemoveOutcome::Removed)
        reloadEvents();
}

} // namespace marcora::ui
