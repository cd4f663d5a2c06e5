/*
 * Checks how MetricModel turns metric samples into formatted text, table cells, running statistics
 * and answers for a range of rows. Small helpers build samples with known numbers; the tests
 * append them in order and compare the results with values worked out by hand or by a plain scan
 * over the stored rows. The display tests start from one shared set of options. The units chooser
 * is static state of the model, so tests that install one rely on the cleanup after each test to
 * take it out again.
 */
#include "profiler/profile/metricmodel.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// The expected texts in formatting_data() depend on these numbers: three significant figures turn
// 12.3456 into 12.3, and two decimal places turn 5 into 5.00.
MetricModelDisplayOptions threeFigures()
{
    MetricModelDisplayOptions options;
    options.metricId = QStringLiteral("m");
    options.significantFigures = 3;
    options.decimalPlaces = 2;
    return options;
}

// The mean comes from integer division, so 3 and 10 give 6 rather than 6.5, and tests that check
// means count on this. The sum is passed on its own and need not agree with the other values,
// which lets a test choose it freely.
void appendDefined(MetricModel &model, qint64 min, qint64 max, int minRank, int maxRank, qint64 sum,
                   const MetricHistogram &histogram = MetricHistogram())
{
    model.appendSample(true, SampleValue(min), SampleValue(max), minRank, maxRank,
                       SampleValue((min + max) / 2), SampleValue(1.5), histogram, SampleValue(sum));
}

// An undefined sample has empty values and the rank -1 on both sides, so it would show up in the
// results if the model took it into its statistics.
void appendUndefined(MetricModel &model)
{
    model.appendSample(false, SampleValue(), SampleValue(), -1, -1, SampleValue(), SampleValue(),
                       MetricHistogram(), SampleValue());
}

// Makes one bin per count, in the given order, and sets nothing else in the bin. The largest count
// is what the model should report as the maximum of this histogram, 7 for {1, 7, 2}.
MetricHistogram histogramOf(const QList<int> &counts)
{
    QList<MetricHistogram::BinValue> bins;
    for (int count : counts) {
        MetricHistogram::BinValue bin;
        bin.count = count;
        bins.append(bin);
    }
    return MetricHistogram(bins, SampleValue(0), SampleValue(10));
}

// Keeps the arguments of the latest chooser call and the number of calls. Because bytesInSI starts
// as false, a test that expects false must also check units or calls to know that the chooser ran
// at all.
struct ChooserCall
{
    QString units;
    SampleValue value;
    bool bytesInSI = false;
    int calls = 0;
};

// Stands in for the shared widgets' automatic factor: always gigabytes.
void installGigabyteChooser(ChooserCall *seen)
{
    // The lambda holds a bare pointer to a local variable of the test, so that record has to exist
    // for as long as the chooser may be called. cleanup() removes the chooser after the test
    // function has returned.
    MetricModel::setUnitsChooser([seen](const QString &units, const SampleValue &value,
                                        QString &displayUnits, double &factor, bool bytesInSI) {
        seen->units = units;
        seen->value = value;
        seen->bytesInSI = bytesInSI;
        ++seen->calls;
        displayUnits = QStringLiteral("GB");
        factor = 1e9;
    });
}

} // namespace

class TestMetricModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, so a chooser and its pointer
    // to a local record do not carry over into the next one.
    void cleanup() { MetricModel::setUnitsChooser({}); }
    void formatting_data();
    void formatting();
    void normalisedPercentage();
    void onlyUndefinedSamples();
    void accumulatingMetric();
    void runningStatistics();
    void histogramMaxima();
    void tableUnderTester();
    void rssOfOldProfiles_data();
    void rssOfOldProfiles();
    void percentUnitsAreNotScaled();
    void detailValueChoosesForTheValue();
    void totalForRange_data();
    void totalForRange();
    void dataForRange();
    void dataForRangeWithoutDefinedRows();
    void rangesFromLevelsMatchAScan();
    void nanExtremeGivesWay();
    void seriesStatistics();
};

