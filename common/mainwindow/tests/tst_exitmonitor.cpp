/*
 * Checks how breakpoints at functions such as exit, abort and __cxa_begin_catch are placed,
 * removed and recognised, rank by rank. A new four-process session is set up for each test, and
 * its scripted back end answers an add with an id derived from the function's place in the table,
 * so that a stop carrying that id can be traced to its function. Answers arrive through the event
 * loop, so the tests wait for a monitor's success set or error before going on. What was sent is
 * read from the back end's record, which some tests clear first to count the later commands alone.
 */
#include "common/mainwindow/exitmonitor.h"
#include "debugger/breakpoints/simplebreakpoint.h"
#include "debugger/responses/statusresponse.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/session/commandnames.h"
#include "debugger/session/tests/sessionfixture.h"

#include "debugger/responses/breakpointaddedresponse.h"
#include "debugger/responses/positionresponse.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The debugger's kind of monitor: every function is watched.
class WatchingExitMonitor : public ExitMonitor
{
public:
    using ExitMonitor::ExitMonitor;
    // Replaces the base class pass, which removes breakpoints, by one that adds them on the given
    // ranks.
    void addBreakpoints(const CompactSet<int> &ranks) override
    {
        for (const QString &name : functionNames())
            addRemoveBreakpoint(ranks, name, true);
        // The base version is not called, so the handled ranks have to be recorded here.
        setHandledRanks(ranks);
    }
};

// A stop at the breakpoints with these ids.
QExplicitlySharedDataPointer<StopResponse> stopAt(const QList<int> &ids)
{
    QExplicitlySharedDataPointer<StopResponse> stop(new StopResponse);
    auto *status = new StatusResponse;
    status->setContent(ids, QString(), StatusResponse::BreakpointHit, 0);
    // The position is a filler; the tests tell stops apart by the breakpoint ids in the status.
    stop->setContent(new PositionResponse(QStringLiteral("main.c"), 1, QStringLiteral("f")),
                     status);
    return stop;
}

} // namespace

class TestExitMonitor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void thirteenMonitorsMadeOnce();
    void exitBreakpointsBeforeAnyAdd();
    void hitNamesTheFunction_data();
    void hitNamesTheFunction();
    void removePassDeletesOnlyWhereAdded();
    void refusedRanksAreNotAskedAgain();
    void relabelledRanksKeepTheirBreakpoints();
    void stopsSettingAppliesToLiveRanks();
    void passBeforeMonitorsStillWatches();

private:
    void answerAddsWithFunctionIds();
    std::unique_ptr<SessionFixture> mFixture;
    RecordingListener mListener;
};

void TestExitMonitor::init()
{
    mFixture = std::make_unique<SessionFixture>(4);
    VProcess::setVProcessListener(&mListener);
    // Needs the back end of the fixture made above. A test may set another answer for the same
    // command afterwards.
    answerAddsWithFunctionIds();
}

void TestExitMonitor::cleanup()
{
    // Taken off before the session and the processes go, so the listener is not called during the
    // teardown.
    VProcess::setVProcessListener(nullptr);
    mFixture.reset();
    // The process and command objects are shared by the whole program, so they are destroyed here
    // to give the next test a new start.
    VProcess::destroy();
    VMaster::destroy();
}

// Each function's breakpoint gets the id 100 + its place in the table, so
// that stops can name it.
void TestExitMonitor::answerAddsWithFunctionIds()
{
    mFixture->backend.setAnswer(QStringLiteral("add breakpoint"),
                                [](const ScriptedBackend::Sent &command) {
        const QString location = command.parameters.value(QStringLiteral("function")).toString();
        int id = 100;
        for (const QString &name : ExitMonitor::functionNames()) {
            // Functions are sent as an address expression, for instance *(&exit), so the table
            // name is wrapped the same way before comparing.
            if (location == QStringLiteral("*(&%1)").arg(name))
                break;
            // The first entry, exit, keeps 100, the second gets 101 and abort, the third, 102. A
            // location that is not in the table ends with 100 plus the table's size.
            ++id;
        }
        // The last argument says that the breakpoint was placed; refusedRanksAreNotAskedAgain()
        // passes false there.
        return QStringList {ScriptedBackend::breakpointAddedText(
                QStringLiteral("breakpoint added"), command.uid, command.nodes, id, true)};
    });
}

