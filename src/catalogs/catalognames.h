#pragma once

#include <QList>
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

// Whether a row of `rows` (with `id` and `name`) other than row `id` already has `name`; `id` 0 is
// a row being added.
template <class Row> bool nameTaken(const QList<Row>& rows, const QString& name, int id)
{
    const QString key = upperAZ(name);
    for (const Row& r : rows)
        if (upperAZ(r.name) == key && (id == 0 || r.id != id))
            return true;
    return false;
}

// Names end up in tab-separated console lists and one-line report cells: a tab, a line break or
// any other control character would break every one of them.
inline bool hasControlChars(const QString& s)
{
    for (const QChar c : s)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

inline QString controlCharsMessage()
{
    return QStringLiteral(
        "Error: Los nombres no admiten tabuladores, saltos de línea ni otros caracteres de control.");
}

} // namespace marcora::catalogs
