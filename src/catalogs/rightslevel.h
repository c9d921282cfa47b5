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
    static bool mayChangeCatalogs(int level) { return allows(level, Right::ChangeCatalogs); }
    static bool mayChangeEvents(int level) { return allows(level, Right::ChangeEvents); }

    // What a window or a console command lets a user do, and the lowest level that may.
    enum class Right {
        View,           // look, print, report, export, analyse
        Import,         // load clock files and employee files
        ChangeCatalogs, // the catalogue lists, group changes
        ChangeEvents,   // add, change and delete clock events
        Administer      // divisions, users, options, backups, migration, the trail
    };
    static int lowestLevel(Right right);
    // The one rule the windows and the console's commands ask. Viewing is open to every user
    // let in; a stored level outside 1..5 (hand-made data) grants nothing more, and 0 is the
    // session's level before anyone has logged in.
    static bool allows(int level, Right right)
    {
        return right == Right::View || (level >= lowestLevel(right) && level <= 5);
    }
};

} // namespace marcora::catalogs
