/*
 * Drives the accessors of a configuration object on scratch stores and checks the stored values,
 * the key maps written from them and who is told of a change. A table of setters feeds the
 * notification test, which applies an entry twice and watches two channels: the general changed
 * signal and listeners registered under a key word. Deliveries come from the event loop, so tests
 * turn it before they count, and turn it once beforehand where set-up could leave something
 * pending. The later tests cover rules that tie several settings together, such as memory
 * debugging, process counts and the environment, and a round trip through a file.
 */
#include "configblocktest.h"

#include <QSignalSpy>

#include <functional>
#include <type_traits>

using namespace configblocktest;

namespace {
// Hears keyed deliveries.
class Listener : public QObject
{
    Q_OBJECT

public:
    // Keeps the keys in order of arrival with repeats, so comparing the whole list also catches a
    // doubled or misplaced delivery.
    QStringList heard;

public slots:
    // Registered through the text SLOT(configChanged(QString)), so a change to the name or
    // argument type here still compiles and shows up only at run time.
    void configChanged(const QString &key) { heard.append(key); }
};

// Both channels deliver from the event loop: let it turn.
void turnEventLoop()
{
    // processEvents handles what is pending and returns without waiting. Several turns let a
    // delivery that queues another one finish as well.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

struct Setter
{
    // Names the data row, and notification() also compares it with "setMPIName" to find the one
    // entry that uses both channels, so that string must stay the same in both places.
    const char *name;
    // The value has to differ from the default: an entry that notifies only on change would
    // otherwise stay silent on its first application and fail.
    std::function<void(KIVConfig &)> apply; // sets a value other than the default
    const char *key; // keyed channel; null: the general one
    // Decides what the second, identical call in notification() must give: the same deliveries
    // again when true, none when false.
    bool always; // false: only when the value changes
};

const QList<Setter> &setters()
{
    // Built on first use and kept for the whole run, so an index handed out by notification_data()
    // still finds the same entry in notification(), and references to entries stay good.
    static const QList<Setter> table = {
        {"setMPIName", [](KIVConfig &c) { c.setMPIName("openmpi"); }, nullptr, true},
        {"setNumOpenMPThreads", [](KIVConfig &c) { c.setNumOpenMPThreads(4); }, nullptr, true},
        {"setGroupsFile", [](KIVConfig &c) { c.setGroupsFile("/g"); }, nullptr, true},
        {"setDefaultDebugger", [](KIVConfig &c) { c.setDefaultDebugger("gdb"); }, nullptr, true},
        {"setQueueUsed", [](KIVConfig &c) { c.setQueueUsed(true); }, nullptr, true},
        {"setQueueTemplateFile", [](KIVConfig &c) { c.setQueueTemplateFile("/t"); }, nullptr, true},
        {"setQueueSubmitCommand", [](KIVConfig &c) { c.setQueueSubmitCommand("qsub"); }, nullptr,
         true},
        {"setQueueDisplayCommand", [](KIVConfig &c) { c.setQueueDisplayCommand("qstat"); }, nullptr,
         true},
        {"setQueueCancelCommand", [](KIVConfig &c) { c.setQueueCancelCommand("qdel"); }, nullptr,
         true},
        {"setQueueJobRegExp", [](KIVConfig &c) { c.setQueueJobRegExp("\\d+"); }, nullptr, true},
        {"setSpecifyNumProcs", [](KIVConfig &c) { c.setSpecifyNumProcs(false); }, nullptr, true},
        {"setSpecifyNumNodes", [](KIVConfig &c) { c.setSpecifyNumNodes(true); }, nullptr, true},
        {"setSpecifyProcsPerNode", [](KIVConfig &c) { c.setSpecifyProcsPerNode(true); }, nullptr,
         true},
        {"setProcsPerNode", [](KIVConfig &c) { c.setProcsPerNode(8); }, nullptr, true},
        {"setLinkProcsAndNodes",
         [](KIVConfig &c) { c.setLinkProcsAndNodesInTheMPIConfigurationWidget(true); }, nullptr,
         true},
        {"setForkedChildrenHidden", [](KIVConfig &c) { c.setForkedChildrenHidden(false); }, nullptr,
         false},
        {"setAttachModeEnabled", [](KIVConfig &c) { c.setAttachModeEnabled(true); }, nullptr,
         false},
        {"setManualLaunchModeEnabled", [](KIVConfig &c) { c.setManualLaunchModeEnabled(true); },
         nullptr, false},
        {"setSelectedPlugins", [](KIVConfig &c) { c.setSelectedPlugins({"p"}); }, "plugins", true},
        {"setMemoryDebuggingEnabled", [](KIVConfig &c) { c.setMemoryDebuggingEnabled(true); },
         "memdebug", false},
        {"setMemoryDebuggingTemporarilyDisabled",
         [](KIVConfig &c) { c.setMemoryDebuggingTemporarilyDisabled(true); }, "memdebug temp",
         false},
        {"setMemoryDebuggingTemporarilyEnabled",
         [](KIVConfig &c) { c.setMemoryDebuggingTemporarilyEnabled(true); }, "memdebug temp",
         false},
        {"setMemoryDebuggingSetting", [](KIVConfig &c) { c.setMemoryDebuggingSetting("high"); },
         "memdebug", true},
        {"setMemoryDebuggingInterval", [](KIVConfig &c) { c.setMemoryDebuggingInterval(10); },
         "memdebug", true},
        {"setMemoryDebuggingPreload", [](KIVConfig &c) { c.setMemoryDebuggingPreload("dmalloc"); },
         "memdebug", true},
        {"setMemoryDebuggingGuardPageOptions",
         [](KIVConfig &c) { c.setMemoryDebuggingGuardPageOptions("above"); }, "memdebug", true},
        {"setMemoryDebuggingBacktracesEnabled",
         [](KIVConfig &c) { c.setMemoryDebuggingBacktracesEnabled(false); }, "memdebug", true},
        {"setMemoryDebuggingSubset",
         [](KIVConfig &c) { c.setMemoryDebuggingSubset(ProcessRankSet(3)); }, "memdebug", true},
        {"setMemoryDebuggingThresholdEnabled",
         [](KIVConfig &c) { c.setMemoryDebuggingThresholdEnabled(true); }, "memdebug", false},
        {"setMemoryDebuggingThreshold", [](KIVConfig &c) { c.setMemoryDebuggingThreshold(50); },
         "memdebug", true},
        {"setShowOutdatedSourceFileMessages",
         [](KIVConfig &c) { c.setShowOutdatedSourceFileMessages(false); }, "outdated source file",
         true},
        {"setShowDefaultBreakpointMessages",
         [](KIVConfig &c) { c.setShowDefaultBreakpointMessages(false); }, "default breakpoints",
         true},
        {"setShowUserDefinedBreakpointMessages",
         [](KIVConfig &c) { c.setShowUserDefinedBreakpointMessages(false); }, "messages", true},
        {"setShowSignalMessages", [](KIVConfig &c) { c.setShowSignalMessages(false); }, "messages",
         true},
        {"setShowFatalSignalMessages", [](KIVConfig &c) { c.setShowFatalSignalMessages(false); },
         "messages", true},
        {"setShowMemoryDebuggingErrorMessages",
         [](KIVConfig &c) { c.setShowMemoryDebuggingErrorMessages(false); }, "messages", true},
        {"setShowWatchpointMessages", [](KIVConfig &c) { c.setShowWatchpointMessages(false); },
         "messages", true},
        {"setShowCudaKernelLaunchMessages",
         [](KIVConfig &c) { c.setShowCudaKernelLaunchMessages(false); }, "messages", true},
        {"setStopAtExit", [](KIVConfig &c) { c.setStopAtExit(true); }, "stops", false},
        {"setStopAtAbort", [](KIVConfig &c) { c.setStopAtAbort(false); }, "stops", false},
        {"setStopOnThrow", [](KIVConfig &c) { c.setStopOnThrow(true); }, "stops", false},
        {"setStopOnCatch", [](KIVConfig &c) { c.setStopOnCatch(true); }, "stops", false},
        {"setStopOnUnhandled", [](KIVConfig &c) { c.setStopOnUnhandled(false); }, "stops", false},
        {"setStopOnFork", [](KIVConfig &c) { c.setStopOnFork(true); }, "stops", false},
        {"setStopOnExec", [](KIVConfig &c) { c.setStopOnExec(true); }, "stops", false},
        {"setStopOnCudaKernelLaunch", [](KIVConfig &c) { c.setStopOnCudaKernelLaunch(false); },
         "stops", false},
        {"setMpiRun", [](KIVConfig &c) { c.setMpiRun("mpiexec"); }, "mpirun dir", false},
        {"setQueueTemplateVariables",
         [](KIVConfig &c) {
             c.setQueueTemplateVariables({{"A", "1"}});
         },
         "queue template variables", false},
        {"setSortMembersAlphabetically", [](KIVConfig &c) { c.setSortMembersAlphabetically(true); },
         "sort members alphabetically", true},
        {"setShowControlFlowStatementVariables",
         [](KIVConfig &c) { c.setShowControlFlowStatementVariables(true); },
         "show control flow statement variables", true},
        {"setShowLintTimeout", [](KIVConfig &c) { c.setShowLintTimeout(false); },
         "show cppcheck timeout", true},
        {"setSignalDispositions",
         [](KIVConfig &c) {
             c.setSignalDispositions({{"SIGSEGV", "stop"}});
         },
         "signal dispositions", true},
        {"setCudaEnabled", [](KIVConfig &c) { c.setCudaEnabled(true); }, "cuda enabled", false},
        {"setRocmEnabled", [](KIVConfig &c) { c.setRocmEnabled(true); }, "rocm enabled", false},
        {"setIntelXeEnabled", [](KIVConfig &c) { c.setIntelXeEnabled(true); }, "xe enabled", false},
    };
    return table;
}

// Collects the words from the table, so a new keyed entry is listened for without an edit here.
// Setters share words: without the duplicate check "stops" would be listed eight times, once for
// each setter that uses it.
QStringList keyedWords()
{
    QStringList words;
    for (const Setter &setter : setters()) {
        if (setter.key && !words.contains(QLatin1String(setter.key)))
            words.append(QLatin1String(setter.key));
    }
    // No table entry carries this word as its key. setMPIName is listed under the general channel
    // but is heard on "mpi" too, so the word has to be added by hand.
    words.append(QStringLiteral("mpi"));
    return words;
}
} // namespace

class TestConfigAccessors : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs a slot ending in _data with the slot of the same name and runs it first to fill
    // the rows. Renaming one of the two alone leaves QFETCH without its columns.
    void notification_data();
    void notification();
    void burstGivesOneChanged();
    void quietSetters();
    void emptyDefaultDebuggerIsIgnored();
    void unknownDefaultDebugger();
    void runModes_data();
    void runModes();
    void memoryDebuggingInEffect_data();
    void memoryDebuggingInEffect();
    void enablingClearsTemporaryDisable();
    void thresholdPercentage_data();
    void thresholdPercentage();
    void gpuAndProcessCounts();
    void environmentWithBriskLaunch();
    void preloadsAndBreakpoints();
    void breakpointsFiledByType_data();
    void breakpointsFiledByType();
    void cleanCommon();
    void settingsSurviveAFile();
    void sharedDirectoryExpansionIsCached();
    void environmentExpandedOnTheHost();
    void stopLocation();
    void preloadWhenNotInEffect();
};

