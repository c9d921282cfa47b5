#pragma once

#include <QList>
#include <QString>

namespace marcora::reports {

// Interleaved 2 of 5 bars of a barcode number (an even count of digits), drawn with libzint.
class Barcode
{
public:
    // Bars as (first module, width in modules) from the left; empty with `error` set when the
    // text cannot be encoded.
    static QList<QPair<int, int>> interleaved2of5(const QString& digits, int* modules,
                                                  QString* error = nullptr);
};

} // namespace marcora::reports
