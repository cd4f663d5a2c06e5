/*
 * Drives a BackgroundTaskManager with real child processes and pool threads and compares what a
 * TaskReceiver has recorded with the expected ends. A test adds tasks by type, naming the
 * receiver's slot, and turns the event loop with QTRY macros, since ends normally arrive through
 * it. The remote side is a portal object created in the test, usually put in place by
 * RemotePortalScope. The remote portal, the settings and the task registry belong to the whole
 * process, so tests that change the portal or the settings put them back. initTestCase has to run
 * first, as it registers the task classes and sets up a configuration in a temporary directory.
 */
#include "common/tasks/backgroundtaskmanager.h"

#include "common/config/kivconfig.h"
#include "common/config/remotelaunchsettings.h"
#include "common/launch/backgroundtaskrunner.h"
#include "common/portal/localportal.h"
#include "common/protocol/exception.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/remote/frontendlocalportal.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "common/tasks/backgroundtaskrunnerimpl.h"
#include "taskreceiver.h"
#include "testing/fakeportal.h"
#include "testtasks.h"

#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

namespace {
using Manager = BackgroundTaskManager;

// Installs a portal as the remote one for its lifetime; the manager then
// takes it through the portal-change slots, as the remote launch manager's
// signals drive them in the program.
class RemotePortalScope
{
public:
    // Announces the change before the switch and confirms it afterwards, so the manager lets go of
    // the old runner while the old portal is still in place. The manager and the portal must
    // outlive the scope: declare it after both, as locals are destroyed in reverse order.
    RemotePortalScope(Manager &manager, Portal *portal)
        : mManager(manager)
    {
        mManager.onPortalConnectionAboutToChange();
        Portal::setRemote(portal, false);
        mManager.onPortalConnectionChanged();
    }
    // Takes the same three steps back to no remote portal. This also happens when a failing
    // QVERIFY or QCOMPARE returns from the test early, so the next test does not inherit the
    // portal.
    ~RemotePortalScope()
    {
        mManager.onPortalConnectionAboutToChange();
        Portal::setRemote(nullptr, false);
        mManager.onPortalConnectionChanged();
    }

private:
    Manager &mManager;
};

// Replaces the current settings with default ones in which just this flag is chosen, so anything
// else set there before is lost. Needs the KIVConfig instance made in initTestCase.
void setLocalSources(bool local)
{
    RemoteLaunchSettings settings;
    settings.localSourceFiles = local;
    KIVConfig::getInstance()->setCurrentRemoteLaunchSettings(settings);
}

// Plain values copied out of a reported Exception inside the slot, so that the later comparisons
// do not need the exception object. The code is the last number of the trace.
struct ExceptionRecord
{
    int code = 0;
    QString message;
    QString trace;
};

} // namespace

// Qt Test runs the private slots in the order of their declaration, with initTestCase before and
// cleanupTestCase after them. A slot ending in _data fills the table for the slot it is named
// after, which then runs once per row.
class TestBackgroundTaskManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fifthQueuedTaskStartsAfterTheFirstResult();
    void otherTypesStartBeyondCapacity();
    void cancelledTaskReportsFailure();
    void taskEndedByItsCancelsReceiversIsLeftAlone();
    void exitCodeAloneIsNoFailure();
    void killAllTouchesOnlyThatReceiver();
    void queuedTaskCancelledByIdIsDropped();
    void destroyedReceiverIsNotCalled();
    void locationRule_data();
    void locationRule();
    void refusedRemoteHandOverFailsAtOnce();
    void remoteRunnerRunsTasks();
    void portalChangeEndsRemoteTasks();
    void remoteLaunchManagerDrivesPortalChanges();
    void errorTexts_data();
    void errorTexts();
    void statusTextFollowsRunningTasks();
    void nothingRunsAfterShutdown();

private:
    // Declared before the configuration that uses it: members are destroyed in reverse order, so
    // the directory outlasts the object.
    QTemporaryDir mConfigDir;
    std::unique_ptr<KIVConfig> mConfig;
};

void TestBackgroundTaskManager::initTestCase()
{
    registerTestTasks();
    QVERIFY(mConfigDir.isValid());
    mConfig = std::make_unique<KIVConfig>(mConfigDir.filePath(QStringLiteral("system")),
                                          mConfigDir.filePath(QStringLiteral("user")));
    // Creating the object is expected to make it the one getInstance() returns; setLocalSources
    // relies on this.
    QCOMPARE(KIVConfig::getInstance(), mConfig.get());
}