void TestConfigAccessors::notification_data()
{
    // The row carries an index because an int is a type QTest columns know already, while a Setter
    // with its std::function is not.
    QTest::addColumn<int>("index");
    for (int i = 0; i < setters().size(); ++i)
        QTest::newRow(setters().at(i).name) << i;
}

// Applies one setter twice and checks both channels each time. For setStopAtExit, with key "stops"
// and always false, the first call gives no changed signal and one "stops", and the second gives
// nothing. For setMPIName, with a null key and always true, both calls give one changed signal and
// one "mpi".
void TestConfigAccessors::notification()
{
    QFETCH(int, index);
    const Setter &setter = setters().at(index);

    ScratchStore store;
    KIVConfig &config = *store.config;
    Listener listener;
    // Listens on every known word, not just the expected one, so a setter that reports under the
    // wrong word or under an extra one fails.
    for (const QString &word : keyedWords())
        config.addConfigListener(word, &listener, SLOT(configChanged(QString)));
    // Lets whatever construction and registration may have queued arrive now. The spy is created
    // and the list cleared only afterwards, so the counts below belong to the setter alone.
    turnEventLoop();
    QSignalSpy changed(&config, &KIVConfig::changed);
    listener.heard.clear();

    QStringList expectedKeys;
    if (setter.key)
        expectedKeys.append(QLatin1String(setter.key));
    // The one case expected on both channels: its key is null, so it also counts as one general
    // change below.
    if (QLatin1String(setter.name) == QLatin1String("setMPIName"))
        expectedKeys.append(QStringLiteral("mpi"));
    // A keyed setter must leave the general signal alone; expecting 0 here checks that the
    // channels do not overlap.
    const int expectedGeneral = setter.key ? 0 : 1;

    // Nothing is delivered inside the setter.
    setter.apply(config);
    // The spy records an emission at the moment it happens, so a setter that emitted directly
    // instead of queueing would already show a count of 1.
    QCOMPARE(changed.count(), 0);
    QVERIFY(listener.heard.isEmpty());
    turnEventLoop();
    QCOMPARE(changed.count(), expectedGeneral);
    QCOMPARE(listener.heard, expectedKeys);

    // The same value again: "always" setters notify again, the others not.
    changed.clear();
    listener.heard.clear();
    setter.apply(config);
    turnEventLoop();
    QCOMPARE(changed.count(), setter.always ? expectedGeneral : 0);
    QCOMPARE(listener.heard, setter.always ? expectedKeys : QStringList());
}

