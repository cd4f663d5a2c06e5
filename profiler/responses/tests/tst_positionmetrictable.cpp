/*
 * Tests position metric tables, which hold one hit-count statistic and a library text per source
 * position, and the bundles that hold such tables by name. The helpers build small or random
 * tables and pass them through XML text, which also serves to see the order in which a table lists
 * its entries. The first tests cover adding, merging, cutting and reading with hand-computed
 * numbers. The last three run random tables against pinned digests, a second merge path and a
 * plain model of the cut. They rely on the hash seed set in initTestCase(), as the listing order
 * follows the hash.
 */
#include "profiler/responses/positionmetrictable.h"

#include "testing/envsetting.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <iterator>
#include <limits>
#include <vector>

namespace {

// Builds a position that differs from others by function name alone unless a line is given, so
// tests can look an entry up again with the same short call.
Position at(const QString &function, int line = 10)
{
    return Position(function, QStringLiteral("/src/a.c"), line, -1, 0);
}

// A statistic of one sample under the one metric name that the tables accept.
ScalarMetric hits(int rank, qint64 value)
{
    return ScalarMetric(rank, LUM_POSITION_METRIC_NUM_HITS, SampleValue(qlonglong(value)));
}

// Functions should not repeat within the entries: all of them share one file and line, so a repeat
// is the same position, for which addPosition() returns false, and that result is not looked at
// here.
PositionMetricTable tableOf(int rank, const QList<QPair<QString, qint64>> &entries,
                            const QString &name = QStringLiteral("spe_loads"))
{
    PositionMetricTable table(rank, name, QStringLiteral("Loads"), QStringLiteral("brief"),
                              QStringLiteral("full"));
    for (const auto &entry : entries)
        table.addPosition(at(entry.first), QString(), hits(rank, entry.second), false);
    return table;
}

QString write(const PositionMetricTable &table)
{
    QString text;
    QXmlStreamWriter writer(&text);
    table.writeXml(writer);
    return text;
}

// readXml() expects the reader to stand on the table's start element already, hence the step
// before it. The error pointer may be null, as some callers pass it so.
bool read(const QString &text, PositionMetricTable *table, QString *error)
{
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    return table->readXml(reader, error);
}

// One well-formed entry with a single sample of 4 from rank 0, so minimum, maximum, sum and mean
// are all 4 and the variance is 0. Its file is "/a.c", so at() never yields this position.
const QString entry = QStringLiteral(
        "<metric_bundle_entry type=\"position_metric_table_entry\" file=\"/a.c\" "
        "function=\"f\" line=\"3\" library=\"libc.so\">"
        "<metric name=\"num_hits\" num=\"1\" min=\"4\" max=\"4\" minRank=\"0\" maxRank=\"0\" "
        "sum=\"4\" exact=\"yes\" mean=\"4\" var=\"0\" M2=\"0\"/></metric_bundle_entry>");

// The counts and ranks come in as raw attribute text, so that a test can give odd values or leave
// an attribute out. Both arguments go into one arg() call, which fills the two places in a single
// pass.
QString tableText(const QString &attributes, const QString &body)
{
    return QStringLiteral("<metric_bundle type=\"position_metric_table\" name=\"t\" %1>%2"
                          "</metric_bundle>")
            .arg(attributes, body);
}

// One rank's table of random positions out of a pool, some met twice, with
// one of a few libraries each; values are integers or doubles, and with
// histograms one in five carries a histogram of its value.
PositionMetricTable randomTable(QRandomGenerator &random, int rank, int pool, int count,
                                bool histograms = false)
{
    // The empty first name makes about a quarter of the additions come without a library.
    static const QString libraries[] = {QString(), QStringLiteral("libc.so"),
                                        QStringLiteral("libm.so"), QStringLiteral("libapp.so")};
    PositionMetricTable table(rank, QStringLiteral("spe_loads"), QStringLiteral("Loads"),
                              QStringLiteral("brief"), QStringLiteral("full"));
    // The order and number of random draws in this loop are part of the pinned results: one draw
    // more, less or moved changes all later values and with them the digests in
    // mergedRandomTablesKeepTheirBytes_data().
    for (int i = 0; i < count; ++i) {
        const int p = int(random.bounded(pool));
        const Position position(QStringLiteral("f%1").arg(p % 37),
                                QStringLiteral("/src/file%1.c").arg(p % 11), 1 + p, -1, 0);
        // About one value in four is a double. Eighths are exact in binary, so these values carry
        // no rounding of their own into the sums.
        const SampleValue value = random.bounded(4) == 0
                ? SampleValue(random.bounded(1000) / 8.0)
                : SampleValue(qlonglong(random.bounded(1000)));
        ScalarMetric metric(rank, LUM_POSITION_METRIC_NUM_HITS, value);
        // Without histograms the test stops before drawing, so the random sequence differs between
        // the two modes. Each rank uses the same 4 and the same range, because histograms of
        // different shapes do not merge, as unmergeableStatisticsLeaveTheEntry() shows.
        if (histograms && random.bounded(5) == 0)
            metric.calculateSingleRankHistogram(4, rank, SampleValue(qlonglong(0)),
                                                SampleValue(qlonglong(1000)));
        table.addPosition(position, libraries[random.bounded(4)], metric, true);
    }
    return table;
}


// The positions of a table in its listing (written) order.
QList<Position> listing(const PositionMetricTable &table)
{
    // Goes through the written XML, because the order of entries there is what the tests are
    // after. Column and address are filled in as -1 and 0, so the result matches the table's keys
    // only for positions that were made with these values.
    QList<Position> positions;
    QXmlStreamReader reader(write(table));
    while (reader.readNextStartElement()) {
        // The first element met is the enclosing metric_bundle. Going on without skipping it lets
        // the next call step down to its entries.
        if (reader.name() != QLatin1String("metric_bundle_entry"))
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        positions.append(Position(attributes.value(QLatin1String("function")).toString(),
                                  attributes.value(QLatin1String("file")).toString(),
                                  attributes.hasAttribute(QLatin1String("line"))
                                          ? attributes.value(QLatin1String("line")).toInt()
                                          : -1,
                                  -1, 0));
        // Moves to the end of the entry. Without this the next call would enter its metric child
        // instead of finding the next entry.
        reader.skipCurrentElement();
    }
    return positions;
}

// A value of the kind a row asks for, out of a few so that means tie often.
SampleValue randomValue(QRandomGenerator &random, const QString &kind)
{
    // Holds the values that are hard to order: both zeros, both infinities, NaN and the smallest
    // numbers next to zero.
    static const double doubles[] = {0.0, -0.0, 1.5, -2.25, 7.0,
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::denorm_min(),
                                     -std::numeric_limits<double>::denorm_min(), 1e308};
    static const qlonglong integers[] = {0, 1, -1, 5, 9, -9, LLONG_MIN, LLONG_MAX, 42};
    // 2^63 and 2^63 - 1 become the same number when rounded to double, so a comparison made
    // through doubles would take them for a tie.
    static const qulonglong unsignedValues[] = {0, 1, 5, 9, 42, ULLONG_MAX, 1ULL << 63,
                                                (1ULL << 63) - 1};
    // The kind "mixed" costs one extra draw per value to pick one of the three kinds. Any text
    // other than "doubles" and "integers" ends at the unsigned values below.
    const QString chosen = kind == QLatin1String("mixed")
            ? QStringList{"doubles", "integers", "unsigned"}.at(int(random.bounded(3)))
            : kind;
    if (chosen == QLatin1String("doubles"))
        return SampleValue(doubles[random.bounded(int(std::size(doubles)))]);
    if (chosen == QLatin1String("integers"))
        return SampleValue(integers[random.bounded(int(std::size(integers)))]);
    return SampleValue(unsignedValues[random.bounded(int(std::size(unsignedValues)))]);
}

} // namespace

