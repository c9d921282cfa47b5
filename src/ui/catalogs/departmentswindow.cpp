/*
 * Lists the departments of the current division in a one-column grid and edits them one at a time
 * in DepartmentDetailWindow. Every read, save and delete goes through catalogs::Departments for
 * the session's current division, with the prompter carrying its messages. m_rows is kept in grid
 * row order, so a selected grid row indexes straight into it. After the detail dialog saves
 * anything, the list reloads and selects the saved department's ID.
 */
#include "departmentswindow.h"

#include "core/sessionstate.h"
#include "ui/widgets/storedtext.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace marcora::ui {

DepartmentsWindow::DepartmentsWindow(core::Prompter& prompter, QWidget* parent)
    : CatalogListWindow(prompter, Editing::Catalogs, parent)
{
    setObjectName(QStringLiteral("frm_Dep"));
    setWindowTitle(QStringLiteral("Departamentos"));
    m_grid = makeGrid(QStringLiteral("grd_Dep"), {QStringLiteral("Nombre")});
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    modifyOnDoubleClick(m_grid);
    setButtonHints(QStringLiteral("Agrega un nuevo departamento."), QString(),
                   QStringLiteral("Elimina el departamento seleccionado en la rejilla."));
    auto* body = new QVBoxLayout;
    body->addWidget(m_grid);
    arrange(QStringLiteral(" Departamentos"), body, Qt::Vertical);
    resize(460, 380);
    reload();
}

void DepartmentsWindow::reload(int selectId)
{
    catalogs::Departments deps(m_prompter, core::session().CurrentDivisionId);
    // On Cancel the grid keeps what it showed.
    QList<catalogs::Department> rows;
    // When listing does not succeed, m_rows and the grid are both left as they were, so they stay
    // aligned.
    if (!deps.list(rows))
        return;
    m_rows = rows;
    showRows(
        m_grid, m_rows, [](const catalogs::Department& d) { return QStringList{d.Name}; },
        [&](const catalogs::Department& d) { return d.ID == selectId; });
}

void DepartmentsWindow::edit(const catalogs::Department& d)
{
    DepartmentDetailWindow det(m_prompter, d, this);
    det.exec();
    // The check is savedAny rather than the dialog's result. With Ok/New/Cancel the user may save
    // several departments and still close with Cancel. The reload selects department().ID, which
    // is 0 if startNew ran after the last save.
    if (det.savedAny())
        reload(det.department().ID);
}

void DepartmentsWindow::addRow()
{
    // An empty Department (ID 0) is a new one; only then does the dialog allow New.
    edit(catalogs::Department{});
}

void DepartmentsWindow::modifyRow()
{
    // A negative row means nothing is selected, and nothing is opened.
    if (const int r = currentRow(m_grid, m_rows.size()); r >= 0)
        edit(m_rows[r]);
}

void DepartmentsWindow::deleteRow()
{
    const int r = currentRow(m_grid, m_rows.size());
    if (r < 0)
        return;
    catalogs::Departments deps(m_prompter, core::session().CurrentDivisionId);
    // Any outcome other than Removed leaves the grid untouched.
    if (deps.remove(m_rows[r]) == catalogs::RemoveOutcome::Removed)
        reload();
}

DepartmentDetailWindow::DepartmentDetailWindow(core::Prompter& prompter, const catalogs::Department& d,
                                               QWidget* parent)
    : DetailDialog(prompter, QStringLiteral("Departamento"), parent), m_department(d)
{
    setObjectName(QStringLiteral("frm_DepDet"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txt_Name"));
    m_name->setMaxLength(catalogs::Departments::kNameMax);
    setStoredText(m_name, d.Name);
    m_name->setToolTip(QStringLiteral("Nombre del Departamento"));
    auto* form = new QFormLayout;
    addCaptionedRow(form, QStringLiteral("Nombre:"), m_name);
    content()->addLayout(form);
    addButtons(Buttons::OkNewCancel);
    // New is offered only when creating, not when editing an existing department.
    setNewAllowed(d.ID == 0);
    setMinimumWidth(400);
}

bool DepartmentDetailWindow::save()
{
    // The edit works on a copy; m_department takes d only after a successful save, so a failed
    // save keeps the held record.
    catalogs::Department d = m_department;
    d.Name = m_name->text();
    catalogs::Departments deps(m_prompter, core::session().CurrentDivisionId);
    const auto saved = deps.save(d);
    if (!saved.isSaved()) {
        // When the failure points at the name field, it gets focus so the user can correct it.
        if (saved.focus == catalogs::Departments::Field::Name)
            m_name->setFocus();
        return false;
    }
    m_department = d;
    return true;
}

void DepartmentDetailWindow::startNew()
{
    // Resetting to an empty record makes the next save create another department.
    m_department = catalogs::Department{};
    m_name->clear();
    m_name->setFocus();
}

} // namespace marcora::ui