// Changes made before the event loop turns are merged per channel: ten calls to setProcsPerNode
// end in one changed signal, and two different "stops" settings end in one "stops". A receiver
// therefore learns that something changed, not how often or which setting, and has to read the
// values again.
void TestConfigAccessors::burstGivesOneChanged()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    Listener listener;
    config.addConfigListener(QStringLiteral("stops"), &listener, SLOT(configChanged(QString)));
    turnEventLoop();
    QSignalSpy changed(&config, &KIVConfig::changed);
    listener.heard.clear();

    for (int i = 0; i < 10; ++i)
        config.setProcsPerNode(i);
    config.setStopAtExit(true);
    config.setStopOnFork(true);
    turnEventLoop();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(listener.heard, QStringList {"stops"});
}

// These setters do not raise the general signal, even though the values differ from what a new
// store is likely to hold. Only that signal is watched, so the test says nothing about keyed
// words.
void TestConfigAccessors::quietSetters()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    turnEventLoop();
    QSignalSpy changed(&config, &KIVConfig::changed);
    config.setNumProcesses(8);
    config.setNumNodes(2);
    config.setArguments(QStringLiteral("-v"));
    config.setWindowSize(QSize(800, 600));
    config.setStyle(QStringLiteral("Fusion"));
    config.setSharedDirectory(QStringLiteral("/shared"));
    config.setCoreModeEnabled(true);
    turnEventLoop();
    QCOMPARE(changed.count(), 0);
}

