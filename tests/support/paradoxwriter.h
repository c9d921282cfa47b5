#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace marcora::test {

// Writes Paradox tables with pxlib, the way an older installation's folder holds them.
class ParadoxWriter
{
public:
    struct Field
    {
        QString name;
        int type;       // Paradox field type: 0x01 alpha, 0x02 date, 0x03 short, 0x04 long, 0x06 number,
                        // 0x09 logical, 0x0C memo, 0x14 time, 0x16 autoincrement
        int length = 0; // alpha width, memo bytes kept in the row; 0: the type's own size
    };
    // Row values by field: QString (alpha and memo, written in Windows-1252), QDate, QTime, bool,
    // int, double; an invalid QVariant leaves the field empty.
    static bool write(const QString& path, const QList<Field>& fields, const QList<QVariantList>& rows,
                      QString* error, const QString& password = {});
    // Text as Windows-1252 bytes.
    static QByteArray windows1252(const QString& text);
};

} // namespace marcora::test
