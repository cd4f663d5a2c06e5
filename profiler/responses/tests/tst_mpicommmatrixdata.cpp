/*
 * Checks how a matrix of values per source and destination is filled, merged, forced into buckets
 * and carried through XML. A value moves from the exact store into a bucket when a merge finds it
 * on both sides or when it is forced there. Hand-worked cases compare short strings built by the
 * helpers, and malformed or cut texts have to make the read fail. Seeded random cases hold the
 * run-wise code against Dense, a plain rank-by-rank model taken through the same merges and force
 * points. That model asks the matrix under test for its bucket indexes, so the bucket arithmetic
 * itself rests on the hand-worked cases.
 */
#include "common/protocol/response.h"
#include "profiler/responses/mpicommmatrixdata.h"
#include "testing/envsetting.h"

#include <QtTest>

#include <limits>
#include <map>
#include <set>
#include <random>

// The MPI communication matrix: bucketing, the exact store that merges the
// matrices of several nodes, forcing the rest into buckets, and the XML form.
class TestMpiCommMatrixData : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as test functions and calls init() ahead of each one. A slot
    // whose name ends in _data is not a test: it fills the rows for the function of the same name
    // without the suffix.
    void init();
    void bucketBounds_data();
    void bucketBounds();
    void valuesAboveMaximumDropped();
    void numBucketsSetting_data();
    void numBucketsSetting();
    void mergeCombinesExactValues();
    void mergeKeepsReceiverUnderOtherStrategy();
    void mergeOfOverlappingRuns();
    void forcingEmptyStoreLeavesFlag();
    void mergeIntoDefault();
    void roundTrip();
    void readEdgeCases();
    void sourcesWithoutValuesReadBackAsWritten_data();
    void sourcesWithoutValuesReadBackAsWritten();
    void brokenText_data();
    void brokenText();
    void wideRangesTakeOneStep();
    void largestMaximumKeepsWidth();
    void bucketCountsWithoutIndexDrop_data();
    void bucketCountsWithoutIndexDrop();
    void mergesMatchRankByRank_data();
    void mergesMatchRankByRank();
    void limitedLinesTakeEachDestination_data();
    void limitedLinesTakeEachDestination();
};

