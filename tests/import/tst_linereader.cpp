/*
 * Checks LineReader and decodeText against in-memory data. readAll drains a reader over a QBuffer,
 * turning each line into decoded text, or into a marker carrying the length when the line is
 * overlong. It also returns the byte count the reader reports having consumed. The data-driven
 * cases pin down each line-end form, the byte-order mark, NUL bytes and empty input. The other
 * tests cover lines past the limit or across the reader's chunks, physical line numbering, and the
 * fallback from UTF-8 to Latin-1.
 */
#include "import/linereader.h"

#include <QBuffer>
#include <QTest>

using namespace marcora::import;

class TstLineReader : public QObject
{
    Q_OBJECT

    static QStringList readAll(const QByteArray& data, qsizetype maxLine, qint64* consumed = nullptr)
    {
        // Builds a fresh read-only buffer and reader per call, so no state carries over from one
        // case to the next.
        QBuffer buf;
        buf.setData(data);
        buf.open(QIODevice::ReadOnly);
        LineReader r(buf, maxLine);
        QStringList out;
        // The loop stops on any status other than Line, so end of input and any other status both
        // end it.
        while (r.next() == LineReader::Status::Line)
            out << (r.overlong() ? QStringLiteral("<overlong %1>").arg(r.lineLength())
                                 : decodeText(r.line()));
        // bytesConsumed is read after the loop so tests can check it covers the whole input, line
        // ends and byte-order mark included.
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
        // A CR as the very last byte ends "cd" and yields no empty line after it.
        QTest::newRow("last CR only") << QByteArray("ab\ncd\r") << QStringList{"ab", "cd"};
        QTest::newRow("CR") << QByteArray("ab\rcd\ref\r") << QStringList{"ab", "cd", "ef"};
        QTest::newRow("CR, none at the end") << QByteArray("ab\rcd") << QStringList{"ab", "cd"};
        QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd\r\ne") << QStringList{"a", "b", "c", "d", "e"};
        // Two CRs in a row are two ends, so "a\r\rb" holds an empty line between "a" and "b".
        QTest::newRow("CR CR is an empty line") << QByteArray("a\r\rb") << QStringList{"a", "", "b"};
        // LF then CR is not one end as CR LF is: the CR ends an empty second line.
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("empty") << QByteArray() << QStringList{};
        QTest::newRow("empty lines kept") << QByteArray("\n\r\nx") << QStringList{"", "", "x"};
        // The three leading bytes are dropped rather than decoded, yet lineEnds still expects them
        // in the consumed count.
        QTest::newRow("BOM skipped") << QByteArray("\xEF\xBB\xBF"
                                                   "ab\n")
                                     << QStringList{"ab"};
        QTest::newRow("only BOM") << QByteArray("\xEF\xBB\xBF") << QStringList{};
        // The length 5 is given because building from a plain C string would stop at the first
        // NUL; the NUL must survive inside the line.
        QTest::newRow("NUL bytes") << QByteArray("a\0b\nc", 5)
                                   << QStringList{QString::fromLatin1("a\0b", 3), "c"};
    }
    void lineEnds()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, lines);
        qint64 consumed = 0;
        // A limit of 64 is above every line in these rows, so none of them is reported overlong.
        QCOMPARE(readAll(data, 64, &consumed), lines);
        QCOMPARE(consumed, data.size());
    }

    // A line far longer than the limit is reported, not kept, and reading goes on after it;
    // lines that straddle the reader's chunks come out whole.
    void longLinesAndChunks()
    {
        // A million-byte line against a 4096-byte limit must come out as one marker, with "after"
        // still read.
        QByteArray data = "first\n" + QByteArray(1'000'000, 'x') + "\r\nafter\n";
        QCOMPARE(readAll(data, 4096), (QStringList{"first", "<overlong 1000000>", "after"}));

        QByteArray many;
        QStringList expected;
        // Line i is i's digits repeated 1 + i % 7 times, and its end cycles CR LF, LF, CR with i %
        // 3. For example i = 10 gives "10101010" ended by LF. The longest line, five digits seven
        // times, stays under the limit of 100.
        for (int i = 0; i < 20000; ++i) {
            const QByteArray l = QByteArray::number(i).repeated(1 + i % 7);
            many += l + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
            expected << QString::fromLatin1(l);
        }
        qint64 consumed = 0;
        QCOMPARE(readAll(many, 100, &consumed), expected);
        QCOMPARE(consumed, many.size());

        // Just over the limit, and a line the buffer could still hold whole: both are overlong.
        QCOMPARE(readAll("a\n" + QByteArray(101, 'z') + "\nb", 100),
                 (QStringList{"a", "<overlong 101>", "b"}));
        // This line is over the limit but smaller than the 70000 of the next case, so the limit
        // alone decides it is overlong.
        QCOMPARE(readAll(QByteArray(100'000, 'z') + "\r\nb", 65536), (QStringList{"<overlong 100000>", "b"}));
        // A line of exactly the limit, here 100, is not overlong: the limit is inclusive.
        QCOMPARE(readAll(QByteArray(100, 'z'), 100), QStringList{QString(100, QLatin1Char('z'))});

        // A CR that ends the reader's first chunk and the LF that follows in the next are one end;
        // an overlong line may end in CR alone.
        QCOMPARE(readAll(QByteArray(65535, 'w') + "\r\nb", 70000),
                 (QStringList{QString(65535, QLatin1Char('w')), "b"}));
        // The same CR-LF split across chunks, with the line also overlong, must still count as one
        // end.
        QCOMPARE(readAll(QByteArray(65535, 'w') + "\r\nb", 100), (QStringList{"<overlong 65535>", "b"}));
        // Rereads the first data set to check that skipping the overlong line still consumes every
        // byte.
        QCOMPARE(readAll(data, 4096, &consumed).size(), 3);
        QCOMPARE(consumed, data.size());
        // 200 letters, CR, "b", CR, "c" make 204 bytes, all consumed even though the last line has
        // no end.
        QCOMPARE(readAll(QByteArray(200, 'v') + "\rb\rc", 100, &consumed),
                 (QStringList{"<overlong 200>", "b", "c"}));
        QCOMPARE(consumed, 204);

        // An overlong last line without its end.
        QCOMPARE(readAll("ok\n" + QByteArray(70000, 'y'), 100), (QStringList{"ok", "<overlong 70000>"}));
    }

    // The line number counts every physical line, empty ones too, whatever ends them.
    void lineNumbers()
    {
        QBuffer buf;
        buf.setData("a\r\n\rb\n\n\r\nc\r" + QByteArray(300, 'z') + "\rd");
        buf.open(QIODevice::ReadOnly);
        LineReader r(buf, 100);
        QList<qint64> numbers;
        while (r.next() == LineReader::Status::Line)
            if (r.lineLength() > 0)
                numbers << r.lineNumber();
        QCOMPARE(numbers, (QList<qint64>{1, 3, 6, 7, 8}));
    }

    void decoding()
    {
        // Well-formed UTF-8 decodes as UTF-8.
        QCOMPARE(decodeText("Jos\xC3\xA9 Pe\xC3\xB1"
                            "a"),
                 QString::fromUtf8("José Peña"));
        // These lone high bytes are not valid UTF-8, so the name only comes out right through a
        // Latin-1 fallback.
        QCOMPARE(decodeText("Jos\xE9 Pe\xF1"
                            "a"),
                 QString::fromUtf8("José Peña")); // Latin-1
        // Plain ASCII reads the same under either encoding.
        QCOMPARE(decodeText("plain"), QStringLiteral("plain"));
    }
};

// Runs the tests with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstLineReader)
#include "tst_linereader.moc"
