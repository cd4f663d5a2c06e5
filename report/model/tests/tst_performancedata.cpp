/*
 * Tests gauge::computePerformanceData() by generating small artificial profiles and comparing the
 * result with figures that can be worked out by hand. A test fills in Options, has profileOf()
 * build the profile and add the core count, then adds whole-run metrics or errors before
 * computing. Unknown figures are expected as NaN and known but empty ones as 0, and many checks
 * exist to keep those two apart. The tests share no profile, but the suite environment is global
 * to the process and cached, so changes to it go through SuiteVariable.
 */
#include "report/model/performancedata.h"

#include "common/utils/suiteenv.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/metrics/metricerror.h"
#include "testing/profilegenerator.h"

#include <QtTest>

#include <cmath>
#include <memory>

using gauge::PerformanceData;
using ProfileGenerator::Options;

namespace {

// profileOf() adds this metric to every profile it builds.
const QString CoresPerNode = QStringLiteral("num_cores_per_node");

// A whole-run metric holding one value per rank.
void addWholeRun(ProfilerData *profile, const QString &id, const QList<qint64> &values)
{
    // The list index is the rank: {4, 8} starts with 4 for rank 0 and merges in 8 for rank 1.
    // value(0) yields 0 for an empty list, so an empty list still stores a metric, with 0 for rank
    // 0. To leave a metric out, don't call this at all.
    ScalarMetric metric(0, id, SampleValue(values.value(0)));
    for (int r = 1; r < values.size(); ++r)
        metric.merge(ScalarMetric(r, id, SampleValue(values.at(r))));
    profile->addMetric(metric);
}

// Options is taken by value because the node count may be filled in here without touching the
// caller's copy.
std::unique_ptr<ProfilerData> profileOf(Options options, qint64 coresPerNode = 1)
{
    // Zero nodes means one node per rank, so a value given per rank is also a value per node.
    if (options.nodes == 0)
        options.nodes = options.ranks;
    auto profile = ProfileGenerator::profile(options);
    QList<qint64> cores;
    for (int r = 0; r < options.ranks; ++r)
        cores << coresPerNode;
    addWholeRun(profile.get(), CoresPerNode, cores);
    return profile;
}

void addError(ProfilerData *profile, const QString &id)
{
    // The table is fetched, extended and set back, so errors added by earlier calls are kept. The
    // ioMetricChoice() test depends on this when both metrics have errors.
    ProfilerData::MetricErrorTable errors = profile->getMetricsErrors();
    errors[id][MetricError::Error][0]
        = MetricError(id, 1, QStringLiteral("not readable"), 0, MetricError::Error);
    profile->setMetricErrors(errors);
}

// Recognises a result that was never filled in, by sampling fields from different parts of the
// structure. NaN doesn't compare equal even to itself, hence isnan() for the unknown figures.
bool isInitial(const PerformanceData &d)
{
    return !d.valid && std::isnan(d.logicalCoresPerNode) && d.runtimeMs == 0
        && std::isnan(d.mpiPercent) && std::isnan(d.computePercent) && !d.isOpenMp
        && d.gpusPerNode.value == 0 && d.gpusPerNode.precision == 0 && d.mpiRateMetricId.isNull()
        && std::isnan(d.threadsSyncSeconds) && std::isnan(d.totalEnergy)
        && d.energySource == PerformanceData::NoEnergy && std::isnan(d.ncclP2pSeconds);
}

// Sets a suite variable for the scope of a test.
class SuiteVariable
{
public:
    // The cache has to be dropped after the variable is set, or the code under test could go on
    // reading an earlier value.
    SuiteVariable(const char *name, const QByteArray &value) : m_name(name)
    {
        qputenv(m_name, value);
        discardEnvCache();
    }
    // Removes the variable rather than putting back a value it had before, then drops the cache so
    // that later tests don't see the old setting.
    ~SuiteVariable()
    {
        qunsetenv(m_name);
        discardEnvCache();
    }

private:
    // Only the pointer is kept, so the name must outlive the object; a string literal does.
    const char *m_name;
};

} // namespace

