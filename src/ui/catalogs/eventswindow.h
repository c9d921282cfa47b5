#pragma once

#include "catalogs/employees.h"
#include "catalogs/events.h"
#include "core/prompter.h"

#include <QMap>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace marcora::ui {

// frm_Event: the employees of the division and the clock events of the selected one, with the
// card and date filters, manual events and deleting events.
class EventsWindow : public QWidget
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
    void btn_CardFilterClick();
    void btn_DateFilterClick();
    void btn_AddClick();
    void btn_ModifyClick();
    void btn_DeleteClick();
    void updateButtons();
    int currentEmployee() const;
    int currentEvent() const;

    core::Prompter& m_prompter;
    QMap<int, QString> m_functions;
    QList<catalogs::Employee> m_employees;
    QList<catalogs::ClockEvent> m_events;
    QLabel* lbl_Employees;
    QLabel* lbl_Events;
    QTableWidget* grd_Employees;
    QTableWidget* grd_Events;
    QToolButton* btn_CardFilter;
    QToolButton* btn_DateFilter;
    QPushButton* m_add;
    QPushButton* m_modify;
    QPushButton* m_delete;
    // Whether the grids show the kept filters: not before the filter's button is used in this window.
    bool m_cardApplied = false;
    bool m_dateApplied = false;
};

} // namespace marcora::ui
