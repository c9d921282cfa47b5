/*
 * Exercises the employee and clock event windows against a fresh SQLite installation for each test
 * function: init builds one division with two schedules, a department and a function and sets the
 * session's digits and user level, and cleanup drops the installation. Each slot drives a window
 * through its widget object names and a ScriptedPrompter, which records the messages shown and
 * hands out scripted answers, then checks the texts and the stored rows through count. Some state
 * outlives the installation: the global session, which init resets, and the events window's static
 * card and date filters, which the slot that sets them turns off at its end.
 */
#include "catalogs/employees.h"
#include "core/sessionstate.h"
#include "storage/database.h"
#include "support/guidriver.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/catalogs/employeedetailwindow.h"
#include "ui/catalogs/employeeswindow.h"
#include "ui/catalogs/eventaddwindow.h"
#include "ui/catalogs/eventfilterwindow.h"
#include "ui/catalogs/eventswindow.h"
#include "ui/catalogs/groupchangewizard.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

using namespace marcora;
Q_DECLARE_METATYPE(marcora::core::Prompter::Answer)
using test::clickEnabled;
using test::savedNotice;
using test::ScriptedPrompter;
using test::TempInstallation;

namespace {
// Card 42 in the 15-character zero-padded form the Emplea and Event ID columns hold.
const QString k42 = QStringLiteral("000000000000042");

// Runs the query on the shared connection and returns the first column of the first row; -1 when
// the query fails or yields no row, so a failure never matches a real count.
int count(const QString& sql)
{
    QSqlQuery q(storage::Database::connection());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// Clears a line edit found by object name and types the text key by key, so the widget's own input
// handling and change signals run; on a missing field QVERIFY2 records the failure and returns
// from this helper only.
void type(QWidget& w, const char* field, const QString& text)
{
    auto* e = w.findChild<QLineEdit*>(field);
    QVERIFY2(e, field);
    e->clear();
    QTest::keyClicks(e, text);
}

// Display text of every column of one row, in column order; a QTableWidget is also a QTableView,
// so the events grid works too.
QStringList rowTexts(QTableView* grid, int row)
{
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        out << grid->model()->index(row, c).data().toString();
    return out;
}
} // namespace

class TestEmployeeWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

private slots:
    void init()
    {
        m_inst = std::make_unique<TempInstallation>(TempInstallation::Engine::SQLite);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
        core::SessionState& s = core::session();
        // Level 5 is the level readOnlyLevelsKeepImportOnly returns to; with five digits and
        // formatting on, the list shows card 42 as 00042.
        s.CurrentUserLevel = 5;
        s.CurrentDivisionId = 1;
        s.CurrentDivisionName = QStringLiteral("Norte");
        s.settings.IDDigits = 5;
        s.settings.IDFormat = true;
        s.settings.IDNNumeric = true;
        // The session is global, so the configuration is reset here to keep additional fields and
        // the picture tab from one test out of the next.
        s.config = core::ConfigOptions{};
        // The division row matches CurrentDivisionId 1; the schedules 'Diurno' and 'Extra' and
        // department 'Ventas' are the ids the editor tests pass as 1 and 2.
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Norte')"));
        QVERIFY(m_inst->exec("INSERT INTO Horario (Emp, Name, Type) VALUES (1, 'Diurno', 1)"));
        QVERIFY(m_inst->exec("INSERT INTO Horario (Emp, Name, Type) VALUES (1, 'Extra', 4)"));
        QVERIFY(m_inst->exec("INSERT INTO Dep (Emp, Name) VALUES (1, 'Ventas')"));
        QVERIFY(m_inst->exec("INSERT INTO Func (FnNum, FnDesc) VALUES (2, 'Comida')"));
    }
    // Dropping the installation after each function makes the next init start from an empty
    // database.
    void cleanup() { m_inst.reset(); }

