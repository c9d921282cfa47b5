#include "departmentswindow.h"

#include "catalogs/rightslevel.h"
#include "core/sessionstate.h"
#include "ui/widgets/storedtext.h"
#include "ui/widgets/titlelabel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace marcora::ui {

DepartmentsWindow::DepartmentsWindow(core::Prompter& prompter, QWidget* parent) : QWidget(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frm_Dep"));
    setWindowTitle(QStringLiteral("Departamentos"));
    m_grid = new QTableWidget(0, 1, this);
    m_grid->setObjectName(QStringLiteral("grd_Dep"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Nombre")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_modify->isEnabled() && catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
            btn_ModifyClick();
    });

    m_add = new QPushButton(QStringLiteral("&Agregar..."), this);
    m_add->setObjectName(QStringLiteral("btn_Add"));
    m_add->setToolTip(QStringLiteral("Agrega un nuevo departamento."));
    m_modify = new QPushButton(QStringLiteral("&Modificar..."), this);
    m_modify->setObjectName(QStringLiteral("btn_Modify"));
    m_delete = new QPushButton(QStringLiteral("&Eliminar..."), this);
    m_delete->setObjectName(QStringLiteral("btn_Delete"));
    m_delete->setToolTip(QStringLiteral("Elimina el departamento seleccionado en la rejilla."));
    auto* close = new QPushButton(QStringLiteral("&Cerrar"), this);
    close->setObjectName(QStringLiteral("btn_Close"));
    connect(m_add, &QPushButton::clicked, this, &DepartmentsWindow::btn_AddClick);
    connect(m_modify, &QPushButton::clicked, this, &DepartmentsWindow::btn_ModifyClick);
    connect(m_delete, &QPushButton::clicked, this, &DepartmentsWindow::btn_DeleteClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    const bool canChange = catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel);
    for (QPushButton* b : {m_add, m_modify, m_delete}) {
        b->setVisible(canChange);
        b->setStatusTip(b->toolTip());
    }

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_modify);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral(" Departamentos"), this));
    layout->addLayout(body);
    resize(460, 380);
    reload();
}

void DepartmentsWindow::reload(int selectId)
{
    catalogs::Departments deps(m_prompter, core::session().CurrentDivisionId);
    // On Cancel the grid keeps what it showed.
    QList<catalogs::Department> rows;
    if (!deps.list(rows))
        return;
    m_rows = rows;
    m_grid->setRowCount(int(m_rows.size()));
    int select = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        m_grid->setItem(i, 0, new QTableWidgetItem(m_rows[i].Name));
        if (m_rows[i].ID == selectId)
            select = i;
    }
    if (select >= 0)
        m_grid->selectRow(select);
    m_modify->setEnabled(!m_rows.isEmpty());
    m_delete->setEnabled(!m_rows.isEmpty());
}

int DepartmentsWindow::currentRow() const
{
    const int r = m_grid->currentRow();
    return r >= 0 && r < m_rows.size() ? r : -1;
}

void DepartmentsWindow::btn_AddClick()
{
    if (!catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
        return;
    DepartmentDetailWindow det(m_prompter, catalogs::Department{}, this);
    det.exec();
    if (det.savedAny())
        reload(det.department().ID);
}

void DepartmentsWindow::btn_ModifyClick()
{
    if (!catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
        return;
    const int r = currentRow();
    if (r < 0)
        return;
    DepartmentDetailWindow det(m_prompter, m_rows[r], this);
    det.exec();
    if (det.savedAny())
        reload(det.department().ID);
}

void DepartmentsWindow::btn_DeleteClick()
{
    if (!catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
        return;
    const int r = currentRow();
    if (r < 0)
        return;
    catalogs::Departments deps(m_prompter, core::session().CurrentDivisionId);
    if (deps.remove(m_rows[r]))
        reload();
}

DepartmentDetailWindow::DepartmentDetailWindow(core::Prompter& prompter, const catalogs::Department& d,
                                               QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_department(d)
{
    setObjectName(QStringLiteral("frm_DepDet"));
    setWindowTitle(QStringLiteral("Marcora"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txt_Name"));
    m_name->setMaxLength(catalogs::Departments::kNameMax);
    setStoredText(m_name, d.Name);
    m_name->setToolTip(QStringLiteral("Nombre del Departamento"));
    auto* form = new QFormLayout;
    auto* l = new QLabel(QStringLiteral("Nombre:"), this);
    l->setBuddy(m_name);
    form->addRow(l, m_name);
    auto* ok = new QPushButton(QStringLiteral("&Aceptar"), this);
    ok->setObjectName(QStringLiteral("btn_Ok"));
    ok->setDefault(true);
    auto* okNew = new QPushButton(QStringLiteral("Aceptar y &Nuevo"), this);
    okNew->setObjectName(QStringLiteral("btn_OkNew"));
    // In modify mode a second save would change the same department again.
    okNew->setEnabled(d.ID == 0);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btn_Cancel"));
    connect(ok, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(okNew, &QPushButton::clicked, this, [this] {
        if (!save())
            return;
        m_department = catalogs::Department{};
        m_name->clear();
        m_prompter.info(QStringLiteral("Los datos han sido guardados."));
        m_name->setFocus();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(ok);
    bl->addWidget(okNew);
    bl->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral("Departamento"), this));
    layout->addLayout(form);
    layout->addLayout(bl);
    setMinimumWidth(400);
}

bool DepartmentDetailWindow::save()
{
    catalogs::Department d = m_department;
    d.Name = m_name->text();
    catalogs::Departments deps(m_prompter, core::session().CurrentDivisionId);
    bool nameRefused = false;
    if (!deps.save(d, nameRefused)) {
        if (nameRefused)
            m_name->setFocus();
        return false;
    }
    m_department = d;
    m_savedAny = true;
    return true;
}

} // namespace marcora::ui