// Each row holds a raw value, the factor it is divided by, the units, the flags and the clamp
// option, followed by the exact text expected. Rows that differ in a single input, such as the two
// tiny values, show what that input alone changes.
void TestMetricModel::formatting_data()
{
    QTest::addColumn<SampleValue>("value");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("units");
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<bool>("clamp");
    QTest::addColumn<QString>("text");

    const QString percent = QStringLiteral("%");
    const unsigned units = MetricDisplayFlags::WithUnits;
    QTest::newRow("percentage, one decimal")
        << SampleValue(45.678) << 1.0 << percent << 0u << false << QStringLiteral("45.7");
    QTest::newRow("percentage of 100")
        << SampleValue(100.0) << 1.0 << percent << 0u << false << QStringLiteral("100");
    // A percentage is shown with at most one decimal, and 0.05 comes out as a bare 0, neither 0.1
    // nor 0.0.
    QTest::newRow("small percentage")
        << SampleValue(0.05) << 1.0 << percent << 0u << false << QStringLiteral("0");
    QTest::newRow("clamped percentage")
        << SampleValue(130.0) << 1.0 << percent << 0u << true << QStringLiteral("100");
    QTest::newRow("clamped below zero")
        << SampleValue(-3.0) << 1.0 << percent << 0u << true << QStringLiteral("0");
    QTest::newRow("percentage with units")
        << SampleValue(45.678) << 1.0 << percent << units << false << QStringLiteral("45.7 %");
    // Three significant figures cannot hold 12345.6 in plain notation, so the text changes to an
    // exponent: 1.23e+04.
    QTest::newRow("large value") << SampleValue(12345.6) << 1.0 << QString() << 0u << false
                                 << QStringLiteral("1.23e+04");
    QTest::newRow("tiny value") << SampleValue(0.0004) << 1.0 << QString() << 0u << false
                                << QStringLiteral("0.0004");
    // FixedDecimals uses the two decimal places instead of the significant figures, so 0.0004
    // loses its digits and reads 0.00, while the row before keeps 0.0004.
    QTest::newRow("tiny value, fixed")
        << SampleValue(0.0004) << 1.0 << QString() << unsigned(MetricDisplayFlags::FixedDecimals)
        << false << QStringLiteral("0.00");
    QTest::newRow("middle value") << SampleValue(12.3456) << 1.0 << QString() << 0u << false
                                  << QStringLiteral("12.3");
    // The value is divided by the factor before it is formatted: 2500 / 1000 is 2.5, padded to two
    // decimals, with the units after a space.
    QTest::newRow("scaled") << SampleValue(2500.0) << 1000.0 << QStringLiteral("kB") << units
                            << false << QStringLiteral("2.50 kB");
    QTest::newRow("per node stripped") << SampleValue(5.0) << 1.0 << QStringLiteral("MB/node")
                                       << unsigned(units | MetricDisplayFlags::StripPerNodeSuffix)
                                       << false << QStringLiteral("5.00 MB");
    // The flag is named after nodes, but it takes off a "/process" suffix as well.
    QTest::newRow("per process stripped")
        << SampleValue(5.0) << 1.0 << QStringLiteral("MB/process")
        << unsigned(units | MetricDisplayFlags::StripPerNodeSuffix) << false
        << QStringLiteral("5.00 MB");
    QTest::newRow("per node kept") << SampleValue(5.0) << 1.0 << QStringLiteral("MB/node") << units
                                   << false << QStringLiteral("5.00 MB/node");
    // WithUnits with empty units must not leave a space at the end of the text.
    QTest::newRow("empty units") << SampleValue(5.0) << 1.0 << QString() << units << false
                                 << QStringLiteral("5.00");
    QTest::newRow("bold") << SampleValue(5.0) << 1.0 << QString()
                          << unsigned(MetricDisplayFlags::Bold) << false
                          << QStringLiteral("<strong>5.00</strong>");
    QTest::newRow("integer percentage")
        << SampleValue(42) << 1.0 << percent << 0u << false << QStringLiteral("42");
    // Zero is a case of its own: it reads 0, where 5 reads 5.00.
    QTest::newRow("zero") << SampleValue(0.0) << 1.0 << QString() << 0u << false
                          << QStringLiteral("0");
}

