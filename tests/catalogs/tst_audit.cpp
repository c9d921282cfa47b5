// The audit trail: every audited action writes exactly one entry (one per employee for group
// changes), in the same transaction as the change, on both engines.
#include "analysis/analysisrun.h"
#include "catalogs/auditlog.h"
#include "catalogs/departments.h"
#include "catalogs/divisions.h"
#include "catalogs/employees.h"
#include "catalogs/events.h"
#include "catalogs/groupchanges.h"
#include "catalogs/holidays.h"
#include "catalogs/maintenance.h"
#include "catalogs/options.h"
#include "catalogs/permits.h"
#include "catalogs/schedulerecord.h"
#include "catalogs/schedules.h"
#include "catalogs/users.h"
#include "core/cardnumbers.h"
#include "core/job.h"
#include "core/sessionstate.h"
#include "import/clockimportrun.h"
#include "import/clockrecognizer.h"
#include "import/employeeimportrun.h"
#include "import/stationfilewriter.h"
#include "reports/employeeexport.h"
#include "reports/payrollexport.h"
#include "storage/audit.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "storage/passwordhash.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace marcora;
using test::ScriptedPrompter;
using test::TempInstallation;

namespace {

// Stored card keys of employees 1 and 2, as open inserts them and as the trail's card field is
// compared to.
const QString kCard1 = core::cardKey(1);
const QString kCard2 = core::cardKey(2);

// Runs a one-value query with positional bindings. It returns -1 when the query fails or gives no
// row, which keeps a failed query apart from a real count of 0.
int count(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(storage::Database::connection());
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

// Reads the whole trail through AuditLog with an empty filter. When it cannot be read it only
// warns, and the test then sees whatever rows holds.
QList<catalogs::AuditLog::Row> entries()
{
    ScriptedPrompter p;
    QList<catalogs::AuditLog::Row> rows;
    if (!catalogs::AuditLog(p).list({}, rows))
        qWarning("the trail could not be read");
    return rows;
}

} // namespace

// Each test slot builds a fresh installation through open, runs one or more named actions through
// act, and then reads the trail back.
class TestAudit : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;
    // Holds the files that the import and export actions write and read.
    QTemporaryDir m_files;

    // Adds one data row per engine, for the slots whose only data column is the engine.
    void engines() { TempInstallation::engineRows(); }

    // Division 1 with a department, a working schedule and two employees; division 2 empty;
    // user "ana" (level 5, password "secreto1"); one punch and one permit of employee 1.
    void open(TempInstallation::Engine engine)
    {
        // The installation is kept in m_inst until cleanup, so act and the test slots use the same
        // database.
        m_inst = std::make_unique<TempInstallation>(engine);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
        auto& s = core::session();
        // Session number 7 and user "ana" are what every entry must carry, as checked in
        // everyActionWritesOneEntry.
        s.CurrentDivisionId = 1;
        s.CurrentUserName = QStringLiteral("ana");
        s.CurrentUserLevel = 5;
        s.SessionNumber = 7;
        // The divisions get IDs 1 and 2 in insertion order. "división cambio" and "división baja"
        // work on 2, which has no department.
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Norte')"));
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Sur')"));
        QVERIFY(m_inst->exec("INSERT INTO Dep (Emp, Name) VALUES (1, 'Ventas')"));
        ScriptedPrompter p;
        catalogs::ScheduleRecord r;
        r.Name = QStringLiteral("Oficina");
        r.Type = 1;
        // Working days 0 to 4 run from 9:00 to 17:00, so the week of 2024-03-04 has working days
        // to analyse.
        for (int d = 0; d < 5; ++d) {
            r.days[size_t(d)].E = 9 * 3600;
            r.days[size_t(d)].S = 17 * 3600;
            r.days[size_t(d)].W = true;
        }
        // After the save, r.ID is bound as the Normal schedule of both employees.
        QVERIFY(catalogs::Schedules(p).save(r, 1).isSaved());
        // The column Full takes its name from the dialect's id(), so each engine gets the form it
        // accepts.
        for (const QString& card : {kCard1, kCard2})
            QVERIFY(m_inst->exec("INSERT INTO Emplea (ID, Emp, Name, " +
                                     storage::Database::dialect().id("Full") +
                                     ", Normal, DepID) VALUES (?, 1, 'Eva', 'Eva', ?, 1)",
                                 {card, r.ID}));
        // This punch is the one "evento cambio" and "evento baja" name as their original: card 1,
        // 2024-03-04, 9:00, type 2.
        QVERIFY(m_inst->exec(
            "INSERT INTO Event (ID, EvDate, EvTime, EvType) VALUES (?, '2024-03-04', '09:00:00', 2)",
            {kCard1}));
        // Type, dates and name match the original that "permiso cambio" and "permiso baja" build.
        QVERIFY(m_inst->exec("INSERT INTO Permiso (ID, Type, PrFrom, PrTo, Name) VALUES (?, 3, '2024-03-05', "
                             "'2024-03-06', 'Boda')",
                             {kCard1}));
        // The holiday of 1 May that "inhábil cambio" and "inhábil baja" work on. Obliga goes
        // through Dialect::boolean so each engine stores it in its own form.
        QVERIFY(m_inst->exec(
            "INSERT INTO Inhabil (Emp, InhDay, InhMonth, Name, Obliga) VALUES (1, 1, 5, 'Trabajo', ?)",
            {storage::Dialect::boolean(true)}));
        // Through Users::save, so "ana" gets a stored hash and can log in with "secreto1".
        QVERIFY(catalogs::Users(p)
                    .save({catalogs::Users::Mode::Add, "ana", "secreto1", "secreto1", "Ana", 5, false},
                          core::session())
                    .isSaved());
        // Setup itself writes entries, for example for the schedule and the user. Clearing the
        // trail leaves only what the action under test writes.
        QVERIFY(m_inst->exec("DELETE FROM Bitacora"));
    }

