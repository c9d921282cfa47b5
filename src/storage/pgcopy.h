#pragma once

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QtEndian>
#include <cstring>
#include <vector>

struct pg_conn;
struct pg_result;

namespace marcora::storage {

// Bulk paths of PostgreSQL on the connection Qt has open: plain statements, statements with
// parameters whose rows come back in binary form, and COPY ... FROM STDIN in text or binary
// form, straight through libpq, inside whatever transaction the connection has. Rows are written
// into `buffer()` by the caller and sent in large pieces.
class PgCopy
{
public:
    explicit PgCopy(const QSqlDatabase& db);
    ~PgCopy();
    PgCopy(const PgCopy&) = delete;
    PgCopy& operator=(const PgCopy&) = delete;
    bool isOpen() const { return m_conn != nullptr; }

    // Runs a statement without rows; `affected` gets the rows it changed when given.
    bool exec(const QByteArray& sql, QString& error, qint64* affected = nullptr);

    // Runs a statement with text parameters (null arrays are SQL nulls); its rows stay in
    // binary form for `rows()`, `value()` and the readers below until the next statement.
    bool query(const QByteArray& sql, const std::vector<QByteArray>& params, QString& error);
    int rows() const;
    bool isNull(int row, int column) const;
    const char* value(int row, int column) const;
    int length(int row, int column) const;
    qint32 int32(int row, int column) const { return qFromBigEndian<qint32>(value(row, column)); }
    qint64 int64(int row, int column) const { return qFromBigEndian<qint64>(value(row, column)); }
    QDate date(int row, int column) const
    {
        return QDate::fromJulianDay(kEpochJulianDay + int32(row, column));
    }
    // A time column as whole seconds.
    int seconds(int row, int column) const { return int(int64(row, column) / 1000000); }

    // Starts "COPY <target> FROM STDIN" (text form) or "... (FORMAT binary)"; the binary header
    // and trailer are written here.
    bool begin(const QByteArray& copyStatement, QString& error);
    bool beginBinary(const QByteArray& copyStatement, QString& error);
    QByteArray& buffer() { return m_buffer; }
    // Sends the buffer when it has grown past a piece's size.
    bool sendIfFull(QString& error) { return m_buffer.size() < kPiece || send(error); }
    // Sends what is left and ends the COPY; `rows` gets the rows the server took.
    bool end(QString& error, qint64* rows = nullptr);
    // Gives up a COPY in progress (the transaction is then failed and must be rolled back).
    void abandon();

    // The five-character code of the last failed statement ("23505": a key already present).
    const QByteArray& sqlState() const { return m_sqlState; }
    static constexpr const char* kUniqueViolation = "23505";

    // A text value in COPY text form: backslash, tab, line feed and carriage return escaped.
    static void appendText(QByteArray& out, const QByteArray& utf8);
    static void appendText(QByteArray& out, const QString& text);
    static void appendNull(QByteArray& out) { out.append("\\N", 2); }

    // An array literal for a bound parameter, element by element ("{" first, then ","), each
    // quoted with its quotes and backslashes escaped; `endArray` closes it ("{}" when empty).
    static void appendElement(QByteArray& array, const QByteArray& value);
    static void endArray(QByteArray& array) { array.append(array.isEmpty() ? "{}" : "}"); }

    // Binary COPY rows: a row starts with its field count, then each field as its length and
    // bytes in network order (dates as days from 2000-01-01, times as microseconds).
    void row(qint16 fields) { putBig(fields); }
    void putNull() { putBig(qint32(-1)); }
    void putInt32(qint32 v)
    {
        putBig(qint32(4));
        putBig(v);
    }
    void putInt64(qint64 v)
    {
        putBig(qint32(8));
        putBig(v);
    }
    void putBool(bool v)
    {
        putBig(qint32(1));
        m_buffer.append(char(v ? 1 : 0));
    }
    void putFloat8(double v)
    {
        quint64 bits;
        static_assert(sizeof bits == sizeof v);
        std::memcpy(&bits, &v, sizeof bits);
        putBig(qint32(8));
        putBig(bits);
    }
    void putBytes(const char* data, qsizetype size)
    {
        putBig(qint32(size));
        m_buffer.append(data, size);
    }
    void putText(const QByteArray& utf8) { putBytes(utf8.constData(), utf8.size()); }
    void putDate(const QDate& d) { putInt32(qint32(d.toJulianDay() - kEpochJulianDay)); }
    // A time of day from seconds, the next day folded back onto the clock.
    void putTime(int seconds)
    {
        int s = seconds % 86400;
        if (s < 0)
            s += 86400;
        putInt64(qint64(s) * 1000000);
    }

    static constexpr qint64 kEpochJulianDay = 2451545; // 2000-01-01

private:
    template <class T> void putBig(T v)
    {
        const T b = qToBigEndian(v);
        m_buffer.append(reinterpret_cast<const char*>(&b), sizeof b);
    }
    bool send(QString& error);
    bool failed(pg_result* r, QString& error);
    QString lastError() const;

    static constexpr qsizetype kPiece = 1 << 18;

    pg_conn* m_conn = nullptr;
    pg_result* m_result = nullptr;
    QByteArray m_buffer;
    QByteArray m_sqlState;
    bool m_copying = false;
    bool m_binary = false;
};

} // namespace marcora::storage
