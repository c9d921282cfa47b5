#pragma once

#include <QString>
#include <array>

namespace marcora::core {

// Options shared by every workstation, kept in the database's Config table.
struct ConfigOptions
{
    bool ShowRegName = true;
    std::array<QString, 5> EmpFldName; // labels of Add01..Add05, trimmed; empty hides the field
    bool EmpPicture = false;
    bool UseNomipaq = false;
    QString NomiInc;
    QString NomiFal;
};

} // namespace marcora::core
