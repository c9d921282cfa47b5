#pragma once

#include "reportdocument.h"

#include <QString>
#include <optional>

namespace marcora::reports {

// Exports of a prepared report besides PDF and print.
class ReportExport
{
public:
    // Plain text: one line per printed line, cells separated by tabs, a form feed after each page.
    static QString text(const ReportDocument& doc);
    static bool writeText(const ReportDocument& doc, const QString& fileName, QString* error = nullptr);

    // The table form as CSV: UTF-8 with a byte-order mark (spreadsheets then read the accents
    // right), commas, one header row, every field as printed. A text field that a spreadsheet
    // would take for a formula (=, +, -, @ first) gets a leading apostrophe.
    static bool writeCsv(const ReportDocument& doc, const QString& fileName, QString* error = nullptr,
                         const ReportDocument::Progress& progress = {});
    // The table form as an Excel workbook of one sheet: numbers as numbers, dates as dates,
    // clock times and durations as times of day with their formats (decimal hours as numbers).
    static bool writeXlsx(const ReportDocument& doc, const QString& fileName, QString* error = nullptr,
                          const ReportDocument::Progress& progress = {});

    // A printed value as the number a workbook cell holds for a column of that type (days for
    // dates and times, as spreadsheets count them), with its number format; nothing when the
    // value is empty or does not read as that type.
    struct CellValue
    {
        double number = 0;
        const char* format = nullptr;
    };
    static std::optional<CellValue> cellValue(CellType type, const QString& text);
};

} // namespace marcora::reports
