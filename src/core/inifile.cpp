#include "inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

namespace marcora::core {

namespace {

bool validUtf8(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes); // decoding happens on conversion
    return !utf8.hasError();
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path))
{
    QFile f(m_path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        if (!validUtf8(bytes)) {
            // Read through a UTF-8 copy; the file itself is only written if a value changes.
            m_copy = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                      QStringLiteral("/marcora-conf-XXXXXX.ini"));
            if (m_copy->open()) {
                m_copy->write(QString::fromLatin1(bytes).toUtf8());
                m_copy->close();
                m_latin1 = true;
            } else {
                m_copy.reset();
            }
        }
    }
    m_ini = std::make_unique<QSettings>(m_latin1 ? m_copy->fileName() : m_path, QSettings::IniFormat);
}

IniFile::~IniFile() = default;

QString IniFile::value(const QString& name) const
{
    const QVariant v = m_ini->value(name);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

bool IniFile::set(const QString& name, const QString& value)
{
    if (m_ini->contains(name) && this->value(name) == value)
        return false;
    m_ini->setValue(name, value);
    m_changed = true;
    return true;
}

void IniFile::remove(const QString& name)
{
    m_ini->beginGroup(name);
    const bool group = !m_ini->allKeys().isEmpty();
    m_ini->endGroup();
    if (!group && !m_ini->contains(name))
        return;
    m_ini->remove(name);
    m_changed = true;
}

IniFile::Shape IniFile::shapeOf(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, st.st_gid, st.st_mode & 07777};
}

void IniFile::keepShape(const QString& path, const Shape& shape)
{
    if (!shape.known)
        return;
    const Shape now = shapeOf(path);
    if (!now.known)
        return;
    const QByteArray p = QFile::encodeName(path);
    // A failure leaves the file as the save made it; there is nothing better to do here.
    if (now.gid != shape.gid && ::chown(p.constData(), uid_t(-1), shape.gid) != 0)
        return;
    if (now.mode != shape.mode)
        ::chmod(p.constData(), shape.mode);
}

bool IniFile::sync()
{
    if (!m_changed)
        return m_ini->status() == QSettings::NoError && !m_writeFailed;
    // The file is written anew and replaces the old one: it would take the writer's own group
    // and bits. In a group-shared installation every member must keep reading it.
    const Shape shape = shapeOf(m_path);
    const bool ok = write();
    keepShape(m_path, shape);
    return ok;
}

bool IniFile::write()
{
    m_ini->sync();
    if (m_ini->status() != QSettings::NoError)
        return false;
    if (m_latin1) {
        // Back into the real file, in Latin-1 while every character fits.
        QFile copy(m_copy->fileName());
        if (!copy.open(QIODevice::ReadOnly)) {
            m_writeFailed = true;
            return false;
        }
        const QString text = QString::fromUtf8(copy.readAll());
        bool fits = true;
        for (QChar c : text)
            fits = fits && c.unicode() <= 0xFF;
        QSaveFile out(m_path);
        out.setDirectWriteFallback(true);
        if (!out.open(QIODevice::WriteOnly) || out.write(fits ? text.toLatin1() : text.toUtf8()) < 0 ||
            !out.commit()) {
            m_writeFailed = true;
            return false;
        }
    }
    m_changed = false;
    return true;
}

bool IniFile::create(const QString& path, QFile::Permissions mode)
{
    const QFileInfo fi(path);
    if (fi.exists())
        return true;
    if (!QDir().mkpath(fi.absolutePath()))
        return false;
    QFile f(path);
    // Created with its final bits at once: there is no moment in which others may read it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, mode))
        return false;
    f.close();
    return f.setPermissions(mode); // the umask may have taken bits the installation wants
}

} // namespace marcora::core
