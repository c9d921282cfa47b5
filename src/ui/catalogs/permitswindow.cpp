/*
 * Shows the employees of the current division in one grid and the permits of the selected employee
 * in another, and opens the detail and filter dialogs. A card-number filter narrows the employee
 * list, a date filter narrows the permit list, and a text filter row works on the employee grid.
 * Changing the employee row reloads the permits. Each reload keeps or restores the selection: the
 * employee by card ID, and the permit by card, dates and type. The Add, Modify and Delete buttons
 * follow what is loaded.
 */
#include "permitswindow.h"

#include "core/cardnumbers.h"
#include "core/sessionstate.h"
#include "permitdetailwindow.h"
#include "permitfilterwindow.h"
#include "ui/widgets/listfilter.h"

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

QToolButton* filterButton(QWidget* parent, const char* name, const char* hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(magnifier());
    // Checkable, so the button's pressed state can show whether its filter is active; the filter
    // handlers set it after each dialog.
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setToolTip(QString::fromUtf8(hint));
    return b;
}
} // namespace

PermitsWindow::PermitsWindow(core::Prompter& prompter, QWidget* parent)
    : CatalogListWindow(prompter, Editing::Catalogs, parent)
{
    setObjectName(QStringLiteral("frm_Permiso"));

    m_employeesLabel = new QLabel(Permits::employeesLabel(std::nullopt, core::session().settings), this);
    m_employeesLabel->setObjectName(QStringLiteral("lbl_Employees"));
    m_filterCard = filterButton(this, "btn_FilterCard",
                                "Presione para activar o desactivar el filtro por número de tarjeta.");
    m_employeeGrid =
        makeGrid(QStringLiteral("grd_Emplea"),
                 {QStringLiteral("Tarjeta"), QStringLiteral("Nómina"), QStringLiteral("Departamento"),
                  QStringLiteral("Nombre"), QStringLiteral("Paterno"), QStringLiteral("Materno"),
                  QStringLiteral("Horario Normal"), QStringLiteral("Horario de Tiempo Extra"),
                  QStringLiteral("Privilegios")});
    m_permitsLabel = new QLabel(Permits::permitsLabel(std::nullopt), this);
    m_permitsLabel->setObjectName(QStringLiteral("lbl_Permits"));
    m_filterDate = filterButton(this, "btn_FilterDate",
                                "Presione para activar o desactivar el filtro por fecha para permisos.");
    m_permitGrid =
        makeGrid(QStringLiteral("grd_Permiso"),
                 {QStringLiteral("Tipo"), QStringLiteral("Nombre"), QStringLiteral("El/Desde"),
                  QStringLiteral("Hasta"), QStringLiteral("Autorizó"), QStringLiteral("Referencia")});
    for (QTableWidget* g : {m_employeeGrid, m_permitGrid})
        g->horizontalHeader()->setStretchLastSection(true);
    m_permitGrid->setColumnWidth(0, 170);
    m_permitGrid->setColumnWidth(1, 170);
    // Moving within the same row, for example to another column, does not re-read the permits.
    connect(m_employeeGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous)
            reloadPermits();
    });
    modifyOnDoubleClick(m_permitGrid);
    connect(m_filterCard, &QToolButton::clicked, this, &PermitsWindow::filterCards);
    connect(m_filterDate, &QToolButton::clicked, this, &PermitsWindow::filterDates);
    setButtonHints(QStringLiteral("Agrega un nuevo permiso."),
                   QStringLiteral("Modifica el permiso seleccionado en la rejilla."),
                   QStringLiteral("Elimina el permiso seleccionado en la rejilla."),
                   QStringLiteral("Cierra esta ventana."));

    auto labelRow = [](QLabel* label, QToolButton* filter) {
        auto* row = new QHBoxLayout;
        row->addWidget(label, 1);
        row->addWidget(filter);
        return row;
    };
    // Levels 1 and 2 only read the lists.
    auto* body = new QVBoxLayout;
    body->addLayout(labelRow(m_employeesLabel, m_filterCard));
    // The text filter covers the first six columns, from the card number to Materno.
    body->addLayout(employeeFilterRow(m_filter, m_employeeGrid, {0, 1, 2, 3, 4, 5}));
    body->addWidget(m_employeeGrid, 1);
    body->addLayout(labelRow(m_permitsLabel, m_filterDate));
    body->addWidget(m_permitGrid, 1);
    body->addWidget(editingLine());
    arrange(QStringLiteral(" Permisos"), body, Qt::Horizontal);
    resize(900, 600);
    reloadEmployees();
}

