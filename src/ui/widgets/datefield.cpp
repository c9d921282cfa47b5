/*
 * Date input for the program's forms. DateField is a QDateEdit in Mexican Spanish with a
 * dd/MM/yyyy display and a pop-up calendar, and its key handling lets a whole date be typed
 * straight through, separators included. PeriodButtons works out common report periods from
 * today's date, writes both ends into a given pair of date edits, then emits periodChosen.
 */
#include "datefield.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace marcora::ui {

DateField::DateField(const QDate& date, QWidget* parent) : QDateEdit(date, parent)
{
    const QLocale spanish(QLocale::Spanish, QLocale::Mexico);
    setLocale(spanish);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    // The calendar gets the locale too, so its month and day names match the field.
    calendarWidget()->setLocale(spanish);
    calendarWidget()->setGridVisible(true);
    calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
}

void DateField::keyPressEvent(QKeyEvent* e)
{
    const QString typed = e->text();
    const bool digit = typed.size() == 1 && typed.at(0).isDigit();
    const bool separator =
        typed == QLatin1String("/") || typed == QLatin1String("-") || typed == QLatin1String(".");
    // Only the one separator that directly follows an automatic section move is swallowed; any
    // other separator goes to QDateEdit as usual.
    if (separator && m_movedOn) {
        m_movedOn = false;
        e->accept();
        return;
    }
    if (digit && lineEdit()->selectedText() == text()) {
        // A whole new date is being typed: the shown month must not cut the day short (31 typed
        // while November shows would become 30).
        setDate(QDate(date().year(), 1, 1));
        setSelectedSection(DaySection);
    }
    const Section before = currentSection();
    QDateEdit::keyPressEvent(e);
    // Records whether this digit made QDateEdit move to the next section; after two day digits the
    // section moves on, so the "/" typed next is dropped.
    m_movedOn = digit && currentSection() != before;
}

QPair<QDate, QDate> PeriodButtons::range(Period period, const QDate& today)
{
    const QDate firstOfMonth(today.year(), today.month(), 1);
    switch (period) {
    case Period::PreviousMonth: {
        const QDate first = firstOfMonth.addMonths(-1);
        // The month before ends the day before this month's first, so the month's length never has
        // to be known; on the 10th, the range runs from the 1st of the previous month to its last
        // day.
        return {first, firstOfMonth.addDays(-1)};
    }
    case Period::PreviousFortnight:
        // Fortnights run 1–15 and 16–end of month; the previous one is the last that has ended.
        if (today.day() > 15)
            return {firstOfMonth, QDate(today.year(), today.month(), 15)};
        else {
            const QDate first = firstOfMonth.addMonths(-1);
            return {QDate(first.year(), first.month(), 16), firstOfMonth.addDays(-1)};
        }
    case Period::PreviousWeek: {
        // dayOfWeek runs from 1 for Monday to 7 for Sunday. On a Wednesday (3), the date steps
        // back 2 days to this week's Monday and then 7 more, and the range ends 6 days later, on
        // Sunday.
        const QDate monday = today.addDays(1 - today.dayOfWeek()).addDays(-7);
        return {monday, monday.addDays(6)};
    }
    case Period::ThisMonth:
        return {firstOfMonth, today};
    }
    // Reached only by a Period value outside the four.
    return {today, today};
}

PeriodButtons::PeriodButtons(QDateEdit* from, QDateEdit* to, QWidget* parent)
    : QWidget(parent), m_from(from), m_to(to)
{
    struct Button
    {
        const char* name;
        const char* text;
        const char* hint;
        Period period;
    };
    static const Button buttons[] = {
        {"btn_PreviousMonth", "Mes anterior", "Del primero al último día del mes pasado.",
         Period::PreviousMonth},
        {"btn_PreviousFortnight", "Quincena anterior",
         "La última quincena terminada (del 1 al 15, o del 16 al fin de mes).", Period::PreviousFortnight},
        {"btn_PreviousWeek", "Semana anterior", "De lunes a domingo de la semana pasada.",
         Period::PreviousWeek},
        {"btn_ThisMonth", "Este mes", "Del primer día de este mes a hoy.", Period::ThisMonth},
    };
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    for (const Button& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setObjectName(QLatin1String(b.name));
        button->setToolTip(QString::fromUtf8(b.hint));
        // Not auto-default, so Enter in a dialog never presses a period button.
        button->setAutoDefault(false);
        const Period period = b.period;
        connect(button, &QPushButton::clicked, this, [this, period] { choose(period); });
        row->addWidget(button);
    }
    row->addStretch(1);
}

void PeriodButtons::choose(Period period)
{
    // The range is taken from the date at the moment of the click, not when the window was built.
    const QPair<QDate, QDate> r = range(period, QDate::currentDate());
    m_from->setDate(r.first);
    m_to->setDate(r.second);
    emit periodChosen();
}

} // namespace marcora::ui
