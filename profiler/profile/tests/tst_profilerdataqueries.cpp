/*
 * Checks the queries of ProfilerData against small generated profiles whose answers can be worked
 * out by hand: times and sample indices, core counts, metric lookups and errors, metric series and
 * per-line metrics. Two helpers build the simpler profiles, one from a sample count and runtime,
 * the other from the number of threads in each sample; the remaining checks fill in the
 * generator's options or build samples themselves. The expected numbers follow from what the
 * generator puts into a sample, so a change to its values moves them too. Every check makes its
 * own profiles, so none relies on another having run before it.
 */
#include "common/protocol/exception.h"
#include "profiler/metrics/metricerror.h"
#include "profiler/profile/metricmodel.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/samples/lumpsvmodelitem.h"
#include "profiler/samples/sample.h"
#include "testing/profilegenerator.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

using ProfileGenerator::Options;
// Samples, each keeping that many cores busy.
using CoreCounts = QList<QPair<int, int>>;

// Every sample carries the metric "m" with the generator's own values; the checks below rely on
// its maxima being 11, 21, 31 and so on from sample 0 upwards. A runtime of -1 stands for a
// profile without a runtime.
std::unique_ptr<ProfilerData> profileOf(int samples, qint64 runtimeMs)
{
    Options options;
    options.samples = samples;
    options.runtimeMs = runtimeMs;
    options.sampleMetrics = QStringList {QStringLiteral("m")};
    return ProfileGenerator::profile(options);
}

// A profile of one process whose samples keep the given numbers of cores busy.
std::unique_ptr<ProfilerData> coresProfile(const CoreCounts &samplesOfCores)
{
    // The profile starts without samples, so that the ones added below are all it has. Each entry
    // then sets the thread count for its run of samples: {18, 2}, {2, 8} gives samples 0 to 17
    // with two threads and 18 and 19 with eight.
    Options options;
    options.samples = 0;
    options.ranks = 1;
    auto profile = ProfileGenerator::profile(options);
    // The index runs on across the entries, so no two samples are generated with the same one.
    int s = 0;
    for (const auto &entry : samplesOfCores) {
        options.threadsPerRank = entry.second;
        for (int k = 0; k < entry.first; ++k)
            profile->addSample(ProfileGenerator::sample(s++, options).release());
    }
    return profile;
}

} // namespace

// QtTest finds the checks through the private slots. A slot named like another with "_data" added
// runs first and fills a table, and the check then runs once for each row. A new check has to be
// declared here as well, or it is never called.
class TestProfilerDataQueries : public QObject
{
    Q_OBJECT

private slots:
    void timeAt_data();
    void timeAt();
    void sampleIndexAt_data();
    void sampleIndexAt();
    void runtimes();
    void guessCores_data();
    void guessCores();
    void maxCores_data();
    void maxCores();
    void ompNumThreads_data();
    void ompNumThreads();
    void missingMetricIsReported();
    void metricLookups();
    void firstMetricError();
    void metricModelRanges_data();
    void metricModelRanges();
    void metricModelOptions();
    void metricModelFollowsSamples();
    void lineMetrics_data();
    void lineMetrics();
    void lineMetricsOfManySamples();
    void lineMetricsMatchPlainWalk_data();
    void lineMetricsMatchPlainWalk();
    void nodesByCpuFamily();
};

void TestProfilerDataQueries::timeAt_data()
{
    QTest::addColumn<qint64>("runtime");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("index");
    QTest::addColumn<qint64>("time");

    // The time is runtime * index / samples, here 1000 * 1 / 4 = 250. An index equal to the sample
    // count is allowed and gives the end of the run.
    QTest::newRow("quarter") << qint64(1000) << 4 << 1 << qint64(250);
    QTest::newRow("end") << qint64(1000) << 4 << 4 << qint64(1000);
    QTest::newRow("half to even, down") << qint64(5) << 4 << 1 << qint64(1); // 1.25
    QTest::newRow("half to even, up") << qint64(6) << 4 << 1 << qint64(2); // 1.5
    QTest::newRow("half to even, stays") << qint64(10) << 4 << 1 << qint64(2); // 2.5
    // With no runtime or no samples there is nothing to divide, and the answer is 0 whatever the
    // index.
    QTest::newRow("no runtime") << qint64(-1) << 4 << 1 << qint64(0);
    QTest::newRow("no samples") << qint64(1000) << 0 << 1 << qint64(0);
}