// There are no members and no init(), so each test builds its own profile and can run alone. A
// slot ending in _data supplies the rows for the slot of the same name without that ending.
class TestPerformanceData : public QObject
{
    Q_OBJECT

private slots:
    void nullTree();
    void mismatchedCoresPerProcess();
    void timeCategories_data();
    void timeCategories();
    void physicalCores_data();
    void physicalCores();
    void ioMetricChoice_data();
    void ioMetricChoice();
    void threadShares();
    void longRunIoRate();
    void gpuCounts_data();
    void gpuCounts();
    void nccl_data();
    void nccl();
    void acceleratorEnergy_data();
    void acceleratorEnergy();
    void energyNames_data();
    void energyNames();
    void energySources();
    void noSamples();
};

// The profile is usable here and only the tree is null, so the untouched result comes from the
// missing tree.
void TestPerformanceData::nullTree()
{
    const auto profile = profileOf(Options());
    QVERIFY(isInitial(gauge::computePerformanceData(*profile, nullptr)));
    QVERIFY(!PerformanceData().hasAccPackMetrics());
}

// The cores-per-process figure in the tree must agree with the profile. One rank alone on a node
// of 8 cores gives 8, so a tree marked 4 is refused with a warning and an initial result. Marking
// the same tree 8 then gives a valid one, which shows that the figure alone caused the refusal.
void TestPerformanceData::mismatchedCoresPerProcess()
{
    Options options;
    options.ranks = 1;
    const auto profile = profileOf(options, 8);
    QCOMPARE(profile->maxNumCoresPerProcess(), 8);
    const std::unique_ptr<MultiSamplePSVModelRootItem> tree(
        profile->mergedPSVModelWithoutSourceInfo(MergedTreeContext::take(nullptr),
                                                 DataScope::Threads, -1, -1));
    QVERIFY(tree);
    tree->setCoresPerProcess(4);
    // This must come before the call that warns, and the test fails if the message never arrives.
    // Each plus sign in the pattern means one or more spaces, not a printed plus.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral(
                             "^Internal error: Yardstick generated with incorrect expected "
                             "cores-per-process figure: +4 +instead of +8$")));
    QVERIFY(isInitial(gauge::computePerformanceData(*profile, tree.get())));

    // No warning is expected from this point on.
    tree->setCoresPerProcess(8);
    QVERIFY(gauge::computePerformanceData(*profile, tree.get()).valid);
}

// The stacks of a row share the run equally, so two stacks give 50 percent each and a single one
// gives 100.
void TestPerformanceData::timeCategories_data()
{
    QTest::addColumn<QStringList>("stacks");
    QTest::addColumn<double>("mpi");
    QTest::addColumn<double>("io");
    QTest::addColumn<double>("compute");

    QTest::newRow("compute only") << QStringList {"main;solve"} << 0.0 << 0.0 << 100.0;
    QTest::newRow("mpi and io") << QStringList {"main;MPI_Recv", "main;read"} << 50.0 << 50.0
                                << 0.0;
    QTest::newRow("half mpi") << QStringList {"main;MPI_Allreduce", "main;solve"} << 50.0 << 0.0
                              << 50.0;
}

