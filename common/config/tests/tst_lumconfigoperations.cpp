// The operations through which the program changes the profiler's settings:
// which notification group each setter announces and when, and the rules by
// which command-line metric lists, build directories, remark filters and the
// environment capture choice combine with the stored settings.
#include "common/config/lumconfig.h"

#include <QtTest>

#include <functional>

using Change = std::function<void(LUMConfig &)>;
// QTest::addColumn() and QFETCH() carry a column's values through Qt's meta-type system, which has
// to know the type. The macro must stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Change)

namespace {

// The spy keeps one argument list per emission, and the first argument is the group's name. Order
// and repeats are kept, so comparing the result with a list checks what was announced, how often
// and in which order.
QStringList groupsOf(const QSignalSpy &spy)
{
    QStringList groups;
    for (const QVariantList &arguments : spy)
        groups.append(arguments.at(0).toString());
    return groups;
}

} // namespace

// Each test builds its own LUMConfig and calls setDefaults() on it, so no state passes from one
// test or data row to the next and no settings file is read. Qt Test pairs a slot with its rows by
// name: announcements_data() fills the table that announcements() fetches from.
class tst_LUMConfigOperations : public QObject
{
    Q_OBJECT

private slots:
    void announcements_data();
    void announcements();
    void gettersFollowSetters();

    void commandLineMetrics_data();
    void commandLineMetrics();
    void setMetricListsReplaceOnly();

    void threshold_data();
    void threshold();

    void buildDirectories();
    void hiddenRemarkKinds();
    void hiddenPasses();
    void excludedRemarks();
    void captureEnvironment_data();
    void captureEnvironment();
};

