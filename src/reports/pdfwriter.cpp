/*
 * Produces a PDF file directly, without QPainter. The constructor reads the tables of the four
 * report faces, reserves objects 1 to 4 and writes the catalog and document information. writePage
 * turns each item into content stream operators, placing text with advances cached per font size
 * in Sized. finish then writes, for each face in use, one font dictionary pair per size plus a
 * subset font file and ToUnicode map shared by those sizes, followed by resources, page tree,
 * cross-reference table and trailer. Private buffers the output and records each object's byte
 * offset for that table, so the calls must come in order: constructor, writePage per page, then
 * finish once.
 */
#include "pdfwriter.h"

#include "reportpainter.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QIODevice>
#include <QRawFont>
#include <QTextLayout>
#include <QVarLengthArray>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace marcora::reports {

namespace {

// Layout happens in tenths of a point, the unit the painter draws in, so that fonts are resolved
// at the same pixel sizes and texts break and align exactly as on screen.
constexpr qreal kUnit = 10.0;

// Fixed objects; pages and fonts follow.
constexpr int kCatalog = 1;
constexpr int kPages = 2;
constexpr int kResources = 3;
constexpr int kInfo = 4;
constexpr int kFirstFree = 5;

// Collects decimal digits in reverse in buf, then appends them back to front: -305 gives u = 305,
// buf "503", output "-305". The unsigned negation also covers the most negative value, and 24
// bytes hold its 20 digits.
void appendInt(QByteArray& b, long long v)
{
    char buf[24];
    int n = 0;
    unsigned long long u =
        v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        buf[n++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0)
        b += '-';
    while (n)
        b += buf[--n];
}

// `decimals` is 2 or 3: hundredths of a point are far finer than any printer.
void appendNum(QByteArray& b, double v, int decimals = 2)
{
    // Rounds to a whole number of hundredths or thousandths, so 2.5 gives n = 250, output "2.5",
    // and 4.0 gives "4" with no point. A tiny negative value that rounds to zero prints as "0",
    // not "-0".
    const long long scale = decimals == 3 ? 1000 : 100;
    long long n = std::llround(v * double(scale));
    if (n < 0) {
        b += '-';
        n = -n;
    }
    appendInt(b, n / scale);
    long long f = n % scale;
    if (f) {
        char buf[3];
        for (int i = decimals - 1; i >= 0; --i) {
            buf[i] = char('0' + f % 10);
            f /= 10;
        }
        int len = decimals;
        // Trailing zeros are trimmed: f is nonzero here, so at least one digit stays and the loop
        // stops.
        while (buf[len - 1] == '0')
            --len;
        b += '.';
        b.append(buf, len);
    }
}

// Writes only the low 16 bits as four uppercase hex digits, so callers must split characters above
// 0xFFFF into surrogates themselves.
void appendHex4(QByteArray& b, quint32 v)
{
    static const char hex[] = "0123456789ABCDEF";
    const char c[4] = {hex[(v >> 12) & 15], hex[(v >> 8) & 15], hex[(v >> 4) & 15], hex[v & 15]};
    b.append(c, 4);
}

// A text string for the document information: UTF-16BE in hex, so any title is safe to write.
QByteArray textString(const QString& s)
{
    // FEFF is the byte order mark for UTF-16BE; surrogate pairs already stored in the QString are
    // written as two code units.
    QByteArray b("<FEFF");
    for (QChar c : s)
        appendHex4(b, c.unicode());
    b += '>';
    return b;
}

// No bounds check: callers must make sure `at` plus the value's size lies inside t, as load does
// for the fixed header offsets.
quint16 be16(const QByteArray& t, qsizetype at)
{
    return qFromBigEndian<quint16>(t.constData() + at);
}

quint32 be32(const QByteArray& t, qsizetype at)
{
    return qFromBigEndian<quint32>(t.constData() + at);
}

// One of the four report fonts (plain, bold, fixed pitch, fixed pitch bold): its tables, read
// once, and which of its glyphs the file uses.
struct Face
{
    // Set only when load gets past every size and count check below; finish and fontsUsable depend
    // on it.
    bool ok = false;
    QString psName;
    int upem = 2048;
    int numGlyphs = 0;
    int numHMetrics = 0;
    // From the head table's indexToLocFormat: loca holds 32-bit offsets when set, halved 16-bit
    // offsets otherwise.
    bool longLoca = false;
    QByteArray head, hhea, maxp, hmtx, loca, glyf, cvt, fpgm, prep;
    std::vector<quint32> unicode; // per glyph drawn: the character it shows
    // One flag per glyph id; subset keeps these glyphs and the MD5 of this vector gives the subset
    // tag.
    std::vector<char> drawn;
    // Set by markDrawn; finish writes no objects for a face left unused.
    bool used = false;
    int object = 0;

