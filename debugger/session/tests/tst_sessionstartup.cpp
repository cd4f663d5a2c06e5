/*
 * Drives a debugger session, VSystem2, through its start and shutdown against a scripted launch
 * back end, and checks what it sends, reports and leaves behind. Most tests build a
 * LaunchedSession: its launch member scripts the answers of the launch system, injects messages
 * from the back ends and records calls, while its session member is what is being checked. Answers
 * have to be scripted, and signal spies attached, before the call that uses them. Configuration
 * reaches the session through a KIVConfig that the test creates but never passes on, and modes are
 * shared through static Morphable state. Work that finishes in the event loop is awaited with
 * QTRY_VERIFY_WITH_TIMEOUT.
 */
#include "launchedsession.h"

#include "debugger/session/startuphandler.h"

#include "common/config/kivconfig.h"
#include "common/startup/branding.h"
#include "common/launch/mpiversioninfo.h"
#include "debugger/session/morphable.h"
#include "common/protocol/connectionestablishedresponse.h"
#include "common/protocol/exception.h"
#include "common/protocol/initsucceededresponse.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"
#include "testing/envsetting.h"
#include "testing/inprocessportal.h"

#include <QDomDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fills in just what the attach tests need: host, pid and, if given, a rank. With the default
// noRank the entry counts as unranked, and the attach parameter then ends after the pid.
ProcessListItem item(const QString &host, int pid, int rank = ProcessListItem::noRank)
{
    return ProcessListItem(pid, 0, QString(), QString(), host, QString(), rank);
}

} // namespace

// The start of a session beyond its message order: the support information
// for the logs, the start-up time-out, the back-end archive, the init
// answers' Brisk Launch and feature steps, attach lists and the log copy at
// the end.
class TestSessionStartup : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls the private slots by their names: initTestCase() once at the beginning, init()
    // and cleanup() around each test function and each data row, and a slot ending in _data to
    // supply the rows of the test it is named after. A new test has to be declared here to be run.
    void initTestCase();
    void init();
    void cleanup();
    void initialSupportInformation();
    void noMpiHasNoLauncherLine();
    void finalSupportInformationOfAQuietSession();
    void propertiesAndNames();
    void archiveBeforeTheLaunch();
    void shutdownCancelsTheArchive();
    void initParameters();
    void noLaunchSystemEndsTheStart_data();
    void noLaunchSystemEndsTheStart();
    void launchSystemThatGivesUpEndsTheStart_data();
    void launchSystemThatGivesUpEndsTheStart();
    void attachEntries();
    void setAttachListCounts();
    void debuggerStarterSkipsDebuggedProcesses();
    void attachListRanksFromTheTable();
    void featuresSwitchViewsOff();
    void initAnswerCarriesErrors_data();
    void initAnswerCarriesErrors();
    void briskLaunchStarter();
    void briskLaunchFirstAnswerNotStarter();
    void focusedProcs();
    void coreModeEndsAtShutdown();
    void treeServerLogCopiedAtTheEnd_data();
    void treeServerLogCopiedAtTheEnd();
    void jobSizeInAttachMode_data();
    void jobSizeInAttachMode();

private:
    // ZorvaneTool is given the address of this object, so it is a member and lives as long as the
    // tests do.
    DebuggerTool mTool;
};

void TestSessionStartup::initTestCase()
{
    // Registering the type under its name lets Qt find it by that name, as it must to carry a
    // value in a queued signal.
    qRegisterMetaType<MPIVersionInfo>("MPIVersionInfo");
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&mTool);
}

void TestSessionStartup::init()
{
    resetStartupSwitches();
}

void TestSessionStartup::cleanup()
{
    // Qt Test calls cleanup() even when a check has failed and returned early from the test, so
    // modes are restored here and not at the end of the tests that change them.
    restoreSessionModes();
}

