/*
 * Qt Test cases drive the schedule list window and its three editors against a temporary
 * installation, then read the Horario table back with plain SQL. Widgets are found by object name,
 * typed into key by key and clicked, and every question or message goes through a ScriptedPrompter
 * whose queued answers and recorded texts the tests check. Each test calls open() first, and
 * cleanup() drops the installation after every test and data row, so no row sees another's data.
 * Data functions run a test either on every engine row TempInstallation offers or on SQLite alone.
 * Stored times are compared as seconds through Dialect::toTime.
 */
#include "catalogs/schedules.h"
#include "core/sessionstate.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/guidriver.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/catalogs/overtimeeditor.h"
#include "ui/catalogs/scheduleextendededitor.h"
#include "ui/catalogs/schedulenormaleditor.h"
#include "ui/catalogs/schedulewindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace marcora;
using test::click;
using test::onModal;
using test::ScriptedPrompter;
using test::TempInstallation;

namespace {

// Runs a prepared query on the shared connection with positional bindings and returns the first
// column of the first row. A failed exec and an empty result both give a null QVariant, so a
// caller using toInt() reads 0 in either case.
QVariant value(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(storage::Database::connection());
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

// Fails the test with the box's name when no line edit has it. Typing key by key rather than
// calling setText lets any validator on the box filter each character, which the tests rely on.
void type(QWidget* w, const QString& name, const QString& text)
{
    auto* e = w->findChild<QLineEdit*>(name);
    QVERIFY2(e, qPrintable(name));
    e->clear();
    QTest::keyClicks(e, text);
}

// Returns null when no check box has that name; callers dereference the result directly.
QCheckBox* box(QWidget* w, const QString& name)
{
    return w->findChild<QCheckBox*>(name);
}

} // namespace

class TestScheduleWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

    // QFETCH needs an "engine" column, so open() can only be called from a test whose data
    // function added one through engines() or sqliteOnly().
    void open()
    {
        QFETCH(TempInstallation::Engine, engine);
        m_inst = std::make_unique<TempInstallation>(engine);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
        // Level 3 is the level at which the list window shows its add, modify and delete buttons;
        // the first test lowers it to 2 and finds them hidden.
        core::session().CurrentUserLevel = 3;
        // Division 1 matches the Emp value of the rows the tests expect to see; rows given Emp 2
        // stand for another division.
        core::session().CurrentDivisionId = 1;
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Norte')"));
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Sur')"));
    }
    void engines() { TempInstallation::engineRows(); }
    void sqliteOnly()
    {
        QTest::addColumn<TempInstallation::Engine>("engine");
        QTest::newRow("sqlite") << TempInstallation::Engine::SQLite;
    }

private slots:
    // Runs after every test function and data row, so the next open() starts from a fresh
    // installation.
    void cleanup() { m_inst.reset(); }

    void listTogglesLevelsAndEmptyGrid_data() { sqliteOnly(); }
    void listTogglesLevelsAndEmptyGrid()
    {
        open();
        // Inserted out of name order and with one row in division 2, so the grid must filter by
        // division and sort by name to show 'Alfa' first among two rows.
        QVERIFY(m_inst->exec("INSERT INTO Horario (Emp, Name, Type) VALUES (1, 'Zeta', 3)"));
        QVERIFY(m_inst->exec("INSERT INTO Horario (Emp, Name, Type) VALUES (1, 'Alfa', 2)"));
        QVERIFY(m_inst->exec("INSERT INTO Horario (Emp, Name, Type) VALUES (2, 'Otra', 1)"));
        ScriptedPrompter p;
        ui::ScheduleWindow w(p);
        w.show();
        auto* grid = w.findChild<QTableWidget*>("grd_Horario");
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(0, 0)->text(), QString("Alfa"));
        QCOMPARE(grid->item(0, 1)->text(), QString("Por Hora"));
        QCOMPARE(grid->item(1, 1)->text(), QString("Extendido"));
        QCOMPARE(w.findChild<QLabel*>("lbl_List")->text(), QString("Horarios Hábiles:"));