void TestPerformanceData::timeCategories()
{
    QFETCH(QStringList, stacks);
    QFETCH(double, mpi);
    QFETCH(double, io);
    QFETCH(double, compute);

    Options options;
    // Two samples on one rank let a row with two stacks put one sample in each.
    options.samples = 2;
    options.ranks = 1;
    options.stacks = stacks;
    options.runtimeMs = 10000;
    const auto profile = profileOf(options);
    const PerformanceData d = gauge::computePerformanceData(*profile);
    QVERIFY(d.valid);
    QCOMPARE(d.mpiPercent, mpi);
    QCOMPARE(d.ioPercent, io);
    QCOMPARE(d.pythonPercent, 0.0);
    QCOMPARE(d.computePercent, compute);
    // The run lasts 10 seconds, so percent / 100 * 10 is percent / 10: 50 percent becomes 5.0
    // seconds.
    QCOMPARE(d.computeSeconds, compute / 10);
    QCOMPARE(d.mpiSeconds, mpi / 10);
    QVERIFY(!d.isPython);
    QCOMPARE(d.runtimeMs, 10000);
    // A category that took no time has a breakdown of 0, not the NaN that dividing 0 by 0 would
    // give. The MPI and I/O branches below hold to the same rule.
    if (compute == 0) {
        QCOMPARE(d.cpuOpenMpPercent, 0.0);
        QCOMPARE(d.cpuSingleCorePercent, 0.0);
    }
    if (mpi == 0) {
        QCOMPARE(d.mpiCollectivePercent, 0.0);
        QCOMPARE(d.mpiP2pPercent, 0.0);
        QCOMPARE(d.mpiCollectiveRate, 0.0);
        QCOMPARE(d.mpiP2pRate, 0.0);
    } else {
        // One row uses MPI_Recv and another MPI_Allreduce, so only the sum of the two kinds is the
        // same for both.
        QCOMPARE(d.mpiCollectivePercent + d.mpiP2pPercent, 100.0);
    }
    if (io == 0) {
        QCOMPARE(d.ioReadPercent, 0.0);
        QCOMPARE(d.ioReadRate, 0.0);
    } else {
        QCOMPARE(d.ioReadPercent, 100.0);
    }
    // No instruction metrics: the breakdown is not known, the rest is.
    QVERIFY(std::isnan(d.cpuScalarNumPercent));
    QVERIFY(std::isnan(d.cpuMemSeconds));
    QCOMPARE(d.cpuWaitingAccPercent, 0.0);
    // Metric ids are filled in whether or not there are values behind them: rssMetricId is set
    // here while rssMean is NaN.
    QCOMPARE(d.mpiRateMetricId, QStringLiteral("mpi_collect_bytes"));
    QCOMPARE(d.rssMetricId, QStringLiteral("rss"));
    QVERIFY(std::isnan(d.rssMean));
    QVERIFY(!d.hasAccPackMetrics());
    QCOMPARE(d.gpusPerNode.value, 0.0);
    QCOMPARE(d.gpusPerNode.precision, 0);
}

void TestPerformanceData::physicalCores_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<double>("physical");
    QTest::addColumn<double>("expected");

    // The whole-run means are of integers: 0 and 1 stand for the bounds.
    QTest::newRow("missing") << false << 0.0 << 16.0;
    // A recorded 0 is treated like a missing metric and falls back to the 16 logical cores. 1 is
    // the smallest count in these rows that is used as it stands.
    QTest::newRow("0") << true << 0.0 << 16.0;
    QTest::newRow("1") << true << 1.0 << 1.0;
    QTest::newRow("8") << true << 8.0 << 8.0;
}

void TestPerformanceData::physicalCores()
{
    QFETCH(bool, present);
    QFETCH(double, physical);
    QFETCH(double, expected);
    Options options;
    options.ranks = 1;
    const auto profile = profileOf(options, 16);
    // The "missing" row must skip the call, as a stored 0 is a different case with its own row.
    if (present)
        addWholeRun(profile.get(), QStringLiteral("num_physical_cores_per_node"),
                    {qint64(physical)});
    const PerformanceData d = gauge::computePerformanceData(*profile);
    QCOMPARE(d.logicalCoresPerNode, 16.0);
    QCOMPARE(d.physicalCoresPerNode, expected);
}

// The plain read metric is preferred. The lustre one replaces it only when the plain one has an
// error and the lustre one has none; with errors on both, or with neither present, the plain name
// stays.
void TestPerformanceData::ioMetricChoice_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("erroring");
    QTest::addColumn<QString>("read");

    QTest::newRow("neither") << QStringList() << QStringList() << "rchar_total";
    QTest::newRow("plain") << QStringList {"rchar_total", "lustre_rchar_total"} << QStringList()
                           << "rchar_total";
    QTest::newRow("plain erroring")
        << QStringList {"rchar_total", "lustre_rchar_total"} << QStringList {"rchar_total"}
        << "lustre_rchar_total";
    QTest::newRow("both erroring")
        << QStringList {"rchar_total", "lustre_rchar_total"}
        << QStringList {"rchar_total", "lustre_rchar_total"} << "rchar_total";
}