    void editorRefusesThenSavesAndStartsAgain()
    {
        ScriptedPrompter p;
        // nullptr opens the editor for a new employee; the lists are id and name pairs for
        // departments, regular schedules and overtime schedules.
        ui::EmployeeDetailWindow det(p, nullptr, {{1, "Ventas"}}, {{1, "Diurno"}}, {{2, "Extra"}});
        det.show();
        // With the default configuration naming no additional field, the additional page is not
        // built at all.
        QVERIFY(!det.findChild<QTabWidget*>("tab_Pages")->findChild<QWidget*>("pg_Additional"));
        type(det, "txt_Card", "42");
        type(det, "txt_Payroll", "7");
        auto* tabs = det.findChild<QTabWidget*>("tab_Pages");
        // Moves to the second tab so the test can show the name error brings the user back to the
        // first.
        tabs->setCurrentIndex(1);
        clickEnabled(&det, "btn_OkNew");
        QCOMPARE(p.texts(), QStringList{"Error: Suministre el nombre del empleado."});
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(det.focusWidget(), det.findChild<QLineEdit*>("txt_Name"));
        type(det, "txt_Name", "Ana");
        p.clear();
        clickEnabled(&det, "btn_OkNew");
        QCOMPARE(p.texts(), QStringList{"Error: Necesita seleccionar un horario hábil válido."});
        // Index 0 is the empty choice, the one the form returns to after a save.
        det.findChild<QComboBox*>("cbo_Normal")->setCurrentIndex(1);
        det.findChild<QComboBox*>("cbo_Dep")->setCurrentIndex(1);
        p.clear();
        clickEnabled(&det, "btn_OkNew");
        QCOMPARE(p.texts(), QStringList{});
        QCOMPARE(savedNotice(&det), QString("Los datos han sido guardados en la base de datos."));
        QVERIFY(det.savedAny());
        QCOMPARE(det.findChild<QLineEdit*>("txt_Card")->text(), QString());
        QCOMPARE(det.findChild<QComboBox*>("cbo_Normal")->currentIndex(), 0);
        QCOMPARE(det.focusWidget(), det.findChild<QLineEdit*>("txt_Card"));
        // The card typed as "42" is stored zero-padded, with department 1 and regular schedule 1.
        QCOMPARE(
            count("SELECT COUNT(*) FROM Emplea WHERE ID = '000000000000042' AND DepID = 1 AND Normal = 1"),
            1);
        // The same card again is refused with the focus on the card.
        type(det, "txt_Card", "00042");
        type(det, "txt_Payroll", "8");
        type(det, "txt_Name", "Otra");
        det.findChild<QComboBox*>("cbo_Normal")->setCurrentIndex(1);
        p.clear();
        // "00042" pads to the same ID as "42"; with btn_Ok the refusal keeps the window open.
        clickEnabled(&det, "btn_Ok");
        QCOMPARE(p.texts(),
                 QStringList{"Error: Ya existe un empleado con el número de tarjeta seleccionado."});
        QVERIFY(det.isVisible());
        QCOMPARE(det.focusWidget(), det.findChild<QLineEdit*>("txt_Card"));
    }