// An empty name counts as no choice: it must neither replace the earlier one nor notify, although
// setDefaultDebugger otherwise notifies on every call. The result is read from the written map
// because the getter may answer "default" in place of the stored name.
void TestConfigAccessors::emptyDefaultDebuggerIsIgnored()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    config.setDefaultDebugger(QStringLiteral("gdb"));
    turnEventLoop();
    QSignalSpy changed(&config, &KIVConfig::changed);
    config.setDefaultDebugger(QString());
    turnEventLoop();
    QCOMPARE(changed.count(), 0);
    ConfigMap map;
    config.writeStartupLaunchKeys(map);
    QCOMPARE(map["startup"]["default debugger"], QStringLiteral("gdb"));
}

void TestConfigAccessors::unknownDefaultDebugger()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    // Has to exist before the getter is called, since the warning comes from reading the setting.
    WarningLog warnings;
    config.setDefaultDebugger(QStringLiteral("no-such-debugger"));
    QCOMPARE(config.getDefaultDebugger(), QStringLiteral("default"));
    // The second read gives the same fallback but must not warn again: two calls, one line in the
    // log.
    QCOMPARE(config.getDefaultDebugger(), QStringLiteral("default"));
    const QStringList logged = warnings.take();
    QCOMPARE(logged.size(), 1);
    QVERIFY(logged.first().startsWith(
        "Warning: Ignoring unrecognised default debugger setting 'no-such-debugger'."));
}

// The last two columns give what the normal and the brisk fields must hold afterwards, where empty
// means untouched. Mode 0 picks the normal fields, 1 the brisk ones, and 2 follows the brisk flag.
// The rows for modes 0 and 1 set the flag the opposite way to show that an explicit mode overrides
// it. Values outside 0 to 2, such as 3 and -1, must change neither side.
void TestConfigAccessors::runModes_data()
{
    QTest::addColumn<bool>("brisk");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("normal");
    QTest::addColumn<QString>("briskRun");

    QTest::newRow("current, compatibility") << false << 2 << "new"
                                            << "";
    QTest::newRow("current, brisk") << true << 2 << ""
                                    << "new";
    QTest::newRow("normal") << true << 0 << "new"
                            << "";
    QTest::newRow("brisk") << false << 1 << ""
                           << "new";
    QTest::newRow("unknown mode") << false << 3 << ""
                                  << "";
    QTest::newRow("negative mode") << true << -1 << ""
                                   << "";
}

void TestConfigAccessors::runModes()
{
    QFETCH(bool, brisk);
    QFETCH(int, mode);
    QFETCH(QString, normal);
    QFETCH(QString, briskRun);

    ScratchStore store;
    KIVConfig &config = *store.config;
    // Has to be in place before the setters run, because mode 2 is resolved from this flag at the
    // time of the call.
    config.briskLaunchMode = brisk;
    Listener listener;
    config.addConfigListener(QStringLiteral("mpirun dir"), &listener, SLOT(configChanged(QString)));
    turnEventLoop();

    config.setMpiRun(QStringLiteral("new"), LaunchConfig::RunMode(mode));
    config.setMpiArguments({QStringLiteral("new")}, LaunchConfig::RunMode(mode));
    turnEventLoop();
    QCOMPARE(config.mpiRun, normal);
    QCOMPARE(config.briskLaunchMpiRun, briskRun);
    // The list has at most one item, so joining it gives "new" or an empty string, and the columns
    // used for the commands serve for the arguments too.
    QCOMPARE(config.mpiArguments.join(QString()), normal);
    QCOMPARE(config.briskLaunchMpiArguments.join(QString()), briskRun);
    const bool changed = !normal.isEmpty() || !briskRun.isEmpty();
    // One delivery is expected for the two setters together, and none when the mode selects no
    // field.
    QCOMPARE(listener.heard, changed ? QStringList {"mpirun dir"} : QStringList());

    // The same command again changes nothing and tells nobody.
    listener.heard.clear();
    config.setMpiRun(QStringLiteral("new"), LaunchConfig::RunMode(mode));
    turnEventLoop();
    QVERIFY(listener.heard.isEmpty());
}