namespace {

using Values = QList<std::tuple<int, int, unsigned long long>>;
// Runs are half-open, so a run ending at intMax has intMax - 1 as its last destination.
constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();

// Each tuple is source, destination, value. Without a strategy the values go straight into
// buckets; with one they are kept exact in the store until a merge or a forced bucketing moves
// them.
MpiCommMatrixData matrix(unsigned long long maxValue, std::optional<MergeStrategy> strategy,
                         const Values &values = {})
{
    return MpiCommMatrixData("bytes", "Bytes sent", maxValue, strategy, values);
}

QString written(const MpiCommMatrixData &data)
{
    QString text;
    QXmlStreamWriter writer(&text);
    data.writeXml(writer);
    return text;
}

// Steps to the root element before handing over the reader, as readXml checks the name of the
// element it is given. error may be null when a test does not look at the message.
bool read(MpiCommMatrixData &data, const QString &text, QString *error)
{
    QXmlStreamReader reader(text);
    Response::readNextStartElement(reader);
    return data.readXml(reader, error);
}

CompactSet<int> ranks(const QString &text)
{
    CompactSet<int> set;
    set.fromString(text);
    return set;
}

// The line of a source as text: "bucket:ranks bucket:ranks".
QString lineText(const MpiCommMatrixData &data, int source)
{
    // Bucket order follows the keys of the line. A source without a line and a source with an
    // empty line both give an empty string, so tests that care about the difference also look at
    // lines() itself.
    QStringList parts;
    const MpiCommMatrixLine line = data.lines().value(source);
    for (auto it = line.cbegin(); it != line.cend(); ++it)
        parts.append(QString::number(it.key()) + ':' + it.value().toPaddedString(0));
    return parts.join(' ');
}

// The store of a source as text: "first-end=value ...".
QString storeText(const MpiCommMatrixData &data, int source)
{
    // Needs a matrix that has a store, because the optional is dereferenced unchecked. The end is
    // printed as stored, one past the last rank: "2-3=3" is destination 2 alone with value 3. The
    // ranges printed by lineText include their last rank.
    QStringList parts;
    // Taken by value, so the table outlives the temporary that unbucketed() may return.
    const auto table = data.unbucketed()->sources().value(source);
    for (auto it = table.begin(); it != table.end(); ++it) {
        parts.append(
            QStringLiteral("%1-%2=%3").arg(it.range().first).arg(it.range().end).arg(it.value()));
    }
    return parts.join(' ');
}

QString matrixText(const QString &body, int numLines = 0, const QString &numBuckets = "20")
{
    // With 20 buckets and a maximum of 99 each bucket spans 5 values, which the expected strings
    // rely on. numLines has to equal the number of line elements in body, except where a test
    // wants the mismatch.
    return QStringLiteral("<comm_mat_data num_lines=\"%1\" nb=\"%2\" max_value=\"99\" "
                          "display_name=\"Bytes sent\" internal_name=\"bytes\">%3</comm_mat_data>")
        .arg(numLines)
        .arg(numBuckets, body);
}


// A matrix rank by rank: the lines as bucket -> destinations per source and
// the store as destination -> value per source.
struct Dense
{
    // A source keeps its entry even when its line is empty, so comparing two models also notices a
    // line that appears or vanishes without any destination in it.
    std::map<int, std::map<int, std::set<int>>> lines;
    bool hasStore = false;
    // Means something only while hasStore is true. The random test does not compare it directly; a
    // wrong strategy shows up in the combined values.
    MergeStrategy strategy = MergeStrategy::Maximum;
    std::map<int, std::map<int, unsigned long long>> store;
    // Set once exact values have been forced into buckets, and not cleared by later steps of the
    // model.
    bool partial = false;
};

// Expands each run to single ranks, so the cost grows with the width of the ranges. It suits the
// small random matrices, not the run over nearly all int values in wideRangesTakeOneStep.
Dense dense(const MpiCommMatrixData &data)
{
    Dense out;
    for (auto line = data.lines().cbegin(); line != data.lines().cend(); ++line) {
        auto &buckets = out.lines[line.key()];
        for (auto bucket = line->cbegin(); bucket != line->cend(); ++bucket) {
            auto &destinations = buckets[bucket.key()];
            for (const Range<int> r : bucket.value())
                for (int d = r.first; d < r.end; ++d)
                    destinations.insert(d);
        }
    }
    // A store can be present and empty, as after a forced bucketing, so its presence is recorded
    // apart from its contents.
    out.hasStore = bool(data.unbucketed());
    if (out.hasStore) {
        out.strategy = data.unbucketed()->strategy();
        const auto &sources = data.unbucketed()->sources();
        for (auto source = sources.cbegin(); source != sources.cend(); ++source) {
            auto &values = out.store[source.key()];
            for (auto run = source->begin(); run != source->end(); ++run)
                for (int d = run.range().first; d < run.range().end; ++d)
                    values[d] = run.value();
        }
    }
    out.partial = data.containsPartialValues();
    return out;
}

// The store as the one-rank steps would leave it: runs of one value merged.
QStringList storeRuns(const MpiCommMatrixData &data)
{
    QStringList out;
    if (!data.unbucketed())
        return out;
    const auto &sources = data.unbucketed()->sources();
    // Takes the runs exactly as the matrix holds them. Two touching runs of equal value would
    // print as two parts here but as one in denseRuns, and so fail the comparison.
    for (auto source = sources.cbegin(); source != sources.cend(); ++source)
        out.append(QString::number(source.key()) + ':' + storeText(data, source.key()));
    return out;
}

QStringList denseRuns(const Dense &model)
{
    QStringList out;
    for (const auto &source : model.store) {
        QStringList parts;
        auto it = source.second.begin();
        // Grows a run while the next destination touches it and has the same value. Destinations
        // 3, 4 and 5 with values 7, 7 and 8 give "3-5=7 5-6=8".
        while (it != source.second.end()) {
            const int first = it->first;
            const unsigned long long value = it->second;
            int end = first + 1;
            for (++it; it != source.second.end() && it->first == end && it->second == value; ++it)
                ++end;
            parts.append(QStringLiteral("%1-%2=%3").arg(first).arg(end).arg(value));
        }
        out.append(QString::number(source.first) + ':' + parts.join(' '));
    }
    return out;
}

// Merges other into the model one destination at a time.
void denseMerge(Dense &mine, const Dense &other, const MpiCommMatrixData &merged)
{
    // A store taken over by a matrix without one works with Maximum from then on, whatever
    // strategy the other side had.
    if (other.hasStore && !mine.hasStore) {
        mine.hasStore = true;
        mine.strategy = MergeStrategy::Maximum;
    }
    // A line of the other side replaces the whole line of that source; the two are not united.
    // This has to come before the values are combined, since a destination added to the old line
    // would be lost with it.
    for (const auto &line : other.lines)
        mine.lines[line.first] = line.second;
    if (!other.hasStore)
        return;
    for (const auto &source : other.store) {
        auto found = mine.store.find(source.first);
        // A source held by one side only stays exact and moves over whole.
        if (found == mine.store.end()) {
            mine.store.insert(source);
            continue;
        }
        for (const auto &pair : source.second) {
            // A destination known to one side only stays exact. One known to both is combined
            // once, bucketed and taken out of the store, so a value from a third node starts again
            // as an exact one.
            auto held = found->second.find(pair.first);
            if (held == found->second.end()) {
                found->second.insert(pair);
                continue;
            }
            // Under another strategy than Maximum the receiver's value stands: 10 held against 15
            // coming in gives 10, where Maximum gives 15.
            const unsigned long long combined = mine.strategy == MergeStrategy::Maximum
                ? std::max(held->second, pair.second)
                : held->second;
            // A combined value above the maximum has no bucket and disappears, since it is erased
            // from the store all the same. With a maximum of 99, 110 against 40 leaves no trace.
            if (combined <= merged.maxValue())
                mine.lines[source.first][merged.bucketValue(combined)].insert(pair.first);
            found->second.erase(held);
        }
        // A source left without values is removed, as the matrix does not keep empty sources in
        // its store.
        if (found->second.empty())
            mine.store.erase(found);
    }
}

void denseForce(Dense &model, const MpiCommMatrixData &forced)
{
    if (!model.hasStore)
        return;
    // Decided before the store is cleared, and from the store alone: the flag is set even if each
    // value in it lies above the maximum and reaches no bucket.
    if (!model.store.empty())
        model.partial = true;
    for (const auto &source : model.store)
        for (const auto &pair : source.second)
            if (pair.second <= forced.maxValue())
                model.lines[source.first][forced.bucketValue(pair.second)].insert(pair.first);
    // Only the contents go. hasStore stays true, so later merges still combine under the strategy
    // held so far.
    model.store.clear();
}

// A node's matrix of random runs of destinations sharing a value.
MpiCommMatrixData randomNode(std::mt19937 &random, int ranks, unsigned long long maxValue)
{
    std::uniform_int_distribution<int> rank(0, ranks - 1);
    std::uniform_int_distribution<int> length(1, 6);
    // Reaches a fifth past the maximum, to 118 for 99 and to 10 for 9, so that some values have to
    // be dropped.
    std::uniform_int_distribution<unsigned long long> value(0, maxValue + maxValue / 5);
    // One kind in four goes straight into buckets, two use Maximum and one uses the other
    // strategy.
    const int kind = std::uniform_int_distribution<int>(0, 3)(random);
    std::optional<MergeStrategy> strategy;
    if (kind == 1 || kind == 2)
        strategy = MergeStrategy::Maximum;
    else if (kind == 3)
        strategy = static_cast<MergeStrategy>(1);
    Values values;
    // Runs may overlap, so the same source and destination can occur several times in one list
    // with different values. Zero runs gives an empty matrix, with or without a store.
    const int runs = std::uniform_int_distribution<int>(0, 3 * ranks)(random);
    for (int i = 0; i < runs; ++i) {
        const int source = rank(random);
        const int first = rank(random);
        const unsigned long long v = value(random);
        // The length is drawn once, in the loop's first part, and the run is cut at the last rank:
        // with 12 ranks, first 10 and length 6 only destinations 10 and 11 are added.
        for (int d = first, n = length(random); d < ranks && n > 0; ++d, --n)
            values.append({source, d, v});
    }
    return MpiCommMatrixData("bytes", "Bytes", maxValue, strategy, values);
}
} // namespace

