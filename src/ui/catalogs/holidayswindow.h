#pragma once

#include "catalogs/holidays.h"
#include "core/prompter.h"

#include <QWidget>

class QFrame;
class QPushButton;
class QTableWidget;

namespace marcora::ui {

// frm_Inhabil: the non-working days of the current division.
class HolidaysWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HolidaysWindow(core::Prompter& prompter, QWidget* parent = nullptr);
    // Re-reads the list and selects the day with this day and month (the first row otherwise).
    void reload(int day = 0, int month = 0);

private:
    void btn_AddClick();
    void btn_ModifyClick();
    void btn_DeleteClick();
    int currentRow() const;

    core::Prompter& m_prompter;
    QList<catalogs::Holiday> m_rows;
    QTableWidget* m_grid;
    QFrame* m_line;
    QPushButton* m_add;
    QPushButton* m_modify;
    QPushButton* m_delete;
};

} // namespace marcora::ui