// The expected columns follow two rules: configured is enabled or temporarily enabled, and active
// is configured and not temporarily disabled. In the last row both temporary switches are on, and
// the disabling one wins: configured is true, active is false.
void TestConfigAccessors::memoryDebuggingInEffect_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("tempEnabled");
    QTest::addColumn<bool>("tempDisabled");
    QTest::addColumn<bool>("configured");
    QTest::addColumn<bool>("active");

    QTest::newRow("off") << false << false << false << false << false;
    QTest::newRow("enabled") << true << false << false << true << true;
    QTest::newRow("for this run") << false << true << false << true << true;
    QTest::newRow("enabled, off for this run") << true << false << true << true << false;
    QTest::newRow("both temporary") << false << true << true << true << false;
}

void TestConfigAccessors::memoryDebuggingInEffect()
{
    QFETCH(bool, enabled);
    QFETCH(bool, tempEnabled);
    QFETCH(bool, tempDisabled);
    QFETCH(bool, configured);
    QFETCH(bool, active);

    ScratchStore store;
    KIVConfig &config = *store.config;
    // The order matters: enabling memory debugging lifts a temporary disable, so the disable is
    // set last. Set first, it would be gone by the time the row "enabled, off for this run" is
    // checked, and active would come out true.
    config.setMemoryDebuggingEnabled(enabled);
    config.setMemoryDebuggingTemporarilyEnabled(tempEnabled);
    config.setMemoryDebuggingTemporarilyDisabled(tempDisabled);
    QCOMPARE(config.isMemoryDebuggingConfigured(), configured);
    QCOMPARE(config.isMemoryDebuggingActive(), active);
}

void TestConfigAccessors::enablingClearsTemporaryDisable()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    config.setMemoryDebuggingEnabled(true);
    config.setMemoryDebuggingTemporarilyDisabled(true);
    QVERIFY(!config.isMemoryDebuggingActive());
    Listener listener;
    config.addConfigListener(QStringLiteral("memdebug"), &listener, SLOT(configChanged(QString)));
    config.addConfigListener(QStringLiteral("memdebug temp"), &listener,
                             SLOT(configChanged(QString)));
    turnEventLoop();
    listener.heard.clear();

    // The setting is already true, yet the call still has an effect: it lifts the temporary
    // disable, so memory debugging is active again. Neither "memdebug" nor "memdebug temp" may be
    // heard for it.
    config.setMemoryDebuggingEnabled(true);
    turnEventLoop();
    QVERIFY(config.isMemoryDebuggingActive());
    QVERIFY(!config.isMemoryDebuggingTemporarilyDisabled());
    QVERIFY(listener.heard.isEmpty());

    // Switching it off leaves the temporary switch alone.
    config.setMemoryDebuggingTemporarilyDisabled(true);
    config.setMemoryDebuggingEnabled(false);
    QVERIFY(config.isMemoryDebuggingTemporarilyDisabled());
}

// One stored number serves as either a percentage or a size. Values from 1 to 99 are returned as
// the percentage; anything else here, namely 0, 100 and 5000000, gives 90 instead. The rows sit on
// both sides of each limit.
void TestConfigAccessors::thresholdPercentage_data()
{
    QTest::addColumn<qlonglong>("threshold");
    QTest::addColumn<qlonglong>("percentage");

    // The casts are needed: QTest checks that a value has exactly its column's type, and a plain
    // 50 is an int.
    QTest::newRow("50") << qlonglong(50) << qlonglong(50);
    QTest::newRow("1") << qlonglong(1) << qlonglong(1);
    QTest::newRow("99") << qlonglong(99) << qlonglong(99);
    QTest::newRow("100") << qlonglong(100) << qlonglong(90);
    QTest::newRow("0") << qlonglong(0) << qlonglong(90);
    QTest::newRow("size") << qlonglong(5000000) << qlonglong(90);
}

void TestConfigAccessors::thresholdPercentage()
{
    QFETCH(qlonglong, threshold);
    QFETCH(qlonglong, percentage);

    ScratchStore store;
    KIVConfig &config = *store.config;
    config.setMemoryDebuggingThreshold(threshold);
    QCOMPARE(config.getMemoryDebuggingThreshold(), threshold);
    QCOMPARE(config.getMemoryDebuggingPercentageThreshold(), percentage);
    // Both readings are written: 5000000 goes out unchanged as "threshold advanced" and as 90
    // under "threshold", so the full number is not lost to the percentage.
    ConfigMap map;
    config.writeMemoryDebuggingKeys(map);
    QCOMPARE(map["memory debugging"]["threshold advanced"], QString::number(threshold));
    QCOMPARE(map["memory debugging"]["threshold"], QString::number(percentage));
}

