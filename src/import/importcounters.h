#pragma once

#include <QString>
#include <QStringList>

namespace marcora::import {

// Counters of an import run, as its window shows them.
struct ImportCounters
{
    qint64 processed = 0;
    qint64 accepted = 0;
    qint64 rejected = 0;
    qint64 bytesRead = 0;
    qint64 fileSize = -1; // -1 when the size cannot be found

    // Why lines were refused; together they make `rejected`.
    qint64 unreadable = 0;     // not a punch line of the recognised clock
    qint64 badCard = 0;        // card missing, not a number or 0
    qint64 invalid = 0;        // a field the line must have is missing or wrong (employee files)
    qint64 repeatedInFile = 0; // the same card, date and time earlier in the file
    qint64 alreadyStored = 0;  // the same card, date and time already in Event

    // "Rechazados: 1 ilegible, 35 ya existían." naming only the reasons that happened; empty
    // when no line was refused.
    QString refusalsLine() const
    {
        const struct
        {
            qint64 count;
            const char* one;
            const char* many;
        } reasons[] = {{unreadable, "ilegible", "ilegibles"},
                       {badCard, "con tarjeta no válida", "con tarjeta no válida"},
                       {invalid, "con datos no válidos", "con datos no válidos"},
                       {repeatedInFile, "repetido en el archivo", "repetidos en el archivo"},
                       {alreadyStored, "ya existía", "ya existían"}};
        QStringList parts;
        for (const auto& r : reasons)
            if (r.count > 0)
                parts << QStringLiteral("%1 %2").arg(r.count).arg(
                    QString::fromUtf8(r.count == 1 ? r.one : r.many));
        return parts.isEmpty()
                   ? QString()
                   : QStringLiteral("Rechazados: ") + parts.join(QStringLiteral(", ")) + QLatin1Char('.');
    }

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