void TestPerformanceData::ioMetricChoice()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, erroring);
    QFETCH(QString, read);
    Options options;
    options.ranks = 1;
    const auto profile = profileOf(options);
    for (const QString &id : present)
        addWholeRun(profile.get(), id, {1000});
    for (const QString &id : erroring)
        addError(profile.get(), id);
    const PerformanceData d = gauge::computePerformanceData(*profile);
    QCOMPARE(d.ioReadMetricId, read);
    // No row adds a write metric or an error on one, so the write id keeps its default throughout.
    QCOMPARE(d.ioWriteMetricId, QStringLiteral("wchar_total"));
}

void TestPerformanceData::threadShares()
{
    // One process of ten cores: a main thread, three computing threads and
    // one waiting on a lock.
    Options options;
    // With a single sample, what each thread does in it counts for the whole run.
    options.samples = 1;
    options.ranks = 1;
    options.threadsPerRank = 5;
    options.runtimeMs = 10000;
    // One stack for each of the five threads, the main thread's first.
    options.stacks = QStringList {"main;solve", "worker;compute", "worker;compute",
                                  "worker;compute", "worker;pthread_mutex_lock"};
    // The sampler marks where each thread starts.
    options.specials = {{QStringLiteral("main"), BaseLUMPSVModelItem::Main},
                        {QStringLiteral("worker"), BaseLUMPSVModelItem::Thread}};
    const auto profile = profileOf(options, 10);
    const PerformanceData d = gauge::computePerformanceData(*profile);
    QVERIFY(d.valid);
    // Shares are of the ten cores: three computing threads give 3/10 and the waiting one 1/10. The
    // main thread is left out, or the compute share would be 0.4. Percentages are of the four
    // other threads, 3/4 and 1/4, and the seconds are those percentages of the 10 second run.
    QCOMPARE(d.threadsComputeShare, 0.3);
    QCOMPARE(d.threadsSyncShare, 0.1);
    QCOMPARE(d.threadsComputePercent, 75.0);
    QCOMPARE(d.threadsSyncPercent, 25.0);
    QCOMPARE(d.threadsComputeSeconds, 7.5);
    QCOMPARE(d.threadsSyncSeconds, 2.5);
    QVERIFY(d.isMultithreaded);
}

void TestPerformanceData::longRunIoRate()
{
    // Three thousand million milliseconds: past the 32-bit run time.
    Options options;
    options.samples = 1;
    options.ranks = 1;
    options.stacks = QStringList {"main;read"};
    // The largest 32-bit signed value is 2147483647, so this run time only fits the 64-bit field.
    options.runtimeMs = 3000000000;
    const auto profile = profileOf(options);
    addWholeRun(profile.get(), QStringLiteral("rchar_total"), {3000000000});
    const PerformanceData d = gauge::computePerformanceData(*profile);
    // The 32-bit field reads 0 for a run this long, so a rate based on it would divide by zero.
    // From the 64-bit field, 3000000000 ms is 3000000 seconds, and 3000000000 read in that time is
    // 1000 per second.
    QCOMPARE(d.runtimeMs, 0);
    QCOMPARE(d.runtimeMs64, qint64(3000000000));
    QCOMPARE(d.ioReadShare, 1.0);
    QCOMPARE(d.ioReadRate, 1000.0);
}

// The value is the mean per node: 4 and 8 give 6.0, shown with one decimal because the nodes
// differ, while equal nodes need none. Counts of both kinds add up, so 4 and 2 give 6. A count of
// 0 on every node means there are no such GPUs, even though the metric exists.
void TestPerformanceData::gpuCounts_data()
{
    QTest::addColumn<QList<qint64>>("nvidia");
    QTest::addColumn<QList<qint64>>("rocm");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("precision");
    QTest::addColumn<bool>("hasNvidia");

    QTest::newRow("4 and 8") << QList<qint64> {4, 8} << QList<qint64>() << 6.0 << 1 << true;
    QTest::newRow("4 and 4") << QList<qint64> {4, 4} << QList<qint64>() << 4.0 << 0 << true;
    QTest::newRow("0") << QList<qint64> {0, 0} << QList<qint64>() << 0.0 << 0 << false;
    QTest::newRow("both kinds") << QList<qint64> {4, 4} << QList<qint64> {2, 2} << 6.0 << 0
                                << true;
}

