/*
 * Checks slots that run as coroutines when a signal fires, and coroutines that wait for the
 * answers to an action. The first group connects a signal through a thunk, lets the slot sleep and
 * reads a shared log to see what ran when, also after the receiver is destroyed. The second group
 * starts a lambda as a coroutine that yields until an answer or the deletion of the action resumes
 * it. Answers are fed in by calling responseReceived() directly, so the coroutine runs inside that
 * call and its effects can be checked right after it.
 */
#include "common/mainwindow/coroutineaction.h"
#include "common/protocol/response.h"
#include "debugger/session/action.h"
#include "platform/kiv-util/coroutine.h"
#include "testing/functioncoroutine.h"

#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

class Sender : public QObject
{
    Q_OBJECT
signals:
    // Carries a value that the connected slots do not take; the connection drops it.
    void fired(int value);
};

// Slots run by the tests inside coroutines; the log tells what ran when.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // The log is not owned and must outlive the receiver, including any slot of it that is still
    // asleep.
    explicit Receiver(QStringList *log) : m_log(log) {}

    // Has to be set before guarded() runs.
    bool *unwound = nullptr;

public slots:
    void quick() { *m_log << (Coroutine::currentCoroutine() ? "quick in" : "quick out"); }
    void sleepy()
    {
        *m_log << QStringLiteral("sleep");
        coroutine_msleep(50);
        *m_log << QStringLiteral("woke");
    }
    void guarded()
    {
        // Lives on the coroutine's stack, so the flag tells that the stack was unwound even if the
        // slot never gets past its sleep.
        Sentinel sentinel{unwound};
        *m_log << QStringLiteral("wait");
        coroutine_msleep(20);
        *m_log << QStringLiteral("resumed");
    }
    void withArgument(int) { *m_log << QStringLiteral("argument"); }

private:
    QStringList *m_log;
};

// The caller holds a counted reference; keep it for as long as the raw pointer from data() is in
// use or compared.
QExplicitlySharedDataPointer<Response> answer(int rank)
{
    QExplicitlySharedDataPointer<Response> response(new Response(QStringLiteral("variables")));
    response->setNodeId(rank);
    return response;
}

CompactSet<int> rankSet(const char *text)
{
    CompactSet<int> set;
    set.parseRanges(QLatin1String(text));
    return set;
}

// What a waiting coroutine saw at each resumption.
struct Seen
{
    // Kept to compare identity, not to read from.
    Response *response;
    bool completed;
    bool done;
};

} // namespace

class TestCoroutineAction : public QObject
{
    Q_OBJECT

private slots:
    void signalRunsSlotInACoroutine();
    void msleepLetsTheEventLoopRun();
    void slotWithArgumentsRefused();
    void destroyedReceiverDeletesTheThunk();
    void receiverDestroyedWhileSleeping();
    void msleepOutsideACoroutine();
    void resumedPerAnswer_data();
    void resumedPerAnswer();
    void deletedActionEndsTheWait();
    void secondActionReplacesTheFirst();
    void answerBeforeTheYieldIsKept();
};

void TestCoroutineAction::signalRunsSlotInACoroutine()
{
    QStringList log;
    Sender sender;
    Receiver receiver(&log);
    coroutine_connect(&sender, SIGNAL(fired(int)), &receiver, SLOT(quick()));
    emit sender.fired(1);
    emit sender.fired(2);
    // Each signal started its own coroutine, and both had finished when emit returned.
    QCOMPARE(log, (QStringList{"quick in", "quick in"}));
    QVERIFY(!Coroutine::currentCoroutine());
}

void TestCoroutineAction::msleepLetsTheEventLoopRun()
{
    QStringList log;
    Sender sender;
    Receiver receiver(&log);
    coroutine_connect(&sender, SIGNAL(fired(int)), &receiver, SLOT(sleepy()));
    // emit returns as soon as the slot goes to sleep, so the second signal finds the first
    // coroutine suspended.
    emit sender.fired(0);
    emit sender.fired(0); // overlapping signals, overlapping coroutines
    QCOMPARE(log, (QStringList{"sleep", "sleep"}));
    // A timer of 0 ms fires once the event loop runs, well before the 50 ms sleeps end. Were the
    // sleep to block the thread, this entry could not come before "woke".
    QTimer::singleShot(0, &receiver, [&log] { log << QStringLiteral("event loop"); });
    // Five entries are due: two "sleep", one "event loop" and two "woke".
    QTRY_COMPARE_WITH_TIMEOUT(log.size(), 5, 5000);
    QCOMPARE(log, (QStringList{"sleep", "sleep", "event loop", "woke", "woke"}));
}