void TestProfilerDataQueries::timeAt()
{
    QFETCH(qint64, runtime);
    QFETCH(int, samples);
    QFETCH(int, index);
    // QTEST compares with the named column of the current row, so the expected value needs no
    // QFETCH.
    QTEST(profileOf(samples, runtime)->timeAt(index), "time");
}

void TestProfilerDataQueries::sampleIndexAt_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<qint64>("runtime");
    QTest::addColumn<qint64>("ms");
    // -1: no sample at all.
    QTest::addColumn<int>("index");

    // Four samples in 1000 ms last 250 ms each. A sample owns its start but not its end: 250
    // belongs to sample 1 and 249 still to sample 0.
    QTest::newRow("at a start") << 4 << qint64(1000) << qint64(250) << 1;
    QTest::newRow("just before") << 4 << qint64(1000) << qint64(249) << 0;
    QTest::newRow("zero") << 4 << qint64(1000) << qint64(0) << 0;
    // Times outside the run are clamped to the nearest sample. 5000 ms would be index 20 but gives
    // the last one, 3, and -10 ms gives 0.
    QTest::newRow("beyond the run") << 4 << qint64(1000) << qint64(5000) << 3;
    QTest::newRow("negative") << 4 << qint64(1000) << qint64(-10) << 0;
    // Without a positive runtime a sample has no length to divide by, so any time falls to sample
    // 0, as long as there is a sample.
    QTest::newRow("no runtime") << 4 << qint64(-1) << qint64(250) << 0;
    QTest::newRow("runtime zero") << 4 << qint64(0) << qint64(250) << 0;
    QTest::newRow("one sample") << 1 << qint64(1000) << qint64(999) << 0;
    // Having no samples outweighs the other cases: even time 0 has no index then, and the result
    // is an empty optional, not 0.
    QTest::newRow("no samples") << 0 << qint64(1000) << qint64(250) << -1;
    QTest::newRow("no samples, at zero") << 0 << qint64(1000) << qint64(0) << -1;
    QTest::newRow("no samples, no runtime") << 0 << qint64(-1) << qint64(250) << -1;
}

void TestProfilerDataQueries::sampleIndexAt()
{
    QFETCH(int, samples);
    QFETCH(qint64, runtime);
    QFETCH(qint64, ms);
    QFETCH(int, index);
    const std::optional<int> found = profileOf(samples, runtime)->sampleIndexAt(ms);
    // The -1 of the table is never returned by the query; it only says that the optional has to be
    // empty.
    QCOMPARE(found.has_value(), index >= 0);
    if (found) {
        QCOMPARE(*found, index);
        // A caller may use the index on the sample list directly, so it must stay below the count
        // even for clamped times.
        QVERIFY(*found < samples);
    }
}

void TestProfilerDataQueries::runtimes()
{
    // 3 ms over 4 samples is 0.75 ms each, which would be 0 if cut to a whole number.
    const auto profile = profileOf(4, 3);
    QCOMPARE(profile->getSampledRuntimeMs(), quint64(3));
    // Shorter than one millisecond per sample: at least 1.
    QCOMPARE(profile->averageSampleDurationMs(), qint64(1));
    QCOMPARE(profile->samplerEndTime(), profile->samplerStartTime().addMSecs(3));
    QCOMPARE(profileOf(4, 1000)->averageSampleDurationMs(), qint64(250));

    // A runtime of -1 reads as 0 through the unsigned getter, not as a huge number, and the end
    // time falls together with the start.
    const auto none = profileOf(4, -1);
    QCOMPARE(none->getSampledRuntimeMs(), quint64(0));
    QCOMPARE(none->samplerEndTime(), none->samplerStartTime());
    // Here the runtime is there but the sample count is 0, so the average must not be computed by
    // dividing.
    QCOMPARE(profileOf(0, 1000)->averageSampleDurationMs(), qint64(0));
}

