/*
 * Tests the clock-punch import window and the two employee import windows end to end against a
 * temporary SQLite installation. Each test builds its own installation, writes its input files
 * into the shared temporary directory and loads the session before it constructs a window. Every
 * window gets a ScriptedPrompter, so the test can compare each message shown to the user. Results
 * are checked on the window's labels and buttons, on the settings file read back from disk, and on
 * row counts read through the shared database connection. The employee test feeds the options
 * window's result into the run window, which then does the import.
 */
#include "core/sessionstate.h"
#include "core/settingsstore.h"
#include "import/clockfilewriter.h"
#include "storage/database.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/import/employeeimportprocesswindow.h"
#include "ui/import/employeeimportwindow.h"
#include "ui/import/importwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace marcora;
using test::TempInstallation;

namespace {

// Counts the rows of the named table through the shared connection. It returns -1 when no row
// comes back, so a failed query fails a comparison such as count(...) == 3000 rather than reading
// as an empty table. The name is joined straight into the SQL, and callers here pass only
// literals.
qint64 count(const QString& table)
{
    QSqlQuery q(storage::Database::connection());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return q.next() ? q.value(0).toLongLong() : -1;
}

// When no child QLabel has this object name, the result is "<missing name>" instead of a null
// dereference, so a renamed label shows up in the comparison's failure output.
QString labelText(QWidget& w, const char* name)
{
    auto* l = w.findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

} // namespace

class TstImportWindows : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // The window recognises the remembered file, shows the doubtful identification's warning,
    // imports on a worker thread and remembers the file.
    void clockImportWindow()
    {
        // A fresh installation per test keeps the Event count and the remembered "Imported"
        // setting independent of the other test.
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        const QString path = m_dir.filePath(QStringLiteral("Arqmovim.txt"));
        QList<import::ClockPunch> punches;
        // Writes 3000 punches with card numbers 1 to 3000, all at 8 * 3600 = 28800 seconds into
        // the same day, so the final message and the Event count must both read 3000.
        for (int i = 0; i < 3000; ++i)
            punches.append({1 + i, QDate(2026, 1, 5), 8 * 3600, 1});
        QVERIFY(import::ClockFileWriter::writeFile(path, import::ClockFormat::Dimep8506, punches));
        // The setting is written before loadSession, so the window finds the file already
        // remembered when it is built and shows it without any browsing.
        inst.setSetting(QStringLiteral("Imported"), path);
        QVERIFY(inst.loadSession());

        test::ScriptedPrompter prompter;
        ui::ImportWindow w(core::session(), prompter);
        QCOMPARE(labelText(w, "lbl_FileName"), QStringLiteral("Arqmovim.txt"));
        QCOMPARE(labelText(w, "lbl_Caption"), QStringLiteral("Reloj:"));
        QCOMPARE(labelText(w, "lbl_Clock"), QStringLiteral("DIMEP 8506"));
        auto* warning = w.findChild<QPushButton*>(QStringLiteral("btn_Warning"));
        auto* importButton = w.findChild<QPushButton*>(QStringLiteral("btn_Import"));
        QVERIFY(!warning->isHidden());
        QVERIFY(importButton->isEnabled());
        // The warning button shows exactly the recognition's warning text, and nothing else,
        // through the prompter.
        QTest::mouseClick(warning, Qt::LeftButton);
        QCOMPARE(prompter.texts(), QStringList{w.recognition().warning});
        // Cleared so that later comparisons see only the messages that follow.
        prompter.clear();

        // An unknown file disables "Importar"; a missing one shows "(Ninguno)" and is forgotten.
        const QString odd = m_dir.filePath(QStringLiteral("raro.txt"));
        QFile f(odd);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("abc\r\n");
        f.close();
        // Replacing fileChooser makes "btn_Browse" take the odd file without opening a real
        // dialog.
        w.fileChooser = [&](const QString&) { return odd; };
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btn_Browse")), Qt::LeftButton);
        QCOMPARE(labelText(w, "lbl_Clock"), QStringLiteral("Desconocido"));
        QVERIFY(!importButton->isEnabled());
        // Deleting the file and then calling checkFile(true) exercises the missing-file path: the
        // label falls back to "(Ninguno)" and the stored setting is emptied.
        QVERIFY(QFile::remove(odd));
        w.checkFile(true);
        QCOMPARE(labelText(w, "lbl_FileName"), QStringLiteral("(Ninguno)"));
        // A new SettingsStore reads the settings file again, so this checks what was saved to disk
        // and not only the window's own state.
        QCOMPARE(core::SettingsStore(inst.settingsPath()).value(QStringLiteral("Imported")), QString());

        // Choosing a recognised file through the method enables import again and stores its path,
        // as the next two checks show.
        w.chooseFile(path);
        QVERIFY(importButton->isEnabled());
        QCOMPARE(core::SettingsStore(inst.settingsPath()).value(QStringLiteral("Imported")), path);
        prompter.clear();
        QTest::mouseClick(importButton, Qt::LeftButton);
        // A finished import closes the dialog as accepted.
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(prompter.texts(),
                 QStringList{QStringLiteral(
                                 "El proceso de importación ha concluído.\r\n\r\nde 3000 registros, 3000 han "
                                 "sido importados del archivo: ") +
                             path});
        // Each punch written above becomes one Event row.
        QCOMPARE(count(QStringLiteral("Event")), 3000);
    }