void TestCoroutineAction::slotWithArgumentsRefused()
{
    QStringList log;
    Sender sender;
    Receiver receiver(&log);
    QTest::ignoreMessage(QtWarningMsg, "coroutine_connect: Slots with arguments are not supported.");
    coroutine_connect(&sender, SIGNAL(fired(int)), &receiver, SLOT(withArgument(int)));
    // The refused slot is not connected at all, so this signal adds nothing to the log.
    emit sender.fired(3);
    QVERIFY(log.isEmpty());
}

void TestCoroutineAction::destroyedReceiverDeletesTheThunk()
{
    QStringList log;
    Sender sender;
    auto receiver = std::make_unique<Receiver>(&log);
    // Made directly instead of through coroutine_connect(), which leaves the test a pointer for
    // watching the thunk's lifetime.
    QPointer<CoroutineThunk> thunk = createCoroutineThunk(&sender, receiver.get(), SLOT(quick()));
    connect(&sender, &Sender::fired, thunk.data(), &CoroutineThunk::thunk);
    emit sender.fired(0);
    QCOMPARE(log.size(), 1);
    receiver.reset();
    emit sender.fired(0); // before the deferred deletion: starts nothing
    QTRY_VERIFY_WITH_TIMEOUT(!thunk, 5000);
    // The connection went with the thunk; the count stays at the one run from before the
    // receiver's end.
    emit sender.fired(0);
    QCOMPARE(log.size(), 1);
}

void TestCoroutineAction::receiverDestroyedWhileSleeping()
{
    QStringList log;
    bool unwound = false;
    Sender sender;
    auto receiver = std::make_unique<Receiver>(&log);
    receiver->unwound = &unwound;
    coroutine_connect(&sender, SIGNAL(fired(int)), receiver.get(), SLOT(guarded()));
    emit sender.fired(0);
    QCOMPARE(log, QStringList{"wait"});
    // Announced ahead of reset(), because the warning comes from within the receiver's
    // destruction.
    QTest::ignoreMessage(QtWarningMsg,
                         "Coroutine not resumed: the object it runs for was destroyed while it waited");
    receiver.reset();
    QVERIFY(unwound); // its stack was released at once
    QTest::qWait(60); // past the sleep it was in
    // A timer left over from the 20 ms sleep would have fired by now and added "resumed".
    QCOMPARE(log, QStringList{"wait"});
}

void TestCoroutineAction::msleepOutsideACoroutine()
{
    // The warning is what is tested: a message announced this way that never comes fails the test.
    QTest::ignoreMessage(QtWarningMsg, "coroutine_msleep called outside a coroutine");
    coroutine_msleep(1000);
}

// Each row: whether the action merges its answers; in both cases the
// coroutine is resumed once per answer, with the merged or the own answer.
void TestCoroutineAction::resumedPerAnswer_data()
{
    QTest::addColumn<bool>("merging");
    QTest::newRow("merging") << true;
    QTest::newRow("not merging") << false;
}

void TestCoroutineAction::resumedPerAnswer()
{
    QFETCH(bool, merging);
    auto *action = new Action;
    QExplicitlySharedDataPointer<Response> merged(new Response(QStringLiteral("variables")));
    // With a template response the coroutine sees this one object at each answer; without it, the
    // answer that just came.
    if (merging)
        action->setTemplateResponse(merged.data());
    action->addRanks(rankSet("0-2"));
    QList<Seen> seen;
    // A failed QCOMPARE inside the lambda leaves the lambda, not the test function; the checks on
    // seen below would then fail in turn.
    FunctionCoroutine waiter([&] {
        CoroutineAction wait(action);
        QCOMPARE(wait.action(), action);
        while (!wait.done()) {
            Coroutine::yield();
            seen << Seen{wait.response(), wait.completed(), wait.done()};
        }
    });
    // Runs the coroutine up to its first yield, so that it is waiting when the answers start.
    waiter.cont();
    QList<QExplicitlySharedDataPointer<Response>> answers;
    for (int rank = 0; rank < 3; ++rank) {
        // The list keeps the answers alive, since seen stores raw pointers to them.
        answers << answer(rank);
        action->responseReceived(nullptr, answers.last().data());
        QCOMPARE(seen.size(), rank + 1);
        QCOMPARE(seen.last().response, merging ? merged.data() : answers.last().data());
        // Ranks 0 to 2 are pending, so the answer of rank 2 is the one that completes the action.
        // Completed is not yet done: the loop goes on until the action is deleted.
        QCOMPARE(seen.last().completed, rank == 2);
        QVERIFY(!seen.last().done);
    }
    delete action;
    // Three answers and the deletion make four resumptions; the last sets done and ends the loop.
    QCOMPARE(seen.size(), 4);
    QVERIFY(seen.last().done);
    QVERIFY(seen.last().completed);
    QCOMPARE(waiter.status(), Coroutine::Finished);
}

