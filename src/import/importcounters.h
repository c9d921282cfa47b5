#pragma once

#include <QString>

namespace marcora::import {

// Counters of an import run, as its window shows them.
struct ImportCounters
{
    qint64 processed = 0;
    qint64 accepted = 0;
    qint64 rejected = 0;
    qint64 bytesRead = 0;
    qint64 fileSize = -1; // -1 when the size cannot be found

    QString countersLine() const
    {
        return QStringLiteral("Registros Procesados: %1, Aceptados: %2, Rechazados: %3")
            .arg(processed)
            .arg(accepted)
            .arg(rejected);
    }
    // Bytes read as a share of the file, rounded; 100 at most.
    int percent() const
    {
        if (fileSize <= 0)
            return 0;
        const qint64 p = (bytesRead * 100 + fileSize / 2) / fileSize;
        return p >= 100 ? 100 : int(p);
    }
};

} // namespace marcora::import
