/*
 * Turns a prepared report into plain text, CSV or a one-sheet workbook, each written through
 * core::OutputFile, which is created first and then either committed or discarded. The text export
 * walks the laid-out page items. CSV and the workbook take the table form instead: doc.columns()
 * gives the header and forEachRecord() gives the rows, with progress asked every thousand records.
 * cellValue() decides, per column type, whether a workbook cell gets a number with a number format
 * or stays a string, and csvField() quotes and guards each CSV field.
 */
#include "reportexport.h"

#include "core/userfiles.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <cerrno>

namespace marcora::reports {

namespace {

// Quotes only when the field holds a comma, quote or line break, doubling inner quotes, so a,"b"
// becomes "a,""b""". The apostrophe guard comes first and applies only to text columns, so a
// number column keeps -5 as a number while a text value -5 comes out as '-5.
QString csvField(const QString& v, CellType type)
{
    QString f = v;
    // A spreadsheet would run these as formulas.
    if (type == CellType::Text && !f.isEmpty() &&
        (f[0] == QLatin1Char('=') || f[0] == QLatin1Char('+') || f[0] == QLatin1Char('-') ||
         f[0] == QLatin1Char('@')))
        f.prepend(QLatin1Char('\''));
    if (f.contains(QLatin1Char(',')) || f.contains(QLatin1Char('"')) || f.contains(QLatin1Char('\n')) ||
        f.contains(QLatin1Char('\r'))) {
        f.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        f = QLatin1Char('"') + f + QLatin1Char('"');
    }
    return f;
}

// Days since 30/12/1899, as spreadsheets count dates.
double serialDay(const QDate& d)
{
    // The base date gives 0, the day after it 1, two days after it 2; earlier dates give negative
    // numbers.
    return double(QDate(1899, 12, 30).daysTo(d));
}

// libxlsxwriter's own texts are English; the ones a user can meet are said in Spanish.
QString xlsxError(const QString& fileName, lxw_error e, int err)
{
    // File-creation and zip failures are reported as a write error of the file, with the errno
    // captured around workbook_close(); when that errno was 0, EIO is used so the text still names
    // a cause. Any other code is shown by its number.
    switch (e) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        return core::fileErrorText(QStringLiteral("escribir"), fileName, err ? err : EIO);
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("No es posible escribir el libro ") + fileName +
               QStringLiteral(": no hay memoria suficiente.");
    default:
        return QStringLiteral("No es posible escribir el libro ") + fileName +
               QStringLiteral(" (error %1).").arg(int(e));
    }
}

} // namespace

QString ReportExport::text(const ReportDocument& doc)
{
    QString out;
    for (int p = 0; p < doc.pageCount(); ++p) {
        // Texts that share a line, left to right, separated by tabs; an empty cell keeps its place
        // so that the values stay under their headings.
        QMap<int, QMap<qreal, QString>> rows;
        for (const ReportItem& it : doc.page(p).items)
            if (it.kind == ReportItem::Kind::Text || it.kind == ReportItem::Kind::PageNumber)
                rows[qRound(it.rect.center().y())][it.rect.x()] =
                    it.kind == ReportItem::Kind::PageNumber ? doc.pageNumberText(it, p) : it.text;
        for (auto r = rows.cbegin(); r != rows.cend(); ++r)
            out += QStringList(r.value().values()).join(QLatin1Char('\t')) + QLatin1Char('\n');
        // Every page ends in a form feed, the last one included, so a report with no pages gives
        // an empty string.
        out += QLatin1Char('\f');
    }
    return out;
}

// Each page is copied into a one-page document and turned into text on its own, so memory holds
// one page of text at a time.
bool ReportExport::writeText(const ReportDocument& doc, const QString& fileName, QString* error)
{
    core::OutputFile f(fileName);
    QString why;
    if (!f.create(why)) {
        if (error)
            *error = why;
        return false;
    }
    // Page by page, so that a long report is never held whole as text.
    for (int p = 0; p < doc.pageCount(); ++p) {
        ReportDocument one;
        one.title = doc.title;
        one.pageSize = doc.pageSize;
        ReportPage page = doc.page(p);
        // Page numbers are resolved here with the real page index and turned into plain text,
        // because text(one) would otherwise number every page as the first.
        for (ReportItem& it : page.items)
            if (it.kind == ReportItem::Kind::PageNumber) {
                it.text = doc.pageNumberText(it, p);
                it.kind = ReportItem::Kind::Text;
            }
        one.pages.append(page);
        // Tested before this page's text is written, so the file is discarded without it and the
        // caller gets the damage text rather than a write error.
        if (doc.damagedPage() >= 0) {
            f.discard();
            if (error)
                *error = doc.damagedPageText();
            return false;
        }
        if (f.write(text(one).toUtf8()) < 0)
            break;
    }
    if (!f.commit(why)) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}