void TestPerformanceData::gpuCounts()
{
    QFETCH(QList<qint64>, nvidia);
    QFETCH(QList<qint64>, rocm);
    QFETCH(double, value);
    QFETCH(int, precision);
    QFETCH(bool, hasNvidia);
    Options options;
    // Two ranks, and so two nodes, to match the two counts in each row.
    options.ranks = 2;
    const auto profile = profileOf(options);
    addWholeRun(profile.get(), QStringLiteral("nvidia_gpus_count"), nvidia);
    // An empty list means no metric at all; passing it on would store a 0 instead.
    if (!rocm.isEmpty())
        addWholeRun(profile.get(), QStringLiteral("rocm.gpus_count"), rocm);
    const PerformanceData d = gauge::computePerformanceData(*profile);
    QCOMPARE(d.hasNvidiaGpus, hasNvidia);
    QCOMPARE(d.hasRocmGpus, !rocm.isEmpty());
    QCOMPARE(d.gpusPerNode.value, value);
    QCOMPARE(d.gpusPerNode.precision, precision);
    QCOMPARE(d.hasAccPackMetrics(), hasNvidia || !rocm.isEmpty());
    // No NCCL series.
    QVERIFY(!d.hasNcclMetrics);
}

// NCCL figures count as present only if the point-to-point series exists and some duration is
// above 0. The third row lacks the series and the last has nothing but zero durations, so both are
// absent. The first row is present but too short for percentages, which are NaN while the rate is
// still given.
void TestPerformanceData::nccl_data()
{
    QTest::addColumn<bool>("withP2p");
    QTest::addColumn<qint64>("p2pDuration");
    QTest::addColumn<qint64>("collectiveDuration");
    QTest::addColumn<bool>("present");
    QTest::addColumn<double>("collectiveRate");
    QTest::addColumn<bool>("nanPercents");

    QTest::newRow("p2p 0, collective 5") << true << qint64(0) << qint64(5) << true << 500.0
                                          << true;
    QTest::newRow("collective 2 s") << true << qint64(0) << qint64(2000000000) << true << 250.0
                                    << false;
    QTest::newRow("no p2p series") << false << qint64(0) << qint64(5) << false << 0.0 << false;
    QTest::newRow("both 0") << true << qint64(0) << qint64(0) << false << 0.0 << false;
}

void TestPerformanceData::nccl()
{
    QFETCH(bool, withP2p);
    QFETCH(qint64, p2pDuration);
    QFETCH(qint64, collectiveDuration);
    QFETCH(bool, present);
    QFETCH(double, collectiveRate);
    QFETCH(bool, nanPercents);
    Options options;
    options.ranks = 1;
    options.samples = 2;
    options.sampleMetrics = QStringList {"nccl_collective_op_duration_total",
                                         "nccl_participant_collective_op_duration_total",
                                         "nccl_comm_p2p_op_duration_total", "nccl_coll_xfer_total"};
    // The value function below is supplied in any case, so leaving the name out here is what makes
    // the series absent.
    if (withP2p)
        options.sampleMetrics << QStringLiteral("nccl_p2p_op_duration_total");
    // Builds a generator that ignores both arguments. The number is captured by value, so the
    // function stays usable after this call has returned.
    const auto constant = [](qint64 v) { return [v](int, int) { return v; }; };
    options.metricValues = {
        {"nccl_p2p_op_duration_total", constant(p2pDuration)},
        {"nccl_comm_p2p_op_duration_total", constant(0)},
        {"nccl_collective_op_duration_total", constant(collectiveDuration)},
        // The time used for the rate is that of the participants, in
        // nanoseconds: 5 ns counts as almost no time.
        {"nccl_participant_collective_op_duration_total",
         constant(collectiveDuration == 5 ? 0 : collectiveDuration)},
        {"nccl_coll_xfer_total", constant(1000)},
    };
    const auto profile = profileOf(options);
    addWholeRun(profile.get(), QStringLiteral("nvidia_gpus_count"), {4});
    const PerformanceData d = gauge::computePerformanceData(*profile);
    QCOMPARE(d.hasNcclMetrics, present);
    // Absent figures are NaN rather than 0, so the rate given in such a row is not compared.
    if (!present) {
        QVERIFY(std::isnan(d.ncclCollectiveRate));
        return;
    }
    QCOMPARE(d.ncclCollectiveRate, collectiveRate);
    QCOMPARE(d.ncclP2pRate, 0.0);
    // The two percentages are known or unknown together. In the 2 second row point-to-point time
    // is 0, which leaves the collective share at 100.
    QCOMPARE(std::isnan(d.ncclCollectivePercent), nanPercents);
    QCOMPARE(std::isnan(d.ncclP2pPercent), nanPercents);
    if (!nanPercents)
        QCOMPARE(d.ncclCollectivePercent, 100.0);
}

