#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace marcora::import {

// One Paradox table, opened read-only. Its header, its chain of blocks and its password are
// checked against the file before the library reads anything. Values come out in the forms of
// their field types: text and memo as raw bytes (QByteArray, the table's code page), dates as
// QDate, times as milliseconds (qint64, with the field type telling them apart), timestamps as
// QDateTime, numbers as qint64 or double, logicals as bool, pictures as bytes. A blank field is a
// null QVariant: the format leaves every byte of a blank field zero, whatever its type (a stored
// number has its sign bit flipped, so a stored zero is never all-zero bytes).
//
// The library may still loop on damage no check foresees: read tables through ParadoxReader,
// which runs this class in a child process under a time limit.
class ParadoxTable
{
public:
    struct Field
    {
        QString name;
        int type = 0; // Paradox field type code
        int length = 0;
        int decimals = 0; // digits after the point of a BCD field
    };
    // Paradox field type codes the conversions look at.
    enum Type {
        Alpha = 0x01,
        Date = 0x02,
        Short = 0x03,
        Long = 0x04,
        Currency = 0x05,
        Number = 0x06,
        Logical = 0x09,
        Memo = 0x0C,
        Blob = 0x0D,
        FmtMemo = 0x0E,
        Ole = 0x0F,
        Graphic = 0x10,
        Time = 0x14,
        Timestamp = 0x15,
        AutoInc = 0x16,
        Bcd = 0x17,
        Bytes = 0x18
    };

    ParadoxTable();
    ~ParadoxTable();
    ParadoxTable(const ParadoxTable&) = delete;
    ParadoxTable& operator=(const ParadoxTable&) = delete;

    // Opens `path`; `memoPath` (may be empty) is its ".mb" file of memos and pictures. The memo
    // file is read here rather than by the library, whose reader of it overruns its own buffers;
    // without it (or when it cannot be opened) memo values are null with their problem told by
    // read(). A table protected with a password opens only when it is one of `passwords`.
    bool open(const QString& path, const QString& memoPath, const QStringList& passwords, QString* error);
    const QList<Field>& fields() const { return m_fields; }
    int recordCount() const;
    bool hasMemoFields() const;
    bool isEncrypted() const;
    // Whether `password` is the one the table was protected with.
    static bool passwordMatches(quint32 encryption, const QString& password);

    // The values of record `index` (0-based), one per field. A memo or picture that cannot be
    // read leaves its value null and says why in `fieldProblems` (one entry per field, empty
    // when the value is sound); the record as a whole is still read.
    bool read(int index, QVariantList& values, QStringList& fieldProblems, QString* error);

private:
    struct Handle;
    bool blobValue(const char* field, int length, QVariant& out, QString& problem);

    Handle* m_h;
    QList<Field> m_fields;
    QString m_memoProblem; // why memo values cannot be read, when they cannot
    QList<int> m_offsets;  // of each field in the record
    QString m_path;
};

} // namespace marcora::import