// What each setter announces: given the settings at their defaults, the
// change applied, and the groups announced in order. "Always" setters
// announce also an unchanged value; "on change" setters only a new one.
void tst_LUMConfigOperations::announcements_data()
{
    // The columns are filled by position, so their order here must match the order in which the
    // row helper streams its values.
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("groups");

    const QStringList none;
    const QStringList psv {"lum parallel stack view"};
    const QStringList post {"lum postprocessing"};
    const QStringList duration {"lum sampler duration"};
    const QStringList gpu {"gpu profiling"};
    const QStringList spe {"spe configuration"};
    const QStringList speTable {"lum spe table"};
    const QStringList remarks {"compiler remarks"};
    const QStringList configurable {"configurable metrics"};

    // Taking a Change parameter turns each lambda into the std::function type of the column. A
    // lambda streamed directly would have a type of its own, which does not match the declared
    // column.
    auto row = [](const char *name, Change change, const QStringList &groups) {
        QTest::newRow(name) << change << groups;
    };

    // Both metric lists are empty by default, so this row and the next store what is already there
    // and still expect an announcement.
    row("enabled metrics", [](LUMConfig &c) { c.setEnabledMetrics({}); }, {"enabled metrics"});
    row("disabled metrics", [](LUMConfig &c) { c.setDisabledMetrics({}); }, {"disabled metrics"});
    // A metric can move from one list to the other, so both groups are announced, the enabled one
    // first. That holds even here, where no metric is named and neither list changes.
    row("command-line enabled", [](LUMConfig &c) { c.applyCommandLineEnabledMetrics({}); },
        {"enabled metrics", "disabled metrics"});
    row("command-line disabled", [](LUMConfig &c) { c.applyCommandLineDisabledMetrics({"x"}); },
        {"enabled metrics", "disabled metrics"});

    // Stack view columns: always, also with the value already stored.
    row("psv self same", [](LUMConfig &c) { c.setPsvSelfColumnVisible(false); }, psv);
    // The value differs from the default here, yet the expected result is that of the row above:
    // one announcement, whatever was stored before.
    row("psv self new", [](LUMConfig &c) { c.setPsvSelfColumnVisible(true); }, psv);
    row("psv child", [](LUMConfig &c) { c.setPsvChildColumnVisible(false); }, psv);
    row("psv mpi", [](LUMConfig &c) { c.setPsvMpiColumnVisible(true); }, psv);
    row("psv omp", [](LUMConfig &c) { c.setPsvOmpOverheadColumnVisible(true); }, psv);
    row("psv position", [](LUMConfig &c) { c.setPsvPositionColumnVisible(true); }, psv);
    row("psv source", [](LUMConfig &c) { c.setPsvSourceColumnVisible(true); }, psv);
    row("psv regions", [](LUMConfig &c) { c.setPsvRegionsTimeColumnVisible(false); }, psv);
    row("psv library", [](LUMConfig &c) { c.setPsvLibraryColumnVisible(true); }, psv);

    // From here many rows come in pairs. The "same" row passes the default itself, which also pins
    // that default: if it were no longer 0, 50, 35 or 425 in this group, the setter would see a
    // new value, announce it, and the row would fail.
    row("time display same", [](LUMConfig &c) { c.setTimeDisplayMode(0); }, none);
    row("time display new", [](LUMConfig &c) { c.setTimeDisplayMode(4); }, {"lum time display"});
    row("graph height same", [](LUMConfig &c) { c.setNormalMetricGraphHeight(50); }, none);
    row("graph height new", [](LUMConfig &c) { c.setNormalMetricGraphHeight(60); },
        {"lum metric graphs"});
    row("lumdiff height same", [](LUMConfig &c) { c.setLumDiffMetricGraphHeight(35); }, none);
    row("lumdiff height new", [](LUMConfig &c) { c.setLumDiffMetricGraphHeight(36); },
        {"lum metric graphs"});
    // The resize cap shares its group with the two graph heights, so a listener to that group
    // cannot tell from the announcement which of the three has changed.
    row("resize cap same", [](LUMConfig &c) { c.setMetricViewAutoResizeCap(425); }, none);
    row("resize cap new", [](LUMConfig &c) { c.setMetricViewAutoResizeCap(1); },
        {"lum metric graphs"});

    // Back to setters that announce in any case: folding is on by default and is set to on again.
    // The rows down to the sampler durations follow the same rule.
    row("autofold same", [](LUMConfig &c) { c.setAutoFoldUnsampledBlocks(true); }, {"lum editor"});
    row("threshold same", [](LUMConfig &c) { c.setInsignificantNodeThreshold(0.01); }, post);
    row("no-debug external", [](LUMConfig &c) { c.setTreatNoDebugAsExternal(false); }, post);
    row("include external", [](LUMConfig &c) { c.setIncludeExternalInPSV(true); }, post);
    row("output file", [](LUMConfig &c) { c.setOutputFile(QString()); }, post);
    row("delay same", [](LUMConfig &c) { c.setDelayStartSamplingSeconds(0); }, duration);
    row("stop same", [](LUMConfig &c) { c.setStopSamplingSeconds(0); }, duration);
    row("stop new", [](LUMConfig &c) { c.setStopSamplingSeconds(30); }, duration);

    row("kernel analysis same", [](LUMConfig &c) { c.setCudaPcSamplingEnabled(false); }, none);
    row("kernel analysis new", [](LUMConfig &c) { c.setCudaPcSamplingEnabled(true); }, gpu);
    row("transfer analysis same", [](LUMConfig &c) { c.setCudaMemcpyAnalysisEnabled(false); },
        none);
    row("transfer analysis new", [](LUMConfig &c) { c.setCudaMemcpyAnalysisEnabled(true); }, gpu);
    row("spe same", [](LUMConfig &c) { c.setSPEEnabled(false); }, none);
    row("spe new", [](LUMConfig &c) { c.setSPEEnabled(true); }, spe);
    row("spe pop-up same", [](LUMConfig &c) { c.setSPEPopUpHidden(false); }, none);
    row("spe pop-up new", [](LUMConfig &c) { c.setSPEPopUpHidden(true); }, spe);
    row("spe filter same", [](LUMConfig &c) { c.setSPEFilter(""); }, none);
    row("spe filter new", [](LUMConfig &c) { c.setSPEFilter("load"); }, spe);
    // The SPE table's columns are visible by default, so true is the unchanged value and false the
    // new one, the reverse of the SPE switches above. They also have a group apart from the one
    // for the SPE settings.
    row("spe position same", [](LUMConfig &c) { c.setSPEPositionColumnVisible(true); }, none);
    row("spe position new", [](LUMConfig &c) { c.setSPEPositionColumnVisible(false); }, speTable);
    row("spe source new", [](LUMConfig &c) { c.setSPESourceColumnVisible(false); }, speTable);
    row("spe hits new", [](LUMConfig &c) { c.setSPEHitsColumnVisible(false); }, speTable);
    row("spe library same", [](LUMConfig &c) { c.setSPELibraryColumnVisible(true); }, none);
    row("spe library new", [](LUMConfig &c) { c.setSPELibraryColumnVisible(false); }, speTable);

    // No group is announced for the matrix type, so code that depends on it cannot rely on
    // lumConfigChanged and has to read the value when it needs it. The same goes for the other
    // rows below that expect none for a new value.
    row("matrix type", [](LUMConfig &c) { c.setMpiCommMatrixType(MpiCommMatrixType::Bytes); },
        none);
    row("capture environment",
        [](LUMConfig &c) { c.setCaptureEnvironmentVariables(true, true); }, none);
    row("build directories same", [](LUMConfig &c) { c.setBuildDirectories({}); }, none);
    row("build directories new", [](LUMConfig &c) { c.setBuildDirectories({"/a"}); },
        {"user build"});
    row("remarks same", [](LUMConfig &c) { c.setCompilerRemarksEnabled(false); }, none);
    row("remarks new", [](LUMConfig &c) { c.setCompilerRemarksEnabled(true); }, remarks);
    // Hiding a kind adds it to an empty list, which is a change. Showing one that was not hidden,
    // as in the next row, leaves the list alone and stays silent. The two pass rows further down
    // follow the same rule.
    row("hide kind", [](LUMConfig &c) { c.setCompilerRemarkKindHidden(RemarkKind::Success, true); },
        remarks);
    row("show kind not hidden",
        [](LUMConfig &c) { c.setCompilerRemarkKindHidden(RemarkKind::Success, false); }, none);
    row("hide pass", [](LUMConfig &c) { c.setOptimisationPassHidden("inline", true); }, remarks);
    row("show pass not hidden", [](LUMConfig &c) { c.setOptimisationPassHidden("inline", false); },
        none);
    row("embed remarks", [](LUMConfig &c) { c.setEmbedCompilerRemarks(true); }, none);
    row("excluded remarks",
        [](LUMConfig &c) { c.setExcludedCompilerRemarks({"Failed", "vectorize"}); }, none);
    row("selected ranks", [](LUMConfig &c) { c.setSelectedRanks("0-3"); }, none);
    // Unlike the rank list above, the perf metrics are announced also when the stored value is
    // given again.
    row("perf metrics same", [](LUMConfig &c) { c.setPerfMetricsString(QString()); },
        configurable);
    row("target host", [](LUMConfig &c) { c.setTargetHostCpuId("x"); }, configurable);
    row("probe file", [](LUMConfig &c) { c.setTargetHostProbeFile("p"); }, configurable);
    row("taa same", [](LUMConfig &c) { c.setTAADisplayLogicalIndexes(false); }, none);
    row("taa new", [](LUMConfig &c) { c.setTAADisplayLogicalIndexes(true); },
        {"taa configuration"});
}