void TestSessionStartup::initialSupportInformation()
{
    EnvSetting modules("LOADEDMODULES", "gcc/12:openmpi/4:strix");
    LaunchedSession run;
    answerMpi(run, makeMpi(QStringLiteral("mpich")));
    QStringList lines;
    run.session->getInitialSupportInformation(lines);
    // The size is checked first because a failed QCOMPARE leaves the function, which keeps the
    // at() calls below within the list.
    QCOMPARE(lines.size(), 10);
    QCOMPARE(lines.at(0), QStringLiteral("Product: Strix Debugger"));
    QVERIFY(lines.at(1).startsWith("Frontend version: "));
    QVERIFY(lines.at(1).contains(", ReviewID "));
    QVERIFY(lines.at(2).startsWith("Frontend build: "));
    // The expected text is built from the running host's own sc_uname(), so the check does not
    // depend on the machine.
    QCOMPARE(lines.at(3), QStringLiteral("Frontend OS: ") + sc_uname());
    QCOMPARE(lines.at(4), QStringLiteral("Remote client not being used."));
    QCOMPARE(lines.at(5), QStringLiteral("Modules: gcc/12, openmpi/4, strix"));
    QCOMPARE(lines.at(6), QStringLiteral("MPI version: Test MPI"));
    QCOMPARE(lines.at(7), QStringLiteral("MPI run executable name: /opt/mpi/bin/mpiexec"));
    QCOMPARE(lines.at(8),
             QStringLiteral("Search for <support_info> for further details on compute nodes"));
    QCOMPARE(lines.at(9), QString());
}

void TestSessionStartup::noMpiHasNoLauncherLine()
{
    LaunchedSession run;
    answerMpi(run, makeMpi(MPIVersionInfo::NO_MPI_NAME));
    QStringList lines;
    run.session->getInitialSupportInformation(lines);
    // Without an MPI there is no mpiexec to name, so that line is left out altogether, while the
    // line with the MPI version stays.
    QVERIFY(lines.filter("MPI run executable name").isEmpty());
    QCOMPARE(lines.filter("MPI version").size(), 1);
}

void TestSessionStartup::finalSupportInformationOfAQuietSession()
{
    LaunchedSession run;
    QStringList lines;
    run.session->getFinalSupportInformation(lines);
    // A null QString compares equal to an empty one, so this asks for exactly two blank lines and
    // nothing else.
    QCOMPARE(lines, (QStringList {QString(), QString()}));
}

void TestSessionStartup::propertiesAndNames()
{
    LaunchedSession run;
    answerMpi(run, makeMpi(QStringLiteral("mpich")));
    run.launch.setLaunchAnswer("getTargetArchitecture", QVariant::fromValue(
                                                                SystemInfo::TargetArchitecture(1)));
    const QVariantMap properties = run.session->getProperties();
    // QVariantMap returns its keys sorted, so the expected lists here and below must be in
    // alphabetical order, whatever order the session inserts them in.
    QCOMPARE(properties.keys(), (QStringList {"application", "system"}));
    const QVariantMap application = properties.value("application").toMap();
    QCOMPARE(application.keys(),
             (QStringList {"architecture", "cuda", "mpi", "mpiname", "rocm", "xe"}));
    QCOMPARE(application.value("mpiname").toString(), QStringLiteral("mpich"));
    QCOMPARE(properties.value("system").toMap().keys(),
             (QStringList {"architecture", "distribution", "os", "revision"}));

    // The session name is the last component of the file name that the launch system gives:
    // "/tmp/strix/session-7" becomes "session-7". The answer has to be in place before init().
    run.launch.setLaunchAnswer("getSessionFileName", QStringLiteral("/tmp/strix/session-7"));
    run.session->init(QString(), false, false);
    QCOMPARE(run.session->sessionName(), QStringLiteral("session-7"));
    run.launch.setLaunchAnswer("getDebuggerName", QStringLiteral("gdb"));
    QCOMPARE(run.session->getDebuggerName(), QStringLiteral("gdb"));
    // Taking an answer away makes the launch system fail to reply to that query. The session then
    // falls back to a fixed value: "default" for the debugger name, 8 for the architecture and
    // false for the quick restart.
    run.launch.removeLaunchAnswer("getDebuggerName");
    QCOMPARE(run.session->getDebuggerName(), QStringLiteral("default"));
    run.launch.removeLaunchAnswer("getTargetArchitecture");
    QCOMPARE(int(run.session->getTargetArchitecture()), 8);
    run.launch.removeLaunchAnswer("startQuickRestart");
    QVERIFY(!run.session->startQuickRestart());
    run.launch.setLaunchAnswer("getHostName", QStringLiteral("login1"));
    QCOMPARE(run.session->getLaunchHostName(), QStringLiteral("login1"));
}

