/*
 * Tests how memory kinds, heap statistics and memory usage answers are read, written, refused and
 * merged. Small helpers build XML answers from a few numbers; the tests feed these through the
 * reader and check the object or the text it writes again. Merging tests read one answer per rank
 * and fold them one by one into an empty response, which is how tables, totals and limits come
 * together. Table-driven tests take their rows from the function of the same name ending in _data.
 */
#include "common/protocol/command.h"
#include "debugger/values/memorystatisticsresponse.h"
#include "debugger/values/memorytypesresponse.h"
#include "debugger/values/memoryusageresponse.h"

#include "valuestest.h"

#include <QDomDocument>
#include <QtTest>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <tuple>

namespace {

using Types = QExplicitlySharedDataPointer<MemoryTypesResponse>;
using Statistics = QExplicitlySharedDataPointer<MemoryStatisticsResponse>;
using Usage = QExplicitlySharedDataPointer<MemoryUsageResponse>;

// Adds the enclosing element, so that the rows of the tests hold just the children they are about.
QString typesText(const QString &content)
{
    return QStringLiteral("<response name=\"memory devices\">") + content
        + QStringLiteral("</response>");
}

// One rank's heap statistics answer.
QString statisticsText(int rank, const QString &host, quint64 allocBytes, quint64 allocCalls,
                       quint64 freeMemory)
{
    // The numbers in the markers decide which argument goes where, not their place in the text:
    // the calls come first as %1, the allocated bytes last as %3.
    const QString items
        = QStringLiteral("<item><name>all alloc</name><value>%1</value></item>"
                         "<item><name>free system memory</name><value>%2</value></item>"
                         "<item><name>total allocated bytes</name><value>%3</value></item>")
              .arg(allocCalls)
              .arg(freeMemory)
              .arg(allocBytes);
    // The same items fill the rank's table and the "*" table, since for a single rank both are
    // equal. Free memory stands in the items and again in the host list, as the merging tests look
    // at both.
    return QStringLiteral("<response name=\"memory statistics\">"
                          "<statistics rank=\"%1\" host=\"%2\" memkind=\"\">%3</statistics>"
                          "<statistics rank=\"*\" memkind=\"\">%3</statistics>"
                          "<hostFreeMemory><host name=\"%2\" value=\"%4\"/></hostFreeMemory>"
                          "</response>")
        .arg(rank)
        .arg(host, items)
        .arg(freeMemory);
}

// Reduces the tables to their ranks in list order, so that one comparison checks both which tables
// were kept and how they are sorted.
QList<int> ranksOf(const QList<MemoryStatisticsResponse::StatisticsTable> &tables)
{
    QList<int> ranks;
    for (const auto &table : tables)
        ranks.append(table.rank);
    return ranks;
}

// One rank's memory usage answer with no sites.
QString usageText(int rank, quint64 totalSize, bool full = false)
{
    // The counts are fixed, so two of these answers differ in rank, size and the full flag alone.
    // The attribute carries its own leading blank and vanishes entirely when full is false.
    return QStringLiteral("<response name=\"memory usage\"%3><memoryusage rank=\"%1\">"
                          "<total><size>%2</size><count>1</count></total>"
                          "<other><size>0</size><count>0</count></other>"
                          "</memoryusage></response>")
        .arg(rank)
        .arg(totalSize)
        .arg(full ? QStringLiteral(" full=\"yes\"") : QString());
}

QList<int> ranksOf(const QList<MemoryUsageResponse::UsageTable> &tables)
{
    QList<int> ranks;
    for (const auto &table : tables)
        ranks.append(table.rank);
    return ranks;
}

// Gives the children of an item without the element around them, so that a caller can wrap them in
// "item" or "memkinditem". The cumulative numbers repeat the plain ones.
QString usageItem(const QString &key, quint64 size, const QString &backtraces = QString())
{
    return QStringLiteral("<key>%1</key><prettyaddress>%1 (a.c:1)</prettyaddress>"
                          "<size>%2</size><count>1</count><cumulativeSize>%2</cumulativeSize>"
                          "<cumulativeCount>1</cumulativeCount><memkind>host</memkind>%3")
        .arg(key)
        .arg(size)
        .arg(backtraces);
}

// The totals are fixed at 10 bytes in 2 allocations whatever items are passed. The tests that use
// this expect a valid answer all the same, so totals need not match the items.
QString usageTable(const QString &items)
{
    return QStringLiteral("<response name=\"memory usage\"><memoryusage rank=\"0\">"
                          "<total><size>10</size><count>2</count></total>"
                          "<other><size>0</size><count>0</count></other>%1"
                          "</memoryusage></response>")
        .arg(items);
}

} // namespace

// Qt Test runs the private slots as tests. A slot with a _data partner runs once per row which
// that partner adds, and fetches the columns by name.
class TestMemoryResponses : public QObject
{
    Q_OBJECT

private slots:
    // Memory kinds.
    void kindFromString_data();
    void kindFromString();
    void typeNames_data();
    void typeNames();
    void typesReadAndWritten_data();
    void typesReadAndWritten();
    void typesRefused_data();
    void typesRefused();
    void typesMerge();
    void commandParameters_data();
    void commandParameters();
    void commandWithUnknownKind();

    // Heap statistics.
    void statisticsRoundTrip_data();
    void statisticsRoundTrip();
    void statisticsRefused_data();
    void statisticsRefused();
    void statisticsKeepsWhatWasRead();
    void statisticsOtherResponseName();
    void statisticsTotalElement();
    void statisticsLaterItemWins();
    void statisticsHostFreeMemoryOnce();
    void statisticsLimit_data();
    void statisticsLimit();
    void limitOverManyAnswers_data();
    void limitOverManyAnswers();
    void statisticsAddTable();
    void statisticsSumsWrap();
    void statisticsEmptyTablesNotWritten();