void TestProfilerDataQueries::guessCores_data()
{
    QTest::addColumn<CoreCounts>("samplesOfCores");
    QTest::addColumn<int>("guess");

    // Both tables hold 20 samples. With 2 of 20 (10%) at eight cores the guess is 8, with 1 of 20
    // (5%) it stays at 2: a higher count is taken only once a large enough share of the samples
    // reaches it, so one busy sample cannot raise the guess.
    QTest::newRow("threshold reached at 8") << CoreCounts {{18, 2}, {2, 8}} << 8;
    QTest::newRow("threshold reached at 2") << CoreCounts {{19, 2}, {1, 8}} << 2;
    QTest::newRow("single threads") << CoreCounts {{5, 1}} << 1;
}

void TestProfilerDataQueries::guessCores()
{
    QFETCH(CoreCounts, samplesOfCores);
    const auto profile = coresProfile(samplesOfCores);
    QTEST(profile->guessNumCoresPerProcess(), "guess");
    // Asked a second time because repeating the query on an unchanged profile has to give the same
    // answer.
    QTEST(profile->guessNumCoresPerProcess(), "guess");
}

void TestProfilerDataQueries::maxCores_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("perHost");
    QTest::addColumn<int>("coresPerNode");
    QTest::addColumn<int>("result");

    // Four processes at two per host need 2 nodes, so 2 * 16 = 32 cores are shared by 4 processes,
    // 8 each. In the next row 8 cores for 3 processes make 2.67, expected as 3, so the result is
    // not simply cut off. Without a core count the answer falls back to 1.
    QTest::newRow("4 on 2 nodes of 16") << 4 << 2 << 16 << 8;
    QTest::newRow("3 on 1 node of 8") << 3 << 3 << 8 << 3;
    QTest::newRow("no core count") << 2 << 2 << -1 << 1;
}

void TestProfilerDataQueries::maxCores()
{
    QFETCH(int, processes);
    QFETCH(int, perHost);
    QFETCH(int, coresPerNode);
    Options options;
    options.samples = 1;
    options.ranks = processes;
    options.ranksPerHost = perHost;
    const auto profile = ProfileGenerator::profile(options);
    // The row with -1 leaves the metric out altogether, which is how a profile without a known
    // core count looks to the query.
    if (coresPerNode > 0)
        profile->addMetric(
            ScalarMetric(0, QStringLiteral("num_cores_per_node"), SampleValue(coresPerNode)));
    QTEST(profile->maxNumCoresPerProcess(), "result");

    // No processes: one core each, never a division by zero.
    ProfilerData empty;
    QCOMPARE(empty.maxNumCoresPerProcess(), 1);
    // The added sample has several threads although the profile itself counts no processes, so the
    // guess gets past any shortcut for single-threaded profiles and still has to answer 1.
    options.threadsPerRank = 4;
    empty.addSample(ProfileGenerator::sample(0, options).release());
    QVERIFY(empty.hasMultipleThreads());
    QCOMPARE(empty.guessNumCoresPerProcess(), 1);
}

void TestProfilerDataQueries::ompNumThreads_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("text");

    // No value gives "0" and a single one is shown bare; only several values are written as a list
    // of lists.
    QTest::newRow("none") << QStringList() << QStringLiteral("0");
    QTest::newRow("one") << QStringList {QStringLiteral("16")} << QStringLiteral("16");
    QTest::newRow("several") << QStringList {QStringLiteral("8"), QStringLiteral("4")}
                             << QStringLiteral("[[4], [8]]");
}

