#include "cardsheet.h"

#include "barcode.h"

#include "core/timehelpers.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/dialect.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace marcora::reports {

CardSheet::CardSheet(const core::SessionState& session, core::Prompter& prompter)
    : m_session(session), m_prompter(prompter)
{
}

QString CardSheet::templatePath(const QString& folder, bool completeCard)
{
    return QDir(folder).filePath((completeCard ? QStringLiteral("R1000") : QStringLiteral("R1001")) +
                                 QStringLiteral(".rtm"));
}

QString CardSheet::title(bool completeCard)
{
    return completeCard ? QStringLiteral("Marcora : Identificaciones con código de barras")
                        : QStringLiteral("Marcora : Etiquetas con código de barras");
}

bool CardSheet::load(const ReportSelection& sel, bool checkDigit, int version, QList<Row>& out)
{
    out.clear();
    const storage::Dialect d = storage::Database::dialect();
    QString sql = QStringLiteral("SELECT Emplea.ID, Emplea.ID2, Emplea.Name, Emplea.Pat, Emplea.Mat, Emplea.%1, "
                                 "Emplea.Add01, Emplea.Add02, Emplea.Add03, Emplea.Add04, Emplea.Add05, "
                                 "Horario.Name, Empresa.Name, Empresa.FullName, Empresa.%2, Dep.Name FROM Emplea "
                                 "LEFT OUTER JOIN Dep ON (Emplea.DepID = Dep.ID) "
                                 "INNER JOIN Empresa ON (Emplea.Emp = Empresa.ID) "
                                 "INNER JOIN Horario ON (Emplea.Normal = Horario.ID) WHERE Emplea.Emp = ?")
                      .arg(d.id(QStringLiteral("Full")), d.id(QStringLiteral("Desc")));
    QVariantList values{sel.division};
    if (sel.department == QLatin1String("-1")) {
        sql += QStringLiteral(" AND Emplea.DepID IS NULL");
    } else if (!sel.department.isEmpty()) {
        sql += QStringLiteral(" AND Emplea.DepID = ?");
        values << sel.department.toInt();
    }
    if (sel.hasCards()) {
        sql += QStringLiteral(" AND Emplea.ID BETWEEN ? AND ?");
        values << sel.firstCard << sel.lastCard;
    }
    sql += QStringLiteral(" ORDER BY Emplea.ID");
    QSqlQuery q;
    if (!storage::DbAccess::OpenQuery(m_prompter, q, sql, values))
        return false;
    const core::Settings& st = m_session.settings;
    while (q.next()) {
        auto v = [&q](int i) { return q.value(i).toString().trimmed(); };
        Row r;
        r.insert(QStringLiteral("Numero de Tarjeta"), v(0));
        r.insert(QStringLiteral("Numero de Nomina"), v(1));
        r.insert(QStringLiteral("Nombre"), v(2));
        r.insert(QStringLiteral("Apellido Paterno"), v(3));
        r.insert(QStringLiteral("Apellido Materno"), v(4));
        r.insert(QStringLiteral("Nombre Completo"), v(5));
        for (int i = 0; i < 5; ++i) {
            const QString label = m_session.config.EmpFldName[size_t(i)].trimmed();
            if (!label.isEmpty())
                r.insert(label, v(6 + i));
        }
        r.insert(QStringLiteral("Nombre de Horario"), v(11));
        r.insert(QStringLiteral("Empresa Corto"), v(12));
        r.insert(QStringLiteral("Empresa Nombre"), v(13));
        r.insert(QStringLiteral("Empresa Descripcion"), v(14));
        r.insert(QStringLiteral("Departamento"), v(15));
        r.insert(QStringLiteral("Numero Tarjeta con Formato"), core::FormatCardNumber(v(0), st));
        r.insert(QStringLiteral("Numero Nomina con Formato"), core::FormatPayrollNumber(v(1), st));
        r.insert(QStringLiteral("Numero Codigo de Barras"),
                 q.value(0).isNull() ? QStringLiteral("00") : core::BuildBarcodeNumber(v(0), checkDigit, version, st));
        out.append(r);
    }
    return true;
}

