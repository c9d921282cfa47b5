#pragma once

#include "analysisselection.h"

#include "core/prompter.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <optional>

namespace marcora::analysis {

// Runs that started and did not finish, kept per division in the configuration table so that
// every workstation's reports can say that part of their period holds a cut analysis. A run is
// marked when it starts; the mark goes when it completes, and a completed run over every
// employee of the division also clears the marks of the dates it covered.
class AnalysisMarks
{
public:
    // Marks a run as started; gives its token for `finished`.
    static QString started(const AnalysisSelection& sel, core::Prompter& prompter);
    static void finished(const AnalysisSelection& sel, const QString& token, core::Prompter& prompter);

    // The dates of the unfinished runs of the division that touch the period, from the first
    // begin to the last end; nothing when there is none.
    static std::optional<QPair<QDate, QDate>> incomplete(int division, const QDate& from, const QDate& to,
                                                         core::Prompter& prompter);
    // "Análisis incompleto del 01/03/2024 al 31/03/2024"
    static QString notice(const QPair<QDate, QDate>& dates);

    static QString key(int division);
};

} // namespace marcora::analysis
