// A session's start from the main window: the decisions of the start-up
// sequence, then whole starts of the real session model against the
// scripted launch system, up to the completed start-up.
#include "common/config/kivconfig.h"
#include "common/launch/mpiversioninfo.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/startupprogressdialog.h"
#include "common/protocol/exception.h"
#include "common/run/kivrun.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/environment.h"
#include "common/utils/suiteenv.h"
#include "debugger/breakpoints/plugin.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/session/idlewatcher.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "testing/scriptedlaunch.h"
#include "mainguifixture.h"

#include <QDomDocument>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// One flag answers both questions, so a test's tool is either a debugger that needs no sampler or
// a profiler that needs one. build() registers the object as the current tool, and cleanup()
// withdraws it before it is freed.
class Tool : public ZorvaneTool
{
public:
    explicit Tool(bool profiler)
        : profiler(profiler)
    {
    }
    bool isDebugger() const override { return !profiler; }
    bool requiresSampler() const override { return profiler; }
    QString getFriendlyName() const override { return QStringLiteral("Strix"); }
    bool profiler;
};

// The scripted launch system with the host's debugger table; it keeps the
// back-end debugger the session names.
class Launch : public ScriptedLaunch
{
    Q_OBJECT
public:
    Launch()
        : ScriptedLaunch(4)
    {
        initObjectsExcludingSessionLaunch();
    }
    QString debuggerName;

protected:
    // The call goes to the base class first, so that the last recorded call is this one when its
    // argument is read. With no argument value(0) yields an invalid variant, and the name becomes
    // empty rather than reading out of range.
    bool invokeSlot(int id, const QLatin1String &slot, bool async, QGenericReturnArgument r,
                    const QGenericArgument *args) override
    {
        const bool delivered = ScriptedLaunch::invokeSlot(id, slot, async, r, args);
        if (slot == QLatin1String("setDebuggerName") && !calls().isEmpty())
            debuggerName = calls().last().arguments.value(0).toString();
        return delivered;
    }
};

// A run dialog whose selected plug-ins a test chooses.
class PluginRun : public KIVRun
{
    Q_OBJECT
public:
    using KIVRun::KIVRun;
    // The pointers are borrowed: the plugins vector keeps ownership, so the list must not outlive
    // this dialog. The vector's order is kept, which matters where two plug-ins set the same
    // variable.
    QList<Plugin *> getSelectedPlugins() const override
    {
        QList<Plugin *> selected;
        for (const auto &plugin : plugins)
            selected << plugin.get();
        return selected;
    }
    std::vector<std::unique_ptr<Plugin>> plugins;
};

// The shared logic with the tools' hooks a test sets; a refused start and a
// kill are only counted.
class Logic : public MainGUI
{
    Q_OBJECT
public:
    // The main window has to be obtainable when this is constructed, since its reference goes to
    // the base class. The signals are recorded as text in the order they arrive, so a test can
    // compare a whole sequence at once. A report reads as number and first message, for example
    // "5004 startSession: size returned zero".
    Logic(const ArgParser *parser, const QString &logs)
        : MainGUI(*MainWindow::getWindow(), parser)
    {
        mLogsDirectory = logs;
        connect(this, &MainGUI::reportException, this, [this](Exception *error) {
            reports << QStringLiteral("%1 %2").arg(error->getTraceAsNum()).arg(
                               error->getMessages().value(0));
        });
        connect(this, &MainGUI::sessionInitiating, this, [this] { events << "initiating"; });
        connect(this, &MainGUI::sessionInitiated, this, [this] { events << "initiated"; });
        connect(this, &MainGUI::numProcsChanged, this, [this](int from, int to) {
            events << QStringLiteral("procs %1 %2").arg(from).arg(to);
        });
        connect(this, &MainGUI::sessionStartupComplete, this, [this] { events << "complete"; });
    }
    // The session is deleted here, before the base destructor runs.
    ~Logic() override { dropSession(); }

