/*
 * Builds the wizard's fixed report list once and answers lookups into it by list position or by
 * report code. entries() turns a constant table into CatalogEntry values on first use and keeps
 * them for the life of the program. at(), byCode() and isAvailable() all read that one list and
 * fall back to a null entry when nothing matches. notAvailableText() phrases the refusal for an
 * entry whose available flag is false.
 */
#include "reportcatalog.h"

#include "reportgenerator.h"

namespace marcora::reports {

const QList<CatalogEntry>& ReportCatalog::entries()
{
    // A function-local static filled by an immediately invoked lambda, so the table is converted
    // only on the first call, thread-safe under C++11 rules. Every later call returns a reference
    // to the same list.
    static const QList<CatalogEntry> list = [] {
        // Rows hold plain C strings so the table stays constant data. A null label means the list
        // text is also used as the selected-report caption.
        struct Row
        {
            const char* entry;
            const char* label;
            int code;
            const char* steps;
        };
        const Row rows[] = {
            {"Reporte de asistencia por deslice de tarjeta", nullptr, 2000, "0102030799"},
            {"Reporte de labores detallado", nullptr, 3000, "0102030699"},
            {"Reporte de labores detallado con espacio anotable", nullptr, 3001, "0102030699"},
            {"Reporte breve de labores", nullptr, 3010, "0102030699"},
            {"Reporte breve de labores con espacio anotable", nullptr, 3011, "0102030699"},
            {"Sumario por empleado", nullptr, 2080, "0102030699"},
            {"Reporte simple de asistencia para un día", nullptr, 2070, "0102030899"},
            {"Reporte de tiempo extra", nullptr, 3030, "0102030699"},
            {"Reporte de faltas injustificadas", nullptr, 3040, "0102030699"},
            {"Reporte de retardos / salida a destiempo injustificadas",
             "Reporte de retardos / salida a destiempo", 3020, "0102030699"},
            {"Reporte de ausentismo", nullptr, 6000, "0102030699"},
            {"Reporte de puntualidad detallado", nullptr, 4000, "010203090699"},
            {"Reporte de puntualidad breve", nullptr, 4010, "010203090699"},
            {"Lista de eventos de deslice de tarjeta con función", nullptr, 2060, "01020399"},
            {"Lista de permisos con goce de sueldo", nullptr, 2010, "01020399"},
            {"Lista de permisos sin goce de sueldo", nullptr, 2020, "01020399"},
            {"Lista de permisos de entrada después de la hora", nullptr, 2030, "01020399"},
            {"Lista de permisos de salida antes de la hora", nullptr, 2040, "01020399"},
            {"Lista de permisos de salida temporal de labores", nullptr, 2045, "01020399"},
            {"Lista de incapacidades", nullptr, 2050, "01020399"},
            {"Lista de vacaciones", nullptr, 2055, "01020399"},
            {"Exportación de listado de incapacidades", nullptr, 5000, "010203040699"},
            {"Exportación de faltas sin goce de sueldo", nullptr, 5010, "010203040699"},
            {"Exportación de empleados", nullptr, 7000, "01021099"},
            {"Identificaciones con código de barras", nullptr, 1000, "01020599"},
        };
        QList<CatalogEntry> out;
        int pos = 0;
        for (const Row& r : rows) {
            CatalogEntry e;
            // Positions follow table order from 0, so at(position) is a plain index into the list.
            e.position = pos++;
            e.entry = QString::fromUtf8(r.entry);
            // Only the retardos row has its own label; every other entry's label is its list text.
            e.label = r.label ? QString::fromUtf8(r.label) : e.entry;
            e.code = r.code;
            e.steps = QString::fromLatin1(r.steps);
            // The generator is asked first. The two exports of incapacidades and faltas, the
            // employee export and the barcode identifications count as available even when
            // canGenerate refuses their codes.
            e.available = ReportGenerator::canGenerate(r.code) || r.code == 5000 || r.code == 5010 ||
                          r.code == 7000 || r.code == 1000;
            out.append(e);
        }
        return out;
    }();
    return list;
}

CatalogEntry ReportCatalog::at(int position)
{
    const auto& l = entries();
    // Any position outside 0..size-1, including the -1 that byCode passes, gives the null entry:
    // position -1, code 0, label "Ninguno", steps "01", available false.
    if (position < 0 || position >= l.size()) {
        CatalogEntry none;
        none.position = -1;
        none.label = QStringLiteral("Ninguno");
        none.steps = QStringLiteral("01");
        return none;
    }
    return l[position];
}

CatalogEntry ReportCatalog::byCode(int code)
{
    // A linear search that returns the first match. An unknown code gives the null entry, so
    // isAvailable is false for it.
    for (const CatalogEntry& e : entries())
        if (e.code == code)
            return e;
    return at(-1);
}

bool ReportCatalog::isAvailable(int code)
{
    return byCode(code).available;
}

QString ReportCatalog::notAvailableText(const CatalogEntry& e)
{
    return QStringLiteral("Información: \"") + e.entry +
           QStringLiteral("\" aún no está disponible en esta versión de Marcora.");
}

} // namespace marcora::reports
