#pragma once

#include "core/prompter.h"
#include "storage/queries/reportqueries.h"

#include <QString>
#include <QStringList>

namespace marcora::core {
class SettingsStore;
}

namespace marcora::reports {

// One category of the punctuality filters (absences, delays or early departures).
struct PunctualityCategory
{
    bool checked = false;
    int countType = 0; // 0 the "Sin" item, 1 "Hasta:", 2 "Igual o Superior a:", 3 "Entre:"
    int countFrom = 0;
    int countTo = 0;
    int timeType = 0; // 0 "Hasta:", 1 "Igual o Superior a:", 2 "Entre:" (delays and early departures)
    int timeFrom = 0; // seconds
    int timeTo = 0;

    // The time filter applies only when a count other than "Sin" is asked for.
    bool timeFiltered() const { return checked && countType != 0; }
    // A delay or early departure of `t` seconds meets the time comparison (limits included).
    bool timeMatches(int t) const;
    // The count meets the count comparison.
    bool countMatches(int n) const;
};

// The choices of the punctuality page, kept per division in the settings under
// "Rep" + division + "PuntFalta", "PuntRetType", ...
struct PunctualityFilters
{
    PunctualityCategory absences;
    PunctualityCategory delays;
    PunctualityCategory early;
    bool ignorePermits = true; // "Ignorar permisos asignados a empleados."

    bool any() const { return absences.checked || delays.checked || early.checked; }

    // A checked category with an empty field reads as unchecked with zero values.
    static PunctualityFilters read(const core::SettingsStore& store, int division);
    void write(const core::SettingsStore& store, int division, core::Prompter* prompter = nullptr) const;

    // The filters as the report statements take them.
    storage::queries::PunctualFilter query() const;

    // The three caption lines of the title band.
    QStringList captions() const;

    static QString timeText(int seconds); // "hh:nn"
};

} // namespace marcora::reports
