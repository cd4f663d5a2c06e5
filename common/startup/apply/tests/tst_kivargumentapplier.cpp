// The debugger's options written into the configuration store: start-up
// breakpoints and expressions, GPU and memory-debugging switches (also as
// detected from the probed program), offline mode, and the three ways of
// attaching, with the failures each reports.
#include "common/startup/apply/kivargumentapplier.h"

#include "common/config/kivconfig.h"
#include "common/launch/brisklaunchdetectionresult.h"
#include "common/portal/fileoperation.h"
#include "common/portal/portal.h"
#include "common/startup/frontendapplicationproperties.h"
#include "common/startup/kivargparser.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/suiteenv.h"
#include "testing/fakeportal.h"
#include "common/startup/tests/kivparsertesthost.h"

#include <QtTest>

#include <memory>

namespace {

// The session's host: its launcher takes every line for an ordinary
// program, its probe answers what the test sets, and its other objects
// answer from FakePortal's script.
class Host : public FakePortal
{
public:
    // The host fills its objects before it registers itself as the portal's remote, and the
    // destructor undoes the two steps in reverse. Tests declare the Host before the Run, so the
    // applier, which may call through the portal, is destroyed while its host is still registered.
    Host()
    {
        initObjects();
        Portal::setRemote(this, false);
    }
    ~Host() override
    {
        // Unregister first: the portal must not keep a pointer to a host whose objects are already
        // cleaned up.
        Portal::setRemote(nullptr, false);
        cleanupObjects();
    }

    // Both arguments are ignored, so the answer is the same for whatever file and property types
    // the applier asks about. A test that needs to check the question itself cannot do so through
    // this host.
    ApplicationProperties probeApplicationProperties(const QString &,
                                                     ApplicationProperties::Types) override
    {
        return probe;
    }

    // Has to be filled in before the applier's method under test runs, since that is when the
    // program is probed.
    ApplicationProperties probe;

protected:
    bool invokeSlot(int id, const QLatin1String &slot, bool async, QGenericReturnArgument r,
                    const QGenericArgument *args) override
    {
        // The object id is not looked at, only the slot name. A call without a return argument has
        // null data and goes on to the script. The cast is unchecked, so the caller's return type
        // must be exactly BriskLaunchDetectionResult.
        if (slot == QLatin1String("detectBriskLaunch") && r.data()) {
            *static_cast<BriskLaunchDetectionResult *>(r.data()) = BriskLaunchDetectionResult(
                BriskLaunchDetectionResult::CompatibilityLaunch, QString());
            return true;
        }
        return FakePortal::invokeSlot(id, slot, async, r, args);
    }
};

// Nothing is overridden because the tests only need some tool to exist: breakpoints are applied
// with a current tool and skipped without one.
class Tool : public ZorvaneTool
{
};

// A stop of the run is recorded, not taken.
class Applier : public KIVArgumentApplier
{
public:
    using KIVArgumentApplier::KIVArgumentApplier;

    // Texts in the order they were reported. A stop recorded here is separate from failed(), so
    // the test of apply() checks both.
    QStringList exits;

protected:
    // Control returns to the applier, which then runs on past the point of the stop, so settings
    // written after it can show up in the store as well.
    void exitWithError(const QString &text) override { exits.append(text); }
};

// Everything one test needs, from one command line.
struct Run
{
    // Parses the line and opens an empty store, but makes no applier yet. Parser errors are not
    // reported here; tests look at hasError() themselves before they trust the result.
    explicit Run(const QString &line, bool nonInteractive = false, bool reset = false)
    {
        // The first word stands where a program's own name would be. Splitting is at spaces alone,
        // with no quoting: "--attach=12 prog" gives strix, --attach=12 and prog, an empty line
        // gives just strix, and a tab stays inside its word.
        parser = std::make_unique<KIVArgParser>(
            QStringList {QStringLiteral("strix")} + line.split(QLatin1Char(' '), Qt::SkipEmptyParts),
            Platform::Other);
        parser->parseAll();
        // Both files lie in this Run's new temporary directory, so each data row starts without
        // settings from another row or from the person running the tests.
        config = std::make_unique<KIVConfig>(dir.filePath(QStringLiteral("system.config")),
                                             dir.filePath(QStringLiteral("user.config")));
        nonInteractiveRun = nonInteractive;
        resetUnspecified = reset;
    }

    // The applier is made on the first call and then reused. That leaves a test free to change the
    // store after constructing the Run, and means failed() and failureReason() speak about the
    // same object that did the applying.
    Applier &applier()
    {
        if (!made)
            made = std::make_unique<Applier>(*parser, config.get(), nonInteractiveRun,
                                             resetUnspecified, &properties);
        return *made;
    }

