#pragma once

#include "payrollexport.h"

#include <QList>
#include <functional>
#include <optional>

namespace marcora::reports {

// The payroll periods of the NomiPaq company database, read only from its Paradox tables:
// nom10001 (employees: CodigoEmpleado, IDTipoPeriodo), nom10002 (periods: IDTipoPeriodo,
// NumeroPeriodo, Ejercicio, FechaInicio, FechaFin) and nom10023 (period types: IDTipoPeriodo,
// NombreTipoPeriodo). The three tables are read into memory once; a lookup is then the period of
// the employee's period type that contains the day.
//
// The tables are another program's live files and may be damaged or half-written: each header is
// checked against its file first, and the tables are read by a child process that a time limit
// or the user's cancel can stop (import::ParadoxReader), so a bad table never hangs or takes down
// the program. A blank field reads as no value.
class NomipaqPeriods
{
public:
    // Table file names inside the company folder (found without regard to case).
    static QString employeesFile() { return QStringLiteral("nom10001.db"); }
    static QString periodsFile() { return QStringLiteral("nom10002.db"); }
    static QString typesFile() { return QStringLiteral("nom10023.db"); }
    static constexpr int kDefaultTimeLimitMs = 60000;

    // Reads the three tables. `stop` is polled while they are read; when it says true the read
    // is abandoned, open() returns false with an empty error and stopped() is true.
    bool open(const QString& folder, QString& error, const std::function<bool()>& stop = {},
              int timeLimitMs = kDefaultTimeLimitMs);
    bool stopped() const { return m_stopped; }
    // The first period found for the payroll number (compared without regard to case) and day.
    std::optional<PayrollPeriod> find(const QString& payrollNumber, const QDate& day) const;

private:
    struct Employee
    {
        QString code; // lower case
        qint64 type = 0;
    };
    struct Period
    {
        qint64 type = 0;
        int number = 0;
        int year = 0;
        QDate from;
        QDate to;
    };
    struct Type
    {
        qint64 type = 0;
        QString name;
    };

    QList<Employee> m_employees;
    QList<Period> m_periods;
    QList<Type> m_types;
    bool m_stopped = false;
};

} // namespace marcora::reports
