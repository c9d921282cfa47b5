/*
 * Drives the options dialog through its widgets, found by object name, on a fresh SQLite
 * installation for each test. The tests cover the order in which the dialog validates its pages,
 * what Accept writes to the settings store and the Config table, function codes, the purge, and
 * the database tools. A ScriptedPrompter records every message the window shows and gives scripted
 * answers, so comparing texts() after a click shows exactly which prompts appeared. The window is
 * built only after init() has loaded a session, and the window scopes close before results are
 * read back. count() reads single values from the same shared connection the window writes
 * through.
 */
#include "catalogs/options.h"
#include "core/sessionstate.h"
#include "core/settingsstore.h"
#include "storage/configtable.h"
#include "storage/database.h"
#include "support/guidriver.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/options/configwindow.h"
#include "ui/widgets/guiprompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>

using namespace marcora;
using test::ScriptedPrompter;
using test::TempInstallation;

namespace {

// Finds a descendant by object name. qFatal ends the whole run instead of failing one case, so a
// renamed widget is reported by name rather than as a null dereference later.
template <typename T> T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

void setText(QWidget& w, const char* name, const QString& text)
{
    child<QLineEdit>(w, name)->setText(text);
}

// Switches import to fixed positions with a layout in which no fields overlap: the card starts at
// 1 with length 5, so it covers 1 to 5, then day 7, month 10, year 13, hour 18 and minute 21. Each
// case that breaks positions starts from here, so only the field it changes is wrong.
void fixedPositions(QWidget& w)
{
    child<QRadioButton>(w, "opt_Fixed")->setChecked(true);
    setText(w, "txt_IDPos", "1");
    setText(w, "txt_IDLen", "5");
    setText(w, "txt_DayPos", "7");
    setText(w, "txt_MonthPos", "10");
    setText(w, "txt_YearPos", "13");
    setText(w, "txt_HourPos", "18");
    setText(w, "txt_MinPos", "21");
}

// Gives the first column of the first row as an int, or -1 when the query fails or returns no row,
// so broken SQL can't pass for a count of zero. Callers may also use it to read one plain value,
// as the Func check does.
int count(const QString& sql)
{
    QSqlQuery q(storage::Database::connection());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestConfigWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

private slots:
    // A new installation per test keeps settings and rows written by one case out of the next.
    void init()
    {
        m_inst = std::make_unique<TempInstallation>(TempInstallation::Engine::SQLite);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
    }
    // Destroys the installation so the next init() starts from an empty one.
    void cleanup() { m_inst.reset(); }

    // Each case breaks one page (several break several: the first in the checking order wins).
    void refusesEachInvalidPageInOrder_data()
    {
        // breakage is a comma-separated list of tokens, each of which spoils one field.
        QTest::addColumn<QString>("breakage");
        // The only prompt that may appear; a second failure must not add a message.
        QTest::addColumn<QString>("message");
        // Tab index the window must switch to, and the object name that must end up with focus.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focus");
        QTest::newRow("label chars") << "label3"
                                     << "Error: El campo adicional 3 tiene caracteres inválidos (use "
                                        "únicamente letras y números para las etiquetas)."
                                     << 2 << "txt_Label3";
        // Label page (tab 2) and analysis page (tab 3) are both broken; only the label error may
        // show.
        QTest::newRow("label before detail") << "label3,detail"
                                             << "Error: El campo adicional 3 tiene caracteres "
                                                "inválidos (use únicamente letras y números para "
                                                "las etiquetas)."
                                             << 2 << "txt_Label3";
        QTest::newRow("duplicate") << "dup"
                                   << "Error: Uno de los campos adicionales tiene una descripción duplicada."
                                   << 2 << "txt_Label2";
        // Both breakages sit on tab 3, and the detail check comes before the time check.
        QTest::newRow("detail") << "detail,proxim"
                                << "Error: Seleccione cuando menos un tipo de información de "
                                   "análisis a mostrar."
                                << 3 << "chk_Detail";
        // The tab 3 time error wins over the tab 5 clock-kind error.
        QTest::newRow("proxim") << "proxim,topdata"
                                << "Error: El valor de tiempo suministrado es incorrecto." << 3
                                << "txt_Proxim";
        QTest::newRow("card length") << "cardlen"
                                     << "El valor para la longitud del número de tarjeta suministrado es "
                                        "incorrecto."
                                     << 5 << "txt_IDLen";
        QTest::newRow("function position")
            << "funcpos"
            << "El valor para la posición de la función es incorrecto." << 5 << "txt_FuncPos";
        QTest::newRow("overlap") << "overlap"
                                 << "El valor para la posición del día se cruza con la posición del "
                                    "número de tarjeta."
                                 << 5 << "txt_DayPos";
        QTest::newRow("topdata") << "topdata"
                                 << "Error: Si el reloj a importar es TopData, el número de credencial "
                                    "debe ser de 3 dígitos."
                                 << 5 << "cbo_ClockKind";
        // Choosing the NomiPaq export with no folder puts focus on the browse button, not on a
        // text field.
        QTest::newRow("nomipaq folder") << "nomipaq"
                                        << "Debe suministrar una ubicación para el directorio de la "
                                           "empresa a usar en NomiPaq."
                                        << 4 << "btn_Browse";
    }
    void refusesEachInvalidPageInOrder()
    {
        QFETCH(QString, breakage);
        QFETCH(QString, message);
        QFETCH(int, page);
        QFETCH(QString, focus);
        // contains() on the list matches whole tokens, so "detail" never matches inside another
        // token.
        const QStringList b = breakage.split(',');
        ScriptedPrompter p;
        ui::ConfigWindow w(p);
        w.show();
        // Waits until the window is exposed; focus checks on a window that isn't shown would be
        // meaningless.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (b.contains("label3"))
            setText(w, "txt_Label3", "Fecha ingreso");
        if (b.contains("dup")) {
            // Identical text in two fields; the duplicate is reported with focus on the second
            // field.
            setText(w, "txt_Label1", "Puesto");
            setText(w, "txt_Label2", "Puesto");
        }
        if (b.contains("detail")) {
            // Checking chk_Detail while clearing chk_Msg, chk_Wrn and chk_Err leaves no kind of
            // analysis information selected.
            child<QCheckBox>(w, "chk_Detail")->setChecked(true);
            for (const char* n : {"chk_Msg", "chk_Wrn", "chk_Err"})
                child<QCheckBox>(w, n)->setChecked(false);
        }
        if (b.contains("proxim"))
            setText(w, "txt_Proxim", "25:99");
        if (b.contains("cardlen")) {
            fixedPositions(w);
            // A zero card length is refused even though every position is valid.
            setText(w, "txt_IDLen", "0");
        }
        if (b.contains("funcpos")) {
            fixedPositions(w);
            // Enables the function column while txt_FuncPos is left unfilled.
            child<QCheckBox>(w, "chk_Function")->setChecked(true);
        }
        if (b.contains("overlap")) {
            fixedPositions(w);
            // Day position 5 falls inside the card span 1 to 5.
            setText(w, "txt_DayPos", "5");
        }
        if (b.contains("topdata")) {
            child<QRadioButton>(w, "opt_Auto")->setChecked(true);
            // Automatic import with clock kind index 1, which the expected message ties to a
            // 3-digit card rule that the default card length breaks.
            child<QComboBox>(w, "cbo_ClockKind")->setCurrentIndex(1);
        }
        if (b.contains("nomipaq"))
            child<QRadioButton>(w, "opt_Nomipaq")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(w, "btn_Ok"), Qt::LeftButton);
        // Exactly one prompt: the window stops at the first failing check.
        QCOMPARE(p.texts(), QStringList({message}));
        // A refused Accept leaves the dialog open so the user can correct the field.
        QVERIFY(w.isVisible());
        QCOMPARE(child<QTabWidget>(w, "tab_Pages")->currentIndex(), page);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }

