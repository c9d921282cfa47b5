/*
 * Tests the explicar command end to end on one shared SQLite installation. initTestCase installs
 * the database, fills it with a week of demo employees and punches and stores the analysis with
 * analizar. The slots then ask for explanations as text and as JSON. The sql and snapshot helpers
 * read the database file directly so a test can compare stored results and the punch count before
 * and after a run and show that explicar writes nothing. mismatch edits one stored row that the
 * other slots do not read, and refusals checks exit codes and messages for bad input.
 */
#include "support/clirun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every run passes --settings m.conf and uses the temporary directory as its working directory, so
// the relative settings file and the db folder resolve inside it.
marcora::test::CliRun cli(const QTemporaryDir& dir, const QStringList& args)
{
    return marcora::test::runCli(QStringList{QStringLiteral("--settings"), QStringLiteral("m.conf")} + args,
                                 dir.path());
}

// Runs a statement on the installation's database; the first column of the first row as text.
QString sql(const QTemporaryDir& dir, const QString& statement)
{
    // "<failed>" marks a failed open or statement, which keeps it apart from a statement that
    // succeeds but returns no row, such as an UPDATE, which yields an empty string.
    QString value = QStringLiteral("<failed>");
    {
        // db and q live in an inner scope so they are destroyed before removeDatabase; removing a
        // connection that is still referenced makes Qt warn and leaves it in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(dir.filePath("db/marcora.sqlite"));
        QSqlQuery q(db);
        if (db.open() && q.exec(statement))
            value = q.next() ? q.value(0).toString() : QString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return value;
}

// Every stored result and punch, to see that nothing was written.
QString snapshot(const QTemporaryDir& dir)
{
    // Joins the listed Proceso columns of every row with '|' and appends the Event count, so a
    // changed value in those columns or an added or removed punch changes the string; TDelay is
    // not among the columns.
    return sql(dir,
               QStringLiteral("SELECT group_concat(ID || ProcDay || HoursAut || DayTypeExt || Message, '|') "
                              "FROM Proceso")) +
           sql(dir, QStringLiteral("SELECT COUNT(*) FROM Event"));
}

} // namespace

