/*
 * Runs a ParadoxTable in a forked child and streams it to the parent over a pipe as tagged frames:
 * the field list first, then batches of records, then an end frame, or an error frame at any
 * point. open() forks and waits for the field list, next() decodes one batch per call, and frame()
 * gathers pipe bytes, polling every 50 ms so that the stop callback and the time limit are checked
 * between reads. A failure or the end calls finish(), which closes the pipe and reaps the child,
 * killing it unless the end frame came.
 */
#include "paradoxreader.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QIODevice>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace marcora::import {

namespace {

// Frames on the pipe: one tag byte, a 32-bit length, the payload.
constexpr char kFields = 'H'; // field list, record count, whether protected
constexpr char kRecords = 'R';
constexpr char kError = 'E'; // UTF-8 message
constexpr char kEnd = 'Z';
constexpr int kBatch = 256;
// No frame is larger: a batch of records whose memos or pictures are big still fits.
constexpr quint32 kMaxFrame = 512u << 20;

bool sendAll(int fd, const char* p, size_t left)
{
    while (left > 0) {
        const ssize_t w = ::write(fd, p, left);
        // A write interrupted by a signal is retried; any other failure, or no progress, gives up.
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        left -= size_t(w);
    }
    return true;
}

bool send(int fd, char tag, const QByteArray& payload)
{
    char head[5];
    head[0] = tag;
    const quint32 n = quint32(payload.size());
    // The length goes in host byte order; both ends come from one fork, so they agree.
    std::memcpy(head + 1, &n, sizeof n);
    return sendAll(fd, head, sizeof head) && sendAll(fd, payload.constData(), size_t(payload.size()));
}

int child(const QString& path, const QString& memoPath, const QStringList& passwords, int fd)
{
    ParadoxTable table;
    QString error;
    if (!table.open(path, memoPath, passwords, &error)) {
        send(fd, kError, error.toUtf8());
        return 1;
    }
    {
        QByteArray head;
        QDataStream ds(&head, QIODevice::WriteOnly);
        // The order here must match what open() reads from this frame.
        ds << qint64(table.recordCount()) << table.isEncrypted() << quint32(table.fields().size());
        for (const ParadoxTable::Field& f : table.fields())
            ds << f.name << qint32(f.type) << qint32(f.length) << qint32(f.decimals);
        if (!send(fd, kFields, head))
            return 1;
    }
    const int count = table.recordCount();
    QVariantList values;
    QStringList problems;
    for (int r = 0; r < count;) {
        QByteArray batch;
        QDataStream ds(&batch, QIODevice::WriteOnly);
        // Example: 600 records go as batches of 256, 256 and 88.
        const int n = std::min(kBatch, count - r);
        ds << qint32(n);
        for (int i = 0; i < n; ++i, ++r) {
            if (!table.read(r, values, problems, &error)) {
                send(fd, kError, error.toUtf8());
                return 1;
            }
            ds << values << problems;
        }
        if (!send(fd, kRecords, batch))
            return 1;
    }
    // Sent only after every batch; if the pipe closes without it, the parent treats the read as
    // abnormal.
    send(fd, kEnd, {});
    return 0;
}

} // namespace

ParadoxReader::~ParadoxReader()
{
    // A child still running is killed and reaped.
    finish(true);
}

void ParadoxReader::finish(bool kill)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_pid > 0) {
        // No kill after the end frame: the child exits by itself and waitpid only reaps it.
        if (kill)
            ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
}

