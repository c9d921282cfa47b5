#pragma once

#include "distinctcounter.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

namespace marcora::storage::bulk {

// One punch of origin 1 (read from a clock or a file). `card` is stored with 15 digits; `time` is
// seconds since midnight; `function` is the code pressed at the clock, 0 or 1 storing none.
struct EventPunch
{
    qint64 card = 0;
    QDate date;
    int time = 0;
    int function = 0;

    bool storesFunction() const { return function > 1; }
};

// Writes imported punches into Event inside one transaction that holds the table against other
// writers, by the fastest path the engine has:
//  - SQLite: BEGIN IMMEDIATE (takes the write lock at once; readers go on under WAL), a page
//    cache sized to the file, then rows gathered in blocks, each sorted by the key (stable, so
//    the first of two equal punches still wins) and written with one prepared INSERT OR IGNORE
//    on the native handle: the key B-tree is then filled in sweeps instead of at random.
//    changes() tells a duplicate.
//  - PostgreSQL: BEGIN, LOCK TABLE Event IN EXCLUSIVE MODE (reads allowed), rows gathered in
//    steps sorted by the key and streamed by binary COPY, straight into Event while no stored
//    key comes up, else through a temporary table and one INSERT ... SELECT ... ON CONFLICT DO
//    NOTHING; the rows the server inserted tell how many were new.
// A duplicate (already in the table, or earlier in the same run) is not an error: it is counted
// as rejected. Any other engine error is returned as one, and the caller rolls back.
class EventInserter
{
public:
    virtual ~EventInserter() = default;

    // `expectedBytes`: the size of the file being imported, to size the engine's cache.
    // `joined`: the caller has a transaction open already (and has taken the write lock); the
    // rows join it, and the caller commits or rolls back the whole of it.
    static std::unique_ptr<EventInserter> create(QSqlDatabase db, qint64 expectedBytes = 0,
                                                 bool joined = false);

    // Starts the transaction and locks the table. On failure nothing is left open.
    virtual bool begin(QString& error) = 0;
    virtual bool add(const EventPunch& punch, QString& error) = 0;
    // Writes every row still waiting; the counters then cover every row added.
    virtual bool flush(QString& error) = 0;
    // Rows added but not yet written (neither accepted nor refused so far).
    virtual qint64 pending() const = 0;
    // Writes the rows still waiting, runs beforeCommit and commits (joined: leaves the commit to
    // the caller). On failure the caller rolls back.
    bool commit(QString& error);
    virtual void rollback() = 0;

    // PostgreSQL: the rows gathered, sorted and written together (tests make it small to cross
    // from one to the next within a short file). Returns the size it had.
    static qint64 setStepRows(qint64 rows);

    // Runs inside the run's transaction after the last row is written, just before the commit
    // (the audit entry of the import); false stops the commit.
    std::function<bool(QString& error)> beforeCommit;

    qint64 accepted() const { return m_accepted; }
    qint64 duplicates() const { return m_duplicates; }
    // After flush: how many of the duplicates repeat a punch added earlier in this run; the
    // rest were in the table before it (a punch both stored and repeated counts once as stored).
    // Told from a 64-bit mix of each key, kept on disk beyond a few MB: memory stays flat.
    bool repeatedInRun(qint64& repeated, QString& error);

protected:
    // After the last row is written, before beforeCommit: what the engine lets go of first.
    virtual void finishWriting() {}
    // Ends the run's part of the transaction: the commit, or when joined what is the run's own.
    virtual bool commitTransaction(QString& error) = 0;

    // Every add() passes its punch here first.
    bool noteKey(const EventPunch& punch, QString& error);

    qint64 m_accepted = 0;
    qint64 m_duplicates = 0;

private:
    DistinctCounter m_keys;
};

} // namespace marcora::storage::bulk
