#pragma once

#include <QList>
#include <QString>

class QDir;

namespace marcora::storage {

// The header of a Paradox table file (".db"), read and checked against the file before any
// library is let loose on it. Paradox tables come from other programs and other times; a damaged
// or encrypted header sends a reader into endless loops or wild reads, so every count and size in
// it is checked against the file itself.
struct ParadoxHeader
{
    struct Field
    {
        int type = 0;
        int size = 0;
    };

    int recordSize = 0;
    int headerSize = 0;
    int fileType = 0;
    int blockSize = 0; // bytes
    qint64 numRecords = 0;
    int fileBlocks = 0;
    int firstBlock = 0;
    int lastBlock = 0;
    int fileVersion = 0;
    quint32 encryption = 0;
    QList<Field> fields;

    // Reads the header of the table at `path`; false with a Spanish message naming the file and
    // what is wrong when it is missing, unreadable or damaged, or when the table is encrypted
    // (unless `allowEncrypted`: a reader that decrypts may take it, once the header is sound).
    static bool read(const QString& path, ParadoxHeader& out, QString& error, bool allowEncrypted = false);
    // Checks a header given as bytes against a file of `fileSize` bytes (the part of read() that
    // needs no file); `path` only names the file in the message.
    static bool parse(const QByteArray& bytes, qint64 fileSize, const QString& path, ParadoxHeader& out,
                      QString& error, bool allowEncrypted = false);

    // Walks the chain of data blocks of an unprotected table from the first one: every block must
    // lie inside the file, be visited once, and hold no more records than fit in it. A chain that
    // loops or leaves the file sends a reader round forever. Protected tables keep their block
    // headers encrypted; their chain is left to the reader's time limit.
    bool checkBlocks(const QString& path, QString& error) const;
    // The same over the six-byte heads of the blocks in file order (`heads`), for readers that have them.
    static bool checkChain(const QByteArray& heads, const ParadoxHeader& h, const QString& path,
                           QString& error);

    // The file `name` in `dir` compared without regard to case (tables copied from Windows keep
    // whatever case they had there); empty when there is none.
    static QString locate(const QDir& dir, const QString& name);
};

} // namespace marcora::storage
