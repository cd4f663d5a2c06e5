// The profiler's options written into the profiler's settings: which ones a
// run always writes, which keep the stored value when absent, the matrix
// switches, and what the probe of a profiling run looks for.
#include "common/startup/apply/lumargumentapplier.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/startup/tests/kivparsertesthost.h"
#include "common/startup/zorvanetool.h"
#include "profiler/session/lumandyardstickcommonargs.h"
#include "profiler/session/lumargparser.h"

#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

class Tool : public ZorvaneTool
{
public:
    // Gives the current tool the profiler's short name, where the base class would answer for
    // itself.
    QString getShortFriendlyName() const override { return QStringLiteral("LUM"); }
};

// Ranks are read as plain comma-separated numbers here; the real reader is
// the process list's, above this library.
bool readRanks(const QString &text, const CompactSet<int> &, QString *kept)
{
    *kept = text;
    // Each text is accepted and kept unchanged, so a test can compare the selected ranks with
    // exactly what stood on the line.
    return true;
}

// Everything one test needs, from one command line, with a store that
// holds a previous run's choices.
struct Run
{
    // Fills the store with values that differ from what an absent option would write. After a run,
    // each setting then shows whether it was cleared, replaced or kept.
    explicit Run(const QString &line)
    {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        parser = std::make_unique<LUMArgParser>(QStringList {QStringLiteral("strix")} + words,
                                                Platform::Other);
        parser->parseAll();
        config = std::make_unique<KIVConfig>(dir.filePath(QStringLiteral("system.config")),
                                             dir.filePath(QStringLiteral("user.config")));
        LUMConfig *lum = config->getLUMConfig();
        lum->setOutputFile(QStringLiteral("old.lum"));
        lum->setDelayStartSamplingSeconds(3);
        lum->setStopSamplingSeconds(9);
        lum->setCudaPcSamplingEnabled(true);
        lum->setCudaMemcpyAnalysisEnabled(true);
        lum->setSelectedRanks(QStringLiteral("4-5"));
        lum->setSPEEnabled(true);
        lum->setSPEFilter(QStringLiteral("load"));
        lum->setCaptureEnvironmentVariables(true, true);
        lum->setEmbedCompilerRemarks(true);
        // One list holds two sorts of entry: Failed is a remark kind and inline an optimisation
        // pass. They are read back through separate getters.
        lum->setExcludedCompilerRemarks({QStringLiteral("Failed"), QStringLiteral("inline")});
        lum->setMpiCommMatrixType(MpiCommMatrixType::fromString(QStringLiteral("calls,time")));
        lum->setTargetHostCpuId(QStringLiteral("cpu-7"));
        lum->setTargetHostProbeFile(QStringLiteral("/probes/cpu-7.json"));
        lum->setPerfMetricsString(QStringLiteral("cycles"));
        lum->setBuildDirectories({QStringLiteral("/old/build")});
    }

    // A failing QVERIFY2 returns from this helper only. The failure is recorded, but the calling
    // test goes on to its own checks, so further messages may follow from the first.
    void apply()
    {
        LUMArgumentApplier applier(*parser, config.get(), false, false, &properties);
        applier.apply();
        QVERIFY2(!applier.failed(), qPrintable(applier.failureReason()));
    }

    // The settings belong to the store, so the reference is good only as long as the Run lives.
    LUMConfig &lum() const { return *config->getLUMConfig(); }

    // Declared first and so removed last, after the store whose files are named inside it.
    QTemporaryDir dir;
    std::unique_ptr<LUMArgParser> parser;
    std::unique_ptr<KIVConfig> config;
    LUMApplicationProperties properties;
};

} // namespace

class tst_LUMArgumentApplier : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void noProfilerOptionClearsRunSettings();
    void optionsAreWritten();
    void matrixType_data();
    void matrixType();
    void probedProperties_data();
    void probedProperties();

private:
    // A member and not a local, because the pointer handed over in initTestCase() is used across
    // the test functions.
    Tool mTool;
};

void tst_LUMArgumentApplier::initTestCase()
{
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&mTool);
    // Has to be set before the first Run is made, since the parser reads the rank list while the
    // line is being parsed.
    LUMAndYardstickCommonArgs::setRankListChecker(&readRanks);
}

void tst_LUMArgumentApplier::cleanupTestCase()
{
    // An empty function replaces the test's reader once the last test is done.
    LUMAndYardstickCommonArgs::setRankListChecker({});
}