void tst_LUMConfigOperations::announcements()
{
    QFETCH(Change, change);
    QFETCH(QStringList, groups);

    LUMConfig config;
    config.setDefaults();
    // The spy is attached after setDefaults(), so whatever that call may emit is not counted and
    // the list holds only what the row's change announces.
    QSignalSpy changed(&config, &LUMConfig::lumConfigChanged);
    change(config);
    QCOMPARE(groupsOf(changed), groups);
}

// Sets the values first and reads them all back afterwards, so a setter that overwrote a
// neighbour's value would show up as well.
void tst_LUMConfigOperations::gettersFollowSetters()
{
    LUMConfig config;
    config.setDefaults();
    config.setOutputFile("run.lum");
    config.setDelayStartSamplingSeconds(5);
    config.setStopSamplingSeconds(60);
    config.setSelectedRanks("0,2-4");
    config.setEmbedCompilerRemarks(true);
    config.setMpiCommMatrixType(MpiCommMatrixType::Bytes);
    config.setPerfMetricsString("cycles");
    QCOMPARE(config.getOutputFile(), QString("run.lum"));
    // QCOMPARE() wants the same type on both sides, hence the unsigned literals here and the
    // explicitly built MpiCommMatrixType below.
    QCOMPARE(config.getDelayStartSamplingSeconds(), 5u);
    QCOMPARE(config.getStopSamplingSeconds(), 60u);
    QCOMPARE(config.getSelectedRanks(), QString("0,2-4"));
    QVERIFY(config.embedCompilerRemarks());
    QCOMPARE(config.mpiCommMatrixType(), MpiCommMatrixType(MpiCommMatrixType::Bytes));
    QCOMPARE(config.getPerfMetricsString(), QString("cycles"));

    // None of the run-only settings reaches a file.
    ConfigMap map;
    // Both levels are written into one map, so the single loop below covers the system and the
    // user settings together.
    config.writeToSystemConfigMap(map);
    config.writeToUserConfigMap(map);
    // The search goes by value and not by key, so it finds the output file or the rank list under
    // whatever block and key they might be written. qAsConst() keeps the loop from detaching the
    // shared container.
    for (const ConfigCouples &couples : qAsConst(map)) {
        for (const QString &value : couples) {
            QVERIFY(value != "run.lum");
            QVERIFY(value != "0,2-4");
        }
    }
}

