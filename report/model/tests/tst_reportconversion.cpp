/*
 * Checks the functions that turn a profile and a PerformanceData struct of figures into the texts,
 * ids and values of a report. The data-driven tests list inputs and expected answers as rows, and
 * the test of the same name fetches one row per run, builds the figures from it and compares the
 * result. Tests that need a profile generate their own, so no state passes from one to the next.
 * Much of the weight lies on figures that are 0 or NaN, where a text has to stay empty or name a
 * recorded error instead.
 */
#include "report/model/reportconversion.h"

#include "profiler/metrics/metricerror.h"
#include "testing/profilegenerator.h"

#include <QtTest>

#include <cmath>

using gauge::DoublePrecision;
using gauge::PerformanceData;
using ProfileGenerator::Options;

namespace {

// Stands for a figure that could not be had. NaN compares unequal even to itself, so results that
// should be NaN are checked with std::isnan.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Copies the error table out, changes the copy and stores it back, so an error recorded earlier
// under another id survives. A second call with the same id would overwrite entry 0 of the first.
void addError(ProfilerData *profile, const QString &id, const QString &message)
{
    ProfilerData::MetricErrorTable errors = profile->getMetricsErrors();
    errors[id][MetricError::Error][0] = MetricError(id, 1, message, 0, MetricError::Error);
    profile->setMetricErrors(errors);
}

} // namespace

// Qt Test runs the private slots in order and pairs a test with its rows purely by the _data
// suffix. Renaming one of a pair without the other leaves QFETCH with no columns to read.
class TestReportConversion : public QObject
{
    Q_OBJECT

private slots:
    void valuesSource();
    void memoryError_data();
    void memoryError();
    void energyTexts();
    void dominant_data();
    void dominant();
    void secondaryBound();
    void gpuMemory();
    void perf_data();
    void perf();
    void summaryEntry_data();
    void summaryEntry();
};

void TestReportConversion::valuesSource()
{
    Options options;
    options.target = QStringLiteral("/home/u/a.out");
    options.ranks = 4;
    options.nodes = 2;
    options.ranksPerHost = 2;
    const auto profile = ProfileGenerator::profile(options);
    // Only the file name of the target is kept, so /home/u is dropped, and 4p comes from the four
    // ranks. The other parts are read back from the profile, because the generator decides them.
    const QString expected = QStringLiteral("zorvane:/a.out_4p_%1n_%2t_%3")
                                 .arg(profile->numNodes())
                                 .arg(profile->formatOmpNumThreads())
                                 .arg(profile->jobStartTime().toString(
                                     QStringLiteral("yyyy-MM-dd_hh-mm")));
    QCOMPARE(gauge::valuesSourceUrl(*profile).toString(), expected);
    // QUrl counts a URL as local only when its scheme is "file", so the zorvane scheme must keep
    // this false.
    QVERIFY(!gauge::valuesSourceUrl(*profile).isLocalFile());
}

// A metric's part appears when its figure is 0 or NaN and an error is recorded for it. The process
// part comes first, and a single space joins the two.
void TestReportConversion::memoryError_data()
{
    QTest::addColumn<double>("rssPeak");
    QTest::addColumn<QString>("rssError"); // "": the process metric has none
    QTest::addColumn<double>("nodePeak");
    QTest::addColumn<QString>("nodeError"); // "": the node metric has none
    QTest::addColumn<QString>("text");

    QTest::newRow("both 0") << 0.0 << "no rss" << 0.0 << "no node"
                            << "Process memory usage metrics: no rss Node memory usage metrics: "
                               "no node";
    QTest::newRow("node alone") << 2e9 << "no rss" << 0.0 << "no node"
                                << "Node memory usage metrics: no node";
    QTest::newRow("both above 0") << 2e9 << "no rss" << 40.0 << "no node" << "";
    // NaN counts as missing just as 0 does, while the node figure of 40 is present and adds
    // nothing.
    QTest::newRow("nan") << NaN << "no rss" << 40.0 << "" << "Process memory usage metrics: no rss";
    // A figure missing without a recorded error has nothing to name.
    QTest::newRow("node 0 without error") << 2e9 << "no rss" << 0.0 << "" << "";
    QTest::newRow("node nan without error") << 2e9 << "no rss" << NaN << "" << "";
    QTest::newRow("both 0 without node error") << 0.0 << "no rss" << 0.0 << ""
                                               << "Process memory usage metrics: no rss";
    QTest::newRow("node nan with error") << NaN << "no rss" << NaN << "no node"
                                         << "Process memory usage metrics: no rss Node memory "
                                            "usage metrics: no node";
    QTest::newRow("process nan without error") << NaN << "" << 40.0 << "" << "";
    // A missing process figure without an error must not hold back the node part.
    QTest::newRow("process 0 without error") << 0.0 << "" << 0.0 << "no node"
                                             << "Node memory usage metrics: no node";
    QTest::newRow("both nan without error") << NaN << "" << NaN << "" << "";
}

