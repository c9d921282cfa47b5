#pragma once

#include <QList>
#include <QString>

namespace marcora::reports {

// The wizard's fixed list of reports and exports, in list order.
struct CatalogEntry
{
    int position = 0;
    QString entry; // text of the list
    QString label; // text under "Reporte seleccionado:"
    int code = 0;
    QString steps;          // two-digit page numbers, ending in "99"
    bool available = false; // this version can produce it
};

class ReportCatalog
{
public:
    static const QList<CatalogEntry>& entries();
    // Null entry (code 0) when the position is outside the list.
    static CatalogEntry at(int position);
    static CatalogEntry byCode(int code);
    static bool isAvailable(int code);
    // What the wizard and the command line say for an entry this version cannot produce yet.
    static QString notAvailableText(const CatalogEntry& e);
    // The refusal of a span the absenteeism grid cannot hold (more than 31 days).
    static QString spanRefusedText(qint64 days)
    {
        return QStringLiteral("Ha seleccionado ") + QString::number(days) +
               QStringLiteral(" días.\r\nEl reporte seleccionado no puede abarcar más de 31 días.");
    }
};

} // namespace marcora::reports
