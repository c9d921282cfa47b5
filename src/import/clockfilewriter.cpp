/*
 * Formats punches as fixed-layout text lines for several clock formats and writes them to a device
 * or a whole file. `line` delegates station exports to StationFileWriter. For the other formats it
 * picks card and function widths, checks the punch against them, and joins zero-padded fields in
 * each format's order. `write` adds the line end and keeps the reason for a failure in `m_error`.
 * `writeFile` chooses a writer by format and commits the output file only after every punch is
 * written, discarding it on any failure.
 */
#include "clockfilewriter.h"

#include "core/userfiles.h"

#include "stationfilewriter.h"

#include <QDateTime>

namespace marcora::import {

namespace {

QByteArray num(qint64 v, int width)
{
    // Left-pads with zeros, for example num(7, 2) gives "07". A longer value is not cut, which is
    // why callers check widths first.
    return QByteArray::number(v).rightJustified(width, '0');
}

// The largest value that fits in `digits` digits: limit(3) is 999, and limit(15) still fits in a
// qint64.
qint64 limit(int digits)
{
    qint64 m = 1;
    for (int i = 0; i < digits; ++i)
        m *= 10;
    return m - 1;
}

} // namespace

ClockFileWriter::ClockFileWriter(QIODevice& out, ClockFormat format, int cardDigits, QByteArray lineEnd)
    : m_out(out), m_format(format), m_cardDigits(cardDigits), m_eol(std::move(lineEnd))
{
}

QByteArray ClockFileWriter::line(ClockFormat format, const ClockPunch& p, int cardDigits, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    // Station lines are delegated before any width checks, so `cardDigits` does not apply to them.
    if (format == ClockFormat::Station)
        return StationFileWriter::punchLine(p, error);

    // `cardDigits` stays in force for 8226, 8606 and Topdata; the other cases replace it with a
    // fixed width.
    int cardWidth = cardDigits;
    int funcDigits = 0;
    bool fourDigitYear = false;
    switch (format) {
    case ClockFormat::Dimep8226:
        funcDigits = 1;
        break;
    case ClockFormat::Dimep8226S:
        cardWidth = 15;
        funcDigits = 2;
        break;
    case ClockFormat::Dimep8506:
        cardWidth = 7;
        funcDigits = 1;
        break;
    case ClockFormat::DimepXpIp:
        cardWidth = 15;
        funcDigits = 1;
        fourDigitYear = true;
        break;
    case ClockFormat::Dimep8606:
    case ClockFormat::Topdata:
        break;
    default:
        return fail(QStringLiteral("Formato de reloj sin escritor."));
    }
    if (cardWidth < 5 || cardWidth > 15)
        return fail(QStringLiteral("El ancho de tarjeta debe ser de 5 a 15 dígitos."));
    // The card must be positive and fit its width; a width of 7 allows up to 9999999.
    if (p.card <= 0 || p.card > limit(cardWidth))
        return fail(QStringLiteral("La tarjeta %1 no cabe en %2 dígitos.").arg(p.card).arg(cardWidth));
    // Formats without function digits skip this check, so the punch's function is left out.
    if (funcDigits > 0 && (p.function < 0 || p.function > limit(funcDigits)))
        return fail(QStringLiteral("La función %1 no cabe en el formato.").arg(p.function));
    // The 1 to 9999 range keeps a four-digit year field exactly four characters wide.
    if (!p.date.isValid() || p.date.year() < 1 || p.date.year() > 9999)
        return fail(QStringLiteral("Fecha inválida."));

    // `time` is in seconds. It is cut to whole minutes and wrapped into one day, so 61380 gives
    // 17:03 and 90000 gives 01:00.
    const int minutes = (p.time / 60) % 1440;
    const QByteArray card = num(p.card, cardWidth);
    const QByteArray dd = num(p.date.day(), 2), mo = num(p.date.month(), 2);
    // A two-digit year keeps the last two digits: 2024 becomes "24".
    const QByteArray yy = fourDigitYear ? num(p.date.year(), 4) : num(p.date.year() % 100, 2);
    const QByteArray hh = num(minutes / 60, 2), mi = num(minutes % 60, 2);
    const QByteArray fn = funcDigits ? num(p.function, funcDigits) : QByteArray();

    switch (format) {
    case ClockFormat::Dimep8226:
        // For example, function 1, card 1001 at width 6 on 4 March 2024 at 7:58 gives
        // "1,001001,240304 07:58".
        return fn + ',' + card + ',' + yy + mo + dd + ' ' + hh + ':' + mi;
    case ClockFormat::Dimep8226S:
        return card + dd + mo + yy + hh + mi + ' ' + fn + QByteArrayLiteral("  001");
    case ClockFormat::Dimep8506:
        return card + dd + mo + yy + hh + mi + ' ' + fn + QByteArrayLiteral("01");
    case ClockFormat::DimepXpIp:
        return card + dd + mo + yy + hh + mi + fn + QByteArrayLiteral("001");
    case ClockFormat::Dimep8606:
        // With 10 card digits this is 10 + 6 + 4 + 1 = 21 characters.
        return card + dd + mo + yy + hh + mi + '0';
    case ClockFormat::Topdata:
        // Four blanks: first field, date, time, card, last field.
        return QByteArrayLiteral("1 ") + dd + '/' + mo + '/' + yy + ' ' + hh + ':' + mi + ' ' + card +
               QByteArrayLiteral(" 0");
    default:
        return {};
    }
}

QString ClockFileWriter::suggestedFileName(ClockFormat format)
{
    // The names are the ones the recognition reads as each format; any format without a name gets
    // a generic one.
    switch (format) {
    case ClockFormat::Dimep8506:
        return QStringLiteral("Arqmovim.txt");
    case ClockFormat::Dimep8606:
        return QStringLiteral("Moviment.txt");
    case ClockFormat::Dimep8226:
        return QStringLiteral("Micropoint.txt");
    case ClockFormat::Dimep8226S:
        return QStringLiteral("MicropointS.txt");
    case ClockFormat::DimepXpIp:
        return QStringLiteral("MicropointXP.txt");
    case ClockFormat::Topdata:
        return QStringLiteral("Topdata.txt");
    case ClockFormat::Station:
        return QStringLiteral("Fichora.txt");
    default:
        return QStringLiteral("Reloj.txt");
    }
}

bool ClockFileWriter::write(const ClockPunch& punch)
{
    const QByteArray l = line(m_format, punch, m_cardDigits, &m_error);
    // An empty line means `line` refused the punch and has already written the reason into
    // `m_error`.
    if (l.isEmpty())
        return false;
    // A short write counts as a failure, and the device's error text replaces `m_error`.
    if (m_out.write(l + m_eol) != l.size() + m_eol.size()) {
        m_error = m_out.errorString();
        return false;
    }
    return true;
}

bool ClockFileWriter::writeFile(const QString& path, ClockFormat format, const QList<ClockPunch>& punches,
                                QString* error, int cardDigits, const QString& stationName)
{
    core::OutputFile file(path);
    QString why;
    // Every failure discards the partly written output file before returning false.
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        file.discard();
        return false;
    };
    if (!file.create(why))
        return fail(why);
    if (format == ClockFormat::Station) {
        StationFileWriter w(file);
        // A station export writes its header, stamped with the current time, before any punch.
        if (!w.writeHeader(stationName, QDateTime::currentDateTime()))
            return fail(w.errorString());
        for (const ClockPunch& p : punches)
            if (!w.write(p))
                return fail(w.errorString());
    } else {
        ClockFileWriter w(file, format, cardDigits);
        for (const ClockPunch& p : punches)
            if (!w.write(p))
                return fail(w.errorString());
    }
    // The file is committed only after every punch has been written without error.
    if (!file.commit(why))
        return fail(why);
    return true;
}

} // namespace marcora::import
