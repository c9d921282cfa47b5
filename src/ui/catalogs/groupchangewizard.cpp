/*
 * Runs a step-by-step dialog that applies one group change to employees of the current division.
 * The selected change decides the page sequence built by pages(): the change page, the employee
 * selection page, at most one of the schedule, privileges or destination pages, and the
 * confirmation page. m_step is a 1-based index into that sequence, and showStep refreshes the
 * visible page, the step label and both buttons. nextClicked checks the current page through the
 * GroupChanges service before moving on. On the confirmation page, finish builds a Request from
 * the widgets of every page and runs it while a wait window is shown.
 */
#include "groupchangewizard.h"

#include "core/sessionstate.h"
#include "ui/main/waitwindow.h"
#include "ui/widgets/titlelabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace marcora::ui {

using catalogs::GroupChanges;

namespace {
// Builds the bold, word-wrapped label that heads each page.
QLabel* heading(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}
} // namespace

GroupChangeWizard::GroupChangeWizard(core::Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_svc(prompter, core::session().CurrentDivisionId)
{
    setObjectName(QStringLiteral("frm_Grupal"));
    setWindowTitle(QStringLiteral("Marcora"));
    m_stack = new QStackedWidget(this);

    // 1: the change.
    m_changesPage = new QWidget(m_stack);
    m_changesPage->setObjectName(QStringLiteral("pg_Changes"));
    {
        auto* l = new QVBoxLayout(m_changesPage);
        l->addWidget(
            heading(QStringLiteral("Seleccione el tipo de movimiento que desea hacer"), m_changesPage));
        m_changesList = new QListWidget(m_changesPage);
        m_changesList->setObjectName(QStringLiteral("lst_Changes"));
        m_changesList->addItems(GroupChanges::items());
        l->addWidget(m_changesList, 1);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Movimiento Seleccionado:"), m_changesPage));
        m_changeLabel = new QLabel(QStringLiteral("Ninguno"), m_changesPage);
        m_changeLabel->setObjectName(QStringLiteral("lbl_Change"));
        row->addWidget(m_changeLabel, 1);
        l->addLayout(row);
        // The change is the row the user selected, not the current row: a list that takes the
        // focus makes its first row current by itself, and that must not choose a change.
        m_changesList->setSelectionMode(QAbstractItemView::SingleSelection);
        // Selecting a change updates its label and shows the step again, so the step count, the
        // page sequence and the Next button follow the new choice.
        connect(m_changesList, &QListWidget::itemSelectionChanged, this, [this] {
            const int row = chosenRow();
            m_changeLabel->setText(row < 0 ? QStringLiteral("Ninguno")
                                           : GroupChanges::title(GroupChanges::Kind(row)));
            showStep();
        });
    }

    // 2: the employees.
    m_selectionPage = new QWidget(m_stack);
    m_selectionPage->setObjectName(QStringLiteral("pg_Selection"));
    {
        const int digits = core::session().settings.IDDigits;
        auto* l = new QVBoxLayout(m_selectionPage);
        l->addWidget(
            heading(QStringLiteral("Seleccione la parte de la estructura a la que se desea aplicar el "
                                   "movimiento."),
                    m_selectionPage));
        m_allOption = new QRadioButton(QStringLiteral("Todos los empleados."), m_selectionPage);
        m_allOption->setObjectName(QStringLiteral("opt_All"));
        m_rangeOption = new QRadioButton(QStringLiteral("Rango de empleados:"), m_selectionPage);
        m_rangeOption->setObjectName(QStringLiteral("opt_Range"));
        m_depOption = new QRadioButton(QStringLiteral("Departamento:"), m_selectionPage);
        m_depOption->setObjectName(QStringLiteral("opt_Dep"));
        m_from = new QLineEdit(m_selectionPage);
        m_from->setObjectName(QStringLiteral("txt_From"));
        m_from->setMaxLength(digits);
        m_to = new QLineEdit(m_selectionPage);
        m_to->setObjectName(QStringLiteral("txt_To"));
        m_to->setMaxLength(digits);
        m_depCombo = new QComboBox(m_selectionPage);
        m_depCombo->setObjectName(QStringLiteral("cbo_Dep"));
        l->addWidget(m_allOption);
        l->addWidget(m_rangeOption);
        auto* range = new QFormLayout;
        range->setContentsMargins(24, 0, 0, 0);
        range->addRow(QStringLiteral("Número Inicial:"), m_from);
        range->addRow(QStringLiteral("Número Final"), m_to);
        l->addLayout(range);
        l->addWidget(m_depOption);
        auto* dep = new QHBoxLayout;
        dep->setContentsMargins(24, 0, 0, 0);
        dep->addWidget(m_depCombo, 1);
        l->addLayout(dep);
        l->addStretch();
        // Only the fields under the checked option can be edited; the other fields stay disabled
        // but keep their text.
        auto enable = [this] {
            m_from->setEnabled(m_rangeOption->isChecked());
            m_to->setEnabled(m_rangeOption->isChecked());
            m_depCombo->setEnabled(m_depOption->isChecked());
        };
        for (QRadioButton* b : {m_allOption, m_rangeOption, m_depOption})
            connect(b, &QRadioButton::toggled, this, enable);
        m_depOption->setChecked(true);
        enable();
    }

    // Schedule.
    m_schedulePage = new QWidget(m_stack);
    m_schedulePage->setObjectName(QStringLiteral("pg_Schedule"));
    {
        auto* l = new QVBoxLayout(m_schedulePage);
        l->addWidget(heading(QStringLiteral("Seleccione el horario a aplicar."), m_schedulePage));
        m_schedulesList = new QListWidget(m_schedulePage);
        m_schedulesList->setObjectName(QStringLiteral("lst_Schedules"));
        m_noSchedulesLabel = new QLabel(m_schedulePage);
        m_noSchedulesLabel->setObjectName(QStringLiteral("lbl_NoSchedules"));
        m_noSchedulesLabel->setAlignment(Qt::AlignCenter);
        m_noSchedulesLabel->setWordWrap(true);
        l->addWidget(m_schedulesList, 1);
        // Both widgets share the page, and loadSchedules shows exactly one of them.
        l->addWidget(m_noSchedulesLabel, 1);
    }

    // Privileges: grey leaves a privilege as it is.
    m_privilegesPage = new QWidget(m_stack);
    m_privilegesPage->setObjectName(QStringLiteral("pg_Privileges"));
    {
        auto* l = new QVBoxLayout(m_privilegesPage);
        l->addWidget(heading(QStringLiteral("Seleccione qué privilegios deberán aplicarse a los empleados "
                                            "seleccionados."),
                             m_privilegesPage));
        const char* names[4] = {"chk_PrivEnt", "chk_PrivSal", "chk_PrivCheck", "chk_PrivRepon"};
        const char* texts[4] = {"&Hora de entrada", "Hora de &salida", "Asis&tencia",
                                "P&uede reponer tiempo en retardo"};
        for (int i = 0; i < 4; ++i) {
            m_privCheck[i] = new QCheckBox(QString::fromUtf8(texts[i]), m_privilegesPage);
            m_privCheck[i]->setObjectName(QString::fromLatin1(names[i]));
            // The tristate boxes start partially checked, which means leave that privilege as it
            // is. request() records only boxes that are fully checked or unchecked.
            m_privCheck[i]->setTristate(true);
            m_privCheck[i]->setCheckState(Qt::PartiallyChecked);
            l->addWidget(m_privCheck[i]);
        }
        l->addStretch();
    }

    // Destination department.
    m_destinationPage = new QWidget(m_stack);
    m_destinationPage->setObjectName(QStringLiteral("pg_Destination"));
    {
        auto* l = new QVBoxLayout(m_destinationPage);
        l->addWidget(heading(QStringLiteral("Seleccione el departamento al que desea mover los empleados"),
                             m_destinationPage));
        m_destCombo = new QComboBox(m_destinationPage);
        m_destCombo->setObjectName(QStringLiteral("cbo_Dest"));
        l->addWidget(m_destCombo);
        l->addStretch();
    }

    // Confirmation.
    m_confirmPage = new QWidget(m_stack);
    m_confirmPage->setObjectName(QStringLiteral("pg_Confirm"));
    {
        auto* l = new QVBoxLayout(m_confirmPage);
        l->addWidget(
            heading(QStringLiteral("Confirme la generación de los cambios solicitados."), m_confirmPage));
        m_confirmLabel = new QLabel(m_confirmPage);
        m_confirmLabel->setObjectName(QStringLiteral("lbl_Confirm"));
        m_confirmLabel->setWordWrap(true);
        m_confirmLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        l->addWidget(m_confirmLabel, 1);
    }

    for (QWidget* w :
         {m_changesPage, m_selectionPage, m_schedulePage, m_privilegesPage, m_destinationPage, m_confirmPage})
        m_stack->addWidget(w);

    // Departments for the selection and the destination; "(Ninguno)" means without department.
    QList<catalogs::NamedId> deps;
    catalogs::Employees emp(prompter, core::session().CurrentDivisionId, core::session().settings,
                            core::session().config);
    emp.departments(deps);
    // Both combos begin with "(Ninguno)" carrying ID 0, followed by the departments in the order
    // the service returns them.
    for (QComboBox* c : {m_depCombo, m_destCombo}) {
        c->addItem(QStringLiteral("(Ninguno)"), 0);
        for (const auto& d : std::as_const(deps))
            c->addItem(d.Name, d.ID);
    }

    m_stepLabel = new QLabel(this);
    m_stepLabel->setObjectName(QStringLiteral("lbl_Step"));
    m_prevButton = new QPushButton(QStringLiteral("<< &Anterior"), this);
    m_prevButton->setObjectName(QStringLiteral("btn_Prev"));
    m_nextButton = new QPushButton(QStringLiteral("&Siguiente >>"), this);
    m_nextButton->setObjectName(QStringLiteral("btn_Next"));
    m_nextButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btn_Cancel"));
    connect(m_prevButton, &QPushButton::clicked, this, &GroupChangeWizard::prevClicked);
    connect(m_nextButton, &QPushButton::clicked, this, &GroupChangeWizard::nextClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* bl = new QHBoxLayout;
    bl->addWidget(m_stepLabel);
    bl->addStretch();
    bl->addWidget(m_prevButton);
    bl->addWidget(m_nextButton);
    bl->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral("Movimientos en grupo"), this));
    layout->addWidget(m_stack, 1);
    layout->addLayout(bl);
    resize(560, 400);
    showStep();
}

