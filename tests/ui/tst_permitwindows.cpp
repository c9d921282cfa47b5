/*
 * Drives the permits window end to end against a throwaway installation, once for each database
 * engine in the first test and on SQLite for the others. Each test calls open() to build a fresh
 * installation, set the session and seed three employees and one permit, and cleanup() discards it
 * after every test. Dialogs are answered by giving onModal a callback before the click that opens
 * them. Messages the window would show go to a ScriptedPrompter, so the test compares their texts
 * after the dialog closes. count() reads the database directly to confirm what the window wrote.
 */
#include "core/sessionstate.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/guidriver.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/catalogs/permitswindow.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

using namespace marcora;
using test::click;
using test::onModal;
using test::ScriptedPrompter;
using test::TempInstallation;

namespace {
// Runs a single-value query on the shared connection with positional bindings. A failed exec or an
// empty result gives -1, so a broken query can never pass for a count of 0.
int count(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(storage::Database::connection());
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

// Every date sits in March 2025, so texts such as "10/mar/2025" and the weekday names in the
// delete prompt stay fixed.
QDate mar(int day)
{
    return QDate(2025, 3, day);
}

QDateEdit* dateEdit(QDialog* d, const char* name)
{
    return d->findChild<QDateEdit*>(name);
}
} // namespace

class TestPermitWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

    // Level 5 is a level at which Add, Modify and Delete are shown, unlike level 2 further down.
    // IDDigits 5 with IDFormat makes the stored card '000000000000001' display as "00001" and caps
    // the card field at 5 characters. Two employees belong to division 1 and one to division 2, so
    // the window lists two while card 500 can still be typed. The seeded permit has type 7, which
    // the grid shows as "Vacaciones".
    void open(TempInstallation::Engine engine)
    {
        m_inst = std::make_unique<TempInstallation>(engine);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
        auto& s = core::session();
        s.CurrentUserLevel = 5;
        s.CurrentDivisionId = 1;
        s.settings.IDDigits = 5;
        s.settings.IDFormat = true;
        QVERIFY(m_inst->exec("INSERT INTO Emplea (ID, Emp, Name) VALUES ('000000000000001', 1, 'Uno')"));
        QVERIFY(m_inst->exec("INSERT INTO Emplea (ID, Emp, Name) VALUES ('000000000000002', 1, 'Dos')"));
        QVERIFY(m_inst->exec("INSERT INTO Emplea (ID, Emp, Name) VALUES ('000000000000500', 2, 'Otro')"));
        QVERIFY(m_inst->exec(
            "INSERT INTO Permiso (ID, Type, PrFrom, PrTo, Name) VALUES ('000000000000001', 7, ?, ?, "
            "'Verano')",
            {storage::Dialect::date(mar(10)), storage::Dialect::date(mar(12))}));
    }
    // Adds the engine column that every _data function needs, so a data-driven test runs once per
    // engine.
    void engines() { TempInstallation::engineRows(); }

private slots:
    // Runs after each test function, so the next open() never sees rows or session values left by
    // an earlier test.
    void cleanup() { m_inst.reset(); }

    void addModifyAndDeleteThroughTheWindows_data() { engines(); }
    void addModifyAndDeleteThroughTheWindows()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        ScriptedPrompter p;
        ui::PermitsWindow w(p);
        w.show();
        auto* employees = w.findChild<QTableWidget*>("grd_Emplea");
        auto* permits = w.findChild<QTableWidget*>("grd_Permiso");
        QCOMPARE(employees->rowCount(), 2);
        QCOMPARE(employees->item(0, 0)->text(), QString("00001"));
        QCOMPARE(permits->rowCount(), 1);
        QCOMPARE(permits->item(0, 0)->text(), QString("Vacaciones"));
        QCOMPARE(permits->item(0, 2)->text(), QString("10/mar/2025"));
        QCOMPARE(permits->item(0, 3)->text(), QString("12/mar/2025"));

