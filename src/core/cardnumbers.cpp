/*
 * Turns card and payroll number text into stored keys, display text and barcode digits.
 * readWholeNumber keeps a number of any length as text, and padded adds zeros up to a width taken
 * from the given settings. cardKey instead parses the text into a 64-bit integer.
 */
#include "cardnumbers.h"

#include <QRegularExpression>

namespace marcora::core {

namespace {

struct WholeNumber
{
    bool valid = false;
    bool negative = false;
    QString digits; // without leading zeros; "0" for zero
};

// A whole number of any length (payroll numbers have up to 30 digits), kept as text.
WholeNumber readWholeNumber(const QString& text)
{
    // Only an optional sign and digits, after trimming, match; "12a" or an empty text leaves valid
    // false.
    static const QRegularExpression re(QStringLiteral("^([+-]?)([0-9]+)$"));
    WholeNumber n;
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return n;
    QString digits = m.captured(2);
    qsizetype firstNonZero = 0;
    // Stops one short of the end so an all-zero text keeps one digit: "000" gives "0" and "0042"
    // gives "42".
    while (firstNonZero < digits.size() - 1 && digits.at(firstNonZero) == QLatin1Char('0'))
        ++firstNonZero;
    n.digits = digits.mid(firstNonZero);
    // A minus on zero is dropped, so "-000" reads as plain "0".
    n.negative = m.captured(1) == QLatin1String("-") && n.digits != QLatin1String("0");
    n.valid = true;
    return n;
}

QString padded(const WholeNumber& n, int width)
{
    // Never cuts digits: "7" at width 4 gives "0007" ("-0007" when negative), while "12345" at
    // width 4 stays whole.
    const QString body = n.digits.rightJustified(width, QLatin1Char('0'));
    return n.negative ? QLatin1Char('-') + body : body;
}

QString formatWithPattern(const QString& text, const QString& pattern)
{
    const WholeNumber n = readWholeNumber(text);
    if (!n.valid)
        return text;
    // The pattern is a run of zeros: its length is the minimum number of digits.
    return padded(n, int(pattern.size()));
}

} // namespace

QString cardKey(qint64 number)
{
    return QStringLiteral("%1").arg(number, 15, 10, QLatin1Char('0'));
}

QString cardKey(const QString& digits)
{
    bool ok = false;
    // Empty or non-numeric text leaves ok false and gives an empty key.
    const qint64 n = digits.trimmed().toLongLong(&ok);
    if (!ok || n < 0)
        return {};
    return cardKey(n);
}

QString BuildBarcodeNumber(const QString& cardText, bool withCheckDigit, int prefix, const Settings& settings)
{
    if (cardText.trimmed().isEmpty())
        return QStringLiteral("0");
    const WholeNumber card = readWholeNumber(cardText);
    if (!card.valid || card.negative)
        return QString();
    const bool topdata = settings.topdataClocks();
    QString digits = padded(card, settings.IDDigits);
    if (prefix > 0)
        digits.prepend(QString::number(prefix).rightJustified(topdata ? 2 : 1, QLatin1Char('0')));
    if (withCheckDigit) {
        int check = 0;
        // Topdata check: the digit sum mod 10, so "123" gives 6.
        if (topdata) {
            int sum = 0;
            for (const QChar c : std::as_const(digits))
                sum += c.digitValue();
            check = sum % 10;
        } else {
            // Weights cycle from 2 to 9, starting at the rightmost digit. For "123" the sum is
            // 3·2+2·3+1·4=16, 16 mod 11 is 5, and the check is 11-5=6, giving "1236".
            int sum = 0;
            int weight = 2;
            for (qsizetype i = digits.size() - 1; i >= 0; --i) {
                sum += digits.at(i).digitValue() * weight;
                weight = weight == 9 ? 2 : weight + 1;
            }
            const int r = sum % 11;
            check = (r == 0 || r == 1) ? 0 : 11 - r;
        }
        digits.append(QString::number(check));
    }
    // "12345" becomes "012345".
    if (digits.size() % 2 != 0)
        digits.prepend(QLatin1Char('0'));
    return digits;
}

QString FormatCardNumber(const QString& storedOrDigits, const Settings& settings)
{
    return formatWithPattern(storedOrDigits, settings.idNumberFormat());
}

QString FormatPayrollNumber(const QString& stored, const Settings& settings)
{
    if (!settings.IDNNumeric)
        return stored;
    return formatWithPattern(stored, settings.idnNumberFormat());
}

} // namespace marcora::core
