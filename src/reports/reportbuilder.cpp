/*
 * Builds paged report documents from bands. A band collects items relative to its own top-left
 * corner. The builder shifts them by the margin and the current y, opens pages on the first added
 * band, and writes each finished page, with its footer, to the page store. Table records go to the
 * same store. finish must come last: it flushes records, marks the store complete and writes the
 * last page.
 */
#include "reportbuilder.h"

#include "pagestore.h"

namespace marcora::reports {

Band& Band::text(qreal x, qreal y, qreal w, qreal h, const QString& s, int align, qreal size, bool bold)
{
    ReportItem it;
    it.kind = ReportItem::Kind::Text;
    it.rect = QRectF(x, y, w, h);
    it.text = s;
    it.align = align;
    it.size = size;
    it.bold = bold;
    items.append(it);
    return *this;
}

Band& Band::mono(qreal x, qreal y, qreal w, qreal h, const QString& s, qreal size)
{
    text(x, y, w, h, s, kLeft, size, false);
    // Reuses text and then flags the item it has just appended.
    items.last().mono = true;
    return *this;
}

Band& Band::line(qreal x1, qreal y1, qreal x2, qreal y2)
{
    ReportItem it;
    it.kind = ReportItem::Kind::Line;
    it.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    items.append(it);
    return *this;
}

Band& Band::frame(qreal x, qreal y, qreal w, qreal h)
{
    ReportItem it;
    it.kind = ReportItem::Kind::Frame;
    it.rect = QRectF(x, y, w, h);
    items.append(it);
    return *this;
}

Band& Band::below(const Band& other)
{
    // Each copied item is shifted down by this band's current height, so other's items sit
    // directly under the existing ones. Then the height grows by other's height.
    for (ReportItem it : other.items) {
        it.rect.translate(0, height);
        items.append(it);
    }
    height += other.height;
    return *this;
}

ReportBuilder::ReportBuilder(const QString& title, bool landscape, const BuildOptions& options)
    : m_options(options)
{
    m_doc.title = title;
    m_doc.notice = options.notice;
    // Sizes are in points: 612 by 792 for portrait, swapped for landscape.
    m_doc.pageSize = landscape ? QSizeF(792, 612) : QSizeF(612, 792);
    QString error;
    m_doc.store = PageStore::create(&error);
    // Construction throws when no page store can be made, so every builder holds a store.
    if (!m_doc.store)
        throw ReportFailed{error};
}

void ReportBuilder::finishPage()
{
    if (!m_page)
        return;
    Band f(kFooter);
    f.line(0, 4, width(), 4);
    // %1 and %2 are left unfilled and the item is marked as a PageNumber, so the numbers can be
    // filled once the page count is known.
    f.text(0, 6, width(), 12, QStringLiteral("Página %1 de %2"), Band::kRight, 7);
    f.items.last().kind = ReportItem::Kind::PageNumber;
    // On a portrait page the footer starts at 792 - 36 - 20 = 736.
    const qreal y = m_doc.pageSize.height() - kMargin - kFooter;
    for (ReportItem it : f.items) {
        it.rect.translate(kMargin, y);
        m_page->items.append(it);
    }
    QString error;
    if (!m_doc.store->appendPage(*m_page, &error))
        throw ReportFailed{error};
    m_page.reset();
    // The callback runs after the page is stored. If it returns false, ReportCancelled is thrown
    // out of whichever add or finish ended the page.
    if (m_options.onPage && !m_options.onPage(m_doc))
        throw ReportCancelled{};
}

void ReportBuilder::startPage()
{
    // Ends the current page first. The title band is placed only on the first page and the page
    // header on every later one, followed by the repeat header when one is set.
    finishPage();
    m_page = ReportPage();
    ++m_started;
    m_y = kMargin;
    m_pageHasBody = false;
    if (m_started == 1) {
        if (m_title)
            place(*m_title);
    } else if (m_pageHeader) {
        place(*m_pageHeader);
    }
    if (m_repeat)
        place(*m_repeat);
}

void ReportBuilder::place(const Band& b)
{
    for (ReportItem it : b.items) {
        it.rect.translate(kMargin, m_y);
        m_page->items.append(it);
    }
    m_y += b.height;
}

void ReportBuilder::add(const Band& b)
{
    add(b, 0);
}

void ReportBuilder::add(const Band& b, qreal keepWithNext)
{
    if (!m_page) {
        // The first band opens the first page, and any earlier newPage request is dropped.
        m_breakPending = false;
        startPage();
    } else if (m_breakPending && m_pageHasBody) {
        m_breakPending = false;
        startPage();
    }
    // A pending break on a page without a body band is dropped, so newPage never leaves an empty
    // page.
    m_breakPending = false;
    // A band taller than a whole page is cut at the bottom rather than looping on new pages.
    if (m_pageHasBody && m_y + b.height + keepWithNext > bottom())
        startPage();
    place(b);
    m_pageHasBody = true;
}

void ReportBuilder::setColumns(const QList<TableColumn>& columns)
{
    m_doc.store->setColumns(columns);
}

void ReportBuilder::record(const QStringList& cells)
{
    QString error;
    if (!m_doc.store->appendRecord(cells, &error))
        throw ReportFailed{error};
}

ReportDocument ReportBuilder::finish()
{
    // A report with no bands still gets one page, which carries its title band.
    if (!m_page && m_started == 0)
        startPage();
    QString error;
    // Records are flushed and the store marked complete before the last page is written, so the
    // final onPage call sees the whole table.
    if (!m_doc.store->flushRecords(&error))
        throw ReportFailed{error};
    m_doc.store->setComplete();
    finishPage();
    return m_doc;
}

} // namespace marcora::reports
