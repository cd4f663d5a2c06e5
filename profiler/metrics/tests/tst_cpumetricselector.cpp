#include "profiler/metrics/cpumetricselector.h"
#include "profiler/metrics/metricdefinitions.h"

#include <QtTest>

using zorvane::CpuMetricDescriptor;

namespace {

void write(const QString &root, const QString &relative, const QByteArray &bytes)
{
    const QString path = root + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QString golden(const char *name)
{
    QFile file(QStringLiteral(GOLDEN_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

const char *const kX86 = "GenuineIntel-6-55-4";

} // namespace

class TestCpuMetricSelector : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void defaultSelection();
    void disabledSelection();
    void codesFromTheTables();
    void textsOfASelection_data();
    void textsOfASelection();
    void targetInTheSelection();
    void categoriesAndLookups();
    void pebsOnlyIsNotAcceptable();
    void unknownCpu();
    void noTargetCpu();
    void probeEventsReplaceGeneralisedOnes();
    void neitherTypeEntryGetsEmptyCounter();
    void catalogueMetrics();
    void metricIds_data();
    void metricIds();
    void yardstickLines();
    void selectionEdits();
    void informationTextByCommand_data();
    void informationTextByCommand();
    void helpText();
    void templateText();
    void availText();
    void unknownCpuTexts();
    void columns_data();
    void columns();
    void longDescriptionWraps();

private:
    QScopedPointer<QTemporaryDir> m_dir;
    QString m_root;
};

void TestCpuMetricSelector::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path();
    write(m_root, "gpl/linux/x86/mapfile.csv", "GenuineIntel-6-55-[01234],v1,skylakex,core\n");
    write(m_root, "gpl/linux/x86/skylakex/cache.json", R"([
    {"EventName": "L1D.HIT", "EventCode": "0x51", "Category": "Cache", "BriefDescription": "Counts hits in the first level data cache of core"},
    {"EventName": "L1D.MISS", "EventCode": "0x52", "Category": "Cache", "BriefDescription": "Counts misses in the first level data cache of cpu"},
    {"EventName": "L2.LONG", "EventCode": "0x53", "Category": "Cache", "BriefDescription": "Counts the number of cycles during which the second level cache has an outstanding long request pending from the core, which stalls the pipeline until the data arrives from memory or from the third level cache, and is counted once per cycle of the co"},
    {"EventName": "L2.LONGER", "EventCode": "0x54", "Category": "Cache", "BriefDescription": "Counts the number of cycles during which the second level cache has an outstanding longer request pending from the core."}
]
)");
    write(m_root, "gpl/linux/x86/skylakex/pipeline.json", R"([
    {"EventName": "INST_RETIRED.ANY", "EventCode": "0xC0", "UMask": "0x01", "CounterMask": "2",
     "Category": "Pipeline", "BriefDescription": "Instructions retired",
     "PublicDescription": "Counts retired instructions"},
    {"EventName": "Zeta", "EventCode": "0x1", "Category": "Pipeline", "BriefDescription": "z"},
    {"EventName": "alpha", "EventCode": "0x2", "Category": "Pipeline"},
    {"EventName": "a-b:c", "EventCode": "0x3", "Category": "Pipeline", "MSRValue": "0x7"},
    {"EventName": "PEBS_ONLY", "EventCode": "0x4", "Category": "Pipeline", "PEBS": "2"},
    {"MetricName": "IPC", "MetricExpr": "a / b", "MetricGroup": "Pipeline"}
]
)");
    write(m_root, "probe/kernel_provided_events.json", R"([
    {"EventName": "cycles", "EventCode": "0x0", "PerfEventType": "0", "BriefDescription": "CPU cycles"}
]
)");
}

void TestCpuMetricSelector::defaultSelection()
{
    CpuMetricSelector selector((QDir(m_root)));
    QVERIFY(selector.setMetrics("default", QString()));
    QVERIFY(selector.isDefaultMetrics());
    QVERIFY(selector.isUsable());
    QVERIFY(selector.isTargetHostRequired());
    QCOMPARE(selector.friendlyString(CpuMetricSelector::IncludeGlobalAttributes), QStringLiteral("default"));
    QCOMPARE(selector.fullySpecifiedString(), QStringLiteral("[optional]"));
    QVERIFY(selector.setTargetCpu("X", PerfProbe()));
    QCOMPARE(selector.fullySpecifiedString(), QStringLiteral("[target='X']; [optional]"));
}