    // Memory usage.
    void usageRoundTrip_data();
    void usageRoundTrip();
    void usageRefused_data();
    void usageRefused();
    void usageLimit_data();
    void usageLimit();
    void usageFull();
    void usageSameKey();
    void usageSameBacktrace();
    void usageEmptyBacktraceItems();
    void usageItemForName();
    void usageLimitsCopiedIntoTables();
    void mergeWrongType();
};

void TestMemoryResponses::kindFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind"); // -1: refused
    QTest::newRow("host") << "host" << int(MemoryType::HOST);
    QTest::newRow("gpu") << "gpu" << int(MemoryType::GPU);
    QTest::newRow("pmem") << "pmem" << int(MemoryType::PMEM);
    // Matching is exact: neither case nor surrounding blanks are forgiven.
    QTest::newRow("upper case") << "HOST" << -1;
    QTest::newRow("blank around") << " gpu" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("unknown") << "tpu" << -1;
}

void TestMemoryResponses::kindFromString()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    // A negative kind marks the rows where the conversion has to throw; the enumerators themselves
    // are not negative.
    if (kind < 0) {
        QVERIFY_EXCEPTION_THROWN(MemoryType::kindFromString(text), std::out_of_range);
        return;
    }
    QCOMPARE(int(MemoryType::kindFromString(text)), kind);
}

void TestMemoryResponses::typeNames_data()
{
    // Plain numbers instead of the enumerators, so these rows also pin the value behind each name.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("host") << 0 << "host";
    QTest::newRow("gpu") << 1 << "gpu";
    QTest::newRow("pmem") << 2 << "pmem";
    // A number that is no enumerator still has to give a name, here that of host memory.
    QTest::newRow("outside the kinds") << 7 << "host";
}

void TestMemoryResponses::typeNames()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    const MemoryType type(MemoryType::Kind(kind), 3);
    QCOMPARE(type.typeName(), name);
    MemoryTypesResponse response;
    response.insertMemoryType(type);
    // The name has to arrive in the written XML too, not just in the accessor.
    QVERIFY(response.toString().contains(
        QStringLiteral("<memtype kind=\"%1\" device_id=\"3\"/>").arg(name)));
}

// The content read and the text written differ where the reader fills in or drops something, so
// each row states both.
void TestMemoryResponses::typesReadAndWritten_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("written");
    QTest::newRow("gpu 1") << "<memtype kind=\"gpu\" device_id=\"1\"/>" << 1 << 1
                           << "<memtype kind=\"gpu\" device_id=\"1\"/>";
    // A missing device number reads as 0 and is then written out explicitly.
    QTest::newRow("no device") << "<memtype kind=\"gpu\"/>" << 1 << 0
                               << "<memtype kind=\"gpu\" device_id=\"0\"/>";
    QTest::newRow("device not a number") << "<memtype kind=\"pmem\" device_id=\"x\"/>" << 2 << 0
                                         << "<memtype kind=\"pmem\" device_id=\"0\"/>";
    // The reader goes by the attributes: another element name is accepted, nested elements are
    // skipped, and the usual name is written.
    QTest::newRow("another element name")
        << "<device kind=\"host\" device_id=\"0\"><ignored/></device>" << 0 << 0
        << "<memtype kind=\"host\" device_id=\"0\"/>";
}

void TestMemoryResponses::typesReadAndWritten()
{
    QFETCH(QString, content);
    QFETCH(int, kind);
    QFETCH(int, device);
    QFETCH(QString, written);
    Types read = valuestest::read<MemoryTypesResponse>(typesText(content));
    QVERIFY(read);
    QVERIFY(!read->isNull());
    // Comparing the whole set also rules out additional kinds.
    QCOMPARE(read->getMemoryTypes(),
             QSet<MemoryType>({MemoryType(MemoryType::Kind(kind), device)}));
    QCOMPARE(valuestest::canonical(read->toString()), valuestest::canonical(typesText(written)));
}

void TestMemoryResponses::typesRefused_data()
{
    // The second column is the number of good entries ahead of the bad one; these have to survive
    // the refusal.
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("keptCount");
    QTest::newRow("unknown kind") << "<memtype kind=\"host\" device_id=\"0\"/>"
                                     "<memtype kind=\"tpu\" device_id=\"0\"/>"
                                  << 1;
    QTest::newRow("no kind") << "<memtype device_id=\"2\"/>" << 0;
    QTest::newRow("kind in upper case") << "<memtype kind=\"GPU\"/>" << 0;
    // The closing tag that the helper appends lands inside the unfinished start tag, so this row
    // fails as malformed XML and not for its kind.
    QTest::newRow("cut short") << "<memtype kind=\"gpu\" device_id=\"1\"/><memtype" << 1;
}

void TestMemoryResponses::typesRefused()
{
    QFETCH(QString, content);
    QFETCH(int, keptCount);
    // Every kind of bad answer stays inside the reader: no exception, an
    // invalid answer that keeps what it read before.
    MemoryTypesResponse response;
    QVERIFY(!response.fromString(typesText(content)));
    QVERIFY(response.isNull());
    QCOMPARE(response.getMemoryTypes().size(), keptCount);

    // The second pass calls the stream reader directly, to see the error text. The reader has to
    // stand on the enclosing element first, as the method reads that element's children.
    QXmlStreamReader reader(typesText(content));
    reader.readNextStartElement();
    MemoryTypesResponse direct;
    QString error;
    QVERIFY(!direct.readXml(reader, &error));
    QVERIFY(!error.isEmpty());
}

