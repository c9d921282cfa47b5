/*
 * Opens and saves files through Qt's file dialogs, or through the `dialog` hook when it is set,
 * and remembers for each kind of file the folder last used. openFile and saveFile build a Request
 * whose start comes from lastFolder or startPath, hand it to the hook or the dialog, then store
 * the chosen file's folder through remember. saveFile also keeps the caller's filter index in step
 * and adds the chosen filter's extension with withExtension, asking about overwriting itself when
 * that step changed the name.
 */
#include "filechooser.h"

#include "core/userstate.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace marcora::ui {

// Empty by default, so the real dialogs run; when it is set, saveFile also skips its own overwrite
// question.
std::function<QString(FileChooser::Request&)> FileChooser::dialog;

namespace {

// The user-state key of a kind: "informes" -> "carpetas/informes".
QString key(const QString& kind)
{
    return QStringLiteral("carpetas/") + kind;
}

// The extensions a filter names: "Libro de Excel (*.xlsx *.xls)" -> {"xlsx", "xls"}; "*" -> {}.
QStringList extensionsOf(const QString& filter)
{
    // Static, so the pattern is compiled once; only "*." followed by letters, digits or
    // underscores counts, which is why a bare "*" gives an empty list.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    QStringList list;
    for (auto it = pattern.globalMatch(filter); it.hasNext();)
        list << it.next().captured(1);
    return list;
}

QString startPath(const QString& kind, const QString& suggested)
{
    // Without a suggestion the dialog starts in the remembered folder alone.
    if (suggested.isEmpty())
        return FileChooser::lastFolder(kind);
    // A bare name goes into the kind's folder; a full path keeps its own.
    if (QFileInfo(suggested).isAbsolute())
        return suggested;
    return QDir(FileChooser::lastFolder(kind)).filePath(suggested);
}

} // namespace

QString FileChooser::lastFolder(const QString& kind)
{
    // A remembered folder that is empty or no longer a directory falls back to the home folder, so
    // the dialog never starts in a missing place.
    const QString folder = core::UserState::value(key(kind)).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void FileChooser::remember(const QString& kind, const QString& file)
{
    // A cancelled dialog gives an empty path; returning here keeps the folder remembered before.
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    // A chosen folder is kept as it stands; for a file its parent folder is kept, as an absolute
    // path.
    core::UserState::setValue(key(kind), info.isDir() ? info.absoluteFilePath() : info.absolutePath());
}

QString FileChooser::withExtension(const QString& name, const QString& filter)
{
    const QStringList extensions = extensionsOf(filter);
    // An empty name stays empty, so a cancel still reads as one.
    if (name.isEmpty() || extensions.isEmpty())
        return name;
    const QString suffix = QFileInfo(name).suffix();
    // The comparison ignores case: "DATOS.XLSX" already fits "*.xlsx" and is returned unchanged.
    for (const QString& e : extensions)
        if (suffix.compare(e, Qt::CaseInsensitive) == 0)
            return name;
    return name + QLatin1Char('.') + extensions.first();
}

QString FileChooser::openFile(QWidget* parent, const QString& title, const QString& kind,
                              const QStringList& filters)
{
    // Open always offers the first filter; what the hook writes into r.filter is not read back
    // here.
    Request r{Mode::Open, title, kind, lastFolder(kind), filters, 0};
    const QString chosen =
        dialog ? dialog(r)
               : QFileDialog::getOpenFileName(parent, title, r.start, filters.join(QStringLiteral(";;")));
    remember(kind, chosen);
    return chosen;
}

QString FileChooser::saveFile(QWidget* parent, const QString& title, const QString& kind,
                              const QString& suggested, const QStringList& filters, int* filter,
                              QFileDialog::Options options)
{
    // A null pointer or an index out of range starts at the first filter: with two filters,
    // *filter == 5 gives 0.
    Request r{Mode::Save, title,
              kind,       startPath(kind, suggested),
              filters,    filter && *filter >= 0 && *filter < filters.size() ? *filter : 0};
    QString chosen;
    if (dialog) {
        chosen = dialog(r);
    } else {
        QFileDialog d(parent, title, r.start, filters.join(QStringLiteral(";;")));
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setOptions(options);
        // With an empty filter list, value() gives an empty string, so no filter is selected and
        // no default suffix is set.
        d.selectNameFilter(filters.value(r.filter));
        // Qt adds the suffix itself to a name without any, before it asks about overwriting.
        const auto suffixOf = [](const QString& f) { return extensionsOf(f).value(0); };
        d.setDefaultSuffix(suffixOf(filters.value(r.filter)));
        // Keeps the default suffix following whichever filter the user switches to in the dialog.
        QObject::connect(&d, &QFileDialog::filterSelected, &d,
                         [&d, suffixOf](const QString& f) { d.setDefaultSuffix(suffixOf(f)); });
        if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty()) {
            chosen = d.selectedFiles().constFirst();
            // A selected filter that is not in the list (indexOf gives -1) counts as the first
            // one.
            r.filter = qMax(0, int(filters.indexOf(d.selectedNameFilter())));
        }
    }
    if (chosen.isEmpty())
        return chosen;
    // The index is written back only when a file was chosen, so a cancel leaves the caller's value
    // as it was.
    if (filter)
        *filter = r.filter;
    const QString named = withExtension(chosen, filters.value(r.filter));
    // A name with another dot ("informe.v2") got its extension only now: ask here what the
    // dialog would have asked.
    if (named != chosen && !dialog && !options.testFlag(QFileDialog::DontConfirmOverwrite) &&
        QFileInfo::exists(named) &&
        QMessageBox::question(parent, QStringLiteral("Marcora"),
                              QStringLiteral("El archivo %1 ya existe.\n¿Desea reemplazarlo?")
                                  .arg(QFileInfo(named).fileName())) != QMessageBox::Yes)
        return QString();
    // The folder remembered is the one of the final name, the extension included.
    remember(kind, named);
    return named;
}

} // namespace marcora::ui