// Runs before each test and each data row, so the 20 buckets that the expected numbers are worked
// out for do not depend on the environment the test is started from.
void TestMpiCommMatrixData::init()
{
    qunsetenv("KIV_MPI_MATRIX_NUM_BUCKETS");
    discardEnvCache();
}

void TestMpiCommMatrixData::bucketBounds_data()
{
    QTest::addColumn<unsigned long long>("maxValue");
    QTest::addColumn<int>("bucket");
    QTest::addColumn<unsigned long long>("lower");
    QTest::addColumn<unsigned long long>("upper");

    // The maximum itself has to fit, so 20 buckets share the 100 values from 0 to 99 and each
    // spans 5: bucket 1 holds 5 to 9.
    QTest::newRow("99: first") << 99ULL << 0 << 0ULL << 4ULL;
    QTest::newRow("99: second") << 99ULL << 1 << 5ULL << 9ULL;
    QTest::newRow("99: last") << 99ULL << 19 << 95ULL << 99ULL;
    // Ten values over 20 buckets make each bucket half a value wide. Bucket 1 would run from 0.5
    // to 1 and holds no whole number; its lower bound rounds up to 1 and the upper bound does not
    // fall below it. Bucket 2 starts at 1 exactly, so both report 1.
    QTest::newRow("9: bucket 1") << 9ULL << 1 << 1ULL << 1ULL;
    QTest::newRow("9: bucket 2") << 9ULL << 2 << 1ULL << 1ULL;
    // Bucket 19 starts at 9.5, which rounds up to 10 and so lies past the largest value.
    QTest::newRow("9: bucket 19 above the maximum") << 9ULL << 19 << 10ULL << 10ULL;
}

void TestMpiCommMatrixData::bucketBounds()
{
    QFETCH(unsigned long long, maxValue);
    QFETCH(int, bucket);
    QFETCH(unsigned long long, lower);
    QFETCH(unsigned long long, upper);

    const MpiCommMatrixData data = matrix(maxValue, std::nullopt);
    QCOMPARE(data.numBuckets(), 20);
    QCOMPARE(data.bucketLowerBound(bucket), lower);
    QCOMPARE(data.bucketUpperBound(bucket), upper);
}

void TestMpiCommMatrixData::valuesAboveMaximumDropped()
{
    // 99 is the last value with a bucket, 99 / 5 = 19, and 100 is dropped instead of being put
    // into the last bucket.
    MpiCommMatrixData data = matrix(99, std::nullopt, {{0, 1, 99}, {0, 2, 100}, {0, 3, 4}});
    QCOMPARE(data.bucketValue(99), (unsigned char)19);
    QCOMPARE(lineText(data, 0), QStringLiteral("0:3 19:1"));

    // With a maximum of 9 values land in the even buckets.
    MpiCommMatrixData small = matrix(9, std::nullopt, {{5, 0, 1}, {5, 1, 9}, {5, 2, 10}});
    // The index is value * 20 / 10, so 1 goes to bucket 2 and 9 to bucket 18, while 10 is above
    // the maximum.
    QCOMPARE(lineText(small, 5), QStringLiteral("2:0 18:1"));
    QCOMPARE(small.lines().size(), 1);
}

