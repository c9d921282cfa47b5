#pragma once

#include "settings.h"

#include <QString>

// Card and payroll numbers as shown and as barcode digits. Each follows the number formats of the
// settings it is given: the caller decides whose settings they are (the session's, a worker's copy,
// a test's), so none of these reads the global session.
namespace marcora::core {

// A card number as stored: 15 digits with leading zeros, so that text order is number order.
QString cardKey(qint64 number);
// The same from typed or stored digits; empty when the text is not a whole number of zero or more.
QString cardKey(const QString& digits);

// Digits for an identification-card barcode: the card padded to IDDigits, the prefix (two digits
// for Topdata clocks) in front, an optional check digit, and a leading "0" to make the count
// even. An empty card gives "0"; a card text that is not a whole number gives empty text.
QString BuildBarcodeNumber(const QString& cardText, bool withCheckDigit, int prefix,
                           const Settings& settings);

// A card number (stored with 15 digits, or as typed) in the display format: padded to IDDigits
// when IDFormat is on, plain otherwise. A text that is not a whole number is given back as it is.
QString FormatCardNumber(const QString& storedOrDigits, const Settings& settings);

// A payroll number as shown: when payroll numbers are numeric, padded to IDNDigits when IDNFormat
// is on, plain otherwise; alphanumeric numbers, and texts that are not whole numbers, as stored.
QString FormatPayrollNumber(const QString& stored, const Settings& settings);

} // namespace marcora::core
