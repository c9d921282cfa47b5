/*
 * Draws card documents in tenths of a point through QPainter and sends them to an image, a PDF
 * file or a printer. paintPage maps a page onto a device rectangle, then places each card of that
 * page at its grid slot and calls paintCard, which draws the template's elements one by one. All
 * three outputs go through paintPage, so they share the same layout; only the scale differs.
 * Pictures are decoded from their bytes at the size they take on the device. texts and cardTexts
 * give back the same strings that the text elements draw, page by page.
 */
#include "carddocument.h"

#include "barcode.h"

#include "core/userfiles.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace marcora::reports {

namespace {

// Drawing happens in tenths of a point so that fractional font sizes keep their size.
constexpr qreal kUnit = 10.0;
// The smallest size, in points, that shrink-to-fit text is reduced to, even if it still overflows.
constexpr qreal kMinFont = 4.0;

// Converts a rectangle in points to drawing units by multiplying every coordinate by kUnit.
QRectF u(const QRectF& r)
{
    return QRectF(r.x() * kUnit, r.y() * kUnit, r.width() * kUnit, r.height() * kUnit);
}

QFont fontFor(qreal size, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // Pixel size in drawing units, at least 1: a 7.5-point font becomes 75.
    f.setPixelSize(qMax(1, qRound(size * kUnit)));
    f.setBold(bold);
    // No shaping: ligatures would turn "fi" into one glyph that searches and copies do not find.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QString textOf(const CardElement& e, const CardRow& row)
{
    // With no field the element's own text is used. Otherwise the prefix is joined to the row's
    // value, so a field the row lacks still shows the prefix alone.
    return e.field.isEmpty() ? e.text : e.prefix + row.value(e.field);
}

// The largest rectangle of the image's aspect inside `box`, centred.
QRectF fitted(const QSizeF& image, const QRectF& box)
{
    // An empty result tells callers that nothing can be placed, and they check for it before
    // drawing.
    if (image.isEmpty() || box.isEmpty())
        return QRectF();
    const QSizeF s = image.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(s.width() / 2, s.height() / 2), s);
}

// A picture's dimensions from its header, without decoding it.
QSize imageSize(const QByteArray& bytes)
{
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    // An invalid size comes back when the bytes are not a readable picture.
    return QImageReader(&buf).size();
}

void drawBarcode(QPainter& p, const QRectF& box, const QString& digits)
{
    int modules = 0;
    const QList<QPair<int, int>> bars = Barcode::interleaved2of5(digits, &modules);
    // Encoding errors are not reported here; a symbol that fails has zero modules, and the card
    // simply shows no bars.
    if (modules == 0 || box.width() <= 0)
        return;
    // The box holds the quiet zone readers need on both sides (ten modules), whatever is drawn
    // around it.
    constexpr int kQuiet = 10;
    // The box is split into the symbol's modules plus both quiet zones. For example, 20 modules in
    // a box 100 points wide give 2.5 points per module, and the first bar starts 25 points in.
    const qreal module = box.width() / (modules + 2 * kQuiet);
    const qreal left = box.left() + kQuiet * module;
    for (const auto& bar : bars)
        p.fillRect(u(QRectF(left + bar.first * module, box.top(), bar.second * module, box.height())),
                   Qt::black);
}

} // namespace

int CardDocument::pageCount() const
{
    const int per = layout.perPage();
    // Ceiling division of rows by cards per page, with at least one page so that an empty set
    // still shows a blank page. For example, 7 rows at 6 per page give 2 pages.
    return qMax(1, int((rows.size() + per - 1) / per));
}

