// The user's CPU metrics of a run: the probe files of the target hosts in a
// temporary installation listed by the portal, the CPU metrics text read by
// the real selector, the conflicts with the legacy perf and PAPI metrics
// and the messages of a CPU metrics text that cannot be used.
#include "workflowfixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace workflowtest;

namespace {

// Ids the tests compare against. The PAPI id is the one whose enabled state decides whether new
// CPU metrics may be added at all; the perf id stands for the metrics those additions replace.
const QString papi = QStringLiteral("com.zorvane.metrics.papi.tot_ins");
const QString perf = QStringLiteral("com.zorvane.metrics.perf.cycles");
// Has perf_event in its id like the metrics the selector adds, but under a different prefix, so
// addedIds() does not count it.
const QString perfEvent = QStringLiteral("com.quarn.strix.metrics.perf_event.old.rate");
const QString core = QStringLiteral("cpu_time");

Metric metric(const QString &id, bool enabled)
{
    Metric result(id);
    result.setDisplayName(id);
    result.setDataType(QStringLiteral("int64"));
    result.setEnabled(enabled);
    return result;
}

// The default catalogue of a run: one core metric, the legacy perf metric
// and an older configurable one, and the PAPI metric as given.
MetricDefinitions definitions(bool papiEnabled)
{
    // Everything except the PAPI metric starts enabled, so a metric found disabled afterwards was
    // switched off by the workflow and not by this catalogue.
    MetricDefinitions result;
    result.addDefinition(metric(core, true));
    result.addDefinition(metric(perf, true));
    result.addDefinition(metric(perfEvent, true));
    result.addDefinition(metric(papi, papiEnabled));
    return result;
}

// An id that is not in the catalogue gives a default-constructed metric, so a false result alone
// does not prove that the metric is present.
bool enabled(const MetricDefinitions &definitions, const QString &id)
{
    return definitions.getAllMetrics().value(id).isEnabled();
}

// Picks out the metrics created from the CPU metrics text by their id prefix. None of the ids in
// definitions() has it, so an empty list means that the workflow added nothing.
QStringList addedIds(const MetricDefinitions &definitions)
{
    QStringList ids;
    for (const QString &id : definitions.getAllMetrics().keys()) {
        if (id.startsWith(QLatin1String("com.tavrel.strix.metrics.perf_event.")))
            ids << id;
    }
    return ids;
}

// A probe file of a host whose events are the names given.
void writeProbe(const QString &path, const QString &host, const QStringList &events)
{
    // All events share one code and type; the name alone tells the hosts' files apart.
    QJsonArray list;
    for (const QString &event : events)
        list.append(QJsonObject {{"EventName", event}, {"EventCode", "0x1"}, {"PerfEventType", "1"}});
    // The CPU id is the same in each probe file and equals the one the tests set as the target's,
    // so it cannot be used to choose between two hosts.
    const QJsonObject root {{"Hostname", host}, {"Cpu ID", "nothing"}, {"PerfEvents", list}};
    // The temporary installation starts empty, so the directories above the file have to be made
    // before it can be opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(root).toJson());
}

// A workflow in its configuration phase on top of a temporary installation. The global install
// path is redirected and the event table written before the workflow is built, so that it never
// sees the real installation. Only one should live at a time, as the install path is process-wide.
struct Start
{
    explicit Start(bool interactive = true)
        : commandLine(interactive)
    {
        ZorvaneGlobals *globals = Singleton<ZorvaneGlobals>::instance();
        // Kept so that the destructor can put the process-wide path back for the next test.
        previousInstall = globals->installPath();
        globals->setLocationsFromInstallPath(install.path());
        globals->setLocalConfigDir(QString());
        // The generalised events of the installed tables.
        const QString kernelEvents
            = install.filePath(QStringLiteral("lum/metrics/pmu-events/probe/kernel_provided_events.json"));
        QDir().mkpath(QFileInfo(kernelEvents).absolutePath());
        QFile events(kernelEvents);
        if (events.open(QIODevice::WriteOnly))
            events.write(R"([{"EventName": "cycles", "EventCode": "0x0", "PerfEventType": "0"}])");
        // Closing flushes the table to disk; the QFile would otherwise stay open until the
        // constructor ends, after the workflow has been built.
        events.close();
        workflow = std::make_unique<LUMWorkflow>(summary, LUMWorkflow::ConfigPhase);
    }
    // The body runs before the members are destroyed, so the path is restored while the workflow
    // still exists. An empty previous path is not written back.
    ~Start()
    {
        if (!previousInstall.isEmpty())
            Singleton<ZorvaneGlobals>::instance()->setLocationsFromInstallPath(previousInstall);
    }

