/*
 * Tests the permit catalogue of division 1 once per engine: the order of checks when adding,
 * editing one specific stored row, removal with confirmation, listing with filters, and the label
 * and type texts. open() seeds two divisions, a department, a schedule, three employees with cards
 * 1, 123 and 500, and two permits for card 1. It also sets IDDigits to 5 with IDFormat on, which
 * shows as five-digit cards such as 00001 in messages and labels. Permits takes the prompter, the
 * division and the session settings. Each test checks the return status, the recorded prompts and
 * row counts read by direct SQL.
 */
#include "catalogs/permits.h"
#include "core/sessionstate.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QSqlQuery>
#include <QTest>

using namespace marcora;
using catalogs::Permit;
using catalogs::PermitForm;
using catalogs::Permits;
using catalogs::RemoveOutcome;
using catalogs::SaveStatus;
using test::ScriptedPrompter;
using test::TempInstallation;

// Registers the field enum so it can be a data column.
Q_DECLARE_METATYPE(Permits::Field)

namespace {
// Card 1 as stored: fifteen characters, zero-padded, matching what the save test derives with
// rightJustified(15, '0').
const QString kOne = "000000000000001";

// Binds the values in order and returns the first column of the first row, or -1 when the query
// fails or is empty.
int count(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(storage::Database::connection());
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

QDate mar(int day)
{
    return QDate(2025, 3, day);
}
} // namespace

class TestPermits : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

    void open(TempInstallation::Engine engine)
    {
        m_inst = std::make_unique<TempInstallation>(engine);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
        // These settings produce the five-digit card numbers expected in texts, for example 00001
        // and 00042.
        core::session().settings.IDDigits = 5;
        core::session().settings.IDFormat = true;
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Norte')"));
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Sur')"));
        QVERIFY(m_inst->exec("INSERT INTO Dep (Emp, Name) VALUES (1, 'Ventas')"));
        QVERIFY(m_inst->exec("INSERT INTO Horario (Emp, Name, Type) VALUES (1, 'Diurno', 1)"));
        // Card 1 belongs to Ventas with Diurno as its normal schedule and both privileges set. The
        // employee listing reports these as department, schedule and Entrar/Reponer.
        QVERIFY(
            m_inst->exec("INSERT INTO Emplea (ID, Emp, ID2, Name, Pat, DepID, Normal, PrivEnt, PrivRepon) "
                         "VALUES ('000000000000001', 1, '7', 'Uno', 'Pérez', 1, 1, ?, ?)",
                         {true, true}));
        QVERIFY(m_inst->exec("INSERT INTO Emplea (ID, Emp, Name) VALUES ('000000000000123', 1, 'Ciento')"));
        // Card 500 belongs to division 2.
        QVERIFY(
            m_inst->exec("INSERT INTO Emplea (ID, Emp, Name) VALUES ('000000000000500', 2, 'Quinientos')"));
        // Card 1: a vacation from the 10th to the 12th of March and a late entry on 3 February.
        QVERIFY(m_inst->exec(
            "INSERT INTO Permiso (ID, Type, PrFrom, PrTo, Name) VALUES (?, 7, ?, ?, 'Vacaciones')",
            {kOne, storage::Dialect::date(mar(10)), storage::Dialect::date(mar(12))}));
        QVERIFY(m_inst->exec(
            "INSERT INTO Permiso (ID, Type, PrFrom, PrTo) VALUES (?, 1, ?, ?)",
            {kOne, storage::Dialect::date(QDate(2025, 2, 3)), storage::Dialect::date(QDate(2025, 2, 3))}));
    }
    void engines() { TempInstallation::engineRows(); }

private slots:
    void cleanup() { m_inst.reset(); }

