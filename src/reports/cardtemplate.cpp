/*
 * Converts card templates to and from JSON and supplies two built-in layouts. fromJson checks the
 * format tag, the sizes and each element against fixed limits, builds a new template, and assigns
 * it to `out` only after every element passes, so a failure leaves `out` unchanged. toJson writes
 * back the keys fromJson reads, but only those that matter for each element type. load and save
 * wrap both with the user file helpers. installDefaults writes the built-in card and label
 * templates into a folder that does not yet hold them.
 */
#include "cardtemplate.h"

#include "core/userfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace marcora::reports {

namespace {

// Indexed by the integer value of CardElement::Type, both in typeName and in fromJson, so this
// order has to match the enum's.
const char* const kTypes[] = {"text", "barcode", "photo", "image", "line", "frame"};

// Far beyond any card a person designs; a file past them is damage or an attack on the memory.
constexpr qsizetype kMaxItems = 2000;
// Checked against the base64 text before decoding, so a larger picture is rejected without ever
// being decoded.
constexpr qsizetype kMaxImageText = 8 * 1024 * 1024; // base64 of one picture
constexpr qsizetype kMaxText = 4096;
constexpr double kMaxPage = 14400; // points: 200 inches, the largest page a PDF holds

bool measure(double v)
{
    // isfinite rules out NaN and infinity before the range check.
    return std::isfinite(v) && v >= -kMaxPage && v <= kMaxPage;
}

QString alignName(int a)
{
    // Centre is tested first, so a value with both centre and right bits set is written as
    // "center".
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

int alignOf(const QString& a)
{
    if (a == QLatin1String("right"))
        return Qt::AlignRight;
    if (a == QLatin1String("center"))
        return Qt::AlignHCenter;
    // A missing or unknown alignment name falls back to left.
    return Qt::AlignLeft;
}

CardElement text(const QString& field, const QRectF& r, qreal size, bool bold = false,
                 int align = Qt::AlignLeft, const QString& prefix = QString())
{
    CardElement e;
    e.type = CardElement::Type::Text;
    e.field = field;
    e.rect = r;
    e.size = size;
    e.bold = bold;
    e.align = align;
    e.prefix = prefix;
    // Text built into the default layouts shrinks to fit, while text read from JSON shrinks only
    // when it says "shrink".
    e.shrink = true;
    return e;
}

CardElement shape(CardElement::Type type, const QRectF& r, const QString& field = QString())
{
    CardElement e;
    e.type = type;
    e.rect = r;
    e.field = field;
    return e;
}

} // namespace

QString CardTemplate::typeName(CardElement::Type type)
{
    return QLatin1String(kTypes[int(type)]);
}

QPointF CardTemplate::cardOrigin(int slot) const
{
    // Columns are kept at least 1 so the division cannot be by zero. For example, with 3 columns,
    // slot 4 is in column 1, row 1: x = marginX + cardWidth + gapX.
    const int cols = qMax(1, columns);
    return QPointF(marginX + (slot % cols) * (cardSize.width() + gapX),
                   marginY + (slot / cols) * (cardSize.height() + gapY));
}

bool CardTemplate::fromJson(const QByteArray& json, CardTemplate& out, QString* error)
{
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    // Input that is not valid JSON reports the parser's message; a valid value that is not an
    // object gets a fixed message.
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = pe.error != QJsonParseError::NoError ? pe.errorString()
                                                          : QStringLiteral("no es una plantilla");
        return false;
    }
    const QJsonObject t = doc.object();
    const QJsonValue format = t.value(QStringLiteral("format"));
    // A missing format tag is accepted; a present one must match exactly.
    if (!format.isUndefined() && format.toString() != QLatin1String("marcora-card-template")) {
        if (error)
            *error = QStringLiteral("no es una plantilla");
        return false;
    }
    const QJsonValue itemsValue = t.value(QStringLiteral("items"));
    // A missing item list gives an empty template; a list given as anything other than an array is
    // rejected.
    if (!itemsValue.isUndefined() && !itemsValue.isArray()) {
        if (error)
            *error = QStringLiteral("la lista de elementos no es válida");
        return false;
    }
    const QJsonArray items = itemsValue.toArray();
    if (items.size() > kMaxItems) {
        if (error)
            *error = QStringLiteral("tiene más de %1 elementos").arg(kMaxItems);
        return false;
    }
    CardTemplate c;
    const QJsonObject page = t.value(QStringLiteral("page")).toObject();
    // Missing or non-numeric keys keep the values of a default-constructed template.
    c.pageSize = QSizeF(page.value(QStringLiteral("width")).toDouble(c.pageSize.width()),
                        page.value(QStringLiteral("height")).toDouble(c.pageSize.height()));
    c.marginX = page.value(QStringLiteral("marginX")).toDouble(c.marginX);
    c.marginY = page.value(QStringLiteral("marginY")).toDouble(c.marginY);
    const QJsonObject card = t.value(QStringLiteral("card")).toObject();
    c.cardSize = QSizeF(card.value(QStringLiteral("width")).toDouble(c.cardSize.width()),
                        card.value(QStringLiteral("height")).toDouble(c.cardSize.height()));
    // Columns are clamped to 1–50 and rows to 1–100 instead of being rejected.
    c.columns = qBound(1, card.value(QStringLiteral("columns")).toInt(c.columns), 50);
    c.rows = qBound(1, card.value(QStringLiteral("rows")).toInt(c.rows), 100);
    c.gapX = card.value(QStringLiteral("gapX")).toDouble(c.gapX);
    c.gapY = card.value(QStringLiteral("gapY")).toDouble(c.gapY);
    c.frame = card.value(QStringLiteral("frame")).toBool(c.frame);
    // The tests are written as !(x > 0) so that NaN sizes fail as well.
    if (!(c.pageSize.width() > 0) || !(c.pageSize.height() > 0) || !(c.cardSize.width() > 0) ||
        !(c.cardSize.height() > 0) || !measure(c.pageSize.width()) || !measure(c.pageSize.height()) ||
        !measure(c.cardSize.width()) || !measure(c.cardSize.height()) || !measure(c.marginX) ||
        !measure(c.marginY) || !measure(c.gapX) || !measure(c.gapY)) {
        if (error)
            *error = QStringLiteral("medidas de página o de credencial no válidas");
        return false;
    }
    for (const QJsonValue& v : items) {
        const QJsonObject o = v.toObject();
        CardElement e;
        // An element with no type is read as text.
        const QString type = o.value(QStringLiteral("type")).toString(QStringLiteral("text"));
        bool known = false;
        for (int i = 0; i < 6; ++i)
            if (type == QLatin1String(kTypes[i])) {
                e.type = CardElement::Type(i);
                known = true;
            }
        if (!known) {
            if (error)
                *error = QStringLiteral("elemento de tipo desconocido: ") + type;
            return false;
        }
        // Missing coordinates read as 0.
        e.rect = QRectF(o.value(QStringLiteral("x")).toDouble(), o.value(QStringLiteral("y")).toDouble(),
                        o.value(QStringLiteral("w")).toDouble(), o.value(QStringLiteral("h")).toDouble());
        e.field = o.value(QStringLiteral("field")).toString();
        e.text = o.value(QStringLiteral("text")).toString();
        e.prefix = o.value(QStringLiteral("prefix")).toString();
        // Size is clamped to 1–200 points with a default of 8, and pen width further down is
        // clamped to 0.1–20 with a default of 0.6.
        e.size = qBound(1.0, o.value(QStringLiteral("size")).toDouble(8), 200.0);
        e.bold = o.value(QStringLiteral("bold")).toBool(false);
        e.align = alignOf(o.value(QStringLiteral("align")).toString());
        e.shrink = o.value(QStringLiteral("fit")).toString() == QLatin1String("shrink");
        e.pen = qBound(0.1, o.value(QStringLiteral("pen")).toDouble(0.6), 20.0);
        const QString image = o.value(QStringLiteral("image")).toString();
        // Every limit is checked before the picture is decoded.
        if (!measure(e.rect.x()) || !measure(e.rect.y()) || !measure(e.rect.width()) ||
            !measure(e.rect.height()) || e.field.size() > kMaxText || e.text.size() > kMaxText ||
            e.prefix.size() > kMaxText || image.size() > kMaxImageText) {
            if (error)
                *error = QStringLiteral("el elemento %1 tiene medidas o textos fuera de límite")
                             .arg(c.items.size() + 1);
            return false;
        }
        e.image = QByteArray::fromBase64(image.toLatin1());
        c.items.append(e);
    }
    out = c;
    return true;
}