    // Members are destroyed from last to first: the applier goes before the properties, store and
    // parser it was given, and the directory goes after the store whose files it holds. Keep this
    // order when adding members.
    QTemporaryDir dir;
    std::unique_ptr<KIVArgParser> parser;
    std::unique_ptr<KIVConfig> config;
    FrontendApplicationProperties properties;
    std::unique_ptr<Applier> made;
    bool nonInteractiveRun = false;
    bool resetUnspecified = false;
};

// Only the pid, executable and job id differ between the processes of a scan; the other values are
// the same for each, so no test can tell processes apart by them.
ProcessListItem process(int pid, const QString &exe, const QString &jobId)
{
    return ProcessListItem(pid, 1, QStringLiteral("p"), exe, QStringLiteral("node"), jobId, -6);
}

// Order and duplicates are kept, so comparing the result also checks the order in which processes
// were attached.
QList<int> pidsOf(const AttachList &list)
{
    QList<int> pids;
    for (const ProcessListItem &item : list)
        pids.append(item.getPid());
    return pids;
}

// A switch can be set under any of the four prefixes, so clearing one alone could leave it on. For
// NO_CUDA_AUTODETECT this unsets, among others, STRIX_NO_CUDA_AUTODETECT, the name that the
// "detection off" row of gpuSwitches sets.
void clearSuiteVariable(const char *name)
{
    for (const char *prefix : {"KIV_", "LUM_", "ZORVANE_", "STRIX_"})
        qunsetenv((QByteArray(prefix) + name).constData());
}

} // namespace

// Each test is paired with a _data function that fills its table. QFETCH finds a column by the
// variable's name and demands the same type, so a column and its variable have to be changed
// together. Each row builds its own Host and Run and shares no store with the others.
class tst_KIVArgumentApplier : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void expressionsSplitAtSemicolons_data();
    void expressionsSplitAtSemicolons();
    void breakpoints_data();
    void breakpoints();
    void breakpointsNeedATool();
    void gpuSwitches_data();
    void gpuSwitches();
    void memoryDebugging_data();
    void memoryDebugging();
    void memoryDetectionKeepsConfiguredPreload();
    void offline_data();
    void offline();
    void runSwitches_data();
    void runSwitches();
    void attachOneLocalProcess_data();
    void attachOneLocalProcess();
    void attachFile_data();
    void attachFile();
    void attachMpiJob_data();
    void attachMpiJob();
    void attachMpiScanFails_data();
    void attachMpiScanFails();
    void noTargetNeededForAttach_data();
    void noTargetNeededForAttach();
    void applyWritesCommonAndDebuggerOptions();
};

// Qt Test calls this before each test function and again before each data row, so a variable set
// in the caller's shell or left by an earlier row cannot switch detection off.
void tst_KIVArgumentApplier::init()
{
    for (const char *name : {"NO_CUDA_AUTODETECT", "NO_ROCM_AUTODETECT", "NO_XE_AUTODETECT",
                             "NO_MEMDEBUG_AUTODETECT", "NO_APPLICATION_PROBE"})
        clearSuiteVariable(name);
    // Comes after the unsetting, so that later lookups read the changed environment and not a
    // remembered value.
    discardEnvCache();
}

void tst_KIVArgumentApplier::expressionsSplitAtSemicolons_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("expressions");

    QTest::newRow("one") << "--evaluate=i prog" << QStringList {QStringLiteral("i")};
    // The piece between the semicolons is a tab. It is trimmed to an empty string but still takes
    // its place, giving three expressions and not two.
    QTest::newRow("empty middle piece")
        << "--evaluate=i;\t;j prog"
        << QStringList {QStringLiteral("i"), QString(), QStringLiteral("j")};
    // A semicolon separates and does not terminate: "a;b;" has an empty third piece, which is
    // kept.
    QTest::newRow("final semicolon")
        << "--evaluate=a;b; prog"
        << QStringList {QStringLiteral("a"), QStringLiteral("b"), QString()};
    QTest::newRow("two options in order")
        << "--evaluate=x --evaluate=y;z prog"
        << QStringList {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
}

// Expressions need no current tool, unlike breakpoints, so none is set here.
void tst_KIVArgumentApplier::expressionsSplitAtSemicolons()
{
    QFETCH(QString, line);
    QFETCH(QStringList, expressions);
    Host host;
    Run run(line);
    QVERIFY2(!run.parser->hasError(), qPrintable(run.parser->errorMessage()));
    run.applier().applyExpressionsToEvaluate();
    QCOMPARE(run.config->getExpressions(), expressions);
}

// An empty failure column means the options must be accepted. The two lists hold what the store
// contains afterwards, which on a failure is whatever was written before it.
void tst_KIVArgumentApplier::breakpoints_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("breakpoints");
    QTest::addColumn<QStringList>("tracepoints");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("traceChanges");

    // The kinds are interleaved on the command line but stored apart, each in its own order and
    // with its text unchanged.
    QTest::newRow("both kinds")
        << "--break-at=main --trace-at=f.c:3,x --break-at=g.c:7,2:1:0 prog"
        << QStringList {QStringLiteral("main"), QStringLiteral("g.c:7,2:1:0")}
        << QStringList {QStringLiteral("f.c:3,x")} << QString() << false;
    // Tracepoints are applied before breakpoints, whatever their order on the line. The good
    // f.c:3,x is stored, f.c:4 fails for want of variables, and main, though given first, is never
    // reached. The trace-changes switch is still written.
    QTest::newRow("bad tracepoint keeps breakpoints out")
        << "--break-at=main --trace-at=f.c:3,x --trace-at=f.c:4 --trace-changes prog"
        << QStringList() << QStringList {QStringLiteral("f.c:3,x")}
        << "--trace-at: variables for tracepoint missing" << true;
    // Handling ends at the first bad entry: main is stored, f.c:3,x is refused, and g after it is
    // not stored although nothing is wrong with it.
    QTest::newRow("bad breakpoint keeps those before it")
        << "--break-at=main --break-at=f.c:3,x --break-at=g prog"
        << QStringList {QStringLiteral("main")} << QStringList()
        << "--break-at: variables can't be specified for a breakpoint" << false;
    // Positions in the message count from 0, so position 2 is the last number of 0:0:0. The whole
    // tracepoint is refused and nothing is stored. A final 0 passes for a breakpoint, as 2:1:0 in
    // the first row shows.
    QTest::newRow("hit count limit")
        << "--trace-at=f.c:3,0:0:0,x prog" << QStringList() << QStringList()
        << "--trace-at: illegal hit count limit 0 (must be >= 1) at position 2 in 0:0:0"
        << false;
}