    void overlapNamesBothFields_data()
    {
        QTest::addColumn<QStringList>("positions"); // card pos, card len, day, month, year, hour, min
        QTest::addColumn<QString>("message");
        // The card covers positions 1 to 5 and the day starts at 5, so they share position 5.
        QTest::newRow("card over day")
            << QStringList{"1", "5", "5", "10", "13", "18", "21"}
            << "El valor para la posición del día se cruza con la posición del número de "
               "tarjeta.";
        // The hour starts at 18 and the minutes at 19, inside the hour's span; the message names
        // the later field first.
        QTest::newRow("hour over minutes")
            << QStringList{"1", "5", "7", "10", "13", "18", "19"}
            << "El valor para la posición de los minutos se cruza con la posición de "
               "la hora.";
        // No overlap leaves the text empty, so an untouched QString is the expected result.
        QTest::newRow("apart") << QStringList{"1", "5", "7", "10", "13", "18", "21"} << QString();
    }
    void overlapNamesBothFields()
    {
        QFETCH(QStringList, positions);
        QFETCH(QString, message);
        // Calls the static check directly on a form, without a window, to pin the wording of every
        // overlapping pair.
        catalogs::OptionsForm f;
        // Positions are only checked for fixed-position import.
        f.ImportAuto = false;
        f.idPos = positions[0];
        f.idLen = positions[1];
        f.dayPos = positions[2];
        f.monthPos = positions[3];
        f.yearPos = positions[4];
        f.hourPos = positions[5];
        f.minPos = positions[6];
        QString text;
        // Only the text is compared here; the function's return value is not needed for the
        // wording check.
        catalogs::Options::overlapOf(f, &text);
        QCOMPARE(text, message);
    }