void TestCpuMetricSelector::disabledSelection()
{
    CpuMetricSelector selector((QDir(m_root)));
    QVERIFY(selector.isDisabled());
    QVERIFY(selector.setMetrics("", QString()));
    QVERIFY(selector.isDisabled());
    QVERIFY(!selector.isTargetHostRequired());
    QVERIFY(!selector.isShowInformationOnly());
    QVERIFY(!selector.isFromFile());
    QVERIFY(selector.setMetrics("# nothing\n", "/tmp/events.txt"));
    QVERIFY(selector.isFromFile());
    QCOMPARE(selector.rawInputFilename(), QStringLiteral("/tmp/events.txt"));
}

void TestCpuMetricSelector::codesFromTheTables()
{
    CpuMetricSelector selector((QDir(m_root)));
    QVERIFY(selector.setTargetCpu(kX86, PerfProbe()));
    QVERIFY(selector.setMetrics("inst_retired.any; cycles; a-b:c; raw{5}", QString()));
    const std::vector<CpuMetricDescriptor> events = selector.selectedEvents();
    QCOMPARE(events.size(), size_t(4));
    QCOMPARE(events[0], CpuMetricDescriptor("INST_RETIRED.ANY", 4, 0x020001C0, 0, 0));
    QCOMPARE(events[1], CpuMetricDescriptor("cycles", 0, 0, 0, 0));
    QCOMPARE(events[2], CpuMetricDescriptor("a-b:c", 4, 3, 7, 0));
    QCOMPARE(events[3], CpuMetricDescriptor("raw", 4, 5, 0, 0));
    QVERIFY(selector.isUsable());
    QVERIFY(!selector.hasEventWithoutCodes());
    QCOMPARE(selector.errorMessage(), QString());
}

void TestCpuMetricSelector::textsOfASelection_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("friendly");
    QTest::addColumn<QString>("friendlyWithAttributes");
    QTest::addColumn<QString>("full");

    const QString target = QStringLiteral("[target='%1']; ").arg(kX86);
    QTest::newRow("named") << "cycles;INST_RETIRED.ANY" << "cycles; INST_RETIRED.ANY"
                           << "cycles; INST_RETIRED.ANY"
                           << target + "cycles{0x0,0}; INST_RETIRED.ANY{0x20001c0,4}";
    QTest::newRow("attributes") << "[optional,noinherit];cycles" << "cycles" << "[optional,noinherit]; cycles"
                                << target + "[optional,noinherit]; ; cycles{0x0,0}";
    QTest::newRow("all attributes")
        << "[nopinned,noexclude=idle,noexclude=hv,noexclude=kernel,noinherit,optional]" << ""
        << "[optional,noinherit,nopinned,noexclude=kernel,noexclude=hv,noexclude=idle]"
        << target + "[optional,noinherit,nopinned,noexclude=kernel,noexclude=hv,noexclude=idle]; ";
    QTest::newRow("unknown name with codes") << "mine{60,hw}" << "mine{60,hw}" << "mine{60,hw}"
                                             << target + "mine{0x3c,0}";
    QTest::newRow("report lines") << "cycles[report(max,mean,g)]" << "cycles" << "cycles"
                                  << target + "cycles{0x0,0}; [report(cycles,max,mean,g)]";
}

void TestCpuMetricSelector::textsOfASelection()
{
    QFETCH(QString, selection);
    CpuMetricSelector selector((QDir(m_root)));
    selector.setTargetCpu(kX86, PerfProbe());
    QVERIFY(selector.setMetrics(selection, QString()));
    QTEST(selector.friendlyString(CpuMetricSelector::ExcludeGlobalAttributes), "friendly");
    QTEST(selector.friendlyString(CpuMetricSelector::IncludeGlobalAttributes), "friendlyWithAttributes");
    QTEST(selector.fullySpecifiedString(), "full");
    // The fully specified form is itself a selection that parses.
    CpuMetricSelector again((QDir(m_root)));
    QVERIFY2(again.setMetrics(selector.fullySpecifiedString(), QString()), qPrintable(again.errorMessage()));
    QCOMPARE(again.fullySpecifiedString(), selector.fullySpecifiedString());
}

