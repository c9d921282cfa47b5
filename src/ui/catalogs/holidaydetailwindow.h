#pragma once

#include "catalogs/holidays.h"
#include "ui/widgets/detaildialog.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;

namespace marcora::ui {

// frm_InhDet: adds a non-working day (`existing` null) or changes the name and mandatory flag of one.
class HolidayDetailWindow : public DetailDialog
{
    Q_OBJECT
public:
    HolidayDetailWindow(core::Prompter& prompter, const catalogs::Holiday* existing,
                        QWidget* parent = nullptr);
    // The last day stored.
    const catalogs::Holiday& holiday() const { return m_holiday; }

private:
    void clearFields();
    bool save() override;
    void startNew() override;

    bool m_adding;
    catalogs::Holiday m_holiday;
    QLineEdit* m_name;
    QDateEdit* m_date;
    QCheckBox* m_obliga;
};

} // namespace marcora::ui
