#pragma once

#include "catalogs/scheduleproblem.h"
#include "catalogs/schedulerecord.h"
#include "scheduleeditorbits.h"
#include "ui/widgets/detaildialog.h"
#include "ui/widgets/storedtext.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <array>

class QHBoxLayout;
class QPushButton;
class QTabWidget;

namespace marcora::ui {

// What the schedule editors share: add or modify mode, reading the row when opened, the
// "Aceptar", "Aceptar y Nuevo" and "Cancelar" buttons and the save protocol.
class ScheduleEditorBase : public DetailDialog
{
    Q_OBJECT
public:
    // `id` 0 opens in add mode; any other reads that row (modify mode).
    ScheduleEditorBase(core::Prompter& prompter, int id, const QString& title, QWidget* parent);

    bool isAdding() const { return m_base.ID == 0; }
    // False when the row to modify could not be read (the failure was reported).
    bool isReady() const { return m_ready; }
    int savedId() const { return m_savedId; }

protected:
    // The editor's checks in order (may fill computed boxes, as the ranges of the extended kind).
    virtual catalogs::ScheduleProblem check() = 0;
    // Writes the editor's fields into `rec`; a problem stops the save.
    virtual catalogs::ScheduleProblem fill(catalogs::ScheduleRecord& rec) = 0;
    virtual void showProblem(const catalogs::ScheduleProblem& p) = 0;
    // After "Aceptar y Nuevo": `reuse` keeps the data and empties only the name.
    virtual void prepareNew(bool reuse) = 0;

    // "Nombre Corto" (`caption` places its shortcut) and the name box every editor starts with.
    QHBoxLayout* nameRow(const QString& caption);
    // "Llenar", which fills the other working days from Monday; the editor connects it.
    QPushButton* makeFillButton(QWidget* parent);
    // The three buttons at the bottom, with "Aceptar y Nuevo" disabled in modify mode.
    void addButtonRow(const QString& okText);

    const catalogs::ScheduleRecord& loaded() const { return m_base; }

    QLineEdit* m_name = nullptr;

private:
    // Checks and saves what the editor shows; true when the row was written.
    bool save() override;
    // The question after "Aceptar y Nuevo" says that the row was stored.
    QString storedMessage() const override { return QString(); }
    void startNew() override;

    catalogs::ScheduleRecord m_base;
    bool m_ready = true;
    int m_savedId = 0;
};

// An editor whose form checks itself (`validate`) and writes itself into the row (`applyTo`).
template <class Form, class Base = ScheduleEditorBase> class FormScheduleEditor : public Base
{
public:
    // What the editor shows, as typed.
    virtual Form form() const = 0;

protected:
    using Base::Base;

    catalogs::ScheduleProblem check() override { return form().validate(); }
    catalogs::ScheduleProblem fill(catalogs::ScheduleRecord& rec) override
    {
        form().applyTo(rec);
        return {};
    }
};

// What the normal and extended kinds share: the name and meal line, a week of day rows (day, by
// hours, entry, exit, meal out and in, optional), the tolerance and option pages, and the loops over
// the days that read, show, enable and copy those boxes. Each kind adds its own boxes per day.
class WeekScheduleEditor : public ScheduleEditorBase
{
    Q_OBJECT
protected:
    struct Day
    {
        QCheckBox* day = nullptr;
        QCheckBox* hor = nullptr;
        QLineEdit* entry = nullptr;
        QLineEdit* exit = nullptr;
        QLineEdit* mealOut = nullptr;
        QLineEdit* mealIn = nullptr;
        QCheckBox* opc = nullptr;
    };

    WeekScheduleEditor(core::Prompter& prompter, int id, const QString& title, QWidget* parent);

    // "Nombre Corto" and the meal box.
    QHBoxLayout* nameAndMealRow(const QString& mealCaption);
    // The shared boxes of day `i`, children of `page`, named after the day ("txt_LunE"...).
    Day& makeDay(int i, const QString& caption, const QString& opcCaption, QWidget* page);
    // "Llenar": copies Monday to the other working days.
    QPushButton* fillButton(QWidget* parent);
    // The tolerance page and the meal, too few, too many and by-hours option pages.
    void addOptionPages(QTabWidget* tabs, const QString& mealToleranceCaption,
                        const QList<schedulebits::OptionDef>& tooFew,
                        const QList<schedulebits::OptionDef>& tooMany);

    // The fields every week form has; `extra(i, formDay)` handles the kind's own boxes of a day.
    template <class Form, class Extra> void readWeek(Form& f, Extra extra) const
    {
        f.name = m_name->text();
        f.meal = m_meal->isChecked();
        f.tolerance = m_tol->text();
        f.mealTolerance = m_mealTol->text();
        f.missES = m_missES->checkedId();
        f.missEX = m_missEX->checkedId();
        f.missRE = m_missRE->checkedId();
        f.missHR = m_missHR->checkedId();
        for (int i = 0; i < 7; ++i) {
            const Day& r = m_days[size_t(i)];
            auto& d = f.days[size_t(i)];
            d.checked = r.day->isChecked();
            d.hor = r.hor->isChecked();
            d.opc = r.opc->isChecked();
            d.entry = r.entry->text();
            d.exit = r.exit->text();
            d.mealOut = r.mealOut->text();
            d.mealIn = r.mealIn->text();
            extra(i, d);
        }
    }
    // Shows a week form; `extra(i, formDay)` runs after the day's boxes are ticked and before its
    // times are written, so the times keep their whole length.
    template <class Form, class Extra> void showWeek(const Form& f, Extra extra)
    {
        setStoredText(m_name, f.name);
        m_meal->setChecked(f.meal);
        m_tol->setText(f.tolerance);
        m_mealTol->setText(f.mealTolerance);
        schedulebits::choose(m_missES, f.missES);
        schedulebits::choose(m_missEX, f.missEX);
        schedulebits::choose(m_missRE, f.missRE);
        schedulebits::choose(m_missHR, f.missHR);
        for (int i = 0; i < 7; ++i) {
            const auto& d = f.days[size_t(i)];
            Day& r = m_days[size_t(i)];
            r.day->setChecked(d.checked);
            r.hor->setChecked(d.hor);
            r.opc->setChecked(d.opc);
            extra(i, d);
            schedulebits::setHoursFormat(r.entry, false);
            r.entry->setText(d.entry);
            r.exit->setText(d.exit);
            r.mealOut->setText(d.mealOut);
            r.mealIn->setText(d.mealIn);
        }
    }

    // Enables what the day, by-hours and meal boxes allow, then the kind's own boxes of each day.
    void updateEnabling();
    virtual void enableDay(int i, bool on, bool hours, bool meal) = 0;
    // Dropping the day for a missed meal excludes the first-and-last choices for too many events.
    virtual void applyMealOptionRule() = 0;
    // The kind's own boxes of day `i` taken from Monday, before the times are copied.
    virtual void copyMondayExtras(int i) = 0;
    // The shared box a problem points at; nullptr when it is the kind's own.
    QWidget* problemWidget(const catalogs::ScheduleProblem& p) const;

    QCheckBox* m_meal = nullptr;
    QLineEdit* m_tol = nullptr;
    QLineEdit* m_mealTol = nullptr;
    QButtonGroup* m_missES = nullptr;
    QButtonGroup* m_missEX = nullptr;
    QButtonGroup* m_missRE = nullptr;
    QButtonGroup* m_missHR = nullptr;
    std::array<Day, 7> m_days;

private:
    void fillFromMonday();
};

} // namespace marcora::ui