    QString probePath(const QString &name) const
    {
        return install.filePath(QStringLiteral("lum/metrics/pmu-events/known-hosts/") + name);
    }

    // Members are destroyed in reverse order: the workflow goes first, then the summary it was
    // given, and the installation directory last. Keep the workflow at the end when adding
    // members.
    QTemporaryDir install;
    QString previousInstall;
    Config config;
    CommandLine commandLine;
    Messages messages;
    IOSummary summary;
    std::unique_ptr<LUMWorkflow> workflow;
};

} // namespace

// Each case sets the target CPU id and the metrics text on the configuration and then calls
// setMetricDefinitions(), which does the whole selection before it returns. The results are
// therefore checked straight away, without an event loop.
class TestLUMWorkflowCpuMetrics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void probesOfTheTargetHosts_data();
    void probesOfTheTargetHosts();
    void legacyPapiMetricsWin_data();
    void legacyPapiMetricsWin();
    void metricsFromAFile();
    void directoryOfTheMetricsFileName();
    void metricsTextErrors_data();
    void metricsTextErrors();
    void switchedOff();
};

void TestLUMWorkflowCpuMetrics::initTestCase()
{
    QVERIFY(installPortal());
}

void TestLUMWorkflowCpuMetrics::init()
{
    // Qt Test calls init() before every data row as well as every function, so no row starts with
    // the process state of the one before.
    resetProcess();
}

void TestLUMWorkflowCpuMetrics::probesOfTheTargetHosts_data()
{
    QTest::addColumn<int>("hosts");
    QTest::addColumn<QString>("probeFile");
    QTest::addColumn<QString>("metricsText");
    QTest::addColumn<QString>("added");
    // With zero hosts no probe file is written, and cycles can only come from the event table that
    // Start installs.
    QTest::newRow("no probe files") << 0 << QString() << "cycles"
                                    << "com.tavrel.strix.metrics.perf_event.cycles.rate";
    // The hyphen of the event name becomes an underscore in the metric id: host1-clock gives
    // host1_clock.
    QTest::newRow("one host") << 1 << "host1.json" << "host1-clock"
                              << "com.tavrel.strix.metrics.perf_event.host1_clock.rate";
    // Both files carry the same CPU id, and host2-clock is only in the second, so the row passes
    // only if the configured probe file decides.
    QTest::newRow("two hosts, the second") << 2 << "host2.json" << "host2-clock"
                                           << "com.tavrel.strix.metrics.perf_event.host2_clock.rate";
}

void TestLUMWorkflowCpuMetrics::probesOfTheTargetHosts()
{
    QFETCH(int, hosts);
    QFETCH(QString, probeFile);
    QFETCH(QString, metricsText);
    QFETCH(QString, added);
    Start start;
    for (int host = 1; host <= hosts; ++host)
        writeProbe(start.probePath(QStringLiteral("host%1.json").arg(host)),
                   QStringLiteral("host%1").arg(host), {QStringLiteral("host%1-clock").arg(host)});
    start.config.lum().setTargetHostCpuId(QStringLiteral("nothing"));
    if (!probeFile.isEmpty())
        start.config.lum().setTargetHostProbeFile(start.probePath(probeFile));
    start.config.lum().setPerfMetricsString(metricsText);
    // The spies must exist before setMetricDefinitions() is called, since the signals are emitted
    // during that call.
    QSignalSpy aborted(start.workflow.get(), &LUMWorkflow::startupAborted);
    QSignalSpy entered(start.workflow.get(), &LUMWorkflow::enteredStartupPhase);

    // The PAPI metric is off here, so nothing stands in the way of the new metrics.
    start.workflow->setMetricDefinitions(definitions(false));
    QVERIFY2(start.messages.shown.isEmpty(), qPrintable(start.messages.texts().join('\n')));
    QCOMPARE(aborted.count(), 0);
    QCOMPARE(entered.count(), 1);
    const MetricDefinitions result = start.workflow->metricDefinitions();
    QVERIFY(addedIds(result).contains(added));
    // The legacy perf metrics count the same counters.
    QVERIFY(!enabled(result, perf));
    QVERIFY(enabled(result, core));
    const LUMWorkflow::CpuMetricsSummary summary = start.workflow->cpuMetricsSummary();
    QVERIFY(!summary.fromFile);
    QCOMPARE(summary.rawInput, metricsText);
    // For text typed in directly the friendly form equals the input; the file case below is where
    // the two differ.
    QCOMPARE(summary.friendlyString, metricsText);
    QVERIFY(!summary.fullySpecified.isEmpty());
}

