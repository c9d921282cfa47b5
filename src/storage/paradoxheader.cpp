/*
 * Reads and checks the header of a Paradox table file before any records are read. `read` refuses
 * anything that is not a regular file, reads at most kMaxHeader bytes and hands them to `parse`.
 * `parse` decodes the little-endian header fields and the field list, rejecting any value out of
 * range against the real file size. `checkBlocks` then reads only the six-byte head of each data
 * block, and `checkChain` follows the block chain from the first block. It refuses loops or links
 * out of the file and checks the records counted against the header's count. Every error is a
 * Spanish sentence naming the path.
 */
#include "paradoxheader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace marcora::storage {

namespace {

// The fixed part of every header; the field list follows it (after a data-table extension from
// file version 4.0 on).
constexpr int kFixedHeader = 0x58;
// End of the extension. The code starts the field list here for file version 5 and up.
constexpr int kExtendedHeader = 0x78;
// No header is larger than this; reading stops there whatever the file claims.
constexpr int kMaxHeader = 0x10000;

// Little-endian readers. Callers keep `at` plus the width within `b`. For example bytes 0x34 0x12
// read as u16 0x1234.
int u8(const QByteArray& b, int at)
{
    return static_cast<unsigned char>(b.at(at));
}

int u16(const QByteArray& b, int at)
{
    return u8(b, at) | (u8(b, at + 1) << 8);
}

quint32 u32(const QByteArray& b, int at)
{
    return quint32(u16(b, at)) | (quint32(u16(b, at + 2)) << 16);
}

bool knownFieldType(int type)
{
    switch (type) {
    case 0x01: // alpha
    case 0x02: // date
    case 0x03: // short
    case 0x04: // long
    case 0x05: // currency
    case 0x06: // number
    case 0x09: // logical
    case 0x0C: // memo
    case 0x0D: // binary large object
    case 0x0E: // formatted memo
    case 0x0F: // OLE
    case 0x10: // graphic
    case 0x14: // time
    case 0x15: // timestamp
    case 0x16: // autoincrement
    case 0x17: // BCD
    case 0x18: // bytes
        return true;
    default:
        return false;
    }
}

} // namespace

QString ParadoxHeader::locate(const QDir& dir, const QString& name)
{
    // The name is matched ignoring case, and hidden and system entries are included. The first
    // match in listing order wins. The result is empty when nothing matches.
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& f : files)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return QString();
}

bool ParadoxHeader::read(const QString& path, ParadoxHeader& out, QString& error, bool allowEncrypted)
{
    // Opening a pipe or a device would wait for a writer forever: only regular files are tables.
    struct stat st
    {
    };
    // When stat itself fails (e.g. a missing file), the open below reports it instead.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error =
            QStringLiteral("No es posible abrir la tabla ") + path + QStringLiteral(": no es un archivo.");
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error =
            QStringLiteral("No es posible abrir la tabla ") + path + QStringLiteral(": ") +
            (f.exists() ? QStringLiteral("no se tiene permiso de lectura.") : QStringLiteral("no existe."));
        return false;
    }
    const qint64 size = f.size();
    // A file shorter than kMaxHeader is read whole. Anything short of the expected count is an
    // error. The real file size is still passed on for the range checks.
    const QByteArray bytes = f.read(qMin<qint64>(size, kMaxHeader));
    if (bytes.size() != qMin<qint64>(size, kMaxHeader)) {
        error = QStringLiteral("No es posible leer la tabla ") + path + QStringLiteral(".");
        return false;
    }
    return parse(bytes, size, path, out, error, allowEncrypted);
}

