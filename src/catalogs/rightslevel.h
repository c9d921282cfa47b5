#pragma once

#include <QString>

namespace marcora::catalogs {

// The five rights levels: 1 read, 2 import, 3 modify, 4 complete, 5 administrator.
struct RightsLevel
{
    // "1: Lectura" ... "5: Administrador"; any value outside 1..4 reads as level 5.
    static QString listText(int level);
    // "Nivel &1: Lectura" ...
    static QString buttonText(int level);
    // "Lectura e impresión de datos" ...
    static QString description(int level);
    // " (Lectura)" ... " (Admin.)", as the status line shows it after the user's name.
    static QString statusSuffix(int level);
    static int normalized(int level) { return level >= 1 && level <= 4 ? level : 5; }
    // Who may add, modify and delete in the catalogue lists (divisions, departments, schedules,
    // employees, non-working days, permits): level 3 and above. Clock events: level 4 and above.
    // Every way into an editor asks this, not only the buttons it shows.
    static bool mayChangeCatalogs(int level) { return level > 2; }
    static bool mayChangeEvents(int level) { return level >= 4; }
};

} // namespace marcora::catalogs