void TestReportConversion::memoryError()
{
    QFETCH(double, rssPeak);
    QFETCH(QString, rssError);
    QFETCH(double, nodePeak);
    QFETCH(QString, nodeError);
    QFETCH(QString, text);
    const auto profile = ProfileGenerator::profile(Options());
    // An empty column leaves the table without an entry, which is a different case from an entry
    // with an empty message.
    if (!rssError.isEmpty())
        addError(profile.get(), QStringLiteral("rss"), rssError);
    if (!nodeError.isEmpty())
        addError(profile.get(), QStringLiteral("node_mem_percent"), nodeError);
    // The ids must match those given to addError, since they link the figures to the recorded
    // errors.
    PerformanceData figures;
    figures.rssMetricId = QStringLiteral("rss");
    figures.nodeMemMetricId = QStringLiteral("node_mem_percent");
    figures.rssPeak = rssPeak;
    figures.nodeMemPeakPercent = nodePeak;
    QCOMPARE(gauge::memoryErrorText(figures, *profile), text);
}

void TestReportConversion::energyTexts()
{
    QCOMPARE(gauge::energyNote(PerformanceData::SystemMeter), QString());
    QCOMPARE(gauge::energyNote(PerformanceData::NoEnergy),
             QStringLiteral("Energy metrics are not available on this system."));
    QVERIFY(gauge::energyNote(PerformanceData::CpuOnly)
                .contains(QLatin1String("<span class=\"energy.cpuPercent\">CPU</span> energy")));
    // The cast lets a bare number through as an energy source. The answer must be an empty note,
    // not the text of one of the named sources.
    QCOMPARE(gauge::energyNote(PerformanceData::EnergySource(9)), QString());

    const QString label = QStringLiteral("CPU metrics");
    // Without a message the label alone is not worth a sentence, so the result is empty.
    QCOMPARE(gauge::energyMetricStatusText(label, QString()), QString());
    // A message starting with "Not" gets "are" put before it, and all of it goes to lower case,
    // the second sentence included.
    QCOMPARE(gauge::energyMetricStatusText(label, QStringLiteral("Not available. Not here.")),
             QStringLiteral("CPU metrics are not available. not here."));
    // "Requires" already serves as the verb after the label, so no "are" is added.
    QCOMPARE(gauge::energyMetricStatusText(label, QStringLiteral("Requires root.")),
             QStringLiteral("CPU metrics requires root."));
    // Any other wording cannot be joined into a sentence and follows a colon.
    QCOMPARE(gauge::energyMetricStatusText(label, QStringLiteral("broken")),
             QStringLiteral("CPU metrics: broken"));
    // The profile's text is text, not markup.
    QCOMPARE(gauge::energyMetricStatusText(label, QStringLiteral("<b>x</b> & y")),
             QStringLiteral("CPU metrics: &lt;b&gt;x&lt;/b&gt; &amp; y"));
}