    // Escape on an editor with typed work asks before anything is lost: "Cancelar" stays with the
    // work, "No" closes without saving, "Sí" saves and closes. Untouched, it closes without a word.
    void escapeAsksBeforeDroppingTypedWork_data()
    {
        // Columns: the scripted answer to the save question, whether the editor is still open
        // afterward, and how many rows with card 42 were stored.
        QTest::addColumn<core::Prompter::Answer>("answer");
        QTest::addColumn<bool>("stillOpen");
        QTest::addColumn<int>("stored");
        QTest::newRow("cancelar") << core::Prompter::Answer::Cancel << true << 0;
        QTest::newRow("no") << core::Prompter::Answer::No << false << 0;
        QTest::newRow("si") << core::Prompter::Answer::Yes << false << 1;
    }
    void escapeAsksBeforeDroppingTypedWork()
    {
        QFETCH(core::Prompter::Answer, answer);
        ScriptedPrompter p;
        {
            // Scoped so it is destroyed before the real editor is built; Escape on it closes it
            // without any prompt.
            ui::EmployeeDetailWindow untouched(p, nullptr, {{1, "Ventas"}}, {{1, "Diurno"}}, {{2, "Extra"}});
            untouched.show();
            QTest::keyClick(&untouched, Qt::Key_Escape);
            QVERIFY(!untouched.isVisible());
            QVERIFY(p.entries.isEmpty());
        }
        ui::EmployeeDetailWindow det(p, nullptr, {{1, "Ventas"}}, {{1, "Diurno"}}, {{2, "Extra"}});
        det.show();
        type(det, "txt_Card", "42");
        type(det, "txt_Payroll", "7");
        type(det, "txt_Name", "Ana");
        det.findChild<QComboBox*>("cbo_Normal")->setCurrentIndex(1);
        det.findChild<QComboBox*>("cbo_Dep")->setCurrentIndex(1);
        // The one answer the prompter gives to the save question.
        p.choices = {answer};
        QTest::keyClick(&det, Qt::Key_Escape);
        QCOMPARE(p.texts(), QStringList{"¿Desea guardar los cambios?"});
        QTEST(det.isVisible(), "stillOpen");
        QTEST(count("SELECT COUNT(*) FROM Emplea WHERE ID = '000000000000042'"), "stored");
        // Only after Cancel is the window open, and the typed name must still be there.
        if (det.isVisible())
            QCOMPARE(det.findChild<QLineEdit*>("txt_Name")->text(), QString("Ana"));
    }

    void additionalFieldsAndPictureTabs()
    {
        // Index 2 becomes the third additional field, numbered from 01: txt_Add03 labelled
        // "Puesto:", while txt_Add01 is not built.
        core::session().config.EmpFldName[2] = QStringLiteral("Puesto");
        core::session().config.EmpPicture = true;
        ScriptedPrompter p;
        ui::EmployeeDetailWindow det(p, nullptr, {}, {{1, "Diurno"}}, {});
        auto* tabs = det.findChild<QTabWidget*>("tab_Pages");
        QStringList names;
        for (int i = 0; i < tabs->count(); ++i)
            names << tabs->tabText(i);
        QCOMPARE(names, QStringList({"Generales", "Privilegios", "Adicionales", "Fotografía"}));
        QVERIFY(det.findChild<QLineEdit*>("txt_Add03"));
        QVERIFY(!det.findChild<QLineEdit*>("txt_Add01"));
        QCOMPARE(det.findChild<QLabel*>("lbl_Add03")->text(), QString("Puesto:"));
        // A file that is no picture is refused and nothing changes.
        det.pictureChooser = [](const QString&) {
            return QStringLiteral(MARCORA_TEST_DATA "/../CMakeLists.txt");
        };
        clickEnabled(&det, "btn_OpenPicture");
        QCOMPARE(p.entries.size(), 1);
        QCOMPARE(p.entries[0].kind, QString("error"));
        // A FIFO where the picture should be is refused at once instead of freezing the window.
        QTemporaryDir dir;
        const QString fifo = dir.filePath("foto.bmp");
        // mkfifo creates a named pipe with mode 0600; reading one blocks until a writer opens it,
        // and the message shows the file type is checked before any read.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        det.pictureChooser = [fifo](const QString&) { return fifo; };
        clickEnabled(&det, "btn_OpenPicture");
        QCOMPARE(p.entries.size(), 2);
        QCOMPARE(p.texts().last(), "Error: No es posible leer " + fifo + ": no es un archivo común.");
    }

