#pragma once

#include "punctualityfilters.h"
#include "reportdocument.h"
#include "reportselection.h"

#include "core/prompter.h"
#include "core/sessionstate.h"

#include <QDateTime>
#include <optional>

namespace marcora::reports {

// Choices of the wizard's report-specific pages.
struct ReportOptions
{
    int attendanceFilter = 0; // 2070: 0 everybody, 1 only absent, 2 only present
    int attendanceOrder = 0;  // 2070: 0 card, 1 name, 2 paternal surname
    int swipeOption = 0;      // 2000: 0 plain, 1 function number, 2 number and name, 3 without function events
    PunctualityFilters punctuality; // 4000, 4010
};

// Generates a report by its catalogue code from the selection, reading through ReportData.
class ReportGenerator
{
public:
    ReportGenerator(const core::SessionState& session, core::Prompter& prompter);

    static bool canGenerate(int code);
    static QString reportTitle(int code);
    static QString noDataText()
    {
        return QStringLiteral("Información: En el rango de datos especificado no hay información que reportar.\r\n"
                              "No se generará reporte.");
    }

    // The finished report; nothing when no employee qualifies (the information message is shown)
    // or when reading failed (the error was shown).
    std::optional<ReportDocument> generate(int code, const ReportSelection& sel, const ReportOptions& opt = {});

    // Fixed print time for reproducible output (tests).
    void setPrintTime(const QDateTime& t) { m_printed = t; }

private:
    const core::SessionState& m_session;
    core::Prompter& m_prompter;
    QDateTime m_printed;
};

} // namespace marcora::reports