void TestSessionStartup::archiveBeforeTheLaunch()
{
    LaunchedSession run;
    run.launch.setLaunchAnswer("needsBackendTarball", true);
    // A spy records only what is emitted after its construction, so it has to exist before init().
    QSignalSpy allDone(run.session.get(), &VSystem2::allDone);
    run.session->init(QString(), false, false);
    // The back ends may not connect while their archive is being built.
    QVERIFY(run.session->tarballProgress());
    QCOMPARE(run.launch.sentNamed("hold connections").size(), 1);
    QVERIFY(run.launch.sentNamed("hold connections").first().text.contains("hold=\"yes\""));
    // init() has returned with the start suspended: nothing is launched until the archive is
    // finished.
    QCOMPARE(run.launch.callCount("launch"), 0);
    // The task's end, as the task manager reports it.
    run.session->tarballFinished(QVariant(), true);
    // The launch is made from within tarballFinished(), so it can be counted without running the
    // event loop. The last "hold connections" message then lifts the hold that the first one set.
    QCOMPARE(run.launch.callCount("launch"), 1);
    QVERIFY(!run.session->tarballProgress());
    QVERIFY(run.launch.sentNamed("hold connections").last().text.contains("hold=\"no\""));
    QTRY_VERIFY_WITH_TIMEOUT(!allDone.isEmpty(), 5000);
}

void TestSessionStartup::shutdownCancelsTheArchive()
{
    LaunchedSession run;
    run.launch.setLaunchAnswer("needsBackendTarball", true);
    run.session->init(QString(), false, false);
    QVERIFY(run.session->tarballProgress());
    run.session->shutdownOnce();
    // The archive task is gone as soon as shutdownOnce() returns, while the rest of the shutdown
    // goes on in the event loop.
    QVERIFY(!run.session->tarballProgress());
    QCOMPARE(run.launch.shutdownSteps().mid(0, 2), (QStringList {"0", "1-2"}));
    // shutdownProgress() becomes null when the shutdown is over. The launch count is read after
    // that, so a launch set off late by the cancelled archive would be noticed too.
    QTRY_VERIFY_WITH_TIMEOUT(run.session->shutdownProgress() == nullptr, 5000);
    QCOMPARE(run.launch.callCount("launch"), 0);
}

void TestSessionStartup::initParameters()
{
    QTemporaryDir dir;
    KIVConfig config(dir.filePath("system"), dir.filePath("user"));
    config.setCoreModeEnabled(true);
    // The two colons enclose an empty entry. It must survive the split, so that
    // "/cores/a::/cores/b" gives three entries and "/cores/b" keeps its place as the third.
    config.setCoreFile(QStringLiteral("/cores/a::/cores/b"));
    Morphable::setThreadsHidden(ThreadsHidden(2));
    LaunchedSession run;
    run.session->broadcastInit(false, false);
    const ScriptedBackend::Sent init = run.launch.sentNamed("init").last();
    QCOMPARE(init.parameters.value("core").toStringList(),
             (QStringList {"/cores/a", QString(), "/cores/b"}));
    QCOMPARE(init.parameters.value("hidden").toInt(), 2);
    // With the second argument true the core files are left out, although the configuration still
    // has core mode switched on.
    run.session->broadcastInit(false, true);
    QVERIFY(!run.launch.sentNamed("init").last().parameters.contains("core"));
}

// On a host without the back-end programs the portal has no launch objects:
// the start ends at once, with an error that names what could not start.
void TestSessionStartup::noLaunchSystemEndsTheStart_data()
{
    // "mode" selects the configuration switch to set. "reported" is the one expected error,
    // written as its trace, a bar and its messages, which is how the test's lambda puts it
    // together.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("reported");
    const QString missing = QStringLiteral(
        "back-end programs that launch and debug programs are not installed there "
        "(the launch system and the launch context of the session did not start).");
    // The program is quoted on a line of its own: a path with blanks reads
    // back whole.
    QTest::newRow("run") << "run"
                         << "5045|The launch system could not be started on localhost, so this "
                            "program was not started:\n\"./my prog\"\nThe "
            + missing;
    // Manual Launch, attaching and a core file start no program; the
    // application field is the run dialog's last one.
    const QString noProgram
        = QStringLiteral("5045|The launch system could not be started on localhost: the ")
        + missing;
    // These three rows share one text that names no program, even though the test sets the
    // application field in each of them.
    QTest::newRow("manual launch") << "manual" << noProgram;
    QTest::newRow("attach") << "attach" << noProgram;
    QTest::newRow("core file") << "core" << noProgram;
}

