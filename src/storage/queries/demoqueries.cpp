#include "demoqueries.h"

#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/dialect.h"
#include "storage/pgcopy.h"

#include <QSqlError>
#include <cstdio>
#include <sqlite3.h>

namespace marcora::storage::queries {

namespace {

// Small enough that a failure late in a large load keeps what went in before it, large enough
// that the commits cost nothing next to the rows.
constexpr int kBatch = 20000;

const char* const kInsertIgnoring = "INSERT INTO Event (ID, EvDate, EvTime, EvType, EvFunction) VALUES "
                                    "(?, ?, ?, 1, ?) ON CONFLICT DO NOTHING";
const char* const kCreateStaging = "CREATE TEMPORARY TABLE marcora_demo_in (ID varchar(15), EvDate date, "
                                   "EvTime time, EvFunction integer) ON COMMIT DROP";
const char* const kCopyStaging = "COPY marcora_demo_in FROM STDIN";
// In key order, so that the rows lie in the table as the analysis reads them.
const char* const kMoveStaging =
    "INSERT INTO Event (ID, EvDate, EvTime, EvType, EvFunction) SELECT ID, EvDate, "
    "EvTime, 1, EvFunction FROM marcora_demo_in ORDER BY ID, EvDate, EvTime ON "
    "CONFLICT DO NOTHING";

} // namespace

ArchivePunchWriter::ArchivePunchWriter(const QSqlDatabase& db) : m_db(db) {}

ArchivePunchWriter::~ArchivePunchWriter()
{
    if (m_open)
        abandon();
    if (m_statement)
        sqlite3_finalize(m_statement);
}

void ArchivePunchWriter::abandon()
{
    if (m_sqlite) {
        sqlite3_reset(m_statement);
        sqlite3_exec(m_sqlite, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        if (m_pg)
            m_pg->abandon();
        m_query.finish();
        m_db.rollback();
    }
    m_open = false;
}

bool ArchivePunchWriter::sqliteFailed(QString& error)
{
    error = QString::fromUtf8(sqlite3_errmsg(m_sqlite));
    abandon();
    return false;
}

bool ArchivePunchWriter::begin(QString& error)
{
    m_count = 0;
    m_inBatch = 0;
    if ((m_sqlite = Database::sqliteHandle(m_db))) {
        if (sqlite3_prepare_v2(m_sqlite, kInsertIgnoring, -1, &m_statement, nullptr) != SQLITE_OK) {
            error = QString::fromUtf8(sqlite3_errmsg(m_sqlite));
            return false;
        }
        m_open = true;
        if (sqlite3_exec(m_sqlite, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return sqliteFailed(error);
        return true;
    }
    if (Database::postgresHandle(m_db)) {
        m_pg = std::make_unique<PgCopy>(m_db);
        if (!m_db.transaction()) {
            error = m_db.lastError().text();
            return false;
        }
        m_open = true;
        if (m_pg->exec(kCreateStaging, error) && m_pg->begin(kCopyStaging, error))
            return true;
        abandon();
        return false;
    }
    // Any other engine: Qt's own prepared statement.
    m_query = QSqlQuery(m_db);
    if (!m_query.prepare(QString::fromLatin1(kInsertIgnoring))) {
        error = DbAccess::errorText(m_query);
        return false;
    }
    if (!m_db.transaction()) {
        error = m_db.lastError().text();
        return false;
    }
    m_open = true;
    return true;
}

bool ArchivePunchWriter::add(const QByteArray& card, const QDate& date, int time, int function,
                             QString& error)
{
    if (!m_open) {
        error = QStringLiteral("No hay una carga de checadas abierta.");
        return false;
    }
    if (m_sqlite) {
        char day[16];
        char clock[16];
        const int dl =
            std::snprintf(day, sizeof day, "%04d-%02d-%02d", date.year(), date.month(), date.day());
        const int tl =
            std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", time / 3600, (time / 60) % 60, time % 60);
        sqlite3_bind_text(m_statement, 1, card.constData(), int(card.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_statement, 2, day, dl, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_statement, 3, clock, tl, SQLITE_TRANSIENT);
        if (function > 1)
            sqlite3_bind_int(m_statement, 4, function);
        else
            sqlite3_bind_null(m_statement, 4);
        if (sqlite3_step(m_statement) != SQLITE_DONE)
            return sqliteFailed(error);
        sqlite3_reset(m_statement);
        ++m_count;
        if (++m_inBatch >= kBatch) {
            m_inBatch = 0;
            if (sqlite3_exec(m_sqlite, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK ||
                sqlite3_exec(m_sqlite, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
                return sqliteFailed(error);
        }
        return true;
    }
    if (m_pg) {
        char buf[32];
        QByteArray& b = m_pg->buffer();
        // Escaped, so that no card can end a field or a row early.
        PgCopy::appendText(b, card);
        b.append('\t');
        b.append(buf, std::snprintf(buf, sizeof buf, "%04d-%02d-%02d\t%02d:%02d:%02d\t", date.year(),
                                    date.month(), date.day(), time / 3600, (time / 60) % 60, time % 60));
        if (function > 1)
            b.append(QByteArray::number(function));
        else
            PgCopy::appendNull(b);
        b.append('\n');
        ++m_count;
        if (m_pg->sendIfFull(error))
            return true;
        abandon();
        return false;
    }
    m_query.bindValue(0, QString::fromLatin1(card));
    m_query.bindValue(1, Dialect::date(date));
    m_query.bindValue(2, Dialect::time(time));
    m_query.bindValue(3, function > 1 ? QVariant(function) : QVariant());
    if (!m_query.exec()) {
        error = DbAccess::errorText(m_query);
        abandon();
        return false;
    }
    ++m_count;
    if (++m_inBatch >= kBatch) {
        m_inBatch = 0;
        if (!m_db.commit() || !m_db.transaction()) {
            error = m_db.lastError().text();
            abandon();
            return false;
        }
    }
    return true;
}

bool ArchivePunchWriter::finish(QString& error)
{
    if (!m_open) {
        error = QStringLiteral("No hay una carga de checadas abierta.");
        return false;
    }
    if (m_sqlite) {
        if (sqlite3_exec(m_sqlite, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            return sqliteFailed(error);
        m_open = false;
        return true;
    }
    if (m_pg && !(m_pg->end(error) && m_pg->exec(kMoveStaging, error))) {
        abandon();
        return false;
    }
    m_query.finish();
    if (!m_db.commit()) {
        error = m_db.lastError().text();
        abandon();
        return false;
    }
    m_open = false;
    return true;
}

} // namespace marcora::storage::queries
