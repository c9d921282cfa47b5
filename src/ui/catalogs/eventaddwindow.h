#pragma once

#include "catalogs/events.h"
#include "core/prompter.h"

#include <QDialog>
#include <QMap>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace marcora::ui {

// frm_EventAdd: a manual clock event, added (card prefilled) or modified.
class EventAddWindow : public QDialog
{
    Q_OBJECT
public:
    // `existing` null: add mode with `cardShown` prefilled.
    EventAddWindow(core::Prompter& prompter, const catalogs::ClockEvent* existing, const QString& cardShown,
                   QWidget* parent = nullptr);

    bool savedAny() const { return m_savedAny; }
    const catalogs::ClockEvent& lastSaved() const { return m_saved; }

private:
    bool SaveData();
    void btn_OkClick();
    void btn_OkNewClick();

    core::Prompter& m_prompter;
    bool m_addMode;
    catalogs::ClockEvent m_original;
    catalogs::ClockEvent m_saved;
    QMap<int, QString> m_functions;
    bool m_savedAny = false;
    QLineEdit* txt_Card;
    QDateEdit* dte_Date;
    QLineEdit* txt_Time;
    QComboBox* cbo_Function;
    QPushButton* btn_OkNew;
};

} // namespace marcora::ui
