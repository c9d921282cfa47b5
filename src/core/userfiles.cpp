/*
 * Writes user-requested files through a temporary file beside the target, and reads user-chosen
 * files under a size cap, with every failure reported as a Spanish message. An OutputFile is used
 * in order: create() opens the temporary file. The QIODevice writes then reach writeData(), which
 * gathers them in m_buffer and hands them to the descriptor through drain(). Finally finish() and
 * commit() flush, sync, close and rename. The first errno of any failure stays in m_errno, so
 * later writes are refused and finish() reports it. discard() closes and unlinks whatever is left,
 * and it runs from create() and the destructor.
 */
#include "userfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marcora::core {

namespace {

// Writes go to the disk in blocks of this size, so that a writer of many small pieces (a PDF)
// does not make a system call for each.
constexpr qsizetype kBlock = 256 * 1024;

// Turns a QString path into the local 8-bit bytes that the POSIX calls below take.
QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// Loops because write() may take only part of the buffer, and retries on EINTR. A zero-byte write
// would otherwise loop forever, so it is reported as ENOSPC. On failure err holds the errno, and
// the caller cannot tell how many bytes reached the disk.
bool writeAll(int fd, const char* data, qsizetype size, int& err)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        if (n == 0) {
            err = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Syncs the folder itself so that a rename made inside it is recorded on disk. A folder that
// cannot be opened is skipped without a message.
void syncFolder(const QString& folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// Maps an errno to the short Spanish reason that follows the colon in fileErrorText(). Related
// codes share a text: ENOENT and ENOTDIR both read as a missing folder. An unlisted code shows its
// number, and 0 gives the unknown-error text.
QString fileErrorReason(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("la carpeta no existe");
    case EACCES:
    case EPERM:
        return QStringLiteral("no se tiene permiso de escritura");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("no queda espacio en el disco");
    case EFBIG:
        return QStringLiteral("el archivo excede el tamaño permitido");
    case EROFS:
        return QStringLiteral("la unidad es de sólo lectura");
    case EISDIR:
        return QStringLiteral("es una carpeta");
    case ENAMETOOLONG:
        return QStringLiteral("el nombre es demasiado largo");
    case EIO:
        return QStringLiteral("error de lectura o escritura en el disco");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("hay demasiados archivos abiertos");
    case EXDEV:
        return QStringLiteral("la carpeta está en otra unidad");
    default:
        return err ? QStringLiteral("error del sistema %1").arg(err) : QStringLiteral("error desconocido");
    }
}

// Example: action "crear", path /tmp/a.pdf and EACCES give "No es posible crear el archivo
// /tmp/a.pdf: no se tiene permiso de escritura."
QString fileErrorText(const QString& action, const QString& path, int err)
{
    return QStringLiteral("No es posible ") + action + QStringLiteral(" el archivo ") + path +
           QStringLiteral(": ") + fileErrorReason(err) + QStringLiteral(".");
}

OutputFile::OutputFile(const QString& target, Access access) : m_target(target), m_access(access) {}

// Unlinks the temporary file if commit() never renamed it, so an abandoned OutputFile leaves the
// target untouched.
OutputFile::~OutputFile()
{
    discard();
}

bool OutputFile::create(QString& error)
{
    // Starts from a clean state on each call, so a second create() drops the earlier temporary
    // file, its buffer and any recorded error.
    discard();
    m_errno = 0;
    setErrorString(QString());
    const QFileInfo info(m_target);
    // A folder at the target cannot be replaced by a file, so this is reported as EISDIR before
    // anything is created.
    if (info.isDir()) {
        error = fileErrorText(QStringLiteral("crear"), m_target, EISDIR);
        return false;
    }
    const QDir folder = info.absoluteDir();
    const mode_t mode = m_access == Access::Private ? 0600 : 0666; // less the umask
    // The temporary name adds to the target's; a name near the system's limit gets a short one.
    const QString stem = encoded(info.fileName()).size() > 200 ? QStringLiteral("marcora") : info.fileName();
    // Tries up to 100 random names. O_EXCL makes open() fail with EEXIST instead of reusing a file
    // already there, and O_NOFOLLOW refuses a link at the chosen name. Only EEXIST leads to
    // another try; any other errno ends create() at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The name starts with a dot and sits in the target's own folder, so the later rename
        // stays on one file system. The random part is a 64-bit value written in base 36.
        const QString name = folder.filePath(QLatin1Char('.') + stem + QLatin1Char('.') +
                                             QString::number(QRandomGenerator::system()->generate64(), 36) +
                                             QStringLiteral(".tmp"));
        const int fd =
            ::open(encoded(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            // A document that replaces a file of the user's keeps that file's mode (a payroll file
            // made private stays private); a link is replaced, and its target's mode means nothing.
            struct stat old
            {
            };
            // lstat rather than stat, so a link at the target is not followed. Only the permission
            // bits of a regular file are copied.
            if (m_access == Access::Document && ::lstat(encoded(m_target).constData(), &old) == 0 &&
                S_ISREG(old.st_mode))
                ::fchmod(fd, old.st_mode & 0777);
            m_fd = fd;
            m_temp = name;
            m_buffer.clear();
            m_buffer.reserve(kBlock);
            // Opened unbuffered, so each write from the writer on top reaches writeData() directly
            // and m_buffer is the only buffer.
            QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
            return true;
        }
        if (errno == EEXIST)
            continue;
        error = fileErrorText(QStringLiteral("crear"), m_target, errno);
        return false;
    }
    // Every one of the 100 names already existed, so the failure is reported as EEXIST.
    error = fileErrorText(QStringLiteral("crear"), m_target, EEXIST);
    return false;
}

// Only the first error is kept; a later failure does not overwrite it. A zero err becomes EIO, so
// that m_errno is nonzero and blocks every further write.
void OutputFile::fail(int err)
{
    if (!m_errno)
        m_errno = err ? err : EIO;
    setErrorString(fileErrorText(QStringLiteral("escribir"), m_target, m_errno));
}

// Sends m_buffer to the descriptor. The buffer is emptied on failure as well, and the failure is
// then recorded through fail().
bool OutputFile::drain()
{
    if (m_buffer.isEmpty())
        return true;
    int err = 0;
    if (!writeAll(m_fd, m_buffer.constData(), m_buffer.size(), err)) {
        m_buffer.clear();
        fail(err);
        return false;
    }
    m_buffer.clear();
    return true;
}

// The device is write-only, so every read fails.
qint64 OutputFile::readData(char*, qint64)
{
    return -1;
}

// Refuses each write once an error is recorded or the file is closed, so a writer that ignores one
// failure cannot go on to produce a file with a hole. Example with kBlock at 256 KiB: with 200 KiB
// buffered, a 100 KiB write first drains the 200 KiB, then buffers the 100 KiB. A 300 KiB write
// goes straight to the descriptor after the drain.
qint64 OutputFile::writeData(const char* data, qint64 size)
{
    if (m_fd < 0 || m_errno)
        return -1;
    if (m_buffer.size() + size > kBlock && !drain())
        return -1;
    // A piece at least one block long skips the buffer. The buffer is always empty here: either
    // the check above drained it, or it was empty with size exactly kBlock. So the bytes keep
    // their order.
    if (size >= kBlock) {
        int err = 0;
        if (!writeAll(m_fd, data, qsizetype(size), err)) {
            fail(err);
            return -1;
        }
        return size;
    }
    m_buffer.append(data, qsizetype(size));
    return size;
}

bool OutputFile::finish(QString& error)
{
    // Returns true at once after an earlier success, which lets commit() call finish() again when
    // a caller already did.
    if (m_finished)
        return true;
    // There is no open descriptor when create() never succeeded or an earlier finish() failed. The
    // recorded errno is reported, or EBADF when there is none.
    if (m_fd < 0) {
        error = fileErrorText(QStringLiteral("escribir"), m_target, m_errno ? m_errno : EBADF);
        return false;
    }
    // drain() records its own failure in m_errno, so its result is judged below through m_errno.
    drain();
    // A full disk or a network folder may report the failure only at the sync or the close.
    if (!m_errno && ::fsync(m_fd) != 0 && errno != EINVAL)
        fail(errno);
    // m_fd is cleared before close(), so discard() never closes the same descriptor a second time,
    // whatever close() returns.
    const int fd = m_fd;
    m_fd = -1;
    QIODevice::close();
    if (::close(fd) != 0 && !m_errno && errno != EINTR)
        fail(errno);
    // Any recorded failure removes the temporary file, leaving the target as it was.
    if (m_errno) {
        error = fileErrorText(QStringLiteral("escribir"), m_target, m_errno);
        discard();
        return false;
    }
    m_finished = true;
    return true;
}

// Until the rename the target is unchanged. Calls finish() first when the caller has not.
bool OutputFile::commit(QString& error)
{
    if (!finish(error))
        return false;
    // A rename failure, such as EXDEV or EACCES on the folder, leaves the target as it was and
    // removes the temporary file.
    if (::rename(encoded(m_temp).constData(), encoded(m_target).constData()) != 0) {
        error = fileErrorText(QStringLiteral("escribir"), m_target, errno);
        discard();
        return false;
    }
    // The temporary name no longer exists, so m_temp is cleared; later discard() calls then unlink
    // nothing.
    m_temp.clear();
    m_finished = false;
    // Syncs the folder so the rename itself is recorded on disk.
    syncFolder(QFileInfo(m_target).absolutePath());
    return true;
}

void OutputFile::discard()
{
    // Each step checks its own state, so discard() can run any number of times. After a successful
    // commit() it only clears the buffer.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        QIODevice::close();
    }
    if (!m_temp.isEmpty()) {
        ::unlink(encoded(m_temp).constData());
        m_temp.clear();
    }
    m_buffer.clear();
    m_finished = false;
}

// O_NONBLOCK makes opening a FIFO with no writer return at once instead of waiting. O_NOCTTY keeps
// a terminal from becoming the controlling one.
int openUserFile(const QString& path, QString& error, bool* missing)
{
    if (missing)
        *missing = false;
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // missing is set only for ENOENT. A permission error gets its own message about reading, and
    // every other errno uses fileErrorReason().
    if (fd < 0) {
        const int err = errno;
        if (missing)
            *missing = err == ENOENT;
        error = err == ENOENT ? QStringLiteral("No existe el archivo ") + path + QStringLiteral(".")
                : err == EACCES || err == EPERM
                    ? QStringLiteral("No es posible leer el archivo ") + path +
                          QStringLiteral(": no se tiene permiso de lectura.")
                    : QStringLiteral("No es posible leer el archivo ") + path + QStringLiteral(": ") +
                          fileErrorReason(err) + QStringLiteral(".");
        return -1;
    }
    struct stat st
    {
    };
    // Anything but a regular file is closed and refused. If fstat itself fails, st stays zeroed,
    // so the message is the not-a-regular-file one.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error =
            S_ISDIR(st.st_mode)
                ? QStringLiteral("No es posible leer ") + path + QStringLiteral(": es una carpeta.")
                : QStringLiteral("No es posible leer ") + path + QStringLiteral(": no es un archivo común.");
        return -1;
    }
    // Reads of a regular file never block; the flag only mattered for the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Uses the size from fstat as a first guess and then grows the buffer, so the result stays right
// when that size is wrong or changes during the read.
bool readUserFile(const QString& path, qint64 limit, QByteArray& data, QString& error, bool* missing)
{
    data.clear();
    const int fd = openUserFile(path, error, missing);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    const auto tooLarge = [&] {
        error = QStringLiteral("No es posible leer el archivo ") + path +
                QStringLiteral(": mide más de %1 MB.").arg(limit / (1024 * 1024));
    };
    // A file already known to be too large is refused before any memory is allocated.
    if (::fstat(fd, &st) == 0 && st.st_size > limit) {
        ::close(fd);
        tooLarge();
        return false;
    }
    // Never more than the limit, even from a file that grows while it is read.
    QByteArray out(qsizetype(qMin<qint64>(st.st_size, limit) + 1), Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        // When the buffer is full, it grows to double plus 4096, capped at limit + 1. Example:
        // with limit 16 MiB and a stat size of 0, the buffer is 1 byte, then 4098, then 12292, and
        // so on up to limit + 1.
        if (got == out.size()) {
            // got equals out.size() here, so got > limit means limit + 1 bytes have been read.
            if (got > limit)
                break;
            out.resize(qMin<qsizetype>(qsizetype(limit) + 1, got * 2 + 4096));
        }
        const ssize_t n = ::read(fd, out.data() + got, size_t(out.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            error = QStringLiteral("No es posible leer el archivo ") + path + QStringLiteral(": ") +
                    fileErrorReason(err) + QStringLiteral(".");
            return false;
        }
        // End of file.
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    // Having read limit + 1 bytes proves that the file exceeds the limit.
    if (got > limit) {
        tooLarge();
        return false;
    }
    out.truncate(got);
    data = out;
    return true;
}

} // namespace marcora::core
