#include "holidayswindow.h"

#include "catalogs/rightslevel.h"
#include "core/sessionstate.h"
#include "holidaydetailwindow.h"
#include "ui/widgets/titlelabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace marcora::ui {

HolidaysWindow::HolidaysWindow(core::Prompter& prompter, QWidget* parent)
    : QWidget(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frm_Inhabil"));
    setWindowTitle(QStringLiteral("Marcora"));
    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("grd_Inhabil"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Nombre"), QStringLiteral("Mes"), QStringLiteral("Día")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->setColumnWidth(1, 60);
    m_grid->setColumnWidth(2, 60);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_modify->isEnabled() && catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
            btn_ModifyClick();
    });

    auto button = [this](const char* name, const char* text, const char* hint) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setStatusTip(b->toolTip());
        return b;
    };
    m_add = button("btn_Add", "&Agregar...", "Agrega un nuevo día inhábil.");
    m_modify = button("btn_Modify", "&Modificar...", "Modifica el día inhábil seleccionado en la rejilla.");
    m_delete = button("btn_Delete", "&Eliminar...", "Elimina el día inhábil seleccionado en la rejilla.");
    auto* close = button("btn_Close", "&Cerrar", "Cierra esta ventana.");
    connect(m_add, &QPushButton::clicked, this, &HolidaysWindow::btn_AddClick);
    connect(m_modify, &QPushButton::clicked, this, &HolidaysWindow::btn_ModifyClick);
    connect(m_delete, &QPushButton::clicked, this, &HolidaysWindow::btn_DeleteClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    m_line = new QFrame(this);
    m_line->setObjectName(QStringLiteral("bvl_Line"));
    m_line->setFrameShape(QFrame::HLine);
    m_line->setFrameShadow(QFrame::Sunken);
    // Levels 1 and 2 only read the list.
    const bool canChange = catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel);
    for (QWidget* w : {static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_modify),
                       static_cast<QWidget*>(m_delete), static_cast<QWidget*>(m_line)})
        w->setVisible(canChange);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_modify);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral(" Días Inhábiles"), this));
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_line);
    layout->addLayout(buttons);
    resize(520, 420);
    reload();
}

void HolidaysWindow::reload(int day, int month)
{
    catalogs::Holidays holidays(m_prompter, core::session().CurrentDivisionId);
    holidays.list(m_rows);
    m_grid->setRowCount(int(m_rows.size()));
    int select = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        const catalogs::Holiday& h = m_rows[i];
        m_grid->setItem(i, 0, new QTableWidgetItem(h.Name));
        for (int c : {1, 2}) {
            auto* item = new QTableWidgetItem(QString::number(c == 1 ? h.InhMonth : h.InhDay));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(i, c, item);
        }
        if (h.InhDay == day && h.InhMonth == month)
            select = i;
    }
    if (select >= 0)
        m_grid->selectRow(select);
    m_modify->setEnabled(!m_rows.isEmpty());
    m_delete->setEnabled(!m_rows.isEmpty());
}

int HolidaysWindow::currentRow() const
{
    const int r = m_grid->currentRow();
    return r >= 0 && r < m_rows.size() ? r : -1;
}

void HolidaysWindow::btn_AddClick()
{
    if (!catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
        return;
    HolidayDetailWindow det(m_prompter, nullptr, this);
    det.exec();
    if (det.saved())
        reload(det.holiday().InhDay, det.holiday().InhMonth);
}

void HolidaysWindow::btn_ModifyClick()
{
    if (!catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
        return;
    const int r = currentRow();
    if (r < 0)
        return;
    HolidayDetailWindow det(m_prompter, &m_rows[r], this);
    det.exec();
    if (det.saved())
        reload(det.holiday().InhDay, det.holiday().InhMonth);
}

void HolidaysWindow::btn_DeleteClick()
{
    if (!catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
        return;
    const int r = currentRow();
    if (r < 0)
        return;
    catalogs::Holidays holidays(m_prompter, core::session().CurrentDivisionId);
    if (holidays.remove(m_rows[r]) != catalogs::Holidays::Removal::Declined)
        reload();
}

} // namespace marcora::ui
