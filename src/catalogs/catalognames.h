#pragma once

#include <QString>

namespace marcora::catalogs {

// Catalogue names (divisions, departments, schedules) are unique with only the letters a to z
// upper-cased; accented letters are compared as typed.
inline QString upperAZ(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return out;
}

} // namespace marcora::catalogs
