/*
 * Lists the working or the overtime schedules of the current division and opens the right editor
 * to add, change or delete one. Two exclusive toggle buttons choose the listing, and each switch
 * clears the grid and reloads it. The list and the grid are kept in step through m_rows, whose
 * index matches the grid row. openEditor is the single place that maps a type code to an editor
 * class, and the kind chooser uses it as well. After any editor saves, the list is reloaded, and
 * after a change the edited row is selected again.
 */
#include "schedulewindow.h"

#include "core/domainkinds.h"
#include "core/sessionstate.h"
#include "overtimeeditor.h"
#include "scheduleextendededitor.h"
#include "schedulehourseditor.h"
#include "schedulekindchooser.h"
#include "schedulenormaleditor.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace marcora::ui {

using catalogs::Schedules;

ScheduleWindow::ScheduleWindow(core::Prompter& prompter, QWidget* parent)
    : CatalogListWindow(prompter, Editing::Catalogs, parent)
{
    setObjectName(QStringLiteral("frm_Horario"));

    m_working = new QPushButton(QStringLiteral("Hábiles"), this);
    m_working->setObjectName(QStringLiteral("btn_Working"));
    m_overtime = new QPushButton(QStringLiteral("Tiempo Extra"), this);
    m_overtime->setObjectName(QStringLiteral("btn_Overtime"));
    // Exclusive, so exactly one of the two listings is always shown as pressed.
    auto* toggles = new QButtonGroup(this);
    toggles->setExclusive(true);
    for (QPushButton* b : {m_working, m_overtime}) {
        b->setCheckable(true);
        toggles->addButton(b);
    }
    m_working->setChecked(true);
    m_arrowWorking = new QLabel(QStringLiteral("◀"), this);
    m_arrowWorking->setObjectName(QStringLiteral("lbl_ArrowWorking"));
    m_arrowOvertime = new QLabel(QStringLiteral("◀"), this);
    m_arrowOvertime->setObjectName(QStringLiteral("lbl_ArrowOvertime"));
    // Clicks go through setListing, which also moves the arrow and the label and reloads.
    connect(m_working, &QPushButton::clicked, this, [this] { setListing(Schedules::Listing::Working); });
    connect(m_overtime, &QPushButton::clicked, this, [this] { setListing(Schedules::Listing::Overtime); });

    m_label = new QLabel(QStringLiteral("Horarios Hábiles:"), this);
    m_label->setObjectName(QStringLiteral("lbl_List"));
    m_grid = makeGrid(QStringLiteral("grd_Horario"),
                      {QStringLiteral("Nombre"), QStringLiteral("Tipo de Horario")});
    // The widths scale with the font. For example, with an average character of 7 px, the name
    // column is 210 px wide and the grid at least 406 px.
    const int ch = m_grid->fontMetrics().averageCharWidth();
    m_grid->setColumnWidth(0, 30 * ch);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->setMinimumWidth(58 * ch);
    modifyOnDoubleClick(m_grid);
    setButtonHints(QStringLiteral("Agrega un nuevo horario del tipo que se esté listando."),
                   QStringLiteral("Modifica el horario seleccionado en la rejilla."),
                   QStringLiteral("Elimina el horario seleccionado en la rejilla."),
                   QStringLiteral("Cierra esta ventana."));
    m_delete->setText(QStringLiteral("Eliminar..."));

    auto* toggleRow = new QGridLayout;
    toggleRow->addWidget(m_working, 0, 0);
    toggleRow->addWidget(m_arrowWorking, 0, 1);
    toggleRow->addWidget(m_overtime, 1, 0);
    toggleRow->addWidget(m_arrowOvertime, 1, 1);
    auto* list = new QVBoxLayout;
    list->addWidget(m_label);
    list->addWidget(m_grid, 1);
    // Index 0 is the toggle pair, 1 is a 12 px gap, and 2 is the editing line, all above the
    // buttons arrange() already put in.
    QBoxLayout* buttons = arrange(QStringLiteral(" Horarios"), list, Qt::Vertical);
    // Levels 1 and 2 only read the list.
    buttons->insertLayout(0, toggleRow);
    buttons->insertSpacing(1, 12);
    buttons->insertWidget(2, editingLine(QString()));
    resize(640, 400);
    // Fills the grid once the whole window is built.
    setListing(Schedules::Listing::Working);
}

