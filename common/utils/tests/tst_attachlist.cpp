/*
 * Checks the stream format of AttachList by writing lists to a byte array and reading them back
 * whole, cut short or with a bad count. A shared sample of three entries supplies the data. Where
 * a read should fail, the target list is filled beforehand, so an empty result shows that the
 * reader cleared it. Such tests check the status of the stream as well.
 */
#include "common/utils/attachlist.h"

#include <QBuffer>
#include <QDataStream>
#include <QtTest>

namespace {

AttachList sampleList()
{
    // Between them the three entries cover a last argument below, at and above zero, a set address
    // and a command with a line feed, all of which the stream must carry unchanged.
    ProcessListItem first(100, 1, "mpirun -n 2 ./a", "/usr/bin/mpirun", "head", "", -6);
    ProcessListItem second(101, 100, "./a", "/home/u/a", "node1",
                           ProcessListItem::makeJobID("mpirun", 100), 0);
    second.setAddresses({QHostAddress("192.168.1.5")});
    ProcessListItem third(102, 100, "./a\nwith a line feed", "/home/u/a", "node2",
                          ProcessListItem::makePalsJobID("nid1", "5.pbs"), 1);
    return {first, second, third};
}

QByteArray written(const AttachList &list)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << list;
    return bytes;
}

} // namespace

class TestAttachList : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void layout();
    void truncatedStreamGivesEmptyList_data();
    void truncatedStreamGivesEmptyList();
    void negativeCount();
    void earlierErrorStatusKept();
};

void TestAttachList::roundTrip_data()
{
    QTest::addColumn<AttachList>("list");
    QTest::newRow("empty") << AttachList();
    QTest::newRow("three") << sampleList();
}

void TestAttachList::roundTrip()
{
    QFETCH(AttachList, list);
    QDataStream in(written(list));
    // One default entry is in the list beforehand, so the empty row fails if reading appends or
    // leaves the list as it was.
    AttachList back {ProcessListItem()};
    in >> back;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(back, list);
    QVERIFY(in.atEnd());
}

void TestAttachList::layout()
{
    const AttachList list = sampleList();
    QDataStream in(written(list));
    qint32 count = 0;
    in >> count;
    QCOMPARE(count, 3);
    for (const ProcessListItem &expected : list) {
        ProcessListItem item;
        in >> item;
        QCOMPARE(item, expected);
    }
}

void TestAttachList::truncatedStreamGivesEmptyList_data()
{
    QTest::addColumn<int>("cut");
    const int size = written(sampleList()).size();
    QTest::newRow("inside the count") << 2;
    // Four bytes are the whole count, so it still says 3 here and no entry follows.
    QTest::newRow("after the count") << 4;
    QTest::newRow("inside the first entry") << 20;
    QTest::newRow("inside the last entry") << size - 3;
}

void TestAttachList::truncatedStreamGivesEmptyList()
{
    QFETCH(int, cut);
    QDataStream in(written(sampleList()).left(cut));
    AttachList back = sampleList();
    in >> back;
    QVERIFY(back.isEmpty());
    QCOMPARE(in.status(), QDataStream::ReadPastEnd);
}

void TestAttachList::negativeCount()
{
    QByteArray bytes;
    QDataStream(&bytes, QIODevice::WriteOnly) << qint32(-5);
    QDataStream in(bytes);
    AttachList back = sampleList();
    in >> back;
    QVERIFY(back.isEmpty());
    QVERIFY(in.status() != QDataStream::Ok);
}

void TestAttachList::earlierErrorStatusKept()
{
    QDataStream in(written(sampleList()));
    // QDataStream keeps the first error it is given, and its operators read on regardless, so the
    // list arrives whole while the status stays as set.
    in.setStatus(QDataStream::ReadCorruptData);
    AttachList back;
    in >> back;
    QCOMPARE(back, sampleList());
    QCOMPARE(in.status(), QDataStream::ReadCorruptData);
}

QTEST_GUILESS_MAIN(TestAttachList)
#include "tst_attachlist.moc"
