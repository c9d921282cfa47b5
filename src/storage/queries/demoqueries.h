#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <memory>

namespace marcora::storage::bulk {
class EventInserter;
}

namespace marcora::storage::queries {

// Clock punches of origin 1 ("Archivo") written in bulk, a punch whose key is stored already
// left out, by the import's own bulk path (bulk::EventInserter) in one transaction: a large demo
// division thus loads in seconds, and a load given up writes nothing.
class ArchivePunchWriter
{
public:
    explicit ArchivePunchWriter(const QSqlDatabase& db);
    // Rolls back whatever was not finished.
    ~ArchivePunchWriter();
    ArchivePunchWriter(const ArchivePunchWriter&) = delete;
    ArchivePunchWriter& operator=(const ArchivePunchWriter&) = delete;

    bool begin(QString& error);
    // `card`: the card number (stored with 15 digits); `time`: seconds from midnight; `function`
    // 0 or 1 stores none.
    bool add(qint64 card, const QDate& date, int time, int function, QString& error);
    bool finish(QString& error);
    // The punches handed over so far.
    qint64 count() const { return m_count; }

private:
    QSqlDatabase m_db;
    std::unique_ptr<bulk::EventInserter> m_events;
    qint64 m_count = 0;
    bool m_open = false;
};

} // namespace marcora::storage::queries
