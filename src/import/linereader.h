#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QIODevice;

namespace marcora::import {

// Reads a text file line by line in fixed-size chunks, so memory stays flat whatever the file's
// size. CR, LF and CR LF each end a line (files pass through editors and clocks of every kind),
// a last line may lack its end, and a UTF-8 byte order mark at the start is skipped. A line longer than
// `maxLineLength` is not kept: it is reported as overlong (its length still counted) so the caller can refuse
// it.
class LineReader
{
public:
    enum class Status { Line, End, Error };

    explicit LineReader(QIODevice& device, qsizetype maxLineLength = 65536);

    // Advances to the next line. After `Line`, `line()` is valid until the next call.
    Status next();
    // Advances past empty lines to the next one that carries something: the imports and the
    // recognition pass them over, uncounted.
    Status nextNonEmpty();

    // The line's bytes without its line end; empty for an overlong line.
    QByteArrayView line() const { return m_line; }
    // Length of the line in bytes without its line end, also for an overlong one.
    qint64 lineLength() const { return m_lineLength; }
    bool overlong() const { return m_overlong; }
    // Bytes taken from the device so far, line ends included.
    qint64 bytesConsumed() const { return m_consumed; }
    // 1-based number of the current line in the file, empty lines included.
    qint64 lineNumber() const { return m_lineNumber; }
    QString errorString() const { return m_error; }

private:
    bool fill();
    qsizetype findLf(qsizetype from);
    qsizetype findEnd(qsizetype from);
    void takeLine(qsizetype start, qsizetype eol);

    QIODevice& m_dev;
    qsizetype m_max;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    bool m_eof = false;
    bool m_started = false;
    QByteArrayView m_line;
    qint64 m_lineLength = 0;
    bool m_overlong = false;
    qint64 m_consumed = 0;
    qint64 m_lineNumber = 0;
    // A CR ended the last line at the end of the buffer: an LF that follows belongs to it.
    bool m_pendingLf = false;
    // Where the next LF is (-1: none known), and how far the buffer is known to hold none, so
    // files whose lines end in CR alone are not rescanned for an LF line after line.
    qsizetype m_lfAt = -1;
    qsizetype m_lfScanned = 0;
    QString m_error;
};

// Text of a line or field: UTF-8 when the bytes are valid UTF-8, else Latin-1 (the single-byte
// text of older Windows programs), so no byte is ever lost or turned into garbage silently.
QString decodeText(QByteArrayView bytes);

} // namespace marcora::import
