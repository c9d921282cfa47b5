#include "exportfile.h"

namespace marcora::reports {

ExportFile::~ExportFile()
{
    if (m_file.isOpen())
        m_file.close();
}

bool ExportFile::create(QString& error)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = m_file.errorString();
        return false;
    }
    return true;
}

QByteArray ExportFile::encode(const QString& line)
{
    return line.toLatin1() + QByteArrayLiteral("\r\n");
}

bool ExportFile::writeLine(const QString& line, QString& error)
{
    if (line.trimmed().isEmpty())
        return true;
    const QByteArray bytes = encode(line);
    if (m_file.write(bytes) != bytes.size()) {
        error = m_file.errorString();
        return false;
    }
    ++m_lines;
    return true;
}

bool ExportFile::close(QString& error)
{
    if (!m_file.isOpen())
        return true;
    if (!m_file.flush()) {
        error = m_file.errorString();
        m_file.close();
        return false;
    }
    m_file.close();
    return true;
}

void ExportFile::discard()
{
    if (m_file.isOpen())
        m_file.close();
    if (m_file.exists())
        m_file.remove();
}

} // namespace marcora::reports
