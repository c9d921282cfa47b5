#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace marcora::analysis {

// The columns of an Emplea row that the analysis uses.
struct Employee
{
    QString ID;                // card number, 15 digits
    std::optional<int> Normal; // working schedule
    std::optional<int> Extra;  // overtime window; absent or 0 for none
    bool PrivEnt = false;
    bool PrivSal = false;
    bool PrivCheck = false;
    bool PrivRepon = false;
};

// A Permiso row of one employee.
struct Permit
{
    QDate PrFrom;
    QDate PrTo;
    std::optional<int> Type;
    std::optional<QString> Name;
};

// An Event row of one employee: the date, the time in seconds and the function code (null reads 0).
struct Punch
{
    QDate date;
    int time = 0;
    int function = 0;
};

// What the analysis needs from the installation settings.
struct AnalysisSettings
{
    int rounding = 0;         // minutes: 0, 5, 10, 15, 20, 30 or 60
    int proxim = 60;          // seconds
    int decimalPrecision = 1; // 1 rounds hundredths of an hour, anything else truncates
};

} // namespace marcora::analysis