// Records go into an in-memory buffer that is written to the file each time it passes 1 << 20
// bytes, and once more after the last record. The buffer starts with the byte-order mark and the
// header row, and every line ends in CRLF.
bool ReportExport::writeCsv(const ReportDocument& doc, const QString& fileName, QString* error,
                            const ReportDocument::Progress& progress)
{
    const QList<TableColumn> cols = doc.columns();
    core::OutputFile f(fileName);
    QString why;
    if (!f.create(why)) {
        if (error)
            *error = why;
        return false;
    }
    QStringList head;
    for (const TableColumn& c : cols)
        head << csvField(c.name, CellType::Text);
    QByteArray out = QByteArrayLiteral("\xEF\xBB\xBF") + head.join(QLatin1Char(',')).toUtf8() + "\r\n";
    const qint64 total = doc.recordCount();
    qint64 done = 0;
    bool stopped = false;
    bool failed = false;
    const bool read = doc.forEachRecord([&](const QStringList& r) {
        QStringList fields;
        // QStringList::value() gives an empty string past the record's end, so a short record
        // still yields one field per column.
        for (int i = 0; i < cols.size(); ++i)
            fields << csvField(r.value(i), cols[i].type);
        out += fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
        if (out.size() > (1 << 20)) {
            failed = f.write(out) != out.size();
            out.clear();
        }
        ++done;
        // Progress is asked only after records 1000, 2000 and so on. A false answer sets stopped,
        // and from then on the callback returns false.
        if (progress && done % 1000 == 0 && !progress(done, total))
            stopped = true;
        return !stopped && !failed;
    });
    f.write(out);
    // A read failure or a cancel discards the temporary file. When both happen, the cancel message
    // is the one reported.
    if (!read || stopped) {
        f.discard();
        if (error)
            *error = stopped ? QStringLiteral("Cancelado.")
                             : QStringLiteral("No es posible leer los datos del reporte.");
        return false;
    }
    if (!f.commit(why)) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}

