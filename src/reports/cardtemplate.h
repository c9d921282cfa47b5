#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace marcora::reports {

// One thing drawn on every card. Coordinates are points (1/72 inch) from the card's top-left.
struct CardElement
{
    enum class Type { Text, Barcode, Photo, Image, Line, Frame };

    Type type = Type::Text;
    QRectF rect;    // Line: from topLeft to bottomRight
    QString field;  // data field shown (text, barcode); empty for fixed text
    QString text;   // fixed text
    QString prefix; // written before a field's value
    qreal size = 8; // font size in points
    bool bold = false;
    int align = 1;       // Qt::AlignLeft, AlignHCenter or AlignRight
    bool shrink = false; // a long value shrinks to fit; otherwise it is cut at the box
    qreal pen = 0.6;     // line and frame width in points
    QByteArray image;    // Image: the picture file's bytes (PNG, JPEG ...)

    bool operator==(const CardElement& o) const = default;
};

// The layout of the identification cards or of the barcode label sheet: the page, the size and
// arrangement of the cards on it, and the elements of each card. Stored as UTF-8 JSON in the
// template files of the database folder ("R1000.rtm" and "R1001.rtm"):
//   {"format": "marcora-card-template", "version": 1,
//    "page": {"width", "height", "marginX", "marginY"},
//    "card": {"width", "height", "columns", "rows", "gapX", "gapY", "frame"},
//    "items": [{"type": "text"|"barcode"|"photo"|"image"|"line"|"frame", "x", "y", "w", "h",
//               "field", "text", "prefix", "size", "bold", "align": "left"|"center"|"right",
//               "fit": "clip"|"shrink", "pen", "image": base64}, ...]}
struct CardTemplate
{
    QSizeF pageSize = QSizeF(612, 792); // Letter
    qreal marginX = 36;
    qreal marginY = 36;
    QSizeF cardSize = QSizeF(243, 153); // ID-1, 85.6 x 54 mm
    int columns = 2;
    int rows = 4;
    qreal gapX = 12;
    qreal gapY = 12;
    bool frame = true;
    QList<CardElement> items;

    bool operator==(const CardTemplate& o) const = default;

    int perPage() const { return qMax(1, columns) * qMax(1, rows); }
    // The top-left corner of the card in `slot` (0-based, left to right, then down).
    QPointF cardOrigin(int slot) const;

    // False with the reason when the text is not a card template.
    static bool fromJson(const QByteArray& json, CardTemplate& out, QString* error = nullptr);
    QByteArray toJson() const;
    // Reads a template file; false with a Spanish message naming the file.
    static bool load(const QString& path, CardTemplate& out, QString* error = nullptr);
    // Writes through a temporary file in the same folder, renamed over the target at the end.
    bool save(const QString& path, QString* error = nullptr) const;

    // The data fields the elements name that are not in `known`.
    QStringList unknownFields(const QStringList& known) const;

    // The layouts a new installation starts with: the full identification card (name, company,
    // department, photograph, barcode) and the sheet of barcode labels.
    static CardTemplate defaultCard();
    static CardTemplate defaultLabels();
    // Writes the default templates into `folder` where no template file exists yet; the files
    // written are added to `written`. False with the message when one could not be written.
    static bool installDefaults(const QString& folder, QStringList* written, QString* error);

    static QString typeName(CardElement::Type type);
};

} // namespace marcora::reports
