/*
 * Exercises ProcessListItem in two halves: writing, reading back and comparing whole items, and
 * taking job IDs apart. Text tests send an item through toText and fromText and compare the result
 * with operator==, so their strength rests on that operator, which equality() probes field by
 * field. The binary stream test reuses toText, because that form wraps the same text. The job ID
 * tests mostly work on plain strings through static functions. Data-driven tests come in pairs:
 * the slot ending in _data fills a table, and Qt Test runs its partner once per row, with QFETCH
 * picking the columns by name.
 */
#include "common/utils/processlistitem.h"

#include <QDataStream>
#include <QTextStream>
#include <QtTest>

namespace {

// Builds an equal item on each call, so a test can change its own copy and still compare with a
// fresh one. One IPv4 and one IPv6 address cover both notations.
ProcessListItem sampleItem()
{
    // The pid inside the job ID, 4200, differs from the item's own 4242 and from the parent's 17,
    // so swapped fields would show up in the comparisons.
    ProcessListItem item(4242, 17, "solver -n 4", "/opt/app/bin/solver", "node07",
                         ProcessListItem::makeJobID("mpirun", 4200), 3);
    item.setAddresses({QHostAddress("10.0.0.7"), QHostAddress("fe80::1")});
    return item;
}

QString toText(const ProcessListItem &item)
{
    QString text;
    QTextStream out(&text);
    out << item;
    out.flush();
    return text;
}

// Takes the text by value because QTextStream needs a pointer to a modifiable string. The item
// starts with default values, so a field that the reader failed to set would differ from the one
// written.
ProcessListItem fromText(QString text)
{
    ProcessListItem item;
    QTextStream in(&text);
    in >> item;
    return item;
}

} // namespace

class TestProcessListItem : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void textForm();
    void textFormKeepsLinesWithLineFeeds_data();
    void textFormKeepsLinesWithLineFeeds();
    void readDamagedText_data();
    void readDamagedText();
    void dataStreamRoundTrip();
    void equality();

    void jobIdPid_data();
    void jobIdPid();
    void palsJobIds();
    void pmixParts_data();
    void pmixParts();
    void fluxJobInfo_data();
    void fluxJobInfo();
    void jobWlmId_data();
    void jobWlmId();
};

// Pins the values of an item that nobody has filled in. The strings are tested with isNull(),
// since comparing with an empty string would also accept one that is empty but not null.
void TestProcessListItem::defaults()
{
    const ProcessListItem item;
    QCOMPARE(item.getPid(), -1);
    QCOMPARE(item.getParentPid(), -1);
    QCOMPARE(item.getRank(), -6);
    QVERIFY(item.getName().isNull());
    QVERIFY(item.getJobID().isNull());
    QVERIFY(item.getAddresses().isEmpty());
}

// The form has eight fixed lines, namely pid, parent pid, name, program path, host, job ID, rank
// and number of addresses, followed by one line per address. With two addresses that makes 8 + 2 =
// 10 line feeds, the last line being ended as well.
void TestProcessListItem::textForm()
{
    const ProcessListItem item = sampleItem();
    const QString text = toText(item);
    QCOMPARE(text,
             QString("4242\n17\nsolver -n 4\n/opt/app/bin/solver\nnode07\nmpirun:4200\n3\n2\n"
                     "10.0.0.7\nfe80::1\n"));
    QCOMPARE(text.count('\n'), 10);
    QCOMPARE(fromText(text), item);
}

// Fields are told apart by their line alone, so a line feed inside a name or path has to be
// escaped. In the C++ literals "\\n" means a backslash and the letter n, while "\n" is a real line
// feed.
void TestProcessListItem::textFormKeepsLinesWithLineFeeds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("escapedName");

    // Written as it is, the 42 would land on a line of its own and push each later field down by
    // one.
    QTest::newRow("line feed") << "evil\n42"
                               << "/tmp/a\nb"
                               << "evil\\n42";
    QTest::newRow("carriage return") << "a\r\nb"
                                     << "/x"
                                     << "a\\r\\nb";
    // This name holds the five characters c, colon, backslash, n, backslash and no line feed. The
    // backslash must be doubled on writing, or reading back would turn the pair \n into a line
    // feed.
    QTest::newRow("backslashes") << "c:\\n\\"
                                 << "/tmp/x\\y"
                                 << "c:\\\\n\\\\";
    QTest::newRow("only line feeds") << "\n\n"
                                     << "\n"
                                     << "\\n\\n";
}