void TestMetricModel::formatting()
{
    QFETCH(SampleValue, value);
    QFETCH(double, factor);
    QFETCH(QString, units);
    QFETCH(unsigned, flags);
    QFETCH(bool, clamp);
    MetricModelDisplayOptions options = threeFigures();
    options.clampPercentages = clamp;
    // The last argument is the number that normalisation divides by. Normalisation is not asked
    // for here, and 1 would leave the value unchanged anyway.
    QTEST(MetricModel::displayValue(value, factor, units, flags, options, 1), "text");
}

// With normalisation on, a percentage is divided by the last argument before formatting: 400 / 4
// is 100 and 50 / 4 is 12.5.
void TestMetricModel::normalisedPercentage()
{
    MetricModelDisplayOptions options = threeFigures();
    options.normalizePercentagesToCoresPerProcess = true;
    QCOMPARE(MetricModel::displayValue(SampleValue(400.0), 1, QStringLiteral("%"), 0, options, 4),
             QStringLiteral("100"));
    QCOMPARE(MetricModel::displayValue(SampleValue(50.0), 1, QStringLiteral("%"), 0, options, 4),
             QStringLiteral("12.5"));
}

// As long as no sample is defined, the model reports no rows, no ranks and empty display texts,
// even for a valid value such as 1.0. The samples are still recorded, which the two zero entries
// in histogramMaxima show.
void TestMetricModel::onlyUndefinedSamples()
{
    MetricModel model(3, threeFigures(), MetricModelCollectionDetails(), 16, nullptr);
    appendUndefined(model);
    appendUndefined(model);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.rankOfMin(), -1);
    QCOMPARE(model.rankOfMax(), -1);
    QVERIFY(model.displayMetricLegendValue(SampleValue(1.0), 0).isEmpty());
    QVERIFY(model.displayValue(SampleValue(1.0), 1, QString(), 0).isEmpty());
    QVERIFY(model.displayMetricDetailValue(SampleValue(1.0), 0).isEmpty());
    QCOMPARE(model.histogramMaxima, (QVector<int> {0, 0}));
}

// For an accumulating metric the sum takes the place of the per-rank values. The sample has
// minimum 2, maximum 9 and ranks 3 and 4, yet columns 0 to 2 all hold the sum 40, and columns 3 to
// 5 hold 0.
void TestMetricModel::accumulatingMetric()
{
    MetricModelCollectionDetails details;
    details.accumulate = true;
    MetricModel model(1, threeFigures(), details, 16, nullptr);
    appendDefined(model, 2, 9, 3, 4, 40);
    QCOMPARE(model.rowCount(), 1);
    for (int column = 0; column < 3; ++column)
        QCOMPARE(model.data(model.index(0, column)).toLongLong(), qint64(40));
    QCOMPARE(model.data(model.index(0, 3)), QVariant(qint64(0)));
    QCOMPARE(model.data(model.index(0, 4)).toInt(), 0);
    QCOMPARE(model.data(model.index(0, 5)).toInt(), 0);
    QCOMPARE(model.rankOfMax(), 0);
    // Empty values are still shown as nothing.
    QVERIFY(model.displayMetricLegendValue(SampleValue(), 0).isEmpty());
}

// The extremes are kept up to date while samples arrive. Maximum 9 occurs twice, at ranks 6 and 8,
// and stays with 6; minimum 0 arrives last and moves the rank to 2. The undefined row changes no
// statistic, but it counts as a row now that defined ones exist.
void TestMetricModel::runningStatistics()
{
    MetricModel model(4, threeFigures(), MetricModelCollectionDetails(), 16, nullptr);
    appendDefined(model, 1, 9, 5, 6, 10);
    appendUndefined(model);
    appendDefined(model, 1, 9, 7, 8, 30);
    appendDefined(model, 0, 4, 2, 3, 20);
    // On equal values the earlier sample's rank stays.
    QCOMPARE(model.rankOfMax(), 6);
    QCOMPARE(model.rankOfMin(), 2);
    QCOMPARE(model.maximumValue().to_int(), 9);
    QCOMPARE(model.minimumValue().to_int(), 0);
    QCOMPARE(model.maximumSum().to_int(), 30);
    QCOMPARE(model.rowCount(), 4);
}

