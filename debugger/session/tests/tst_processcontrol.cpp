/*
 * Drives the calls of VProcess that act on a set of ranks or on one process, and checks both ends
 * of each: the messages that reach the scripted back end and the events that the listener hears.
 * The sets of running, pausing, finished and failed ranks are static state of VProcess, so they
 * outlive a test object and have to be torn down after each test. A test acts on the prepared
 * ranks, or first changes them with setRunning(), addPausing() or a parsed message, and then
 * compares the recorded lists and the resulting sets.
 */
#include "recordinglistener.h"
#include "sessionfixture.h"

#include "debugger/session/commandnames.h"

#include "debugger/responses/statusresponse.h"
#include "debugger/responses/stopresponse.h"

#include <QtTest>

#include <functional>

using Control = std::function<void()>;
// Test data is stored by metatype, so the function type is declared as one for addColumn() and
// QFETCH to carry it.
Q_DECLARE_METATYPE(Control)

namespace {

// A listener that also writes down the state of every stop it hears.
class ControlListener : public RecordingListener
{
public:
    // Replaces the handler of the base class, so a stop is recorded once, as for example "stop 0-2
    // state 13". A stop without a status response is written with state -1 instead of being
    // dereferenced.
    void receiveStop(StopResponse *stop) override
    {
        const StatusResponse *status = stop->getStatusResponse();
        events << QStringLiteral("stop %1 state %2")
                          .arg(stop->getNodeIds().toString(false))
                          .arg(status ? status->getState() : -1);
    }
};

// The entries come in the iteration order of the container, so an expected list must follow that
// order too: "currentGroupRanks" stands before "current_rank".
QStringList parameterNames(const ScriptedBackend::Sent &sent)
{
    QStringList names;
    for (auto it = sent.parameters.cbegin(); it != sent.parameters.cend(); ++it)
        names << it.key() + "=" + it.value().toString();
    return names;
}

} // namespace

// Run control and rank bookkeeping against four ranks of which rank 1 runs
// and rank 3 has finished (unless a test says otherwise).
class TestProcessControl : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controlOverSet_data();
    void controlOverSet();
    void pauseOnlyRunningNotPausing();
    void singleProcessPauseGuard();
    void singleProcessPlayLogsItsRank();
    void playCancelsWhatRunningRanksCannotAnswer();
    void setErrorLeavesFinishedRanks();
    void connectionClosedOnce_data();
    void connectionClosedOnce();
    void criticalErrorLeavesFinishedNoErrors();
    void mapRanksMovesErrorsWithTheirRanks();
    void counts();
    void parallelStackModelRequest();

private:
    std::unique_ptr<SessionFixture> mFixture;
    ControlListener mListener;
};

void TestProcessControl::init()
{
    mFixture = std::make_unique<SessionFixture>(4);
    mListener = ControlListener();
    VProcess::setVProcessListener(&mListener);
    VProcess::setRunning(ranks("1"), true);
    VProcess::receiveMessage(parse(ScriptedBackend::stopText(1, ranks("3"), 1)).data());
    // Preparing the ranks can itself send messages and raise events. Both records are emptied
    // last, so that a test can compare complete lists and not just their ends.
    mFixture->backend.clearSent();
    mListener.events.clear();
}

void TestProcessControl::cleanup()
{
    // The listener is detached first, so nothing raised while the session and the processes go
    // away is sent to it.
    VProcess::setVProcessListener(nullptr);
    mFixture.reset();
    VProcess::destroy();
    VMaster::destroy();
}