void tst_LUMConfigOperations::commandLineMetrics_data()
{
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");
    QTest::addColumn<bool>("enable");
    QTest::addColumn<QStringList>("metrics");
    QTest::addColumn<QStringList>("enabledAfter");
    QTest::addColumn<QStringList>("disabledAfter");

    // "a" is already enabled and keeps its place, while "c" leaves the disabled list and is
    // appended: a,b plus c gives a,b,c, and only d stays disabled.
    QTest::newRow("enable moves from disabled")
        << QStringList {"a", "b"} << QStringList {"c", "d"} << true << QStringList {"c", "a"}
        << QStringList {"a", "b", "c"} << QStringList {"d"};
    // Both copies of "a" must go from the enabled list. If one remained, the metric would be
    // enabled and disabled at once.
    QTest::newRow("disable removes every copy")
        << QStringList {"a", "a", "b"} << QStringList {} << false << QStringList {"a"}
        << QStringList {"b"} << QStringList {"a"};
    // Repeats vanish from the stored lists and from the given one: a,b,a becomes a,b, then "c" is
    // added once and "b" is already there. The other list is cleaned too, x,x becoming x, though
    // none of its metrics is named.
    QTest::newRow("enable drops duplicates")
        << QStringList {"a", "b", "a"} << QStringList {"x", "x"} << true
        << QStringList {"c", "b", "c"} << QStringList {"a", "b", "c"} << QStringList {"x"};
    // The same rules in the other direction: "b" moves over and "e", known to neither list, is
    // simply appended, so d becomes d,b,e in the order given.
    QTest::newRow("disable mirror")
        << QStringList {"a", "b", "c"} << QStringList {"d"} << false << QStringList {"b", "e"}
        << QStringList {"a", "c"} << QStringList {"d", "b", "e"};
    // Even an empty command-line list removes the repeats on both sides.
    QTest::newRow("nothing named") << QStringList {"a", "a"} << QStringList {"b", "b"} << true
                                   << QStringList {} << QStringList {"a"} << QStringList {"b"};
}

