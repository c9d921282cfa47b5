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
    pg_Changes = new QWidget(m_stack);
    pg_Changes->setObjectName(QStringLiteral("pg_Changes"));
    {
        auto* l = new QVBoxLayout(pg_Changes);
        l->addWidget(heading(QStringLiteral("Seleccione el tipo de movimiento que desea hacer"), pg_Changes));
        lst_Changes = new QListWidget(pg_Changes);
        lst_Changes->setObjectName(QStringLiteral("lst_Changes"));
        lst_Changes->addItems(GroupChanges::items());
        l->addWidget(lst_Changes, 1);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Movimiento Seleccionado:"), pg_Changes));
        lbl_Change = new QLabel(QStringLiteral("Ninguno"), pg_Changes);
        lbl_Change->setObjectName(QStringLiteral("lbl_Change"));
        row->addWidget(lbl_Change, 1);
        l->addLayout(row);
        // The change is the row the user selected, not the current row: a list that takes the
        // focus makes its first row current by itself, and that must not choose a change.
        lst_Changes->setSelectionMode(QAbstractItemView::SingleSelection);
        connect(lst_Changes, &QListWidget::itemSelectionChanged, this, [this] {
            const int row = chosenRow();
            lbl_Change->setText(row < 0 ? QStringLiteral("Ninguno") : GroupChanges::title(GroupChanges::Kind(row)));
            showStep();
        });
    }

    // 2: the employees.
    pg_Selection = new QWidget(m_stack);
    pg_Selection->setObjectName(QStringLiteral("pg_Selection"));
    {
        const int digits = core::session().settings.IDDigits;
        auto* l = new QVBoxLayout(pg_Selection);
        l->addWidget(heading(QStringLiteral("Seleccione la parte de la estructura a la que se desea aplicar el "
                                            "movimiento."),
                             pg_Selection));
        opt_All = new QRadioButton(QStringLiteral("Todos los empleados."), pg_Selection);
        opt_All->setObjectName(QStringLiteral("opt_All"));
        opt_Range = new QRadioButton(QStringLiteral("Rango de empleados:"), pg_Selection);
        opt_Range->setObjectName(QStringLiteral("opt_Range"));
        opt_Dep = new QRadioButton(QStringLiteral("Departamento:"), pg_Selection);
        opt_Dep->setObjectName(QStringLiteral("opt_Dep"));
        txt_From = new QLineEdit(pg_Selection);
        txt_From->setObjectName(QStringLiteral("txt_From"));
        txt_From->setMaxLength(digits);
        txt_To = new QLineEdit(pg_Selection);
        txt_To->setObjectName(QStringLiteral("txt_To"));
        txt_To->setMaxLength(digits);
        cbo_Dep = new QComboBox(pg_Selection);
        cbo_Dep->setObjectName(QStringLiteral("cbo_Dep"));
        l->addWidget(opt_All);
        l->addWidget(opt_Range);
        auto* range = new QFormLayout;
        range->setContentsMargins(24, 0, 0, 0);
        range->addRow(QStringLiteral("Número Inicial:"), txt_From);
        range->addRow(QStringLiteral("Número Final"), txt_To);
        l->addLayout(range);
        l->addWidget(opt_Dep);
        auto* dep = new QHBoxLayout;
        dep->setContentsMargins(24, 0, 0, 0);
        dep->addWidget(cbo_Dep, 1);
        l->addLayout(dep);
        l->addStretch();
        auto enable = [this] {
            txt_From->setEnabled(opt_Range->isChecked());
            txt_To->setEnabled(opt_Range->isChecked());
            cbo_Dep->setEnabled(opt_Dep->isChecked());
        };
        for (QRadioButton* b : {opt_All, opt_Range, opt_Dep})
            connect(b, &QRadioButton::toggled, this, enable);
        opt_Dep->setChecked(true);
        enable();
    }

    // Schedule.
    pg_Schedule = new QWidget(m_stack);
    pg_Schedule->setObjectName(QStringLiteral("pg_Schedule"));
    {
        auto* l = new QVBoxLayout(pg_Schedule);
        l->addWidget(heading(QStringLiteral("Seleccione el horario a aplicar."), pg_Schedule));
        lst_Schedules = new QListWidget(pg_Schedule);
        lst_Schedules->setObjectName(QStringLiteral("lst_Schedules"));
        lbl_NoSchedules = new QLabel(pg_Schedule);
        lbl_NoSchedules->setObjectName(QStringLiteral("lbl_NoSchedules"));
        lbl_NoSchedules->setAlignment(Qt::AlignCenter);
        lbl_NoSchedules->setWordWrap(true);
        l->addWidget(lst_Schedules, 1);
        l->addWidget(lbl_NoSchedules, 1);
    }

    // Privileges: grey leaves a privilege as it is.
    pg_Privileges = new QWidget(m_stack);
    pg_Privileges->setObjectName(QStringLiteral("pg_Privileges"));
    {
        auto* l = new QVBoxLayout(pg_Privileges);
        l->addWidget(heading(QStringLiteral("Seleccione qué privilegios deberán aplicarse a los empleados "
                                            "seleccionados."),
                             pg_Privileges));
        const char* names[4] = {"chk_PrivEnt", "chk_PrivSal", "chk_PrivCheck", "chk_PrivRepon"};
        const char* texts[4] = {"&Hora de entrada", "Hora de &salida", "Asis&tencia",
                                "P&uede reponer tiempo en retardo"};
        for (int i = 0; i < 4; ++i) {
            chk_Priv[i] = new QCheckBox(QString::fromUtf8(texts[i]), pg_Privileges);
            chk_Priv[i]->setObjectName(QString::fromLatin1(names[i]));
            chk_Priv[i]->setTristate(true);
            chk_Priv[i]->setCheckState(Qt::PartiallyChecked);
            l->addWidget(chk_Priv[i]);
        }
        l->addStretch();
    }

    // Destination department.
    pg_Destination = new QWidget(m_stack);
    pg_Destination->setObjectName(QStringLiteral("pg_Destination"));
    {
        auto* l = new QVBoxLayout(pg_Destination);
        l->addWidget(heading(QStringLiteral("Seleccione el departamento al que desea mover los empleados"),
                             pg_Destination));
        cbo_Dest = new QComboBox(pg_Destination);
        cbo_Dest->setObjectName(QStringLiteral("cbo_Dest"));
        l->addWidget(cbo_Dest);
        l->addStretch();
    }

    // Confirmation.
    pg_Confirm = new QWidget(m_stack);
    pg_Confirm->setObjectName(QStringLiteral("pg_Confirm"));
    {
        auto* l = new QVBoxLayout(pg_Confirm);
        l->addWidget(heading(QStringLiteral("Confirme la generación de los cambios solicitados."), pg_Confirm));
        lbl_Confirm = new QLabel(pg_Confirm);
        lbl_Confirm->setObjectName(QStringLiteral("lbl_Confirm"));
        lbl_Confirm->setWordWrap(true);
        lbl_Confirm->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        l->addWidget(lbl_Confirm, 1);
    }

    for (QWidget* w : {pg_Changes, pg_Selection, pg_Schedule, pg_Privileges, pg_Destination, pg_Confirm})
        m_stack->addWidget(w);

    // Departments for the selection and the destination; "(Ninguno)" means without department.
    QList<catalogs::NamedId> deps;
    catalogs::Employees emp(prompter, core::session().CurrentDivisionId, core::session().settings,
                            core::session().config);
    emp.departments(deps);
    for (QComboBox* c : {cbo_Dep, cbo_Dest}) {
        c->addItem(QStringLiteral("(Ninguno)"), 0);
        for (const auto& d : std::as_const(deps))
            c->addItem(d.Name, d.ID);
    }

    lbl_Step = new QLabel(this);
    lbl_Step->setObjectName(QStringLiteral("lbl_Step"));
    btn_Prev = new QPushButton(QStringLiteral("<< &Anterior"), this);
    btn_Prev->setObjectName(QStringLiteral("btn_Prev"));
    btn_Next = new QPushButton(QStringLiteral("&Siguiente >>"), this);
    btn_Next->setObjectName(QStringLiteral("btn_Next"));
    btn_Next->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btn_Cancel"));
    connect(btn_Prev, &QPushButton::clicked, this, &GroupChangeWizard::btn_PrevClick);
    connect(btn_Next, &QPushButton::clicked, this, &GroupChangeWizard::btn_NextClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* bl = new QHBoxLayout;
    bl->addWidget(lbl_Step);
    bl->addStretch();
    bl->addWidget(btn_Prev);
    bl->addWidget(btn_Next);
    bl->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral("Movimientos en grupo"), this));
    layout->addWidget(m_stack, 1);
    layout->addLayout(bl);
    resize(560, 400);
    showStep();
}

