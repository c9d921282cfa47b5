#pragma once

#include "core/prompter.h"

#include <QDialog>

class QFormLayout;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace marcora::ui {

// The shape every catalogue editor shares: the title band, the editor's own fields, and the
// "Aceptar" / "Aceptar y Nuevo" / "Cancelar" row with its save protocol. An editor only says how
// it saves and how it gets ready for the next row.
class DetailDialog : public QDialog
{
    Q_OBJECT
public:
    // Whether anything was stored, also when the window was then cancelled.
    bool savedAny() const { return m_savedAny; }
    // Whether a field differs from what the editor showed when it opened or last stored a row.
    bool hasChanges() const;

    // Escape and the close box: with changes, asks whether to save them first.
    void reject() override;

protected:
    enum class Buttons { OkCancel, OkNewCancel };

    DetailDialog(core::Prompter& prompter, const QString& title, QWidget* parent);

    // Where the editor puts its fields, below the title band.
    QVBoxLayout* content() const { return m_content; }
    // Closes the window with the button row; "Aceptar y Nuevo" only with OkNewCancel.
    void addButtons(Buttons buttons, const QString& okText = QStringLiteral("&Aceptar"),
                    const QString& cancelText = QStringLiteral("&Cancelar"));
    // A second row in modify mode would change the same row again: the editor turns it off there.
    void setNewAllowed(bool allowed);
    // A row of `form`: `caption`, whose shortcut moves the focus to `field`, and the field.
    static void addCaptionedRow(QFormLayout* form, const QString& caption, QWidget* field);

    // Checks and stores what the editor shows; false keeps the window open (the service said why).
    virtual bool save() = 0;
    // After "Aceptar y Nuevo" stored a row: the editor empties what the next row must not inherit.
    virtual void startNew() {}
    // Said after "Aceptar y Nuevo" stored a row, in a line of the editor that fades (a message
    // box would take the keys typed for the next row); empty says nothing.
    virtual QString storedMessage() const
    {
        return QStringLiteral("Los datos han sido guardados en la base de datos.");
    }

    // The fields as they stand now, the reference hasChanges() compares with.
    void markUnchanged();

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    core::Prompter& m_prompter;
    QPushButton* m_ok = nullptr;
    QPushButton* m_okNew = nullptr;
    QPushButton* m_cancel = nullptr;

private:
    void okClicked();
    void okNewClicked();
    void showNotice(const QString& text);
    QString fieldState() const;

    QVBoxLayout* m_content;
    QLabel* m_notice = nullptr;
    QTimer* m_noticeTimer = nullptr;
    QString m_unchanged;
    bool m_savedAny = false;
};

} // namespace marcora::ui
