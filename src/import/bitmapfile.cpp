/*
 * Reads a photograph file into memory and checks that it is a bitmap without decoding any pixels.
 * `load` opens the path with a non-blocking descriptor and uses `fstat` to require a regular file
 * no larger than `MaxSize`. It then passes the descriptor to a QFile, reads at most one byte past
 * the limit and hands the bytes to `check`. `check` reads only fixed little-endian header fields:
 * the signature, the pixel offset, the header size, the dimensions and the bit depth.
 */
#include "bitmapfile.h"

#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marcora::import {

bool BitmapFile::load(const QString& path, QByteArray& data, QString& error)
{
    // Opened without blocking and looked at before reading: a name that leads to a device or a
    // pipe (/dev/zero, a FIFO) would otherwise never end or never answer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The message is the system's text for the failed open.
    if (fd < 0) {
        error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    struct stat st
    {
    };
    // A failed `fstat` is reported the same way as a non-regular file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = QStringLiteral("La fotografía no es un archivo común.");
        return false;
    }
    if (st.st_size > MaxSize) {
        ::close(fd);
        error = QStringLiteral("La imagen mide más de 16 MB.");
        return false;
    }
    QFile f;
    // With AutoCloseHandle the QFile owns the descriptor once open succeeds; only a failed open
    // leaves it to be closed here.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = f.errorString();
        return false;
    }
    // Never more than the limit, even from a file that grows while it is read.
    data = f.read(MaxSize + 1);
    // Reading MaxSize + 1 bytes exposes a file that grew past the limit: a result of 16 MiB plus
    // one byte is rejected.
    if (data.size() > MaxSize) {
        data.clear();
        error = QStringLiteral("La imagen mide más de 16 MB.");
        return false;
    }
    return check(data, error);
}

bool BitmapFile::check(const QByteArray& d, QString& error)
{
    auto u16 = [&d](int at) { return qFromLittleEndian<quint16>(d.constData() + at); };
    auto u32 = [&d](int at) { return qFromLittleEndian<quint32>(d.constData() + at); };
    auto i32 = [&d](int at) { return qFromLittleEndian<qint32>(d.constData() + at); };
    // 26 bytes cover the signature and every field the core-header branch reads; the 16-bit depth
    // at offset 24 ends at byte 26.
    if (d.size() < 26 || d[0] != 'B' || d[1] != 'M') {
        error = QStringLiteral("El archivo no es un mapa de bits.");
        return false;
    }
    const quint32 offset = u32(10);
    const quint32 header = u32(14);
    qint64 width = 0, height = 0;
    int bpp = 0;
    if (header == 12) { // OS/2 core header
        width = u16(18);
        height = u16(20);
        bpp = u16(24);
    } else if (header >= 40 && d.size() >= 14 + 40) {
        width = i32(18);
        height = i32(22);
        bpp = u16(28);
    } else {
        error = QStringLiteral("El encabezado del mapa de bits no es válido.");
        return false;
    }
    // A negative height marks rows stored top-down, so only zero is rejected; the width must be
    // positive.
    if (width <= 0 || height == 0) {
        error = QStringLiteral("El mapa de bits no tiene dimensiones válidas.");
        return false;
    }
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        error = QStringLiteral("Profundidad de color no válida: %1 bits.").arg(bpp);
        return false;
    }
    // Pixel data must start past the 14-byte file header plus the info header and lie inside the
    // data; a 40-byte header needs an offset of at least 54.
    if (offset < 14 + header || offset >= quint32(d.size())) {
        error = QStringLiteral("El mapa de bits está incompleto.");
        return false;
    }
    return true;
}

} // namespace marcora::import
