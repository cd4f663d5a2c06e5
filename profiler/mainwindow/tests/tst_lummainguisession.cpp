// A profiling run's start from the profiler window, whole: programs built
// here and probed by the real probe (nm and ldd), the real shell and session
// model over the scripted launch system, up to the completed start-up with
// the sampler in the launch's preloads, or the refusal with its message and,
// without a user, status 1.
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/launch/defaultmetricdefinitionsreader.h"
#include "common/launch/mpiversioninfo.h"
#include "common/launch/systeminfo.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/probeapplicationproperties.h"
#include "common/portal/stringmap.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/startup/zorvanetool.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/utils/environment.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "profiler/mainwindow/lumpreloads.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/session/lumworkflow.h"
#include "testing/ccompiler.h"
#include "testing/fakeportal.h"
#include "testing/inprocessportal.h"
#include "testing/profilerbackendhost.h"

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Presents the window's start-up code with a tool that needs the sampler and is no debugger, the
// combination these sessions are about.
class Tool : public ZorvaneTool
{
public:
    bool isDebugger() const override { return false; }
    bool requiresSampler() const override { return true; }
    QString getFriendlyName() const override { return QStringLiteral("Tavrel LUM"); }
    QString getShortFriendlyName() const override { return QStringLiteral("LUM"); }
};

// The scripted launch system of a host with the profiler's back end, whose
// programs are probed where they were built.
class Launch : public ProfilerLaunch
{
public:
    Launch()
        : ProfilerLaunch(4)
    {
    }
    ApplicationProperties probeApplicationProperties(const QString &app,
                                                     ApplicationProperties::Types types) override
    {
        // Lets a test check how often a start probes its program; one start is expected to do it
        // once.
        ++probes;
        return ProbeApplicationProperties::probe(app, types);
    }
    RemoteFileInfo getFileInfo(const QString &filename) override
    {
        // Answered from the local file system, where the test's programs and folders really exist,
        // as is fileExists() below.
        return RemoteFileInfo(QFileInfo(filename));
    }
    bool fileExists(const QString &filename) override { return QFileInfo::exists(filename); }
    QString kivPath() override { return install; }
    int probes = 0;
    // Stays unset until the MPI test points it at the folder holding its wrapper scripts.
    QString install;
};

// A host with a launch system, to ask for an MPI's description.
class MpiDescription : public FakePortal
{
public:
    MpiDescription() { initObjects(); }
    ~MpiDescription() override { cleanupObjects(); }
};

// The host's MPI: one that takes the profiler's preloads.
MPIVersionInfo mpiInfo()
{
    // Built anew on each call with the same values, so one call can serve as the scripted answer
    // and another as the expected value.
    const QString name = QStringLiteral("mpich");
    return MPIVersionInfo(name, name, name, QStringLiteral("mpiexec"), QStringLiteral("mpiexec"),
                          QStringList(), QString(), QString(), QStringList {QStringLiteral("-np")},
                          QStringList(), MPIVersionInfo::SendToProcesses, true, false, false,
                          false, false, true, false, false, false, false, false, true, false,
                          false, false, false, false, true, false, false, false, QString());
}

// Puts the shell line before the body and makes the file executable for its owner. False when the
// file can't be opened or its permissions can't be set.
bool writeScript(const QString &path, const QByteArray &body)
{
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return false;
    script.write("#!/bin/sh\n" + body);
    script.close();
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

class Parser : public InteractiveToolArgParser
{
public:
    explicit Parser(bool interactive)
        : InteractiveToolArgParser(QStringList {QStringLiteral("strix")}, Platform::Other)
        , mInteractive(interactive)
    {
        // Runs in the constructor's body, when mInteractive already has its value, so
        // isInteractive() answers correctly during parsing too.
        parseAll();
    }
    bool isInteractive() const override { return mInteractive; }

private:
    bool mInteractive;
};

// The launch variable that names the libraries the sampler is to load later; the MPI test expects
// it only when numactl starts the program.
const QString kDelayed = QStringLiteral("STRIX_SAMPLER_DELAYED_PRELOADS");

// Takes the text without the title, from hidden boxes as well as visible ones.
QStringList criticalTexts()
{
    QStringList texts;
    for (QMessageBox *box : MainWindow::getWindow()->findChildren<QMessageBox *>()) {
        if (box->icon() == QMessageBox::Critical)
            texts << box->text();
    }
    return texts;
}

} // namespace

