/*
 * Keeps the report wizard's settings per division in the configuration table, under keys built by
 * WizardChoices::key. WizardChoices::read loads and checks them, falling back to a blank last
 * analysis when anything is inconsistent. storeWizardChoices writes a finished request, and
 * storeCompleted marks an analysis finished afterwards. recommend compares a request with the last
 * stored analysis and returns advice text plus which re-analysis choices the page should offer.
 */
#include "wizardchoices.h"

#include "core/cardnumbers.h"
#include "storage/configtable.h"
#include "storage/dialect.h"

namespace marcora::reports {

using storage::ConfigTable;

namespace {

// The single date format used both to read and to write the stored dates.
const QString kDate = QStringLiteral("dd/MM/yyyy");

// Values are trimmed, so stray blanks around a stored number or date do not make it fail to
// convert.
QString read(int division, const char* suffix, const QString& fallback, core::Prompter& p)
{
    return ConfigTable::ConfigRead(WizardChoices::key(division, QLatin1String(suffix)), fallback, p)
        .trimmed();
}

void write(int division, const char* suffix, const QString& value, core::Prompter& p)
{
    ConfigTable::ConfigWrite(WizardChoices::key(division, QLatin1String(suffix)), value, p);
}

// out takes toInt's result even when conversion fails (0), so callers test the return value.
bool toInt(const QString& s, int& out)
{
    bool ok = false;
    out = s.toInt(&ok);
    return ok;
}

} // namespace

QString WizardChoices::key(int division, const QString& suffix)
{
    // E.g. division 3 and suffix "DateFrom" give "Rep3DateFrom".
    return QStringLiteral("Rep") + QString::number(division) + suffix;
}

WizardChoices WizardChoices::read(int division, core::Prompter& p)
{
    WizardChoices c;
    int pos = 0;
    // A stored report number that does not convert reads as 0.
    c.report = toInt(reports::read(division, "Report", QStringLiteral("0"), p), pos) ? pos : 0;
    c.completed = reports::read(division, "Completed", QString(), p) == QLatin1String("1");

    // One guard over the last-analysis values and the formats.
    bool good = true;
    const QString lastMade = reports::read(division, "LastMade", QString(), p);
    if (!lastMade.isEmpty()) {
        c.lastMade = QDate::fromString(lastMade, kDate);
        good = good && c.lastMade.isValid();
    }
    c.dateFrom = QDate::fromString(reports::read(division, "DateFrom", QString(), p), kDate);
    c.dateTo = QDate::fromString(reports::read(division, "DateTo", QString(), p), kDate);
    // The period must be two valid dates with from on or before to, and the scope type must be 1,
    // 2 or 3.
    good = good && c.dateFrom.isValid() && c.dateTo.isValid() && c.dateFrom <= c.dateTo;
    good = good && toInt(reports::read(division, "StruType", QString(), p), c.struType) && c.struType >= 1 &&
           c.struType <= 3;
    good = good &&
           toInt(reports::read(division, "ExtFormatNomina", QStringLiteral("1"), p), c.formatNomina) &&
           c.formatNomina != 0;
    good = good &&
           toInt(reports::read(division, "ExtFormatEmployees", QStringLiteral("1"), p), c.formatEmployees) &&
           c.formatEmployees != 0;
    c.valDigit = reports::read(division, "ValDigit", QString(), p) == QLatin1String("1");
    // Report, validation digit, version and report id sit outside the guard and survive the reset
    // below; a non-numeric version becomes 1, and any id other than "2" becomes 1.
    if (!toInt(reports::read(division, "Version", QStringLiteral("1"), p), c.version))
        c.version = 1;
    c.idRep = reports::read(division, "IDRep", QString(), p) == QLatin1String("2") ? 2 : 1;
    if (good && c.struType == 2) {
        const QString from = core::cardKey(reports::read(division, "EmpFrom", QString(), p));
        const QString to = core::cardKey(reports::read(division, "EmpTo", QString(), p));
        // A range needs both ends non-empty and non-zero after cardKey, and from not above to as
        // strings; empFrom and empTo are kept even when this fails, then cleared by the reset.
        good =
            !from.isEmpty() && !to.isEmpty() && from.toLongLong() != 0 && to.toLongLong() != 0 && from <= to;
        c.empFrom = from;
        c.empTo = to;
    } else if (good && c.struType == 3) {
        c.empDep = reports::read(division, "EmpDep", QStringLiteral("-1"), p);
        int dep = 0;
        // The stored department must be an integer ("-1" when absent).
        good = toInt(c.empDep, dep);
    }
    // Any inconsistency forgets the whole last analysis, so lastAnalysisKnown() is false and
    // recommend asks for a new one.
    if (!good) {
        c.completed = false;
        c.lastMade = QDate();
        c.dateFrom = c.dateTo = QDate();
        c.struType = 0;
        c.empFrom.clear();
        c.empTo.clear();
        c.empDep = QStringLiteral("-1");
        c.formatNomina = 1;
        c.formatEmployees = 1;
    }
    return c;
}

void storeWizardChoices(int division, const WizardRequest& r, bool completedAtInit, const QDate& today,
                        core::Prompter& p)
{
    write(division, "Report", QString::number(r.report), p);
    if (r.analyse) {
        // An analysis is about to run: Completed drops to 0 until storeCompleted sets it to 1, and
        // today becomes the analysis date.
        write(division, "Completed", QStringLiteral("0"), p);
        write(division, "LastMade", today.toString(kDate), p);
    }
    // The period and scope are rewritten only for a new analysis or when none had completed, so
    // skipping re-analysis keeps the scope of the data already analysed.
    if (r.analyse || !completedAtInit) {
        write(division, "DateFrom", r.dateFrom.toString(kDate), p);
        write(division, "DateTo", r.dateTo.toString(kDate), p);
        write(division, "StruType", QString::number(r.struType), p);
        // A range end is stored padded to 15 digits, e.g. "123" as "000000000000123"; other scopes
        // store "0" and department "-1".
        write(division, "EmpFrom",
              r.struType == 2 ? r.empFrom.rightJustified(15, QLatin1Char('0')) : QStringLiteral("0"), p);
        write(division, "EmpTo",
              r.struType == 2 ? r.empTo.rightJustified(15, QLatin1Char('0')) : QStringLiteral("0"), p);
        write(division, "EmpDep", r.struType == 3 ? r.empDep : QStringLiteral("-1"), p);
    }
    write(division, "ExtFormatNomina", QString::number(r.formatNomina), p);
    write(division, "ExtFormatEmployees", QString::number(r.formatEmployees), p);
    write(division, "IDRep", QString::number(r.idRep), p);
    write(division, "ValDigit", r.valDigit ? QStringLiteral("1") : QStringLiteral("0"), p);
    write(division, "Version", QString::number(r.version), p);
}

void storeCompleted(int division, core::Prompter& p)
{
    write(division, "Completed", QStringLiteral("1"), p);
}

// Checks the request against the last analysis in order: analysis known, employees inside, dates
// inside, then made today. Each failure returns at once with both flags false, except the last
// step, which only leaves noSelected false.
Recommendation recommend(const WizardChoices& last, const WizardRequest& req, const QDate& today)
{
    const QString must = QStringLiteral("\r\nLos datos deben ser analizados.");
    Recommendation r;
    if (!last.lastAnalysisKnown()) {
        r.text = QStringLiteral("No se ha hecho un análisis de datos previo exitoso.") + must;
        return r;
    }
    bool inside = false;
    switch (last.struType) {
    case 1:
        inside = true;
        break;
    case 2:
        // The employee range is inside when it lies within the analysed one as strings, e.g. last
        // 100..200 (padded) contains 150..180; an analysis of all employees covers every request.
        inside = req.struType == 2 && req.empFrom >= last.empFrom && req.empTo <= last.empTo;
        break;
    case 3:
        inside = req.struType == 3 && req.empDep == last.empDep;
        break;
    default:
        break;
    }
    if (!inside) {
        r.text = QStringLiteral(
                     "El rango de empleados solicitado está fuera del alcance de los datos analizados.") +
                 must;
        return r;
    }
    if (req.dateFrom < last.dateFrom || req.dateTo > last.dateTo) {
        r.text =
            QStringLiteral("El rango de fecha solicitado está fuera del alcance de los datos analizados.") +
            must;
        return r;
    }
    // From here the data covers the request, so declining re-analysis is allowed; it is also
    // preselected only when the analysis was made today.
    r.noEnabled = true;
    if (today != last.lastMade) {
        r.text =
            QStringLiteral("El rango de los datos solicitados está dentro de la información analizada, sin "
                           "embargo ha transcurrido más de un día del análisis anterior.\r\n"
                           "Se recomienda reanalizar los datos");
        return r;
    }
    r.noSelected = true;
    r.text = QStringLiteral(
        "El rango de los datos solicitados está dentro de la información analizada, la que se ha "
        "analizado este mismo día.\r\nSe recomienda no reanalizar los datos.");
    return r;
}

} // namespace marcora::reports