void tst_KIVArgumentApplier::breakpoints()
{
    QFETCH(QString, line);
    QFETCH(QStringList, breakpoints);
    QFETCH(QStringList, tracepoints);
    QFETCH(QString, failure);
    QFETCH(bool, traceChanges);

    Host host;
    Tool tool;
    // Declared after the tool, so it is destroyed first and never outlives the object it points
    // to.
    CurrentTool current(&tool);
    Run run(line);
    QVERIFY2(!run.parser->hasError(), qPrintable(run.parser->errorMessage()));
    run.applier().applyBreakpoints();
    QCOMPARE(run.config->getBreakpoints(KIVArgumentApplier::Breakpoint), breakpoints);
    QCOMPARE(run.config->getBreakpoints(KIVArgumentApplier::Tracepoint), tracepoints);
    // The flag and the text are checked against the same column, so a failure without a reason, or
    // a reason without a failure, is caught too.
    QCOMPARE(run.applier().failed(), !failure.isEmpty());
    QCOMPARE(run.applier().failureReason(), failure);
    QCOMPARE(run.config->needsTraceChanges(), traceChanges);
}

// With no current tool the breakpoints are left out silently: that is no failure, and the
// trace-changes switch is written all the same.
void tst_KIVArgumentApplier::breakpointsNeedATool()
{
    Host host;
    CurrentTool current(nullptr);
    Run run(QStringLiteral("--break-at=bad --trace-changes prog"));
    run.applier().applyBreakpoints();
    QVERIFY(run.config->getBreakpoints(KIVArgumentApplier::Breakpoint).isEmpty());
    QVERIFY(!run.applier().failed());
    QVERIFY(run.config->needsTraceChanges());
}

// The program column is a list of words that the test turns into probe results. The variable, when
// not empty, is set in the environment for that row alone.
void tst_KIVArgumentApplier::gpuSwitches_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("expected");

    // expected: the CUDA, ROCm and Xe switches, starting from all on, so
    // that an unchanged switch shows as 1.
    QTest::newRow("options win") << "--cuda --no-rocm prog" << "rocm" << QByteArray()
                                 << "1 0 0";
    // Detection writes in both directions: CUDA was found and stays on, while ROCm and Xe were not
    // found and are switched off.
    QTest::newRow("cuda program") << "prog" << "cuda" << QByteArray() << "1 0 0";
    // Two kinds in one program give no clear choice, so neither is switched on and both end at 0.
    QTest::newRow("cuda and rocm program") << "prog" << "cuda rocm" << QByteArray() << "0 0 0";
    QTest::newRow("xe program") << "prog" << "xe" << QByteArray() << "0 0 1";
    // Switching off detection is not the same as leaving the setting alone: the stored 1 for CUDA
    // becomes 0 although the program uses it.
    QTest::newRow("detection off") << "prog" << "cuda" << QByteArray("STRIX_NO_CUDA_AUTODETECT")
                                   << "0 0 0";
    // An invalid probe is not believed, even though it says CUDA here, so the stored switches
    // stay. Compare the row above, where the switches are written.
    QTest::newRow("probe failed") << "prog" << "invalid cuda" << QByteArray() << "1 1 1";
    QTest::newRow("no program") << "" << "cuda" << QByteArray() << "1 1 1";
}

void tst_KIVArgumentApplier::gpuSwitches()
{
    QFETCH(QString, line);
    QFETCH(QString, program);
    QFETCH(QByteArray, variable);
    QFETCH(QString, expected);

    Host host;
    // An empty text splits into one empty word, which matches none of the names below and so
    // leaves the kinds unset.
    const QStringList kinds = program.split(QLatin1Char(' '));
    host.probe.isValid = !kinds.contains(QLatin1String("invalid"));
    host.probe.isCuda = kinds.contains(QLatin1String("cuda"));
    host.probe.isRocm = kinds.contains(QLatin1String("rocm"));
    host.probe.isIntelXe = kinds.contains(QLatin1String("xe"));
    if (!variable.isEmpty())
        qputenv(variable.constData(), "1");
    // The variable has to be in place and the cache dropped before the applier asks, or the row
    // would run with the values that init() left.
    discardEnvCache();

    Run run(line);
    QVERIFY2(!run.parser->hasError(), qPrintable(run.parser->errorMessage()));
    run.config->setCudaEnabled(true);
    run.config->setRocmEnabled(true);
    run.config->setIntelXeEnabled(true);
    run.applier().applyCUDA();
    run.applier().applyROCm();
    run.applier().applyIntelXe();
    // The outcome is copied into a string before the cleanup and compared after it. A failing
    // QCOMPARE returns at once, so comparing first would skip the unsetting below.
    const QString got = QStringLiteral("%1 %2 %3")
                            .arg(int(run.config->isCudaEnabled()))
                            .arg(int(run.config->isRocmEnabled()))
                            .arg(int(run.config->isIntelXeEnabled()));
    if (!variable.isEmpty())
        qunsetenv(variable.constData());
    discardEnvCache();
    QCOMPARE(got, expected);
}