    void load(const QFont& font)
    {
        const QRawFont raw = QRawFont::fromFont(font);
        if (!raw.isValid())
            return;
        head = raw.fontTable("head");
        hhea = raw.fontTable("hhea");
        maxp = raw.fontTable("maxp");
        hmtx = raw.fontTable("hmtx");
        loca = raw.fontTable("loca");
        glyf = raw.fontTable("glyf");
        cvt = raw.fontTable("cvt ");
        fpgm = raw.fontTable("fpgm");
        prep = raw.fontTable("prep");
        // These minimum sizes reach the fields read below: head's indexToLocFormat at 50, hhea's
        // numberOfHMetrics at 34, maxp's numGlyphs at 4. A font with no glyf table, such as one
        // with CFF outlines, stays not ok.
        if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || glyf.isEmpty())
            return;
        upem = be16(head, 18);
        longLoca = be16(head, 50) != 0;
        numGlyphs = be16(maxp, 4);
        numHMetrics = be16(hhea, 34);
        // These checks make glyphOffset(g + 1) stay inside loca for every g below numGlyphs.
        if (upem <= 0 || numGlyphs <= 0 || numHMetrics <= 0 || numHMetrics > numGlyphs ||
            hmtx.size() < qsizetype(numHMetrics) * 4 ||
            loca.size() < qsizetype(numGlyphs + 1) * (longLoca ? 4 : 2))
            return;
        // The family name without spaces, plus "-Bold" for bold faces, so "Foo Sans" bold becomes
        // "FooSans-Bold".
        psName = raw.familyName().remove(QLatin1Char(' '));
        if (font.bold())
            psName += QStringLiteral("-Bold");
        unicode.assign(size_t(numGlyphs), 0);
        drawn.assign(size_t(numGlyphs), 0);
        // Glyph 0 is kept but never given a character, so the ToUnicode map leaves it out.
        drawn[0] = 1; // .notdef is always in the subset
        ok = true;
    }

    qsizetype glyphOffset(int gid) const
    {
        // The short format stores half the byte offset: an entry of 0x0010 means byte 32 into
        // glyf.
        return longLoca ? qsizetype(be32(loca, qsizetype(gid) * 4))
                        : qsizetype(be16(loca, qsizetype(gid) * 2)) * 2;
    }

    void markDrawn(quint32 gid, quint32 ucs4)
    {
        // Ids beyond the face's glyph count are ignored.
        if (gid >= quint32(numGlyphs))
            return;
        drawn[gid] = 1;
        // The first character drawn with a glyph wins when several characters share one glyph.
        if (gid && !unicode[gid])
            unicode[gid] = ucs4;
        used = true;
    }