void TestProfilerDataQueries::ompNumThreads()
{
    QFETCH(QStringList, values);
    // A QSet has no fixed iteration order, so the query must sort: 8 and 4 go in and "[[4], [8]]"
    // has to come out on every run.
    const QSet<QString> set(values.cbegin(), values.cend());
    ProfilerData profile(0, QString(), QDateTime(), 1, 1, QDateTime(), 0, QDateTime(),
                         ProfilerData::SamplerRanToEnd, QString(), ProfilerData::SharedSampler,
                         ProfilerData::SharedWrapper, MetricDefinitions(), QString(), set,
                         ProfilerData::GpuProfilingDisabled, ProfilerData::CudaPcSamplingOff,
                         ProfilerData::CudaMemcpyAnalysisOff, ProfilerData::CudaNotUsed,
                         ProfilerData::RocmNotUsed, IOSummary(), ProfilerData::OmpRegionsNotUsed,
                         QSet<OmpRuntime>(), QString(), QHash<QString, QString>());
    QTEST(profile.formatOmpNumThreads(), "text");
}

void TestProfilerDataQueries::missingMetricIsReported()
{
    const auto profile = profileOf(1, 1000);
    QList<QPair<int, QString>> reports;
    // The slot runs within the emitting call, as both objects live in the same thread, so the
    // report can be checked right after the lookup. The number and first message are copied out
    // there, and the exception itself is not kept.
    connect(profile.get(), &ProfilerData::reportException, this, [&](Exception *e) {
        reports.append({e->getTraceAsNum(), e->getMessages().value(0)});
    });
    // A missing metric still yields a reference to an undefined one, so callers need no null
    // check. The message lists runtime_ms but not "m", because the sampled metrics are kept apart
    // from the scalar ones.
    const ScalarMetric &missing = profile->metric(QStringLiteral("x"));
    QVERIFY(!missing.isDefined());
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first().first, 22002);
    QCOMPARE(reports.first().second,
             QStringLiteral("The metric 'x' is not contained within the profiler data. Available "
                            "metrics are: runtime_ms"));
    QVERIFY(profile->metric(QStringLiteral("runtime_ms")).isDefined());
    // Still one report: looking up a metric that exists must not raise another.
    QCOMPARE(reports.size(), 1);
}

void TestProfilerDataQueries::metricLookups()
{
    const auto profile = profileOf(2, 1000);
    QVERIFY(profile->hasMetric(QStringLiteral("runtime_ms")));
    QVERIFY(profile->hasDefinedMetric(QStringLiteral("runtime_ms")));
    // Unlike metric(), this lookup is meant for metrics that may be absent and gives back an
    // undefined one.
    QVERIFY(!profile->getMetricOrEmpty(QStringLiteral("x")).isDefined());
    QVERIFY(profile->hasSampledMetric(QStringLiteral("m")));
    QVERIFY(!profile->hasSampledMetric(QStringLiteral("runtime_ms")));
    QVERIFY(profile->metricFromSamplesIsDefined(QStringLiteral("m")));
    QVERIFY(!profile->metricFromSamplesIsDefined(QStringLiteral("x")));
    QCOMPARE(profile->getMetricAt(QStringLiteral("m"), 1).max().to_int(), 21);
    // The metric was asked for from the generator, but with no samples there is nowhere it could
    // be defined.
    QVERIFY(!profileOf(0, 1000)->metricFromSamplesIsDefined(QStringLiteral("m")));
}

