#pragma once

#include "clocklayout.h"
#include "clockpunch.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

namespace marcora::import {

// Writes punch files in the layouts of the DIMEP and Topdata clocks the import recognises
// (demo data, tests, benchmarks). Station exports have their own writer (StationFileWriter);
// `writeFile` covers every format, station exports included.
//
// Card widths: 8226 Micropoint, 8606 Timepoint and Topdata take `cardDigits` digits (5 to 15;
// 8606 with 10 digits gives 21-character lines, which read as 8506 when the file's name begins
// with "a"); 8226-S and XP IP always write 15, 8506 always 7. Two-digit years are written as the
// year's last two digits. Function codes: one digit on 8226 Micropoint, 8506 and XP IP, two on
// 8226-S; 8606 and Topdata have none, and a punch's function is left out there.
class ClockFileWriter
{
public:
    explicit ClockFileWriter(QIODevice& out, ClockFormat format, int cardDigits = 6,
                             QByteArray lineEnd = QByteArrayLiteral("\r\n"));

    bool write(const ClockPunch& punch);
    QString errorString() const { return m_error; }

    // One line without its end; empty when the punch does not fit the format (`error` says why).
    static QByteArray line(ClockFormat format, const ClockPunch& punch, int cardDigits = 6,
                           QString* error = nullptr);

    // A file name the recognition reads as `format` ("Arqmovim.txt" for 8506, "Moviment.txt"
    // for 8606, and so on).
    static QString suggestedFileName(ClockFormat format);

    // Writes a whole file; a station export gets a header naming `stationName`.
    static bool writeFile(const QString& path, ClockFormat format, const QList<ClockPunch>& punches,
                          QString* error = nullptr, int cardDigits = 6,
                          const QString& stationName = QStringLiteral("Estación 1"));

private:
    QIODevice& m_out;
    ClockFormat m_format;
    int m_cardDigits;
    QByteArray m_eol;
    QString m_error;
};

} // namespace marcora::import
