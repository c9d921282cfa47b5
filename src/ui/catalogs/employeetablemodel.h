#pragma once

#include "catalogs/employees.h"

#include <QAbstractTableModel>
#include <QList>

class QTableView;

namespace marcora::ui {

// The employee columns of the employees and clock event windows. A division may hold tens of
// thousands of employees: the texts of a row are made only when the view asks for them, so
// filling the list costs one read and painting costs the rows in sight.
class EmployeeTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Card, Payroll, Department, Name, Pat, Mat, Normal, Extra, Privileges, ColumnCount };

    explicit EmployeeTableModel(QObject* parent = nullptr);

    // Replaces the rows; card and payroll numbers are shown as `settings` format them.
    void setRows(const QList<catalogs::Employee>& rows, const core::Settings& settings);
    const QList<catalogs::Employee>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A read-only grid that selects whole rows, with rows one text line tall, on a new model.
    // Fitting its columns judges their widths by the rows at the top, not by every row.
    static EmployeeTableModel* setUpGrid(QTableView* grid);

private:
    QString text(const catalogs::Employee& e, int column) const;

    QList<catalogs::Employee> m_rows;
    core::Settings m_settings;
};

} // namespace marcora::ui