void TestCpuMetricSelector::targetInTheSelection()
{
    CpuMetricSelector selector((QDir(m_root)));
    QVERIFY(selector.setMetrics(QStringLiteral("[target='%1']; Zeta").arg(kX86), QString()));
    QCOMPARE(selector.targetCpu(), QString(kX86));
    QCOMPARE(selector.selectedEvents().at(0), CpuMetricDescriptor("Zeta", 4, 1, 0, 0));
}

void TestCpuMetricSelector::categoriesAndLookups()
{
    CpuMetricSelector selector((QDir(m_root)));
    selector.setTargetCpu(kX86, PerfProbe());
    const QMap<QString, QVector<QString>> all = selector.allEvents();
    QCOMPARE(all.keys(), QStringList({"Cache", "Pipeline", "kernel_provided_events"}));
    // Case-sensitive order: capitals first; no PEBS-only event, no metric.
    QCOMPARE(all.value("Pipeline"), QVector<QString>({"INST_RETIRED.ANY", "Zeta", "a-b:c", "alpha"}));
    QCOMPARE(selector.eventsForCategory("Cache").size(), 4);
    QVERIFY(selector.eventsForCategory("none").isEmpty());
    QCOMPARE(selector.getEvent(QStringLiteral("ZETA")).getBriefDescription(), QStringLiteral("z"));
    QCOMPARE(selector.getEvent(std::string("l1d.hit")).getName(), QStringLiteral("L1D.HIT"));
    QVERIFY(selector.getEvent(QStringLiteral("IPC")).isNull());
    QCOMPARE(selector.getMetricDescriptor("zeta"), CpuMetricDescriptor("zeta", 4, 1, 0, 0));
    CpuMetricDescriptor named("Inst_Retired.Any");
    selector.assignEventCode(named);
    QCOMPARE(named.configCode(), quint64(0x020001C0));
}

void TestCpuMetricSelector::pebsOnlyIsNotAcceptable()
{
    CpuMetricSelector selector((QDir(m_root)));
    selector.setTargetCpu(kX86, PerfProbe());
    QVERIFY(!selector.setMetrics("PEBS_ONLY", QString()));
    QVERIFY(selector.errorMessage().startsWith("1.1-9: unknown event 'PEBS_ONLY'"));
    QVERIFY(selector.getEvent(QStringLiteral("PEBS_ONLY")).isNull());
}

void TestCpuMetricSelector::unknownCpu()
{
    const QString notRecognised = QStringLiteral(
        "The CPU id 'nothing' of the target host is not recognised. Only the generalized metrics known to Linux "
        "Perf are supported on this hardware.\n");
    CpuMetricSelector selector((QDir(m_root)));
    // The generalised events are still offered, with codes.
    QVERIFY(selector.setTargetCpu("nothing", PerfProbe()));
    QVERIFY(selector.setMetrics("cycles", QString()));
    QCOMPARE(selector.getCpuIdNotRecognisedMessage(), notRecognised);
    QVERIFY(!selector.setMetrics("cycels", QString()));
    QCOMPARE(selector.errorMessage(), notRecognised + "1.1-6: unknown event 'cycels', did you mean cycles?\n"
                                                      "      | cycels\n"
                                                      "        ^~~~~~\n");
}

void TestCpuMetricSelector::noTargetCpu()
{
    CpuMetricSelector selector((QDir(m_root)));
    QVERIFY(!selector.setTargetCpu(QString(), PerfProbe()));
    // No acceptable names: the name is taken, and lacks codes.
    QVERIFY(!selector.setMetrics("cycles", QString()));
    QVERIFY(!selector.isUsable());
    QVERIFY(selector.errorMessage().startsWith("The CPU id '' of the target host is not recognised."));
    // After a target, an empty one empties the categories but keeps the events.
    selector.setTargetCpu(kX86, PerfProbe());
    QVERIFY(!selector.setTargetCpu(QString(), PerfProbe()));
    QVERIFY(selector.allEvents().isEmpty());
    QVERIFY(!selector.getEvent(QStringLiteral("zeta")).isNull());
}

