#pragma once

#include "catalogs/holidays.h"
#include "core/prompter.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace marcora::ui {

// frm_InhDet: adds a non-working day (`existing` null) or changes the name and mandatory flag of one.
class HolidayDetailWindow : public QDialog
{
    Q_OBJECT
public:
    HolidayDetailWindow(core::Prompter& prompter, const catalogs::Holiday* existing,
                        QWidget* parent = nullptr);
    // Whether anything was stored, also when the window was then cancelled.
    bool saved() const { return m_saved; }
    // The last day stored.
    const catalogs::Holiday& holiday() const { return m_holiday; }

private:
    void CleanMe();
    bool SaveData();
    void btn_OkClick();
    void btn_OkNewClick();

    core::Prompter& m_prompter;
    bool m_adding;
    bool m_saved = false;
    catalogs::Holiday m_holiday;
    QLineEdit* m_name;
    QDateEdit* m_date;
    QCheckBox* m_obliga;
    QPushButton* m_okNew;
};

} // namespace marcora::ui
