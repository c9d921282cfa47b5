#pragma once

#include <QFile>
#include <QString>

namespace marcora::reports {

// How an export run ended.
enum class ExportOutcome { Completed, Empty, Cancelled, Failed };

// A text file written by an export: one line per record ended by CR LF, in the 8-bit code page
// the payroll and clock programs read (ISO-8859-1; a character it lacks is written as "?").
// A line that is blank after trimming is not written. `discard()` closes and deletes the file,
// so that a cancelled or failed export leaves nothing behind.
class ExportFile
{
public:
    explicit ExportFile(const QString& path) : m_file(path) {}
    ~ExportFile();

    bool create(QString& error);
    // False with the error text when the line could not be written.
    bool writeLine(const QString& line, QString& error);
    bool close(QString& error);
    void discard();
    bool isEmpty() const { return m_lines == 0; }
    int lines() const { return m_lines; }
    QString path() const { return m_file.fileName(); }

    static QByteArray encode(const QString& line);

private:
    QFile m_file;
    int m_lines = 0;
};

} // namespace marcora::reports
