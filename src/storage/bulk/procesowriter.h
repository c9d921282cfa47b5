#pragma once

#include "storage/tables/proceso.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace marcora::storage {
class DaySummaryWriter;
}

namespace marcora::storage::bulk {

// A batch of days as the caller holds them, in card and day order; each is written column by
// column as tables::proceso::kColumns declares them.
class ProcesoBatch
{
public:
    virtual qsizetype size() const = 0;
    virtual const tables::ProcesoRow& row(qsizetype i) const = 0;

protected:
    ~ProcesoBatch() = default;
};

// Writes days as Proceso rows: one prepared insert-or-overwrite on the key (ID, ProcDay), a batch
// per transaction. A failed batch is rolled back whole, so the caller can offer to try it again.
// On SQLite the rows go through the engine's own interface; on PostgreSQL a batch is streamed by
// COPY, straight into Proceso when none of its days is stored yet, otherwise into a temporary
// table from which only the changed and the new days are written. `allowNative` false: Qt's own
// prepared statement on either engine.
class ProcesoWriter
{
public:
    explicit ProcesoWriter(QSqlDatabase db, bool allowNative = true);
    ~ProcesoWriter();
    ProcesoWriter(const ProcesoWriter&) = delete;
    ProcesoWriter& operator=(const ProcesoWriter&) = delete;

    bool write(const ProcesoBatch& batch, QString& error);
    // After the last batch, outside any transaction: tidies up what the run's rewrites left and
    // gives the connection back its own durability, so the commit that follows waits for the
    // disk again (on SQLite that also makes every batch before it durable).
    void finish();
    // Stored days the run rewrote because their values changed (PostgreSQL).
    qint64 rewritten() const { return m_rewritten; }

private:
    bool writeNative(const ProcesoBatch& batch, QString& error);
    void restoreDurability();
    bool writeQt(const ProcesoBatch& batch, QString& error);
    bool writeCopy(const ProcesoBatch& batch, QString& error);

    QSqlDatabase m_db;
    bool m_native = false;
    bool m_copy = false;
    sqlite3_stmt* m_stmt = nullptr;
    int m_synchronous = -1; // SQLite: the connection's own setting while the batches run lighter
    std::unique_ptr<QSqlQuery> m_query;
    // The dashboard's per-year summary, kept in step in each batch's transaction.
    std::unique_ptr<storage::DaySummaryWriter> m_summary;
    qint64 m_rewritten = 0;
};

} // namespace marcora::storage::bulk