void TestMpiCommMatrixData::numBucketsSetting_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("buckets");

    QTest::newRow("unset") << QByteArray() << 20;
    QTest::newRow("50") << QByteArray("50") << 50;
    QTest::newRow("leading space and sign") << QByteArray(" +7") << 7;
    QTest::newRow("1") << QByteArray("1") << 1;
    // The setting accepts 1 to 200; anything outside or unreadable falls back to 20. A matrix read
    // from text may have up to 256, see bucketCountsWithoutIndexDrop.
    QTest::newRow("200") << QByteArray("200") << 200;
    QTest::newRow("0") << QByteArray("0") << 20;
    QTest::newRow("201") << QByteArray("201") << 20;
    // Bucket indexes are unsigned char; 256 cut to that size would become 0.
    QTest::newRow("256") << QByteArray("256") << 20;
    QTest::newRow("negative") << QByteArray("-4") << 20;
    // This is 2^32 + 10. Cut to 32 bits it would read as 10 and be taken for a valid setting.
    QTest::newRow("past int") << QByteArray("4294967306") << 20;
    QTest::newRow("not a number") << QByteArray("12abc") << 20;
    QTest::newRow("empty") << QByteArray("") << 20;
}

void TestMpiCommMatrixData::numBucketsSetting()
{
    QFETCH(QByteArray, value);
    QFETCH(int, buckets);
    EnvSetting setting("KIV_MPI_MATRIX_NUM_BUCKETS", value);
    QCOMPARE(matrix(99, std::nullopt).numBuckets(), buckets);
    // The setting applies to a matrix built with a maximum. A default one has no buckets until it
    // is read or merged into.
    QCOMPARE(MpiCommMatrixData().numBuckets(), 0);
}

void TestMpiCommMatrixData::mergeCombinesExactValues()
{
    MpiCommMatrixData a = matrix(99, MergeStrategy::Maximum, {{0, 1, 10}});
    const MpiCommMatrixData b = matrix(99, MergeStrategy::Maximum, {{0, 1, 15}, {0, 2, 3}});
    a.merge(b);
    // Destination 1 is in both, so the larger value 15 goes to bucket 15 / 5 = 3. Destination 2 is
    // in b only and stays exact.
    QCOMPARE(lineText(a, 0), QStringLiteral("3:1"));
    QCOMPARE(storeText(a, 0), QStringLiteral("2-3=3"));
    QVERIFY(!a.containsPartialValues());

    a.forceAllValuesBucketed();
    QCOMPARE(lineText(a, 0), QStringLiteral("0:2 3:1"));
    // Forcing empties the store but does not remove it, and the written text still says
    // has_data="1" with a count of 0.
    QVERIFY(a.unbucketed().has_value());
    QVERIFY(a.unbucketed()->empty());
    QVERIFY(a.containsPartialValues());
    QVERIFY(
        written(a).contains("<comm_mat_absolute has_data=\"1\"><comm_mat_unbucketed nr=\"0\"/>"));
}

void TestMpiCommMatrixData::mergeKeepsReceiverUnderOtherStrategy()
{
    MpiCommMatrixData a = matrix(99, static_cast<MergeStrategy>(1), {{0, 1, 10}, {0, 5, 50}});
    const MpiCommMatrixData b = matrix(99, MergeStrategy::Maximum, {{0, 1, 15}, {0, 5, 90}});
    a.merge(b);
    // The receiver's 10 and 50 win over 15 and 90, giving buckets 2 and 10. Under Maximum it would
    // have been 3 and 18.
    QCOMPARE(lineText(a, 0), QStringLiteral("2:1 10:5"));
    QVERIFY(!a.unbucketed()->sources().contains(0)); // every pair combined
}

void TestMpiCommMatrixData::mergeOfOverlappingRuns()
{
    Values mine;
    Values theirs;
    for (int d = 0; d < 10; ++d)
        mine.append({0, d, 5});
    for (int d = 20; d < 30; ++d)
        mine.append({0, d, 7});
    for (int d = 40; d < 50; ++d)
        mine.append({0, d, 50});
    for (int d = 5; d < 25; ++d)
        theirs.append({0, d, 6});
    for (int d = 45; d < 60; ++d)
        theirs.append({0, d, 20});
    theirs.append({1, 3, 4});
    MpiCommMatrixData a = matrix(99, MergeStrategy::Maximum, mine);
    a.merge(matrix(99, MergeStrategy::Maximum, theirs));
    // Combined: 5-9 -> 6, 20-24 -> 7, 45-49 -> 50; the rest stays exact.
    QCOMPARE(lineText(a, 0), QStringLiteral("1:5-9,20-24 10:45-49"));
    // Where a run is only partly shared it is cut: 0-9 loses 5-9 and keeps 0-4, and the other
    // side's 5-24 keeps just 10-19, the part that met no value here.
    QCOMPARE(storeText(a, 0), QStringLiteral("0-5=5 10-20=6 25-30=7 40-45=50 50-60=20"));
    QCOMPARE(storeText(a, 1), QStringLiteral("3-4=4"));
    // Source 1 exists on the other side only, so nothing was combined and no line may be created
    // for it.
    QVERIFY(!a.lines().contains(1));
}

void TestMpiCommMatrixData::forcingEmptyStoreLeavesFlag()
{
    MpiCommMatrixData data = matrix(99, MergeStrategy::Maximum);
    data.forceAllValuesBucketed();
    // The flag records that exact values were given up. With an empty store, or with none at all,
    // there was nothing to give up.
    QVERIFY(!data.containsPartialValues());

    MpiCommMatrixData bucketed = matrix(99, std::nullopt, {{1, 2, 3}});
    bucketed.forceAllValuesBucketed();
    QVERIFY(!bucketed.containsPartialValues());
    QVERIFY(!bucketed.unbucketed().has_value());
}