void tst_KIVArgumentApplier::memoryDebugging_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("guardBefore");
    // "temporarily enabled, disabled | level | guard pages | subset |
    // threshold switch, threshold | leak limits"; the store starts with
    // the level "init", the guard text given and nothing else set.
    QTest::addColumn<QString>("expected");

    const QString init = QStringLiteral("init-guard");
    // Only the "disabled" mark is set. The stored level and guard text survive, so switching off
    // for one run loses none of the user's choices.
    QTest::newRow("off") << "--mem-debug=off prog" << false << "" << init
                         << "0 1|init|init-guard||0 0|0 0 0";
    // Resetting comes before detection: the program has the library, yet memory debugging is
    // marked disabled because no option asked for it.
    QTest::newRow("silent and reset") << "prog" << true << "memdebug" << init
                                      << "0 1|init|init-guard||0 0|0 0 0";
    // Finding the library marks the run as enabled but writes no level, so the configured "init"
    // stays.
    QTest::newRow("silent, program has the library")
        << "prog" << false << "memdebug static staticknown" << init
        << "1 0|init|init-guard||0 0|0 0 0";
    // The program is known to be static, so the library cannot be preloaded either, and the run is
    // marked disabled.
    QTest::newRow("silent, program without it")
        << "prog" << false << "static staticknown" << init << "0 1|init|init-guard||0 0|0 0 0";
    // Neither mark is set: an invalid probe decides nothing, even when it claims the library is
    // there.
    QTest::newRow("silent, probe failed") << "prog" << false << "invalid memdebug" << init
                                          << "0 0|init|init-guard||0 0|0 0 0";
    // The option's word is translated for the store, thorough into high. Since memory options were
    // given without --check-bounds, the guard text is overwritten with off.
    QTest::newRow("level") << "--mem-debug=thorough prog" << false << "" << init
                           << "1 0|high|off||0 0|0 0 0";
    // Any of these options switches memory debugging on, here the subset alone. With reset, the
    // level that was not given becomes none instead of staying at init.
    QTest::newRow("level by reset") << "--mem-subset=2-4 prog" << true << "" << init
                                    << "1 0|none|off|2-4|0 0|0 0 0";
    // The side comes from the option and the count from the store: before turns top into bottom,
    // and guard-pages=4 is carried over.
    QTest::newRow("guard keeps configured pages")
        << "--check-bounds=before prog" << false << "" << "check-guard-top,guard-pages=4"
        << "1 0|init|check-guard-bottom,guard-pages=4||0 0|0 0 0";
    // Same kind of option, but reset discards the stored 4, so the count falls back to 1 and the
    // level to none.
    QTest::newRow("guard pages reset to one")
        << "--check-bounds=after prog" << true << "" << "check-guard-top,guard-pages=4"
        << "1 0|none|check-guard-top,guard-pages=1||0 0|0 0 0";
    // The stored text has no count to carry over, so one page is used even without reset.
    QTest::newRow("guard with no page count")
        << "--check-bounds=after prog" << false << "" << "off"
        << "1 0|init|check-guard-top,guard-pages=1||0 0|0 0 0";
    // Off is a given value and not an absent one: it clears the guard text, and it enables memory
    // debugging as the other memory options do.
    QTest::newRow("guard off alone applies")
        << "--check-bounds=off prog" << false << "" << "check-guard-top,guard-pages=4"
        << "1 0|init|off||0 0|0 0 0";
    // The unit is decimal, so 2GB is 2 * 1000 * 1000 * 1000 = 2000000000 bytes, and giving a
    // threshold also turns its switch on. The middle leak limit was not given and reads 0.
    QTest::newRow("threshold and leaks")
        << "--mem-debug-threshold=2GB --leak-report-top-ranks=3 --leak-report-top-call-paths=5 prog"
        << false << "" << init << "1 0|init|off||1 2000000000|3 0 5";
}