void TestConfigAccessors::gpuAndProcessCounts()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    // With MPI left on, the limit to one process checked below might not apply, so the test fixes
    // this first.
    config.mpiEnabled = false;
    config.setNumProcesses(8);
    config.setCudaEnabled(true);
    QVERIFY(config.isCudaEnabled());
    QVERIFY(config.isGpuEnabled());
    // The getter answers for the current mode, not with the stored number: 8 was set, but with
    // CUDA on and MPI off only 1 is reported. The later steps get 8 back without setting it again,
    // so the stored count is never overwritten.
    QCOMPARE(config.getNumProcesses(), 1);
    QVERIFY(!config.canUseMultipleProcs());

    // In core mode the CUDA getter answers false although CUDA was switched on, and with that the
    // limit to one process goes away.
    config.setCoreModeEnabled(true);
    QVERIFY(!config.isCudaEnabled());
    QVERIFY(!config.isGpuEnabled());
    QCOMPARE(config.getNumProcesses(), 8);
    QVERIFY(config.canUseMultipleProcs());

    // Single process mode limits the count to 1 even in core mode, where 8 was reported a moment
    // ago.
    config.setSingleProcessMode(true);
    QCOMPARE(config.getNumProcesses(), 1);
    QVERIFY(!config.canUseMultipleProcs());

    config.setSingleProcessMode(false);
    config.setCoreModeEnabled(false);
    // Core mode and single process mode are both off again here, so it is attach mode that brings
    // the count back to 8.
    config.setAttachModeEnabled(true);
    QCOMPARE(config.getNumProcesses(), 8);
}

void TestConfigAccessors::environmentWithBriskLaunch()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    config.setMPIEnvironmentVariables(QStringLiteral("A=1\nOMP_NUM_THREADS=2"));
    config.setBriskLaunchMode();
    config.setOpenMPEnabled(true);
    config.setNumOpenMPThreads(6);
    // In brisk launch mode the MPI environment text is left out altogether: A=1 is missing, and
    // the thread variable comes from the OpenMP setting of 6, not from the 2 in the text.
    QCOMPARE(QStringList(config.getEnvironment()), QStringList {"OMP_NUM_THREADS=6"});

    // -1 means that no thread count is set, so even with OpenMP on no variable is produced and the
    // environment is empty.
    config.setNumOpenMPThreads(-1);
    QVERIFY(config.getEnvironment().isEmpty());
}

void TestConfigAccessors::preloadsAndBreakpoints()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    config.addPreload(QString());
    config.addPreload(QStringLiteral("libx.so"));
    // The two lists treat an empty name differently: addPreload drops it, while addExtraLib keeps
    // it as an item.
    config.addExtraLib(QString());
    QCOMPARE(config.preloads, QStringList {"libx.so"});
    QCOMPARE(config.extraLibs, QStringList {QString()});
    // Empties the extra libraries as well as the preloads, despite its name.
    config.clearPreloads();
    QVERIFY(config.preloads.isEmpty() && config.extraLibs.isEmpty());

    QVERIFY(!config.hasBreakpoints());
    // A watchpoint alone is enough for hasBreakpoints(), which therefore covers more than plain
    // breakpoints.
    config.addBreakpoint(QStringLiteral("main"), BreakpointTypes::WATCHPOINT);
    QVERIFY(config.hasBreakpoints());
    QCOMPARE(config.getBreakpoints(BreakpointTypes::WATCHPOINT), QStringList {"main"});
    QVERIFY(config.getBreakpoints(BreakpointTypes::TRACEPOINT).isEmpty());

    // An empty expression is kept as an item in its place, unlike an empty preload.
    config.addExpression(QString());
    config.addExpression(QStringLiteral("x"));
    QCOMPARE(config.getExpressions(), (QStringList {QString(), "x"}));
    config.clearExpressions();
    QVERIFY(config.getExpressions().isEmpty());
}

// The kind is the breakpoints' own type, not a bare number a caller could get
// wrong; each kind comes back under itself only.
static_assert(std::is_same<decltype(&KIVConfig::addBreakpoint),
                           void (KIVConfig::*)(const QString &, BreakpointTypes::Type)>::value,
              "addBreakpoint takes the breakpoint type");

void TestConfigAccessors::breakpointsFiledByType_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("breakpoint") << int(BreakpointTypes::BREAKPOINT);
    QTest::newRow("watchpoint") << int(BreakpointTypes::WATCHPOINT);
    QTest::newRow("tracepoint") << int(BreakpointTypes::TRACEPOINT);
}

void TestConfigAccessors::breakpointsFiledByType()
{
    QFETCH(int, type);
    ScratchStore store;
    KIVConfig &config = *store.config;
    const BreakpointTypes::Type kind = BreakpointTypes::Type(type);
    config.addBreakpoint(QStringLiteral("main"), kind);
    config.addBreakpoint(QStringLiteral("x.c:3"), kind);
    QCOMPARE(config.getBreakpoints(kind), (QStringList {"main", "x.c:3"}));
    for (const BreakpointTypes::Type other :
         {BreakpointTypes::BREAKPOINT, BreakpointTypes::WATCHPOINT,
          BreakpointTypes::TRACEPOINT}) {
        // A store that ignored the kind would still pass the comparison above; only the check that
        // the other two kinds stay empty tells them apart.
        if (other != kind)
            QVERIFY(config.getBreakpoints(other).isEmpty());
    }
}

