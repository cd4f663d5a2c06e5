// The profiler's launch summary: the lines it lists for a configuration, a
// command line and the main window's preload answers, in order.
#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/config/tests/paradigmfixture.h"
#include "common/run/runcontroller.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/suiteenv.h"
#include "profiler/analysis/gui/profilerconfigsummary.h"
#include "profiler/session/lumargparser.h"

#include <QtTest>

#include <memory>

namespace {

class ProfilerTestTool : public ZorvaneTool
{
public:
    QString getFriendlyName() const override { return QStringLiteral("Strix Profiler"); }
};

// The main window as the summary sees it: a watched object with answers.
class FakeWindow : public QObject, public RunController, public ProfilerPreloadsController
{
public:
    void killSession() override {}
    int getEntireJobNodeCount() const override { return 0; }
    PreloadFacts preloadFacts() const override { return facts; }

    PreloadFacts facts;
};

MPIVersionInfo implementation(bool augment)
{
    return MPIVersionInfo(QStringLiteral("openmpi"), QStringLiteral("openmpi"),
                          QStringLiteral("Open MPI"), QStringLiteral("mpirun"),
                          QStringLiteral("mpirun"), QStringList(), QString(), QString(),
                          QStringList {QStringLiteral("-np")}, QStringList(),
                          MPIVersionInfo::SendToProcesses, true, false, false, false, false, true,
                          false, false, false, false, false, true, true, true, false, false,
                          false, augment, false, false, true, QString());
}

struct Summary
{
    explicit Summary(const QString &line = QString(), bool augment = true)
    {
        parser = std::make_unique<LUMArgParser>(
            QStringList {QStringLiteral("lum")} + line.split(QLatin1Char(' '), Qt::SkipEmptyParts),
            Platform::Other);
        parser->parseAll();
        config = std::make_unique<KIVConfig>(dir.filePath(QStringLiteral("system.config")),
                                             dir.filePath(QStringLiteral("user.config")));
        KIVConfig &c = *config;
        c.application = QStringLiteral("/bin/prog");
        c.arguments = QStringLiteral("-n 3");
        c.setMPIName(QStringLiteral("openmpi"));
        host.answer(QStringLiteral("getMPIVersionInfo"),
                    QVariant::fromValue(implementation(augment)));
        c.getMPIVersionInfo();
        c.mpiEnabled = false;
        c.queueUsed = false;
        c.inputFileEnabled = false;
        c.setWorkingDirectory(QStringLiteral("/w"));
        c.setOpenMPEnabled(false);
        lum()->setDelayStartSamplingSeconds(0);
        lum()->setStopSamplingSeconds(0);
        lum()->setSelectedRanks(QString());
        lum()->setCudaPcSamplingEnabled(false);
        lum()->setCudaMemcpyAnalysisEnabled(false);
        lum()->setTargetHostCpuId(QStringLiteral("cpu7"));
    }

    LUMConfig *lum() const { return config->getLUMConfig(); }

    // "label|text" per line.
    QStringList lines(const ProfilerPreloadsController *window, bool verbose = false) const
    {
        ProfilerConfigSummary summary(*config, *parser, tool, metrics, window, verbose);
        QStringList result;
        for (const ConfigSummary::Line &line : summary.toListing())
            result.append(line.first + QLatin1Char('|') + line.second);
        return result;
    }

    QString text(const ProfilerPreloadsController *window, const QString &label) const
    {
        for (const QString &line : lines(window)) {
            if (line.startsWith(label + QLatin1Char('|')))
                return line.mid(label.size() + 1);
        }
        return QStringLiteral("<none>");
    }

    ParadigmHost host;
    ProfilerTestTool tool;
    QTemporaryDir dir;
    std::unique_ptr<LUMArgParser> parser;
    std::unique_ptr<KIVConfig> config;
    LUMWorkflow::CpuMetricsSummary metrics;
};

bool anyLabel(const QStringList &lines, const QStringList &labels)
{
    for (const QString &line : lines) {
        for (const QString &label : labels) {
            if (line.startsWith(label + QLatin1Char('|')))
                return true;
        }
    }
    return false;
}

// Sets one environment variable for a test and forgets the cached reads.
class EnvVar
{
public:
    EnvVar(const char *name, const QByteArray &value)
        : mName(name)
    {
        qputenv(mName, value);
        discardEnvCache();
    }
    ~EnvVar()
    {
        qunsetenv(mName);
        discardEnvCache();
    }

private:
    const char *mName;
};

} // namespace

