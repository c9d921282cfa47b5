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
        int type;       // Paradox field type: 0x01 alpha, 0x02 date, 0x03 short, 0x04 long, 0x05 money,
                        // 0x06 number, 0x09 logical, 0x0C memo, 0x10 graphic, 0x14 time,
                        // 0x15 timestamp, 0x16 autoincrement, 0x17 BCD
        int length = 0; // alpha width, memo bytes kept in the row; 0: the type's own size
    };
    // Row values by field: QString (alpha and memo, written in Windows-1252), QByteArray (graphic:
    // the picture's bytes), QDate, QTime, QDateTime, bool, int, double (money, number, BCD); an
    // invalid QVariant leaves the field blank (all its bytes zero, as the old program leaves them).
    // With a `password` the table is protected (encrypted) with it.
    static bool write(const QString& path, const QList<Field>& fields, const QList<QVariantList>& rows,
                      QString* error, const QString& password = {});
    // Damage, as copies of old folders show it: block `block` (1-based) of the table gets `next`
    // as its following block (its own number makes a loop; beyond the file, a wild pointer).
    static bool linkBlock(const QString& path, int block, int next, QString* error);
    // Overwrites the word a protected table's key is checked against.
    static bool setEncryptionWord(const QString& path, quint32 word, QString* error);
    // Text as Windows-1252 bytes.
    static QByteArray windows1252(const QString& text);
};

} // namespace marcora::test
