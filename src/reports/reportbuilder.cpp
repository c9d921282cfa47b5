#include "reportbuilder.h"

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
    for (ReportItem it : other.items) {
        it.rect.translate(0, height);
        items.append(it);
    }
    height += other.height;
    return *this;
}

ReportBuilder::ReportBuilder(const QString& title, bool landscape)
{
    m_doc.title = title;
    m_doc.pageSize = landscape ? QSizeF(792, 612) : QSizeF(612, 792);
}

void ReportBuilder::startPage()
{
    m_doc.pages.append(ReportPage());
    m_y = kMargin;
    m_pageHasBody = false;
    if (m_doc.pages.size() == 1) {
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
    ReportPage& page = m_doc.pages.last();
    for (ReportItem it : b.items) {
        it.rect.translate(kMargin, m_y);
        page.items.append(it);
    }
    m_y += b.height;
}

void ReportBuilder::add(const Band& b)
{
    add(b, 0);
}

void ReportBuilder::add(const Band& b, qreal keepWithNext)
{
    if (m_doc.pages.isEmpty()) {
        m_breakPending = false;
        startPage();
    } else if (m_breakPending && m_pageHasBody) {
        m_breakPending = false;
        startPage();
    }
    m_breakPending = false;
    // A band taller than a whole page is cut at the bottom rather than looping on new pages.
    if (m_pageHasBody && m_y + b.height + keepWithNext > bottom())
        startPage();
    place(b);
    m_pageHasBody = true;
}

ReportDocument ReportBuilder::finish()
{
    if (m_doc.pages.isEmpty())
        startPage();
    const int n = int(m_doc.pages.size());
    for (int i = 0; i < n; ++i) {
        Band f(kFooter);
        f.line(0, 4, width(), 4);
        f.text(0, 6, width(), 12, QStringLiteral("Página %1 de %2").arg(i + 1).arg(n), Band::kRight, 7);
        m_y = m_doc.pageSize.height() - kMargin - kFooter;
        ReportPage& page = m_doc.pages[i];
        for (ReportItem it : f.items) {
            it.rect.translate(kMargin, m_y);
            page.items.append(it);
        }
    }
    return m_doc;
}

} // namespace marcora::reports