class tst_ProfilerConfigSummary : public QObject
{
    Q_OBJECT

private slots:
    void withoutMainWindow();
    void windowGoneDropsItsLines();
    void samplingWindow_data();
    void samplingWindow();
    void nonMpiRunHasNoWrapperLine();
    void briskLaunchWithoutPreloads();
    void wrapperText_data();
    void wrapperText();
    void samplerText_data();
    void samplerText();
    void pythonVersion();
    void perfEvents_data();
    void perfEvents();
    void prettyPrint_data();
    void prettyPrint();
};

void tst_ProfilerConfigSummary::withoutMainWindow()
{
    Summary s;
    s.lum()->setDelayStartSamplingSeconds(2);
    s.lum()->setSelectedRanks(QStringLiteral("0-3"));
    s.lum()->setCudaMemcpyAnalysisEnabled(true);
    s.config->mpiEnabled = true;
    s.metrics.friendlyString = QStringLiteral("cycles");
    const QStringList lines = s.lines(nullptr);
    QVERIFY(!anyLabel(lines,
                      {QStringLiteral("Tavrel Strix sampler"), QStringLiteral("Python Version"),
                       QStringLiteral("* MPI wrapper"),
                       QStringLiteral("Configured Linux perf events:")}));
    QVERIFY(anyLabel(lines, {QStringLiteral("Sampler starts after")}));
    QVERIFY(anyLabel(lines, {QStringLiteral("CUDA transfer analysis")}));
    QVERIFY(anyLabel(lines, {QStringLiteral("Profile selected ranks"),
                             QStringLiteral("Profile selected processes")}));
    QVERIFY(!anyLabel(lines, {QStringLiteral("Input file")}));
    QVERIFY(anyLabel(s.lines(nullptr, true), {QStringLiteral("Input file")}));
}

void tst_ProfilerConfigSummary::windowGoneDropsItsLines()
{
    Summary s;
    auto window = std::make_unique<FakeWindow>();
    ProfilerConfigSummary summary(*s.config, *s.parser, s.tool, s.metrics, window.get(), false);
    QCOMPARE(summary.toListing().at(1).first, QStringLiteral("Tavrel Strix sampler"));
    window.reset();
    for (const ConfigSummary::Line &line : summary.toListing())
        QVERIFY(line.first != QStringLiteral("Tavrel Strix sampler"));
}

void tst_ProfilerConfigSummary::samplingWindow_data()
{
    QTest::addColumn<unsigned>("delay");
    QTest::addColumn<unsigned>("stop");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << 0u << 0u << QStringList();
    QTest::newRow("delay 1") << 1u << 0u
                             << QStringList {QStringLiteral("Sampler starts after|1 second(s)")};
    QTest::newRow("both") << 3u << 7u
                          << QStringList {QStringLiteral("Sampler starts after|3 second(s)"),
                                          QStringLiteral("Sampler stops after|7 second(s)")};
}

void tst_ProfilerConfigSummary::samplingWindow()
{
    QFETCH(unsigned, delay);
    QFETCH(unsigned, stop);
    QFETCH(QStringList, expected);
    Summary s;
    s.lum()->setDelayStartSamplingSeconds(delay);
    s.lum()->setStopSamplingSeconds(stop);
    QStringList found;
    for (const QString &line : s.lines(nullptr)) {
        if (line.startsWith(QLatin1String("Sampler ")))
            found.append(line);
    }
    QCOMPARE(found, expected);
}

void tst_ProfilerConfigSummary::nonMpiRunHasNoWrapperLine()
{
    Summary s;
    FakeWindow window;
    QVERIFY(!anyLabel(s.lines(&window), {QStringLiteral("* MPI wrapper")}));
    s.config->mpiEnabled = true;
    QVERIFY(anyLabel(s.lines(&window), {QStringLiteral("* MPI wrapper")}));
}