// Keeps the buttons, arrows, label and m_listing in step, then reloads.
void ScheduleWindow::setListing(Schedules::Listing listing)
{
    m_listing = listing;
    const bool overtime = listing == Schedules::Listing::Overtime;
    m_working->setChecked(!overtime);
    m_overtime->setChecked(overtime);
    m_arrowWorking->setVisible(!overtime);
    m_arrowOvertime->setVisible(overtime);
    m_label->setText(overtime ? QStringLiteral("Horarios Inhábiles:") : QStringLiteral("Horarios Hábiles:"));
    // Cleared before reload, so if the new list fails the grid stays empty and the row actions are
    // disabled, instead of showing rows from the other listing.
    m_rows.clear();
    m_grid->setRowCount(0);
    reload();
}

void ScheduleWindow::reload(int selectId)
{
    Schedules schedules(m_prompter);
    // On Cancel the grid keeps what it showed.
    if (!schedules.list(core::session().CurrentDivisionId, m_listing, m_rows)) {
        setRowActionsEnabled(!m_rows.isEmpty());
        return;
    }
    // Column 0 is the name and column 1 the readable kind. The row whose ID equals selectId is
    // selected.
    showRows(
        m_grid, m_rows,
        [](const catalogs::ScheduleListRow& r) {
            return QStringList{r.Name, catalogs::schedule::kindText(r.Type)};
        },
        [&](const catalogs::ScheduleListRow& r) { return r.ID == selectId; });
}

// Type 1 is standard, 2 by hours, 3 extended and 4 overtime. Each editor runs modally on the stack
// for this id, and 0 means a new schedule. It returns whether that editor saved at least once, so
// a later cancel still counts. It returns false when the editor is not ready, in which case it is
// never shown, and for any other type.
bool ScheduleWindow::openEditor(core::Prompter& prompter, int type, int id, QWidget* parent)
{
    switch (type) {
    case 1: {
        ScheduleNormalEditor e(prompter, id, parent);
        if (!e.isReady())
            return false;
        e.exec();
        return e.savedAny();
    }
    case 2: {
        ScheduleHoursEditor e(prompter, id, parent);
        if (!e.isReady())
            return false;
        e.exec();
        return e.savedAny();
    }
    case 3: {
        ScheduleExtendedEditor e(prompter, id, parent);
        if (!e.isReady())
            return false;
        e.exec();
        return e.savedAny();
    }
    case 4: {
        OvertimeEditor e(prompter, id, parent);
        if (!e.isReady())
            return false;
        e.exec();
        return e.savedAny();
    }
    default:
        return false;
    }
}

// Overtime schedules have only one kind, so that listing opens its editor directly, and the
// working listing asks which kind to create first. Either way the grid reloads only if something
// was saved.
void ScheduleWindow::addRow()
{
    bool saved = false;
    if (listingOvertime()) {
        saved = openEditor(m_prompter, 4, 0, this);
    } else {
        ScheduleKindChooser chooser(m_prompter, this);
        chooser.exec();
        saved = chooser.saved();
    }
    if (saved)
        reload();
}

void ScheduleWindow::modifyRow()
{
    // Negative when no row is selected.
    const int r = currentRow(m_grid, m_rows.size());
    if (r < 0)
        return;
    // Copied, because reload replaces m_rows while the id is still needed.
    const catalogs::ScheduleListRow row = m_rows[r];
    const auto kind = core::fromInt<core::ScheduleKind>(row.Type);
    // Rejects a type that does not convert to a ScheduleKind, or that converts to None, before
    // opening any editor.
    if (!kind || *kind == core::ScheduleKind::None) {
        m_prompter.warning(
            QStringLiteral("Error: El estatus de este horario está corrupto, se recomienda borrarlo."));
        return;
    }
    // Reload keeps the edited schedule selected.
    if (openEditor(m_prompter, row.Type, row.ID, this))
        reload(row.ID);
}

void ScheduleWindow::deleteRow()
{
    const int r = currentRow(m_grid, m_rows.size());
    if (r < 0)
        return;
    Schedules schedules(m_prompter);
    const auto result = schedules.remove(m_rows[r]);
    // The grid reloads after a removal and after a failure. Any other outcome leaves it as shown.
    if (result == catalogs::RemoveOutcome::Removed || result == catalogs::RemoveOutcome::Failed)
        reload();
}

} // namespace marcora::ui
