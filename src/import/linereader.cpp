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
    m_buf.resize(m_max + kChunk + 1);
}

bool LineReader::fill()
{
    // Keep the unread tail, then read one chunk after it.
    if (m_pos > 0) {
        const qsizetype tail = m_end - m_pos;
        if (tail > 0)
            std::memmove(m_buf.data(), m_buf.constData() + m_pos, size_t(tail));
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
    if (n == 0)
        m_eof = true;
    m_end += qsizetype(n);
    return true;
}

void LineReader::setLine(qsizetype start, qsizetype length, qint64 consumed)
{
    if (length > 0 && m_buf.at(start + length - 1) == '\r')
        --length;
    m_consumed += consumed;
    m_lineLength = length;
    // The buffer can hold a little more than the limit; the limit is what counts.
    m_overlong = length > m_max;
    m_line = m_overlong ? QByteArrayView() : QByteArrayView(m_buf.constData() + start, length);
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
        while (m_end - m_pos < 3 && !m_eof)
            if (!fill())
                return Status::Error;
        if (m_end - m_pos >= 3 && std::memcmp(m_buf.constData() + m_pos, "\xEF\xBB\xBF", 3) == 0) {
            m_pos += 3;
            m_consumed += 3;
        }
    }

    qsizetype scanFrom = m_pos;
    for (;;) {
        const char* base = m_buf.constData();
        const void* nl = scanFrom < m_end ? std::memchr(base + scanFrom, '\n', size_t(m_end - scanFrom)) : nullptr;
        if (nl) {
            const qsizetype nlPos = static_cast<const char*>(nl) - base;
            setLine(m_pos, nlPos - m_pos, nlPos - m_pos + 1);
            m_pos = nlPos + 1;
            return Status::Line;
        }
        if (m_eof) {
            if (m_pos == m_end)
                return Status::End;
            setLine(m_pos, m_end - m_pos, m_end - m_pos);
            m_pos = m_end;
            return Status::Line;
        }
        if (m_end - m_pos > m_max)
            break; // too long to keep: skip to its end below
        const qsizetype scanned = m_end - m_pos;
        if (!fill())
            return Status::Error;
        scanFrom = m_pos + scanned;
    }

    // Overlong line: count and drop bytes up to the next line end.
    qint64 length = 0;
    char last = 0;
    for (;;) {
        const char* base = m_buf.constData();
        const void* nl = m_pos < m_end ? std::memchr(base + m_pos, '\n', size_t(m_end - m_pos)) : nullptr;
        if (nl) {
            const qsizetype nlPos = static_cast<const char*>(nl) - base;
            length += nlPos - m_pos;
            if (nlPos > m_pos)
                last = base[nlPos - 1];
            m_consumed += nlPos - m_pos + 1;
            m_pos = nlPos + 1;
            break;
        }
        if (m_end > m_pos)
            last = base[m_end - 1];
        length += m_end - m_pos;
        m_consumed += m_end - m_pos;
        m_pos = m_end;
        if (m_eof)
            break;
        if (!fill())
            return Status::Error;
    }
    m_overlong = true;
    m_lineLength = last == '\r' ? length - 1 : length;
    return Status::Line;
}

QString decodeText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

} // namespace marcora::import
