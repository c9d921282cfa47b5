/*
 * Turns a rights level into the texts the windows show, and gives each Right the lowest level that
 * holds it, which allows() in the header compares against. The list, button and description texts
 * go through normalized(), so 0, negatives and values above 5 read as the administrator level,
 * while statusSuffix switches on the raw value and reaches the same administrator text through its
 * default.
 */
#include "rightslevel.h"

namespace marcora::catalogs {

// The levels rise with the right, so allows() can grant by a plain comparison: a level-4 user
// passes ChangeCatalogs (3) and ChangeEvents (4) but not Administer (5).
int RightsLevel::lowestLevel(Right right)
{
    switch (right) {
    case Right::View:
        return 1;
    case Right::Import:
        return 2;
    case Right::ChangeCatalogs:
        return 3;
    case Right::ChangeEvents:
        return 4;
    case Right::Administer:
        return 5;
    }
    // Reached only for a value outside the five enumerators; answering 5 keeps such a right at the
    // strictest level.
    return 5;
}

QString RightsLevel::listText(int level)
{
    switch (normalized(level)) {
    case 1:
        return QStringLiteral("1: Lectura");
    case 2:
        return QStringLiteral("2: Importación");
    case 3:
        return QStringLiteral("3: Modificar");
    case 4:
        return QStringLiteral("4: Completo");
    default:
        return QStringLiteral("5: Administrador");
    }
}

QString RightsLevel::buttonText(int level)
{
    switch (normalized(level)) {
    case 1:
        return QStringLiteral("Nivel &1: Lectura");
    case 2:
        return QStringLiteral("Nivel &2: Importación");
    case 3:
        return QStringLiteral("Nivel &3: Modificar");
    case 4:
        return QStringLiteral("Nivel &4: Completo");
    default:
        return QStringLiteral("Nivel &5: Administrador");
    }
}

QString RightsLevel::description(int level)
{
    switch (normalized(level)) {
    case 1:
        return QStringLiteral("Lectura e impresión de datos");
    case 2:
        return QStringLiteral("Lectura, impresión e importación de datos");
    case 3:
        return QStringLiteral("Modificación de datos exceptuando eventos de deslice de tarjeta");
    case 4:
        return QStringLiteral("Acceso total exceptuando usuarios y opciones de configuración");
    default:
        return QStringLiteral("Acceso total al sistema");
    }
}

QString RightsLevel::statusSuffix(int level)
{
    switch (level) {
    case 1:
        return QStringLiteral(" (Lectura)");
    case 2:
        return QStringLiteral(" (Importar)");
    case 3:
        return QStringLiteral(" (Modificar)");
    case 4:
        return QStringLiteral(" (Completo)");
    default:
        return QStringLiteral(" (Admin.)");
    }
}

} // namespace marcora::catalogs
