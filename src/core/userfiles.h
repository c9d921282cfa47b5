#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace marcora::core {

// The Spanish reason for an errno value ("no queda espacio en el disco", ...).
QString fileErrorReason(int err);
// "No es posible <action> el archivo <path>: <reason>."
QString fileErrorText(const QString& action, const QString& path, int err);

// A file the user asked for (an export, a report, a card sheet, a clock file), written whole or
// not at all. The bytes go to a new temporary file beside the target; commit() flushes and syncs
// it, checks that every write and the close succeeded, and only then renames it over the target.
// The rename replaces a link planted at the target instead of writing through it, and a failure
// at any step leaves the older file (or none) and removes the temporary one.
//
// Every write is checked here, whatever the writer on top does with the result: a QPdfWriter or
// a QDataStream that ignores a short write still makes commit() fail. Writers that only take a
// file name (libxlsxwriter) write into tempPath() and call commit() the same way.
class OutputFile : public QIODevice
{
public:
    // Documents take the mode the umask gives any new file, or the mode of the regular file they
    // replace; private files (backups, which hold password hashes) are for their owner only.
    enum class Access { Document, Private };

    explicit OutputFile(const QString& target, Access access = Access::Document);
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file; false with a Spanish message naming the target.
    bool create(QString& error);
    // Writes out, syncs and closes the temporary file, checking each step; false with a Spanish
    // message naming the target. For writers that must know the file is whole before they make
    // something else final (a database commit); commit() does it when it was not done.
    bool finish(QString& error);
    // Puts the finished file in place of the target; false with a Spanish message naming it.
    bool commit(QString& error);
    // Drops what was written; the target is left as it was.
    void discard();

    QString target() const { return m_target; }
    QString tempPath() const { return m_temp; }
    // The errno of the first failed write, 0 while every write succeeded.
    int writeErrno() const { return m_errno; }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool drain();
    void fail(int err);

    QString m_target;
    Access m_access;
    QString m_temp;
    int m_fd = -1;
    int m_errno = 0;
    bool m_finished = false;
    QByteArray m_buffer;
};

// Limits on what a reader of a user-chosen file takes in.
struct InputLimits
{
    static constexpr qint64 CardTemplate = 16 * 1024 * 1024;
    static constexpr qint64 Picture = 16 * 1024 * 1024;
    static constexpr qint64 PreparedReportJson = 64 * 1024 * 1024;
};

// Reads a user-chosen file of at most `limit` bytes. Only a regular file is read, and it is
// opened without blocking: a name that leads to a FIFO or a device (/dev/zero) is refused instead
// of hanging or filling the memory. False with a Spanish message naming the file; `missing` tells
// a file that does not exist apart from one that cannot be read.
bool readUserFile(const QString& path, qint64 limit, QByteArray& data, QString& error,
                  bool* missing = nullptr);
// Opens a user-chosen regular file for reading without blocking; -1 with the message otherwise.
// The descriptor belongs to the caller.
int openUserFile(const QString& path, QString& error, bool* missing = nullptr);

} // namespace marcora::core