// QtTest calls initTestCase() before the other slots, wherever it is defined, and runs a slot once
// for each row of its _data partner.
class TestPositionMetricTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaultTableRefusesEntries();
    void onlyHitCountsAreStored();
    void repeatedPositionMerges();
    void unmergeableStatisticsLeaveTheEntry();
    void libraryMerge_data();
    void libraryMerge();
    void zeroFilledMerge();
    void ignoredMerges_data();
    void ignoredMerges();
    void mergeIntoDefaultCopies();
    void hugeMergedCountsGiveNoNegativeZeros();
    void mergesAfterTakingOver();
    void unitedMergeOfBlocks();
    void increment();
    void truncation_data();
    void truncation();
    void maxFollowsChanges();
    void truncationSetting_data();
    void truncationSetting();
    void indexOf();
    void roundTrip();
    void readEdges_data();
    void readEdges();
    void bundleRoundTrip();
    void bundleReadErrors();
    void mergedRandomTablesKeepTheirBytes_data();
    void mergedRandomTablesKeepTheirBytes();
    void cachedMaximumLeavesMergesAlike_data();
    void cachedMaximumLeavesMergesAlike();
    void truncationMatchesPlainCut_data();
    void truncationMatchesPlainCut();
};

void TestPositionMetricTable::defaultTableRefusesEntries()
{
    // A default table has no name and a lowest rank of -1. It takes no samples by any of the three
    // ways to add one, even where merging is allowed; it can only be filled by merging or reading
    // a table.
    PositionMetricTable table;
    QCOMPARE(table.lowestRank(), -1);
    QCOMPARE(table.numMerged(), quint64(0));
    QVERIFY(!table.addPosition(at("f"), QString(), hits(0, 3), true));
    QVERIFY(!table.addPosition(at("f"), QString(), 0, SampleValue(qlonglong(3)), true));
    QVERIFY(!table.incrementNumHitsAtPosition(at("f"), QString(), 0, SampleValue(qlonglong(1))));
    QVERIFY(table.isNull());
    QVERIFY(table.maxSampleValue().empty());
}

void TestPositionMetricTable::onlyHitCountsAreStored()
{
    PositionMetricTable table = tableOf(0, {});
    // The metric name is compared with its case, so "Num_hits" is refused, and so is a default
    // metric without a name.
    QVERIFY(!table.addPosition(at("f"), QString(),
                               ScalarMetric(0, QStringLiteral("Num_hits"), SampleValue(1)), true));
    QVERIFY(!table.addPosition(at("f"), QString(), ScalarMetric(), true));
    QVERIFY(table.isNull());
    QVERIFY(table.addPosition(at("f"), QString(), 0, SampleValue(qlonglong(3)), true));
    QCOMPARE(table.metricFor(at("f")).singleValue().to_int64_t(), qint64(3));
    // Asking for a position that the table does not hold gives an empty statistic with a count of
    // 0, not an error.
    QCOMPARE(table.metricFor(at("g")).num(), quint64(0));
}

void TestPositionMetricTable::repeatedPositionMerges()
{
    PositionMetricTable table = tableOf(0, {});
    QVERIFY(table.addPosition(at("f"), QString(), hits(0, 3), false));
    // With false as last argument a repeated position makes the call return false, yet the sample
    // is not dropped: the count below is 3, for the values 3, 5 and 7.
    QVERIFY(!table.addPosition(at("f"), QString(), hits(1, 5), false));
    QVERIFY(table.addPosition(at("f"), QString(), hits(2, 7), true));
    const ScalarMetric merged = table.metricFor(at("f"));
    QCOMPARE(merged.num(), quint64(3));
    QCOMPARE(merged.max().to_int64_t(), qint64(7));
    QCOMPARE(table.numEntries(), 1);
}

