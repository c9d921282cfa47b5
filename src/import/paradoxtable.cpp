#include "paradoxtable.h"

#include "storage/paradoxheader.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <mutex>
// pxlib's header declares no C linkage of its own.
extern "C" {
#include <paradox.h>
// Exported by pxlib but not declared: the key a password gives, as the header stores it.
unsigned long px_passwd_checksum(const char* password);
}

namespace marcora::import {

namespace {

// Paradox dates count days from 1 January of year 1; pxlib converts through serial day numbers.
constexpr long kSdnOffset = 1721425;

QDate fromDays(long days)
{
    int y = 0, m = 0, d = 0;
    PX_SdnToGregorian(days + kSdnOffset, &y, &m, &d);
    return QDate(y, m, d);
}

void collectError(pxdoc_t*, int, const char* msg, void* data)
{
    auto* text = static_cast<QString*>(data);
    if (text->isEmpty())
        *text = QString::fromLocal8Bit(msg).trimmed();
}

// The picture formats photos come in: BMP, PNG, JPEG, GIF.
bool isPicture(const QByteArray& b)
{
    return b.startsWith("BM") || b.startsWith("\x89PNG") || b.startsWith("\xFF\xD8") || b.startsWith("GIF8");
}

// A graphic field's value in the memo file may open with eight bytes of its own before the
// picture; they are left out when a known picture format follows them.
QByteArray pictureBytes(const QByteArray& data)
{
    if (!isPicture(data) && data.size() > 8 && isPicture(data.mid(8)))
        return data.mid(8);
    return data;
}

} // namespace

struct ParadoxTable::Handle
{
    FILE* fp = nullptr;
    pxdoc_t* doc = nullptr;
    QString error;
    QFile memo;
    QByteArray record;
};

namespace {

quint32 le32(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

} // namespace

ParadoxTable::ParadoxTable() : m_h(new Handle) {}

ParadoxTable::~ParadoxTable()
{
    if (m_h->doc) {
        PX_close(m_h->doc);
        PX_delete(m_h->doc);
    }
    if (m_h->fp)
        std::fclose(m_h->fp);
    delete m_h;
}

bool ParadoxTable::open(const QString& path, const QString& memoPath, const QStringList& passwords,
                        QString* error)
{
    m_path = path;
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    storage::ParadoxHeader header;
    QString headerError;
    if (!storage::ParadoxHeader::read(path, header, headerError, true))
        return fail(headerError);
    // The library decrypts with the key in the header; a key that is not the one of a known
    // password is damage, and decrypting with it gives garbage block chains it never leaves.
    if (header.encryption != 0) {
        bool known = false;
        for (const QString& p : passwords)
            known = known || passwordMatches(header.encryption, p);
        if (!known)
            return fail(QStringLiteral("La tabla %1 está protegida con una contraseña distinta de la de la "
                                       "configuración (TablePassword); no se puede leer.")
                            .arg(path));
    }
    if (!header.checkBlocks(path, headerError))
        return fail(headerError);
    static std::once_flag booted;
    std::call_once(booted, [] { PX_boot(); });
    // Opened here, read-only, so that nothing is ever written into the old installation's tables.
    m_h->fp = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!m_h->fp)
        return fail(QStringLiteral("%1: no es posible abrir el archivo").arg(path));
    m_h->doc = PX_new3(collectError, nullptr, nullptr, nullptr, &m_h->error);
    if (!m_h->doc || PX_open_fp(m_h->doc, m_h->fp) < 0)
        return fail(QStringLiteral("%1: no es posible leer la tabla%2")
                        .arg(path, m_h->error.isEmpty()
                                       ? QString()
                                       : QStringLiteral(" (") + m_h->error + QLatin1Char(')')));
    const int n = PX_get_num_fields(m_h->doc);
    for (int i = 0; i < n; ++i) {
        const pxfield_t* f = PX_get_field(m_h->doc, i);
        if (!f || !f->px_fname)
            return fail(QStringLiteral("%1: el campo %2 no tiene nombre").arg(path).arg(i + 1));
        Field field{QString::fromLatin1(f->px_fname), int(quint8(f->px_ftype)), f->px_flen, f->px_fdc};
        // The header keeps a BCD field's decimals where other fields keep their size.
        if (field.type == Bcd && field.length != 17) {
            field.decimals = field.length;
            field.length = 17;
        }
        m_fields.append(field);
    }
    int offset = 0;
    for (const Field& f : m_fields) {
        m_offsets.append(offset);
        offset += f.length;
    }
    if (offset != PX_get_recordsize(m_h->doc))
        return fail(QStringLiteral("%1: los campos no suman el tamaño del registro").arg(path));
    m_h->record.resize(offset);
    if (hasMemoFields()) {
        if (memoPath.isEmpty()) {
            m_memoProblem = QStringLiteral("falta el archivo de memos de la tabla");
        } else {
            m_h->memo.setFileName(memoPath);
            struct stat st
            {
            };
            // A pipe or a device would block the read or never end.
            if (::stat(QFile::encodeName(memoPath).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
                !m_h->memo.open(QIODevice::ReadOnly))
                m_memoProblem = QStringLiteral("no es posible abrir el archivo de memos %1").arg(memoPath);
        }
    }
    m_h->error.clear();
    return true;
}

int ParadoxTable::recordCount() const
{
    return m_h->doc ? PX_get_num_records(m_h->doc) : 0;
}

bool ParadoxTable::hasMemoFields() const
{
    for (const Field& f : m_fields)
        if (f.type == Memo || f.type == FmtMemo || f.type == Blob || f.type == Graphic || f.type == Ole)
            return true;
    return false;
}

bool ParadoxTable::isEncrypted() const
{
    return m_h->doc && m_h->doc->px_head->px_encryption != 0;
}

bool ParadoxTable::passwordMatches(quint32 encryption, const QString& password)
{
    if (encryption == 0)
        return true;
    if (password.isEmpty())
        return false;
    // The key is 32 bits; the library may hand it over sign-extended.
    return quint32(px_passwd_checksum(password.toLatin1().constData())) == encryption;
}

bool ParadoxTable::blobValue(const char* field, int length, QVariant& out, QString& problem)
{
    // A memo field keeps the first bytes of its text in the record, then where the whole value
    // lies in the memo file (block offset and slot), its length and a modification number.
    const auto* m = reinterpret_cast<const uchar*>(field);
    const int leader = length - 10;
    if (leader < 0) {
        problem = QStringLiteral("campo de memo sin lugar para su descripción");
        return false;
    }
    const quint32 where = le32(m + leader);
    const quint32 size = le32(m + leader + 4);
    if (size == 0)
        return true;
    if (size <= quint32(leader)) {
        out = QByteArray(field, int(size));
        return true;
    }
    if (!m_h->memo.isOpen()) {
        problem = m_memoProblem.isEmpty() ? QStringLiteral("el valor está en el archivo de memos, que falta")
                                          : m_memoProblem;
        return false;
    }
    // A protected table's memo file is read as it is stored (the library writes it in clear);
    // an encrypted one fails the block checks below, or gives no recognisable picture, and the
    // value is then lost and said so, never taken as garbage.
    const qint64 block = qint64(where & ~0xFFu);
    const int slot = int(where & 0xFF);
    QFile& f = m_h->memo;
    if (block <= 0 || block + 4096 > f.size() || !f.seek(block)) {
        problem = QStringLiteral("el archivo de memos no tiene el bloque %1").arg(block);
        return false;
    }
    const QByteArray head = f.read(12 + 64 * 5);
    const auto* h = reinterpret_cast<const uchar*>(head.constData());
    qint64 start = 0;
    if (slot == 0xFF && head.size() >= 9 && h[0] == 2) {
        start = block + 9; // a block of its own
    } else if (slot < 64 && head.size() == 12 + 64 * 5 && h[0] == 3) {
        start = block + qint64(h[12 + slot * 5]) * 16; // one of the small values sharing a block
        if (start + size > block + 4096)
            start = 0;
    }
    if (start <= block || start + size > f.size() || !f.seek(start)) {
        problem = QStringLiteral("el archivo de memos está dañado en el bloque %1").arg(block);
        return false;
    }
    out = f.read(size);
    if (quint32(out.toByteArray().size()) != size) {
        out = QVariant();
        problem = QStringLiteral("el archivo de memos está incompleto");
        return false;
    }
    return true;
}

bool ParadoxTable::read(int index, QVariantList& values, QStringList& fieldProblems, QString* error)
{
    values.clear();
    fieldProblems.clear();
    m_h->error.clear();
    // The record's bytes, decrypted; every value is taken from them, so that a blank field is
    // seen as blank (the library hands some blank numbers back as their lowest value).
    if (!PX_get_record(m_h->doc, index, m_h->record.data())) {
        if (error)
            *error = QStringLiteral("%1: no es posible leer el registro %2%3")
                         .arg(m_path)
                         .arg(index + 1)
                         .arg(m_h->error.isEmpty() ? QString()
                                                   : QStringLiteral(" (") + m_h->error + QLatin1Char(')'));
        return false;
    }
    pxdoc_t* doc = m_h->doc;
    const int n = int(m_fields.size());
    values.reserve(n);
    fieldProblems.reserve(n);
    for (int i = 0; i < n; ++i) {
        const Field& f = m_fields[i];
        char* at = m_h->record.data() + m_offsets[i];
        QVariant out;
        QString problem;
        const bool blank = std::all_of(at, at + f.length, [](char c) { return c == 0; });
        if (!blank) {
            switch (f.type) {
            case Alpha:
                out = QByteArray(at, int(qstrnlen(at, uint(f.length))));
                break;
            case Memo:
            case FmtMemo:
            case Blob:
            case Graphic:
            case Ole:
                blobValue(at, f.length, out, problem);
                if (f.type == Graphic && out.isValid()) {
                    out = pictureBytes(out.toByteArray());
                    if (!isPicture(out.toByteArray())) {
                        out = QVariant();
                        problem = QStringLiteral("el archivo de memos no guarda una imagen reconocible");
                    }
                }
                break;
            case Bytes:
                out = QByteArray(at, f.length);
                break;
            case Short: {
                short v = 0;
                if (PX_get_data_short(doc, at, f.length, &v) > 0)
                    out = qint64(v);
                break;
            }
            case Long:
            case AutoInc:
            case Date:
            case Time: {
                long v = 0;
                if (PX_get_data_long(doc, at, f.length, &v) > 0) {
                    if (f.type == Date)
                        out = fromDays(v);
                    else
                        out = qint64(v);
                }
                break;
            }
            case Logical: {
                char v = 0;
                if (PX_get_data_byte(doc, at, f.length, &v) > 0)
                    out = v != 0;
                break;
            }
            case Number:
            case Currency:
            case Timestamp: {
                double v = 0;
                if (PX_get_data_double(doc, at, f.length, &v) > 0) {
                    if (f.type != Timestamp) {
                        out = v;
                    } else {
                        const long days = long(std::floor(v / 86400000.0));
                        const qint64 rest = qint64(std::llround(v - double(days) * 86400000.0));
                        out =
                            QDateTime(fromDays(days), QTime::fromMSecsSinceStartOfDay(int(rest % 86400000)));
                    }
                }
                break;
            }
            case Bcd: {
                char* text = nullptr;
                if (PX_get_data_bcd(doc, reinterpret_cast<unsigned char*>(at), f.decimals, &text) > 0 && text)
                    out = QString::fromLatin1(text).trimmed().toDouble();
                if (text)
                    doc->free(doc, text);
                break;
            }
            default:
                break;
            }
        }
        values.append(out);
        fieldProblems.append(problem);
    }
    return true;
}

} // namespace marcora::import
