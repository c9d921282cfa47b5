// The menu entry that brings an older installation over, run as an administrator would.
#include "core/sessionstate.h"
#include "storage/database.h"
#include "support/paradoxwriter.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/main/mainwindow.h"

#include <QAction>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

using namespace marcora;
using test::ParadoxWriter;
using test::ScriptedPrompter;
using test::TempInstallation;

namespace {

// Returns -1 when the query fails or yields no row, so a broken table is told apart from an empty
// one.
qint64 rowCount(const QString& table)
{
    // Uses the application's shared database connection, so it sees what the migration wrote.
    QSqlQuery q(storage::Database::connection());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) && q.next() ? q.value(0).toLongLong()
                                                                                    : -1;
}

// A division and two events, the second with an impossible date.
void writeFolder(const QString& folder)
{
    QString error;
    // QVERIFY2 inside this helper returns only from the helper, which is why the caller checks
    // QTest::currentTestFailed afterwards.
    QVERIFY2(ParadoxWriter::write(QDir(folder).filePath("Empresa.db"), {{"ID", 0x16}, {"Name", 0x01, 30}},
                                  {{1, QStringLiteral("Norte")}}, &error),
             qPrintable(error));
    // Both events share ID "42" and time 08:00; only the date differs, and the second date
    // ("30/02/2024") cannot exist.
    QVERIFY2(ParadoxWriter::write(QDir(folder).filePath("Event.db"),
                                  {{"ID", 0x01, 15}, {"EvDate", 0x01, 10}, {"EvTime", 0x14}},
                                  {{"42", "27/02/2024", QTime(8, 0)}, {"42", "30/02/2024", QTime(8, 0)}},
                                  &error),
             qPrintable(error));
}

} // namespace

// Each test builds its own TempInstallation and loads its session, instead of sharing one through
// init.
class TestMigrationWindow : public QObject
{
    Q_OBJECT

private slots:
    // Levels 4 and 5 both get the action with the same text; only level 5 sees it.
    void onlyAdministratorsSeeTheEntry_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("completo") << 4;
        QTest::newRow("administrador") << 5;
    }
    void onlyAdministratorsSeeTheEntry()
    {
        QFETCH(int, level);
        TempInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(inst.loadSession());
        core::session().CurrentUserLevel = level;
        ScriptedPrompter p;
        ui::MainWindow w(p);
        w.refreshAll();
        QAction* a = w.findChild<QAction*>("itm_Migrar");
        QVERIFY(a);
        QCOMPARE(a->text(), QStringLiteral("Importar datos de una instalación anterior..."));
        QCOMPARE(a->isVisible(), level == 5);
    }

    // A refused row stops the run; the offer to leave it out runs again and writes the rest.
    void refusedRowsCanBeLeftOut()
    {
        TempInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(inst.loadSession());
        core::session().CurrentUserLevel = 5;
        // The temporary folder holding the old tables is removed when the test ends.
        QTemporaryDir old;
        writeFolder(old.path());
        // Stops here if writeFolder recorded a failure, since its QVERIFY2 could not end this
        // test.
        if (QTest::currentTestFailed())
            return;
        ScriptedPrompter p;
        // A single Yes, which accepts leaving out the refused row.
        p.answers = {true};
        ui::MainWindow w(p);
        // Replaces the folder dialog, so the migration reads the temporary folder directly.
        w.legacyFolderChooser = [&] { return old.path(); };
        w.refreshAll();
        // Drops any notice raised by refreshAll, so only the migration's messages are counted.
        p.clear();
        w.findChild<QAction*>("itm_Migrar")->trigger();
        // Two entries: the question naming the refused row, then the summary.
        QCOMPARE(p.entries.size(), 2);
        QCOMPARE(p.entries[0].kind, QStringLiteral("question"));
        QVERIFY(
            p.entries[0].text.contains("Event, renglón 2, EvDate = '30/02/2024': no es una fecha válida"));
        QVERIFY(p.entries[0].text.endsWith("¿Desea migrar los demás datos y dejar fuera lo rechazado?"));
        QCOMPARE(p.entries[1].kind, QStringLiteral("info"));
        const QStringList lines = p.entries[1].text.split("\r\n");
        QCOMPARE(lines.first(), QStringLiteral("Información: Empresa: 1 leídos, 1 escritos, 0 rechazados"));
        // Event reads 2 rows, writes 1 and refuses 1; with the one Empresa row that makes the
        // total of 2 written.
        QVERIFY2(lines.contains("Event: 2 leídos, 1 escritos, 1 rechazados"), qPrintable(p.entries[1].text));
        QVERIFY(lines.contains("Migración terminada: 2 renglones escritos."));
        QCOMPARE(rowCount("Empresa"), 1);
        QCOMPARE(rowCount("Event"), 1);

        // Now the database holds data: the question to replace it comes first; No leaves it.
        p.clear();
        w.findChild<QAction*>("itm_Migrar")->trigger();
        QCOMPARE(p.texts(),
                 QStringList{"La base de datos actual ya tiene datos.\r\n¿Desea reemplazarlos con los de la "
                             "instalación anterior?"});
        // After declining the replace question, the single Event row is unchanged.
        QCOMPARE(rowCount("Event"), 1);
    }

    // A table whose chain of blocks loops ends the reading at once, and the window names it.
    void damagedTableIsNamed()
    {
        TempInstallation inst;
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(inst.loadSession());
        core::session().CurrentUserLevel = 5;
        QTemporaryDir old;
        QList<QVariantList> rows;
        // 500 rows, so the table spans several blocks and has a chain to damage.
        for (int i = 0; i < 500; ++i)
            rows.append({QString::number(i + 1), QDate(2024, 2, 27), QTime(8, 0)});
        QString error;
        const QString event = old.filePath("Event.db");
        QVERIFY(ParadoxWriter::write(event, {{"ID", 0x01, 15}, {"EvDate", 0x02}, {"EvTime", 0x14}}, rows,
                                     &error));
        // Links block 2 back to block 2, so the chain loops, and the expected message names that
        // block.
        QVERIFY(ParadoxWriter::linkBlock(event, 2, 2, &error));
        ScriptedPrompter p;
        p.answers = {false};
        ui::MainWindow w(p);
        w.legacyFolderChooser = [&] { return old.path(); };
        w.refreshAll();
        p.clear();
        w.findChild<QAction*>("itm_Migrar")->trigger();
        // The damaged table gives one message and no offer to leave rows out, so the scripted No
        // goes unused.
        QCOMPARE(p.entries.size(), 1);
        QVERIFY2(p.entries[0].text.contains("Event, toda la tabla: La tabla " + event +
                                            " está dañada o no es una tabla de Paradox: la cadena de bloques "
                                            "vuelve al bloque 2."),
                 qPrintable(p.entries[0].text));
        // Reading stops at once, so no Event row is written.
        QCOMPARE(rowCount("Event"), 0);
    }
};

QTEST_MAIN(TestMigrationWindow)
#include "tst_migrationwindow.moc"
