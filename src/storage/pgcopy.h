#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

struct pg_conn;

namespace marcora::storage {

// Bulk paths of PostgreSQL on the connection Qt has open: plain statements and COPY ... FROM
// STDIN in text form, straight through libpq, inside whatever transaction the connection has.
// Rows are written into `buffer()` by the caller (fields separated by tabs, rows ended by a
// line feed, text escaped with `appendText`) and sent in large pieces.
class PgCopy
{
public:
    explicit PgCopy(const QSqlDatabase& db);
    bool isOpen() const { return m_conn != nullptr; }

    // Runs a statement without rows; `affected` gets the rows it changed when given.
    bool exec(const QByteArray& sql, QString& error, qint64* affected = nullptr);

    // Starts "COPY <target> FROM STDIN".
    bool begin(const QByteArray& copyStatement, QString& error);
    QByteArray& buffer() { return m_buffer; }
    // Sends the buffer when it has grown past a piece's size.
    bool sendIfFull(QString& error) { return m_buffer.size() < kPiece || send(error); }
    // Sends what is left and ends the COPY; `rows` gets the rows the server took.
    bool end(QString& error, qint64* rows = nullptr);
    // Gives up a COPY in progress (the transaction is then failed and must be rolled back).
    void abandon();

    // A text value in COPY text form: backslash, tab, line feed and carriage return escaped.
    static void appendText(QByteArray& out, const QByteArray& utf8);
    static void appendText(QByteArray& out, const QString& text);
    static void appendNull(QByteArray& out) { out.append("\\N", 2); }

private:
    bool send(QString& error);
    QString lastError() const;

    static constexpr qsizetype kPiece = 1 << 18;

    pg_conn* m_conn = nullptr;
    QByteArray m_buffer;
    bool m_copying = false;
};

} // namespace marcora::storage
