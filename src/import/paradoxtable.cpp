#include "paradoxtable.h"

#include "storage/paradoxheader.h"

#include <QDateTime>
#include <QFile>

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

bool holdsBytes(int type)
{
    switch (type) {
    case pxfAlpha:
    case pxfBCD:
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
    case pxfBLOb:
    case pxfGraphic:
    case pxfOLE:
    case pxfBytes:
        return true;
    default:
        return false;
    }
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

bool isBlob(int type)
{
    return type == pxfMemoBLOb || type == pxfFmtMemoBLOb || type == pxfBLOb || type == pxfGraphic ||
           type == pxfOLE;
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

bool ParadoxTable::open(const QString& path, const QString& memoPath, QString* error)
{
    m_path = path;
    // Protected tables are taken: the library decrypts them, and the caller checks the password.
    storage::ParadoxHeader header;
    QString headerError;
    if (!storage::ParadoxHeader::read(path, header, headerError, true)) {
        if (error)
            *error = headerError;
        return false;
    }
    static std::once_flag booted;
    std::call_once(booted, [] { PX_boot(); });
    // Opened here, read-only, so that nothing is ever written into the old installation's tables.
    m_h->fp = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!m_h->fp) {
        if (error)
            *error = QStringLiteral("%1: no es posible abrir el archivo").arg(path);
        return false;
    }
    m_h->doc = PX_new3(collectError, nullptr, nullptr, nullptr, &m_h->error);
    if (!m_h->doc || PX_open_fp(m_h->doc, m_h->fp) < 0) {
        if (error)
            *error =
                QStringLiteral("%1: no es posible leer la tabla%2")
                    .arg(path, m_h->error.isEmpty() ? QString()
                                                    : QStringLiteral(" (") + m_h->error + QLatin1Char(')'));
        return false;
    }
    const int n = PX_get_num_fields(m_h->doc);
    for (int i = 0; i < n; ++i) {
        const pxfield_t* f = PX_get_field(m_h->doc, i);
        if (!f || !f->px_fname) {
            if (error)
                *error = QStringLiteral("%1: el campo %2 no tiene nombre").arg(path).arg(i + 1);
            return false;
        }
        m_fields.append({QString::fromLatin1(f->px_fname), int(quint8(f->px_ftype)), f->px_flen});
    }
    int offset = 0;
    for (const Field& f : m_fields) {
        m_offsets.append(offset);
        offset += f.length;
    }
    if (offset != PX_get_recordsize(m_h->doc)) {
        if (error)
            *error = QStringLiteral("%1: los campos no suman el tamaño del registro").arg(path);
        return false;
    }
    m_h->record.resize(offset);
    if (!memoPath.isEmpty()) {
        m_h->memo.setFileName(memoPath);
        if (!m_h->memo.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("%1: no es posible abrir el archivo de memos").arg(memoPath);
            return false;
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

bool ParadoxTable::passwordMatches(const QString& password) const
{
    if (!isEncrypted())
        return true;
    // The header's key is 32 bits; the library may hand it over sign-extended.
    return quint32(px_passwd_checksum(password.toLatin1().constData())) ==
           quint32(m_h->doc->px_head->px_encryption);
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
        problem = QStringLiteral("el valor está en el archivo de memos, que falta");
        return false;
    }
    if (isEncrypted()) {
        problem = QStringLiteral("no es posible leer los memos de una tabla protegida con contraseña");
        return false;
    }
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
    pxval_t** vals = PX_retrieve_record(m_h->doc, index);
    if (!vals) {
        if (error)
            *error = QStringLiteral("%1: no es posible leer el registro %2%3")
                         .arg(m_path)
                         .arg(index + 1)
                         .arg(m_h->error.isEmpty() ? QString()
                                                   : QStringLiteral(" (") + m_h->error + QLatin1Char(')'));
        return false;
    }
    const int n = int(m_fields.size());
    values.reserve(n);
    bool raw = false;
    for (const Field& f : m_fields)
        raw = raw || isBlob(f.type);
    bool failed = false;
    if (raw && !PX_get_record(m_h->doc, index, m_h->record.data())) {
        if (error)
            *error = QStringLiteral("%1: no es posible leer el registro %2").arg(m_path).arg(index + 1);
        failed = true; // what was retrieved is still freed below
        raw = false;
    }
    for (int i = 0; i < n; ++i) {
        const pxval_t* v = vals[i];
        QVariant out;
        if (v && !v->isnull) {
            switch (v->type) {
            case pxfAlpha:
            case pxfMemoBLOb:
            case pxfFmtMemoBLOb:
                out = QByteArray(v->value.str.val ? v->value.str.val : "");
                break;
            case pxfBLOb:
            case pxfGraphic:
            case pxfOLE:
            case pxfBytes:
                out = QByteArray(v->value.str.val, v->value.str.val ? v->value.str.len : 0);
                break;
            case pxfBCD:
                out = QString::fromLatin1(v->value.str.val).trimmed().toDouble();
                break;
            case pxfShort:
            case pxfLong:
            case pxfAutoInc:
                out = qint64(v->value.lval);
                break;
            case pxfLogical:
                out = v->value.lval != 0;
                break;
            case pxfNumber:
            case pxfCurrency:
                out = v->value.dval;
                break;
            case pxfDate:
                out = fromDays(v->value.lval);
                break;
            case pxfTime:
                out = qint64(v->value.lval);
                break;
            case pxfTimestamp: {
                const double ms = v->value.dval;
                const long days = long(std::floor(ms / 86400000.0));
                const qint64 rest = qint64(std::llround(ms - double(days) * 86400000.0));
                out = QDateTime(fromDays(days), QTime::fromMSecsSinceStartOfDay(int(rest % 86400000)));
                break;
            }
            default:
                break;
            }
        }
        QString problem;
        if (raw && isBlob(m_fields[i].type)) {
            out = QVariant();
            blobValue(m_h->record.constData() + m_offsets[i], m_fields[i].length, out, problem);
        }
        values.append(out);
        fieldProblems.append(problem);
    }
    for (int i = 0; i < n; ++i) {
        if (vals[i]) {
            if (holdsBytes(vals[i]->type) && vals[i]->value.str.val)
                m_h->doc->free(m_h->doc, vals[i]->value.str.val);
            FREE_PXVAL(m_h->doc, vals[i]);
        }
    }
    m_h->doc->free(m_h->doc, vals);
    return !failed;
}

} // namespace marcora::import
