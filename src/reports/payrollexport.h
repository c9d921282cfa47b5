#pragma once

#include "exportfile.h"
#include "reportselection.h"

#include "core/job.h"
#include "core/prompter.h"
#include "core/settings.h"

#include <QDate>
#include <QList>
#include <QString>

namespace marcora::reports {

// The payroll export layouts.
enum class PayrollFormat { Noi, NomiPaq, Semicolon, Tab, Fixed, Noi35 };

// A day row to export: the employee's card and payroll number and the day.
struct PayrollRow
{
    QString card;
    QString id2;
    QDate day;
};

// A NomiPaq payroll period found for a day.
struct PayrollPeriod
{
    QString typeName; // NombreTipoPeriodo
    int number = 0;   // NumeroPeriodo
    int year = 0;     // Ejercicio
};

// Hands absence days over to the payroll: the working days covered by sick leave (code 5000) or
// the working days missed without paid or sick leave (5010), one line per employee-day.
class PayrollExport
{
public:
    PayrollExport(const ReportSelection& sel, PayrollFormat format, bool sickLeave, const QString& path,
                  const core::Settings& settings, core::Prompter& prompter);

    // The format of the wizard's stored choice (1 NOI or NomiPaq, 2 semicolon, 3 tab, 4 fixed, 5 NOI 3.5).
    static PayrollFormat formatFor(int stored, bool nomipaqOn);
    // The layout's name as the wizard offers it (for the audit trail).
    static QString formatName(PayrollFormat format);
    // The line of one row; `period` and `code` are used by the NomiPaq layout only. The fixed
    // columns are measured in bytes of `encoding`.
    static QString formatLine(PayrollFormat format, const PayrollRow& row, bool sickLeave,
                              const core::Settings& settings, const PayrollPeriod& period = {},
                              const QString& code = QString(),
                              ExportEncoding encoding = ExportEncoding::Windows1252);
    // The export path with its extension changed to ".log"; never the export file itself.
    static QString logPath(const QString& exportPath);
    static QString cancelQuestion()
    {
        return QStringLiteral("¿Está usted seguro en detener el proceso de exportación?");
    }

    // NomiPaq codes for sick leave and unpaid absence, and the company folder.
    void setNomipaq(const QString& folder, const QString& sickCode, const QString& absenceCode);

    void setEncoding(ExportEncoding encoding) { m_encoding = encoding; }
    // How long the NomiPaq tables may take to read before the export gives up.
    void setTimeLimit(int ms) { m_timeLimitMs = ms; }

    bool load();
    int rows() const { return int(m_rows.size()); }
    ExportOutcome run(core::JobContext& job);
    int count() const { return m_count; }
    bool loggedErrors() const { return m_logged; }

private:
    ReportSelection m_sel;
    PayrollFormat m_format;
    bool m_sick;
    QString m_path;
    core::Settings m_settings;
    core::Prompter& m_prompter;
    QString m_nomipaqFolder;
    QString m_sickCode;
    QString m_absenceCode;
    ExportEncoding m_encoding = ExportEncoding::Windows1252;
    int m_timeLimitMs = 60000;
    QList<PayrollRow> m_rows;
    bool m_loaded = false;
    int m_count = 0;
    bool m_logged = false;
};

} // namespace marcora::reports