void TestMpiCommMatrixData::mergeIntoDefault()
{
    const MpiCommMatrixData node = matrix(99, std::nullopt, {{0, 1, 5}, {2, 0, 77}});
    MpiCommMatrixData merged;
    merged.merge(node);
    // A default matrix takes names, maximum and number of buckets from the first matrix merged in,
    // and gains no store if that one has none.
    QCOMPARE(merged, node);
    QCOMPARE(merged.internalName(), QStringLiteral("bytes"));
    QCOMPARE(merged.maxNumBuckets(), MPI_COMM_MATRIX_MAX_BUCKETS);
    QVERIFY(!merged.unbucketed().has_value());

    // Merged into itself it stays as it was.
    merged.merge(merged);
    QCOMPARE(merged, node);
}

void TestMpiCommMatrixData::roundTrip()
{
    MpiCommMatrixData data
        = matrix(1000, MergeStrategy::Maximum, {{0, 1, 5}, {0, 2, 5}, {0, 7, 900}, {3, 0, 1}});
    data.addBucketedComm(4, 9, 999);
    // Destination 1 of source 0 is now on both sides, so 600 is bucketed and the other exact
    // values stay until the next step forces them.
    data.merge(matrix(1000, MergeStrategy::Maximum, {{0, 1, 600}}));
    data.forceAllValuesBucketed();
    // Merged after the forcing, so the text to be written has both bucketed lines and a store that
    // is not empty, the latter with source 5 alone.
    data.merge(matrix(1000, MergeStrategy::Maximum, {{5, 5, 50}}));
    QVERIFY(data.containsPartialValues());

    MpiCommMatrixData back;
    QString error;
    QVERIFY(read(back, written(data), &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(back, data);
    QCOMPARE(storeText(back, 5), storeText(data, 5));
    QCOMPARE(back.unbucketed()->sources().size(), 1);
    // The text does not bring the flag back: data has it set and back does not, yet the two
    // compare equal above.
    QVERIFY(!back.containsPartialValues());
    QCOMPARE(written(back), written(data));
}

void TestMpiCommMatrixData::readEdgeCases()
{
    // Empty line, a later line of the same source, an empty range.
    MpiCommMatrixData data;
    QVERIFY(read(
        data,
        matrixText("<line nb=\"0\" src=\"4\"/>"
                   "<line nb=\"1\" src=\"2\"><b v=\"1\" p=\"0-3\"/></line>"
                   "<line nb=\"2\" src=\"2\"><b v=\"300\" p=\"5\"/><b v=\"0\" p=\"1,3\"/></line>"
                   "<comm_mat_absolute has_data=\"1\"><comm_mat_unbucketed nr=\"1\">"
                   "<s r=\"7\" nr=\"1\"><d s=\"3\" e=\"3\" v=\"9\"/></s>"
                   "</comm_mat_unbucketed></comm_mat_absolute>",
                   3),
        nullptr));
    // The line announced with no buckets keeps its source 4.
    QCOMPARE(data.lines().keys(), QList<int>({2, 4}));
    QVERIFY(data.lines().value(4).isEmpty());
    // The second line of source 2 replaces the first, so bucket 1 with 0-3 is gone. Bucket 300
    // does not fit an unsigned char and is read as 300 - 256 = 44.
    QCOMPARE(lineText(data, 2), QStringLiteral("0:1,3 44:5"));
    // A source whose only run is empty is no source.
    QVERIFY(data.unbucketed()->sources().isEmpty());

    // "has_data" 0 leaves the store as it was.
    MpiCommMatrixData withStore = matrix(99, MergeStrategy::Maximum, {{1, 1, 1}});
    QVERIFY(read(withStore, matrixText("<comm_mat_absolute has_data=\"0\"/>"), nullptr));
    QCOMPARE(storeText(withStore, 1), QStringLiteral("1-2=1"));
}

void TestMpiCommMatrixData::sourcesWithoutValuesReadBackAsWritten_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QList<int>>("sources");
    QTest::newRow("one empty run") << "<comm_mat_unbucketed nr=\"1\">"
                                      "<s r=\"7\" nr=\"1\"><d s=\"3\" e=\"3\" v=\"9\"/></s>"
                                      "</comm_mat_unbucketed>"
                                   << QList<int>();
    // A run whose end lies before its start counts as empty, like one whose ends are equal.
    QTest::newRow("reversed and empty runs")
        << "<comm_mat_unbucketed nr=\"1\">"
           "<s r=\"7\" nr=\"2\"><d s=\"5\" e=\"3\" v=\"9\"/><d s=\"8\" e=\"8\" v=\"1\"/></s>"
           "</comm_mat_unbucketed>"
        << QList<int>();
    QTest::newRow("beside a source with values")
        << "<comm_mat_unbucketed nr=\"2\">"
           "<s r=\"7\" nr=\"1\"><d s=\"3\" e=\"3\" v=\"9\"/></s>"
           "<s r=\"8\" nr=\"1\"><d s=\"0\" e=\"4\" v=\"2\"/></s>"
           "</comm_mat_unbucketed>"
        << QList<int>({8});
    // One run with destinations is enough to keep the source; the empty run before it is skipped.
    QTest::newRow("an empty run, then values")
        << "<comm_mat_unbucketed nr=\"1\">"
           "<s r=\"7\" nr=\"2\"><d s=\"3\" e=\"3\" v=\"9\"/><d s=\"4\" e=\"6\" v=\"2\"/></s>"
           "</comm_mat_unbucketed>"
        << QList<int>({7});
    QTest::newRow("no runs") << "<comm_mat_unbucketed nr=\"1\"><s r=\"7\" nr=\"0\"/></comm_mat_unbucketed>"
                             << QList<int>();
}

void TestMpiCommMatrixData::sourcesWithoutValuesReadBackAsWritten()
{
    QFETCH(QString, store);
    QFETCH(QList<int>, sources);
    MpiCommMatrixData first;
    QVERIFY(read(first, matrixText("<comm_mat_absolute has_data=\"1\">" + store + "</comm_mat_absolute>"),
                 nullptr));
    // The first read already drops the sources without values. Writing and reading once more then
    // has to change neither the sources nor the text, which also needs the written counts to match
    // the elements that follow.
    QCOMPARE(first.unbucketed()->sources().keys(), sources);
    MpiCommMatrixData second;
    QVERIFY(read(second, written(first), nullptr));
    QCOMPARE(second.unbucketed()->sources().keys(), sources);
    QCOMPARE(written(second), written(first));
}

void TestMpiCommMatrixData::brokenText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    // An empty expected text means that the read fails without setting a message.
    QTest::newRow("has_data without store")
        << matrixText("<comm_mat_absolute has_data=\"1\"/>") << QString();
    QTest::newRow("other element")
        << QStringLiteral("<matrix/>") << "Unexpected name 'matrix', expected 'comm_mat_data'";
    QTest::newRow("no absolute") << matrixText({}) << QString();
    QTest::newRow("other absolute")
        << matrixText("<absolute/>") << "Unexpected name 'absolute', expected 'comm_mat_absolute'";
    // An announced count far above the real one has to end at the first element that does not
    // match, with no work in proportion to the count. The same holds for the bucket and source
    // counts below.
    QTest::newRow("more lines announced")
        << matrixText("<line nb=\"0\" src=\"1\"/><comm_mat_absolute has_data=\"0\"/>", intMax)
        << "Unexpected name 'comm_mat_absolute', expected 'line'";
    QTest::newRow("more buckets announced")
        << matrixText("<line nb=\"2147483647\" src=\"1\"><b v=\"1\" p=\"2\"/></line>"
                      "<comm_mat_absolute has_data=\"0\"/>",
                      1)
        << "Failed to parse MpiCommMatrixLine";
    QTest::newRow("other bucket element") << matrixText("<line nb=\"1\" src=\"1\"><c/></line>", 1)
                                          << "Unexpected name 'c', expected 'b'";
    QTest::newRow("more sources announced")
        << matrixText("<comm_mat_absolute has_data=\"1\"><comm_mat_unbucketed nr=\"2147483647\">"
                      "<s r=\"0\" nr=\"0\"/></comm_mat_unbucketed></comm_mat_absolute>")
        << QString();
    QTest::newRow("more runs announced")
        << matrixText("<comm_mat_absolute has_data=\"1\"><comm_mat_unbucketed nr=\"1\">"
                      "<s r=\"0\" nr=\"3\"><d s=\"0\" e=\"2\" v=\"1\"/></s></comm_mat_unbucketed>"
                      "</comm_mat_absolute>")
        << QString();
    QTest::newRow("other store") << matrixText(
        "<comm_mat_absolute has_data=\"1\"><store/></comm_mat_absolute>")
                                 << "Unexpected name 'store', expected 'comm_mat_unbucketed'";
    QTest::newRow("other source element")
        << matrixText("<comm_mat_absolute has_data=\"1\"><comm_mat_unbucketed nr=\"1\"><t/>"
                      "</comm_mat_unbucketed></comm_mat_absolute>")
        << "Unexpected name 't', expected 's'";
    QTest::newRow("other run element")
        << matrixText("<comm_mat_absolute has_data=\"1\"><comm_mat_unbucketed nr=\"1\">"
                      "<s r=\"0\" nr=\"1\"><x/></s></comm_mat_unbucketed></comm_mat_absolute>")
        << "Unexpected name 'x', expected 'd'";

    const MpiCommMatrixData data = matrix(99, MergeStrategy::Maximum, {{0, 1, 5}, {1, 3, 7}});
    MpiCommMatrixData bucketed = matrix(99, std::nullopt, {{0, 1, 5}, {1, 3, 7}});
    // Bucketed lines merged with an exact store give a text with both parts, so that the cuts fall
    // into different elements.
    bucketed.merge(data);
    const QString full = written(bucketed);
    // Each length has to be shorter than the text: left() returns the whole text for a longer one,
    // and that row would then read without failing.
    for (int length : {30, 110, 140, 200, 260, int(full.size()) - 30, int(full.size()) - 1})
        QTest::newRow(qPrintable(QStringLiteral("cut at %1").arg(length)))
            << full.left(length) << "any";
}

