#include "platform/kiv-util/kivringbuffer.h"

#include <QtTest>

class TestKIVRingBuffer : public QObject
{
    Q_OBJECT

private slots:
    void emptyBuffer();
    void operations_data();
    void operations();
    void endTagSplitOverAppends();
    void longFeedKeepsOrder();
    void readAllThenAppend();
    void readIntoMemory();
    void keepsStorageOfTheLastFill();
};

void TestKIVRingBuffer::emptyBuffer()
{
    KIVRingBuffer buffer(4096);
    QCOMPARE(buffer.size(), 0);
    QCOMPARE(buffer.indexOf("x", 0), -1);
    QVERIFY(buffer.read(5).isEmpty());
    QVERIFY(buffer.mid(0, -1).isEmpty());
    buffer.skip(3);
    QCOMPARE(buffer.size(), 0);
}

// Each row: chunks appended, then bytes skipped from the front; then the
// remaining content, a search and a copy are checked.
void TestKIVRingBuffer::operations_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<int>("skip");
    QTest::addColumn<QByteArray>("rest");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found");
    QTest::addColumn<int>("midPos");
    QTest::addColumn<int>("midLen");
    QTest::addColumn<QByteArray>("midBytes");

    QTest::newRow("one chunk") << QList<QByteArray>{"abcdef"} << 0 << QByteArray("abcdef")
                               << QByteArray("cd") << 0 << 2 << 1 << 3 << QByteArray("bcd");
    QTest::newRow("search from offset") << QList<QByteArray>{"abab"} << 0 << QByteArray("abab")
                                        << QByteArray("ab") << 1 << 2 << 2 << -1
                                        << QByteArray("ab");
    QTest::newRow("needle across chunks") << QList<QByteArray>{"xx</KIV", "_MESSAGE>y"} << 0
                                          << QByteArray("xx</KIV_MESSAGE>y")
                                          << QByteArray("</KIV_MESSAGE>") << 0 << 2 << 16 << 5
                                          << QByteArray("y");
    QTest::newRow("offsets after skip") << QList<QByteArray>{"0123", "4567"} << 3
                                        << QByteArray("34567") << QByteArray("5") << 0 << 2 << 1
                                        << 2 << QByteArray("45");
    QTest::newRow("not found") << QList<QByteArray>{"abc"} << 0 << QByteArray("abc")
                               << QByteArray("abcd") << 0 << -1 << 3 << 1 << QByteArray();
    QTest::newRow("from past end") << QList<QByteArray>{"abc"} << 0 << QByteArray("abc")
                                   << QByteArray("c") << 4 << -1 << -1 << 2 << QByteArray();
    QTest::newRow("negative from searches all") << QList<QByteArray>{"abc"} << 0
                                                << QByteArray("abc") << QByteArray("a") << -5 << 0
                                                << 0 << 10 << QByteArray("abc");
    QTest::newRow("skip beyond size") << QList<QByteArray>{"abc"} << 10 << QByteArray()
                                      << QByteArray("a") << 0 << -1 << 0 << -1 << QByteArray();
}

void TestKIVRingBuffer::operations()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(int, skip);
    QFETCH(QByteArray, rest);
    QFETCH(QByteArray, needle);
    QFETCH(int, from);
    QFETCH(int, found);
    QFETCH(int, midPos);
    QFETCH(int, midLen);
    QFETCH(QByteArray, midBytes);

    KIVRingBuffer buffer(4);
    for (const QByteArray &chunk : chunks)
        buffer.append(chunk);
    buffer.skip(skip);
    QCOMPARE(buffer.size(), rest.size());
    QCOMPARE(buffer.mid(0, -1), rest);
    QCOMPARE(buffer.indexOf(needle, from), found);
    QCOMPARE(buffer.mid(midPos, midLen), midBytes);
    QCOMPARE(buffer.read(buffer.size() + 5), rest);
    QCOMPARE(buffer.size(), 0);
}