void tst_LUMConfigOperations::commandLineMetrics()
{
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    QFETCH(bool, enable);
    QFETCH(QStringList, metrics);
    QFETCH(QStringList, enabledAfter);
    QFETCH(QStringList, disabledAfter);

    LUMConfig config;
    config.setDefaults();
    config.setEnabledMetrics(enabled);
    config.setDisabledMetrics(disabled);
    // The two setters above announce each time they are called, so the spy may only be created
    // after the lists are filled.
    QSignalSpy changed(&config, &LUMConfig::lumConfigChanged);
    if (enable)
        config.applyCommandLineEnabledMetrics(metrics);
    else
        config.applyCommandLineDisabledMetrics(metrics);
    QCOMPARE(config.getEnabledMetrics(), enabledAfter);
    QCOMPARE(config.getDisabledMetrics(), disabledAfter);
    // One call gives exactly one announcement per list, with the enabled list first whichever
    // direction the metrics move.
    QCOMPARE(groupsOf(changed), (QStringList {"enabled metrics", "disabled metrics"}));
}

// The id named by both options goes where the option applied last puts it.
void tst_LUMConfigOperations::setMetricListsReplaceOnly()
{
    LUMConfig config;
    config.setDefaults();
    // Enabling puts "a" into the enabled list, and disabling then moves it over, leaving that list
    // empty. With the calls swapped, "a" would end up enabled.
    config.applyCommandLineEnabledMetrics({"a"});
    config.applyCommandLineDisabledMetrics({"a"});
    QCOMPARE(config.getEnabledMetrics(), QStringList {});
    QCOMPARE(config.getDisabledMetrics(), QStringList {"a"});

    // The plain setters neither de-duplicate nor touch the other list.
    config.setEnabledMetrics({"a", "a"});
    // "a" is now in both lists: keeping them apart is the work of the command-line methods alone.
    QCOMPARE(config.getEnabledMetrics(), (QStringList {"a", "a"}));
    QCOMPARE(config.getDisabledMetrics(), QStringList {"a"});
}

void tst_LUMConfigOperations::threshold_data()
{
    QTest::addColumn<double>("given");
    QTest::addColumn<double>("stored");

    // The stored value is limited to the range from 0 to 1: -0.5 becomes 0 and 7 becomes 1, while
    // both ends and the values between them stay as given.
    QTest::newRow("negative") << -0.5 << 0.0;
    QTest::newRow("above one") << 7.0 << 1.0;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("one") << 1.0 << 1.0;
    QTest::newRow("inside") << 0.2 << 0.2;
    QTest::newRow("infinity") << qInf() << 1.0;
    // NaN compares false with both limits, so the result of a range check depends on how it is
    // written. This row fixes it at 0.
    QTest::newRow("not a number") << qQNaN() << 0.0;
}

void tst_LUMConfigOperations::threshold()
{
    QFETCH(double, given);
    QFETCH(double, stored);

    LUMConfig config;
    config.setDefaults();
    QSignalSpy changed(&config, &LUMConfig::lumConfigChanged);
    config.setInsignificantNodeThreshold(given);
    // QCOMPARE() allows doubles a small relative difference. Around zero that leaves no room, so
    // the rows expecting 0.0 need exactly zero.
    QCOMPARE(config.getInsignificantNodeThreshold(), stored);
    QCOMPARE(groupsOf(changed), QStringList {"lum postprocessing"});
}

