#include "analysis/procesowriter.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/tempinstallation.h"

#include <QMap>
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

    // On PostgreSQL a re-analysis rewrites only the stored days whose values changed: an unchanged
    // day keeps its row version (no dead version left behind), a changed one takes the new values,
    // and days not stored yet are added in the same batch.
    void reanalysisRewritesOnlyChangedDays()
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
        const auto versions = [&q]() {
            QMap<QString, QString> v;
            q.exec("SELECT ID || ' ' || ProcDay::text, xmin::text FROM Proceso");
            while (q.next())
                v.insert(q.value(0).toString(), q.value(1).toString());
            return v;
        };
        const QMap<QString, QString> before = versions();
        QCOMPARE(before.size(), 9);

        QVERIFY2(w.write(batch, error), qPrintable(error));
        QCOMPARE(w.rewritten(), qint64(0));
        QCOMPARE(versions(), before);

        batch[4].Message = QStringLiteral("segunda");
        batch[4].Ent.reset();
        batch.push_back(record(2, QDate(2024, 3, 7), QStringLiteral("nueva")));
        QVERIFY2(w.write(batch, error), qPrintable(error));
        QCOMPARE(w.rewritten(), qint64(1));
        const QMap<QString, QString> after = versions();
        QCOMPARE(after.size(), 10);
        const QString changed = batch[4].ID + QStringLiteral(" 2024-03-05");
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(after.value(it.key()) == it.value(), it.key() != changed);
        QVERIFY(q.exec("SELECT Message, Ent FROM Proceso WHERE ID = '000000000000002' AND ProcDay = "
                       "'2024-03-05'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("segunda"));
        QVERIFY(q.value(1).isNull());
        QVERIFY(
            q.exec("SELECT Message FROM Proceso WHERE ID = '000000000000002' AND ProcDay = '2024-03-07'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("nueva"));
        w.finish();
        QCOMPARE(w.rewritten(), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestProcesoWriter)
#include "tst_procesowriter.moc"