void TestSessionStartup::noLaunchSystemEndsTheStart()
{
    QFETCH(QString, mode);
    QFETCH(QString, reported);
    QTemporaryDir dir;
    KIVConfig config(dir.filePath("system"), dir.filePath("user"));
    // The blank in the path shows that the quotes in the message keep the name in one piece.
    config.application = QStringLiteral("./my prog");
    // "run" matches none of the three comparisons, so that row leaves all the switches off and is
    // an ordinary launch.
    config.setManualLaunchModeEnabled(mode == QLatin1String("manual"));
    config.setAttachModeEnabled(mode == QLatin1String("attach"));
    config.setCoreModeEnabled(mode == QLatin1String("core"));
    InProcessPortal portal;
    // Expected messages have to be announced before the code that logs them, here the construction
    // or the start of the session. Qt Test also fails the test if an announced message never
    // comes, so these two lines check that both launch objects are absent.
    QTest::ignoreMessage(QtWarningMsg, "launch::internal::LaunchContextImpl given object ID -2");
    QTest::ignoreMessage(QtWarningMsg, "launch::internal::LSystem2Impl given object ID -2");
    LaunchParams params;
    params.numProcesses = 1;
    VSystem2 session(nullptr, params, QStringLiteral("gdb"), false, false, false, false, false, 0,
                     0, nullptr, &portal);
    QStringList got;
    // The texts are copied while the signal is being delivered, so the test does not keep the
    // pointer to the exception. The connection is made before init() because the error is reported
    // during that call.
    connect(&session, &VSystem2::reportException, this, [&got](Exception *error) {
        got << error->getTrace() + QLatin1Char('|') + error->getMessages().join(';');
    });
    QSignalSpy cancelled(&session, &VSystem2::startupCancelled);
    session.init(QString(), false, false);
    // Comparing the whole list also proves that the error was reported once and that no other came
    // with it.
    QCOMPARE(got, QStringList {reported});
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(session.isStartupCancelled());
    QVERIFY(!session.isLaunched());
}

// A launch system that refuses a step has said why itself; one that cannot
// be asked gets the session's own error. Either way the start ends there.
void TestSessionStartup::launchSystemThatGivesUpEndsTheStart_data()
{
    // "step" is the launch system call that goes wrong. "answered" tells a refusal, where the call
    // returns false, from a call that gets no answer. An empty "reported" means that the session
    // adds no error of its own.
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("reported");
    QTest::newRow("tree server refused") << "startTreeServer" << true << QString();
    QTest::newRow("tree server not asked")
            << "startTreeServer" << false
            << "16001|The tree server for this program could not be started on fake:\n"
               "\"./prog\"\nThe launch system did not answer.";
    QTest::newRow("session files refused") << "initFileNames" << true << QString();
    QTest::newRow("session files not asked")
            << "initFileNames" << false
            << "5045|The launch system on fake did not set up the files of the session, "
               "so this program was not started:\n\"./prog\"";
}

void TestSessionStartup::launchSystemThatGivesUpEndsTheStart()
{
    QFETCH(QString, step);
    QFETCH(bool, answered);
    QFETCH(QString, reported);
    QTemporaryDir dir;
    KIVConfig config(dir.filePath("system"), dir.filePath("user"));
    config.application = QStringLiteral("./prog");
    LaunchedSession run;
    if (answered)
        run.launch.setLaunchAnswer(step, false);
    else
        run.launch.removeLaunchAnswer(step);
    QSignalSpy cancelled(run.session.get(), &VSystem2::startupCancelled);
    run.session->init(QString(), false, false);
    // For a refusal the list must be empty, not hold an empty string, hence the choice between
    // QStringList() and a list of one.
    QCOMPARE(run.reported, reported.isEmpty() ? QStringList() : QStringList {reported});
    QCOMPARE(cancelled.count(), 1);
    // Both steps come before the launch itself, so a failure in either one must leave the launch
    // count at zero.
    QCOMPARE(run.launch.callCount("launch"), 0);
    QVERIFY(!run.session->isLaunched());
}

void TestSessionStartup::attachEntries()
{
    LaunchedSession run;
    ProcessListItem alpha = item(QStringLiteral("alpha"), 77);
    alpha.setAddresses({QHostAddress(QStringLiteral("10.0.0.1")),
                        QHostAddress(QStringLiteral("10.0.0.2"))});
    alpha.setRank(3);
    ProcessListItem beta = item(QStringLiteral("alpha"), 17);
    // With the second argument true the list is sent at once in an "init" command;
    // setAttachListCounts() shows that without it no such command goes out.
    run.session->setAttachList({alpha, beta}, true);
    const ScriptedBackend::Sent init = run.launch.sentNamed("init").last();
    QCOMPARE(init.parameters.value("attach").toStringList(),
             (QStringList {"alpha,10.0.0.1,10.0.0.2 77 3", "alpha 17"}));
}

