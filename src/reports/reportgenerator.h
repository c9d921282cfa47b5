#pragma once

#include "punctualityfilters.h"
#include "reportdocument.h"
#include "reportselection.h"

#include "core/prompter.h"
#include "core/sessionstate.h"

#include <QDateTime>
#include <functional>
#include <optional>

namespace marcora::reports {

struct ReportContext;

// Choices of the wizard's report-specific pages.
struct ReportOptions
{
    int attendanceFilter = 0; // 2070: 0 everybody, 1 only absent, 2 only present
    int attendanceOrder = 0;  // 2070: 0 card, 1 name, 2 paternal surname
    int swipeOption = 0; // 2000: 0 plain, 1 function number, 2 number and name, 3 without function events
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
        return QStringLiteral(
            "Información: En el rango de datos especificado no hay información que reportar.\r\n"
            "No se generará reporte.");
    }

    // The finished report; nothing when no employee qualifies (the information message is shown)
    // or when reading failed (the error was shown).
    std::optional<ReportDocument> generate(int code, const ReportSelection& sel,
                                           const ReportOptions& opt = {});

    // Fixed print time for reproducible output (tests).
    void setPrintTime(const QDateTime& t) { m_printed = t; }
    // Called with the document each time a page is finished; returning false stops the build.
    void setOnPage(std::function<bool(const ReportDocument&)> f) { m_onPage = std::move(f); }
    // Whether the last generate() was stopped through the page hook.
    bool cancelled() const { return m_cancelled; }
    // Whether the report reads day results (and so can be hit by a cut analysis).
    static bool readsDayResults(int code);

private:
    std::optional<ReportDocument> build(int code, const ReportSelection& sel, const ReportOptions& opt,
                                        ReportContext& ctx);

    std::function<bool(const ReportDocument&)> m_onPage;
    bool m_cancelled = false;
    const core::SessionState& m_session;
    core::Prompter& m_prompter;
    QDateTime m_printed;
};

} // namespace marcora::reports
