/*
 * Creates Paradox table files through pxlib and patches bytes in files already written. `write`
 * boots the library once, recreates the file from the field list, and packs each row into a zeroed
 * record buffer. Offsets in that buffer come from summing `sizeOf` in field order, so those sizes
 * must match the record size the library reports. Text goes through `windows1252` as one byte per
 * character, and memo or graphic fields also get a .mb file beside the table. `linkBlock` and
 * `setEncryptionWord` reread the header and overwrite single words in the finished file.
 */
#include "paradoxwriter.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>
extern "C" {
#include <paradox.h>
}

namespace marcora::test {

namespace {

// `toJulianDay()` results are stored minus this value: a day whose Julian day number is 1721426 is
// stored as 1.
constexpr long kSdnOffset = 1721425;

// Memo and graphic fields without a length take 20 and 10 bytes. BCD takes 17 bytes and any type
// not listed takes 4.
int sizeOf(const ParadoxWriter::Field& f)
{
    switch (f.type) {
    case pxfAlpha:
        return f.length;
    case pxfMemoBLOb:
        return f.length > 0 ? f.length : 20;
    case pxfGraphic:
        return f.length > 0 ? f.length : 10;
    case pxfBCD:
        return 17;
    case pxfShort:
        return 2;
    case pxfLogical:
        return 1;
    case pxfNumber:
    case pxfCurrency:
    case pxfTimestamp:
        return 8;
    default:
        return 4;
    }
}

} // namespace

QByteArray ParadoxWriter::windows1252(const QString& text)
{
    // Characters below 0x80 and from 0xA0 to 0xFF keep their code as the byte. A character at or
    // above 0x100 found at index i becomes byte 0x80 + i. Anything else becomes '?', including
    // 0x80–0x9F, because table entries below 0x100 are skipped.
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QByteArray out;
    for (const QChar c : text) {
        char16_t u = c.unicode();
        char b = '?';
        if (u < 0x80 || (u >= 0xA0 && u < 0x100))
            b = char(u);
        for (int i = 0; i < 32; ++i)
            if (high[i] == u && u >= 0x100)
                b = char(0x80 + i);
        out.append(b);
    }
    return out;
}

bool ParadoxWriter::write(const QString& path, const QList<Field>& fields, const QList<QVariantList>& rows,
                          QString* error, const QString& password)
{
    static std::once_flag booted;
    std::call_once(booted, [] { PX_boot(); });
    // Removing the file first makes each call start from a new file.
    QFile::remove(path);
    pxdoc_t* doc = PX_new();
    // The field specifications belong to the document, which frees them with its own allocator.
    auto* pf = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * size_t(fields.size()), "fields"));
    bool memo = false;
    for (int i = 0; i < fields.size(); ++i) {
        pf[i].px_fname = PX_strdup(doc, fields[i].name.toLatin1().constData());
        pf[i].px_ftype = char(fields[i].type);
        pf[i].px_flen = sizeOf(fields[i]);
        // Only BCD fields get two decimal places, matching the two passed to `PX_put_data_bcd`
        // below.
        pf[i].px_fdc = fields[i].type == pxfBCD ? 2 : 0;
        memo = memo || fields[i].type == pxfMemoBLOb || fields[i].type == pxfGraphic;
    }
    if (PX_create_file(doc, pf, int(fields.size()), QFile::encodeName(path).constData(),
                       pxfFileTypNonIndexDB) < 0) {
        if (error)
            *error = QStringLiteral("PX_create_file %1").arg(path);
        PX_delete(doc);
        return false;
    }
    // The password is set on the created document before any record is written.
    if (!password.isEmpty())
        PX_set_parameter(doc, "password", password.toLatin1().constData());
    if (memo) {
        const QFileInfo fi(path);
        // For example, /tmp/EMPLEA.db gets its blobs in /tmp/EMPLEA.mb.
        const QString mb = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".mb");
        PX_set_blob_file(doc, QFile::encodeName(mb).constData());
    }
    const int size = PX_get_recordsize(doc);
    std::vector<char> rec(static_cast<size_t>(size));
    for (const QVariantList& row : rows) {
        // The buffer is reused for every row, so it is cleared first; a field left unset stays all
        // zero bytes.
        std::fill(rec.begin(), rec.end(), 0);
        int off = 0;
        for (int i = 0; i < fields.size(); ++i) {
            const int len = sizeOf(fields[i]);
            // A row shorter than the field list yields invalid values for the missing fields,
            // which are then skipped.
            const QVariant v = row.value(i);
            char* at = rec.data() + off;
            // The offset advances before the invalid-value check, so a missing value still keeps
            // the following fields at their positions.
            off += len;
            if (!v.isValid())
                continue;
            switch (fields[i].type) {
            case pxfAlpha: {
                QByteArray b = windows1252(v.toString());
                PX_put_data_alpha(doc, at, len, b.data());
                break;
            }
            case pxfMemoBLOb: {
                QByteArray b = windows1252(v.toString());
                PX_put_data_blob(doc, at, len, b.data(), int(b.size()));
                break;
            }
            case pxfGraphic: {
                QByteArray b = v.toByteArray();
                PX_put_data_blob(doc, at, len, b.data(), int(b.size()));
                break;
            }
            case pxfTimestamp: {
                const QDateTime t = v.toDateTime();
                // Milliseconds counted from the offset day: one day past it at 09:15:30 gives
                // 86400000 + 33330000 = 119730000.
                const double ms = double(t.date().toJulianDay() - kSdnOffset) * 86400000.0 +
                                  double(t.time().msecsSinceStartOfDay());
                PX_put_data_double(doc, at, 8, ms);
                break;
            }
            case pxfCurrency:
                PX_put_data_double(doc, at, 8, v.toDouble());
                break;
            case pxfBCD: {
                // The number is written as text with two decimals, so 12.5 becomes "12.50".
                QByteArray b = QByteArray::number(v.toDouble(), 'f', 2);
                PX_put_data_bcd(doc, at, 2, b.data());
                break;
            }
            case pxfDate:
                PX_put_data_long(doc, at, 4, int(v.toDate().toJulianDay() - kSdnOffset));
                break;
            case pxfTime:
                PX_put_data_long(doc, at, 4, v.toTime().msecsSinceStartOfDay());
                break;
            case pxfShort:
                PX_put_data_short(doc, at, 2, short(v.toInt()));
                break;
            case pxfLogical:
                PX_put_data_byte(doc, at, 1, v.toBool() ? 1 : 0);
                break;
            case pxfNumber:
                PX_put_data_double(doc, at, 8, v.toDouble());
                break;
            default:
                PX_put_data_long(doc, at, 4, v.toInt());
                break;
            }
        }
        // On a failed record the document is closed and deleted before returning, so it is not
        // left open.
        if (PX_put_record(doc, rec.data()) < 0) {
            if (error)
                *error = QStringLiteral("PX_put_record %1").arg(path);
            PX_close(doc);
            PX_delete(doc);
            return false;
        }
    }
    PX_close(doc);
    PX_delete(doc);
    return true;
}

} // namespace marcora::test