void TestBackgroundTaskManager::cleanupTestCase()
{
    // Pool threads may still be finishing tasks whose managers are gone, so they get up to ten
    // seconds before the configuration is destroyed.
    QThreadPool::globalInstance()->waitForDone(10000);
    mConfig.reset();
}

// Checks the queue at its limit, where four tasks run and the fifth waits. The fifth may start
// only after the receiver's slot for the first result has returned. To prove it, the slot lets
// events in and then looks for a file that only the fifth command creates.
void TestBackgroundTaskManager::fifthQueuedTaskStartsAfterTheFirstResult()
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("fifth"));
    Manager manager;
    TaskReceiver receiver;
    // Both start values are ones that the checks below reject, so the test cannot pass if the
    // callback never ran.
    bool fifthStartedBeforeReturn = true;
    int tasksDuringFirstSlot = -1;
    receiver.onResult = [&] {
        // Later ends call this too, possibly from inside processEvents() below, but the
        // measurements belong to the first one.
        if (receiver.processEnds.size() != 1)
            return;
        // The finished task is no longer counted while the waiting one still is, hence 5 - 1 = 4.
        tasksDuringFirstSlot = manager.numTasks(Manager::StaticCodeCheck);
        QCoreApplication::processEvents();
        fifthStartedBeforeReturn = QFile::exists(marker);
    };
    // This program ends at once and so gives the first result, while the three sleeps keep their
    // places for about a second.
    manager.addProcessTask(Manager::StaticCodeCheck, QStringLiteral("true"), "n", "w", &receiver,
                           "processFinished");
    for (int i = 0; i < 3; ++i)
        manager.addProcessTask(Manager::StaticCodeCheck, QStringLiteral("sleep 1"), "n", "w",
                               &receiver, "processFinished");
    manager.addProcessTask(Manager::StaticCodeCheck, QStringLiteral("touch %1").arg(marker), "n",
                           "w", &receiver, "processFinished");
    QVERIFY(manager.isAtCapacity());
    QCOMPARE(manager.numTasks(), 5);
    QTRY_VERIFY_WITH_TIMEOUT(receiver.processEnds.size() == 5, 20000);
    QCOMPARE(tasksDuringFirstSlot, 4);
    QVERIFY(!fifthStartedBeforeReturn);
    QVERIFY(QFile::exists(marker));
    QCOMPARE(manager.numTasks(), 0);
}