int GroupChangeWizard::chosenRow() const
{
    const QList<QListWidgetItem*> chosen = lst_Changes->selectedItems();
    return chosen.isEmpty() ? -1 : lst_Changes->row(chosen.first());
}

GroupChanges::Kind GroupChangeWizard::kind() const
{
    return GroupChanges::Kind(qMax(0, chosenRow()));
}

int GroupChangeWizard::steps() const
{
    return chosenRow() < 0 ? 1 : GroupChanges::pageCount(kind());
}

QList<QWidget*> GroupChangeWizard::pages() const
{
    QList<QWidget*> out{pg_Changes};
    if (chosenRow() < 0)
        return out;
    out << pg_Selection;
    const GroupChanges::Kind k = kind();
    if (GroupChanges::scheduleType(k) != 0)
        out << pg_Schedule;
    else if (k == GroupChanges::Kind::Privileges)
        out << pg_Privileges;
    else if (k == GroupChanges::Kind::MoveDepartment)
        out << pg_Destination;
    out << pg_Confirm;
    return out;
}

void GroupChangeWizard::showStep()
{
    const QList<QWidget*> p = pages();
    m_step = qBound(1, m_step, int(p.size()));
    QWidget* page = p[m_step - 1];
    if (page == pg_Schedule)
        loadSchedules();
    if (page == pg_Confirm) {
        if (kind() == GroupChanges::Kind::Delete)
            lbl_Confirm->setText(QStringLiteral("¡Advertencia!\nHa solicitado eliminar empleados de la estructura.\n\n"
                                                "Esta acción no es reversible y los empleados serán eliminados de forma "
                                                "definitiva\n\nSi está seguro en proceder presione el botón de "
                                                "Finalizar.\n\nEsta operación llevará un momento."));
        else
            lbl_Confirm->setText(QStringLiteral("Se ha recolectado toda la información necesaria y\na continuación se "
                                                "procederá a llevar a cabo los cambios seleccionados\n\nEste proceso "
                                                "llevará unos momentos..\nPresione el botón de finalizar para "
                                                "llevarlos a cabo."));
    }
    m_stack->setCurrentWidget(page);
    const int total = chosenRow() < 0 ? 1 : int(p.size());
    lbl_Step->setText(QStringLiteral("Paso %1 de %2").arg(m_step).arg(total));
    btn_Prev->setEnabled(m_step > 1);
    btn_Next->setEnabled(chosenRow() >= 0);
    btn_Next->setText(m_step == total && total > 1 ? QStringLiteral("&Finalizar") : QStringLiteral("&Siguiente >>"));
}

