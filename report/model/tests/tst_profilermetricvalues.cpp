/*
 * Checks which value and which warning gauge::profilerMetricValues gives for report metrics that
 * refer to profiler metrics. A test generates a small profile with profileOf, describes its report
 * metrics with fromProfiler and, where display conditions matter, subsection, and passes them to
 * valuesOf, which assembles the ReportDefinition and makes the call. Errors have to be put into
 * the profile with addError before that call. The tests share no state, since each run generates
 * its own profile.
 */
#include "report/model/profilermetricvalues.h"

#include "profiler/metrics/metricerror.h"
#include "testing/profilegenerator.h"

#include <QtTest>

#include <cmath>

using gauge::ProfilerMetricValue;
using gauge::ReportDefinition;
using ProfileGenerator::Options;

namespace {

// The defaults, sum within a sample and mean over the samples, let a test that is not about
// aggregation leave both out.
ReportDefinition::MetricDef fromProfiler(const QString &id, const QString &metricRef,
                                         ReportDefinition::SampleValueType sampleValue
                                         = ReportDefinition::SampleValueSum,
                                         ReportDefinition::AggregationType aggregation
                                         = ReportDefinition::AggregationMean)
{
    ReportDefinition::MetricDef metric;
    metric.id = id;
    metric.source = QStringLiteral("metric");
    metric.metricRef = metricRef;
    metric.sampleValue = sampleValue;
    metric.aggregation = aggregation;
    return metric;
}

// The two conditions are independent: requires belongs to the subsection and entryRequires to its
// single entry, so a test can make one fail without touching the other.
ReportDefinition::SubsectionDef subsection(const QString &requires, const QString &reportMetric,
                                           const QString &entryRequires)
{
    ReportDefinition::SubsectionDef result;
    result.id = QStringLiteral("custom");
    result.requires = requires;
    ReportDefinition::SubsectionEntryDef entry;
    entry.reportMetric = reportMetric;
    entry.requires = entryRequires;
    result.entries << entry;
    return result;
}

// The table is changed in a local copy, so nothing reaches the profile until setMetricErrors hands
// it back. Every message is filed under MetricError::Error; differences in wording between test
// rows therefore come from the message or the metric id, not from the kind of error.
void addError(ProfilerData *profile, const QString &id, const QString &message)
{
    ProfilerData::MetricErrorTable errors = profile->getMetricsErrors();
    errors[id][MetricError::Error][0] = MetricError(id, 1, message, 0, MetricError::Error);
    profile->setMetricErrors(errors);
}

// Three samples of one rank whose per-sample sums are 10, 20 and 30.
std::unique_ptr<ProfilerData> profileOf(const QStringList &metrics)
{
    Options options;
    options.samples = 3;
    options.ranks = 1;
    options.sampleMetrics = metrics;
    // s = 0, 1, 2 gives 10, 20, 30. With a single rank, the sum and the maximum within a sample
    // are the same number.
    options.value = [](int s, int) { return qint64(s + 1) * 10; };
    return ProfileGenerator::profile(options);
}

// A subsection entry refers to a metric by id, so its reportMetric has to equal the id given to
// fromProfiler.
QVector<ProfilerMetricValue> valuesOf(const QList<ReportDefinition::MetricDef> &metrics,
                                      const QList<ReportDefinition::SubsectionDef> &subsections,
                                      const ProfilerData &profile)
{
    ReportDefinition definition;
    definition.setMetricDefinitionList(metrics);
    definition.setSubsectionList(subsections);
    return gauge::profilerMetricValues(definition, profile);
}

} // namespace

class TestProfilerMetricValues : public QObject
{
    Q_OBJECT

private slots:
    void aggregations_data();
    void aggregations();
    void notCollected();
    void erroring_data();
    void erroring();
    void otherSourcesSkipped();
};

void TestProfilerMetricValues::aggregations_data()
{
    // The enumerators travel as int, which Qt Test can store in a column without further
    // registration; aggregations() casts them back.
    QTest::addColumn<int>("sampleValue");
    QTest::addColumn<int>("aggregation");
    QTest::addColumn<double>("value");

    // The mean over the samples is (10 + 20 + 30) / 3 = 20.
    QTest::newRow("sum mean") << int(ReportDefinition::SampleValueSum)
                              << int(ReportDefinition::AggregationMean) << 20.0;
    QTest::newRow("sum max") << int(ReportDefinition::SampleValueSum)
                             << int(ReportDefinition::AggregationMax) << 30.0;
    QTest::newRow("sum min") << int(ReportDefinition::SampleValueSum)
                             << int(ReportDefinition::AggregationMin) << 10.0;
    // Maximum and sum agree for one rank, so the mean is again 20. The row shows that
    // SampleValueMax is handled, not that it differs from the sum.
    QTest::newRow("max mean") << int(ReportDefinition::SampleValueMax)
                              << int(ReportDefinition::AggregationMean) << 20.0;
    // Leaving either step unset gives NaN instead of falling back to a default.
    QTest::newRow("unset aggregation") << int(ReportDefinition::SampleValueSum)
                                       << int(ReportDefinition::AggregationUnset) << qQNaN();
    QTest::newRow("unset sample value") << int(ReportDefinition::SampleValueUnset)
                                        << int(ReportDefinition::AggregationMax) << qQNaN();
}