void tst_KIVArgumentApplier::memoryDebugging()
{
    QFETCH(QString, line);
    QFETCH(bool, reset);
    QFETCH(QString, program);
    QFETCH(QString, guardBefore);
    QFETCH(QString, expected);

    Host host;
    const QStringList flags = program.split(QLatin1Char(' '));
    host.probe.isValid = !flags.contains(QLatin1String("invalid"));
    host.probe.memoryDebuggingLinked = flags.contains(QLatin1String("memdebug"));
    host.probe.isStaticLinked = flags.contains(QLatin1String("static"));
    host.probe.isStaticLinkedIsValid = flags.contains(QLatin1String("staticknown"));

    Run run(line, false, reset);
    QVERIFY2(!run.parser->hasError(), qPrintable(run.parser->errorMessage()));
    KIVConfig &c = *run.config;
    // The store gets recognisable values first, so that a field which is overwritten differs from
    // one left alone. The guard text comes from the row because the page count can be carried over
    // from it.
    c.setMemoryDebuggingSetting(QStringLiteral("init"));
    c.setMemoryDebuggingGuardPageOptions(guardBefore);
    c.setMemoryDebuggingSubset(CompactSet<int>());
    c.setMemoryDebuggingThresholdEnabled(false);
    c.setMemoryDebuggingThreshold(0);
    c.setLeakReportTopRanks(0);
    c.setLeakReportTopLocations(0);
    c.setLeakReportTopCallPaths(0);
    run.applier().applyMemoryDebugging();

    // The order of the fields must match the order given with the expected column. Joining them
    // makes one comparison cover the whole state, including settings that a row expects to stay
    // untouched.
    const QStringList fields {
        QStringLiteral("%1 %2")
            .arg(int(c.isMemoryDebuggingTemporarilyEnabled()))
            .arg(int(c.isMemoryDebuggingTemporarilyDisabled())),
        c.getMemoryDebuggingSetting(),
        c.getMemoryDebuggingGuardPageOptions(),
        c.getMemoryDebuggingSubset().toString(),
        QStringLiteral("%1 %2")
            .arg(int(c.isMemoryDebuggingThresholdEnabled()))
            .arg(c.getMemoryDebuggingThreshold()),
        QStringLiteral("%1 %2 %3")
            .arg(c.getLeakReportTopRanks())
            .arg(c.getLeakReportTopLocations())
            .arg(c.getLeakReportTopCallPaths()),
    };
    QCOMPARE(fields.join(QLatin1Char('|')), expected);
}

// A dynamic program without the library can have it preloaded: with a
// preload configured and an MPI that allows it, the configured state stays.
void tst_KIVArgumentApplier::memoryDetectionKeepsConfiguredPreload()
{
    Host host;
    // Without a valid probe nothing would be marked at all, and the test would pass without
    // reaching the question of preloading.
    host.probe.isValid = true;
    Run run(QStringLiteral("prog"));
    KIVConfig &c = *run.config;
    c.setMemoryDebuggingPreload(QStringLiteral("libdmalloc.so"));
    const MPIVersionInfo mpi = c.getMPIVersionInfo();
    // Whether preloading works depends on the MPI in the store, so it is worked out here and not
    // assumed. If it is possible, the run must not be marked disabled; if not, it must be, as for
    // a static program. In neither case may it be marked enabled.
    const bool preloadable = mpi.canPreload(MPIVersionInfo::MemoryDebuggingLibrary)
                             && !c.getMemoryDebuggingPreload().isEmpty();
    run.applier().applyMemoryDebugging();
    QCOMPARE(c.isMemoryDebuggingTemporarilyDisabled(), !preloadable);
    QVERIFY(!c.isMemoryDebuggingTemporarilyEnabled());
}

void tst_KIVArgumentApplier::offline_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("output");

    // The frames stay at the -1 the test puts in, which shows that they are not written. The
    // output file is emptied even so.
    QTest::newRow("not offline") << "prog" << false << -1 << "";
    // The store keeps an empty output name when none is given.
    QTest::newRow("offline, name made up") << "--offline --offline-frames=3 prog" << true << 3
                                           << "";
    // A relative name is resolved against the current directory. When no frame limit is given, the
    // largest 32-bit int, 2147483647, is stored, in effect no limit.
    QTest::newRow("relative output") << "--offline --output=r.html prog" << true << 2147483647
                                     << QDir::current().absoluteFilePath(QStringLiteral("r.html"));
    QTest::newRow("absolute output") << "--offline -o /tmp/x.txt prog" << true << 2147483647
                                     << "/tmp/x.txt";
}

void tst_KIVArgumentApplier::offline()
{
    QFETCH(QString, line);
    QFETCH(bool, offline);
    QFETCH(int, frames);
    QFETCH(QString, output);

    Host host;
    Run run(line);
    QVERIFY2(!run.parser->hasError(), qPrintable(run.parser->errorMessage()));
    // The opposite of the expected value goes in first, so the switch must really be written in
    // both directions. The name "stale" likewise must be gone in each row.
    run.config->setOffline(!offline);
    run.config->setOfflineOutputFile(QStringLiteral("stale"));
    run.config->setOfflineFrames(-1);
    run.applier().applyOfflineMode();
    QCOMPARE(run.config->isOffline(), offline);
    QCOMPARE(run.config->offlineFrames(), frames);
    QCOMPARE(run.config->getOfflineOutputFile(), output);
}

void tst_KIVArgumentApplier::runSwitches_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("nonInteractive");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QString>("expected"); // dry run, no-run, meta session, snapshot interval

    // The test starts with dry run and no-run on and an interval of 7. Silence keeps dry run but
    // clears no-run, so the two are not handled alike.
    QTest::newRow("nothing given keeps dry run") << "prog" << false << false << "1 0 0 7";
    QTest::newRow("reset clears dry run") << "prog" << false << true << "0 0 0 7";
    QTest::newRow("given") << "--dryrun --norun --meta-session prog" << false << false
                           << "1 1 1 7";
    // The interval is written for a non-interactive run; in the interactive rows above, the stored
    // 7 stays.
    QTest::newRow("snapshot of an offline run")
        << "--offline --snapshot-interval=5 prog" << true << false << "1 0 0 5";
    // Without the option, a non-interactive run gets 0 and does not inherit the interval of an
    // earlier run.
    QTest::newRow("no snapshot given offline") << "--offline prog" << true << false << "1 0 0 0";
}