// Gives a wide range of settings values other than their defaults, then requires one call to put
// them all back. A setting added to cleanForGlobalConfig() needs a line in both halves, since a
// value that was never changed would pass without being cleared.
void TestConfigAccessors::cleanCommon()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    config.application = QStringLiteral("/bin/app");
    config.setArguments(QStringLiteral("-x"));
    config.setInputFile(QStringLiteral("/in"));
    config.setInputFileEnabled(true);
    config.setWorkingDirectory(QStringLiteral("/work"));
    config.setNumProcesses(16);
    config.setNumOpenMPThreads(4);
    config.setOpenMPEnabled(true);
    config.setMemoryDebuggingEnabled(true);
    config.setMemoryDebuggingSubset(ProcessRankSet(2));
    config.setForkedChildrenHidden(false);
    config.setSelectedPlugins({QStringLiteral("p")});
    config.setCudaEnabled(true);
    config.setStyle(QStringLiteral("Fusion"));
    config.getRecentlyUsedExecutables()->addItem(QStringLiteral("/bin/app"));
    // Static, so the entry belongs to no particular store and would outlast this one; the clean-up
    // has to remove it too.
    KIVConfig::setLocalDirectory(QStringLiteral("a"), QStringLiteral("/a"));
    // The setters above leave a general change pending. It has to be delivered before the spy
    // exists, or it would be counted against the clean-up, which must be silent.
    turnEventLoop();
    QSignalSpy changed(&config, &KIVConfig::changed);

    config.cleanForGlobalConfig();
    turnEventLoop();
    QCOMPARE(changed.count(), 0);
    QVERIFY(config.application.isEmpty());
    QVERIFY(config.arguments.isEmpty());
    QVERIFY(config.inputFile.isEmpty());
    QVERIFY(!config.inputFileEnabled);
    QVERIFY(config.getWorkingDirectory().isEmpty());
    QCOMPARE(config.getNumOpenMPThreads(), -1);
    QVERIFY(!config.isOpenMPEnabled());
    QVERIFY(!config.isMemoryDebuggingEnabled());
    QVERIFY(config.getMemoryDebuggingSubset() == KIVConfig::AllRanks);
    QVERIFY(config.isForkedChildrenHidden());
    QVERIFY(config.getSelectedPlugins().isEmpty());
    QVERIFY(!config.isCudaEnabled());
    QCOMPARE(config.getStyle(), QStringLiteral("Default"));
    QVERIFY(config.getRecentlyUsedExecutables()->items().isEmpty());
    QVERIFY(KIVConfig::getLocalDirectory(QStringLiteral("a")).isEmpty());
    // The count is read from the written map because getNumProcesses() can answer 1 merely on
    // account of the mode, which would hide a 16 that was left behind.
    ConfigMap map;
    config.writeStartupCountKeys(map);
    QCOMPARE(map["startup"]["default number of processes"], QStringLiteral("1"));
}

// Every block of the debugger written to a file and read into a fresh store
// gives the same blocks again.
void TestConfigAccessors::settingsSurviveAFile()
{
    // Removes both variables from this process, so the outcome does not depend on the shell that
    // starts the test. They are not put back and stay unset for the tests that follow.
    qunsetenv("OMP_NUM_THREADS");
    qunsetenv("MPI_ENVIRONMENT");
    ScratchStore store;
    KIVConfig &config = *store.config;
    config.setNumProcesses(12);
    config.setNumOpenMPThreads(3);
    config.setOpenMPEnabled(true);
    config.application = QStringLiteral("/home/me/my app");
    config.setArguments(QStringLiteral("-a 1 --b=\"x y\""));
    // The item with a space must come back as one argument and the one with a dollar sign
    // unexpanded; the last comparison checks the list item by item.
    config.setMpiArguments({QStringLiteral("-n"), QStringLiteral("4"), QStringLiteral("a b"),
                            QStringLiteral("$HOME")});
    config.setMPIEnvironmentVariables(QStringLiteral("A=1\nB=two words"));
    config.setSelectedPlugins({QStringLiteral("one"), QStringLiteral("two")});
    config.setQueueTemplateVariables({{"WALL_TIME", "01:00"}, {"Queue", "debug"}});
    config.setSignalDispositions({{"SIGSEGV", "stop"}, {"SIGUSR1", "pass"}});
    config.setMemoryDebuggingEnabled(true);
    // fromString() fills an existing set, so a lambda called on the spot builds the argument. The
    // text stands for seven ranks: 0, 1, 2, 5, 9, 10 and 11, a mix of ranges and a single rank.
    config.setMemoryDebuggingSubset([] {
        ProcessRankSet ranks;
        ranks.fromString(QStringLiteral("0-2,5,9-11"));
        return ranks;
    }());
    config.setMemoryDebuggingThreshold(5000000);
    config.setCustomAllocators({QStringLiteral("pool"), QStringLiteral("arena")});
    config.setStopOnFork(true);
    config.setShowSignalMessages(false);
    config.setDockWindows(QStringLiteral("dock one\ndock two"));
    config.setWindowSize(QSize(1024, 768));
    config.setInternalDirsMode(KIVConfig::InternalDirsAutoNone);
    config.setParallelStackPreferredMode(ParallelStackCurrentThread);
    config.getRecentlyUsedArguments()->addItem(QStringLiteral("-x"));
    config.getRecentlyUsedArguments()->addItem(QStringLiteral("-y"));
    // Taken before the file is written, so the comparison is with the settings as they were set.
    const ConfigMap before = writeAll(config);

    const QString path = store.dir.filePath(QStringLiteral("all.config"));
    QVERIFY(config.writeSettings(path));
    // A second store, so that a block missing from the file cannot be covered by values still in
    // memory.
    ScratchStore reader;
    KIVConfig::Level level = KIVConfig::Level::fromFile(path, KIVConfig::Level::All);
    QVERIFY(reader.config->readFile(level));
    const ConfigMap after = writeAll(*reader.config);
    // Goes through the blocks that existed before. One that was lost reads as an empty block and
    // fails the comparison, unless it was empty to begin with; blocks found only afterwards are
    // not looked at.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(after.value(it.key()), it.value());
    // The latest item comes first: -y was added after -x. Reading the file must keep that order,
    // not just the items.
    QCOMPARE(reader.config->getRecentlyUsedArguments()->items(), (QStringList {"-y", "-x"}));
    QCOMPARE(reader.config->getSignalDispositions().keys(), (QStringList {"SIGSEGV", "SIGUSR1"}));
    QCOMPARE(reader.config->mpiArguments, config.mpiArguments);
}