    int hideProcsFromStart() const override { return hiddenAtStart; }
    int hideProcsFromEnd() const override { return hiddenAtEnd; }
    // The count is noted before the real start runs, so a start that is refused still leaves its
    // request. Since doStartSession() arrives here too, a test can see which count it chose.
    void startSession(int numProcesses, bool fromAutoStartTool) override
    {
        requested << numProcesses;
        MainGUI::startSession(numProcesses, fromAutoStartTool);
    }
    // These three overrides do not call the base class. A test therefore sees that the step was
    // reached, while the session stays in place for it to inspect.
    void killAndClearSession() override { ++abandoned; }
    void killSession() override { ++kills; }
    void continueInOfflineMode() override { ++continued; }
    // The base class runs first and its result is then overwritten with the test's list. An empty
    // list therefore clears whatever the base class put into the configuration.
    void setPreloads() override
    {
        MainGUI::setPreloads();
        if (KIVConfig *config = KIVConfig::getInstance())
            config->preloads = preloads;
    }
    void setRunDialog(KIVRun *run) { mRunDialog = run; }
    void setKilling(bool killing) { mKillingSession = killing; }
    VSystem2 *session() const { return mVSystem2; }
    // The pointer is cleared after the delete, so a second call, such as the one from the
    // destructor, deletes null and does nothing.
    void dropSession()
    {
        delete mVSystem2;
        mVSystem2 = nullptr;
    }

    int hiddenAtStart = 0;
    int hiddenAtEnd = 0;
    QStringList preloads;
    QList<int> requested;
    QStringList reports;
    QStringList events;
    int abandoned = 0;
    int kills = 0;
    int continued = 0;
};

// Builds the element a Plugin is read from: a "plugin" node with one "environment" child for each
// pair, in the given order. Repeated names are kept as separate children. The document is local
// and lives until the Plugin has been constructed.
std::unique_ptr<Plugin> plugin(const QString &name, const QList<QPair<QString, QString>> &env)
{
    QDomDocument document{QDomDocumentType()};
    QDomElement element = document.createElement(QStringLiteral("plugin"));
    element.setAttribute(QStringLiteral("name"), name);
    for (const auto &entry : env) {
        QDomElement child = document.createElement(QStringLiteral("environment"));
        child.setAttribute(QStringLiteral("name"), entry.first);
        child.setAttribute(QStringLiteral("value"), entry.second);
        element.appendChild(child);
    }
    document.appendChild(element);
    return std::make_unique<Plugin>(element);
}

// A null value removes the variable, while an empty but non-null one sets it to nothing, so the
// two are not interchangeable. The cache is dropped after the change, because a value read earlier
// could otherwise still be returned.
void setSuiteVariable(const char *name, const QByteArray &value)
{
    const QByteArray variable = QByteArray("STRIX_") + name;
    if (value.isNull())
        qunsetenv(variable.constData());
    else
        qputenv(variable.constData(), value);
    discardEnvCache();
}

} // namespace

// Each test gets a fresh configuration, launch system and logbook from init() and then calls
// build() for the logic under test. The temporary directory is the exception: it lives as long as
// this object, so files written by one test are still there for the next.
class TestSessionStart : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void processCount_data();
    void processCount();
    void debuggerName_data();
    void debuggerName();
    void forwardStdin_data();
    void forwardStdin();

    void hiddenProcessesCountedAndLogged();
    void automaticLogging_data();
    void automaticLogging();
    void briskLaunchWritesNoSettings();
    void zeroProcessesRefused();
    void forcedDebuggerReachesTheLaunch_data();
    void forcedDebuggerReachesTheLaunch();
    void interactiveInput_data();
    void interactiveInput();
    void pluginEnvironment();
    void startReachesCompletion();
    void memoryDebuggingWithoutPreloadRefused();
    void offlineContinuesWhenNotBusy();
    void abortGoesBack();
    void manualLaunchCommandLine();
    void killedMeanwhileLeavesTheDialogAlone();

