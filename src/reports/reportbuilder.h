#pragma once

#include "reportdocument.h"

#include <QString>
#include <functional>
#include <optional>

namespace marcora::reports {

// A horizontal strip of a page: its height and what it draws, in points from its own top-left
// corner (x from the left margin).
class Band
{
public:
    explicit Band(qreal height = 0) : height(height) {}

    static constexpr int kLeft = 0x0001 | 0x0080;   // Qt::AlignLeft | Qt::AlignVCenter
    static constexpr int kRight = 0x0002 | 0x0080;  // Qt::AlignRight | Qt::AlignVCenter
    static constexpr int kCenter = 0x0004 | 0x0080; // Qt::AlignHCenter | Qt::AlignVCenter

    Band& text(qreal x, qreal y, qreal w, qreal h, const QString& s, int align = kLeft, qreal size = 8,
               bool bold = false);
    Band& mono(qreal x, qreal y, qreal w, qreal h, const QString& s, qreal size = 8);
    Band& line(qreal x1, qreal y1, qreal x2, qreal y2);
    Band& frame(qreal x, qreal y, qreal w, qreal h);
    // Puts `other` under what this band holds.
    Band& below(const Band& other);

    qreal height;
    QList<ReportItem> items;
};

// What the one who asked for a report wants to hear while it is built.
struct BuildOptions
{
    // Called each time a page is finished, with the document as built so far; returning false
    // stops the build (the builder then throws ReportCancelled).
    std::function<bool(const ReportDocument&)> onPage;
    // Shown beside the title in the preview's caption.
    QString notice;
};

// Thrown out of ReportBuilder::add when the build was stopped, and caught where the report was
// asked for.
struct ReportCancelled
{
};
// Thrown when the pages cannot be written (a full disk); `message` is for the user.
struct ReportFailed
{
    QString message;
};

// Lays bands out on pages: the title band at the top of the first page, the page header at the
// top of the others, a group header repeated at the top of every page while its group runs,
// body bands one under the other with a new page when one does not fit, and the page footer
// with the page number once the page count is known.
class ReportBuilder
{
public:
    ReportBuilder(const QString& title, bool landscape, const BuildOptions& options = {});

    static constexpr qreal kMargin = 36; // half an inch
    static constexpr qreal kFooter = 20;

    qreal width() const { return m_doc.pageSize.width() - 2 * kMargin; }

    void setTitleBand(const Band& b) { m_title = b; }
    void setPageHeader(const Band& b) { m_pageHeader = b; }
    void setRepeatHeader(const std::optional<Band>& b) { m_repeat = b; }

    // Adds a body band; it goes to a new page when it does not fit in what is left.
    void add(const Band& b);
    // Space that must be left for the bands that follow together with the next one.
    void add(const Band& b, qreal keepWithNext);
    // The next band starts a new page (nothing happens on a page that holds no body band yet).
    void newPage() { m_breakPending = true; }

    // The table form: its columns, then one row per printed line that carries data.
    void setColumns(const QList<TableColumn>& columns);
    void record(const QStringList& cells);

    ReportDocument finish();

private:
    void startPage();
    void finishPage();
    void place(const Band& b);
    qreal bottom() const { return m_doc.pageSize.height() - kMargin - kFooter; }

    ReportDocument m_doc;
    BuildOptions m_options;
    std::optional<ReportPage> m_page; // the page being laid out
    int m_started = 0;                // pages begun so far
    std::optional<Band> m_title;
    std::optional<Band> m_pageHeader;
    std::optional<Band> m_repeat;
    qreal m_y = 0;
    bool m_pageHasBody = false;
    bool m_breakPending = false;
};

} // namespace marcora::reports
