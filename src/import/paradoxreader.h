#pragma once

#include "paradoxtable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <sys/types.h>

namespace marcora::import {

// Reads one Paradox table in a child process and hands its records over in batches. The tables
// come from other programs and other times; a damage no check foresees can still send the
// library round forever or take it down. Here that costs a child process: the parent stops
// waiting when no batch came within the time limit, or when `stop` says so (the user's cancel),
// and kills the child. The child writes ahead only as far as the pipe holds, so memory stays
// flat whatever the table's size.
class ParadoxReader
{
public:
    struct Record
    {
        QVariantList values;  // one per field, as ParadoxTable::read gives them
        QStringList problems; // one per field, empty when the value is sound
    };
    static constexpr int kDefaultTimeLimitMs = 60000;

    ParadoxReader() = default;
    ~ParadoxReader();
    ParadoxReader(const ParadoxReader&) = delete;
    ParadoxReader& operator=(const ParadoxReader&) = delete;

    // Starts the child on `path` (see ParadoxTable::open) and waits for its fields. False with a
    // Spanish message naming the table; after a stop the message is empty and stopped() is true.
    bool open(const QString& path, const QString& memoPath, const QStringList& passwords, QString& error,
              std::function<bool()> stop = {}, int timeLimitMs = kDefaultTimeLimitMs);
    const QList<ParadoxTable::Field>& fields() const { return m_fields; }
    qint64 recordCount() const { return m_count; }
    bool encrypted() const { return m_encrypted; }

    // The next records (a few hundred) into `out`; true with `out` empty once every record was
    // handed over. False as open() is.
    bool next(QList<Record>& out, QString& error);
    bool stopped() const { return m_stopped; }

private:
    // Waits for one whole frame from the child; false with the error set when none comes.
    bool frame(char& tag, QByteArray& payload, QString& error);
    void finish(bool kill);

    QString m_path;
    std::function<bool()> m_stop;
    int m_limitMs = kDefaultTimeLimitMs;
    pid_t m_pid = -1;
    int m_fd = -1;
    QByteArray m_buffer;
    QList<ParadoxTable::Field> m_fields;
    qint64 m_count = 0;
    bool m_encrypted = false;
    bool m_done = false;
    bool m_stopped = false;
};

} // namespace marcora::import