void TestPositionMetricTable::unmergeableStatisticsLeaveTheEntry()
{
    ScalarMetric two = hits(0, 4);
    two.calculateSingleRankHistogram(2, 0, SampleValue(qlonglong(0)), SampleValue(qlonglong(10)));
    ScalarMetric three = hits(1, 6);
    three.calculateSingleRankHistogram(3, 1, SampleValue(qlonglong(0)), SampleValue(qlonglong(10)));
    PositionMetricTable table = tableOf(0, {});
    QVERIFY(table.addPosition(at("f"), QString(), two, true));
    // The expected warning has to be announced before the call that prints it, and the test fails
    // if it does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Position metric table spe_loads: "));
    // The histograms were made with 2 and 3 as their first argument and cannot be merged. The
    // entry must stay as it was in both parts, so "libm.so" may not be added to the library text
    // either.
    QVERIFY(!table.addPosition(at("f"), "libm.so", three, true));
    QCOMPARE(table.metricFor(at("f")), two);
    QVERIFY(table.libraryFor(at("f")).isEmpty());
    // Nor does a merge of tables throw.
    PositionMetricTable other = tableOf(1, {});
    other.addPosition(at("f"), QString(), three, true);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Position metric table spe_loads: "));
    table.addTable(other, true);
    // The other table still counts as merged, although its only entry could not be combined.
    QCOMPARE(table.numMerged(), quint64(2));
}

void TestPositionMetricTable::libraryMerge_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("result");
    QTest::newRow("same") << "libc.so" << "libc.so" << "libc.so";
    QTest::newRow("another") << "libc.so" << "libm.so" << "libc.so, libm.so";
    // The check for a known library is a plain substring search: "libc" occurs inside "libc.so,
    // libm.so", so nothing is appended.
    QTest::newRow("substring") << "libc.so, libm.so" << "libc" << "libc.so, libm.so";
    QTest::newRow("empty source") << "libc.so" << "" << "libc.so";
    QTest::newRow("empty target") << "" << "libm.so" << "libm.so";
}

void TestPositionMetricTable::libraryMerge()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(QString, result);
    // The first argument is changed in place. An empty text on either side adds no separator.
    PositionMetricTable::mergeLibraryFields(target, source);
    QCOMPARE(target, result);
}

void TestPositionMetricTable::zeroFilledMerge()
{
    PositionMetricTable a = tableOf(0, {{"P", 4}});
    const PositionMetricTable b = tableOf(1, {{"Q", 2}});
    // With zero filling, a position missing on one side gets a 0 filed under that side's lowest
    // rank. P becomes 4 from rank 0 and 0 from rank 1, and Q becomes 0 from rank 0 and 2 from rank
    // 1.
    a.addTable(b, true);
    QCOMPARE(a.lowestRank(), 0);
    QCOMPARE(a.numMerged(), quint64(2));
    const ScalarMetric p = a.metricFor(at("P"));
    QCOMPARE(p.num(), quint64(2));
    QCOMPARE(p.max().to_int64_t(), qint64(4));
    QCOMPARE(p.maxRank(), 0);
    QCOMPARE(p.min().to_int64_t(), qint64(0));
    QCOMPARE(p.minRank(), 1);
    const ScalarMetric q = a.metricFor(at("Q"));
    QCOMPARE(q.num(), quint64(2));
    QCOMPARE(q.max().to_int64_t(), qint64(2));
    QCOMPARE(q.maxRank(), 1);
    QCOMPARE(q.min().to_int64_t(), qint64(0));
    QCOMPARE(q.minRank(), 0);
    // The largest value is taken over the means, not over the samples: P has 4 / 2 = 2 and Q has 2
    // / 2 = 1, so the result is 2 and not 4.
    QVERIFY(a.maxSampleValue() == p.mean());
}

void TestPositionMetricTable::ignoredMerges_data()
{
    QTest::addColumn<PositionMetricTable>("other");
    // Has a name but no valid rank, so there is no rank under which its samples or zeros could be
    // filed.
    PositionMetricTable noRank(-1, "spe_loads", "Loads", "", "");
    QTest::newRow("no rank") << noRank;
    QTest::newRow("no name") << tableOf(1, {{"Q", 2}}, QString());
    PositionMetricTable unmerged;
    QTest::newRow("nothing merged") << unmerged;
}

void TestPositionMetricTable::ignoredMerges()
{
    QFETCH(PositionMetricTable, other);
    PositionMetricTable a = tableOf(0, {{"P", 4}});
    a.addTable(other, true);
    QCOMPARE(a.numMerged(), quint64(1));
    // A count of 1 shows that the ignored table did not leave a zero behind in P.
    QCOMPARE(a.metricFor(at("P")).num(), quint64(1));
    QCOMPARE(a.numEntries(), 1);
}

void TestPositionMetricTable::mergeIntoDefaultCopies()
{
    const PositionMetricTable b = tableOf(3, {{"Q", 2}, {"R", 5}});
    PositionMetricTable table;
    // The empty target takes over names, descriptions, rank and entries as they are. It does not
    // count as a rank of its own, so Q keeps one sample in spite of the zero filling.
    table.addTable(b, true);
    QCOMPARE(table.name(), b.name());
    QCOMPARE(table.displayName(), b.displayName());
    QCOMPARE(table.briefDescription(), QStringLiteral("brief"));
    QCOMPARE(table.fullDescription(), QStringLiteral("full"));
    QCOMPARE(table.lowestRank(), 3);
    QCOMPARE(table.numMerged(), quint64(1));
    QCOMPARE(table.positions(), b.positions());
    QCOMPARE(table.metricFor(at("Q")).num(), quint64(1));
    QCOMPARE(table.maxSampleValue().to_int64_t(), qint64(5));
}

