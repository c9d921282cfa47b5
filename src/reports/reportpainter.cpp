/*
 * Draws report pages with QPainter for the preview image, the printer and PDF files, all through
 * paintContent(). That function multiplies page coordinates by kUnit and scales them into a target
 * rectangle. writePdf() uses PdfWriter directly when its fonts are usable and otherwise draws
 * through QPdfWriter; both read each page with readPage() and stop at the first damaged one.
 * Printing aborts the job once the document reports a damaged page. A FontCache lasts a whole PDF
 * on the painter path and a single page in paintPage().
 */
#include "reportpainter.h"

#include "pagestore.h"
#include "pdfwriter.h"

#include "core/userfiles.h"

#include <QFile>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace marcora::reports {

namespace {

// Drawing happens in tenths of a point so that fractional font sizes keep their size.
constexpr qreal kUnit = 10.0;

// Multiplies position and size by kUnit, so a rectangle at (10, 20) sized 40 by 12 becomes (100,
// 200) sized 400 by 120.
QRectF scaled(const QRectF& r)
{
    return QRectF(r.x() * kUnit, r.y() * kUnit, r.width() * kUnit, r.height() * kUnit);
}

} // namespace

QString ReportPainter::fontFamily(bool mono)
{
    return mono ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans");
}

namespace {

// Fonts keyed by size in tenths of a point, bold and fixed pitch. Kept for a whole PDF so that
// each is set up and resolved once rather than once a page.
using FontCache = QHash<int, QFont>;

void paintContent(QPainter& painter, const ReportDocument& doc, int page, const ReportPage& content,
                  bool readable, const QRectF& target, FontCache& fonts)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.translate(target.topLeft());
    // The scale comes from widths only, so the page keeps its proportions. A 612-point-wide page
    // drawn into 816 device pixels gives s = 816 / 6120 ≈ 0.133.
    const qreal s = target.width() / (doc.pageSize.width() * kUnit);
    painter.scale(s, s);
    painter.fillRect(QRectF(0, 0, doc.pageSize.width() * kUnit, doc.pageSize.height() * kUnit), Qt::white);
    QPen pen(Qt::black);
    pen.setWidthF(0.6 * kUnit);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    int currentFont = -1;
    for (const ReportItem& it : content.items) {
        switch (it.kind) {
        case ReportItem::Kind::Line:
            painter.drawLine(QLineF(it.rect.topLeft() * kUnit, it.rect.bottomRight() * kUnit));
            break;
        case ReportItem::Kind::Frame:
            painter.drawRect(scaled(it.rect));
            break;
        case ReportItem::Kind::Text:
        case ReportItem::Kind::PageNumber: {
            // Sizes are in tenths of a point with a minimum of 1, so 6.5 points gives pixel size
            // 65.
            const int px = qMax(1, qRound(it.size * kUnit));
            // Packs size, bold and fixed pitch into one key: 65 in bold gives 65 * 4 + 1 = 261,
            // and adding fixed pitch gives 263. The two low bits keep different sizes apart.
            const int key = px * 4 + (it.bold ? 1 : 0) + (it.mono ? 2 : 0);
            if (key != currentFont) {
                QFont& f = fonts[key];
                // A QFont that the hash has just default-constructed reports pixelSize() -1, so
                // the font is set up only on first use. currentFont skips even the lookup when
                // consecutive texts share a key.
                if (f.pixelSize() != px) {
                    f = QFont(ReportPainter::fontFamily(it.mono));
                    f.setPixelSize(px);
                    f.setBold(it.bold);
                    // No shaping: ligatures would turn "fi" into one glyph that PDF readers cannot search.
                    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
                    f.setHintingPreference(QFont::PreferNoHinting);
                }
                painter.setFont(f);
                currentFont = key;
            }
            // Word-wrapped items keep their flags; all other items are forced onto a single line.
            const int flags = (it.align & Qt::TextWordWrap) ? it.align : (it.align | Qt::TextSingleLine);
            painter.drawText(scaled(it.rect), flags,
                             it.kind == ReportItem::Kind::PageNumber ? doc.pageNumberText(it, page)
                                                                     : it.text);
            break;
        }
        }
    }
    if (!readable) {
        // Shown in the preview; printing and exporting stop at such a page instead.
        QFont f(ReportPainter::fontFamily(false));
        f.setPixelSize(qRound(12 * kUnit));
        painter.setFont(f);
        painter.setPen(Qt::darkRed);
        painter.drawText(QRectF(0, 0, doc.pageSize.width() * kUnit, doc.pageSize.height() * kUnit),
                         Qt::AlignCenter | Qt::TextWordWrap, PageStore::damagedPageText(page));
    }
    painter.restore();
}

} // namespace

// Pages out of range draw nothing. A page that readPage() cannot read is drawn with whatever it
// returned plus the damage text, and the font cache lasts only this call.
void ReportPainter::paintPage(QPainter& painter, const ReportDocument& doc, int page, const QRectF& target)
{
    if (page < 0 || page >= doc.pageCount())
        return;
    ReportPage content;
    const bool readable = doc.readPage(page, content);
    FontCache fonts;
    paintContent(painter, doc, page, content, readable, target, fonts);
}

