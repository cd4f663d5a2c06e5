/*
 * Checks how a BreakpointMonitor sorts the ranks of an add command into those that accepted the
 * breakpoint and those that refused it, and which later stops it passes on as hits. A test scripts
 * the back end's answers, sends the breakpoint with the monitor's own action and normally waits in
 * the event loop until the monitor reports completion. Stops are then built by stopAt and emitted
 * from the session itself, for the monitor to filter by state, id and rank. The tests share one
 * breakpoint description, whose id ties the scripted answers and the stops to the monitor.
 */
#include "debugger/session/breakpointmonitor.h"
#include "debugger/breakpoints/simplebreakpoint.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/statusresponse.h"
#include "debugger/responses/stopresponse.h"
#include "sessionfixture.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// An owner that hears hits directly.
class Listener : public QObject, public BreakpointHitListener
{
public:
    // Fills both lists in step: the entries at one index belong to the same call.
    void breakpointHit(const CompactSet<int> &ranks, BreakpointMonitor *monitor) override
    {
        hits << ranks.toString();
        monitors << monitor;
    }
    QStringList hits;
    QList<BreakpointMonitor *> monitors;
};

// The ids go into the status whatever the state is, so a signal can carry the monitor's id as
// well; that lets a test show that the id alone does not make a hit.
QExplicitlySharedDataPointer<StopResponse> stopAt(int state, const QList<int> &ids)
{
    QExplicitlySharedDataPointer<StopResponse> stop(new StopResponse);
    auto *status = new StatusResponse;
    status->setContent(ids, state == StatusResponse::Signalled ? QStringLiteral("SIGSEGV")
                                                                    : QString(),
                       state, 0);
    stop->setContent(new PositionResponse(QStringLiteral("main.c"), 1, QStringLiteral("f")),
                     status);
    return stop;
}

// The description the monitor's requests carry; its id names it in the
// answers and stops. Made once and kept: ids are never given twice.
const SimpleBreakpoint &functionBreakpoint()
{
    // Built on the first call and never deleted, so the reference and the id stay the same for all
    // tests of the run.
    static const auto *breakpoint = new SimpleBreakpoint(QString(), 0, QStringLiteral("solve"),
                                                         LanguageAuto, QString(), false);
    return *breakpoint;
}

int solveId()
{
    return functionBreakpoint().getId();
}

} // namespace

class TestBreakpointMonitor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void someRanksRefuse();
    void everyRankAccepts();
    void otherAnswersCountAsRefusals();
    void hitsReachOnlyAcceptingRanks_data();
    void hitsReachOnlyAcceptingRanks();
    void listeningOwnerIsCalledInstead();
    void relabelledRanks();
    void lateAnswersAfterTheMonitorWent();

private:
    void addOnAllRanks(BreakpointMonitor &monitor);
    std::unique_ptr<SessionFixture> mFixture;
};

void TestBreakpointMonitor::init()
{
    // Four ranks, 0-3, which is the set that addOnAllRanks sends to and that the expected sets add
    // up to.
    mFixture = std::make_unique<SessionFixture>(4);
}

void TestBreakpointMonitor::cleanup()
{
    mFixture.reset();
    // Processes and masters are reached through statics and would otherwise carry over into the
    // next test's session.
    VProcess::destroy();
    VMaster::destroy();
}

void TestBreakpointMonitor::addOnAllRanks(BreakpointMonitor &monitor)
{
    // The answers reach the monitor through the action it creates, so the command has to be sent
    // with that one.
    VProcess::addBreakpoint(ranks("0-3"), functionBreakpoint(), monitor.createAction());
}