private:
    // The result is owned by mLogic and stays valid until the next build() or cleanup(). It needs
    // the configuration and launch system from init().
    Logic *build(bool interactive = true, bool profiler = false);
    QTemporaryDir mDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<Launch> mLaunch;
    std::unique_ptr<TestParser> mParser;
    std::unique_ptr<Tool> mTool;
    std::unique_ptr<Logic> mLogic;
    QList<LogMessage> mLogbook;
};

void TestSessionStart::init()
{
    // The second path is the user settings file, whose presence on disk
    // briskLaunchWritesNoSettings() checks.
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
    mConfig->setSharedDirectory(QString());
    mConfig->application = QStringLiteral("/home/u/a.out");
    mLaunch = std::make_unique<Launch>();
    // The portal is given a plain pointer while mLaunch keeps ownership, so cleanup() has to
    // withdraw it before freeing the launch system.
    Portal::setRemote(mLaunch.get(), false);
    mLogbook.clear();
    // The logbook outlives a single test. Without the matching disconnect in cleanup(), each
    // further test would add a connection and messages would be recorded more than once.
    connect(Logbook::instance(), &Logbook::messageLogged, this,
            [this](const LogMessage &message) { mLogbook << message; });
}

// The order matters. The logic goes first, because deleting it deletes its session while the
// launch system, parser, tool and configuration still exist. The global pointers are then cleared
// before the objects they point to are freed, so none of them is left dangling.
void TestSessionStart::cleanup()
{
    disconnect(Logbook::instance(), nullptr, this, nullptr);
    mLogic.reset();
    OfflineSupport::setIdleWatcher(nullptr);
    ArgParser::commandLine = nullptr;
    ZorvaneTool::setCurrentTool(nullptr);
    VProcessGroup::destroy();
    VProcess::destroy();
    VMaster::destroy();
    Portal::setRemote(nullptr, false);
    mLaunch.reset();
    mParser.reset();
    mTool.reset();
    mConfig.reset();
    MainWindow::destroyWindow();
    // This runs after a failed test as well, so a variable set by interactiveInput() does not
    // change how later tests forward input.
    for (const char *name : {"NEVER_FORWARD_STDIN", "ALWAYS_FORWARD_STDIN"})
        setSuiteVariable(name, QByteArray());
    Morphable::setSingleProcessMode(false);
}

// The tool and the parser are registered globally before the logic is constructed, so both can be
// found from its constructor onwards.
Logic *TestSessionStart::build(bool interactive, bool profiler)
{
    mTool = std::make_unique<Tool>(profiler);
    ZorvaneTool::setCurrentTool(mTool.get());
    mParser = std::make_unique<TestParser>(QStringList(), interactive);
    ArgParser::commandLine = mParser.get();
    mLogic = std::make_unique<Logic>(mParser.get(), mDir.path());
    return mLogic.get();
}

// Hidden processes are added to a positive request only: 4 + 1 + 2 = 7. A request of -1 or 0 comes
// back unchanged even with three hidden, so the marker for an unknown count survives and zero can
// still be refused.
void TestSessionStart::processCount_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("total");
    QTest::newRow("hidden at both ends") << 4 << 1 << 2 << 7;
    QTest::newRow("none hidden") << 8 << 0 << 0 << 8;
    QTest::newRow("brisk launch stays") << -1 << 1 << 2 << -1;
    QTest::newRow("zero stays") << 0 << 1 << 2 << 0;
}

void TestSessionStart::processCount()
{
    QFETCH(int, requested);
    QFETCH(int, start);
    QFETCH(int, end);
    QTEST(MainGUI::totalProcessCount(requested, start, end), "total");
}

