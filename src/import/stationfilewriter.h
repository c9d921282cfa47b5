#pragma once

#include "clockpunch.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QIODevice;

namespace marcora::import {

// Writes Fichora station exports as the import expects them (see docs/admin/estaciones.md):
//   header  "#" + check + "# Fichoradat " + AAAAMMDDhhmm + " " + station name
//   punch   "#" + check + "# " + card (10 digits) + DDMMAAAA + hhmm + function (2 digits)
// The check (bytes 2 to 5) covers the header from byte 19 and a punch line from byte 8.
class StationFileWriter
{
public:
    explicit StationFileWriter(QIODevice& out, QByteArray lineEnd = QByteArrayLiteral("\r\n"));

    bool writeHeader(const QString& stationName, const QDateTime& exportedAt);
    bool write(const ClockPunch& punch);
    QString errorString() const { return m_error; }

    static QByteArray headerLine(const QString& stationName, const QDateTime& exportedAt);
    // Empty when the punch does not fit the layout (card over 10 digits, function over 99,
    // year outside 1..9999); `error` then says why.
    static QByteArray punchLine(const ClockPunch& punch, QString* error = nullptr);

private:
    bool put(const QByteArray& line);

    QIODevice& m_out;
    QByteArray m_eol;
    QString m_error;
};

} // namespace marcora::import
