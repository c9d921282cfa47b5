#pragma once

#include "catalogs/holidays.h"
#include "ui/widgets/cataloglistwindow.h"

class QTableWidget;

namespace marcora::ui {

// frm_Inhabil: the non-working days of the current division.
class HolidaysWindow : public CatalogListWindow
{
    Q_OBJECT
public:
    explicit HolidaysWindow(core::Prompter& prompter, QWidget* parent = nullptr);
    // Re-reads the list and selects the day with this day and month (the first row otherwise).
    void reload(int day = 0, int month = 0);

private:
    void addRow() override;
    void modifyRow() override;
    void deleteRow() override;
    void edit(const catalogs::Holiday* existing);

    QList<catalogs::Holiday> m_rows;
    QTableWidget* m_grid;
};

} // namespace marcora::ui