void TestCoroutineAction::deletedActionEndsTheWait()
{
    auto *action = new Action;
    action->addRanks(rankSet("0-1"));
    // Both flags start at the opposite of what is expected, so the checks fail if the coroutine
    // was not resumed.
    bool completed = true;
    bool done = false;
    FunctionCoroutine waiter([&] {
        CoroutineAction wait(action);
        Coroutine::yield();
        completed = wait.completed();
        // Rank 1 never answers; this wait is ended by the deletion of the action.
        Coroutine::yield();
        done = wait.done();
        QVERIFY(!wait.action());
    });
    waiter.cont();
    const auto first = answer(0);
    action->responseReceived(nullptr, first.data());
    QVERIFY(!completed);
    QTest::ignoreMessage(QtWarningMsg, "Internal Error: Action was deleted, but it has pending "
                                       "responses. This occurred during session shutdown.");
    delete action;
    QVERIFY(done);
    QCOMPARE(waiter.status(), Coroutine::Finished);
}

void TestCoroutineAction::secondActionReplacesTheFirst()
{
    Action first;
    Action second;
    first.addRanks(rankSet("0-1"));
    second.addRanks(rankSet("0-1"));
    int resumed = 0;
    CoroutineAction *shared = nullptr;
    FunctionCoroutine waiter([&] {
        CoroutineAction wait(&first);
        // Points into the coroutine's stack, which stays valid because the endless loop below
        // never lets the coroutine finish.
        shared = &wait;
        for (;;) {
            Coroutine::yield();
            ++resumed;
        }
    });
    waiter.cont();
    const auto a = answer(0);
    first.responseReceived(nullptr, a.data());
    QCOMPARE(resumed, 1);
    shared->setAction(&second);
    // Changing the action also drops the response of the old one.
    QVERIFY(!shared->response());
    // The first action's last answer no longer resumes the coroutine. The temporary response lives
    // until the end of this statement.
    first.responseReceived(nullptr, answer(1).data());
    QCOMPARE(resumed, 1);
    second.responseReceived(nullptr, a.data());
    QCOMPARE(resumed, 2);
    shared->reset();
    QVERIFY(!shared->response());
    // reset() forgets the response but keeps the action.
    QCOMPARE(shared->action(), &second);
    // The second action still waits for rank 1. Cancelling what is left means that neither action
    // is destroyed with answers pending.
    first.cancelRanks(first.pendingRanks());
    second.cancelRanks(second.pendingRanks());
}

void TestCoroutineAction::answerBeforeTheYieldIsKept()
{
    auto *action = new Action;
    action->addRanks(rankSet("0-1"));
    QStringList log;
    FunctionCoroutine waiter([&] {
        CoroutineAction wait(action);
        // The answer comes while the request is sent, before the wait.
        const auto early = answer(0);
        // Delivered from inside the coroutine, when there is no suspended wait to resume; the
        // answer has to be remembered for the next yield.
        action->responseReceived(nullptr, early.data());
        Coroutine::yield(); // returns at once
        log << QStringLiteral("early %1").arg(wait.response() == early.data());
        Coroutine::yield();
        log << QStringLiteral("late completed %1").arg(wait.completed());
    });
    waiter.cont();
    QCOMPARE(log, QStringList{"early 1"});
    // The early answer served one yield and no more, so the coroutine now waits in the second.
    QCOMPARE(waiter.status(), Coroutine::Suspended);
    action->responseReceived(nullptr, answer(1).data());
    QCOMPARE(log, (QStringList{"early 1", "late completed 1"}));
    delete action;
}

QTEST_MAIN(TestCoroutineAction)
#include "tst_coroutineaction.moc"