void GroupChangeWizard::loadSchedules()
{
    const int type = GroupChanges::scheduleType(kind());
    if (type == m_loadedType)
        return;
    m_loadedType = type;
    QList<catalogs::NamedId> rows;
    m_svc.schedules(type, rows);
    lst_Schedules->clear();
    for (const auto& r : std::as_const(rows)) {
        auto* item = new QListWidgetItem(r.Name, lst_Schedules);
        item->setData(Qt::UserRole, r.ID);
    }
    lst_Schedules->setVisible(!rows.isEmpty());
    lbl_NoSchedules->setVisible(rows.isEmpty());
    lbl_NoSchedules->setText(GroupChanges::noSchedulesText(kind()));
}

GroupChanges::Request GroupChangeWizard::request() const
{
    GroupChanges::Request r;
    r.kind = kind();
    r.scope = opt_All->isChecked() ? GroupChanges::Scope::All
              : opt_Range->isChecked() ? GroupChanges::Scope::Range
                                       : GroupChanges::Scope::Department;
    const int dep = cbo_Dep->currentData().toInt();
    if (dep > 0)
        r.department = dep;
    const int dest = cbo_Dest->currentData().toInt();
    if (dest > 0)
        r.destination = dest;
    if (QListWidgetItem* it = lst_Schedules->currentItem())
        r.schedule = it->data(Qt::UserRole).toInt();
    for (int i = 0; i < 4; ++i) {
        const Qt::CheckState s = chk_Priv[i]->checkState();
        if (s != Qt::PartiallyChecked)
            r.privileges[size_t(i)] = s == Qt::Checked;
    }
    return r;
}

bool GroupChangeWizard::validateStep()
{
    QWidget* page = m_stack->currentWidget();
    GroupChanges::Request r = request();
    if (page == pg_Selection && opt_Range->isChecked()) {
        GroupChanges::Field focus = GroupChanges::Field::None;
        if (!m_svc.checkRange(txt_From->text(), txt_To->text(), r, focus)) {
            (focus == GroupChanges::Field::To ? txt_To : txt_From)->setFocus();
            return false;
        }
    } else if (page == pg_Schedule) {
        return m_svc.checkSchedule(lst_Schedules->count() > 0, r.schedule);
    } else if (page == pg_Privileges) {
        if (!m_svc.checkPrivileges(r)) {
            chk_Priv[0]->setFocus();
            return false;
        }
    } else if (page == pg_Destination) {
        return m_svc.checkDestination(r);
    } else if (page == pg_Confirm && r.kind == GroupChanges::Kind::Delete) {
        return m_svc.confirmDelete();
    }
    return true;
}

void GroupChangeWizard::btn_NextClick()
{
    if (chosenRow() < 0 || !validateStep())
        return;
    if (m_stack->currentWidget() == pg_Confirm) {
        finish();
        return;
    }
    ++m_step;
    showStep();
}

void GroupChangeWizard::btn_PrevClick()
{
    if (m_step > 1) {
        --m_step;
        showStep();
    }
}

void GroupChangeWizard::finish()
{
    GroupChanges::Request r = request();
    if (r.scope == GroupChanges::Scope::Range) {
        GroupChanges::Field focus;
        m_svc.checkRange(txt_From->text(), txt_To->text(), r, focus);
    }
    hide();
    int affected = 0;
    m_svc.run(r, affected, [this](bool on) {
        if (on)
            ShowWaitWindow(parentWidget());
        else
            CloseWaitWindow();
    });
    accept();
}

} // namespace marcora::ui