        // Another employee: his own (empty) permit list.
        employees->setCurrentCell(1, 0);
        // Moving to row 1 reloads the permits for employee 00002, who has none. Modify is disabled
        // with nothing to edit, while Add stays enabled.
        QCOMPARE(permits->rowCount(), 0);
        QVERIFY(!w.findChild<QPushButton*>("btn_Modify")->isEnabled());
        QVERIFY(w.findChild<QPushButton*>("btn_Add")->isEnabled());

        // The callback is registered before the click that opens the dialog and runs while it is
        // modal. The card starts as the selected employee, its length comes from IDDigits, and
        // type 3 is the default.
        onModal([&](QDialog* d) {
            QCOMPARE(d->objectName(), QString("frm_PerDet"));
            auto* card = d->findChild<QLineEdit*>("txt_ID");
            auto* from = dateEdit(d, "txt_From");
            auto* to = dateEdit(d, "txt_To");
            QCOMPARE(card->text(), QString("00002"));
            QCOMPARE(card->maxLength(), 5);
            QVERIFY(d->findChild<QRadioButton*>("opt_Type3")->isChecked());
            // One-day types follow "Del:".
            d->findChild<QRadioButton*>("opt_Type1")->setChecked(true);
            // With type 1, "Al:" is disabled and copies "Del:": setting 4 March makes it 4 March
            // as well.
            QVERIFY(!to->isEnabled());
            from->setDate(mar(4));
            QCOMPARE(to->date(), mar(4));
            d->findChild<QRadioButton*>("opt_Type7")->setChecked(true);
            QVERIFY(to->isEnabled());
            // A range from the 20th to the 10th is refused. Ok keeps the dialog open, puts focus
            // on "Del:", and the first message is checked once the dialog has closed.
            from->setDate(mar(20));
            to->setDate(mar(10));
            click(d, "btn_Ok");
            QCOMPARE(d->focusWidget(), from);
            to->setDate(mar(25));
            d->findChild<QLineEdit*>("txt_Name")->setText("Semana santa");
            d->findChild<QLineEdit*>("txt_Autoriza")->setText("Jefe");
            // OkNew saves and then empties the form for another entry: the dialog stays open, the
            // notice shows, and focus returns to the card.
            click(d, "btn_OkNew");
            QVERIFY(d->isVisible());
            QCOMPARE(d->findChild<QLabel*>("lbl_Notice")->text(),
                     QString("Los datos han sido guardados en la base de datos."));
            QCOMPARE(card->text(), QString());
            QCOMPARE(d->findChild<QLineEdit*>("txt_Name")->text(), QString());
            QCOMPARE(d->focusWidget(), card);
            // Any division's card may be typed; an unknown one is refused.
            card->setText("77");
            // No employee has card 77, so Ok is refused with the second message and focus goes
            // back to the card.
            click(d, "btn_Ok");
            QCOMPARE(d->focusWidget(), card);
            // Card 500 belongs to division 2 and is still accepted, so this permit is saved and
            // the dialog closes.
            card->setText("500");
            click(d, "btn_Ok");
            QCOMPARE(d->result(), int(QDialog::Accepted));
        });
        // The click returns only after the modal callback has finished, so all of its messages are
        // in p by the next line.
        click(&w, "btn_Add");
        QCOMPARE(
            p.texts(),
            QStringList({"Error: La fecha de finalización del período es superior a la fecha de inicio.",
                         "Error: No existe en la base de datos ninguna tarjeta con el número suministrado"}));
        // The grid shows only the selected employee 00002 and its saved "Semana santa" permit. The
        // row for card 500 is visible only in the database.
        QCOMPARE(permits->rowCount(), 1);
        QCOMPARE(permits->item(0, 1)->text(), QString("Semana santa"));
        QCOMPARE(count("SELECT COUNT(*) FROM Permiso WHERE ID = '000000000000500' AND Type = 7"), 1);

