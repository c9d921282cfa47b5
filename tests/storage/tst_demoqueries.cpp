/*
 * Checks ArchivePunchWriter against a temporary installation for each engine row that
 * TempInstallation::engineRows supplies. One punch is inserted directly, then one writer is
 * dropped after begin and a single add, and a second writer goes through begin, three adds and
 * finish. storedPunches turns the Event table into one text line per row, so every expectation is
 * a plain list of strings.
 */
#include "core/cardnumbers.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "storage/queries/demoqueries.h"
#include "storage/tables/event.h"
#include "support/tempinstallation.h"

#include <QSqlQuery>
#include <QTest>

using namespace marcora;
using storage::Dialect;
using storage::queries::ArchivePunchWriter;
using test::TempInstallation;

namespace {

// Every stored punch as "card date time type function", in key order.
QStringList storedPunches(QSqlDatabase& db)
{
    QStringList out;
    QSqlQuery q(db);
    // Ordering by the whole key makes the list the same on every engine, whatever order the rows
    // were stored in.
    if (!q.exec(
            QStringLiteral("SELECT ID, EvDate, EvTime, EvType, EvFunction FROM Event ORDER BY ID, EvDate, "
                           "EvTime")))
        return {QStringLiteral("error")};
    while (q.next()) {
        // When toTime yields no value the time prints as -1, so a row with no time still gives a
        // line.
        const auto time = Dialect::toTime(q.value(2));
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(q.value(0).toString().toInt())
                   .arg(Dialect::toDate(q.value(1)).toString(Qt::ISODate))
                   .arg(time ? *time : -1)
                   .arg(q.value(3).toInt())
                   .arg(q.value(4).isNull() ? QStringLiteral("-") : q.value(4).toString());
    }
    return out;
}

const QDate MON(2024, 3, 4);

} // namespace

class TstDemoQueries : public QObject
{
    Q_OBJECT

private slots:
    void archivePunches_data() { TempInstallation::engineRows(); }
    // A punch already stored keeps its row (a typed-in one stays typed in); functions 0 and 1
    // store none; a load given up before its end writes nothing and leaves the connection usable.
    void archivePunches()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QSqlDatabase db = storage::Database::connection();
        QString error;
        const QString first = core::cardKey(1001);
        QVERIFY2(storage::tables::insertEvent(db, {first, MON, 8 * 3600, 2, std::nullopt}, error),
                 qPrintable(error));

        {
            ArchivePunchWriter writer(db);
            QVERIFY2(writer.begin(error), qPrintable(error));
            QVERIFY2(writer.add(1002, MON, 7 * 3600, 0, error), qPrintable(error));
            // Dropped with the writer, unfinished.
        }
        // Only the punch inserted directly is there: the writer dropped before finish left
        // nothing, not even its one add.
        QCOMPARE(storedPunches(db), QStringList{"1001 2024-03-04 28800 2 -"});

        ArchivePunchWriter writer(db);
        QVERIFY2(writer.begin(error), qPrintable(error));
        // Same card, day and time as the punch already stored: the stored row keeps its type 2 and
        // null function.
        QVERIFY(writer.add(1001, MON, 8 * 3600, 0, error));
        // 17:30 is 17 × 3600 + 30 × 60 = 63000 seconds; function 3 is kept and the row is stored
        // with type 1.
        QVERIFY(writer.add(1001, MON, 17 * 3600 + 30 * 60, 3, error));
        // 9:15:07 is 32400 + 900 + 7 = 33307 seconds; function 1, like 0, leaves the function
        // null.
        QVERIFY(writer.add(1002, MON.addDays(1), 9 * 3600 + 15 * 60 + 7, 1, error));
        QVERIFY2(writer.finish(error), qPrintable(error));
        // The count takes in all three adds, including the one that met a row already stored.
        QCOMPARE(writer.count(), 3);
        QCOMPARE(storedPunches(db), (QStringList{"1001 2024-03-04 28800 2 -", "1001 2024-03-04 63000 1 3",
                                                 "1002 2024-03-05 33307 1 -"}));
        // Another insert on the same card and day succeeds after the writer's load, so the
        // connection was left usable.
        QVERIFY2(storage::tables::insertEvent(db, {first, MON, 9 * 3600, 2, 4}, error), qPrintable(error));
    }
};

QTEST_MAIN(TstDemoQueries)
#include "tst_demoqueries.moc"
