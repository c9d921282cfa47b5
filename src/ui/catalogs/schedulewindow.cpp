#include "schedulewindow.h"

#include "catalogs/rightslevel.h"
#include "core/sessionstate.h"
#include "overtimeeditor.h"
#include "scheduleextendededitor.h"
#include "schedulehourseditor.h"
#include "schedulekindchooser.h"
#include "schedulenormaleditor.h"
#include "ui/widgets/titlelabel.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace marcora::ui {

using catalogs::Schedules;

ScheduleWindow::ScheduleWindow(core::Prompter& prompter, QWidget* parent)
    : QWidget(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frm_Horario"));
    setWindowTitle(QStringLiteral("Marcora"));

    m_working = new QPushButton(QStringLiteral("Hábiles"), this);
    m_working->setObjectName(QStringLiteral("btn_Working"));
    m_overtime = new QPushButton(QStringLiteral("Tiempo Extra"), this);
    m_overtime->setObjectName(QStringLiteral("btn_Overtime"));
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
    connect(m_working, &QPushButton::clicked, this, [this] { setListing(Schedules::Listing::Working); });
    connect(m_overtime, &QPushButton::clicked, this, [this] { setListing(Schedules::Listing::Overtime); });

    m_label = new QLabel(QStringLiteral("Horarios Hábiles:"), this);
    m_label->setObjectName(QStringLiteral("lbl_List"));
    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(QStringLiteral("grd_Horario"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Nombre"), QStringLiteral("Tipo de Horario")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    const int ch = m_grid->fontMetrics().averageCharWidth();
    m_grid->setColumnWidth(0, 30 * ch);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->setMinimumWidth(58 * ch);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_modify->isEnabled() && catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
            btn_ModifyClick();
    });

    m_add = new QPushButton(QStringLiteral("&Agregar..."), this);
    m_add->setObjectName(QStringLiteral("btn_Add"));
    m_add->setToolTip(QStringLiteral("Agrega un nuevo horario del tipo que se esté listando."));
    m_modify = new QPushButton(QStringLiteral("&Modificar..."), this);
    m_modify->setObjectName(QStringLiteral("btn_Modify"));
    m_modify->setToolTip(QStringLiteral("Modifica el horario seleccionado en la rejilla."));
    m_delete = new QPushButton(QStringLiteral("Eliminar..."), this);
    m_delete->setObjectName(QStringLiteral("btn_Delete"));
    m_delete->setToolTip(QStringLiteral("Elimina el horario seleccionado en la rejilla."));
    auto* close = new QPushButton(QStringLiteral("&Cerrar"), this);
    close->setObjectName(QStringLiteral("btn_Close"));
    close->setToolTip(QStringLiteral("Cierra esta ventana."));
    for (QPushButton* b : {m_add, m_modify, m_delete, close})
        b->setStatusTip(b->toolTip());
    connect(m_add, &QPushButton::clicked, this, &ScheduleWindow::btn_AddClick);
    connect(m_modify, &QPushButton::clicked, this, &ScheduleWindow::btn_ModifyClick);
    connect(m_delete, &QPushButton::clicked, this, &ScheduleWindow::btn_DeleteClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_line = line;
    // Levels 1 and 2 only read the list.
    const bool canChange = catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel);
    for (QWidget* w : {static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_modify),
                       static_cast<QWidget*>(m_delete), m_line})
        w->setVisible(canChange);

    auto* toggleRow = new QGridLayout;
    toggleRow->addWidget(m_working, 0, 0);
    toggleRow->addWidget(m_arrowWorking, 0, 1);
    toggleRow->addWidget(m_overtime, 1, 0);
    toggleRow->addWidget(m_arrowOvertime, 1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addLayout(toggleRow);
    buttons->addSpacing(12);
    buttons->addWidget(m_line);
    buttons->addWidget(m_add);
    buttons->addWidget(m_modify);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* list = new QVBoxLayout;
    list->addWidget(m_label);
    list->addWidget(m_grid, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(list, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral(" Horarios"), this));
    layout->addLayout(body);
    resize(640, 400);
    setListing(Schedules::Listing::Working);
}

void ScheduleWindow::setListing(Schedules::Listing listing)
{
    m_listing = listing;
    const bool overtime = listing == Schedules::Listing::Overtime;
    m_working->setChecked(!overtime);
    m_overtime->setChecked(overtime);
    m_arrowWorking->setVisible(!overtime);
    m_arrowOvertime->setVisible(overtime);
    m_label->setText(overtime ? QStringLiteral("Horarios Inhábiles:") : QStringLiteral("Horarios Hábiles:"));
    m_rows.clear();
    m_grid->setRowCount(0);
    reload();
}

void ScheduleWindow::reload(int selectId)
{
    Schedules schedules(m_prompter);
    // On Cancel the grid keeps what it showed.
    if (schedules.list(core::session().CurrentDivisionId, m_listing, m_rows)) {
        m_grid->setRowCount(int(m_rows.size()));
        int select = m_rows.isEmpty() ? -1 : 0;
        for (int i = 0; i < m_rows.size(); ++i) {
            m_grid->setItem(i, 0, new QTableWidgetItem(m_rows[i].Name));
            m_grid->setItem(i, 1, new QTableWidgetItem(catalogs::schedule::kindText(m_rows[i].Type)));
            if (m_rows[i].ID == selectId)
                select = i;
        }
        if (select >= 0)
            m_grid->selectRow(select);
    }
    m_modify->setEnabled(!m_rows.isEmpty());
    m_delete->setEnabled(!m_rows.isEmpty());
}

int ScheduleWindow::currentRow() const
{
    const int r = m_grid->currentRow();
    return r >= 0 && r < m_rows.size() ? r : -1;
}

bool ScheduleWindow::openEditor(core::Prompter& prompter, int type, int id, QWidget* parent)
{
    switch (type) {
    case 1: {
        ScheduleNormalEditor e(prompter, id, parent);
        if (!e.isReady())
            return false;
        e.exec();
        return e.saved();
    }
    case 2: {
        ScheduleHoursEditor e(prompter, id, parent);
        if (!e.isReady())
            return false;
        e.exec();
        return e.saved();
    }
    case 3: {
        ScheduleExtendedEditor e(prompter, id, parent);
        if (!e.isReady())
            return false;
        e.exec();
        return e.saved();
    }
    case 4: {
        OvertimeEditor e(prompter, id, parent);
        if (!e.isReady())
            return false;
        e.exec();
        return e.saved();
    }
    default:
        return false;
    }
}

void ScheduleWindow::btn_AddClick()
{
    if (!catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
        return;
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

void ScheduleWindow::btn_ModifyClick()
{
    if (!catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
        return;
    const int r = currentRow();
    if (r < 0)
        return;
    const catalogs::ScheduleListRow row = m_rows[r];
    if (row.Type < 1 || row.Type > 4) {
        m_prompter.warning(
            QStringLiteral("Error: El estatus de este horario está corrupto, se recomienda borrarlo."));
        return;
    }
    if (openEditor(m_prompter, row.Type, row.ID, this))
        reload(row.ID);
}

void ScheduleWindow::btn_DeleteClick()
{
    if (!catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
        return;
    const int r = currentRow();
    if (r < 0)
        return;
    Schedules schedules(m_prompter);
    const auto result = schedules.remove(m_rows[r]);
    if (result == Schedules::Removal::Removed || result == Schedules::Removal::Failed)
        reload();
}

} // namespace marcora::ui