    // The lowest schedule ID. In the installation open builds, that is Oficina's.
    int scheduleId() { return count("SELECT MIN(ID) FROM Horario"); }

    // Runs one audited action by its name; false when the action itself failed.
    bool act(const QString& name, ScriptedPrompter& p)
    {
        // Every action works on division 1, the one with the department, schedule and employees.
        const int division = 1;
        core::SessionState& s = core::session();
        if (name.startsWith("departamento")) {
            catalogs::Departments deps(p, division);
            // Each confirmation the catalog asks for is answered yes.
            p.answers = {true};
            // ID 0 makes a new department; ID 1 is Ventas, which "cambio" renames to Compras and
            // "baja" removes.
            catalogs::Department d{name.endsWith("alta") ? 0 : 1, division, "Compras"};
            return name.endsWith("baja") ? deps.remove(d) == catalogs::RemoveOutcome::Removed
                                         : deps.save(d).isSaved();
        }
        if (name.startsWith("división")) {
            catalogs::Divisions divs(p);
            p.answers = {true};
            // ID 0 adds a division; ID 2 is the empty Sur.
            catalogs::Division d{name.endsWith("alta") ? 0 : 2, "Oeste", "División Oeste", QString()};
            return name.endsWith("baja") ? divs.remove(d, s) == catalogs::RemoveOutcome::Removed
                                         : divs.save(d, s).isSaved();
        }
        if (name.startsWith("inhábil")) {
            catalogs::Holidays days(p, division);
            p.answers = {true};
            // The default is the stored 1 May holiday. "alta" swaps in 16 September, which is not
            // stored yet, so the save adds it.
            catalogs::Holiday h{1, 5, "Día del Trabajo", false};
            if (name.endsWith("alta"))
                h = {16, 9, "Independencia", true};
            if (name.endsWith("baja"))
                return days.remove(h, catalogs::Holidays::Scope::Day) == catalogs::RemoveOutcome::Removed;
            return days.save(h, name.endsWith("alta")).isSaved();
        }
        if (name.startsWith("evento")) {
            catalogs::ClockEvents events(p);
            p.answers = {true};
            // Mirrors the punch stored by open. It is also what "cambio" passes as the row being
            // replaced; a null original makes the save add a punch.
            const catalogs::ClockEvent original{kCard1, QDate(2024, 3, 4), 9 * 3600, 2, std::nullopt};
            if (name.endsWith("baja"))
                return events.remove(original, "Eva") == catalogs::RemoveOutcome::Removed;
            catalogs::ClockEvent saved;
            return events
                .save({"1", QDate(2024, 3, 4), "10:15", QString()}, {},
                      name.endsWith("alta") ? nullptr : &original, saved)
                .isSaved();
        }
        if (name.startsWith("permiso")) {
            catalogs::Permits permits(p, division, core::session().settings);
            p.answers = {true};
            catalogs::Permit original;
            original.ID = kCard1;
            original.Type = 3;
            original.PrFrom = QDate(2024, 3, 5);
            original.PrTo = QDate(2024, 3, 6);
            original.Name = "Boda";
            if (name.endsWith("baja"))
                return permits.remove(original) == catalogs::RemoveOutcome::Removed;
            // "cambio" keeps the stored start and extends the end to 8 March with "Luis" as the
            // fourth field. "alta" uses April dates that no stored permit covers.
            catalogs::PermitForm f{"1", 3, QDate(2024, 3, 5), QDate(2024, 3, 8), "Boda", "Luis", QString()};
            if (name.endsWith("alta"))
                f = {"1", 3, QDate(2024, 4, 1), QDate(2024, 4, 2), "Curso", QString(), QString()};
            return permits.save(f, name.endsWith("alta") ? nullptr : &original).isSaved();
        }
        if (name.startsWith("empleado")) {
            catalogs::Employees employees(p, division, s.settings, s.config);
            p.answers = {true};
            catalogs::Employee e;
            // "cambio" and "baja" start from employee 1 as stored; "alta" starts from an empty
            // Employee.
            if (!name.endsWith("alta") && !employees.read(kCard1, e))
                return false;
            if (name.endsWith("baja"))
                return employees.remove(e) == catalogs::RemoveOutcome::Removed;
            e.Name = "Eva";
            e.Pat = "Ríos";
            e.Normal = scheduleId();
            return employees.save(e, name.endsWith("alta"), "3").isSaved();
        }
        if (name == "cambio en grupo") {
            catalogs::GroupChanges changes(p, division);
            catalogs::GroupChanges::Request r;
            r.kind = catalogs::GroupChanges::Kind::MoveDepartment;
            r.scope = catalogs::GroupChanges::Scope::All;
            int affected = 0;
            // Scope All reaches both employees, so anything but two affected counts as a failure.
            return changes.run(r, affected) && affected == 2;
        }
        if (name.startsWith("horario") || name == "tiempo extra alta") {
            catalogs::Schedules schedules(p);
            p.answers = {true};
            catalogs::ScheduleRecord r;
            if (name == "horario baja") {
                // An unused schedule can go.
                r.Name = "Libre";
                r.Type = 1;
                if (!schedules.save(r, division).isSaved())
                    return false;
                m_inst->exec("DELETE FROM Bitacora");
                catalogs::ScheduleListRow row;
                row.ID = r.ID;
                row.Name = r.Name;
                return schedules.remove(row) == catalogs::RemoveOutcome::Removed;
            }
            // "horario cambio" edits the schedule open stored. The other names start from an empty
            // record, so the save adds one.
            if (name == "horario cambio" && !schedules.load(scheduleId(), r))
                return false;
            r.Name = name == "horario cambio" ? "Oficina larga" : "Turno";
            // "tiempo extra alta" differs from "horario alta" only by this type and the name.
            r.Type = name == "tiempo extra alta" ? 4 : 1;
            r.days[0].S = 18 * 3600;
            return schedules.save(r, division).isSaved();
        }
        if (name.startsWith("usuario")) {
            catalogs::Users users(p);
            if (name.endsWith("baja"))
                return users.remove("ana") == catalogs::RemoveOutcome::Removed;
            const bool add = name.endsWith("alta");
            // "cambio" gives "ana" the new password "otra1234", which the test then looks for in
            // the trail.
            return users
                .save({add ? catalogs::Users::Mode::Add : catalogs::Users::Mode::Modify, add ? "luis" : "ana",
                       "otra1234", "otra1234", "Luis Pérez", 3, false},
                      s)
                .isSaved();
        }
        if (name == "opciones") {
            catalogs::Options options(p);
            catalogs::OptionsForm f = catalogs::Options::fromSession(s);
            // Flipping Logo and setting the function list makes sure the store has something
            // changed to log.
            f.Logo = !f.Logo;
            f.functions = QStringList{"05 Comida"};
            return options.store(f, s);
        }
        if (name == "inicio de sesión" || name == "acceso denegado") {
            // A separate SessionState takes the login, so the test's own session keeps user "ana"
            // and session 7.
            core::SessionState other;
            return catalogs::Users(p).checkLogin("Ana", name == "acceso denegado" ? "mala" : "secreto1",
                                                 other) == (name == "acceso denegado"
                                                                ? catalogs::Users::Login::Refused
                                                                : catalogs::Users::Login::Accepted);
        }
        if (name == "purga") {
            catalogs::Maintenance m(p);
            // Purges punches up to 31 March, which takes the punch open stored. Progress reports
            // are ignored.
            return m.purge(int(catalogs::Maintenance::PurgeKind::Events), QDate(2024, 3, 31),
                           [](const QString&, int) {});
        }
        if (name == "importación de reloj") {
            const QString path = m_files.filePath("reloj.txt");
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return false;
            // A station file with a header and punches for cards 1 and 2 at 9:00 on 5 March, lines
            // ended by CRLF. ImportAuto lets the recognizer pick the format without asking.
            f.write(import::StationFileWriter::headerLine("Porteria", QDateTime::currentDateTime()) + "\r\n");
            f.write(import::StationFileWriter::punchLine({1, QDate(2024, 3, 5), 9 * 3600, 0}) + "\r\n");
            f.write(import::StationFileWriter::punchLine({2, QDate(2024, 3, 5), 9 * 3600, 0}) + "\r\n");
            f.close();
            core::Settings auto_;
            auto_.ImportAuto = true;
            const import::ClockRecognition rec = import::ClockRecognizer::recognize(path, auto_);
            if (!rec.recognised)
                return false;
            core::NullJobContext job;
            return import::ClockImportRun(path, rec, p).run(job) == core::RunOutcome::Completed;
        }
        if (name == "análisis") {
            // Analyses the working week of the stored punch and permit, 4 to 8 March.
            analysis::AnalysisRun run(s.settings, p);
            analysis::AnalysisSelection sel;
            sel.division = division;
            sel.firstDate = QDate(2024, 3, 4);
            sel.lastDate = QDate(2024, 3, 8);
            core::NullJobContext job;
            return run.prepare(sel) && run.run(job) == core::RunOutcome::Completed;
        }
        if (name == "exportación") {
            reports::ReportSelection sel;
            sel.division = division;
            sel.firstDate = QDate(2024, 3, 1);
            sel.lastDate = QDate(2024, 3, 31);
            core::NullJobContext job;
            return reports::EmployeeExport(sel, reports::EmployeeExportFormat::Tab,
                                           m_files.filePath("emp.txt"), p)
                       .run(job) == reports::ExportOutcome::Completed;
        }
        if (name == "importación de empleados") {
            const QString path = m_files.filePath("empleados.txt");
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return false;
            // Two tab-separated employee lines, also ended by CRLF.
            f.write("42\t1001\tAna\r\n43\t1002\tLuis\r\n");
            f.close();
            import::EmployeeImportOptions o;
            o.sourcePath = path;
            o.reportPath = m_files.filePath("empleados.log");
            o.divisionId = division;
            o.normal = scheduleId();
            core::NullJobContext job;
            return import::EmployeeImportRun(o, p).run(job) == core::RunOutcome::Completed;
        }
        if (name == "exportación de nómina") {
            // The export reads analysed days; the analysis's own entry is not what is counted here.
            if (!m_inst->exec("UPDATE Emplea SET ID2 = '1001'") || !act("análisis", p) ||
                !m_inst->exec("DELETE FROM Bitacora"))
                return false;
            reports::ReportSelection sel;
            sel.division = division;
            sel.firstDate = QDate(2024, 3, 1);
            sel.lastDate = QDate(2024, 3, 31);
            core::NullJobContext job;
            return reports::PayrollExport(sel, reports::PayrollFormat::Tab, false,
                                          m_files.filePath("nomina.txt"), s.settings, p)
                       .run(job) == reports::ExportOutcome::Completed;
        }
        // A misspelled case name fails its row here instead of passing silently.
        qWarning("unknown action %s", qPrintable(name));
        return false;
    }

private slots:
    // Runs after each data row, so every row starts from a new installation.
    void cleanup() { m_inst.reset(); }

