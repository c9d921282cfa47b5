#include "schedule.h"

namespace marcora::analysis {

QString dayPrefix(int index)
{
    static const char* const names[7] = {"Lun", "Mar", "Mie", "Jue", "Vie", "Sab", "Dom"};
    if (index < 0 || index > 6)
        return {};
    return QString::fromLatin1(names[index]);
}

QString dayPrefix(const QDate& date)
{
    return date.isValid() ? dayPrefix(date.dayOfWeek() - 1) : QString();
}

} // namespace marcora::analysis
