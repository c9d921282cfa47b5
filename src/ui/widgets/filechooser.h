#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <functional>

namespace marcora::ui {

// The program's file dialogs. Each kind of file (reports, exports, backups, clock files...)
// starts in the folder last used for that kind, kept in the user's own state; a file saved with
// a chosen type gets that type's extension when its name lacks it.
class FileChooser
{
public:
    enum class Mode { Open, Save };

    struct Request
    {
        Mode mode;
        QString title;
        QString kind;
        QString start;       // folder, or folder plus suggested name
        QStringList filters; // "Documento PDF (*.pdf)", ...
        int filter = 0;      // the filter chosen first; the one chosen on return
    };

    // Replaces the dialog (tests): gets the request, answers the chosen path ("" for cancel)
    // and may change `filter`.
    static std::function<QString(Request&)> dialog;

    static QString lastFolder(const QString& kind);
    static void remember(const QString& kind, const QString& file);

    // A file to read; empty when cancelled.
    static QString openFile(QWidget* parent, const QString& title, const QString& kind,
                            const QStringList& filters);
    // A file to write, `suggested` a name or a full path; `filter` in: the type offered first,
    // out: the type chosen. Empty when cancelled.
    static QString saveFile(QWidget* parent, const QString& title, const QString& kind,
                            const QString& suggested, const QStringList& filters, int* filter = nullptr,
                            QFileDialog::Options options = QFileDialog::Options());

    // `name` with the first extension of `filter` added when the name does not already end in
    // one of the filter's extensions ("faltas-noi" -> "faltas-noi.txt"; "informe.v2" ->
    // "informe.v2.pdf"); a filter of every file ("*") adds nothing.
    static QString withExtension(const QString& name, const QString& filter);
};

} // namespace marcora::ui
