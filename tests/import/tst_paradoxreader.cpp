// Reading Paradox tables as the old program and pxlib leave them: blank fields of every type,
// protected tables, pictures in the memo file, and damage that once made the reader spin.
#include "import/paradoxreader.h"
#include "import/paradoxtable.h"
#include "support/paradoxwriter.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <thread>

using namespace marcora;
using import::ParadoxReader;
using import::ParadoxTable;
using test::ParadoxWriter;

namespace {

// Reads every record of a table through the child process.
bool readAll(const QString& path, const QStringList& passwords, QList<ParadoxReader::Record>& out,
             QString& error, int limitMs = 20000)
{
    out.clear();
    ParadoxReader reader;
    if (!reader.open(path, QString(path).replace(QStringLiteral(".db"), QStringLiteral(".mb")), passwords,
                     error, {}, limitMs))
        return false;
    QList<ParadoxReader::Record> batch;
    for (;;) {
        if (!reader.next(batch, error))
            return false;
        if (batch.isEmpty())
            return true;
        out += batch;
    }
}

// A tiny PNG: what a photo field holds.
QByteArray png()
{
    return QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                               "1f15c4890000000d49444154789c6360000002000154a24f5d0000000049454e44ae426082");
}

} // namespace

class TestParadoxReader : public QObject
{
    Q_OBJECT

private slots:
    // A blank field is no value for every type that is not text, while a stored zero, false or
    // midnight is a value: the format flips the sign bit of every number it stores.
    void blankFieldsAreNull_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("read");
        QTest::newRow("short") << 0x03 << QVariant(0) << QVariant(qint64(0));
        QTest::newRow("long") << 0x04 << QVariant(-7) << QVariant(qint64(-7));
        QTest::newRow("autoincrement") << 0x16 << QVariant(12) << QVariant(qint64(12));
        QTest::newRow("number") << 0x06 << QVariant(0.0) << QVariant(0.0);
        QTest::newRow("money") << 0x05 << QVariant(-12.5) << QVariant(-12.5);
        QTest::newRow("date") << 0x02 << QVariant(QDate(2024, 2, 29)) << QVariant(QDate(2024, 2, 29));
        QTest::newRow("time (midnight)") << 0x14 << QVariant(QTime(0, 0)) << QVariant(qint64(0));
        QTest::newRow("timestamp") << 0x15 << QVariant(QDateTime(QDate(2024, 3, 1), QTime(7, 58, 30)))
                                   << QVariant(QDateTime(QDate(2024, 3, 1), QTime(7, 58, 30)));
        QTest::newRow("logical (false)") << 0x09 << QVariant(false) << QVariant(false);
        QTest::newRow("bcd") << 0x17 << QVariant(12.25) << QVariant(12.25);
    }
    void blankFieldsAreNull()
    {
        QFETCH(int, type);
        QFETCH(QVariant, written);
        QFETCH(QVariant, read);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("T.db"));
        QString error;
        QVERIFY2(ParadoxWriter::write(
                     path, {{"Name", 0x01, 10}, {"Value", type}},
                     {{QStringLiteral("blank"), QVariant()}, {QStringLiteral("set"), written}}, &error),
                 qPrintable(error));
        QList<ParadoxReader::Record> rows;
        QVERIFY2(readAll(path, {}, rows, error), qPrintable(error));
        QCOMPARE(rows.size(), 2);
        QVERIFY2(rows[0].values[1].isNull(), qPrintable(rows[0].values[1].toString()));
        QCOMPARE(rows[1].values[1], read);
        QCOMPARE(rows[0].values[0].toByteArray(), QByteArray("blank"));
    }

    // The table password opens a protected table and gives the same values; another word is
    // refused naming the table, before the library decrypts anything with it.
    void protectedTables()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Emplea.db"));
        QString error;
        const QList<QVariantList> rows = {{QStringLiteral("Año"), 5, QDate(2024, 1, 2)},
                                          {QStringLiteral("Niño"), QVariant(), QVariant()}};
        const QList<ParadoxWriter::Field> fields = {{"Name", 0x01, 20}, {"N", 0x04}, {"D", 0x02}};
        QVERIFY2(ParadoxWriter::write(path, fields, rows, &error, QStringLiteral("CLAVE")),
                 qPrintable(error));
        QList<ParadoxReader::Record> got;
        QVERIFY2(readAll(path, {QStringLiteral("OTRA"), QStringLiteral("CLAVE")}, got, error),
                 qPrintable(error));
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].values[0].toByteArray(), ParadoxWriter::windows1252(QStringLiteral("Año")));
        QCOMPARE(got[0].values[1], QVariant(qint64(5)));
        QCOMPARE(got[0].values[2], QVariant(QDate(2024, 1, 2)));
        QVERIFY(got[1].values[1].isNull() && got[1].values[2].isNull());

        QVERIFY(!readAll(path, {QStringLiteral("OTRA")}, got, error));
        QVERIFY2(error.contains(path) && error.contains(QStringLiteral("contraseña")), qPrintable(error));
        QVERIFY(!readAll(path, {}, got, error));

        // A damaged key word is no known password either.
        QVERIFY(ParadoxWriter::setEncryptionWord(path, 0x12345678, &error));
        QVERIFY(!readAll(path, {QStringLiteral("CLAVE")}, got, error));
        QVERIFY2(error.contains(path) && error.contains(QStringLiteral("contraseña")), qPrintable(error));
    }

    // A picture kept in the memo file comes back byte for byte; without the memo file it is a
    // problem of that value only.
    void picturesFromTheMemoFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Emplea.db"));
        QString error;
        const QByteArray big = png() + QByteArray(5000, 'x'); // beyond one shared block
        QVERIFY2(
            ParadoxWriter::write(
                path, {{"ID", 0x01, 15}, {"Picture", 0x10}},
                {{QStringLiteral("1"), png()}, {QStringLiteral("2"), big}, {QStringLiteral("3"), QVariant()}},
                &error),
            qPrintable(error));
        QList<ParadoxReader::Record> rows;
        QVERIFY2(readAll(path, {}, rows, error), qPrintable(error));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].values[1].toByteArray(), png());
        QCOMPARE(rows[1].values[1].toByteArray(), big);
        QVERIFY(rows[2].values[1].isNull());
        QCOMPARE(rows[0].problems, QStringList({QString(), QString()}));

        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("Emplea.mb"))));
        QVERIFY2(readAll(path, {}, rows, error), qPrintable(error));
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows[0].values[1].isNull());
        QVERIFY(rows[0].problems[1].contains(QStringLiteral("memos")));
        QCOMPARE(rows[0].values[0].toByteArray(), QByteArray("1"));
    }

    // A chain of blocks that loops, or leaves the file, is refused by name before the library
    // walks it; the read ends at once instead of spinning.
    void damagedBlockChains_data()
    {
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("next");
        QTest::addColumn<QString>("reason");
        QTest::newRow("points at itself") << 1 << 1 << "vuelve al bloque 1";
        QTest::newRow("points back") << 3 << 2 << "vuelve al bloque 2";
        QTest::newRow("points outside") << 2 << 900 << "sale del archivo";
    }
    void damagedBlockChains()
    {
        QFETCH(int, block);
        QFETCH(int, next);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Event.db"));
        QList<QVariantList> rows;
        for (int i = 0; i < 1000; ++i)
            rows.append({QString::number(i), QDate(2024, 1, 1).addDays(i % 30), QTime(8, 0).addSecs(i)});
        QString error;
        QVERIFY2(
            ParadoxWriter::write(path, {{"ID", 0x01, 15}, {"EvDate", 0x02}, {"EvTime", 0x14}}, rows, &error),
            qPrintable(error));
        QVERIFY(ParadoxWriter::linkBlock(path, block, next, &error));
        QElapsedTimer clock;
        clock.start();
        QList<ParadoxReader::Record> got;
        QVERIFY(!readAll(path, {}, got, error));
        QVERIFY2(error.contains(path) && error.contains(reason), qPrintable(error));
        QVERIFY(clock.elapsed() < 15000);
    }

    // A read that gives nothing within the limit is stopped with the table named, whatever holds
    // it up (here the parent's own slowness stands in for a child that spins); a cancel stops it
    // at once with no message.
    void timeLimitAndCancel()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Event.db"));
        QString error;
        QVERIFY2(ParadoxWriter::write(path, {{"ID", 0x01, 15}}, {{QStringLiteral("1")}}, &error),
                 qPrintable(error));

        ParadoxReader slow;
        QVERIFY(!slow.open(
            path, {}, {}, error,
            [] {
                std::this_thread::sleep_for(std::chrono::milliseconds(120));
                return false;
            },
            20));
        QVERIFY(!slow.stopped());
        QVERIFY2(error.contains(path) && error.contains(QStringLiteral("no terminó en")), qPrintable(error));

        int asked = 0;
        ParadoxReader stopped;
        QVERIFY(!stopped.open(path, {}, {}, error, [&asked] { return ++asked > 0; }));
        QVERIFY(stopped.stopped());
        QVERIFY(error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestParadoxReader)
#include "tst_paradoxreader.moc"