void CardDocument::paintCard(QPainter& p, const CardTemplate& layout, const CardRow& row, bool placeholders)
{
    QPen pen(Qt::black);
    pen.setWidthF(0.6 * kUnit);
    if (layout.frame) {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(u(QRectF(QPointF(0, 0), layout.cardSize)));
    }
    for (const CardElement& e : layout.items) {
        switch (e.type) {
        case CardElement::Type::Text: {
            const QString text = textOf(e, row);
            if (text.isEmpty())
                break;
            qreal size = e.size;
            if (e.shrink) {
                const qreal width = QFontMetricsF(fontFor(size, e.bold)).horizontalAdvance(text) / kUnit;
                // Scales the size down in proportion to the overflow, with a 2% margin. For
                // example, 10 points for text 200 points wide in a 150-point rectangle gives 10 ×
                // 150 / 200 × 0.98 = 7.35.
                if (width > e.rect.width() && width > 0)
                    size = qMax(kMinFont, size * e.rect.width() / width * 0.98);
            }
            p.save();
            // The clip keeps text that still overflows, either at the minimum size or without
            // shrink, inside its rectangle.
            p.setClipRect(u(e.rect));
            p.setFont(fontFor(size, e.bold));
            p.setPen(Qt::black);
            p.drawText(u(e.rect), e.align | Qt::AlignVCenter | Qt::TextSingleLine, text);
            p.restore();
            break;
        }
        case CardElement::Type::Barcode: {
            QString digits = row.value(e.field);
            // The designer without data shows a sample code where the field's name stands.
            if (placeholders && !digits.isEmpty() && !digits.front().isDigit())
                digits = QStringLiteral("000000000000");
            drawBarcode(p, e.rect, digits);
            break;
        }
        case CardElement::Type::Photo:
        case CardElement::Type::Image: {
            // Photos come from the row's stored bytes, and images come from the bytes embedded in
            // the template element.
            const QByteArray& bytes = e.type == CardElement::Type::Photo ? row.photoData : e.image;
            // A decoded photo already in the row is used only when there are no bytes, or when
            // their header gives no size.
            QImage img = e.type == CardElement::Type::Photo ? row.photo : QImage();
            QRectF target;
            if (!bytes.isEmpty()) {
                // Decoded for this drawing at the size it takes on the device, never whole: a small
                // file can hold a picture of thousands of pixels a side.
                target = fitted(imageSize(bytes), e.rect);
                if (!target.isEmpty())
                    img = decodeImage(bytes, p.worldTransform().mapRect(u(target)).size().toSize());
            }
            // Reached when there were no bytes or their size could not be read; the image already
            // at hand is fitted instead.
            if (target.isEmpty())
                target = fitted(img.size(), e.rect);
            if (!target.isEmpty() && !img.isNull()) {
                p.save();
                p.setRenderHint(QPainter::SmoothPixmapTransform, true);
                p.drawImage(u(target), img);
                p.restore();
            } else if (placeholders) {
                // The designer shows where the picture goes; printed cards leave the frame empty.
                QPen dash(Qt::gray);
                dash.setWidthF(0.5 * kUnit);
                dash.setStyle(Qt::DashLine);
                p.setPen(dash);
                p.setBrush(Qt::NoBrush);
                p.drawRect(u(e.rect));
                p.setFont(fontFor(6, false));
                p.drawText(u(e.rect), Qt::AlignCenter | Qt::TextWordWrap,
                           e.type == CardElement::Type::Photo ? QStringLiteral("Fotografía")
                                                              : QStringLiteral("Imagen"));
            }
            break;
        }
        case CardElement::Type::Line:
        case CardElement::Type::Frame: {
            QPen line(Qt::black);
            line.setWidthF(e.pen * kUnit);
            p.setPen(line);
            p.setBrush(Qt::NoBrush);
            if (e.type == CardElement::Type::Line)
                p.drawLine(QLineF(e.rect.topLeft() * kUnit, e.rect.bottomRight() * kUnit));
            else
                p.drawRect(u(e.rect));
            break;
        }
        }
    }
}

void CardDocument::paintPage(QPainter& p, int page, const QRectF& target) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.translate(target.topLeft());
    // One factor maps page units to the target width. For example, a 612-point page drawn 1224
    // pixels wide gives 1224 / 6120 = 0.2, which is 2 pixels per point.
    const qreal s = target.width() / (layout.pageSize.width() * kUnit);
    p.scale(s, s);
    p.fillRect(QRectF(QPointF(0, 0), layout.pageSize * kUnit), Qt::white);
    const int per = layout.perPage();
    for (int slot = 0; slot < per; ++slot) {
        // Cards fill pages in row order, so page 1 with 6 slots starts at row 6.
        const qsizetype i = qsizetype(page) * per + slot;
        if (i >= rows.size())
            break;
        p.save();
        p.translate(layout.cardOrigin(slot) * kUnit);
        // Output pages never draw placeholders, so missing pictures leave their frames blank.
        paintCard(p, layout, rows[i]);
        p.restore();
    }
    p.restore();
}

