#pragma once

#include "catalogs/employees.h"
#include "ui/widgets/cataloglistwindow.h"

class QPushButton;
class QTableView;

namespace marcora::ui {

class EmployeeTableModel;
class ListFilter;

// frm_Personal: the employees of the current division, their editor and the employee import.
class EmployeesWindow : public CatalogListWindow
{
    Q_OBJECT
public:
    explicit EmployeesWindow(core::Prompter& prompter, QWidget* parent = nullptr);
    // Reloads the list and the editor's choices; selects the given card when listed.
    void reload(const QString& selectKey = QString());

    // The grid of the employee columns (shared with the clock event browser): `rows` go into
    // its model and the columns are fitted to them.
    static void fillGrid(QTableView* grid, EmployeeTableModel* model, const QList<catalogs::Employee>& rows);

private:
    void addRow() override;
    void modifyRow() override;
    void deleteRow() override;
    void importEmployees();
    // Employee files are loaded by the levels that may import.
    static bool mayImport();
    catalogs::Employees service() const;

    QList<catalogs::Employee> m_rows;
    QList<catalogs::NamedId> m_departments;
    QList<catalogs::NamedId> m_schedules;
    QList<catalogs::NamedId> m_overtime;
    QTableView* m_grid;
    EmployeeTableModel* m_model;
    ListFilter* m_filter;
    QPushButton* m_import;
};

} // namespace marcora::ui
