#include "pagestore.h"

#include "core/userfiles.h"

#include <QDataStream>
#include <QDir>
#include <QTemporaryFile>
#include <QtEndian>

#include <unistd.h>
#include <zlib.h>

namespace marcora::reports {

namespace {

const QByteArray kMagic = QByteArrayLiteral("MARCORA-QRP\n");
constexpr quint32 kVersion = 2;
constexpr int kRecordsPerChunk = 512;
// A page or a block of rows is far below this; anything larger is damage.
constexpr quint32 kMaxChunk = 64u * 1024u * 1024u;
// What one chunk may inflate to, and the items one page may hold: a report page holds a few
// hundred items and a block of rows a few megabytes; a file past them is damage or an attack on
// the memory (a few kilobytes of zlib can claim gigabytes).
constexpr quint32 kMaxInflated = 64u * 1024u * 1024u;
constexpr qint32 kMaxItems = 200000;

// qUncompress with a ceiling: the size the chunk announces must be within the limit, and the
// data must inflate to exactly that size. An empty result for anything else.
QByteArray inflated(const QByteArray& compressed)
{
    if (compressed.size() < 4)
        return QByteArray();
    const quint32 expected = qFromBigEndian<quint32>(compressed.constData());
    if (expected == 0 || expected > kMaxInflated)
        return QByteArray();
    QByteArray out(qsizetype(expected), Qt::Uninitialized);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return QByteArray();
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData() + 4));
    zs.avail_in = uInt(compressed.size() - 4);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(expected);
    const int rc = inflate(&zs, Z_FINISH);
    const bool whole = rc == Z_STREAM_END && zs.total_out == expected;
    inflateEnd(&zs);
    return whole ? out : QByteArray();
}

QString notAReport()
{
    return QStringLiteral("El archivo no es un reporte de Marcora.");
}

QString damaged()
{
    return QStringLiteral("El archivo del reporte está dañado o incompleto.");
}

// One row of a block as written by `ds << QStringList`. Read by hand: the stream's own reader
// reserves whatever count the data claims before reading a single value.
bool readRow(QDataStream& ds, qsizetype rawSize, QStringList& row)
{
    quint32 n = 0;
    ds >> n;
    // Every value takes at least its 4-byte length.
    if (ds.status() != QDataStream::Ok || qint64(n) * 4 > rawSize)
        return false;
    row.clear();
    row.reserve(qsizetype(n));
    for (quint32 i = 0; i < n; ++i) {
        QString v;
        ds >> v;
        if (ds.status() != QDataStream::Ok)
            return false;
        row.append(v);
    }
    return true;
}

} // namespace

PageStore::~PageStore() = default;

QString PageStore::damagedPageText(int index)
{
    return QStringLiteral("La página %1 del reporte está dañada; el archivo del reporte no se puede usar.")
        .arg(index + 1);
}

std::shared_ptr<PageStore> PageStore::create(QString* error)
{
    auto tmp =
        std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("marcora-reporte-XXXXXX")));
    if (!tmp->open()) {
        if (error)
            *error =
                QStringLiteral("No es posible crear el archivo temporal del reporte: ") + tmp->errorString();
        return nullptr;
    }
    std::shared_ptr<PageStore> s(new PageStore);
    s->m_file = std::move(tmp);
    return s;
}

QByteArray PageStore::encodePage(const ReportPage& page)
{
    QByteArray raw;
    {
        QDataStream ds(&raw, QIODevice::WriteOnly);
        ds.setVersion(QDataStream::Qt_6_0);
        ds << qint32(page.items.size());
        for (const ReportItem& it : page.items) {
            const quint8 flags = (it.bold ? 1 : 0) | (it.mono ? 2 : 0);
            ds << quint8(it.kind) << it.rect.x() << it.rect.y() << it.rect.width() << it.rect.height();
            if (it.kind == ReportItem::Kind::Text || it.kind == ReportItem::Kind::PageNumber)
                ds << it.text << qint32(it.align) << double(it.size) << flags;
        }
    }
    return qCompress(raw, 1);
}