void TestProfilerDataQueries::firstMetricError()
{
    const auto profile = profileOf(1, 1000);
    // The table goes from metric id to severity to sample index. The warning has the lowest index,
    // 0, and the error at 5 is put in before the one at 2, so "error at 2" is found only if errors
    // come before warnings and the lowest index wins over the order of insertion.
    ProfilerData::MetricErrorTable errors;
    const QString id = QStringLiteral("m");
    errors[id][MetricError::Warning][0]
        = MetricError(id, 1, QStringLiteral("warning"), 0, MetricError::Warning);
    errors[id][MetricError::Error][5]
        = MetricError(id, 2, QStringLiteral("error at 5"), 5, MetricError::Error);
    errors[id][MetricError::Error][2]
        = MetricError(id, 3, QStringLiteral("error at 2"), 2, MetricError::Error);
    // Indexing creates an entry with no errors in it. It must read like a metric that has no entry
    // at all: both give a null string.
    errors[QStringLiteral("empty")];
    profile->setMetricErrors(errors);
    QCOMPARE(profile->getFirstMetricError(id), QStringLiteral("error at 2"));
    QVERIFY(profile->getFirstMetricError(QStringLiteral("empty")).isNull());
    QVERIFY(profile->getFirstMetricError(QStringLiteral("none")).isNull());
    QVERIFY(!profile->hasSampledMetricNoErrors(id));
    QVERIFY(profile->hasMetricNoErrors(QStringLiteral("runtime_ms")));

    // The range covers sample 0 only, yet the model reports the error at 2: the first error is
    // that of the metric, not of the chosen range. With no parent given, the test owns the model.
    std::unique_ptr<MetricModel> model(profile->metricModel(id, nullptr, 0, 0));
    QCOMPARE(model->getFirstError(), QStringLiteral("error at 2"));
}

void TestProfilerDataQueries::metricModelRanges_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("firstMaximum");

    // Both ends are inclusive and -1 leaves an end open, so 2 to 3 makes two rows starting at
    // sample 2, whose maximum is 31.
    QTest::newRow("whole") << -1 << -1 << 6 << 11;
    QTest::newRow("inside") << 2 << 3 << 2 << 31;
    // A first sample inside the run but after the last one gives a valid model without rows. The
    // -1 for its maximum is never compared.
    QTest::newRow("empty") << 5 << 2 << 0 << -1;
    // Ends beyond the run are corrected, not refused. A last of 6 becomes 5, leaving samples 4 and
    // 5; a first of 7 goes back to 0, so 7 to 1 covers samples 0 and 1.
    QTest::newRow("last equal to the count") << 4 << 6 << 2 << 51;
    QTest::newRow("first beyond the count") << 7 << 1 << 2 << 11;
}

void TestProfilerDataQueries::metricModelRanges()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, rows);
    QFETCH(int, firstMaximum);
    const auto profile = profileOf(6, 1000);
    // Declared after the profile and before the tester: locals go in reverse order, so the tester
    // is gone before the parent deletes the model, and the profile outlives both.
    QObject parent;
    MetricModel *model = profile->metricModel(QStringLiteral("m"), &parent, first, last);
    QVERIFY(model);
    QCOMPARE(model->parent(), &parent);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model->rowCount(), rows);
    // Column 2 holds the maximum of the sample. An empty model has no index (0, 2) to read.
    if (rows > 0)
        QCOMPARE(model->data(model->index(0, 2)).toLongLong(), qint64(firstMaximum));
    // An unknown metric gives a null pointer, in contrast to an empty range, which gives a model
    // with no rows.
    QVERIFY(!profile->metricModel(QStringLiteral("unknown"), &parent, first, last));
}

void TestProfilerDataQueries::metricModelOptions()
{
    Options options;
    options.samples = 2;
    options.sampleMetrics = QStringList {QStringLiteral("m")};
    auto profile = ProfileGenerator::profile(options);
    std::unique_ptr<MetricModel> model(profile->metricModel(QStringLiteral("m"), nullptr, -1, -1));
    const MetricModelDisplayOptions &shown = model->displayOptions();
    QCOMPARE(shown.metricId, QStringLiteral("m"));
    QCOMPARE(shown.name, QStringLiteral("m"));
    QCOMPARE(shown.displayName, QStringLiteral("m"));
    QCOMPARE(shown.significantFigures, 3);
    QVERIFY(shown.integerValues);
    QVERIFY(model->collectionDetails().perProcess);
    QVERIFY(!model->collectionDetails().percentage);
    // The largest value over both samples is the 21 of sample 1, and it belongs to rank 1.
    QCOMPARE(model->rankOfMax(), 1);
    QCOMPARE(model->maximumValue().to_int(), 21);
}