// The columns follow the order of precedence: a forced name found in the table wins, then the
// sampler's choice, then the configured name. A warning is expected only where a forced name is
// not in the table.
void TestSessionStart::debuggerName_data()
{
    QTest::addColumn<QString>("forced");
    QTest::addColumn<QStringList>("known");
    QTest::addColumn<QString>("configured");
    QTest::addColumn<bool>("sampler");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("warning");
    const QStringList known {"gdb", "oneapi-gdb", "gdb-161"};
    // The table holds no "gdb-oneapi", so the name has to be turned round before the lookup.
    // Otherwise this row would fall back to "gdb" with a warning.
    QTest::newRow("oneapi renamed") << "gdb-oneapi" << known << "gdb" << false << "oneapi-gdb" << "";
    QTest::newRow("forced known") << "gdb-161" << known << "gdb" << false << "gdb-161" << "";
    QTest::newRow("forced unknown")
            << "xdb" << known << "gdb" << false << "gdb" << "xdb is not a valid debugger name";
    // With an empty table no forced name can be confirmed, not even "gdb", so the configured name
    // is kept and the warning is given.
    QTest::newRow("unanswered table")
            << "gdb" << QStringList() << "default" << false << "default"
            << "gdb is not a valid debugger name";
    QTest::newRow("forced wins over the sampler")
            << "oneapi-gdb" << known << "gdb" << true << "oneapi-gdb" << "";
    // With nothing forced, the need for a sampler replaces the configured "gdb" by "gdb-161". The
    // next row shows that a name which already fits is left as it is.
    QTest::newRow("profiler") << "" << known << "gdb" << true << "gdb-161" << "";
    QTest::newRow("profiler already sampler") << "" << known << "gdb-161" << true << "gdb-161" << "";
    QTest::newRow("debugger") << "" << known << "gdb" << false << "gdb" << "";
}

void TestSessionStart::debuggerName()
{
    QFETCH(QString, forced);
    QFETCH(QStringList, known);
    QFETCH(QString, configured);
    QFETCH(bool, sampler);
    QString warning;
    // The warning is left untouched when nothing is wrong. A null QString compares equal to an
    // empty one, so those rows can expect "".
    QTEST(MainGUI::resolveDebuggerName(forced, known, configured, sampler, &warning), "chosen");
    QTEST(warning, "warning");
}

// The rows amount to one rule: an input file rules forwarding out; otherwise input is forwarded if
// "always" is set, or if the run is offline and "never" is not set. With both flags set offline,
// "always" wins.
void TestSessionStart::forwardStdin_data()
{
    QTest::addColumn<bool>("inputFile");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("never");
    QTest::addColumn<bool>("always");
    QTest::addColumn<bool>("forward");
    QTest::newRow("offline, no flags") << false << true << false << false << true;
    QTest::newRow("offline, never") << false << true << true << false << false;
    QTest::newRow("offline, never and always") << false << true << true << true << true;
    QTest::newRow("interactive") << false << false << false << false << false;
    QTest::newRow("interactive, always") << false << false << false << true << true;
    QTest::newRow("interactive, never ignored") << false << false << true << false << false;
    QTest::newRow("input file, offline") << true << true << false << false << false;
    QTest::newRow("input file, always") << true << false << false << true << false;
}

void TestSessionStart::forwardStdin()
{
    QFETCH(bool, inputFile);
    QFETCH(bool, offline);
    QFETCH(bool, never);
    QFETCH(bool, always);
    QTEST(MainGUI::shouldForwardStdin(inputFile, offline, never, always), "forward");
}

