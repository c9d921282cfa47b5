#pragma once

#include "catalogs/permits.h"
#include "core/domainkinds.h"
#include "ui/widgets/detaildialog.h"

#include <optional>

class QDateEdit;
class QLineEdit;
class QRadioButton;

namespace marcora::ui {

// frm_PerDet: adds a permit for a card (`existing` null) or changes the permit `existing`.
class PermitDetailWindow : public DetailDialog
{
    Q_OBJECT
public:
    // `card` (stored form) fills the card number when adding.
    PermitDetailWindow(core::Prompter& prompter, const catalogs::Permit* existing, const QString& card,
                       QWidget* parent = nullptr);
    // The last permit stored.
    const catalogs::Permit& permit() const { return m_permit; }

private:
    void clearFields();
    bool save() override;
    void startNew() override;
    int selectedType() const;
    QRadioButton* typeButton(core::PermitKind kind) const { return m_types[core::toInt(kind) - 1]; }
    void typeChanged();

    std::optional<catalogs::Permit> m_original;
    catalogs::Permit m_permit;
    QLineEdit* m_card;
    QLineEdit* m_name;
    QLineEdit* m_autoriza;
    QLineEdit* m_ref;
    QRadioButton* m_types[std::size(core::kPermitKinds) - 1]; // every kind but None
    QDateEdit* m_from;
    QDateEdit* m_to;
};

} // namespace marcora::ui
