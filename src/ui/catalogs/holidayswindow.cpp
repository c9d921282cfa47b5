/*
 * Lists the division's non-working days in a three-column grid (name, month, day) and opens
 * HolidayDetailWindow to add or modify them. After a save, reload() receives the saved day and
 * month so that row is selected again. After a delete, reload() selects the first row. Each action
 * builds its own catalogs::Holidays for the session's current division.
 */
#include "holidayswindow.h"

#include "core/sessionstate.h"
#include "holidaydetailwindow.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace marcora::ui {

HolidaysWindow::HolidaysWindow(core::Prompter& prompter, QWidget* parent)
    : CatalogListWindow(prompter, Editing::Catalogs, parent)
{
    setObjectName(QStringLiteral("frm_Inhabil"));
    m_grid = makeGrid(QStringLiteral("grd_Inhabil"),
                      {QStringLiteral("Nombre"), QStringLiteral("Mes"), QStringLiteral("Día")});
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->setColumnWidth(1, 60);
    m_grid->setColumnWidth(2, 60);
    modifyOnDoubleClick(m_grid);
    setButtonHints(QStringLiteral("Agrega un nuevo día inhábil."),
                   QStringLiteral("Modifica el día inhábil seleccionado en la rejilla."),
                   QStringLiteral("Elimina el día inhábil seleccionado en la rejilla."),
                   QStringLiteral("Cierra esta ventana."));
    // Levels 1 and 2 only read the list.
    auto* body = new QVBoxLayout;
    body->addWidget(m_grid, 1);
    body->addWidget(editingLine());
    arrange(QStringLiteral(" Días Inhábiles"), body, Qt::Horizontal);
    resize(520, 420);
    reload();
}

// With the defaults 0 and 0, no real date matches, so the first row is selected.
void HolidaysWindow::reload(int day, int month)
{
    catalogs::Holidays holidays(m_prompter, core::session().CurrentDivisionId);
    holidays.list(m_rows);
    showRows(
        m_grid, m_rows,
        [](const catalogs::Holiday& h) {
            return QStringList{h.Name, QString::number(h.InhMonth), QString::number(h.InhDay)};
        },
        [&](const catalogs::Holiday& h) { return h.InhDay == day && h.InhMonth == month; });
    // Month and day are numbers.
    for (int i = 0; i < m_rows.size(); ++i)
        for (int c : {1, 2})
            m_grid->item(i, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void HolidaysWindow::edit(const catalogs::Holiday* existing)
{
    // The dialog is modal and lives on the stack, so holiday() is read before it is destroyed.
    HolidayDetailWindow det(m_prompter, existing, this);
    det.exec();
    // The list is reloaded only if something was saved, even when the dialog closed with Cancel
    // after a New.
    if (det.savedAny())
        reload(det.holiday().InhDay, det.holiday().InhMonth);
}

void HolidaysWindow::addRow()
{
    edit(nullptr);
}

void HolidaysWindow::modifyRow()
{
    // A negative row means nothing is selected, and then nothing opens.
    if (const int r = currentRow(m_grid, m_rows.size()); r >= 0)
        edit(&m_rows[r]);
}

void HolidaysWindow::deleteRow()
{
    const int r = currentRow(m_grid, m_rows.size());
    if (r < 0)
        return;
    catalogs::Holidays holidays(m_prompter, core::session().CurrentDivisionId);
    // The list is reloaded for any outcome except the user declining the confirmation.
    if (holidays.remove(m_rows[r]) != catalogs::RemoveOutcome::Declined)
        reload();
}

} // namespace marcora::ui