void tst_KIVArgumentApplier::runSwitches()
{
    QFETCH(QString, line);
    QFETCH(bool, nonInteractive);
    QFETCH(bool, reset);
    QFETCH(QString, expected);

    Host host;
    Run run(line, nonInteractive, reset);
    QVERIFY2(!run.parser->hasError(), qPrintable(run.parser->errorMessage()));
    KIVConfig &c = *run.config;
    // Both switches start on, so clearing one is visible. The expected texts list the four values
    // in the order of the calls below.
    c.setDryRun(true);
    c.noRun = true;
    c.setOfflineSnapshotInterval(7);
    run.applier().applyDryRun();
    run.applier().applyNoRun();
    run.applier().applyMetaSession();
    run.applier().applyRuntimeProgressReporting();
    QCOMPARE(QStringLiteral("%1 %2 %3 %4")
                 .arg(int(c.isDryRun()))
                 .arg(int(c.noRun))
                 .arg(int(c.isMetaSession()))
                 .arg(c.getOfflineSnapshotInterval()),
             expected);
}

// An invalid QVariant in the exe or exists column means that the test scripts no answer for that
// question. The application column is checked against each entry's name as well as the store.
void tst_KIVArgumentApplier::attachOneLocalProcess_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QVariant>("exe");
    QTest::addColumn<QVariant>("exists");
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("entryExe");
    QTest::addColumn<QString>("failure");

    QTest::newRow("executable replaces the program")
        << "--attach=12 prog" << QVariant(QStringLiteral("/usr/bin/real")) << QVariant()
        << "/usr/bin/real" << "/usr/bin/real" << "";
    QTest::newRow("localhost named")
        << "--attach=localhost:12 prog" << QVariant(QStringLiteral("/usr/bin/real"))
        << QVariant() << "/usr/bin/real" << "/usr/bin/real" << "";
    // An unknown executable never empties the program given.
    QTest::newRow("no executable, process exists")
        << "--attach=12 prog" << QVariant(QString()) << QVariant(true) << "prog" << "prog" << "";
    // The entry is still stored when the process is missing; the failure text alone reports it.
    QTest::newRow("no executable, no process")
        << "--attach=12 prog" << QVariant(QString()) << QVariant(false) << "prog" << "prog"
        << "no process with pid 12";
    QTest::newRow("no program, no process")
        << "--attach=12" << QVariant(QString()) << QVariant(false) << "" << ""
        << "no process with pid 12";
    // The executable is looked up for one process on this machine. Here an answer is scripted but
    // must not be used, since pid 12 on node3 is a different process.
    QTest::newRow("remote host keeps the program")
        << "--attach=node3:12 prog" << QVariant(QStringLiteral("/usr/bin/real")) << QVariant()
        << "prog" << "prog" << "";
    QTest::newRow("two entries keep the program")
        << "--attach=12,13 prog" << QVariant(QStringLiteral("/usr/bin/real")) << QVariant()
        << "prog" << "prog" << "";
}

void tst_KIVArgumentApplier::attachOneLocalProcess()
{
    QFETCH(QString, line);
    QFETCH(QVariant, exe);
    QFETCH(QVariant, exists);
    QFETCH(QString, application);
    QFETCH(QString, entryExe);
    QFETCH(QString, failure);

    Host host;
    if (exe.isValid())
        host.answer(QStringLiteral("getExe"), exe);
    if (exists.isValid())
        host.answer(QStringLiteral("exists"), exists);
    Run run(line);
    QVERIFY2(!run.parser->hasError(), qPrintable(run.parser->errorMessage()));
    // Attaching writes the program itself: none of the rows may end with this text, not even the
    // one without a program, which ends empty.
    run.config->application = QStringLiteral("before");
    run.applier().applyAttaches();

    KIVConfig &c = *run.config;
    QCOMPARE(c.application, application);
    QVERIFY(c.attachModeEnabled);
    const AttachList list = c.attachList;
    // Checked before the loop, which would otherwise pass without a single comparison on an empty
    // list.
    QCOMPARE(list.size(), run.parser->attachList().size());
    for (const ProcessListItem &item : list) {
        QCOMPARE(item.getName(), application);
        QCOMPARE(item.getExe(), entryExe);
    }
    QCOMPARE(c.getEntireJobAttachList(), list);
    QCOMPARE(c.getNumProcesses(), list.size());
    QCOMPARE(run.applier().failureReason(), failure);
    // For a single local process the information object must be created exactly once, so the
    // questions about executable and existence share it. The condition reads the parsed list, so
    // both 12 and localhost:12 fall under it.
    if (run.parser->attachList().size() == 1
        && run.parser->attachList().first().getHost() == QLatin1String("localhost"))
        QCOMPARE(host.createdClasses().count(QStringLiteral("PortalProcInfoImpl")), 1);
}

void tst_KIVArgumentApplier::attachFile_data()
{
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QList<int>>("pids");
    QTest::addColumn<QString>("failure");

    // A line may name a host or be a bare pid.
    QTest::newRow("two lines") << QVariant(QStringLiteral("node1:12\n13")) << QList<int> {12, 13}
                               << "";
    // The break after 13 leaves an empty last line, which is refused like any other bad line. The
    // two entries before it stay stored.
    QTest::newRow("final line break")
        << QVariant(QStringLiteral("12\n13\n")) << QList<int> {12, 13}
        << "'' isn't a valid hostname:pid in attach-file";
    // Reading ends at the first bad line: 12 is kept and 14 never reached. The second colon leaves
    // no single host and pid to read.
    QTest::newRow("bad middle line")
        << QVariant(QStringLiteral("12\nx:y:z\n14")) << QList<int> {12}
        << "'x:y:z' isn't a valid hostname:pid in attach-file";
    QTest::newRow("unreadable") << QVariant() << QList<int>() << "could not open /jobs/pids";
}