// A series reads each sample as it is now: one changed, added or lacking the
// metric after an earlier series was read.
void TestProfilerDataQueries::metricModelFollowsSamples()
{
    Options options;
    options.samples = 3;
    options.ranks = 1;
    options.sampleMetrics = QStringList {QStringLiteral("m")};
    // One rank with the value 10 + s makes each maximum name its sample: sample 2 has to show 12.
    options.value = [](int s, int) { return qint64(10 + s); };
    auto profile = ProfileGenerator::profile(options);
    const QString id = QStringLiteral("m");
    // Builds a new model on each call, as the point is what a fresh series reads. Column 6 says
    // whether the row has a value; a row without one becomes -1, which no sample here uses as a
    // value.
    const auto maxima = [&] {
        std::unique_ptr<MetricModel> model(profile->metricModel(id, nullptr, -1, -1));
        QList<qint64> result;
        for (int row = 0; row < model->rowCount(); ++row)
            result << (model->data(model->index(row, 6)).toBool()
                           ? model->data(model->index(row, 2)).toLongLong()
                           : -1);
        return result;
    };
    QCOMPARE(maxima(), (QList<qint64> {10, 11, 12}));

    // The pointer is kept after the profile has taken the sample over, so that the sample can be
    // changed in place below. It is valid only as long as the profile lives.
    Sample *changed = ProfileGenerator::sample(3, options).release();
    profile->addSample(changed);
    QCOMPARE(maxima(), (QList<qint64> {10, 11, 12, 13}));
    // Nothing tells the profile about this change. A series cached from the reads above would
    // still give 13.
    changed->setMetric(id, SampleValue(qint64(70)));
    QCOMPARE(maxima(), (QList<qint64> {10, 11, 12, 70}));

    Options other = options;
    other.sampleMetrics = QStringList {QStringLiteral("other")};
    Sample *lacking = ProfileGenerator::sample(4, other).release();
    profile->addSample(lacking);
    // This has to be checked before the series is read, since reading it adds the entry looked for
    // further down.
    QVERIFY(!lacking->metricExists(id));
    QCOMPARE(maxima(), (QList<qint64> {10, 11, 12, 70, -1}));
    // As before, the sample gains an undefined entry.
    QVERIFY(lacking->metricExists(id));
    QVERIFY(!lacking->metricDefined(id));
    // The undefined entry of sample 4 must leave its neighbours alone: sample 3 still has its 70.
    QCOMPARE(profile->getMetricAt(id, 3).max().to_int64_t(), qint64(70));
}

void TestProfilerDataQueries::lineMetrics_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("any");

    // The ends work as for the metric series: -1 is open, 5 to 2 is empty, and a first of 6 with 6
    // samples starts again at 0.
    QTest::newRow("whole") << -1 << -1 << true;
    QTest::newRow("empty range") << 5 << 2 << false;
    QTest::newRow("first equal to the count") << 6 << -1 << true;
}

void TestProfilerDataQueries::lineMetrics()
{
    QFETCH(int, first);
    QFETCH(int, last);
    Options options;
    options.samples = 6;
    options.stacks = QStringList {QStringLiteral("main@a.c:3;solve@a.c:20")};
    options.lineMetrics = QStringList {QStringLiteral("cycles")};
    const auto profile = ProfileGenerator::profile(options);
    const SampleLineMetrics metrics = profile->lineMetrics(first, last);
    QTEST(metrics.hasMetrics(), "any");
    QCOMPARE(metrics.hasLineMetricsAt(SampleLineMetrics::FileLine(QStringLiteral("a.c"), 20)),
             metrics.hasMetrics());
    QVERIFY(!metrics.hasLineMetricsAt(SampleLineMetrics::FileLine(QStringLiteral("a.c"), 4)));
}

