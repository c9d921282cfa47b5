#include "reportdocument.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace marcora::reports {

namespace {

const char* const kFormat = "marcora-prepared-report";

QString kindCode(ReportItem::Kind k)
{
    switch (k) {
    case ReportItem::Kind::Line:
        return QStringLiteral("l");
    case ReportItem::Kind::Frame:
        return QStringLiteral("f");
    case ReportItem::Kind::Text:
        break;
    }
    return QStringLiteral("t");
}

} // namespace

bool ReportDocument::save(const QString& fileName, QString* error) const
{
    QJsonArray jpages;
    for (const ReportPage& p : pages) {
        QJsonArray items;
        for (const ReportItem& it : p.items) {
            QJsonObject o{{"k", kindCode(it.kind)},
                          {"x", it.rect.x()},
                          {"y", it.rect.y()},
                          {"w", it.rect.width()},
                          {"h", it.rect.height()}};
            if (it.kind == ReportItem::Kind::Text) {
                o.insert("s", it.text);
                o.insert("a", it.align);
                o.insert("z", it.size);
                if (it.bold)
                    o.insert("b", 1);
                if (it.mono)
                    o.insert("m", 1);
            }
            items.append(o);
        }
        jpages.append(items);
    }
    const QJsonObject root{{"format", QString::fromLatin1(kFormat)},
                           {"version", 1},
                           {"title", title},
                           {"width", pageSize.width()},
                           {"height", pageSize.height()},
                           {"pages", jpages}};
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    f.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool ReportDocument::load(const QString& fileName, ReportDocument& out, QString* error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    const QJsonObject root = doc.object();
    if (pe.error != QJsonParseError::NoError || root.value("format").toString() != QLatin1String(kFormat)) {
        if (error)
            *error = QStringLiteral("El archivo no es un reporte de Marcora.");
        return false;
    }
    ReportDocument d;
    d.title = root.value("title").toString();
    d.pageSize = QSizeF(root.value("width").toDouble(612), root.value("height").toDouble(792));
    if (d.pageSize.width() <= 0 || d.pageSize.height() <= 0) {
        if (error)
            *error = QStringLiteral("El archivo no es un reporte de Marcora.");
        return false;
    }
    for (const QJsonValue& pv : root.value("pages").toArray()) {
        ReportPage page;
        for (const QJsonValue& iv : pv.toArray()) {
            const QJsonObject o = iv.toObject();
            ReportItem it;
            const QString k = o.value("k").toString();
            it.kind = k == QLatin1String("l")   ? ReportItem::Kind::Line
                      : k == QLatin1String("f") ? ReportItem::Kind::Frame
                                                : ReportItem::Kind::Text;
            it.rect = QRectF(o.value("x").toDouble(), o.value("y").toDouble(), o.value("w").toDouble(),
                             o.value("h").toDouble());
            it.text = o.value("s").toString();
            it.align = o.value("a").toInt();
            it.size = o.value("z").toDouble(8);
            it.bold = o.value("b").toInt() == 1;
            it.mono = o.value("m").toInt() == 1;
            page.items.append(it);
        }
        d.pages.append(page);
    }
    out = d;
    return true;
}

QStringList ReportDocument::texts(int page) const
{
    QStringList out;
    if (page < 0 || page >= pages.size())
        return out;
    for (const ReportItem& it : pages[page].items)
        if (it.kind == ReportItem::Kind::Text && !it.text.isEmpty())
            out << it.text;
    return out;
}

QStringList ReportDocument::allTexts() const
{
    QStringList out;
    for (int i = 0; i < pages.size(); ++i)
        out << texts(i);
    return out;
}

} // namespace marcora::reports