void TestPositionMetricTable::hugeMergedCountsGiveNoNegativeZeros()
{
    // A merged count beyond the int range stands for as many ranks as an int
    // holds, never for a negative (so empty) count of zeros.
    PositionMetricTable huge;
    QVERIFY(read(tableText("num_entries=\"1\" num_merged=\"2147483648\" lowest_rank=\"1\"",
                           entry),
                 &huge, nullptr));
    PositionMetricTable a = tableOf(0, {{"P", 4}});
    a.addTable(huge, true);
    QCOMPARE(a.metricFor(at("P")).num(), quint64(1) + quint64(INT_MAX));
    // Only the number of zeros is capped at INT_MAX. The number of merged tables is added in full:
    // 1 + 2147483648 = 2147483649.
    QCOMPARE(a.numMerged(), quint64(2147483649));
}

void TestPositionMetricTable::mergesAfterTakingOver()
{
    // A table that has merged others is taken over by a default table; every
    // later merge still fills zeros on both sides.
    PositionMetricTable merged = tableOf(0, {{"P", 4}});
    merged.addTable(tableOf(1, {{"P", 1}, {"Q", 2}}), true);
    PositionMetricTable table;
    table.addTable(merged, true);
    table.addTable(tableOf(2, {{"R", 3}}), true);
    table.addTable(tableOf(3, {{"Q", 5}}), true);
    QCOMPARE(table.numMerged(), quint64(4));
    // Over ranks 0 to 3, P holds 4, 1, 0, 0, Q holds 0, 2, 0, 5 with the sum 7, and R holds 0, 0,
    // 3, 0. A count below 4 would mean that some merge left out its zeros.
    for (const char *function : {"P", "Q", "R"})
        QCOMPARE(table.metricFor(at(function)).num(), quint64(4));
    QCOMPARE(table.metricFor(at("Q")).sum().to_int64_t(), qint64(7));
    // The zeros for the ranks merged before R first appeared are filed under the table's lowest
    // rank.
    QCOMPARE(table.metricFor(at("R")).minRank(), 0);
}

void TestPositionMetricTable::unitedMergeOfBlocks()
{
    PositionMetricTable a = tableOf(0, {{"P", 4}});
    // Without zero filling only the samples that exist are united: P has one from each rank, while
    // Q stays with its single sample from rank 1. The merge is counted all the same.
    a.addTable(tableOf(1, {{"P", 1}, {"Q", 2}}), false);
    QCOMPARE(a.metricFor(at("P")).num(), quint64(2));
    QCOMPARE(a.metricFor(at("Q")).num(), quint64(1));
    QCOMPARE(a.numMerged(), quint64(2));
}

void TestPositionMetricTable::increment()
{
    PositionMetricTable table = tableOf(0, {});
    QVERIFY(table.incrementNumHitsAtPosition(at("f"), "libc.so", 0, SampleValue(qlonglong(2))));
    // Adds to the stored value instead of adding a sample: 2 + 3 gives one sample of 5, where
    // addPosition() would have kept two. The library text is extended as in a merge.
    QVERIFY(table.incrementNumHitsAtPosition(at("f"), "libm.so", 0, SampleValue(qlonglong(3))));
    QCOMPARE(table.metricFor(at("f")).singleValue().to_int64_t(), qint64(5));
    QCOMPARE(table.libraryFor(at("f")), QStringLiteral("libc.so, libm.so"));
    QCOMPARE(table.maxSampleValue().to_int64_t(), qint64(5));
    // Statistics over two ranks hold no single value to add to.
    table.addPosition(at("f"), QString(), hits(1, 1), true);
    QVERIFY(!table.incrementNumHitsAtPosition(at("f"), QString(), 0, SampleValue(qlonglong(1))));
    QCOMPARE(table.metricFor(at("f")).num(), quint64(2));
}

void TestPositionMetricTable::truncation_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("kept");
    // The entries with the largest means stay, here 9 and 7. A count of 0 empties the table, while
    // a negative count or one past the size keeps everything.
    QTest::newRow("two") << 2 << QStringList{"B", "C"};
    QTest::newRow("three") << 3 << QStringList{"A", "B", "C"};
    QTest::newRow("more") << 4 << QStringList{"A", "B", "C"};
    QTest::newRow("none") << 0 << QStringList();
    QTest::newRow("negative") << -1 << QStringList{"A", "B", "C"};
}

void TestPositionMetricTable::truncation()
{
    QFETCH(int, count);
    QFETCH(QStringList, kept);
    PositionMetricTable table = tableOf(0, {{"A", 5}, {"B", 9}, {"C", 7}});
    table.truncate(count);
    QStringList names;
    for (const Position &position : table.positions())
        names.append(position.function);
    // The positions come in hash order, so the names are sorted before they are compared.
    names.sort();
    QCOMPARE(names, kept);
}

void TestPositionMetricTable::maxFollowsChanges()
{
    PositionMetricTable table = tableOf(0, {{"A", 5}, {"B", 9}});
    // This call has to come before the changes, as it fills the cache that they must outdate.
    // Afterwards B holds 9, 0 and 0 with a mean of 3, which leaves A's 5 as the largest.
    QCOMPARE(table.maxSampleValue().to_int64_t(), qint64(9));
    // Zeros lower B's mean below A's: the cache must not keep 9.
    table.addPosition(at("B"), QString(), hits(1, 0), true);
    table.addPosition(at("B"), QString(), hits(2, 0), true);
    QCOMPARE(table.maxSampleValue().to_int64_t(), qint64(5));
    table.truncate(0);
    QVERIFY(table.maxSampleValue().empty());
}