// Follows one count through the whole start: 4 requested, 1 hidden at the start and 2 at the end
// make 7. The same 7 must reach the launch parameters, the session, the progress dialog, the log
// file's name and the logged ranks.
void TestSessionStart::hiddenProcessesCountedAndLogged()
{
    Logic *logic = build();
    logic->hiddenAtStart = 1;
    logic->hiddenAtEnd = 2;
    logic->setLogType(MainGUI::LogAutomatic);
    logic->startSession(4, false);
    QVERIFY2(logic->reports.isEmpty(), qPrintable(logic->reports.join('\n')));
    QVERIFY(logic->session());
    QCOMPARE(logic->session()->getLaunchParams().numProcesses, 7);
    QCOMPARE(logic->session()->getExpectedProcs(), 7);
    QVERIFY(logic->startupProgressDialog());
    QCOMPARE(logic->startupProgressDialog()->totalProcesses(), 7);
    // The dialog follows the session: ready back ends that drop out count down.
    const int ready = logic->startupProgressDialog()->readyCount();
    // The signals are emitted by hand, and the checks are relative because some back ends may
    // already be ready. From 0 the count stays at 0, then goes to 3 and 2; from 4 it goes to 3, 6
    // and 5.
    emit logic->session()->processesUnready(1);
    QCOMPARE(logic->startupProgressDialog()->readyCount(), qMax(0, ready - 1));
    emit logic->session()->processesReady(3);
    emit logic->session()->processesUnready(1);
    QCOMPARE(logic->startupProgressDialog()->readyCount(), qMax(0, ready - 1) + 2);
    // The start has been announced but is not finished when startSession() returns. The later
    // events are waited for in startReachesCompletion().
    QCOMPARE(logic->events, QStringList {"initiating"});
    QVERIFY(!logic->isWelcomePageShown());

    const auto &lines = logic->ioSummary().prologue().lines;
    QCOMPARE(int(lines.size()), 1);
    QCOMPARE(lines.front().channel, IOChannel::Zorvane);
    // The name is made of the program, the total with hidden processes (7p), and the date and time
    // to the minute. The digits are matched by shape, so the test does not depend on the clock.
    static const QRegularExpression logLine(
            QStringLiteral("^Logging to: (.*/a\\.out_7p_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d\\.log) "
                           "\\(debug mode\\)\\n?$"));
    const QRegularExpressionMatch match = logLine.match(lines.front().text);
    QVERIFY2(match.hasMatch(), qPrintable(lines.front().text));
    QCOMPARE(QFileInfo(match.captured(1)).path(), mDir.path());

    // The launch is logged for the ranks of the job.
    QVERIFY(!mLogbook.isEmpty());
    QVERIFY(mLogbook.first().text().startsWith(QStringLiteral("Launching ")));
    QVERIFY(mLogbook.first().text().contains(QStringLiteral("\nExecutable modified on ")));
    // Ranks count from zero, so seven processes are 0 to 6.
    QCOMPARE(mLogbook.first().ranks().toString(false), QStringLiteral("0-6"));
}

// The two rows sit on either side of the limit: a log for 64 processes is in debug mode, one for
// 65 is not.
void TestSessionStart::automaticLogging_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<bool>("debug");
    QTest::newRow("64") << 64 << true;
    QTest::newRow("65") << 65 << false;
}

void TestSessionStart::automaticLogging()
{
    QFETCH(int, processes);
    QFETCH(bool, debug);
    Logic *logic = build();
    logic->setLogType(MainGUI::LogAutomatic);
    logic->startSession(processes, false);
    const auto &lines = logic->ioSummary().prologue().lines;
    QCOMPARE(int(lines.size()), 1);
    QVERIFY(lines.front().text.contains(QStringLiteral("a.out_%1p_").arg(processes)));
    QCOMPARE(lines.front().text.contains(QStringLiteral(" (debug mode)")), debug);
}