    // Rows are arranged to show which check wins when several fail: an empty card, then the number
    // format, then zero, then date order, then whether the card exists, then overlap. Each refused
    // row names its warning and the field to focus.
    void addingChecksInOrder_data()
    {
        QTest::addColumn<TempInstallation::Engine>("engine");
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("type");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Permits::Field>("focus");
        const QString empty = "Error: Suministre un número para el número de tarjeta.";
        const QString notNumber = "Error: Suministre un valor numérico para el número de tarjeta.";
        const QString zero = "Error: Suministre un valor válido para el número de tarjeta.";
        const QString order = "Error: La fecha de finalización del período es superior a la fecha de inicio.";
        const QString unknown =
            "Error: No existe en la base de datos ninguna tarjeta con el número suministrado";
        const QString overlap =
            "Error: Ya existe en la base de datos un permiso para este empleado con fechas que "
            "se cruzan con las del permiso que se desea agregar.";
        using F = Permits::Field;
        for (auto e : TempInstallation::engines()) {
            const QByteArray n = TempInstallation::engineName(e).toLatin1() + ": ";
            auto row = [&](const char* name) -> QTestData& { return QTest::newRow(n + name) << e; };
            row("empty card") << "" << 3 << mar(1) << mar(1) << empty << F::Card;
            // Blank text counts as an empty card, and that check comes before the reversed dates.
            row("blank card, dates reversed") << "  " << 7 << mar(20) << mar(10) << empty << F::Card;
            row("letters") << "12a" << 3 << mar(1) << mar(1) << notNumber << F::Card;
            row("fraction") << "1.5" << 3 << mar(1) << mar(1) << notNumber << F::Card;
            // "000" is numeric but zero, so it fails its own check rather than the format check.
            row("zero") << "000" << 3 << mar(1) << mar(1) << zero << F::Card;
            row("vacation 20th to 10th") << "1" << 7 << mar(20) << mar(10) << order << F::From;
            row("dates reversed before unknown card") << "99" << 4 << mar(20) << mar(10) << order << F::From;
            row("unknown card") << "99" << 4 << mar(1) << mar(2) << unknown << F::Card;
            // 5 to 20 March covers the seeded 10 to 12 March vacation.
            row("range around an existing one") << "1" << 3 << mar(5) << mar(20) << overlap << F::Card;
            // Ending on 10 March, the vacation's first day, still overlaps, because range ends are
            // inclusive.
            row("ends on an existing start") << "1" << 4 << mar(1) << mar(10) << overlap << F::Card;
            row("one day inside") << "1" << 1 << mar(12) << mar(12) << overlap << F::Card;
            // Type 6 is stored as one day, so the end before the start is ignored, and 13 March
            // touches no other permit.
            row("one day after, reversed end ignored") << "1" << 6 << mar(13) << mar(1) << "" << F::None;
            // Spaces around the card are trimmed before it is checked.
            row("range after") << " 1 " << 5 << mar(13) << mar(20) << "" << F::None;
            // Card 123 is padded to fifteen digits. Its 10 to 12 March range does not clash with
            // card 1's vacation, because overlaps are checked per employee.
            row("three digits padded") << "123" << 7 << mar(10) << mar(12) << "" << F::None;
            // Card 500 is in division 2, yet it is accepted by a catalogue opened for division 1.
            row("employee of another division") << "500" << 2 << mar(10) << mar(10) << "" << F::None;
        }
    }
    // Saves a new permit, with nullptr as the original, named Motivo with an empty Autoriza and
    // reference F-1. It then checks either the refusal or the stored row.
    void addingChecksInOrder()
    {
        QFETCH(TempInstallation::Engine, engine);
        QFETCH(QString, card);
        QFETCH(int, type);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, message);
        QFETCH(Permits::Field, focus);
        open(engine);
        ScriptedPrompter p;
        Permits permits(p, 1, core::session().settings);
        PermitForm f{card, type, from, to, "Motivo", "", "F-1"};
        Permit saved;
        const auto result = permits.save(f, nullptr, &saved);
        QCOMPARE(result.focus, focus);
        QCOMPARE(p.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) {
            QCOMPARE(result.status, SaveStatus::Refused);
            QCOMPARE(p.entries.first().kind, QString("warning"));
            // A refusal writes nothing, so the two seeded permits remain.
            QCOMPARE(count("SELECT COUNT(*) FROM Permiso"), 2);
            return;
        }
        QCOMPARE(result.status, SaveStatus::Saved);
        // The expected key trims the card and pads it to 15 with zeros, so " 1 " becomes
        // 000000000000001.
        const QString key = card.trimmed().rightJustified(15, '0');
        QCOMPARE(saved.ID, key);
        QCOMPARE(count("SELECT COUNT(*) FROM Permiso"), 3);
        QSqlQuery q(storage::Database::connection());
        q.prepare("SELECT Type, PrFrom, PrTo, Name, Autoriza, Ref FROM Permiso WHERE ID = ? AND Type = ?");
        q.addBindValue(key);
        q.addBindValue(type);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(storage::Dialect::toDate(q.value(1)), from);
        // One-day types store the start as the end, whatever end the form gave.
        QCOMPARE(storage::Dialect::toDate(q.value(2)), Permits::isOneDay(type) ? from : to);
        QCOMPARE(q.value(3).toString(), QString("Motivo"));
        QVERIFY(q.value(4).isNull()); // empty texts are stored as null
        QCOMPARE(q.value(5).toString(), QString("F-1"));
    }

    // Modifying checks overlaps against every other permit and changes exactly the row it
    // opened with.
    void modifyChangesOnlyTheOpenedRow_data() { engines(); }
    void modifyChangesOnlyTheOpenedRow()
    {
        QFETCH(TempInstallation::Engine, engine);
        // Seeds a third card-1 permit, type 4 on 10 to 11 March, which starts on the vacation's
        // first day.
        open(engine);
        // Same card and first day as the vacation, another type and end.
        QVERIFY(m_inst->exec("INSERT INTO Permiso (ID, Type, PrFrom, PrTo) VALUES (?, 4, ?, ?)",
                             {kOne, storage::Dialect::date(mar(10)), storage::Dialect::date(mar(11))}));
        ScriptedPrompter p;
        Permits permits(p, 1, core::session().settings);
        const Permit original{kOne, 7, mar(10), mar(12), "Vacaciones", {}, {}};
        // Onto the late entry of 3 February: refused.
        PermitForm f{"00001", 7, QDate(2025, 2, 1), QDate(2025, 2, 5), "", "Jefe", ""};
        // Moving the vacation to 1 to 5 February would cover the 3 February late entry.
        QCOMPARE(permits.save(f, &original).status, SaveStatus::Refused);
        QCOMPARE(p.texts(),
                 QStringList{"Error: Ya existe en la base de datos un permiso para este empleado con "
                             "fechas que se cruzan con las del permiso que se desea modificar."});
        p.clear();
        // Only the texts change: the overlap the rows already had is no reason to refuse.
        PermitForm texts{"00001", 7, mar(10), mar(12), "Vacaciones 2025", "", ""};
        Permit renamed;
        // The stored row now has the new name, so renamed, not original, identifies it for the
        // next save.
        QCOMPARE(permits.save(texts, &original, &renamed).status, SaveStatus::Saved);
        QVERIFY(p.entries.isEmpty());
        f.from = QDate(2025, 2, 10);
        f.to = QDate(2025, 2, 14);
        // Moves the renamed vacation to 10 to 14 February, which is clear of every other permit.
        QCOMPARE(permits.save(f, &renamed).status, SaveStatus::Saved);
        QVERIFY(p.entries.isEmpty());
        // Card 1 still has three rows, because the edit replaced the opened row instead of adding
        // one.
        QCOMPARE(count("SELECT COUNT(*) FROM Permiso WHERE ID = ?", {kOne}), 3);
        QCOMPARE(
            count("SELECT COUNT(*) FROM Permiso WHERE Type = 7 AND PrFrom = ? AND PrTo = ? AND Name IS NULL",
                  {storage::Dialect::date(QDate(2025, 2, 10)), storage::Dialect::date(QDate(2025, 2, 14))}),
            1);
        // The type 4 permit sharing the vacation's old first day is untouched, so only the opened
        // row was updated.
        QCOMPARE(count("SELECT COUNT(*) FROM Permiso WHERE Type = 4 AND PrFrom = ? AND PrTo = ?",
                       {storage::Dialect::date(mar(10)), storage::Dialect::date(mar(11))}),
                 1);
        // The row was removed elsewhere meanwhile: refused, nothing written.
        f.from = QDate(2025, 3, 1);
        f.to = QDate(2025, 3, 2);
        // renamed still describes the row as it was before the move to February, so no stored row
        // matches it and nothing is written.
        QCOMPARE(permits.save(f, &renamed).status, SaveStatus::Failed);
        QCOMPARE(p.texts(),
                 QStringList{"Error: El permiso que se desea modificar ya no existe en la base de datos."});
        QCOMPARE(count("SELECT COUNT(*) FROM Permiso"), 3);
    }

    // Two one-day permits of the same type: moving one onto the other's day is refused, so the
    // two never share a key (renaming or deleting one would reach both).
    void modifyOntoAnotherPermit_data() { engines(); }
    // Seeds two one-day type 1 permits, A on 13 April and B on 14 April 2024. Moving B onto 13
    // April is refused with one warning, and each date still has exactly one row.
    void modifyOntoAnotherPermit()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        const QDate a(2024, 4, 13), b(2024, 4, 14);
        QVERIFY(m_inst->exec("INSERT INTO Permiso (ID, Type, PrFrom, PrTo, Name) VALUES (?, 1, ?, ?, 'A')",
                             {kOne, storage::Dialect::date(a), storage::Dialect::date(a)}));
        QVERIFY(m_inst->exec("INSERT INTO Permiso (ID, Type, PrFrom, PrTo, Name) VALUES (?, 1, ?, ?, 'B')",
                             {kOne, storage::Dialect::date(b), storage::Dialect::date(b)}));
        ScriptedPrompter p;
        Permits permits(p, 1, core::session().settings);
        const Permit original{kOne, 1, b, b, "B", {}, {}};
        PermitForm f{"00001", 1, a, a, "B", "", ""};
        QCOMPARE(permits.save(f, &original).status, SaveStatus::Refused);
        QCOMPARE(p.entries.size(), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Permiso WHERE ID = ? AND PrFrom = ?",
                       {kOne, storage::Dialect::date(a)}),
                 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Permiso WHERE ID = ? AND PrFrom = ?",
                       {kOne, storage::Dialect::date(b)}),
                 1);
    }

    void deleteRemovesExactlyTheSelectedRow_data() { engines(); }
    // The first remove has no answers queued, so it is declined. Two yeses then remove the
    // vacation and the 3 February late entry, which leaves only the type 4 row.
    void deleteRemovesExactlyTheSelectedRow()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        QVERIFY(m_inst->exec("INSERT INTO Permiso (ID, Type, PrFrom, PrTo) VALUES (?, 4, ?, ?)",
                             {kOne, storage::Dialect::date(mar(10)), storage::Dialect::date(mar(11))}));
        ScriptedPrompter p;
        Permits permits(p, 1, core::session().settings);
        const Permit vacation{kOne, 7, mar(10), mar(12), {}, {}, {}};
        QCOMPARE(permits.remove(vacation), RemoveOutcome::Declined);
        QCOMPARE(count("SELECT COUNT(*) FROM Permiso"), 3);
        p.answers = {true, true};
        QCOMPARE(permits.remove(vacation), RemoveOutcome::Removed);
        QCOMPARE(permits.remove({kOne, 1, QDate(2025, 2, 3), QDate(2025, 2, 3), {}, {}, {}}),
                 RemoveOutcome::Removed);
        // The confirmation shows the card with five digits and spells out weekday and date. A
        // one-day permit names a single date.
        QCOMPARE(p.texts(),
                 QStringList(
                     {"Está usted seguro en eliminar el permiso del empleado 00001 del lunes 10 de marzo de "
                      "2025 al miércoles 12 de marzo de 2025?",
                      "Está usted seguro en eliminar el permiso del empleado 00001 del lunes 10 de marzo de "
                      "2025 al miércoles 12 de marzo de 2025?",
                      "Está usted seguro en eliminar el permiso del empleado 00001 del lunes 3 de febrero de "
                      "2025?"}));
        QCOMPARE(count("SELECT COUNT(*) FROM Permiso"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Permiso WHERE Type = 4"), 1);
        // A row stored without a type lists as "Desconocido" and can still be removed.
        QVERIFY(m_inst->exec("INSERT INTO Permiso (ID, PrFrom, PrTo) VALUES (?, ?, ?)",
                             {kOne, storage::Dialect::date(mar(20)), storage::Dialect::date(mar(20))}));
        QList<Permit> rows;
        // The untyped row starts on 20 March, so it comes first in the newest-first order.
        QVERIFY(permits.list(kOne, std::nullopt, rows));
        QCOMPARE(Permits::typeText(rows.first().Type), QString("Desconocido"));
        p.answers = {true};
        // Removal works from the listed row, whose type is unknown.
        QCOMPARE(permits.remove(rows.first()), RemoveOutcome::Removed);
        QCOMPARE(count("SELECT COUNT(*) FROM Permiso"), 1);
    }

    void listsAndFilters_data() { engines(); }
    void listsAndFilters()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        ScriptedPrompter p;
        Permits permits(p, 1, core::session().settings);
        QList<catalogs::PermitEmployee> employees;
        // Without a range only division 1's employees are listed, cards 1 and 123.
        QVERIFY(permits.employees(std::nullopt, employees));
        QCOMPARE(employees.size(), 2);
        QCOMPARE(employees[0].ID, kOne);
        QCOMPARE(employees[0].Department, QString("Ventas"));
        QCOMPARE(employees[0].Normal, QString("Diurno"));
        QCOMPARE(employees[0].Privileges, QString("Entrar/Reponer"));
        // The range 2 to 500 leaves only card 123, because card 500 is in the other division.
        QVERIFY(permits.employees(catalogs::CardRange{2, 500}, employees));
        QCOMPARE(employees.size(), 1);
        QCOMPARE(employees[0].Name, QString("Ciento"));

        QList<Permit> rows;
        // Both card-1 permits are listed, the 10 March vacation before the 3 February entry.
        QVERIFY(permits.list(kOne, std::nullopt, rows));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].Type, 7); // newest first
        QCOMPARE(Permits::typeText(rows[0].Type), QString("Vacaciones"));
        // A range filter lists the permits overlapping it, ends included.
        QVERIFY(permits.list(kOne, catalogs::DateRange{mar(12), mar(12)}, rows));
        QCOMPARE(rows.size(), 1);
        // 3 February to 10 March touches the late entry and the vacation's first day.
        QVERIFY(permits.list(kOne, catalogs::DateRange{QDate(2025, 2, 3), mar(10)}, rows));
        QCOMPARE(rows.size(), 2);
        // Nothing for card 1 starts or runs after 12 March.
        QVERIFY(permits.list(kOne, catalogs::DateRange{mar(13), mar(31)}, rows));
        QCOMPARE(rows.size(), 0);
        QVERIFY(p.entries.isEmpty());

        QCOMPARE(Permits::employeesLabel(std::nullopt, core::session().settings),
                 QString("Todos los empleados:"));
        // A single card gives the singular label, with the card padded to 00042.
        QCOMPARE(Permits::employeesLabel(catalogs::CardRange{42, 42}, core::session().settings),
                 QString("Empleado con número de tarjeta '00042:"));
        QCOMPARE(Permits::employeesLabel(catalogs::CardRange{1, 42}, core::session().settings),
                 QString("Empleados con números de tarjeta entre 00001 y 00042:"));
        QCOMPARE(Permits::permitsLabel(std::nullopt), QString("Todos los Permisos:"));
        // Equal ends give the single-day wording, while different ends give the short month form.
        QCOMPARE(Permits::permitsLabel(catalogs::DateRange{mar(5), mar(5)}),
                 QString("Permisos activos el día 5 de marzo de 2025:"));
        QCOMPARE(Permits::permitsLabel(catalogs::DateRange{mar(5), QDate(2025, 12, 1)}),
                 QString("Permisos activos entre el 5/mar/2025 y el 1/dic/2025:"));
        // Both 0 and 8 read as Desconocido, like the row stored without a type.
        QCOMPARE(Permits::typeText(0), QString("Desconocido"));
        QCOMPARE(Permits::typeText(8), QString("Desconocido"));
    }
};

QTEST_GUILESS_MAIN(TestPermits)
#include "tst_permits.moc"
