#pragma once

#include "cardtemplate.h"

#include <QImage>
#include <QMap>
#include <QString>

class QPainter;
class QPrinter;

namespace marcora::reports {

// One employee's card data: the values by field name, and the stored photograph (null when
// there is none): its file bytes, decoded each time at the size it is drawn, or an image at hand.
struct CardRow
{
    QMap<QString, QString> values;
    QByteArray photoData;
    QImage photo;

    QString value(const QString& field) const { return values.value(field); }
};

// The identification cards or barcode labels of a set of employees laid out by a card template:
// shown by the viewer, printed, and written as PDF. Bars are filled rectangles, photographs and
// images keep their aspect inside their frames.
class CardDocument
{
public:
    QString title;
    CardTemplate layout;
    QList<CardRow> rows;

    int pageCount() const;
    QSizeF pageSize() const { return layout.pageSize; }

    // Paints page `page` (0-based) scaled into `target` (device units).
    void paintPage(QPainter& painter, int page, const QRectF& target) const;
    // The page at `pxPerPoint` device pixels per point.
    QImage renderPage(int page, qreal pxPerPoint) const;
    bool writePdf(const QString& fileName, QString* error = nullptr) const;
    bool print(QPrinter& printer) const;

    // Paints one card with its top-left corner at the painter's origin, in points.
    static void paintCard(QPainter& painter, const CardTemplate& layout, const CardRow& row,
                          bool placeholders = false);
    // A picture file's bytes decoded no larger than `size` (device pixels), keeping its aspect; a
    // null image when the bytes are not a picture or would take more memory than a card needs.
    static QImage decodeImage(const QByteArray& bytes, const QSize& size);
    // The texts a card shows, in drawing order (tests and searches).
    static QStringList cardTexts(const CardTemplate& layout, const CardRow& row);
    QStringList texts(int page) const;
};

} // namespace marcora::reports