void TestPositionMetricTable::truncationSetting_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("later");
    QTest::addColumn<int>("kept");
    // A null array stands for a variable that is not set, unlike the empty one further down. The 3
    // is the default that the test passes in.
    QTest::newRow("unset") << QByteArray() << QByteArray() << 3;
    // Numbers below 1 are raised to 1, so a setting cannot empty a table.
    QTest::newRow("zero") << QByteArray("0") << QByteArray() << 1;
    QTest::newRow("negative") << QByteArray("-4") << QByteArray() << 1;
    QTest::newRow("two") << QByteArray(" 2") << QByteArray() << 2;
    // A leading space is accepted, but text after the number spoils it, and the default applies:
    // "12abc" is not read as 12.
    QTest::newRow("trailing text") << QByteArray("12abc") << QByteArray() << 3;
    QTest::newRow("empty") << QByteArray("") << QByteArray() << 3;
    // The first variable decides as soon as it is set, even to something unusable: "abc" leads to
    // the default of 3 and not to the 1 of the second variable. The second one counts only while
    // the first is unset, as in the next row.
    QTest::newRow("first decides") << QByteArray("abc") << QByteArray("1") << 3;
    QTest::newRow("later prefix") << QByteArray() << QByteArray("1") << 1;
}

void TestPositionMetricTable::truncationSetting()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, later);
    QFETCH(int, kept);
    // Both variables have to be in place before addTableWithTruncation() is called. With neither
    // set, the default of 3 drops D, the smallest of the four entries.
    const EnvSetting kiv("KIV_TRUNCATE_SPE_TABLES", first);
    const EnvSetting strix("STRIX_TRUNCATE_SPE_TABLES", later);
    PositionMetricTables bundle;
    PositionMetricTable table = tableOf(0, {{"A", 5}, {"B", 9}, {"C", 7}, {"D", 1}});
    QVERIFY(bundle.addTableWithTruncation(table, 3));
    QCOMPARE(bundle.table("spe_loads").numEntries(), kept);
    // A second table of the name is refused and left whole.
    PositionMetricTable again = tableOf(0, {{"A", 5}, {"B", 9}, {"C", 7}, {"D", 1}});
    QVERIFY(!bundle.addTableWithTruncation(again, 3));
    QCOMPARE(again.numEntries(), 4);
}

void TestPositionMetricTable::indexOf()
{
    PositionMetricTables bundle;
    QCOMPARE(bundle.bundleName(), QStringLiteral("position_metric_tables"));
    QCOMPARE(bundle.indexOf("x"), -1);
    bundle.addTable(tableOf(0, {{"A", 1}}, "b_table"));
    // A bundle with exactly one table returns that table for any name, even a wrong one. With no
    // table or with several, an unknown name gives -1.
    QCOMPARE(bundle.indexOf("x"), 0);
    bundle.addTable(tableOf(0, {{"A", 1}}, "a_table"));
    bundle.addTable(tableOf(0, {{"A", 1}}, "B_table"));
    // Names sort by character code, so capitals come before small letters. indexOf() counts in
    // this order and not in the order of adding: b_table was added first but has index 2.
    QCOMPARE(bundle.sortedTableNames(), QStringList({"B_table", "a_table", "b_table"}));
    QCOMPARE(bundle.indexOf("b_table"), 2);
    QCOMPARE(bundle.indexOf("x"), -1);
    // Counts the entries of all tables together, one in each of the three.
    QCOMPARE(bundle.numLines(), 3);
    QVERIFY(!bundle.addTable(tableOf(0, {{"A", 1}, {"B", 2}}, "a_table")));
    // Where addTable() refuses a name that is already there, appendTable() merges into the
    // existing table. Its two entries are the old A and the new B.
    bundle.appendTable(tableOf(1, {{"B", 2}}, "a_table"));
    QCOMPARE(bundle.table("a_table").numEntries(), 2);
    QCOMPARE(bundle.table("a_table").numMerged(), quint64(2));
    QVERIFY(bundle.table("missing").isNull());
}

void TestPositionMetricTable::roundTrip()
{
    PositionMetricTable table = tableOf(2, {{"A", 5}});
    table.addPosition(Position("g", "/src/b.c", 0, -1, 0), "libm.so", hits(2, 3), true);
    table.addPosition(Position(QString(), QString(), -1, 4, 0x10), QString(), hits(2, 1), true);
    PositionMetricTable back;
    QString error;
    QVERIFY2(read(write(table), &back, &error), qPrintable(error));
    QCOMPARE(back.name(), table.name());
    QCOMPARE(back.displayName(), table.displayName());
    QCOMPARE(back.lowestRank(), 2);
    QCOMPARE(back.numMerged(), quint64(1));
    QCOMPARE(back.metricFor(at("A")).singleValue().to_int64_t(), qint64(5));
    // Line 0 and columns are not written: the position comes back as another key.
    QCOMPARE(back.libraryFor(Position("g", "/src/b.c", -1, -1, 0)), QStringLiteral("libm.so"));
    QVERIFY(back.libraryFor(Position("g", "/src/b.c", 0, -1, 0)).isEmpty());
    // The entry made with column 4 and 0x10 has lost both on the way, so it is found under the
    // default position.
    QCOMPARE(back.metricFor(Position()).num(), quint64(1));
}