bool PageStore::decodePage(const QByteArray& compressed, ReportPage& out)
{
    const QByteArray raw = inflated(compressed);
    if (raw.isEmpty())
        return false;
    QDataStream ds(raw);
    ds.setVersion(QDataStream::Qt_6_0);
    qint32 n = 0;
    ds >> n;
    // Each item takes at least its kind and rectangle (33 bytes).
    if (n < 0 || n > kMaxItems || qint64(n) * 33 > raw.size())
        return false;
    ReportPage page;
    page.items.reserve(n);
    for (qint32 i = 0; i < n; ++i) {
        quint8 kind = 0;
        double x, y, w, h;
        ds >> kind >> x >> y >> w >> h;
        if (kind > quint8(ReportItem::Kind::PageNumber))
            return false;
        ReportItem it;
        it.kind = ReportItem::Kind(kind);
        it.rect = QRectF(x, y, w, h);
        if (it.kind == ReportItem::Kind::Text || it.kind == ReportItem::Kind::PageNumber) {
            qint32 align = 0;
            double size = 8;
            quint8 flags = 0;
            ds >> it.text >> align >> size >> flags;
            it.align = align;
            it.size = size;
            it.bold = flags & 1;
            it.mono = flags & 2;
        }
        if (ds.status() != QDataStream::Ok)
            return false;
        page.items.append(it);
    }
    out = std::move(page);
    return true;
}

bool PageStore::appendChunk(char type, const QByteArray& payload, QString* error)
{
    char head[5];
    head[0] = type;
    qToBigEndian(quint32(payload.size()), head + 1);
    if (!m_file->seek(m_end) || m_file->write(head, 5) != 5 || m_file->write(payload) != payload.size()) {
        if (error)
            *error = QStringLiteral("No es posible escribir el archivo temporal del reporte: ") +
                     m_file->errorString();
        return false;
    }
    m_end += 5 + payload.size();
    return true;
}

bool PageStore::readChunk(qint64 offset, QByteArray& payload) const
{
    char head[5];
    if (!m_file->seek(offset) || m_file->read(head, 5) != 5)
        return false;
    const quint32 len = qFromBigEndian<quint32>(head + 1);
    if (len > kMaxChunk)
        return false;
    payload = m_file->read(len);
    return payload.size() == qsizetype(len);
}

int PageStore::pageCount() const
{
    const QMutexLocker lock(&m_lock);
    return int(m_pages.size());
}

qint64 PageStore::recordCount() const
{
    const QMutexLocker lock(&m_lock);
    return m_recordCount + m_pending.size();
}

bool PageStore::appendPage(const ReportPage& page, QString* error)
{
    const QByteArray payload = encodePage(page);
    const QMutexLocker lock(&m_lock);
    const qint64 at = m_end;
    if (!appendChunk('P', payload, error))
        return false;
    m_pages.append(at);
    return true;
}

bool PageStore::readPage(int index, ReportPage& out) const
{
    const QMutexLocker lock(&m_lock);
    if (index < 0 || index >= m_pages.size())
        return false;
    if (const ReportPage* cached = m_cache.object(index)) {
        out = *cached;
        return true;
    }
    QByteArray payload;
    ReportPage page;
    if (!readChunk(m_pages[index], payload) || !decodePage(payload, page)) {
        if (m_damagedPage < 0 || index < m_damagedPage)
            m_damagedPage = index;
        return false;
    }
    m_cache.insert(index, new ReportPage(page));
    out = std::move(page);
    return true;
}

bool PageStore::appendRecord(const QStringList& row, QString* error)
{
    const QMutexLocker lock(&m_lock);
    m_pending.append(row);
    return m_pending.size() < kRecordsPerChunk || flushLocked(error);
}

bool PageStore::flushRecords(QString* error)
{
    const QMutexLocker lock(&m_lock);
    return flushLocked(error);
}

bool PageStore::flushLocked(QString* error)
{
    if (m_pending.isEmpty())
        return true;
    QByteArray raw;
    {
        QDataStream ds(&raw, QIODevice::WriteOnly);
        ds.setVersion(QDataStream::Qt_6_0);
        for (const QStringList& r : std::as_const(m_pending))
            ds << r;
    }
    QByteArray payload(4, '\0');
    qToBigEndian(quint32(m_pending.size()), payload.data());
    payload += qCompress(raw, 1);
    const qint64 at = m_end;
    if (!appendChunk('R', payload, error))
        return false;
    m_records.append(at);
    m_recordCount += m_pending.size();
    m_pending.clear();
    return true;
}

