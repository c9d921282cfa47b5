#pragma once

#include "core/prompter.h"
#include "core/sessionstate.h"
#include "storage/audit.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>

namespace marcora::catalogs {

// What the options window edits, as its controls hold it (numbers typed as text stay text so
// that the checks can refuse them).
struct OptionsForm
{
    // General
    bool Logo = true;
    bool Print12Hour = true;
    bool PrintDecimalHour = false;
    int precisionIndex = 0; // 0 "2 Decimales Redondeado", 1 "2 Decimales Truncado"
    bool FitDecimalTimes = false;
    bool ShowRegName = true;
    QString IDDigits = QStringLiteral("5");
    bool IDFormat = true;
    QString IDNDigits = QStringLiteral("5");
    bool IDNNumeric = true;
    bool IDNFormat = true;
    // Functions: "NN description" entries
    QStringList functions;
    // Employees
    std::array<QString, 5> labels;
    bool EmpPicture = false;
    // Calculation
    int roundingIndex = 0; // Sin redondeo, 5, 10, 15, 20, 30, Horas completas
    QString proxim = QStringLiteral("00:01");
    bool AnalisisDet = true;
    bool AnalisisMsg = false;
    bool AnalisisWrn = true;
    bool AnalisisErr = true;
    bool AnalisisContinue = true;
    // Payroll
    bool UseNomipaq = false;
    QString NomipaqPath;
    QString NomiInc;
    QString NomiFal;
    // Clock
    bool ImportAuto = true;
    int ImportAutoType = 0;
    QString idPos, idLen, dayPos, monthPos, yearPos, hourPos, minPos, funcPos;
    int yearLenIndex = 0; // "2", "4"
    bool useFunction = false;
    int funcLenIndex = 0; // "1", "2"

    static const QList<int>& roundingValues(); // 0, 5, 10, 15, 20, 30, 60
};

// The options window's service: loading the form from the session, the checks in their order
// with the page and field to show, storing to the settings file and the configuration table,
// and the function codes.
class Options
{
public:
    enum class Page { General, Funciones, Empleados, Calculo, Nomina, Reloj, BaseDatos, Purgar };
    enum class Field {
        None,
        IDDigits,
        IDNDigits,
        Label1,
        Label2,
        Label3,
        Label4,
        Label5,
        AnalisisDet,
        Proxim,
        CardPos,
        CardLen,
        HourPos,
        MinPos,
        DayPos,
        MonthPos,
        YearPos,
        FuncPos,
        ClockKind,
        NomipaqPath,
        NomiInc,
        NomiFal
    };
    struct Failure
    {
        Page page = Page::General;
        Field field = Field::None;
    };

    explicit Options(core::Prompter& prompter) : m_prompter(prompter) {}

    static OptionsForm fromSession(const core::SessionState& session);
    // Function codes from Func as "NN description", ordered by number. Errors: "Error: " + message.
    bool loadFunctions(QStringList& out);

    // Runs the checks in order; the first failure shows its message and is returned.
    // `checkNomipaq` checks the NomiPaq folder (it shows its own message).
    bool Verify(const OptionsForm& form, Failure& failure);

    // "&Agregar" of the function page: refuses a number already in the list, else appends.
    bool addFunction(QStringList& list, int number, const QString& name);

    // Stores everything after a passed Verify; each value also becomes the session's value.
    // False when the settings file cannot be written (nothing stored) or the function codes failed.
    bool store(const OptionsForm& form, core::SessionState& session);

    // Replaces every function code with the list, in one transaction; errors roll back.
    // `entry`, when given, is the audit entry written in that transaction.
    bool saveFunctions(const QStringList& list, const storage::audit::Entry* entry = nullptr);

    // The overlap test of the fixed positions, in the window's order; exposed for tests.
    static Field overlapOf(const OptionsForm& form, QString* message);

private:
    bool refuse(Failure& failure, Page page, Field field, const QString& text);
    core::Prompter& m_prompter;
};

} // namespace marcora::catalogs