// The tests share one path: build a program, make the window logic, start a session, then either
// let the start complete or check how it was refused.
class TestLUMMainGUISession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dynamicProgramStartsWithTheSampler();
    void mpiRunHasTheTaskMakeTheWrapper_data();
    void mpiRunHasTheTaskMakeTheWrapper();
    void staticProgramIsRefused_data();
    void staticProgramIsRefused();

private:
    // The program built from a C source of its own with the flags; empty,
    // with the compiler's words in mBuildError, when it does not build.
    QString build(const QStringList &flags);
    void makeLogic(bool interactive);

    // Lives as long as the test object, so the tests share its paths; each build writes "prog" in
    // the same place.
    QTemporaryDir mDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<Launch> mLaunch;
    std::unique_ptr<Parser> mParser;
    std::unique_ptr<Tool> mTool;
    std::unique_ptr<LUMMainGUI> mLogic;
    QString mBuildError;
};

void TestLUMMainGUISession::init()
{
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
    // No shared directory by default; the MPI test sets its own.
    mConfig->setSharedDirectory(QString());
    mLaunch = std::make_unique<Launch>();
    // The portal is still owned by mLaunch, so cleanup() takes it out again before mLaunch is
    // freed.
    Portal::setRemote(mLaunch.get(), false);
    // The exit code belongs to a process-wide object. Without the reset, the 1 left by a refusal
    // without a user would be seen by a later test.
    QShutdownGroup::globalInstance()->setExitCode(0);
}

void TestLUMMainGUISession::cleanup()
{
    // The window logic goes first because it uses everything below. The global pointers to the
    // parser, the tool and the portal are cleared before the objects they point to are freed.
    mLogic.reset();
    OfflineSupport::setIdleWatcher(nullptr);
    ArgParser::commandLine = nullptr;
    ZorvaneTool::setCurrentTool(nullptr);
    // These three hold state for the whole process; destroying them keeps one test's session out
    // of the next.
    VProcessGroup::destroy();
    VProcess::destroy();
    VMaster::destroy();
    Portal::setRemote(nullptr, false);
    mLaunch.reset();
    mParser.reset();
    mTool.reset();
    mConfig.reset();
    MainWindow::destroyWindow();
    QShutdownGroup::globalInstance()->setExitCode(0);
}

QString TestLUMMainGUISession::build(const QStringList &flags)
{
    return CCompiler::build(mDir.filePath(QStringLiteral("prog")), "int main(void) { return 0; }\n",
                            flags, &mBuildError);
}

// Tool and command line are registered globally before the window logic is constructed. mConfig
// and the remote portal must already be there from init(), and the interactive flag decides how a
// refusal is reported.
void TestLUMMainGUISession::makeLogic(bool interactive)
{
    mTool = std::make_unique<Tool>();
    ZorvaneTool::setCurrentTool(mTool.get());
    mParser = std::make_unique<Parser>(interactive);
    ArgParser::commandLine = mParser.get();
    mLogic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), mParser.get());
    mLogic->init();
}

void TestLUMMainGUISession::dynamicProgramStartsWithTheSampler()
{
    STRIX_REQUIRE_C_COMPILER();
    const QString program = build({});
    QVERIFY2(!program.isEmpty(), qPrintable(mBuildError));
    mConfig->application = program;
    makeLogic(true);
    QStringList events;
    // Connected before startSession(), so a completion that came too early would be caught by the
    // check that events is still empty.
    connect(mLogic.get(), &MainGUI::sessionStartupComplete, this,
            [&events] { events << QStringLiteral("complete"); });

    mLogic->startSession(4, false);
    QCOMPARE(mLaunch->probes, 1);
    // The host's reader answers with its catalogue; the start waits for it.
    QVERIFY(events.isEmpty());
    QVERIFY(mLogic->defaultMetricDefinitionsReader());
    // The test emits the reader's signal in the host's place. A default-constructed catalogue is
    // enough to let the start go on.
    emit mLogic->defaultMetricDefinitionsReader()->defaultMetricDefinitionsLoaded(
            MetricDefinitions());
    QTRY_VERIFY_WITH_TIMEOUT(events.contains(QStringLiteral("complete")), 10000);
    QVERIFY2(criticalTexts().isEmpty(), qPrintable(criticalTexts().join(QLatin1Char('\n'))));
    // The launch loaded the sampler into the program.
    bool sampler = false;
    // Compared by the end of the path, since the folder in front depends on where the sampler is
    // installed.
    for (const QString &preload : qAsConst(mConfig->preloads))
        sampler = sampler || preload.endsWith(QLatin1String("liblum-sampler.so"));
    QVERIFY2(sampler, qPrintable(mConfig->preloads.join(QLatin1Char(' '))));
    QVERIFY(mLogic->hasSession());
    // The started session went to the state machine, which drives its
    // sampler.
    QVERIFY(mLogic->getWorkflow()->profilerSystem());

    // A profile of the run keeps the launch summary it was made with.
    ProfilerData profile;
    mLogic->addConfigSummaryToProfilerData(profile);
    QVERIFY(!profile.getPrologue().isEmpty());
}

