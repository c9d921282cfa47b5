#include "analysis/daytrace.h"
#include "analysis/procesowriter.h"
#include "core/cardnumbers.h"
#include "storage/database.h"
#include "storage/daysummary.h"
#include "storage/dialect.h"
#include "storage/tables/emplea.h"
#include "support/tempinstallation.h"

#include <QMap>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTime>

using namespace marcora;
using analysis::DayRecord;
using test::TempInstallation;

namespace {

DayRecord record(int card, const QDate& day, const QString& message)
{
    DayRecord r;
    r.reset(core::cardKey(card), day);
    r.DayType = core::DayType::Working;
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

// A day whose every column holds a value of its own, so that a value written to the wrong column
// or in the wrong form shows.
DayRecord distinctRecord()
{
    DayRecord r;
    r.reset(core::cardKey(7), QDate(2024, 3, 5));
    r.DayType = core::DayType::NonWorking;
    r.DayName = QStringLiteral("Mar");
    r.HorType = core::ScheduleKind::Extended;
    r.CTotalEv = 5;
    r.TTotalEv = 4;
    r.EWorked = true;
    r.ShowTimes = false;
    r.Ent = 7 * 3600;
    r.Sal = 86400 + 1800;
    r.MSal = 13 * 3600;
    r.MEnt = 14 * 3600 + 5 * 60;
    r.MMade = 3600 + 60;
    r.ToWork = 8 * 3600 + 60;
    r.Worked = 8 * 3600 + 120;
    r.HoursAut = 3600 + 180;
    r.HoursAutAdj = 1.05;
    r.ExtraMade = 2 * 3600 + 240;
    r.ExtraAut = 2 * 3600;
    r.ExtraAutAdj = 2.5;
    r.Extra = true;
    r.Delayed = true;
    r.TDelay = 300;
    r.ADelay = false;
    r.IDelay = 7;
    r.Earlier = false;
    r.TEarly = 360;
    r.AEarly = true;
    r.IEarly = 9;
    r.Perm = core::PermitKind::TemporaryLeave;
    r.NamePerm = QStringLiteral("Vacaciones de año");
    r.MsgStat = 2;
    r.Message = QStringLiteral("uno\r\ndos");
    r.DayTypeExt = QStringLiteral("S");
    return r;
}

// A stored value in the text form the explanation of a day gives it.
QString asExplained(const QVariant& v)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

// A day with its counted values drawn from `rng`: every kind of day, result letter, permit,
// lateness and early exit with and without a permit, and overtime past midnight.
DayRecord drawnRecord(int card, const QDate& day, QRandomGenerator& rng)
{
    static const char* const letters[] = {"A", "F", "P", "i", "V", "D", "S", ""};
    DayRecord r;
    r.reset(core::cardKey(card), day);
    r.DayType = core::DayType(rng.bounded(4));
    r.DayName = QStringLiteral("Lun");
    r.EWorked = rng.bounded(3) != 0;
    r.Extra = rng.bounded(4) == 0;
    r.Perm = core::PermitKind(rng.bounded(8));
    r.DayTypeExt = QString::fromLatin1(letters[rng.bounded(8)]);
    r.Delayed = rng.bounded(2) != 0;
    r.ADelay = rng.bounded(4) == 0;
    r.TDelay = r.Delayed ? int(rng.bounded(7200)) : 0;
    r.Earlier = rng.bounded(3) == 0;
    r.AEarly = rng.bounded(4) == 0;
    r.TEarly = r.Earlier ? int(rng.bounded(5400)) : 0;
    r.ExtraMade = rng.bounded(3) == 0 ? int(rng.bounded(100000)) : 0;
    r.ExtraAut = r.ExtraMade / 2;
    return r;
}

// The summary's rows as stored, by card and year.
QList<QByteArray> summaryRows()
{
    QList<QByteArray> out;
    QSqlQuery q(storage::Database::connection());
    if (!q.exec(QStringLiteral("SELECT ID, Year, Days FROM ResumenAnual ORDER BY ID, Year")))
        qFatal("%s", qPrintable(q.lastError().text()));
    while (q.next())
        out << q.value(0).toByteArray() + ' ' + q.value(1).toByteArray() + ' ' +
                   q.value(2).toByteArray().toHex();
    return out;
}

void addPaths()
{
    QTest::addColumn<TempInstallation::Engine>("engine");
    QTest::addColumn<bool>("native");
    for (auto e : TempInstallation::engines()) {
        QTest::newRow(qPrintable(TempInstallation::engineName(e) + " bulk")) << e << true;
        QTest::newRow(qPrintable(TempInstallation::engineName(e) + " one by one")) << e << false;
    }
}

} // namespace

class TestProcesoWriter : public QObject
{
    Q_OBJECT

private slots:
    // Every engine path stores the texts byte for byte (backslashes, tabs and line breaks
    // included), the times and reals exactly, and a second write of a day overwrites it.
    void rowsRoundTripAndOverwrite_data() { addPaths(); }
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