void TestMemoryResponses::typesMerge()
{
    // Both answers list host 0, so the four entries read make three distinct kinds.
    Types first = valuestest::read<MemoryTypesResponse>(
        typesText(QStringLiteral("<memtype kind=\"host\" device_id=\"0\"/>"
                                 "<memtype kind=\"gpu\" device_id=\"0\"/>")));
    Types second = valuestest::read<MemoryTypesResponse>(
        typesText(QStringLiteral("<memtype kind=\"host\" device_id=\"0\"/>"
                                 "<memtype kind=\"gpu\" device_id=\"1\"/>")));
    QVERIFY(first && second);
    Types merged(new MemoryTypesResponse);
    QVERIFY(merged->merge(nullptr, first.data()));
    QVERIFY(merged->merge(nullptr, second.data()));
    // Merging a response into itself has to succeed and add nothing.
    QVERIFY(merged->merge(nullptr, merged.data()));
    const QSet<MemoryType> expected
        = {MemoryType(MemoryType::HOST, 0), MemoryType(MemoryType::GPU, 0),
           MemoryType(MemoryType::GPU, 1)};
    QCOMPARE(merged->getMemoryTypes(), expected);
    // Counts the written elements as well: a kind held once must not be written twice.
    QCOMPARE(merged->toString().count(QLatin1String("<memtype ")), 3);

    Types empty(new MemoryTypesResponse);
    QVERIFY(!empty->toString().contains(QLatin1String("memtype")));
}

void TestMemoryResponses::commandParameters_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("kindText");
    QTest::newRow("host") << 0 << 0 << "host";
    QTest::newRow("gpu 1") << 1 << 1 << "gpu";
    QTest::newRow("pmem 2") << 2 << 2 << "pmem";
}

void TestMemoryResponses::commandParameters()
{
    QFETCH(int, kind);
    QFETCH(int, device);
    QFETCH(QString, kindText);
    Command command(QStringLiteral("get memory statistics"), QString());
    // Puts an earlier value in place, so the test shows that enriching the command replaces a
    // parameter instead of leaving the old one in effect.
    command.addParameter(QStringLiteral("kind"), QStringLiteral("old"));
    const MemoryType type(MemoryType::Kind(kind), device);
    type.enrichCommand(command);
    QCOMPARE(command.getValue(QStringLiteral("kind")).toString(), kindText);
    QCOMPARE(command.getValue(QStringLiteral("device_id")).toInt(), device);
    // Reading the command back has to give the same kind and device, so both directions agree on
    // the parameter names.
    QVERIFY(MemoryType::fromCommand(command) == type);
}

void TestMemoryResponses::commandWithUnknownKind()
{
    Command command(QStringLiteral("get memory statistics"), QString());
    // A command without a kind throws, just as an unknown kind does; there is no silent default.
    QVERIFY_EXCEPTION_THROWN(MemoryType::fromCommand(command), std::out_of_range);
    command.addParameter(QStringLiteral("kind"), QStringLiteral("gpu"));
    // With a valid kind, a device that is not a number falls back to 0. The kind is strict, the
    // device lenient.
    command.addParameter(QStringLiteral("device_id"), QStringLiteral("x"));
    QVERIFY(MemoryType::fromCommand(command) == MemoryType(MemoryType::GPU, 0));
}

void TestMemoryResponses::statisticsRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    // The input is given in the form the writer produces. That includes the host list, which is
    // written even when it is empty.
    QTest::newRow("empty") << "<response name=\"memory statistics\"><hostFreeMemory/></response>";
    QTest::newRow("limit") << "<response name=\"memory statistics\" limit=\"4\"><hostFreeMemory/>"
                              "</response>";
    // The bytes value is 2^64 - 1, the largest that fits. The "*" table lacks that item although
    // the rank's table has it, so a match shows that the total is kept as read and not summed anew
    // from the ranks.
    QTest::newRow("rank, kinds and total")
        << "<response name=\"memory statistics\" nodes=\"3\">"
           "<statistics rank=\"3\" host=\"n1\" memkind=\"\">"
           "<item><name>all alloc</name><value>7</value></item>"
           "<item><name>total allocated bytes</name><value>18446744073709551615</value></item>"
           "<memkindtable rank=\"3\" memkind=\"gpu\">"
           "<item><name>all alloc</name><value>2</value></item></memkindtable>"
           "</statistics>"
           "<statistics rank=\"*\" memkind=\"\">"
           "<item><name>all alloc</name><value>7</value></item>"
           "<memkindtable rank=\"*\" memkind=\"gpu\">"
           "<item><name>all alloc</name><value>2</value></item></memkindtable>"
           "</statistics>"
           "<hostFreeMemory><host name=\"n1\" value=\"100\"/><host name=\"n2\" value=\"5\"/>"
           "</hostFreeMemory></response>";
    // An empty host name is a name like others: it has to be written again, and is not treated as
    // a missing attribute.
    QTest::newRow("empty host")
        << "<response name=\"memory statistics\">"
           "<statistics rank=\"0\" host=\"\" memkind=\"\">"
           "<item><name>x</name><value>1</value></item></statistics>"
           "<hostFreeMemory><host name=\"\" value=\"0\"/></hostFreeMemory></response>";
}

void TestMemoryResponses::statisticsRoundTrip()
{
    QFETCH(QString, text);
    Statistics read = valuestest::read<MemoryStatisticsResponse>(text);
    QVERIFY(read);
    QVERIFY(!read->isNull());
    QCOMPARE(valuestest::canonical(read->toString()), valuestest::canonical(text));
}