    // "&Aceptar" checks in order; the choices reach the run window, which imports on a worker.
    void employeeImportWindows()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        // The schedule and the session below both refer to division 1, the first division inserted
        // here.
        QVERIFY(inst.exec(QStringLiteral("INSERT INTO Empresa (Name) VALUES ('Central')")));
        QVERIFY(inst.exec(QStringLiteral("INSERT INTO Horario (Emp, Name, Type) VALUES (1, 'Oficina', 1)")));
        QVERIFY(inst.loadSession());
        core::session().CurrentDivisionId = 1;
        core::session().CurrentDivisionName = QStringLiteral("Central");

        const QString source = m_dir.filePath(QStringLiteral("empleados.txt"));
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Three tab-separated lines: two valid employees, one of them with an extra field, and
        // "0\t1\tx", which must be rejected and written to the report log.
        f.write("42\t1001\tAna\n43\t1002\tLuis\tPérez\n0\t1\tx\n");
        f.close();

        test::ScriptedPrompter prompter;
        ui::EmployeeImportWindow w(core::session(), prompter);
        QCOMPARE(labelText(w, "lbl_SourceName"), QStringLiteral("(Ninguno)"));
        QCOMPARE(labelText(w, "lbl_Division"), QStringLiteral("Central"));
        auto* ok = w.findChild<QPushButton*>(QStringLiteral("btn_Ok"));
        // The first click has no source file and produces the first of the three errors compared
        // below.
        QTest::mouseClick(ok, Qt::LeftButton);
        w.setSourceFile(source);
        // Setting the source fills in a default report name built from the source's base name with
        // a ".log" extension.
        QCOMPARE(labelText(w, "lbl_ReportName"), QStringLiteral("empleados.log"));
        QTest::mouseClick(ok, Qt::LeftButton);
        // The report path differs from the source only by a leading space and by the case of the
        // directory part, yet it must still be refused as the same file, so the comparison ignores
        // case and surrounding spaces.
        w.setReportFile(QStringLiteral(" ") + source.toUpper().replace(QStringLiteral("EMPLEADOS.TXT"),
                                                                       QStringLiteral("empleados.txt")));
        auto* schedule = w.findChild<QComboBox*>(QStringLiteral("cbo_Normal"));
        // Picking the first schedule satisfies the schedule check, leaving only the same-file
        // error for the third click.
        schedule->setCurrentIndex(0);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(prompter.texts(),
                 (QStringList{
                     QStringLiteral("Error: Debe suministar un archivo de texto de origen."),
                     QStringLiteral("Error: Necesita seleccionar un horario hábil válido."),
                     QStringLiteral("Error: El archivo de origen de empleados y el de informe no pueden ser "
                                    "el mismo.")}));
        const QString report = m_dir.filePath(QStringLiteral("informe.log"));
        w.setReportFile(report);
        prompter.clear();
        QTest::mouseClick(ok, Qt::LeftButton);
        // A valid set of choices passes with no message at all.
        QVERIFY(prompter.entries.isEmpty());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // The options carry the schedule combo's item data, not its index or its text.
        QCOMPARE(w.options().normal, schedule->currentData().toInt());
        QVERIFY(!w.options().extra);
        const core::SettingsStore store(inst.settingsPath());
        QCOMPARE(store.value(QStringLiteral("PersImport")), source);
        QCOMPARE(store.value(QStringLiteral("PersImportLog")), report);

        // The run window is built only from the accepted options, so everything it needs must
        // travel in them.
        ui::EmployeeImportProcessWindow run(w.options(), prompter);
        run.exec();
        // On failure the message lists every prompter text joined by "|", which shows why no
        // reload was signalled.
        QVERIFY2(run.reloadNeeded(), qPrintable(prompter.texts().join(QLatin1Char('|'))));
        QCOMPARE(count(QStringLiteral("Emplea")), 2);
        QCOMPARE(prompter.texts(),
                 QStringList{QStringLiteral(
                                 "El proceso de importación ha concluído.\r\n\r\nde 3 registros, 2 han sido "
                                 "importados del archivo: ") +
                             source + QStringLiteral("\r\nRechazados: 1 con datos no válidos.")});
        QFile log(report);
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The rejected line is logged with its label, its raw text and the reason, each on its own
        // line.
        QCOMPARE(log.readAll(), QByteArray("Linea 2:0\t1\tx\nEl número de tarjeta debe ser numérico.\n"));
    }
};

QTEST_MAIN(TstImportWindows)
#include "tst_importwindows.moc"