void TestExitMonitor::thirteenMonitorsMadeOnce()
{
    ExitMonitor monitor(nullptr);
    // The first process count makes the monitors.
    monitor.numProcsChanged(0, 4);
    QList<NamedBreakpointMonitor *> first;
    for (const QString &name : ExitMonitor::monitoredFunctionNames())
        first.append(monitor.monitor(name));
    QCOMPARE(first.size(), 13);
    QVERIFY(!first.contains(nullptr));
    // A name that is not monitored gives null rather than a new monitor.
    QVERIFY(!monitor.monitor(QStringLiteral("__DoThrowV6")));
    QCOMPARE(first.first()->breakpoint().getFunction(), QStringLiteral("*(&exit)"));
    QCOMPARE(first.first()->breakpoint().getLanguage(), LanguageC);

    monitor.numProcsChanged(4, 4);
    // The same pointers must come back after a second count, as new monitors would have lost the
    // sets of ranks kept in the old ones.
    for (int i = 0; i < first.size(); ++i)
        QCOMPARE(monitor.monitor(ExitMonitor::monitoredFunctionNames().at(i)), first.at(i));
    // Counting the children also finds surplus monitors that can no longer be reached by name.
    QCOMPARE(monitor.findChildren<NamedBreakpointMonitor *>().size(), 13);
}

void TestExitMonitor::exitBreakpointsBeforeAnyAdd()
{
    ExitMonitor monitor(nullptr);
    QCOMPARE(monitor.exitBreakpoints(), (QList<int> {-1, -1}));
    monitor.numProcsChanged(0, 4);
    // Having monitors is not enough: an id stays -1 until a breakpoint was added, and the plain
    // monitor adds none here.
    QCOMPARE(monitor.exitBreakpoints(), (QList<int> {-1, -1}));
}

void TestExitMonitor::hitNamesTheFunction_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("message");
    // The message for abort has a second line; the other two rows end after the first.
    QTest::newRow("abort") << "abort"
                           << "Program stopped at abort.\n"
                              "Check the Input/Output view for error messages.";
    QTest::newRow("exit") << "exit" << "Program stopped at exit.";
    QTest::newRow("catch") << "__cxa_begin_catch" << "Program stopped at __cxa_begin_catch.";
}

void TestExitMonitor::hitNamesTheFunction()
{
    QFETCH(QString, function);
    QFETCH(QString, message);
    WatchingExitMonitor monitor(nullptr);
    QSignalSpy forked(&monitor, &ExitMonitor::processForked);
    monitor.numProcsChanged(0, 4);
    // A stop can be matched once the ids are known, so this waits until the add was answered for
    // all four ranks.
    QTRY_VERIFY_WITH_TIMEOUT(monitor.monitor(function)->getSuccessSet() == ranks("0-3"), 5000);
    QCOMPARE(monitor.exitBreakpoints(), (QList<int> {100, 101}));

    // For abort, at index 2 of the table, this gives 102.
    const int id = 100 + int(ExitMonitor::functionNames().indexOf(function));
    auto stop = stopAt({id});
    // Emitted by hand in place of a real stop; the report must name the ranks of the stop, not all
    // ranks that have the breakpoint.
    emit mFixture->session->stopResponse(ranks("1-2"), stop.data());
    QCOMPARE(forked.size(), 1);
    QCOMPARE(forked.at(0).at(0).value<CompactSet<int>>(), ranks("1-2"));
    QCOMPARE(forked.at(0).at(1).toString(), message);

    // A stop at a breakpoint nobody here placed says nothing.
    auto other = stopAt({7});
    emit mFixture->session->stopResponse(ranks("1-2"), other.data());
    QCOMPARE(forked.size(), 1);
}

void TestExitMonitor::removePassDeletesOnlyWhereAdded()
{
    WatchingExitMonitor watching(nullptr);
    watching.createBreakpointMonitors();
    watching.addRemoveBreakpoint(ranks("0-1"), QStringLiteral("abort"), true);
    NamedBreakpointMonitor *abort = watching.monitor(QStringLiteral("abort"));
    QTRY_VERIFY_WITH_TIMEOUT(abort->getSuccessSet() == ranks("0-1"), 5000);
    mFixture->backend.clearSent();

    // The qualified call runs the base class's remove pass instead of the override, on more ranks
    // than have the breakpoint.
    watching.ExitMonitor::addBreakpoints(ranks("0-3"));
    const QList<ScriptedBackend::Sent> deletes = mFixture->backend.sentNamed(CMD_DELETE_BREAKPOINT);
    // One delete for the whole table, since abort is the one function that was added, and it goes
    // to ranks 0-1 although the pass covers 0-3.
    QCOMPARE(deletes.size(), 1);
    QCOMPARE(deletes.first().nodes, ranks("0-1"));
    QCOMPARE(deletes.first().parameters.value(QStringLiteral("breakpoint")).toInt(), 102);
    // The set is emptied when the delete is sent, without waiting for an answer.
    QVERIFY(abort->getSuccessSet().isEmpty());
    // Unlike the delete, the fork and exec settings go out once per pass, and the fork setting
    // covers every rank of it.
    QCOMPARE(mFixture->backend.sentNamed(CMD_SET_STOP_ON_FORK).size(), 1);
    QCOMPARE(mFixture->backend.sentNamed(CMD_SET_STOP_ON_FORK).first().nodes, ranks("0-3"));
    QCOMPARE(mFixture->backend.sentNamed(CMD_SET_STOP_ON_EXEC).size(), 1);
    QCOMPARE(watching.handledRanks(), ranks("0-3"));
}