    // On SQLite the batches commit without waiting for the disk; once the writer is finished (or
    // gone, as after a failed run) the connection waits for it again, so the commit that marks the
    // run complete, and every later edit, is durable.
    void durabilityComesBack()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        const auto synchronous = [] {
            QSqlQuery q(storage::Database::connection());
            return q.exec("PRAGMA synchronous") && q.next() ? q.value(0).toInt() : -1;
        };
        const int full = synchronous();
        QVERIFY(full >= 2);
        std::vector<DayRecord> batch{record(1, QDate(2024, 3, 4), QString())};
        QString error;
        {
            analysis::ProcesoWriter w(storage::Database::connection());
            QVERIFY2(w.write(batch, error), qPrintable(error));
            QCOMPARE(synchronous(), 1);
            w.finish();
            QCOMPARE(synchronous(), full);
            QVERIFY2(w.write(batch, error), qPrintable(error));
        }
        QCOMPARE(synchronous(), full);
    }

    // Every path stores each column's value in that column, as the explanation of the day shows it.
    void everyColumnHoldsItsValue_data() { addPaths(); }
    void everyColumnHoldsItsValue()
    {
        QFETCH(TempInstallation::Engine, engine);
        QFETCH(bool, native);
        TempInstallation inst(engine);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        const DayRecord day = distinctRecord();
        QString error;
        {
            analysis::ProcesoWriter w(storage::Database::connection(), native);
            QVERIFY2(w.write({day}, error), qPrintable(error));
        }
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec("SELECT * FROM Proceso"));
        QVERIFY(q.next());
        const QSqlRecord stored = q.record();
        const QVector<analysis::RowField> fields = analysis::rowFields(day);
        QCOMPARE(fields.size(), stored.count());
        for (const analysis::RowField& f : fields)
            QCOMPARE(f.column + QLatin1Char('=') + asExplained(stored.value(f.column)),
                     f.column + QLatin1Char('=') + f.value);
    }

    // The dashboard's per-year summary, written batch by batch (a year whole in one
    // batch, years split across batches, a year's turn, days rewritten with other values), holds
    // what filling it again from the stored days gives, and the removal of an employee takes his
    // rows with it.
    void daySummaryFollowsEveryWrite_data() { addPaths(); }
    void daySummaryFollowsEveryWrite()
    {
        QFETCH(TempInstallation::Engine, engine);
        QFETCH(bool, native);
        TempInstallation inst(engine);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QSqlDatabase db = storage::Database::connection();
        QRandomGenerator rng(25);
        std::vector<DayRecord> days;
        for (int card = 1; card <= 3; ++card) {
            const QDate first = card == 2 ? QDate(2023, 1, 1) : QDate(2023, 12, 1);
            for (QDate d = first; d <= QDate(2024, 2, 29); d = d.addDays(1))
                days.push_back(drawnRecord(card, d, rng));
        }
        const auto writeInBatches = [&](const std::vector<DayRecord>& all, size_t size) {
            analysis::ProcesoWriter w(db, native);
            QString error;
            for (size_t at = 0; at < all.size(); at += size) {
                const std::vector<DayRecord> batch(all.begin() + qsizetype(at),
                                                   all.begin() + qsizetype(qMin(all.size(), at + size)));
                if (!w.write(batch, error))
                    return error;
            }
            return QString();
        };
        const auto rebuilt = [&]() {
            QString error;
            if (!storage::DaySummary::rebuild(db, error))
                qFatal("%s", qPrintable(error));
            return summaryRows();
        };
        // Card 2's 2023 fits whole in the first batch of 500; his 2024 is split by the second.
        QCOMPARE(writeInBatches(days, 500), QString());
        const QList<QByteArray> written = summaryRows();
        QCOMPARE(written.size(), 6); // each card's 2023 and 2024
        QCOMPARE(written, rebuilt());

        // A re-analysis of part of January for two cards, other values, in small batches.
        std::vector<DayRecord> again;
        for (int card = 1; card <= 2; ++card)
            for (QDate d(2024, 1, 10); d <= QDate(2024, 1, 20); d = d.addDays(1))
                again.push_back(drawnRecord(card, d, rng));
        QCOMPARE(writeInBatches(again, 7), QString());
        const QList<QByteArray> rewritten = summaryRows();
        QVERIFY(rewritten != written);
        QCOMPARE(rewritten, rebuilt());

        QString error;
        QVERIFY2(storage::tables::deleteEmpleadoAndRecords(db, core::cardKey(3), error), qPrintable(error));
        const QList<QByteArray> removed = summaryRows();
        QCOMPARE(removed.size(), rewritten.size() - 2);
        QCOMPARE(removed, rebuilt());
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