// Brisk Launch takes its command line as given, so the process count stays at -1 although three
// processes are hidden. The unknown count shows up again in the log's name and in the empty set of
// ranks.
void TestSessionStart::briskLaunchWritesNoSettings()
{
    Logic *logic = build();
    logic->hiddenAtStart = 1;
    logic->hiddenAtEnd = 2;
    logic->setLogType(MainGUI::LogStandard);
    mConfig->setBriskLaunchMode();
    mConfig->briskLaunchMpiRun = QStringLiteral("/usr/bin/mpirun");
    mConfig->briskLaunchMpiArguments = QStringList {"-n", "4", "./a.out"};
    logic->doStartSession();
    QCOMPARE(logic->requested, QList<int> {-1});
    // This holds only if no earlier test has written the user settings, because the directory is
    // shared by the whole run.
    QVERIFY(!QFile::exists(mDir.filePath(QStringLiteral("user"))));
    QVERIFY(logic->session());
    QCOMPARE(logic->session()->getLaunchParams().numProcesses, -1);
    QCOMPARE(logic->startupProgressDialog()->windowTitle().isEmpty(), false);
    const auto &lines = logic->ioSummary().prologue().lines;
    QCOMPARE(int(lines.size()), 1);
    // The log is named after the mode rather than the program, and the count of -1 goes into the
    // name as it is.
    QVERIFY2(lines.front().text.contains(QStringLiteral("/brisk-launch_-1p_")),
             qPrintable(lines.front().text));
    QVERIFY(!mLogbook.isEmpty());
    QVERIFY2(mLogbook.first().text().startsWith(
                     QStringLiteral("Launching /usr/bin/mpirun -n 4 ./a.out\nat ")),
             qPrintable(mLogbook.first().text()));
    QVERIFY(mLogbook.first().ranks().isEmpty());

    // Without Brisk Launch the settings are written first.
    Logic *again = build();
    mConfig->briskLaunchMode = false;
    again->doStartSession();
    QVERIFY(QFile::exists(mDir.filePath(QStringLiteral("user"))));
    QCOMPARE(again->requested.size(), 1);
    // The count now comes from the configuration, so the test asks for a positive number and not
    // for a particular one.
    QVERIFY(again->requested.first() > 0);
}

// The refusal comes before a session exists: one report, one step back through
// killAndClearSession(), and no "initiating" event.
void TestSessionStart::zeroProcessesRefused()
{
    Logic *logic = build();
    logic->startSession(0, false);
    QCOMPARE(logic->reports, QStringList {"5004 startSession: size returned zero"});
    QCOMPARE(logic->abandoned, 1);
    QVERIFY(!logic->session());
    QVERIFY(logic->events.isEmpty());
}

void TestSessionStart::forcedDebuggerReachesTheLaunch_data()
{
    QTest::addColumn<QString>("forced");
    QTest::addColumn<bool>("profiler");
    QTest::addColumn<QString>("launched");
    QTest::newRow("oneapi") << "gdb-oneapi" << false << "oneapi-gdb";
    QTest::newRow("profiler") << "" << true << "gdb-161";
}

// Checks that the name chosen by the rules in debuggerName() is the one really sent. Launch picks
// it out of the setDebuggerName call.
void TestSessionStart::forcedDebuggerReachesTheLaunch()
{
    QFETCH(QString, forced);
    QFETCH(bool, profiler);
    Logic *logic = build(true, profiler);
    // The host's answers have to be in place before the start, which looks the name up. The
    // profiler row forces nothing and uses the table the launch system already has.
    if (!forced.isEmpty()) {
        mLaunch->setHostEnvironment({{QStringLiteral("STRIX_FORCE_DEBUGGER"), forced}});
        mLaunch->answer(QStringLiteral("getDebuggerNames"),
                        QStringList {"gdb", "oneapi-gdb", "gdb-161"});
    }
    logic->startSession(2, false);
    QVERIFY(logic->session());
    QTEST(mLaunch->debuggerName, "launched");
}

// Interactive input is on for a plain run only. Attaching, opening a core file or forwarding
// standard input each turns it off alone.
void TestSessionStart::interactiveInput_data()
{
    QTest::addColumn<bool>("attach");
    QTest::addColumn<bool>("core");
    QTest::addColumn<QByteArray>("always");
    QTest::addColumn<bool>("input");
    QTest::newRow("plain") << false << false << QByteArray() << true;
    QTest::newRow("attach") << true << false << QByteArray() << false;
    QTest::newRow("core") << false << true << QByteArray() << false;
    QTest::newRow("forwarding") << false << false << QByteArray("1") << false;
}