void TestProcessControl::controlOverSet_data()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QStringList>("events");
    // The controls capture this set by value, because they run in controlOverSet(), after this
    // function has returned. Of ranks 0-3, rank 1 is running and rank 3 finished, so each control
    // that is given the set must act on 0,2 only.
    const CompactSet<int> all = ranks("0-3");
    QTest::newRow("play the ready ranks")
            << Control([all] { VProcess::play(all, true); }) << "play" << QStringList()
            << QStringList{"log progress-play Play 0,2", "played 0,2"};
    QTest::newRow("play without a log entry")
            << Control([all] { VProcess::play(all, false); }) << "play" << QStringList()
            << QStringList{"played 0,2"};
    QTest::newRow("step over by instruction to a depth")
            << Control([all] { VProcess::stepOver(all, StepInstruction, 4); }) << "step over"
            << QStringList{"depth=4", "step type=instruction"}
            << QStringList{"log progress-step-over Step Over 0,2", "played 0,2"};
    // A depth of -1 stands for the current frame and must leave the depth parameter out, not send
    // it as -1.
    QTest::newRow("step into by line in the current frame")
            << Control([all] { VProcess::stepInto(all, StepSourceLine, -1); }) << "step into"
            << QStringList{"step type=sourceline"}
            << QStringList{"log progress-step-into Step Into 0,2", "played 0,2"};
    QTest::newRow("step out never has a step type")
            << Control([all] { VProcess::stepOut(all, 2); }) << "step out"
            << QStringList{"depth=2"}
            << QStringList{"log progress-step-out Step Out 0,2", "played 0,2"};
    // Ranks 1 and 3 are the two that cannot be played. The null name tells controlOverSet() to
    // expect no message and no event.
    QTest::newRow("nothing ready") << Control([] { VProcess::play(ranks("1,3"), true); })
                                   << QString() << QStringList() << QStringList();
}

void TestProcessControl::controlOverSet()
{
    QFETCH(Control, control);
    QFETCH(QString, name);
    control();
    // Comparing the whole list also fixes the order: the log entry comes before the played event,
    // and both name only the ranks that were really started.
    QTEST(mListener.events, "events");
    const QList<ScriptedBackend::Sent> &sent = mFixture->backend.sent();
    if (name.isEmpty()) {
        QVERIFY(sent.isEmpty());
        QCOMPARE(VProcess::getRunningSet().toString(false), QStringLiteral("1"));
        return;
    }
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().name, name);
    QCOMPARE(sent.first().nodes.toString(false), QStringLiteral("0,2"));
    QVERIFY(sent.first().responseExpected);
    QTEST(parameterNames(sent.first()), "parameters");
    // Playing marks ranks as running at once, without waiting for an answer: 0,2 join rank 1 and
    // give 0-2.
    QCOMPARE(VProcess::getRunningSet().toString(false), QStringLiteral("0-2"));
}

// A pause goes to the ranks that are running and not yet pausing. With 0-1 running and 1 pausing,
// a request for 0-3 is sent to rank 0 alone, and the pausing set grows to 0-1.
void TestProcessControl::pauseOnlyRunningNotPausing()
{
    VProcess::setRunning(ranks("0"), true);
    VProcess::addPausing(ranks("1"));
    mListener.events.clear();
    VProcess::pause(ranks("0-3"), false);
    QCOMPARE(mFixture->backend.sent().size(), 1);
    QCOMPARE(mFixture->backend.lastSent().name, CMD_PAUSE);
    QCOMPARE(mFixture->backend.lastSent().nodes.toString(false), QStringLiteral("0"));
    // Unlike play and the steps, a pause is sent without expecting a response.
    QVERIFY(!mFixture->backend.lastSent().responseExpected);
    QCOMPARE(VProcess::getPausingSet().toString(false), QStringLiteral("0-1"));
    QCOMPARE(mListener.events, QStringList{"log pause Pause 0"});
    // Everything running is pausing now: a snapshot sends nothing more.
    VProcess::pause(ranks("0-3"), true);
    QCOMPARE(mFixture->backend.sent().size(), 1);
    VProcess::setRunning(ranks("2"), true);
    mListener.events.clear();
    // The flag changes the log entry from a pause to a live snapshot, while the choice of ranks
    // stays the same: only rank 2 is running and not pausing.
    VProcess::pause(ranks("0-3"), true);
    QCOMPARE(mFixture->backend.lastSent().nodes.toString(false), QStringLiteral("2"));
    QCOMPARE(mListener.events, QStringList{"log snapshot Live Snapshot 2"});
}

// The call on a single process keeps the same rule as the one on a set. Stopped, finished and
// already pausing processes send nothing; rank 2 is paused once it runs and joins rank 1 in the
// pausing set.
void TestProcessControl::singleProcessPauseGuard()
{
    VProcess::getVProcessByRank(0)->pause(); // stopped
    VProcess::getVProcessByRank(3)->pause(); // finished
    VProcess::addPausing(ranks("1"));
    VProcess::getVProcessByRank(1)->pause(); // already pausing
    QVERIFY(mFixture->backend.sent().isEmpty());
    VProcess::setRunning(ranks("2"), true);
    mListener.events.clear();
    VProcess::getVProcessByRank(2)->pause();
    QCOMPARE(mFixture->backend.lastSent().name, CMD_PAUSE);
    QCOMPARE(mFixture->backend.lastSent().nodes.toString(false), QStringLiteral("2"));
    QCOMPARE(mListener.events, QStringList{"log pause Pause 2"});
    QCOMPARE(VProcess::getPausingSet().toString(false), QStringLiteral("1-2"));
}

