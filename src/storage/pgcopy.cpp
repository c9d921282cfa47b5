/*
 * Drives libpq directly on the connection Qt holds. exec runs statements without rows, and query
 * runs statements with parameters, keeping one result whose columns are read in binary form.
 * begin, send and end carry COPY FROM STDIN. A COPY needs begin or beginBinary, then rows written
 * to the buffer with sendIfFull between them, then end or abandon. m_copying records whether a
 * COPY is open, so end and abandon do nothing otherwise. Failures come back as text, and the
 * failing result's SQLSTATE is kept in m_sqlState. m_sqlState is cleared when a failure has no
 * result.
 */
#include "pgcopy.h"

#include "database.h"

#include <libpq-fe.h>

namespace marcora::storage {

// With a null handle, every call fails with lastError()'s message. The buffer reserve is one piece
// plus slack, so crossing sendIfFull's threshold rarely reallocates.
PgCopy::PgCopy(const QSqlDatabase& db) : m_conn(Database::postgresHandle(db))
{
    m_buffer.reserve(kPiece + 4096);
}

PgCopy::~PgCopy()
{
    // Frees the result kept by query(); PQclear accepts null.
    PQclear(m_result);
}

QString PgCopy::lastError() const
{
    return m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()
                  : QStringLiteral("La conexión a la base de datos no está abierta.");
}

bool PgCopy::failed(pg_result* r, QString& error)
{
    // With no result object, the connection's own message is used and no SQLSTATE is kept.
    error = r ? QString::fromUtf8(PQresultErrorMessage(r)).trimmed() : lastError();
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    m_sqlState = state ? QByteArray(state) : QByteArray();
    return false;
}

bool PgCopy::exec(const QByteArray& sql, QString& error, qint64* affected)
{
    if (!m_conn) {
        error = lastError();
        return false;
    }
    PGresult* r = PQexec(m_conn, sql.constData());
    const ExecStatusType st = PQresultStatus(r);
    // A statement that returns rows is also accepted; its rows are discarded.
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok)
        failed(r, error);
    else if (affected)
        *affected = QByteArray(PQcmdTuples(r)).toLongLong();
    PQclear(r);
    return ok;
}

bool PgCopy::query(const QByteArray& sql, const std::vector<QByteArray>& params, QString& error)
{
    // The previous result is freed first, so pointers taken from value() become invalid when the
    // next query runs.
    PQclear(m_result);
    m_result = nullptr;
    if (!m_conn) {
        error = lastError();
        return false;
    }
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const QByteArray& p : params)
        values.push_back(p.isNull() ? nullptr : p.constData());
    // Parameter types are left to the server, and parameters go in text form. The final 1 asks for
    // every result column in binary, which int32(), int64(), date() and seconds() decode.
    m_result = PQexecParams(m_conn, sql.constData(), int(values.size()), nullptr, values.data(), nullptr,
                            nullptr, 1);
    const ExecStatusType st = PQresultStatus(m_result);
    if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK)
        return true;
    failed(m_result, error);
    PQclear(m_result);
    m_result = nullptr;
    return false;
}

int PgCopy::rows() const
{
    return m_result ? PQntuples(m_result) : 0;
}

bool PgCopy::isNull(int row, int column) const
{
    return PQgetisnull(m_result, row, column) != 0;
}

const char* PgCopy::value(int row, int column) const
{
    return PQgetvalue(m_result, row, column);
}

int PgCopy::length(int row, int column) const
{
    return PQgetlength(m_result, row, column);
}

bool PgCopy::begin(const QByteArray& copyStatement, QString& error)
{
    if (!m_conn) {
        error = lastError();
        return false;
    }
    PGresult* r = PQexec(m_conn, copyStatement.constData());
    // Only PGRES_COPY_IN means the server is waiting for data. Any other status, including a plain
    // statement that succeeded, is a failure.
    const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
    if (!ok)
        failed(r, error);
    PQclear(r);
    // m_copying follows the outcome. The buffer is emptied so that bytes left from an earlier COPY
    // are never sent into this one.
    m_copying = ok;
    m_binary = false;
    m_buffer.clear();
    return ok;
}

bool PgCopy::beginBinary(const QByteArray& copyStatement, QString& error)
{
    if (!begin(copyStatement, error))
        return false;
    m_binary = true;
    // Signature, flags (no OIDs) and the length of an empty header extension.
    m_buffer.append("PGCOPY\n\377\r\n\0", 11);
    // This is the flags field, then the header-extension length, each a 32-bit zero.
    putBig(qint32(0));
    putBig(qint32(0));
    return true;
}

bool PgCopy::send(QString& error)
{
    if (m_buffer.isEmpty())
        return true;
    // PQputCopyData returns 1 when the data is queued; any other return counts as failure. On
    // failure the buffer is left as it was.
    if (PQputCopyData(m_conn, m_buffer.constData(), int(m_buffer.size())) != 1) {
        error = lastError();
        m_sqlState.clear();
        return false;
    }
    m_buffer.clear();
    return true;
}

bool PgCopy::end(QString& error, qint64* rows)
{
    if (!m_copying)
        return true;
    if (m_binary)
        putBig(qint16(-1));
    bool ok = send(error);
    m_copying = false;
    // If sending failed, the COPY is ended with an error message so the server rejects it. The
    // earlier error is kept, not replaced.
    if (PQputCopyEnd(m_conn, ok ? nullptr : "cancelado") != 1 && ok) {
        error = lastError();
        m_sqlState.clear();
        ok = false;
    }
    // The COPY's own result, then the end of the command.
    while (PGresult* r = PQgetResult(m_conn)) {
        // The first failure's message wins. Later results are still read and cleared, so the
        // connection is ready for the next command.
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            if (ok)
                failed(r, error);
            ok = false;
        } else if (rows) {
            *rows = QByteArray(PQcmdTuples(r)).toLongLong();
        }
        PQclear(r);
    }
    return ok;
}

void PgCopy::abandon()
{
    if (!m_copying)
        return;
    m_buffer.clear();
    // Ending with a message makes the server fail the COPY. Draining the results leaves the
    // connection able to take commands again.
    PQputCopyEnd(m_conn, "cancelado");
    m_copying = false;
    while (PGresult* r = PQgetResult(m_conn))
        PQclear(r);
}

void PgCopy::appendText(QByteArray& out, const QByteArray& utf8)
{
    // Example: a value with a tab inside becomes a backslash followed by t, so the tab cannot
    // split the row's columns.
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            out.append("\\\\", 2);
            break;
        case '\t':
            out.append("\\t", 2);
            break;
        case '\n':
            out.append("\\n", 2);
            break;
        case '\r':
            out.append("\\r", 2);
            break;
        default:
            out.append(c);
        }
    }
}

void PgCopy::appendElement(QByteArray& array, const QByteArray& value)
{
    // Example: elements x and a"b give {"x","a\"b" so far, and endArray adds the closing brace.
    array.append(array.isEmpty() ? '{' : ',');
    array.append('"');
    for (const char c : value) {
        if (c == '"' || c == '\\')
            array.append('\\');
        array.append(c);
    }
    array.append('"');
}

void PgCopy::appendText(QByteArray& out, const QString& text)
{
    appendText(out, text.toUtf8());
}

} // namespace marcora::storage
