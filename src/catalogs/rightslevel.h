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
};

} // namespace marcora::catalogs
