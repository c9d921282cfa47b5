/*
 * Exercises EmployeeImportRun, which reads a tab-separated employee file line by line and checks
 * each field. It stores accepted employees in Emplea, writes refused lines to a report and ends
 * with one summary through the prompter. Each test builds a fresh TempInstallation and writes its
 * source and any photographs into a temporary folder. It runs the import with options built by
 * options(), then inspects the counters, the prompter texts, the report and the rows read back by
 * employees(). Tests whose data function calls engines() repeat over every engine row
 * TempInstallation supplies; the others use SQLite. Further tests cover cancelling, updating
 * existing employees, where the report may go and the per-division choice lists.
 */
#include "core/cardnumbers.h"
#include "import/employeeimportchoices.h"
#include "import/employeeimportrun.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

using namespace marcora;
using namespace marcora::import;
using test::TempInstallation;

namespace {

// A 1x1 24-bit Windows bitmap.
QByteArray tinyBitmap()
{
    // The 58 bytes are a 14-byte file header, a 40-byte info header and one 24-bit pixel padded to
    // four bytes. The size, pixel offset, header size, width, height, planes and bit depth are
    // stored little-endian, as the bitmap format requires.
    QByteArray b(58, '\0');
    auto put32 = [&b](int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    auto put16 = [&b](int at, quint16 v) { qToLittleEndian(v, b.data() + at); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, 58);
    put32(10, 54);
    put32(14, 40);
    put32(18, 1);
    put32(22, 1);
    put16(26, 1);
    put16(28, 24);
    // Only the first pixel byte is non-zero.
    b[54] = char(0xff);
    return b;
}

// Columns 1 to 13 are stored under their index as text: 1 Emp, 2 ID2, 3 Name, 4 Pat, 5 Mat, 6
// Full, 7 Normal, 8 Extra, 9 DepID, 10 Add01, 11 Add05, 12 Picture, 13 PrivEnt. Full is written
// through the dialect's identifier function, and a query error aborts the run.
QMap<QString, QVariantMap> employees()
{
    QSqlQuery q(storage::Database::connection());
    const auto d = storage::Database::dialect();
    if (!q.exec(QStringLiteral(
                    "SELECT ID, Emp, ID2, Name, Pat, Mat, %1, Normal, Extra, DepID, Add01, Add05, Picture, "
                    "PrivEnt FROM Emplea")
                    .arg(d.id(QStringLiteral("Full")))))
        qFatal("%s", qPrintable(q.lastError().text()));
    QMap<QString, QVariantMap> out;
    while (q.next()) {
        QVariantMap m;
        for (int i = 1; i < 14; ++i)
            m.insert(QString::number(i), q.value(i));
        // Rows are keyed by ID, which holds the 15-digit card key.
        out.insert(q.value(0).toString(), m);
    }
    return out;
}

} // namespace

class TstEmployeeImportRun : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Truncate replaces any earlier file of the same name, and a write failure aborts the whole
    // run through qFatal.
    QString write(const QString& name, const QByteArray& data)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write fixture");
        f.write(data);
        return path;
    }

    // A missing report yields a marker no expected text equals, so the comparison fails instead of
    // reading nothing.
    static QString readReport(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<no report>");
    }

    EmployeeImportOptions options(const QString& source)
    {
        EmployeeImportOptions o;
        o.sourcePath = source;
        o.reportPath = m_dir.filePath(QStringLiteral("informe.log"));
        o.divisionId = 1;
        o.normal = 10;
        o.extra = 20;
        o.department = 30;
        o.fieldLabels = {QStringLiteral("Puesto"), QStringLiteral("Área"), QStringLiteral("Turno"), QString(),
                         QString()};
        o.pictures = true;
        return o;
    }

    // Adds the engine column and one row per engine for the data functions that call it.
    static void engines() { TempInstallation::engineRows(); }

