// What every command shares on the command line: help, the two option forms, the streams, the
// progress report and the exit code of an interrupted run.
#include "reports/reportcatalog.h"
#include "support/clirun.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using marcora::test::CliRun;
using marcora::test::runCli;

namespace {

// Every command name whose help is checked in all three help spellings.
const QStringList kCommands{"analizar",
                            "bitacora",
                            "demo",
                            "divisiones",
                            "explicar",
                            "exportar-empleados",
                            "exportar-nomina",
                            "exportar-tarjetas",
                            "importar-empleados",
                            "importar-reloj",
                            "info",
                            "inhabiles",
                            "instalar",
                            "migrar",
                            "permisos",
                            "reporte",
                            "respaldar",
                            "restaurar",
                            "usuarios",
                            "verificar"};

// Runs the console in `dir` with the given environment, always prepending --settings m.conf, and
// waits up to five minutes. The exit code is -1 when the process did not end normally, for example
// when it crashed.
CliRun runIn(const QTemporaryDir& dir, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(marcora::test::cliPath(), QStringList{"--settings", "m.conf"} + args);
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

CliRun runIn(const QTemporaryDir& dir, const QStringList& args)
{
    return runIn(dir, args, QProcessEnvironment::systemEnvironment());
}

// What the console wrote on a terminal (a pseudo-terminal), and how it ended.
struct TerminalRun
{
    // Raw bytes read from the pseudo-terminal's master side, including any escape sequences and
    // carriage returns.
    QByteArray screen;
    // Raw status from waitpid, to be read with WIFEXITED and WEXITSTATUS.
    int status = 0;
};

// Runs the console in `dir` on a pseudo-terminal with TERM=`term`.
TerminalRun runOnTerminal(const QTemporaryDir& dir, const QStringList& args, const char* term)
{
    TerminalRun r;
    QList<QByteArray> argv{marcora::test::cliPath().toLocal8Bit(), "--settings", "m.conf"};
    for (const QString& a : args)
        argv << a.toLocal8Bit();
    const QByteArray folder = dir.path().toLocal8Bit();
    int fd = -1;
    // forkpty connects the child's standard streams to a new pseudo-terminal, so the console sees
    // a terminal. The parent gets the master side in `fd`.
    const pid_t pid = forkpty(&fd, nullptr, nullptr, nullptr);
    // In the child, argv is built from the byte arrays prepared before the fork. If chdir or exec
    // fails, the child exits with 127.
    if (pid == 0) {
        std::vector<char*> raw;
        for (QByteArray& a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        if (::chdir(folder.constData()) != 0)
            ::_exit(127);
        ::setenv("TERM", term, 1);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    // If the fork failed, the function returns with nothing read and the status still 0.
    if (pid < 0)
        return r;
    // Reads until the terminal reports end or an error once the child is gone, or until 60 seconds
    // pass with no output.
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0)
            break;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        r.screen.append(buf, n);
    }
    ::waitpid(pid, &r.status, 0);
    ::close(fd);
    return r;
}

} // namespace

class TestCliUso : public QObject
{
    Q_OBJECT

    QTemporaryDir m_demo; // an installation with a small analysed demo division

private slots:
    void initTestCase()
    {
        QVERIFY(m_demo.isValid());
        QCOMPARE(runIn(m_demo, {"instalar", "--carpeta", "db"}).code, 0);
        const CliRun r =
            runIn(m_demo, {"demo", "--empleados", "200", "--dias", "3", "--desde", "01/03/2024"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }

    void helpOfEveryCommand_data()
    {
        QTest::addColumn<QStringList>("args");
        for (const QString& c : kCommands)
            for (const char* form : {"--help", "-h", "--ayuda"})
                QTest::addRow("%s %s", qPrintable(c), form) << QStringList{c, QString::fromLatin1(form)};
        // Help wins over the rest of the line, right or wrong.
        QTest::newRow("after options") << QStringList{"analizar", "--desde", "x", "--bogus", "-h"};
        QTest::newRow("after a subcommand") << QStringList{"usuarios", "agregar", "--help"};
    }
    void helpOfEveryCommand()
    {
        QFETCH(QStringList, args);
        const CliRun r = runCli(args);
        QCOMPARE(r.code, 0);
        // Help goes only to standard output and ends with exit 0.
        QCOMPARE(r.err, QString());
        QVERIFY2(r.out.startsWith(QStringLiteral("Uso: marcora-cli [opciones globales] ") + args.first()),
                 qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("\nOpciones:\n")));
        QVERIFY(r.out.contains(QStringLiteral("\nEjemplo:\n  marcora-cli ")));
    }

    void reportHelpListsTheCatalogue()
    {
        const CliRun r = runCli({"reporte", "--help"});
        QCOMPARE(r.code, 0);
        // Each catalogue entry must appear as its code and its title, each preceded by two spaces.
        const auto& entries = marcora::reports::ReportCatalog::entries();
        QVERIFY(entries.size() > 20);
        for (const auto& e : entries)
            QVERIFY2(r.out.contains(QStringLiteral("  %1  %2").arg(e.code).arg(e.entry)),
                     qPrintable(e.entry));
    }

    // Refused before anything is opened: exit 2 and a message that names the fault.
    void badCommandLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("global option without value")
            << QStringList{"--settings"} << "Falta el valor de --settings";
        QTest::newRow("unknown global option")
            << QStringList{"--bogus", "info"} << "Opción desconocida: --bogus";
        QTest::newRow("global flag with a value") << QStringList{"--si=1", "info"} << "--si no admite valor";
        QTest::newRow("unknown command option")
            << QStringList{"info", "--bogus"} << "Opción desconocida: --bogus";
        QTest::newRow("option of another command")
            << QStringList{"exportar-tarjetas", "--pdf", "a.pdf", "--formato", "tab"}
            << "Opción desconocida: --formato";
        QTest::newRow("command option without value")
            << QStringList{"analizar", "--desde"} << "Falta el valor de --desde";
        QTest::newRow("command flag with a value")
            << QStringList{"info", "--json=no"} << "--json no admite valor";
        // The value after "=" reaches the command's own checks.
        QTest::newRow("joined value checked")
            << QStringList{"analizar", "--desde=31/02/2024", "--hasta=01/03/2024"}
            << "Indique --desde y --hasta";
    }
    void badCommandLines()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const CliRun r = runCli(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Nothing reaches standard output when a line is rejected.
        QCOMPARE(r.out, QString());
    }