void TestMemoryResponses::statisticsRefused_data()
{
    QTest::addColumn<QString>("content");
    QTest::newRow("no rank") << "<statistics memkind=\"\"/>";
    QTest::newRow("rank not a number") << "<statistics rank=\"x\"/>";
    // An item needs both its name and its value; this row and the next leave out one each.
    QTest::newRow("item without name") << "<statistics rank=\"0\"><item><value>1</value></item>"
                                          "</statistics>";
    QTest::newRow("item without value") << "<statistics rank=\"0\"><item><name>a</name></item>"
                                           "</statistics>";
    QTest::newRow("negative value") << "<statistics rank=\"0\"><item><name>a</name>"
                                       "<value>-1</value></item></statistics>";
    // This is 2^64, one more than the largest value. Together with the negative row it covers both
    // ends of the range.
    QTest::newRow("value too big") << "<statistics rank=\"0\"><item><name>a</name>"
                                      "<value>18446744073709551616</value></item></statistics>";
    // A bad table of one memory kind spoils the whole answer, not just itself.
    QTest::newRow("bad kind table") << "<statistics rank=\"0\"><memkindtable/></statistics>";
    QTest::newRow("host without name") << "<hostFreeMemory><host value=\"1\"/></hostFreeMemory>";
    QTest::newRow("host value not a number")
        << "<hostFreeMemory><host name=\"n\" value=\"lots\"/></hostFreeMemory>";
    // The open element makes the closing tag of the response a mismatch, so the XML itself fails.
    QTest::newRow("malformed") << "<statistics rank=\"0\">";
}

void TestMemoryResponses::statisticsRefused()
{
    QFETCH(QString, content);
    Statistics read = valuestest::read<MemoryStatisticsResponse>(
        QStringLiteral("<response name=\"memory statistics\">") + content
        + QStringLiteral("</response>"));
    // The helper hands out an object even for a bad answer; the refusal shows in its null state,
    // so both are checked.
    QVERIFY(read);
    QVERIFY(read->isNull());
}

void TestMemoryResponses::statisticsKeepsWhatWasRead()
{
    // The first table is sound, the second has a value that is no number. The answer as a whole is
    // invalid, but the table finished before the error stays readable, and the broken one is not
    // added in part.
    Statistics read = valuestest::read<MemoryStatisticsResponse>(QStringLiteral(
        "<response name=\"memory statistics\">"
        "<statistics rank=\"1\"><item><name>a</name><value>1</value></item></statistics>"
        "<statistics rank=\"2\"><item><name>a</name><value>x</value></item></statistics>"
        "</response>"));
    QVERIFY(read);
    QVERIFY(read->isNull());
    QCOMPARE(ranksOf(read->getStatisticsTableList()), QList<int>({1}));
}

void TestMemoryResponses::statisticsOtherResponseName()
{
    QDomDocument doc;
    QVERIFY(doc.setContent(QStringLiteral("<response name=\"memory usage\"/>")));
    MemoryStatisticsResponse response;
    // The element is named "response", so its name attribute has to be that of heap statistics.
    QVERIFY(!response.readData(doc.documentElement()));
    // With another element name the attribute is not held against it, although it still names a
    // different response.
    QVERIFY(doc.setContent(QStringLiteral("<answer name=\"memory usage\"/>")));
    QVERIFY(response.readData(doc.documentElement()));
}

void TestMemoryResponses::statisticsTotalElement()
{
    // Two tables for "*" do not add up: the later one replaces the earlier, so item "a" is gone
    // and "b" is the only one left.
    Statistics read = valuestest::read<MemoryStatisticsResponse>(QStringLiteral(
        "<response name=\"memory statistics\">"
        "<statistics rank=\"*\"><item><name>a</name><value>1</value></item></statistics>"
        "<statistics rank=\"*\"><item><name>b</name><value>2</value></item>"
        "<memkindtable rank=\"*\" memkind=\"gpu\"><item><name>b</name><value>1</value></item>"
        "</memkindtable></statistics></response>"));
    QVERIFY(read && !read->isNull());
    // The table for "*" is the total and must not show up among the ranks.
    QVERIFY(read->getStatisticsTableList().isEmpty());
    const auto total = read->getTotalStatistics();
    QCOMPARE(total.rank, int(MemoryStatisticsResponse::NoRank));
    // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(total.values, (QMap<QString, quint64> {{QStringLiteral("b"), 2}}));
    QCOMPARE(total.memkindTables.size(), 1);
    QCOMPARE(total.memkindTables.at(0).memkind, QStringLiteral("gpu"));
    QVERIFY(total.host.isNull());
}

void TestMemoryResponses::statisticsLaterItemWins()
{
    Statistics read = valuestest::read<MemoryStatisticsResponse>(
        QStringLiteral("<response name=\"memory statistics\"><statistics rank=\"0\">"
                       "<item><name>a</name><value>1</value></item>"
                       "<item><name>a</name><value>5</value></item></statistics></response>"));
    // Values are held by name, so the second "a" overwrites the first: the result is 5, not 1 and
    // not the sum 6.
    QVERIFY(read && !read->isNull());
    QCOMPARE(read->getStatisticsTableList().at(0).values.value(QStringLiteral("a")), quint64(5));
}