// Reads the selected item rather than the current row and returns -1 when nothing is selected.
int GroupChangeWizard::chosenRow() const
{
    const QList<QListWidgetItem*> chosen = m_changesList->selectedItems();
    return chosen.isEmpty() ? -1 : m_changesList->row(chosen.first());
}

GroupChanges::Kind GroupChangeWizard::kind() const
{
    // With nothing chosen, qMax turns -1 into kind 0; callers that care check chosenRow first.
    return GroupChanges::Kind(qMax(0, chosenRow()));
}

int GroupChangeWizard::steps() const
{
    // This is 1 while no change is chosen, because only the change page exists; otherwise the
    // service gives the count for the kind.
    return chosenRow() < 0 ? 1 : GroupChanges::pageCount(kind());
}

// A kind with a schedule type gives four pages: changes, selection, schedule and confirmation. A
// kind with schedule type 0 that is neither Privileges nor MoveDepartment gives three.
QList<QWidget*> GroupChangeWizard::pages() const
{
    QList<QWidget*> out{m_changesPage};
    if (chosenRow() < 0)
        return out;
    out << m_selectionPage;
    const GroupChanges::Kind k = kind();
    if (GroupChanges::scheduleType(k) != 0)
        out << m_schedulePage;
    else if (k == GroupChanges::Kind::Privileges)
        out << m_privilegesPage;
    else if (k == GroupChanges::Kind::MoveDepartment)
        out << m_destinationPage;
    out << m_confirmPage;
    return out;
}