QImage CardDocument::renderPage(int page, qreal pxPerPoint) const
{
    // Each side is rounded and kept to at least one pixel, so a tiny scale still gives a valid
    // image.
    const QSize size(qMax(1, qRound(layout.pageSize.width() * pxPerPoint)),
                     qMax(1, qRound(layout.pageSize.height() * pxPerPoint)));
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, page, QRectF(QPointF(0, 0), QSizeF(size)));
    return img;
}

bool CardDocument::writePdf(const QString& fileName, QString* error) const
{
    core::OutputFile file(fileName);
    QString why;
    if (!file.create(why)) {
        if (error)
            *error = why;
        return false;
    }
    {
        // The writer lives in this block, so it is destroyed and done with the file before commit
        // runs.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Marcora"));
        writer.setTitle(title);
        // 720 dots per inch is ten device units per point, the same as kUnit.
        writer.setResolution(720);
        writer.setPageLayout(QPageLayout(QPageSize(layout.pageSize, QPageSize::Point), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        QPainter p;
        if (!p.begin(&writer)) {
            file.discard();
            if (error)
                *error = core::fileErrorText(QStringLiteral("escribir"), fileName, file.writeErrno());
            return false;
        }
        for (int i = 0; i < pageCount(); ++i) {
            if (i > 0)
                writer.newPage();
            const qreal w = writer.width();
            // The height follows the page's aspect from the writer's width, since the page layout
            // has no margins.
            paintPage(p, i, QRectF(0, 0, w, w * layout.pageSize.height() / layout.pageSize.width()));
        }
        p.end();
    }
    if (!file.commit(why)) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}

bool CardDocument::print(QPrinter& printer) const
{
    printer.setFullPage(true);
    printer.setDocName(title);
    printer.setPageSize(QPageSize(layout.pageSize, QPageSize::Point));
    int from = 1, to = pageCount();
    // Printer pages are counted from 1, and a toPage of zero keeps the last page. For example, a
    // range from 2 to 0 of 5 pages prints pages 2 to 5.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qMax(1, printer.fromPage());
        to = qMin(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    QPainter p;
    if (!p.begin(&printer))
        return false;
    // True size: the printer's own resolution, not a fit to the paper.
    const qreal s = printer.resolution() / 72.0;
    for (int i = from; i <= to; ++i) {
        if (i > from)
            printer.newPage();
        // paintPage counts pages from 0, while the printer range counts from 1.
        paintPage(p, i - 1, QRectF(0, 0, layout.pageSize.width() * s, layout.pageSize.height() * s));
    }
    return p.end();
}

QImage CardDocument::decodeImage(const QByteArray& bytes, const QSize& size)
{
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty() || size.isEmpty())
        return QImage();
    // A picture never needs more pixels than the device gives its frame.
    const QSize want = full.scaled(size.boundedTo(full), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (want != full)
        reader.setScaledSize(want);
    // read returns a null image when decoding fails, and the caller then falls back to its
    // placeholder handling.
    return reader.read();
}

QStringList CardDocument::cardTexts(const CardTemplate& layout, const CardRow& row)
{
    QStringList out;
    for (const CardElement& e : layout.items)
        if (e.type == CardElement::Type::Text && !textOf(e, row).isEmpty())
            out << textOf(e, row);
    return out;
}

QStringList CardDocument::texts(int page) const
{
    QStringList out;
    const int per = layout.perPage();
    for (int slot = 0; slot < per; ++slot) {
        const qsizetype i = qsizetype(page) * per + slot;
        // The same per-page slice as paintPage, so the texts match what that page draws.
        if (i >= rows.size())
            break;
        out << cardTexts(layout, rows[i]);
    }
    return out;
}

} // namespace marcora::reports