    void listShowsFormatsAndDeletes()
    {
        // Employee 42 is in division 1 with one event; employee 50 is in division 2, so the
        // division 1 list shows one row.
        QVERIFY(m_inst->exec(
            "INSERT INTO Emplea (ID, Emp, ID2, Name, Pat, Normal, Extra, DepID, PrivEnt, PrivRepon) "
            "VALUES ('000000000000042', 1, '15', 'Ana', 'Ruiz', 1, 2, 1, 1, 1)"));
        QVERIFY(m_inst->exec(
            "INSERT INTO Event (ID, EvDate, EvTime, EvType) VALUES ('000000000000042', '2024-03-04', "
            "'08:00:00', 1)"));
        QVERIFY(m_inst->exec(
            "INSERT INTO Emplea (ID, Emp, ID2, Name, Normal) VALUES ('000000000000050', 2, '1', 'B', 1)"));
        ScriptedPrompter p;
        ui::EmployeesWindow w(p);
        w.show();
        auto* grid = w.findChild<QTableView*>("grd_Personal");
        QCOMPARE(grid->model()->rowCount(), 1);
        // Card and payroll are shown padded to five digits, schedules by name, and the two
        // privilege flags as "Entrar/Reponer".
        QCOMPARE(rowTexts(grid, 0), QStringList({"00042", "00015", "Ventas", "Ana", "Ruiz", "", "Diurno",
                                                 "Extra", "Entrar/Reponer"}));
        grid->setCurrentIndex(grid->model()->index(0, 0));
        // true confirms the deletion question.
        p.answers = {true};
        clickEnabled(&w, "btn_Delete");
        QCOMPARE(grid->model()->rowCount(), 0);
        QVERIFY(!w.findChild<QPushButton*>("btn_Modify")->isEnabled());
        // Deleting the employee also removed their event, and the division 2 employee is left.
        QCOMPARE(count("SELECT COUNT(*) FROM Event"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM Emplea"), 1);
    }

    // A payroll number stored longer than the digits now set (the import takes 30) is shown and
    // saved whole when the user changes something else.
    void editorKeepsStoredValuesWhole()
    {
        // Five payroll digits, while the stored payroll number is ten long.
        core::session().settings.IDNDigits = 5;
        QVERIFY(m_inst->exec("INSERT INTO Emplea (ID, Emp, ID2, Name, Normal) VALUES ('000000000000042', 1, "
                             "'1234567890', 'Ana', 1)"));
        ScriptedPrompter p;
        // The service loads the row for division 1 the way the list would, so the editor gets a
        // stored employee.
        catalogs::Employees svc(p, 1, core::session().settings, core::session().config);
        QList<catalogs::Employee> rows;
        QVERIFY(svc.list(rows));
        QCOMPARE(rows.size(), 1);
        ui::EmployeeDetailWindow det(p, &rows[0], {{1, "Ventas"}}, {{1, "Diurno"}}, {{2, "Extra"}});
        det.show();
        QCOMPARE(det.findChild<QLineEdit*>("txt_Payroll")->text(), QString("1234567890"));
        // Only the overtime schedule changes, to index 1, which is id 2 'Extra'.
        det.findChild<QComboBox*>("cbo_Extra")->setCurrentIndex(1);
        clickEnabled(&det, "btn_Ok");
        QCOMPARE(p.texts(), QStringList());
        QCOMPARE(count("SELECT COUNT(*) FROM Emplea WHERE ID2 = '1234567890' AND Extra = 2"), 1);
    }

    // A manual event goes to the employee selected, even with a card longer than the digits set;
    // the time takes hours and minutes only.
    void manualEventsKeepTheCardAndRefuseSeconds()
    {
        // Card 1234567 is longer than five digits; card 12345 is its first five digits, and the
        // queries below check the event lands under the full card.
        QVERIFY(
            m_inst->exec("INSERT INTO Emplea (ID, Emp, ID2, Name, Normal) VALUES ('000000001234567', 1, '1', "
                         "'Largo', 1)"));
        QVERIFY(
            m_inst->exec("INSERT INTO Emplea (ID, Emp, ID2, Name, Normal) VALUES ('000000000012345', 1, '2', "
                         "'Corto', 1)"));
        ScriptedPrompter p;
        // The third argument prefills the card of the selected employee.
        ui::EventAddWindow add(p, nullptr, "1234567");
        add.show();
        QCOMPARE(add.findChild<QLineEdit*>("txt_Card")->text(), QString("1234567"));
        add.findChild<QDateEdit*>("dte_Date")->setDate(QDate(2024, 3, 4));
        type(add, "txt_Time", "08:30:45");
        clickEnabled(&add, "btn_OkNew");
        QCOMPARE(p.texts(),
                 QStringList{"Error: Suministre un valor válido de tiempo (hh:mm am-pm) para la hora."});
        p.clear();
        type(add, "txt_Time", "08:30");
        clickEnabled(&add, "btn_OkNew");
        QCOMPARE(p.texts(), QStringList{});
        QCOMPARE(savedNotice(&add), QString("El evento ha sido almacenado."));
        p.clear();
        // The 12-hour form is read as the same 08:30, so this is a duplicate of the saved event.
        type(add, "txt_Time", "8:30 am");
        clickEnabled(&add, "btn_OkNew");
        QCOMPARE(p.texts(),
                 QStringList{"Error: Ya existe un registro con los mismos datos dado de alta en la base "
                             "de datos."});
        QCOMPARE(count("SELECT COUNT(*) FROM Event WHERE ID = '000000001234567' AND EvTime = '08:30:00'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Event"), 1);
    }

    // Opened and focused, the wizard has no change chosen until the user picks one.
    void groupWizardOpensWithNoChange()
    {
        // Waiting for the window to be exposed and active makes the focus change below a real one.
        ScriptedPrompter p;
        ui::GroupChangeWizard w(p);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        auto* list = w.findChild<QListWidget*>("lst_Changes");
        QVERIFY(QTest::qWaitForWindowActive(&w));
        list->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QCOMPARE(list->currentRow(), 0); // the focused list made its first row current by itself
        QCOMPARE(w.findChild<QLabel*>("lbl_Change")->text(), QString("Ninguno"));
        QVERIFY(!w.findChild<QPushButton*>("btn_Next")->isEnabled());
        // Return on the first row chooses no change and stays on the changes page.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(w.findChild<QLabel*>("lbl_Change")->text(), QString("Ninguno"));
        QVERIFY(w.findChild<QWidget*>("pg_Changes")->isVisible());
        // Down moves to the next row, which names a change and enables Next.
        QTest::keyClick(list, Qt::Key_Down);
        QVERIFY(w.findChild<QPushButton*>("btn_Next")->isEnabled());
        QVERIFY(w.findChild<QLabel*>("lbl_Change")->text() != QString("Ninguno"));
    }

    void readOnlyLevelsKeepImportOnly()
    {
        // At level 2 the editing buttons are hidden while Import stays usable.
        core::session().CurrentUserLevel = 2;
        ScriptedPrompter p;
        ui::EmployeesWindow w(p);
        w.show();
        for (const char* b : {"btn_Add", "btn_Modify", "btn_Delete"})
            QVERIFY(!w.findChild<QPushButton*>(b)->isVisible());
        QVERIFY(w.findChild<QPushButton*>("btn_Import")->isVisible());
        QVERIFY(w.findChild<QPushButton*>("btn_Import")->isEnabled());
        QCOMPARE(w.findChild<QPushButton*>("btn_Import")->text(), QString("&Importar..."));
        // Reading only: the button is there, but loading a file is not.
        core::session().CurrentUserLevel = 1;
        ui::EmployeesWindow reader(p);
        reader.show();
        QVERIFY(reader.findChild<QPushButton*>("btn_Import")->isVisible());
        QVERIFY(!reader.findChild<QPushButton*>("btn_Import")->isEnabled());
        // Returns the level to what init set.
        core::session().CurrentUserLevel = 5;
    }

    void eventBrowserAddsFiltersAndDeletes()
    {
        // Two employees, with both events belonging to Laura.
        QVERIFY(m_inst->exec("INSERT INTO Emplea (ID, Emp, ID2, Name, Normal) VALUES ('000000000000042', 1, "
                             "'1', 'Laura', 1)"));
        QVERIFY(m_inst->exec(
            "INSERT INTO Emplea (ID, Emp, ID2, Name, Normal) VALUES ('000000000000043', 1, '2', 'Luis', 1)"));
        QVERIFY(m_inst->exec(
            "INSERT INTO Event (ID, EvDate, EvTime, EvType, EvFunction) VALUES ('000000000000042', "
            "'2024-03-04', '07:58:00', 1, 2)"));
        QVERIFY(m_inst->exec(
            "INSERT INTO Event (ID, EvDate, EvTime, EvType, EvFunction) VALUES ('000000000000042', "
            "'2024-03-05', '13:00:00', 1, 45)"));
        ScriptedPrompter p;
        ui::EventsWindow w(p);
        w.show();
        auto* events = w.findChild<QTableWidget*>("grd_Events");
        QCOMPARE(w.findChild<QLabel*>("lbl_Employees")->text(), QString("Todos los empleados:"));
        QCOMPARE(events->rowCount(), 2);
        // Newest event first; 13:00 shows as 01:00 pm, function 45 has no Func row and shows as
        // unknown, and function 2 shows padded with its name.
        QCOMPARE(rowTexts(events, 0),
                 QStringList({"5/mar/2024", "martes", "01:00 pm", "45 (Desconocida)", "Archivo"}));
        QCOMPARE(rowTexts(events, 1),
                 QStringList({"4/mar/2024", "lunes", "07:58 am", "02 Comida", "Archivo"}));

        // Card filter on 43 alone: Luis, no events.
        w.cardFilterDialog = [](catalogs::CardFilter& f) {
            f = {true, 43, 43};
            return true;
        };
        QTest::mouseClick(w.findChild<QWidget*>("btn_CardFilter"), Qt::LeftButton);
        QCOMPARE(w.findChild<QLabel*>("lbl_Employees")->text(),
                 QString("Empleado con número de tarjeta 43:"));
        QCOMPARE(w.findChild<QTableView*>("grd_Employees")->model()->rowCount(), 1);
        QCOMPARE(events->rowCount(), 0);
        QVERIFY(!w.findChild<QPushButton*>("btn_Modify")->isEnabled());
        // Returning with active false drops the card filter and brings both employees back.
        w.cardFilterDialog = [](catalogs::CardFilter& f) {
            f.active = false;
            return true;
        };
        QTest::mouseClick(w.findChild<QWidget*>("btn_CardFilter"), Qt::LeftButton);
        QCOMPARE(w.findChild<QTableView*>("grd_Employees")->model()->rowCount(), 2);

        // A day filter.
        w.dateFilterDialog = [](catalogs::DateFilter& f) {
            f = {true, QDate(2024, 3, 4), QDate(2024, 3, 4)};
            return true;
        };
        QTest::mouseClick(w.findChild<QWidget*>("btn_DateFilter"), Qt::LeftButton);
        QCOMPARE(w.findChild<QLabel*>("lbl_Events")->text(), QString("Eventos del 4 de marzo de 2024:"));
        QCOMPARE(events->rowCount(), 1);

        events->setCurrentCell(0, 0);
        p.answers = {true};
        clickEnabled(&w, "btn_Delete");
        // The question is built from the employee's name, weekday, date and 12-hour time.
        QCOMPARE(
            p.texts(),
            QStringList{"Está usted seguro en eliminar el evento del empleado Laura del lunes 4 de marzo "
                        "de 2024 de las 07:58 am?"});
        QCOMPARE(events->rowCount(), 0);
        // The 5 March event remains.
        QCOMPARE(count("SELECT COUNT(*) FROM Event"), 1);

        // Reopening shows everything, yet keeps both filters: the filter window offers their ranges
        // and the card filter's flag still enables adding for an empty employee list.
        ui::EventsWindow::cardFilter() = {true, 90, 95};
        {
            // The new window shows everything and leaves both filter buttons unchecked, yet the
            // static filters still hold their ranges: 90 and 4 March.
            ui::EventsWindow again(p);
            again.show();
            QCOMPARE(again.findChild<QLabel*>("lbl_Employees")->text(), QString("Todos los empleados:"));
            QCOMPARE(again.findChild<QLabel*>("lbl_Events")->text(), QString("Todos los Eventos:"));
            QVERIFY(!again.findChild<QToolButton*>("btn_CardFilter")->isChecked());
            QVERIFY(!again.findChild<QToolButton*>("btn_DateFilter")->isChecked());
            QCOMPARE(again.findChild<QTableView*>("grd_Employees")->model()->rowCount(), 2);
            QCOMPARE(again.findChild<QTableWidget*>("grd_Events")->rowCount(), 1);
            ui::EventFilterWindow cards(p, ui::EventsWindow::cardFilter());
            QCOMPARE(cards.findChild<QLineEdit*>("txt_From")->text(), QString("90"));
            ui::EventFilterWindow dates(p, ui::EventsWindow::dateFilter());
            QCOMPARE(dates.findChild<QDateEdit*>("dte_From")->date(), QDate(2024, 3, 4));
        }
        // With every employee gone, the still-set card filter flag keeps Add enabled for the empty
        // list.
        QVERIFY(m_inst->exec("DELETE FROM Emplea"));
        {
            ui::EventsWindow empty(p);
            empty.show();
            QCOMPARE(empty.findChild<QTableView*>("grd_Employees")->model()->rowCount(), 0);
            QVERIFY(empty.findChild<QPushButton*>("btn_Add")->isEnabled());
        }
        // The filters are static, so they are turned off to keep them from reaching later tests.
        ui::EventsWindow::cardFilter().active = false;
        ui::EventsWindow::dateFilter().active = false;
    }

    void filterWindowRefusesThenActivates()
    {
        ScriptedPrompter p;
        // The window edits f in place.
        catalogs::CardFilter f{true, 7, 9};
        ui::EventFilterWindow w(p, f);
        w.show();
        QCOMPARE(w.findChild<QLineEdit*>("txt_From")->text(), QString("7"));
        type(w, "txt_From", "5");
        type(w, "txt_To", "3");
        clickEnabled(&w, "btn_Activate");
        // The refused range leaves f untouched.
        QCOMPARE(p.texts(), QStringList{"Error: El valor de inicio es superior al valor final."});
        QVERIFY(w.isVisible());
        QCOMPARE(f.from, 7);
        type(w, "txt_From", "3");
        clickEnabled(&w, "btn_Activate");
        // Activation writes 3 to 3 into f.
        QCOMPARE(w.outcome(), ui::EventFilterWindow::Outcome::Activated);
        QCOMPARE(f.from, 3);
        QCOMPARE(f.to, 3);
        ui::EventFilterWindow again(p, f);
        // Deactivate clears only the flag; the range stays.
        clickEnabled(&again, "btn_Deactivate");
        QVERIFY(!f.active);
        QCOMPARE(f.from, 3); // the range stays for the next opening
    }

    void eventEditorAddsAndModifies()
    {
        QVERIFY(m_inst->exec("INSERT INTO Emplea (ID, Emp, ID2, Name, Normal) VALUES ('000000000000042', 1, "
                             "'1', 'Laura', 1)"));
        ScriptedPrompter p;
        {
            ui::EventAddWindow add(p, nullptr, "00042");
            add.show();
            auto* fn = add.findChild<QComboBox*>("cbo_Function");
            // Three function entries, the third being function 2 shown as "02 Comida".
            QCOMPARE(fn->count(), 3);
            QCOMPARE(fn->itemText(2), QString("02 Comida"));
            QCOMPARE(add.findChild<QLineEdit*>("txt_Card")->text(), QString("00042"));
            add.findChild<QDateEdit*>("dte_Date")->setDate(QDate(2024, 3, 4));
            type(add, "txt_Time", "8:05 am");
            fn->setCurrentIndex(2);
            clickEnabled(&add, "btn_OkNew");
            QCOMPARE(p.texts(), QStringList{});
            QCOMPARE(savedNotice(&add), QString("El evento ha sido almacenado."));
            // Saving with btn_OkNew clears the time for the next entry but keeps the chosen
            // function.
            QCOMPARE(add.findChild<QLineEdit*>("txt_Time")->text(), QString());
            QCOMPARE(fn->currentIndex(), 2);
        }
        // The editor stores type 2, unlike the type 1 rows inserted directly, which the browser
        // shows as Archivo.
        QCOMPARE(
            count("SELECT COUNT(*) FROM Event WHERE EvTime = '08:05:00' AND EvFunction = 2 AND EvType = 2"),
            1);
        // The time is seconds after midnight: 8 × 3600 + 5 × 60 = 29100, shown as 08:05 am;
        // function 77 has no Func row.
        catalogs::ClockEvent ev{k42, QDate(2024, 3, 4), 8 * 3600 + 5 * 60, 2, 77};
        ui::EventAddWindow mod(p, &ev, QString());
        QCOMPARE(mod.findChild<QLineEdit*>("txt_Time")->text(), QString("08:05 am"));
        QCOMPARE(mod.findChild<QComboBox*>("cbo_Function")->currentText(), QString("77 (Desconocida)"));
        // When modifying, btn_OkNew is disabled and the card cannot change.
        QVERIFY(!mod.findChild<QPushButton*>("btn_OkNew")->isEnabled());
        QVERIFY(mod.findChild<QLineEdit*>("txt_Card")->isReadOnly());
    }

    void groupWizardRemovesOvertime()
    {
        // A has no department and B is in department 1, both with overtime schedule 2.
        QVERIFY(m_inst->exec("INSERT INTO Emplea (ID, Emp, ID2, Name, Normal, Extra) VALUES "
                             "('000000000000042', 1, '1', 'A', 1, 2)"));
        QVERIFY(m_inst->exec("INSERT INTO Emplea (ID, Emp, ID2, Name, Normal, Extra, DepID) VALUES "
                             "('000000000000043', 1, '1', 'B', 1, 2, 1)"));
        ScriptedPrompter p;
        ui::GroupChangeWizard w(p);
        w.show();
        auto* step = w.findChild<QLabel*>("lbl_Step");
        auto* next = w.findChild<QPushButton*>("btn_Next");
        QCOMPARE(w.findChild<QLabel*>("lbl_Change")->text(), QString("Ninguno"));
        QVERIFY(!next->isEnabled());
        // Row 4 is the change that removes overtime.
        w.findChild<QListWidget*>("lst_Changes")->setCurrentRow(4);
        QCOMPARE(w.findChild<QLabel*>("lbl_Change")->text(), QString("Desasignar tiempo extra"));
        QCOMPARE(step->text(), QString("Paso 1 de 3"));
        clickEnabled(&w, "btn_Next");
        QCOMPARE(step->text(), QString("Paso 2 de 3"));
        // Step 2 starts on the department option, which keeps the range fields disabled.
        QVERIFY(w.findChild<QRadioButton*>("opt_Dep")->isChecked());
        QVERIFY(!w.findChild<QLineEdit*>("txt_From")->isEnabled());
        w.findChild<QRadioButton*>("opt_Range")->setChecked(true);
        type(w, "txt_From", "50");
        type(w, "txt_To", "43");
        clickEnabled(&w, "btn_Next");
        // A start above the end, 50 against 43, is refused on the same step.
        QCOMPARE(p.texts(), QStringList{"Error: En valor de inicio es superior al valor final."});
        // 42 to 43 covers both employees, whatever their department.
        type(w, "txt_From", "42");
        clickEnabled(&w, "btn_Next");
        QCOMPARE(step->text(), QString("Paso 3 de 3"));
        QCOMPARE(next->text(), QString("&Finalizar"));
        p.clear();
        clickEnabled(&w, "btn_Next");
        QCOMPARE(p.texts(),
                 QStringList{
                     "Información: El proceso ha concluído con éxito.\r\n2 registros han sido afectados."});
        // Both rows lost their overtime schedule, and finishing closed the wizard.
        QCOMPARE(count("SELECT COUNT(*) FROM Emplea WHERE Extra IS NULL"), 2);
        QVERIFY(!w.isVisible());
    }
};

// QTEST_MAIN builds the application and runs each private slot with init and cleanup around it;
// the moc include is needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestEmployeeWindows)
#include "tst_employee_windows.moc"