private slots:
    // Every check of a line, in its order, with the report's numbering from 0.
    void linesAndReport_data() { engines(); }
    void linesAndReport()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        write(QStringLiteral("FOTO.BMP"), tinyBitmap());
        write(QStringLiteral("foto.jpg"), tinyBitmap());
        write(QStringLiteral("mala.bmp"), "no es un mapa de bits");
        const QByteArray l31(31, 'x'), l51(51, 'y');
        // Literals are split right after a hex escape, as with Pe\xf1 here, so the next letter or
        // digit is not read as more hex digits.
        const QList<QByteArray> lines{
            "42\t1001\tAna",                    // 0 accepted
            "00042\t1002\tOtra",                // 1 same card
            "\t1\tx",                           // 2
            "0\t1\tx",                          // 3
            "12a\t1\tx",                        // 4
            "1234567890123456\t1\tx",           // 5
            "5\t\tx",                           // 6
            "5\t" + l31 + "\tx",                // 7
            "5\t1\t",                           // 8
            "5\t1\t" + l31,                     // 9
            "5\t1\tx\t" + l31,                  // 10
            "5\t1\tx\tp\t" + l31,               // 11
            "5\t1\tx\tp\tm\t\t\t" + l51,        // 12
            "5\t1\tx\t\t\t\t\t\t\t\tfalta.bmp", // 13
            "5\t1\tx\t\t\t\t\t\t\t\tfoto.jpg",  // 14
            "5\t1\tx\t\t\t\t\t\t\t\tmala.bmp",  // 15
            " 7 \t 2002 \tJos\xe9\tPe\xf1"
            "a\t\ta1\t\t\t\ta5\tFOTO.BMP\tdemás", // 16 accepted, Latin-1, 12 fields
            "8\t3003\tJos\xc3\xa9\tP\tM\tq",      // 17 accepted, UTF-8, last field one char
        };
        QByteArray data;
        for (const QByteArray& l : lines)
            data += l + "\r\n";
        data += QByteArray(100'000, '9') + "\r\n"; // 18: far too long for any employee
        const QString source = write(QStringLiteral("empleados.txt"), data + "\r\n");

        test::ScriptedPrompter prompter;
        core::NullJobContext job;
        EmployeeImportRun run(options(source), prompter);
        QStringList pictures;
        // Only file names are kept, so the comparison does not depend on the temporary folder.
        run.onPicture = [&pictures](const QString& p) { pictures << QFileInfo(p).fileName(); };
        QCOMPARE(run.run(job), core::RunOutcome::Completed);
        QCOMPARE(run.counters().processed, 19);
        QCOMPARE(run.counters().accepted, 3);
        QCOMPARE(run.counters().rejected, 16);
        QCOMPARE(pictures, QStringList{QStringLiteral("FOTO.BMP")});
        QCOMPARE(
            prompter.texts(),
            QStringList{
                QStringLiteral("El proceso de importación ha concluído.\r\n\r\nde 19 registros, 3 han sido "
                               "importados del archivo: ") +
                source +
                QStringLiteral("\r\nRechazados: 1 ilegible, 14 con datos no válidos, 1 repetido en el "
                               "archivo.")});

        // Photograph reasons quote the full path, which is built from the temporary folder.
        const QString folder = m_dir.path() + QLatin1Char('/');
        const QStringList reasons{
            QString(),
            QStringLiteral(
                "El empleado con número de tarjeta 000000000000042 ya existe en la base de datos."),
            QStringLiteral("No ha sido posible obtener el número de tarjeta."),
            QStringLiteral("El número de tarjeta debe ser numérico."),
            QStringLiteral("El número de tarjeta debe ser numérico."),
            QStringLiteral("El número de tarjeta debe ser hasta de 15 dígitos."),
            QStringLiteral("No ha sido posible obtener el número de nómina."),
            QStringLiteral("El número de nómina debe ser hasta de 30 caracteres."),
            QStringLiteral("No ha sido posible obtener el nombre del empleado."),
            QStringLiteral("El nombre del empleado debe ser hasta de 30 caracteres."),
            QStringLiteral("El apellido paterno del empleado debe ser hasta de 30 caracteres."),
            QStringLiteral("El apellido materno del empleado debe ser hasta de 30 caracteres."),
            QStringLiteral("El campo adicional 3 (Turno) debe ser hasta de 50 caracteres."),
            QStringLiteral("No se ha encontrado el archivo con la fotografía: ") + folder + "falta.bmp",
            QStringLiteral("La fotografía no es un mapa de bits de Windows (*.bmp): ") + folder + "foto.jpg",
            QStringLiteral("Imposible cargar la imagen:") + folder +
                "mala.bmp. El archivo no es un mapa de bits.",
        };
        QString expected;
        for (int i = 1; i < reasons.size(); ++i)
            expected +=
                QStringLiteral("Linea %1:").arg(i) + QString::fromLatin1(lines[i]) + '\n' + reasons[i] + '\n';
        expected +=
            QStringLiteral("Linea 18:(línea de 100000 caracteres)\nLa línea es demasiado larga para ser un "
                           "empleado.\n");
        QCOMPARE(readReport(options(source).reportPath), expected);

        const auto rows = employees();
        QCOMPARE(rows.size(), 3);
        // Empty surnames are stored as NULL. Full joins name, paternal and maternal surnames with
        // single blanks, hence the two trailing blanks after Ana.
        const QVariantMap ana = rows.value(QStringLiteral("000000000000042"));
        QCOMPARE(ana.value("1").toInt(), 1);
        QCOMPARE(ana.value("2").toString(), QStringLiteral("1001"));
        QCOMPARE(ana.value("3").toString(), QStringLiteral("Ana"));
        QVERIFY(ana.value("4").isNull());
        QVERIFY(ana.value("5").isNull());
        QCOMPARE(ana.value("6").toString(), QStringLiteral("Ana  "));
        QCOMPARE(ana.value("7").toInt(), 10);
        QCOMPARE(ana.value("8").toInt(), 20);
        QCOMPARE(ana.value("9").toInt(), 30);
        // No photograph was given, so Picture is NULL and PrivEnt reads as false.
        QVERIFY(ana.value("12").isNull());
        QVERIFY(!storage::Dialect::toBool(ana.value("13")));
        const QVariantMap jose = rows.value(QStringLiteral("000000000000007"));
        QCOMPARE(jose.value("2").toString(), QStringLiteral("2002"));
        QCOMPARE(jose.value("6").toString(), QString::fromUtf8("José Peña "));
        QCOMPARE(jose.value("10").toString(), QStringLiteral("a1"));
        QCOMPARE(jose.value("11").toString(), QStringLiteral("a5"));
        QCOMPARE(jose.value("12").toByteArray(), tinyBitmap());
        const QVariantMap p8 = rows.value(QStringLiteral("000000000000008"));
        QCOMPARE(p8.value("6").toString(), QString::fromUtf8("José P M"));
        QCOMPARE(p8.value("10").toString(), QStringLiteral("q"));
    }

    // CR, LF and CR LF each end a line; "Linea N" counts the file's own lines, blank ones too; a
    // control character left inside a field refuses its line.
    void lineEnds_data()
    {
        QTest::addColumn<QList<QByteArray>>("ends");
        QTest::newRow("LF") << QList<QByteArray>{"\n", "\n", "\n", "\n", "\n"};
        QTest::newRow("CR") << QList<QByteArray>{"\r", "\r", "\r", "\r", "\r"};
        QTest::newRow("CR LF") << QList<QByteArray>{"\r\n", "\r\n", "\r\n", "\r\n", "\r\n"};
        QTest::newRow("mixed") << QList<QByteArray>{"\r", "\r\n", "\n", "\r", "\n"};
        QTest::newRow("none at the end") << QList<QByteArray>{"\r", "\r", "\r", "\r", ""};
    }
    void lineEnds()
    {
        QFETCH(QList<QByteArray>, ends);
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        const QList<QByteArray> lines{"101\t5001\tUno", "", "x\t5\tMal",
                                      "102\t50\x01"
                                      "02\tDos",
                                      "103\t5003\tTres"};
        QByteArray data;
        for (int i = 0; i < lines.size(); ++i)
            data += lines[i] + ends[i];
        const QString source = write(QStringLiteral("finales.txt"), data);
        test::ScriptedPrompter prompter;
        core::NullJobContext job;
        EmployeeImportRun run(options(source), prompter);
        QCOMPARE(run.run(job), core::RunOutcome::Completed);
        QCOMPARE(run.counters().processed, 4);
        QCOMPARE(run.counters().accepted, 2);
        const auto rows = employees();
        // Only cards 101 and 103 are stored, under their cardKey form.
        QCOMPARE(rows.keys(), (QStringList{core::cardKey(qint64(101)), core::cardKey(qint64(103))}));
        QCOMPARE(rows.value(core::cardKey(qint64(101))).value("3").toString(), QStringLiteral("Uno"));
        QCOMPARE(rows.value(core::cardKey(qint64(103))).value("3").toString(), QStringLiteral("Tres"));
        QCOMPARE(readReport(options(source).reportPath),
                 QStringLiteral("Linea 2:x\t5\tMal\nEl número de tarjeta debe ser numérico.\n"
                                "Linea 3:102\t50\x01"
                                "02\tDos\nEl campo 2 contiene caracteres de control.\n"));
    }

    // Cancelling writes no report and leaves Emplea as it was.
    void cancel_data() { engines(); }
    void cancel()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY(inst.ok());
        // An employee stored before the run, which must be the only row left after cancelling.
        QVERIFY(
            inst.exec(QStringLiteral("INSERT INTO Emplea (ID, Emp, ID2, Name) VALUES (?, 1, '1', 'Previo')"),
                      {core::cardKey(qint64(900))}));
        QByteArray data;
        // 300 lines: odd i uses i as its card, and even i uses card 0, which is refused, so
        // accepted and refused lines alternate.
        for (int i = 1; i <= 300; ++i)
            data += QByteArray::number(i % 2 ? i : 0) + "\t" + QByteArray::number(i) + "\tNombre\n";
        const QString source = write(QStringLiteral("muchos.txt"), data);
        test::ScriptedPrompter prompter;
        core::CallbackJobContext job;
        QStringList questions;
        // Asks to cancel once done passes half of total, so the stop falls in the middle of the
        // file.
        job.onProgress = [&job](qint64 done, qint64 total, const QString&) {
            if (done * 2 > total)
                job.requestCancel();
        };
        // Confirms the cancel and records the question, so the test can check it was asked exactly
        // once.
        job.onConfirmCancel = [&questions](const QString& q) {
            questions << q;
            return true;
        };
        // Removes any report left from an earlier test, so its absence afterwards shows that none
        // was written.
        QFile::remove(options(source).reportPath);
        EmployeeImportRun run(options(source), prompter);
        QCOMPARE(run.run(job), core::RunOutcome::Cancelled);
        QCOMPARE(questions, QStringList{EmployeeImportRun::cancelQuestion()});
        QVERIFY(!QFile::exists(options(source).reportPath));
        // Odd-numbered lines accepted before the cancel must not remain in Emplea.
        QCOMPARE(employees().keys(), QStringList{core::cardKey(qint64(900))});
    }

    // "Actualizar" rewrites names, payroll number and additional fields of an employee of this
    // division and keeps the rest; an employee of another division, or "No modificar", is refused.
    void existingEmployees_data()
    {
        QTest::addColumn<TempInstallation::Engine>("engine");
        QTest::addColumn<bool>("update");
        for (auto e : TempInstallation::engines()) {
            QTest::addRow("%s actualizar", qPrintable(TempInstallation::engineName(e))) << e << true;
            QTest::addRow("%s no modificar", qPrintable(TempInstallation::engineName(e))) << e << false;
        }
    }
    void existingEmployees()
    {
        QFETCH(TempInstallation::Engine, engine);
        QFETCH(bool, update);
        TempInstallation inst(engine);
        QVERIFY(inst.ok());
        // Card 1 belongs to division 1, the one options() imports into, and card 2 to division 2.
        // Both start with the same names and numbers.
        const QString insert =
            QStringLiteral("INSERT INTO Emplea (ID, Emp, ID2, Name, Mat, Normal, Extra, DepID, "
                           "Add01) VALUES (?, ?, 'old', 'Viejo', 'Soto', 5, 6, 7, 'a')");
        QVERIFY(inst.exec(insert, {core::cardKey(qint64(1)), 1}));
        QVERIFY(inst.exec(insert, {core::cardKey(qint64(2)), 2}));
        const QString source = write(QStringLiteral("act.txt"), "1\tN1\tNuevo\tPat\n2\tN2\tOtro\n");
        test::ScriptedPrompter prompter;
        core::NullJobContext job;
        EmployeeImportOptions o = options(source);
        o.updateExisting = update;
        EmployeeImportRun run(o, prompter);
        QCOMPARE(run.run(job), core::RunOutcome::Completed);
        QCOMPARE(run.counters().accepted, update ? 1 : 0);
        QCOMPARE(run.updated(), update ? 1 : 0);

        const auto rows = employees();
        const QVariantMap one = rows.value(core::cardKey(qint64(1)));
        QCOMPARE(one.value("2").toString(), update ? QStringLiteral("N1") : QStringLiteral("old"));
        QCOMPARE(one.value("3").toString(), update ? QStringLiteral("Nuevo") : QStringLiteral("Viejo"));
        // Fields the line leaves empty keep their stored values.
        QCOMPARE(one.value("4").toString(), update ? QStringLiteral("Pat") : QString());
        QCOMPARE(one.value("5").toString(), QStringLiteral("Soto"));
        // With update, Full is rebuilt from the new name and surname and the stored maternal
        // surname. Without it, Full stays unset from the insert.
        QCOMPARE(one.value("6").toString(), update ? QStringLiteral("Nuevo Pat Soto") : QString());
        QCOMPARE(one.value("10").toString(), QStringLiteral("a"));
        // Division, schedule, overtime and department keep 1, 5, 6 and 7, not the 10, 20 and 30 of
        // the options.
        QCOMPARE(one.value("1").toInt(), 1);
        QCOMPARE(one.value("7").toInt(), 5);
        QCOMPARE(one.value("8").toInt(), 6);
        QCOMPARE(one.value("9").toInt(), 7);
        // The division 2 employee is untouched in both modes.
        QCOMPARE(rows.value(core::cardKey(qint64(2))).value("3").toString(), QStringLiteral("Viejo"));

        // Card 2 is refused with the already-exists text either way, while card 1 is logged as
        // updated or as existing.
        const QString exists2 = QStringLiteral(
            "Linea 1:2\tN2\tOtro\nEl empleado con número de tarjeta 000000000000002 ya existe en la "
            "base de datos.\n");
        QCOMPARE(readReport(o.reportPath),
                 update ? QStringLiteral("Linea 0:1\tN1\tNuevo\tPat\nEl empleado con número de tarjeta "
                                         "000000000000001 ha sido actualizado.\n") +
                              exists2
                        : QStringLiteral("Linea 0:1\tN1\tNuevo\tPat\nEl empleado con número de tarjeta "
                                         "000000000000001 ya existe en la base de datos.\n") +
                              exists2);
    }

    void emptySourceLeavesNoReport()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        // A file holding only one line end counts as empty: the run fails, shows one error and
        // writes no report.
        const QString source = write(QStringLiteral("vacio.txt"), "\r\n");
        QFile::remove(options(source).reportPath);
        test::ScriptedPrompter prompter;
        core::NullJobContext job;
        EmployeeImportRun run(options(source), prompter);
        QCOMPARE(run.run(job), core::RunOutcome::Failed);
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Error: El archivo seleccionado está vacío.")});
        QVERIFY(!QFile::exists(options(source).reportPath));
    }

    // A report named through a link to the source is the source: refused before anything is
    // written, and the source keeps every byte.
    void reportNeverOverwritesSource_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("symlink") << QStringLiteral("symlink");
        QTest::newRow("hardlink") << QStringLiteral("hardlink");
        QTest::newRow("other spelling") << QStringLiteral("dotdot");
    }
    void reportNeverOverwritesSource()
    {
        QFETCH(QString, how);
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        const QByteArray data = "42\t1001\tAna\r\n";
        const QString source = write(QStringLiteral("fuente-%1.txt").arg(how), data);
        // The report path reaches the source in three ways: a symbolic link, a hard link made with
        // POSIX link(), or a path through sub/.. that names the same file.
        QString report = m_dir.filePath(QStringLiteral("informe-%1.txt").arg(how));
        if (how == QLatin1String("symlink"))
            QVERIFY(QFile::link(source, report));
        else if (how == QLatin1String("hardlink"))
            QCOMPARE(::link(QFile::encodeName(source).constData(), QFile::encodeName(report).constData()), 0);
        else
            report = m_dir.path() + QStringLiteral("/sub/../fuente-%1.txt").arg(how);
        // sub must exist for the sub/.. spelling to resolve to the folder.
        QDir(m_dir.path()).mkdir(QStringLiteral("sub"));

        // checkChoices refuses the pair before any run. The run itself must fail as well, leaving
        // every source byte and an empty Emplea.
        QCOMPARE(EmployeeImportRun::checkChoices(source, report, true),
                 QStringLiteral(
                     "Error: El archivo de origen de empleados y el de informe no pueden ser el mismo."));
        EmployeeImportOptions o = options(source);
        o.reportPath = report;
        test::ScriptedPrompter prompter;
        core::NullJobContext job;
        EmployeeImportRun run(o, prompter);
        QCOMPARE(run.run(job), core::RunOutcome::Failed);
        QFile f(source);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), data);
        QVERIFY(employees().isEmpty());
    }

    // A failed run leaves an existing report file as it was; a completed one replaces it whole.
    void reportReplacedOnlyAtTheEnd()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        const QString source = write(QStringLiteral("uno.txt"), "42\t1001\tAna\r\nx\t1\tMal\r\n");
        EmployeeImportOptions o = options(source);
        o.reportPath = write(QStringLiteral("previo.log"), "informe anterior\n");
        o.normal = 10;
        test::ScriptedPrompter prompter;
        core::CallbackJobContext job;
        // Cancel is requested before run starts, so the first run ends Cancelled and the earlier
        // report must keep its text.
        job.requestCancel();
        {
            EmployeeImportRun run(o, prompter);
            QCOMPARE(run.run(job), core::RunOutcome::Cancelled);
        }
        QCOMPARE(readReport(o.reportPath), QStringLiteral("informe anterior\n"));
        core::NullJobContext plain;
        EmployeeImportRun run(o, prompter);
        QCOMPARE(run.run(plain), core::RunOutcome::Completed);
        // The completed run's report starts with its only refused line, so the old text is gone.
        QVERIFY(readReport(o.reportPath).startsWith(QStringLiteral("Linea 1:x\t1\tMal\n")));
        // Exactly one file starts with previo.log, so no temporary or leftover copy stays beside
        // the report.
        QCOMPARE(
            QDir(m_dir.path()).entryList({QStringLiteral("previo.log*")}, QDir::Files | QDir::Hidden).size(),
            1);
    }

    // A photograph name that leads to a device or a pipe refuses the line instead of reading
    // forever or waiting forever.
    void photographMustBeARegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("device") << QStringLiteral("device");
        QTest::newRow("fifo") << QStringLiteral("fifo");
    }
    void photographMustBeARegularFile()
    {
        QFETCH(QString, kind);
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        // The photograph is made a link to /dev/zero, which never reaches end of file when read,
        // or a FIFO, whose open for reading blocks until a writer appears.
        const QString photo = m_dir.filePath(kind + QStringLiteral(".bmp"));
        QFile::remove(photo);
        if (kind == QLatin1String("device"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), photo));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(photo).constData(), 0600), 0);
        const QString source =
            write(kind + QStringLiteral(".txt"), "5\t1\tx\t\t\t\t\t\t\t\t" + kind.toLatin1() + ".bmp\r\n");
        EmployeeImportOptions o = options(source);
        o.reportPath = m_dir.filePath(kind + QStringLiteral(".log"));
        test::ScriptedPrompter prompter;
        core::NullJobContext job;
        EmployeeImportRun run(o, prompter);
        QCOMPARE(run.run(job), core::RunOutcome::Completed);
        QCOMPARE(run.counters().rejected, 1);
        QVERIFY2(
            readReport(o.reportPath).endsWith(QStringLiteral(". La fotografía no es un archivo común.\n")),
            qPrintable(readReport(o.reportPath)));
    }

    void choicesOfADivision()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        // Division 1 gets three schedules with types 1, 4 and 3; division 2 gets one.
        QVERIFY(inst.exec(QStringLiteral("INSERT INTO Horario (Emp, Name, Type) VALUES (1, 'Oficina', 1), "
                                         "(1, 'Extra noche', 4), (2, 'Otra', 1), (1, 'Almacén', 3)")));
        QVERIFY(
            inst.exec(QStringLiteral("INSERT INTO Dep (Emp, Name) VALUES (1, 'Ventas'), (2, 'Compras')")));
        EmployeeImportChoices c;
        QVERIFY(c.load(1));
        // Two of division 1's schedules land in schedules and the type 4 one in overtime. Almacén
        // comes first, ahead of Oficina.
        QCOMPARE(c.schedules.size(), 2);
        QCOMPARE(c.schedules[0].name, QString::fromUtf8("Almacén"));
        QCOMPARE(c.overtime.size(), 1);
        QCOMPARE(c.departments.size(), 1);
        // find matches despite the surrounding blanks and different letter case, returning the
        // stored id. A department of division 2 is not found in division 1's list.
        QCOMPARE(EmployeeImportChoices::find(c.schedules, QStringLiteral(" oficina ")), c.schedules[1].id);
        QVERIFY(!EmployeeImportChoices::find(c.departments, QStringLiteral("Compras")));
    }
};

QTEST_GUILESS_MAIN(TstEmployeeImportRun)
#include "tst_employeeimportrun.moc"
