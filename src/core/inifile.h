#pragma once

#include <QFile>
#include <QSettings>
#include <QString>

#include <memory>

class QTemporaryFile;

namespace marcora::core {

// The settings file as QSettings sees it, with two guards the plain class lacks:
// - a file that is not valid UTF-8 (written in Latin-1 by an older Windows program, or by hand
//   in such an editor) is read as Latin-1 and, when it has to be written, stays Latin-1 as long
//   as every character fits; QSettings alone would read its accents as U+FFFD and write that;
// - `set` stores a value only when it differs from the file's, so a start or an "Aceptar" that
//   changes nothing never writes the file, and a read-only (machine-wide) file just works.
// A file created here is private to its owner (0600) unless `mode` says otherwise; an existing
// file keeps its permission bits.
class IniFile
{
public:
    explicit IniFile(QString path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    QSettings& settings() { return *m_ini; }
    const QSettings& settings() const { return *m_ini; }
    QSettings::Status status() const { return m_ini->status(); }
    bool latin1() const { return m_latin1; }

    // A value as text: a hand-edited value with an unquoted comma reads back as written.
    QString value(const QString& name) const;
    bool contains(const QString& name) const { return m_ini->contains(name); }
    // Sets `name` when its stored text differs; true when it did.
    bool set(const QString& name, const QString& value);
    void remove(const QString& name);
    bool changed() const { return m_changed; }

    // Writes what changed (nothing when nothing did). False when the file could not be written.
    bool sync();

    // Creates an empty settings file (and its folder) with the given permission bits.
    static bool create(const QString& path, QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner);

    // A file's group and permission bits, kept across a save that replaces the file.
    struct Shape
    {
        bool known = false;
        unsigned gid = 0;
        unsigned mode = 0;
    };
    static Shape shapeOf(const QString& path);
    // Gives `path` back the group and bits of `shape` (the writer must be in that group).
    static void keepShape(const QString& path, const Shape& shape);

private:
    bool write();

    QString m_path;
    bool m_latin1 = false;
    bool m_changed = false;
    bool m_writeFailed = false;
    std::unique_ptr<QTemporaryFile> m_copy;
    std::unique_ptr<QSettings> m_ini;
};

} // namespace marcora::core
