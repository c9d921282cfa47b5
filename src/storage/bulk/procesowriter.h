#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <memory>
#include <optional>

struct sqlite3_stmt;

namespace marcora::storage::bulk {

// Takes one day's values after the key (card, day), in procesoColumns() order, each as the kind
// of value it is: the engines differ only in how they encode each kind, so the caller writes the
// order once.
class ProcesoValues
{
public:
    virtual void number(int v) = 0;
    virtual void flag(bool v) = 0;
    virtual void real(double v) = 0;
    // Short texts that are plain ASCII (day names, outcome letters), at most 11 characters.
    virtual void shortText(const QString& t) = 0;
    virtual void permitName(const QString& t) = 0;
    virtual void time(std::optional<int> seconds) = 0;
    // A day without messages stores an empty text, never null.
    virtual void message(const QString& t) = 0;

protected:
    ~ProcesoValues() = default;
};

// A batch of days as the caller holds them, in card and day order.
class ProcesoBatch
{
public:
    virtual qsizetype size() const = 0;
    virtual const QString& card(qsizetype i) const = 0;
    virtual QDate day(qsizetype i) const = 0;
    virtual void values(qsizetype i, ProcesoValues& out) const = 0;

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
    // After the last batch, outside any transaction: tidies up what the run's rewrites left.
    void finish();
    // Stored days the run rewrote because their values changed (PostgreSQL).
    qint64 rewritten() const { return m_rewritten; }

private:
    bool writeNative(const ProcesoBatch& batch, QString& error);
    bool writeQt(const ProcesoBatch& batch, QString& error);
    bool writeCopy(const ProcesoBatch& batch, QString& error);

    QSqlDatabase m_db;
    bool m_native = false;
    bool m_copy = false;
    sqlite3_stmt* m_stmt = nullptr;
    std::unique_ptr<QSqlQuery> m_query;
    qint64 m_rewritten = 0;
};

} // namespace marcora::storage::bulk
