/*
 * Feeds EngineError::describe raw engine texts and compares each result with a fixed Spanish
 * message. Each data row says whether the alias is a PostgreSQL server, so a kind of failure is
 * checked both in its file form and in its server form. describe builds the alias for its row,
 * then also passes the already described text back through describe to show the result does not
 * change.
 */
#include "storage/engineerror.h"

#include <QTest>

using namespace marcora;
using storage::EngineError;

// The engines' own English texts become messages in Spanish that name the database and say what
// to do; anything else passes through as it came.
class TstEngineError : public QObject
{
    Q_OBJECT

private slots:
    // Columns are the server flag, the raw engine text and the exact message expected for it.
    void describe_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("expected");
        // The expected path is the alias folder set in describe joined with the database file
        // name, as describe reports it for an alias that has only a path.
        const QString file = QStringLiteral("/datos/marcora.sqlite");
        // The driver's own tail after the engine text is dropped; only the kind of failure is
        // kept.
        QTest::newRow("sqlite locked") << false << "database is locked Unable to fetch row"
                                       << "La base de datos " + file +
                                              " está ocupada por el trabajo de otra estación (una "
                                              "importación, un análisis o un mantenimiento). "
                                              "Espere a que termine e intente de nuevo.";
        // A server alias is named by its quoted database name and by its host and port, here
        // db1:5433, in place of a file path.
        QTest::newRow("postgres lock timeout")
            << true
            << "ERROR:  canceling statement due to lock timeout\n(55P03) QPSQL: Unable to execute query"
            << "La base de datos \"marcora\" del servidor db1:5433 está ocupada por el trabajo de otra "
               "estación (una "
               "importación, un análisis o un mantenimiento). Espere a que termine e intente de nuevo.";
        // The full-disk kind reads differently for a file and for a server, and both forms say
        // that no change of the operation was kept.
        QTest::newRow("sqlite full") << false << "database or disk is full"
                                     << "El disco que contiene la base de datos " + file +
                                            " está lleno. Libere espacio e intente de nuevo; no se guardó "
                                            "ningún cambio de esta operación.";
        QTest::newRow("postgres full")
            << true << "ERROR:  could not extend file \"base/16384/2619\": No space left on device"
            << "El servidor de la base de datos \"marcora\" del servidor db1:5433 no tiene espacio libre en "
               "su disco. "
               "No se guardó ningún cambio de esta operación.";
        QTest::newRow("sqlite read-only")
            << false << "attempt to write a readonly database Unable to execute statement"
            << "La base de datos " + file +
                   " es de sólo lectura para este usuario. Revise los permisos del archivo y de su carpeta.";
        // A file that is not a database is named by its full path.
        QTest::newRow("not a database") << false << "file is not a database"
                                        << "El archivo " + file + " no es una base de datos.";
        // A deadlock is checked only in the server form.
        QTest::newRow("deadlock")
            << true << "ERROR:  deadlock detected"
            << "El trabajo de otra estación sobre los mismos registros de la base de datos "
               "\"marcora\" del servidor db1:5433 impidió terminar la operación. Intente de "
               "nuevo.";
        // What has no kind of its own still reaches the user in Spanish, without Qt's English tail.
        QTest::newRow("sqlite not null")
            << false << "NOT NULL constraint failed: Proceso.Message Unable to fetch row"
            << "La base de datos " + file + " rechazó un registro sin valor en Proceso.Message.";
        // On the server the column is named alone, as the engine reports it, without its relation.
        QTest::newRow("postgres not null")
            << true
            << "ERROR:  null value in column \"message\" of relation \"proceso\" violates not-null "
               "constraint\n(23502) QPSQL: Unable to create query"
            << "La base de datos \"marcora\" del servidor db1:5433 rechazó un registro sin valor en message.";
        // The driver text appears twice in the raw input but the message names the driver and the
        // package only once.
        QTest::newRow("driver not loaded")
            << false << "Driver not loaded Driver not loaded"
            << "No está disponible el controlador QSQLITE de la base de datos " + file +
                   ". Revise que esté instalado el paquete libqt6sql6-sqlite.";
        // A text that is already one of this program's messages comes back unchanged; this is also
        // what keeps a second describe from altering its own output.
        QTest::newRow("ours") << false << "No existe el archivo de la base de datos x"
                              << "No existe el archivo de la base de datos x";
    }
    void describe()
    {
        QFETCH(bool, postgres);
        QFETCH(QString, engine);
        QFETCH(QString, expected);
        // For SQLite only the folder is set on the alias; the server fields are filled only in the
        // PostgreSQL rows.
        core::DatabaseAlias a;
        if (postgres) {
            a.driver = QStringLiteral("QPSQL");
            a.host = QStringLiteral("db1");
            a.port = 5433;
            a.database = QStringLiteral("marcora");
        } else {
            a.path = QStringLiteral("/datos");
        }
        // The first comparison checks the translation, the second that describing the result again
        // gives the same text.
        QCOMPARE(EngineError::describe(engine, a), expected);
        // Described once or twice, the text is the same.
        QCOMPARE(EngineError::describe(EngineError::describe(engine, a), a), expected);
    }
};

QTEST_GUILESS_MAIN(TstEngineError)
#include "tst_engineerror.moc"