void GroupChangeWizard::showStep()
{
    const QList<QWidget*> p = pages();
    // The step is clamped because a new choice can shorten the sequence. At step 4 of a schedule
    // change, choosing a three-page kind moves to step 3, the confirmation page.
    m_step = qBound(1, m_step, int(p.size()));
    QWidget* page = p[m_step - 1];
    // Reaching the schedule page loads the list for the current kind's schedule type.
    if (page == m_schedulePage)
        loadSchedules();
    if (page == m_confirmPage) {
        if (kind() == GroupChanges::Kind::Delete)
            m_confirmLabel->setText(
                QStringLiteral("¡Advertencia!\nHa solicitado eliminar empleados de la estructura.\n\n"
                               "Esta acción no es reversible y los empleados serán eliminados de forma "
                               "definitiva\n\nSi está seguro en proceder presione el botón de "
                               "Finalizar.\n\nEsta operación llevará un momento."));
        else
            m_confirmLabel->setText(
                QStringLiteral("Se ha recolectado toda la información necesaria y\na continuación se "
                               "procederá a llevar a cabo los cambios seleccionados\n\nEste proceso "
                               "llevará unos momentos..\nPresione el botón de finalizar para "
                               "llevarlos a cabo."));
    }
    m_stack->setCurrentWidget(page);
    const int total = chosenRow() < 0 ? 1 : int(p.size());
    // For example, the second page of a four-page sequence reads "Paso 2 de 4".
    m_stepLabel->setText(QStringLiteral("Paso %1 de %2").arg(m_step).arg(total));
    m_prevButton->setEnabled(m_step > 1);
    m_nextButton->setEnabled(chosenRow() >= 0);
    // Next becomes Finalizar on the last page of a sequence with more than one page; the lone
    // change page never shows it.
    m_nextButton->setText(m_step == total && total > 1 ? QStringLiteral("&Finalizar")
                                                       : QStringLiteral("&Siguiente >>"));
}

