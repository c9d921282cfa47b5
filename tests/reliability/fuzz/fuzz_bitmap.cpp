// Photograph headers: any bytes as a bitmap.
#include "import/bitmapfile.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString error;
    marcora::import::BitmapFile::check(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                                       error);
    return 0;
}
