/*
 * Gives a generated report one interface whether its pages are held in memory or in a PageStore
 * spool, and saves and loads prepared-report files. Page, count, table and record calls forward to
 * the store when there is one and otherwise use the pages list. A document without a store counts
 * as complete and has no table rows. Loading tells the JSON format from the store format by the
 * file's first bytes.
 */
#include "reportdocument.h"

#include "pagestore.h"

#include "core/userfiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

namespace marcora::reports {

namespace {

// The value the root's "format" member must hold for a JSON file to load.
const char* const kFormat = "marcora-prepared-report";

} // namespace

namespace {

// The first prepared-report format: one JSON document.
bool loadJson(const QByteArray& bytes, ReportDocument& out, QString* error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
    const QJsonObject root = doc.object();
    if (pe.error != QJsonParseError::NoError || root.value("format").toString() != QLatin1String(kFormat)) {
        if (error)
            *error = QStringLiteral("El archivo no es un reporte de Marcora.");
        return false;
    }
    ReportDocument d;
    d.title = root.value("title").toString();
    // A missing width or height defaults to Letter portrait (612 by 792 points); a zero or
    // negative size is refused.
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
            // "l" and "f" give a line and a frame, and anything else reads as text, so this format
            // never yields page-number items.
            it.kind = k == QLatin1String("l")   ? ReportItem::Kind::Line
                      : k == QLatin1String("f") ? ReportItem::Kind::Frame
                                                : ReportItem::Kind::Text;
            it.rect = QRectF(o.value("x").toDouble(), o.value("y").toDouble(), o.value("w").toDouble(),
                             o.value("h").toDouble());
            it.text = o.value("s").toString();
            it.align = o.value("a").toInt();
            // A missing size reads as 8; bold and mono hold only for the value 1.
            it.size = o.value("z").toDouble(8);
            it.bold = o.value("b").toInt() == 1;
            it.mono = o.value("m").toInt() == 1;
            page.items.append(it);
        }
        d.pages.append(page);
    }
    // Built in a local and copied out at the end, so on failure `out` keeps what it had.
    out = d;
    return true;
}

} // namespace

int ReportDocument::pageCount() const
{
    return store ? store->pageCount() : int(pages.size());
}

bool ReportDocument::complete() const
{
    return !store || store->complete();
}

ReportPage ReportDocument::page(int index) const
{
    ReportPage p;
    readPage(index, p);
    return p;
}

bool ReportDocument::readPage(int index, ReportPage& out) const
{
    if (store)
        return store->readPage(index, out);
    if (index < 0 || index >= pages.size())
        return false;
    out = pages[index];
    return true;
}

int ReportDocument::damagedPage() const
{
    return store ? store->damagedPage() : -1;
}

QString ReportDocument::damagedPageText() const
{
    return PageStore::damagedPageText(damagedPage());
}

QList<TableColumn> ReportDocument::columns() const
{
    return store ? store->columns() : QList<TableColumn>();
}

qint64 ReportDocument::recordCount() const
{
    return store ? store->recordCount() : 0;
}

bool ReportDocument::forEachRecord(const std::function<bool(const QStringList&)>& row) const
{
    return !store || store->forEachRecord(row);
}

bool ReportDocument::save(const QString& fileName, QString* error, const Progress& progress) const
{
    // The sequence is create, write, commit. A write failure discards the partial output, and
    // `error` is filled only when a pointer was passed.
    core::OutputFile f(fileName);
    QString why;
    if (!f.create(why)) {
        if (error)
            *error = why;
        return false;
    }
    if (!PageStore::write(*this, f, &why, progress)) {
        f.discard();
        if (error)
            *error = why;
        return false;
    }
    if (!f.commit(why)) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}

bool ReportDocument::load(const QString& fileName, ReportDocument& out, QString* error,
                          const Progress& progress)
{
    QString why;
    QFile f;
    // A regular file only, opened without blocking: a FIFO or a device would hang the window.
    const int fd = core::openUserFile(fileName, why);
    // When QFile does not take the descriptor it is closed here. Without a message from
    // openUserFile, the error names the file.
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = why.isEmpty() ? QStringLiteral("No es posible leer el archivo ") + fileName : why;
        return false;
    }
    // peek does not consume. A first non-blank byte '{' sends the file down the JSON path, which
    // rereads it whole under the prepared-report JSON size limit.
    const QByteArray start = f.peek(16);
    if (start.trimmed().startsWith('{')) {
        f.close();
        QByteArray bytes;
        if (!core::readUserFile(fileName, core::InputLimits::PreparedReportJson, bytes, why)) {
            if (error)
                *error = why;
            return false;
        }
        return loadJson(bytes, out, error);
    }
    // The probe handle is closed before PageStore opens the file by name, and `out` is assigned
    // only once the store exists.
    f.close();
    ReportDocument d;
    d.store = PageStore::open(fileName, d, error, progress);
    if (!d.store)
        return false;
    out = d;
    return true;
}

QString ReportDocument::pageNumberText(const ReportItem& it, int index) const
{
    // Until the report is complete the count is not known yet.
    if (!complete())
        return it.text.section(QLatin1Char(' '), 0, 1).arg(index + 1);
    return it.text.arg(index + 1).arg(pageCount());
}

QStringList ReportDocument::texts(int page) const
{
    QStringList out;
    if (page < 0 || page >= pageCount())
        return out;
    // Only page-number items and non-empty texts are collected. Lines and frames add nothing, and
    // an index outside the pages gives an empty list.
    for (const ReportItem& it : this->page(page).items) {
        if (it.kind == ReportItem::Kind::PageNumber)
            out << pageNumberText(it, page);
        else if (it.kind == ReportItem::Kind::Text && !it.text.isEmpty())
            out << it.text;
    }
    return out;
}

QStringList ReportDocument::allTexts() const
{
    QStringList out;
    for (int i = 0; i < pageCount(); ++i)
        out << texts(i);
    return out;
}

} // namespace marcora::reports
