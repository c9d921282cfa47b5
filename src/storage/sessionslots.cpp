#include "sessionslots.h"

#include "database.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marcora::storage {

namespace {
// Advisory lock class for session slots, so other uses of advisory locks never collide.
constexpr int kAdvisoryClass = 0x4d52; // "MR"
int g_counter = 0;
} // namespace

SessionSlots::~SessionSlots()
{
    release();
}

QString SessionSlots::lockFile(const core::DatabaseAlias& alias)
{
    return QDir(alias.path).filePath(QStringLiteral("marcora.lock"));
}

int SessionSlots::claim(const core::DatabaseAlias& alias, QString* error)
{
    release();
    if (alias.isPostgres()) {
        m_pgConnection = QStringLiteral("marcora-session-%1").arg(++g_counter);
        QString err;
        QSqlDatabase db = Database::openNamed(alias, m_pgConnection, &err);
        if (!db.isOpen()) {
            if (error)
                *error = err;
            release();
            return 0;
        }
        QSqlQuery q(db);
        for (int n = 1; n <= kMaxSlots; ++n) {
            q.prepare(QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"));
            q.addBindValue(kAdvisoryClass);
            q.addBindValue(n);
            if (!q.exec() || !q.next()) {
                if (error)
                    *error = q.lastError().text();
                release();
                return 0;
            }
            if (q.value(0).toBool()) {
                m_number = n;
                return n;
            }
        }
        release();
        if (error)
            error->clear();
        return 0;
    }

    const QByteArray path = QFile::encodeName(lockFile(alias));
    // Every user who may open the database must be able to open the lock file, and no one else:
    // it takes the database file's permission bits (as SQLite's own -wal and -shm files do),
    // whatever the umask of the first user to start.
    mode_t mode = 0600;
    struct stat db;
    if (::stat(QFile::encodeName(Database::sqliteFile(alias)).constData(), &db) == 0)
        mode = db.st_mode & 0666;
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (m_fd >= 0)
        (void)::fchmod(m_fd, mode);
    else if (errno == EEXIST)
        m_fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + lockFile(alias);
        return 0;
    }
    for (int n = 1; n <= kMaxSlots; ++n) {
        struct flock fl;
        std::memset(&fl, 0, sizeof fl);
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = n;
        fl.l_len = 1;
        if (::fcntl(m_fd, F_OFD_SETLK, &fl) == 0) {
            m_number = n;
            return n;
        }
        if (errno != EAGAIN && errno != EACCES) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(errno));
            release();
            return 0;
        }
    }
    release();
    if (error)
        error->clear();
    return 0;
}

void SessionSlots::release()
{
    if (m_fd >= 0) {
        ::close(m_fd); // drops the lock
        m_fd = -1;
    }
    if (!m_pgConnection.isEmpty() && QSqlDatabase::contains(m_pgConnection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_pgConnection, false);
            db.close(); // ending the connection ends its advisory locks
        }
        QSqlDatabase::removeDatabase(m_pgConnection);
    }
    m_pgConnection.clear();
    m_number = 0;
}

} // namespace marcora::storage