void GroupChangeWizard::loadSchedules()
{
    const int type = GroupChanges::scheduleType(kind());
    // The list is reloaded only when the schedule type differs from the one last loaded, so moving
    // back and forth keeps the user's selection.
    if (type == m_loadedType)
        return;
    m_loadedType = type;
    QList<catalogs::NamedId> rows;
    m_svc.schedules(type, rows);
    m_schedulesList->clear();
    for (const auto& r : std::as_const(rows)) {
        auto* item = new QListWidgetItem(r.Name, m_schedulesList);
        item->setData(Qt::UserRole, r.ID);
    }
    // With no schedules the list is hidden and the label explains why, using text chosen by the
    // kind.
    m_schedulesList->setVisible(!rows.isEmpty());
    m_noSchedulesLabel->setVisible(rows.isEmpty());
    m_noSchedulesLabel->setText(GroupChanges::noSchedulesText(kind()));
}

GroupChanges::Request GroupChangeWizard::request() const
{
    GroupChanges::Request r;
    r.kind = kind();
    // Scope follows the checked radio button, with Department used when neither All nor Range is
    // checked.
    r.scope = m_allOption->isChecked()     ? GroupChanges::Scope::All
              : m_rangeOption->isChecked() ? GroupChanges::Scope::Range
                                           : GroupChanges::Scope::Department;
    const int dep = m_depCombo->currentData().toInt();
    // An ID of 0, the "(Ninguno)" entry, leaves department unset; the same rule applies to
    // destination.
    if (dep > 0)
        r.department = dep;
    const int dest = m_destCombo->currentData().toInt();
    if (dest > 0)
        r.destination = dest;
    // The schedule is set only when the list has a current item.
    if (QListWidgetItem* it = m_schedulesList->currentItem())
        r.schedule = it->data(Qt::UserRole).toInt();
    for (int i = 0; i < 4; ++i) {
        const Qt::CheckState s = m_privCheck[i]->checkState();
        // Greyed boxes leave their privilege entry unset; Checked gives true and Unchecked gives
        // false.
        if (s != Qt::PartiallyChecked)
            r.privileges[size_t(i)] = s == Qt::Checked;
    }
    return r;
}

bool GroupChangeWizard::validateStep()
{
    QWidget* page = m_stack->currentWidget();
    // The request is built from every page's widgets, so each check sees the current state even of
    // pages that are not in the sequence.
    GroupChanges::Request r = request();
    if (page == m_selectionPage && m_rangeOption->isChecked()) {
        GroupChanges::Field focus = GroupChanges::Field::None;
        // checkRange parses the two texts into r and reports the bad field through focus, which
        // decides where the cursor goes.
        if (!m_svc.checkRange(m_from->text(), m_to->text(), r, focus)) {
            (focus == GroupChanges::Field::To ? m_to : m_from)->setFocus();
            return false;
        }
    } else if (page == m_schedulePage) {
        // The count tells the service whether any schedule exists for this type.
        return m_svc.checkSchedule(m_schedulesList->count() > 0, r.schedule);
    } else if (page == m_privilegesPage) {
        if (!m_svc.checkPrivileges(r)) {
            m_privCheck[0]->setFocus();
            return false;
        }
    } else if (page == m_destinationPage) {
        return m_svc.checkDestination(r);
    } else if (page == m_confirmPage && r.kind == GroupChanges::Kind::Delete) {
        return m_svc.confirmDelete();
    }
    return true;
}

void GroupChangeWizard::nextClicked()
{
    // Next does nothing until a change is selected, and it stays on the page while the page's
    // check fails.
    if (chosenRow() < 0 || !validateStep())
        return;
    // On the confirmation page, passing the check finishes the wizard instead of advancing.
    if (m_stack->currentWidget() == m_confirmPage) {
        finish();
        return;
    }
    ++m_step;
    showStep();
}

void GroupChangeWizard::prevClicked()
{
    if (m_step > 1) {
        --m_step;
        showStep();
    }
}

void GroupChangeWizard::finish()
{
    GroupChanges::Request r = request();
    // The range parsed during validation went into a Request that was then discarded, so the same
    // texts are parsed again into this one before running.
    if (r.scope == GroupChanges::Scope::Range) {
        GroupChanges::Field focus;
        m_svc.checkRange(m_from->text(), m_to->text(), r, focus);
    }
    // The wizard is hidden before the run, so only the wait window is visible; the callback shows
    // that window on true and closes it on false.
    hide();
    int affected = 0;
    m_svc.run(r, affected, [this](bool on) {
        if (on)
            showWaitWindow(parentWidget());
        else
            closeWaitWindow();
    });
    // The dialog is accepted once run returns.
    accept();
}

} // namespace marcora::ui
