#include "divisionswindow.h"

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

DivisionsWindow::DivisionsWindow(core::Prompter& prompter, QWidget* parent) : QWidget(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frm_Empresa"));
    setWindowTitle(QStringLiteral("Empresas"));
    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(QStringLiteral("grd_Empresa"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Nombre"), QStringLiteral("Nombre Completo")});
    m_grid->setToolTip(QStringLiteral("Listado con las diferentes divisiones dadas de alta en el sistema"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->setColumnWidth(0, 150);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_modify->isEnabled() && catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
            btn_ModifyClick();
    });

    m_add = new QPushButton(QStringLiteral("&Agregar..."), this);
    m_add->setObjectName(QStringLiteral("btn_Add"));
    m_add->setToolTip(QStringLiteral("Agrega una nueva división"));
    m_modify = new QPushButton(QStringLiteral("&Modificar..."), this);
    m_modify->setObjectName(QStringLiteral("btn_Modify"));
    m_modify->setToolTip(QStringLiteral("Modifica la división seleccionada en la rejilla"));
    m_delete = new QPushButton(QStringLiteral("&Eliminar..."), this);
    m_delete->setObjectName(QStringLiteral("btn_Delete"));
    m_delete->setToolTip(QStringLiteral("Elimina la división seleccionada en la rejilla"));
    auto* close = new QPushButton(QStringLiteral("&Cerrar"), this);
    close->setObjectName(QStringLiteral("btn_Close"));
    for (QPushButton* b : {m_add, m_modify, m_delete})
        b->setStatusTip(b->toolTip());
    connect(m_add, &QPushButton::clicked, this, &DivisionsWindow::btn_AddClick);
    connect(m_modify, &QPushButton::clicked, this, &DivisionsWindow::btn_ModifyClick);
    connect(m_delete, &QPushButton::clicked, this, &DivisionsWindow::btn_DeleteClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Read-only levels see the list only.
    const bool canChange = catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel);
    for (QPushButton* b : {m_add, m_modify, m_delete})
        b->setVisible(canChange);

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
    layout->addWidget(new TitleLabel(QStringLiteral(" Divisiones"), this));
    layout->addLayout(body);
    resize(620, 380);
    reload();
}

void DivisionsWindow::reload(int selectId)
{
    catalogs::Divisions divisions(m_prompter);
    // On Cancel the grid keeps what it showed.
    QList<catalogs::Division> rows;
    if (!divisions.list(rows))
        return;
    m_rows = rows;
    m_grid->setRowCount(int(m_rows.size()));
    int select = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        m_grid->setItem(i, 0, new QTableWidgetItem(m_rows[i].Name));
        m_grid->setItem(i, 1, new QTableWidgetItem(m_rows[i].FullName));
        if (m_rows[i].ID == selectId)
            select = i;
    }
    if (select >= 0)
        m_grid->selectRow(select);
    m_modify->setEnabled(!m_rows.isEmpty());
    m_delete->setEnabled(!m_rows.isEmpty());
}

int DivisionsWindow::currentRow() const
{
    const int r = m_grid->currentRow();
    return r >= 0 && r < m_rows.size() ? r : -1;
}

void DivisionsWindow::btn_AddClick()
{
    if (!catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
        return;
    DivisionDetailWindow det(m_prompter, catalogs::Division{}, this);
    const bool saved = det.exec() == QDialog::Accepted;
    if (saved)
        reload(det.division().ID);
    emit divisionsChanged(); // after adding, even when cancelled
}

void DivisionsWindow::btn_ModifyClick()
{
    if (!catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
        return;
    const int r = currentRow();
    if (r < 0)
        return;
    DivisionDetailWindow det(m_prompter, m_rows[r], this);
    if (det.exec() == QDialog::Accepted) {
        reload(det.division().ID);
        emit divisionsChanged();
    }
}

void DivisionsWindow::btn_DeleteClick()
{
    if (!catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
        return;
    const int r = currentRow();
    if (r < 0)
        return;
    catalogs::Divisions divisions(m_prompter);
    const auto result = divisions.remove(m_rows[r], core::session());
    if (result == catalogs::Divisions::Removal::Removed || result == catalogs::Divisions::Removal::Failed) {
        reload();
        emit divisionsChanged();
    }
}

DivisionDetailWindow::DivisionDetailWindow(core::Prompter& prompter, const catalogs::Division& d, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_division(d)
{
    setObjectName(QStringLiteral("frm_EmpDet"));
    setWindowTitle(QStringLiteral("Marcora"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txt_Name"));
    m_name->setMaxLength(catalogs::Divisions::kNameMax);
    setStoredText(m_name, d.Name);
    m_fullName = new QLineEdit(this);
    m_fullName->setObjectName(QStringLiteral("txt_FullName"));
    m_fullName->setMaxLength(catalogs::Divisions::kTextMax);
    setStoredText(m_fullName, d.FullName);
    m_desc = new QLineEdit(this);
    m_desc->setObjectName(QStringLiteral("txt_Desc"));
    m_desc->setMaxLength(catalogs::Divisions::kTextMax);
    setStoredText(m_desc, d.Desc);
    m_desc->setToolTip(QStringLiteral("Texto adicional que será incluido en la impresión de los datos"));
    auto* form = new QFormLayout;
    auto add = [&](const char* text, QWidget* w) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(w);
        form->addRow(l, w);
    };
    add("Nombre corto:", m_name);
    add("Nombre completo:", m_fullName);
    add("Datos adicionales:", m_desc);
    auto* ok = new QPushButton(QStringLiteral("&Aceptar"), this);
    ok->setObjectName(QStringLiteral("btn_Ok"));
    ok->setToolTip(QStringLiteral("Acepta los cambios hechos"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btn_Cancel"));
    cancel->setToolTip(QStringLiteral("Cancela los cambios hechos"));
    connect(ok, &QPushButton::clicked, this, &DivisionDetailWindow::btn_OkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(ok);
    bl->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral("Datos de la división"), this));
    layout->addLayout(form);
    layout->addLayout(bl);
    setMinimumWidth(480);
}

void DivisionDetailWindow::btn_OkClick()
{
    catalogs::Division d = m_division;
    d.Name = m_name->text();
    d.FullName = m_fullName->text();
    d.Desc = m_desc->text();
    catalogs::Divisions divisions(m_prompter);
    bool nameRefused = false;
    if (divisions.save(d, core::session(), nameRefused)) {
        m_division = d;
        accept();
        return;
    }
    if (nameRefused)
        m_name->setFocus();
}

} // namespace marcora::ui