// On a tie I/O wins over MPI and compute, and MPI wins over compute. With 30, 30, 30 and 10 the
// answer is therefore I/O, though three figures share the maximum.
void TestReportConversion::dominant_data()
{
    QTest::addColumn<double>("compute");
    QTest::addColumn<double>("mpi");
    QTest::addColumn<double>("io");
    QTest::addColumn<double>("python");
    QTest::addColumn<QString>("id");

    QTest::newRow("io ties") << 30.0 << 30.0 << 30.0 << 10.0 << "overview.io.percent";
    QTest::newRow("mpi ties compute") << 40.0 << 40.0 << 10.0 << 10.0 << "overview.mpi.percent";
    QTest::newRow("python") << 10.0 << 10.0 << 10.0 << 70.0 << "overview.python.percent";
    QTest::newRow("compute") << 70.0 << 10.0 << 10.0 << 10.0 << "overview.cpu.percent";
    // No comparison with NaN holds, so nothing displaces compute and its id is the fallback.
    QTest::newRow("all nan") << NaN << NaN << NaN << NaN << "overview.cpu.percent";
}

void TestReportConversion::dominant()
{
    QFETCH(double, compute);
    QFETCH(double, mpi);
    QFETCH(double, io);
    QFETCH(double, python);
    QFETCH(QString, id);
    // All four arguments are doubles, so the compiler would not notice a swapped pair; the rows
    // with one clear winner would.
    QCOMPARE(gauge::dominantMetric(compute, mpi, io, python), id);
}

void TestReportConversion::secondaryBound()
{
    PerformanceData figures;
    QCOMPARE(gauge::secondaryBoundSection(figures), QString());
    figures.hasNvidiaGpus = true;
    figures.hasRocmGpus = true;
    // The two flags alone name no section; a GPU count is needed as well.
    QCOMPARE(gauge::secondaryBoundSection(figures), QString());
    figures.nvidiaGpusPerNode.value = 4;
    figures.rocmGpusPerNode.value = 2;
    figures.gpusPerNode.value = 6;
    // With both kinds present, 4 and 2 per node, cuda is preferred.
    QCOMPARE(gauge::secondaryBoundSection(figures), QStringLiteral("cuda"));
    // The flag stays true and the total stays 6, yet a count of 0 is enough to pass over cuda.
    figures.nvidiaGpusPerNode.value = 0;
    QCOMPARE(gauge::secondaryBoundSection(figures), QStringLiteral("rocm"));
}

void TestReportConversion::gpuMemory()
{
    const auto profile = ProfileGenerator::profile(Options());
    ScalarMetric total(0, QStringLiteral("nvidia_total_memory"), SampleValue(qint64(8000)));
    // The second rank reports the same 8000. Merging must not add them up: 8000 over 4 GPUs gives
    // the 2000 expected below, while a sum of 16000 would give 4000.
    total.merge(ScalarMetric(1, QStringLiteral("nvidia_total_memory"), SampleValue(qint64(8000))));
    profile->addMetric(total);
    // The metric is in the profile, but the last argument is false, so the result is NaN all the
    // same.
    const DoublePrecision none = gauge::gpuMemoryPerGpu(
        *profile, QStringLiteral("nvidia_total_memory"), 4, false);
    QVERIFY(std::isnan(none.value));
    QCOMPARE(none.precision, 0);
    const DoublePrecision cuda = gauge::gpuMemoryPerGpu(
        *profile, QStringLiteral("nvidia_total_memory"), 4, true);
    QCOMPARE(cuda.value, 2000.0);
    QCOMPARE(cuda.precision, 0);
    // No metric of this id was added, so there is nothing to divide and the result is NaN despite
    // the true flag.
    const DoublePrecision rocm = gauge::gpuMemoryPerGpu(
        *profile, QStringLiteral("rocm.gpu_total_memory"), 2, true);
    QVERIFY(std::isnan(rocm.value));
    // The side that has a value wins whichever way round the two are passed, and NaN remains only
    // when both lack one.
    QCOMPARE(gauge::hostGpuMemory(cuda, rocm).value, 2000.0);
    QCOMPARE(gauge::hostGpuMemory(rocm, cuda).value, 2000.0);
    QVERIFY(std::isnan(gauge::hostGpuMemory(none, rocm).value));
}

