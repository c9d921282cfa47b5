/*
 * Checks the holiday catalogue of one division, once for each database engine the temporary
 * installation supports. Each test first calls open(), which builds a fresh installation and seeds
 * four Inhabil rows. The test then drives Holidays through a ScriptedPrompter, which records every
 * message shown and supplies scripted yes/no answers. Results are checked through the catalogue's
 * return values and by counting rows with direct SQL on the shared storage connection, so open()
 * must run before any check. cleanup() drops the installation after every test so no rows carry
 * over.
 */
#include "analysis/catalogreader.h"
#include "catalogs/holidays.h"
#include "storage/database.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QSqlQuery>
#include <QTest>

using namespace marcora;
using catalogs::Holiday;
using catalogs::Holidays;
using catalogs::RemoveOutcome;
using Saving = catalogs::SaveOutcome<catalogs::Holidays::Field>;
using test::ScriptedPrompter;
using test::TempInstallation;

// Registers the save outcome type so QFETCH and QCOMPARE can carry it as a data column.
Q_DECLARE_METATYPE(Saving)

namespace {
// Binds the values positionally in list order and returns the first column of the first row. A
// failed exec or an empty result gives -1, so a broken query never matches a real count.
int count(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(storage::Database::connection());
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}
} // namespace

class TestHolidays : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

    // Replaces any previous installation so every test starts from the same four rows. A QVERIFY
    // failure here returns only from this helper, and error() explains why the installation could
    // not be built.
    void open(TempInstallation::Engine engine)
    {
        m_inst = std::make_unique<TempInstallation>(engine);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
        // Division 1 has Christmas (mandatory) and two days named "Puente"; division 2 its own Christmas.
        QVERIFY(m_inst->exec(
            "INSERT INTO Inhabil (Emp, InhDay, InhMonth, Name, Obliga) VALUES (1, 25, 12, 'Navidad', ?)",
            {true}));
        // The two Puente rows of division 1 share a name but not a date. The removal tests rely on
        // this to tell removal by name from removal by day.
        QVERIFY(m_inst->exec(
            "INSERT INTO Inhabil (Emp, InhDay, InhMonth, Name, Obliga) VALUES (1, 2, 11, 'Puente', ?)",
            {false}));
        QVERIFY(m_inst->exec(
            "INSERT INTO Inhabil (Emp, InhDay, InhMonth, Name, Obliga) VALUES (1, 3, 2, 'Puente', ?)",
            {false}));
        // Division 2's Christmas has the same date as division 1's, so date clashes and removals
        // must stay scoped by Emp.
        QVERIFY(m_inst->exec(
            "INSERT INTO Inhabil (Emp, InhDay, InhMonth, Name, Obliga) VALUES (2, 25, 12, 'Navidad', ?)",
            {false}));
    }
    // Fills the data table with one row per engine, for tests whose only column is the engine.
    void engines() { TempInstallation::engineRows(); }

