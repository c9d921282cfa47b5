#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <vector>

struct sqlite3_stmt;

namespace marcora::storage::bulk {

// Takes the punches read: card by card in the order the cards were given, each card's in date and
// time order. `card` is the card's index in that list; `function` is 0 when none is stored.
class PunchSink
{
public:
    virtual void punch(size_t card, const QDate& date, int seconds, int function) = 0;

protected:
    ~PunchSink() = default;
};

// Reads the punches of a slice of the selected employees, a slice at a time, through each
// engine's own interface: on SQLite one prepared statement kept for the whole run, on PostgreSQL
// the slice's cards as one array and the rows in binary form. `allowNative` false: Qt's own
// query on either engine.
class PunchReader
{
public:
    // `selection`: a condition on Emplea with `?` placeholders, `values` their values.
    PunchReader(const QString& selection, QVariantList values, bool allowNative = true);
    ~PunchReader();
    PunchReader(const PunchReader&) = delete;
    PunchReader& operator=(const PunchReader&) = delete;

    // The punches of `cards` (in stored order, none repeated) dated from `from` to the day before
    // `until`.
    bool read(QSqlDatabase& db, const std::vector<QString>& cards, const QDate& from, const QDate& until,
              PunchSink& sink, QString& error);

private:
    bool readQt(QSqlDatabase& db, const std::vector<QString>& cards, const QDate& from, const QDate& until,
                PunchSink& sink, QString& error);
    bool readNative(QSqlDatabase& db, const std::vector<QString>& cards, const QDate& from,
                    const QDate& until, PunchSink& sink, QString& error);
    bool readPostgres(QSqlDatabase& db, const std::vector<QString>& cards, const QDate& from,
                      const QDate& until, PunchSink& sink, QString& error);

    QString m_sql;
    QVariantList m_values;
    bool m_allowNative;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace marcora::storage::bulk
