/*
 * Checks the response that carries one block of a position metric table: how it is made and
 * filled, its text form, and its merge over ranks. A default-made response takes its bundle, block
 * number and table header from the first answer merged into it; after that, an answer for another
 * bundle or block is refused. Reading goes through the shared factory, so initTestCase() has to
 * register the plugin before the tests that use it.
 */
#include "profiler/responses/positionmetrictableblockresponse.h"

#include "common/protocol/responsefactory.h"
#include "profiler/responses/lumresponsefactoryplugin.h"

#include <QtTest>

#include <memory>

namespace {

// Fixes everything but the function name, so a position can be looked up again in a table by
// calling at() with the same name.
Position at(const QString &function)
{
    return Position(function, QStringLiteral("/src/a.c"), 7, -1, 0);
}

ScalarMetric hits(int rank, qint64 value)
{
    return ScalarMetric(rank, LUM_POSITION_METRIC_NUM_HITS, SampleValue(qlonglong(value)));
}

PositionMetricTable header(int rank)
{
    return PositionMetricTable(rank, QStringLiteral("spe_loads"), QStringLiteral("Loads"),
                               QStringLiteral("brief"), QStringLiteral("full"));
}

// One rank's answer for one block, with the given positions of hits.
std::unique_ptr<PositionMetricTableBlockResponse>
rankBlock(int rank, const QStringList &positions, int block = 0,
          const QString &bundle = QStringLiteral("spe_position_metric_tables"))
{
    auto response = std::make_unique<PositionMetricTableBlockResponse>(bundle, header(rank), block);
    // The value is 10 * (rank + 1) plus the place in the list, counted from 1: rank 0 with P and Q
    // gives 11 and 12, rank 1 with Q and R gives 21 and 22. A merged minimum or maximum thus tells
    // which rank it came from, for lists of up to ten positions.
    int value = 1;
    for (const QString &function : positions)
        response->append(at(function), QString(), hits(rank, 10 * (rank + 1) + value++));
    return response;
}

} // namespace

class TestPositionMetricTableBlockResponse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void construction();
    void append();
    void readsThroughTheFactory();
    void missingAttributes();
    void brokenTable();
    void emptyResponseTakesOver();
    void mismatchedBlocksDoNotMerge_data();
    void mismatchedBlocksDoNotMerge();
    void ranksGetTheirZeros();
};

void TestPositionMetricTableBlockResponse::initTestCase()
{
    // Static, because the factory is given the address and later tests create responses through
    // it, long after this function has returned.
    static LUMResponseFactoryPlugin plugin;
    ResponseFactory::getFactory()->registerPlugin(&plugin);
}

void TestPositionMetricTableBlockResponse::construction()
{
    const PositionMetricTableBlockResponse empty;
    // A default-made response is a merge target without an identity: block -1, no bundle name and
    // lowest rank -1.
    QVERIFY(empty.isMergeAllRequired());
    QCOMPARE(empty.blockNumber(), -1);
    QVERIFY(empty.bundleName().isEmpty());
    QCOMPARE(empty.getPositionMetricTable().lowestRank(), -1);

    PositionMetricTable full(4, "t", "T", "b", "f");
    full.addPosition(at("f"), QString(), hits(4, 3), true);
    // The source table now holds a position and has a second table added. The response takes just
    // its header: no entries, numMerged 1, but still the name and lowest rank 4. A null table can
    // therefore carry a name.
    full.addTable(PositionMetricTable(5, "t", "T", "b", "f"), false);
    const PositionMetricTableBlockResponse made("bundle", full, 3);
    QVERIFY(made.isMergeAllRequired());
    const PositionMetricTable table = made.getPositionMetricTable();
    QVERIFY(table.isNull());
    QCOMPARE(table.numMerged(), quint64(1));
    QCOMPARE(table.lowestRank(), 4);
    QCOMPARE(table.name(), QStringLiteral("t"));
    QCOMPARE(made.blockNumber(), 3);
}

