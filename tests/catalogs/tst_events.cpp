/*
 * Exercises the clock-event catalog service against a temporary installation: display-text
 * helpers, card and date filter validation, refused manual saves, how function codes are stored,
 * modifying an event and deleting one. Each database test calls open(), which builds a fresh
 * TempInstallation seeded with one employee on card 42, function 2 and two automatic events on
 * 2024-03-04. cleanup() destroys it after every test function. A ScriptedPrompter records each
 * message the service shows and supplies scripted yes/no answers, so checks compare exact
 * user-facing wording. count() reads the database back to confirm what was or was not written.
 */
#include "catalogs/events.h"
#include "core/sessionstate.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QSqlQuery>
#include <QTest>

using namespace marcora;
using catalogs::ClockEvent;
using catalogs::ClockEvents;
using catalogs::SaveOutcome;
using catalogs::SaveStatus;
using test::ScriptedPrompter;
using test::TempInstallation;

namespace {
// Card 42 as a 15-character zero-padded key, the form the fixture rows are stored under and the
// form list() is queried with.
const QString k42 = QStringLiteral("000000000000042");

// Runs a scalar query on the shared connection, binding values by position, and returns column 0
// of the first row. It returns -1 when execution fails or yields no row, so a broken query never
// matches an expected count.
int count(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(storage::Database::connection());
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}
} // namespace

class TestEvents : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

    // Adds the engine data rows, so each data-driven test below runs once per engine
    // TempInstallation offers.
    void engines() { TempInstallation::engineRows(); }
    // Fixture for the database tests: employee Laura on card 42, function 2 'Comida', and events
    // at 07:58 and 17:03 with EvType 1. A failed QVERIFY returns from open() only, not from the
    // calling test.
    void open(TempInstallation::Engine engine)
    {
        m_inst = std::make_unique<TempInstallation>(engine);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
        QVERIFY(m_inst->exec("INSERT INTO Emplea (ID, Emp, ID2, Name, Normal) VALUES (?, 1, '1', 'Laura', 1)",
                             {k42}));
        QVERIFY(m_inst->exec("INSERT INTO Func (FnNum, FnDesc) VALUES (2, 'Comida')"));
        QVERIFY(m_inst->exec(
            "INSERT INTO Event (ID, EvDate, EvTime, EvType) VALUES (?, '2024-03-04', '07:58:00', 1)", {k42}));
        QVERIFY(m_inst->exec(
            "INSERT INTO Event (ID, EvDate, EvTime, EvType) VALUES (?, '2024-03-04', '17:03:00', 1)", {k42}));
    }
    // Loads function-number names through functionNames. On failure it only warns and returns the
    // map as it stands, so the calling test carries on.
    QMap<int, QString> functions()
    {
        QMap<int, QString> names;
        QString error;
        if (!ClockEvents::functionNames(names, error))
            qWarning() << error;
        return names;
    }