// Five tasks that do not end by themselves and one process of another type give a count of 6, of
// which 5 are SourceFiles. Being at capacity must not keep the process from delivering its result.
void TestBackgroundTaskManager::otherTypesStartBeyondCapacity()
{
    Manager manager;
    TaskReceiver receiver;
    for (int i = 0; i < 5; ++i)
        manager.addThreadTask(Manager::SourceFiles, QStringLiteral("WaitForCancelTask"), {}, "n",
                              "w", &receiver, "threadFinished", nullptr);
    manager.addProcessTask(Manager::SpeAvailabilityCheck, QStringLiteral("true"), "n", "w",
                           &receiver, "processFinished");
    QCOMPARE(manager.numTasks(), 6);
    QCOMPARE(manager.numTasks(Manager::SourceFiles), 5);
    QVERIFY(manager.isAtCapacity());
    manager.killAll(Manager::SourceFiles);
    QTRY_VERIFY_WITH_TIMEOUT(receiver.threadEnds.size() == 5, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(receiver.processEnds.size() == 1, 20000);
}

// The sleep would last a minute, so an end within ten seconds has to come from the cancel.
void TestBackgroundTaskManager::cancelledTaskReportsFailure()
{
    Manager manager;
    TaskReceiver receiver;
    manager.addProcessTask(Manager::SpeAvailabilityCheck, QStringLiteral("sleep 60"), "n", "w",
                           &receiver, "processFinished");
    // Ids count up from 0 in a fresh manager, so this is the task just added.
    manager.cancelTask(0);
    QTRY_VERIFY_WITH_TIMEOUT(!receiver.processEnds.isEmpty(), 10000);
    QCOMPARE(receiver.processEnds.first().ok, false);
}

// Covers re-entrancy in cancelTask: a slot on the cancelled signal runs a nested event loop, in
// which the task ends by itself and leaves the manager. When control comes back to cancelTask,
// that task's entry is gone and must not be used any more.
void TestBackgroundTaskManager::taskEndedByItsCancelsReceiversIsLeftAlone()
{
    Manager manager;
    TaskReceiver receiver;
    // The caller owns the returned progress object, so it is held in a unique_ptr.
    const std::unique_ptr<BackgroundTaskProgress> progress(manager.addThreadTaskWP(
            Manager::NodeScan, QStringLiteral("EchoTask"),
            {{QStringLiteral("text"), QStringLiteral("done")}}, "n", "w", &receiver,
            "threadFinished", nullptr, true));
    QVERIFY(progress);
    // A progress view that lets events in when it hears of the cancel: the
    // task's end arrives meanwhile and the manager drops the task.
    bool endedDuringCancel = false;
    connect(progress.get(), &ProgressObject::cancelled, this, [&] {
        // EchoTask finishes without help, so its end arrives here although the cancel is still
        // under way.
        endedDuringCancel = QTest::qWaitFor([&] { return !receiver.threadEnds.isEmpty(); }, 10000);
    });
    manager.cancelTask(progress->taskId());
    QVERIFY(endedDuringCancel);
    QCOMPARE(manager.numTasks(), 0);
}

// A process that ran to its end counts as ok whatever it returned: exit code 2 comes with ok true
// and its output line. A receiver that cares about the code has to look at it itself.
void TestBackgroundTaskManager::exitCodeAloneIsNoFailure()
{
    Manager manager;
    TaskReceiver receiver;
    manager.addProcessTask(Manager::SpeAvailabilityCheck,
                           QStringLiteral("sh -c \"echo out; exit 2\""), "n", "w", &receiver,
                           "processFinished");
    QTRY_VERIFY_WITH_TIMEOUT(!receiver.processEnds.isEmpty(), 10000);
    QCOMPARE(receiver.processEnds.first().exitCode, 2);
    QCOMPARE(receiver.processEnds.first().ok, true);
    QCOMPARE(receiver.processEnds.first().output, QStringList {QStringLiteral("out")});
}

// The three tasks differ in type or receiver. Killing SourceLines for one receiver matches just
// the first of them, so 3 - 1 = 2 remain.
void TestBackgroundTaskManager::killAllTouchesOnlyThatReceiver()
{
    Manager manager;
    TaskReceiver mine;
    TaskReceiver other;
    manager.addThreadTask(Manager::SourceLines, QStringLiteral("WaitForCancelTask"), {}, "n", "w",
                          &mine, "threadFinished", nullptr);
    manager.addThreadTask(Manager::SourceLines, QStringLiteral("WaitForCancelTask"), {}, "n", "w",
                          &other, "threadFinished", nullptr);
    manager.addThreadTask(Manager::NodeScan, QStringLiteral("WaitForCancelTask"), {}, "n", "w",
                          &mine, "threadFinished", nullptr);
    manager.killAll(Manager::SourceLines, &mine);
    QTRY_VERIFY_WITH_TIMEOUT(mine.threadEnds.size() == 1, 10000);
    QCOMPARE(mine.threadEnds.first().ok, false);
    QCOMPARE(other.threadEnds.size(), 0);
    QCOMPARE(manager.numTasks(), 2);
    // Without a receiver, killAll goes by the type alone. The remaining tasks have to be
    // cancelled, as they would otherwise keep looping on their pool threads.
    manager.killAll(Manager::SourceLines);
    manager.killAll(Manager::NodeScan);
    QTRY_VERIFY_WITH_TIMEOUT(manager.numTasks() == 0, 10000);
}

// Four sleeps fill the limit, which makes the fifth task, with id 4, a waiting one.
void TestBackgroundTaskManager::queuedTaskCancelledByIdIsDropped()
{
    Manager manager;
    TaskReceiver receiver;
    for (int i = 0; i < 4; ++i)
        manager.addProcessTask(Manager::SpeAvailabilityCheck, QStringLiteral("sleep 60"), "n", "w",
                               &receiver, "processFinished");
    manager.addProcessTask(Manager::SpeAvailabilityCheck, QStringLiteral("true"), "n", "w",
                           &receiver, "processFinished");
    QCOMPARE(manager.numTasks(), 5);
    manager.cancelTask(4);
    // A waiting task has no process to end, so the cancel removes it at once and its receiver
    // hears nothing. A running task would report a failed end instead.
    QCOMPARE(manager.numTasks(), 4);
    QCoreApplication::processEvents();
    QCOMPARE(receiver.processEnds.size(), 0);
    manager.killAll(Manager::SpeAvailabilityCheck);
    QTRY_VERIFY_WITH_TIMEOUT(receiver.processEnds.size() == 4, 10000);
}

// WaitForCancelTask does not return until it is cancelled, so the count can reach 0 only if
// destroying the receiver cancelled the task.
void TestBackgroundTaskManager::destroyedReceiverIsNotCalled()
{
    Manager manager;
    auto receiver = std::make_unique<TaskReceiver>();
    bool called = false;
    receiver->onResult = [&] { called = true; };
    manager.addThreadTask(Manager::SourceFiles, QStringLiteral("WaitForCancelTask"), {}, "n", "w",
                          receiver.get(), "threadFinished", nullptr);
    receiver.reset();
    // Cancelled in its runner; its end comes and reaches nobody.
    QTRY_VERIFY_WITH_TIMEOUT(manager.numTasks() == 0, 10000);
    QVERIFY(!called);
}

// Makes three rows for each of the ten types, 30 in all. Type 0, for example, is local without a
// remote portal, remote with one, and local again once the sources are local. Type 4 is local in
// its three rows, and type 2 stays remote even with local sources.
void TestBackgroundTaskManager::locationRule_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("localSources");
    QTest::addColumn<int>("location");
    const int local = Manager::Local;
    const int remote = Manager::Remote;
    for (int type = 0; type <= 9; ++type) {
        // The types are given as plain numbers, so reordering the TaskType enumerators changes
        // which types these expectations apply to.
        const bool alwaysLocal = type == 4 || type == 7;
        const bool followsSources = type == 0 || type == 1 || type == 8;
        QTest::addRow("type %d, no remote", type) << type << false << false << local;
        QTest::addRow("type %d, remote", type)
            << type << true << false << (alwaysLocal ? local : remote);
        QTest::addRow("type %d, remote, local sources", type)
            << type << true << true << (alwaysLocal || followsSources ? local : remote);
    }
}