void TestSessionStartup::setAttachListCounts()
{
    // The session begins with 2 processes, so the 4 found later can only come from the attach
    // list: 5 entries less the starter.
    LaunchedSession run(2);
    run.launch.setLaunchAnswer("debugStarterProcess", true);
    AttachList list;
    for (int i = 0; i < 5; ++i)
        list << item(QStringLiteral("h"), 100 + i);
    run.session->setAttachList(list);
    // One entry is the MPI starter: 4 processes, the starter expected besides.
    QCOMPARE(run.session->getLaunchParams().numProcesses, 4);
    QCOMPARE(run.session->getExpectedProcs(), 4);
    QCOMPARE(run.session->getAttachList().size(), 5);
    QCOMPARE(run.launch.sentNamed("init").size(), 0);
}

void TestSessionStartup::debuggerStarterSkipsDebuggedProcesses()
{
    LaunchedSession run(2);
    // The connection and the init answer make pid 100 on host "h" a process that the session
    // already debugs, as rank 0. The check for duplicates below depends on this.
    ConnectionEstablishedResponse connected(QStringLiteral("connection established"));
    connected.addConnection(ScriptedLaunch::path(0), {QStringLiteral("h")}, 1, QString());
    run.launch.injectNow(connected.toString());
    InitSucceededResponse init;
    init.addProcessInfo(ScriptedLaunch::path(0), {QStringLiteral("h")}, 100, 0, QString(),
                        QStringLiteral("/a.out"));
    run.launch.injectNow(init.toString());
    // Calls recorded while the session was being set up are dropped, so that the counts below
    // belong to beginDebuggerStarter() alone.
    run.launch.clearCalls();
    run.session->beginDebuggerStarter({item(QStringLiteral("h"), 100)});
    // If nothing is left after the debugged processes are taken out, no starter is run and the
    // attach list stays empty.
    QCOMPARE(run.launch.callCount("startDebuggerStarter"), 0);
    QVERIFY(run.session->getAttachList().isEmpty());
    run.session->beginDebuggerStarter(
            {item(QStringLiteral("h"), 100), item(QStringLiteral("h"), 101)});
    // Of pids 100 and 101 the first is already debugged, so the starter runs once and for 101
    // alone.
    QCOMPARE(run.launch.callCount("startDebuggerStarter"), 1);
    QCOMPARE(run.session->getAttachList().size(), 1);
    QCOMPARE(run.session->getAttachList().first().getPid(), 101);
}

void TestSessionStartup::attachListRanksFromTheTable()
{
    QTemporaryDir dir;
    KIVConfig config(dir.filePath("system"), dir.filePath("user"));
    config.attachModeEnabled = true;
    AttachList list;
    // Integer division puts pids 2000 and 2001 on "node0" and 2002 on "node1". The entry for
    // "elsewhere" is added last, as one that gets no ordinary rank.
    for (int i = 0; i < 3; ++i)
        list << item(QStringLiteral("node%1").arg(i / 2), 2000 + i);
    list << item(QStringLiteral("elsewhere"), 1);
    config.setEntireJobAttachList(list);
    LaunchedSession run(4);
    LaunchConfig attach;
    attach.attachModeEnabled = true;
    // The launch system's own configuration has to say attach mode as well; it is an object
    // separate from the KIVConfig above.
    run.launch.setLaunchAnswer("getConfig", QVariant::fromValue(attach));
    run.session->setAttachList(list);
    QSignalSpy allDone(run.session.get(), &VSystem2::allDone);
    run.session->launch();
    QTRY_VERIFY_WITH_TIMEOUT(!allDone.isEmpty(), 5000);
    // The ranks are written back to the job's list in the configuration, so the list is read again
    // here; the local copy was made before the launch.
    const AttachList updated = config.getEntireJobAttachList();
    QCOMPARE(updated.at(0).getRank(), 0);
    QCOMPARE(updated.at(2).getRank(), 2);
    // The last entry is at index 3 but ends up with rank -6, which shows that ranks are not simply
    // positions in the list.
    QCOMPARE(updated.at(3).getRank(), -6);
}

