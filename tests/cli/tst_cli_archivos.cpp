// The files the console writes for the user (reports, exports, card sheets, the employee import
// report, demo clock files) are whole or not there: a full disk fails the command with a Spanish
// message naming the file and leaves the older file; a link planted at the target is replaced,
// never written through. The card templates it reads must be regular files of a sane size.
#include "support/clirun.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using marcora::test::CliOptions;
using marcora::test::CliRun;
using marcora::test::runCli;

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A small filesystem of its own, so that it can be filled; only root may mount one.
class FullDisk
{
public:
    explicit FullDisk(const QString& folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        if (::geteuid() != 0)
            return;
        m_mounted = QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=2m", "tmpfs", folder}) == 0;
    }
    ~FullDisk()
    {
        if (m_mounted)
            QProcess::execute("umount", {"-l", m_folder});
    }
    bool mounted() const { return m_mounted; }
    // Takes every free byte left.
    void fill()
    {
        QFile f(QDir(m_folder).filePath("relleno"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'r');
        while (f.write(block) == block.size()) {
        }
        const QByteArray byte(1, 'r');
        while (f.write(byte) == 1) {
        }
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

const QStringList kMarch{"--desde", "01/03/2024", "--hasta", "31/03/2024"};

} // namespace

class TestCliArchivos : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_template;

    QString dbFile(const QString& name) const { return m_dir.filePath("db/" + name); }

    CliRun cli(const QStringList& args, int timeoutMs = 120000)
    {
        CliOptions o;
        o.workDir = m_dir.path();
        o.timeoutMs = timeoutMs;
        return runCli(QStringList{"--settings", "m.conf"} + args, o);
    }

    // Each writer, with %1 where the output file goes.
    void writers()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("reporte pdf") << (QStringList{"reporte", "3000", "--pdf", "%1"} + kMarch);
        QTest::newRow("reporte csv") << (QStringList{"reporte", "3010", "--csv", "%1"} + kMarch);
        QTest::newRow("reporte xlsx") << (QStringList{"reporte", "3010", "--xlsx", "%1"} + kMarch);
        QTest::newRow("reporte qrp") << (QStringList{"reporte", "3000", "--qrp", "%1"} + kMarch);
        QTest::newRow("exportar-nomina")
            << (QStringList{"--si", "exportar-nomina", "%1", "--tipo", "faltas"} + kMarch);
        QTest::newRow("exportar-empleados") << QStringList{"--si", "exportar-empleados", "%1"};
        QTest::newRow("exportar-tarjetas") << QStringList{"exportar-tarjetas", "--pdf", "%1"};
        QTest::newRow("importar-empleados --informe")
            << QStringList{"importar-empleados", "malos.txt", "--informe", "%1", "--horario", "Oficina"};
    }
    static QStringList withTarget(QStringList args, const QString& target)
    {
        args.replaceInStrings("%1", target);
        return args;
    }

private slots:
    void initTestCase()
    {
        ::umask(022);
        QVERIFY(m_dir.isValid());
        QCOMPARE(cli({"instalar", "--carpeta", "db"}).code, 0);
        CliRun r = cli({"demo", "--empleados", "4", "--dias", "31", "--desde", "01/03/2024"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = cli(QStringList{"analizar"} + kMarch);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Lines the employee import refuses, so that its report has something to say.
        QVERIFY(write(m_dir.filePath("malos.txt"), "x\t1\tSin tarjeta\n"));
        m_template = contents(dbFile("R1000.rtm"));
        QVERIFY(!m_template.isEmpty());
    }

    void cleanup() { write(dbFile("R1000.rtm"), m_template); }

    // In a folder shared with others, a link put where the output goes is replaced by the file;
    // the file it led to keeps its contents. The output takes the umask's mode like any document.
    void plantedLinkIsReplaced_data() { writers(); }
    void plantedLinkIsReplaced()
    {
        QFETCH(QStringList, args);
        const QString victim = m_dir.filePath("victima.txt");
        QVERIFY(write(victim, "privado"));
        const QString target =
            m_dir.filePath(QString("salida-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
        QFile::remove(target);
        QVERIFY(QFile::link(victim, target));

        const CliRun r = cli(withTarget(args, target));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(contents(victim), QByteArray("privado"));
        const QFileInfo out(target);
        QVERIFY(!out.isSymLink());
        QVERIFY(out.size() > 0);
        QCOMPARE(int(out.permissions() & 0x7777),
                 int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                     QFile::ReadGroup | QFile::ReadOther));
        QFile::remove(target);
    }

    // A full disk: the command fails, names the file and the cause in Spanish, and the file that
    // was there before is left as it was, with no partial file beside it.
    void fullDiskFailsAndKeepsTheOlderFile_data() { writers(); }
    void fullDiskFailsAndKeepsTheOlderFile()
    {
        QFETCH(QStringList, args);
        FullDisk disk(m_dir.filePath("lleno"));
        if (!disk.mounted())
            QSKIP("Hace falta montar un tmpfs (sólo como root).");
        const QString target = m_dir.filePath("lleno/salida");
        QVERIFY(write(target, "anterior"));
        disk.fill();

        const CliRun r = cli(withTarget(args, target));
        QVERIFY2(r.code != 0, qPrintable(r.out));
        QVERIFY2(r.err.contains("No es posible") && r.err.contains(target) &&
                     r.err.contains("no queda espacio en el disco"),
                 qPrintable(r.err));
        QVERIFY2(!r.out.contains("exitosamente"), qPrintable(r.out));
        QCOMPARE(contents(target), QByteArray("anterior"));
        QCOMPARE(QDir(m_dir.filePath("lleno")).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"relleno", "salida"}));
    }

    // The demo's clock files under --carpeta: links are replaced, a full disk fails the demo.
    void demoClockFiles()
    {
        const QString folder = m_dir.filePath("relojes");
        QVERIFY(QDir().mkpath(folder));
        const QString victim = m_dir.filePath("victima.txt");
        QVERIFY(write(victim, "privado"));
        QVERIFY(QFile::link(victim, folder + "/demo1-MicropointS.txt"));
        CliRun r = cli({"demo", "--empleados", "4", "--dias", "2", "--desde", "01/05/2024", "--carpeta",
                        folder, "--reemplazar"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(contents(victim), QByteArray("privado"));
        QVERIFY(!QFileInfo(folder + "/demo1-MicropointS.txt").isSymLink());

        FullDisk disk(m_dir.filePath("lleno"));
        if (!disk.mounted())
            QSKIP("Hace falta montar un tmpfs (sólo como root).");
        disk.fill();
        r = cli({"demo", "--empleados", "4", "--dias", "2", "--desde", "01/05/2024", "--carpeta",
                 m_dir.filePath("lleno"), "--reemplazar"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("no queda espacio en el disco"), qPrintable(r.err));
        QCOMPARE(QDir(m_dir.filePath("lleno")).entryList(QDir::Files | QDir::Hidden), QStringList{"relleno"});
    }

    // A template that cannot be used stops the cards: no PDF, exit 1, the reason naming the file.
    // A FIFO or a device does not hang or fill the memory. A missing one is only a warning: the
    // cards come out empty until one is designed.
    void badCardTemplate_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("code");
        QTest::newRow("not a template") << "text"
                                        << "no es una plantilla válida" << 1;
        QTest::newRow("another json") << "json"
                                      << "no es una plantilla válida" << 1;
        QTest::newRow("too many items") << "items"
                                        << "más de 2000 elementos" << 1;
        QTest::newRow("fifo") << "fifo"
                              << "no es un archivo común" << 1;
        QTest::newRow("link to /dev/zero") << "zero"
                                           << "no es un archivo común" << 1;
        QTest::newRow("too large") << "large"
                                   << "mide más de 16 MB" << 1;
        QTest::newRow("missing") << "missing"
                                 << "No se ha encontrado el archivo con el reporte" << 0;
    }
    void badCardTemplate()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QFETCH(int, code);
        const QString tpl = dbFile("R1000.rtm");
        QFile::remove(tpl);
        if (kind == "text") {
            QVERIFY(write(tpl, "esto no es una plantilla"));
        } else if (kind == "json") {
            QVERIFY(write(tpl, R"({"format": "marcora-prepared-report", "pages": []})"));
        } else if (kind == "items") {
            QByteArray items;
            for (int i = 0; i < 2001; ++i)
                items += QByteArray(i ? "," : "") + R"({"type": "line", "x": 0, "y": 0, "w": 1, "h": 1})";
            QVERIFY(write(tpl, R"({"format": "marcora-card-template", "items": [)" + items + "]}"));
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(tpl).constData(), 0600), 0);
        } else if (kind == "zero") {
            QVERIFY(QFile::link("/dev/zero", tpl));
        } else if (kind == "large") {
            QVERIFY(write(tpl, "{\"items\": []}" + QByteArray(17 * 1024 * 1024, ' ')));
        }
        const QString pdf = m_dir.filePath("tarjetas.pdf");
        const CliRun r = cli({"exportar-tarjetas", "--pdf", pdf}, 30000);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(tpl) && r.err.contains(reason), qPrintable(r.err));
        QCOMPARE(QFile::exists(pdf), code == 0);
        QFile::remove(tpl);
        QFile::remove(pdf);
    }

    // A source to import that is a FIFO or a device is refused at once instead of waiting forever.
    void importSourcesMustBeRegularFiles_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("importar-reloj") << QStringList{"importar-reloj", "%1"};
        QTest::newRow("importar-empleados")
            << QStringList{"importar-empleados", "%1", "--informe", "informe.txt", "--horario", "Oficina"};
    }
    void importSourcesMustBeRegularFiles()
    {
        QFETCH(QStringList, args);
        const QString fifo = m_dir.filePath("tuberia.txt");
        QFile::remove(fifo);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const CliRun r = cli(withTarget(args, fifo), 30000);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(fifo + ": no es un archivo común."), qPrintable(r.err));
        QVERIFY(!QFile::exists(m_dir.filePath("informe.txt")));
        QFile::remove(fifo);
    }

    // Backups and card sheets are recorded in the trail (a backup carries every table, password
    // hashes included); replacing the demo records each employee and the division it removes.
    // The trail's CSV keeps values from being taken as spreadsheet formulas.
    void trail()
    {
        const QString today = QDate::currentDate().toString("dd/MM/yyyy");
        const QStringList window{"bitacora", "--desde", today, "--hasta", today};
        CliRun r = cli({"respaldar", m_dir.filePath("copia.sqlite")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = cli({"exportar-tarjetas", "--pdf", m_dir.filePath("credenciales.pdf")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = cli(window);
        QVERIFY2(r.out.contains("Respaldo: " + m_dir.filePath("copia.sqlite")), qPrintable(r.out));
        QVERIFY2(r.out.contains("Archivo: " + m_dir.filePath("credenciales.pdf") + "; Credenciales: 4"),
                 qPrintable(r.out));

        r = cli(window + QStringList{"--tabla", "Emplea"});
        const qsizetype removedBefore = r.out.count("\tbaja\t");
        r = cli({"demo", "--empleados", "4", "--dias", "2", "--desde", "01/05/2024", "--reemplazar"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = cli(window + QStringList{"--tabla", "Emplea"});
        QCOMPARE(r.out.count("\tbaja\t") - removedBefore, 4);
        r = cli(window + QStringList{"--tabla", "Empresa"});
        QVERIFY2(r.out.contains("\tbaja\tEmpresa\t"), qPrintable(r.out));

        r = runCli(QStringList{"--settings", "m.conf", "usuarios", "agregar", "=1+2", "--nombre-completo",
                               "@SUMA(A1)"},
                   CliOptions{m_dir.path(), "Clave-1\n", 60000});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = cli(window + QStringList{"--tabla", "Users", "--csv"});
        QVERIFY2(r.out.contains(",'=1+2,"), qPrintable(r.out));
        QVERIFY(!r.out.contains(",=1+2,"));

        // The listing sent to a full disk fails instead of ending as if it were whole.
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.setStandardOutputFile("/dev/full");
        p.start(marcora::test::cliPath(),
                QStringList{"--settings", "m.conf"} + window + QStringList{"--csv"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(
            QString::fromUtf8(p.readAllStandardError())
                .contains("No es posible escribir la bitácora en la salida: no queda espacio en el disco."));
    }
};

QTEST_GUILESS_MAIN(TestCliArchivos)
#include "tst_cli_archivos.moc"