namespace {

// The engine draws lines 0.6 point wide: a bar is filled with vertical lines 0.6 point apart, so
// module widths are kept to whole multiples of that.
constexpr qreal kStroke = 0.6;

void addBarcode(ReportPage& page, const QRectF& box, const QString& digits)
{
    int modules = 0;
    const QList<QPair<int, int>> bars = Barcode::interleaved2of5(digits, &modules);
    if (modules == 0)
        return;
    const int strokes = qMax(1, int(box.width() / (modules * kStroke)));
    const qreal module = strokes * kStroke;
    const qreal left = box.left() + (box.width() - modules * module) / 2;
    const qreal top = box.top() + kStroke / 2, bottom = box.bottom() - kStroke / 2;
    for (const auto& bar : bars) {
        for (int s = 0; s < bar.second * strokes; ++s) {
            const qreal x = left + bar.first * module + (s + 0.5) * kStroke;
            ReportItem it;
            it.kind = ReportItem::Kind::Line;
            it.rect = QRectF(QPointF(x, top), QPointF(x, bottom));
            page.items.append(it);
        }
    }
}

int alignOf(const QString& a)
{
    if (a == QLatin1String("right"))
        return Qt::AlignRight | Qt::AlignVCenter;
    if (a == QLatin1String("center"))
        return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace

ReportDocument CardSheet::build(const QByteArray& templateJson, const QList<Row>& rows, const QString& title,
                                QString* error)
{
    ReportDocument doc;
    doc.title = title;
    QJsonParseError pe{};
    const QJsonObject t = QJsonDocument::fromJson(templateJson, &pe).object();
    if (pe.error != QJsonParseError::NoError && error && !templateJson.isEmpty())
        *error = pe.errorString();
    const QJsonObject page = t.value(QStringLiteral("page")).toObject();
    doc.pageSize = QSizeF(page.value(QStringLiteral("width")).toDouble(612),
                          page.value(QStringLiteral("height")).toDouble(792));
    const qreal mx = page.value(QStringLiteral("marginX")).toDouble(36);
    const qreal my = page.value(QStringLiteral("marginY")).toDouble(36);
    const QJsonObject card = t.value(QStringLiteral("card")).toObject();
    const qreal cw = card.value(QStringLiteral("width")).toDouble(243);
    const qreal ch = card.value(QStringLiteral("height")).toDouble(153);
    const int cols = qMax(1, card.value(QStringLiteral("columns")).toInt(2));
    const int lines = qMax(1, card.value(QStringLiteral("rows")).toInt(4));
    const qreal gx = card.value(QStringLiteral("gapX")).toDouble(12);
    const qreal gy = card.value(QStringLiteral("gapY")).toDouble(12);
    const bool frame = card.value(QStringLiteral("frame")).toBool(true);
    const QJsonArray items = t.value(QStringLiteral("items")).toArray();

    const int perPage = cols * lines;
    for (int i = 0; i < rows.size(); ++i) {
        if (i % perPage == 0)
            doc.pages.append(ReportPage());
        ReportPage& p = doc.pages.last();
        const int slot = i % perPage;
        const QPointF origin(mx + (slot % cols) * (cw + gx), my + (slot / cols) * (ch + gy));
        if (frame) {
            ReportItem f;
            f.kind = ReportItem::Kind::Frame;
            f.rect = QRectF(origin, QSizeF(cw, ch));
            p.items.append(f);
        }
        const Row& row = rows[i];
        for (const QJsonValue& v : items) {
            const QJsonObject o = v.toObject();
            const QRectF r(origin + QPointF(o.value(QStringLiteral("x")).toDouble(), o.value(QStringLiteral("y")).toDouble()),
                           QSizeF(o.value(QStringLiteral("w")).toDouble(), o.value(QStringLiteral("h")).toDouble()));
            const QString type = o.value(QStringLiteral("type")).toString();
            const QString field = o.value(QStringLiteral("field")).toString();
            const QString value = field.isEmpty() ? o.value(QStringLiteral("text")).toString() : row.value(field);
            if (type == QLatin1String("barcode")) {
                addBarcode(p, r, value);
            } else if (type == QLatin1String("line") || type == QLatin1String("frame")) {
                ReportItem it;
                it.kind = type == QLatin1String("line") ? ReportItem::Kind::Line : ReportItem::Kind::Frame;
                it.rect = r;
                p.items.append(it);
            } else {
                ReportItem it;
                it.kind = ReportItem::Kind::Text;
                it.rect = r;
                it.text = o.value(QStringLiteral("prefix")).toString() + value;
                it.size = o.value(QStringLiteral("size")).toDouble(8);
                it.bold = o.value(QStringLiteral("bold")).toBool(false);
                it.align = alignOf(o.value(QStringLiteral("align")).toString());
                p.items.append(it);
            }
        }
    }
    if (doc.pages.isEmpty())
        doc.pages.append(ReportPage());
    return doc;
}

} // namespace marcora::reports