void tst_ProfilerConfigSummary::briskLaunchWithoutPreloads()
{
    Summary s;
    s.config->briskLaunchMode = true;
    s.config->mpiEnabled = true;
    FakeWindow window;
    {
        EnvVar skip("LUM_SKIP_PRELOADS", "1");
        QCOMPARE(s.text(&window, QStringLiteral("Tavrel Strix sampler")),
                 QStringLiteral("not preloading (Brisk Launch)"));
        QCOMPARE(s.text(&window, QStringLiteral("* MPI wrapper")),
                 QStringLiteral("not preloading (Brisk Launch)"));
    }
    QCOMPARE(s.text(&window, QStringLiteral("Tavrel Strix sampler")),
             QStringLiteral("preload (Brisk Launch)"));
    QCOMPARE(s.text(&window, QStringLiteral("* MPI wrapper")),
             QStringLiteral("preload (JIT compiled) (Brisk Launch)"));
}

void tst_ProfilerConfigSummary::wrapperText_data()
{
    QTest::addColumn<bool>("brisk");
    QTest::addColumn<bool>("augment");
    QTest::addColumn<QByteArray>("wrapperVariable");
    QTest::addColumn<bool>("precompiled");
    QTest::addColumn<bool>("staticMpi");
    QTest::addColumn<QString>("expected");
    const QByteArray none;
    QTest::newRow("jit") << false << true << none << false << false
                         << QStringLiteral("preload (JIT compiled)");
    QTest::newRow("precompiled") << false << true << none << true << false
                                 << QStringLiteral("preload (precompiled libw.so)");
    QTest::newRow("LUM_MPI_WRAPPER") << false << true << QByteArray("LUM_MPI_WRAPPER") << false
                                     << false
                                     << QStringLiteral("preload (LUM_MPI_WRAPPER set)");
    QTest::newRow("KIV_MPI_WRAPPER") << false << true << QByteArray("KIV_MPI_WRAPPER") << false
                                     << false
                                     << QStringLiteral("preload (KIV_MPI_WRAPPER set)");
    QTest::newRow("static MPI") << false << true << none << true << true
                                << QStringLiteral("not linked");
    QTest::newRow("no preloads") << false << false << none << true << false
                                 << QStringLiteral("not preloading");
    QTest::newRow("brisk precompiled")
        << true << true << none << true << false
        << QStringLiteral("preload (precompiled libw.so) (Brisk Launch)");
    QTest::newRow("brisk variable") << true << true << QByteArray("LUM_MPI_WRAPPER") << false
                                    << false
                                    << QStringLiteral("preload (LUM_MPI_WRAPPER set) (Brisk Launch)");
}

void tst_ProfilerConfigSummary::wrapperText()
{
    QFETCH(bool, brisk);
    QFETCH(bool, augment);
    QFETCH(QByteArray, wrapperVariable);
    QFETCH(bool, precompiled);
    QFETCH(bool, staticMpi);
    QFETCH(QString, expected);
    // Without augmenting the arguments, a debugged starter takes no preloads.
    Summary s(QString(), augment);
    if (!augment) {
        MPIVersionInfo debugged(
            QStringLiteral("openmpi"), QStringLiteral("openmpi"), QStringLiteral("Open MPI"),
            QStringLiteral("mpirun"), QStringLiteral("mpirun"), QStringList(), QString(),
            QString(), QStringList {QStringLiteral("-np")}, QStringList(),
            MPIVersionInfo::SendToProcesses, true, false, false, false, true, true, false, false,
            false, false, false, true, true, true, false, false, false, false, false, false, true,
            QString());
        s.config->setMPIName(QStringLiteral("other"));
        s.host.answer(QStringLiteral("getMPIVersionInfo"), QVariant::fromValue(debugged));
        s.config->getMPIVersionInfo();
    }
    s.config->mpiEnabled = true;
    s.config->briskLaunchMode = brisk;
    FakeWindow window;
    window.facts.usedPrecompiledWrapper = precompiled;
    window.facts.precompiledWrapperName = QStringLiteral("libw.so");
    window.facts.staticMpi = staticMpi;
    std::unique_ptr<EnvVar> variable;
    if (!wrapperVariable.isEmpty())
        variable = std::make_unique<EnvVar>(wrapperVariable.constData(), "1");
    QCOMPARE(s.text(&window, QStringLiteral("* MPI wrapper")), expected);
}

