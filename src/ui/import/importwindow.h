#pragma once

#include "import/clockrecognizer.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace marcora::core {
class Prompter;
struct SessionState;
} // namespace marcora::core

namespace marcora::ui {

// frm_Import: choose a clock file, see which clock it comes from and import it. Remembers the
// file chosen last in the setting `Imported`.
class ImportWindow : public QDialog
{
    Q_OBJECT
public:
    ImportWindow(core::SessionState& session, core::Prompter& prompter, QWidget* parent = nullptr);

    // Sets the current file and checks it as the browse button does after a choice.
    void chooseFile(const QString& path);
    QString currentFile() const { return m_file; }
    const import::ClockRecognition& recognition() const { return m_rec; }

    // Replaces the file dialog (tests); returns the chosen path or an empty string.
    std::function<QString(const QString& startFolder)> fileChooser;
    // Decides two-digit years in the run (tests); the system date's year otherwise.
    int currentYear = 0;

    void checkFile(bool recognise);

private:
    bool readFileStats();
    void focusNextStep();
    void browseClicked();
    void importClicked();
    void warningClicked();
    void writeImported(const QString& value);

    core::SessionState& m_session;
    core::Prompter& m_prompter;
    QString m_file;
    import::ClockRecognition m_rec;
    QLabel* m_captionLabel;
    QLabel* m_clockLabel;
    QLabel* m_fileNameLabel;
    QLabel* m_folderLabel;
    QPushButton* m_browseButton;
    QPushButton* m_warningButton;
    QPushButton* m_importButton;
    QPushButton* m_cancelButton;
};

} // namespace marcora::ui
