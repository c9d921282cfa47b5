#pragma once

#include "core/settings.h"

#include <QString>

namespace marcora::storage {

// A session number 1..1023, held for the life of the process and released however it ends.
// SQLite: an exclusive lock on byte N of "marcora.lock" in the database folder (open-file-description
// locks, so the kernel drops them when the process dies and two claims in one process differ).
// PostgreSQL: an advisory lock on a connection kept for this purpose.
class SessionSlots
{
public:
    static constexpr int kMaxSlots = 1023;

    SessionSlots() = default;
    ~SessionSlots();
    SessionSlots(const SessionSlots&) = delete;
    SessionSlots& operator=(const SessionSlots&) = delete;

    // Takes the first free slot from 1 upwards. Returns 0 and fills `error` when none can be had
    // (error empty when all are taken).
    int claim(const core::DatabaseAlias& alias, QString* error);
    void release();
    int number() const { return m_number; }

    static QString lockFile(const core::DatabaseAlias& alias);

private:
    int m_number = 0;
    int m_fd = -1;
    QString m_pgConnection;
};

} // namespace marcora::storage
