#pragma once

#include "reports/punctualityfilters.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

namespace marcora::core {
class Prompter;
}

namespace marcora::ui {

// Page "07": what the card-swipe statement shows of the events' functions.
class SwipeOptionPage : public QWidget
{
    Q_OBJECT
public:
    explicit SwipeOptionPage(QWidget* parent = nullptr);
    int option() const;

private:
    QButtonGroup* m_group;
};

// Page "08": who the one-day attendance report lists, and in which order.
class AttendanceOptionPage : public QWidget
{
    Q_OBJECT
public:
    explicit AttendanceOptionPage(QWidget* parent = nullptr);
    int filter() const;
    int order() const;
    void resetOrder();

private:
    QButtonGroup* m_filter;
    QButtonGroup* m_order;
};

// Page "09": the punctuality filters.
class PunctualityPage : public QWidget
{
    Q_OBJECT
public:
    explicit PunctualityPage(core::Prompter& prompter, QWidget* parent = nullptr);

    void setFilters(const reports::PunctualityFilters& f);
    // Valid only after validate() succeeded.
    reports::PunctualityFilters filters() const;
    // Checks the page, shows the first failure and focuses its field; rewrites the times as "hh:nn".
    bool validate();

private:
    struct Row
    {
        QCheckBox* check = nullptr;
        QComboBox* count = nullptr;
        QLineEdit* from = nullptr;
        QLineEdit* to = nullptr;
        QComboBox* time = nullptr;
        QLineEdit* tFrom = nullptr;
        QLineEdit* tTo = nullptr;
    };
    void updateEnabling();
    void setRow(Row& r, const reports::PunctualityCategory& c);
    reports::PunctualityCategory rowValue(const Row& r) const;

    core::Prompter& m_prompter;
    Row m_rows[3];
    QCheckBox* m_perExcludeCheck;
};

} // namespace marcora::ui
