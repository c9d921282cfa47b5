#pragma once

#include "catalogs/schedules.h"
#include "ui/widgets/cataloglistwindow.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace marcora::ui {

// frm_Horario: the working schedules or the overtime windows of the current division.
class ScheduleWindow : public CatalogListWindow
{
    Q_OBJECT
public:
    explicit ScheduleWindow(core::Prompter& prompter, QWidget* parent = nullptr);

    // Rebuilds the grid; selects the row of `selectId` when it is listed.
    void reload(int selectId = 0);
    bool listingOvertime() const { return m_listing == catalogs::Schedules::Listing::Overtime; }

    // Opens the editor of a schedule kind (1 to 4) modally; `id` 0 adds. True when it saved.
    static bool openEditor(core::Prompter& prompter, int type, int id, QWidget* parent);

private:
    void setListing(catalogs::Schedules::Listing listing);
    void addRow() override;
    void modifyRow() override;
    void deleteRow() override;

    catalogs::Schedules::Listing m_listing = catalogs::Schedules::Listing::Working;
    QList<catalogs::ScheduleListRow> m_rows;
    QTableWidget* m_grid;
    QLabel* m_label;
    QLabel* m_arrowWorking;
    QLabel* m_arrowOvertime;
    QPushButton* m_working;
    QPushButton* m_overtime;
};

} // namespace marcora::ui
