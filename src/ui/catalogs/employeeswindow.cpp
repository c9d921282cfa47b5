/*
 * Shows the current division's employees in a filterable grid and opens the editor to add or
 * modify them, deletes them, imports employee files and opens the day explanation for the selected
 * row. reload reads the rows and the three choice lists through a catalogs::Employees service
 * built anew from the session each time, so they follow the current division. After an editor
 * saves anything, the list is read again and the saved card is selected.
 */
#include "employeeswindow.h"

#include "core/rightslevel.h"
#include "core/sessionstate.h"
#include "ui/analysis/dayexplanationwindow.h"
#include "ui/catalogs/employeedetailwindow.h"
#include "ui/catalogs/employeetablemodel.h"
#include "ui/import/employeeimportwindow.h"
#include "ui/main/waitwindow.h"
#include "ui/widgets/listfilter.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace marcora::ui {

EmployeesWindow::EmployeesWindow(core::Prompter& prompter, QWidget* parent)
    : CatalogListWindow(prompter, Editing::Catalogs, parent)
{
    setObjectName(QStringLiteral("frm_Personal"));
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grd_Personal"));
    // The model is created with the grid as parent, so the grid owns it.
    m_model = EmployeeTableModel::setUpGrid(m_grid);
    // Read-only levels do not reach the editor this way either.
    modifyOnDoubleClick(m_grid);
    setButtonHints(QStringLiteral("Agrega un nuevo empleado."),
                   QStringLiteral("Modifica el empleado seleccionado en la rejilla."),
                   QStringLiteral("Elimina el empleado seleccionado en la rejilla."));
    m_import = new QPushButton(QStringLiteral("&Importar..."), this);
    m_import->setObjectName(QStringLiteral("btn_Import"));
    connect(m_import, &QPushButton::clicked, this, &EmployeesWindow::importEmployees);

    auto* body = new QVBoxLayout;
    // The filter covers columns 0 to 5, which in the model's column order are card, payroll,
    // department, name and both surnames. Row buttons are enabled only while at least one row is
    // shown.
    body->addLayout(employeeFilterRow(m_filter, m_grid, {0, 1, 2, 3, 4, 5}));
    body->addWidget(m_grid);
    connect(m_filter, &ListFilter::filtered, this, [this](int shown) { setRowActionsEnabled(shown > 0); });
    QBoxLayout* buttons = arrange(QStringLiteral(" Empleados"), body, Qt::Vertical);
    buttons->insertWidget(3, editingLine());
    insertButton(4, m_import);
    // The button stays in sight for every level, but loading files is for the import level up.
    m_import->setEnabled(mayImport());
    auto* explain = new QPushButton(QStringLiteral("E&xplicar día..."), this);
    explain->setObjectName(QStringLiteral("btn_Explain"));
    explain->setToolTip(QStringLiteral("Explica el análisis de un día del empleado seleccionado."));
    // Explains yesterday's day for the selected row; with no selection nothing opens.
    connect(explain, &QPushButton::clicked, this, [this] {
        const int r = currentRow(m_grid, m_rows.size());
        if (r >= 0)
            DayExplanationWindow::open(m_prompter, m_rows[r].ID, m_rows[r].Full,
                                       QDate::currentDate().addDays(-1), this);
    });
    insertButton(5, explain);
    auto* sub = new QLabel(QStringLiteral("Listado de empleados."), this);
    sub->setObjectName(QStringLiteral("lbl_Subtitle"));
    mainLayout()->insertWidget(1, sub);
    resize(900, 460);
    reload();
}

void EmployeesWindow::fillGrid(QTableView* grid, EmployeeTableModel* model,
                               const QList<catalogs::Employee>& rows)
{
    model->setRows(rows, core::session().settings);
    grid->resizeColumnsToContents();
}

catalogs::Employees EmployeesWindow::service() const
{
    core::SessionState& s = core::session();
    return catalogs::Employees(m_prompter, s.CurrentDivisionId, s.settings, s.config);
}

// The choice lists are read again with the rows, so a department or schedule added meanwhile
// appears in the next editor. The filter is applied again after refilling, so its current text
// also holds for the new rows.
void EmployeesWindow::reload(const QString& selectKey)
{
    catalogs::Employees svc = service();
    svc.list(m_rows);
    svc.departments(m_departments);
    svc.workingSchedules(m_schedules);
    svc.overtimeSchedules(m_overtime);
    fillGrid(m_grid, m_model, m_rows);
    selectAfterReload(m_grid,
                      rowToSelect(m_rows, [&](const catalogs::Employee& e) { return e.ID == selectKey; }));
    m_filter->apply();
}

void EmployeesWindow::addRow()
{
    EmployeeDetailWindow det(m_prompter, nullptr, m_departments, m_schedules, m_overtime, this);
    det.exec();
    // The list is read again only if the editor saved something; savedKey is the last one saved,
    // so after adding three employees with "new" the third is selected.
    if (det.savedAny())
        reload(det.savedKey());
}

void EmployeesWindow::modifyRow()
{
    const int r = currentRow(m_grid, m_rows.size());
    if (r < 0)
        return;
    catalogs::Employee e;
    // The picture is read only for the editor.
    if (!service().read(m_rows[r].ID, e))
        return;
    EmployeeDetailWindow det(m_prompter, &e, m_departments, m_schedules, m_overtime, this);
    det.exec();
    if (det.savedAny())
        reload(e.ID);
}

void EmployeesWindow::deleteRow()
{
    const int r = currentRow(m_grid, m_rows.size());
    if (r < 0)
        return;
    catalogs::Employees svc = service();
    // The service turns the wait window on and off through this callback; the list is read again
    // only when the outcome is Removed.
    if (svc.remove(m_rows[r], [this](bool on) {
            if (on)
                showWaitWindow(this);
            else
                closeWaitWindow();
        }) == catalogs::RemoveOutcome::Removed)
        reload();
}

bool EmployeesWindow::mayImport()
{
    return core::RightsLevel::allows(core::session().CurrentUserLevel, core::RightsLevel::Right::Import);
}

void EmployeesWindow::importEmployees()
{
    // The level is checked again here, not only through the button's enabled state.
    if (!mayImport())
        return;
    if (EmployeeImportWindow::importEmployees(core::session(), m_prompter, this))
        reload();
}

} // namespace marcora::ui
