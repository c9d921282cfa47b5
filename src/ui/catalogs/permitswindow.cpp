#include "permitswindow.h"

#include "catalogs/rightslevel.h"
#include "core/sessionstate.h"
#include "core/timehelpers.h"
#include "permitdetailwindow.h"
#include "permitfilterwindow.h"
#include "ui/widgets/titlelabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace marcora::ui {

using catalogs::Permits;

namespace {
// The magnifier glyph of the filter buttons.
QIcon magnifier()
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x79), 2));
    p.setBrush(QColor(0xd6, 0xe9, 0xf8));
    p.drawEllipse(QRectF(2.5, 2.5, 10, 10));
    p.setPen(QPen(QColor(0x5a, 0x3a, 0x1a), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 12), QPointF(17.5, 17.5));
    return QIcon(pm);
}

QTableWidget* makeGrid(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* g = new QTableWidget(0, int(headers.size()), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels(headers);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

QToolButton* filterButton(QWidget* parent, const char* name, const char* hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(magnifier());
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setToolTip(QString::fromUtf8(hint));
    return b;
}
} // namespace

PermitsWindow::PermitsWindow(core::Prompter& prompter, QWidget* parent)
    : QWidget(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frm_Permiso"));
    setWindowTitle(QStringLiteral("Marcora"));

    m_employeesLabel = new QLabel(Permits::employeesLabel(std::nullopt), this);
    m_employeesLabel->setObjectName(QStringLiteral("lbl_Employees"));
    m_filterCard = filterButton(this, "btn_FilterCard",
                                "Presione para activar o desactivar el filtro por número de tarjeta.");
    m_employeeGrid =
        makeGrid(this, "grd_Emplea",
                 {QStringLiteral("Tarjeta"), QStringLiteral("Nómina"), QStringLiteral("Departamento"),
                  QStringLiteral("Nombre"), QStringLiteral("Paterno"), QStringLiteral("Materno"),
                  QStringLiteral("Horario Normal"), QStringLiteral("Horario de Tiempo Extra"),
                  QStringLiteral("Privilegios")});
    m_permitsLabel = new QLabel(Permits::permitsLabel(std::nullopt), this);
    m_permitsLabel->setObjectName(QStringLiteral("lbl_Permits"));
    m_filterDate = filterButton(this, "btn_FilterDate",
                                "Presione para activar o desactivar el filtro por fecha para permisos.");
    m_permitGrid =
        makeGrid(this, "grd_Permiso",
                 {QStringLiteral("Tipo"), QStringLiteral("Nombre"), QStringLiteral("El/Desde"),
                  QStringLiteral("Hasta"), QStringLiteral("Autorizó"), QStringLiteral("Referencia")});
    m_permitGrid->setColumnWidth(0, 170);
    m_permitGrid->setColumnWidth(1, 170);
    connect(m_employeeGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous)
            reloadPermits();
    });
    connect(m_permitGrid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_modify->isEnabled() && catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
            btn_ModifyClick();
    });
    connect(m_filterCard, &QToolButton::clicked, this, &PermitsWindow::btn_FilterCardClick);
    connect(m_filterDate, &QToolButton::clicked, this, &PermitsWindow::btn_FilterDateClick);

    auto button = [this](const char* name, const char* text, const char* hint) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setStatusTip(b->toolTip());
        return b;
    };
    m_add = button("btn_Add", "&Agregar...", "Agrega un nuevo permiso.");
    m_modify = button("btn_Modify", "&Modificar...", "Modifica el permiso seleccionado en la rejilla.");
    m_delete = button("btn_Delete", "&Eliminar...", "Elimina el permiso seleccionado en la rejilla.");
    auto* close = button("btn_Close", "&Cerrar", "Cierra esta ventana.");
    connect(m_add, &QPushButton::clicked, this, &PermitsWindow::btn_AddClick);
    connect(m_modify, &QPushButton::clicked, this, &PermitsWindow::btn_ModifyClick);
    connect(m_delete, &QPushButton::clicked, this, &PermitsWindow::btn_DeleteClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    m_line = new QFrame(this);
    m_line->setObjectName(QStringLiteral("bvl_Line"));
    m_line->setFrameShape(QFrame::HLine);
    m_line->setFrameShadow(QFrame::Sunken);
    // Levels 1 and 2 only read the lists.
    const bool canChange = catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel);
    for (QWidget* w : {static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_modify),
                       static_cast<QWidget*>(m_delete), static_cast<QWidget*>(m_line)})
        w->setVisible(canChange);

    auto labelRow = [](QLabel* label, QToolButton* filter) {
        auto* row = new QHBoxLayout;
        row->addWidget(label, 1);
        row->addWidget(filter);
        return row;
    };
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_modify);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral(" Permisos"), this));
    layout->addLayout(labelRow(m_employeesLabel, m_filterCard));
    layout->addWidget(m_employeeGrid, 1);
    layout->addLayout(labelRow(m_permitsLabel, m_filterDate));
    layout->addWidget(m_permitGrid, 1);
    layout->addWidget(m_line);
    layout->addLayout(buttons);
    resize(900, 600);
    reloadEmployees();
}