void TestBackgroundTaskManager::locationRule()
{
    QFETCH(int, type);
    QFETCH(bool, remote);
    QFETCH(bool, localSources);
    QFETCH(int, location);
    LocalPortal remotePortal;
    Portal::setRemote(remote ? &remotePortal : nullptr, false);
    setLocalSources(localSources);
    const int found = Manager::getTaskLocationForType(static_cast<Manager::TaskType>(type));
    // The portal and the settings are process-wide and a failing QCOMPARE returns from the
    // function, so both are put back before the comparison.
    Portal::setRemote(nullptr, false);
    setLocalSources(false);
    QCOMPARE(found, location);
}

// When the remote side refuses a task, the manager reports the failure itself, before
// addThreadTask returns. The flag proves the order: the slot has to run while it is still false.
void TestBackgroundTaskManager::refusedRemoteHandOverFailsAtOnce()
{
    Manager manager;
    TaskReceiver receiver;
    FakePortal portal;
    RemotePortalScope scope(manager, &portal);
    portal.refuse(QStringLiteral("doThreadTask"));
    bool returned = false;
    receiver.onResult = [&] { QVERIFY(!returned); };
    manager.addThreadTask(Manager::NodeScan, QStringLiteral("EchoTask"), {}, "n", "w", &receiver,
                          "threadFinished", nullptr);
    returned = true;
    // Checked without turning the event loop, because the end must already be there.
    QCOMPARE(receiver.threadEnds.size(), 1);
    QVERIFY(!receiver.threadEnds.first().output.isValid());
    QCOMPARE(receiver.threadEnds.first().ok, false);
    QCOMPARE(manager.numTasks(), 0);
}