bool PageStore::forEachRecord(const std::function<bool(const QStringList&)>& row) const
{
    // Each chunk is read under the lock and decoded outside it, so whoever shows pages meanwhile
    // waits for one read at most.
    for (qsizetype c = 0;; ++c) {
        QByteArray payload;
        {
            const QMutexLocker lock(&m_lock);
            if (c >= m_records.size())
                break;
            if (!readChunk(m_records[c], payload) || payload.size() < 4)
                return false;
        }
        const quint32 n = qFromBigEndian<quint32>(payload.constData());
        const QByteArray raw = inflated(payload.mid(4));
        if (raw.isEmpty() && n > 0)
            return false;
        QDataStream ds(raw);
        ds.setVersion(QDataStream::Qt_6_0);
        for (quint32 i = 0; i < n; ++i) {
            QStringList r;
            if (!readRow(ds, raw.size(), r))
                return false;
            if (!row(r))
                return true;
        }
    }
    QList<QStringList> pending;
    {
        const QMutexLocker lock(&m_lock);
        pending = m_pending;
    }
    for (const QStringList& r : std::as_const(pending))
        if (!row(r))
            return true;
    return true;
}

bool PageStore::write(const ReportDocument& doc, QIODevice& out, QString* error,
                      const ReportDocument::Progress& progress)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why.isEmpty() ? out.errorString() : why;
        return false;
    };
    QByteArray header;
    {
        QDataStream ds(&header, QIODevice::WriteOnly);
        ds.setVersion(QDataStream::Qt_6_0);
        ds << kVersion << doc.title << doc.pageSize.width() << doc.pageSize.height() << doc.notice;
        const QList<TableColumn> cols = doc.columns();
        ds << qint32(cols.size());
        for (const TableColumn& c : cols)
            ds << c.name << qint32(c.type);
    }
    if (out.write(kMagic) != kMagic.size() || out.write(header) != header.size())
        return fail(QString());
    const qint64 total = doc.pageCount();
    auto chunk = [&](char type, const QByteArray& payload) {
        char head[5];
        head[0] = type;
        qToBigEndian(quint32(payload.size()), head + 1);
        return out.write(head, 5) == 5 && out.write(payload) == payload.size();
    };
    if (PageStore* s = doc.store.get()) {
        if (!s->flushRecords(error))
            return false;
        // A report read from a file has its pages checked only as they are shown: every one is
        // read before the copy, so that a damaged page is not passed on to the new file.
        if (s->m_readOnly) {
            ReportPage page;
            for (int i = 0; i < s->pageCount(); ++i)
                if (!s->readPage(i, page))
                    return fail(damagedPageText(i));
        }
        // The chunks are copied as they are, a block at a time.
        qint64 pos = s->m_dataStart;
        qint64 nextPage = 0;
        QByteArray buf;
        for (;;) {
            {
                const QMutexLocker lock(&s->m_lock);
                if (pos >= s->m_end)
                    break;
                if (!s->m_file->seek(pos))
                    return fail(s->m_file->errorString());
                buf = s->m_file->read(qMin<qint64>(1 << 20, s->m_end - pos));
                if (buf.isEmpty())
                    return fail(s->m_file->errorString());
                while (nextPage < s->m_pages.size() && s->m_pages[nextPage] < pos + buf.size())
                    ++nextPage;
            }
            if (out.write(buf) != buf.size())
                return fail(QString());
            pos += buf.size();
            if (progress && !progress(nextPage, total))
                return fail(QStringLiteral("Cancelado."));
        }
    } else {
        for (int i = 0; i < doc.pages.size(); ++i) {
            if (!chunk('P', encodePage(doc.pages[i])))
                return fail(QString());
            if (progress && !progress(i + 1, total))
                return fail(QStringLiteral("Cancelado."));
        }
    }
    if (!chunk('E', QByteArray()))
        return fail(QString());
    return true;
}