    void everyActionWritesOneEntry_data()
    {
        QTest::addColumn<TempInstallation::Engine>("engine");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("table");
        // How many entries the action must leave: two for the group change, one for each other
        // action.
        QTest::addColumn<int>("entries");
        const struct
        {
            const char* name;
            const char* action;
            const char* table;
            int entries;
        } cases[] = {
            {"departamento alta", "alta", "Dep", 1},
            {"departamento cambio", "cambio", "Dep", 1},
            {"departamento baja", "baja", "Dep", 1},
            {"división alta", "alta", "Empresa", 1},
            {"división cambio", "cambio", "Empresa", 1},
            {"división baja", "baja", "Empresa", 1},
            {"inhábil alta", "alta", "Inhabil", 1},
            {"inhábil cambio", "cambio", "Inhabil", 1},
            {"inhábil baja", "baja", "Inhabil", 1},
            {"evento alta", "alta", "Event", 1},
            {"evento cambio", "cambio", "Event", 1},
            {"evento baja", "baja", "Event", 1},
            {"permiso alta", "alta", "Permiso", 1},
            {"permiso cambio", "cambio", "Permiso", 1},
            {"permiso baja", "baja", "Permiso", 1},
            {"empleado alta", "alta", "Emplea", 1},
            {"empleado cambio", "cambio", "Emplea", 1},
            {"empleado baja", "baja", "Emplea", 1},
            {"cambio en grupo", "cambio", "Emplea", 2},
            {"horario alta", "alta", "Horario", 1},
            {"horario cambio", "cambio", "Horario", 1},
            {"horario baja", "baja", "Horario", 1},
            {"tiempo extra alta", "alta", "Horario", 1},
            {"usuario alta", "alta", "Users", 1},
            {"usuario cambio", "cambio", "Users", 1},
            {"usuario baja", "baja", "Users", 1},
            {"opciones", "cambio", "Config", 1},
            {"inicio de sesión", "inicio de sesión", "Users", 1},
            {"acceso denegado", "acceso denegado", "Users", 1},
            {"purga", "purga", "", 1},
            {"importación de reloj", "importación", "Event", 1},
            {"análisis", "análisis", "Proceso", 1},
            {"exportación", "exportación", "Emplea", 1},
            {"importación de empleados", "importación", "Emplea", 1},
            {"exportación de nómina", "exportación", "Proceso", 1},
        };
        // Every case runs on every engine; each row name joins the engine name with the case name.
        for (auto e : TempInstallation::engines())
            for (const auto& c : cases)
                QTest::newRow(qPrintable(TempInstallation::engineName(e) + " " + QString::fromUtf8(c.name)))
                    << e << QString::fromUtf8(c.name) << QString::fromUtf8(c.action)
                    << QString::fromUtf8(c.table) << c.entries;
    }
    void everyActionWritesOneEntry()
    {
        QFETCH(TempInstallation::Engine, engine);
        QFETCH(QString, name);
        QFETCH(QString, action);
        QFETCH(QString, table);
        QFETCH(int, entries);
        open(engine);
        ScriptedPrompter p;
        // On failure, the messages the prompter received are shown, joined by '|'.
        QVERIFY2(act(name, p), qPrintable(p.texts().join('|')));
        const auto rows = ::entries();
        QCOMPARE(rows.size(), entries);
        for (const auto& r : rows) {
            QCOMPARE(r.action, action);
            QCOMPARE(r.tableName, table);
            QCOMPARE(r.sessNum, 7);
            QVERIFY(!r.host.isEmpty());
            // The stamp must be within two minutes of now, so it is taken at write time and not
            // from a fixed date.
            QVERIFY(qAbs(r.stamp.secsTo(QDateTime::currentDateTime())) < 120);
            // A refused login is kept under the name typed; everything else under the session's user.
            QCOMPARE(r.uName, QString("ana"));
            // Nothing secret ever reaches the trail.
            for (const QString& text : {r.valBefore, r.valAfter}) {
                // Neither the plain passwords nor a hash marked by the "$argon2" prefix may appear
                // in either value.
                QVERIFY2(!text.contains("otra1234") && !text.contains("secreto1") &&
                             !text.contains("$argon2"),
                         qPrintable(text));
                QVERIFY(!text.contains("UPass"));
            }
            // An addition keeps only the after value, a removal only the before value, and a
            // change at least an after value.
            if (action == "alta")
                QVERIFY(r.valBefore.isEmpty() && !r.valAfter.isEmpty());
            if (action == "baja")
                QVERIFY(!r.valBefore.isEmpty() && r.valAfter.isEmpty());
            if (action == "cambio")
                QVERIFY(!r.valAfter.isEmpty());
        }
    }