void TestReportConversion::perf_data()
{
    QTest::addColumn<double>("cpi");
    QTest::addColumn<double>("scalar");
    QTest::addColumn<double>("vector");
    QTest::addColumn<double>("memory");
    QTest::addColumn<double>("backend");
    QTest::addColumn<double>("frontend");
    QTest::addColumn<bool>("touched");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    const QString moderate = QStringLiteral("<span class=\"com.zorvane.metrics.perf.cycles_per_instruction\">Cycles per instruction</span> is moderate.");
    QTest::newRow("stalls") << 1.2 << 5.0 << 7.0 << 0.0 << 30.0 << 0.0 << true << moderate << "";
    // Adding 60 and NaN would give NaN, which passes no threshold. The expected text shows that
    // the 60 still counts.
    QTest::newRow("nan stall") << 1.2 << 5.0 << 7.0 << 0.0 << 60.0 << NaN << true << moderate
                               << "A high number of cycles are stalled in the CPU. A high amount";
    // Counts of 1e30 do not fit a 64-bit integer, so the comparison has to stay in double. Scalar
    // and vector together make 2e30 against 1e30 memory accesses, hence arithmetic-bound.
    QTest::newRow("huge counts") << 1.2 << 1e30 << 1e30 << 1e30 << 0.0 << 0.0 << true << moderate
                                 << "The per-core performance looks arithmetic-bound.";
    // A usable CPI with nothing else to go on gives advice that exists but holds two empty texts.
    // The next two rows give no advice at all.
    QTest::newRow("nothing else") << 1.2 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << true << "" << "";
    QTest::newRow("cpi 0") << 0.0 << 5.0 << 7.0 << 1.0 << 60.0 << 0.0 << false << "" << "";
    QTest::newRow("cpi nan") << NaN << 5.0 << 7.0 << 1.0 << 60.0 << 0.0 << false << "" << "";
}

void TestReportConversion::perf()
{
    QFETCH(double, cpi);
    QFETCH(double, scalar);
    QFETCH(double, vector);
    QFETCH(double, memory);
    QFETCH(double, backend);
    QFETCH(double, frontend);
    QFETCH(bool, touched);
    QFETCH(QString, first);
    QFETCH(QString, second);
    PerformanceData figures;
    figures.perfCyclesPerInstruction = cpi;
    figures.perfFpScalarOps = scalar;
    figures.perfFpVectorOps = vector;
    figures.perfMemAccesses = memory;
    figures.perfBackendStalls = backend;
    figures.perfFrontendStalls = frontend;
    const auto advice = gauge::perfAdvice(figures);
    QCOMPARE(advice.has_value(), touched);
    // Without this return the lines below would read an empty optional, which is undefined.
    if (!touched)
        return;
    // Every string starts with the empty string, so an expected empty text needs an exact
    // comparison to mean anything.
    if (first.isEmpty())
        QCOMPARE(advice->first, QString());
    else
        QVERIFY2(advice->first.startsWith(first), qPrintable(advice->first));
    if (second.isEmpty())
        QCOMPARE(advice->second, QString());
    else
        QVERIFY2(advice->second.startsWith(second), qPrintable(advice->second));
}

void TestReportConversion::summaryEntry_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<QString>("text");

    // The word and the fragment come from the real classification, so this row also fails if
    // classifyIo changes its wording for 0.001.
    const Classification io = classifyIo(0.001);
    QTest::newRow("with fragment") << io.first << io.second
                                   << "This is <span class=\"summary_class\">very low</span>; however "
                                      "single-process I/O may cause MPI wait times";
    // No section to send the reader to: the word ends the sentence.
    QTest::newRow("without fragment") << "high" << ""
                                      << "This is <span class=\"summary_class\">high</span>.";
}

void TestReportConversion::summaryEntry()
{
    QFETCH(QString, word);
    QFETCH(QString, fragment);
    QFETCH(QString, text);
    QCOMPARE(gauge::summaryEntryAdvice({word, fragment}), text);
}

// Starts a QCoreApplication without a GUI, so no display is needed. The .moc include must follow
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestReportConversion)
#include "tst_reportconversion.moc"