        // Modify the first employee's vacation: card fixed, the row stays selected.
        p.clear();
        employees->setCurrentCell(0, 0);
        QCOMPARE(permits->rowCount(), 1);
        // In modify mode the card is locked and OkNew is disabled. Switching to type 5 and
        // extending the end date to the 14th exercises a type change and a date change together.
        onModal([&](QDialog* d) {
            auto* card = d->findChild<QLineEdit*>("txt_ID");
            QCOMPARE(card->text(), QString("00001"));
            QVERIFY(!card->isEnabled());
            QVERIFY(!d->findChild<QPushButton*>("btn_OkNew")->isEnabled());
            QVERIFY(d->findChild<QRadioButton*>("opt_Type7")->isChecked());
            QCOMPARE(dateEdit(d, "txt_To")->date(), mar(12));
            d->findChild<QRadioButton*>("opt_Type5")->setChecked(true);
            dateEdit(d, "txt_To")->setDate(mar(14));
            click(d, "btn_Ok");
        });
        click(&w, "btn_Modify");
        // A valid modification shows no message. After the reload the same row stays current and
        // shows the new type name "Incapacidad".
        QVERIFY(p.entries.isEmpty());
        QCOMPARE(permits->currentRow(), 0);
        QCOMPARE(permits->item(0, 0)->text(), QString("Incapacidad"));
        QCOMPARE(permits->item(0, 3)->text(), QString("14/mar/2025"));