    // Only the fields that changed are kept, named as the table names them, as text.
    // Guessing passwords: an unknown name does the same hash work as a known one; the attempts
    // refused in a row for a name (on any station: they are counted from the trail) slow its
    // next attempt down, and each refusal says so in the trail.
    void refusedLoginsSlowDown_data() { engines(); }
    // The pause callback only records each wait, so the test never sleeps. The verification
    // counter shows that the unknown "nadie" costs one hash check, just as a known name does.
    void refusedLoginsSlowDown()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        using Login = catalogs::Users::Login;
        ScriptedPrompter p;
        core::SessionState other;
        QList<int> waits;
        const catalogs::Users::Pause pause = [&waits](int seconds) { waits << seconds; };
        catalogs::Users users(p);
        const qint64 before = storage::PasswordHash::verifications();
        QCOMPARE(users.checkLogin("nadie", "x", other, pause), Login::Refused);
        QCOMPARE(storage::PasswordHash::verifications() - before, 1);
        QCOMPARE(users.checkLogin("ana", "x", other, pause), Login::Refused);
        QCOMPARE(storage::PasswordHash::verifications() - before, 2);
        // These bring "ana" to five refusals in a row. The attempt after three refusals waits 1 s
        // and the one after four waits 2 s; the first three attempts do not wait.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(users.checkLogin("Ana", "mala", other, pause), Login::Refused);
        QCOMPARE(waits, QList<int>({1, 2}));
        // Each name counts its own refusals.
        QCOMPARE(users.checkLogin("nadie", "x", other, pause), Login::Refused);
        QCOMPARE(waits.size(), 2);
        // The right password waits as well, and clears the count.
        QCOMPARE(users.checkLogin("ana", "secreto1", other, pause), Login::Accepted);
        QCOMPARE(waits, QList<int>({1, 2, 4}));
        QCOMPARE(users.checkLogin("ana", "mala", other, pause), Login::Refused);
        QCOMPARE(waits.size(), 3);