class TstCliExplicar : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // The fixed seed 4 makes the demo data the same on every run, which the exact values
        // checked in json depend on; analizar covers the same seven days that demo generated from
        // 01/03/2024.
        QCOMPARE(cli(m_dir, {"instalar", "--carpeta", "db"}).code, 0);
        marcora::test::CliRun r = cli(m_dir, {"demo", "--empleados", "10", "--dias", "7", "--desde",
                                              "01/03/2024", "--semilla", "4", "--carpeta", "relojes"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = cli(m_dir, {"analizar", "--desde", "01/03/2024", "--hasta", "07/03/2024"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }

    // The explanation in words and the agreement with the stored row; nothing is written.
    void text()
    {
        // Taken before the run and compared after it, so any write by explicar to the stored
        // results or the punches fails the test.
        const QString before = snapshot(m_dir);
        const marcora::test::CliRun r =
            cli(m_dir, {"explicar", "--tarjeta", "1001", "--fecha", "04/03/2024"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The card as the user knows it, in the settings' digits.
        QVERIFY2(r.out.startsWith(QStringLiteral("Empleado 01001, ")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("Horario:\n  Horario ")), qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("Eventos de reloj:")));
        QVERIFY(r.out.contains(QStringLiteral("Horas autorizadas:")));
        QVERIFY(r.out.contains(QStringLiteral("Registro resultante:")));
        QVERIFY(r.out.contains(QStringLiteral("  Resultado del día:")));
        // trimmed() drops the final newline, so the agreement sentence must be the last text
        // printed.
        QVERIFY(r.out.trimmed().endsWith(QStringLiteral("El registro guardado coincide con el análisis.")));
        QCOMPARE(snapshot(m_dir), before);
    }

    void json()
    {
        const marcora::test::CliRun r =
            cli(m_dir, {"explicar", "--tarjeta", "1009", "--fecha", "05/03/2024", "--json"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        // In JSON the card is the full 15-digit zero-padded ID and the date is ISO, unlike the
        // five-digit card and DD/MM/AAAA date used in the text output.
        QCOMPARE(o.value(QStringLiteral("tarjeta")).toString(), QStringLiteral("000000000001009"));
        QCOMPARE(o.value(QStringLiteral("fecha")).toString(), QStringLiteral("2024-03-05"));
        QCOMPARE(o.value(QStringLiteral("analisis")).toString(), QStringLiteral("Horario Extendido"));
        QCOMPARE(o.value(QStringLiteral("horas_del_eje")).toInt(), 48);
        QVERIFY(o.value(QStringLiteral("coincide")).toBool());
        QVERIFY(o.value(QStringLiteral("diferencias")).toArray().isEmpty());
        QVERIFY(!o.value(QStringLiteral("eventos")).toArray().isEmpty());
        QVERIFY(!o.value(QStringLiteral("pasos")).toArray().isEmpty());
        QCOMPARE(o.value(QStringLiteral("registro")).toObject().value(QStringLiteral("ID")).toString(),
                 QStringLiteral("000000000001009"));
    }

    // A stored row that no longer agrees is reported with what differs, and left as it was.
    void mismatch()
    {
        // The UPDATE returns no row, so success shows as an empty string and failure as
        // "<failed>"; because TDelay is outside the snapshot, taking before after the edit still
        // detects any write.
        QCOMPARE(
            sql(m_dir, QStringLiteral("UPDATE Proceso SET TDelay = '03:00:00' WHERE ID = '000000000001002' "
                                      "AND ProcDay = '2024-03-06'")),
            QString());
        const QString before = snapshot(m_dir);
        marcora::test::CliRun r = cli(m_dir, {"explicar", "--tarjeta", "1002", "--fecha", "06/03/2024"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Exactly one field differs, and the message quotes the stored value and then the freshly
        // analysed value.
        QVERIFY2(r.out.contains(QStringLiteral("El registro guardado difiere del análisis en 1 campos:\n"
                                               "  TDelay: guardado «03:00:00», análisis «")),
                 qPrintable(r.out));
        r = cli(m_dir, {"explicar", "--tarjeta", "1002", "--fecha", "06/03/2024", "--json"});
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        QVERIFY(!o.value(QStringLiteral("coincide")).toBool());
        QCOMPARE(o.value(QStringLiteral("diferencias"))
                     .toArray()
                     .first()
                     .toObject()
                     .value(QStringLiteral("campo")),
                 QStringLiteral("TDelay"));
        QCOMPARE(snapshot(m_dir), before);
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Argument problems (missing date, impossible date 31/02/2024, non-numeric card) are usage
        // errors with exit 2; a well-formed but unknown card is a failed run with exit 1 and is
        // echoed as 04242.
        QTest::newRow("no date") << QStringList{"explicar", "--tarjeta", "1001"} << 2
                                 << "Indique --fecha como DD/MM/AAAA.";
        QTest::newRow("bad date") << QStringList{"explicar", "--tarjeta", "1001", "--fecha", "31/02/2024"}
                                  << 2 << "Indique --fecha como DD/MM/AAAA.";
        QTest::newRow("card not a number")
            << QStringList{"explicar", "--tarjeta", "1x", "--fecha", "04/03/2024"} << 2
            << "Indique --tarjeta como el número de tarjeta del empleado.";
        QTest::newRow("unknown card")
            << QStringList{"explicar", "--tarjeta", "4242", "--fecha", "04/03/2024"} << 1
            << "Error: No hay un empleado con la tarjeta 04242 en la división "
               "actual.";
    }

    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const marcora::test::CliRun r = cli(m_dir, args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // On every refusal standard output stays empty, so only standard error carries the
        // message.
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstCliExplicar)
#include "tst_cli_explicar.moc"
