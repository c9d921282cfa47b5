/*
 * Builds and writes the lines of a station export. headerLine and punchLine lay out the fields,
 * and withCheck writes the StationCheck digits of the covered text into bytes 2 to 5. writeHeader
 * and write hand those lines to put, which appends the line ending and keeps the device's error
 * text when a write comes up short.
 */
#include "stationfilewriter.h"

#include "stationcheck.h"

#include <QIODevice>

namespace marcora::import {

namespace {

QByteArray withCheck(const QByteArray& body, int textStart)
{
    // body holds the line from byte 6 on; bytes 1 to 5 are "#" and the check value.
    QByteArray line = QByteArrayLiteral("#0000") + body;
    const QByteArray check = StationCheck::digits(QByteArrayView(line).sliced(textStart - 1));
    line.replace(1, 4, check);
    return line;
}

QByteArray digits(qint64 v, int width)
{
    // rightJustified pads but never cuts, so a longer number keeps all its digits; the range
    // checks in punchLine hold each field to its width.
    return QByteArray::number(v).rightJustified(width, '0');
}

} // namespace

StationFileWriter::StationFileWriter(QIODevice& out, QByteArray lineEnd)
    : m_out(out), m_eol(std::move(lineEnd))
{
}

QByteArray StationFileWriter::headerLine(const QString& stationName, const QDateTime& exportedAt)
{
    const QByteArray stamp = exportedAt.toString(QStringLiteral("yyyyMMddHHmm")).toLatin1();
    // The body starts at byte 6 and "# Fichoradat " fills bytes 6 to 18, so the covered text
    // begins with the stamp at byte 19.
    return withCheck(QByteArrayLiteral("# Fichoradat ") + stamp + ' ' + stationName.toUtf8(),
                     StationCheck::HeaderTextStart);
}

QByteArray StationFileWriter::punchLine(const ClockPunch& p, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    if (p.card <= 0 || p.card > 9999999999LL)
        return fail(QStringLiteral("La tarjeta %1 no cabe en 10 dígitos.").arg(p.card));
    if (p.function < 0 || p.function > 99)
        return fail(QStringLiteral("La función %1 no cabe en 2 dígitos.").arg(p.function));
    if (!p.date.isValid() || p.date.year() < 1 || p.date.year() > 9999)
        return fail(QStringLiteral("Fecha inválida."));
    // A time of 30600 gives 510 minutes, written as "08" and "30"; % 1440 wraps a value of a whole
    // day or more back into one day.
    const int minutes = (p.time / 60) % 1440;
    // "# " fills bytes 6 and 7, so the check covers the line from the card at byte 8 on.
    const QByteArray body = QByteArrayLiteral("# ") + digits(p.card, 10) + digits(p.date.day(), 2) +
                            digits(p.date.month(), 2) + digits(p.date.year(), 4) + digits(minutes / 60, 2) +
                            digits(minutes % 60, 2) + digits(p.function, 2);
    return withCheck(body, StationCheck::PunchTextStart);
}

bool StationFileWriter::put(const QByteArray& line)
{
    // A failed write returns -1, so any count short of the line plus its ending is treated as
    // failure.
    if (m_out.write(line + m_eol) != line.size() + m_eol.size()) {
        m_error = m_out.errorString();
        return false;
    }
    return true;
}

bool StationFileWriter::writeHeader(const QString& stationName, const QDateTime& exportedAt)
{
    return put(headerLine(stationName, exportedAt));
}

bool StationFileWriter::write(const ClockPunch& punch)
{
    // punchLine leaves its reason in m_error, and an empty line is never written.
    const QByteArray line = punchLine(punch, &m_error);
    return !line.isEmpty() && put(line);
}

} // namespace marcora::import
