#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace marcora::import {

// The four-digit check value of a Fichora station export line (bytes 2 to 5 of every line).
// It is the position-weighted sum of the byte values of the covered text, taken modulo the
// prime 9973: S = 1*b1 + 2*b2 + ... + n*bn, value = S mod 9973, written as four digits.
// Weighting by position catches swapped characters; a prime modulus means no single changed
// byte can leave the value unchanged. It catches accidental edits only: the sum is published,
// so anyone who changes a line can recompute it. The administrator guide
// (docs/admin/estaciones.md) shows a worked example and says so.
class StationCheck
{
public:
    // Text of a header line is covered from position 19, of a punch line from position 8.
    static constexpr int HeaderTextStart = 19;
    static constexpr int PunchTextStart = 8;
    static constexpr int Modulus = 9973;

    static int value(QByteArrayView text);
    static QByteArray digits(QByteArrayView text); // four digits, zero-padded

    // Whether a whole line's bytes 2..5 hold the check value of its text from `textStart`.
    static bool lineMatches(QByteArrayView line, int textStart);
};

} // namespace marcora::import