void tst_LUMArgumentApplier::noProfilerOptionClearsRunSettings()
{
    LaunchAnsweringHost host;
    Run run(QStringLiteral("prog"));
    QVERIFY2(!run.parser->hasError(), qPrintable(run.parser->errorMessage()));
    run.apply();

    // Settings in this first group describe a single run. Silence is written as zero, off or
    // empty, so that the old output name, times and ranks cannot leak into the next run.
    const LUMConfig &lum = run.lum();
    QCOMPARE(lum.getOutputFile(), QString());
    QCOMPARE(lum.getDelayStartSamplingSeconds(), 0u);
    QCOMPARE(lum.getStopSamplingSeconds(), 0u);
    QVERIFY(!lum.isCudaPcSamplingEnabled());
    QVERIFY(!lum.isCudaMemcpyAnalysisEnabled());
    QCOMPARE(lum.getSelectedRanks(), QString());
    QVERIFY(!lum.isSPEEnabled());
    QCOMPARE(lum.getSPEFilter(), QString());
    QVERIFY(!lum.captureEnvironmentVariables(false));
    // The saved preference is the user's, not this run's.
    QVERIFY(lum.captureEnvironmentVariables(true));
    QVERIFY(!lum.embedCompilerRemarks());
    QVERIFY(lum.excludedCompilerRemarkKinds().isEmpty());
    QVERIFY(lum.excludedOptimisationPasses().isEmpty());

    // The second group is written only when its option is given, so the stored values come through
    // unchanged.
    QCOMPARE(lum.mpiCommMatrixType().toString(), QStringLiteral("calls,time"));
    QCOMPARE(lum.getTargetHostCpuId(), QStringLiteral("cpu-7"));
    QCOMPARE(lum.getTargetHostProbeFile(), QStringLiteral("/probes/cpu-7.json"));
    QCOMPARE(lum.getPerfMetricsString(), QStringLiteral("cycles"));
    QCOMPARE(lum.buildDirectories(), QStringList {QStringLiteral("/old/build")});
}

void tst_LUMArgumentApplier::optionsAreWritten()
{
    LaunchAnsweringHost host;
    // Each value differs from the stored one, so old text cannot pass for new: the start goes from
    // 3 to 2 seconds, the stop from 9 to 8, and the ranks from 4-5 to 1,3.
    Run run(QStringLiteral("--output=new.lum --start-after=2 --stop-after=8 "
                           "--cuda-kernel-analysis --select-ranks=1,3 --enable-metrics=a "
                           "--disable-metrics=b --capture-environment-variables "
                           "--build-directories=/b1 --exclude-compiler-remarks=Success,vectorize "
                           "--embed-compiler-remarks prog"));
    QVERIFY2(!run.parser->hasError(), qPrintable(run.parser->errorMessage()));
    run.apply();

    const LUMConfig &lum = run.lum();
    QCOMPARE(lum.getOutputFile(), QStringLiteral("new.lum"));
    QCOMPARE(lum.getDelayStartSamplingSeconds(), 2u);
    QCOMPARE(lum.getStopSamplingSeconds(), 8u);
    QVERIFY(lum.isCudaPcSamplingEnabled());
    // The two CUDA switches are independent. Asking for kernel analysis does not keep the stored
    // memcpy analysis alive; its own option is absent, so it is cleared.
    QVERIFY(!lum.isCudaMemcpyAnalysisEnabled());
    QCOMPARE(lum.getSelectedRanks(), QStringLiteral("1,3"));
    // Checks membership and not equality, so further metrics in the list do not fail the test.
    QVERIFY(lum.getEnabledMetrics().contains(QStringLiteral("a")));
    QVERIFY(lum.getDisabledMetrics().contains(QStringLiteral("b")));
    QVERIFY(lum.captureEnvironmentVariables(false));
    QCOMPARE(lum.buildDirectories(), QStringList {QStringLiteral("/b1")});
    QVERIFY(lum.embedCompilerRemarks());
    // The option's list is sorted into its two sorts, Success as a kind and vectorize as a pass.
    // Exact comparison shows that the stored Failed and inline were replaced and not added to.
    QCOMPARE(lum.excludedCompilerRemarkKinds(), QVector<RemarkKind> {RemarkKind::Success});
    QCOMPARE(lum.excludedOptimisationPasses(), QSet<QString> {QStringLiteral("vectorize")});
}

void tst_LUMArgumentApplier::matrixType_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("type");

    // Absent and off are different answers: silence leaves calls,time from the store, while the
    // "no" form in the next row empties it.
    QTest::newRow("absent keeps the stored type") << "prog" << "calls,time";
    QTest::newRow("off empties it") << "--no-mpi-matrix prog" << "";
    // A switch without a value does not fall back to the stored matrices; it is written as auto.
    QTest::newRow("bare switch is auto") << "--mpi-matrix prog" << "auto";
    QTest::newRow("named matrices") << "--mpi-matrix=bytes prog" << "bytes";
}

void tst_LUMArgumentApplier::matrixType()
{
    QFETCH(QString, line);
    QFETCH(QString, type);
    LaunchAnsweringHost host;
    Run run(line);
    QVERIFY2(!run.parser->hasError(), qPrintable(run.parser->errorMessage()));
    run.apply();
    QCOMPARE(run.lum().mpiCommMatrixType().toString(), type);
}

void tst_LUMArgumentApplier::probedProperties_data()
{
    QTest::addColumn<bool>("profiling");
    QTest::addColumn<int>("types");

    // The whole set is compared as one number, so a property added to or dropped from either class
    // fails its row.
    QTest::newRow("profiling run") << true << 51;
    QTest::newRow("front end's default") << false << 97;
}

void tst_LUMArgumentApplier::probedProperties()
{
    QFETCH(bool, profiling);
    QFETCH(int, types);
    // Both kinds are held through the base class, so the call below reaches the profiler's set
    // only by virtual dispatch, the way a front end that knows just the base type would get it.
    const std::unique_ptr<FrontendApplicationProperties> properties(
        profiling ? new LUMApplicationProperties : new FrontendApplicationProperties);
    QCOMPARE(int(properties->applicationPropertiesToProbe()), types);
}

// No display is needed here either; the generated file after it serves the test class above.
QTEST_GUILESS_MAIN(tst_LUMArgumentApplier)
#include "tst_lumargumentapplier.moc"