void TestSessionStartup::featuresSwitchViewsOff()
{
    LaunchedSession run;
    // Until a feature set has been received, and again after resetFeatures(), hasFeature() says
    // yes to whatever name it is asked about.
    QVERIFY(run.session->hasFeature(QStringLiteral("watches")));
    run.session->setFeatures(FeatureSet(QStringLiteral("scheduler locking")));
    QVERIFY(!Morphable::isEnableWatches());
    QVERIFY(Morphable::isSchedulerLockingSupported());
    QVERIFY(!run.session->hasFeature(QStringLiteral("watches")));
    // A later answer with the feature does not switch it on again.
    run.session->setFeatures(FeatureSet(QStringLiteral("watches,scheduler locking")));
    QVERIFY(!Morphable::isEnableWatches());
    // Resetting is what switches a view on again; a further feature set cannot, as the check above
    // shows.
    run.session->resetFeatures();
    QVERIFY(Morphable::isEnableWatches());
    QVERIFY(run.session->hasFeature(QStringLiteral("anything")));
    run.session->setCudaVersion(12);
    // A lower version that comes later does not replace the higher one, so the session keeps 12.
    run.session->setCudaVersion(11);
    QCOMPARE(run.session->getCudaVersion(), 12);
}

// Errors met on the way come nested in "init succeeded": each is reported
// once, and the answer, which owns them, frees them once.
void TestSessionStartup::initAnswerCarriesErrors_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::newRow("one error") << QList<int> {5060};
    QTest::newRow("two errors") << QList<int> {5060, 5061};
}

void TestSessionStartup::initAnswerCarriesErrors()
{
    QFETCH(QList<int>, codes);
    LaunchedSession run(2);
    ConnectionEstablishedResponse connected(QStringLiteral("connection established"));
    connected.addConnection(ScriptedLaunch::path(0), {QStringLiteral("n")}, 1, QString());
    run.launch.injectNow(connected.toString());
    InitSucceededResponse init;
    init.addProcessInfo(ScriptedLaunch::path(0), {QStringLiteral("n")}, 10, 0, QString(),
                        QStringLiteral("/work/a.out"));
    std::unique_ptr<QDomDocument> doc(init.toDoc());
    for (int code : qAsConst(codes)) {
        const Exception error(code, QStringLiteral("met on the way %1").arg(code));
        const std::unique_ptr<QDomDocument> nested(error.toDoc());
        // A DOM node belongs to its document, so the error has to be imported before it can be
        // appended to the answer. The argument true copies its children as well; without them the
        // error would arrive empty.
        doc->documentElement().appendChild(doc->importNode(nested->documentElement(), true));
    }
    run.launch.injectNow(doc->toString());
    QStringList expected;
    // arg() replaces both %1 markers with the same code, giving for example "5060|met on the way
    // 5060".
    for (int code : qAsConst(codes))
        expected << QStringLiteral("%1|met on the way %1").arg(code);
    // This compares order as well as number: the errors are reported in the order in which they
    // are nested in the answer.
    QCOMPARE(run.reported, expected);
    // The process in the answer is counted as initialised in spite of the errors that came with
    // it.
    QCOMPARE(run.session->getInitialisedCount(), 1);
    // The session goes on, and the errors are not reported again.
    InitSucceededResponse second;
    second.addProcessInfo(ScriptedLaunch::path(1), {QStringLiteral("n")}, 11, 1, QString(),
                          QStringLiteral("/work/a.out"));
    run.launch.injectNow(second.toString());
    QCOMPARE(run.session->getInitialisedCount(), 2);
    // The second answer carries no errors, so the list must still be the one from the first
    // answer. The filter leaves out any unrelated report.
    QCOMPARE(run.reported.filter(QStringLiteral("met on the way")), expected);
}

void TestSessionStartup::briskLaunchStarter()
{
    QTemporaryDir dir;
    KIVConfig config(dir.filePath("system"), dir.filePath("user"));
    config.setBriskLaunchMode();
    LaunchedSession run(1);
    run.launch.setLaunchAnswer("debugStarterProcess", true);
    QSignalSpy determined(run.session.get(), &VSystem2::processCountDetermined);
    ConnectionEstablishedResponse connected(QStringLiteral("connection established"));
    connected.addConnection(ScriptedLaunch::path(0), {QStringLiteral("login")}, 1, QString());
    run.launch.injectNow(connected.toString());
    InitSucceededResponse init;
    // This marks the answer as coming from the MPI starter, which is process 99 with rank -1 and
    // is not one of the program's ranks. The program's own processes come from the process table
    // filled in below.
    init.setMpiStarter(true);
    init.addProcessInfo(ScriptedLaunch::path(0), {QStringLiteral("login")}, 99, -1, QString(),
                        QStringLiteral("/bin/mpirun"));
    init.setExecutable(QStringLiteral("/work/a.out"));
    for (int i = 0; i < 8; ++i)
        init.addProctablePair(i, QStringLiteral("n"), 10 + i, QStringLiteral("/work/a.out"));
    run.launch.injectNow(init.toString());
    // The table has 8 entries, and the starter is expected besides, which makes 9. The
    // processCountDetermined signal leaves the starter out and carries 8.
    QCOMPARE(run.session->getExpectedProcs(), 9);
    QCOMPARE(determined.count(), 1);
    QCOMPARE(determined.first().first().toInt(), 8);
    // The program was not named beforehand: the configuration takes it from the executable in the
    // starter's answer.
    QCOMPARE(config.application, QStringLiteral("/work/a.out"));
    QVERIFY(run.reported.isEmpty());

    // A starter's answer without a process table leaves the number of processes unknown, and is
    // reported as error 5093.
    InitSucceededResponse empty;
    empty.setMpiStarter(true);
    empty.addProcessInfo(ScriptedLaunch::path(0), {QStringLiteral("login")}, 99, -1, QString(),
                         QStringLiteral("/bin/mpirun"));
    empty.setExecutable(QStringLiteral("/work/a.out"));
    run.launch.injectNow(empty.toString());
    QCOMPARE(run.reported.filter("5093").size(), 1);
}