// One entry is stored per sample: 7 for the bins 1, 7, 2, then 0 for the undefined row, then 4.
// The undefined entry keeps the list in step with the row numbers, and the model-wide maximum is
// the largest of them.
void TestMetricModel::histogramMaxima()
{
    MetricModel model(3, threeFigures(), MetricModelCollectionDetails(), 16, nullptr);
    appendDefined(model, 1, 2, 0, 1, 3, histogramOf({1, 7, 2}));
    appendUndefined(model);
    appendDefined(model, 1, 2, 0, 1, 3, histogramOf({4}));
    QCOMPARE(model.histogramMaxima, (QVector<int> {7, 0, 4}));
    QCOMPARE(model.maxHistogramCount, 7);
    QCOMPARE(model.histogramForSample(2).bins().size(), 1);
    QVERIFY(model.data(model.index(0, 7)).isValid());
    QVERIFY(!model.data(model.index(1, 7)).isValid());
}

void TestMetricModel::tableUnderTester()
{
    MetricModel model(3, threeFigures(), MetricModelCollectionDetails(), 16, nullptr);
    // The tester is attached before the first append, so it also watches the signals the model
    // sends while rows are added, and reports trouble as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    appendDefined(model, 1, 5, 0, 1, 6, histogramOf({2}));
    appendUndefined(model);
    QCOMPARE(model.columnCount(), 8);
    // The table is flat: a valid cell has no child rows or columns.
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    QCOMPARE(model.columnCount(model.index(0, 0)), 0);
    QCOMPARE(model.data(model.index(0, 6)), QVariant(true));
    QCOMPARE(model.data(model.index(1, 6)), QVariant(false));
    QVERIFY(!model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
    // Row 5 does not exist, so index() gives an invalid index, and data() has to answer that with
    // an invalid QVariant.
    QVERIFY(!model.data(model.index(5, 0)).isValid());
}

// For rss in a version 1 profile the chooser sees 2000000 * 1024 = 2048000000, and the chosen
// factor is divided by 1024 in return. The stored values stay as they are: 2000000 / (1e9 / 1024)
// still gives 2.048 GB. Version 2, or another metric, passes both through unchanged.
void TestMetricModel::rssOfOldProfiles_data()
{
    QTest::addColumn<QString>("metric");
    QTest::addColumn<int>("version");
    QTest::addColumn<qint64>("chosenFor");
    QTest::addColumn<double>("factor");

    QTest::newRow("version 1 rss")
        << QStringLiteral("rss") << 1 << qint64(2048000000) << 1e9 / 1024;
    QTest::newRow("version 2 rss") << QStringLiteral("rss") << 2 << qint64(2000000) << 1e9;
    QTest::newRow("version 1 other") << QStringLiteral("vm") << 1 << qint64(2000000) << 1e9;
}

void TestMetricModel::rssOfOldProfiles()
{
    QFETCH(QString, metric);
    QFETCH(int, version);
    ChooserCall seen;
    installGigabyteChooser(&seen);
    MetricModelDisplayOptions options = threeFigures();
    options.metricId = metric;
    options.displayUnits = QStringLiteral("B");
    MetricModelCollectionDetails details;
    // nonSiBytes is the opposite of the chooser's bytesInSI argument, so the test expects false
    // there.
    details.nonSiBytes = true;
    MetricModel model(1, options, details, version, nullptr);
    appendDefined(model, 1000, 2000000, 0, 1, 2001000);
    model.updateDisplayUnitsAndFactor(model.maximumValue());
    QCOMPARE(seen.units, QStringLiteral("B"));
    QTEST(seen.value.to_int64_t(), "chosenFor");
    QVERIFY(!seen.bytesInSI);
    QTEST(model.displayOptions().displayFactor, "factor");
    QCOMPARE(model.displayOptions().displayUnits, QStringLiteral("GB"));
}

// Percent units skip the chooser altogether: it is installed, yet its call count stays 0 and the
// units remain as set.
void TestMetricModel::percentUnitsAreNotScaled()
{
    ChooserCall seen;
    installGigabyteChooser(&seen);
    MetricModelDisplayOptions options = threeFigures();
    options.displayUnits = QStringLiteral("%");
    MetricModel model(1, options, MetricModelCollectionDetails(), 16, nullptr);
    appendDefined(model, 1, 50, 0, 1, 51);
    model.updateDisplayUnitsAndFactor(model.maximumValue());
    QCOMPARE(seen.calls, 0);
    QCOMPARE(model.displayOptions().displayUnits, QStringLiteral("%"));
}

void TestMetricModel::detailValueChoosesForTheValue()
{
    ChooserCall seen;
    installGigabyteChooser(&seen);
    MetricModelDisplayOptions options = threeFigures();
    options.displayUnits = QStringLiteral("B");
    MetricModel model(1, options, MetricModelCollectionDetails(), 16, nullptr);
    // One defined sample is needed, because without it the display texts are empty. Its maximum is
    // just 5, so the text 2.50 GB shows that the units were chosen for the value passed in.
    appendDefined(model, 1, 5, 0, 1, 6);
    QCOMPARE(model.displayMetricDetailValue(SampleValue(2.5e9), MetricDisplayFlags::WithUnits),
             QStringLiteral("2.50 GB"));
    QCOMPARE(seen.units, QStringLiteral("B"));
    QVERIFY(seen.bytesInSI);
    // The model's own units stay.
    QCOMPARE(model.displayOptions().displayUnits, QStringLiteral("B"));

    // Without a chooser the value keeps the units it came with and is not scaled.
    MetricModel::setUnitsChooser({});
    QCOMPARE(MetricModel::displayValueWithDefaultOptions(SampleValue(7), QStringLiteral("B"),
                                                         MetricDisplayFlags::WithUnits),
             QStringLiteral("7.00 B"));
}

// The stored sums are treated as running totals, so a range gives the last sum minus the one
// before the range: 0 to 1 gives 30, and 1 to 1 gives 30 - 10 = 20. If either of these rows is
// undefined, or the range passes the end, the total is 0.
void TestMetricModel::totalForRange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<qint64>("total");

    // Sums 10, 30, (undefined), 60.
    QTest::newRow("from the start") << 0 << 1 << qint64(30);
    QTest::newRow("inside") << 1 << 1 << qint64(20);
    QTest::newRow("after an undefined row") << 3 << 3 << qint64(0);
    QTest::newRow("ending on an undefined row") << 0 << 2 << qint64(0);
    QTest::newRow("outside") << 0 << 9 << qint64(0);
}