void TestMpiCommMatrixData::brokenText()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    MpiCommMatrixData data;
    QString message;
    QVERIFY(!read(data, text, &message));
    // For a cut text only the failure counts, since the message depends on where the cut falls.
    if (error != "any")
        QCOMPARE(message, error);
}

void TestMpiCommMatrixData::wideRangesTakeOneStep()
{
    // Every rank there is, in one run of the text: read, merged and forced
    // run by run, not rank by rank.
    MpiCommMatrixData a;
    QVERIFY(
        read(a,
             matrixText(QStringLiteral("<comm_mat_absolute has_data=\"1\"><comm_mat_unbucketed "
                                       "nr=\"1\"><s r=\"0\" nr=\"1\"><d s=\"%1\" e=\"%2\" "
                                       "v=\"5\"/></s></comm_mat_unbucketed></comm_mat_absolute>")
                            .arg(intMin)
                            .arg(intMax)),
             nullptr));
    MpiCommMatrixData b;
    QVERIFY(read(b,
                 matrixText(QStringLiteral("<comm_mat_absolute has_data=\"1\"><comm_mat_unbucketed "
                                           "nr=\"1\"><s r=\"0\" nr=\"2\"><d s=\"1000\" e=\"%1\" "
                                           "v=\"97\"/><d s=\"%1\" e=\"%1\" v=\"1\"/></s>"
                                           "<s r=\"1\" nr=\"1\"><d s=\"0\" e=\"%1\" v=\"3\"/></s>"
                                           "</comm_mat_unbucketed></comm_mat_absolute>")
                                .arg(intMax)
                                .replace("nr=\"1\"><s r=\"0\"", "nr=\"2\"><s r=\"0\"")),
                 nullptr));
    a.merge(b);
    // On 1000 and above both sides have a value and 97 beats 5, giving bucket 97 / 5 = 19. Below
    // 1000 only a has one, so 5 stays exact down to intMin. The empty run at intMax adds nothing.
    QCOMPARE(lineText(a, 0), QStringLiteral("19:1000-%1").arg(intMax - 1));
    QCOMPARE(storeText(a, 0), QStringLiteral("%1-1000=5").arg(intMin));
    QCOMPARE(storeText(a, 1), QStringLiteral("0-%1=3").arg(intMax));

    a.forceAllValuesBucketed();
    QCOMPARE(lineText(a, 0), QStringLiteral("1:%1-999 19:1000-%2").arg(intMin).arg(intMax - 1));
    QCOMPARE(lineText(a, 1), QStringLiteral("0:0-%1").arg(intMax - 1));
}

