/*
 * Tests the divisiones console command in two ways. Malformed arguments must end with exit 2 and
 * the message as the first line of standard error. A full add, list and remove cycle runs on each
 * engine, including a refused removal without confirmation and the current-division setting
 * dropping to 0 when that division is removed. Each test builds its own TempInstallation and
 * closes this process's database connections before runCli starts the console against it, so no
 * state is shared between tests.
 */
#include "core/settingsstore.h"
#include "storage/database.h"
#include "support/clirun.h"
#include "support/tempinstallation.h"

#include <QTest>

using namespace marcora;
using test::CliRun;
using test::runCli;
using test::TempInstallation;

class TestCliDivisiones : public QObject
{
    Q_OBJECT

private slots:
    void wrongArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // Each row pairs an argument list, placed after "divisiones", with the exact first line
        // expected on standard error; QString(16, 'x') is one character over the 15 allowed, and
        // both "0" and "uno" count as no usable ID.
        QTest::newRow("no subcommand") << QStringList{} << "Indique listar, agregar o eliminar.";
        QTest::newRow("unknown") << QStringList{"borrar"} << "Subcomando desconocido: borrar";
        QTest::newRow("list extra") << QStringList{"listar", "sobra"} << "Argumentos de más.";
        QTest::newRow("list option") << QStringList{"listar", "--zz"} << "Opción desconocida: --zz";
        QTest::newRow("add no name") << QStringList{"agregar"} << "Indique el nombre corto de la división.";
        QTest::newRow("add long name")
            << QStringList{"agregar", QString(16, 'x')} << "El nombre corto admite a lo más 15 caracteres.";
        QTest::newRow("remove zero") << QStringList{"eliminar", "0"}
                                     << "Indique el número (ID) de la división.";
        QTest::newRow("remove text") << QStringList{"eliminar", "uno"}
                                     << "Indique el número (ID) de la división.";
    }
    // Refused before the database is opened: exit 2 and the message on standard error.
    void wrongArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        storage::Database::closeAll();
        const CliRun r = runCli(inst, QStringList{"divisiones"} + args);
        QCOMPARE(r.code, 2);
        // The message, and at most a pointer to the command's help after it.
        QCOMPARE(r.err.section(QLatin1Char('\n'), 0, 0), message);
        QVERIFY(r.out.isEmpty());
    }

    void addListRemove_data() { TempInstallation::engineRows(); }
    void addListRemove()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        storage::Database::closeAll();

        CliRun r = runCli(inst, {"divisiones", "agregar", "Norte", "--nombre-completo", "Norte SA"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.startsWith("División agregada: ") && r.out.endsWith("\tNorte\n"), qPrintable(r.out));
        // The ID is cut from the added line: for "División agregada: 3\tNorte\n", section(' ', 2)
        // gives "3\tNorte\n" and the part before the tab gives "3".
        const QString id = r.out.section(' ', 2).section('\t', 0, 0);
        r = runCli(inst, {"divisiones", "listar"});
        // A listed row is ID, short name and full name, followed by a trailing empty tab-separated
        // field.
        QCOMPARE(r.out, id + "\tNorte\tNorte SA\t\n");

        // An unknown ID is a failed run (exit 1) rather than a usage error, because the argument
        // itself is well formed.
        r = runCli(inst, {"divisiones", "eliminar", "999"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("Error: No existe la división 999."), qPrintable(r.err));
        // Without --si the question is answered No and the division stays.
        r = runCli(inst, {"--division", id, "divisiones", "eliminar", id});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("¿Está usted seguro en eliminar la división Norte?"), qPrintable(r.err));
        QCOMPARE(runCli(inst, {"divisiones", "listar"}).out, id + "\tNorte\tNorte SA\t\n");

        // The current division removed: the next commands work on none.
        inst.setSetting("Empresa", id);
        r = runCli(inst, {"--si", "divisiones", "eliminar", id});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, "División eliminada: " + id + "\tNorte\n");
        QCOMPARE(runCli(inst, {"divisiones", "listar"}).out, QString());
        QCOMPARE(core::SettingsStore(inst.settingsPath()).value("Empresa"), QString("0"));
    }
};

QTEST_GUILESS_MAIN(TestCliDivisiones)
#include "tst_cli_divisiones.moc"