void TestExitMonitor::refusedRanksAreNotAskedAgain()
{
    // Replaces the answer set in init(): the back end now refuses the breakpoint.
    mFixture->backend.setAnswer(QStringLiteral("add breakpoint"),
                                [](const ScriptedBackend::Sent &command) {
        return QStringList {ScriptedBackend::breakpointAddedText(
                QStringLiteral("breakpoint added"), command.uid, command.nodes, 5, false)};
    });
    WatchingExitMonitor monitor(nullptr);
    monitor.createBreakpointMonitor(QStringLiteral("exit"));
    NamedBreakpointMonitor *exit = monitor.monitor(QStringLiteral("exit"));
    // Connected before the add, so that the refusal cannot be missed.
    QSignalSpy errors(exit, &BreakpointMonitor::error);
    monitor.addRemoveBreakpoint(ranks("0-1"), QStringLiteral("exit"), true);
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 5000);
    QCOMPARE(exit->getFailureSet(), ranks("0-1"));
    mFixture->backend.clearSent();

    monitor.addRemoveBreakpoint(ranks("0-3"), QStringLiteral("exit"), true);
    const QList<ScriptedBackend::Sent> adds = mFixture->backend.sentNamed(QStringLiteral("add breakpoint"));
    QCOMPARE(adds.size(), 1);
    // Ranks 0-3 are asked for and 0-1 have refused, which leaves 2-3 to send to.
    QCOMPARE(adds.first().nodes, ranks("2-3"));

    // A remove pass forgets the refusal; nothing was placed, so nothing is
    // deleted.
    mFixture->backend.clearSent();
    monitor.addRemoveBreakpoint(ranks("0-1"), QStringLiteral("exit"), false);
    QVERIFY(mFixture->backend.sentNamed(CMD_DELETE_BREAKPOINT).isEmpty());
    QVERIFY(!exit->getFailureSet().intersects(ranks("0-1")));
}

void TestExitMonitor::relabelledRanksKeepTheirBreakpoints()
{
    WatchingExitMonitor monitor(nullptr);
    QSignalSpy forked(&monitor, &ExitMonitor::processForked);
    monitor.createBreakpointMonitors();
    // Just rank 1 gets the breakpoint, so the relabelling below shows in the success set.
    monitor.addRemoveBreakpoint(ranks("1"), QStringLiteral("exit"), true);
    NamedBreakpointMonitor *exit = monitor.monitor(QStringLiteral("exit"));
    QTRY_VERIFY_WITH_TIMEOUT(exit->getSuccessSet() == ranks("1"), 5000);

    // Swaps the two ranks: the breakpoint known at rank 1 is now known at rank 0.
    monitor.mapRanks({{0, 1}, {1, 0}});
    QCOMPARE(exit->getSuccessSet(), ranks("0"));
    auto stop = stopAt({100});
    emit mFixture->session->stopResponse(ranks("0-1"), stop.data());
    QCOMPARE(forked.size(), 1);
    // The stop covers ranks 0 and 1, but after the swap rank 0 alone has this breakpoint, so it
    // alone is reported.
    QCOMPARE(forked.at(0).at(0).value<CompactSet<int>>(), ranks("0"));
}

void TestExitMonitor::stopsSettingAppliesToLiveRanks()
{
    ExitMonitor monitor(nullptr);
    // A change in another group of settings must not start a pass.
    monitor.configChanged(QStringLiteral("messages"));
    QVERIFY(mFixture->backend.sentNamed(CMD_SET_STOP_ON_FORK).isEmpty());

    monitor.configChanged(QStringLiteral("stops"));
    const QList<ScriptedBackend::Sent> forks = mFixture->backend.sentNamed(CMD_SET_STOP_ON_FORK);
    QCOMPARE(forks.size(), 1);
    // Ranks that have finished are left out of the command.
    QCOMPARE(forks.first().nodes, VProcess::getAllRanks().subtracted(VProcess::getFinishedSet()));
    QCOMPARE(monitor.handledRanks(), ranks("0-3"));
}

void TestExitMonitor::passBeforeMonitorsStillWatches()
{
    WatchingExitMonitor monitor(nullptr);
    // A settings change may come before the first process count.
    monitor.configChanged(QStringLiteral("stops"));
    // The pass ran without any monitor to add for, so the names are skipped and nothing is sent.
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("add breakpoint")).isEmpty());
    monitor.createBreakpointMonitors();
    QVERIFY(monitor.monitor(QStringLiteral("exit")));
    // The early pass has already recorded its ranks as handled; that must not keep a later add
    // from being sent.
    monitor.addRemoveBreakpoint(ranks("0"), QStringLiteral("exit"), true);
    QCOMPARE(mFixture->backend.sentNamed(QStringLiteral("add breakpoint")).size(), 1);
}

QTEST_MAIN(TestExitMonitor)
#include "tst_exitmonitor.moc"