void TestCpuMetricSelector::probeEventsReplaceGeneralisedOnes()
{
    const PerfProbe probe("/p/host.json", "host", kX86,
                          {PmuEvent({{"EventName", "task-clock"}, {"EventCode", "0x1"}, {"PerfEventType", "1"},
                                     {"Strix/Category", "host"}})});
    CpuMetricSelector selector((QDir(m_root)));
    QVERIFY(selector.setTargetCpu(kX86, probe));
    QVERIFY(selector.allEvents().contains("host"));
    QVERIFY(!selector.allEvents().contains("kernel_provided_events"));
    QVERIFY(selector.setMetrics("task-clock", QString()));
    QCOMPARE(selector.selectedEvents().at(0), CpuMetricDescriptor("task-clock", 1, 1, 0, 0));
    // A target named in the text is resolved without the probe.
    QVERIFY(selector.setMetrics(QStringLiteral("[target='%1']; cycles").arg(kX86), QString()));
}

void TestCpuMetricSelector::neitherTypeEntryGetsEmptyCounter()
{
    const PerfProbe probe("/p/arm.json", "arm", "nothing", {PmuEvent({{"ArchStdEvent", "STD_EVENT"}})});
    CpuMetricSelector selector((QDir(m_root)));
    selector.setTargetCpu("nothing", probe);
    QVERIFY(selector.setMetrics("std_event", QString()));
    QCOMPARE(selector.selectedEvents().at(0), CpuMetricDescriptor("STD_EVENT", 4, 0, 0, 0));
    QVERIFY(selector.allEvents().isEmpty());
}

void TestCpuMetricSelector::catalogueMetrics()
{
    CpuMetricSelector selector((QDir(m_root)));
    selector.setTargetCpu(kX86, PerfProbe());
    QVERIFY(selector.setMetrics("INST_RETIRED.ANY; a-b:c; INST_RETIRED.ANY", QString()));
    MetricDefinitions definitions;
    selector.addToMetricDefinitions(definitions);
    QCOMPARE(definitions.getTargetCpuId(), QString(kX86));

    const MetricSource source = definitions.getSources().value("perf_event_src");
    QCOMPARE(source.getSharedLibrary(), QStringLiteral("lib-perf_event.so"));
    QCOMPARE(source.data().toString(), selector.fullySpecifiedString());
    QCOMPARE(source.getStartProfilingFunctionName(), QStringLiteral("zorvane_perf_event_start_profiling"));
    QCOMPARE(source.getStopProfilingFunctionName(), QStringLiteral("zorvane_perf_event_stop_profiling"));

    const QString rateId = "com.tavrel.strix.metrics.perf_event.INST_RETIRED.ANY.rate";
    const QString totalId = "com.tavrel.strix.metrics.perf_event.INST_RETIRED.ANY.total";
    const MetricGroup group = definitions.getGroups().value("ConfiguredCpuMetrics");
    QCOMPARE(group.getDisplayName(), QStringLiteral("Linux perf CPU events"));
    QCOMPARE(group.getDescription(), QStringLiteral("CPU metrics obtained via perf_event_open"));
    QCOMPARE(group.getMetricIds(),
             QStringList({rateId, "com.tavrel.strix.metrics.perf_event.a_b.c.rate"}));
    QCOMPARE(definitions.getAllMetrics().size(), 4);

    const Metric rate = definitions.getAllMetrics().value(rateId);
    QCOMPARE(rate.getFunctionName(), QStringLiteral("zorvane_perf_event_getEventsSinceLastSample"));
    QCOMPARE(rate.getInitFunctionName(), QStringLiteral("zorvane_perf_event_init_getEventsSinceLastSample"));
    QCOMPARE(rate.data().toString(), QStringLiteral("INST_RETIRED.ANY"));
    QVERIFY(rate.getDivideBySampleTime());
    QCOMPARE(rate.getUnits(), QStringLiteral("/s"));
    QCOMPARE(rate.getIntegralMetric(), totalId);
    QVERIFY(!rate.isAccumulate());
    QCOMPARE(rate.getDisplayName(), QStringLiteral("INST_RETIRED.ANY"));
    QCOMPARE(rate.getDisplayUnits(), QStringLiteral("events /s"));
    QCOMPARE(rate.getDescription(), QStringLiteral("Counts retired instructions"));
    QCOMPARE(rate.getSourceId(), QStringLiteral("perf_event_src"));
    QCOMPARE(rate.getDataType(), QStringLiteral("double"));
    QCOMPARE(rate.getType(), QStringLiteral("cpu_events"));
    QCOMPARE(rate.getGraphColour(), QStringLiteral("SpecialLine6"));
    QCOMPARE(rate.getSignificantFigures(), 3u);
    QCOMPARE(rate.getDecimalPlaces(), 2u);
    QVERIFY(rate.getAutoDisplayFactor());
    QVERIFY(rate.isEnabled());
    QVERIFY(!rate.getBackfill());
    QVERIFY(!rate.isOnePerNode());

    const Metric total = definitions.getAllMetrics().value(totalId);
    QCOMPARE(total.getFunctionName(), QStringLiteral("zorvane_perf_event_getTotalEvents"));
    QCOMPARE(total.getUnits(), QStringLiteral("events"));
    QVERIFY(!total.getDivideBySampleTime());
    QVERIFY(total.isAccumulate());
    QVERIFY(total.getIntegralMetric().isEmpty());
    QCOMPARE(total.getDisplayName(), QStringLiteral("Total INST_RETIRED.ANY events"));
    QCOMPARE(total.getDescription(),
             QStringLiteral("Total number of INST_RETIRED.ANY events since sampling started"));
    QVERIFY(total.getDisplayUnits().isEmpty());
}