QByteArray CardTemplate::toJson() const
{
    QJsonObject page{{QStringLiteral("width"), pageSize.width()},
                     {QStringLiteral("height"), pageSize.height()},
                     {QStringLiteral("marginX"), marginX},
                     {QStringLiteral("marginY"), marginY}};
    QJsonObject card{{QStringLiteral("width"), cardSize.width()},
                     {QStringLiteral("height"), cardSize.height()},
                     {QStringLiteral("columns"), columns},
                     {QStringLiteral("rows"), rows},
                     {QStringLiteral("gapX"), gapX},
                     {QStringLiteral("gapY"), gapY},
                     {QStringLiteral("frame"), frame}};
    QJsonArray list;
    for (const CardElement& e : items) {
        QJsonObject o{{QStringLiteral("type"), typeName(e.type)},
                      {QStringLiteral("x"), e.rect.x()},
                      {QStringLiteral("y"), e.rect.y()},
                      {QStringLiteral("w"), e.rect.width()},
                      {QStringLiteral("h"), e.rect.height()}};
        // The field is written for every type that has one, including photos.
        if (!e.field.isEmpty())
            o.insert(QStringLiteral("field"), e.field);
        // Only the keys each type uses are written. A barcode or photo written here comes back
        // from fromJson with default size, alignment and pen.
        switch (e.type) {
        case CardElement::Type::Text:
            if (!e.text.isEmpty())
                o.insert(QStringLiteral("text"), e.text);
            if (!e.prefix.isEmpty())
                o.insert(QStringLiteral("prefix"), e.prefix);
            o.insert(QStringLiteral("size"), e.size);
            if (e.bold)
                o.insert(QStringLiteral("bold"), true);
            o.insert(QStringLiteral("align"), alignName(e.align));
            o.insert(QStringLiteral("fit"), e.shrink ? QStringLiteral("shrink") : QStringLiteral("clip"));
            break;
        case CardElement::Type::Line:
        case CardElement::Type::Frame:
            o.insert(QStringLiteral("pen"), e.pen);
            break;
        case CardElement::Type::Image:
            o.insert(QStringLiteral("image"), QString::fromLatin1(e.image.toBase64()));
            break;
        default:
            break;
        }
        list.append(o);
    }
    QJsonObject t{{QStringLiteral("format"), QStringLiteral("marcora-card-template")},
                  {QStringLiteral("version"), 1},
                  {QStringLiteral("page"), page},
                  {QStringLiteral("card"), card},
                  {QStringLiteral("items"), list}};
    return QJsonDocument(t).toJson(QJsonDocument::Indented);
}