// Checks both directions: the escaped text must keep its number of lines, and reading must restore
// the exact name and path.
void TestProcessListItem::textFormKeepsLinesWithLineFeeds()
{
    QFETCH(QString, name);
    QFETCH(QString, exe);
    QFETCH(QString, escapedName);

    ProcessListItem item = sampleItem();
    item.setName(name);
    item.setExe(exe);
    const QString text = toText(item);
    QCOMPARE(text.count('\n'), 10);
    QCOMPARE(text.split('\n').at(2), escapedName);
    const ProcessListItem back = fromText(text);
    QCOMPARE(back.getName(), name);
    QCOMPARE(back.getExe(), exe);
    QCOMPARE(back, item);
}

// Fixes what the reader falls back on when a line is missing or no number: -1 for the pid, 0 for
// the parent pid, -6 for the rank and no addresses for the count. The parent pid's 0 differs from
// the -1 of a default item.
void TestProcessListItem::readDamagedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pid");
    QTest::addColumn<int>("parentPid");
    QTest::addColumn<int>("rank");
    QTest::addColumn<QStringList>("addresses");

    QTest::newRow("rank not a number") << "1\n2\nn\ne\nh\nj\nx\n1\n10.1.1.1\n"
                                       << 1 << 2 << -6 << QStringList {"10.1.1.1"};
    // An empty count reads as zero, so the valid address below it is left out of the result.
    QTest::newRow("empty count") << "1\n2\nn\ne\nh\nj\n5\n\n10.1.1.1\n"
                                 << 1 << 2 << 5 << QStringList();
    // The count is one of lines, not of valid addresses: the bad line uses up one of the three,
    // and ::1 is still reached as the third.
    QTest::newRow("bad address skipped")
        << "1\n2\nn\ne\nh\nj\n5\n3\n10.1.1.1\nnot-an-address\n::1\n"
        << 1 << 2 << 5 << QStringList {"10.1.1.1", "::1"};
    QTest::newRow("bad pids") << "x\ny\nn\ne\nh\nj\n5\n0\n" << -1 << 0 << 5 << QStringList();
    // The text ends inside the name, yet the two pids before it are kept.
    QTest::newRow("truncated") << "7\n8\nname" << 7 << 8 << -6 << QStringList();
    // The count is not believed beyond the text: 1000 is announced, one line follows, and one
    // address comes out.
    QTest::newRow("count beyond end") << "1\n2\nn\ne\nh\nj\n5\n1000\n::1\n"
                                      << 1 << 2 << 5 << QStringList {"::1"};
    QTest::newRow("empty") << "" << -1 << 0 << -6 << QStringList();
}

void TestProcessListItem::readDamagedText()
{
    QFETCH(QString, text);
    QFETCH(int, pid);
    QFETCH(int, parentPid);
    QFETCH(int, rank);
    QFETCH(QStringList, addresses);

    // Reads into a filled item on purpose. If the reader skipped a field on damaged input, the
    // sample's rank 3 or its two addresses would remain and fail the comparison.
    ProcessListItem item = sampleItem();
    QTextStream in(&text);
    in >> item;
    QCOMPARE(item.getPid(), pid);
    QCOMPARE(item.getParentPid(), parentPid);
    QCOMPARE(item.getRank(), rank);
    QStringList read;
    for (const QHostAddress &address : item.getAddresses())
        read << address.toString();
    QCOMPARE(read, addresses);
}

// Writes two items back to back, which shows that reading the first one stops exactly where the
// second begins.
void TestProcessListItem::dataStreamRoundTrip()
{
    // Complements the sample: a name with a line feed, a job ID with several colons and an empty
    // address list.
    ProcessListItem second(9, 1, "name\nwith line", "/bin/x", "h", "[pmix]h:9:ns", 0);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << sampleItem() << second;
    }
    // The stream form is the text form as one string.
    {
        QDataStream in(bytes);
        QString text;
        in >> text;
        QCOMPARE(text, toText(sampleItem()));
    }
    // A new stream starts again at the first byte, although the block above has already read part
    // of the same array.
    QDataStream in(bytes);
    ProcessListItem a, b;
    in >> a >> b;
    // The status would be ReadPastEnd if the two items had asked for more bytes than were written.
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(a, sampleItem());
    QCOMPARE(b, second);
}