    void joinedValuesAndMissingDivision()
    {
        // Both global and command options accept the --name=value form.
        CliRun r = runIn(m_demo, {"--division=1", "bitacora", "--desde=01/01/2020", "--hasta=31/12/2030",
                                  "--tabla=Empresa"});
        QVERIFY2(r.code == 0, qPrintable(r.err));

        // A division that does not exist is exit 1, not 2: the line is well formed, but the
        // failure shows only once the database is read.
        r = runIn(m_demo, {"--division", "999", "divisiones", "listar"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("No existe la división 999")), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }

    void machineReadableOutput()
    {
        CliRun r = runIn(m_demo, {"info", "--json"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QJsonParseError error{};
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(o.value("configuracion").toString(), QStringLiteral("m.conf"));
        QCOMPARE(o.value("controlador").toString(), QStringLiteral("QSQLITE"));
        // toBool(true) makes a missing key count as true, so the check fails unless the key is
        // present and false.
        QCOMPARE(o.value("requiereActualizacion").toBool(true), false);
        QVERIFY(o.value("sesion").toInt() > 0);

        // Adds one holiday so that the inhabiles listing has a data row.
        QCOMPARE(runIn(m_demo, {"--division", "1", "inhabiles", "agregar", "25/12", "Navidad"}).code, 0);
        const QList<std::pair<QStringList, QString>> listings{
            {{"usuarios", "listar", "--encabezado"}, "usuario\tnombre\tnivel"},
            {{"divisiones", "listar", "--encabezado"}, "id\tnombre\tnombre_completo\tdatos"},
            {{"--division", "1", "inhabiles", "listar", "--encabezado"}, "dia\tnombre\tobligatorio"},
            {{"--division", "1", "permisos", "listar", "--encabezado"},
             "tarjeta\ttipo\tdescripcion_tipo\tdesde\thasta\tnombre\tautoriza\treferencia"}};
        // With --encabezado the first line is the header row.
        for (const auto& [args, header] : listings) {
            r = runIn(m_demo, args);
            QVERIFY2(r.code == 0, qPrintable(r.err));
            const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
            QCOMPARE(lines.value(0), header);
            // Every row has as many columns as the header names.
            for (const QString& line : lines)
                QCOMPARE(line.count('\t'), header.count('\t'));
        }
        r = runIn(m_demo, {"--division", "1", "inhabiles", "listar"});
        // Without --encabezado only the data row is written.
        QCOMPARE(r.out.split('\n', Qt::SkipEmptyParts), QStringList{"25/12\tNavidad\tno obligatorio"});
    }

    // A log file gets no carriage returns or escape sequences: nothing, or with --progreso whole
    // lines, one per tenth; summaries go to standard output.
    void progressOffTheTerminal()
    {
        // 200 employees times 3 days makes the 600 days expected in the summary.
        const QStringList analyse{"analizar", "--desde", "01/03/2024", "--hasta", "03/03/2024"};
        CliRun r = runIn(m_demo, analyse);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Without --progreso nothing is written to standard error when the output is not a
        // terminal.
        QCOMPARE(r.err, QString());
        QVERIFY(
            r.out.contains(QStringLiteral("600 días analizados de 200 empleados, 600 registros guardados.")));

        r = runIn(m_demo, QStringList{"--progreso"} + analyse);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(!r.err.contains('\r') && !r.err.contains('\x1b'));
        const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
        // At most one line for each tenth from 0 to 100 gives at most 11 lines, and at least a
        // start and an end.
        QVERIFY2(lines.size() >= 2 && lines.size() <= 11, qPrintable(r.err));
        int last = -1;
        for (const QString& line : lines) {
            // Each line must start with a whole percentage, then " % ", then some text.
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(\\d+) % \\S")).match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            // Percentages must strictly increase and finish at 100.
            QVERIFY(m.captured(1).toInt() > last);
            last = m.captured(1).toInt();
        }
        QCOMPARE(last, 100);

        r = runIn(m_demo, {"--progreso", "--si", "exportar-empleados", "e.txt", "--formato", "tab"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.startsWith(QStringLiteral("El proceso de exportación ha concluído exitosamente.")),
                 qPrintable(r.out));
        QVERIFY(!r.err.contains('\r') && !r.err.contains('\x1b'));
        // The export's closing message goes to standard output only, never to the progress stream.
        QVERIFY(!r.err.contains(QStringLiteral("El proceso de exportación")));

        // A page-drawing command without a runtime folder keeps Qt's note about it to itself.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without XDG_RUNTIME_DIR, standard error must still stay empty.
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        r = runIn(m_demo,
                  {"reporte", "3000", "--desde", "01/03/2024", "--hasta", "03/03/2024", "--pdf", "r.pdf"},
                  env);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.err, QString());
    }

    // Ctrl+C stops the analysis with exit 130, as a shell reports an interrupted program, and
    // the summary counts the employees it reached.
    void interruptedAnalysis()
    {
        // The 35-year span keeps the analysis running long enough to interrupt it part-way.
        QProcess p;
        p.setWorkingDirectory(m_demo.path());
        p.start(marcora::test::cliPath(), {"--settings", "m.conf", "--progreso", "analizar", "--desde",
                                           "01/01/1990", "--hasta", "31/12/2024"});
        QVERIFY(p.waitForStarted());
        QString err;
        // The comma expression keeps appending standard error and retries until a '%' shows that
        // progress has started.
        QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromUtf8(p.readAllStandardError()), err.contains('%')),
                                 60000);
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(120000));
        // A normal exit with code 130 means the program caught the signal and ended on its own,
        // rather than being killed by it.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 130);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QRegularExpressionMatch m =
            QRegularExpression(
                QStringLiteral("(\\d+) días analizados de (\\d+) empleados \\(de 200 seleccionados\\)"))
                .match(out);
        QVERIFY2(m.hasMatch(), qPrintable(out));
        const int employees = m.captured(2).toInt();
        QVERIFY(employees >= 1 && employees < 200);
        // Whole days of the employees before the one it stopped in, and no more than the last one's.
        const qint64 span = QDate(1990, 1, 1).daysTo(QDate(2024, 12, 31)) + 1;
        QVERIFY(m.captured(1).toLongLong() >= (employees - 1) * span);
        QVERIFY(m.captured(1).toLongLong() <= employees * span);
    }