// Asking with true expands the directory and keeps the result; asking with false gives the current
// setting. Setting a new directory does not renew the kept result, so true still answers "/first"
// after "/second" was set. Code that changes the directory has to call
// clearExpandedSharedDirectory() before the expanded form follows.
void TestConfigAccessors::sharedDirectoryExpansionIsCached()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    config.setSharedDirectory(QStringLiteral("/first"));
    QCOMPARE(config.getSharedDirectory(true), QStringLiteral("/first"));
    config.setSharedDirectory(QStringLiteral("/second"));
    QCOMPARE(config.getSharedDirectory(false), QStringLiteral("/second"));
    QCOMPARE(config.getSharedDirectory(true), QStringLiteral("/first"));
    config.clearExpandedSharedDirectory();
    QCOMPARE(config.getSharedDirectory(true), QStringLiteral("/second"));
}

void TestConfigAccessors::environmentExpandedOnTheHost()
{
    // Set before the environment text is used, since the expansion takes its value from this
    // process.
    qputenv("STRIX_TEST_ENV_VALUE", "expanded");
    ScratchStore store;
    KIVConfig &config = *store.config;
    config.setMPIEnvironmentVariables(
        QStringLiteral("A=$STRIX_TEST_ENV_VALUE\n\nOMP_NUM_THREADS=2"));
    // The blank line in the text yields no entry: three lines, two variables.
    QCOMPARE(QStringList(config.getEnvironment()),
             (QStringList {"A=expanded", "OMP_NUM_THREADS=2"}));
    config.setOpenMPEnabled(true);
    config.setNumOpenMPThreads(6);
    // With OpenMP on, the thread setting replaces the value in the text: 2 becomes 6 and the
    // variable still appears once, so the program is not given two values for it.
    QCOMPARE(QStringList(config.getEnvironment()),
             (QStringList {"A=expanded", "OMP_NUM_THREADS=6"}));
    // This getter returns the text itself with variables expanded. The blank line stays, and the
    // thread count is still 2, because the OpenMP setting is applied only in getEnvironment().
    QCOMPARE(config.getMPIEnvironmentVariables(true),
             QStringLiteral("A=expanded\n\nOMP_NUM_THREADS=2"));
    qunsetenv("STRIX_TEST_ENV_VALUE");
}

void TestConfigAccessors::stopLocation()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    QCOMPARE(config.getStopLocation(), StopAtMpiInit);
    QVERIFY(config.isStopLocationValid());
    // The setter stores a number outside the accepted choices without complaint, so code that
    // takes a location from elsewhere has to ask isStopLocationValid() before relying on it.
    config.setStopLocation(StopLocation(5));
    QVERIFY(!config.isStopLocationValid());
}

// The preload getter returns the stored name even while memory debugging is off, unlike
// getNumProcesses(), whose answer depends on the mode. A caller has to check
// isMemoryDebuggingActive() for itself.
void TestConfigAccessors::preloadWhenNotInEffect()
{
    ScratchStore store;
    KIVConfig &config = *store.config;
    config.setMemoryDebuggingPreload(QStringLiteral("dmalloc"));
    QVERIFY(!config.isMemoryDebuggingActive());
    QCOMPARE(config.getMemoryDebuggingPreload(), QStringLiteral("dmalloc"));
}

// A QCoreApplication is enough, as the tests need an event loop but no display. The moc file is
// included after it because the Q_OBJECT classes are declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestConfigAccessors)
#include "tst_configaccessors.moc"