// The copy is reset from the original before each further change, so every inequality hangs on one
// field: the addresses, the parent pid or the host.
void TestProcessListItem::equality()
{
    const ProcessListItem item = sampleItem();
    QVERIFY(item == sampleItem());
    ProcessListItem other = item;
    other.setAddresses({QHostAddress("10.0.0.7")});
    QVERIFY(item != other);
    other = item;
    other.setParentPid(18);
    QVERIFY(item != other);
    other = item;
    other.setHost("node08");
    QVERIFY(item != other);
}

// The expected number is what follows the last colon, or the whole ID if it has none; text that is
// no number gives 0.
void TestProcessListItem::jobIdPid_data()
{
    QTest::addColumn<QString>("jobId");
    QTest::addColumn<int>("pid");

    QTest::newRow("text and pid") << "node1:4242" << 4242;
    QTest::newRow("bare pid") << "4242" << 4242;
    QTest::newRow("pals") << "[pals]head:1234.pbs" << 0;
    // The result is 77, the tail of the namespace, and not 12, the pid that getPMIxPid would take
    // from such an ID.
    QTest::newRow("pmix") << "[pmix]host:12:ns:77" << 77;
    QTest::newRow("empty") << "" << 0;
    // The name itself holds a colon, so a search from the front would meet "b" instead of 5.
    QTest::newRow("made") << ProcessListItem::makeJobID("a:b", 5) << 5;
}

void TestProcessListItem::jobIdPid()
{
    QFETCH(QString, jobId);
    QFETCH(int, pid);
    ProcessListItem item;
    item.setJobID(jobId);
    QCOMPARE(item.getJobIDPid(), pid);
}

// An ID counts as PALS only with the tag in this exact case and a colon after the head node. The
// getters return a null string for anything else, even for "x:y", which has a colon but no tag.
void TestProcessListItem::palsJobIds()
{
    const QString id = ProcessListItem::makePalsJobID("nid001", "77.server");
    QCOMPARE(id, QString("[pals]nid001:77.server"));
    QVERIFY(ProcessListItem::isPals(id));
    QCOMPARE(ProcessListItem::getPalsHeadNode(id), QString("nid001"));
    QCOMPARE(ProcessListItem::getPalsPbsID(id), QString("77.server"));
    QVERIFY(!ProcessListItem::isPals("[pals]nid001"));
    QVERIFY(!ProcessListItem::isPals("[PALS]nid001:1"));
    QVERIFY(ProcessListItem::getPalsHeadNode("[pals]nid001").isNull());
    QVERIFY(ProcessListItem::getPalsPbsID("x:y").isNull());
}

// A part that is missing or empty is expected as a null string, so "[pmix]host:" gives the same
// result as "[pmix]host".
void TestProcessListItem::pmixParts_data()
{
    QTest::addColumn<QString>("jobId");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("pid");
    QTest::addColumn<QString>("nameSpace");

    // Only the first two colons separate parts: "host:12:ns:sub" splits into host, 12 and
    // "ns:sub".
    QTest::newRow("made") << ProcessListItem::makePMIxJobID("host", 12, "ns:sub") << "host"
                          << "12"
                          << "ns:sub";
    QTest::newRow("no colon") << "[pmix]host"
                              << "host" << QString() << QString();
    QTest::newRow("colon at end") << "[pmix]host:"
                                  << "host" << QString() << QString();
    QTest::newRow("no namespace") << "[pmix]host:12"
                                  << "host"
                                  << "12" << QString();
    QTest::newRow("second colon at end") << "[pmix]host:12:"
                                         << "host"
                                         << "12" << QString();
    QTest::newRow("not pmix") << "host:12:ns" << QString() << QString() << QString();
}

