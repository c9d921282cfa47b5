#include "runchunkloader.h"

#include "storage/database.h"
#include "storage/dialect.h"
#include "storage/pgcopy.h"
#include "storage/queries/analysisqueries.h"
#include "storage/tables/event.h"

#include <QHash>

#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

using marcora::storage::Dialect;
namespace queries = marcora::storage::queries::analysis;

namespace marcora::analysis {

namespace {

bool bindAll(QSqlQuery& q, const QVariantList& values)
{
    for (const QVariant& v : values)
        q.addBindValue(v);
    return true;
}

int sqliteBind(sqlite3_stmt* st, int index, const QVariant& v)
{
    if (v.isNull())
        return sqlite3_bind_null(st, index);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return sqlite3_bind_int64(st, index, v.toLongLong());
    default: {
        const QByteArray text = v.toString().toUtf8();
        return sqlite3_bind_text(st, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

int digits(const unsigned char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const int c = p[i] - '0';
        if (c < 0 || c > 9)
            return -1;
        v = v * 10 + c;
    }
    return v;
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

RunChunkLoader::RunChunkLoader(const AnalysisSelection& selection, int chunkSize, bool allowNative)
    : m_sel(selection), m_chunkSize(std::max(1, chunkSize)), m_allowNative(allowNative)
{
}

RunChunkLoader::~RunChunkLoader()
{
    if (m_punchStmt)
        sqlite3_finalize(m_punchStmt);
}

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
    chunk.clear();
    if (!loadEmployees(db, after, chunk, error))
        return false;
    if (chunk.employees.empty())
        return true;
    return loadPermits(db, chunk, error) && loadPunches(db, chunk, error);
}

bool RunChunkLoader::loadEmployees(QSqlDatabase& db, const QString& after, EmployeeChunk& chunk,
                                   QString& error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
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
    q.addBindValue(chunk.employees.front().ID);
    q.addBindValue(chunk.employees.back().ID);
    q.addBindValue(Dialect::date(m_sel.lastDate));
    q.addBindValue(Dialect::date(m_sel.firstDate));
    if (!q.exec()) {
        error = q.lastError().text();
        return false;
    }
    const size_t n = chunk.employees.size();
    chunk.permitStart.assign(n + 1, 0);
    size_t e = 0;
    while (q.next()) {
        const QString id = q.value(0).toString();
        while (e < n && chunk.employees[e].ID < id)
            chunk.permitStart[++e] = int(chunk.permits.size());
        if (e >= n || chunk.employees[e].ID != id)
            continue;
        Permit p;
        const QVariant type = q.value(1);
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
    while (e < n)
        chunk.permitStart[++e] = int(chunk.permits.size());
    return true;
}

QString RunChunkLoader::punchSql() const
{
    return storage::tables::event::punchesOfSelection(m_sel.whereClause());
}

bool RunChunkLoader::loadPunches(QSqlDatabase& db, EmployeeChunk& chunk, QString& error)
{
    if (m_allowNative && storage::Database::sqliteHandle(db))
        return loadPunchesNative(db, chunk, error);
    if (m_allowNative && storage::Database::postgresHandle(db))
        return loadPunchesPostgres(db, chunk, error);

    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(punchSql())) {
        error = q.lastError().text();
        return false;
    }
    bindAll(q, m_sel.whereValues());
    q.addBindValue(chunk.employees.front().ID);
    q.addBindValue(chunk.employees.back().ID);
    q.addBindValue(Dialect::date(m_sel.firstDate));
    q.addBindValue(Dialect::date(m_sel.lastDate.addDays(1)));
    if (!q.exec()) {
        error = q.lastError().text();
        return false;
    }
    const size_t n = chunk.employees.size();
    chunk.punchStart.assign(n + 1, 0);
    size_t e = 0;
    while (q.next()) {
        const QString id = q.value(0).toString();
        while (e < n && chunk.employees[e].ID < id)
            chunk.punchStart[++e] = int(chunk.punches.size());
        if (e >= n || chunk.employees[e].ID != id)
            continue;
        const std::optional<int> t = Dialect::toTime(q.value(2));
        const QDate d = Dialect::toDate(q.value(1));
        if (!t || !d.isValid())
            continue;
        chunk.punches.push_back({d, *t, q.value(3).toInt()});
    }
    if (q.lastError().isValid()) {
        error = q.lastError().text();
        return false;
    }
    while (e < n)
        chunk.punchStart[++e] = int(chunk.punches.size());
    return true;
}

// The chunk's cards go to the server as one array and the rows come back in binary form, in no
// set order: the server then reads them by the key's index without sorting, and they are put in
// order here, where it is cheaper.
bool RunChunkLoader::loadPunchesPostgres(QSqlDatabase& db, EmployeeChunk& chunk, QString& error)
{
    const size_t n = chunk.employees.size();
    QByteArray cards;
    QHash<QByteArray, int> employeeOf;
    employeeOf.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i) {
        const QByteArray id = chunk.employees[i].ID.toUtf8();
        storage::PgCopy::appendElement(cards, id);
        employeeOf.insert(id, int(i));
    }
    storage::PgCopy::endArray(cards);
    storage::PgCopy pg(db);
    if (!pg.query(storage::tables::event::kPunchesOfCards,
                  {cards, Dialect::date(m_sel.firstDate).toString().toLatin1(),
                   Dialect::date(m_sel.lastDate.addDays(1)).toString().toLatin1()},
                  error))
        return false;
    struct Row
    {
        int employee;
        qint32 day; // from 2000-01-01
        int seconds;
        int function;
    };
    const int count = pg.rows();
    std::vector<Row> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const auto e = employeeOf.constFind(QByteArray::fromRawData(pg.value(i, 0), pg.length(i, 0)));
        if (e == employeeOf.cend())
            continue;
        rows.push_back({*e, pg.int32(i, 1), pg.seconds(i, 2), pg.isNull(i, 3) ? 0 : pg.int32(i, 3)});
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.employee != b.employee)
            return a.employee < b.employee;
        return a.day != b.day ? a.day < b.day : a.seconds < b.seconds;
    });
    chunk.punchStart.assign(n + 1, 0);
    chunk.punches.reserve(rows.size());
    size_t e = 0;
    qint32 lastDay = 0;
    QDate lastDate;
    for (const Row& r : rows) {
        while (e < size_t(r.employee))
            chunk.punchStart[++e] = int(chunk.punches.size());
        if (!lastDate.isValid() || r.day != lastDay) {
            lastDay = r.day;
            lastDate = QDate::fromJulianDay(storage::PgCopy::kEpochJulianDay + r.day);
        }
        chunk.punches.push_back({lastDate, r.seconds, r.function});
    }
    while (e < n)
        chunk.punchStart[++e] = int(chunk.punches.size());
    return true;
}