void TestSessionStartup::briskLaunchFirstAnswerNotStarter()
{
    QTemporaryDir dir;
    KIVConfig config(dir.filePath("system"), dir.filePath("user"));
    config.setBriskLaunchMode();
    LaunchedSession run(2);
    QSignalSpy ready(run.session.get(), &VSystem2::processesReady);
    InitSucceededResponse init;
    init.addProcessInfo(ScriptedLaunch::path(0), {QStringLiteral("n")}, 10, 0, QString(),
                        QStringLiteral("/work/a.out"));
    run.launch.injectNow(init.toString());
    // In this mode the first answer has to come from the starter. One from an ordinary process is
    // reported as error 5092 and holds back processesReady, yet its process still counts as
    // initialised.
    QCOMPARE(run.reported.filter("5092").size(), 1);
    QCOMPARE(ready.count(), 0);
    QCOMPARE(run.session->getInitialisedCount(), 1);
}

void TestSessionStartup::focusedProcs()
{
    SessionFixture fixture(3);
    Morphable::setFocusMode(FocusThread);
    // With the focus on a thread the set shrinks from the fixture's 3 processes to the current
    // one. QCOMPARE needs the same type on both sides, hence the qint64.
    QCOMPARE(VSystem2::getFocusedProcs().totalSize(), qint64(1));
    QCOMPARE(VSystem2::getFocusedProcs(), CompactSet<int>(VProcess::getCurrentRank()));
}

void TestSessionStartup::coreModeEndsAtShutdown()
{
    Morphable::setCoreMode(true);
    LaunchedSession run;
    run.session->shutdownOnce();
    // Core mode is switched off during shutdownOnce() itself, before the event loop completes the
    // shutdown.
    QVERIFY(!Morphable::isCoreMode());
    QTRY_VERIFY_WITH_TIMEOUT(run.session->shutdownProgress() == nullptr, 5000);
}

void TestSessionStartup::treeServerLogCopiedAtTheEnd_data()
{
    QTest::addColumn<QString>("local"); // "new", "existing" or "unwritable"
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("named"); // the launch system named the remote log
    QTest::addColumn<bool>("remoteThere");
    QTest::addColumn<QString>("message"); // "append", "write", "cannot" or none
    // A null QByteArray stands for a file that must not exist, which differs from an empty file.
    QTest::addColumn<QByteArray>("localAfter"); // null: no local file
    QTest::addColumn<bool>("remoteKept");
    QTest::newRow("new local log") << "new" << false << true << true << "write"
                                   << QByteArray("tree\n") << false;
    QTest::newRow("appended") << "existing" << false << true << true << "append"
                              << QByteArray("front\ntree\n") << false;
    QTest::newRow("overwritten") << "existing" << true << true << true << "write"
                                 << QByteArray("tree\n") << false;
    // The remote log is removed after a successful copy, but has to stay when the local file
    // cannot be written, since the warning refers the user to it.
    QTest::newRow("cannot write") << "unwritable" << false << true << true << "cannot"
                                  << QByteArray() << true;
    // A remote log that cannot be read must not leave an empty local file behind.
    QTest::newRow("remote log unreadable") << "new" << false << true << false << QString()
                                           << QByteArray() << false;
    QTest::newRow("no remote log named") << "existing" << false << false << true << QString()
                                         << QByteArray("front\n") << true;
}

