/*
 * Loads the selected employees in card-ordered slices. Each slice is read after the previous
 * slice's last card; its permits and punches are then read and laid out as flat vectors with
 * per-employee offset tables. ChunkPrefetch runs the same loader on a worker thread with its own
 * connection, driven by a state machine (Idle, Asked, Reading, Ready) under one mutex and
 * condition variable: start asks, the thread reads, and take waits and swaps the result out. Chunk
 * buffers pass back and forth between caller and thread, so their storage is reused from slice to
 * slice.
 */
#include "runchunkloader.h"

#include "storage/database.h"
#include "storage/dialect.h"
#include "storage/queries/analysisqueries.h"

#include <QSqlError>
#include <QSqlQuery>

using marcora::storage::Dialect;
namespace queries = marcora::storage::queries::analysis;

namespace marcora::analysis {

namespace {

// Binds positionally, in list order, and always returns true.
bool bindAll(QSqlQuery& q, const QVariantList& values)
{
    for (const QVariant& v : values)
        q.addBindValue(v);
    return true;
}

} // namespace

void EmployeeChunk::clear()
{
    employees.clear();
    readErrors.clear();
    permits.clear();
    permitStart.clear();
    punches.clear();
    punchStart.clear();
}

// A chunk size of 0 or less becomes 1.
RunChunkLoader::RunChunkLoader(const AnalysisSelection& selection, int chunkSize, bool allowNative)
    : m_sel(selection), m_chunkSize(std::max(1, chunkSize)),
      m_punches(selection.whereClause(), selection.whereValues(), allowNative)
{
}

// Fails with the engine's message when preparing, running or stepping to the single result row
// fails.
bool RunChunkLoader::count(QSqlDatabase& db, const AnalysisSelection& sel, int& count, QString& error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(queries::countEmployees(sel.whereClause()))) {
        error = q.lastError().text();
        return false;
    }
    bindAll(q, sel.whereValues());
    if (!q.exec() || !q.next()) {
        error = q.lastError().text();
        return false;
    }
    count = q.value(0).toInt();
    return true;
}

bool RunChunkLoader::next(QSqlDatabase& db, const QString& after, EmployeeChunk& chunk, QString& error)
{
    // Cleared first, so a failed or empty read never leaves the previous slice's data behind.
    chunk.clear();
    if (!loadEmployees(db, after, chunk, error))
        return false;
    // With no employees, nothing more is read, and the empty chunk is returned as a success that
    // ends the run.
    if (chunk.employees.empty())
        return true;
    return loadPermits(db, chunk, error) && loadPunches(db, chunk, error);
}

bool RunChunkLoader::loadEmployees(QSqlDatabase& db, const QString& after, EmployeeChunk& chunk,
                                   QString& error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The binding order follows: the selection's values, then `after` when set, then the chunk
    // size last.
    if (!q.prepare(queries::employees(m_sel.whereClause(), !after.isEmpty()))) {
        error = q.lastError().text();
        return false;
    }
    bindAll(q, m_sel.whereValues());
    if (!after.isEmpty())
        q.addBindValue(after);
    q.addBindValue(m_chunkSize);
    if (!q.exec()) {
        error = q.lastError().text();
        return false;
    }
    // A null schedule column means no schedule and no error; a non-numeric value also means no
    // schedule, but puts a message in `why`, and when both columns fail, the second message
    // replaces the first.
    const auto key = [](const QVariant& v, QString& why) -> std::optional<int> {
        if (v.isNull())
            return std::nullopt;
        bool ok = false;
        const int k = v.toInt(&ok);
        if (!ok)
            why = QStringLiteral("El valor '%1' no es un número de horario válido.").arg(v.toString());
        return ok ? std::optional<int>(k) : std::nullopt;
    };
    while (q.next()) {
        Employee e;
        QString why;
        e.ID = q.value(0).toString();
        e.Normal = key(q.value(1), why);
        e.Extra = key(q.value(2), why);
        e.PrivEnt = Dialect::toBool(q.value(3));
        e.PrivSal = Dialect::toBool(q.value(4));
        e.PrivCheck = Dialect::toBool(q.value(5));
        e.PrivRepon = Dialect::toBool(q.value(6));
        chunk.employees.push_back(std::move(e));
        // Pushed for every employee, empty when its row read cleanly, so readErrors stays parallel
        // to employees.
        chunk.readErrors.push_back(why);
    }
    if (q.lastError().isValid()) {
        error = q.lastError().text();
        return false;
    }
    return true;
}

bool RunChunkLoader::loadPermits(QSqlDatabase& db, EmployeeChunk& chunk, QString& error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(queries::permitsOfCards())) {
        error = q.lastError().text();
        return false;
    }
    // Permits are asked for by card range, from the slice's first card to its last, plus the two
    // selection dates, the last bound before the first.
    q.addBindValue(chunk.employees.front().ID);
    q.addBindValue(chunk.employees.back().ID);
    q.addBindValue(Dialect::date(m_sel.lastDate));
    q.addBindValue(Dialect::date(m_sel.firstDate));
    if (!q.exec()) {
        error = q.lastError().text();
        return false;
    }
    const size_t n = chunk.employees.size();
    // One more entry than there are employees: entry e+1 is where employee e's permits end.
    chunk.permitStart.assign(n + 1, 0);
    size_t e = 0;
    while (q.next()) {
        const QString id = q.value(0).toString();
        // This merge relies on the rows coming ordered by card like the employees. For employees
        // A, B, C with one permit for C only: reaching C sets entries 1 and 2 to 0, the permit is
        // pushed, and the tail loop sets entry 3 to 1.
        while (e < n && chunk.employees[e].ID < id)
            chunk.permitStart[++e] = int(chunk.permits.size());
        // Cards inside the range that are not among the slice's employees are skipped.
        if (e >= n || chunk.employees[e].ID != id)
            continue;
        Permit p;
        const QVariant type = q.value(1);
        // A null type or name keeps the Permit default.
        if (!type.isNull())
            p.Type = type.toInt();
        p.PrFrom = Dialect::toDate(q.value(2));
        p.PrTo = Dialect::toDate(q.value(3));
        const QVariant name = q.value(4);
        if (!name.isNull())
            p.Name = name.toString();
        chunk.permits.push_back(std::move(p));
    }
    if (q.lastError().isValid()) {
        error = q.lastError().text();
        return false;
    }
    // Employees after the last matched row end at the total count, which gives them empty slices.
    while (e < n)
        chunk.permitStart[++e] = int(chunk.permits.size());
    return true;
}

