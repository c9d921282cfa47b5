/*
 * Builds three option pages for report setup: two radio-button pages whose checked ids are the
 * chosen options, and a punctuality page of three filter rows. Each punctuality row is a check
 * box, a count mode combo and from/to count fields; the delay and early-leave rows add a time mode
 * combo and from/to time fields. updateEnabling keeps the fields enabled to match the current
 * modes. validate checks and normalises the enabled fields, filters then reads them into a
 * PunctualityFilters, and setFilters writes one back.
 */
#include "reportoptionpages.h"

#include "core/prompter.h"
#include "core/timehelpers.h"
#include "ui/widgets/timefield.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace marcora::ui {

namespace {

// Button ids are the positions of the texts, so the first text has id 0, and object names are the
// prefix plus the index, for example opt_Swipe2. The first button starts checked, so every group
// has a selection; texts must not be empty.
QButtonGroup* radios(QWidget* parent, QLayout* lay, const QStringList& texts, const QString& prefix)
{
    auto* g = new QButtonGroup(parent);
    for (int i = 0; i < texts.size(); ++i) {
        auto* b = new QRadioButton(texts[i], parent);
        b->setObjectName(prefix + QString::number(i));
        g->addButton(b, i);
        lay->addWidget(b);
    }
    g->button(0)->setChecked(true);
    return g;
}

} // namespace

SwipeOptionPage::SwipeOptionPage(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QVBoxLayout(this);
    m_group = radios(this, lay,
                     {QStringLiteral("Todos los eventos de tarjeta sin indicar cuáles tienen funciones"),
                      QStringLiteral("Todos los eventos indicando únicamente el número de función"),
                      QStringLiteral("Todos los eventos indicando el número y nombre de la función"),
                      QStringLiteral("Todos los eventos exceptuando aquéllos con función")},
                     QStringLiteral("opt_Swipe"));
    lay->addStretch(1);
}

int SwipeOptionPage::option() const
{
    // Returns 0..3, in the order of the texts above.
    return m_group->checkedId();
}

AttendanceOptionPage::AttendanceOptionPage(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QVBoxLayout(this);
    auto* info = new QGroupBox(QStringLiteral(" Información a Incluír "), this);
    auto* il = new QVBoxLayout(info);
    m_filter = radios(info, il,
                      {QStringLiteral("Todo el personal en el rango especificado"),
                       QStringLiteral("Únicamente personal que no asistió"),
                       QStringLiteral("Únicamente personal que asistió")},
                      QStringLiteral("opt_Attend"));
    auto* order = new QGroupBox(QStringLiteral("Ordenado Por:"), this);
    auto* ol = new QVBoxLayout(order);
    m_order = radios(
        order, ol,
        {QStringLiteral("Número de Tarjeta"), QStringLiteral("Nombre"), QStringLiteral("Apellido Paterno")},
        QStringLiteral("opt_Order"));
    lay->addWidget(info);
    lay->addWidget(order);
    lay->addStretch(1);
}

int AttendanceOptionPage::filter() const
{
    // Returns 0 for all staff, 1 for those who did not attend and 2 for those who did.
    return m_filter->checkedId();
}

int AttendanceOptionPage::order() const
{
    return m_order->checkedId();
}

// Puts the order back to card number.
void AttendanceOptionPage::resetOrder()
{
    m_order->button(0)->setChecked(true);
}

