/*
 * Reads lines from a device through one buffer: fill() moves the unread tail to the front and
 * appends up to one 64 KiB chunk, findEnd() finds the first CR or LF, and takeLine() keeps the
 * line as a view into the buffer and steps over its line end. next() drives them. It skips a
 * leading UTF-8 byte order mark once, completes a CR LF split across reads through m_pendingLf,
 * and drains an overlong line without keeping it.
 */
#include "linereader.h"

#include <QIODevice>
#include <QStringDecoder>

#include <cstring>

namespace marcora::import {

namespace {
constexpr qsizetype kChunk = 64 * 1024;
}

LineReader::LineReader(QIODevice& device, qsizetype maxLineLength)
    : m_dev(device), m_max(std::max<qsizetype>(maxLineLength, 16))
{
    // Room for a line of the full limit plus one more chunk, so next() can keep reading until the
    // unread part passes m_max before calling a line overlong; with the default limit that is
    // 65536 + 65536 + 1 bytes.
    m_buf.resize(m_max + kChunk + 1);
}

bool LineReader::fill()
{
    // Keep the unread tail, then read one chunk after it.
    if (m_pos > 0) {
        const qsizetype tail = m_end - m_pos;
        if (tail > 0)
            std::memmove(m_buf.data(), m_buf.constData() + m_pos, size_t(tail));
        // The cached LF offsets move with the bytes; an LF before m_pos was already used, so none
        // is known any more.
        m_lfAt = m_lfAt >= m_pos ? m_lfAt - m_pos : -1;
        m_lfScanned = std::max<qsizetype>(0, m_lfScanned - m_pos);
        m_end = tail;
        m_pos = 0;
    }
    const qsizetype room = m_buf.size() - m_end;
    if (room <= 0)
        return true;
    const qint64 n = m_dev.read(m_buf.data() + m_end, std::min<qsizetype>(room, kChunk));
    if (n < 0) {
        m_error = m_dev.errorString();
        return false;
    }
    // A read of zero bytes is taken as the end of the input.
    if (n == 0)
        m_eof = true;
    m_end += qsizetype(n);
    return true;
}

qsizetype LineReader::findLf(qsizetype from)
{
    if (m_lfAt >= from)
        return m_lfAt;
    // Resume past the part already known to hold no LF, so a long run of CR-only lines has each
    // byte searched for LF once.
    const qsizetype start = std::max(from, m_lfScanned);
    const char* base = m_buf.constData();
    const void* lf = start < m_end ? std::memchr(base + start, '\n', size_t(m_end - start)) : nullptr;
    if (lf) {
        m_lfAt = static_cast<const char*>(lf) - base;
        return m_lfAt;
    }
    m_lfAt = -1;
    m_lfScanned = m_end;
    return -1;
}

qsizetype LineReader::findEnd(qsizetype from)
{
    const qsizetype lf = findLf(from);
    const qsizetype limit = lf >= 0 ? lf : m_end;
    const char* base = m_buf.constData();
    // A CR before the first LF ends the line first: for "a\rb\n", findEnd(0) finds the LF at 3 and
    // the CR at 1, and returns 1; -1 when neither is buffered.
    const void* cr = from < limit ? std::memchr(base + from, '\r', size_t(limit - from)) : nullptr;
    return cr ? static_cast<const char*>(cr) - base : lf;
}

void LineReader::takeLine(qsizetype start, qsizetype eol)
{
    const qsizetype length = eol - start;
    m_consumed += length;
    m_lineLength = length;
    // The buffer can hold a little more than the limit; the limit is what counts.
    m_overlong = length > m_max;
    m_line = m_overlong ? QByteArrayView() : QByteArrayView(m_buf.constData() + start, length);
    m_pos = eol;
    if (eol < m_end) {
        const bool cr = m_buf.at(eol) == '\r';
        ++m_pos;
        ++m_consumed;
        if (cr) {
            if (m_pos < m_end) {
                if (m_buf.at(m_pos) == '\n') {
                    ++m_pos;
                    ++m_consumed;
                }
            } else {
                // The CR was the last buffered byte, so whether an LF follows is unknown; next()
                // checks it before the next line.
                m_pendingLf = true;
            }
        }
    }
}

LineReader::Status LineReader::nextNonEmpty()
{
    Status st;
    while ((st = next()) == Status::Line && m_lineLength == 0) {
    }
    return st;
}

LineReader::Status LineReader::next()
{
    m_line = {};
    m_lineLength = 0;
    m_overlong = false;
    if (!m_error.isEmpty())
        return Status::Error;

    if (!m_started) {
        m_started = true;
        // Read until three bytes are there (or the input ends), so a byte order mark split across
        // reads is still seen.
        while (m_end - m_pos < 3 && !m_eof)
            if (!fill())
                return Status::Error;
        if (m_end - m_pos >= 3 && std::memcmp(m_buf.constData() + m_pos, "\xEF\xBB\xBF", 3) == 0) {
            m_pos += 3;
            m_consumed += 3;
        }
    }
    if (m_pendingLf) {
        m_pendingLf = false;
        if (m_pos == m_end && !m_eof && !fill())
            return Status::Error;
        if (m_pos < m_end && m_buf.at(m_pos) == '\n') {
            ++m_pos;
            ++m_consumed;
        }
    }

    qsizetype scanFrom = m_pos;
    for (;;) {
        const qsizetype eol = findEnd(scanFrom);
        if (eol >= 0) {
            takeLine(m_pos, eol);
            ++m_lineNumber;
            return Status::Line;
        }
        if (m_eof) {
            if (m_pos == m_end)
                return Status::End;
            takeLine(m_pos, m_end);
            ++m_lineNumber;
            return Status::Line;
        }
        // Once more than m_max unread bytes hold no line end, the line cannot be kept.
        if (m_end - m_pos > m_max)
            break; // too long to keep: skip to its end below
        const qsizetype scanned = m_end - m_pos;
        if (!fill())
            return Status::Error;
        // fill() moved the unread bytes to offset 0, so only the newly read bytes are searched for
        // a line end.
        scanFrom = m_pos + scanned;
    }

    // Overlong line: count and drop bytes up to the next line end.
    qint64 length = 0;
    for (;;) {
        const qsizetype eol = findEnd(m_pos);
        if (eol >= 0) {
            length += eol - m_pos;
            m_consumed += eol - m_pos;
            // An empty line at the line end only steps over the terminator; the real length is set
            // just after the loop.
            takeLine(eol, eol);
            break;
        }
        length += m_end - m_pos;
        m_consumed += m_end - m_pos;
        m_pos = m_end;
        if (m_eof)
            break;
        if (!fill())
            return Status::Error;
    }
    ++m_lineNumber;
    m_line = {};
    m_overlong = true;
    m_lineLength = length;
    return Status::Line;
}

QString decodeText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Latin-1 gives every byte a character, so invalid UTF-8 still decodes without loss.
    return QString::fromLatin1(bytes);
}

} // namespace marcora::import
