/*
 * Drives the catalog windows for divisions, departments, schedules, employees, holidays, permits
 * and events against a temporary installation, and checks what each one shows, asks and writes. A
 * ScriptedPrompter takes the place of message boxes: it records their texts and gives back queued
 * answers, while count() reads results straight from the database connection. Most tests seed two
 * divisions through open(), which takes its engine from the data row, and cleanup() drops the
 * installation after every test so the next one starts empty. Access follows core::session()'s
 * user level and current division, which the tests set before building a window.
 */
#include "core/cardnumbers.h"
#include "core/sessionstate.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/guidriver.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/catalogs/departmentswindow.h"
#include "ui/catalogs/divisionswindow.h"
#include "ui/catalogs/employeeswindow.h"
#include "ui/catalogs/eventswindow.h"
#include "ui/catalogs/holidayswindow.h"
#include "ui/catalogs/permitswindow.h"
#include "ui/catalogs/schedulewindow.h"
#include "ui/widgets/guiprompter.h"

#include <QApplication>
#include <QTimer>
#include <functional>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace marcora;
using test::savedNotice;
using test::ScriptedPrompter;
using test::TempInstallation;

using WindowFactory = std::function<QWidget*(core::Prompter&)>;
// Registering the factory type lets it be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(WindowFactory)

namespace {
// Returns the first column of the first row as an int, or -1 when the query fails or yields no
// row, so a broken query never equals an expected count.
int count(const QString& sql)
{
    QSqlQuery q(storage::Database::connection());
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Finds the exact text in column 0 and makes that row current, which is the row Delete acts on in
// the tests below; QFAIL marks the test failed but returns only from this helper.
void selectRow(QTableWidget* grid, const QString& name)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->text() == name) {
            grid->setCurrentCell(r, 0);
            return;
        }
    QFAIL(qPrintable("no row " + name));
}

// Clears and then sets the line edit with that object name; the field must exist in the dialog.
void type(QDialog& d, const char* field, const QString& text)
{
    auto* e = d.findChild<QLineEdit*>(field);
    e->clear();
    e->setText(text);
}
} // namespace

// open() builds the installation into m_inst, and cleanup() drops it after each test, so tests
// share no database.
class TestCatalogWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

    // Adds the engine rows TempInstallation provides, for tests meant to run on each engine.
    void engines() { TempInstallation::engineRows(); }
    // Limits a test to SQLite while still supplying the engine column that open() fetches.
    void sqliteOnly()
    {
        QTest::addColumn<TempInstallation::Engine>("engine");
        QTest::newRow("sqlite") << TempInstallation::Engine::SQLite;
    }
    // Only callable from a test whose data has an engine column, since it fetches one; level 5 is
    // above every minimum level the editors need.
    void open()
    {
        QFETCH(TempInstallation::Engine, engine);
        m_inst = std::make_unique<TempInstallation>(engine);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
        core::session().CurrentUserLevel = 5;
        // Two divisions, each with a schedule, a non-working day and a department.
        for (const char* name : {"Norte", "Sur"})
            QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES (?)", {QString::fromLatin1(name)}));
        // Division 1's rows go in first, so its Ventas gets department ID 1 and division 2's gets
        // ID 2, which the department test relies on.
        for (int d : {1, 2}) {
            QVERIFY(m_inst->exec("INSERT INTO Horario (Emp, Name, Type) VALUES (?, 'Diurno', 1)", {d}));
            QVERIFY(m_inst->exec("INSERT INTO Horario (Emp, Name, Type) VALUES (?, 'Extra', 4)", {d}));
            QVERIFY(m_inst->exec(
                "INSERT INTO Inhabil (Emp, InhDay, InhMonth, Name) VALUES (?, 16, 9, 'Patria')", {d}));
            QVERIFY(m_inst->exec("INSERT INTO Dep (Emp, Name) VALUES (?, 'Ventas')", {d}));
        }
    }