void TestProcessControl::singleProcessPlayLogsItsRank()
{
    VProcess::getVProcessByRank(1)->play(); // running: nothing
    QVERIFY(mFixture->backend.sent().isEmpty());
    VProcess::getVProcessByRank(2)->stepover(StepInstruction);
    // A single process raises "played one", not the event with a rank set that the call on a set
    // raises. The log entry still names the rank.
    QCOMPARE(mListener.events, (QStringList{"log progress-step-over Step Over 2", "played one"}));
    QCOMPARE(mFixture->backend.lastSent().name, CMD_STEP_OVER);
    QCOMPARE(mFixture->backend.lastSent().nodes.toString(false), QStringLiteral("2"));
    QVERIFY(VProcess::getVProcessByRank(2)->isRunning());
}

// A rank that runs again cannot answer an earlier "get variables": the
// request is cancelled on that rank only.
void TestProcessControl::playCancelsWhatRunningRanksCannotAnswer()
{
    // With the answers held back, both requests are still pending when rank 0 is played.
    mFixture->backend.setHoldAnswers(true);
    QPointer<RecordingAction> action = new RecordingAction;
    VProcess::getVProcessByRank(0)->getVariables(action);
    VProcess::getVProcessByRank(2)->getVariables(nullptr);
    // The uids are read now because clearSent() below empties the list they come from.
    const int uid0 = mFixture->backend.sent().at(0).uid;
    const int uid2 = mFixture->backend.sent().at(1).uid;
    QCOMPARE(mFixture->session->pendingRanks(uid0).toString(false), QStringLiteral("0"));
    mFixture->backend.clearSent();
    VProcess::play(ranks("0"), false);
    QVERIFY(mFixture->session->pendingRanks(uid0).isEmpty());
    QCOMPARE(mFixture->session->pendingRanks(uid2).toString(false), QStringLiteral("2"));
    const QList<ScriptedBackend::Sent> cancels = mFixture->backend.sentNamed("cancel");
    QCOMPARE(cancels.size(), 1);
    QCOMPARE(cancels.first().nodes.toString(false), QStringLiteral("0"));
    // The QPointer turns null when its object is deleted, so this shows that cancelling the
    // request also disposed of the action waiting for it.
    QVERIFY(action.isNull());
}

// setError() skips finished ranks in both directions. Setting 0-3 marks 0-2; after addErrorRanks()
// has put rank 3 in directly, clearing 0-3 removes 0-2 and leaves rank 3 in error.
void TestProcessControl::setErrorLeavesFinishedRanks()
{
    VProcess::setError(ranks("0-3"), true);
    QCOMPARE(VProcess::getErrorSet().toString(false), QStringLiteral("0-2"));
    VProcess::addErrorRanks(ranks("3"));
    VProcess::setError(ranks("0-3"), false);
    QCOMPARE(VProcess::getErrorSet().toString(false), QStringLiteral("3"));
}

void TestProcessControl::connectionClosedOnce_data()
{
    QTest::addColumn<bool>("error");
    QTest::newRow("in error") << true;
    QTest::newRow("cleanly") << false;
}

void TestProcessControl::connectionClosedOnce()
{
    QFETCH(bool, error);
    // Gives rank 0 a list of two threads, so that there is something for the closed connection to
    // drop.
    VProcess::receiveMessage(parse(ScriptedBackend::threadsText(2, ranks("0"), 2)).data());
    VProcess *zero = VProcess::getVProcessByRank(0);
    QCOMPARE(zero->getLastKnownNumberOfThreads(), 2);
    VProcess::addPausing(ranks("1"));
    mListener.events.clear();
    VProcess::connectionClosed(ranks("0-3"), error);
    // Rank 3 had finished before, so the one stop that is raised covers 0-2 only. The same ranks
    // are the ones in error when the connection did not close cleanly.
    QCOMPARE(mListener.events, QStringList{"stop 0-2 state 13"});
    QCOMPARE(VProcess::getFinishedSet().toString(false), QStringLiteral("0-3"));
    QVERIFY(VProcess::getRunningSet().isEmpty());
    QVERIFY(VProcess::getPausingSet().isEmpty());
    QCOMPARE(VProcess::getErrorSet().toString(false), error ? QStringLiteral("0-2") : QString());
    QVERIFY(!zero->threadsValid());
    QCOMPARE(zero->getLastKnownNumberOfThreads(), 0);
    QCOMPARE(zero->getCurrentFrame(), 0);
    // Nothing unfinished is left: nobody hears of it again.
    mListener.events.clear();
    VProcess::connectionClosed(ranks("0-3"), error);
    QVERIFY(mListener.events.isEmpty());
}