void TestLUMMainGUISession::mpiRunHasTheTaskMakeTheWrapper_data()
{
    QTest::addColumn<bool>("numactl");

    QTest::newRow("mpiexec") << false;
    QTest::newRow("mpiexec numactl") << true;
}

void TestLUMMainGUISession::mpiRunHasTheTaskMakeTheWrapper()
{
    QFETCH(bool, numactl);

    STRIX_REQUIRE_C_COMPILER();
    const QString program = build({});
    QVERIFY2(!program.isEmpty(), qPrintable(mBuildError));
    // The install's wrapper scripts: no precompiled wrapper fits, the build
    // compiles a stub.
    const QDir root(mDir.path());
    QVERIFY(root.mkpath(QStringLiteral("install/lum/wrapper/precompiled")));
    QVERIFY(root.mkpath(QStringLiteral("shared/.zorvane")));
    const QString scripts = root.filePath(QStringLiteral("install/lum/wrapper"));
    // Always fails, so the start has to go on to build_wrapper.
    QVERIFY(writeScript(scripts + QStringLiteral("/copy_precompiled_wrapper"), "exit 1\n"));
    const QByteArray compiler = QFile::encodeName(CCompiler::path());
    // Compiles a one-line stub into a shared library in $STRIX_CONFIG_DIR and prints the path of
    // the result. A failed compilation ends with status 1 before that line is printed.
    QVERIFY(
        writeScript(scripts + QStringLiteral("/build_wrapper"),
                    "out=\"$STRIX_CONFIG_DIR/libwrapper-test.so\"\n"
                    "echo 'int wrapped;' > \"$STRIX_CONFIG_DIR/stub.c\"\n\""
                        + compiler
                        + "\" -shared -fPIC -o \"$out\" \"$STRIX_CONFIG_DIR/stub.c\" || exit 1\n"
                          "echo \"MPI wrapper created: $out\"\n"));
    mLaunch->install = root.filePath(QStringLiteral("install"));
    const QString wrapperDir = root.filePath(QStringLiteral("shared/.zorvane"));
    // The same folder is where the wrapper is looked for at the end, which shows that the task
    // built into the directory the launch system named.
    mLaunch->setLaunchAnswer(QStringLiteral("ensureSharedDirectorySubdir"), wrapperDir);
    // The three wrapper variables are answered by the script, so their values on the machine
    // running the test play no part.
    mLaunch->setLaunchAnswer(
            QStringLiteral("getEnvironmentVariables"),
            QVariant::fromValue(StringMap {{QStringLiteral("LUM_MPI_WRAPPER"), QString()},
                                           {QStringLiteral("ZORVANE_MPI_WRAPPER"), QString()},
                                           {QStringLiteral("STRIX_MPI_WRAPPER"), QString()}}));
    // Registered under this name so that Qt can carry the type in queued calls.
    qRegisterMetaType<MPIVersionInfo>("MPIVersionInfo");

    // The wrapper task runs for real, on this host's task runner.
    InProcessPortal here;
    // The local portal is the remote one only while the task manager is constructed; the launch
    // system takes over again right after. The portal is declared first, so it outlives the
    // manager.
    Portal::setRemote(&here, false);
    BackgroundTaskManager tasks(600000, 600000);
    Portal::setRemote(mLaunch.get(), false);

    makeLogic(true);
    mConfig->setMPIName(mpiInfo().getName());
    {
        // The launch system's description of its MPI, read once and kept.
        MpiDescription describing;
        Portal::setRemote(&describing, false);
        describing.answer(QStringLiteral("getMPIVersionInfo"), QVariant::fromValue(mpiInfo()));
        const MPIVersionInfo described = mConfig->getMPIVersionInfo();
        // Put back before the comparison and before the block ends: a failed QCOMPARE returns at
        // once, and the remote portal must not stay on an object that is being destroyed.
        Portal::setRemote(mLaunch.get(), false);
        QCOMPARE(described, mpiInfo());
    }
    mConfig->setMPIEnabled(true);
    mConfig->setSharedDirectory(root.filePath(QStringLiteral("shared")));
    mConfig->application = program;
    // The arguments go to mpiexec, so numactl becomes the program it starts and the real program
    // comes after it.
    if (numactl)
        mConfig->mpiArguments = QStringList {QStringLiteral("numactl"), QStringLiteral("-C0")};
    // Has to come before startSession(), which sets off the making of the wrapper.
    mLogic->getLumPreloads()->setTaskManager(&tasks);
    QStringList events;
    connect(mLogic.get(), &MainGUI::sessionStartupComplete, this,
            [&events] { events << QStringLiteral("complete"); });
    QVERIFY(mConfig->useMPIFromConfig());
    mLogic->startSession(4, false);
    emit mLogic->defaultMetricDefinitionsReader()->defaultMetricDefinitionsLoaded(
            MetricDefinitions());
    // Ends on either outcome, so a refusal is reported at once with its text by the next line
    // instead of running into the timeout. The limit is longer than in the plain run because a
    // compiler runs in between.
    QTRY_VERIFY_WITH_TIMEOUT(!criticalTexts().isEmpty() || events.contains("complete"), 60000);
    QVERIFY2(criticalTexts().isEmpty(), qPrintable(criticalTexts().join(QLatin1Char('\n'))));
    const QString wrapper = wrapperDir + QStringLiteral("/libwrapper-test.so");
    QVERIFY2(QFile::exists(wrapper), qPrintable(mConfig->preloads.join(QLatin1Char(' '))));
    QCOMPARE(mLogic->getLumPreloads()->getMpiWrapperLibs(), QStringList {wrapper});
    // The sampler first, then the wrapper.
    const QStringList preloads = mConfig->preloads;
    // Stays at -1 when no preload is the sampler, which the check after the loop reports with the
    // whole list.
    int sampler = -1;
    for (int i = 0; i < preloads.size(); ++i) {
        if (preloads.at(i).endsWith(QLatin1String("liblum-sampler.so")))
            sampler = i;
    }
    QVERIFY2(sampler >= 0, qPrintable(preloads.join(QLatin1Char(' '))));
    if (!numactl) {
        // Also fails when the wrapper is missing: indexOf() then gives -1, which can't be greater
        // than a sampler index of 0 or more. With the sampler at 0 and the wrapper at 1 it holds.
        QVERIFY2(preloads.indexOf(wrapper) > sampler, qPrintable(preloads.join(QLatin1Char(' '))));
        QVERIFY(mLogic->generateLaunchEnvironment().indexOf(kDelayed) < 0);
    } else {
        // numactl would take the wrapper for itself: the sampler loads it
        // into the program once numactl has started it.
        QVERIFY(!preloads.contains(wrapper));
        QCOMPARE(mLogic->generateLaunchEnvironment().get(kDelayed), wrapper);
    }
    Portal::setRemote(nullptr, false);
    Portal::setRemote(mLaunch.get(), false);
}