    void acceptStoresSettingsAndConfigurationAndSurvivesARestart()
    {
        ScriptedPrompter p;
        {
            // The scope destroys the window before the session is reloaded, so the values read
            // below come from storage and not from the live dialog.
            ui::ConfigWindow w(p);
            w.show();
            // Alphanumeric cards: read back as IDNNumeric false with the number format "0".
            child<QRadioButton>(w, "opt_Alpha")->setChecked(true);
            child<QSpinBox>(w, "txt_IDNDigits")->setValue(20);
            // The surrounding spaces are trimmed, and the name is stored as "Puesto".
            setText(w, "txt_Label1", " Puesto ");
            setText(w, "txt_Label2", "puesto"); // differs only in letter case: allowed
            child<QCheckBox>(w, "chk_ShowRegName")->setChecked(false);
            // "Cuadrar Tiempos" keeps its own value while decimal printing is off.
            child<QCheckBox>(w, "chk_Decimal")->setChecked(true);
            child<QCheckBox>(w, "chk_Fit")->setChecked(true);
            child<QCheckBox>(w, "chk_Decimal")->setChecked(false);
            // Index 3 reads back as a rounding of 15.
            child<QComboBox>(w, "cbo_Rounding")->setCurrentIndex(3);
            // A distance of two minutes reads back as 120, so Proxim is stored in seconds.
            setText(w, "txt_Proxim", "00:02");
            fixedPositions(w);
            child<QCheckBox>(w, "chk_Function")->setChecked(true);
            setText(w, "txt_FuncPos", "24");
            // Index 1 reads back as a function length of 2.
            child<QComboBox>(w, "cbo_FuncLen")->setCurrentIndex(1);
            QTest::mouseClick(child<QPushButton>(w, "btn_Ok"), Qt::LeftButton);
            // No prompt at all means every page passed validation.
            QCOMPARE(p.texts(), QStringList());
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        QVERIFY(m_inst->loadSession()); // as a new start reads them
        const auto& s = core::session();
        QVERIFY(!s.settings.IDNNumeric);
        QCOMPARE(s.settings.idnNumberFormat(), QString("0"));
        QCOMPARE(core::SettingsStore(m_inst->settingsPath()).value("IDNFormat"), QString("0"));
        QCOMPARE(s.settings.IDNDigits, 20);
        QCOMPARE(s.settings.Rounding, 15);
        QCOMPARE(s.settings.Proxim, 120);
        QVERIFY(!s.settings.ImportAuto);
        QCOMPARE(s.settings.ImportDayPos, 7);
        QCOMPARE(s.settings.ImportFuncPos, 24);
        QCOMPARE(s.settings.ImportFuncLen, 2);
        QCOMPARE(s.settings.ImportYearLen, 2);
        QVERIFY(!s.config.ShowRegName);
        QVERIFY(!s.settings.PrintDecimalHour);
        QVERIFY(s.settings.FitDecimalTimes);
        QCOMPARE(s.config.EmpFldName[0], QString("Puesto"));
        QCOMPARE(s.config.EmpFldName[1], QString("puesto"));
        // txt_Label3 was left empty, so no EmpFldName3 row may exist. The column name goes through
        // the dialect's id() for the engine in use.
        QCOMPARE(count("SELECT COUNT(*) FROM Config WHERE " + storage::Database::dialect().id("Key") +
                       " = 'EmpFldName3'"),
                 0);
    }

    // Values the fields cannot show (seconds in the distance between events, a precision of 3)
    // survive "Aceptar" when their fields were not touched; edited, they take the new value.
    void acceptKeepsValuesItsFieldsCannotShow()
    {
        core::SettingsStore store(m_inst->settingsPath());
        // A distance of 30 seconds that the field's hours and minutes can't show.
        QVERIFY(store.writeSetting("Proxim", "00:00:30"));
        QVERIFY(store.writeSetting("PrintDecimalHourPrecision", "3"));
        QVERIFY(m_inst->loadSession());
        // The session holds 30 seconds before the window opens.
        QCOMPARE(core::session().settings.Proxim, 30);
        ScriptedPrompter p;
        {
            ui::ConfigWindow w(p);
            w.show();
            // Accept with nothing touched.
            QTest::mouseClick(child<QPushButton>(w, "btn_Ok"), Qt::LeftButton);
            QCOMPARE(p.texts(), QStringList());
        }
        // Both values come back unchanged instead of being rounded to what the fields displayed.
        QCOMPARE(store.value("Proxim"), QString("00:00:30"));
        QCOMPARE(store.value("PrintDecimalHourPrecision"), QString("3"));
        QCOMPARE(core::session().settings.Proxim, 30);
        {
            ui::ConfigWindow w(p);
            w.show();
            // Once the field is edited, its value replaces the stored one and gains a zero seconds
            // part.
            setText(w, "txt_Proxim", "00:01");
            QTest::mouseClick(child<QPushButton>(w, "btn_Ok"), Qt::LeftButton);
        }
        QCOMPARE(store.value("Proxim"), QString("00:01:00"));
    }

    void functionCodesRefuseRepeatsAndAreReplacedWhole()
    {
        // Seeds function 5 so the list starts with one row.
        QVERIFY(m_inst->exec("INSERT INTO Func (FnNum, FnDesc) VALUES (5, 'Comida')"));
        ScriptedPrompter p;
        ui::ConfigWindow w(p);
        w.show();
        auto* list = child<QListWidget>(w, "lst_Functions");
        QCOMPARE(list->count(), 1);
        // Numbers are shown with two digits, followed by the description.
        QCOMPARE(list->item(0)->text(), QString("05 Comida"));
        auto* number = child<QSpinBox>(w, "txt_FnNumber");
        auto* add = child<QPushButton>(w, "btn_FnAdd");
        // Add starts disabled; typing a name below enables it.
        QVERIFY(!add->isEnabled());
        number->setValue(5);
        QTest::keyClicks(child<QLineEdit>(w, "txt_FnName"), "Otra");
        // Number 5 is already in use, so the add is refused; a name can only be changed by
        // deleting and adding again.
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(p.texts(),
                 QStringList({"Error: El número de función 05 ya está asignado.\r\n\r\nPara cambiar el "
                              "nombre de una función, elimínela primero."}));
        number->setValue(7);
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(list->item(1)->text(), QString("07 Otra"));
        // After a successful add the number moves to the next value, 7 to 8.
        QCOMPARE(number->value(), 8);
        // Deletes the seeded function 5, which is row 0.
        list->setCurrentRow(0);
        QTest::mouseClick(child<QPushButton>(w, "btn_FnDelete"), Qt::LeftButton);
        // Accept replaces the whole Func table with the list, leaving one row.
        QTest::mouseClick(child<QPushButton>(w, "btn_Ok"), Qt::LeftButton);
        QCOMPARE(count("SELECT COUNT(*) FROM Func"), 1);
        // count() returns the first row's value, here the remaining FnNum.
        QCOMPARE(count("SELECT FnNum FROM Func"), 7);
    }

    // Before the question the status line says what would go, counted; "No" is the default button,
    // so Enter on the question deletes nothing.
    void purgeShowsWhatGoesAndEnterKeepsIt()
    {
        // One event on each of three days in a row.
        for (const char* d : {"2024-03-09", "2024-03-10", "2024-03-11"})
            QVERIFY(
                m_inst->exec("INSERT INTO Event (ID, EvDate, EvTime, EvType) VALUES ('000000000000001', ?, "
                             "'08:00:00', 1)",
                             {QString::fromLatin1(d)}));
        // Two permits: one ends on the cutoff day and one ends ten days after it.
        for (const char* to : {"2024-03-10", "2024-03-20"})
            QVERIFY(m_inst->exec("INSERT INTO Permiso (ID, Type, PrFrom, PrTo) VALUES ('000000000000001', 3, "
                                 "'2024-03-01', ?)",
                                 {QString::fromLatin1(to)}));
        // A real GuiPrompter, so an actual QMessageBox opens and onModal can inspect it.
        ui::GuiPrompter p;
        ui::ConfigWindow w(p);
        w.show();
        child<QCheckBox>(w, "chk_PurgeEvents")->setChecked(true);
        child<QCheckBox>(w, "chk_PurgePermits")->setChecked(true);
        w.findChild<QDateEdit*>("txt_PurgeDate")->setDate(QDate(2024, 3, 10));
        auto* status = child<QLabel>(w, "lbl_PurgeStatus");
        QString whileAsking;
        bool asked = false;
        // Runs while the modal box is open. It records the status line at that moment and presses
        // Return, which goes to the default No.
        test::onModal([&](QDialog* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            QVERIFY(box);
            asked = true;
            QCOMPARE(box->text(),
                     QString("¿Desea eliminar permanentemente información de la base de datos?"));
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
            whileAsking = status->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::mouseClick(child<QPushButton>(w, "btn_Purge"), Qt::LeftButton);
        QVERIFY(asked);
        // The cutoff is inclusive: the two events up to it and the permit ending on it are
        // counted, for 3 records in all.
        QCOMPARE(whileAsking,
                 QString("Se eliminarán los datos hasta el 10/03/2024 inclusive: 2 eventos de reloj, "
                         "1 permiso (3 registros)."));
        // No was chosen, so every row remains.
        QCOMPARE(count("SELECT COUNT(*) FROM Event"), 3);
        QCOMPARE(count("SELECT COUNT(*) FROM Permiso"), 2);
        // The selection survives a declined purge.
        QVERIFY(child<QCheckBox>(w, "chk_PurgeEvents")->isChecked());
    }

    void databaseToolsReportTheirEnd_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("end");
        QTest::newRow("compactar") << "btn_Compact"
                                   << "¿Desea compactar la base de datos?"
                                   << "Compactación completada.";
        QTest::newRow("reparar") << "btn_Repair"
                                 << "¿Desea regenerar los índices de la base de datos?"
                                 << "Regeneración de índices completada";
    }
    void databaseToolsReportTheirEnd()
    {
        QFETCH(QString, button);
        QFETCH(QString, question);
        QFETCH(QString, end);
        ScriptedPrompter p;
        // One yes, for the confirmation question.
        p.answers = {true};
        ui::ConfigWindow w(p);
        w.show();
        QTest::mouseClick(child<QPushButton>(w, qPrintable(button)), Qt::LeftButton);
        // Only the question was shown; the tool finished with no error prompt.
        QCOMPARE(p.texts(), QStringList{question});
        QCOMPARE(child<QLabel>(w, "lbl_DbStatus")->text(), end);
        // At the end the progress bar is reset and the buttons are enabled again.
        QCOMPARE(child<QProgressBar>(w, "prg_Db")->value(), 0);
        QVERIFY(child<QPushButton>(w, "btn_Compact")->isEnabled());
        QVERIFY(child<QPushButton>(w, "btn_Ok")->isEnabled());
    }

    void databaseToolStopsAtALockedTable()
    {
        // Another station writing: the tool, on its own thread, stops at the first table and its
        // error reaches the window's prompter.
        QString error;
        {
            // A second connection, named "other", to the same database.
            QSqlDatabase other =
                storage::Database::openNamed(m_inst->alias(), QStringLiteral("other"), &error);
            QVERIFY2(other.isOpen(), qPrintable(error));
            QSqlQuery lock(other);
            // BEGIN IMMEDIATE takes SQLite's write lock, so the window's connection can't write
            // until ROLLBACK.
            QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
            ScriptedPrompter p;
            p.answers = {true};
            ui::ConfigWindow w(p);
            w.show();
            QTest::mouseClick(child<QPushButton>(w, "btn_Repair"), Qt::LeftButton);
            // Emplea is the first table processed, and the run stops there.
            QCOMPARE(child<QLabel>(w, "lbl_DbStatus")->text(),
                     QString("Error al abrir la tabla Emplea, el proceso se ha detenido."));
            // The confirmation question plus the error message.
            QCOMPARE(p.texts().size(), 2);
            QVERIFY2(p.texts().last().startsWith(QStringLiteral("Error: ")), qPrintable(p.texts().last()));
            QVERIFY(child<QPushButton>(w, "btn_Repair")->isEnabled());
            // Releases the lock while the connection still exists.
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        }
        // Called after the QSqlDatabase and QSqlQuery objects have left scope; Qt warns if the
        // connection is still in use when it is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    void purgeKeepsTheFollowingDay()
    {
        for (const char* d : {"2024-03-09", "2024-03-10", "2024-03-11"})
            QVERIFY(
                m_inst->exec("INSERT INTO Event (ID, EvDate, EvTime, EvType) VALUES ('000000000000001', ?, "
                             "'08:00:00', 1)",
                             {QString::fromLatin1(d)}));
        QVERIFY(m_inst->exec("INSERT INTO Permiso (ID, Type, PrFrom, PrTo) VALUES ('000000000000001', 3, "
                             "'2024-03-01', '2024-03-10')"));
        ScriptedPrompter p;
        ui::ConfigWindow w(p);
        w.show();
        // Answers for any confirmation questions the two purge clicks raise.
        p.answers = {true, true};
        // Nothing is chosen yet, so the purge is refused with a request to pick a kind.
        QTest::mouseClick(child<QPushButton>(w, "btn_Purge"), Qt::LeftButton);
        QCOMPARE(p.texts().last(), QString("Por favor seleccione qué tipo de información desea eliminar."));
        child<QCheckBox>(w, "chk_PurgeEvents")->setChecked(true);
        w.findChild<QDateEdit*>("txt_PurgeDate")->setDate(QDate(2024, 3, 10));
        // The cutoff is inclusive: the events on and before it go, and the event of the following
        // day stays.
        QTest::mouseClick(child<QPushButton>(w, "btn_Purge"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(w, "lbl_PurgeStatus")->text(), QString("Purga concluida"));
        QCOMPARE(count("SELECT COUNT(*) FROM Event"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Event WHERE EvDate = '2024-03-11'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Permiso"), 1); // not chosen
        // Unlike a declined purge, a completed purge clears the selection.
        QVERIFY(!child<QCheckBox>(w, "chk_PurgeEvents")->isChecked());
        QCOMPARE(child<QProgressBar>(w, "prg_Purge")->value(), 0);
    }
};

QTEST_MAIN(TestConfigWindow)
#include "tst_config_window.moc"