    // The font file with every glyph not drawn (nor part of one drawn) left empty: glyph ids
    // stay as they are, so the text needs no re-encoding.
    QByteArray subset() const
    {
        // Worklist over the kept glyphs; a component is pushed only when it was not kept yet, so
        // each glyph is examined once and nested composites are reached too.
        std::vector<char> keep(drawn);
        std::vector<int> work;
        for (int g = 0; g < numGlyphs; ++g)
            if (keep[size_t(g)])
                work.push_back(g);
        // Composite glyphs draw other glyphs: keep those too.
        while (!work.empty()) {
            const int g = work.back();
            work.pop_back();
            const qsizetype from = glyphOffset(g), to = glyphOffset(g + 1);
            // Skips glyphs too short for the 10-byte header, running past glyf, or with
            // numberOfContours zero or more, which are simple glyphs without components.
            if (to - from < 10 || to > glyf.size() || qint16(be16(glyf, from)) >= 0)
                continue;
            // Each component record is flags and glyph index, then arguments of 4 bytes when bit
            // 0x1 is set or 2 otherwise, then an optional transform of 2, 4 or 8 bytes. For flags
            // 0x21 p moves on 8 bytes and the loop continues, since 0x20 means more components
            // follow.
            qsizetype p = from + 10;
            while (p + 4 <= to) {
                const quint16 flags = be16(glyf, p);
                const quint16 component = be16(glyf, p + 2);
                if (component < numGlyphs && !keep[component]) {
                    keep[component] = 1;
                    work.push_back(component);
                }
                p += 4 + ((flags & 0x1) ? 4 : 2);
                if (flags & 0x8)
                    p += 2;
                else if (flags & 0x40)
                    p += 4;
                else if (flags & 0x80)
                    p += 8;
                if (!(flags & 0x20))
                    break;
            }
        }
        // Every glyph still gets a loca entry; a dropped glyph gets the same offset as the next,
        // which gives it zero length.
        QByteArray newGlyf, newLoca;
        newLoca.reserve((numGlyphs + 1) * 4);
        auto putLoca = [&newLoca](quint32 v) {
            char b[4];
            qToBigEndian(v, b);
            newLoca.append(b, 4);
        };
        for (int g = 0; g < numGlyphs; ++g) {
            putLoca(quint32(newGlyf.size()));
            if (!keep[size_t(g)])
                continue;
            const qsizetype from = glyphOffset(g), to = glyphOffset(g + 1);
            if (to <= from || to > glyf.size())
                continue;
            newGlyf.append(glyf.constData() + from, to - from);
            // Pads each glyph to 4 bytes: a 37-byte glyph 0 takes 40 bytes, so glyph 1 starts at
            // 40.
            while (newGlyf.size() % 4)
                newGlyf.append('\0');
        }
        putLoca(quint32(newGlyf.size()));
        QByteArray newHead = head;
        qToBigEndian(quint32(0), newHead.data() + 8);  // checkSumAdjustment: no reader needs it
        // newLoca is always written with 32-bit entries, so head's indexToLocFormat must say so.
        qToBigEndian(quint16(1), newHead.data() + 50); // long offsets

        struct Table
        {
            const char* tag;
            QByteArray data;
        };
        std::vector<Table> tables;
        // Sorted by tag, as the table directory must be.
        for (const Table& t : {Table{"cvt ", cvt}, Table{"fpgm", fpgm}, Table{"glyf", newGlyf},
                               Table{"head", newHead}, Table{"hhea", hhea}, Table{"hmtx", hmtx},
                               Table{"loca", newLoca}, Table{"maxp", maxp}, Table{"prep", prep}})
            if (!t.data.isEmpty())
                tables.push_back(t);
        // Directory search fields: pow2 is the largest power of two not above n. With 9 tables
        // that is 8, giving searchRange 128, entrySelector 3 and rangeShift 144 - 128 = 16.
        const int n = int(tables.size());
        int pow2 = 1, log2 = 0;
        while (pow2 * 2 <= n) {
            pow2 *= 2;
            ++log2;
        }
        // 12-byte header and one 16-byte record per table, all filled in below.
        QByteArray out(12 + 16 * n, '\0');
        // 0x00010000 is the sfnt version for TrueType outlines.
        qToBigEndian(quint32(0x00010000), out.data());
        qToBigEndian(quint16(n), out.data() + 4);
        qToBigEndian(quint16(pow2 * 16), out.data() + 6);
        qToBigEndian(quint16(log2), out.data() + 8);
        qToBigEndian(quint16(n * 16 - pow2 * 16), out.data() + 10);
        // Tables follow the directory in the order listed. Each table's offset is the size of out
        // so far and its checksum is the sum of big-endian 32-bit words over the data padded with
        // zeros. The recorded length is the unpadded size.
        for (int i = 0; i < n; ++i) {
            QByteArray data = tables[size_t(i)].data;
            const quint32 length = quint32(data.size());
            while (data.size() % 4)
                data.append('\0');
            quint32 sum = 0;
            for (qsizetype k = 0; k < data.size(); k += 4)
                sum += be32(data, k);
            char* rec = out.data() + 12 + 16 * i;
            memcpy(rec, tables[size_t(i)].tag, 4);
            qToBigEndian(sum, rec + 4);
            qToBigEndian(quint32(out.size()), rec + 8);
            qToBigEndian(length, rec + 12);
            out += data;
        }
        return out;
    }
};

// A glyph and its advance at one size, cached per character: report texts repeat a lot.
struct Glyph
{
    // Glyph 0 stands for characters the raw font has no glyph for.
    quint16 gid = 0;
    // False until glyph() has resolved this character once.
    bool known = false;
    qreal advance = 0; // tenths of a point
};

// A report font at one size: the QFont the painter would use, resolved once. Each size gets a
// font dictionary of its own, sharing its face's embedded file, whose widths are the advances the
// layout used at that size; glyphs within a string then fall exactly where QPainter puts them.
struct Sized
{
    QFont font;
    QRawFont raw;
    // Points into Private::faces, the face with the same bold and mono bits.
    Face* face = nullptr;
    // Bit 1 is bold and bit 2 fixed pitch, as in Private::font.
    int faceIndex = 0;
    int px = 0; // tenths of a point
    // Set when text() draws with this size; finish writes font dictionaries only for sizes that
    // were used.
    bool used = false;
    // From the raw font at px pixels, so in tenths of a point like the advances.
    qreal ascent = 0, descent = 0, leading = 0;
    // Code points below 0x250 are looked up in this array directly; all others go through the
    // hash.
    std::array<Glyph, 0x250> common{};
    QHash<quint32, Glyph> other;
    // Kept sorted by glyph id so finish can group consecutive ids into runs of the W array.
    std::map<quint16, qreal> advances; // by glyph id, for the widths

    // Same key as Private::font computes, and the font's resource name: 9 pt bold gives px 90 and
    // key 361, so "/F361".
    int key() const { return px * 4 + faceIndex; }