        // No Type 4 row exists, so the overtime list is empty; with nothing selected, modify and
        // delete are disabled while add stays visible.
        click(&w, "btn_Overtime");
        QCOMPARE(w.findChild<QLabel*>("lbl_List")->text(), QString("Horarios Inhábiles:"));
        QCOMPARE(grid->rowCount(), 0);
        QVERIFY(!w.findChild<QPushButton*>("btn_Modify")->isEnabled());
        QVERIFY(!w.findChild<QPushButton*>("btn_Delete")->isEnabled());
        QVERIFY(w.findChild<QPushButton*>("btn_Add")->isVisible());
        QVERIFY(p.entries.isEmpty());

        // The second window is built after lowering the level, since the buttons' visibility is
        // checked on that window.
        core::session().CurrentUserLevel = 2;
        ui::ScheduleWindow reader(p);
        reader.show();
        for (const char* name : {"btn_Add", "btn_Modify", "btn_Delete"})
            QVERIFY(!reader.findChild<QPushButton*>(name)->isVisible());
    }

    void addThroughChooserAndDelete_data() { engines(); }
    void addThroughChooserAndDelete()
    {
        open();
        ScriptedPrompter p;
        ui::ScheduleWindow w(p);
        w.show();
        // Hábiles: the chooser, "Por Hora", then the by-hours editor.
        onModal([](QDialog* chooser) {
            // The editor's handler is registered inside the chooser's handler before the chooser's
            // Ok, because that click is what opens the editor.
            QCOMPARE(chooser->objectName(), QString("frm_Habil"));
            QVERIFY(chooser->findChild<QRadioButton*>("opt_Normal")->isChecked());
            chooser->findChild<QRadioButton*>("opt_Hours")->setChecked(true);
            onModal([](QDialog* editor) {
                QCOMPARE(editor->objectName(), QString("frm_Habil2"));
                type(editor, "txt_Name", "Medio tiempo");
                // Only entry boxes are filled, five days at four hours each.
                for (const char* day : {"txt_LunE", "txt_MarE", "txt_MieE", "txt_JueE", "txt_VieE"})
                    type(editor, day, "04:00");
                click(editor, "btn_Ok");
                QVERIFY(!editor->isVisible());
            });
            click(chooser, "btn_Ok");
        });
        click(&w, "btn_Add");
        auto* grid = w.findChild<QTableWidget*>("grd_Horario");
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 1)->text(), QString("Por Hora"));
        QCOMPARE(value("SELECT MissHR FROM Horario WHERE Name = 'Medio tiempo'").toInt(), 2);
        // "04:00" is stored as 4 × 3600 = 14400 seconds.
        QCOMPARE(storage::Dialect::toTime(value("SELECT VieE FROM Horario WHERE Name = 'Medio tiempo'")),
                 std::optional<int>(4 * 3600));

        // Tiempo Extra: the overtime editor opens directly.
        click(&w, "btn_Overtime");
        onModal([](QDialog* editor) {
            QCOMPARE(editor->objectName(), QString("frm_Extra"));
            type(editor, "txt_Name", "Marzo");
            box(editor, "chk_ExtraDesp")->setChecked(true);
            click(editor, "btn_Ok");
        });
        click(&w, "btn_Add");
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 1)->text(), QString("Tiempo Extra"));
        // The overtime schedule is the only Type 4 row, so this picks its ID.
        const int id = value("SELECT ID FROM Horario WHERE Type = 4").toInt();

        // In use by one employee of another division: refused, nothing removed.
        QVERIFY(m_inst->exec("INSERT INTO Emplea (ID, Emp, Extra) VALUES ('000000000000007', 2, ?)", {id}));
        grid->setCurrentCell(0, 0);
        // true answers the deletion question; the refusal then arrives as the last recorded text.
        p.answers = {true};
        click(&w, "btn_Delete");
        QCOMPARE(p.texts().last(),
                 QString("No es posible eliminar el horario Marzo.\r\nEstá asignado a 1 empleados."));
        QCOMPARE(value("SELECT COUNT(*) FROM Horario").toInt(), 2);
        QVERIFY(m_inst->exec("DELETE FROM Emplea"));
        p.answers = {true};
        // With the employee gone, the same confirmation removes the row; the by-hours schedule
        // remains, leaving a count of 1.
        click(&w, "btn_Delete");
        QCOMPARE(grid->rowCount(), 0);
        QCOMPARE(value("SELECT COUNT(*) FROM Horario").toInt(), 1);
    }

    void normalEditorChecksAndSaves_data() { engines(); }
    void normalEditorChecksAndSaves()
    {
        open();
        ScriptedPrompter p;
        // An ID of 0 opens the editor to add a schedule; the modify test further down passes a
        // saved row's ID.
        ui::ScheduleNormalEditor e(p, 0);
        e.show();
        QVERIFY(QTest::qWaitForWindowActive(&e));
        type(&e, "txt_Name", "Oficina");
        // 60 is one past the allowed 0–59 minutes, so the save is refused with a warning and the
        // editor stays open.
        type(&e, "txt_Tol", "60");
        click(&e, "btn_Ok");
        QCOMPARE(p.texts(),
                 QStringList{"Error: Suministre un valor entre 0 y 59 minutos para la tolerancia."});
        QCOMPARE(p.entries.first().kind, QString("warning"));
        QCOMPARE(QApplication::focusWidget(), e.findChild<QLineEdit*>("txt_Tol"));
        QVERIFY(e.isVisible());
        type(&e, "txt_Tol", "5");

        // Each weekday gets entry 8:00 am, exit 6:00 pm, meal out 2:00 pm and meal return 3:00 pm.
        const QStringList days{"Lun", "Mar", "Mie", "Jue", "Vie"};
        for (const QString& d : days) {
            type(&e, "txt_" + d + "E", "8:00 am");
            type(&e, "txt_" + d + "S", "6:00 pm");
            type(&e, "txt_" + d + "MS", "2:00 pm");
            type(&e, "txt_" + d + "ME", "3:00 pm");
        }
        // A letter that cannot be part of a time never reaches the box.
        type(&e, "txt_MieMS", "2:0o0 pqm");
        QCOMPARE(e.findChild<QLineEdit*>("txt_MieMS")->text(), QString("2:00 pm"));
        // Wednesday's meal return now equals its 6:00 pm exit, which is refused; focus goes to
        // that day's entry box rather than the meal box.
        type(&e, "txt_MieME", "6:00 pm");
        p.clear();
        click(&e, "btn_Ok");
        QCOMPARE(
            p.texts(),
            QStringList{"Error: La hora de regreso de comida el Miércoles es igual a la hora de salida."});
        QCOMPARE(QApplication::focusWidget(), e.findChild<QLineEdit*>("txt_MieE"));
        type(&e, "txt_MieME", "3:00 pm");

        // A day by hours: exit and meal boxes are disabled and the entry takes five characters, on
        // the 24-hour clock (the "am" goes).
        box(&e, "chk_JueHor")->setChecked(true);
        QVERIFY(!e.findChild<QLineEdit*>("txt_JueS")->isEnabled());
        // Turning the day to by-hours rewrites "8:00 am" as "8:00".
        QCOMPARE(e.findChild<QLineEdit*>("txt_JueE")->text(), QString("8:00"));
        type(&e, "txt_JueE", "07:30");

        // Meal option 3 switches "first and last event" back to option 1.
        e.findChild<QRadioButton*>("opt_MissEX4")->setChecked(true);
        click(&e, "opt_MissRE3");
        QVERIFY(e.findChild<QRadioButton*>("opt_MissEX1")->isChecked());
        QVERIFY(!e.findChild<QRadioButton*>("opt_MissEX4")->isEnabled());

        // "Aceptar y Nuevo": saved, then No restores the add-mode state but keeps the optional days.
        box(&e, "chk_VieOpc")->setChecked(true);
        p.clear();
        // false answers No to reusing the data: the form clears name and times, tolerance returns
        // to 10, the optional-day check stays and the by-hours check is cleared.
        p.answers = {false};
        click(&e, "btn_OkNew");
        QCOMPARE(p.texts(),
                 QStringList{"Los datos han sido guardados en la base de datos.\r\n\r\nDesea reusar los "
                             "datos recién guardados para crear un nuevo horario?"});
        QVERIFY(e.savedAny());
        QCOMPARE(e.findChild<QLineEdit*>("txt_Name")->text(), QString());
        QCOMPARE(e.findChild<QLineEdit*>("txt_LunE")->text(), QString());
        QCOMPARE(e.findChild<QLineEdit*>("txt_Tol")->text(), QString("10"));
        QVERIFY(box(&e, "chk_VieOpc")->isChecked());
        QVERIFY(!box(&e, "chk_JueHor")->isChecked());

        const QString row = "SELECT %1 FROM Horario WHERE Name = 'Oficina'";
        // Type 1 is the kind of schedule this editor saves, and Emp takes the current division.
        QCOMPARE(value(row.arg("Type")).toInt(), 1);
        QCOMPARE(value(row.arg("Emp")).toInt(), 1);
        QCOMPARE(value(row.arg("MissRE")).toInt(), 3);
        QCOMPARE(value(row.arg("MissEX")).toInt(), 1);
        // The tolerance typed as 5 minutes is stored as 5 × 60 = 300 seconds; "3:00 pm" is stored
        // as 15 × 3600 = 54000 and "07:30" as 27000.
        QCOMPARE(storage::Dialect::toTime(value(row.arg("Tol"))), std::optional<int>(5 * 60));
        QCOMPARE(storage::Dialect::toTime(value(row.arg("MieME"))), std::optional<int>(15 * 3600));
        QCOMPARE(storage::Dialect::toTime(value(row.arg("JueE"))), std::optional<int>(7 * 3600 + 30 * 60));
        QVERIFY(storage::Dialect::toBool(value(row.arg("JueHor"))));
        QVERIFY(storage::Dialect::toBool(value(row.arg("VieOpc"))));
        // Saturday was never filled, so its entry stays NULL and its working flag false.
        QVERIFY(value(row.arg("SabE")).isNull());
        QVERIFY(!storage::Dialect::toBool(value(row.arg("SabW"))));

        // The same name again in the same division is refused and the editor stays open.
        type(&e, "txt_Name", "OFICINA");
        for (const QString& d : days) {
            type(&e, "txt_" + d + "E", "09:00");
            type(&e, "txt_" + d + "S", "17:00");
        }
        p.clear();
        click(&e, "btn_Ok");
        QCOMPARE(p.texts(), QStringList{"Error: Ya existe un horario con el nombre seleccionado."});
        QVERIFY(e.isVisible());
        QCOMPARE(QApplication::focusWidget(), e.findChild<QLineEdit*>("txt_Name"));

        // Modify mode loads the row and cannot start a new one.
        const int id = value(row.arg("ID")).toInt();
        ui::ScheduleNormalEditor m(p, id);
        QVERIFY(!m.findChild<QPushButton*>("btn_OkNew")->isEnabled());
        QCOMPARE(m.findChild<QLineEdit*>("txt_Name")->text(), QString("Oficina"));
        // A 12-hour box reloads with a two-digit hour, "02:00 pm", while the by-hours Thursday
        // reloads as "07:30".
        QCOMPARE(m.findChild<QLineEdit*>("txt_LunMS")->text(), QString("02:00 pm"));
        QCOMPARE(m.findChild<QLineEdit*>("txt_JueE")->text(), QString("07:30"));
        QVERIFY(m.findChild<QRadioButton*>("opt_MissRE3")->isChecked());
    }

    void extendedEditorRanges_data() { engines(); }
    void extendedEditorRanges()
    {
        open();
        ScriptedPrompter p;
        ui::ScheduleExtendedEditor e(p, 0);
        e.show();
        auto* status = e.findChild<QLabel*>("lbl_LunStatus");
        // Before anything is typed, Monday's range status already reports an error.
        QCOMPARE(status->text(), QString("Información errónea"));
        type(&e, "txt_Name", "Nocturno");
        box(&e, "chk_Meal")->setChecked(false);
        // A night schedule, 22:00 to 06:00, with the meal turned off and every weekday's N check
        // set.
        for (const QString d : {"Lun", "Mar", "Mie", "Jue", "Vie"}) {
            type(&e, "txt_" + d + "E", "22:00");
            type(&e, "txt_" + d + "S", "06:00");
            box(&e, "chk_" + d + "N")->setChecked(true);
        }
        auto* tabs = e.findChild<QTabWidget*>("tab_Main");
        // Showing the range tab yields ranges the editor worked out itself: Saturday's range,
        // 14:01 to 14:00, is filled in and its boxes disabled.
        tabs->setCurrentIndex(1);
        QCOMPARE(status->text(), QString("Autodeterminado"));
        QCOMPARE(e.findChild<QLineEdit*>("txt_SabRB")->text(), QString("14:01"));
        QCOMPARE(e.findChild<QLineEdit*>("txt_SabRE")->text(), QString("14:00"));
        QVERIFY(!e.findChild<QLineEdit*>("txt_SabRB")->isEnabled());

        // Manual ranges: a gap on Monday's end is refused on the range tab.
        tabs->setCurrentIndex(0);
        // After this click the status reads as manually assigned, yet the saved row has DetRang
        // false.
        click(&e, "chk_DetRang");
        QCOMPARE(status->text(), QString("Asignado manualmente"));
        // 14:05 leaves a gap after Monday's end, so the save is refused and the range tab is
        // brought forward.
        type(&e, "txt_MarRB", "14:05");
        click(&e, "btn_Ok");
        QCOMPARE(p.texts(),
                 QStringList{"Error: Entre el fin del día Lunes y el inicio del día Martes hay un espacio en "
                             "tiempo que no ha sido cubierto.\r\n\r\nNo debe haber espacios vacíos entre "
                             "rangos de días, la diferencia debe ser de un minuto."});
        QCOMPARE(tabs->currentIndex(), 1);
        // The 12-hour form "2:01 pm" is accepted in a range box.
        type(&e, "txt_MarRB", "2:01 pm");
        click(&e, "btn_Ok");
        QVERIFY(e.savedAny());
        const QString row = "SELECT %1 FROM Horario WHERE Name = 'Nocturno'";
        QCOMPARE(value(row.arg("Type")).toInt(), 3);
        QVERIFY(!storage::Dialect::toBool(value(row.arg("DetRang"))));
        QVERIFY(storage::Dialect::toBool(value(row.arg("LunN"))));
        QVERIFY(storage::Dialect::toBool(value(row.arg("DomRN"))));
        // Sunday's range begins at 14 × 3600 + 60 = 50460 seconds, that is 14:01.
        QCOMPARE(storage::Dialect::toTime(value(row.arg("DomRB"))), std::optional<int>(14 * 3600 + 60));
        // With the meal off, the meal tolerance and meal times are stored NULL.
        QVERIFY(value(row.arg("MTol")).isNull());
        QVERIFY(value(row.arg("LunMS")).isNull());
    }

    // Escape on a filled schedule editor asks first; an opened schedule left as it was closes at once.
    void escapeAsksBeforeDroppingASchedule_data() { sqliteOnly(); }
    void escapeAsksBeforeDroppingASchedule()
    {
        open();
        ScriptedPrompter p;
        ui::ScheduleNormalEditor e(p, 0);
        e.show();
        type(&e, "txt_Name", "Oficina");
        type(&e, "txt_LunE", "8:00 am");
        // Choices are used in order: Cancel on the first Escape keeps the editor and its text, and
        // No on the second closes it without saving anything.
        p.choices = {core::Prompter::Answer::Cancel, core::Prompter::Answer::No};
        QTest::keyClick(&e, Qt::Key_Escape);
        QCOMPARE(p.texts(), QStringList{"¿Desea guardar los cambios?"});
        QVERIFY(e.isVisible());
        QCOMPARE(e.findChild<QLineEdit*>("txt_LunE")->text(), QString("8:00 am"));
        QTest::keyClick(&e, Qt::Key_Escape);
        QVERIFY(!e.isVisible());
        QCOMPARE(value("SELECT COUNT(*) FROM Horario").toInt(), 0);

        QVERIFY(m_inst->exec("INSERT INTO Horario (Emp, Name, Type) VALUES (1, 'Diurno', 1)"));
        p.clear();
        // The only row is the one just inserted; opened and left unchanged, its editor closes on
        // Escape without any question.
        ui::ScheduleNormalEditor m(p, value("SELECT ID FROM Horario").toInt());
        m.show();
        QTest::keyClick(&m, Qt::Key_Escape);
        QVERIFY(!m.isVisible());
        QVERIFY(p.entries.isEmpty());
    }

    void overtimeEditorRefusesUsedName_data() { engines(); }
    void overtimeEditorRefusesUsedName()
    {
        open();
        QVERIFY(m_inst->exec("INSERT INTO Horario (Emp, Name, Type) VALUES (1, 'Diurno', 1)"));
        ScriptedPrompter p;
        ui::OvertimeEditor e(p, 0);
        e.show();
        // "diurno" matches the Type 1 'Diurno' by name regardless of case and type, but the first
        // refusal concerns the missing authorization kind.
        type(&e, "txt_Name", "diurno");
        click(&e, "btn_Ok");
        QCOMPARE(p.texts(),
                 QStringList{
                     "Error: Necesita seleccionar cuando menos un tipo de autorización para tiempo extra."});
        box(&e, "chk_ExtraFest")->setChecked(true);
        // The minimum-time box stays disabled after checking the holiday authorization.
        QVERIFY(!e.findChild<QLineEdit*>("txt_ExtraMin")->isEnabled());
        // Clicking the maximum check makes its box take input; "02:00" is stored as 7200 seconds.
        click(&e, "chk_ExtraMax");
        type(&e, "txt_ExtraMax", "02:00");
        p.clear();
        click(&e, "btn_Ok");
        QCOMPARE(p.texts(), QStringList{"Error: Ya existe un horario con el nombre seleccionado."});
        QVERIFY(e.isVisible());
        QVERIFY(!e.savedAny());
        type(&e, "txt_Name", "Festivos");
        click(&e, "btn_Ok");
        QVERIFY(e.savedAny());
        const QString row = "SELECT %1 FROM Horario WHERE Name = 'Festivos'";
        QCOMPARE(value(row.arg("Type")).toInt(), 4);
        QVERIFY(storage::Dialect::toBool(value(row.arg("ExtraFest"))));
        QVERIFY(!storage::Dialect::toBool(value(row.arg("ExtraAnt"))));
        QVERIFY(value(row.arg("ExtraMin")).isNull());
        QCOMPARE(storage::Dialect::toTime(value(row.arg("ExtraMax"))), std::optional<int>(2 * 3600));
        // HoFrom is stored as today's date.
        QCOMPARE(storage::Dialect::toDate(value(row.arg("HoFrom"))), QDate::currentDate());

        // Reopening by the saved ID restores which limit was checked and shows the maximum in the
        // 24-hour form.
        ui::OvertimeEditor m(p, e.savedId());
        QVERIFY(box(&m, "chk_ExtraMax")->isChecked());
        QVERIFY(!box(&m, "chk_ExtraMin")->isChecked());
        QCOMPARE(m.findChild<QLineEdit*>("txt_ExtraMax")->text(), QString("02:00"));
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because this Q_OBJECT class is defined in the .cpp.
QTEST_MAIN(TestScheduleWindows)
#include "tst_schedule_windows.moc"
