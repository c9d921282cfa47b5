#include "analysis/procesowriter.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/tempinstallation.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace marcora;
using analysis::DayRecord;
using test::TempInstallation;

namespace {

DayRecord record(int card, const QDate& day, const QString& message)
{
    DayRecord r;
    r.reset(storage::Dialect::cardKey(card), day);
    r.DayType = 1;
    r.DayName = QStringLiteral("Lun");
    r.EWorked = true;
    r.Ent = 9 * 3600 + 2 * 60;
    r.Sal = 86400 + 1800; // past midnight: stored as the clock shows it
    r.Worked = 8 * 3600 + 15;
    r.HoursAutAdj = 0.1;
    r.IDelay = 3;
    r.NamePerm = QStringLiteral("Incapacidad — Ñoño");
    r.Message = message;
    r.DayTypeExt = QStringLiteral("A");
    return r;
}

} // namespace

class TestProcesoWriter : public QObject
{
    Q_OBJECT

private slots:
    // Every engine path stores the texts byte for byte (backslashes, tabs and line breaks
    // included), the times and reals exactly, and a second write of a day overwrites it.
    void rowsRoundTripAndOverwrite_data()
    {
        QTest::addColumn<TempInstallation::Engine>("engine");
        QTest::addColumn<bool>("native");
        for (auto e : TempInstallation::engines()) {
            QTest::newRow(qPrintable(TempInstallation::engineName(e) + " bulk")) << e << true;
            QTest::newRow(qPrintable(TempInstallation::engineName(e) + " one by one")) << e << false;
        }
    }
    void rowsRoundTripAndOverwrite()
    {
        QFETCH(TempInstallation::Engine, engine);
        QFETCH(bool, native);
        TempInstallation inst(engine);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        const QString tricky = QStringLiteral("C:\\\\Nómina\\tcol\r\nsegunda \\N línea\\");
        const QDate day(2024, 3, 4);
        std::vector<DayRecord> batch;
        for (int c = 1; c <= 3; ++c)
            batch.push_back(record(c, day, c == 2 ? tricky : QStringLiteral("Sin comida")));
        QString error;
        {
            analysis::ProcesoWriter w(storage::Database::connection(), native);
            QVERIFY2(w.write(batch, error), qPrintable(error));
            batch[1].Message = tricky + QStringLiteral(" otra vez");
            batch[1].HoursAutAdj = -0.30000000000000004;
            batch[1].Ent.reset();
            QVERIFY2(w.write(batch, error), qPrintable(error));
        }
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec("SELECT COUNT(*) FROM Proceso"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 3);
        QVERIFY(q.exec("SELECT Message, NamePerm, HoursAutAdj, Ent, Sal, Worked, IDelay, EWorked, DayTypeExt "
                       "FROM Proceso WHERE ID = '000000000000002'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), tricky + QStringLiteral(" otra vez"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Incapacidad — Ñoño"));
        QCOMPARE(q.value(2).toDouble(), -0.30000000000000004);
        QVERIFY(q.value(3).isNull());
        QCOMPARE(storage::Dialect::toTime(q.value(4)), std::optional<int>(1800));
        QCOMPARE(storage::Dialect::toTime(q.value(5)), std::optional<int>(8 * 3600 + 15));
        QCOMPARE(q.value(6).toDouble(), 3.0);
        QVERIFY(storage::Dialect::toBool(q.value(7)));
        QCOMPARE(q.value(8).toString(), QStringLiteral("A"));
    }

    // On PostgreSQL a batch removes its days and copies them in afresh. Days that are still there
    // when the copy runs (written meanwhile by another session; here a trigger keeps them from
    // being removed) make the batch start again through the upsert, which overwrites them.
    void daysStillPresentAreOverwritten()
    {
        if (!TempInstallation::postgresAvailable())
            QSKIP("no PostgreSQL server named");
        TempInstallation inst(TempInstallation::Engine::PostgreSQL);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        std::vector<DayRecord> batch;
        for (int c = 1; c <= 3; ++c)
            for (int d = 0; d < 3; ++d)
                batch.push_back(record(c, QDate(2024, 3, 4).addDays(d), QStringLiteral("primera")));
        QString error;
        analysis::ProcesoWriter w(storage::Database::connection());
        QVERIFY2(w.write(batch, error), qPrintable(error));
        QSqlQuery q(storage::Database::connection());
        QVERIFY2(q.exec("CREATE FUNCTION keep_row() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NULL; "
                        "END$$") &&
                     q.exec("CREATE TRIGGER keep_days BEFORE DELETE ON Proceso FOR EACH ROW EXECUTE FUNCTION "
                            "keep_row()"),
                 qPrintable(q.lastError().text()));
        for (DayRecord& r : batch)
            r.Message = QStringLiteral("segunda");
        batch.push_back(record(4, QDate(2024, 3, 4), QStringLiteral("segunda")));
        QVERIFY2(w.write(batch, error), qPrintable(error));
        QVERIFY(q.exec("SELECT COUNT(*), MIN(Message), MAX(Message) FROM Proceso"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 10);
        QCOMPARE(q.value(1).toString(), QStringLiteral("segunda"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("segunda"));
    }
};

QTEST_GUILESS_MAIN(TestProcesoWriter)
#include "tst_procesowriter.moc"