bool CardTemplate::load(const QString& path, CardTemplate& out, QString* error)
{
    QByteArray bytes;
    QString why;
    if (!core::readUserFile(path, core::InputLimits::CardTemplate, bytes, why)) {
        if (error)
            *error = why;
        return false;
    }
    if (!fromJson(bytes, out, &why)) {
        if (error)
            *error = QStringLiteral("El archivo ") + path + QStringLiteral(" no es una plantilla válida: ") +
                     why + QStringLiteral(".");
        return false;
    }
    return true;
}

bool CardTemplate::save(const QString& path, QString* error) const
{
    core::OutputFile f(path);
    const QByteArray bytes = toJson();
    QString why;
    // Short-circuits on the first failed step, including a short write. When that step left `why`
    // empty, the file's own error string is reported instead.
    if (!f.create(why) || f.write(bytes) != bytes.size() || !f.commit(why)) {
        if (error)
            *error = why.isEmpty() ? f.errorString() : why;
        return false;
    }
    return true;
}

QStringList CardTemplate::unknownFields(const QStringList& known) const
{
    QStringList out;
    for (const CardElement& e : items)
        if ((e.type == CardElement::Type::Text || e.type == CardElement::Type::Barcode) &&
            !e.field.isEmpty() && !known.contains(e.field) && !out.contains(e.field))
            out << e.field;
    return out;
}

