#pragma once

#include "domainkinds.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace marcora::core {

// A user's rights level (Users.ULevel): 1 read, 2 import, 3 modify, 4 complete, 5 administrator.
class RightsLevel
{
public:
    enum class Level : int { Read = 1, Import = 2, Modify = 3, Complete = 4, Administrator = 5 };

    // What a window or a console command lets a user do.
    enum class Right {
        View,           // look, print, report, export, analyse
        Import,         // load clock files and employee files
        ChangeCatalogs, // the catalogue lists, group changes
        ChangeEvents,   // add, change and delete clock events, edit the card designs
        Administer      // divisions, users, options, backups, migration, the trail
    };

    constexpr RightsLevel(Level level) : m_level(level) {}

    // The level a stored number names; nothing outside 1..5.
    static constexpr std::optional<RightsLevel> fromInt(int value)
    {
        if (value < int(Level::Read) || value > int(Level::Administrator))
            return std::nullopt;
        return RightsLevel(Level(value));
    }
    constexpr int toInt() const { return int(m_level); }
    constexpr Level level() const { return m_level; }
    // How a stored level reads in the users' windows: anything outside 1..4 is an administrator.
    static constexpr RightsLevel shown(int value)
    {
        const auto l = fromInt(value);
        return l ? *l : RightsLevel(Level::Administrator);
    }

    // The lowest level that may.
    static constexpr RightsLevel lowestFor(Right right)
    {
        switch (right) {
        case Right::View:
            return Level::Read;
        case Right::Import:
            return Level::Import;
        case Right::ChangeCatalogs:
            return Level::Modify;
        case Right::ChangeEvents:
            return Level::Complete;
        case Right::Administer:
            break;
        }
        return Level::Administrator;
    }
    // The one rule the windows and the console's commands ask.
    constexpr bool allows(Right right) const { return m_level >= lowestFor(right).m_level; }
    // The same for the session's stored level: viewing is open to every user let in; a level
    // outside 1..5 (hand-made data) grants nothing more, and 0 is the session's level before
    // anyone has logged in.
    static constexpr bool allows(int stored, Right right)
    {
        const auto l = fromInt(stored);
        return right == Right::View || (l && l->allows(right));
    }

    constexpr bool mayImport() const { return allows(Right::Import); }
    // Who may add, modify and delete in the catalogue lists (divisions, departments, schedules,
    // employees, non-working days, permits). Every way into an editor asks this, not only the
    // buttons it shows.
    constexpr bool mayChangeCatalogs() const { return allows(Right::ChangeCatalogs); }
    constexpr bool mayChangeEvents() const { return allows(Right::ChangeEvents); }
    constexpr bool isAdministrator() const { return allows(Right::Administer); }

    QString listText() const;     // "1: Lectura" ...
    QString buttonText() const;   // "Nivel &1: Lectura" ...
    QString description() const;  // "Lectura e impresión de datos" ...
    QString statusSuffix() const; // " (Lectura)" ... " (Admin.)", after the user's name

    friend constexpr bool operator==(RightsLevel a, RightsLevel b) { return a.m_level == b.m_level; }

private:
    Level m_level;
};

struct RightsLevelLabels
{
    RightsLevel::Level kind;
    const char* list;
    const char* button;
    const char* description;
    const char* statusSuffix;
};
inline constexpr RightsLevelLabels kRightsLevels[] = {
    {RightsLevel::Level::Read, "1: Lectura", "Nivel &1: Lectura", "Lectura e impresión de datos",
     " (Lectura)"},
    {RightsLevel::Level::Import, "2: Importación", "Nivel &2: Importación",
     "Lectura, impresión e importación de datos", " (Importar)"},
    {RightsLevel::Level::Modify, "3: Modificar", "Nivel &3: Modificar",
     "Modificación de datos exceptuando eventos de deslice de tarjeta", " (Modificar)"},
    {RightsLevel::Level::Complete, "4: Completo", "Nivel &4: Completo",
     "Acceso total exceptuando usuarios y opciones de configuración", " (Completo)"},
    {RightsLevel::Level::Administrator, "5: Administrador", "Nivel &5: Administrador",
     "Acceso total al sistema", " (Admin.)"},
};

template <> struct KindTable<RightsLevel::Level>
{
    static constexpr const auto& rows = kRightsLevels;
};
static_assert(tableInOrder<RightsLevel::Level>());

} // namespace marcora::core