void TestPositionMetricTable::readEdges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("lowestRank");
    QTest::addColumn<QString>("error");
    QTest::newRow("good") << tableText("num_entries=\"1\" lowest_rank=\"0\"", entry) << true << 1
                          << 0 << QString();
    // The declared count steers the reading: with 0 the entry that follows is not looked at, and
    // the read still succeeds.
    QTest::newRow("count 0 with entries")
            << tableText("num_entries=\"0\" lowest_rank=\"0\"", entry) << true << 0 << 0 << QString();
    // After the one entry, the search for a second meets the closing metric_bundle, which the
    // message names. The entry read before the failure stays in the table.
    QTest::newRow("count beyond entries")
            << tableText("num_entries=\"2\" lowest_rank=\"0\"", entry) << false << 1 << 0
            << "Unexpected element metric_bundle in PositionMetricTable, was expecting "
               "metric_bundle_entry";
    // 2^31 does not fit an int and ends up reading no entry at all, without an error. One less
    // still fits, so the next row fails for want of a second entry.
    QTest::newRow("count 2^31") << tableText("num_entries=\"2147483648\" lowest_rank=\"0\"", entry)
                                << true << 0 << 0 << QString();
    QTest::newRow("count 2^31-1")
            << tableText("num_entries=\"2147483647\" lowest_rank=\"0\"", entry) << false << 1 << 0
            << "Unexpected element metric_bundle in PositionMetricTable, was expecting "
               "metric_bundle_entry";
    // A missing lowest rank is read as 0, while an explicit -1, as in the next row, makes the
    // table refuse its entries without failing the read.
    QTest::newRow("no lowest rank") << tableText("num_entries=\"1\"", entry) << true << 1 << 0
                                    << QString();
    QTest::newRow("negative rank") << tableText("num_entries=\"1\" lowest_rank=\"-1\"", entry)
                                   << true << 0 << -1 << QString();
    QTest::newRow("wrong element")
            << "<bundle type=\"position_metric_table\"/>" << false << 0 << -1
            << "Unexpected element bundle in PositionMetricTable, was expecting metric_bundle";
    // For a wrong type the message gives the type text in the place of the element name. The rank
    // is still -1 here, as the read stops before taking over any attributes.
    QTest::newRow("wrong type")
            << "<metric_bundle type=\"x\"/>" << false << 0 << -1
            << "Unexpected element x in PositionMetricTable, was expecting position_metric_table";
    QTest::newRow("entry of wrong type")
            << tableText("num_entries=\"1\" lowest_rank=\"0\"",
                         "<metric_bundle_entry type=\"y\"/>")
            << false << 0 << 0
            << "Unexpected element y in PositionMetricTable, was expecting "
               "position_metric_table_entry";
    // The entry has no metric child, so the error comes from reading the statistic and names the
    // element on which the reader stood.
    QTest::newRow("entry without statistics")
            << tableText("num_entries=\"1\" lowest_rank=\"0\"",
                         "<metric_bundle_entry type=\"position_metric_table_entry\"/>")
            << false << 0 << 0 << "Not in a ScalarMetric XML element: \"metric_bundle_entry\"";
    QString cut = tableText("num_entries=\"1\" lowest_rank=\"0\"", entry);
    // Cuts off exactly the two closing tags, 22 + 16 = 38 characters, and leaves the metric
    // element whole. So the entry is stored before the missing end is noticed, and the row expects
    // 1 entry along with the failure.
    cut.chop(38);
    QTest::newRow("cut") << cut << false << 1 << 0
                         << "Unexpected end element for metric_bundle_entry in PositionMetricTable";
}

void TestPositionMetricTable::readEdges()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, entries);
    QFETCH(int, lowestRank);
    QFETCH(QString, error);
    PositionMetricTable table;
    QString message;
    QCOMPARE(read(text, &table, &message), ok);
    QCOMPARE(table.numEntries(), entries);
    QCOMPARE(table.lowestRank(), lowestRank);
    // The message is compared only for failed reads, as a successful one promises nothing about
    // it.
    if (!ok)
        QCOMPARE(message, error);
}

void TestPositionMetricTable::bundleRoundTrip()
{
    PositionMetricTables bundle(QStringLiteral("spe_position_metric_tables"));
    bundle.addTable(tableOf(0, {{"A", 1}, {"B", 2}}, "one"));
    bundle.addTable(tableOf(0, {{"C", 3}}, "two"));
    QString text;
    QXmlStreamWriter writer(&text);
    bundle.writeXml(writer);
    // At bundle level num_entries is the number of tables, here 2, and not the number of lines,
    // which is 3.
    QVERIFY(text.startsWith(
            "<metric_bundle bundle_name=\"spe_position_metric_tables\" num_entries=\"2\">"));
    // The reading bundle has to carry the written name, as readXml() refuses a bundle of another
    // name.
    PositionMetricTables back(QStringLiteral("spe_position_metric_tables"));
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    QString error;
    QVERIFY2(back.readXml(reader, &error), qPrintable(error));
    QCOMPARE(back.tableNames(), bundle.tableNames());
    QCOMPARE(back.numLines(), 3);
    QCOMPARE(back.table("two").metricFor(at("C")).singleValue().to_int64_t(), qint64(3));
}

void TestPositionMetricTable::bundleReadErrors()
{
    const QString table = tableText("num_entries=\"1\" lowest_rank=\"0\"", entry);
    // Returns the success together with the number of tables left in the bundle, which shows how
    // far a failed read got. A null name stands for the default bundle name.
    const auto readBundle = [](const QString &text, const QString &name, QString *error) {
        PositionMetricTables bundle(name);
        QXmlStreamReader reader(text);
        reader.readNextStartElement();
        const bool ok = bundle.readXml(reader, error);
        return qMakePair(ok, bundle.numTables());
    };
    QString error;
    auto result = readBundle(
            QStringLiteral("<metric_bundle bundle_name=\"position_metric_tables\" "
                           "num_entries=\"2\">%1</metric_bundle>")
                    .arg(table),
            QString(), &error);
    // The first table stays although the second is missing. The search for the second meets the
    // closing tag, which has no type, so the message has an empty name between two spaces.
    QCOMPARE(result, qMakePair(false, 1));
    QCOMPARE(error, QStringLiteral("Unexpected element  in PositionMetricTable, was expecting "
                                   "position_metric_table"));
    result = readBundle("<metric_bundle bundle_name=\"other\"/>", QString(), &error);
    QCOMPARE(result, qMakePair(false, 0));
    QCOMPARE(error, QStringLiteral("Unexpected element other in PositionMetricTables, was "
                                   "expecting position_metric_tables"));
    result = readBundle("<tables/>", QString(), &error);
    QCOMPARE(result.first, false);
    QCOMPARE(error, QStringLiteral("Unexpected element tables in PositionMetricTables, was "
                                   "expecting metric_bundle"));
    // A huge count with no tables fails at once, building nothing.
    result = readBundle("<metric_bundle bundle_name=\"position_metric_tables\" "
                        "num_entries=\"2147483647\"></metric_bundle>",
                        QString(), nullptr);
    QCOMPARE(result, qMakePair(false, 0));
}