void TestMpiCommMatrixData::largestMaximumKeepsWidth()
{
    const unsigned long long largest = std::numeric_limits<unsigned long long>::max();
    // The number of values, maximum + 1, wraps to 0 in unsigned long long here. The indexes and
    // bounds still have to come out right, with 0 in the first bucket and the maximum in the last.
    MpiCommMatrixData data = matrix(largest, std::nullopt, {{0, 0, largest}, {0, 1, 0}});
    QCOMPARE(lineText(data, 0), QStringLiteral("0:1 19:0"));
    QCOMPARE(data.bucketLowerBound(0), 0ULL);
    QVERIFY(data.bucketUpperBound(0) > 0);
    QCOMPARE(data.bucketUpperBound(19), largest);
}

void TestMpiCommMatrixData::bucketCountsWithoutIndexDrop_data()
{
    QTest::addColumn<QString>("numBuckets");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("mergedLine");

    // A matrix without a number of buckets takes the first one merged in.
    QTest::newRow("0") << "0" << QString() << "0:1 19:2";
    QTest::newRow("not a number") << "many" << QString() << "0:1 19:2";
    // Unlike 0, a number outside the range is not replaced by the merged matrix's own, so the
    // values are dropped both ways.
    QTest::newRow("negative") << "-5" << QString() << QString();
    QTest::newRow("257") << "257" << QString() << QString();
    // The largest number whose indexes still fit an unsigned char. 99 * 256 / 100 is 253.44, so 99
    // goes to bucket 253.
    QTest::newRow("256") << "256"
                         << "0:1 253:2"
                         << "0:1 253:2";
    QTest::newRow("1") << "1"
                       << "0:1-2"
                       << "0:1-2";
}

void TestMpiCommMatrixData::bucketCountsWithoutIndexDrop()
{
    QFETCH(QString, numBuckets);
    QFETCH(QString, line);
    QFETCH(QString, mergedLine);

    MpiCommMatrixData file;
    QVERIFY(read(file, matrixText("<comm_mat_absolute has_data=\"0\"/>", 0, numBuckets), nullptr));
    file.addBucketedComm(0, 1, 0);
    file.addBucketedComm(0, 2, 99);
    QCOMPARE(lineText(file, 0), line);
    // A dropped value must not leave an empty line behind, which lineText alone would not show.
    QCOMPARE(file.lines().contains(0), !line.isEmpty());

    // The same through a merge and a forced bucketing.
    MpiCommMatrixData merged;
    QVERIFY(
        read(merged, matrixText("<comm_mat_absolute has_data=\"0\"/>", 0, numBuckets), nullptr));
    // The values arrive exact and only reach the bucket arithmetic when they are forced.
    merged.merge(matrix(99, MergeStrategy::Maximum, {{0, 1, 0}, {0, 2, 99}}));
    merged.forceAllValuesBucketed();
    QCOMPARE(lineText(merged, 0), mergedLine);
}

void TestMpiCommMatrixData::mergesMatchRankByRank_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("ranks");
    QTest::addColumn<int>("nodes");
    for (unsigned seed = 1; seed <= 40; ++seed) {
        // Every fourth seed uses 64 ranks, the others 12 to 16, where runs of different nodes
        // overlap often. The number of nodes goes from 2 to 7.
        const int ranks = seed % 4 == 0 ? 64 : 12 + int(seed % 5);
        QTest::addRow("seed %u", seed) << seed << ranks << int(2 + seed % 6);
    }
}