void TestProfilerDataQueries::lineMetricsOfManySamples()
{
    // Enough samples to be folded on several workers and joined in order.
    Options options;
    options.samples = 300;
    options.ranks = 1;
    options.stacks = QStringList {QStringLiteral("main@a.c:3;solve@a.c:20;MPI_Recv@b.c:7"),
                                  QStringLiteral("main@a.c:3;other@c.c:9")};
    options.lineMetrics = QStringList {QStringLiteral("cycles"), QStringLiteral("rapl_energy")};
    const auto profile = ProfileGenerator::profile(options);
    const SampleLineMetrics metrics = profile->lineMetrics(-1, -1);
    const auto valueAt = [&](const QString &file, int line) {
        return metrics.metric(SampleLineMetrics::FileLine(file, line), QStringLiteral("cycles"))
            .value()
            .to_int64_t();
    };
    // Each node holds its line as the value; one node per sample and line.
    QCOMPARE(valueAt(QStringLiteral("a.c"), 3), qint64(300 * 3));
    QCOMPARE(valueAt(QStringLiteral("a.c"), 20), qint64(150 * 20));
    QCOMPARE(valueAt(QStringLiteral("b.c"), 7), qint64(150 * 7));
    QCOMPARE(valueAt(QStringLiteral("c.c"), 9), qint64(150 * 9));
    QCOMPARE(profile->lineMetrics(0, 9)
                 .metric(SampleLineMetrics::FileLine(QStringLiteral("a.c"), 3),
                         QStringLiteral("rapl_energy"))
                 .value()
                 .to_int64_t(),
             qint64(10 * 3));
}

void TestProfilerDataQueries::lineMetricsMatchPlainWalk_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("sharedTexts");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");

    // One sample, and enough for several workers, with file texts shared by
    // every node (as the reader interns them) or built anew for each.
    QTest::newRow("one sample") << 1 << true << -1 << -1;
    QTest::newRow("one sample, texts of their own") << 1 << false << -1 << -1;
    QTest::newRow("many samples") << 200 << true << -1 << -1;
    QTest::newRow("many samples, texts of their own") << 200 << false << -1 << -1;
    QTest::newRow("a middle range") << 200 << false << 37 << 161;
    QTest::newRow("the last sample") << 200 << true << 199 << 199;
}