// Both rows are the same 200 W in different units: the nvidia figure is in thousandths of a watt,
// the rocm one in millionths.
void TestPerformanceData::acceleratorEnergy_data()
{
    QTest::addColumn<QString>("countId");
    QTest::addColumn<QString>("powerId");
    QTest::addColumn<qint64>("power");

    QTest::newRow("nvidia") << "nvidia_gpus_count" << "nvidia_power" << qint64(200000);
    QTest::newRow("rocm") << "rocm.gpus_count" << "rocm.gpu_power" << qint64(200000000);
}

void TestPerformanceData::acceleratorEnergy()
{
    QFETCH(QString, countId);
    QFETCH(QString, powerId);
    QFETCH(qint64, power);
    Options options;
    options.ranks = 1;
    options.runtimeMs = 10000;
    options.sampleMetrics = QStringList {powerId};
    options.value = [power](int, int) { return power; };
    const auto profile = profileOf(options);
    addWholeRun(profile.get(), countId, {2});
    const PerformanceData d = gauge::computePerformanceData(*profile);
    QVERIFY(d.hasAccEnergy);
    // 200 W over 10 seconds is 2000 J, and dividing by 3600 gives watt-hours. The count of 2 GPUs
    // does not multiply the power.
    QCOMPARE(d.accEnergy, 2000.0);
    QCOMPARE(d.accEnergyWh, 2000.0 / 3600);
    // With no other source, the accelerators make up the whole total, hence 100 percent.
    QCOMPARE(d.energySource, PerformanceData::AcceleratorsOnly);
    QCOMPARE(d.accEnergyPercent, 100.0);
    QVERIFY(!d.hasCpuEnergy);
    // No memory totals: the memory percents are 0.
    if (countId.startsWith(QLatin1String("nvidia"))) {
        QCOMPARE(d.nvidiaTotalMemory, 0.0);
        QCOMPARE(d.nvidiaPeakMemoryPercent, 0.0);
    } else {
        QCOMPARE(d.rocmTotalMemory, 0.0);
        QCOMPARE(d.rocmMeanMemoryPercent, 0.0);
    }
}

// The names are a prefix followed by _power and _energy. A set variable supplies the prefix even
// when rapl_power is sampled, and even when it is empty, which gives "_power". If it is unset, cpu
// is used when only cpu_power was sampled, and rapl when nothing was.
void TestPerformanceData::energyNames_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QStringList>("sampled");
    QTest::addColumn<QString>("power");
    QTest::addColumn<QString>("energy");

    QTest::newRow("set") << QByteArray("foo") << QStringList {"rapl_power"} << "foo_power"
                         << "foo_energy";
    QTest::newRow("set empty") << QByteArray("") << QStringList {"rapl_power"} << "_power"
                               << "_energy";
    QTest::newRow("neither") << QByteArray() << QStringList() << "rapl_power" << "rapl_energy";
    QTest::newRow("cpu only") << QByteArray() << QStringList {"cpu_power"} << "cpu_power"
                              << "cpu_energy";
}