void TestLUMWorkflowCpuMetrics::legacyPapiMetricsWin_data()
{
    QTest::addColumn<bool>("papiEnabled");
    QTest::newRow("PAPI metric enabled") << true;
    QTest::newRow("PAPI metric disabled") << false;
}

void TestLUMWorkflowCpuMetrics::legacyPapiMetricsWin()
{
    QFETCH(bool, papiEnabled);
    Start start;
    start.config.lum().setTargetHostCpuId(QStringLiteral("nothing"));
    start.config.lum().setPerfMetricsString(QStringLiteral("cycles"));
    start.workflow->setMetricDefinitions(definitions(papiEnabled));
    QVERIFY(start.messages.shown.isEmpty());
    const MetricDefinitions result = start.workflow->metricDefinitions();
    QVERIFY(!enabled(result, perf));
    QVERIFY(enabled(result, core));
    // The workflow leaves the PAPI metric as it was given in both rows: it is the other side that
    // yields.
    QCOMPARE(enabled(result, papi), papiEnabled);
    if (papiEnabled) {
        // The perf metrics go, configurable ones too, and none is added.
        QVERIFY(!enabled(result, perfEvent));
        QVERIFY(addedIds(result).isEmpty());
        // The summary follows what was really added, so it is empty although the configuration
        // still says cycles.
        QVERIFY(start.workflow->cpuMetricsSummary().friendlyString.isEmpty());
    } else {
        QVERIFY(addedIds(result).contains("com.tavrel.strix.metrics.perf_event.cycles.rate"));
        QCOMPARE(start.workflow->cpuMetricsSummary().friendlyString, QStringLiteral("cycles"));
    }
}

void TestLUMWorkflowCpuMetrics::metricsFromAFile()
{
    Start start;
    const QString file = start.config.dir.filePath(QStringLiteral("events.txt"));
    {
        // The inner scope closes the file, and so flushes it, before the workflow reads it.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("cycles\n");
    }
    start.config.lum().setTargetHostCpuId(QStringLiteral("nothing"));
    // The same setting takes event names or the path of a file that holds them.
    start.config.lum().setPerfMetricsString(file);
    start.workflow->setMetricDefinitions(definitions(false));
    QVERIFY(start.messages.shown.isEmpty());
    const LUMWorkflow::CpuMetricsSummary summary = start.workflow->cpuMetricsSummary();
    QVERIFY(summary.fromFile);
    // The raw input is the path as configured, while the friendly string is the content of the
    // file without its trailing newline.
    QCOMPARE(summary.rawInput, file);
    QCOMPARE(summary.friendlyString, QStringLiteral("cycles"));
}

void TestLUMWorkflowCpuMetrics::directoryOfTheMetricsFileName()
{
    // A run without a user, so that the failure also has to show in the exit code checked at the
    // end.
    Start start(false);
    // The last part of the path is a valid event name, yet the whole path is what counts: it must
    // be reported as a file that cannot be opened and not be read as the event cycles.
    const QString directory = start.config.dir.filePath(QStringLiteral("cycles"));
    QVERIFY(QDir().mkpath(directory));
    start.config.lum().setTargetHostCpuId(QStringLiteral("nothing"));
    start.config.lum().setPerfMetricsString(directory);
    QSignalSpy aborted(start.workflow.get(), &LUMWorkflow::startupAborted);
    QSignalSpy entered(start.workflow.get(), &LUMWorkflow::enteredStartupPhase);
    start.workflow->setMetricDefinitions(definitions(false));
    QCOMPARE(aborted.count(), 1);
    QCOMPARE(entered.count(), 0);
    QCOMPARE(start.messages.shown.size(), 1);
    const LUMWorkflow::Message &message = start.messages.shown.first();
    QCOMPARE(message.kind, LUMWorkflow::Message::Critical);
    QCOMPARE(message.title, QStringLiteral("Tavrel LUM"));
    QVERIFY2(message.text.startsWith(QStringLiteral("Unable to open file '%1' : ").arg(directory)),
             qPrintable(message.text));
    // The text has to be longer than its prefix, that is, a reason follows the colon. The wording
    // of the reason is left open because it depends on the platform.
    QVERIFY(message.text.size() > QStringLiteral("Unable to open file '%1' : ").arg(directory).size());
    // Nothing changed.
    QVERIFY(enabled(start.workflow->metricDefinitions(), perf));
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 1);
}

