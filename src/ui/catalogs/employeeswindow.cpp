#include "employeeswindow.h"

#include "catalogs/rightslevel.h"
#include "core/sessionstate.h"
#include "ui/catalogs/employeedetailwindow.h"
#include "ui/import/persimportwindow.h"
#include "ui/main/waitwindow.h"
#include "ui/widgets/titlelabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace marcora::ui {

EmployeesWindow::EmployeesWindow(core::Prompter& prompter, QWidget* parent) : QWidget(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frm_Personal"));
    setWindowTitle(QStringLiteral("Marcora"));
    m_grid = new QTableWidget(0, 9, this);
    m_grid->setObjectName(QStringLiteral("grd_Personal"));
    setUpGrid(m_grid);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] {
        // Read-only levels do not reach the editor this way either.
        if (m_modify->isEnabled() && catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
            btn_ModifyClick();
    });

    auto button = [&](const char* name, const char* text, const char* hint) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        if (hint) {
            b->setToolTip(QString::fromUtf8(hint));
            b->setStatusTip(b->toolTip());
        }
        return b;
    };
    m_add = button("btn_Add", "&Agregar...", "Agrega un nuevo empleado.");
    m_modify = button("btn_Modify", "&Modificar...", "Modifica el empleado seleccionado en la rejilla.");
    m_delete = button("btn_Delete", "&Eliminar...", "Elimina el empleado seleccionado en la rejilla.");
    m_import = button("btn_Import", "&Importar...", nullptr);
    auto* close = button("btn_Close", "&Cerrar", nullptr);
    m_line = new QFrame(this);
    m_line->setObjectName(QStringLiteral("bvl_Line"));
    m_line->setFrameShape(QFrame::HLine);
    m_line->setFrameShadow(QFrame::Sunken);
    connect(m_add, &QPushButton::clicked, this, &EmployeesWindow::btn_AddClick);
    connect(m_modify, &QPushButton::clicked, this, &EmployeesWindow::btn_ModifyClick);
    connect(m_delete, &QPushButton::clicked, this, &EmployeesWindow::btn_DeleteClick);
    connect(m_import, &QPushButton::clicked, this, &EmployeesWindow::btn_ImportClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    const bool canChange = catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel);
    for (QWidget* w : {static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_modify),
                       static_cast<QWidget*>(m_delete), static_cast<QWidget*>(m_line)})
        w->setVisible(canChange);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_modify);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_line);
    buttons->addWidget(m_import);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral(" Empleados"), this));
    auto* sub = new QLabel(QStringLiteral("Listado de empleados."), this);
    sub->setObjectName(QStringLiteral("lbl_Subtitle"));
    layout->addWidget(sub);
    layout->addLayout(body);
    resize(900, 460);
    reload();
}

void EmployeesWindow::setUpGrid(QTableWidget* grid)
{
    grid->setColumnCount(9);
    grid->setHorizontalHeaderLabels({QStringLiteral("Tarjeta"), QStringLiteral("Nómina"), QStringLiteral("Departamento"),
                                     QStringLiteral("Nombre"), QStringLiteral("Paterno"), QStringLiteral("Materno"),
                                     QStringLiteral("Horario Normal"), QStringLiteral("Horario de Tiempo Extra"),
                                     QStringLiteral("Privilegios")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
}

void EmployeesWindow::fillGrid(QTableWidget* grid, const catalogs::Employees& svc,
                               const QList<catalogs::Employee>& rows)
{
    grid->clearContents();
    grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const catalogs::Employee& e = rows[i];
        const QStringList cells{svc.cardText(e.ID),
                                svc.payrollText(e.ID2),
                                e.DepName,
                                e.Name,
                                e.Pat,
                                e.Mat,
                                e.NormalName,
                                e.ExtraName,
                                catalogs::Employees::privilegesText(e.PrivEnt, e.PrivSal, e.PrivCheck, e.PrivRepon)};
        for (int c = 0; c < cells.size(); ++c)
            grid->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    grid->resizeColumnsToContents();
}

catalogs::Employees EmployeesWindow::service() const
{
    core::SessionState& s = core::session();
    return catalogs::Employees(m_prompter, s.CurrentDivisionId, s.settings, s.config);
}

void EmployeesWindow::reload(const QString& selectKey)
{
    catalogs::Employees svc = service();
    svc.list(m_rows);
    svc.departments(m_departments);
    svc.workingSchedules(m_schedules);
    svc.overtimeSchedules(m_overtime);
    fillGrid(m_grid, svc, m_rows);
    int select = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].ID == selectKey)
            select = i;
    if (select >= 0)
        m_grid->selectRow(select);
    m_modify->setEnabled(!m_rows.isEmpty());
    m_delete->setEnabled(!m_rows.isEmpty());
}

int EmployeesWindow::currentRow() const
{
    const int r = m_grid->currentRow();
    return r >= 0 && r < m_rows.size() ? r : -1;
}

void EmployeesWindow::btn_AddClick()
{
    if (!catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
        return;
    EmployeeDetailWindow det(m_prompter, nullptr, m_departments, m_schedules, m_overtime, this);
    det.exec();
    if (det.savedAny())
        reload(det.savedKey());
}

void EmployeesWindow::btn_ModifyClick()
{
    if (!catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
        return;
    const int r = currentRow();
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

void EmployeesWindow::btn_DeleteClick()
{
    if (!catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
        return;
    const int r = currentRow();
    if (r < 0)
        return;
    catalogs::Employees svc = service();
    if (svc.remove(m_rows[r], [this](bool on) {
            if (on)
                ShowWaitWindow(this);
            else
                CloseWaitWindow();
        }))
        reload();
}

void EmployeesWindow::btn_ImportClick()
{
    if (PersImportWindow::importEmployees(core::session(), m_prompter, this))
        reload();
}

} // namespace marcora::ui