void TestSessionStartup::treeServerLogCopiedAtTheEnd()
{
    QFETCH(QString, local);
    QFETCH(bool, overwrite);
    QFETCH(bool, named);
    QFETCH(bool, remoteThere);
    QFETCH(QString, message);
    QFETCH(QByteArray, localAfter);
    QFETCH(bool, remoteKept);
    QTemporaryDir dir;
    // Opening a file does not create its directory, so a path below "missing" cannot be written,
    // whatever rights the user has.
    const QString localPath = local == QLatin1String("unwritable")
            ? dir.filePath(QStringLiteral("missing/front.log"))
            : dir.filePath(QStringLiteral("front.log"));
    // The file object goes out of scope at the end of this block, which closes the file and
    // flushes "front\n" before the session opens it.
    if (local == QLatin1String("existing")) {
        QFile file(localPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("front\n");
    }
    EnvSetting overwriteSetting("STRIX_OVERWRITE_LOG", overwrite ? "1" : QByteArray());
    const QString remotePath = QStringLiteral("/remote/.strix/logs/treeserver.log");

    LaunchedSession run;
    if (remoteThere)
        run.launch.setRemoteFile(remotePath, "tree\n");
    run.session->init(localPath, false, false);
    // The session learns the path of the remote log from this signal, after init(). Without it
    // there is nothing to copy, and both files stay as they are.
    if (named) {
        run.launch.emitSignal(run.launch.launchSystemId(), QStringLiteral("treeServerLogName(QString)"),
                              {remotePath});
    }
    const QString suite = QString::fromLatin1(Branding::SuiteName);
    // The log is copied during the shutdown, so the message has to be announced before
    // shutdownOnce(). Qt Test fails a row whose message does not appear.
    if (message == QLatin1String("write"))
        QTest::ignoreMessage(QtWarningMsg, qPrintable(suite + ": Writing to log file " + localPath));
    else if (message == QLatin1String("append"))
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(suite + ": Appending to existing log file " + localPath));
    else if (message == QLatin1String("cannot"))
        QTest::ignoreMessage(QtCriticalMsg,
                             qPrintable(QStringLiteral("Warning: Could not write remote log file to "
                                                       "\"%1\". See \"%2\" on the remote system.")
                                                .arg(localPath, remotePath)));
    run.session->shutdownOnce();
    QTRY_VERIFY_WITH_TIMEOUT(run.session->shutdownProgress() == nullptr, 5000);

    QFile file(localPath);
    QCOMPARE(file.exists(), !localAfter.isNull());
    if (!localAfter.isNull()) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), localAfter);
    }
    // The remote file is there at the end if it existed at all and was not removed after copying.
    // In the row with the unreadable log it never existed.
    QCOMPARE(run.launch.hasRemoteFile(remotePath), remoteThere && remoteKept);
}

// The "job size" of the init command: the whole job's attach list in attach
// mode, else the launch's process count.
void TestSessionStartup::jobSizeInAttachMode_data()
{
    QTest::addColumn<bool>("attachMode");
    QTest::addColumn<int>("listed");
    QTest::addColumn<int>("expected");
    // In a plain launch the 6 listed entries are ignored and the 4 processes given to
    // LaunchedSession count. In attach mode the list decides even when empty: the size is then 0
    // and does not fall back to 4.
    QTest::newRow("launch") << false << 6 << 4;
    QTest::newRow("attach") << true << 6 << 6;
    QTest::newRow("attach, nothing listed") << true << 0 << 0;
}

void TestSessionStartup::jobSizeInAttachMode()
{
    QFETCH(bool, attachMode);
    QFETCH(int, listed);
    QFETCH(int, expected);
    QTemporaryDir dir;
    KIVConfig config(dir.filePath("system"), dir.filePath("user"));
    config.attachModeEnabled = attachMode;
    AttachList list;
    for (int i = 0; i < listed; ++i)
        list << item(QStringLiteral("node%1").arg(i % 2), 3000 + i, i);
    config.setEntireJobAttachList(list);
    config.application = QStringLiteral("/work/a.out");
    LaunchedSession run(4);
    QCOMPARE(run.session->getEntireJobProcCount(), expected);
    run.session->broadcastInit(false, false);
    const ScriptedBackend::Sent init = run.launch.sentNamed("init").last();
    // A missing parameter would also convert to 0 and so pass the row with nothing listed; this
    // check rules that out.
    QVERIFY(init.parameters.contains("job size"));
    QCOMPARE(init.parameters.value("job size").toInt(), expected);
}

// The guiless main provides an event loop, which the QTRY checks need, without a display. The moc
// file is included below because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestSessionStartup)
#include "tst_sessionstartup.moc"
