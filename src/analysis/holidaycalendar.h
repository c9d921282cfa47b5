#pragma once

#include <QDate>
#include <QHash>
#include <optional>

namespace marcora::analysis {

// The non-working days of one division: a day and month that repeat every year.
class HolidayCalendar
{
public:
    void add(int day, int month, bool obligatory) { m_days.insert(key(day, month), obligatory); }
    void clear() { m_days.clear(); }
    int size() const { return int(m_days.size()); }

    // Whether the date is a non-working day; the value says whether it is obligatory.
    std::optional<bool> find(const QDate& date) const
    {
        const auto it = m_days.constFind(key(date.day(), date.month()));
        if (it == m_days.constEnd())
            return std::nullopt;
        return *it;
    }

private:
    static int key(int day, int month) { return month * 100 + day; }
    QHash<int, bool> m_days;
};

} // namespace marcora::analysis
