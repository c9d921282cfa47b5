#pragma once

#include "catalogs/employees.h"
#include "catalogs/events.h"
#include "ui/widgets/cataloglistwindow.h"

#include <QMap>

class QLabel;
class QTableView;
class QTableWidget;
class QToolButton;

namespace marcora::ui {

class EmployeeTableModel;
class ListFilter;

// frm_Event: the employees of the division and the clock events of the selected one, with the
// card and date filters, manual events and deleting events.
class EventsWindow : public CatalogListWindow
{
    Q_OBJECT
public:
    explicit EventsWindow(core::Prompter& prompter, QWidget* parent = nullptr);

    // The filters are kept while the program runs; the window opens showing everything until a
    // filter is set again through its button.
    static catalogs::CardFilter& cardFilter();
    static catalogs::DateFilter& dateFilter();

    void reloadEmployees();
    void reloadEvents(const catalogs::ClockEvent* select = nullptr);

    // Replace the filter windows (tests): they receive the filter to edit and return whether it changed.
    std::function<bool(catalogs::CardFilter&)> cardFilterDialog;
    std::function<bool(catalogs::DateFilter&)> dateFilterDialog;

private:
    void chooseCardFilter();
    void chooseDateFilter();
    void addRow() override;
    void modifyRow() override;
    void deleteRow() override;
    void updateButtons();
    int currentEmployee() const;

    QMap<int, QString> m_functions;
    QList<catalogs::Employee> m_employees;
    QList<catalogs::ClockEvent> m_events;
    QLabel* m_employeesLabel;
    QLabel* m_eventsLabel;
    QTableView* m_employeeGrid;
    EmployeeTableModel* m_employeeModel;
    ListFilter* m_filter;
    QTableWidget* m_eventGrid;
    QToolButton* m_cardFilterButton;
    QToolButton* m_dateFilterButton;
    // Whether the grids show the kept filters: not before the filter's button is used in this window.
    bool m_cardApplied = false;
    bool m_dateApplied = false;
};

} // namespace marcora::ui
