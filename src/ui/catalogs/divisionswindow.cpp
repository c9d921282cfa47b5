/*
 * Lists every division (short and full name) and edits one at a time in a modal
 * DivisionDetailWindow. Saves and removals go through catalogs::Divisions together with the
 * current session. Changes are announced through divisionsChanged, but at different times. Adding
 * always emits, modifying emits only when the dialog is accepted, and deleting emits after the
 * Removed or Failed outcomes. As in the departments list, m_rows follows the grid's row order, so
 * a selected row indexes straight into it.
 */
#include "divisionswindow.h"

#include "core/sessionstate.h"
#include "ui/widgets/storedtext.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace marcora::ui {

DivisionsWindow::DivisionsWindow(core::Prompter& prompter, QWidget* parent)
    : CatalogListWindow(prompter, Editing::Catalogs, parent)
{
    setObjectName(QStringLiteral("frm_Empresa"));
    setWindowTitle(QStringLiteral("Empresas"));
    m_grid = makeGrid(QStringLiteral("grd_Empresa"),
                      {QStringLiteral("Nombre"), QStringLiteral("Nombre Completo")});
    m_grid->setToolTip(QStringLiteral("Listado con las diferentes divisiones dadas de alta en el sistema"));
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->setColumnWidth(0, 150);
    modifyOnDoubleClick(m_grid);
    setButtonHints(QStringLiteral("Agrega una nueva división"),
                   QStringLiteral("Modifica la división seleccionada en la rejilla"),
                   QStringLiteral("Elimina la división seleccionada en la rejilla"));
    auto* body = new QVBoxLayout;
    body->addWidget(m_grid);
    arrange(QStringLiteral(" Divisiones"), body, Qt::Vertical);
    resize(620, 380);
    reload();
}

void DivisionsWindow::reload(int selectId)
{
    catalogs::Divisions divisions(m_prompter);
    // On Cancel the grid keeps what it showed.
    QList<catalogs::Division> rows;
    // When listing does not succeed, m_rows and the grid keep their previous contents.
    if (!divisions.list(rows))
        return;
    m_rows = rows;
    showRows(
        m_grid, m_rows,
        [](const catalogs::Division& d) {
            return QStringList{d.Name, d.FullName};
        },
        [&](const catalogs::Division& d) { return d.ID == selectId; });
}

void DivisionsWindow::addRow()
{
    DivisionDetailWindow det(m_prompter, catalogs::Division{}, this);
    // The dialog has only Ok and Cancel, so at most one division is saved per opening; on
    // acceptance the new ID is selected.
    if (det.exec() == QDialog::Accepted)
        reload(det.division().ID);
    emit divisionsChanged(); // after adding, even when cancelled
}

void DivisionsWindow::modifyRow()
{
    const int r = currentRow(m_grid, m_rows.size());
    if (r < 0)
        return;
    // The dialog starts from a copy of the selected row, so cancelling leaves m_rows unchanged.
    DivisionDetailWindow det(m_prompter, m_rows[r], this);
    if (det.exec() == QDialog::Accepted) {
        reload(det.division().ID);
        emit divisionsChanged();
    }
}

void DivisionsWindow::deleteRow()
{
    const int r = currentRow(m_grid, m_rows.size());
    if (r < 0)
        return;
    catalogs::Divisions divisions(m_prompter);
    const auto result = divisions.remove(m_rows[r], core::session());
    // Both the Removed and Failed outcomes reload the grid and announce a change; any other
    // outcome leaves both alone.
    if (result == catalogs::RemoveOutcome::Removed || result == catalogs::RemoveOutcome::Failed) {
        reload();
        emit divisionsChanged();
    }
}

DivisionDetailWindow::DivisionDetailWindow(core::Prompter& prompter, const catalogs::Division& d,
                                           QWidget* parent)
    : DetailDialog(prompter, QStringLiteral("Datos de la división"), parent), m_division(d)
{
    setObjectName(QStringLiteral("frm_EmpDet"));
    // Builds a named line edit with its length limit and the stored text.
    auto line = [this](const QString& name, int max, const QString& text) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaxLength(max);
        setStoredText(e, text);
        return e;
    };
    m_name = line(QStringLiteral("txt_Name"), catalogs::Divisions::kNameMax, d.Name);
    m_fullName = line(QStringLiteral("txt_FullName"), catalogs::Divisions::kTextMax, d.FullName);
    m_desc = line(QStringLiteral("txt_Desc"), catalogs::Divisions::kTextMax, d.Desc);
    m_desc->setToolTip(QStringLiteral("Texto adicional que será incluido en la impresión de los datos"));
    auto* form = new QFormLayout;
    addCaptionedRow(form, QStringLiteral("Nombre corto:"), m_name);
    addCaptionedRow(form, QStringLiteral("Nombre completo:"), m_fullName);
    addCaptionedRow(form, QStringLiteral("Datos adicionales:"), m_desc);
    content()->addLayout(form);
    addButtons(Buttons::OkCancel);
    // m_ok and m_cancel exist only once addButtons has run, so their tooltips are set after it.
    m_ok->setToolTip(QStringLiteral("Acepta los cambios hechos"));
    m_cancel->setToolTip(QStringLiteral("Cancela los cambios hechos"));
    setMinimumWidth(480);
}

bool DivisionDetailWindow::save()
{
    // The copy takes the three fields; m_division changes only once the save succeeds.
    catalogs::Division d = m_division;
    d.Name = m_name->text();
    d.FullName = m_fullName->text();
    d.Desc = m_desc->text();
    catalogs::Divisions divisions(m_prompter);
    // The session goes along with the save.
    const auto saved = divisions.save(d, core::session());
    if (saved.isSaved()) {
        m_division = d;
        return true;
    }
    // On failure, focus goes to the name field only when the save flags that field.
    if (saved.focus == catalogs::Divisions::Field::Name)
        m_name->setFocus();
    return false;
}

} // namespace marcora::ui
