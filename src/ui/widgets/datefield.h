#pragma once

#include <QDate>
#include <QDateEdit>
#include <QPair>
#include <QWidget>

namespace marcora::ui {

// A date the user always sees as text (dd/mm/aaaa), can type, or pick from a pop-up calendar:
// what the field shows is what a run uses, never a hidden selection.
class DateField : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateField(const QDate& date = QDate::currentDate(), QWidget* parent = nullptr);

protected:
    // Typing "01/06/2024" gives that date: a separator right after a section filled itself (and
    // moved on) is not taken as a second move, and typing over the whole text starts at the day.
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool m_movedOn = false;
};

// One-click periods for a pair of date fields: "Mes anterior", "Quincena anterior",
// "Semana anterior" (Monday to Sunday) and "Este mes" (from its first day to today).
class PeriodButtons : public QWidget
{
    Q_OBJECT
public:
    enum class Period { PreviousMonth, PreviousFortnight, PreviousWeek, ThisMonth };
    Q_ENUM(Period)

    // First and last day of `period` seen from `today`.
    static QPair<QDate, QDate> range(Period period, const QDate& today);

    PeriodButtons(QDateEdit* from, QDateEdit* to, QWidget* parent = nullptr);

signals:
    // Both fields were set by one of the buttons.
    void periodChosen();

private:
    void choose(Period period);

    QDateEdit* m_from;
    QDateEdit* m_to;
};

} // namespace marcora::ui