void tst_KIVArgumentApplier::attachFile()
{
    QFETCH(QVariant, text);
    QFETCH(QList<int>, pids);
    QFETCH(QString, failure);

    Host host;
    // The file is never looked for on disk; its text comes from the scripted portal answer, and
    // the row without text has that call refused.
    if (text.isValid())
        host.answer(QStringLiteral("readFile"), QVariant::fromValue(FileOperation(text)));
    else
        host.refuse(QStringLiteral("readFile"));
    Run run(QStringLiteral("--attach-file=/jobs/pids prog"));
    QVERIFY2(!run.parser->hasError(), qPrintable(run.parser->errorMessage()));
    run.config->application = QStringLiteral("prog-before");
    run.applier().applyAttaches();

    KIVConfig &c = *run.config;
    QCOMPARE(pidsOf(c.attachList), pids);
    // The file gives no names, so each entry has "?" and no executable. Unlike with --attach,
    // neither the entries nor the stored application take the program from the command line.
    for (const ProcessListItem &item : c.attachList) {
        QCOMPARE(item.getName(), QStringLiteral("?"));
        QCOMPARE(item.getExe(), QString());
    }
    QCOMPARE(c.getEntireJobAttachList(), c.attachList);
    QCOMPARE(c.application, QStringLiteral("prog-before"));
    QCOMPARE(run.applier().failureReason(), failure);
}

void tst_KIVArgumentApplier::attachMpiJob_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<int>>("attached");
    QTest::addColumn<QList<int>>("job");
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("failure");

    // The scan: the starter 100 with ranks 101 to 104 (in rank order), an
    // unrelated process, and job "flux7" with 201 and 202.
    QTest::newRow("all of the job") << "--attach-mpi=100 prog" << QList<int> {101, 102, 103, 104}
                                    << QList<int> {101, 102, 103, 104} << "/bin/r104" << "";
    // Ranks count from 0, so 1 and 3 are the second and fourth processes of the job, 102 and 104.
    // The full job is stored beside the chosen part.
    QTest::newRow("subset 1,3") << "--attach-mpi=100 --subset=1,3 prog" << QList<int> {102, 104}
                                << QList<int> {101, 102, 103, 104} << "/bin/r104" << "";
    // Tells apart two rules that agree in the rows above: the application is the executable of the
    // last attached process, r102, and not of the last one in the job, r104.
    QTest::newRow("subset range") << "--attach-mpi=100 --subset=0-1 prog" << QList<int> {101, 102}
                                  << QList<int> {101, 102, 103, 104} << "/bin/r102" << "";
    // The text is matched against a part of the longer job id that the test builds, and the job is
    // found without a starter process.
    QTest::newRow("job id") << "--attach-mpi=flux7 prog" << QList<int> {201, 202}
                            << QList<int> {201, 202} << "/bin/f202" << "";
    // The job is stored in full although no rank was chosen, and the application stays as it was.
    QTest::newRow("subset beyond the job")
        << "--attach-mpi=100 --subset=9 prog" << QList<int>() << QList<int> {101, 102, 103, 104}
        << "prog" << "The specified process was found - but there are no matching ranks to attach to.";
    // Process 300 is in the scan, but no other process carries a job id made from it. That gets a
    // different message from a pid that is not there at all.
    QTest::newRow("starter without job")
        << "--attach-mpi=300 prog" << QList<int>() << QList<int>() << "prog"
        << "The specified process was found, but no MPI process details were\n contained in "
           "this process.\nIs this an mpirun process, or is the mpirun binary stripped?";
    QTest::newRow("nothing found") << "--attach-mpi=555 prog" << QList<int>() << QList<int>()
                                   << "prog" << "The specified process or job was not found.";
}

