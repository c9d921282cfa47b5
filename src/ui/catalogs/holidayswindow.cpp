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

void HolidaysWindow::reload(int day, int month)
{
    catalogs::Holidays holidays(m_prompter, core::session().CurrentDivisionId);
    holidays.list(m_rows);
    m_grid->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        const catalogs::Holiday& h = m_rows[i];
        m_grid->setItem(i, 0, new QTableWidgetItem(h.Name));
        for (int c : {1, 2}) {
            auto* item = new QTableWidgetItem(QString::number(c == 1 ? h.InhMonth : h.InhDay));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(i, c, item);
        }
    }
    const int select = rowToSelect(
        m_rows, [&](const catalogs::Holiday& h) { return h.InhDay == day && h.InhMonth == month; });
    if (select >= 0)
        m_grid->selectRow(select);
    setRowActionsEnabled(!m_rows.isEmpty());
}

void HolidaysWindow::edit(const catalogs::Holiday* existing)
{
    HolidayDetailWindow det(m_prompter, existing, this);
    det.exec();
    if (det.savedAny())
        reload(det.holiday().InhDay, det.holiday().InhMonth);
}

void HolidaysWindow::addRow()
{
    edit(nullptr);
}

void HolidaysWindow::modifyRow()
{
    if (const int r = currentRow(m_grid, m_rows.size()); r >= 0)
        edit(&m_rows[r]);
}

void HolidaysWindow::deleteRow()
{
    const int r = currentRow(m_grid, m_rows.size());
    if (r < 0)
        return;
    catalogs::Holidays holidays(m_prompter, core::session().CurrentDivisionId);
    if (holidays.remove(m_rows[r]) != catalogs::Holidays::Removal::Declined)
        reload();
}

} // namespace marcora::ui