void TestCpuMetricSelector::metricIds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("id");
    QTest::newRow("rate") << "a-b:c" << 0 << "com.tavrel.strix.metrics.perf_event.a_b.c.rate";
    QTest::newRow("total") << "x" << 1 << "com.tavrel.strix.metrics.perf_event.x.total";
    QTest::newRow("other") << "x" << 7 << "com.tavrel.strix.metrics.perf_event.x.";
}

void TestCpuMetricSelector::metricIds()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    CpuMetricSelector selector((QDir(m_root)));
    QTEST(selector.eventNameToMetricId(name, CpuMetricSelector::MetricType(type)), "id");
}

void TestCpuMetricSelector::yardstickLines()
{
    CpuMetricSelector selector((QDir(m_root)));
    selector.setMetrics("a{1}; b{2}", QString());
    const auto lines = selector.yardstickLines();
    QCOMPARE(lines.size(), size_t(2));
    QCOMPARE(lines[1], zorvane::CpuMetricYardstickLine("b", zorvane::CpuMetricParserTypes::SampleMean,
                                                       zorvane::CpuMetricParserTypes::AggregationMean,
                                                       "cpu_events_per_second"));
    selector.setMetrics("a{1}[report(min,max,g)]; b{2}", QString());
    QCOMPARE(selector.yardstickLines().size(), size_t(1));
}

void TestCpuMetricSelector::selectionEdits()
{
    CpuMetricSelector selector((QDir(m_root)));
    selector.setMetrics("a{1}; b{2}", QString());
    const CpuMetricDescriptor c("c");
    selector.addSelectedEvent(c);
    QCOMPARE(selector.indexOfSelectedEvent(c), 2);
    QVERIFY(!selector.isUsable());
    selector.removeSelectedEvent(0);
    QCOMPARE(selector.indexOfSelectedEvent(CpuMetricDescriptor("b", 4, 2, 0, 0)), 0);
    QCOMPARE(selector.indexOfSelectedEvent(CpuMetricDescriptor("b")), -1);
    // A reparse rebuilds the selection from the text.
    selector.setMetrics("a{1}", QString());
    QCOMPARE(selector.selectedEvents().size(), size_t(1));
}

void TestCpuMetricSelector::informationTextByCommand_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("null");
    QTest::addColumn<QString>("start");
    QTest::newRow("help") << "help" << false << "Use Linux perf";
    QTest::newRow("list") << "list" << false << "-------- Cache --------\nL1D.HIT\nL1D.MISS\n";
    QTest::newRow("avail") << "avail" << false << "-------- Cache --------\nL1D.HIT         \nL1D.MISS        \n";
    QTest::newRow("template") << "template" << false << "## Perf metrics specification file for F\n";
    QTest::newRow("events") << "cycles" << true << "";
    QTest::newRow("default") << "default" << true << "";
    QTest::newRow("disable") << "none" << true << "";
}

void TestCpuMetricSelector::informationTextByCommand()
{
    QFETCH(QString, selection);
    QFETCH(bool, null);
    QFETCH(QString, start);
    CpuMetricSelector selector((QDir(m_root)));
    selector.setTargetCpu(kX86, PerfProbe());
    selector.setMetrics(selection, QString());
    const QString text = selector.informationText("F", "L");
    QCOMPARE(text.isNull(), null);
    QVERIFY2(null || text.startsWith(start), qPrintable(text.left(200)));
    QCOMPARE(selector.isShowInformationOnly(), !null);
}