void TestMemoryResponses::statisticsHostFreeMemoryOnce()
{
    Statistics merged(new MemoryStatisticsResponse);
    // Two ranks on the same host report its free memory as 100 and then 90. It is one machine's
    // memory, so the total must hold the first report, 100, and not 190.
    for (const auto &text : {statisticsText(0, QStringLiteral("n1"), 10, 1, 100),
                             statisticsText(1, QStringLiteral("n1"), 20, 1, 90)}) {
        Statistics answer = valuestest::read<MemoryStatisticsResponse>(text);
        QVERIFY(answer && !answer->isNull());
        QVERIFY(merged->merge(nullptr, answer.data()));
    }
    QCOMPARE(merged->getTotalStatistics().values.value(STATS_FREE_SYSTEM_MEMORY), quint64(100));
    // Allocated bytes do belong to each rank, so these are summed: 10 + 20 = 30.
    QCOMPARE(merged->getTotalStatistics().values.value(STATS_TOTAL_ALLOC_BYTES), quint64(30));
    QCOMPARE(merged->getHostFreeMemory(), (QMap<QString, quint64> {{QStringLiteral("n1"), 100}}));
}

void TestMemoryResponses::statisticsLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QList<int>>("ranks");
    QTest::addColumn<QList<int>>("expected");
    // Ranks 0, 1, 2 allocated 10, 30, 30 bytes in 1, 5, 7 calls.
    QTest::newRow("limit 2") << 2 << QList<int> {0, 1, 2} << QList<int> {2, 1};
    // A limit of 0 means no limit, and without a cut there is no sorting either.
    QTest::newRow("limit 0 keeps arrival order")
        << 0 << QList<int> {0, 1, 2} << QList<int> {0, 1, 2};
    // Three tables do not exceed a limit of 3, so they stay as they arrived, although rank 0 has
    // the fewest bytes.
    QTest::newRow("within limit 3 not sorted") << 3 << QList<int> {0, 1, 2} << QList<int> {0, 1, 2};
    // Ranks 4 and 3 tie in bytes and calls, so the lower rank wins the single place although it
    // arrives second.
    QTest::newRow("equal tables by rank") << 1 << QList<int> {4, 3} << QList<int> {3};
}

void TestMemoryResponses::statisticsLimit()
{
    QFETCH(int, limit);
    QFETCH(QList<int>, ranks);
    QFETCH(QList<int>, expected);
    // Bytes and calls by rank. Ranks 1 and 2 tie in bytes, so the calls decide between them: 7
    // goes before 5.
    const QMap<int, QPair<quint64, quint64>> byRank
        = {{0, {10, 1}}, {1, {30, 5}}, {2, {30, 7}}, {3, {5, 5}}, {4, {5, 5}}};
    Statistics merged(new MemoryStatisticsResponse);
    // Set before the first merge, because the merge is what cuts the list.
    merged->setLimit(limit);
    for (int rank : ranks) {
        Statistics answer = valuestest::read<MemoryStatisticsResponse>(statisticsText(
            rank, QStringLiteral("n%1").arg(rank), byRank[rank].first, byRank[rank].second, 1));
        QVERIFY(answer && !answer->isNull());
        QVERIFY(merged->merge(nullptr, answer.data()));
    }
    QCOMPARE(ranksOf(merged->getStatisticsTableList()), expected);
    QCOMPARE(merged->limit(), limit);
}

void TestMemoryResponses::limitOverManyAnswers_data()
{
    QTest::addColumn<int>("limit");
    // From one place, where almost every table is dropped, to 40, which 30 answers never reach, so
    // that the list is neither sorted nor cut.
    for (int limit : {1, 2, 3, 5, 40})
        QTest::addRow("limit %d", limit) << limit;
}

void TestMemoryResponses::limitOverManyAnswers()
{
    // Every merge keeps what appending, sorting stably and cutting would
    // keep, however many answers follow the first cut; ties abound.
    QFETCH(int, limit);
    Statistics statistics(new MemoryStatisticsResponse);
    statistics->setLimit(limit);
    Usage usage(new MemoryUsageResponse);
    usage->setRankLimit(limit);
    // The expected lists are built the slow way, with a full sort after each answer, and serve as
    // the yardstick for the merged ones.
    QList<MemoryStatisticsResponse::StatisticsTable> expectedStatistics;
    QList<MemoryUsageResponse::UsageTable> expectedUsage;
    for (int i = 0; i < 30; ++i) {
        // 7 and 30 have no common factor, so the ranks 0 to 29 each come once, but out of order:
        // 0, 7, 14, 21, 28, 5 and so on.
        const int rank = (i * 7) % 30;
        // The bytes run through 0, 1, 2, 3 over and over and the calls through 0, 1. Tables with
        // equal bytes thus have equal calls too, which leaves their order to the rank.
        const quint64 bytes = quint64((i * 5) % 4);
        const quint64 calls = quint64((i * 3) % 2);
        Statistics answer = valuestest::read<MemoryStatisticsResponse>(
            statisticsText(rank, QStringLiteral("n"), bytes, calls, 1));
        QVERIFY(answer && !answer->isNull());
        QVERIFY(statistics->merge(nullptr, answer.data()));
        expectedStatistics.append(answer->getStatisticsTableList());
        // Sorting waits until the limit is exceeded, as before that the arrival order has to hold.
        if (expectedStatistics.size() > limit) {
            std::stable_sort(
                expectedStatistics.begin(), expectedStatistics.end(),
                [](const MemoryStatisticsResponse::StatisticsTable &a,
                   const MemoryStatisticsResponse::StatisticsTable &b) {
                    const auto key = [](const MemoryStatisticsResponse::StatisticsTable &t) {
                        // Inverting the bits of an unsigned number reverses its order, so that
                        // more bytes and more calls sort first while the rank still sorts upwards,
                        // all in one tuple comparison.
                        return std::make_tuple(~t.values.value(STATS_TOTAL_ALLOC_BYTES),
                                               ~t.values.value(STATS_ALLOC_CALLS), t.rank);
                    };
                    return key(a) < key(b);
                });
            expectedStatistics = expectedStatistics.mid(0, limit);
        }
        // Compared after every answer and not just at the end, so a table dropped too early shows
        // up at the step where it happens.
        QCOMPARE(ranksOf(statistics->getStatisticsTableList()), ranksOf(expectedStatistics));

        // Takes the same rank and bytes through the usage response, which has a limit of its own
        // but has to follow the same rule.
        Usage usageAnswer = valuestest::read<MemoryUsageResponse>(usageText(rank, bytes));
        QVERIFY(usageAnswer && !usageAnswer->isNull());
        QVERIFY(usage->merge(nullptr, usageAnswer.data()));
        expectedUsage.append(usageAnswer->getUsageTableList());
        if (expectedUsage.size() > limit) {
            std::stable_sort(expectedUsage.begin(), expectedUsage.end(),
                             [](const MemoryUsageResponse::UsageTable &a,
                                const MemoryUsageResponse::UsageTable &b) {
                                 // Usage tables have no calls to compare: the larger total goes
                                 // first, then the lower rank.
                                 return std::make_tuple(~a.totalSize, a.rank)
                                     < std::make_tuple(~b.totalSize, b.rank);
                             });
            expectedUsage = expectedUsage.mid(0, limit);
        }
        QCOMPARE(ranksOf(usage->getUsageTableList()), ranksOf(expectedUsage));
    }
}