bool ParadoxHeader::parse(const QByteArray& b, qint64 fileSize, const QString& path, ParadoxHeader& h,
                          QString& error, bool allowEncrypted)
{
    // `h` is reset first. After a failed check it may hold the values parsed before that check.
    h = ParadoxHeader();
    auto damaged = [&](const QString& what) {
        error = QStringLiteral("La tabla ") + path +
                QStringLiteral(" está dañada o no es una tabla de Paradox: ") + what + QStringLiteral(".");
        return false;
    };
    if (fileSize < kFixedHeader || b.size() < kFixedHeader)
        return damaged(QStringLiteral("el archivo es demasiado corto (%1 bytes)").arg(fileSize));

    h.recordSize = u16(b, 0x00);
    h.headerSize = u16(b, 0x02);
    h.fileType = u8(b, 0x04);
    const int sizeCode = u8(b, 0x05);
    h.numRecords = u32(b, 0x06);
    h.fileBlocks = u16(b, 0x0C);
    h.firstBlock = u16(b, 0x0E);
    h.lastBlock = u16(b, 0x10);
    const int numFields = u16(b, 0x21);
    // From version 4.0 on this word is the marker 0xFF00FF00 and the key sits in the extension.
    const quint32 encryption1 = u32(b, 0x25);
    // The 4.0+ marker counts as "no key here"; the real key is OR'd in from offset 0x5C below.
    h.encryption = encryption1 == 0xFF00FF00u ? 0 : encryption1;
    h.fileVersion = u8(b, 0x39);

    if (h.fileType != 0 && h.fileType != 2)
        return damaged(QStringLiteral("tipo de archivo %1 desconocido").arg(h.fileType));
    if (h.fileVersion < 3 || h.fileVersion > 12)
        return damaged(QStringLiteral("versión %1 desconocida").arg(h.fileVersion));
    // The code is the block size in KiB, so 4 gives h.blockSize 4096.
    if (sizeCode != 1 && sizeCode != 2 && sizeCode != 3 && sizeCode != 4 && sizeCode != 8 && sizeCode != 16 &&
        sizeCode != 32)
        return damaged(QStringLiteral("tamaño de bloque %1 desconocido").arg(sizeCode));
    h.blockSize = sizeCode * 1024;

    const int fieldStart = h.fileVersion >= 5 ? kExtendedHeader : kFixedHeader;
    if (h.fileVersion >= 5 && b.size() >= kExtendedHeader)
        h.encryption |= u32(b, 0x5C);
    if (numFields < 1 || numFields > 255)
        return damaged(QStringLiteral("número de campos %1 fuera de rango").arg(numFields));
    // Two bytes per field (type, size). Version 5 with 3 fields gives 0x78 + 6 = 0x7E, and the
    // header must reach at least that far.
    const int fieldEnd = fieldStart + 2 * numFields;
    if (h.headerSize < fieldEnd || h.headerSize > fileSize || h.headerSize > b.size())
        return damaged(QStringLiteral("tamaño de encabezado %1 fuera de rango").arg(h.headerSize));
    // Each block keeps 6 bytes for its head, so one record must fit in what remains.
    if (h.recordSize < 1 || h.recordSize > h.blockSize - 6)
        return damaged(QStringLiteral("tamaño de registro %1 fuera de rango").arg(h.recordSize));
    // Computed in 64 bits: up to 65535 blocks of 32768 bytes would overflow an int.
    if (qint64(h.headerSize) + qint64(h.fileBlocks) * h.blockSize > fileSize)
        return damaged(QStringLiteral("%1 bloques de %2 bytes no caben en un archivo de %3 bytes")
                           .arg(h.fileBlocks)
                           .arg(h.blockSize)
                           .arg(fileSize));
    if (h.firstBlock > h.fileBlocks || h.lastBlock > h.fileBlocks)
        return damaged(QStringLiteral("bloque inicial o final fuera del archivo"));
    // For example, 2048-byte blocks and 100-byte records give (2048 - 6) / 100 = 20 records per
    // block.
    const qint64 perBlock = (h.blockSize - 6) / h.recordSize;
    if (h.numRecords > qint64(h.fileBlocks) * perBlock)
        return damaged(
            QStringLiteral("%1 registros no caben en %2 bloques").arg(h.numRecords).arg(h.fileBlocks));
    if (h.numRecords > 0 && h.firstBlock < 1)
        return damaged(QStringLiteral("registros sin bloque inicial"));

    // The declared field sizes must add up exactly to the record size checked after the loop.
    int total = 0;
    for (int i = 0; i < numFields; ++i) {
        Field f{u8(b, fieldStart + 2 * i), u8(b, fieldStart + 2 * i + 1)};
        if (!knownFieldType(f.type))
            return damaged(QStringLiteral("el campo %1 tiene un tipo %2 desconocido").arg(i + 1).arg(f.type));
        // A BCD field's header byte is its count of decimals; it always takes 17 bytes.
        if (f.type == 0x17) {
            if (f.size > 32)
                return damaged(QStringLiteral("el campo %1 tiene %2 decimales").arg(i + 1).arg(f.size));
            f.size = 17;
        }
        if (f.size < 1)
            return damaged(QStringLiteral("el campo %1 tiene tamaño 0").arg(i + 1));
        total += f.size;
        h.fields.append(f);
    }
    if (total != h.recordSize)
        return damaged(
            QStringLiteral("los campos suman %1 bytes y el registro mide %2").arg(total).arg(h.recordSize));

    // An encrypted table cannot be read without its password; readers that try loop forever.
    if (h.encryption != 0 && !allowEncrypted) {
        error = QStringLiteral("La tabla ") + path +
                QStringLiteral(" está protegida con contraseña y no se puede leer.");
        return false;
    }
    return true;
}

