#include "import/linereader.h"

#include <QBuffer>
#include <QTest>

using namespace marcora::import;

class TstLineReader : public QObject
{
    Q_OBJECT

    static QStringList readAll(const QByteArray& data, qsizetype maxLine, qint64* consumed = nullptr)
    {
        QBuffer buf;
        buf.setData(data);
        buf.open(QIODevice::ReadOnly);
        LineReader r(buf, maxLine);
        QStringList out;
        while (r.next() == LineReader::Status::Line)
            out << (r.overlong() ? QStringLiteral("<overlong %1>").arg(r.lineLength()) : decodeText(r.line()));
        if (consumed)
            *consumed = r.bytesConsumed();
        return out;
    }

private slots:
    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << QByteArray("ab\r\ncd\r\n") << QStringList{"ab", "cd"};
        QTest::newRow("LF") << QByteArray("ab\ncd\n") << QStringList{"ab", "cd"};
        QTest::newRow("no last end") << QByteArray("ab\r\ncd") << QStringList{"ab", "cd"};
        QTest::newRow("last CR only") << QByteArray("ab\ncd\r") << QStringList{"ab", "cd"};
        QTest::newRow("empty") << QByteArray() << QStringList{};
        QTest::newRow("empty lines kept") << QByteArray("\n\r\nx") << QStringList{"", "", "x"};
        QTest::newRow("BOM skipped") << QByteArray("\xEF\xBB\xBF" "ab\n") << QStringList{"ab"};
        QTest::newRow("only BOM") << QByteArray("\xEF\xBB\xBF") << QStringList{};
        QTest::newRow("NUL bytes") << QByteArray("a\0b\nc", 5) << QStringList{QString::fromLatin1("a\0b", 3), "c"};
    }
    void lineEnds()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, lines);
        qint64 consumed = 0;
        QCOMPARE(readAll(data, 64, &consumed), lines);
        QCOMPARE(consumed, data.size());
    }

    // A line far longer than the limit is reported, not kept, and reading goes on after it;
    // lines that straddle the reader's chunks come out whole.
    void longLinesAndChunks()
    {
        QByteArray data = "first\n" + QByteArray(1'000'000, 'x') + "\r\nafter\n";
        QCOMPARE(readAll(data, 4096), (QStringList{"first", "<overlong 1000000>", "after"}));

        QByteArray many;
        QStringList expected;
        for (int i = 0; i < 20000; ++i) {
            const QByteArray l = QByteArray::number(i).repeated(1 + i % 7);
            many += l + (i % 2 ? "\r\n" : "\n");
            expected << QString::fromLatin1(l);
        }
        qint64 consumed = 0;
        QCOMPARE(readAll(many, 100, &consumed), expected);
        QCOMPARE(consumed, many.size());

        // Just over the limit, and a line the buffer could still hold whole: both are overlong.
        QCOMPARE(readAll("a\n" + QByteArray(101, 'z') + "\nb", 100), (QStringList{"a", "<overlong 101>", "b"}));
        QCOMPARE(readAll(QByteArray(100'000, 'z') + "\r\nb", 65536), (QStringList{"<overlong 100000>", "b"}));
        QCOMPARE(readAll(QByteArray(100, 'z'), 100), QStringList{QString(100, QLatin1Char('z'))});

        // An overlong last line without its end.
        QCOMPARE(readAll("ok\n" + QByteArray(70000, 'y'), 100), (QStringList{"ok", "<overlong 70000>"}));
    }

    void decoding()
    {
        QCOMPARE(decodeText("Jos\xC3\xA9 Pe\xC3\xB1" "a"), QString::fromUtf8("José Peña"));
        QCOMPARE(decodeText("Jos\xE9 Pe\xF1" "a"), QString::fromUtf8("José Peña")); // Latin-1
        QCOMPARE(decodeText("plain"), QStringLiteral("plain"));
    }
};

QTEST_GUILESS_MAIN(TstLineReader)
#include "tst_linereader.moc"