void TestMemoryResponses::statisticsAddTable()
{
    MemoryStatisticsResponse response;
    MemoryStatisticsResponse::StatisticsTable table;
    table.rank = 2;
    table.host = QStringLiteral("n1");
    // Free memory is given just as an ordinary value here, with no separate host list.
    table.values = {{STATS_ALLOC_CALLS, 3}, {STATS_FREE_SYSTEM_MEMORY, 50}};
    MemoryStatisticsResponse::StatisticsTable gpu;
    gpu.rank = 2;
    gpu.memkind = QStringLiteral("gpu");
    gpu.values = {{STATS_ALLOC_CALLS, 4}};
    table.memkindTables.append(gpu);
    response.addStatisticsTable(table);
    QCOMPARE(response.getStatisticsTableList().size(), 1);
    // The total of a name takes in the tables by memory kind: 3 of the table itself and 4 of its
    // gpu table.
    QCOMPARE(response.getTotalStatistics().values.value(STATS_ALLOC_CALLS), quint64(7));
    // The host list is filled from the table's host name and its free memory value.
    QCOMPARE(response.getHostFreeMemory(), (QMap<QString, quint64> {{QStringLiteral("n1"), 50}}));
}

void TestMemoryResponses::statisticsSumsWrap()
{
    // Unsigned sums of the back ends' counters wrap modulo 2^64, as they do
    // there; nothing here is signed.
    MemoryStatisticsResponse response;
    MemoryStatisticsResponse::StatisticsTable table;
    table.rank = 0;
    table.values = {{QStringLiteral("a"), std::numeric_limits<quint64>::max()}};
    response.addStatisticsTable(table);
    table.rank = 1;
    table.values = {{QStringLiteral("a"), 2}};
    response.addStatisticsTable(table);
    // 2^64 - 1 plus 2 is 2^64 + 1, of which 1 is left.
    QCOMPARE(response.getTotalStatistics().values.value(QStringLiteral("a")), quint64(1));
}

void TestMemoryResponses::statisticsEmptyTablesNotWritten()
{
    MemoryStatisticsResponse response;
    MemoryStatisticsResponse::StatisticsTable table;
    table.rank = 1;
    response.addStatisticsTable(table);
    // A table without values is left out of the text, and so is the total. Its host is still
    // entered, here with an empty name and 0 bytes free because the table sets neither.
    QCOMPARE(valuestest::canonical(response.toString()),
             valuestest::canonical(QStringLiteral("<response name=\"memory statistics\">"
                                                  "<hostFreeMemory><host name=\"\" value=\"0\"/>"
                                                  "</hostFreeMemory></response>")));
}

void TestMemoryResponses::usageRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "<response name=\"memory usage\"/>";
    // The three limits and the full flag are attributes of the answer and have to survive without
    // any table present.
    QTest::newRow("limits and full")
        << "<response name=\"memory usage\" limit=\"2\" funclimit=\"10\" "
           "tracelimit=\"3\" full=\"yes\"/>";
    // Covers the edges of a usage table: the largest 64-bit size, a call path with no frames, an
    // item without call paths, an item by memory kind next to the plain ones, and a second table
    // with the negative rank -1, which is a valid number here.
    QTest::newRow("sites") << "<response name=\"memory usage\" nodes=\"0\"><memoryusage rank=\"0\">"
                              "<total><size>18446744073709551615</size><count>3</count></total>"
                              "<other><size>1</size><count>1</count></other>"
                              "<item>"
            + usageItem(QStringLiteral("f"), 8,
                        QStringLiteral("<backtraceitems><item><size>8</size><count>1</count>"
                                       "<backtrace><line>f</line><line>main</line></backtrace>"
                                       "</item><item><size>0</size><count>0</count>"
                                       "<backtrace/></item></backtraceitems>"))
            + "</item><item>" + usageItem(QStringLiteral("g"), 4)
            + "</item>"
              "<memkinditem>"
            + usageItem(QStringLiteral("h"), 2)
            + "</memkinditem>"
              "</memoryusage><memoryusage rank=\"-1\">"
              "<total><size>0</size><count>0</count></total>"
              "<other><size>0</size><count>0</count></other></memoryusage></response>";
}