void TestLUMMainGUISession::staticProgramIsRefused_data()
{
    QTest::addColumn<bool>("interactive");

    QTest::newRow("with a user") << true;
    QTest::newRow("without a user") << false;
}

void TestLUMMainGUISession::staticProgramIsRefused()
{
    // With a user the refusal is a message box and the exit code stays 0; without one the exit
    // code becomes 1.
    QFETCH(bool, interactive);

    STRIX_REQUIRE_C_COMPILER();
    // Linked statically, the program has no dynamic loader to take preloads, so the sampler can't
    // be brought in that way.
    const QString program = build({QStringLiteral("-static")});
    QVERIFY2(!program.isEmpty(), qPrintable(mBuildError));
    mConfig->application = program;
    makeLogic(interactive);
    bool completed = false;
    connect(mLogic.get(), &MainGUI::sessionStartupComplete, this,
            [&completed] { completed = true; });

    mLogic->startSession(4, true);
    // Checked right after the call without turning the event loop, so the refusal has to happen
    // inside startSession() itself.
    QVERIFY(!completed);
    QVERIFY(!mLogic->hasSession());
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), interactive ? 0 : 1);
    // Compares the whole list, so exactly one critical box with this text is expected.
    if (interactive)
        QCOMPARE(criticalTexts(),
                 QStringList {QStringLiteral(
                         "Statically linked programs must be explicitly linked with the Tavrel "
                         "Strix sampler library.\n\nSee the Tavrel Strix User Guide for "
                         "details.")});
}

QTEST_MAIN(TestLUMMainGUISession)
#include "tst_lummainguisession.moc"