void TestPerformanceData::energyNames()
{
    QFETCH(QByteArray, variable);
    QFETCH(QStringList, sampled);
    QFETCH(QString, power);
    QFETCH(QString, energy);
    // Declared outside the condition so that the variable stays set until the computation is done.
    // The test is isNull(), not isEmpty(), because an empty but non-null value stands for a
    // variable set to nothing.
    std::unique_ptr<SuiteVariable> set;
    if (!variable.isNull())
        set = std::make_unique<SuiteVariable>("STRIX_CPU_ENERGY_METRIC", variable);
    Options options;
    options.ranks = 1;
    options.sampleMetrics = sampled;
    const auto profile = profileOf(options);
    const PerformanceData d = gauge::computePerformanceData(*profile);
    QCOMPARE(d.cpuPowerMetricId, power);
    QCOMPARE(d.cpuEnergyMetricId, energy);
    QCOMPARE(d.systemPowerMetricId, QStringLiteral("system_power"));
    QCOMPARE(d.systemEnergyMetricId, QStringLiteral("system_energy"));
}

// Works through three cases with the same options, extended on the way: CPU energy alone, a system
// meter added, and then an error on the CPU power.
void TestPerformanceData::energySources()
{
    Options options;
    options.ranks = 1;
    options.sampleMetrics = QStringList {"rapl_power", "rapl_energy"};
    options.metricValues = {{"rapl_energy", [](int, int) { return qint64(400); }}};
    {
        const auto profile = profileOf(options);
        const PerformanceData d = gauge::computePerformanceData(*profile);
        // Without a system meter the CPU is the whole of the known energy, so its share is 100
        // percent and the remainder is unknown, not 0.
        QCOMPARE(d.energySource, PerformanceData::CpuOnly);
        QCOMPARE(d.cpuEnergyPercent, 100.0);
        QVERIFY(std::isnan(d.otherEnergyPercent));
        QCOMPARE(d.cpuEnergyWh, 400.0 / 3600);
    }
    options.sampleMetrics << QStringLiteral("system_energy");
    options.metricValues.insert(QStringLiteral("system_energy"),
                                [](int, int) { return qint64(1000); });
    {
        const auto profile = profileOf(options);
        const PerformanceData d = gauge::computePerformanceData(*profile);
        QCOMPARE(d.energySource, PerformanceData::SystemMeter);
        QCOMPARE(d.totalEnergy, 1000.0);
        // 400 of 1000 is 40 percent. Accelerators have none, so the other 60 percent is what the
        // meter saw beyond the CPU.
        QCOMPARE(d.cpuEnergyPercent, 40.0);
        QCOMPARE(d.accEnergyPercent, 0.0);
        QCOMPARE(d.otherEnergyPercent, 60.0);
    }
    // An error on the CPU power makes its energy unusable.
    {
        const auto profile = profileOf(options);
        // The rapl_energy series is still sampled in this profile; the error on the matching power
        // metric is enough to rule it out. The system meter remains the source.
        addError(profile.get(), QStringLiteral("rapl_power"));
        const PerformanceData d = gauge::computePerformanceData(*profile);
        QVERIFY(!d.hasCpuEnergy);
        QVERIFY(std::isnan(d.cpuEnergyWh));
        QCOMPARE(d.energySource, PerformanceData::SystemMeter);
    }
}

// A profile without samples may be reported as invalid or as valid. If it is valid, its figures
// have to be real numbers, with no NaN from dividing by a zero run time.
void TestPerformanceData::noSamples()
{
    Options options;
    options.samples = 0;
    options.ranks = 1;
    const auto profile = profileOf(options);
    const PerformanceData d = gauge::computePerformanceData(*profile);
    if (!d.valid)
        return;
    QCOMPARE(d.runtimeMs, 0);
    QVERIFY(!std::isnan(d.computePercent));
    QCOMPARE(d.ioReadRate, 0.0);
}

// As the class is defined in this source file, the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestPerformanceData)
#include "tst_performancedata.moc"
