/*
 * Checks the console's `reporte` command on one installation shared by both tests. initTestCase
 * installs it, fills it with a demo division of 4 employees over March 2024, and analyses that
 * month. The tests then check the day limit of the absenteeism report and the CSV and workbook
 * output of a table report.
 */
#include "support/clirun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using marcora::test::CliRun;
using marcora::test::runCli;

// `reporte` on the console over a small analysed demo division.
class TestCliReporte : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString d = m_dir.path();
        QCOMPARE(runCli({"--settings", "m.conf", "instalar", "--carpeta", "db"}, d).code, 0);
        const CliRun demo = runCli(
            {"--settings", "m.conf", "demo", "--empleados", "4", "--dias", "31", "--desde", "01/03/2024"}, d);
        QVERIFY2(demo.code == 0, qPrintable(demo.err));
        const CliRun an =
            runCli({"--settings", "m.conf", "analizar", "--desde", "01/03/2024", "--hasta", "31/03/2024"}, d);
        QVERIFY2(an.code == 0, qPrintable(an.err));
    }

    // The absenteeism grid covers at most 31 days, on the console as in the wizard.
    void absenteeismSpan()
    {
        const QString d = m_dir.path();
        // 01/03 to 01/04 counted inclusively is 32 days, one over the limit. The run is a usage
        // error, exit 2, and no PDF is written.
        CliRun r = runCli({"--settings", "m.conf", "reporte", "6000", "--desde", "01/03/2024", "--hasta",
                           "01/04/2024", "--pdf", "a.pdf"},
                          d);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("Ha seleccionado 32 días.")), qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("El reporte seleccionado no puede abarcar más de 31 días.")));
        QVERIFY(!QFile::exists(m_dir.filePath("a.pdf")));
        r = runCli({"--settings", "m.conf", "reporte", "6000", "--desde", "01/03/2024", "--hasta",
                    "31/03/2024", "--pdf", "a.pdf"},
                   d);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(QFile::exists(m_dir.filePath("a.pdf")));
    }

    // The table form from the console: CSV and workbook side by side, nothing else needed.
    void spreadsheetFiles()
    {
        const QString d = m_dir.path();
        const CliRun r = runCli({"--settings", "m.conf", "reporte", "3010", "--desde", "01/03/2024",
                                 "--hasta", "31/03/2024", "--csv", "b.csv", "--xlsx", "b.xlsx"},
                                d);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile csv(m_dir.filePath("b.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        // The CSV starts with the UTF-8 byte-order mark, followed by the column header.
        QVERIFY(
            lines.first().startsWith("\xEF\xBB\xBFTarjeta,N\xC3\xB3mina,Nombre,Departamento,Fecha,Tipo,"));
        // 4 employees times 31 days gives 124 rows. Splitting on line breaks also yields the
        // header and an empty piece after the final break, hence the -2.
        QCOMPARE(lines.size() - 2, 4 * 31); // a header, a row per employee-day, the last line break
        QFile xlsx(m_dir.filePath("b.xlsx"));
        QVERIFY(xlsx.open(QIODevice::ReadOnly));
        // An xlsx workbook is a zip archive, so the file starts with "PK".
        QVERIFY(xlsx.read(2) == "PK");
        QVERIFY(r.out.contains(QStringLiteral("124 renglones en b.csv")));
    }

private:
    // The temporary folder lives as long as the test object, so both tests use the installation
    // built in initTestCase.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestCliReporte)
#include "tst_cli_reporte.moc"