std::optional<ReportExport::CellValue> ReportExport::cellValue(CellType type, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    switch (type) {
    case CellType::Text:
        return std::nullopt;
    case CellType::Number: {
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return CellValue{v, "0"};
    }
    case CellType::Date: {
        // The first group is the day, the second the month and the third a four-digit year. A day
        // or month out of range builds an invalid QDate, so the value gives nothing.
        static const QRegularExpression re(QStringLiteral("(\\d{1,2})/(\\d{1,2})/(\\d{4})"));
        const auto m = re.match(t);
        const QDate d = m.hasMatch()
                            ? QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt())
                            : QDate();
        if (!d.isValid())
            return std::nullopt;
        return CellValue{serialDay(d), "dd/mm/yyyy"};
    }
    case CellType::Duration:
    case CellType::ClockTime: {
        // Hours and two-digit minutes with an optional AM/PM suffix. The hour has no upper bound,
        // so a duration such as 37:15 is accepted.
        static const QRegularExpression hm(QStringLiteral("^(\\d+):(\\d{2})(?:\\s*([AaPp][Mm]))?$"));
        const auto m = hm.match(t);
        if (m.hasMatch()) {
            int h = m.captured(1).toInt();
            const int min = m.captured(2).toInt();
            const QString ampm = m.captured(3).toLower();
            // Converts 12-hour to 24-hour time: "1:30 pm" becomes 13:30, "12:15 am" becomes 0:15,
            // and "12:00 pm" stays 12:00.
            if (ampm == QLatin1String("pm") && h < 12)
                h += 12;
            else if (ampm == QLatin1String("am") && h == 12)
                h = 0;
            // Stored as a fraction of a day, so 13:30 gives 810 / 1440 = 0.5625. Durations use
            // [hh]:mm so that values past 24 hours show their full hours.
            return CellValue{(h * 60 + min) / 1440.0, type == CellType::Duration ? "[hh]:mm" : "hh:mm"};
        }
        // Decimal hours ("08.25") stay numbers of hours.
        bool ok = false;
        const double v = t.toDouble(&ok);
        // Only durations accept decimal hours: "08.25" becomes 8.25, shown with two decimals. A
        // clock time that is not in h:mm form gives nothing.
        if (ok && type == CellType::Duration)
            return CellValue{v, "0.00"};
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// The workbook is built with libxlsxwriter at the OutputFile's temporary path and closed before
// the outcome is decided. Only after that is the file committed or discarded.
bool ReportExport::writeXlsx(const ReportDocument& doc, const QString& fileName, QString* error,
                             const ReportDocument::Progress& progress)
{
    const QList<TableColumn> cols = doc.columns();
    // The workbook is written beside the target and renamed over it at the end.
    core::OutputFile file(fileName);
    QString why;
    if (!file.create(why)) {
        if (error)
            *error = why;
        return false;
    }
    const QByteArray tmpPath = QFile::encodeName(file.tempPath());
    // options.tmpdir holds a pointer into tmpDir, which lives until the end of this function, past
    // workbook_close().
    QByteArray tmpDir = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to disk as they are written
    options.tmpdir = tmpDir.data();
    lxw_workbook* wb = workbook_new_opt(tmpPath.constData(), &options);
    if (!wb) {
        if (error)
            *error = QStringLiteral("No es posible crear el libro ") + fileName + QStringLiteral(".");
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Reporte");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    QMap<QByteArray, lxw_format*> formats;
    // Creates one workbook format per distinct number-format string on first use and then reuses
    // it, so all date cells share a single "dd/mm/yyyy" format.
    auto formatFor = [&](const char* numFormat) {
        lxw_format*& f = formats[QByteArray(numFormat)];
        if (!f) {
            f = workbook_add_format(wb);
            format_set_num_format(f, numFormat);
        }
        return f;
    };
    // Writes header row 0 in bold, with width 18 for text columns and 11 for the others. In
    // constant-memory mode rows must be written in ascending order, so the header goes in before
    // any record.
    for (int c = 0; c < cols.size(); ++c) {
        worksheet_write_string(ws, 0, lxw_col_t(c), cols[c].name.toUtf8().constData(), bold);
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), cols[c].type == CellType::Text ? 18 : 11,
                             nullptr);
    }
    lxw_row_t row = 0;
    const qint64 total = doc.recordCount();
    bool stopped = false;
    bool failed = false;
    const bool read = doc.forEachRecord([&](const QStringList& r) {
        // Incremented before writing, so the first record lands on row 1 under the header. The
        // record that would need row index 1048576 sets failed and stops the read.
        ++row;
        if (row >= 1048576) { // the sheet's last row
            failed = true;
            return false;
        }
        for (int c = 0; c < cols.size(); ++c) {
            const QString v = r.value(c);
            if (v.isEmpty())
                continue;
            // Empty values leave the cell blank. Values that cellValue() cannot read stay strings,
            // so a malformed number is still shown as printed.
            if (const auto n = cellValue(cols[c].type, v))
                worksheet_write_number(ws, row, lxw_col_t(c), n->number, formatFor(n->format));
            else
                worksheet_write_string(ws, row, lxw_col_t(c), v.toUtf8().constData(), nullptr);
        }
        if (progress && row % 1000 == 0 && !progress(row, total))
            stopped = true;
        return !stopped;
    });
    // errno is cleared first and read right after workbook_close(), so xlsxError() gets only a
    // cause set during the close.
    errno = 0;
    const lxw_error closed = workbook_close(wb);
    const int closeErrno = errno;
    // The workbook is closed on every path before this test. Messages are chosen in order: cancel,
    // too many rows, read failure, then the close error.
    if (!read || stopped || failed || closed != LXW_NO_ERROR) {
        file.discard();
        if (error)
            *error = stopped  ? QStringLiteral("Cancelado.")
                     : failed ? QStringLiteral("El reporte tiene más renglones de los que caben en una hoja.")
                     : !read  ? QStringLiteral("No es posible leer los datos del reporte.")
                              : xlsxError(fileName, closed, closeErrno);
        return false;
    }
    if (!file.commit(why)) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}

} // namespace marcora::reports