void TestBreakpointMonitor::someRanksRefuse()
{
    // The ranks given here refuse with the text and the other ranks accept; an empty set, as in
    // everyRankAccepts, lets all of them accept.
    mFixture->backend.setAnswer(QStringLiteral("add breakpoint"),
                                ScriptedBackend::perRankBreakpointAnswer(
                                        solveId(), ranks("2-3"), QStringLiteral("No symbol \"solve\"")));
    BreakpointMonitor monitor(nullptr);
    // Both signals write to one list, which checks their order too: the error comes before the
    // completion, and two ranks refusing with the same text give one error.
    QStringList events;
    connect(&monitor, &BreakpointMonitor::error, this,
            [&events](const QString &text) { events << QStringLiteral("error ") + text; });
    connect(&monitor, &BreakpointMonitor::complete, this,
            [&events] { events << QStringLiteral("complete"); });
    addOnAllRanks(monitor);
    // The answers come in through the event loop, so the test has to wait for them, for five
    // seconds at most.
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 2, 5000);
    QCOMPARE(events, (QStringList {"error No symbol \"solve\"", "complete"}));
    QCOMPARE(monitor.getBreakpointId(), solveId());
    QCOMPARE(monitor.getSuccessSet(), ranks("0-1"));
    QCOMPARE(monitor.getFailureSet(), ranks("2-3"));
    QCOMPARE(monitor.getErrorText(), QStringLiteral("No symbol \"solve\""));
}

void TestBreakpointMonitor::everyRankAccepts()
{
    mFixture->backend.setAnswer(QStringLiteral("add breakpoint"),
                                ScriptedBackend::perRankBreakpointAnswer(solveId(), {}, QString()));
    BreakpointMonitor monitor(nullptr);
    QSignalSpy error(&monitor, &BreakpointMonitor::error);
    QSignalSpy complete(&monitor, &BreakpointMonitor::complete);
    addOnAllRanks(monitor);
    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, 5000);
    QCOMPARE(error.size(), 0);
    QCOMPARE(monitor.getSuccessSet(), ranks("0-3"));
    QVERIFY(monitor.getFailureSet().isEmpty());
}

void TestBreakpointMonitor::otherAnswersCountAsRefusals()
{
    // Together the answers cover all four ranks: rank 0 refuses, 1-2 accept, and rank 3 sends a
    // plain value that says nothing about a breakpoint.
    mFixture->backend.setAnswer(QStringLiteral("add breakpoint"),
                                [](const ScriptedBackend::Sent &command) {
        return QStringList {
            ScriptedBackend::breakpointRefusedText(QStringLiteral("breakpoint added"), command.uid,
                                                   ranks("0"), solveId(), QStringLiteral("first")),
            ScriptedBackend::breakpointAddedText(QStringLiteral("breakpoint added"), command.uid,
                                                 ranks("1-2"), solveId(), true),
            ScriptedBackend::valueText(command.uid, ranks("3"), QStringLiteral("1"))};
    });
    BreakpointMonitor monitor(nullptr);
    QSignalSpy error(&monitor, &BreakpointMonitor::error);
    QSignalSpy complete(&monitor, &BreakpointMonitor::complete);
    addOnAllRanks(monitor);
    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, 5000);
    // Rank 3 counts as a refusal because its answer is not an acceptance. It brings no error text,
    // so the one error is that of rank 0.
    QCOMPARE(monitor.getFailureSet(), ranks("0,3"));
    QCOMPARE(error.size(), 1);
    QCOMPARE(error.at(0).at(0).toString(), QStringLiteral("first"));
}

void TestBreakpointMonitor::hitsReachOnlyAcceptingRanks_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QString>("hit");
    // The monitor's id is second in the list, so looking at the first id would not be enough. The
    // stop covers 0-3, but 2-3 refused the breakpoint, which leaves 0-1 as the hit.
    QTest::newRow("breakpoint") << int(StatusResponse::BreakpointHit) << QList<int> {solveId() + 1000, solveId()} << "0-1";
    QTest::newRow("watchpoint") << int(StatusResponse::WatchpointHit) << QList<int> {solveId()} << "0-1";
    QTest::newRow("other id") << int(StatusResponse::BreakpointHit) << QList<int> {8} << "";
    // The id is the right one but the state is not a hit, so nothing may be passed on.
    QTest::newRow("signal") << int(StatusResponse::Signalled) << QList<int> {solveId()} << "";
}

