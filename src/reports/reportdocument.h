#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QIODevice;

namespace marcora::reports {

// One thing drawn on a page. Coordinates are points (1/72 inch) from the page's top-left corner.
struct ReportItem
{
    // PageNumber: a text whose "%1" becomes the page number and "%2" the page count, filled in
    // when the page is drawn (the count is known only once the whole report is built).
    enum class Kind { Text, Line, Frame, PageNumber };

    Kind kind = Kind::Text;
    QRectF rect; // Line: from topLeft to bottomRight
    QString text;
    int align = 0;  // Qt::Alignment flags for text
    qreal size = 8; // font size in points
    bool bold = false;
    bool mono = false; // fixed pitch, for texts that must line up in columns
};

struct ReportPage
{
    QList<ReportItem> items;
};

// How a column of the report's table form is written to a workbook; the CSV always holds the
// printed text.
enum class CellType { Text, Number, Date, Duration, ClockTime };

struct TableColumn
{
    QString name;
    CellType type = CellType::Text;
};

class PageStore;

// A generated report: its title, its pages, and the same data as a table (one row per printed
// line, for CSV and workbooks).
//
// Pages of a generated report live in a PageStore, a compressed spool file that grows while the
// report is built, so that memory stays flat in the number of pages; copies of a document share
// it and see the pages added later. Documents built by hand (cards) keep their pages in `pages`.
//
// Prepared-report files (".qrp") hold the store's chunks behind a small header; see pagestore.h.
// Files of the first format (one JSON document) still load.
class ReportDocument
{
public:
    QString title;
    QSizeF pageSize = QSizeF(612, 792); // Letter, portrait
    QString notice;                     // shown beside the title in the preview's caption
    QList<ReportPage> pages;            // only when there is no store
    std::shared_ptr<PageStore> store;

    bool landscape() const { return pageSize.width() > pageSize.height(); }
    int pageCount() const;
    // Whether every page has been built.
    bool complete() const;
    // An empty page when it cannot be read; damagedPage() then names the first such page.
    ReportPage page(int index) const;
    bool readPage(int index, ReportPage& out) const;
    int damagedPage() const;
    // The message for damagedPage(), for whatever stops because of it.
    QString damagedPageText() const;

    QList<TableColumn> columns() const;
    qint64 recordCount() const;
    // Calls `row` for every table row in order until it returns false; false when reading failed.
    bool forEachRecord(const std::function<bool(const QStringList&)>& row) const;

    // `progress(done, total)` is called as pages are written or read; returning false stops.
    using Progress = std::function<bool(qint64, qint64)>;
    bool save(const QString& fileName, QString* error = nullptr, const Progress& progress = {}) const;
    static bool load(const QString& fileName, ReportDocument& out, QString* error = nullptr,
                     const Progress& progress = {});

    // The text a page-number item shows on page `index` (0-based).
    QString pageNumberText(const ReportItem& it, int index) const;

    // Every text of a page, in drawing order (tests and searches).
    QStringList texts(int page) const;
    QStringList allTexts() const;
};

} // namespace marcora::reports
