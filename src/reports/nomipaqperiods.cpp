#include "nomipaqperiods.h"

namespace marcora::reports {

bool NomipaqPeriods::open(const QString& folder, QString& error)
{
    // Reading NomiPaq's tables is not built yet; the export refuses rather than writing a file
    // without periods.
    error = QStringLiteral("La lectura de los períodos de NomiPaq (") + folder +
            QStringLiteral(") aún no está disponible en esta versión de Marcora; elija otro formato de exportación.");
    return false;
}

std::optional<PayrollPeriod> NomipaqPeriods::find(const QString&, const QDate&) const
{
    return std::nullopt;
}

} // namespace marcora::reports