void TestMemoryResponses::usageRoundTrip()
{
    QFETCH(QString, text);
    Usage read = valuestest::read<MemoryUsageResponse>(text);
    QVERIFY(read);
    QVERIFY(!read->isNull());
    QCOMPARE(valuestest::canonical(read->toString()), valuestest::canonical(text));
}

void TestMemoryResponses::usageRefused_data()
{
    QTest::addColumn<QString>("text");
    // Both pieces are valid on their own, so in the rows below only the part that a row changes
    // can be the reason for the refusal.
    const QString total = QStringLiteral("<total><size>1</size><count>1</count></total>");
    const QString other = QStringLiteral("<other><size>1</size><count>1</count></other>");
    const QString table
        = QStringLiteral("<response name=\"memory usage\"><memoryusage rank=\"0\">%1"
                         "</memoryusage></response>");
    QTest::newRow("no rank") << "<response name=\"memory usage\"><memoryusage>" + total + other
            + "</memoryusage></response>";
    QTest::newRow("rank not a number")
        << "<response name=\"memory usage\"><memoryusage rank=\"one\">" + total + other
            + "</memoryusage></response>";
    // A table needs both sums; this row and the next leave out one each.
    QTest::newRow("no other") << table.arg(total);
    QTest::newRow("no total") << table.arg(other);
    QTest::newRow("total without count")
        << table.arg(QStringLiteral("<total><size>1</size></total>") + other);
    QTest::newRow("size not a number")
        << table.arg(QStringLiteral("<total><size>big</size><count>1</count></total>") + other);
    QTest::newRow("negative count")
        << table.arg(total + QStringLiteral("<other><size>1</size><count>-1</count></other>"));
    // A complete item from which the next rows remove or spoil one part. They work on copies,
    // since remove and replace change the string they are called on.
    QString item = usageItem(QStringLiteral("f"), 1);
    QTest::newRow("item without key")
        << table.arg(total + other + "<item>" + QString(item).remove(QStringLiteral("<key>f</key>"))
                     + "</item>");
    QTest::newRow("item without memkind")
        << table.arg(total + other + "<item>"
                     + QString(item).remove(QStringLiteral("<memkind>host</memkind>")) + "</item>");
    // Uses the element for items by memory kind, so the checks are shown to hold there as well as
    // for plain items.
    QTest::newRow("item with bad cumulative size")
        << table.arg(total + other + "<memkinditem>"
                     + QString(item).replace(QStringLiteral("<cumulativeSize>1"),
                                             QStringLiteral("<cumulativeSize>x"))
                     + "</memkinditem>");
    // The frames have to be there even if there are none: an empty backtrace element passes in the
    // round trip above, a missing one does not.
    QTest::newRow("backtrace item without backtrace")
        << table.arg(total + other + "<item>"
                     + usageItem(QStringLiteral("f"), 1,
                                 QStringLiteral("<backtraceitems><item><size>1</size>"
                                                "<count>1</count></item></backtraceitems>"))
                     + "</item>");
    // The item is never closed, so the end tag of the table does not match.
    QTest::newRow("malformed") << table.arg(total + other + QStringLiteral("<item>"));
}

void TestMemoryResponses::usageRefused()
{
    QFETCH(QString, text);
    Usage read = valuestest::read<MemoryUsageResponse>(text);
    QVERIFY(read);
    QVERIFY(read->isNull());
    // The one table of the answer is the bad one, so nothing of it may be left behind, not even
    // sums that were read before the error.
    QVERIFY(read->getUsageTableList().isEmpty());
}

void TestMemoryResponses::usageLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<QList<int>>("ranks");
    QTest::addColumn<QList<int>>("expected");
    // Ranks 0, 1, 2 hold 10, 30, 20 bytes; ranks 3 and 1 of the first row
    // hold equal totals.
    QTest::newRow("limit 2") << 2 << QList<int> {0, 1, 2} << QList<int> {1, 2};
    QTest::newRow("limit 0 keeps arrival order")
        << 0 << QList<int> {0, 1, 2} << QList<int> {0, 1, 2};
    // Ranks 3 and 1 both hold 30 bytes. The lower rank takes the single place although it comes
    // later.
    QTest::newRow("equal totals by rank") << 1 << QList<int> {3, 1} << QList<int> {1};
}

void TestMemoryResponses::usageLimit()
{
    QFETCH(int, limit);
    QFETCH(QList<int>, ranks);
    QFETCH(QList<int>, expected);
    const QMap<int, quint64> sizes = {{0, 10}, {1, 30}, {2, 20}, {3, 30}};
    Usage merged(new MemoryUsageResponse);
    // The limit has to be in place before the merging starts, as tables are dropped while merging.
    merged->setRankLimit(limit);
    for (int rank : ranks) {
        Usage answer = valuestest::read<MemoryUsageResponse>(usageText(rank, sizes[rank]));
        QVERIFY(answer && !answer->isNull());
        QVERIFY(merged->merge(nullptr, answer.data()));
    }
    QCOMPARE(ranksOf(merged->getUsageTableList()), expected);
    QCOMPARE(merged->rankLimit(), limit);
}

