#pragma once

#include <QByteArray>
#include <QString>

namespace marcora::import {

// Loads a Windows bitmap (".bmp") for an employee's photograph. The import layer has no image
// library, so the file's headers are checked for what a bitmap must be (signature, header size,
// dimensions, bit depth, pixel data inside the file) and its bytes are kept as they are.
class BitmapFile
{
public:
    static constexpr qint64 MaxSize = 16 * 1024 * 1024;

    // The file's bytes, or false with the reason in `error` (Spanish, for the report file).
    static bool load(const QString& path, QByteArray& data, QString& error);
    static bool check(const QByteArray& data, QString& error);
};

} // namespace marcora::import
