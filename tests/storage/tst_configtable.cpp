/*
 * Tests the configuration table and the database helpers on throwaway installations, with a
 * ScriptedPrompter in place of the user: it records each message as an entry with a kind and a
 * text, and answers retry questions from its answers list. configRows() reads Config directly to
 * check what ConfigWrite left behind. The checks cover the prompts as well as the results, so a
 * test that expects silence asserts that the entries list is empty.
 */
#include "core/sessionstate.h"
#include "storage/configtable.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

using namespace marcora;
using storage::ConfigTable;
using test::TempInstallation;

namespace {
// Counts the Config rows for key, with Key and Value quoted by the dialect; when value is given it
// receives the last row's value, which for a lone row is the stored one.
int configRows(const QString& key, QString* value = nullptr)
{
    QSqlQuery q(storage::Database::connection());
    const auto d = storage::Database::dialect();
    q.prepare(QString("SELECT %1 FROM Config WHERE %2 = ?").arg(d.id("Value"), d.id("Key")));
    q.addBindValue(key);
    q.exec();
    int n = 0;
    while (q.next()) {
        ++n;
        if (value)
            *value = q.value(0).toString();
    }
    return n;
}
} // namespace

class TestConfigTable : public QObject
{
    Q_OBJECT

private slots:
    void writeChoosesTheStatement_data()
    {
        QTest::addColumn<TempInstallation::Engine>("engine");
        QTest::addColumn<QString>("stored"); // "<none>" for no row
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("rowsAfter");
        using R = ConfigTable::WriteResult;
        // For each engine: with no row an empty value writes nothing and a value inserts; a
        // different value updates, an empty one deletes the row, the same one changes nothing, and
        // a value holding a quote is inserted as given.
        for (auto e : TempInstallation::engines()) {
            const QByteArray n = TempInstallation::engineName(e).toLatin1();
            QTest::newRow(n + " no row, empty") << e << "<none>"
                                                << "" << int(R::Unchanged) << 0;
            QTest::newRow(n + " no row, value") << e << "<none>"
                                                << "1" << int(R::Inserted) << 1;
            QTest::newRow(n + " differs") << e << "1"
                                          << "0" << int(R::Updated) << 1;
            QTest::newRow(n + " emptied") << e << "Antigüedad"
                                          << "" << int(R::Deleted) << 0;
            QTest::newRow(n + " same") << e << "1"
                                       << "1" << int(R::Unchanged) << 1;
            QTest::newRow(n + " quote in value") << e << "<none>"
                                                 << "O'Brien" << int(R::Inserted) << 1;
        }
    }
    void writeChoosesTheStatement()
    {
        QFETCH(TempInstallation::Engine, engine);
        QFETCH(QString, stored);
        QFETCH(QString, written);
        QFETCH(int, result);
        QFETCH(int, rowsAfter);
        TempInstallation inst(engine);
        QVERIFY(inst.ok());
        test::ScriptedPrompter p;
        if (stored != "<none>")
            QCOMPARE(ConfigTable::ConfigWrite("EmpFldName3", stored, p), ConfigTable::WriteResult::Inserted);
        QCOMPARE(int(ConfigTable::ConfigWrite("EmpFldName3", written, p)), result);
        QString value;
        QCOMPARE(configRows("EmpFldName3", &value), rowsAfter);
        if (rowsAfter)
            QCOMPARE(value, written.isEmpty() ? stored : written);
        // ConfigRead gives the stored value, or the default "def" once no row is left.
        QCOMPARE(ConfigTable::ConfigRead("EmpFldName3", "def", p), rowsAfter ? value : QString("def"));
        QVERIFY(p.entries.isEmpty());
    }