// The parameter map sets the text property of EchoTask, which returns it as the first element of
// its output. Getting it back, together with the partial result, shows that data passes the remote
// runner in both directions.
void TestBackgroundTaskManager::remoteRunnerRunsTasks()
{
    Manager manager;
    TaskReceiver receiver;
    FrontendLocalPortal portal;
    RemotePortalScope scope(manager, &portal);
    QVERIFY(manager.remoteRunner());
    manager.addThreadTask(Manager::NodeScan, QStringLiteral("EchoTask"),
                          {{QStringLiteral("text"), QStringLiteral("far")}}, "n", "w", &receiver,
                          "threadFinished", "partial");
    QTRY_VERIFY_WITH_TIMEOUT(!receiver.threadEnds.isEmpty(), 10000);
    QCOMPARE(receiver.threadEnds.first().ok, true);
    QCOMPARE(receiver.threadEnds.first().output.toList().value(0).toString(),
             QStringLiteral("far"));
    QCOMPARE(receiver.partials, QVariantList {QStringLiteral("part")});
}

// Takes the remote runner away from under six tasks: four running processes, one running thread
// task and one process waiting behind the limit of four.
void TestBackgroundTaskManager::portalChangeEndsRemoteTasks()
{
    Manager manager;
    TaskReceiver receiver;
    FrontendLocalPortal portal;
    RemotePortalScope scope(manager, &portal);
    for (int i = 0; i < 4; ++i)
        manager.addProcessTask(Manager::SpeAvailabilityCheck, QStringLiteral("sleep 60"), "n", "w",
                               &receiver, "processFinished");
    manager.addThreadTask(Manager::NodeScan, QStringLiteral("WaitForCancelTask"), {}, "n", "w",
                          &receiver, "threadFinished", nullptr);
    manager.addProcessTask(Manager::SpeAvailabilityCheck, QStringLiteral("true"), "n", "w",
                           &receiver, "processFinished");
    QCOMPARE(manager.numTasks(), 6);
    // The old remote runner goes; nothing of it will ever report again.
    manager.onPortalConnectionAboutToChange();
    manager.onPortalConnectionChanged();
    // The test does not turn the event loop after the change, so the manager has to report the
    // lost tasks as failed from within its slots.
    QCOMPARE(receiver.threadEnds.size(), 1);
    QCOMPARE(receiver.threadEnds.first().ok, false);
    // The waiting process may have ended by now as well, hence at least 4. The first four entries
    // have to be the lost ones.
    QVERIFY(receiver.processEnds.size() >= 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(receiver.processEnds.at(i).ok, false);
    // The queued one was not left waiting for ever.
    QTRY_VERIFY_WITH_TIMEOUT(receiver.processEnds.size() == 5, 10000);
    QCOMPARE(manager.numTasks(), 0);
}

// Emits the signals of the RemoteLaunchManager singleton instead of calling the slots, which shows
// that the manager has connected itself to them. The portal is switched between the two signals,
// the same order as in RemotePortalScope.
void TestBackgroundTaskManager::remoteLaunchManagerDrivesPortalChanges()
{
    Manager manager;
    TaskReceiver receiver;
    FrontendLocalPortal portal;
    Portal::setRemote(&portal, false);
    RemoteLaunchManager *remote = RemoteLaunchManager::getInstance();
    emit remote->connectionChanged();
    BackgroundTaskRunner *const first = manager.remoteRunner();
    QVERIFY(first);
    manager.addThreadTask(Manager::NodeScan, QStringLiteral("WaitForCancelTask"), {}, "n", "w",
                          &receiver, "threadFinished", nullptr);
    // The switch announced by the remote launch manager ends the old
    // runner's task and leaves no runner until the new portal is in place.
    emit remote->connectionAboutToChange();
    QVERIFY(!manager.remoteRunner());
    QCOMPARE(receiver.threadEnds.size(), 1);
    QCOMPARE(receiver.threadEnds.first().ok, false);
    Portal::setRemote(nullptr, false);
    emit remote->connectionChanged();
    // There is a runner again even though no remote portal is set, and the ended task has not been
    // carried over to it.
    QVERIFY(manager.remoteRunner());
    QCOMPARE(manager.numTasks(), 0);
}

// Rows whose task begins with "error" name no class but tell errorTexts which task id to report: 0
// is the task it has just added, -1 belongs to none.
void TestBackgroundTaskManager::errorTexts_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("trace");
    QTest::newRow("abort") << "AbortingTask" << 5083 << "reason\nDetails: details"
                           << "5083";
    // The task's own code 42 stays in front and the manager's 5081 is added behind it.
    QTest::newRow("exception") << "ThrowingTask" << 5081
                               << "Exception encountered in task: ThrowingTask"
                               << "42, 5081";
    QTest::newRow("runner error, known task")
        << "error 0" << 5082
        << "Error encountered in function f() whilst operating on task: WaitForCancelTask\n"
           "Details: broken"
        << "5082";
    QTest::newRow("runner error, unknown task")
        << "error -1" << 5082
        << "Error encountered in function f() whilst operating on an unknown task.\nDetails: broken"
        << "5082";
}