private slots:
    // Runs after every test function and data row, closing the installation before the next
    // open().
    void cleanup() { m_inst.reset(); }

    // Each row gives the expected outcome, the single warning text (empty when nothing may be
    // shown) and the division 1 row count afterwards. The seed has 3 rows, so a successful add
    // gives 4, while a refusal or a modification stays at 3.
    void saveChecksAndEffects_data()
    {
        QTest::addColumn<TempInstallation::Engine>("engine");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("month");
        QTest::addColumn<Saving>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rowsAfter"); // rows of division 1
        const QString noName = "Error: Suministre un nombre corto para el día festivo.";
        const QString taken = "Error: Ya existe un día inhábil dado de alta con la fecha seleccionada";
        for (auto e : TempInstallation::engines()) {
            const QByteArray n = TempInstallation::engineName(e).toLatin1() + ": ";
            QTest::newRow(n + "empty name")
                << e << true << "" << 1 << 1 << Saving::refused(Holidays::Field::Name) << noName << 3;
            // The name is checked before the date.
            QTest::newRow(n + "blank name on a taken date")
                << e << true << "   " << 25 << 12 << Saving::refused(Holidays::Field::Name) << noName << 3;
            // Otra on 25/12 collides with division 1's seeded Christmas, so the date field is
            // refused even though the name is valid.
            QTest::newRow(n + "date taken in the division")
                << e << true << "Otra" << 25 << 12 << Saving::refused(Holidays::Field::Date) << taken << 3;
            // The padded name must be stored trimmed, as the check after saving compares against
            // name.trimmed().
            QTest::newRow(n + "new date")
                << e << true << " Año Nuevo " << 1 << 1 << Saving::saved() << "" << 4;
            // 29 February is accepted as a day and month pair, with no year involved.
            QTest::newRow(n + "29 February")
                << e << true << "Bisiesto" << 29 << 2 << Saving::saved() << "" << 4;
            // With adding false the existing 25/12 row is updated in place, so no date conflict is
            // raised and the count stays at 3.
            QTest::newRow(n + "modify an existing date")
                << e << false << "Navidad" << 25 << 12 << Saving::saved() << "" << 3;
        }
    }
    // Builds a mandatory Holiday from the row and saves it for division 1. It then checks the
    // outcome, the prompts, both divisions' row counts and, for saves, the stored name.
    void saveChecksAndEffects()
    {
        QFETCH(TempInstallation::Engine, engine);
        QFETCH(bool, adding);
        QFETCH(QString, name);
        QFETCH(int, day);
        QFETCH(int, month);
        QFETCH(Saving, result);
        QFETCH(QString, message);
        QFETCH(int, rowsAfter);
        open(engine);
        ScriptedPrompter p;
        Holidays holidays(p, 1);
        Holiday h{day, month, name, true};
        QCOMPARE(holidays.save(h, adding), result);
        // An empty expected message means no prompt at all, not an empty prompt.
        QCOMPARE(p.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(p.entries.first().kind, QString("warning"));
        QCOMPARE(count("SELECT COUNT(*) FROM Inhabil WHERE Emp = 1"), rowsAfter);
        // Division 2's single row must survive every case, which proves a save touches only the
        // division given to Holidays.
        QCOMPARE(count("SELECT COUNT(*) FROM Inhabil WHERE Emp = 2"), 1);
        if (result.isSaved()) {
            QSqlQuery q(storage::Database::connection());
            q.prepare("SELECT Name, Obliga FROM Inhabil WHERE Emp = 1 AND InhDay = ? AND InhMonth = ?");
            q.addBindValue(day);
            q.addBindValue(month);
            QVERIFY(q.exec() && q.next());
            // Only the name is compared, so for " Año Nuevo " the surrounding blanks must be gone.
            QCOMPARE(q.value(0).toString(), name.trimmed());
        }
    }

    void listIsTheDivisionsInMonthAndDayOrder_data() { engines(); }
    // The seed inserts 25/12, 2/11 and 3/2, so month-then-day order returns 3/2, then 2/11, then
    // Christmas. Division 2's row must not appear, which leaves 3 rows.
    void listIsTheDivisionsInMonthAndDayOrder()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        ScriptedPrompter p;
        QList<Holiday> rows;
        QVERIFY(Holidays(p, 1).list(rows));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].InhMonth, 2);
        QCOMPARE(rows[1].InhMonth, 11);
        QCOMPARE(rows[2].Name, QString("Navidad"));
        QVERIFY(rows[2].Obliga);
        QVERIFY(!rows[1].Obliga);
        // A successful read shows no prompt.
        QVERIFY(p.entries.isEmpty());
    }

    // Removing a day removes every day of the division with its name, and no other division's days.
    void deleteRemovesTheDaysOfThatName_data() { engines(); }
    void deleteRemovesTheDaysOfThatName()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        ScriptedPrompter p;
        Holidays holidays(p, 1);
        const Holiday puente{2, 11, "Puente", false};
        // With no answers queued the confirmation is declined, so nothing is deleted and all four
        // rows remain.
        QCOMPARE(holidays.remove(puente), RemoveOutcome::Declined);
        QCOMPARE(count("SELECT COUNT(*) FROM Inhabil"), 4);
        p.answers = {true};
        QCOMPARE(holidays.remove(puente), RemoveOutcome::Removed);
        // The confirmation lists every day with that name as day/month in month order, 03/02
        // before 02/11. The declined attempt showed the same text.
        const QString twoDays =
            "Está usted seguro en eliminar el día inhábil: Puente?\r\n\r\nSe eliminarán los 2 "
            "días inhábiles con este nombre: 03/02, 02/11.";
        QCOMPARE(p.texts(), QStringList({twoDays, twoDays}));
        QCOMPARE(count("SELECT COUNT(*) FROM Inhabil WHERE Emp = 1 AND Name = 'Puente'"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM Inhabil WHERE InhDay = 3 AND InhMonth = 2"), 0);
        p.answers = {true};
        // Division 1 has only one Navidad, so the text carries no list of days, and division 2's
        // Navidad is left in place.
        QCOMPARE(holidays.remove({25, 12, "Navidad", true}), RemoveOutcome::Removed);
        QCOMPARE(count("SELECT COUNT(*) FROM Inhabil WHERE Emp = 2"), 1);
        QCOMPARE(p.texts().last(), QString("Está usted seguro en eliminar el día inhábil: Navidad?"));
    }

    // Removing by date takes that one day, not the others of its name.
    void deleteOneDay_data() { engines(); }
    // Scope::Day deletes only the 2/11 row. The other Puente on 3/2 remains, the total drops from
    // 4 to 3, and the confirmation lists no days.
    void deleteOneDay()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        ScriptedPrompter p;
        p.answers = {true};
        Holidays holidays(p, 1);
        QCOMPARE(holidays.remove({2, 11, "Puente", false}, Holidays::Scope::Day), RemoveOutcome::Removed);
        QCOMPARE(p.texts(), QStringList{"Está usted seguro en eliminar el día inhábil: Puente?"});
        QCOMPARE(count("SELECT COUNT(*) FROM Inhabil WHERE Emp = 1 AND Name = 'Puente'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Inhabil WHERE Emp = 1 AND InhDay = 3 AND InhMonth = 2"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Inhabil"), 3);
    }

    // What the catalogue stores is what the analysis reads: mandatory or not, per division.
    void analysisReadsWhatWasSaved_data() { engines(); }
    // Adds 1 May as mandatory and updates Christmas to not mandatory, then loads each division's
    // calendar through CatalogReader. find returns the stored flag for a matching day and month
    // whatever the year (2031 and 2024 here), and nullopt where the division has no holiday, as
    // division 2 has for 1 May.
    void analysisReadsWhatWasSaved()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        ScriptedPrompter p;
        Holidays holidays(p, 1);
        Holiday h{1, 5, "Trabajo", true};
        QVERIFY(holidays.save(h, true).isSaved());
        Holiday navidad{25, 12, "Navidad", false};
        QVERIFY(holidays.save(navidad, false).isSaved());
        QSqlDatabase db = storage::Database::connection();
        analysis::HolidayCalendar one, two;
        QString error;
        QVERIFY(analysis::CatalogReader::loadHolidays(db, 1, one, error));
        QVERIFY(analysis::CatalogReader::loadHolidays(db, 2, two, error));
        QCOMPARE(one.find(QDate(2031, 5, 1)), std::optional<bool>(true));
        QCOMPARE(one.find(QDate(2024, 12, 25)), std::optional<bool>(false));
        QCOMPARE(two.find(QDate(2024, 5, 1)), std::nullopt);
    }

    // A failing table: reading offers Retry/Cancel and Cancel leaves the list empty; saving warns.
    void databaseFailuresAreShownAndChangeNothing_data() { engines(); }
    void databaseFailuresAreShownAndChangeNothing()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        // Renaming the table makes every query on Inhabil fail, while the data stays under the new
        // name for the final count.
        QVERIFY(m_inst->exec("ALTER TABLE Inhabil RENAME TO InhabilGuardada"));
        ScriptedPrompter p;
        // The first retry prompt is answered yes and the second no, so list shows two retry
        // prompts before giving up.
        p.answers = {true, false}; // retry once, then cancel
        Holidays holidays(p, 1);
        // Starts with a row so the test proves a failed list clears its output rather than leaving
        // the old contents.
        QList<Holiday> rows{{1, 1, "x", false}};
        QVERIFY(!holidays.list(rows));
        QVERIFY(rows.isEmpty());
        QCOMPARE(p.entries.size(), 2);
        QCOMPARE(p.entries[0].kind, QString("retry"));
        QVERIFY(p.entries[0].text.startsWith("Error: "));
        // Empties the recorded entries so the save's prompts are counted on their own.
        p.clear();
        Holiday h{1, 1, "Año Nuevo", false};
        QCOMPARE(holidays.save(h, true), Saving::failed());
        QCOMPARE(p.entries.size(), 1);
        QCOMPARE(p.entries[0].kind, QString("warning"));
        QVERIFY(p.entries[0].text.startsWith("Error: "));
        // All four seeded rows are still in the renamed table.
        QCOMPARE(count("SELECT COUNT(*) FROM InhabilGuardada"), 4);
    }

    // dateIn places a stored day and month in the given year. For 29 February asked in 2025, which
    // has no such day, it gives 2028. isValidDayMonth rejects 31 April and accepts 29 February,
    // since no year is involved.
    void dateInPlacesTheStoredDayInAYear()
    {
        QCOMPARE(Holidays::dateIn(2025, 25, 12), QDate(2025, 12, 25));
        QCOMPARE(Holidays::dateIn(2025, 29, 2), QDate(2028, 2, 29));
        QVERIFY(!Holidays::isValidDayMonth(31, 4));
        QVERIFY(Holidays::isValidDayMonth(29, 2));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestHolidays)
#include "tst_holidays.moc"