void tst_LUMConfigOperations::buildDirectories()
{
    LUMConfig config;
    config.setDefaults();
    QSignalSpy changed(&config, &LUMConfig::lumConfigChanged);

    config.setBuildDirectories({"/a"});
    QCOMPARE(config.recentBuildDirectories().items(), QStringList {"/a"});
    config.setBuildDirectories({"/a", "/b"});
    QCOMPARE(config.buildDirectories(), (QStringList {"/a", "/b"}));
    // A list becomes one entry of the recent list, its directories joined by a colon, and the
    // newest entry comes first.
    QCOMPARE(config.recentBuildDirectories().items(), (QStringList {"/a:/b", "/a"}));
    QCOMPARE(changed.count(), 2);

    // An equal list: no announcement, nothing added.
    config.setBuildDirectories({"/a", "/b"});
    QCOMPARE(changed.count(), 2);
    QCOMPARE(config.recentBuildDirectories().items(), (QStringList {"/a:/b", "/a"}));

    // Back to an earlier list moves it to the top; an empty list is announced
    // but adds nothing.
    config.setBuildDirectories({"/a"});
    QCOMPARE(config.recentBuildDirectories().items(), (QStringList {"/a", "/a:/b"}));
    config.setBuildDirectories({});
    // The four changes are /a, then /a with /b, then /a again, then the empty list. The repeated
    // call in between did not count.
    QCOMPARE(changed.count(), 4);
    QCOMPARE(config.recentBuildDirectories().items(), (QStringList {"/a", "/a:/b"}));

    // The recent list keeps at most 16 entries.
    for (int i = 0; i < 20; ++i)
        config.setBuildDirectories({QStringLiteral("/d%1").arg(i)});
    // By now 22 different entries have been offered, the two from above and /d0 to /d19, so six
    // must have been dropped. The newest one has to survive at the top.
    QCOMPARE(config.recentBuildDirectories().rowCount(), 16);
    QCOMPARE(config.recentBuildDirectories().items().first(), QString("/d19"));
}

void tst_LUMConfigOperations::hiddenRemarkKinds()
{
    LUMConfig config;
    config.setDefaults();
    QSignalSpy changed(&config, &LUMConfig::lumConfigChanged);

    config.setCompilerRemarkKindHidden(RemarkKind::Information, true);
    config.setCompilerRemarkKindHidden(RemarkKind::Failed, true);
    config.setCompilerRemarkKindHidden(RemarkKind::Failed, true);
    // The kinds are kept in the order in which they were hidden. Hiding Failed a second time
    // neither adds it again nor announces anything, hence two changes for three calls.
    QCOMPARE(config.compilerRemarkKindHidden(),
             (QVector<RemarkKind> {RemarkKind::Information, RemarkKind::Failed}));
    QCOMPARE(changed.count(), 2);

    // Showing removes every occurrence (a file may hold repeats).
    config.eatTriplet("compiler remarks", "hidden compiler remarks", "Failed,Success,Failed");
    config.setCompilerRemarkKindHidden(RemarkKind::Failed, false);
    // Reading the stored text replaced the list, so Information is gone, and one call removed both
    // copies of Failed. The count rises from 2 to 3 only: reading the value announced nothing, and
    // removing two copies is one change.
    QCOMPARE(config.compilerRemarkKindHidden(), QVector<RemarkKind> {RemarkKind::Success});
    QCOMPARE(changed.count(), 3);
    config.setCompilerRemarkKindHidden(RemarkKind::Failed, false);
    QCOMPARE(changed.count(), 3);
}

void tst_LUMConfigOperations::hiddenPasses()
{
    LUMConfig config;
    config.setDefaults();
    QSignalSpy changed(&config, &LUMConfig::lumConfigChanged);

    config.setOptimisationPassHidden("inline", true);
    config.setOptimisationPassHidden("inline", true);
    config.setOptimisationPassHidden("unroll", true);
    // The hidden passes form a set, so only the number of announcements can show that the repeated
    // call was ignored. The count goes 1, 1, 2 for the three calls and to 3 for the two that show
    // "inline" again.
    QCOMPARE(config.optimisationPassHidden(), (QSet<QString> {"inline", "unroll"}));
    QCOMPARE(changed.count(), 2);
    config.setOptimisationPassHidden("inline", false);
    config.setOptimisationPassHidden("inline", false);
    QCOMPARE(config.optimisationPassHidden(), QSet<QString> {"unroll"});
    QCOMPARE(changed.count(), 3);
}

