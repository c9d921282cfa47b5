#include "scheduleeditorbase.h"

#include "catalogs/schedules.h"
#include "core/sessionstate.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace marcora::ui {

using catalogs::Schedules;

ScheduleEditorBase::ScheduleEditorBase(core::Prompter& prompter, int id, QWidget* parent)
    : QDialog(parent), m_prompter(prompter)
{
    setWindowTitle(QStringLiteral("Marcora"));
    if (id != 0) {
        Schedules schedules(prompter);
        m_ready = schedules.load(id, m_base);
        if (!m_ready)
            m_base = {};
    }
}

QLayout* ScheduleEditorBase::buttonRow(const QString& okText)
{
    auto* ok = new QPushButton(okText, this);
    ok->setObjectName(QStringLiteral("btn_Ok"));
    ok->setDefault(true);
    auto* okNew = new QPushButton(QStringLiteral("Aceptar y &Nuevo"), this);
    okNew->setObjectName(QStringLiteral("btn_OkNew"));
    okNew->setEnabled(isAdding());
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btn_Cancel"));
    connect(ok, &QPushButton::clicked, this, &ScheduleEditorBase::btn_OkClick);
    connect(okNew, &QPushButton::clicked, this, &ScheduleEditorBase::btn_OkNewClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(okNew);
    row->addWidget(cancel);
    return row;
}

bool ScheduleEditorBase::saveNow()
{
    const catalogs::ScheduleProblem p = check();
    if (!p.ok()) {
        m_prompter.warning(p.message);
        showProblem(p);
        return false;
    }
    catalogs::ScheduleRecord rec = m_base;
    if (const catalogs::ScheduleProblem f = fill(rec); !f.ok()) {
        m_prompter.error(f.message);
        showProblem(f);
        return false;
    }
    Schedules schedules(m_prompter);
    const auto result = schedules.save(rec, core::session().CurrentDivisionId);
    if (result == Schedules::SaveResult::DuplicateName) {
        nameEdit()->setFocus();
        return false;
    }
    if (result != Schedules::SaveResult::Saved)
        return false;
    m_saved = true;
    m_savedId = rec.ID;
    if (!isAdding())
        m_base = rec;
    return true;
}

void ScheduleEditorBase::btn_OkClick()
{
    if (saveNow())
        accept();
}

void ScheduleEditorBase::btn_OkNewClick()
{
    if (!saveNow())
        return;
    const bool reuse =
        m_prompter.askYesNo(QStringLiteral("Los datos han sido guardados en la base de datos.\r\n\r\nDesea "
                                           "reusar los datos recién guardados para crear "
                                           "un nuevo horario?"));
    prepareNew(reuse);
    if (reuse)
        nameEdit()->clear();
    nameEdit()->setFocus();
}

} // namespace marcora::ui