void TestBreakpointMonitor::hitsReachOnlyAcceptingRanks()
{
    QFETCH(int, state);
    QFETCH(QList<int>, ids);
    QFETCH(QString, hit);
    mFixture->backend.setAnswer(QStringLiteral("add breakpoint"),
                                ScriptedBackend::perRankBreakpointAnswer(solveId(), ranks("2-3"), QString()));
    // Without an owner to call, the monitor announces hits by its signal.
    BreakpointMonitor monitor(nullptr);
    QSignalSpy complete(&monitor, &BreakpointMonitor::complete);
    QSignalSpy hits(&monitor, &BreakpointMonitor::breakpointHit);
    addOnAllRanks(monitor);
    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, 5000);

    auto stop = stopAt(state, ids);
    // Emitted straight from the session, past the back end, so the effect on the monitor can be
    // compared at once.
    emit mFixture->session->stopResponse(ranks("0-3"), stop.data());
    // Rows without a hit expect no signal at all, not a signal with an empty set.
    if (hit.isEmpty()) {
        QCOMPARE(hits.size(), 0);
        return;
    }
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits.at(0).at(0).value<CompactSet<int>>(), ranks(hit));
}

void TestBreakpointMonitor::listeningOwnerIsCalledInstead()
{
    mFixture->backend.setAnswer(QStringLiteral("add breakpoint"),
                                ScriptedBackend::perRankBreakpointAnswer(solveId(), {}, QString()));
    Listener owner;
    auto *monitor = new BreakpointMonitor(&owner);
    QSignalSpy complete(monitor, &BreakpointMonitor::complete);
    QSignalSpy hits(monitor, &BreakpointMonitor::breakpointHit);
    addOnAllRanks(*monitor);
    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, 5000);
    auto stop = stopAt(StatusResponse::BreakpointHit, {solveId()});
    // Rank 5 never accepted the breakpoint and drops out, so 1-2,5 reaches the owner as 1-2.
    emit mFixture->session->stopResponse(ranks("1-2,5"), stop.data());
    QCOMPARE(owner.hits, (QStringList {"1-2"}));
    QCOMPARE(owner.monitors, (QList<BreakpointMonitor *> {monitor}));
    // A hit goes one way only: an owner that listens gets the call and the signal stays silent.
    QCOMPARE(hits.size(), 0);
}

void TestBreakpointMonitor::relabelledRanks()
{
    mFixture->backend.setAnswer(QStringLiteral("add breakpoint"),
                                ScriptedBackend::perRankBreakpointAnswer(solveId(), ranks("3"), QString()));
    BreakpointMonitor monitor(nullptr);
    QSignalSpy complete(&monitor, &BreakpointMonitor::complete);
    addOnAllRanks(monitor);
    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, 5000);
    // The map leads from old rank to new, and a rank it does not name keeps its number: the
    // accepted 0-2 become 1-2,10 and the refused 3 becomes 13.
    monitor.mapRanks({{0, 10}, {3, 13}});
    QCOMPARE(monitor.getSuccessSet(), ranks("1-2,10"));
    QCOMPARE(monitor.getFailureSet(), ranks("13"));
}

void TestBreakpointMonitor::lateAnswersAfterTheMonitorWent()
{
    mFixture->backend.setAnswer(QStringLiteral("add breakpoint"),
                                ScriptedBackend::perRankBreakpointAnswer(solveId(), {}, QString()));
    // Set before the command is sent, so that no answer can arrive while the monitor still exists.
    mFixture->backend.setHoldAnswers(true);
    auto monitor = std::make_unique<BreakpointMonitor>(nullptr);
    addOnAllRanks(*monitor);
    monitor.reset();
    // Lets the answers go now that the monitor is gone. No signal is left to wait for, so a few
    // rounds of the event loop deliver them instead.
    mFixture->backend.release();
    // The answers find their action cancelled: nothing reaches the monitor.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(mFixture->backend.sentNamed(QStringLiteral("add breakpoint")).size(), 1);
}

QTEST_GUILESS_MAIN(TestBreakpointMonitor)
#include "tst_breakpointmonitor.moc"