    const Glyph& glyph(quint32 ucs4)
    {
        Glyph& g = ucs4 < common.size() ? common[ucs4] : other[ucs4];
        if (!g.known) {
            const char32_t c = ucs4;
            // The first glyph index the raw font gives for the single character; its advance is in
            // pixels, which are tenths of a point here.
            const QList<quint32> ids = raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
            const quint32 id = ids.value(0);
            QPointF adv;
            if (raw.advancesForGlyphIndexes(&id, &adv, 1))
                g.advance = adv.x();
            // Ids outside the embedded face are drawn as glyph 0.
            g.gid = quint16(id < quint32(face->numGlyphs) ? id : 0);
            g.known = true;
            // emplace keeps the first advance recorded for a glyph id.
            advances.emplace(g.gid, g.advance);
        }
        return g;
    }
};

// The pixel size is in tenths of a point, so 10 pt text is built at 100 pixels.
QFont reportFont(int px, bool bold, bool mono)
{
    QFont f(ReportPainter::fontFamily(mono));
    f.setPixelSize(px);
    f.setBold(bold);
    // The same choices the painter makes: no ligatures, outlines, no hinting.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace

struct PdfWriter::Private
{
    QIODevice& out;
    const ReportDocument& doc;
    QSizeF paper;
    // Paper width over the report's page width; the cm operator in writePage applies it to every
    // coordinate.
    qreal scale = 1;
    // Used by point() to flip y, since PDF measures from the bottom of the page.
    qreal height = 0; // of the page in the report's coordinates
    // Once a write fails this stays true and no more writes are tried.
    bool failed = false;
    // Bytes already passed to the device; pos plus the buffer's size is the offset of the next
    // byte.
    qint64 pos = 0;
    QByteArray buf;
    // Indexed by object number; entry 0 is the free object the cross-reference table starts with,
    // and -1 marks an object not written yet.
    std::vector<qint64> offsets{0};
    std::vector<int> pageObjects;
    std::array<Face, 4> faces;
    // Looked up by size key; sizedStore owns the objects so their addresses stay fixed while the
    // hash grows.
    QHash<int, Sized*> sized;
    std::vector<std::unique_ptr<Sized>> sizedStore;
    // content is the current page's stream; glyphs holds the hex glyph ids of one line at a time.
    QByteArray content, glyphs;
    // One deflate stream, reset and reused for every stream object.
    z_stream zs{};
    bool zsReady = false;

    Private(QIODevice& o, const ReportDocument& d) : out(o), doc(d) {}
    ~Private()
    {
        if (zsReady)
            deflateEnd(&zs);
    }

    int newObject()
    {
        // Object numbers are handed out in sequence, so the new object's number is its index in
        // offsets.
        offsets.push_back(-1);
        return int(offsets.size()) - 1;
    }

    void beginObject(int n)
    {
        // Records where "n 0 obj" starts, counting bytes still buffered.
        offsets[size_t(n)] = pos + buf.size();
        appendInt(buf, n);
        buf += " 0 obj\n";
    }

    void flush(bool force = false)
    {
        // Writes only once 256 KiB have gathered unless forced.
        if (buf.size() < 256 * 1024 && !force)
            return;
        if (!failed && out.write(buf) != buf.size())
            failed = true;
        // pos advances even after a failure, so the recorded offsets stay consistent.
        pos += buf.size();
        buf.clear();
    }

    QByteArray deflate(const QByteArray& data, int level)
    {
        // The stream is set up on the first call and reset on later ones; any zlib error gives an
        // empty result.
        if (!zsReady) {
            if (deflateInit(&zs, level) != Z_OK)
                return {};
            zsReady = true;
        } else if (deflateParams(&zs, level, Z_DEFAULT_STRATEGY) != Z_OK || deflateReset(&zs) != Z_OK) {
            return {};
        }
        // deflateBound gives enough room for one Z_FINISH call to complete.
        QByteArray packed(qsizetype(deflateBound(&zs, uLong(data.size()))), Qt::Uninitialized);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        zs.avail_in = uInt(data.size());
        zs.next_out = reinterpret_cast<Bytef*>(packed.data());
        zs.avail_out = uInt(packed.size());
        if (::deflate(&zs, Z_FINISH) != Z_STREAM_END)
            return {};
        packed.truncate(qsizetype(zs.total_out));
        return packed;
    }

    void writeStream(int n, const QByteArray& data, int level, const QByteArray& extra = {})
    {
        const QByteArray packed = deflate(data, level);
        beginObject(n);
        buf += "<< /Length ";
        // An empty deflate result means writing the data uncompressed, without the filter.
        appendInt(buf, packed.isEmpty() ? data.size() : packed.size());
        if (!packed.isEmpty())
            buf += " /Filter /FlateDecode";
        // Entries for the stream dictionary, such as finish's /Length1, go in here.
        buf += extra;
        buf += " >>\nstream\n";
        buf += packed.isEmpty() ? data : packed;
        buf += "\nendstream\nendobj\n";
        flush();
    }

    Sized& font(qreal size, bool bold, bool mono)
    {
        // Sizes are rounded to tenths of a point with a minimum of 1: 7.5 pt gives px 75.
        const int px = qMax(1, qRound(size * kUnit));
        const int key = px * 4 + (bold ? 1 : 0) + (mono ? 2 : 0);
        // The hash slot is created empty on first lookup and filled once below.
        Sized*& s = sized[key];
        if (!s) {
            sizedStore.push_back(std::make_unique<Sized>());
            s = sizedStore.back().get();
            s->font = reportFont(px, bold, mono);
            s->raw = QRawFont::fromFont(s->font);
            s->faceIndex = (bold ? 1 : 0) + (mono ? 2 : 0);
            s->face = &faces[size_t(s->faceIndex)];
            s->px = px;
            s->ascent = s->raw.ascent();
            s->descent = s->raw.descent();
            s->leading = s->raw.leading();
        }
        return *s;
    }

    void point(qreal x, qreal y)
    {
        appendNum(content, x);
        content += ' ';
        // Flips y against the page height in report units: with height 842, y 100 becomes 742.
        appendNum(content, height - y);
        content += ' ';
    }

    void text(const ReportItem& it, const QString& str, int& currentFont);
};

PdfWriter::PdfWriter(QIODevice& out, const ReportDocument& doc, const QSizeF& paper)
    : d(std::make_unique<Private>(out, doc))
{
    d->paper = paper;
    // Without a report page width the scale stays 1.
    d->scale = doc.pageSize.width() > 0 ? paper.width() / doc.pageSize.width() : 1;
    // The paper height in report units, as point() needs it.
    d->height = paper.height() / d->scale;
    for (int i = 0; i < 4; ++i)
        d->faces[size_t(i)].load(reportFont(100, (i & 1) != 0, (i & 2) != 0));
    if (!fontsUsable())
        return;
    // The second line's bytes above 127 mark the file as binary.
    d->buf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // Reserves objects 1 to 4, so pages and fonts start at 5. Pages and Resources are written in
    // finish, once the pages and fonts are known.
    for (int i = 1; i < kFirstFree; ++i)
        d->newObject();
    d->beginObject(kCatalog);
    d->buf += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    d->beginObject(kInfo);
    d->buf += "<< /Title ";
    d->buf += textString(doc.title);
    d->buf += " /Creator ";
    d->buf += textString(QStringLiteral("Marcora"));
    d->buf += " /Producer ";
    d->buf += textString(QStringLiteral("Marcora"));
    d->buf += " /CreationDate (D:";
    // CreationDate in UTC, hence the Z.
    d->buf += QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    d->buf += "Z) >>\nendobj\n";
}

PdfWriter::~PdfWriter() = default;

bool PdfWriter::fontsUsable() const
{
    return std::all_of(d->faces.begin(), d->faces.end(), [](const Face& f) { return f.ok; });
}

// Measures the text in tenths of a point, places the block in the item's rectangle by its
// alignment, clips when it overflows, and emits one BT/ET text object per line with the glyph ids
// in hex. currentFont is the page's active font key, shared across calls so Tf is written only on
// a change.
void PdfWriter::Private::text(const ReportItem& it, const QString& source, int& currentFont)
{
    if (source.isEmpty())
        return;
    Sized& f = font(it.size, it.bold, it.mono);
    // Qt::TextWordWrap arrives combined with the alignment flags.
    const bool wrap = it.align & Qt::TextWordWrap;
    QString str = source;
    // As QPainter does: a line break ends a line only where lines may break.
    if (str.contains(QLatin1Char('\n')) || str.contains(QLatin1Char('\r'))) {
        for (QChar& c : str) {
            if (c == QLatin1Char('\r') || (c == QLatin1Char('\n') && !wrap))
                c = QLatin1Char(' ');
            else if (c == QLatin1Char('\n'))
                c = QChar::LineSeparator;
        }
    }
    const QRectF r(it.rect.x() * kUnit, it.rect.y() * kUnit, it.rect.width() * kUnit,
                   it.rect.height() * kUnit);
    struct Line
    {
        int from = 0, length = 0;
        qreal y = 0, ascent = 0, advance = 0;
    };
    QVarLengthArray<Line, 1> lines;
    qreal height = 0, width = 0;
    // A single line: its width is the sum of the cached advances, with surrogate pairs joined into
    // one code point first.
    if (!wrap) {
        qreal advance = 0;
        for (int i = 0; i < str.size(); ++i) {
            quint32 c = str[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < str.size() && str[i + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), str[++i].unicode());
            advance += f.glyph(c).advance;
        }
        lines.append({0, int(str.size()), 0, f.ascent, advance});
        height = f.ascent + f.descent;
        width = advance;
    } else {
        // Breaking lines is rare in reports: QTextLayout decides, the way drawText lays them out.
        QTextLayout layout(str, f.font);
        QTextOption option;
        option.setWrapMode((it.align & Qt::TextWrapAnywhere) ? QTextOption::WrapAnywhere
                                                             : QTextOption::WordWrap);
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        height = -f.leading;
        for (;;) {
            QTextLine l = layout.createLine();
            if (!l.isValid())
                break;
            l.setLineWidth(qMax<qreal>(0, r.width()));
            height += f.leading;
            height = std::ceil(height);
            l.setPosition(QPointF(0, height));
            height += l.ascent() + l.descent();
            width = qMax(width, l.naturalTextWidth());
            // y is the top of the line, its height less the ascent and descent.
            lines.append({l.textStart(), l.textLength(), height - l.ascent() - l.descent(), l.ascent(),
                          l.horizontalAdvance()});
            // Stops after the first line that reaches the rectangle's bottom; that line is kept
            // and clipped.
            if (height >= r.height())
                break;
        }
        layout.endLayout();
    }
    qreal yoff = 0, xoff = 0;
    // Block offsets: a 112-high block in a 120-high rectangle with AlignVCenter gets yoff 4.
    // Right-aligned text wider than the rectangle gets a negative xoff.
    if (it.align & Qt::AlignBottom)
        yoff = r.height() - height;
    else if (it.align & Qt::AlignVCenter)
        yoff = (r.height() - height) / 2;
    if (it.align & Qt::AlignRight)
        xoff = r.width() - width;
    else if (it.align & Qt::AlignHCenter)
        xoff = (r.width() - width) / 2;
    // Clips only when the aligned block sticks out of the rectangle.
    const bool clip = !r.contains(QRectF(r.x() + xoff, r.y() + yoff, width, height));
    if (clip) {
        // q saves the graphics state; "re W n" makes the rectangle the clip path without painting
        // it. The lower edge of the rectangle is passed because point() flips y.
        content += "q ";
        const QRectF c = r.normalized();
        point(c.left() / kUnit, c.bottom() / kUnit);
        appendNum(content, c.width() / kUnit);
        content += ' ';
        appendNum(content, c.height() / kUnit);
        content += " re W n\n";
    }
    for (const Line& line : lines) {
        glyphs.clear();
        for (int i = line.from; i < line.from + line.length; ++i) {
            quint32 c = str[i].unicode();
            // Line separators were forced breaks and have no glyph to draw.
            if (c == QChar::LineSeparator)
                continue;
            if (QChar::isHighSurrogate(c) && i + 1 < str.size() && str[i + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), str[++i].unicode());
            const Glyph& g = f.glyph(c);
            // Records the glyph for the subset and its character for the ToUnicode map.
            f.face->markDrawn(g.gid, c);
            appendHex4(glyphs, g.gid);
        }
        if (glyphs.isEmpty())
            continue;
        qreal x = 0;
        // Each line is aligned by its own advance, while xoff above used the widest line.
        if (it.align & Qt::AlignRight)
            x = r.width() - line.advance;
        else if (it.align & Qt::AlignHCenter)
            x = (r.width() - line.advance) / 2;
        content += "BT ";
        const int key = f.key();
        f.used = true;
        // The font persists between text objects in the page's stream, so Tf is written only when
        // it changes; the size is in points, px 75 giving 7.5.
        if (key != currentFont) {
            content += "/F";
            appendInt(content, key);
            content += ' ';
            appendNum(content, f.px / kUnit, 3);
            content += " Tf ";
            currentFont = key;
        }
        // The baseline is the line's top plus its ascent; Td moves from the origin because each BT
        // starts with a fresh text matrix.
        point((r.x() + x) / kUnit, (r.y() + yoff + line.y + line.ascent) / kUnit);
        content += "Td <";
        content += glyphs;
        content += "> Tj ET\n";
    }
    if (clip) {
        content += "Q\n";
        // Q also restores the font that was current before q, so the next text must set its font
        // again.
        currentFont = -1; // restored with the graphics state
    }
}

bool PdfWriter::writePage(int index, const ReportPage& page)
{
    QByteArray& c = d->content;
    c.clear();
    // Written only when the paper and report widths differ.
    if (d->scale != 1) {
        appendNum(c, d->scale, 3);
        c += " 0 0 ";
        appendNum(c, d->scale, 3);
        c += " 0 0 cm\n";
    }
    // The painter's pen: 0.6 pt, square caps, bevelled joins.
    c += "0.6 w 2 J 2 j\n";
    // Each page's stream starts with no font set.
    int currentFont = -1;
    for (const ReportItem& it : page.items) {
        switch (it.kind) {
        case ReportItem::Kind::Line:
            d->point(it.rect.left(), it.rect.top());
            c += "m ";
            d->point(it.rect.right(), it.rect.bottom());
            c += "l S\n";
            break;
        case ReportItem::Kind::Frame: {
            const QRectF r = it.rect.normalized();
            // The frame's lower edge flips to its lower-left corner in PDF.
            d->point(r.left(), r.bottom());
            appendNum(c, r.width());
            c += ' ';
            appendNum(c, r.height());
            c += " re S\n";
            break;
        }
        case ReportItem::Kind::Text:
            d->text(it, it.text, currentFont);
            break;
        case ReportItem::Kind::PageNumber:
            d->text(it, d->doc.pageNumberText(it, index), currentFont);
            break;
        }
    }
    // The contents object is numbered before the page object that refers to it.
    const int contents = d->newObject();
    // Level 1: three quarters of the size at a fraction of the time of the default level.
    d->writeStream(contents, c, 1);
    const int pageObject = d->newObject();
    d->beginObject(pageObject);
    QByteArray& b = d->buf;
    // Every page refers to the fixed Pages and Resources objects, which finish writes.
    b += "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    appendNum(b, d->paper.width());
    b += ' ';
    appendNum(b, d->paper.height());
    b += "] /Resources 3 0 R /Contents ";
    appendInt(b, contents);
    b += " 0 R >>\nendobj\n";
    d->pageObjects.push_back(pageObject);
    // Writes only once enough has gathered; finish flushes the rest.
    d->flush();
    return !d->failed;
}

bool PdfWriter::finish()
{
    // A file needs a page, even for a report with none.
    if (d->pageObjects.empty())
        writePage(0, ReportPage());
    QByteArray& b = d->buf;
    QByteArray fontRefs;
    for (int i = 0; i < 4; ++i) {
        Face& f = d->faces[size_t(i)];
        if (!f.used)
            continue;
        // The descriptor, font file and ToUnicode map are shared by every size of this face.
        const int descriptor = d->newObject(), file = d->newObject(), toUnicode = d->newObject();

        // A subset's name starts with six capitals that differ between subsets.
        QByteArray tag(6, 'A');
        // Six letters from the MD5 of the drawn flags, so a different glyph set usually gives a
        // different tag; a digest byte of 65 gives 65 % 26 = 13, the letter N.
        const QByteArray digest = QCryptographicHash::hash(
            QByteArray(f.drawn.data(), qsizetype(f.drawn.size())), QCryptographicHash::Md5);
        for (int k = 0; k < 6; ++k)
            tag[k] = char('A' + quint8(digest[k]) % 26);
        const QByteArray name = tag + '+' + f.psName.toLatin1();
        // Font units to thousandths of an em: with upem 2048, 1024 units give 500.
        const auto em = [&f](int units) { return units * 1000.0 / f.upem; };

        std::vector<const Sized*> sizes;
        for (const auto& sz : d->sizedStore)
            if (sz->used && sz->faceIndex == i)
                sizes.push_back(sz.get());
        // Sorted by size so the objects come out in a fixed order.
        std::sort(sizes.begin(), sizes.end(), [](const Sized* a, const Sized* b) { return a->px < b->px; });
        for (const Sized* sz : sizes) {
            // fontRefs pairs each resource name /F<key> with its Type0 dictionary, for the shared
            // resources dictionary.
            const int type0 = d->newObject(), cid = d->newObject();
            fontRefs += "/F";
            appendInt(fontRefs, sz->key());
            fontRefs += ' ';
            appendInt(fontRefs, type0);
            fontRefs += " 0 R ";

            d->beginObject(type0);
            b += "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                 " /Encoding /Identity-H /DescendantFonts [";
            appendInt(b, cid);
            b += " 0 R] /ToUnicode ";
            appendInt(b, toUnicode);
            b += " 0 R >>\nendobj\n";

            d->beginObject(cid);
            b +=
                "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ";
            appendInt(b, descriptor);
            b += " 0 R /CIDToGIDMap /Identity /W [";
            // Consecutive glyph ids share one bracketed run: ids 3, 4 and 7 give "3 [a b] 7 [c]".
            // Starting at -2 makes even glyph 0 open a run.
            int run = -2;
            for (const auto& [g, advance] : sz->advances) {
                if (g != run + 1) {
                    if (run >= 0)
                        b += "] ";
                    appendInt(b, g);
                    b += " [";
                } else {
                    b += ' ';
                }
                // Thousandths of the font size: the advance in tenths of a point over the size in tenths.
                appendNum(b, advance * 1000.0 / sz->px, 3);
                run = g;
            }
            // The extra bracket closes the last run before closing W; an empty W needs only one.
            b += run >= 0 ? "]] >>\nendobj\n" : "] >>\nendobj\n";
            d->flush();
        }

        d->beginObject(descriptor);
        b += "<< /Type /FontDescriptor /FontName /" + name + " /Flags ";
        // Flag value 4 is the symbolic bit; 5 adds the fixed pitch bit.
        appendInt(b, (i & 2) ? 5 : 4); // symbolic; fixed pitch for the mono faces
        b += " /FontBBox [";
        for (int k = 0; k < 4; ++k) {
            // head's xMin, yMin, xMax and yMax at offsets 36 to 42, in thousandths of an em.
            appendInt(b, std::lround(em(qint16(be16(f.head, 36 + 2 * k)))));
            b += k < 3 ? " " : "]";
        }
        b += " /ItalicAngle 0 /Ascent ";
        // hhea's ascender and descender; CapHeight reuses the ascender.
        appendInt(b, std::lround(em(qint16(be16(f.hhea, 4)))));
        b += " /Descent ";
        appendInt(b, std::lround(em(qint16(be16(f.hhea, 6)))));
        b += " /CapHeight ";
        appendInt(b, std::lround(em(qint16(be16(f.hhea, 4)))));
        // Fixed stem widths: 140 for the bold faces, 80 for the others.
        b += (i & 1) ? " /StemV 140" : " /StemV 80";
        b += " /FontFile2 ";
        appendInt(b, file);
        b += " 0 R >>\nendobj\n";

        const QByteArray font = f.subset();
        QByteArray length1(" /Length1 ");
        appendInt(length1, font.size());
        // Length1 is the font's size before compression.
        d->writeStream(file, font, 6, length1);

        // The two-byte code space matches Identity-H, where each code is a glyph id.
        QByteArray cmap("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
        QByteArray block;
        int inBlock = 0;
        const auto endBlock = [&]() {
            if (!inBlock)
                return;
            appendInt(cmap, inBlock);
            cmap += " beginbfchar\n" + block + "endbfchar\n";
            block.clear();
            inBlock = 0;
        };
        // Glyphs with no recorded character, glyph 0 among them, are left out. Blocks hold at most
        // 100 entries, the limit for one beginbfchar section.
        for (int g = 0; g < f.numGlyphs; ++g) {
            const quint32 u = f.unicode[size_t(g)];
            if (!u)
                continue;
            block += '<';
            appendHex4(block, quint32(g));
            block += "> <";
            // Characters above the BMP are written as their UTF-16 surrogate pair.
            if (u > 0xFFFF) {
                appendHex4(block, QChar::highSurrogate(u));
                appendHex4(block, QChar::lowSurrogate(u));
            } else {
                appendHex4(block, u);
            }
            block += ">\n";
            if (++inBlock == 100)
                endBlock();
        }
        endBlock();
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        d->writeStream(toUnicode, cmap, 6);
    }

    // Objects 3 and 2 were numbered in the constructor and are written now that the fonts and
    // pages are known.
    d->beginObject(kResources);
    b += "<< /ProcSet [/PDF /Text] /Font << " + fontRefs + ">> >>\nendobj\n";
    d->beginObject(kPages);
    b += "<< /Type /Pages /Count ";
    appendInt(b, qint64(d->pageObjects.size()));
    b += " /Kids [";
    for (size_t i = 0; i < d->pageObjects.size(); ++i) {
        appendInt(b, d->pageObjects[i]);
        b += " 0 R ";
        // A line break and flush every 16 kids keeps lines short and the buffer bounded.
        if (i % 16 == 15) {
            b += '\n';
            d->flush();
        }
    }
    b += "] >>\nendobj\n";

    // startxref must point at the byte where "xref" starts.
    const qint64 xref = d->pos + b.size();
    b += "xref\n0 ";
    appendInt(b, qint64(d->offsets.size()));
    b += "\n0000000000 65535 f \n";
    for (size_t n = 1; n < d->offsets.size(); ++n) {
        char entry[21];
        // Each entry must be exactly 20 bytes: a 10-digit offset, generation 00000, "n" and a
        // two-character line end; snprintf needs the 21st byte for its terminating zero.
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(d->offsets[n]));
        b.append(entry, 20);
        d->flush();
    }
    // MD5 of the title, the current time and the xref offset; both ID entries are equal, as for a
    // newly made file.
    const QByteArray id =
        QCryptographicHash::hash(d->doc.title.toUtf8() +
                                     QByteArray::number(QDateTime::currentMSecsSinceEpoch()) +
                                     QByteArray::number(xref),
                                 QCryptographicHash::Md5)
            .toHex()
            .toUpper();
    b += "trailer\n<< /Size ";
    appendInt(b, qint64(d->offsets.size()));
    b += " /Root 1 0 R /Info 4 0 R /ID [<" + id + "> <" + id + ">] >>\nstartxref\n";
    appendInt(b, xref);
    b += "\n%%EOF\n";
    // Writes whatever is still buffered.
    d->flush(true);
    return !d->failed;
}

} // namespace marcora::reports
