/*
 * Implements ExportFile. It encodes lines to Windows-1252 or UTF-8 with CR LF, measures, pads and
 * cuts text in bytes for the fixed-width layouts, quotes or blanks values, and drives the create,
 * write, commit and discard cycle over core::OutputFile. writeLine encodes with the file's own
 * encoding and adds any replaced characters to m_replaced. The destructor calls discard(), so an
 * ExportFile dropped without commit() does not put its lines in place of the target.
 */
#include "exportfile.h"

namespace marcora::reports {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page has no character.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

ExportFile::~ExportFile()
{
    discard();
}

bool ExportFile::create(QString& error)
{
    return m_file.create(error);
}

QByteArray ExportFile::toWindows1252(const QString& text, int* replaced)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Below 0x80 and from 0xA0 to 0xFF, the Unicode value and the Windows-1252 byte are the
        // same, so the code unit is written as is.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.append(char(c));
            continue;
        }
        char b = '?';
        // The table position k gives byte 0x80 + k; zero entries are skipped. Anything not found,
        // including 0x80 to 0x9F themselves, becomes "?".
        for (int k = 0; k < 32; ++k)
            if (kHigh[k] && kHigh[k] == c) {
                b = char(0x80 + k);
                break;
            }
        // A character outside the basic plane is one "?", not two.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        // A lone surrogate also yields a single "?", and it is counted like any other replaced
        // character.
        if (b == '?' && replaced)
            ++*replaced;
        out.append(b);
    }
    return out;
}

QByteArray ExportFile::encode(const QString& line, ExportEncoding encoding, int* replaced)
{
    // CR LF is added after encoding. The UTF-8 path never touches `replaced`, so the count stays
    // at zero for UTF-8 files.
    return (encoding == ExportEncoding::Utf8 ? line.toUtf8() : toWindows1252(line, replaced)) +
           QByteArrayLiteral("\r\n");
}

namespace {
// The bytes one character takes from position i (a surrogate pair is one character).
qsizetype charBytes(const QString& text, qsizetype i, ExportEncoding encoding, qsizetype& units)
{
    const char16_t c = text.at(i).unicode();
    const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    units = pair ? 2 : 1;
    // Every character is one byte in Windows-1252, even a pair written as one "?", which matches
    // what toWindows1252 emits.
    if (encoding == ExportEncoding::Windows1252)
        return 1;
    if (pair)
        return 4;
    // One byte up to 0x7F, two bytes up to 0x7FF and three bytes above that, as UTF-8 encodes a
    // single code unit.
    return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}
} // namespace

qsizetype ExportFile::byteLength(const QString& text, ExportEncoding encoding)
{
    qsizetype bytes = 0;
    qsizetype units = 1;
    // `units` advances past a whole surrogate pair; for example, "Peña" measures 5 bytes in UTF-8
    // and 4 in Windows-1252.
    for (qsizetype i = 0; i < text.size(); i += units)
        bytes += charBytes(text, i, encoding, units);
    return bytes;
}

QString ExportFile::padLeft(const QString& text, qsizetype width, QChar fill, ExportEncoding encoding)
{
    // Each fill character is counted as one byte: padLeft("Peña", 6, '0', Utf8) adds one zero,
    // giving "0Peña".
    const qsizetype missing = width - byteLength(text, encoding);
    return missing > 0 ? QString(missing, fill) + text : text;
}

QString ExportFile::padRight(const QString& text, qsizetype width, QChar fill, ExportEncoding encoding)
{
    const qsizetype missing = width - byteLength(text, encoding);
    return missing > 0 ? text + QString(missing, fill) : text;
}

QString ExportFile::leftBytes(const QString& text, qsizetype width, ExportEncoding encoding)
{
    qsizetype bytes = 0;
    qsizetype units = 1;
    qsizetype i = 0;
    for (; i < text.size(); i += units) {
        const qsizetype n = charBytes(text, i, encoding, units);
        // The loop stops at the first character that would go past `width`. For "Peña" with width
        // 3 in UTF-8, P and e take 2 bytes, ñ would make 4, and the result is "Pe". A width of 0
        // or less gives an empty string.
        if (bytes + n > width)
            break;
        bytes += n;
    }
    return text.left(i);
}

QString ExportFile::replacedNotice(int replaced)
{
    if (replaced <= 0)
        return QString();
    return QStringLiteral("Aviso: %1 %2 que la codificación Windows-1252 no admite se %3 como \"?\". Para "
                          "conservarlos, exporte con la codificación UTF-8.")
        .arg(replaced)
        .arg(replaced == 1 ? QStringLiteral("carácter") : QStringLiteral("caracteres"))
        .arg(replaced == 1 ? QStringLiteral("escribió") : QStringLiteral("escribieron"));
}

QString ExportFile::quoted(const QString& value, QChar separator)
{
    // A value with none of the four characters is returned unquoted.
    if (!value.contains(separator) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')))
        return value;
    QString v = value;
    // Only quotes are doubled inside; for example, a;"b" becomes "a;""b""" with the separator kept
    // in place.
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

QString ExportFile::blanked(const QString& value, const QString& chars)
{
    QString v = value;
    // Each character is replaced in place, so the length and the Windows-1252 byte count are
    // unchanged. CR, LF and tab are always blanked, whatever `chars` holds.
    for (QChar& c : v)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t') || chars.contains(c))
            c = QLatin1Char(' ');
    return v;
}

bool ExportFile::writeLine(const QString& line, QString& error)
{
    // A blank line is skipped silently and is not counted in m_lines.
    if (line.trimmed().isEmpty())
        return true;
    const QByteArray bytes = encode(line, m_encoding, &m_replaced);
    // A short write counts as a failure, and the file's own error text is handed back.
    if (m_file.write(bytes) != bytes.size()) {
        error = m_file.errorString();
        return false;
    }
    ++m_lines;
    return true;
}

bool ExportFile::commit(QString& error)
{
    // With no open file there is nothing to put in place, and the call succeeds.
    if (!m_file.isOpen())
        return true;
    return m_file.commit(error);
}

void ExportFile::discard()
{
    m_file.discard();
}

} // namespace marcora::reports