PunctualityPage::PunctualityPage(core::Prompter& prompter, QWidget* parent)
    : QWidget(parent), m_prompter(prompter)
{
    auto* lay = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // These are used in the object names, for example chk_PuntRet or cbo_PuntRetT.
    const char* names[3] = {"Falta", "Ret", "Ant"};
    const QString checks[3] = {QStringLiteral("Faltas:"), QStringLiteral("Retardos:"),
                               QStringLiteral("Salida Antes:")};
    const QString without[3] = {QStringLiteral("Sin Faltas"), QStringLiteral("Sin Retardos"),
                                QStringLiteral("Sin Salidas Antes")};
    const QStringList counts{QStringLiteral("Hasta:"), QStringLiteral("Igual o Superior a:"),
                             QStringLiteral("Entre:")};
    for (int i = 0; i < 3; ++i) {
        Row& r = m_rows[i];
        const QString n = QLatin1String(names[i]);
        r.check = new QCheckBox(checks[i], this);
        r.check->setObjectName(QStringLiteral("chk_Punt") + n);
        r.count = new QComboBox(this);
        r.count->setObjectName(QStringLiteral("cbo_Punt") + n);
        // Index 0 is the "Sin ..." choice, so the count indices are 1 Hasta, 2 Igual o Superior a
        // and 3 Entre, each one more than in the time combo.
        r.count->addItems(QStringList{without[i]} + counts);
        r.from = new QLineEdit(QStringLiteral("0"), this);
        r.from->setObjectName(QStringLiteral("txt_Punt") + n + QStringLiteral("From"));
        r.to = new QLineEdit(QStringLiteral("0"), this);
        r.to->setObjectName(QStringLiteral("txt_Punt") + n + QStringLiteral("To"));
        for (QLineEdit* e : {r.from, r.to})
            e->setMaximumWidth(50);
        // Each row takes two grid lines: the count line, and under it the time line for delays and
        // early leaving.
        const int y = i * 2;
        grid->addWidget(r.check, y, 0);
        grid->addWidget(r.count, y, 1);
        grid->addWidget(r.from, y, 2);
        grid->addWidget(new QLabel(QStringLiteral("y"), this), y, 3);
        grid->addWidget(r.to, y, 4);
        // Absences have no time line; their time members stay null, and later code tests for that
        // through r.time.
        if (i > 0) {
            r.time = new QComboBox(this);
            r.time->setObjectName(QStringLiteral("cbo_Punt") + n + QStringLiteral("T"));
            // The time combo has no "Sin" entry: 0 Hasta, 1 Igual o Superior a, 2 Entre.
            r.time->addItems(counts);
            r.tFrom = new TimeField(this, TimeField::Clock::Hours);
            r.tFrom->setObjectName(QStringLiteral("txt_Punt") + n + QStringLiteral("TFrom"));
            r.tTo = new TimeField(this, TimeField::Clock::Hours);
            r.tTo->setObjectName(QStringLiteral("txt_Punt") + n + QStringLiteral("TTo"));
            for (QLineEdit* e : {r.tFrom, r.tTo}) {
                e->setText(QStringLiteral("00:00"));
                e->setMaximumWidth(60);
            }
            grid->addWidget(new QLabel(QStringLiteral("Tiempo:"), this), y + 1, 0, Qt::AlignRight);
            grid->addWidget(r.time, y + 1, 1);
            grid->addWidget(r.tFrom, y + 1, 2);
            grid->addWidget(new QLabel(QStringLiteral("y"), this), y + 1, 3);
            grid->addWidget(r.tTo, y + 1, 4);
            connect(r.time, &QComboBox::currentIndexChanged, this, &PunctualityPage::updateEnabling);
        }
        connect(r.check, &QCheckBox::toggled, this, &PunctualityPage::updateEnabling);
        connect(r.count, &QComboBox::currentIndexChanged, this, &PunctualityPage::updateEnabling);
    }
    grid->setColumnStretch(5, 1);
    lay->addLayout(grid);
    m_perExcludeCheck = new QCheckBox(QStringLiteral("Ignorar permisos asignados a empleados."), this);
    m_perExcludeCheck->setObjectName(QStringLiteral("chk_PerExclude"));
    lay->addWidget(m_perExcludeCheck);
    lay->addStretch(1);
    // Sets the starting enabled states: all rows begin unchecked, so only the check boxes are
    // active.
    updateEnabling();
}

void PunctualityPage::updateEnabling()
{
    for (Row& r : m_rows) {
        const bool on = r.check->isChecked();
        const int c = r.count->currentIndex();
        r.count->setEnabled(on);
        // from is used for every count choice except "Sin", and to only for "Entre"; for example,
        // "Hasta" enables from alone.
        r.from->setEnabled(on && c >= 1);
        r.to->setEnabled(on && c == 3);
        if (r.time) {
            // The time line is used only when a count choice other than "Sin" is made, and its
            // second field only for time "Entre".
            r.time->setEnabled(on && c != 0);
            r.tFrom->setEnabled(on && c != 0);
            r.tTo->setEnabled(on && c != 0 && r.time->currentIndex() == 2);
        }
    }
}

