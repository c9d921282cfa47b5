#pragma once

#include "clockpunch.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

namespace marcora::import {

// Writes imported punches into Event inside one transaction that holds the table against other
// writers, by the fastest path the engine has:
//  - SQLite: BEGIN IMMEDIATE (takes the write lock at once; readers go on under WAL), then one
//    prepared INSERT OR IGNORE on the native handle per row; changes() tells a duplicate.
//  - PostgreSQL: BEGIN, LOCK TABLE Event IN EXCLUSIVE MODE (reads allowed), then multi-row
//    INSERT ... ON CONFLICT DO NOTHING in batches; the rows affected tell how many were new.
// A duplicate (already in the table, or earlier in the same run) is not an error: it is counted
// as rejected. Any other engine error is returned as one, and the caller rolls back.
class EventInserter
{
public:
    virtual ~EventInserter() = default;

    static std::unique_ptr<EventInserter> create(QSqlDatabase db);

    // Starts the transaction and locks the table. On failure nothing is left open.
    virtual bool begin(QString& error) = 0;
    virtual bool add(const ClockPunch& punch, QString& error) = 0;
    // Sends rows still waiting in a batch; the counters then cover every row added.
    virtual bool flush(QString& error) = 0;
    virtual bool commit(QString& error) = 0;
    virtual void rollback() = 0;

    qint64 accepted() const { return m_accepted; }
    qint64 duplicates() const { return m_duplicates; }

protected:
    qint64 m_accepted = 0;
    qint64 m_duplicates = 0;
};

} // namespace marcora::import