void TestMetricModel::totalForRange()
{
    QFETCH(int, first);
    QFETCH(int, last);
    MetricModel model(4, threeFigures(), MetricModelCollectionDetails(), 16, nullptr);
    appendDefined(model, 1, 2, 0, 1, 10);
    appendDefined(model, 1, 2, 0, 1, 30);
    appendUndefined(model);
    appendDefined(model, 1, 2, 0, 1, 60);
    SampleValue total;
    model.totalForRange(first, last, &total);
    QTEST(total.to_int64_t(), "total");
}

// The undefined row is left out of everything: the mean divides by 3, not 4, and three histograms
// come back. The row means are 6, 5 and 6, since 13 / 2 is cut to 6. Each extreme brings the rank
// from its own row.
void TestMetricModel::dataForRange()
{
    MetricModel model(4, threeFigures(), MetricModelCollectionDetails(), 16, nullptr);
    appendDefined(model, 4, 8, 1, 2, 12, histogramOf({1}));
    appendUndefined(model);
    appendDefined(model, 2, 8, 3, 4, 15, histogramOf({2}));
    appendDefined(model, 3, 10, 5, 6, 13, histogramOf({3}));
    SampleValue min, max, mean, maxSum;
    int rankOfMin = 0, rankOfMax = 0;
    QList<MetricHistogram> histograms;
    model.dataForRange(0, 3, &min, &max, &rankOfMin, &rankOfMax, &mean, &histograms, &maxSum);
    QCOMPARE(min.to_int(), 2);
    QCOMPARE(rankOfMin, 3);
    QCOMPARE(max.to_int(), 10);
    QCOMPARE(rankOfMax, 6);
    QCOMPARE(maxSum.to_int(), 15);
    QCOMPARE(mean.to_double(), (6 + 5 + 6) / 3.0);
    QCOMPARE(histograms.size(), 3);
    // Null outputs are skipped.
    model.dataForRange(0, 3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void TestMetricModel::dataForRangeWithoutDefinedRows()
{
    MetricModel model(3, threeFigures(), MetricModelCollectionDetails(), 16, nullptr);
    appendDefined(model, 1, 2, 4, 5, 3);
    SampleValue min, max, mean, maxSum;
    // The outputs start with values that cannot be right, -7 and a list with one entry, so the
    // checks show that the call overwrites them even for a range that holds no rows.
    int rankOfMin = -7, rankOfMax = -7;
    QList<MetricHistogram> histograms {MetricHistogram()};
    model.dataForRange(1, 0, &min, &max, &rankOfMin, &rankOfMax, &mean, &histograms, &maxSum);
    QCOMPARE(rankOfMin, 0);
    QCOMPARE(rankOfMax, 0);
    QCOMPARE(min, SampleValue(0));
    QVERIFY(std::isnan(mean.to_double()));
    QVERIFY(histograms.isEmpty());

    // A model without any defined sample answers differently from an empty range in a filled one:
    // the ranks are -1 instead of 0, and the mean is 0 instead of NaN.
    MetricModel empty(1, threeFigures(), MetricModelCollectionDetails(), 16, nullptr);
    empty.dataForRange(0, 0, &min, &max, &rankOfMin, &rankOfMax, &mean, &histograms, &maxSum);
    QCOMPARE(rankOfMin, -1);
    QCOMPARE(mean, SampleValue(0));
}

// Compares the range queries with a simple loop that serves as the reference. The loop reads the
// rows back from the model, so it fits whatever numbers were drawn.
void TestMetricModel::rangesFromLevelsMatchAScan()
{
    // 1,000 samples with repeated values (ties keep the earlier rank), some
    // without data, histograms of varying largest bins.
    MetricModel model(1000, threeFigures(), MetricModelCollectionDetails(), 16, nullptr);
    // The fixed seed makes a failing run repeatable.
    QRandomGenerator random(7);
    for (int i = 0; i < 1000; ++i) {
        if (random.bounded(10) == 0) {
            appendUndefined(model);
            continue;
        }
        const qint64 low = random.bounded(20);
        // The ranks i and i + 1 differ from row to row, while the values repeat often. If a tie
        // went to a later row, the rank would give it away.
        appendDefined(model, low, low + random.bounded(20), i, i + 1, random.bounded(50),
                      histogramOf({random.bounded(100), random.bounded(100)}));
    }
    for (int round = 0; round < 500; ++round) {
        // The upper bound of bounded() is exclusive, so first runs from -5 to 1004 and last from
        // first - 2 to 1009. This covers reversed ranges and ranges that reach past either end,
        // which the loop below clamps to rows 0 to 999.
        const int first = random.bounded(-5, 1005);
        const int last = random.bounded(first - 2, 1010);
        SampleValue min, max, mean, maxSum;
        int rankOfMin = -7, rankOfMax = -7;
        model.dataForRange(first, last, &min, &max, &rankOfMin, &rankOfMax, &mean, nullptr,
                           &maxSum);
        qint64 low = 0, high = 0, sum = 0, total = 0;
        int lowRank = 0, highRank = 0, count = 0, bin = 0;
        for (int r = qMax(first, 0); r <= qMin(last, 999); ++r) {
            bin = qMax(bin, model.histogramMaxima.at(r));
            const MetricModelRow *row = model.sampleRow(r);
            if (!row->defined)
                continue;
            // The strict comparison keeps the earlier row on a tie, as the model must. If nothing
            // is defined in the range, the zeros from the declarations remain as the expected
            // answer.
            if (count == 0 || row->minimum < low) {
                low = row->minimum.to_int64_t();
                lowRank = row->rankOfMinimum;
            }
            if (count == 0 || row->maximum > high) {
                high = row->maximum.to_int64_t();
                highRank = row->rankOfMaximum;
            }
            if (count == 0 || row->sum > sum)
                sum = row->sum.to_int64_t();
            total += row->mean.to_int64_t();
            ++count;
        }
        QCOMPARE(min.to_int64_t(), low);
        QCOMPARE(rankOfMin, lowRank);
        QCOMPARE(max.to_int64_t(), high);
        QCOMPARE(rankOfMax, highRank);
        QCOMPARE(maxSum.to_int64_t(), sum);
        // Without defined rows the mean is NaN, which this division could not be compared with.
        if (count > 0)
            QCOMPARE(mean.to_double(), double(total) / count);
        QCOMPARE(model.maxHistogramCountForRange(first, last), bin);
    }
    QCOMPARE(model.maxHistogramCountForRange(0, 999), model.maxHistogramCount);
}

// Comparisons with NaN are false, so a plain "less than" would never replace a NaN taken as the
// first extreme. The other values fall from 9.75 at rank 1 to 5.25 at rank 19, and these have to
// win.
void TestMetricModel::nanExtremeGivesWay()
{
    // A NaN minimum at the start of a run does not hide the numbers after it.
    MetricModel model(20, threeFigures(), MetricModelCollectionDetails(), 16, nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < 20; ++i) {
        const double low = i == 0 ? nan : 10.0 - i * 0.25;
        model.appendSample(true, SampleValue(low), SampleValue(low), i, i, SampleValue(1.0),
                           SampleValue(0.0), MetricHistogram(), SampleValue(1.0));
    }
    SampleValue min, max;
    int rankOfMin = -1, rankOfMax = -1;
    model.dataForRange(0, 19, &min, &max, &rankOfMin, &rankOfMax, nullptr, nullptr, nullptr);
    QCOMPARE(min.to_double(), 10.0 - 19 * 0.25);
    QCOMPARE(rankOfMin, 19);
    QCOMPARE(max.to_double(), 10.0 - 0.25);
    QCOMPARE(rankOfMax, 1);
}

// The undefined row is left out of each figure: the means 3, 0 and 8 give 11 / 3, and the sums
// give 60 / 3 = 20. Samples are counted by their mean, strictly above the limit, so 8 is not over
// 8. A maximum of 0 adds 0 to the mean-over-max ratio but still counts in the divisor.
void TestMetricModel::seriesStatistics()
{
    MetricModel empty(1, threeFigures(), MetricModelCollectionDetails(), 16, nullptr);
    QCOMPARE(empty.mean(), SampleValue(0));
    QCOMPARE(empty.exactSumMean(), SampleValue(0));

    MetricModel model(4, threeFigures(), MetricModelCollectionDetails(), 16, nullptr);
    appendDefined(model, 2, 4, 0, 1, 10); // mean 3
    appendUndefined(model);
    appendDefined(model, 0, 0, 0, 1, 20); // mean 0, maximum 0
    appendDefined(model, 6, 10, 0, 1, 30); // mean 8
    QCOMPARE(model.mean().to_double(), 11 / 3.0);
    QCOMPARE(model.exactSumMean().to_double(), 20.0);
    QCOMPARE(model.numberOfSamplesOverValue(SampleValue(2)), 2);
    QCOMPARE(model.numberOfSamplesOverValue(SampleValue(8)), 0);
    QCOMPARE(model.perSampleMeanOverMax().to_double(), (3 / 4.0 + 8 / 10.0) / 3);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include that follows is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestMetricModel)
#include "tst_metricmodel.moc"
