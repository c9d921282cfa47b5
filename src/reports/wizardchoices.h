#pragma once

#include "reportselection.h"

#include "core/prompter.h"

#include <QDate>
#include <QString>

namespace marcora::reports {

// The report wizard's choices kept per division in the configuration table, under keys
// "Rep" + division + suffix ("Rep3Report", "Rep3DateFrom", ...).
struct WizardChoices
{
    int report = 0;
    bool completed = false; // "Completed" read "1": the stored dates and employees describe the last analysis
    QDate lastMade;
    QDate dateFrom;
    QDate dateTo;
    int struType = 0; // 1 all, 2 range, 3 department; 0 none known
    QString empFrom;  // 15 digits for a range
    QString empTo;
    QString empDep = QStringLiteral("-1");
    int formatNomina = 1;
    int formatEmployees = 1;
    int idRep = 1;
    bool valDigit = false;
    int version = 0;

    static QString key(int division, const QString& suffix);

    // Reads every value; when one does not convert or the stored analysis is inconsistent, the
    // last-analysis data is forgotten and both export formats fall back to 1.
    static WizardChoices read(int division, core::Prompter& prompter);

    bool lastAnalysisKnown() const
    {
        return completed && lastMade.isValid() && struType != 0 && dateFrom.isValid() && dateTo.isValid();
    }
};

// What the wizard stores at "&Finalizar", in order.
struct WizardRequest
{
    int report = 0;
    bool analyse = false; // the re-analysis page was passed with "Hacer análisis..." chosen
    int struType = 1;
    QString empFrom; // 15 digits
    QString empTo;
    QString empDep = QStringLiteral("-1");
    QDate dateFrom;
    QDate dateTo;
    int formatNomina = 1;
    int formatEmployees = 1;
    int idRep = 1;
    bool valDigit = false;
    int version = 0;
};

// Stores the request; `completedAtInit` is what "Completed" read when the wizard was initialised.
void storeWizardChoices(int division, const WizardRequest& r, bool completedAtInit, const QDate& today,
                        core::Prompter& prompter);
void storeCompleted(int division, core::Prompter& prompter);

// The advice of the re-analysis page.
struct Recommendation
{
    QString text;
    bool noEnabled = false;  // "No analizar..." may be chosen
    bool noSelected = false; // and is chosen
};
Recommendation recommend(const WizardChoices& last, const WizardRequest& req, const QDate& today);

} // namespace marcora::reports
