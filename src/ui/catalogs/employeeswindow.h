#pragma once

#include "catalogs/employees.h"
#include "ui/widgets/cataloglistwindow.h"

class QPushButton;
class QTableWidget;

namespace marcora::ui {

class ListFilter;

// frm_Personal: the employees of the current division, their editor and the employee import.
class EmployeesWindow : public CatalogListWindow
{
    Q_OBJECT
public:
    explicit EmployeesWindow(core::Prompter& prompter, QWidget* parent = nullptr);
    // Reloads the list and the editor's choices; selects the given card when listed.
    void reload(const QString& selectKey = QString());

    // Fills a grid with the employee columns (shared with the clock event browser).
    static void setUpGrid(QTableWidget* grid);
    static void fillGrid(QTableWidget* grid, const catalogs::Employees& svc,
                         const QList<catalogs::Employee>& rows);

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
    QTableWidget* m_grid;
    ListFilter* m_filter;
    QPushButton* m_import;
};

} // namespace marcora::ui
