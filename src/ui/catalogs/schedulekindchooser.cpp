/*
 * Asks which kind of working schedule to create, then opens the matching editor itself. The choice
 * is made with three radio buttons: standard, extended, and by hours. The standard one is
 * preselected. When the user clicks Accept, the dialog hides, runs the chosen editor to
 * completion, and remembers whether that editor saved. The caller reads that result through
 * saved() after exec() returns, and Cancel leaves it false.
 */
#include "schedulekindchooser.h"

#include "schedulewindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace marcora::ui {

ScheduleKindChooser::ScheduleKindChooser(core::Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frm_Habil"));
    setWindowTitle(QStringLiteral("Marcora"));
    auto* layout = new QVBoxLayout(this);
    auto* question = new QLabel(QStringLiteral("¿Qué tipo de horario hábil desea crear?"), this);
    QFont f = question->font();
    f.setBold(true);
    question->setFont(f);
    layout->addWidget(question);
    // Each option is a radio button followed by an indented, word-wrapped description label. Both
    // go into the dialog's vertical layout in the order the options are made.
    auto option = [&](const QString& name, const QString& caption, const QString& description) {
        auto* b = new QRadioButton(caption, this);
        b->setObjectName(name);
        auto* d = new QLabel(description, this);
        d->setWordWrap(true);
        d->setIndent(24);
        layout->addWidget(b);
        layout->addWidget(d);
        return b;
    };
    m_normal = option(
        QStringLiteral("opt_Normal"), QStringLiteral("&Jornada de Trabajo &Estándar"),
        QStringLiteral("Jornada común de oficina, con un periodo de comida. Entrada y salida en el mismo "
                       "día y periodicidad semanal."));
    m_extended = option(QStringLiteral("opt_Extended"), QStringLiteral("Jornada E&xtendida"),
                        QStringLiteral("Jornada para empleados cuya jornada laboral excede la medianoche con "
                                       "periodicidad semanal"));
    m_hours = option(QStringLiteral("opt_Hours"), QStringLiteral("Por &Hora"),
                     QStringLiteral("Horario para empleados que trabajan por horas."));
    // One button is always checked, so okClicked never falls through without a kind.
    m_normal->setChecked(true);

    auto* ok = new QPushButton(QStringLiteral("&Aceptar"), this);
    ok->setObjectName(QStringLiteral("btn_Ok"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btn_Cancel"));
    connect(ok, &QPushButton::clicked, this, &ScheduleKindChooser::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(ok);
    bl->addWidget(cancel);
    layout->addLayout(bl);
    setMinimumWidth(460);
}

void ScheduleKindChooser::okClicked()
{
    // Maps the choice onto the editor type codes that ScheduleWindow::openEditor switches on: 3 is
    // extended, 2 is by hours, and anything else (standard) is 1.
    const int type = m_extended->isChecked() ? 3 : m_hours->isChecked() ? 2 : 1;
    // Hidden first, so the chooser does not stay visible behind the modal editor.
    hide();
    // The editor is parented to the chooser's parent rather than to the hidden chooser. Id 0 asks
    // for a new schedule.
    m_saved = ScheduleWindow::openEditor(m_prompter, type, 0, parentWidget());
    // Accepted only after the editor closes, so saved() is already set when the caller's exec()
    // returns.
    accept();
}

} // namespace marcora::ui
