// Builds the Debian package from this build tree, unpacks it into a temporary root and runs what
// it installed there.
#include "core/version.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace marcora;

namespace {

struct Run
{
    // Stays -1 when the process does not start or does not exit normally.
    int code = -1;
    QString out;
    QString err;
};

// Runs `program` to completion with the given environment and, if given, working directory. It
// returns the exit code and both outputs decoded as UTF-8.
Run run(const QString& program, const QStringList& args, const QString& workDir = {}, int timeoutMs = 60000,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    // Gives up after 10 seconds. The returned error names the program and the output is empty.
    if (!p.waitForStarted(10000))
        return {-1, {}, QStringLiteral("no arranca: ") + program};
    p.waitForFinished(timeoutMs);
    // A crash reports -1 rather than the exit code Qt would give.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    // Path of the built package, set in initTestCase; every later slot reads from it.
    QString m_deb;
    // Folder where the package is unpacked; the installed paths below are relative to it.
    QString m_root;

    // "usr/bin/marcora-cli" becomes "<m_root>/usr/bin/marcora-cli".
    QString rooted(const QString& path) const { return m_root + QLatin1Char('/') + path; }
    // The program's version with the package's first revision.
    static QString debianVersion() { return core::programVersion() + QStringLiteral("-1"); }

    // Completes `line` (words separated by blanks; the last one is being typed) with the
    // installed completion script and returns the offered words.
    QStringList complete(const QStringList& words)
    {
        // The script sources bash-completion and then the installed completion file passed as $1.
        // After shift, the remaining arguments are the words. COMP_CWORD points at the last word,
        // the one being typed, and COMP_POINT at the end of the line. For {"marcora-cli", "ins"},
        // COMP_CWORD is 1. Each reply is printed on its own line.
        const QString script = QStringLiteral(
            "source /usr/share/bash-completion/bash_completion; source \"$1\"; shift; "
            "COMP_WORDS=(\"$@\"); COMP_CWORD=$(( $# - 1 )); COMP_LINE=\"$*\"; COMP_POINT=${#COMP_LINE}; "
            "_marcora_cli; printf '%s\\n' \"${COMPREPLY[@]}\"");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Puts the unpacked usr/bin first, so a program the completion script looks up by name
        // resolves to the unpacked one.
        env.insert(QStringLiteral("PATH"),
                   rooted(QStringLiteral("usr/bin:")) + env.value(QStringLiteral("PATH")));
        // The "bash" after the script becomes $0, so the completion file is $1 and the words
        // follow.
        const Run r =
            run(QStringLiteral("bash"),
                QStringList{QStringLiteral("-c"), script, QStringLiteral("bash"),
                            rooted(QStringLiteral("usr/share/bash-completion/completions/marcora-cli"))} +
                    words,
                m_work.path(), 30000, env);
        // Dropping empty lines makes "no replies" an empty list. Sorting lets the expected lists
        // be written in any fixed order.
        QStringList offered = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        offered.sort();
        return offered;
    }

private slots:
    void initTestCase()
    {
        // A QSKIP in initTestCase skips every test in the class.
        for (const char* tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 no está instalado").arg(QLatin1String(tool))));
        QVERIFY(m_work.isValid());
        // CPackConfig.cmake is read from the folder above MARCORA_BIN_DIR.
        const QString buildDir = QDir(QStringLiteral(MARCORA_BIN_DIR "/..")).absolutePath();
        const QString out = m_work.filePath(QStringLiteral("paquete"));
        const Run r = run(QStringLiteral("cpack"),
                          {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), out,
                           QStringLiteral("--config"), buildDir + QStringLiteral("/CPackConfig.cmake")},
                          m_work.path(), 540000);
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        const Run arch = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
        // The name follows <name>_<program version>-1_<dpkg architecture>.deb, with the
        // architecture as dpkg prints it, trimmed of its newline.
        m_deb = out + QStringLiteral("/marcora_%1_%2.deb").arg(debianVersion(), arch.out.trimmed());
        // On failure, lists what cpack did write instead.
        QVERIFY2(QFile::exists(m_deb), qPrintable(QDir(out).entryList().join(QLatin1Char(' '))));
        m_root = m_work.filePath(QStringLiteral("raiz"));
        // dpkg-deb -x only extracts the files; nothing is installed and no package scripts run.
        const Run x = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_root});
        QVERIFY2(x.code == 0, qPrintable(x.err));
    }

    void containsTheProgramAndItsFiles()
    {
        // Each path must exist as a regular file in the unpacked tree.
        for (const char* f :
             {"usr/bin/marcora", "usr/bin/marcora-cli", "usr/share/applications/marcora.desktop",
              "usr/share/icons/hicolor/48x48/apps/marcora.png",
              "usr/share/icons/hicolor/128x128/apps/marcora.png",
              "usr/share/icons/hicolor/256x256/apps/marcora.png",
              "usr/share/icons/hicolor/scalable/apps/marcora.svg", "usr/share/man/man1/marcora-cli.1.gz",
              "usr/share/man/man1/marcora.1.gz", "usr/share/bash-completion/completions/marcora-cli",
              "usr/share/marcora/help/index.html", "usr/share/marcora/plantillas/R1000.rtm",
              "usr/share/marcora/plantillas/R1001.rtm", "usr/share/doc/marcora/tarjetas.md"})
            QVERIFY2(QFileInfo(rooted(QString::fromLatin1(f))).isFile(), f);
        // Nothing from the build or the tests comes along.
        const Run c = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_deb});
        // dpkg-deb -c lists every packaged path; test programs, "capturas" and anything under
        // usr/local must be absent.
        QVERIFY(!c.out.contains(QLatin1String("/tst_")));
        QVERIFY(!c.out.contains(QLatin1String("capturas")));
        QVERIFY(!c.out.contains(QLatin1String("usr/local")));

        // Libraries from the binaries, Qt's plugins by hand.
        const QString depends =
            run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, QStringLiteral("Depends")}).out;
        // "libqt6sql6 (" requires a version constraint on that entry. It also keeps
        // "libqt6sql6-sqlite" from satisfying it.
        for (const char* d : {"libqt6core6", "libqt6widgets6", "libqt6sql6 (", "libsodium", "pxlib1",
                              "libzint", "libqt6sql6-sqlite", "qt6-qpa-plugins"})
            QVERIFY2(depends.contains(QLatin1String(d)), qPrintable(depends));
        QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, QStringLiteral("Version")})
                     .out.trimmed(),
                 debianVersion());
        QVERIFY2(depends.contains(QLatin1String("qt6-translations-l10n")), qPrintable(depends));
        // Debian's long description lines stay within 80 characters.
        const QString description =
            run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, QStringLiteral("Description")}).out;
        // Every line of the Description field, summary included, is checked.
        for (const QString& line : description.split(QLatin1Char('\n')))
            QVERIFY2(line.size() <= 80, qPrintable(line));
    }

    // What Debian's policy asks of the documentation folder, and the software centres' metadata.
    void debianDocumentsAndMetadata()
    {
        const QString doc = rooted(QStringLiteral("usr/share/doc/marcora/"));
        QFile copyright(doc + QStringLiteral("copyright"));
        QVERIFY(copyright.open(QIODevice::ReadOnly));
        const QByteArray c = copyright.readAll();
        QVERIFY(c.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
        for (const char* linked : {"libsodium", "pxlib", "zint", "libxlsxwriter", "libpq", "SQLite", "Qt 6"})
            QVERIFY2(c.contains(linked), linked);
        const Run changelog = run(QStringLiteral("zcat"), {doc + QStringLiteral("changelog.Debian.gz")});
        QCOMPARE(changelog.code, 0);
        // The changelog's first entry must be for this package version, revision 1 included.
        QVERIFY2(changelog.out.startsWith(QStringLiteral("marcora (%1) ").arg(debianVersion())),
                 qPrintable(changelog.out));

        const QString metainfo =
            rooted(QStringLiteral("usr/share/metainfo/com.ortivex.marcora.metainfo.xml"));
        QVERIFY(QFile::exists(metainfo));
        // AppStream validation runs only where appstreamcli exists; --no-net keeps it from
        // checking anything online.
        if (!QStandardPaths::findExecutable(QStringLiteral("appstreamcli")).isEmpty()) {
            const Run v = run(QStringLiteral("appstreamcli"),
                              {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
            QVERIFY2(v.code == 0, qPrintable(v.out + v.err));
        }
        QFile desktop(rooted(QStringLiteral("usr/share/applications/marcora.desktop")));
        QVERIFY(desktop.open(QIODevice::ReadOnly));
        const QByteArray d = desktop.readAll();
        // The newlines around each key make it match whole lines only.
        QVERIFY(d.contains("\nTryExec=marcora\n"));
        QVERIFY(d.contains("\nStartupNotify=true\n"));
    }

    void unpackedProgramsRun()
    {
        const QString cli = rooted(QStringLiteral("usr/bin/marcora-cli"));
        Run r = run(cli, {QStringLiteral("--version")});
        QCOMPARE(r.code, 0);
        // The console prints its name and programVersion() and nothing else.
        QCOMPARE(r.out, QStringLiteral("marcora-cli %1\n").arg(core::programVersion()));
        // The desktop program answers without a display.
        QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
        bare.remove(QStringLiteral("DISPLAY"));
        bare.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // With both display variables removed, --version must still exit 0 with the same output.
        r = run(rooted(QStringLiteral("usr/bin/marcora")), {QStringLiteral("--version")}, {}, 60000, bare);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("marcora %1\n").arg(core::programVersion()));

        // A first installation made by the unpacked program gets the shipped card templates.
        r = run(cli,
                {QStringLiteral("--settings"), QStringLiteral("m.conf"), QStringLiteral("instalar"),
                 QStringLiteral("--carpeta"), QStringLiteral("datos")},
                m_work.path());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QLatin1String("Base de datos creada")));
        QVERIFY(QFile::exists(m_work.filePath(QStringLiteral("datos/marcora.sqlite"))));
        for (const char* t : {"R1000.rtm", "R1001.rtm"}) {
            QFile copied(m_work.filePath(QStringLiteral("datos/") + QLatin1String(t)));
            QFile shipped(rooted(QStringLiteral("usr/share/marcora/plantillas/") + QLatin1String(t)));
            QVERIFY2(copied.open(QIODevice::ReadOnly) && shipped.open(QIODevice::ReadOnly), t);
            // Copied templates are byte-identical to the packaged ones.
            QCOMPARE(copied.readAll(), shipped.readAll());
            // As private or as shared as the database itself.
            QCOMPARE(copied.permissions(),
                     QFileInfo(m_work.filePath(QStringLiteral("datos/marcora.sqlite"))).permissions());
        }
        // The same settings file points info at the installation just created.
        r = run(cli, {QStringLiteral("--settings"), QStringLiteral("m.conf"), QStringLiteral("info")},
                m_work.path());
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QLatin1String("Esquema: actual")));
    }

    void manPageListsTheCommands()
    {
        const Run r =
            run(QStringLiteral("zcat"), {rooted(QStringLiteral("usr/share/man/man1/marcora-cli.1.gz"))});
        QCOMPARE(r.code, 0);
        // The header carries the program version, and hyphens in the page are written as groff's
        // "\-".
        QVERIFY(r.out.startsWith(
            QStringLiteral(".TH MARCORA-CLI 1 \"\" \"Marcora %1\"").arg(core::programVersion())));
        for (const char* s : {".SS instalar\n", ".SS importar\\-reloj\n", "\\-\\-carpeta", "\\-\\-usuario",
                              "share/marcora/plantillas", "Sin \\-\\-formato: NomiPaq"})
            QVERIFY2(r.out.contains(QLatin1String(s)), s);
        QVERIFY(!r.out.contains(QLatin1Char('@')));
        // man itself reads it without a complaint.
        if (!QStandardPaths::findExecutable(QStringLiteral("man")).isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // MANWIDTH fixes the layout width. --warnings makes man report formatting problems on
            // standard error, which must stay empty.
            env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
            const Run m = run(QStringLiteral("man"),
                              {QStringLiteral("--warnings"), QStringLiteral("-l"),
                               rooted(QStringLiteral("usr/share/man/man1/marcora-cli.1.gz"))},
                              {}, 60000, env);
            QCOMPARE(m.code, 0);
            QCOMPARE(m.err, QString());
        }
    }

    // The options of each command as the manual page, the completion and the command's own help
    // show them: all three come from the parser's table and must name the same ones.
    void manualCompletionAndHelpAgree()
    {
        if (!QFile::exists(QStringLiteral("/usr/share/bash-completion/bash_completion")))
            QSKIP("bash-completion no está instalado");
        const QString page =
            run(QStringLiteral("zcat"), {rooted(QStringLiteral("usr/share/man/man1/marcora-cli.1.gz"))}).out;
        // Section by section: the global options, then one ".SS" per command.
        QMap<QString, QStringList> manual;
        // Options before the first ".SS" belong to the global section.
        QString section = QStringLiteral("(globales)");
        bool inOptions = false;
        static const QRegularExpression optionLine(QStringLiteral("^\\.BI? (\\\\-\\\\-[a-z0-9\\\\-]+)"));
        for (const QString& line : page.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String(".SH "))) {
                // Only the ".SH OPCIONES" section collects options until a command section starts;
                // every other ".SH" stops collecting.
                inOptions = line == QLatin1String(".SH OPCIONES");
                continue;
            }
            if (line.startsWith(QLatin1String(".SS "))) {
                // ".SS importar\-reloj" becomes the section "importar-reloj". Indexing the map
                // creates the entry, so a command with no options still gets compared.
                section = line.mid(4).replace(QLatin1String("\\-"), QLatin1String("-"));
                manual[section];
                inOptions = true;
                continue;
            }
            // Matches lines opening with ".B" or ".BI" followed by an escaped option name, such as
            // ".B \-\-carpeta".
            const QRegularExpressionMatch m = optionLine.match(line);
            if (inOptions && m.hasMatch())
                manual[section] << m.captured(1).replace(QLatin1String("\\-"), QLatin1String("-"));
        }
        // Guards against a parse that found almost no sections.
        QVERIFY(manual.size() > 20);
        QVERIFY2(manual.value(QStringLiteral("(globales)")).contains(QStringLiteral("--usuario")),
                 qPrintable(manual.value(QStringLiteral("(globales)")).join(' ')));
        for (auto it = manual.begin(); it != manual.end(); ++it) {
            QStringList fromPage = it.value();
            fromPage.sort();
            const bool global = it.key() == QLatin1String("(globales)");
            // Completion is asked right after "--": as the first word for the globals, and after
            // the command name for each command.
            const QStringList words =
                global ? QStringList{QStringLiteral("marcora-cli"), QStringLiteral("--")}
                       : QStringList{QStringLiteral("marcora-cli"), it.key(), QStringLiteral("--")};
            QCOMPARE(complete(words), fromPage);
            if (global)
                continue;
            // The command's own --help lists each option on a line starting with two spaces; those
            // options must equal the page's.
            const Run help =
                run(rooted(QStringLiteral("usr/bin/marcora-cli")), {it.key(), QStringLiteral("--help")});
            QCOMPARE(help.code, 0);
            QStringList fromHelp;
            static const QRegularExpression helpLine(QStringLiteral("^  (--[a-z0-9-]+)"));
            for (const QString& line : help.out.split(QLatin1Char('\n')))
                if (const QRegularExpressionMatch m = helpLine.match(line); m.hasMatch())
                    fromHelp << m.captured(1);
            fromHelp.sort();
            QCOMPARE(fromHelp, fromPage);
        }
    }

    void desktopEntryValidates()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
            QSKIP("desktop-file-validate no está instalado");
        const Run r = run(QStringLiteral("desktop-file-validate"),
                          {rooted(QStringLiteral("usr/share/applications/marcora.desktop"))});
        QCOMPARE(r.code, 0);
        // Any message from the validator fails the test, even a warning with exit code 0.
        QCOMPARE(r.out + r.err, QString());
    }

    void completion_data()
    {
        QTest::addColumn<QStringList>("words");
        // Expected replies are listed sorted, matching what complete() returns.
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("command") << QStringList{"marcora-cli", "ins"} << QStringList{"instalar"};
        QTest::newRow("after global options")
            << QStringList{"marcora-cli", "--settings", "m.conf", "--si", "importar-r"}
            << QStringList{"importar-reloj"};
        QTest::newRow("global option") << QStringList{"marcora-cli", "--ve"} << QStringList{"--version"};
        QTest::newRow("command options")
            << QStringList{"marcora-cli", "instalar", "--"}
            << QStringList{"--alias", "--carpeta", "--exigir-usuario", "--grupo", "--postgresql"};
        QTest::newRow("subcommand") << QStringList{"marcora-cli", "usuarios", ""}
                                    << QStringList{"agregar", "contrasena", "listar"};
        QTest::newRow("choices") << QStringList{"marcora-cli", "exportar-empleados", "e.txt", "--formato", ""}
                                 << QStringList{"coma", "dimep", "fijo", "tab"};
        // A value with no list to offer gets no replies at all.
        QTest::newRow("placeholder value")
            << QStringList{"marcora-cli", "instalar", "--alias", ""} << QStringList{};
        QTest::newRow("global user") << QStringList{"marcora-cli", "--usuario", "admin", "in"}
                                     << QStringList{"info", "inhabiles", "instalar"};
        QTest::newRow("global user option") << QStringList{"marcora-cli", "--us"} << QStringList{"--usuario"};
        // A numeric prefix offers every report code that starts with it.
        QTest::newRow("report codes") << QStringList{"marcora-cli", "reporte", "30"}
                                      << QStringList{"3000", "3001", "3010", "3011", "3020", "3030", "3040"};
        QTest::newRow("joined choice")
            << QStringList{"marcora-cli", "exportar-nomina", "--codificacion=u"} << QStringList{"utf-8"};
    }
    void completion()
    {
        // Checked per row, so each row is skipped separately when bash-completion is absent.
        if (!QFile::exists(QStringLiteral("/usr/share/bash-completion/bash_completion")))
            QSKIP("bash-completion no está instalado");
        QFETCH(QStringList, words);
        QFETCH(QStringList, offered);
        QCOMPARE(complete(words), offered);
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