void TestPositionMetricTableBlockResponse::append()
{
    PositionMetricTableBlockResponse empty;
    // Without a table header there is nothing to append to: the result is false and the table
    // stays null.
    QVERIFY(!empty.append(at("f"), QString(), hits(0, 1)));
    QVERIFY(empty.getPositionMetricTable().isNull());
    PositionMetricTableBlockResponse made("bundle", header(0), 0);
    QVERIFY(made.append(at("f"), "libc.so", hits(0, 1)));
    // False means here that the position was already present, not that the value was dropped: num
    // still rises to 2. The library of the first append stays, though the second gives none.
    QVERIFY(!made.append(at("f"), QString(), hits(0, 2)));
    QCOMPARE(made.getPositionMetricTable().metricFor(at("f")).num(), quint64(2));
    QCOMPARE(made.getPositionMetricTable().libraryFor(at("f")), QStringLiteral("libc.so"));
}

void TestPositionMetricTableBlockResponse::readsThroughTheFactory()
{
    // Block 6 of rank 2 differs from the defaults, so a field that was not read back would show. Q
    // has the value 32 here.
    const auto made = rankBlock(2, {"P", "Q"}, 6);
    const QString text = made->toString();
    QVERIFY(text.contains("mergeAllRequired=\"yes\""));
    QVERIFY(text.contains("bundle_name=\"spe_position_metric_tables\" block_number=\"6\""));
    std::unique_ptr<Response> back(ResponseFactory::getFactory()->createResponse(text));
    // The object still belongs to back; typed is null if the factory made a different type.
    auto *typed = dynamic_cast<PositionMetricTableBlockResponse *>(back.get());
    QVERIFY(typed && !typed->isNull());
    QCOMPARE(typed->blockNumber(), 6);
    QCOMPARE(typed->bundleName(), made->bundleName());
    QCOMPARE(typed->getPositionMetricTable().positions(), made->getPositionMetricTable().positions());
    QCOMPARE(typed->getPositionMetricTable().metricFor(at("Q")),
             made->getPositionMetricTable().metricFor(at("Q")));
}

void TestPositionMetricTableBlockResponse::missingAttributes()
{
    std::unique_ptr<Response> back(ResponseFactory::getFactory()->createResponse(
            "<response name=\"lum_send_position_metric_block_response\" rns=\"lum\">"
            "<metric_bundle type=\"position_metric_table\" name=\"t\" num_entries=\"0\" "
            "num_merged=\"1\" lowest_rank=\"0\"/></response>"));
    auto *typed = dynamic_cast<PositionMetricTableBlockResponse *>(back.get());
    QVERIFY(typed && !typed->isNull());
    // An absent block_number reads as 0, not as the -1 of a default-made response. An empty bundle
    // name is left out when writing, so absent and empty are the same in the text.
    QCOMPARE(typed->blockNumber(), 0);
    QVERIFY(typed->bundleName().isEmpty());
    QVERIFY(!typed->toString().contains("bundle_name"));
}

void TestPositionMetricTableBlockResponse::brokenTable()
{
    PositionMetricTableBlockResponse response;
    QVERIFY(!response.fromString(
            "<response name=\"lum_send_position_metric_block_response\" rns=\"lum\" "
            "bundle_name=\"b\" block_number=\"2\"><metric_bundle type=\"other\"/></response>"));
    // The response's own attributes are kept although its table fails, so a filled block number
    // does not prove a good read. Go by the result of fromString() or by isNull().
    QVERIFY(response.isNull());
    QCOMPARE(response.bundleName(), QStringLiteral("b"));
    QCOMPARE(response.blockNumber(), 2);
    // Cut short, or with no table at all: a failed read, never a crash.
    const QString text = rankBlock(0, {"P", "Q"})->toString();
    PositionMetricTableBlockResponse cut;
    QVERIFY(!cut.fromString(text.left(text.size() / 2)));
    PositionMetricTableBlockResponse bare;
    QVERIFY(!bare.fromString("<response name=\"lum_send_position_metric_block_response\" "
                             "rns=\"lum\" block_number=\"-5\"/>"));
}