void TestProcessListItem::pmixParts()
{
    QFETCH(QString, jobId);
    QFETCH(QString, host);
    QFETCH(QString, pid);
    QFETCH(QString, nameSpace);

    // Unlike isPals, which wants a colon too, the tag alone is enough here.
    QCOMPARE(ProcessListItem::isPMIx(jobId), jobId.startsWith("[pmix]"));
    QCOMPARE(ProcessListItem::getPMIxHost(jobId), host);
    // Comparing two QStrings treats null and empty as equal, so nullness needs a check of its own
    // for each part.
    QCOMPARE(ProcessListItem::getPMIxHost(jobId).isNull(), host.isNull());
    QCOMPARE(ProcessListItem::getPMIxPid(jobId), pid);
    QCOMPARE(ProcessListItem::getPMIxPid(jobId).isNull(), pid.isNull());
    QCOMPARE(ProcessListItem::getPMIxNamespace(jobId), nameSpace);
    QCOMPARE(ProcessListItem::getPMIxNamespace(jobId).isNull(), nameSpace.isNull());
}

// A valid ID needs the tag, a non-empty prefix, a colon, a non-empty ID and a blank. If one of
// these is lacking, the parts stay null and toString() gives the fixed text "[flux]invalid".
void TestProcessListItem::fluxJobInfo_data()
{
    QTest::addColumn<QString>("jobId");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("wlmId");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("text");

    // Splits into "a" before the colon, "f2X9" between colon and blank, and "rest" after the
    // blank; toString() joins them to the same text again.
    QTest::newRow("valid") << "[flux]a:f2X9 rest" << true << "a"
                           << "f2X9"
                           << "rest"
                           << "[flux]a:f2X9 rest";
    QTest::newRow("empty prefix") << "[flux]:f2X9 rest" << false << QString() << QString()
                                  << QString() << "[flux]invalid";
    QTest::newRow("no blank") << "[flux]a:f2X9" << false << QString() << QString() << QString()
                              << "[flux]invalid";
    QTest::newRow("blank before colon") << "[flux]a b:f2X9" << true << "a b"
                                        << "f2X9"
                                        << "b:f2X9"
                                        << "[flux]a b:f2X9 b:f2X9";
    QTest::newRow("empty id") << "[flux]a: rest" << false << QString() << QString() << QString()
                              << "[flux]invalid";
    QTest::newRow("other tag") << "[pmix]a:f2X9 rest" << false << QString() << QString()
                               << QString() << "[flux]invalid";
}

void TestProcessListItem::fluxJobInfo()
{
    QFETCH(QString, jobId);
    QFETCH(bool, valid);
    QFETCH(QString, prefix);
    QFETCH(QString, wlmId);
    QFETCH(QString, suffix);
    QFETCH(QString, text);

    const ProcessListItem::FluxJobInfo info = ProcessListItem::getFluxJobInfo(jobId);
    QCOMPARE(info.isValid(), valid);
    QCOMPARE(ProcessListItem::isFlux(jobId), valid);
    QCOMPARE(info.prefix, prefix);
    QCOMPARE(info.wlmId, wlmId);
    QCOMPARE(info.suffix, suffix);
    // The comparisons above would also pass for empty strings, so null is demanded separately.
    if (!valid)
        QVERIFY(info.prefix.isNull() && info.wlmId.isNull() && info.suffix.isNull());
    QCOMPARE(info.toString(), text);
}

// The batch system's ID is returned for well-formed Flux and PALS IDs. Other IDs come back whole,
// including tagged ones that fail the format check, such as "[flux]a:f2X9" without its blank.
void TestProcessListItem::jobWlmId_data()
{
    QTest::addColumn<QString>("jobId");
    QTest::addColumn<QString>("wlmId");

    QTest::newRow("flux") << "[flux]a:f2X9 rest"
                          << "f2X9";
    QTest::newRow("pals") << "[pals]nid001:77.server"
                          << "77.server";
    QTest::newRow("pals without colon") << "[pals]nid001"
                                        << "[pals]nid001";
    QTest::newRow("invalid flux") << "[flux]a:f2X9"
                                  << "[flux]a:f2X9";
    QTest::newRow("plain") << "mpirun:12"
                           << "mpirun:12";
}

void TestProcessListItem::jobWlmId()
{
    QFETCH(QString, jobId);
    QFETCH(QString, wlmId);
    ProcessListItem item;
    item.setJobID(jobId);
    QCOMPARE(item.getJobWlmID(), wlmId);
}

// Supplies a main() with a QCoreApplication, so the tests run without a display. The moc output is
// included below it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestProcessListItem)
#include "tst_processlistitem.moc"