        QStringList refusals;
        // The refusals typed as "Ana" and as "ana" are all kept under the key "ana" and counted
        // together: five before the login and one after.
        for (const auto& r : entries())
            if (r.action == "acceso denegado" && r.recKey == "ana")
                refusals << r.valAfter;
        QCOMPARE(refusals.size(), 6);
        QCOMPARE(refusals[0], QString("Intentos rechazados: 1"));
        // The fifth refusal states both its number in the run and the wait that came before it.
        QCOMPARE(refusals[4], QString("Intentos rechazados: 5\nEspera: 2 s"));
        QCOMPARE(refusals[5], QString("Intentos rechazados: 1"));
    }

    void changeKeepsOnlyChangedFields_data() { engines(); }
    void changeKeepsOnlyChangedFields()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        ScriptedPrompter p;
        QVERIFY(act("departamento cambio", p));
        QVERIFY(act("evento cambio", p));
        QVERIFY(act("permiso cambio", p));
        QVERIFY(act("cambio en grupo", p));
        const auto rows = entries();
        // One entry each for the department, punch and permit, plus one per employee for the group
        // change.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0].recKey, QString("1"));
        QCOMPARE(rows[0].valBefore, QString("Name: Ventas"));
        QCOMPARE(rows[0].valAfter, QString("Name: Compras"));
        QCOMPARE(rows[1].card, kCard1);
        // A punch's key is the card with the punch's date and time, in day/month/year order.
        QCOMPARE(rows[1].recKey, kCard1 + " 04/03/2024 09:00:00");
        QCOMPARE(rows[1].valBefore, QString("EvTime: 09:00:00"));
        QCOMPARE(rows[1].valAfter, QString("EvTime: 10:15:00"));
        // Only PrTo and Autoriza changed; an empty authoriser still shows as "Autoriza: ".
        QCOMPARE(rows[2].valBefore, QString("PrTo: 06/03/2024\nAutoriza: "));
        QCOMPARE(rows[2].valAfter, QString("PrTo: 08/03/2024\nAutoriza: Luis"));
        // One entry per employee the group change reached.
        QCOMPARE(rows[3].card, kCard1);
        QCOMPARE(rows[4].card, kCard2);
        QCOMPARE(rows[3].valBefore, QString("DepID: 1"));
        // The request sets no department, so the move leaves DepID empty.
        QCOMPARE(rows[3].valAfter, QString("DepID: "));
    }

    // The entry is written in the change's own transaction: when it cannot be written the
    // change is rolled back, and a change that fails leaves no entry.
    void rolledBackChangeWritesNone_data()
    {
        QTest::addColumn<TempInstallation::Engine>("engine");
        QTest::addColumn<QString>("name");
        // Each case pairs an action with a count over the table it writes. The count must match
        // before and after the failed try.
        QTest::addColumn<QString>("unchanged"); // a count that must stay as it was
        for (auto e : TempInstallation::engines()) {
            const QString n = TempInstallation::engineName(e) + " ";
            QTest::newRow(qPrintable(n + "departamento")) << e << "departamento alta"
                                                          << "SELECT COUNT(*) FROM Dep";
            QTest::newRow(qPrintable(n + "empleado")) << e << "empleado baja"
                                                      << "SELECT COUNT(*) FROM Emplea";
            QTest::newRow(qPrintable(n + "grupo")) << e << "cambio en grupo"
                                                   << "SELECT COUNT(*) FROM Emplea WHERE DepID = 1";
            QTest::newRow(qPrintable(n + "permiso"))
                << e << "permiso cambio"
                << "SELECT COUNT(*) FROM Permiso WHERE PrTo = '2024-03-06'";
            QTest::newRow(qPrintable(n + "reloj")) << e << "importación de reloj"
                                                   << "SELECT COUNT(*) FROM Event";
            QTest::newRow(qPrintable(n + "purga")) << e << "purga"
                                                   << "SELECT COUNT(*) FROM Event";
        }
    }
    void rolledBackChangeWritesNone()
    {
        QFETCH(TempInstallation::Engine, engine);
        QFETCH(QString, name);
        QFETCH(QString, unchanged);
        open(engine);
        // The count is taken after open, so setup rows are part of the baseline.
        const int before = count(unchanged);
        // The trail refuses new entries: every audited write must fail with it.
        QVERIFY(m_inst->exec("ALTER TABLE Bitacora RENAME TO BitacoraAparte"));
        ScriptedPrompter p;
        QVERIFY(!act(name, p));
        // The failure must reach the user through the prompter, not just come back as false.
        QVERIFY(!p.entries.isEmpty());
        QCOMPARE(count(unchanged), before);
        // The name is restored before reading, so entries() can read the trail and find it empty.
        QVERIFY(m_inst->exec("ALTER TABLE BitacoraAparte RENAME TO Bitacora"));
        QCOMPARE(entries().size(), 0);
    }

    // A manual event deleted meanwhile by another station: the modification fails, no entry.
    void failedChangeWritesNone_data() { engines(); }
    void failedChangeWritesNone()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        // Removing every punch leaves the original of "evento cambio" missing, as if another
        // station had deleted it.
        QVERIFY(m_inst->exec("DELETE FROM Event"));
        ScriptedPrompter p;
        QVERIFY(!act("evento cambio", p));
        QCOMPARE(entries().size(), 0);
    }

    // Purging the trail removes entries up to the date and leaves the purge's own entry.
    void purgeOfTheTrailIsItselfAnEntry_data() { engines(); }
    void purgeOfTheTrailIsItselfAnEntry()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        // Two entries are inserted by hand, one before the purge date and one after.
        QVERIFY(m_inst->exec(
            "INSERT INTO Bitacora (Stamp, UName, SessNum, Host, Action, TableName, RecKey, Card, "
            "ValBefore, ValAfter) VALUES ('2024-01-10 08:00:00', 'luis', 1, 'pc', 'alta', 'Dep', "
            "'3', '', '', 'Name: Caja')"));
        QVERIFY(m_inst->exec(
            "INSERT INTO Bitacora (Stamp, UName, SessNum, Host, Action, TableName, RecKey, Card, "
            "ValBefore, ValAfter) VALUES ('2024-02-01 00:00:00', 'luis', 1, 'pc', 'baja', 'Dep', "
            "'3', '', 'Name: Caja', '')"));
        ScriptedPrompter p;
        catalogs::Maintenance m(p);
        // The purge up to 31 January takes the 10 January entry, keeps the 1 February one, and
        // writes its own entry last.
        QVERIFY(m.purge(int(catalogs::Maintenance::PurgeKind::Audit), QDate(2024, 1, 31),
                        [](const QString&, int) {}));
        const auto rows = entries();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].action, QString("baja"));
        QCOMPARE(rows[1].action, QString("purga"));
        QCOMPARE(rows[1].valAfter, QString("Hasta: 31/01/2024\nTablas: Bitacora"));
    }

    // The filters of the window and the console.
    void filters_data() { engines(); }
    void filters()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        ScriptedPrompter p;
        QVERIFY(act("evento cambio", p));
        QVERIFY(act("departamento cambio", p));
        // The group change runs under "luis", so the trail ends up with two entries by ana and two
        // by luis.
        core::session().CurrentUserName = "luis";
        QVERIFY(act("cambio en grupo", p));
        catalogs::AuditLog log(p);
        QList<catalogs::AuditLog::Row> rows;
        catalogs::AuditLog::Filter f;
        // Only the group change's entry for employee 2 has card 2.
        f.card = kCard2;
        QVERIFY(log.list(f, rows));
        QCOMPARE(rows.size(), 1);
        f = {};
        f.user = "ana";
        QVERIFY(log.list(f, rows));
        QCOMPARE(rows.size(), 2);
        // Filters combine: user ana and table Dep leave only the department change.
        f.table = "Dep";
        QVERIFY(log.list(f, rows));
        QCOMPARE(rows.size(), 1);
        f = {};
        // From tomorrow finds nothing; from and to both today finds all four entries.
        f.from = QDate::currentDate().addDays(1);
        QVERIFY(log.list(f, rows));
        QCOMPARE(rows.size(), 0);
        f.from = f.to = QDate::currentDate();
        QVERIFY(log.list(f, rows));
        QCOMPARE(rows.size(), 4);
        QStringList users, tables;
        // Distinct users and tables, in sorted order.
        QVERIFY(log.names(users, tables));
        QCOMPARE(users, QStringList({"ana", "luis"}));
        QCOMPARE(tables, QStringList({"Dep", "Emplea", "Event"}));
    }

    void csvQuotesWhatNeedsIt()
    {
        catalogs::AuditLog::Row r;
        r.stamp = QDateTime(QDate(2024, 3, 4), QTime(8, 5, 9));
        r.uName = "ana";
        r.action = "cambio";
        r.tableName = "Dep";
        r.recKey = "1";
        r.valBefore = "Name: Ventas, Norte";
        r.valAfter = "Name: \"Caja\"\nEmp: 2";
        // The first line is the header, so row 1 is the entry. Fields with a comma or quote are
        // quoted and their quotes doubled, a line break inside a value becomes "; ", and unset
        // fields come out empty.
        QCOMPARE(
            catalogs::AuditLog::csv({r}, core::session().settings).split("\r\n").at(1),
            QString("04/03/2024 08:05:09,ana,,,cambio,Dep,1,,\"Name: Ventas, Norte\",\"Name: \"\"Caja\"\"; "
                    "Emp: 2\""));
    }
};

// The tests need no GUI, so the guiless main is used.
QTEST_GUILESS_MAIN(TestAudit)
#include "tst_audit.moc"