void PunctualityPage::setRow(Row& r, const reports::PunctualityCategory& c)
{
    r.check->setChecked(c.checked);
    // Indices use the combos' own numbering, so a countType of 0 selects "Sin ...".
    r.count->setCurrentIndex(c.countType);
    r.from->setText(QString::number(c.countFrom));
    r.to->setText(QString::number(c.countTo));
    if (r.time) {
        r.time->setCurrentIndex(c.timeType);
        r.tFrom->setText(reports::PunctualityFilters::timeText(c.timeFrom));
        r.tTo->setText(reports::PunctualityFilters::timeText(c.timeTo));
    }
}

void PunctualityPage::setFilters(const reports::PunctualityFilters& f)
{
    setRow(m_rows[0], f.absences);
    setRow(m_rows[1], f.delays);
    setRow(m_rows[2], f.early);
    m_perExcludeCheck->setChecked(f.ignorePermits);
    updateEnabling();
}

reports::PunctualityCategory PunctualityPage::rowValue(const Row& r) const
{
    reports::PunctualityCategory c;
    c.checked = r.check->isChecked();
    // An unchecked row keeps the category's defaults for everything except checked.
    if (!c.checked)
        return c;
    c.countType = r.count->currentIndex();
    // Fields that are not in use read as 0 even if text is left in them; toInt also gives 0 for
    // non-numbers, which validate rejects beforehand.
    c.countFrom = c.countType != 0 ? r.from->text().trimmed().toInt() : 0;
    c.countTo = c.countType == 3 ? r.to->text().trimmed().toInt() : 0;
    if (r.time && c.countType != 0) {
        c.timeType = r.time->currentIndex();
        // A time that does not parse reads as 0.
        c.timeFrom = core::ParseTime(r.tFrom->text()).value_or(0);
        c.timeTo = c.timeType == 2 ? core::ParseTime(r.tTo->text()).value_or(0) : 0;
    }
    return c;
}

reports::PunctualityFilters PunctualityPage::filters() const
{
    reports::PunctualityFilters f;
    f.absences = rowValue(m_rows[0]);
    f.delays = rowValue(m_rows[1]);
    f.early = rowValue(m_rows[2]);
    f.ignorePermits = m_perExcludeCheck->isChecked();
    return f;
}

bool PunctualityPage::validate()
{
    auto fail = [this](QWidget* w, const QString& text) {
        m_prompter.warning(QStringLiteral("Error: ") + text);
        if (w)
            w->setFocus();
        return false;
    };
    // At least one row must be checked; otherwise focus goes to the absences box.
    if (!m_rows[0].check->isChecked() && !m_rows[1].check->isChecked() && !m_rows[2].check->isChecked())
        return fail(m_rows[0].check,
                    QStringLiteral("Debe seleccionarse cuando menos un tipo de información a incluír."));
    // Accepts only whole numbers of 0 or more; for example, "-2" fails as invalid and "abc" as
    // non-numeric.
    auto count = [&](QLineEdit* e) {
        bool ok = false;
        const int n = e->text().trimmed().toInt(&ok);
        if (!ok)
            return fail(e, QStringLiteral("Suministre un valor numérico."));
        if (n < 0)
            return fail(e, QStringLiteral("Suministre un valor válido."));
        return true;
    };
    auto time = [&](QLineEdit* e) {
        const std::optional<int> t = core::ParseTime(e->text().trimmed());
        if (!t)
            return fail(e, QStringLiteral("Suministre un valor de tiempo válido."));
        // Writes the accepted time back in timeText form, so that filters reads back the
        // normalised text.
        e->setText(reports::PunctualityFilters::timeText(*t));
        return true;
    };
    // Rows are checked in order and the first failing field wins; only the fields that
    // updateEnabling would enable are tested.
    for (Row& r : m_rows) {
        if (!r.check->isChecked())
            continue;
        const int c = r.count->currentIndex();
        if (c != 0 && !count(r.from))
            return false;
        if (c == 3 && !count(r.to))
            return false;
        if (r.time && c != 0) {
            if (!time(r.tFrom))
                return false;
            if (r.time->currentIndex() == 2 && !time(r.tTo))
                return false;
        }
    }
    return true;
}

} // namespace marcora::ui