// Entries are written in hash order, which hangs on the hash seed.
void TestPositionMetricTable::initTestCase()
{
    // Fixes the seed before any table is built, so that the same insertions give the same listing
    // in every run.
    qSetGlobalQHashSeed(0);
}

// Written bytes (hence entry order), statistics, libraries and the largest
// mean of tables merged from random ones, pinned (for Qt 5's string hash):
// a faster table must write what this one wrote.
void TestPositionMetricTable::mergedRandomTablesKeepTheirBytes_data()
{
    QTest::addColumn<bool>("zeroFill");
    QTest::addColumn<int>("ranks");
    QTest::addColumn<int>("pool");
    QTest::addColumn<int>("truncateTo");
    QTest::addColumn<bool>("readBack");
    QTest::addColumn<bool>("histograms");
    QTest::addColumn<QByteArray>("digest");
    // A truncateTo of -1 means no cut. Rows with equal ranks and pool use the same random tables,
    // so this row and the next differ only in how the tables are merged.
    QTest::newRow("zero-filled") << true << 12 << 300 << -1 << false << false
            << QByteArray("473cd751c2da3ab1fe116568102ed7369e21e1da");
    QTest::newRow("united") << false << 12 << 300 << -1 << false << false
            << QByteArray("166a27e3637e55d42eef66652b65c017a91f6c10");
    QTest::newRow("zero-filled, cut") << true << 9 << 400 << 50 << false << false
            << QByteArray("9a70a98c82dd4997fc2a04aaf12bad3b7a10cc37");
    QTest::newRow("united, read back") << false << 7 << 200 << -1 << true << false
            << QByteArray("d4f1430b497359b908246b4df95c247dc4b16b94");
    QTest::newRow("zero-filled, read back, cut")
            << true << 10 << 500 << 120 << true << false
            << QByteArray("ac8a686f9633f5ca1d7da8a98a0e5bce21b7228d");
    QTest::newRow("zero-filled, histograms") << true << 8 << 300 << -1 << false << true
            << QByteArray("a43cd3e9a3c57f2362950ecf2041271e51bd2350");
    QTest::newRow("united, histograms, read back") << false << 8 << 300 << -1 << true << true
            << QByteArray("e4135b5445a5cb11c4061347af109f4634a6287a");
}

void TestPositionMetricTable::mergedRandomTablesKeepTheirBytes()
{
    QFETCH(bool, zeroFill);
    QFETCH(int, ranks);
    QFETCH(int, pool);
    QFETCH(int, truncateTo);
    QFETCH(bool, readBack);
    QFETCH(bool, histograms);
    QFETCH(QByteArray, digest);
    // The seed comes from the row, 12 * 1000 + 300 = 12300 for the first one, so changing either
    // number changes the data and makes the digest void.
    QRandomGenerator random(quint32(ranks * 1000 + pool));
    // The first rank merges into a default table, which takes it over; one
    // rank comes as a merged pair, and the table merges a copy of itself.
    PositionMetricTable merged;
    for (int rank = 0; rank < ranks; ++rank) {
        PositionMetricTable table
                = randomTable(random, rank, pool, pool / 2 + rank * 7, histograms);
        // The extra table gets rank ranks + 1, which the loop never reaches, so its samples come
        // from a rank of their own.
        if (rank == 3)
            table.addTable(randomTable(random, ranks + 1, pool, pool / 3, histograms), zeroFill);
        merged.addTable(table, zeroFill);
        // Source and target are the same object here, so the merge has to cope with reading the
        // very entries that it changes.
        if (rank == 5)
            merged.addTable(merged, zeroFill);
    }
    if (readBack) {
        PositionMetricTable back;
        QString error;
        QVERIFY2(read(write(merged), &back, &error), qPrintable(error));
        // Reading back comes before the cut: the entries are now inserted in the order of the
        // file, and the cut has to work on a table built that way.
        merged = back;
    }
    if (truncateTo >= 0)
        merged.truncate(truncateTo);
    QString text = write(merged);
    // Makes sure that the row tests what it says, as histograms that silently went missing could
    // otherwise be pinned unnoticed.
    QCOMPARE(text.contains(QLatin1String("histogram=\"")), histograms);
    // The largest mean is appended to the hashed text, so the digest covers it along with the
    // written bytes.
    text += QStringLiteral("|max %1").arg(merged.maxSampleValue().toFullString());
    QCOMPARE(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex(), digest);
}

void TestPositionMetricTable::cachedMaximumLeavesMergesAlike_data()
{
    QTest::addColumn<int>("ranks");
    QTest::addColumn<int>("pool");
    QTest::addColumn<bool>("histograms");
    QTest::newRow("few positions") << 20 << 30 << false;
    QTest::newRow("many positions") << 12 << 600 << false;
    QTest::newRow("histograms") << 10 << 200 << true;
}