void TestMemoryResponses::usageFull()
{
    Usage merged(new MemoryUsageResponse);
    // The last answer is the one that matters: a merge with an answer that is not full must not
    // clear the flag which an earlier one set.
    for (bool full : {false, true, false}) {
        Usage answer = valuestest::read<MemoryUsageResponse>(usageText(0, 1, full));
        QVERIFY(answer && !answer->isNull());
        QCOMPARE(answer->full(), full);
        QVERIFY(merged->merge(nullptr, answer.data()));
    }
    QVERIFY(merged->full());
    QVERIFY(merged->toString().contains(QLatin1String("full=\"yes\"")));
}

void TestMemoryResponses::usageSameKey()
{
    // The key "f" comes twice with "g" between. The later item replaces the earlier in its old
    // place: the size is 3 and not the sum 4, and "f" still stands before "g".
    Usage read = valuestest::read<MemoryUsageResponse>(
        usageTable("<item>" + usageItem(QStringLiteral("f"), 1) + "</item><item>"
                   + usageItem(QStringLiteral("g"), 2) + "</item><item>"
                   + usageItem(QStringLiteral("f"), 3) + "</item>"));
    QVERIFY(read && !read->isNull());
    const auto &items = read->getUsageTableList().at(0).items;
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).key, QStringLiteral("f"));
    QCOMPARE(items.at(0).size, quint64(3));
    QCOMPARE(items.at(1).key, QStringLiteral("g"));
}

void TestMemoryResponses::usageSameBacktrace()
{
    // Call paths follow the same rule as keys, with the list of frames as identity. The second
    // path "a" overwrites the first, giving 5 bytes in 4 allocations and not 6 in 5.
    const QString backtraces = QStringLiteral(
        "<backtraceitems>"
        "<item><size>1</size><count>1</count><backtrace><line>a</line></backtrace></item>"
        "<item><size>2</size><count>2</count><backtrace><line>b</line></backtrace></item>"
        "<item><size>5</size><count>4</count><backtrace><line>a</line></backtrace></item>"
        "</backtraceitems>");
    Usage read = valuestest::read<MemoryUsageResponse>(
        usageTable("<item>" + usageItem(QStringLiteral("f"), 1, backtraces) + "</item>"));
    QVERIFY(read && !read->isNull());
    const auto &traces = read->getUsageTableList().at(0).items.at(0).backtraceItems;
    QCOMPARE(traces.size(), 2);
    QCOMPARE(traces.at(0).backtrace, QStringList {QStringLiteral("a")});
    QCOMPARE(traces.at(0).size, quint64(5));
    QCOMPARE(traces.at(0).count, quint64(4));
}

void TestMemoryResponses::usageEmptyBacktraceItems()
{
    // An empty list of call paths is the same as none: it is read without complaint but not
    // written again.
    Usage read = valuestest::read<MemoryUsageResponse>(
        usageTable("<item>" + usageItem(QStringLiteral("f"), 1, QStringLiteral("<backtraceitems/>"))
                   + "</item>"));
    QVERIFY(read && !read->isNull());
    QVERIFY(read->getUsageTableList().at(0).items.at(0).backtraceItems.isEmpty());
    QVERIFY(!read->toString().contains(QLatin1String("backtraceitems")));
}

void TestMemoryResponses::usageItemForName()
{
    QList<MemoryUsageResponse::UsageItem> items;
    // The lookup appends an item when the name is new and returns a reference into the list, so
    // assigning through it changes the stored item. The reference is used at once, before another
    // call can make the list grow.
    MemoryUsageResponse::UsageTable::itemForName(items, QStringLiteral("f")).size = 4;
    QCOMPARE(items.size(), 1);
    // The second lookup has to find the item: the size set above is still there, and the list has
    // not grown.
    QCOMPARE(MemoryUsageResponse::UsageTable::itemForName(items, QStringLiteral("f")).size,
             quint64(4));
    QCOMPARE(items.size(), 1);
    // Names differ by case, so this adds a second item, which starts with size 0.
    MemoryUsageResponse::UsageTable::itemForName(items, QStringLiteral("F"));
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.last().key, QStringLiteral("F"));
    QCOMPARE(items.last().size, quint64(0));
}

void TestMemoryResponses::usageLimitsCopiedIntoTables()
{
    Usage read = valuestest::read<MemoryUsageResponse>(
        QString(usageText(0, 1))
            .replace(QStringLiteral("name=\"memory usage\""),
                     QStringLiteral("name=\"memory usage\" funclimit=\"5\" "
                                    "tracelimit=\"x\"")));
    QVERIFY(read && !read->isNull());
    QCOMPARE(read->funcLimit(), 5);
    // A limit that is no number reads as 0 and does not make the answer invalid.
    QCOMPARE(read->traceLimit(), 0);
    // The table carries the limit of its answer, so code that is handed a table alone can still
    // tell it.
    QCOMPARE(read->getUsageTableList().at(0).funcLimit, 5);
}

void TestMemoryResponses::mergeWrongType()
{
    MemoryTypesResponse types;
    MemoryStatisticsResponse statistics;
    MemoryUsageResponse usage;
    // The expected warning is announced before each call, as the test fails if it does not arrive.
    // A null pointer and a response of another type have to give the same warning and the same
    // false result.
    QTest::ignoreMessage(QtWarningMsg, "Tried to merge NULL response");
    QVERIFY(!types.merge(nullptr, nullptr));
    QTest::ignoreMessage(QtWarningMsg, "Tried to merge NULL response");
    QVERIFY(!statistics.merge(nullptr, &usage));
    QTest::ignoreMessage(QtWarningMsg, "Tried to merge NULL response");
    QVERIFY(!usage.merge(nullptr, &types));
}

// Runs the tests with a core application and no graphical one, so no display is needed.
QTEST_GUILESS_MAIN(TestMemoryResponses)
#include "tst_memoryresponses.moc"