        // Delete asks and removes the row.
        p.answers = {true};
        // The single queued answer true confirms the one question asked. Its text spells both
        // dates in full with weekdays: 10 and 14 March 2025.
        click(&w, "btn_Delete");
        QCOMPARE(p.texts(),
                 QStringList{"Está usted seguro en eliminar el permiso del empleado 00001 del lunes 10 de "
                             "marzo de 2025 al viernes 14 de marzo de 2025?"});
        QCOMPARE(permits->rowCount(), 0);
        // Deleting through the window removes the row from the database as well as from the grid.
        QCOMPARE(count("SELECT COUNT(*) FROM Permiso WHERE ID = '000000000000001'"), 0);
    }

    void filtersNarrowTheListsAndShowTheirLabels()
    {
        // Adds a one-day type-1 permit on 2 March, so employee 00001 starts with two permits and
        // the date filter has one to drop.
        open(TempInstallation::Engine::SQLite);
        QVERIFY(
            m_inst->exec("INSERT INTO Permiso (ID, Type, PrFrom, PrTo) VALUES ('000000000000001', 1, ?, ?)",
                         {storage::Dialect::date(mar(2)), storage::Dialect::date(mar(2))}));
        ScriptedPrompter p;
        ui::PermitsWindow w(p);
        w.show();
        auto* employees = w.findChild<QTableWidget*>("grd_Emplea");
        auto* permits = w.findChild<QTableWidget*>("grd_Permiso");
        auto* dateFilter = w.findChild<QToolButton*>("btn_FilterDate");
        auto* cardFilter = w.findChild<QToolButton*>("btn_FilterCard");
        QCOMPARE(permits->rowCount(), 2);

        // The date-filter dialog opens on today. From the 12th to the 11th is refused and the
        // dialog stays up; a one-day range on the 11th is then accepted.
        onModal([&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QString("Marcora Filtro"));
            QCOMPARE(dateEdit(d, "txt_From")->date(), QDate::currentDate());
            dateEdit(d, "txt_From")->setDate(mar(12));
            dateEdit(d, "txt_To")->setDate(mar(11));
            click(d, "btn_Activate");
            QVERIFY(d->isVisible());
            dateEdit(d, "txt_From")->setDate(mar(11));
            click(d, "btn_Activate");
        });
        click(&w, "btn_FilterDate");
        QCOMPARE(
            p.texts(),
            QStringList{"Error: La fecha de finalización del período es superior a la fecha de inicio."});
        QVERIFY(dateFilter->isChecked());
        QCOMPARE(w.findChild<QLabel*>("lbl_Permits")->text(),
                 QString("Permisos activos el día 11 de marzo de 2025:"));
        // Only the permit from the 10th to the 12th is active on 11 March; the one on 2 March is
        // filtered out.
        QCOMPARE(permits->rowCount(), 1);
        QCOMPARE(permits->item(0, 0)->text(), QString("Vacaciones"));

        // Cancel keeps the filter; a card range with nobody in it still allows adding.
        onModal([&](QDialog* d) { click(d, "btn_Cancel"); });
        // Cancel leaves the date filter as it was, still checked.
        click(&w, "btn_FilterDate");
        QVERIFY(dateFilter->isChecked());
        p.clear();
        // A card range from 400 to 300 is refused with focus on "Del:". From 400 to 450 is
        // accepted even though no employee falls in it.
        onModal([&](QDialog* d) {
            d->findChild<QLineEdit*>("txt_From")->setText("400");
            d->findChild<QLineEdit*>("txt_To")->setText("300");
            click(d, "btn_Activate");
            QCOMPARE(d->focusWidget(), d->findChild<QLineEdit*>("txt_From"));
            d->findChild<QLineEdit*>("txt_To")->setText("450");
            click(d, "btn_Activate");
        });
        click(&w, "btn_FilterCard");
        QCOMPARE(p.texts(), QStringList{"Error: El valor de inicio es superior al valor final."});
        QVERIFY(cardFilter->isChecked());
        QCOMPARE(w.findChild<QLabel*>("lbl_Employees")->text(),
                 QString("Empleados con números de tarjeta entre 00400 y 00450:"));
        // Both grids are empty with no employee in range, yet Add stays enabled.
        QCOMPARE(employees->rowCount(), 0);
        QCOMPARE(permits->rowCount(), 0);
        QVERIFY(w.findChild<QPushButton*>("btn_Add")->isEnabled());

        // The dialog reopens with the previous "400". A range of one card, 2 to 2, switches the
        // label to the singular wording.
        onModal([&](QDialog* d) {
            QCOMPARE(d->findChild<QLineEdit*>("txt_From")->text(), QString("400"));
            d->findChild<QLineEdit*>("txt_From")->setText("2");
            d->findChild<QLineEdit*>("txt_To")->setText("2");
            click(d, "btn_Activate");
        });
        click(&w, "btn_FilterCard");
        QCOMPARE(w.findChild<QLabel*>("lbl_Employees")->text(),
                 QString("Empleado con número de tarjeta '00002:"));
        QCOMPARE(employees->rowCount(), 1);

        onModal([&](QDialog* d) { click(d, "btn_Deactivate"); });
        click(&w, "btn_FilterCard");
        onModal([&](QDialog* d) { click(d, "btn_Deactivate"); });
        click(&w, "btn_FilterDate");
        QVERIFY(!cardFilter->isChecked());
        QVERIFY(!dateFilter->isChecked());
        QCOMPARE(w.findChild<QLabel*>("lbl_Employees")->text(), QString("Todos los empleados:"));
        QCOMPARE(w.findChild<QLabel*>("lbl_Permits")->text(), QString("Todos los Permisos:"));
        QCOMPARE(employees->rowCount(), 2);
        // The selected employee is kept across the reload.
        QCOMPARE(employees->currentRow(), 1);
    }

    void readOnlyLevelsSeeTheListsOnly()
    {
        // At level 2 the three edit buttons and their separator are hidden, but the filter buttons
        // stay visible.
        open(TempInstallation::Engine::SQLite);
        core::session().CurrentUserLevel = 2;
        ScriptedPrompter p;
        ui::PermitsWindow w(p);
        w.show();
        for (const char* name : {"btn_Add", "btn_Modify", "btn_Delete"})
            QVERIFY(!w.findChild<QPushButton*>(name)->isVisible());
        QVERIFY(!w.findChild<QFrame*>("bvl_Line")->isVisible());
        QVERIFY(w.findChild<QToolButton*>("btn_FilterCard")->isVisible());
    }
};

// Creates the QApplication the widgets need and runs the private slots in order. The moc include
// is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPermitWindows)
#include "tst_permitwindows.moc"
