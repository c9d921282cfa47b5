/*
 * Computes and checks the check value of station export lines: value sums each byte times its
 * 1-based position modulo 9973, digits writes that value as four characters, and lineMatches
 * compares them with bytes 2 to 5 of a line.
 */
#include "stationcheck.h"

namespace marcora::import {

int StationCheck::value(QByteArrayView text)
{
    qint64 sum = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // For "AB" the sum is 1*65 + 2*66 = 197, so the value is 197 and the digits are "0197".
        sum += qint64(i + 1) * static_cast<unsigned char>(text[i]);
        if (sum >= (qint64(1) << 52))
            sum %= Modulus;
    }
    return int(sum % Modulus);
}

QByteArray StationCheck::digits(QByteArrayView text)
{
    const int v = value(text);
    QByteArray out(4, '0');
    out[0] = char('0' + v / 1000);
    out[1] = char('0' + (v / 100) % 10);
    out[2] = char('0' + (v / 10) % 10);
    out[3] = char('0' + v % 10);
    return out;
}

bool StationCheck::lineMatches(QByteArrayView line, int textStart)
{
    if (line.size() < 5)
        return false;
    // textStart is 1-based; a line that ends before it covers no text, so its value is 0 and it
    // matches only "0000".
    const QByteArrayView text = line.size() >= textStart ? line.sliced(textStart - 1) : QByteArrayView();
    return line.sliced(1, 4) == QByteArrayView(digits(text));
}

} // namespace marcora::import
