/*
 * Presents employee rows as a read-only table whose cell texts are made only when the view asks
 * for them. setRows swaps in a new row list and formatting settings inside a model reset, and data
 * formats one cell at a time through text. setUpGrid configures a view for this model and is used
 * by the employee and clock event windows.
 */
#include "employeetablemodel.h"

#include "core/cardnumbers.h"
#include "ui/widgets/listfilter.h"

#include <QHeaderView>
#include <QTableView>

namespace marcora::ui {

namespace {

// Enough rows to judge a column's width by; the rest are of the same kind.
constexpr int kRowsForWidths = 200;

} // namespace

EmployeeTableModel::EmployeeTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// The settings are copied with the rows, so card and payroll numbers are formatted the same way
// until the next setRows.
void EmployeeTableModel::setRows(const QList<catalogs::Employee>& rows, const core::Settings& settings)
{
    beginResetModel();
    m_rows = rows;
    m_settings = settings;
    endResetModel();
}

// A flat table: an item index has no children.
int EmployeeTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int EmployeeTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Card and payroll numbers go through the card number formatting with the stored settings; the
// four privilege flags become one text. Any other column gives an empty text.
QString EmployeeTableModel::text(const catalogs::Employee& e, int column) const
{
    switch (column) {
    case Card:
        return core::FormatCardNumber(e.ID, m_settings);
    case Payroll:
        return core::FormatPayrollNumber(e.ID2, m_settings);
    case Department:
        return e.DepName;
    case Name:
        return e.Name;
    case Pat:
        return e.Pat;
    case Mat:
        return e.Mat;
    case Normal:
        return e.NormalName;
    case Extra:
        return e.ExtraName;
    case Privileges:
        return catalogs::Employees::privilegesText(e.PrivEnt, e.PrivSal, e.PrivCheck, e.PrivRepon);
    default:
        return {};
    }
}

QVariant EmployeeTableModel::data(const QModelIndex& index, int role) const
{
    // Only the display role has data; an out-of-range row gives an empty value.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    return text(m_rows[index.row()], index.column());
}

QVariant EmployeeTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The headers follow the Column enum order and must stay aligned with it.
    static const char* const kHeaders[ColumnCount] = {
        "Tarjeta",    "Nómina",  "Departamento",   "Nombre",
        "Paterno",    "Materno", "Horario Normal", "Horario de Tiempo Extra",
        "Privilegios"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(kHeaders[section]) : QVariant();
}

EmployeeTableModel* EmployeeTableModel::setUpGrid(QTableView* grid)
{
    auto* model = new EmployeeTableModel(grid);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    // Limits how many rows are measured when the columns are fitted to their contents, so fillGrid
    // does not measure every row of a large division.
    grid->horizontalHeader()->setResizeContentsPrecision(kRowsForWidths);
    compactRows(grid);
    return model;
}

} // namespace marcora::ui