void TestProfilerMetricValues::aggregations()
{
    QFETCH(int, sampleValue);
    QFETCH(int, aggregation);
    QFETCH(double, value);
    const auto profile = profileOf({QStringLiteral("bytes")});
    const QVector<ProfilerMetricValue> values = valuesOf(
        {fromProfiler(QStringLiteral("custom.bytes"), QStringLiteral("bytes"),
                      ReportDefinition::SampleValueType(sampleValue),
                      ReportDefinition::AggregationType(aggregation))},
        {}, *profile);
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.at(0).id, QStringLiteral("custom.bytes"));
    // NaN is unequal even to itself, so the rows that expect it are tested with isnan.
    if (std::isnan(value))
        QVERIFY(std::isnan(values.at(0).value));
    else
        QCOMPARE(values.at(0).value, value);
    // This holds for the unset rows too: a NaN value does not by itself bring a warning.
    QCOMPARE(values.at(0).warning, QString());
}

void TestProfilerMetricValues::notCollected()
{
    const auto profile = profileOf({});
    const QVector<ProfilerMetricValue> values
        = valuesOf({fromProfiler(QStringLiteral("custom.bytes"), QStringLiteral("bytes"))}, {},
                   *profile);
    // A metric absent from the profile keeps its place in the result, with NaN and a warning,
    // instead of being dropped. The leading newline is part of the warning.
    QCOMPARE(values.size(), 1);
    QVERIFY(std::isnan(values.at(0).value));
    QCOMPARE(values.at(0).warning,
             QStringLiteral("\nMetric bytes (referenced by report metric custom.bytes) was not "
                            "collected when .lum file was generated."));
}

void TestProfilerMetricValues::erroring_data()
{
    QTest::addColumn<QString>("metricRef");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("subsectionRequires");
    QTest::addColumn<QString>("entryRequires");
    QTest::addColumn<QString>("warning");

    const QString perf = QStringLiteral("com.zorvane.metrics.perf.cycles");
    // erroring() collects x in every row, so the condition !x fails and x holds. Here the
    // subsection's condition fails, which silences the warning.
    QTest::newRow("hidden by !x") << "instr_fp" << "broken" << "!x" << "" << "";
    QTest::newRow("shown by x") << "instr_fp" << "broken" << "" << "x"
                                << "\nMetric instr_fp (referenced by report metric custom.m) has "
                                   "an error: broken";
    // The same failing condition on the entry silences the warning as well.
    QTest::newRow("not shown") << "instr_fp" << "broken" << "" << "!x" << "";
    // This message alone turns "has an error" into "has a warning"; the stored error is of the
    // same kind as in the other rows.
    QTest::newRow("disabled") << "instr_fp" << "Disabled by the user." << "" << ""
                              << "\nMetric instr_fp (referenced by report metric custom.m) has a "
                                 "warning: Disabled by the user.";
    // For this metric id the unsupported message is replaced by a sentence of its own. The next
    // row gives the same message to instr_fp and gets the ordinary error text, so both id and
    // message decide.
    QTest::newRow("perf unsupported")
        << perf << "Counter not supported on this platform." << "" << ""
        << "\nMetric com.zorvane.metrics.perf.cycles (referenced by report metric custom.m) is "
           "not included because underlying performance counter is not supported on this "
           "platform.";
    QTest::newRow("unsupported, not perf")
        << "instr_fp" << "Counter not supported on this platform." << "" << ""
        << "\nMetric instr_fp (referenced by report metric custom.m) has an error: Counter not "
           "supported on this platform.";
}

void TestProfilerMetricValues::erroring()
{
    QFETCH(QString, metricRef);
    QFETCH(QString, error);
    QFETCH(QString, subsectionRequires);
    QFETCH(QString, entryRequires);
    QFETCH(QString, warning);
    // The failing metric is generated along with x, so the warning stems from the stored error and
    // not from missing data.
    const auto profile = profileOf({metricRef, QStringLiteral("x")});
    addError(profile.get(), metricRef, error);
    const QVector<ProfilerMetricValue> values
        = valuesOf({fromProfiler(QStringLiteral("custom.m"), metricRef)},
                   {subsection(subsectionRequires, QStringLiteral("custom.m"), entryRequires)},
                   *profile);
    QCOMPARE(values.size(), 1);
    // The error overrides the samples that exist, also in rows whose warning is silenced: the
    // conditions govern the warning, not the value.
    QVERIFY(std::isnan(values.at(0).value));
    QCOMPARE(values.at(0).warning, warning);
}

void TestProfilerMetricValues::otherSourcesSkipped()
{
    const auto profile = profileOf({QStringLiteral("bytes")});
    ReportDefinition::MetricDef plain = fromProfiler(QStringLiteral("plain"), QStringLiteral("bytes"));
    // The source is matched with regard to case. Everything else in this metric is valid, so the
    // capital letter alone is why it is left out.
    plain.source = QStringLiteral("Metric");
    const QVector<ProfilerMetricValue> values = valuesOf(
        {plain, fromProfiler(QStringLiteral("custom.bytes"), QStringLiteral("bytes"))}, {},
        *profile);
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.at(0).id, QStringLiteral("custom.bytes"));
}

// Needs no GUI, so the tests run on a machine without a display. The moc output has to be included
// after the class because Q_OBJECT is used in a source file.
QTEST_GUILESS_MAIN(TestProfilerMetricValues)
#include "tst_profilermetricvalues.moc"