void TestSessionStart::interactiveInput()
{
    QFETCH(bool, attach);
    QFETCH(bool, core);
    QFETCH(QByteArray, always);
    // A null array removes the variable, so the rows without a value run as if it had never been
    // set. The same null test gives the expected forwarding below.
    setSuiteVariable("ALWAYS_FORWARD_STDIN", always);
    Logic *logic = build();
    mConfig->attachModeEnabled = attach;
    mConfig->setCoreModeEnabled(core);
    logic->startSession(2, false);
    QVERIFY(logic->session());
    QCOMPARE(mConfig->isForwardStdin(), !always.isNull());
    QTEST(Morphable::isInteractiveInputEnabled(), "input");
    // Attaching marks memory debugging on for the session; a core file off.
    QCOMPARE(mConfig->isMemoryDebuggingTemporarilyEnabled(), attach);
    QCOMPARE(mConfig->isMemoryDebuggingTemporarilyDisabled(), core);
}

void TestSessionStart::pluginEnvironment()
{
    Logic *logic = build();
    // With the configured variables emptied, anything after the base environment must come from
    // the plug-ins.
    mConfig->setMPIEnvironmentVariables(QString());
    auto *run = new PluginRun(logic, MainWindow::getWindow());
    run->plugins.push_back(plugin("first", {{"A", "1"}, {"B", "2"}}));
    run->plugins.push_back(plugin("second", {{"A", "3"}, {"C", ""}}));
    logic->setRunDialog(run);
    const Environment base = mConfig->getEnvironment();
    const Environment environment = logic->generateLaunchEnvironment();
    QCOMPARE(environment.mid(0, base.size()), QStringList(base));
    // Both plug-ins set A: the later value, 3, replaces 1 and the variable is listed once. A
    // variable with an empty value is kept as "C=" and not dropped.
    QCOMPARE(environment.mid(base.size()), (QStringList {"A=3", "B=2", "C="}));
}

void TestSessionStart::startReachesCompletion()
{
    Logic *logic = build();
    logic->startSession(4, false);
    QVERIFY(logic->session());
    // The dialog is deleted once the start-up is complete. QPointer turns null at that moment,
    // where a plain pointer would dangle and could not be tested.
    QPointer<StartupProgressDialog> dialog = logic->startupProgressDialog();
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(logic->events.contains("complete"), 5000);
    // The whole list is compared, so the order counts too: the change from 0 to 4 processes is
    // announced after the session is initiated and before completion.
    QCOMPARE(logic->events,
             (QStringList {"initiating", "initiated", "procs 0 4", "complete"}));
    QVERIFY(logic->canKillSession());
    // The completed start-up takes the progress dialog away.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 5000);
    QVERIFY(OfflineSupport::idleWatcher());
    QCOMPARE(OfflineSupport::idleWatcher(), logic->getIdleWatcher());
    // An interactive run does not go on by itself.
    QCoreApplication::processEvents();
    QCOMPARE(logic->continued, 0);
}