void PermitsWindow::reloadEmployees()
{
    // The card is read before the list is replaced, so the same employee can be selected again by
    // ID.
    const QString keep = selectedCard();
    Permits permits(m_prompter, core::session().CurrentDivisionId, core::session().settings);
    permits.employees(m_cardFilter, m_employees);
    // Blocks currentCellChanged while the rows are filled and the selection is set, so the permits
    // are not reloaded for each change; they are reloaded once at the end instead.
    const QSignalBlocker block(m_employeeGrid);
    fillRows(m_employeeGrid, m_employees, [](const catalogs::PermitEmployee& e) {
        return QStringList{core::FormatCardNumber(e.ID, core::session().settings),
                           core::FormatPayrollNumber(e.ID2, core::session().settings),
                           e.Department,
                           e.Name,
                           e.Pat,
                           e.Mat,
                           e.Normal,
                           e.Extra,
                           e.Privileges};
    });
    // Selects the row with the kept card; rowToSelect chooses the row when the card is gone.
    m_employeeGrid->setCurrentCell(
        rowToSelect(m_employees, [&](const catalogs::PermitEmployee& e) { return e.ID == keep; }), 0);
    m_employeeGrid->resizeColumnsToContents();
    // Reapplies the text filter to the new rows.
    m_filter->apply();
    reloadPermits();
}

void PermitsWindow::reloadPermits(const std::optional<catalogs::Permit>& select)
{
    Permits permits(m_prompter, core::session().CurrentDivisionId, core::session().settings);
    permits.list(selectedCard(), m_dateFilter, m_permits);
    fillRows(m_permitGrid, m_permits, [](const catalogs::Permit& p) {
        return QStringList{Permits::typeText(p.Type),  p.Name,     Permits::shortDate(p.PrFrom),
                           Permits::shortDate(p.PrTo), p.Autoriza, p.Ref};
    });
    // With no `select`, the predicate matches nothing, and the row rowToSelect returns, if any, is
    // selected.
    const int row = rowToSelect(m_permits, [&](const catalogs::Permit& p) {
        return select && p.ID == select->ID && p.PrFrom == select->PrFrom && p.PrTo == select->PrTo &&
               p.Type == select->Type;
    });
    if (row >= 0)
        m_permitGrid->selectRow(row);
    updateButtons();
}

void PermitsWindow::updateButtons()
{
    // Add stays enabled while a card filter is active, even if it matches no employee.
    m_add->setEnabled(!m_employees.isEmpty() || m_cardFilter.has_value());
    setRowActionsEnabled(!m_permits.isEmpty());
}

QString PermitsWindow::selectedCard() const
{
    const int r = m_employeeGrid->currentRow();
    // Returns an empty card when no employee row is current.
    return r >= 0 && r < m_employees.size() ? m_employees[r].ID : QString();
}

void PermitsWindow::addRow()
{
    // The selected employee's card fills the new permit; with none selected, the card box starts
    // empty.
    PermitDetailWindow det(m_prompter, nullptr, selectedCard(), this);
    det.exec();
    if (det.savedAny())
        reloadPermits();
}

void PermitsWindow::modifyRow()
{
    const int r = currentRow(m_permitGrid, m_permits.size());
    if (r < 0)
        return;
    PermitDetailWindow det(m_prompter, &m_permits[r], QString(), this);
    det.exec();
    // Reloads and selects the permit as it was stored, which may have new dates or a new type.
    if (det.savedAny())
        reloadPermits(det.permit());
}

void PermitsWindow::deleteRow()
{
    const int r = currentRow(m_permitGrid, m_permits.size());
    if (r < 0)
        return;
    Permits permits(m_prompter, core::session().CurrentDivisionId, core::session().settings);
    // Reloads for any outcome except the user declining the confirmation.
    if (permits.remove(m_permits[r]) != catalogs::RemoveOutcome::Declined)
        reloadPermits();
}

void PermitsWindow::filterCards()
{
    PermitFilterWindow f(m_prompter, PermitFilterWindow::Kind::Cards, m_cardFilter, m_dateFilter, this);
    f.exec();
    // Both activate and deactivate count here; after deactivate, f.cards() is empty, which removes
    // the filter.
    if (f.outcome() != PermitFilterWindow::Outcome::Cancelled) {
        m_cardFilter = f.cards();
        m_employeesLabel->setText(Permits::employeesLabel(m_cardFilter, core::session().settings));
        reloadEmployees();
    }
    // Clicking has already toggled the button; this puts it back in line with whether a card
    // filter is really active, including after Cancel.
    m_filterCard->setChecked(m_cardFilter.has_value());
}

void PermitsWindow::filterDates()
{
    PermitFilterWindow f(m_prompter, PermitFilterWindow::Kind::Dates, m_cardFilter, m_dateFilter, this);
    f.exec();
    if (f.outcome() != PermitFilterWindow::Outcome::Cancelled) {
        m_dateFilter = f.dates();
        m_permitsLabel->setText(Permits::permitsLabel(m_dateFilter));
        reloadPermits();
    }
    // Same as for cards: the button shows whether a date filter is active after the dialog closes.
    m_filterDate->setChecked(m_dateFilter.has_value());
}

} // namespace marcora::ui