// The run-wise merge and forcing give what one-destination steps give, for
// random stores, strategies, merge orders and force points.
void TestMpiCommMatrixData::mergesMatchRankByRank()
{
    QFETCH(unsigned, seed);
    QFETCH(int, ranks);
    QFETCH(int, nodes);
    // A seed repeats the same case with the same standard library, but the distributions may draw
    // other numbers with another one.
    std::mt19937 random(seed);
    const unsigned long long maxValue = seed % 3 == 0 ? 9 : 99;
    // Odd seeds start from a default matrix and so also cover taking over the settings of the
    // first node.
    MpiCommMatrixData merged = seed % 2 ? MpiCommMatrixData() : randomNode(random, ranks, maxValue);
    Dense model = dense(merged);
    for (int node = 0; node < nodes; ++node) {
        const MpiCommMatrixData one = randomNode(random, ranks, maxValue);
        // Must come before the model's step, which uses the maximum and bucket count that merged
        // has after this merge.
        merged.merge(one);
        denseMerge(model, dense(one), merged);
        if (std::uniform_int_distribution<int>(0, 4)(random) == 0) {
            merged.forceAllValuesBucketed();
            denseForce(model, merged);
        }
        // Compared after each node, so a failure points at the merge or forcing that caused it.
        const Dense got = dense(merged);
        QCOMPARE(got.lines, model.lines);
        QCOMPARE(got.hasStore, model.hasStore);
        QCOMPARE(got.store, model.store);
        QCOMPARE(got.partial, model.partial);
        // The rank-by-rank comparison above cannot see how a store is split into runs; this one
        // can.
        QCOMPARE(storeRuns(merged), denseRuns(model));
    }
    merged.forceAllValuesBucketed();
    denseForce(model, merged);
    const Dense got = dense(merged);
    QCOMPARE(got.lines, model.lines);
    QCOMPARE(got.store, model.store);
    QCOMPARE(got.partial, model.partial);
    // Written, a matrix read back from the text is the same text.
    MpiCommMatrixData back;
    QString error;
    QVERIFY(read(back, written(merged), &error));
    QCOMPARE(written(back), written(merged));
}

void TestMpiCommMatrixData::limitedLinesTakeEachDestination_data()
{
    QTest::addColumn<bool>("force");
    QTest::newRow("merge") << false;
    QTest::newRow("force") << true;
}

// A line's limited set (32 ranges, read from text) cuts at its limit insert
// by insert: touching destinations of one bucket are not joined for it, so
// it ends as one-destination steps leave it.
void TestMpiCommMatrixData::limitedLinesTakeEachDestination()
{
    QFETCH(bool, force);
    QStringList even;
    for (int r = 0; r < 64; r += 2)
        even.append(QString::number(r));
    // The 32 single ranks 0, 2, ... 62 do not touch and fill the set to its limit. The trailing
    // "/" makes it read back as a limited set.
    const QString limited = even.join(',') + QStringLiteral(",/");
    // Destinations 64 to 99 alternate between two values of bucket 3.
    QString runs;
    for (int d = 64; d < 100; ++d)
        runs += QStringLiteral("<d s=\"%1\" e=\"%2\" v=\"%3\"/>").arg(d).arg(d + 1).arg(15 + d % 2);
    MpiCommMatrixData other;
    QVERIFY(read(other,
                 matrixText(QStringLiteral("<line nb=\"1\" src=\"0\"><b v=\"3\" p=\"%1\"/></line>"
                                           "<comm_mat_absolute has_data=\"1\"><comm_mat_unbucketed "
                                           "nr=\"1\"><s r=\"0\" nr=\"36\">%2</s>"
                                           "</comm_mat_unbucketed></comm_mat_absolute>")
                                .arg(limited, runs),
                            1),
                 nullptr));
    QVERIFY(other.lines().value(0).value(3).isLimited());

    MpiCommMatrixData result;
    if (force) {
        result = other;
        result.forceAllValuesBucketed();
    } else {
        Values values;
        // The values alternate the other way round, 16 for even and 15 for odd destinations. The
        // larger one is then 16 throughout, so the merge produces touching destinations of equal
        // value, which it might be tempted to insert as one range.
        for (int d = 64; d < 100; ++d)
            values.append({0, d, 16 - d % 2});
        result = matrix(99, MergeStrategy::Maximum, values);
        result.merge(other);
    }
    // Built the slow way, one destination per insert into the same limited set.
    CompactSet<int> expected = ranks(limited);
    for (int d = 64; d < 100; ++d)
        expected.insertRange(Range<int>(d, d + 1));
    const CompactSet<int> got = result.lines().value(0).value(3);
    QCOMPARE(got.toString(), expected.toString());
    // Compared along with the text because the set also tracks what it no longer lists, and that
    // depends on how the inserts were split.
    QCOMPARE(got.hiddenCount(), expected.hiddenCount());
    QCOMPARE(got.flags(), expected.flags());
}

// The tests need no display, so the main function runs them without a GUI application. The class
// with Q_OBJECT is defined in a source file, so the generated moc code has to be included after
// it.
QTEST_GUILESS_MAIN(TestMpiCommMatrixData)
#include "tst_mpicommmatrixdata.moc"
