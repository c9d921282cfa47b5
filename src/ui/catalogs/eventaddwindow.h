#pragma once

#include "catalogs/events.h"
#include "ui/widgets/detaildialog.h"
#include "ui/widgets/timefield.h"

#include <QMap>

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace marcora::ui {

// frm_EventAdd: a manual clock event, added (card prefilled) or modified.
class EventAddWindow : public DetailDialog
{
    Q_OBJECT
public:
    // `existing` null: add mode with `cardShown` prefilled.
    EventAddWindow(core::Prompter& prompter, const catalogs::ClockEvent* existing, const QString& cardShown,
                   QWidget* parent = nullptr);

    const catalogs::ClockEvent& lastSaved() const { return m_lastSaved; }

private:
    bool save() override;
    void startNew() override;
    QString storedMessage() const override { return QStringLiteral("El evento ha sido almacenado."); }

    bool m_addMode;
    catalogs::ClockEvent m_original;
    catalogs::ClockEvent m_lastSaved;
    QMap<int, QString> m_functions;
    QLineEdit* m_card;
    QDateEdit* m_date;
    TimeField* m_time;
    QComboBox* m_function;
};

} // namespace marcora::ui