private slots:
    // QTest runs cleanup after every test function, so each open() starts from a new installation.
    void cleanup() { m_inst.reset(); }

    // Times are seconds since midnight on a 12-hour clock: 0 gives 12:00 am, 7*3600+58*60 = 28680
    // gives 07:58 am and 43200 gives 12:00 pm. Function 1 and no function show nothing, and known
    // codes are padded to two digits. Origins outside 1 to 3 show Desconocido.
    void displayTexts()
    {
        QCOMPARE(ClockEvents::timeText(0), QString("12:00 am"));
        QCOMPARE(ClockEvents::timeText(7 * 3600 + 58 * 60), QString("07:58 am"));
        QCOMPARE(ClockEvents::timeText(12 * 3600), QString("12:00 pm"));
        QCOMPARE(ClockEvents::timeText(13 * 3600 + 5 * 60), QString("01:05 pm"));
        QCOMPARE(ClockEvents::dateText(QDate(2024, 3, 4)), QString("4/mar/2024"));
        QCOMPARE(ClockEvents::weekdayName(QDate(2024, 3, 6)), QString("miércoles"));
        const QMap<int, QString> names{{5, QStringLiteral("Comida")}};
        QCOMPARE(ClockEvents::functionText(5, names), QString("05 Comida"));
        QCOMPARE(ClockEvents::functionText(45, names), QString("45 (Desconocida)"));
        QCOMPARE(ClockEvents::functionText(1, names), QString());
        QCOMPARE(ClockEvents::functionText(std::nullopt, names), QString());
        QCOMPARE(ClockEvents::originText(1), QString("Archivo"));
        QCOMPARE(ClockEvents::originText(2), QString("Manual"));
        QCOMPARE(ClockEvents::originText(3), QString("Directo"));
        QCOMPARE(ClockEvents::originText(0), QString("Desconocido"));
    }

    // The rows show the order of checks: an empty "from" is reported even when "to" is empty too.
    // "from" errors name the rango superior and "to" errors the rango inferior. Surrounding spaces
    // are ignored (" " is empty, " 3" passes). Leading zeros are accepted ("003" equals 3, "00" is
    // zero).
    void cardFilterChecks_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("label");
        QTest::newRow("from empty") << ""
                                    << ""
                                    << "Error: Suministre un número para el rango superior."
                                    << "";
        QTest::newRow("to empty") << "3"
                                  << " "
                                  << "Error: Suministre un número para el rango inferior."
                                  << "";
        QTest::newRow("from letters") << "a"
                                      << "3"
                                      << "Error: Suministre un valor numérico para el rango superior."
                                      << "";
        QTest::newRow("from zero") << "0"
                                   << "3"
                                   << "Error: Suministre un valor válido para el rango superior."
                                   << "";
        QTest::newRow("to letters") << "3"
                                    << "x"
                                    << "Error: Suministre un valor numérico para el rango inferior."
                                    << "";
        QTest::newRow("to zero") << "3"
                                 << "00"
                                 << "Error: Suministre un valor válido para el rango inferior."
                                 << "";
        QTest::newRow("5 to 3") << "5"
                                << "3"
                                << "Error: El valor de inicio es superior al valor final."
                                << "";
        QTest::newRow("3 to 3") << "3"
                                << "003"
                                << ""
                                << "Empleado con número de tarjeta 3:";
        QTest::newRow("3 to 10") << " 3"
                                 << "10 "
                                 << ""
                                 << "Empleados con números de tarjeta entre 3 y 10:";
    }
    // checkCardFilter returns true exactly when no message is expected, and it shows at most one
    // message. On success the label is singular for a one-card range, and fromKey is padded to 15
    // digits: "3" gives "000000000000003".
    void cardFilterChecks()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        QFETCH(QString, label);
        ScriptedPrompter p;
        catalogs::CardFilter f;
        ClockEvents::Field focus;
        QCOMPARE(ClockEvents(p).checkCardFilter(from, to, f, focus), message.isEmpty());
        QCOMPARE(p.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (message.isEmpty()) {
            QCOMPARE(f.label(), label);
            QCOMPARE(f.fromKey(), QString("000000000000003"));
        }
    }

    // A reversed date pair is refused with focus on From and leaves the filter inactive with the
    // catch-all label. A single day gets the long spelled-out date. A span uses the short dateText
    // form.
    void dateFilterChecks()
    {
        ScriptedPrompter p;
        ClockEvents svc(p);
        catalogs::DateFilter f;
        ClockEvents::Field focus;
        QVERIFY(!svc.checkDateFilter(QDate(2024, 3, 6), QDate(2024, 3, 4), f, focus));
        QCOMPARE(
            p.texts(),
            QStringList{"Error: La fecha de finalización del período es superior a la fecha de inicio."});
        QCOMPARE(focus, ClockEvents::Field::From);
        QVERIFY(!f.active);
        QCOMPARE(f.label(), QString("Todos los Eventos:"));
        QVERIFY(svc.checkDateFilter(QDate(2024, 3, 4), QDate(2024, 3, 4), f, focus));
        QCOMPARE(f.label(), QString("Eventos del 4 de marzo de 2024:"));
        QVERIFY(svc.checkDateFilter(QDate(2024, 3, 4), QDate(2024, 3, 6), f, focus));
        QCOMPARE(f.label(), QString("Eventos entre el 4/mar/2024 y el 6/mar/2024:"));
    }

    // Each row must be refused with exactly one message. "x1 algo" fails because its first two
    // characters are not digits. Card 43 is well formed but has no employee. The last row collides
    // with the fixture's 07:58 event on 2024-03-04.
    void manualEventChecks_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("message");
        QTest::newRow("card empty") << ""
                                    << "8:00"
                                    << ""
                                    << "Error: Suministre un número para el número de tarjeta.";
        QTest::newRow("card letters") << "4x"
                                      << "8:00"
                                      << ""
                                      << "Error: Suministre un valor numérico para el número de tarjeta.";
        QTest::newRow("card zero") << "0"
                                   << "8:00"
                                   << ""
                                   << "Error: Suministre un valor válido para el número de tarjeta.";
        QTest::newRow("time") << "42"
                              << "25:00"
                              << ""
                              << "Error: Suministre un valor válido de tiempo (hh:mm am-pm) para la hora.";
        QTest::newRow("function")
            << "42"
            << "8:00"
            << "x1 algo"
            << "Error: Suministre un valor válido de función.\r\n(Los primeros dos dígitos "
               "deben corresponder a la función a añadir)";
        QTest::newRow("no such card") << "43"
                                      << "8:00"
                                      << "02 Comida"
                                      << "Error: No existe en la base de datos ninguna tarjeta con el número "
                                         "suministrado";
        QTest::newRow("same card, date and time")
            << "42"
            << "7:58 am"
            << ""
            << "Error: Ya existe un registro con los mismos datos dado de alta "
               "en la base de datos.";
    }
    // save takes the card, date, time and function texts, the names map, nullptr as the original
    // event (so this is an add), and the output event. The Event table still holds only the two
    // fixture rows afterwards, so no refusal writes anything.
    void manualEventChecks()
    {
        QFETCH(QString, card);
        QFETCH(QString, time);
        QFETCH(QString, function);
        QFETCH(QString, message);
        open(TempInstallation::Engine::SQLite);
        ScriptedPrompter p;
        ClockEvent saved;
        QCOMPARE(ClockEvents(p)
                     .save({card, QDate(2024, 3, 4), time, function}, functions(), nullptr, saved)
                     .status,
                 SaveStatus::Refused);
        QCOMPARE(p.texts(), QStringList{message});
        QCOMPARE(count("SELECT COUNT(*) FROM Event"), 2);
    }

    void manualEventsStoreFunctionCodes_data() { engines(); }
    // Covers NULL storage for codes 00 and 01, the unknown-code question and its answers, and
    // listing by date. "00042" names the same card as "42". Manual saves are stored with EvType 2.
    void manualEventsStoreFunctionCodes()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        ScriptedPrompter p;
        ClockEvents svc(p);
        ClockEvent saved;
        // 00 and 01 store no code.
        QVERIFY(svc.save({"42", QDate(2024, 3, 5), "8:00", "01 Entrada/Salida (Ninguna)"}, functions(),
                         nullptr, saved)
                    .isSaved());
        QVERIFY(svc.save({"00042", QDate(2024, 3, 5), "1:00 pm", "00 Entrada/Salida (Ninguna)"}, functions(),
                         nullptr, saved)
                    .isSaved());
        QCOMPARE(count("SELECT COUNT(*) FROM Event WHERE EvDate = '2024-03-05' AND EvFunction IS NULL AND "
                       "EvType = 2"),
                 2);
        // An unknown code asks; No stores nothing, Yes stores it.
        QCOMPARE(svc.save({"42", QDate(2024, 3, 5), "14:00", "45 lo que sea"}, functions(), nullptr, saved),
                 SaveOutcome<ClockEvents::Field>::refused(ClockEvents::Field::Function));
        QCOMPARE(
            p.texts().last(),
            QString(
                "Advertencia: El número de función 45 no está dado de alta en la lista de funciones.\r\n\r\n"
                "¿Desea asignar este número de función de cualquier forma?.\r\n\r\n(De hacerlo, será "
                "enlistado "
                "como desconocido)"));
        // Scripts a Yes for the next question, so the identical save now goes through and keeps
        // code 45.
        p.answers = {true};
        QVERIFY(svc.save({"42", QDate(2024, 3, 5), "14:00", "45 lo que sea"}, functions(), nullptr, saved)
                    .isSaved());
        QCOMPARE(saved.EvFunction, std::optional<int>(45));
        // A known code does not ask.
        p.clear();
        QVERIFY(
            svc.save({"42", QDate(2024, 3, 5), "15:00", "02 Comida"}, functions(), nullptr, saved).isSaved());
        QVERIFY(p.entries.isEmpty());

        QList<ClockEvent> list;
        // A one-day filter on 2024-03-05 returns only the four manual saves made above.
        QVERIFY(svc.list(k42, catalogs::DateFilter{true, QDate(2024, 3, 5), QDate(2024, 3, 5)}, list));
        QCOMPARE(list.size(), 4);
        QCOMPARE(list[0].EvTime, 15 * 3600); // newest first
        QCOMPARE(ClockEvents::functionText(list[1].EvFunction, functions()), QString("45 (Desconocida)"));
        // A default filter lists every event of the card: the four manual saves plus the two
        // fixture events.
        QVERIFY(svc.list(k42, {}, list));
        QCOMPARE(list.size(), 6);
    }

    void modifyOntoAnotherEventIsRolledBack_data() { engines(); }
    // list[0] is the 17:03 event because listing is newest first. Moving it to 07:58 would
    // duplicate the morning event. "07:58am" without a space is accepted as a time.
    void modifyOntoAnotherEventIsRolledBack()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        ScriptedPrompter p;
        ClockEvents svc(p);
        QList<ClockEvent> list;
        QVERIFY(svc.list(k42, {}, list));
        QCOMPARE(list.size(), 2);
        const ClockEvent evening = list[0];
        ClockEvent saved;
        const auto refused =
            svc.save({QString(), evening.EvDate, "07:58am", QString()}, functions(), &evening, saved);
        // Refused before anything is written, as adding the same event would be.
        QCOMPARE(p.texts(),
                 QStringList{"Error: Ya existe un registro con los mismos datos dado de alta en la base de "
                             "datos."});
        QCOMPARE(refused, SaveOutcome<ClockEvents::Field>::refused(ClockEvents::Field::Date));
        // The 17:03 row is still there with its automatic type, so nothing was changed.
        QCOMPARE(count("SELECT COUNT(*) FROM Event WHERE EvTime = '17:03:00' AND EvType = 1"), 1);
        // Moving it to a free time works and marks it manual.
        QVERIFY(svc.save({QString(), evening.EvDate, "05:10 pm", "02 Comida"}, functions(), &evening, saved)
                    .isSaved());
        // The same row was updated in place: time 17:10, EvType 2 and function 2, with the total
        // still 2.
        QCOMPARE(
            count("SELECT COUNT(*) FROM Event WHERE EvTime = '17:10:00' AND EvType = 2 AND EvFunction = 2"),
            1);
        QCOMPARE(count("SELECT COUNT(*) FROM Event"), 2);
        // Deleted meanwhile: a failure, nothing inserted.
        QVERIFY(m_inst->exec("DELETE FROM Event"));
        p.clear();
        // saved now holds the updated event and is passed as both the original and the output.
        // Because the row was deleted, the save fails instead of inserting a new one.
        QCOMPARE(
            svc.save({QString(), evening.EvDate, "06:00 pm", QString()}, functions(), &saved, saved).status,
            SaveStatus::Failed);
        QCOMPARE(p.texts(), QStringList{"Error: El evento a modificar ya no existe en la base de datos."});
        QCOMPARE(count("SELECT COUNT(*) FROM Event"), 0);
    }

    void deleteRemovesExactlyOneEvent_data() { engines(); }
    // The scripted Yes confirms the deletion. list[1] is the older 07:58 event. The confirmation
    // names the employee, weekday, long date and time. Only the 17:03 row may remain.
    void deleteRemovesExactlyOneEvent()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        ScriptedPrompter p;
        p.answers = {true};
        ClockEvents svc(p);
        QList<ClockEvent> list;
        QVERIFY(svc.list(k42, {}, list));
        QCOMPARE(svc.remove(list[1], QStringLiteral("Laura")), catalogs::RemoveOutcome::Removed);
        QCOMPARE(
            p.texts(),
            QStringList{"Está usted seguro en eliminar el evento del empleado Laura del lunes 4 de marzo "
                        "de 2024 de las 07:58 am?"});
        QCOMPARE(count("SELECT COUNT(*) FROM Event"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Event WHERE EvTime = '17:03:00'"), 1);
    }
};

// Generates a main() without a GUI application. The moc include is needed because the Q_OBJECT
// class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestEvents)
#include "tst_events.moc"