namespace marcora::test {

namespace {

// Overwrites `bytes` at offset `at`. It fails, setting `error` when one is given, if the open, the
// seek or a full write does not succeed.
bool patch(const QString& path, qint64 at, const QByteArray& bytes, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(at) || f.write(bytes) != bytes.size()) {
        if (error)
            *error = QStringLiteral("no es posible modificar %1").arg(path);
        return false;
    }
    return true;
}

// Returns the first 0x80 bytes, or fewer or none when the file is short or cannot be opened.
QByteArray header(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(0x80) : QByteArray();
}

} // namespace

bool ParadoxWriter::linkBlock(const QString& path, int block, int next, QString* error)
{
    const QByteArray h = header(path);
    // A short header returns false without setting `error`.
    if (h.size() < 0x80)
        return false;
    // The header size is the little-endian 16-bit value at bytes 2–3. The block size is byte 5
    // times 1024, so a value of 2 means 2048-byte blocks.
    const int headerSize = quint8(h[2]) | quint8(h[3]) << 8;
    const int blockSize = quint8(h[5]) * 1024;
    const char word[2] = {char(next & 0xFF), char((next >> 8) & 0xFF)};
    // Blocks are numbered from 1. With a 2048-byte header and 2048-byte blocks, block 3 starts at
    // 2048 + 2·2048 = 6144, and `next` is written there as a little-endian 16-bit word.
    return patch(path, qint64(headerSize) + qint64(block - 1) * blockSize, QByteArray(word, 2), error);
}

bool ParadoxWriter::setEncryptionWord(const QString& path, quint32 word, QString* error)
{
    QByteArray b(4, '\0');
    // Least significant byte first: 0x12345678 is written as 78 56 34 12 at offset 0x5C.
    for (int i = 0; i < 4; ++i)
        b[i] = char((word >> (8 * i)) & 0xFF);
    return patch(path, 0x5C, b, error);
}

} // namespace marcora::test