void TestBackgroundTaskManager::errorTexts()
{
    QFETCH(QString, task);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, trace);
    Manager manager;
    TaskReceiver receiver;
    QList<ExceptionRecord> reports;
    connect(&manager, &Manager::reportException, this, [&](Exception *e) {
        // What the manager adds stands at the end, so last() picks its part: "42, 5081" splits
        // into 42 and 5081, and the code is 5081.
        reports.append({e->getTrace().split(QStringLiteral(", ")).last().toInt(),
                        e->getMessages().last(), e->getTrace()});
    });
    if (task.startsWith(QLatin1String("error"))) {
        manager.addThreadTask(Manager::SourceFiles, QStringLiteral("WaitForCancelTask"), {}, "n",
                              "w", &receiver, "threadFinished", nullptr);
        // The signal is emitted on the runner's behalf, so no real failure has to be provoked.
        // From "error -1", the section after the space gives the id -1.
        emit manager.localRunner()->errorReport(task.section(' ', 1).toInt(), QStringLiteral("f()"),
                                                QStringLiteral("broken"));
        // The task loops until it is cancelled, so this brings the failed end that is checked
        // below.
        manager.killAll(Manager::SourceFiles);
    } else {
        manager.addThreadTask(Manager::SourceFiles, task, {}, "n", "w", &receiver, "threadFinished",
                              nullptr);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!receiver.threadEnds.isEmpty(), 10000);
    QCOMPARE(receiver.threadEnds.first().ok, false);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first().code, code);
    QCOMPARE(reports.first().message, message);
    QCOMPARE(reports.first().trace, trace);
}

// The expected texts follow the reports of EchoTask: the task's name at the start, "status" from
// its status update, "s" from the update to 50 and an empty text at the end. The please-wait text
// and the bare 40 carry no status text and so cause no change.
void TestBackgroundTaskManager::statusTextFollowsRunningTasks()
{
    Manager manager;
    TaskReceiver receiver;
    QSignalSpy changes(&manager, &Manager::statusTextChanged);
    QVERIFY(manager.getStatusText().isNull());
    manager.addThreadTask(Manager::SourceFiles, QStringLiteral("EchoTask"), {}, "Echo", "w",
                          &receiver, "threadFinished", nullptr);
    QCOMPARE(manager.getStatusText(), QStringLiteral("Echo"));
    QTRY_VERIFY_WITH_TIMEOUT(!receiver.threadEnds.isEmpty(), 10000);
    QVERIFY(manager.getStatusText().isNull());
    QStringList texts;
    for (const QList<QVariant> &change : qAsConst(changes))
        texts << change.first().toString();
    QCOMPARE(texts, (QStringList {"Echo", "status", "s", ""}));
}

// After the shutdown a new task is dropped silently, neither counted nor reported. The wait gives
// a process started by mistake time to show itself.
void TestBackgroundTaskManager::nothingRunsAfterShutdown()
{
    Manager manager;
    TaskReceiver receiver;
    manager.shutdown();
    manager.addProcessTask(Manager::SpeAvailabilityCheck, QStringLiteral("true"), "n", "w",
                           &receiver, "processFinished");
    QTest::qWait(100);
    QCOMPARE(receiver.processEnds.size(), 0);
    QCOMPARE(manager.numTasks(), 0);
}

// Creates a QCoreApplication, which the event loop needs, but no GUI. The moc output included
// below supplies the meta-objects for the Q_OBJECT classes of the two headers and of this source.
QTEST_GUILESS_MAIN(TestBackgroundTaskManager)
#include "moc_taskreceiver.cpp"
#include "moc_testtasks.cpp"
#include "tst_backgroundtaskmanager.moc"