    // At a terminal the bar is drawn in place, unless TERM says the terminal cannot.
    void progressOnTheTerminal()
    {
        const QStringList analyse{"analizar", "--desde", "01/03/2024", "--hasta", "03/03/2024"};
        TerminalRun t = runOnTerminal(m_demo, analyse, "xterm");
        QVERIFY(WIFEXITED(t.status) && WEXITSTATUS(t.status) == 0);
        // On xterm the drawn bar must reach "] 100% ".
        QVERIFY2(t.screen.contains("] 100% "), t.screen.constData());
        t = runOnTerminal(m_demo, analyse, "dumb");
        QVERIFY(WIFEXITED(t.status) && WEXITSTATUS(t.status) == 0);
        // With TERM=dumb there are no escape sequences and no bar at all.
        QVERIFY2(!t.screen.contains('\x1b') && !t.screen.contains("] 100% "), t.screen.constData());
    }

    // The desktop program refuses what it does not know instead of starting anyway.
    void desktopProgramArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2;
        QTest::newRow("stray argument") << QStringList{"archivo"} << 2;
        QTest::newRow("settings without value") << QStringList{"--settings"} << 2;
        QTest::newRow("help") << QStringList{"--ayuda"} << 0;
        QTest::newRow("short help") << QStringList{"-h"} << 0;
    }
    void desktopProgramArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QProcess p;
        // MARCORA_BIN_DIR is a compile-time definition giving the folder of the desktop program.
        p.start(QStringLiteral(MARCORA_BIN_DIR "/marcora"), args);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), code);
        const QString out =
            QString::fromUtf8(code == 0 ? p.readAllStandardOutput() : p.readAllStandardError());
        QVERIFY2(out.contains(QStringLiteral("Uso: marcora ")), qPrintable(out));
        if (code != 0)
            QVERIFY2(out.contains(args.first()), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestCliUso)
#include "tst_cli_uso.moc"