bool RunChunkLoader::loadPunchesNative(QSqlDatabase& db, EmployeeChunk& chunk, QString& error)
{
    sqlite3* h = storage::Database::sqliteHandle(db);
    if (!m_punchStmt) {
        const QByteArray sql = punchSql().toUtf8();
        if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &m_punchStmt, nullptr) != SQLITE_OK) {
            error = QString::fromUtf8(sqlite3_errmsg(h));
            m_punchStmt = nullptr;
            return false;
        }
    }
    sqlite3_stmt* st = m_punchStmt;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    int index = 1;
    for (const QVariant& v : m_sel.whereValues())
        sqliteBind(st, index++, v);
    sqliteBind(st, index++, chunk.employees.front().ID);
    sqliteBind(st, index++, chunk.employees.back().ID);
    sqliteBind(st, index++, Dialect::date(m_sel.firstDate));
    sqliteBind(st, index++, Dialect::date(m_sel.lastDate.addDays(1)));

    const size_t n = chunk.employees.size();
    chunk.punchStart.assign(n + 1, 0);
    size_t e = 0;
    QByteArray currentId;
    bool currentMatches = false;
    // Dates repeat for many punches in a row; convert each distinct text once.
    QDate lastDate;
    char lastDateText[10] = {};
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* idText = sqlite3_column_text(st, 0);
        const int idLen = sqlite3_column_bytes(st, 0);
        if (currentId.size() != idLen || memcmp(currentId.constData(), idText, size_t(idLen)) != 0) {
            currentId = QByteArray(reinterpret_cast<const char*>(idText), idLen);
            const QString id = QString::fromLatin1(currentId);
            while (e < n && chunk.employees[e].ID < id)
                chunk.punchStart[++e] = int(chunk.punches.size());
            currentMatches = e < n && chunk.employees[e].ID == id;
        }
        if (!currentMatches)
            continue;
        const auto* dt = sqlite3_column_text(st, 1);
        const auto* tt = sqlite3_column_text(st, 2);
        if (!dt || !tt || sqlite3_column_bytes(st, 1) < 10 || sqlite3_column_bytes(st, 2) < 5)
            continue;
        if (memcmp(dt, lastDateText, 10) != 0) {
            memcpy(lastDateText, dt, 10);
            lastDate = QDate(digits(dt, 4), digits(dt + 5, 2), digits(dt + 8, 2));
        }
        if (!lastDate.isValid())
            continue;
        const int hh = digits(tt, 2);
        const int mm = digits(tt + 3, 2);
        const int ss = sqlite3_column_bytes(st, 2) >= 8 ? digits(tt + 6, 2) : 0;
        if (hh < 0 || mm < 0 || ss < 0)
            continue;
        const int function = sqlite3_column_type(st, 3) == SQLITE_NULL ? 0 : sqlite3_column_int(st, 3);
        chunk.punches.push_back({lastDate, hh * 3600 + mm * 60 + ss, function});
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        error = QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_reset(st);
    if (!ok)
        return false;
    while (e < n)
        chunk.punchStart[++e] = int(chunk.punches.size());
    return true;
}

} // namespace marcora::analysis