// The line metrics of a range are, line by line, those of every node of
// every sample merged breadth first in sample order; main-thread values
// stay out.
void TestProfilerDataQueries::lineMetricsMatchPlainWalk()
{
    QFETCH(int, samples);
    QFETCH(bool, sharedTexts);
    QFETCH(int, first);
    QFETCH(int, last);

    // Names that differ only in case or by one more letter, so that a merge comparing file names
    // loosely or ordering them differently from the plain walk shows up in the text.
    const QStringList files {QStringLiteral("b.c"), QStringLiteral("B.c"), QStringLiteral("a.c"),
                             QStringLiteral("a.cc")};
    ProfilerData profile;
    QList<const Sample *> made;
    for (int s = 0; s < samples; ++s) {
        auto *sample = new Sample;
        made.append(sample);
        // Starts with the root of the sample and grows with each node, so that a new node may hang
        // below any earlier one and the trees become uneven.
        QList<LUMPSVModelItem *> parents {sample->psv()};
        for (int k = 0; k < 60; ++k) {
            const int n = (k * 7 + s * 13) % 97;
            const QString &shared = files.at(n % files.size());
            // Building the string from pointer and length makes a deep copy: equal text at another
            // address. A merge that told files apart by address alone would split their lines.
            const QString file = sharedTexts ? shared : QString(shared.constData(), shared.size());
            auto *node = new LUMPSVModelItem(parents.at((k * 5 + s) % parents.size()),
                                             Position(QStringLiteral("f%1").arg(k), file, n / 4 + 1,
                                                      -1, 0),
                                             QString());
            parents.append(node);
            // Such nodes stay in the tree without metrics and may have children, so a walk must
            // not stop at a node that has none.
            if (n % 6 == 0)
                continue;
            LineMetrics metrics;
            // Integers and halves: sums that come out the same in any order.
            metrics.setMetric(QStringLiteral("cycles"),
                              n % 3 ? SampleValue(qulonglong(n)) : SampleValue(n * 0.5));
            if (n % 4 == 0)
                metrics.setMetric(QStringLiteral("rapl_energy"), SampleValue(qulonglong(s)));
            node->mergeActiveCoreLineMetrics(metrics);
            // Kept apart from the active-core metrics of the same node. The last check makes sure
            // that this name does not reach the merged result.
            LineMetrics main;
            main.setMetric(QStringLiteral("main"), SampleValue(qulonglong(1)));
            node->mergeMainThreadLineMetrics(main);
        }
        profile.addSample(sample);
    }

    // The open ends are resolved here just as the query does it, with the last sample included: 37
    // to 161 covers 125 samples.
    int from = first < 0 ? 0 : first;
    int to = last < 0 ? samples - 1 : last;
    SampleLineMetrics expected;
    for (int s = from; s <= to; ++s) {
        QList<const PSVModelItem *> pending {made.at(s)->psv()};
        // The list serves as the queue of the breadth-first walk and grows while it is read, which
        // is why it is walked by index: appending could invalidate an iterator.
        for (int head = 0; head < pending.size(); ++head) {
            // The cast holds because the root and every node put below it in this test are of this
            // type.
            const auto *node = static_cast<const LUMPSVModelItem *>(pending.at(head));
            if (node->activeCoreLineMetrics().metricCount() > 0)
                expected.mergeMetrics(node->position(), node->activeCoreLineMetrics());
            for (int c = 0; c < node->childCount(); ++c)
                pending.append(node->childAt(c));
        }
    }
    const SampleLineMetrics merged = profile.lineMetrics(first, last);
    QVERIFY(merged.hasMetrics());
    // The texts cover all files, lines and values at once, so a line too many is found as well as
    // a missing or wrong one.
    QCOMPARE(merged.toString(), expected.toString());
    QVERIFY(!merged.toString().contains(QLatin1String("\"main\"")));
}

void TestProfilerDataQueries::nodesByCpuFamily()
{
    ProfilerData profile;
    CountedStrings counts(QStringLiteral("num_nodes_by_cpuid"), QStringLiteral("cpu"));
    // Two processor ids that differ in a few digits only but belong to different families: each
    // count has to arrive under its own family name, 2 and 3, and not be added up to 5.
    counts[QStringLiteral("0x00000000410fd0c0")] = 2;
    counts[QStringLiteral("0x00000000410fd080")] = 3;
    profile.setNumNodesByCpuId(counts);
    const CountedStrings families = profile.numNodesByCpuFamily();
    QCOMPARE(families.xmlName(), QStringLiteral("num_nodes_by_cpu_family_model"));
    QCOMPARE(families.data(),
             (QHash<QString, quint64> {{QStringLiteral("neoverse-n1"), 2},
                                       {QStringLiteral("cortex-a72"), 3}}));
    // A profile that was never given any counts yields an empty result.
    QVERIFY(ProfilerData().numNodesByCpuFamily().isEmpty());
}

// Runs with a QCoreApplication, so no display is needed. The include after it brings in the
// meta-object code of the test class, which moc writes separately because the class is defined in
// a source file.
QTEST_GUILESS_MAIN(TestProfilerDataQueries)
#include "tst_profilerdataqueries.moc"