CardTemplate CardTemplate::defaultCard()
{
    // Page and card sizes stay at the type's defaults; coordinates are points from the card's
    // top-left corner.
    CardTemplate t;
    t.marginX = 54;
    t.marginY = 40;
    t.gapX = 18;
    t.gapY = 20;
    t.items = {
        text(QStringLiteral("Empresa Nombre"), QRectF(8, 6, 227, 14), 9, true, Qt::AlignHCenter),
        shape(CardElement::Type::Line, QRectF(8, 22, 227, 0)),
        shape(CardElement::Type::Photo, QRectF(8, 28, 56, 70), QStringLiteral("Fotografía")),
        text(QStringLiteral("Nombre Completo"), QRectF(70, 28, 165, 14), 10, true),
        text(QStringLiteral("Departamento"), QRectF(70, 46, 165, 11), 7),
        text(QStringLiteral("Numero Tarjeta con Formato"), QRectF(70, 60, 165, 11), 7, false, Qt::AlignLeft,
             QStringLiteral("Tarjeta: ")),
        text(QStringLiteral("Numero Nomina con Formato"), QRectF(70, 74, 165, 11), 7, false, Qt::AlignLeft,
             QStringLiteral("Nómina: ")),
        shape(CardElement::Type::Barcode, QRectF(20, 102, 203, 34),
              QStringLiteral("Numero Codigo de Barras")),
        text(QStringLiteral("Numero Codigo de Barras"), QRectF(8, 138, 227, 10), 7, false, Qt::AlignHCenter),
    };
    return t;
}

CardTemplate CardTemplate::defaultLabels()
{
    CardTemplate t;
    // A 3 × 10 grid of 170 × 66 point labels without frames.
    t.cardSize = QSizeF(170, 66);
    t.columns = 3;
    t.rows = 10;
    t.gapX = 6;
    t.gapY = 6;
    t.frame = false;
    t.items = {
        shape(CardElement::Type::Barcode, QRectF(5, 4, 160, 36), QStringLiteral("Numero Codigo de Barras")),
        text(QStringLiteral("Numero Codigo de Barras"), QRectF(5, 41, 160, 10), 7, false, Qt::AlignHCenter),
        text(QStringLiteral("Nombre Completo"), QRectF(5, 52, 160, 10), 6, false, Qt::AlignHCenter),
    };
    return t;
}

bool CardTemplate::installDefaults(const QString& folder, QStringList* written, QString* error)
{
    const QDir dir(folder);
    const struct
    {
        const char* name;
        CardTemplate tpl;
    } files[] = {{"R1000.rtm", defaultCard()}, {"R1001.rtm", defaultLabels()}};
    for (const auto& f : files) {
        const QString path = dir.filePath(QLatin1String(f.name));
        // Existing files are left as they are, so templates the user has edited survive.
        if (QFileInfo::exists(path))
            continue;
        // Stops at the first file that cannot be saved. A file written before that stays on disk
        // and is already listed in `written`.
        if (!f.tpl.save(path, error))
            return false;
        // Shared like the database file beside it, private when there is none.
        const QString db = dir.filePath(QStringLiteral("marcora.sqlite"));
        // Takes the database file's permissions when it exists, and owner read and write
        // otherwise.
        QFile::setPermissions(path, QFileInfo::exists(db) ? QFileInfo(db).permissions()
                                                          : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (written)
            *written << path;
    }
    return true;
}

} // namespace marcora::reports