void tst_ProfilerConfigSummary::samplerText_data()
{
    QTest::addColumn<bool>("staticSampler");
    QTest::addColumn<bool>("dynamicSampler");
    QTest::addColumn<bool>("staticLinked");
    QTest::addColumn<QString>("expected");
    QTest::newRow("preload") << false << false << false << QStringLiteral("preload");
    QTest::newRow("static") << true << true << true << QStringLiteral("statically linked");
    QTest::newRow("dynamic") << false << true << true << QStringLiteral("dynamically linked");
    QTest::newRow("static program") << false << false << true << QStringLiteral("not linked");
}

void tst_ProfilerConfigSummary::samplerText()
{
    QFETCH(bool, staticSampler);
    QFETCH(bool, dynamicSampler);
    QFETCH(bool, staticLinked);
    QFETCH(QString, expected);
    Summary s;
    FakeWindow window;
    window.facts.staticSampler = staticSampler;
    window.facts.dynamicSampler = dynamicSampler;
    window.facts.certainlyStaticLinked = staticLinked;
    QCOMPARE(s.text(&window, QStringLiteral("Tavrel Strix sampler")), expected);
}

void tst_ProfilerConfigSummary::pythonVersion()
{
    Summary s;
    FakeWindow window;
    QVERIFY(!anyLabel(s.lines(&window), {QStringLiteral("Python Version")}));
    window.facts.pythonVersion = QStringLiteral("3.11.2");
    QCOMPARE(s.text(&window, QStringLiteral("Python Version")),
             QStringLiteral("Auto-Detect (3.11.2)"));
}

void tst_ProfilerConfigSummary::perfEvents_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QStringList>("expected");
    const QString head = QStringLiteral("Configured Linux perf events:|enabled");
    const QString cpu = QStringLiteral("* target host cpu|cpu7");
    const QString events = QStringLiteral("* events|a\nb\nc");
    QTest::newRow("plain") << QString() << false << QString()
                           << QStringList {head, cpu, events};
    QTest::newRow("flags and file")
        << QString() << true << QStringLiteral("x, y")
        << QStringList {head, cpu, QStringLiteral("* configuration flags|x, y"), events,
                        QStringLiteral("* from file|ev.txt")};
    QTest::newRow("debug") << QStringLiteral("--debug") << false << QString()
                           << QStringList {head, cpu, events,
                                           QStringLiteral("* events (full details)|A\nB")};
}

void tst_ProfilerConfigSummary::perfEvents()
{
    QFETCH(QString, options);
    QFETCH(bool, fromFile);
    QFETCH(QString, flags);
    QFETCH(QStringList, expected);
    Summary s(options);
    s.metrics.friendlyString = QStringLiteral("a; b;c");
    s.metrics.fullySpecified = QStringLiteral("A;B");
    s.metrics.rawInput = QStringLiteral("ev.txt");
    s.metrics.fromFile = fromFile;
    s.metrics.globalAttributes = flags;
    FakeWindow window;
    QStringList found;
    bool inside = false;
    for (const QString &line : s.lines(&window)) {
        if (line.startsWith(QLatin1String("Configured Linux perf events:")))
            inside = true;
        else if (!line.startsWith(QLatin1String("* ")))
            inside = false;
        if (inside)
            found.append(line);
    }
    QCOMPARE(found, expected);
}

void tst_ProfilerConfigSummary::prettyPrint_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("mixed") << QStringLiteral("a; b;c;  d") << QStringLiteral("a\nb\nc\n d");
    QTest::newRow("none") << QStringLiteral("one") << QStringLiteral("one");
    QTest::newRow("empty") << QString() << QString();
}

void tst_ProfilerConfigSummary::prettyPrint()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Summary s;
    ProfilerConfigSummary summary(*s.config, *s.parser, s.tool, s.metrics, nullptr, false);
    QCOMPARE(summary.prettyPrintPerfMetricsString(text), expected);
}

QTEST_MAIN(tst_ProfilerConfigSummary)
#include "tst_profilerconfigsummary.moc"
