#pragma once

#include "core/userfiles.h"

#include <QString>

namespace marcora::reports {

// How an export run ended.
enum class ExportOutcome { Completed, Empty, Cancelled, Failed };

// The character set of an export file. The payroll and clock programs on the other side read the
// Windows code page; UTF-8 is for systems that read it.
enum class ExportEncoding { Windows1252, Utf8 };

// A text file written by an export: one line per record ended by CR LF. A line that is blank after
// trimming is not written. The lines go to a temporary file in the same folder that replaces the
// target only at commit(), so a cancelled or failed export leaves the folder as it was (an older
// file of that name included). Every error text is Spanish and names the file.
class ExportFile
{
public:
    explicit ExportFile(const QString& path, ExportEncoding encoding = ExportEncoding::Windows1252)
        : m_file(path), m_path(path), m_encoding(encoding)
    {
    }
    ~ExportFile();

    bool create(QString& error);
    // False with the error text when the line could not be written.
    bool writeLine(const QString& line, QString& error);
    // Puts the finished file in place of the target.
    bool commit(QString& error);
    // Drops what was written; the target is left untouched.
    void discard();
    bool isOpen() const { return m_file.isOpen(); }
    bool isEmpty() const { return m_lines == 0; }
    int lines() const { return m_lines; }
    // Characters written as "?" because Windows-1252 has no byte for them.
    int replaced() const { return m_replaced; }
    QString path() const { return m_path; }

    static QByteArray encode(const QString& line, ExportEncoding encoding = ExportEncoding::Windows1252,
                             int* replaced = nullptr);
    // A character that Windows-1252 lacks is written as "?" and counted in `replaced`.
    static QByteArray toWindows1252(const QString& text, int* replaced = nullptr);
    // Fixed-width layouts are read by byte position, so their columns are measured in the bytes
    // `text` takes in the file's encoding (more than its characters in UTF-8).
    static qsizetype byteLength(const QString& text, ExportEncoding encoding);
    // `text` filled with `fill` (a one-byte character) up to `width` bytes, on the left or the
    // right; a longer text is returned whole.
    static QString padLeft(const QString& text, qsizetype width, QChar fill, ExportEncoding encoding);
    static QString padRight(const QString& text, qsizetype width, QChar fill, ExportEncoding encoding);
    // The longest start of `text` that takes at most `width` bytes, never half a character.
    static QString leftBytes(const QString& text, qsizetype width, ExportEncoding encoding);
    // The notice for characters written as "?"; empty when there were none.
    static QString replacedNotice(int replaced);
    // A delimited value that holds the separator, a quote or a line break, quoted (RFC 4180).
    static QString quoted(const QString& value, QChar separator);
    // A value with each of `chars` and every line break replaced by a blank, for layouts whose
    // readers know no quoting.
    static QString blanked(const QString& value, const QString& chars = QString());

private:
    core::OutputFile m_file;
    QString m_path;
    ExportEncoding m_encoding;
    int m_lines = 0;
    int m_replaced = 0;
};

} // namespace marcora::reports