// The splitter appends a byte at a time and keeps searching near the end.
void TestKIVRingBuffer::endTagSplitOverAppends()
{
    const QByteArray frame = "<KIV_MESSAGE>hello</KIV_MESSAGE>";
    KIVRingBuffer buffer(4096);
    int foundAt = -1;
    for (int i = 0; i < frame.size(); ++i) {
        buffer.append(frame.mid(i, 1));
        const int at = buffer.indexOf("</KIV_MESSAGE>", qMax(0, buffer.size() - 14));
        if (at != -1) {
            QCOMPARE(foundAt, -1);
            foundAt = at;
        }
    }
    QCOMPARE(foundAt, 18);
    buffer.skip(13);
    QCOMPARE(buffer.read(5), QByteArray("hello"));
    QCOMPARE(buffer.mid(0, -1), QByteArray("</KIV_MESSAGE>"));
}

// Many appends interleaved with partial reads (which makes the buffer move its
// bytes) must hand every byte back once and in order.
void TestKIVRingBuffer::longFeedKeepsOrder()
{
    QByteArray expected;
    QByteArray got;
    KIVRingBuffer buffer(16);
    for (int i = 0; i < 2000; ++i) {
        const QByteArray chunk = QByteArray::number(i) + ',';
        expected += chunk;
        buffer.append(chunk);
        if (i % 3 == 0)
            got += buffer.read(buffer.size() / 2 + 1);
    }
    got += buffer.read(buffer.size());
    QCOMPARE(got, expected);
}

void TestKIVRingBuffer::readAllThenAppend()
{
    KIVRingBuffer buffer(4096);
    QByteArray chunk("abc");
    buffer.append(chunk);
    QCOMPARE(buffer.read(3), QByteArray("abc"));
    buffer.append("de");
    buffer.append("f");
    QCOMPARE(buffer.mid(1, 1), QByteArray("e"));
    QCOMPARE(buffer.read(10), QByteArray("def"));
    QCOMPARE(chunk, QByteArray("abc"));
}

void TestKIVRingBuffer::readIntoMemory()
{
    KIVRingBuffer buffer(4);
    buffer.append("abcd");
    buffer.append("ef");
    char out[8] = {};
    QCOMPARE(buffer.read(out, 3), 3);
    QCOMPARE(QByteArray(out, 3), QByteArray("abc"));
    QCOMPARE(buffer.read(out, 0), 0);
    QCOMPARE(buffer.read(out, 8), 3);
    QCOMPARE(QByteArray(out, 3), QByteArray("def"));
    QCOMPARE(buffer.size(), 0);
    QCOMPARE(buffer.read(out, 8), 0);
    buffer.append("g");
    QCOMPARE(buffer.read(1), QByteArray("g"));
}

// Storage the last fill used is written again by the next one; storage far
// larger than the last fill needed is given back when the buffer runs empty.
void TestKIVRingBuffer::keepsStorageOfTheLastFill()
{
    KIVRingBuffer buffer(16);
    const QByteArray part(1000, 'a');
    buffer.append(part);
    for (int i = 0; i < 99; ++i)
        buffer.append(part);
    const char *storage = buffer.constData();
    buffer.skip(buffer.size());
    QCOMPARE(buffer.size(), 0);

    // A fill as large as the last one, over a caller's bytes it must not share.
    QByteArray next(1000, 'b');
    buffer.append(next);
    QCOMPARE(buffer.constData(), storage);
    for (int i = 0; i < 99; ++i)
        buffer.append(next);
    QCOMPARE(buffer.size(), 100000);
    QCOMPARE(buffer.mid(99999), QByteArray("b"));
    QCOMPARE(next, QByteArray(1000, 'b'));
    buffer.skip(buffer.size());

    // A small fill still lands in the kept storage; after it the storage is
    // given back, so the next chunk is shared rather than copied.
    buffer.append("cd");
    QCOMPARE(buffer.constData(), storage);
    buffer.skip(2);
    const QByteArray ef("ef");
    buffer.append(ef);
    QCOMPARE(buffer.constData(), ef.constData());
    QCOMPARE(buffer.read(2), QByteArray("ef"));
}

QTEST_GUILESS_MAIN(TestKIVRingBuffer)
#include "tst_kivringbuffer.moc"
