#pragma once

#include "payrollexport.h"

#include <QList>
#include <optional>

namespace marcora::reports {

// The payroll periods of the NomiPaq company database, read only from its Paradox tables:
// nom10001 (employees: CodigoEmpleado, IDTipoPeriodo), nom10002 (periods: IDTipoPeriodo,
// NumeroPeriodo, Ejercicio, FechaInicio, FechaFin) and nom10023 (period types: IDTipoPeriodo,
// NombreTipoPeriodo). The three tables are read into memory once; a lookup is then the period of
// the employee's period type that contains the day.
class NomipaqPeriods
{
public:
    // Table file names inside the company folder.
    static QString employeesFile() { return QStringLiteral("nom10001.db"); }
    static QString periodsFile() { return QStringLiteral("nom10002.db"); }
    static QString typesFile() { return QStringLiteral("nom10023.db"); }

    bool open(const QString& folder, QString& error);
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
};

} // namespace marcora::reports
