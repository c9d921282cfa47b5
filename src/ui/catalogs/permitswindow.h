#pragma once

#include "catalogs/permits.h"
#include "ui/widgets/cataloglistwindow.h"

#include <optional>

class QLabel;
class QTableWidget;
class QToolButton;

namespace marcora::ui {

class ListFilter;

// frm_Permiso: the employees of the current division and the permits of the one selected.
class PermitsWindow : public CatalogListWindow
{
    Q_OBJECT
public:
    explicit PermitsWindow(core::Prompter& prompter, QWidget* parent = nullptr);
    // Re-reads the employees (keeping the selected card when it is still listed) and their permits.
    void reloadEmployees();
    // Re-reads the permits of the selected employee and selects `select` when it is listed.
    void reloadPermits(const std::optional<catalogs::Permit>& select = std::nullopt);

private:
    void addRow() override;
    void modifyRow() override;
    void deleteRow() override;
    void filterCards();
    void filterDates();
    QString selectedCard() const;
    void updateButtons();

    QList<catalogs::PermitEmployee> m_employees;
    QList<catalogs::Permit> m_permits;
    std::optional<catalogs::CardRange> m_cardFilter;
    std::optional<catalogs::DateRange> m_dateFilter;
    QLabel* m_employeesLabel;
    QLabel* m_permitsLabel;
    QTableWidget* m_employeeGrid;
    ListFilter* m_filter;
    QTableWidget* m_permitGrid;
    QToolButton* m_filterCard;
    QToolButton* m_filterDate;
};

} // namespace marcora::ui