void TestLUMWorkflowCpuMetrics::metricsTextErrors_data()
{
    QTest::addColumn<QByteArray>("metricsText");
    QTest::addColumn<bool>("inAFile");
    QTest::addColumn<QString>("text");
    QTest::newRow("misspelt event")
        << QByteArray("cycels") << false
        << "Error in CPU metrics specification string (target cpuid = nothing): cycels";
    // The length is passed explicitly because the bytes include a zero, at which the array would
    // otherwise end. The %1 stands for the file's path, known only once the test has its
    // directory.
    QTest::newRow("binary file") << QByteArray("\x01\x02\xff\xfe\x00\x7f", 6) << true
                                 << "Error in CPU metrics specification string (target cpuid = "
                                    "nothing): %1";
    // The quote and the bracket are opened and never closed; the text must come back unchanged in
    // the message.
    QTest::newRow("odd quoting") << QByteArray("[target='") << false
                                 << "Error in CPU metrics specification string (target cpuid = "
                                    "nothing): [target='";
}

void TestLUMWorkflowCpuMetrics::metricsTextErrors()
{
    QFETCH(QByteArray, metricsText);
    QFETCH(bool, inAFile);
    QFETCH(QString, text);
    Start start;
    // Latin-1 maps each byte to one character, so the inline rows reach the setting unaltered. For
    // the file row the value is replaced by the path below.
    QString setting = QString::fromLatin1(metricsText);
    if (inAFile) {
        setting = start.config.dir.filePath(QStringLiteral("metrics.bin"));
        QFile out(setting);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(metricsText);
        // The message quotes the setting, so for a file it names the path and not the unreadable
        // bytes.
        text = text.arg(setting);
    }
    start.config.lum().setTargetHostCpuId(QStringLiteral("nothing"));
    start.config.lum().setPerfMetricsString(setting);
    QSignalSpy aborted(start.workflow.get(), &LUMWorkflow::startupAborted);
    QSignalSpy entered(start.workflow.get(), &LUMWorkflow::enteredStartupPhase);
    start.workflow->setMetricDefinitions(definitions(false));
    QCOMPARE(aborted.count(), 1);
    QCOMPARE(entered.count(), 0);
    // Comparing the whole list also proves that only one message was shown.
    QCOMPARE(start.messages.texts(), QStringList {text});
    QVERIFY(!start.messages.shown.first().details.isEmpty());
    QVERIFY(enabled(start.workflow->metricDefinitions(), perf));
    QVERIFY(addedIds(start.workflow->metricDefinitions()).isEmpty());
    // Rejected text leaves no trace in the summary, just as the catalogue keeps its perf metric
    // and gains none.
    QVERIFY(start.workflow->cpuMetricsSummary().rawInput.isEmpty());
}

void TestLUMWorkflowCpuMetrics::switchedOff()
{
    Start start;
    start.config.lum().setTargetHostCpuId(QStringLiteral("nothing"));
    // The word none is a valid setting, not an unknown event: no message, no abort, and unlike
    // with cycles the perf metric is not replaced.
    start.config.lum().setPerfMetricsString(QStringLiteral("none"));
    QSignalSpy aborted(start.workflow.get(), &LUMWorkflow::startupAborted);
    start.workflow->setMetricDefinitions(definitions(false));
    QCOMPARE(aborted.count(), 0);
    QVERIFY(start.messages.shown.isEmpty());
    // The built-in perf metrics stay as they were.
    QVERIFY(enabled(start.workflow->metricDefinitions(), perf));
    QVERIFY(addedIds(start.workflow->metricDefinitions()).isEmpty());
}

QTEST_GUILESS_MAIN(TestLUMWorkflowCpuMetrics)
#include "tst_lumworkflowcpumetrics.moc"
