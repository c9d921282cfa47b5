/*
 * Encodes a digit string as Interleaved 2 of 5 through libzint and turns the first row of the
 * encoded symbol into runs of dark modules, each given as a start and a width. `modules` receives
 * the symbol's width only on success and stays zero on every failure, so callers can treat zero as
 * nothing to draw.
 */
#include "barcode.h"

#include <zint.h>

namespace marcora::reports {

QList<QPair<int, int>> Barcode::interleaved2of5(const QString& digits, int* modules, QString* error)
{
    QList<QPair<int, int>> bars;
    *modules = 0;
    zint_symbol* symbol = ZBarcode_Create();
    if (!symbol)
        return bars;
    symbol->symbology = BARCODE_C25INTER;
    const QByteArray data = digits.toLatin1();
    const int rc =
        ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    if (rc >= ZINT_ERROR) {
        if (error)
            *error = QString::fromLatin1(symbol->errtxt);
        ZBarcode_Delete(symbol);
        return bars;
    }
    *modules = symbol->width;
    int start = -1;
    // The loop runs one step past the last module so that a bar touching the right edge is still
    // closed. For example, modules 1,1,0,1 give (0,2) and (3,1).
    for (int i = 0; i <= symbol->width; ++i) {
        const bool set = i < symbol->width && ((symbol->encoded_data[0][i / 8] >> (i % 8)) & 1);
        if (set && start < 0)
            start = i;
        if (!set && start >= 0) {
            bars.append({start, i - start});
            start = -1;
        }
    }
    ZBarcode_Delete(symbol);
    return bars;
}

} // namespace marcora::reports