void TestProcessControl::criticalErrorLeavesFinishedNoErrors()
{
    VProcess::finishedDueToCriticalError(ranks("0"));
    QCOMPARE(VProcess::getErrorSet().toString(false), QStringLiteral("0"));
    // Rank 0 is kept out of this set by its error, which leaves rank 3, finished in init().
    QCOMPARE(VProcess::getFinishedNoErrorsSet().toString(false), QStringLiteral("3"));
}

// Renumbering keeps every recorded error on the process that had it.
void TestProcessControl::mapRanksMovesErrorsWithTheirRanks()
{
    VProcess::setError(ranks("0"), true);
    VProcess *zero = VProcess::getVProcessByRank(0);
    VProcess *one = VProcess::getVProcessByRank(1);
    // Ranks missing from the table keep their numbers, so finished rank 3 stays 3, while running
    // rank 1 becomes 4 and failed rank 0 becomes 5. The process objects stay the same: the
    // pointers taken before must still be valid and report the new ranks.
    const QMap<int, int> table{{0, 5}, {1, 4}};
    VProcess::mapRanks(table);
    QCOMPARE(zero->getRank(), 5);
    QCOMPARE(one->getRank(), 4);
    QCOMPARE(VProcess::getHighestRank(), 5);
    QCOMPARE(VProcess::getVProcessByRank(5), zero);
    QCOMPARE(VProcess::getRunningSet().toString(false), QStringLiteral("4"));
    QCOMPARE(VProcess::getFinishedSet().toString(false), QStringLiteral("3"));
    QCOMPARE(VProcess::getErrorSet().toString(false), QStringLiteral("5"));
    QVERIFY(one->isRunning());
}

void TestProcessControl::counts()
{
    const CompactSet<int> wide = ranks("0-9");
    QCOMPARE(VProcess::getRunningCount(wide), 1);
    QCOMPARE(VProcess::getFinishedCount(wide), 1);
    // Ranks beyond the job are not ready ranks.
    QCOMPARE(VProcess::getReadyCount(wide), 2);
    QCOMPARE(VProcess::getReadySet().toString(false), QStringLiteral("0,2"));
    QVERIFY(VProcess::anyRunning());
    // The signal name in the stop is what makes rank 1 count as interrupted; rank 0, also stopped,
    // does not. Rank 1 was the last one running.
    VProcess::receiveMessage(parse(ScriptedBackend::stopText(2, ranks("1"), 3, "SIGINT")).data());
    QVERIFY(!VProcess::anyRunning());
    QVERIFY(VProcess::getVProcessByRank(1)->wasInterrupted());
    QVERIFY(!VProcess::getVProcessByRank(0)->wasInterrupted());
}

// The offline-frames setting is read on the first request of the run: this
// is the only one of this program.
void TestProcessControl::parallelStackModelRequest()
{
    mListener.frames = 5;
    mListener.focus = FocusThread;
    // The first set chooses who is asked; the second is passed on as it is, even with rank 5,
    // which this job of four does not have. No process is current, hence current_rank=-6. The
    // listener supplies the focus, and its frame count of 5 adds no parameter here.
    VProcess::getPSVModel(ranks("0-3"), ranks("0-3,5"), false, nullptr);
    const ScriptedBackend::Sent sent = mFixture->backend.lastSent();
    QCOMPARE(sent.name, QStringLiteral("get parallel stack model"));
    QCOMPARE(sent.target, QStringLiteral("debugger"));
    QCOMPARE(sent.nodes, ranks("0-3"));
    QVERIFY(sent.responseExpected);
    QCOMPARE(parameterNames(sent),
             (QStringList{"currentGroupRanks=0-3,5", "current_rank=-6", "focus=thread", "full=no"}));
}

QTEST_GUILESS_MAIN(TestProcessControl)
#include "tst_processcontrol.moc"
