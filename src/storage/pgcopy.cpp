#include "pgcopy.h"

#include "database.h"

#include <libpq-fe.h>

namespace marcora::storage {

PgCopy::PgCopy(const QSqlDatabase& db) : m_conn(Database::postgresHandle(db))
{
    m_buffer.reserve(kPiece + 4096);
}

QString PgCopy::lastError() const
{
    return m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()
                  : QStringLiteral("La conexión a la base de datos no está abierta.");
}

bool PgCopy::exec(const QByteArray& sql, QString& error, qint64* affected)
{
    if (!m_conn) {
        error = lastError();
        return false;
    }
    PGresult* r = PQexec(m_conn, sql.constData());
    const ExecStatusType st = PQresultStatus(r);
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok)
        error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    else if (affected)
        *affected = QByteArray(PQcmdTuples(r)).toLongLong();
    PQclear(r);
    return ok;
}

bool PgCopy::begin(const QByteArray& copyStatement, QString& error)
{
    if (!m_conn) {
        error = lastError();
        return false;
    }
    PGresult* r = PQexec(m_conn, copyStatement.constData());
    const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
    if (!ok)
        error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    m_copying = ok;
    m_buffer.clear();
    return ok;
}

bool PgCopy::send(QString& error)
{
    if (m_buffer.isEmpty())
        return true;
    if (PQputCopyData(m_conn, m_buffer.constData(), int(m_buffer.size())) != 1) {
        error = lastError();
        return false;
    }
    m_buffer.clear();
    return true;
}

bool PgCopy::end(QString& error, qint64* rows)
{
    if (!m_copying)
        return true;
    bool ok = send(error);
    m_copying = false;
    if (PQputCopyEnd(m_conn, ok ? nullptr : "cancelado") != 1 && ok) {
        error = lastError();
        ok = false;
    }
    // The COPY's own result, then the end of the command.
    while (PGresult* r = PQgetResult(m_conn)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            if (ok)
                error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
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
    PQputCopyEnd(m_conn, "cancelado");
    m_copying = false;
    while (PGresult* r = PQgetResult(m_conn))
        PQclear(r);
}

void PgCopy::appendText(QByteArray& out, const QByteArray& utf8)
{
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

void PgCopy::appendText(QByteArray& out, const QString& text)
{
    appendText(out, text.toUtf8());
}

} // namespace marcora::storage