void TestPositionMetricTableBlockResponse::emptyResponseTakesOver()
{
    PositionMetricTableBlockResponse merged;
    const auto first = rankBlock(3, {"P"}, 4);
    // The target has no identity yet and takes that of the first answer: block 4, lowest rank 3,
    // and P with 41. numMerged stays 1 because the empty target does not count as a rank.
    QVERIFY(merged.merge(nullptr, first.get()));
    QCOMPARE(merged.bundleName(), first->bundleName());
    QCOMPARE(merged.blockNumber(), 4);
    const PositionMetricTable table = merged.getPositionMetricTable();
    QCOMPARE(table.name(), QStringLiteral("spe_loads"));
    QCOMPARE(table.lowestRank(), 3);
    QCOMPARE(table.numMerged(), quint64(1));
    QCOMPARE(table.metricFor(at("P")), first->getPositionMetricTable().metricFor(at("P")));
    QVERIFY(!merged.merge(nullptr, nullptr));
}

void TestPositionMetricTableBlockResponse::mismatchedBlocksDoNotMerge_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<QString>("bundle");
    // Each row differs from block 3 of the default bundle in one respect, so either difference
    // alone has to stop the merge.
    QTest::newRow("next block") << 4 << "spe_position_metric_tables";
    QTest::newRow("other bundle") << 3 << "other_tables";
}

void TestPositionMetricTableBlockResponse::mismatchedBlocksDoNotMerge()
{
    QFETCH(int, block);
    QFETCH(QString, bundle);
    const auto mine = rankBlock(0, {"P"}, 3);
    const auto other = rankBlock(1, {"Q"}, block, bundle);
    QVERIFY(!mine->merge(nullptr, other.get()));
    // A refused merge leaves both sides as they were: Q has not come in, and the rank has not been
    // counted.
    QCOMPARE(mine->getPositionMetricTable().numMerged(), quint64(1));
    QCOMPARE(mine->getPositionMetricTable().numEntries(), 1);
    QCOMPARE(other->getPositionMetricTable().numEntries(), 1);
}

void TestPositionMetricTableBlockResponse::ranksGetTheirZeros()
{
    const auto rank0 = rankBlock(0, {"P", "Q"});
    const auto rank1 = rankBlock(1, {"Q", "R"});
    // A position that a rank did not report counts as 0 for that rank. P has 11 from rank 0 and a
    // zero from rank 1, so num is 2 and minRank 1. R has 22 from rank 1, and rank 0, merged
    // earlier, gets its zero afterwards. Q has 12 and 21 from the two ranks and needs no zero.
    PositionMetricTableBlockResponse merged;
    QVERIFY(merged.merge(nullptr, rank0.get()));
    QVERIFY(merged.merge(nullptr, rank1.get()));
    const PositionMetricTable table = merged.getPositionMetricTable();
    QCOMPARE(table.numMerged(), quint64(2));
    QCOMPARE(table.lowestRank(), 0);
    const ScalarMetric p = table.metricFor(at("P"));
    QCOMPARE(p.num(), quint64(2));
    QCOMPARE(p.max().to_int64_t(), qint64(11));
    QCOMPARE(p.min().to_int64_t(), qint64(0));
    QCOMPARE(p.minRank(), 1);
    const ScalarMetric q = table.metricFor(at("Q"));
    QCOMPARE(q.num(), quint64(2));
    QCOMPARE(q.min().to_int64_t(), qint64(12));
    QCOMPARE(q.max().to_int64_t(), qint64(21));
    const ScalarMetric r = table.metricFor(at("R"));
    QCOMPARE(r.num(), quint64(2));
    QCOMPARE(r.max().to_int64_t(), qint64(22));
    QCOMPARE(r.min().to_int64_t(), qint64(0));
    QCOMPARE(r.minRank(), 0);
}

QTEST_GUILESS_MAIN(TestPositionMetricTableBlockResponse)
#include "tst_positionmetrictableblockresponse.moc"