bool ParadoxReader::open(const QString& path, const QString& memoPath, const QStringList& passwords,
                         QString& error, std::function<bool()> stop, int timeLimitMs)
{
    // Any earlier child is killed first, so one reader has at most one child.
    finish(true);
    m_path = path;
    m_stop = std::move(stop);
    m_limitMs = timeLimitMs;
    m_buffer.clear();
    m_fields.clear();
    m_count = 0;
    m_done = false;
    m_stopped = false;
    error.clear();

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = QStringLiteral("No es posible leer la tabla %1: %2")
                    .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = QStringLiteral("No es posible leer la tabla %1: %2")
                    .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        // The library talks on stderr about what it finds; its errors come back through the pipe.
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0)
            ::dup2(devnull, STDERR_FILENO);
        // An interrupt at the terminal is the parent's to handle; it then ends the child.
        ::signal(SIGINT, SIG_IGN);
        // The parent's clock stops a read that spins; this is the backstop should the parent die.
        const rlim_t seconds = rlim_t(timeLimitMs / 1000 + 5);
        const struct rlimit cpu
        {
            seconds, seconds
        };
        ::setrlimit(RLIMIT_CPU, &cpu);
        ::_exit(child(path, memoPath, passwords, fds[1]));
    }
    ::close(fds[1]);
    // The write end is closed just above, so the child's exit makes read() return 0 instead of
    // blocking.
    m_pid = pid;
    m_fd = fds[0];

    char tag = 0;
    QByteArray payload;
    if (!frame(tag, payload, error))
        return false;
    // The first frame has to be the field list; anything else means the child went astray.
    if (tag != kFields) {
        error =
            QStringLiteral("La lectura de la tabla %1 terminó de forma anormal; la tabla puede estar dañada.")
                .arg(path);
        finish(true);
        return false;
    }
    QDataStream ds(payload);
    quint32 n = 0;
    ds >> m_count >> m_encrypted >> n;
    for (quint32 i = 0; i < n && ds.status() == QDataStream::Ok; ++i) {
        ParadoxTable::Field f;
        qint32 type = 0, length = 0, decimals = 0;
        ds >> f.name >> type >> length >> decimals;
        f.type = type;
        f.length = length;
        f.decimals = decimals;
        m_fields.append(f);
    }
    return true;
}

bool ParadoxReader::next(QList<Record>& out, QString& error)
{
    out.clear();
    if (m_done)
        return true;
    char tag = 0;
    QByteArray payload;
    if (!frame(tag, payload, error))
        return false;
    // The end frame: the child is leaving on its own, so it is reaped without a signal.
    if (tag == kEnd) {
        m_done = true;
        finish(false);
        return true;
    }
    QDataStream ds(payload);
    qint32 n = 0;
    ds >> n;
    out.reserve(n);
    for (qint32 i = 0; i < n && ds.status() == QDataStream::Ok; ++i) {
        Record r;
        ds >> r.values >> r.problems;
        out.append(std::move(r));
    }
    // A wrong tag or a batch cut short discards the records already decoded from it.
    if (tag != kRecords || ds.status() != QDataStream::Ok) {
        out.clear();
        error =
            QStringLiteral("La lectura de la tabla %1 terminó de forma anormal; la tabla puede estar dañada.")
                .arg(m_path);
        finish(true);
        return false;
    }
    return true;
}

bool ParadoxReader::frame(char& tag, QByteArray& payload, QString& error)
{
    QElapsedTimer clock;
    clock.start();
    auto abnormal = [&] {
        error =
            QStringLiteral("La lectura de la tabla %1 terminó de forma anormal; la tabla puede estar dañada.")
                .arg(m_path);
        finish(true);
        return false;
    };
    for (;;) {
        // A frame needs its tag byte and four length bytes before its length is known.
        if (m_buffer.size() >= 5) {
            quint32 n = 0;
            std::memcpy(&n, m_buffer.constData() + 1, sizeof n);
            if (n > kMaxFrame)
                return abnormal();
            if (m_buffer.size() >= 5 + qsizetype(n)) {
                tag = m_buffer.at(0);
                payload = m_buffer.mid(5, n);
                m_buffer.remove(0, 5 + qsizetype(n));
                // An error frame carries the child's message, which becomes the caller's error.
                if (tag == kError) {
                    error = QString::fromUtf8(payload);
                    finish(true);
                    return false;
                }
                return true;
            }
        }
        if (m_fd < 0)
            return abnormal();
        // After a stop the error is left as it was; stopped() tells the caller why.
        if (m_stop && m_stop()) {
            m_stopped = true;
            finish(true);
            return false;
        }
        // The clock starts at each call, so the limit bounds the wait for one frame, not for the
        // whole table; 60000 ms is reported as 60 seconds.
        if (clock.elapsed() > m_limitMs) {
            error =
                QStringLiteral("La lectura de la tabla %1 no terminó en %2 segundos; la tabla puede estar "
                               "dañada.")
                    .arg(m_path)
                    .arg(m_limitMs / 1000.0);
            finish(true);
            return false;
        }
        pollfd p{m_fd, POLLIN, 0};
        // The 50 ms wait bounds how late a stop or the time limit is noticed.
        const int r = ::poll(&p, 1, 50);
        if (r < 0 && errno != EINTR)
            return abnormal();
        // A timeout or an interrupted poll goes back to the stop and time checks.
        if (r <= 0)
            continue;
        char buf[65536];
        const ssize_t got = ::read(m_fd, buf, sizeof buf);
        if (got > 0)
            m_buffer.append(buf, got);
        else if (got == 0 || errno != EINTR)
            return abnormal(); // the child ended (or died) without its last frame
    }
}

} // namespace marcora::import