void tst_LUMConfigOperations::excludedRemarks()
{
    LUMConfig config;
    config.setDefaults();
    // One list mixes both sorts of filter. An entry that spells a remark kind goes to the kinds,
    // and anything else is taken as the name of an optimisation pass.
    config.setExcludedCompilerRemarks({"Failed", "vectorize"});
    QCOMPARE(config.excludedCompilerRemarkKinds(), QVector<RemarkKind> {RemarkKind::Failed});
    QCOMPARE(config.excludedOptimisationPasses(), QSet<QString> {"vectorize"});

    // Kind names are exact; everything is replaced each time.
    config.setExcludedCompilerRemarks({"failed", "Success", "Information"});
    // In lower case "failed" is no kind and so lands among the passes. "vectorize" from the call
    // before is gone, as the new list replaces the old one.
    QCOMPARE(config.excludedOptimisationPasses(), QSet<QString> {"failed"});
    QCOMPARE(config.excludedCompilerRemarkKinds().size(), 2);
    QVERIFY(config.excludedCompilerRemarkKinds().contains(RemarkKind::Success));
    QVERIFY(config.excludedCompilerRemarkKinds().contains(RemarkKind::Information));

    config.setExcludedCompilerRemarks({});
    QVERIFY(config.excludedCompilerRemarkKinds().isEmpty());
    QVERIFY(config.excludedOptimisationPasses().isEmpty());
}

void tst_LUMConfigOperations::captureEnvironment_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("run");
    QTest::addColumn<bool>("withStored");
    QTest::addColumn<bool>("withoutStored");

    // The getter's argument says whether the stored choice counts. With true the result is stored
    // or run, with false it is run alone, so the last two columns differ only in the "stored only"
    // row.
    QTest::newRow("neither") << false << false << false << false;
    QTest::newRow("stored only") << true << false << true << false;
    QTest::newRow("run only") << false << true << true << true;
    QTest::newRow("both") << true << true << true << true;
}

void tst_LUMConfigOperations::captureEnvironment()
{
    QFETCH(bool, stored);
    QFETCH(bool, run);
    QFETCH(bool, withStored);
    QFETCH(bool, withoutStored);

    LUMConfig config;
    config.setDefaults();
    // Hands over block, key and value as text, the form they have in a settings file, so the
    // stored choice is set without touching this run's value.
    config.eatTriplet("lum program details", "capture environment variables",
                      stored ? "yes" : "no");
    // The command line sets this run's value and keeps the stored choice.
    config.setCaptureEnvironmentVariables(run, false);
    QCOMPARE(config.captureEnvironmentVariables(true), withStored);
    QCOMPARE(config.captureEnvironmentVariables(false), withoutStored);

    ConfigMap map;
    config.writeToUserConfigMap(map);
    // The second argument was false, so the written value must still be the stored one, also where
    // run differs from it. A missing key would give an empty string here and fail the comparison
    // as well.
    QCOMPARE(map["lum program details"]["capture environment variables"],
             QString(stored ? "yes" : "no"));

    // The run dialog stores its choice as well.
    config.setCaptureEnvironmentVariables(!stored, true);
    // The map from the first write is used again, so the key has to be overwritten with the
    // opposite value and not merely added when absent.
    config.writeToUserConfigMap(map);
    QCOMPARE(map["lum program details"]["capture environment variables"],
             QString(!stored ? "yes" : "no"));
}

// The tests need no windows, so a QCoreApplication is enough. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_LUMConfigOperations)
#include "tst_lumconfigoperations.moc"