// A zero-filled merge walks the tables one way while a maximum is cached
// and another way while none is: asking for the maximum between merges
// leaves every written byte and the maximum as they are.
void TestPositionMetricTable::cachedMaximumLeavesMergesAlike()
{
    QFETCH(int, ranks);
    QFETCH(int, pool);
    QFETCH(bool, histograms);
    QRandomGenerator random(quint32(ranks * 31 + pool));
    PositionMetricTable asked = randomTable(random, 0, pool, pool / 2, histograms);
    // Both tables start as equal copies and are given the same tables to merge, so the call to
    // maxSampleValue() is the only difference between them.
    PositionMetricTable unasked = asked;
    for (int rank = 1; rank < ranks; ++rank) {
        const PositionMetricTable table
                = randomTable(random, rank, pool, pool / 3 + int(random.bounded(pool / 2)),
                              histograms);
        // Called only for its effect of leaving a cached maximum behind; the value itself is not
        // needed.
        asked.maxSampleValue();
        asked.addTable(table, true);
        unasked.addTable(table, true);
        // Compares after every merge, so a difference shows up at the rank that causes it.
        QCOMPARE(write(unasked), write(asked));
    }
    QCOMPARE(unasked.maxSampleValue().toFullString(), asked.maxSampleValue().toFullString());
    QCOMPARE(unasked.numMerged(), quint64(ranks));
}

void TestPositionMetricTable::truncationMatchesPlainCut_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("merged");
    for (const char *kind : {"integers", "unsigned", "doubles", "mixed"}) {
        // The counts include both ends: 0 drops everything and 299 drops a single entry of 300.
        for (const int count : {0, 1, 7, 60, 299}) {
            QTest::addRow("%s, %d of 300", kind, count) << QString::fromLatin1(kind) << 300
                                                         << count << false;
        }
        QTest::addRow("%s, merged, 40 of 500", kind) << QString::fromLatin1(kind) << 500 << 40
                                                     << true;
    }
}

// The cut keeps the entries that nth_element over the means, in listing
// order, puts first, inserted in its order (which decides the listing of
// the kept ones): a plain model of that over long doubles, the order of
// every mean, against the table's cut, with many ties at the cut.
void TestPositionMetricTable::truncationMatchesPlainCut()
{
    QFETCH(QString, kind);
    QFETCH(int, entries);
    QFETCH(int, count);
    QFETCH(bool, merged);
    // Each row seeds its own generator, for example 300 * 7 + 60 + 8 = 2168 for 60 of 300
    // integers, so a failing row can be repeated alone.
    QRandomGenerator random(quint32(entries * 7 + count + kind.size()));
    PositionMetricTable table(0, QStringLiteral("spe_loads"), QStringLiteral("Loads"),
                              QString(), QString());
    for (int i = 0; i < entries; ++i) {
        table.addPosition(at(QStringLiteral("f%1").arg(i % 31), 1 + i), QStringLiteral("libc.so"),
                          0, randomValue(random, kind), false);
    }
    if (merged) {
        PositionMetricTable other(1, QStringLiteral("spe_loads"), QStringLiteral("Loads"),
                                  QString(), QString());
        // Only every second position gets a value from rank 1. The zero-filled merge gives the
        // others a 0, so every mean is taken over two samples.
        for (int i = 0; i < entries; i += 2) {
            other.addPosition(at(QStringLiteral("f%1").arg(i % 31), 1 + i), QString(), 1,
                              randomValue(random, kind), false);
        }
        table.addTable(other, true);
    }

    // The sort key of one entry. The flag ordered is false for a mean without a place among the
    // numbers, such as NaN. A long double with 64 bits of mantissa holds every 64-bit integer and
    // every double exactly, so 2^63 and 2^63 - 1 stay apart there.
    struct Mean
    {
        bool ordered;
        long double value;
    };
    std::vector<std::pair<Mean, Position>> order;
    // The input must be in listing order: with ties at the cut, which of the equal entries
    // nth_element puts first depends on where they stood.
    for (const Position &position : listing(table)) {
        const SampleValue mean = table.metricFor(position).mean();
        Mean key {true, 0};
        if (mean.getDataType() == SampleValue::UInt64)
            key.value = static_cast<long double>(mean.to_uint64_t());
        else if (mean.getDataType() == SampleValue::Int64)
            key.value = static_cast<long double>(mean.to_int64_t());
        else if (mean.getDataType() == SampleValue::Double && !qIsNaN(mean.to_double()))
            key.value = static_cast<long double>(mean.to_double());
        else
            key.ordered = false;
        order.emplace_back(key, position);
    }
    // Confirms that the listing gave back every entry, without which the model would cut a smaller
    // set than the table does.
    QCOMPARE(int(order.size()), table.numEntries());
    std::nth_element(order.begin(), order.begin() + count, order.end(),
                     [](const auto &a, const auto &b) {
                         // Unordered means go behind all others and are equal among themselves.
                         // Comparing NaN directly would make it equal to every number while those
                         // numbers differ from each other, which breaks the ordering that
                         // nth_element requires.
                         if (a.first.ordered != b.first.ordered)
                             return a.first.ordered;
                         return a.first.ordered && a.first.value > b.first.value;
                     });
    QHash<PositionKey, int> kept;
    // Reserving first and then inserting in the order of the cut are both needed, as the number of
    // buckets and the order of insertion decide how the hash lists its keys.
    kept.reserve(count);
    for (int i = 0; i < count; ++i)
        kept.insert(PositionKey(order[size_t(i)].second), i);
    QList<Position> expected;
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        expected.append(it.key().position);

    // Cuts a copy, because the loop below still needs the uncut table to look up the original
    // means.
    PositionMetricTable cut = table;
    cut.truncate(count);
    const QList<Position> actual = listing(cut);
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        QCOMPARE(actual.at(i).displayName(), expected.at(i).displayName());
        // The means are compared as text, so that NaN, which is not equal to itself, can match.
        QCOMPARE(cut.metricFor(actual.at(i)).mean().toFullString(),
                 table.metricFor(actual.at(i)).mean().toFullString());
    }
}

QTEST_GUILESS_MAIN(TestPositionMetricTable)
#include "tst_positionmetrictable.moc"
