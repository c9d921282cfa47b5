#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace marcora::reports {

// One thing drawn on a page. Coordinates are points (1/72 inch) from the page's top-left corner.
struct ReportItem
{
    enum class Kind { Text, Line, Frame };

    Kind kind = Kind::Text;
    QRectF rect;      // Line: from topLeft to bottomRight
    QString text;
    int align = 0;    // Qt::Alignment flags for text
    qreal size = 8;   // font size in points
    bool bold = false;
    bool mono = false; // fixed pitch, for texts that must line up in columns
};

struct ReportPage
{
    QList<ReportItem> items;
};

// A generated report: its title and its finished pages, ready to show, print, save or load.
//
// Prepared-report files (".qrp") are UTF-8 JSON:
//   {"format": "marcora-prepared-report", "version": 1, "title": "...",
//    "width": 612, "height": 792,                         // page size in points
//    "pages": [ [ item, ... ], ... ]}
// with every item {"k": "t"|"l"|"f", "x", "y", "w", "h" (points), and for texts "s" (the text),
// "a" (Qt alignment flags), "z" (font size in points), "b": 1 bold, "m": 1 fixed pitch}.
// A file loads back to the same pages it was saved from.
class ReportDocument
{
public:
    QString title;
    QSizeF pageSize = QSizeF(612, 792); // Letter, portrait
    QList<ReportPage> pages;

    bool landscape() const { return pageSize.width() > pageSize.height(); }
    int pageCount() const { return int(pages.size()); }

    bool save(const QString& fileName, QString* error = nullptr) const;
    static bool load(const QString& fileName, ReportDocument& out, QString* error = nullptr);

    // Every text of a page, in drawing order (tests and searches).
    QStringList texts(int page) const;
    QStringList allTexts() const;
};

} // namespace marcora::reports