namespace {

// Lays the punches out employee by employee: an employee's slice ends where the next one's
// first punch goes.
class ChunkPunches final : public storage::bulk::PunchSink
{
public:
    // Sizes the offset table up front, with every entry 0.
    explicit ChunkPunches(EmployeeChunk& chunk) : m_chunk(chunk)
    {
        m_chunk.punchStart.assign(m_chunk.employees.size() + 1, 0);
    }
    // `card` is the employee's position in the card list; indexes must not go backwards, and
    // employees skipped over get empty slices, as in the permit merge.
    void punch(size_t card, const QDate& date, int seconds, int function) override
    {
        while (m_e < card)
            m_chunk.punchStart[++m_e] = int(m_chunk.punches.size());
        m_chunk.punches.push_back({date, seconds, function});
    }
    // Must run after the last punch; otherwise the trailing entries stay 0 and those employees'
    // spans come out wrong.
    void finish()
    {
        while (m_e < m_chunk.employees.size())
            m_chunk.punchStart[++m_e] = int(m_chunk.punches.size());
    }

private:
    EmployeeChunk& m_chunk;
    size_t m_e = 0;
};

} // namespace

bool RunChunkLoader::loadPunches(QSqlDatabase& db, EmployeeChunk& chunk, QString& error)
{
    std::vector<QString> cards;
    cards.reserve(chunk.employees.size());
    for (const Employee& e : chunk.employees)
        cards.push_back(e.ID);
    ChunkPunches punches(chunk);
    // Reads from the first selected date to the day after the last, so the next day's punches are
    // there too.
    if (!m_punches.read(db, cards, m_sel.firstDate, m_sel.lastDate.addDays(1), punches, error))
        return false;
    punches.finish();
    return true;
}

// The chunk size is passed on unchanged; the loader raises it to at least 1.
ChunkPrefetch::ChunkPrefetch(const AnalysisSelection& selection, int chunkSize, bool allowNative)
    : m_sel(selection), m_chunkSize(chunkSize), m_native(allowNative)
{
}

// The stop flag is set under the lock, so the thread sees it at its next wait; join then waits for
// any read under way to end.
ChunkPrefetch::~ChunkPrefetch()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

// Only valid from Idle, so a slice started and not taken must be taken first. The thread is
// created on the first call and reused for later slices.
void ChunkPrefetch::start(const QString& after)
{
    {
        std::lock_guard lock(m_mutex);
        Q_ASSERT(m_state == State::Idle);
        m_after = after;
        m_state = State::Asked;
    }
    if (!m_thread.joinable())
        m_thread = std::thread([this]() { loop(); });
    m_wake.notify_all();
}

// True while the slice is asked, being read or ready, but only for the same `after`.
bool ChunkPrefetch::has(const QString& after) const
{
    std::lock_guard lock(m_mutex);
    return m_state != State::Idle && m_after == after;
}

bool ChunkPrefetch::take(EmployeeChunk& chunk, QString& error)
{
    std::unique_lock lock(m_mutex);
    // If nothing was started, the state is Idle, and the call fails at once instead of waiting
    // forever.
    m_wake.wait(lock, [this]() { return m_state == State::Ready || m_state == State::Idle; });
    if (m_state != State::Ready) {
        error = QStringLiteral("No se pidió la lectura de los empleados.");
        return false;
    }
    m_state = State::Idle;
    // The swap hands the caller the slice just read and gives the thread the caller's old buffers;
    // clearing them keeps their capacity for the next read.
    std::swap(chunk, m_chunk);
    m_chunk.clear();
    // A failed read yields an empty chunk along with the error text.
    if (!m_ok) {
        error = m_error;
        chunk.clear();
    }
    return m_ok;
}

void ChunkPrefetch::loop()
{
    // Declared first so that it closes the connection after the reader's statements are gone.
    const storage::ThreadConnection closeAtEnd;
    RunChunkLoader loader(m_sel, m_chunkSize, m_native);
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Stop is checked before the request, so a request still pending when the object is
        // destroyed is dropped.
        m_wake.wait(lock, [this]() { return m_stop || m_state == State::Asked; });
        if (m_stop)
            return;
        m_state = State::Reading;
        const QString after = m_after;
        // The reused buffers are taken out under the lock; the read itself then runs without it.
        EmployeeChunk chunk = std::move(m_chunk);
        // Unlocking during the read keeps has and the destructor from blocking on it.
        lock.unlock();
        QString error;
        bool ok = false;
        {
            QSqlDatabase db = storage::Database::connection(&error);
            // If the connection does not open, ok stays false with whatever error the connection
            // call set.
            ok = db.isOpen() && loader.next(db, after, chunk, error);
        }
        lock.lock();
        m_chunk = std::move(chunk);
        m_ok = ok;
        m_error = error;
        // Ready wakes take; the loop then sleeps until the next start.
        m_state = State::Ready;
        m_wake.notify_all();
    }
}

} // namespace marcora::analysis