bool ParadoxHeader::checkBlocks(const QString& path, QString& error) const
{
    // Encrypted tables and tables with no records are accepted without reading their blocks.
    if (encryption != 0 || numRecords == 0)
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("No es posible leer la tabla ") + path + QStringLiteral(".");
        return false;
    }
    // Only the six bytes that open each block are read.
    QByteArray heads(qsizetype(fileBlocks) * 6, '\0');
    for (int b = 0; b < fileBlocks; ++b) {
        if (!f.seek(qint64(headerSize) + qint64(b) * blockSize) || f.read(heads.data() + b * 6, 6) != 6) {
            error = QStringLiteral("No es posible leer la tabla ") + path + QStringLiteral(".");
            return false;
        }
    }
    return checkChain(heads, *this, path, error);
}

bool ParadoxHeader::checkChain(const QByteArray& heads, const ParadoxHeader& h, const QString& path,
                               QString& error)
{
    auto damaged = [&](const QString& what) {
        error = QStringLiteral("La tabla ") + path +
                QStringLiteral(" está dañada o no es una tabla de Paradox: ") + what + QStringLiteral(".");
        return false;
    };
    // Indexed by block number 1..fileBlocks; slot 0 is unused.
    QList<bool> seen(h.fileBlocks + 1, false);
    int block = h.firstBlock;
    qint64 records = 0;
    // A next-block link of 0 ends the chain. A first block of 0 counts no records.
    while (block != 0) {
        if (block < 1 || block > h.fileBlocks || qsizetype(block) * 6 > heads.size())
            return damaged(QStringLiteral("la cadena de bloques sale del archivo (bloque %1)").arg(block));
        if (seen[block])
            return damaged(QStringLiteral("la cadena de bloques vuelve al bloque %1").arg(block));
        seen[block] = true;
        const int at = (block - 1) * 6;
        // Bytes 0-1 of the head link to the next block; bytes 4-5 are a signed count of the bytes
        // used.
        const int next = u16(heads, at);
        const auto used = qint16(u16(heads, at + 4));
        // The bytes a block uses beyond its first record: -recordSize for an empty block.
        if (used < -h.recordSize || used > h.blockSize - 6 - h.recordSize)
            return damaged(QStringLiteral("el bloque %1 dice usar %2 bytes").arg(block).arg(used));
        // With 100-byte records, used = 200 counts 3 records and used = -100 counts none.
        records += used / h.recordSize + 1;
        block = next;
    }
    // Only a chain holding fewer records than the header claims is refused; more are accepted.
    if (records < h.numRecords)
        return damaged(
            QStringLiteral("la cadena de bloques tiene %1 de %2 registros").arg(records).arg(h.numRecords));
    return true;
}

} // namespace marcora::storage
