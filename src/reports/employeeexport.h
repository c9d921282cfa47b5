#pragma once

#include "exportfile.h"
#include "reportselection.h"

#include "core/job.h"
#include "core/prompter.h"

#include <QList>
#include <QString>
#include <array>

namespace marcora::reports {

// Layouts of the employee export, numbered as the wizard stores them.
enum class EmployeeExportFormat { Dimep = 1, Semicolon = 2, Tab = 3, Fixed = 4 };

// An Emplea row as the export reads it; null columns are empty.
struct EmployeeExportRow
{
    QString id; // 15 digits as stored
    QString id2;
    QString name;
    QString pat;
    QString mat;
    QString full;
    std::array<QString, 5> add;
};

// Writes the selected employees of a division to a text file for the clock software or other
// systems. The dates of the selection play no part.
class EmployeeExport
{
public:
    EmployeeExport(const ReportSelection& sel, EmployeeExportFormat format, const QString& path,
                   core::Prompter& prompter);

    // The line of one row; the fixed columns are measured in bytes of `encoding`.
    static QString formatLine(EmployeeExportFormat format, const EmployeeExportRow& row,
                              ExportEncoding encoding = ExportEncoding::Windows1252);
    // The layout's name as the wizard offers it (for the audit trail).
    static QString formatName(EmployeeExportFormat format);
    // The stored card without leading zeros; as stored when it is not a number.
    static QString cardText(const QString& id);
    static QString cancelQuestion()
    {
        return QStringLiteral("¿Está usted seguro en detener el proceso de exportación?");
    }

    void setEncoding(ExportEncoding encoding) { m_encoding = encoding; }

    // Reads the employees; false when reading failed (the error was shown).
    bool load();
    int rows() const { return int(m_rows.size()); }

    // Loads (when not yet loaded), writes the file and shows the closing message.
    ExportOutcome run(core::JobContext& job);
    int count() const { return m_count; }

private:
    ReportSelection m_sel;
    EmployeeExportFormat m_format;
    QString m_path;
    core::Prompter& m_prompter;
    ExportEncoding m_encoding = ExportEncoding::Windows1252;
    QList<EmployeeExportRow> m_rows;
    bool m_loaded = false;
    int m_count = 0;
};

} // namespace marcora::reports