// Memory debugging on an MPI that cannot preload: the start ends with the
// error, reported once, and the window goes on (the error is freed once).
void TestSessionStart::memoryDebuggingWithoutPreloadRefused()
{
    // The type is registered under its plain name so that it can be found by that name when a call
    // is delivered through the meta-object system.
    qRegisterMetaType<MPIVersionInfo>("MPIVersionInfo");
    const MPIVersionInfo mpi(QStringLiteral("mpich"), QStringLiteral("mpich"),
                             QStringLiteral("Test MPI"), "mpirun", "mpirun", {}, QString(),
                             QString(), {}, {}, MPIVersionInfo::InputLocation(0), true, false,
                             false, false, true, true, false, false, false, false, false, true,
                             true, true, false, false, false, false, false, false, false,
                             QString());
    // The answer must be set before the start asks for it. The third argument, "Test MPI", is the
    // text expected in the error report.
    mLaunch->setLaunchAnswer(QStringLiteral("getMPIVersionInfo"), QVariant::fromValue(mpi));
    Logic *logic = build();
    // The library reaches the configuration through Logic::setPreloads(), which applies this list
    // after the base class has run.
    logic->preloads = QStringList {QStringLiteral("libdmalloc.so")};
    logic->startSession(4, false);
    // Only reports numbered 5088 are compared, so another report during the failed start does not
    // upset the test. The second count, after pending events have run, would reveal a repeated
    // delivery.
    QCOMPARE(logic->reports.filter(QRegularExpression(QStringLiteral("^5088 "))),
             QStringList {QStringLiteral("5088 Test MPI")});
    QVERIFY(!logic->events.contains("complete"));
    QCoreApplication::processEvents();
    QCOMPARE(logic->reports.filter(QRegularExpression(QStringLiteral("^5088 "))).size(), 1);
}

// A run that is not interactive forwards standard input without any flag and goes on by itself
// after completion, in contrast to startReachesCompletion().
void TestSessionStart::offlineContinuesWhenNotBusy()
{
    Logic *logic = build(false);
    logic->startSession(4, false);
    QVERIFY(logic->session());
    QVERIFY(mConfig->isForwardStdin());
    QTRY_VERIFY_WITH_TIMEOUT(logic->events.contains("complete"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(logic->continued, 1, 5000);
    // Once only, whatever the session does next.
    if (IdleWatcher *watcher = logic->getIdleWatcher())
        emit watcher->notRunningIdle();
    QCoreApplication::processEvents();
    QCOMPARE(logic->continued, 1);
}

// No session has been started here, and going back still has to work without reporting an error.
void TestSessionStart::abortGoesBack()
{
    Logic *logic = build();
    logic->abortStartSession();
    QCOMPARE(logic->abandoned, 1);
    QVERIFY(logic->reports.isEmpty());
}

void TestSessionStart::manualLaunchCommandLine()
{
    Logic *logic = build();
    mConfig->setManualLaunchModeEnabled(true);
    mConfig->setUseSessionCookies(true);
    logic->startSession(2, false);
    QVERIFY(logic->session());
    StartupProgressDialog *dialog = logic->startupProgressDialog();
    QVERIFY(dialog);
    QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
    // The slot is called directly, so no click on a visible button is needed. The box is checked
    // before its text is read, because openBox() may give null.
    dialog->helpButton_clicked();
    QVERIFY(dialog->openBox());
    const QString text = dialog->openBox()->text();
    QVERIFY2(text.contains(QStringLiteral("/bin/strix-client  --kivsessionfile ")),
             qPrintable(text));
    // A manual launch is not logged as a launch.
    for (const LogMessage &message : qAsConst(mLogbook))
        QVERIFY(!message.text().startsWith(QStringLiteral("Launching ")));
}

// The sequence is called directly to see its result: with a kill under way it returns false,
// although the session and the dialog already exist. Manual launch is switched on because only
// then would the missing client command in the help text prove that the sequence stopped early.
void TestSessionStart::killedMeanwhileLeavesTheDialogAlone()
{
    Logic *logic = build();
    mConfig->setManualLaunchModeEnabled(true);
    logic->setKilling(true);
    QVERIFY(!logic->startupSequence(2));
    QVERIFY(logic->session());
    StartupProgressDialog *dialog = logic->startupProgressDialog();
    QVERIFY(dialog);
    // The manual-launch help was never filled in.
    dialog->helpButton_clicked();
    QVERIFY(dialog->openBox());
    QVERIFY(!dialog->openBox()->text().contains(QStringLiteral("strix-client")));
}

QTEST_MAIN(TestSessionStart)
#include "tst_sessionstart.moc"