void tst_KIVArgumentApplier::attachMpiJob()
{
    QFETCH(QString, line);
    QFETCH(QList<int>, attached);
    QFETCH(QList<int>, job);
    QFETCH(QString, application);
    QFETCH(QString, failure);

    // Built with the same helper that the process list offers, so the test does not depend on how
    // the id is spelled.
    const QString starterJob = ProcessListItem::makeJobID(QStringLiteral("mpirun"), 100);
    const QString fluxJob = QStringLiteral("[flux]f:flux7 x");
    // The unrelated process 300 stands between two ranks on purpose: picking a run of neighbours
    // instead of comparing job ids would give the wrong list.
    AttachList scan {process(100, QStringLiteral("/bin/mpirun"), QString()),
                     process(101, QStringLiteral("/bin/r101"), starterJob),
                     process(300, QStringLiteral("/bin/other"), QString()),
                     process(102, QStringLiteral("/bin/r102"), starterJob),
                     process(103, QStringLiteral("/bin/r103"), starterJob),
                     process(104, QStringLiteral("/bin/r104"), starterJob),
                     process(201, QStringLiteral("/bin/f201"), fluxJob),
                     process(202, QStringLiteral("/bin/f202"), fluxJob)};

    Host host;
    // The scan starts, is already finished when first asked, and hands over the list, so the test
    // never waits.
    host.answer(QStringLiteral("start"), true);
    host.answer(QStringLiteral("isRunning"), false);
    host.answer(QStringLiteral("getResult"), QVariant::fromValue(scan));
    Run run(line);
    QVERIFY2(!run.parser->hasError(), qPrintable(run.parser->errorMessage()));
    run.config->application = QStringLiteral("prog");
    run.applier().applyAttaches();

    KIVConfig &c = *run.config;
    QCOMPARE(pidsOf(c.attachList), attached);
    QCOMPARE(pidsOf(c.getEntireJobAttachList()), job.isEmpty() ? attached : job);
    QCOMPARE(c.getNumProcesses(), attached.size());
    QCOMPARE(c.application, application);
    QCOMPARE(run.applier().failureReason(), failure);
    // One scan object is created, initialised and destroyed, in the failing rows as well, so an
    // early return must not leave it behind.
    QCOMPARE(host.createdClasses().count(QStringLiteral("launch::internal::RemoteProcessListImpl")),
             1);
    QCOMPARE(host.callCount(QStringLiteral("initLocal")), 1);
    QCOMPARE(host.destroyedIds().size(), 1);
}

// A scan that cannot be made or read is a failure, never an attach to no
// processes.
void tst_KIVArgumentApplier::attachMpiScanFails_data()
{
    QTest::addColumn<QString>("refused");

    QTest::newRow("start refused") << "start";
    QTest::newRow("result refused") << "getResult";
}

void tst_KIVArgumentApplier::attachMpiScanFails()
{
    QFETCH(QString, refused);

    Host host;
    // A scan that does get started counts as finished at once, so the test cannot hang waiting for
    // it.
    host.answer(QStringLiteral("isRunning"), false);
    host.refuse(refused);
    Run run(QStringLiteral("--attach-mpi=100 prog"));
    QVERIFY2(!run.parser->hasError(), qPrintable(run.parser->errorMessage()));
    run.applier().applyAttaches();
    QVERIFY(run.applier().failed());
    QCOMPARE(run.applier().failureReason(),
             QStringLiteral("The list of processes to attach to could not be read."));
    // Both the list and the process count are checked, because a half-written attach could leave
    // the two disagreeing.
    QVERIFY(run.config->attachList.isEmpty());
    QCOMPARE(run.config->getNumProcesses(), 0);
}

void tst_KIVArgumentApplier::noTargetNeededForAttach_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("noTargetFine");

    // Only pids given on the command line do without a target. The file and MPI forms are refused
    // here, before anyone knows whether they would yield a process.
    QTest::newRow("attach") << "--offline --attach=12 prog" << true;
    QTest::newRow("attach file") << "--offline --attach-file=f prog" << false;
    QTest::newRow("attach mpi") << "--offline --attach-mpi=5 prog" << false;
}

void tst_KIVArgumentApplier::noTargetNeededForAttach()
{
    QFETCH(QString, line);
    QFETCH(bool, noTargetFine);
    Host host;
    Run run(line, true);
    QVERIFY2(!run.parser->hasError(), qPrintable(run.parser->errorMessage()));
    // Nothing is applied: the question is answered from the options alone, so no file text or
    // process scan has to be scripted.
    QCOMPARE(run.applier().noTargetAssertion(), noTargetFine);
}

// One apply() carries the common options and the debugger's own.
void tst_KIVArgumentApplier::applyWritesCommonAndDebuggerOptions()
{
    Host host;
    Tool tool;
    CurrentTool current(&tool);
    // Options of several kinds are combined so that a step missing from apply() shows up as one
    // unset value below. Two pids are given, so no executable lookup replaces the program.
    Run run(QStringLiteral("--break-at=main --evaluate=i;j --cuda --norun --mem-debug=balanced "
                           "--attach=7,8 prog a1"));
    QVERIFY2(!run.parser->hasError(), qPrintable(run.parser->errorMessage()));
    run.applier().apply();

    KIVConfig &c = *run.config;
    QVERIFY2(!run.applier().failed(), qPrintable(run.applier().failureReason()));
    QVERIFY(run.applier().exits.isEmpty());
    QCOMPARE(c.getBreakpoints(KIVArgumentApplier::Breakpoint), QStringList {QStringLiteral("main")});
    // The extra parentheses keep the comma inside the braces from being read as a further macro
    // argument.
    QCOMPARE(c.getExpressions(), (QStringList {QStringLiteral("i"), QStringLiteral("j")}));
    QVERIFY(c.isCudaEnabled());
    QVERIFY(c.noRun);
    // Balanced is stored as low, another case of the option's word differing from the stored one.
    QCOMPARE(c.getMemoryDebuggingSetting(), QStringLiteral("low"));
    QVERIFY(c.isMemoryDebuggingTemporarilyEnabled());
    QCOMPARE(pidsOf(c.attachList), (QList<int> {7, 8}));
    QCOMPARE(c.getNumProcesses(), 2);
    // Two processes: the program of the command line names them.
    QCOMPARE(c.attachList.first().getName(), c.application);
    QVERIFY(!c.isOffline());
}

// Runs the tests with a core application and no display. The generated file included after it is
// needed because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_KIVArgumentApplier)
#include "tst_kivargumentapplier.moc"