std::shared_ptr<PageStore> PageStore::open(const QString& fileName, ReportDocument& doc, QString* error,
                                           const ReportDocument::Progress& progress)
{
    auto fail = [&](const QString& why) -> std::shared_ptr<PageStore> {
        if (error)
            *error = why;
        return nullptr;
    };
    auto file = std::make_unique<QFile>();
    QString why;
    const int fd = core::openUserFile(fileName, why);
    if (fd < 0)
        return fail(why);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(QStringLiteral("No es posible leer el archivo ") + fileName + QStringLiteral("."));
    }
    if (file->read(kMagic.size()) != kMagic)
        return fail(notAReport());
    QDataStream ds(file.get());
    ds.setVersion(QDataStream::Qt_6_0);
    quint32 version = 0;
    double w = 0, h = 0;
    qint32 ncols = 0;
    ds >> version;
    if (version != kVersion)
        return fail(notAReport());
    ds >> doc.title >> w >> h >> doc.notice >> ncols;
    if (ds.status() != QDataStream::Ok || !(w > 0) || !(h > 0) || w > 10000 || h > 10000 || ncols < 0 ||
        ncols > 1000)
        return fail(notAReport());
    doc.pageSize = QSizeF(w, h);
    QList<TableColumn> cols;
    for (qint32 i = 0; i < ncols; ++i) {
        TableColumn c;
        qint32 type = 0;
        ds >> c.name >> type;
        c.type = type >= 0 && type <= qint32(CellType::ClockTime) ? CellType(type) : CellType::Text;
        cols.append(c);
    }
    if (ds.status() != QDataStream::Ok)
        return fail(notAReport());

    std::shared_ptr<PageStore> s(new PageStore);
    s->m_dataStart = file->pos();
    s->m_columns = cols;
    s->m_readOnly = true;
    const qint64 size = file->size();
    s->m_file = std::move(file);
    // Only the chunks' heads are read here, so that the first page shows at once however long the
    // report: a cut file, a broken chain of chunks or a size past the limits is refused now, and
    // the first page is read whole. Every other page is checked when it is read, and whatever
    // prints, exports or saves the report stops at a damaged page.
    qint64 pos = s->m_dataStart;
    bool ended = false;
    while (pos + 5 <= size) {
        // Type and length, then the start of the payload: a block's row count, and the size the
        // compressed data announces.
        char head[13];
        const qint64 want = qMin<qint64>(13, size - pos);
        if (!s->m_file->seek(pos) || s->m_file->read(head, want) != want)
            return fail(damaged());
        const quint32 len = qFromBigEndian<quint32>(head + 1);
        if (len > kMaxChunk || pos + 5 + qint64(len) > size)
            return fail(damaged());
        const auto announced = [&](int at) {
            return len >= quint32(at - 5 + 4) ? qFromBigEndian<quint32>(head + at) : 0u;
        };
        if (head[0] == 'E') {
            ended = true;
            s->m_end = pos;
            break;
        }
        if (head[0] == 'P') {
            const quint32 inflatedSize = announced(5);
            if (inflatedSize == 0 || inflatedSize > kMaxInflated)
                return fail(damaged());
            s->m_pages.append(pos);
            if (progress && s->m_pages.size() % 1024 == 0 && !progress(s->m_pages.size(), -1))
                return fail(QStringLiteral("Cancelado."));
        } else if (head[0] == 'R') {
            if (len < 4)
                return fail(damaged());
            // Every row takes at least 4 bytes of what the block inflates to.
            const quint32 n = qFromBigEndian<quint32>(head + 5);
            const quint32 inflatedSize = announced(9);
            if (n > 0 && (inflatedSize == 0 || inflatedSize > kMaxInflated || qint64(n) * 4 > inflatedSize))
                return fail(damaged());
            s->m_records.append(pos);
            s->m_recordCount += n;
        } else {
            return fail(damaged());
        }
        pos += 5 + len;
    }
    ReportPage first;
    if (!s->m_pages.isEmpty() && !s->readPage(0, first))
        return fail(damaged());
    if (!ended)
        return fail(damaged());
    s->m_complete = true;
    return s;
}

} // namespace marcora::reports
