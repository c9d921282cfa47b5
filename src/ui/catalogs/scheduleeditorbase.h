#pragma once

#include "catalogs/scheduleproblem.h"
#include "catalogs/schedulerecord.h"
#include "core/prompter.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace marcora::ui {

// What the schedule editors share: add or modify mode, reading the row when opened, the
// "Aceptar", "Aceptar y Nuevo" and "Cancelar" buttons and the save protocol.
class ScheduleEditorBase : public QDialog
{
    Q_OBJECT
public:
    // `id` 0 opens in add mode; any other reads that row (modify mode).
    ScheduleEditorBase(core::Prompter& prompter, int id, QWidget* parent);

    bool isAdding() const { return m_base.ID == 0; }
    // False when the row to modify could not be read (the failure was reported).
    bool isReady() const { return m_ready; }
    // Whether at least one save succeeded.
    bool saved() const { return m_saved; }
    int savedId() const { return m_savedId; }

    // Checks and saves what the editor shows; true when the row was written.
    bool saveNow();

protected:
    // The editor's checks in order (may fill computed boxes, as the ranges of the extended kind).
    virtual catalogs::ScheduleProblem check() = 0;
    // Writes the editor's fields into `rec`; a problem stops the save.
    virtual catalogs::ScheduleProblem fill(catalogs::ScheduleRecord& rec) = 0;
    virtual void showProblem(const catalogs::ScheduleProblem& p) = 0;
    // After "Aceptar y Nuevo": `reuse` keeps the data and empties only the name.
    virtual void prepareNew(bool reuse) = 0;
    virtual QLineEdit* nameEdit() const = 0;

    // The three buttons in a row, with "Aceptar y Nuevo" disabled in modify mode.
    QLayout* buttonRow(const QString& okText);

    const catalogs::ScheduleRecord& loaded() const { return m_base; }
    core::Prompter& m_prompter;

private:
    void btn_OkClick();
    void btn_OkNewClick();

    catalogs::ScheduleRecord m_base;
    bool m_ready = true;
    bool m_saved = false;
    int m_savedId = 0;
};

} // namespace marcora::ui