    void halfConfiguredNomipaqIsSwitchedOffForTheRun()
    {
        TempInstallation inst;
        QVERIFY(inst.ok());
        test::ScriptedPrompter p;
        ConfigTable::ConfigWrite("UseNomipaq", "1", p);
        // NomiPaq use and NomiInc are set, while the NomiPaq path is the installation's own
        // folder.
        ConfigTable::ConfigWrite("NomiInc", "INC", p);
        ConfigTable::ConfigWrite("EmpFldName1", "  Antigüedad ", p);
        core::SessionState s;
        s.settings.NomipaqPath = inst.folder();
        // Reading succeeds, but for this run NomiPaq use is switched off and NomiInc emptied, with
        // one warning; field names are trimmed, "  Antigüedad " becoming "Antigüedad".
        QVERIFY(ConfigTable::ReadConfigOptions(s, p));
        QVERIFY(!s.config.UseNomipaq);
        QVERIFY(s.config.NomiInc.isEmpty());
        QCOMPARE(s.config.EmpFldName[0], QString("Antigüedad"));
        QVERIFY(s.config.ShowRegName);
        QCOMPARE(p.entries.size(), 1);
        QCOMPARE(p.entries.first().kind, QString("warning"));
        QVERIFY(
            p.entries.first().text.startsWith("Error:\r\nUno de los parámetros de integración Con NomiPaq"));
        // Nothing was written.
        QString v;
        QCOMPARE(configRows("UseNomipaq", &v), 1);
        QCOMPARE(v, QString("1"));
    }

    void helpersRetryOrGiveUp()
    {
        TempInstallation inst;
        QVERIFY(inst.ok());
        test::ScriptedPrompter p;
        QSqlQuery q;
        // Table names match without regard to case: "func" opens Func, which is empty here.
        QVERIFY(storage::DbAccess::openTable(p, q, "func"));
        QVERIFY(!q.next());
        QVERIFY(!storage::DbAccess::openTable(p, q, "Func; DROP TABLE Emplea"));
        QCOMPARE(p.entries.last().text, QString("Error: La tabla Func; DROP TABLE Emplea no existe."));
        // A failing statement asks Retry/Cancel; Retry repeats it, Cancel gives it up.
        p.clear();
        // Answers are used in order: the first failure is retried (true), the repeat fails and is
        // cancelled (false), giving two entries and a false result.
        p.answers = {true, false};
        QVERIFY(!storage::DbAccess::executeSql(p, "INSERT INTO NoSuchTable VALUES (?)", {1}));
        QCOMPARE(p.entries.size(), 2);
        QCOMPARE(p.entries[0].kind, QString("retry"));
        QVERIFY(p.entries[0].text.startsWith("Error: "));
        QVERIFY(storage::DbAccess::executeSql(p, "INSERT INTO Func (FnNum, FnDesc) VALUES (?, ?)",
                                              {5, "Comida"}));
        QVERIFY(storage::DbAccess::openTable(p, q, "Func"));
        QVERIFY(q.next());
        QCOMPARE(q.value("FnDesc").toString(), QString("Comida"));
    }

    void nomipaqFolderChecks()
    {
        QTemporaryDir dir;
        test::ScriptedPrompter p;
        QVERIFY(!storage::CheckNomipaqDirectory("  ", p));
        QCOMPARE(p.entries.last().text,
                 QString("El directorio de NomiPaq no ha sido correctamente asignado."));
        // These three files alone don't make the folder pass; once nom10023.db is added it passes
        // with no message.
        for (const char* f : {"nom10001.db", "nom10002.db", "nom10022.db"})
            QFile(dir.filePath(f)).open(QIODevice::WriteOnly);
        QVERIFY(!storage::CheckNomipaqDirectory(dir.path(), p));
        QCOMPARE(p.entries.last().text, "El directorio:\r\n" + dir.path() +
                                            "\r\nNo contiene ningún archivo de la base de datos de NomiPaq.");
        QFile(dir.filePath("nom10023.db")).open(QIODevice::WriteOnly);
        p.clear();
        QVERIFY(storage::CheckNomipaqDirectory(dir.path(), p));
        QVERIFY(p.entries.isEmpty());

        // A folder under a root that doesn't exist gets the "no existe" message; a missing
        // subfolder of an existing folder may get either of two endings, and both are accepted.
        QVERIFY(!storage::CheckNomipaqDirectory("/no-such-root-folder/empresa", p));
        QCOMPARE(
            p.entries.last().text,
            QString("Error: No se ha podido accesar el directorio de NomiPaq: "
                    "/no-such-root-folder/empresa, el directorio en su unidad de disco local no existe."));
        QVERIFY(!storage::CheckNomipaqDirectory(dir.filePath("missing"), p));
        QVERIFY(p.entries.last().text.endsWith(", verifique que exista en su unidad de disco local.") ||
                p.entries.last().text.endsWith(", verifique que su unidad de disco en memoria tenga los "
                                               "directorios y archivos necesarios."));
    }
};

QTEST_GUILESS_MAIN(TestConfigTable)
#include "tst_configtable.moc"
