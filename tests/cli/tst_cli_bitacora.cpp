// The console records its actions under the system login name or the user of --usuario, and
// "bitacora" lists the trail.
#include "storage/audit.h"
#include "storage/database.h"
#include "support/clirun.h"
#include "support/tempinstallation.h"

#include <QDate>
#include <QTest>

using namespace marcora;
using test::CliRun;
using test::runCli;
using test::TempInstallation;

namespace {
QString today()
{
    return QDate::currentDate().toString("dd/MM/yyyy");
}
} // namespace

class TestCliBitacora : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

    void engines() { TempInstallation::engineRows(); }
    void open()
    {
        QFETCH(TempInstallation::Engine, engine);
        m_inst = std::make_unique<TempInstallation>(engine);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        storage::Database::closeAll();
    }

private slots:
    void cleanup() { m_inst.reset(); }

    // Without accounts, or without --usuario, the system login name is recorded.
    void consoleActionsCarryTheLoginName_data() { engines(); }
    void consoleActionsCarryTheLoginName()
    {
        open();
        CliRun r =
            runCli(*m_inst, {"divisiones", "agregar", "Norte", "--nombre-completo", "División, Norte"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = runCli(*m_inst, {"bitacora", "--desde", today(), "--hasta", today()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(
            lines[0],
            QString("Fecha y hora\tUsuario\tSesión\tEquipo\tAcción\tTabla\tClave\tTarjeta\tAntes\tDespués"));
        const QStringList cells = lines[1].split('\t');
        QCOMPARE(cells.size(), 10);
        QCOMPARE(cells[1], storage::audit::systemLoginName());
        QCOMPARE(cells[4], QString("alta"));
        QCOMPARE(cells[5], QString("Empresa"));
        QCOMPARE(cells[6], QString("1"));
        QVERIFY2(cells[9].contains("Name: Norte; FullName: División, Norte"), qPrintable(cells[9]));

        r = runCli(*m_inst, {"bitacora", "--desde", today(), "--hasta", today(), "--csv"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.startsWith(
            "Fecha y hora,Usuario,Sesión,Equipo,Acción,Tabla,Clave,Tarjeta,Antes,Después\r\n"));
        QVERIFY2(r.out.contains(",alta,Empresa,1,,,\"ID: 1; Name: Norte; FullName: División, Norte"),
                 qPrintable(r.out));

        // Filters: another table, another day.
        r = runCli(*m_inst, {"bitacora", "--desde", today(), "--hasta", today(), "--tabla", "Dep"});
        QCOMPARE(r.out.split('\n', Qt::SkipEmptyParts).size(), 1);
        const QString tomorrow = QDate::currentDate().addDays(1).toString("dd/MM/yyyy");
        r = runCli(*m_inst, {"bitacora", "--desde", tomorrow, "--hasta", tomorrow});
        QCOMPARE(r.out.split('\n', Qt::SkipEmptyParts).size(), 1);
    }

    // --usuario takes the password from standard input; a wrong one stops the run with a clear
    // message and leaves a refused-access entry.
    void usuarioIsCheckedAndRecorded_data() { engines(); }
    void usuarioIsCheckedAndRecorded()
    {
        open();
        CliRun r = runCli(*m_inst, {"--usuario", "nadie", "divisiones", "listar"}, "x\n");
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("No existe el usuario nadie."), qPrintable(r.err));

        r = runCli(*m_inst, {"usuarios", "agregar", "jefe", "--nombre-completo", "Jefe"}, "Clave-1\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = runCli(*m_inst, {"usuarios", "agregar", "ana", "--nivel", "1", "--nombre-completo", "Ana"},
                   "Clave-2\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));

        r = runCli(*m_inst, {"--usuario", "jefe", "divisiones", "agregar", "Sur"}, "mala\n");
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("Usuario o contraseña incorrectos."), qPrintable(r.err));
        r = runCli(*m_inst, {"--usuario", "JEFE", "divisiones", "agregar", "Sur"}, "Clave-1\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The password line is the login's; the next line is the command's.
        r = runCli(*m_inst, {"--usuario", "jefe", "usuarios", "contrasena", "ana"}, "Clave-1\nNueva-3\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));

        r = runCli(
            *m_inst,
            {"--usuario", "jefe", "bitacora", "--desde", today(), "--hasta", today(), "--usuario", "jefe"},
            "Clave-1\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QStringList actions;
        for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts).mid(1))
            actions << line.split('\t').value(4) + ' ' + line.split('\t').value(5);
        QCOMPARE(actions, QStringList({"acceso denegado Users", "inicio de sesión Users", "alta Empresa",
                                       "inicio de sesión Users", "cambio Users", "inicio de sesión Users"}));

        // The trail is for the highest level only.
        r = runCli(*m_inst, {"--usuario", "ana", "bitacora", "--desde", today(), "--hasta", today()},
                   "Nueva-3\n");
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(
                     "El usuario ana (1: Lectura) no tiene derechos para esta orden: se requiere el nivel "
                     "5: Administrador."),
                 qPrintable(r.err));
    }

    void badArgumentsAreUsageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("sin período") << QStringList{"bitacora"};
        QTest::newRow("fecha") << QStringList{"bitacora", "--desde", "32/01/2024", "--hasta", "01/02/2024"};
        QTest::newRow("al revés") << QStringList{"bitacora", "--desde", "02/02/2024", "--hasta",
                                                 "01/02/2024"};
        QTest::newRow("tarjeta") << QStringList{"bitacora",   "--desde",   "01/02/2024", "--hasta",
                                                "01/02/2024", "--tarjeta", "12a"};
        QTest::newRow("opción") << QStringList{"bitacora", "--desde",    "01/02/2024",
                                               "--hasta",  "01/02/2024", "--x"};
    }
    void badArgumentsAreUsageErrors()
    {
        QFETCH(QStringList, args);
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QCOMPARE(runCli(inst, args).code, 2);
    }
};

QTEST_GUILESS_MAIN(TestCliBitacora)
#include "tst_cli_bitacora.moc"