void TestCpuMetricSelector::helpText()
{
    CpuMetricSelector selector((QDir(m_root)));
    const QString expected = golden("help.txt");
    QVERIFY(!expected.isEmpty());
    QCOMPARE(selector.getHelpText("Strix Profiler", "strix-run"), expected);
    QCOMPARE(expected.count('\n'), 65);
}

void TestCpuMetricSelector::templateText()
{
    CpuMetricSelector selector((QDir(m_root)));
    selector.setTargetCpu(kX86, PerfProbe());
    const QString expected = golden("template.txt");
    QVERIFY(!expected.isEmpty());
    QCOMPARE(selector.getTemplateText("Strix Profiler", "strix-run"), expected);
}

void TestCpuMetricSelector::availText()
{
    CpuMetricSelector selector((QDir(m_root)));
    selector.setTargetCpu(kX86, PerfProbe());
    QCOMPARE(selector.getAvailText("F", "L", CpuMetricSelector::AvailInColumns),
             QStringLiteral("-------- Cache --------\n"
                            "L1D.HIT         \nL1D.MISS        \nL2.LONG         \nL2.LONGER       \n"
                            "\n-------- Pipeline --------\n"
                            "INST_RETIRED.ANY        \nZeta                    \na-b:c                   \n"
                            "alpha                   \n"
                            "\n-------- kernel_provided_events --------\ncycles  \n"));
}

void TestCpuMetricSelector::unknownCpuTexts()
{
    CpuMetricSelector selector((QDir(m_root)));
    selector.setTargetCpu("nothing", PerfProbe());
    const QString message = selector.getCpuIdNotRecognisedMessage();
    QCOMPARE(selector.getAvailText("F", "L", CpuMetricSelector::AvailOnePerLine),
             "NB: " + message + "\n-------- kernel_provided_events --------\ncycles\n");
    const QString text = selector.getTemplateText("F", "L");
    QVERIFY(text.contains("[target='nothing']\n\n## NB: This CPU id is not recognised. Only the generalized metrics\n"
                          "## known to Linux Perf will be listed.\n\n## Uncomment the lines"));
}

void TestCpuMetricSelector::columns_data()
{
    QTest::addColumn<QVector<QString>>("texts");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("result");

    QVector<QString> ten;
    for (int i = 0; i < 10; ++i)
        ten << QString("name%1xxxxx").arg(i);
    QString expected;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 5; ++column)
            expected += ten.at(row + 2 * column).leftJustified(16);
        expected += '\n';
    }
    QTest::newRow("ten of ten at 80") << ten << 80 << expected;
    QTest::newRow("none") << QVector<QString>() << 80 << "";
    QTest::newRow("six characters pad to 8") << QVector<QString> {"abcdef", "a"} << 0 << "abcdef  \na       \n";
    QTest::newRow("seven pad to 16") << QVector<QString> {"abcdefg"} << 0 << "abcdefg         \n";
    QTest::newRow("width equal to the column") << QVector<QString> {"a", "b"} << 8 << "a       \nb       \n";
}

void TestCpuMetricSelector::columns()
{
    QFETCH(QVector<QString>, texts);
    QFETCH(int, width);
    CpuMetricSelector selector((QDir(m_root)));
    QTEST(selector.getTextInColumns(texts, width), "result");
}

void TestCpuMetricSelector::longDescriptionWraps()
{
    CpuMetricSelector selector((QDir(m_root)));
    selector.setTargetCpu(kX86, PerfProbe());
    const QStringList lines = selector.getTemplateText("F", "L").split('\n');
    const int at = lines.indexOf("# L2.LONG");
    QVERIFY(at > 3);
    for (int i = at - 3; i < at; ++i) {
        QVERIFY(lines.at(i).startsWith("## "));
        QVERIFY(lines.at(i).size() <= 103);
        QVERIFY(!lines.at(i).endsWith(' '));
        QVERIFY(lines.at(i).at(3) != ' ');
    }
}

QTEST_GUILESS_MAIN(TestCpuMetricSelector)
#include "tst_cpumetricselector.moc"
