#pragma once

#include "catalogs/permits.h"
#include "core/prompter.h"

#include <QWidget>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace marcora::ui {

// frm_Permiso: the employees of the current division and the permits of the one selected.
class PermitsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PermitsWindow(core::Prompter& prompter, QWidget* parent = nullptr);
    // Re-reads the employees (keeping the selected card when it is still listed) and their permits.
    void reloadEmployees();
    // Re-reads the permits of the selected employee and selects `select` when it is listed.
    void reloadPermits(const std::optional<catalogs::Permit>& select = std::nullopt);

private:
    void btn_AddClick();
    void btn_ModifyClick();
    void btn_DeleteClick();
    void btn_FilterCardClick();
    void btn_FilterDateClick();
    QString selectedCard() const;
    int currentPermit() const;
    void updateButtons();

    core::Prompter& m_prompter;
    QList<catalogs::PermitEmployee> m_employees;
    QList<catalogs::Permit> m_permits;
    std::optional<catalogs::CardRange> m_cardFilter;
    std::optional<catalogs::DateRange> m_dateFilter;
    QLabel* m_employeesLabel;
    QLabel* m_permitsLabel;
    QTableWidget* m_employeeGrid;
    QTableWidget* m_permitGrid;
    QToolButton* m_filterCard;
    QToolButton* m_filterDate;
    QFrame* m_line;
    QPushButton* m_add;
    QPushButton* m_modify;
    QPushButton* m_delete;
};

} // namespace marcora::ui