void PermitsWindow::reloadEmployees()
{
    const QString keep = selectedCard();
    Permits permits(m_prompter, core::session().CurrentDivisionId);
    permits.employees(m_cardFilter, m_employees);
    const QSignalBlocker block(m_employeeGrid);
    m_employeeGrid->setRowCount(int(m_employees.size()));
    int select = m_employees.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_employees.size(); ++i) {
        const catalogs::PermitEmployee& e = m_employees[i];
        const QStringList cells{core::FormatCardNumber(e.ID),
                                core::FormatPayrollNumber(e.ID2),
                                e.Department,
                                e.Name,
                                e.Pat,
                                e.Mat,
                                e.Normal,
                                e.Extra,
                                e.Privileges};
        for (int c = 0; c < cells.size(); ++c)
            m_employeeGrid->setItem(i, c, new QTableWidgetItem(cells[c]));
        if (e.ID == keep)
            select = i;
    }
    m_employeeGrid->setCurrentCell(select, 0);
    m_employeeGrid->resizeColumnsToContents();
    reloadPermits();
}

void PermitsWindow::reloadPermits(const std::optional<catalogs::Permit>& select)
{
    Permits permits(m_prompter, core::session().CurrentDivisionId);
    permits.list(selectedCard(), m_dateFilter, m_permits);
    m_permitGrid->setRowCount(int(m_permits.size()));
    int row = m_permits.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_permits.size(); ++i) {
        const catalogs::Permit& p = m_permits[i];
        const QStringList cells{Permits::typeText(p.Type),  p.Name,     Permits::shortDate(p.PrFrom),
                                Permits::shortDate(p.PrTo), p.Autoriza, p.Ref};
        for (int c = 0; c < cells.size(); ++c)
            m_permitGrid->setItem(i, c, new QTableWidgetItem(cells[c]));
        if (select && p.ID == select->ID && p.PrFrom == select->PrFrom && p.PrTo == select->PrTo &&
            p.Type == select->Type)
            row = i;
    }
    if (row >= 0)
        m_permitGrid->selectRow(row);
    updateButtons();
}

void PermitsWindow::updateButtons()
{
    m_add->setEnabled(!m_employees.isEmpty() || m_cardFilter.has_value());
    m_modify->setEnabled(!m_permits.isEmpty());
    m_delete->setEnabled(!m_permits.isEmpty());
}

QString PermitsWindow::selectedCard() const
{
    const int r = m_employeeGrid->currentRow();
    return r >= 0 && r < m_employees.size() ? m_employees[r].ID : QString();
}

int PermitsWindow::currentPermit() const
{
    const int r = m_permitGrid->currentRow();
    return r >= 0 && r < m_permits.size() ? r : -1;
}

void PermitsWindow::btn_AddClick()
{
    if (!catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
        return;
    PermitDetailWindow det(m_prompter, nullptr, selectedCard(), this);
    det.exec();
    if (det.saved())
        reloadPermits();
}

void PermitsWindow::btn_ModifyClick()
{
    if (!catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
        return;
    const int r = currentPermit();
    if (r < 0)
        return;
    PermitDetailWindow det(m_prompter, &m_permits[r], QString(), this);
    det.exec();
    if (det.saved())
        reloadPermits(det.permit());
}

void PermitsWindow::btn_DeleteClick()
{
    if (!catalogs::RightsLevel::mayChangeCatalogs(core::session().CurrentUserLevel))
        return;
    const int r = currentPermit();
    if (r < 0)
        return;
    Permits permits(m_prompter, core::session().CurrentDivisionId);
    if (permits.remove(m_permits[r]) != Permits::Removal::Declined)
        reloadPermits();
}

void PermitsWindow::btn_FilterCardClick()
{
    PermitFilterWindow f(m_prompter, PermitFilterWindow::Kind::Cards, m_cardFilter, m_dateFilter, this);
    f.exec();
    if (f.outcome() != PermitFilterWindow::Outcome::Cancelled) {
        m_cardFilter = f.cards();
        m_employeesLabel->setText(Permits::employeesLabel(m_cardFilter));
        reloadEmployees();
    }
    m_filterCard->setChecked(m_cardFilter.has_value());
}

void PermitsWindow::btn_FilterDateClick()
{
    PermitFilterWindow f(m_prompter, PermitFilterWindow::Kind::Dates, m_cardFilter, m_dateFilter, this);
    f.exec();
    if (f.outcome() != PermitFilterWindow::Outcome::Cancelled) {
        m_dateFilter = f.dates();
        m_permitsLabel->setText(Permits::permitsLabel(m_dateFilter));
        reloadPermits();
    }
    m_filterDate->setChecked(m_dateFilter.has_value());
}

} // namespace marcora::ui