QImage ReportPainter::renderPage(const ReportDocument& doc, int page, int zoom)
{
    // Converts points to pixels at 96 dots per inch, scaled by zoom. At 100 percent the factor is
    // 96 / 72 ≈ 1.333, so a 612 by 792 point page gives 816 by 1056 pixels, with at least 1 pixel
    // each way.
    const qreal pxPerPoint = 96.0 / 72.0 * zoom / 100.0;
    const QSize size(qMax(1, qRound(doc.pageSize.width() * pxPerPoint)),
                     qMax(1, qRound(doc.pageSize.height() * pxPerPoint)));
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, doc, page, QRectF(QPointF(0, 0), QSizeF(size)));
    return img;
}

namespace {

// The painter's way to a PDF, for systems whose report fonts cannot be embedded by PdfWriter.
bool writePdfWithPainter(const ReportDocument& doc, core::OutputFile& out, QString* error,
                         const ReportDocument::Progress& progress)
{
    QPdfWriter writer(&out);
    writer.setCreator(QStringLiteral("Marcora"));
    writer.setTitle(doc.title);
    // At 720 dots per inch one device unit is a tenth of a point, the same unit paintContent()
    // draws in.
    writer.setResolution(720);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter),
                                     doc.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&writer)) {
        if (error)
            *error = core::fileErrorText(QStringLiteral("escribir"), out.target(), out.writeErrno());
        return false;
    }
    const QRectF full(0, 0, writer.width(), writer.height());
    // Uses the full paper width and takes the height from the page's proportions, so the report
    // fills the width of the zero-margin Letter page.
    const QRectF target(full.topLeft(),
                        QSizeF(full.width(), full.width() * doc.pageSize.height() / doc.pageSize.width()));
    const int n = doc.pageCount();
    FontCache fonts;
    ReportPage content;
    for (int i = 0; i < n; ++i) {
        // A damaged page stops the file before anything of it is drawn.
        if (!doc.readPage(i, content)) {
            p.end();
            if (error)
                *error = doc.damagedPageText();
            return false;
        }
        if (i > 0)
            writer.newPage();
        paintContent(p, doc, i, content, true, target, fonts);
        // Progress counts finished pages from 1 to n. A false answer ends the painter and reports
        // a cancel.
        if (progress && !progress(i + 1, n)) {
            p.end();
            if (error)
                *error = QStringLiteral("Cancelado.");
            return false;
        }
    }
    if (!p.end()) {
        if (error)
            *error = core::fileErrorText(QStringLiteral("escribir"), out.target(), out.writeErrno());
        return false;
    }
    return true;
}

// Hands each page to PdfWriter in order and then calls finish(). Any failed write or finish is
// reported as a write error carrying the OutputFile's errno.
bool writePdfDirect(const ReportDocument& doc, PdfWriter& pdf, core::OutputFile& out, QString* error,
                    const ReportDocument::Progress& progress)
{
    const int n = doc.pageCount();
    ReportPage content;
    for (int i = 0; i < n; ++i) {
        if (!doc.readPage(i, content)) {
            if (error)
                *error = doc.damagedPageText();
            return false;
        }
        if (!pdf.writePage(i, content)) {
            if (error)
                *error = core::fileErrorText(QStringLiteral("escribir"), out.target(), out.writeErrno());
            return false;
        }
        if (progress && !progress(i + 1, n)) {
            if (error)
                *error = QStringLiteral("Cancelado.");
            return false;
        }
    }
    if (!pdf.finish()) {
        if (error)
            *error = core::fileErrorText(QStringLiteral("escribir"), out.target(), out.writeErrno());
        return false;
    }
    return true;
}

} // namespace

bool ReportPainter::writePdf(const ReportDocument& doc, const QString& fileName, QString* error,
                             const ReportDocument::Progress& progress)
{
    // Written beside the target and renamed over it at the end, so that a failure leaves the old
    // file as it was.
    core::OutputFile out(fileName);
    QString why;
    if (!out.create(why)) {
        if (error)
            *error = why;
        return false;
    }
    bool ok;
    {
        // Letter, turned with the report; the page is scaled to the paper's width.
        const QSizeF paper = doc.landscape() ? QSizeF(792, 612) : QSizeF(612, 792);
        // PdfWriter lives only inside this block, so it is destroyed before the file is discarded
        // or committed.
        PdfWriter pdf(out, doc, paper);
        ok = pdf.fontsUsable() ? writePdfDirect(doc, pdf, out, error, progress)
                               : writePdfWithPainter(doc, out, error, progress);
    }
    if (!ok) {
        out.discard();
        return false;
    }
    if (!out.commit(why)) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}

bool ReportPainter::print(const ReportDocument& doc, QPrinter& printer)
{
    printer.setFullPage(true);
    printer.setPageOrientation(doc.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(doc.title);
    // Printer pages are 1-based and paintPage() pages 0-based, so a range from 2 to 3 draws
    // indexes 1 and 2. A toPage() of 0 keeps the last page, and a start past the end draws
    // nothing.
    int from = 1, to = doc.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qMax(1, printer.fromPage());
        to = qMin(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    QPainter p;
    if (!p.begin(&printer))
        return false;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    for (int i = from; i <= to; ++i) {
        if (i > from)
            printer.newPage();
        // Takes the smaller of the width and height ratios, so the whole page fits on the paper in
        // both directions.
        const qreal s = qMin(paper.width() / doc.pageSize.width(), paper.height() / doc.pageSize.height());
        paintPage(p, doc, i - 1, QRectF(0, 0, doc.pageSize.width() * s, doc.pageSize.height() * s));
        // A damaged page stops the job rather than come out blank.
        if (doc.damagedPage() >= 0) {
            printer.abort();
            p.end();
            return false;
        }
    }
    return p.end();
}

} // namespace marcora::reports