private slots:
    // Resetting here means every test builds its own installation from scratch.
    void cleanup() { m_inst.reset(); }

    // A double click on a row opens the editor only for the levels that may change that list;
    // hidden buttons are not the only guard.
    void doubleClickOpensEditorsOnlyForTheirLevels_data()
    {
        QTest::addColumn<WindowFactory>("make");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("minimumLevel");
        // The tag's type names the window class, so one generic lambda builds a factory for any
        // window constructed from a Prompter.
        auto make = [](auto tag) {
            using W = typename decltype(tag)::type;
            return WindowFactory([](core::Prompter& p) -> QWidget* { return new W(p); });
        };
        QTest::newRow("divisiones") << make(std::type_identity<ui::DivisionsWindow>()) << "grd_Empresa" << 3;
        QTest::newRow("departamentos") << make(std::type_identity<ui::DepartmentsWindow>()) << "grd_Dep" << 3;
        QTest::newRow("horarios") << make(std::type_identity<ui::ScheduleWindow>()) << "grd_Horario" << 3;
        QTest::newRow("empleados") << make(std::type_identity<ui::EmployeesWindow>()) << "grd_Personal" << 3;
        QTest::newRow("inhabiles") << make(std::type_identity<ui::HolidaysWindow>()) << "grd_Inhabil" << 3;
        QTest::newRow("permisos") << make(std::type_identity<ui::PermitsWindow>()) << "grd_Permiso" << 3;
        // The events list needs level 4; every other list needs level 3.
        QTest::newRow("eventos") << make(std::type_identity<ui::EventsWindow>()) << "grd_Events" << 4;
    }
    void doubleClickOpensEditorsOnlyForTheirLevels()
    {
        QFETCH(WindowFactory, make);
        QFETCH(QString, grid);
        QFETCH(int, minimumLevel);
        // The setup is built by hand because this test has no engine column; each list gets one
        // row so the double click has something to hit.
        m_inst = std::make_unique<TempInstallation>(TempInstallation::Engine::SQLite);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
        core::session().CurrentDivisionId = 1;
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Norte')"));
        QVERIFY(m_inst->exec("INSERT INTO Horario (Emp, Name, Type) VALUES (1, 'Diurno', 1)"));
        QVERIFY(
            m_inst->exec("INSERT INTO Inhabil (Emp, InhDay, InhMonth, Name) VALUES (1, 16, 9, 'Patria')"));
        QVERIFY(m_inst->exec("INSERT INTO Dep (Emp, Name) VALUES (1, 'Ventas')"));
        QVERIFY(
            m_inst->exec("INSERT INTO Emplea (ID, Emp, ID2, Name, Normal) VALUES ('000000000000001', 1, '1', "
                         "'Uno', 1)"));
        QVERIFY(m_inst->exec(
            "INSERT INTO Permiso (ID, Type, PrFrom, PrTo) VALUES ('000000000000001', 7, ?, ?)",
            {storage::Dialect::date(QDate(2025, 3, 10)), storage::Dialect::date(QDate(2025, 3, 12))}));
        QVERIFY(
            m_inst->exec("INSERT INTO Event (ID, EvDate, EvTime, EvType) VALUES ('000000000000001', ?, ?, 1)",
                         {storage::Dialect::date(QDate(2025, 3, 10)), storage::Dialect::time(8 * 3600)}));
        // Each level gets a fresh prompter and a fresh window, built after the level is set.
        for (int level = 1; level <= 5; ++level) {
            core::session().CurrentUserLevel = level;
            ScriptedPrompter p;
            std::unique_ptr<QWidget> w(make(p));
            w->show();
            auto* g = w->findChild<QTableView*>(grid);
            QVERIFY(g);
            QVERIFY2(g->model()->rowCount() > 0, qPrintable(grid));
            // Keyboard users reach the list before the buttons, in the order the buttons are laid out.
            const QStringList order{grid, "btn_Add", "btn_Modify", "btn_Delete", "btn_Close"};
            QStringList chain;
            // The loop follows the focus chain from the window back round to itself and keeps only
            // the named widgets, so other widgets may sit between them.
            for (QWidget* c = w->nextInFocusChain(); c != w.get(); c = c->nextInFocusChain())
                if (order.contains(c->objectName()))
                    chain << c->objectName();
            QCOMPARE(chain, order);
            // Every button stays in the window's layout, below the title band.
            const QWidget* title = w->findChild<QWidget*>("lbl_Title");
            for (const char* name : {"btn_Close", "btn_Import"})
                if (const QWidget* b = w->findChild<QWidget*>(name))
                    QVERIFY2(b->geometry().top() > title->geometry().bottom(), name);
            g->setCurrentIndex(g->model()->index(0, 0));
            bool opened = false;
            // If the double click opens a modal editor, this zero-delay timer fires inside that
            // dialog's event loop, notes it and closes it so the emit returns; if nothing opens,
            // the timer fires during processEvents() and finds no modal widget.
            QTimer::singleShot(0, w.get(), [&opened] {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    opened = true;
                    modal->close();
                }
            });
            // A table widget passes the view's double click on as its cell's.
            emit g->doubleClicked(g->model()->index(0, 0));
            QCoreApplication::processEvents();
            // For events, for example, only levels 4 and 5 may open the editor; for the other
            // lists, levels 3 to 5 may.
            QCOMPARE(opened, level >= minimumLevel);
        }
    }

    void divisionWithEmployeesCannotBeDeleted_data() { engines(); }
    void divisionWithEmployeesCannotBeDeleted()
    {
        open();
        QVERIFY(m_inst->exec("INSERT INTO Emplea (ID, Emp, Name) VALUES ('000000000000001', 1, 'Uno')"));
        QVERIFY(m_inst->exec("INSERT INTO Emplea (ID, Emp, Name) VALUES ('000000000000002', 1, 'Dos')"));
        ScriptedPrompter p;
        // The single true answers the confirmation question; the refusal that follows is a plain
        // message.
        p.answers = {true};
        ui::DivisionsWindow w(p);
        w.show();
        auto* grid = w.findChild<QTableWidget*>("grd_Empresa");
        selectRow(grid, "Norte");
        QTest::mouseClick(w.findChild<QPushButton*>("btn_Delete"), Qt::LeftButton);
        QCOMPARE(p.texts(),
                 QStringList({"Al eliminar la división serán eliminados los horarios y días inhábiles bajo "
                              "esta, con la excepción de los empleados.\r\n\r\n¿Está usted seguro en "
                              "eliminar la división Norte?",
                              "No es posible eliminar la división Norte.\r\nTiene 2 empleados que deben "
                              "ser eliminados primero."}));
        // Nothing is removed: both divisions, division 1's two schedules and its department all
        // remain.
        QCOMPARE(count("SELECT COUNT(*) FROM Empresa"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM Horario WHERE Emp = 1"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM Dep WHERE Emp = 1"), 1);
    }

    void deletingADivisionRemovesOnlyItsOwnRows_data() { engines(); }
    void deletingADivisionRemovesOnlyItsOwnRows()
    {
        open();
        core::session().CurrentDivisionId = 1;
        ScriptedPrompter p;
        p.answers = {true};
        ui::DivisionsWindow w(p);
        // The spy confirms other windows are told exactly once that the division list changed.
        QSignalSpy changed(&w, &ui::DivisionsWindow::divisionsChanged);
        w.show();
        auto* grid = w.findChild<QTableWidget*>("grd_Empresa");
        selectRow(grid, "Norte");
        QTest::mouseClick(w.findChild<QPushButton*>("btn_Delete"), Qt::LeftButton);
        // Only Sur is left in the grid.
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Horario WHERE Emp = 1") +
                     count("SELECT COUNT(*) FROM Inhabil WHERE Emp = 1") +
                     count("SELECT COUNT(*) FROM Dep WHERE Emp = 1"),
                 0);
        QCOMPARE(count("SELECT COUNT(*) FROM Horario WHERE Emp = 2"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM Inhabil WHERE Emp = 2"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Dep WHERE Emp = 2"), 1);
        // Deleting the current division resets the session's selection to 0 and (Ninguna).
        QCOMPARE(core::session().CurrentDivisionId, 0);
        QCOMPARE(core::session().CurrentDivisionName, QString("(Ninguna)"));
    }

    void divisionEditorChecks_data() { engines(); }
    void divisionEditorChecks()
    {
        open();
        // Division 2 is made current for the rename check at the end.
        core::session().CurrentDivisionId = 2;
        ScriptedPrompter p;
        {
            ui::DivisionDetailWindow d(p, catalogs::Division{});
            d.show();
            QCOMPARE(d.findChild<QLineEdit*>("txt_Name")->maxLength(), 15);
            // A name of spaces counts as no name; then norte, which differs from Norte only in
            // case, is refused as a clash; the dialog stays open after both attempts.
            type(d, "txt_Name", "   ");
            QTest::mouseClick(d.findChild<QPushButton*>("btn_Ok"), Qt::LeftButton);
            type(d, "txt_Name", "norte");
            QTest::mouseClick(d.findChild<QPushButton*>("btn_Ok"), Qt::LeftButton);
            QVERIFY(d.isVisible());
            QCOMPARE(p.texts(),
                     QStringList({"Error: Suministre un nombre corto para la división.",
                                  "Error: Ya existe una división con el nombre corto seleccionado."}));
            // Surrounding spaces are trimmed before saving, since the query looks for Centro, and
            // a blank full name is stored as NULL.
            type(d, "txt_Name", " Centro ");
            type(d, "txt_FullName", "  ");
            QTest::mouseClick(d.findChild<QPushButton*>("btn_Ok"), Qt::LeftButton);
            QCOMPARE(d.result(), int(QDialog::Accepted));
            // The new ID comes after the two seeded divisions.
            QVERIFY(d.division().ID > 2);
        }
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec("SELECT Name, FullName FROM Empresa WHERE Name = 'Centro'") && q.next());
        QVERIFY(q.value(1).isNull());
        // Renaming the current division renames the session's too; its own name is no clash.
        catalogs::Division sur{2, "Sur", {}, {}};
        ui::DivisionDetailWindow d(p, sur);
        d.show();
        type(d, "txt_Name", "SUR");
        QTest::mouseClick(d.findChild<QPushButton*>("btn_Ok"), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(core::session().CurrentDivisionName, QString("SUR"));
    }

    void departmentsAreUniquePerDivisionAndDeletingKeepsEmployees_data() { engines(); }
    void departmentsAreUniquePerDivisionAndDeletingKeepsEmployees()
    {
        open();
        core::session().CurrentDivisionId = 1;
        // Employee 1 is in division 1's Ventas (department 1), and employee 2 is in division 2's
        // Ventas (department 2).
        QVERIFY(m_inst->exec(
            "INSERT INTO Emplea (ID, Emp, Name, DepID) VALUES ('000000000000001', 1, 'Uno', 1)"));
        QVERIFY(m_inst->exec(
            "INSERT INTO Emplea (ID, Emp, Name, DepID) VALUES ('000000000000002', 2, 'Dos', 2)"));
        ScriptedPrompter p;
        ui::DepartmentsWindow w(p);
        w.show();
        {
            ui::DepartmentDetailWindow d(p, catalogs::Department{});
            d.show();
            // VENTAS clashes with division 1's Ventas whatever the case; Almacén then goes through
            // btn_OkNew, which saves it, empties the field, keeps the dialog open and shows a
            // saved notice rather than a prompt.
            type(d, "txt_Name", "VENTAS");
            QTest::mouseClick(d.findChild<QPushButton*>("btn_Ok"), Qt::LeftButton);
            type(d, "txt_Name", "Almacén");
            QTest::mouseClick(d.findChild<QPushButton*>("btn_OkNew"), Qt::LeftButton);
            QCOMPARE(d.findChild<QLineEdit*>("txt_Name")->text(), QString());
            QVERIFY(d.isVisible());
            QCOMPARE(p.texts(),
                     QStringList({"Error: Ya existe una departamento con el nombre suministrado."}));
            QCOMPARE(savedNotice(&d), QString("Los datos han sido guardados."));
        }
        QCOMPARE(count("SELECT COUNT(*) FROM Dep WHERE Emp = 1"), 2);
        w.reload();
        auto* grid = w.findChild<QTableWidget*>("grd_Dep");
        QCOMPARE(grid->rowCount(), 2);
        // Almacén is listed before Ventas.
        QCOMPARE(grid->item(0, 0)->text(), QString("Almacén"));
        p.clear();
        p.answers = {true};
        // Deleting division 1's Ventas unlinks its employee but keeps the row, and division 2's
        // employee keeps department 2.
        selectRow(grid, "Ventas");
        QTest::mouseClick(w.findChild<QPushButton*>("btn_Delete"), Qt::LeftButton);
        QCOMPARE(p.texts(), QStringList({"¿Está usted seguro en eliminar el departamento: Ventas?"}));
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Emplea"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM Emplea WHERE DepID IS NULL"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Emplea WHERE DepID = 2"), 1); // the other division's
    }

    // "Aceptar y Nuevo" says the row was saved without taking the keyboard: what the clerk types at
    // once goes into the next department, not into a message box.
    void typingAfterAcceptAndNewGoesToTheNextRow_data() { sqliteOnly(); }
    void typingAfterAcceptAndNewGoesToTheNextRow()
    {
        open();
        core::session().CurrentDivisionId = 1;
        // A real GuiPrompter is used, so any message box would be a genuine modal window that
        // takes the keyboard.
        ui::GuiPrompter p;
        ui::DepartmentDetailWindow d(p, catalogs::Department{});
        d.show();
        // The dialog must be the active window for the key clicks and the focus to reach it.
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto* name = d.findChild<QLineEdit*>("txt_Name");
        name->setFocus();
        QTest::keyClicks(name, "Calidad");
        // Typed before anything can be looked at: the keys go wherever the focus is.
        QTimer::singleShot(0, &d, [] { QTest::keyClicks(QApplication::focusWidget(), "Almacenes"); });
        // A box left open would wait for ever: it is closed after a while, failing the test.
        QTimer::singleShot(2000, &d, [] {
            if (QWidget* m = QApplication::activeModalWidget())
                m->close();
        });
        // Alt+N accepts Calidad and starts a new row; the zero timer then types into whatever
        // holds the focus, which must be the emptied name field.
        QTest::keyClick(&d, Qt::Key_N, Qt::AltModifier);
        // QTRY_COMPARE spins the event loop, letting the timer run, until the field reads
        // Almacenes or the wait times out.
        QTRY_COMPARE(name->text(), QString("Almacenes"));
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(savedNotice(&d), QString("Los datos han sido guardados."));
        QCOMPARE(QApplication::focusWidget(), name);
        // A second Alt+N saves Almacenes and empties the field again.
        QTest::keyClick(&d, Qt::Key_N, Qt::AltModifier);
        QCOMPARE(name->text(), QString());
        QCOMPARE(count("SELECT COUNT(*) FROM Dep WHERE Emp = 1 AND Name = 'Calidad'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Dep WHERE Emp = 1 AND Name = 'Almacenes'"), 1);
    }

    // The search field over each list of employees finds them by card, payroll number, name,
    // surname or department, without minding case or accents; the chosen employee's events or
    // permits follow the first one found, and with none found nothing can be modified.
    void listFilterFindsEmployeesByAnyKey_data()
    {
        QTest::addColumn<WindowFactory>("make");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("detail");
        auto make = [](auto tag) {
            using W = typename decltype(tag)::type;
            return WindowFactory([](core::Prompter& p) -> QWidget* { return new W(p); });
        };
        // The employees window has no detail list, so its detail name is empty.
        QTest::newRow("empleados") << make(std::type_identity<ui::EmployeesWindow>()) << "grd_Personal"
                                   << "";
        QTest::newRow("eventos") << make(std::type_identity<ui::EventsWindow>()) << "grd_Employees"
                                 << "grd_Events";
        QTest::newRow("permisos") << make(std::type_identity<ui::PermitsWindow>()) << "grd_Emplea"
                                  << "grd_Permiso";
    }
    void listFilterFindsEmployeesByAnyKey()
    {
        QFETCH(WindowFactory, make);
        QFETCH(QString, grid);
        QFETCH(QString, detail);
        m_inst = std::make_unique<TempInstallation>(TempInstallation::Engine::SQLite);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
        core::session().CurrentUserLevel = 5;
        core::session().CurrentDivisionId = 1;
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Norte')"));
        QVERIFY(m_inst->exec("INSERT INTO Horario (Emp, Name, Type) VALUES (1, 'Diurno', 1)"));
        QVERIFY(m_inst->exec("INSERT INTO Dep (Emp, Name) VALUES (1, 'Ventas')"));
        QVERIFY(m_inst->exec("INSERT INTO Dep (Emp, Name) VALUES (1, 'Almacén')"));
        // Each row lists the card, payroll number, name, first surname, second surname and
        // department ID, where 1 is Ventas and 2 is Almacén.
        const char* employees[][6] = {{"000000000000042", "7", "Ana", "López", "Ruiz", "1"},
                                      {"000000000000043", "15", "Bruno", "Díaz", "Mora", "2"},
                                      {"000000000000100", "8", "Carla", "Pérez", "Soto", "1"}};
        for (const auto& e : employees)
            QVERIFY(m_inst->exec(
                "INSERT INTO Emplea (ID, Emp, ID2, Name, Pat, Mat, DepID, Normal) VALUES (?, 1, "
                "?, ?, ?, ?, ?, 1)",
                {QString::fromUtf8(e[0]), QString::fromUtf8(e[1]), QString::fromUtf8(e[2]),
                 QString::fromUtf8(e[3]), QString::fromUtf8(e[4]), QString::fromUtf8(e[5]).toInt()}));
        // Bruno alone has an event and a permit.
        QVERIFY(
            m_inst->exec("INSERT INTO Event (ID, EvDate, EvTime, EvType) VALUES ('000000000000043', ?, ?, 1)",
                         {storage::Dialect::date(QDate(2025, 3, 10)), storage::Dialect::time(8 * 3600)}));
        QVERIFY(m_inst->exec(
            "INSERT INTO Permiso (ID, Type, PrFrom, PrTo) VALUES ('000000000000043', 7, ?, ?)",
            {storage::Dialect::date(QDate(2025, 3, 10)), storage::Dialect::date(QDate(2025, 3, 12))}));
        ScriptedPrompter p;
        std::unique_ptr<QWidget> w(make(p));
        w->show();
        auto* g = w->findChild<QTableView*>(grid);
        auto* filter = w->findChild<QLineEdit*>("txt_Filter");
        QVERIFY(g && filter);
        auto* details = detail.isEmpty() ? nullptr : w->findChild<QTableWidget*>(detail);
        auto* modify = w->findChild<QPushButton*>("btn_Modify");
        const struct
        {
            const char* typed;
            QStringList shown;
        } cases[] = {
            {"", {"Ana", "Bruno", "Carla"}}, {"42", {"Ana"}},          {"LOPEZ", {"Ana"}},
            {"ventas", {"Ana", "Carla"}},    {"almacen", {"Bruno"}},   {"15", {"Bruno"}},
            {"ana ruiz", {"Ana"}},           {"mora diaz", {"Bruno"}}, {"nadie", {}},
        };
        for (const auto& c : cases) {
            filter->clear();
            QTest::keyClicks(filter, QString::fromUtf8(c.typed));
            QStringList shown;
            // Column 3 of the model holds the first name, which identifies the visible rows.
            for (int r = 0; r < g->model()->rowCount(); ++r)
                if (!g->isRowHidden(r))
                    shown << g->model()->index(r, 3).data().toString();
            QCOMPARE(shown, c.shown);
            if (c.shown.isEmpty()) {
                // When no row is shown, none is current, so Modify is disabled and the detail list
                // is empty.
                QCOMPARE(g->currentIndex().row(), -1);
                QVERIFY(!modify->isEnabled());
                if (details)
                    QCOMPARE(details->rowCount(), 0);
                continue;
            }
            const int current = g->currentIndex().row();
            QVERIFY(current >= 0);
            QVERIFY(!g->isRowHidden(current));
            // Only Bruno has an event and a permit, so the detail list holds one row exactly when
            // he is current.
            const bool bruno = g->model()->index(current, 3).data().toString() == QLatin1String("Bruno");
            if (details)
                QCOMPARE(details->rowCount(), bruno ? 1 : 0);
        }
    }

    // The search keeps working on what the list holds now: a reload under a typed text finds the
    // employees added since, and emptying the field shows every row again.
    void listFilterFollowsReloads()
    {
        m_inst = std::make_unique<TempInstallation>(TempInstallation::Engine::SQLite);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
        core::session().CurrentUserLevel = 5;
        core::session().CurrentDivisionId = 1;
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Norte')"));
        QVERIFY(m_inst->exec("INSERT INTO Horario (Emp, Name, Type) VALUES (1, 'Diurno', 1)"));
        // Each employee's card ID is built by cardKey from a plain number.
        const auto add = [&](int card, const char* name) {
            return m_inst->exec("INSERT INTO Emplea (ID, Emp, Name, Normal) VALUES (?, 1, ?, 1)",
                                {core::cardKey(card), QString::fromUtf8(name)});
        };
        QVERIFY(add(1, "Ana") && add(2, "Bruno") && add(3, "Carla"));
        ScriptedPrompter p;
        ui::EmployeesWindow w(p);
        w.show();
        auto* g = w.findChild<QTableView*>("grd_Personal");
        auto* filter = w.findChild<QLineEdit*>("txt_Filter");
        const auto shown = [g] {
            QStringList out;
            for (int r = 0; r < g->model()->rowCount(); ++r)
                if (!g->isRowHidden(r))
                    out << g->model()->index(r, 3).data().toString();
            return out;
        };
        // Among the first three employees, an matches only Ana.
        QTest::keyClicks(filter, "an");
        QCOMPARE(shown(), QStringList({"Ana"}));
        QVERIFY(add(4, "Anabel") && add(5, "Dora"));
        // Reloading applies the typed text to the new rows: Anabel shows, Dora stays hidden, and
        // the first match becomes current.
        w.reload();
        QCOMPARE(shown(), QStringList({"Ana", "Anabel"}));
        QCOMPARE(g->currentIndex().row(), 0);
        filter->clear();
        // An empty field shows every row again, in the order they were loaded.
        QCOMPARE(shown(), QStringList({"Ana", "Bruno", "Carla", "Anabel", "Dora"}));
        QVERIFY(w.findChild<QPushButton*>("btn_Modify")->isEnabled());
        // The last row holds the last card's employee.
        QCOMPARE(g->model()->index(4, 0).data().toString(), QString("00005"));
    }

    void cancelledReloadKeepsTheGrid_data() { sqliteOnly(); }
    void cancelledReloadKeepsTheGrid()
    {
        open();
        core::session().CurrentDivisionId = 1;
        ScriptedPrompter p;
        ui::DivisionsWindow divisions(p);
        ui::DepartmentsWindow deps(p);
        // With the tables renamed, the next reload's queries fail while the grids still hold the
        // rows they loaded earlier.
        QVERIFY(m_inst->exec("ALTER TABLE Empresa RENAME TO EmpresaX"));
        QVERIFY(m_inst->exec("ALTER TABLE Dep RENAME TO DepX"));
        divisions.reload(); // Cancel (no answer queued)
        deps.reload();
        // The divisions window offers a retry, which is cancelled because no answer is queued; the
        // departments window reports an error instead.
        QCOMPARE(p.entries.size(), 2);
        QCOMPARE(p.entries[0].kind, QString("retry"));
        QVERIFY(p.entries[1].text.startsWith("Error: "));
        // Both grids keep their earlier rows, and Modify stays enabled.
        QCOMPARE(divisions.findChild<QTableWidget*>("grd_Empresa")->rowCount(), 2);
        QVERIFY(divisions.findChild<QPushButton*>("btn_Modify")->isEnabled());
        QCOMPARE(deps.findChild<QTableWidget*>("grd_Dep")->rowCount(), 1);
        QCOMPARE(deps.findChild<QTableWidget*>("grd_Dep")->item(0, 0)->text(), QString("Ventas"));
    }

    void readOnlyLevelsSeeNoChangeButtons_data() { sqliteOnly(); }
    void readOnlyLevelsSeeNoChangeButtons()
    {
        open();
        // Level 2 is below the level 3 needed to change divisions, so Add and Delete are hidden
        // while Close stays visible.
        core::session().CurrentUserLevel = 2;
        ScriptedPrompter p;
        ui::DivisionsWindow w(p);
        w.show();
        QVERIFY(!w.findChild<QPushButton*>("btn_Add")->isVisible());
        QVERIFY(!w.findChild<QPushButton*>("btn_Delete")->isVisible());
        QVERIFY(w.findChild<QPushButton*>("btn_Close")->isVisible());
        core::session().CurrentUserLevel = 3;
        ui::DepartmentsWindow d(p);
        d.show();
        // At level 3 the departments window shows Add.
        QVERIFY(d.findChild<QPushButton*>("btn_Add")->isVisible());
    }
};

QTEST_MAIN(TestCatalogWindows)
#include "tst_catalog_windows.moc"
