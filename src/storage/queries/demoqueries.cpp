/*
 * Wraps one bulk::EventInserter per load. begin creates it and opens its transaction, add hands
 * over each punch, and finish commits. A failed add or commit rolls back and ends the load, after
 * which later calls fail with noLoadOpen. The destructor rolls back a load that is still open.
 */
#include "demoqueries.h"

#include "storage/bulk/eventinserter.h"

namespace marcora::storage::queries {

namespace {
QString noLoadOpen()
{
    return QStringLiteral("No hay una carga de checadas abierta.");
}
} // namespace

ArchivePunchWriter::ArchivePunchWriter(const QSqlDatabase& db) : m_db(db) {}

ArchivePunchWriter::~ArchivePunchWriter()
{
    if (m_open)
        m_events->rollback();
}

bool ArchivePunchWriter::begin(QString& error)
{
    m_count = 0;
    m_events = bulk::EventInserter::create(m_db);
    m_open = m_events->begin(error);
    return m_open;
}

bool ArchivePunchWriter::add(qint64 card, const QDate& date, int time, int function, QString& error)
{
    if (!m_open) {
        error = noLoadOpen();
        return false;
    }
    // Counted before the add, so a punch that fails is included in count().
    ++m_count;
    if (m_events->add({card, date, time, function}, error))
        return true;
    m_events->rollback();
    m_open = false;
    return false;
}

bool ArchivePunchWriter::finish(QString& error)
{
    if (!m_open) {
        error = noLoadOpen();
        return false;
    }
    m_open = false;
    if (m_events->commit(error))
        return true;
    m_events->rollback();
    return false;
}

} // namespace marcora::storage::queries
