#pragma once

#include "catalogs/permits.h"
#include "core/prompter.h"

#include <QDialog>
#include <optional>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace marcora::ui {

// frm_PerDet: adds a permit for a card (`existing` null) or changes the permit `existing`.
class PermitDetailWindow : public QDialog
{
    Q_OBJECT
public:
    // `card` (stored form) fills the card number when adding.
    PermitDetailWindow(core::Prompter& prompter, const catalogs::Permit* existing, const QString& card,
                       QWidget* parent = nullptr);
    // Whether anything was stored, also when the window was then cancelled.
    bool saved() const { return m_saved; }
    // The last permit stored.
    const catalogs::Permit& permit() const { return m_permit; }

private:
    void CleanMe();
    bool SaveData();
    void btn_OkClick();
    void btn_OkNewClick();
    int selectedType() const;
    void typeChanged();

    core::Prompter& m_prompter;
    std::optional<catalogs::Permit> m_original;
    bool m_saved = false;
    catalogs::Permit m_permit;
    QLineEdit* m_card;
    QLineEdit* m_name;
    QLineEdit* m_autoriza;
    QLineEdit* m_ref;
    QRadioButton* m_types[7];
    QDateEdit* m_from;
    QDateEdit* m_to;
    QPushButton* m_okNew;
};

} // namespace marcora::ui
