/*
 * Drives coroutines by hand: a test resumes a body with cont(), the body hands control back at
 * Coroutine::yield(), and the test compares what has run so far. All of it happens on one thread,
 * so locals captured by reference carry the results without locking. Besides bodies that simply
 * return, the tests cover ones that are deleted while suspended, lose their receiver or throw.
 * Where a coroutine deletes itself, a QPointer watches it, because the plain pointer would dangle.
 */
#include "platform/kiv-util/coroutine.h"
#include "testing/functioncoroutine.h"

#include <QtTest>

#include <functional>
#include <stdexcept>

class TestCoroutine : public QObject
{
    Q_OBJECT

private slots:
    void runsUntilYieldAndResumesThere();
    void currentCoroutineAndNesting();
    void autoDeleteWhenTheBodyEnds();
    void wakeUpWhileRunningIsKept();
    void deletingASuspendedCoroutineUnwindsIt();
    void receiverDestroyedWhileWaiting();
    void receiverDestroyedFromInside();
    void exceptionReachesTheResumer();
    void yieldOutsideACoroutine();
    void storedFunctorCall();
    void resumerFollowsItsCoroutine();
    void manyCoroutinesAlive();
};

// The log grows by one entry per cont(), which shows that a resumed body goes on after its last
// yield and does not start again. The third cont() lets the body return, and only then is the
// status Finished.
void TestCoroutine::runsUntilYieldAndResumesThere()
{
    QStringList log;
    FunctionCoroutine coroutine([&log] {
        log << QStringLiteral("a");
        Coroutine::yield();
        log << QStringLiteral("b");
        Coroutine::yield();
        log << QStringLiteral("c");
    });
    QCOMPARE(coroutine.status(), Coroutine::NotStarted);
    coroutine.cont();
    QCOMPARE(log, QStringList{QStringLiteral("a")});
    QCOMPARE(coroutine.status(), Coroutine::Suspended);
    coroutine.cont();
    coroutine.cont();
    QCOMPARE(log, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    QCOMPARE(coroutine.status(), Coroutine::Finished);
    coroutine.cont(); // a late wake-up of a finished coroutine does nothing
    QCOMPARE(log.size(), 3);
}

// Resumes one coroutine from inside another. A yield must return to whoever called cont(), and
// currentCoroutine() must follow each switch in both directions.
void TestCoroutine::currentCoroutineAndNesting()
{
    QVERIFY(!Coroutine::currentCoroutine());
    QStringList log;
    Coroutine *seenInInner = nullptr;
    Coroutine *seenInOuterAfterInner = nullptr;
    FunctionCoroutine inner([&] {
        seenInInner = Coroutine::currentCoroutine();
        log << QStringLiteral("inner 1");
        Coroutine::yield();
        log << QStringLiteral("inner 2");
    });
    FunctionCoroutine outer([&] {
        log << QStringLiteral("outer 1");
        inner.cont(); // the inner yield comes back here, not to the test
        seenInOuterAfterInner = Coroutine::currentCoroutine();
        log << QStringLiteral("outer 2");
        Coroutine::yield();
        log << QStringLiteral("outer 3");
    });
    outer.cont();
    QCOMPARE(seenInInner, &inner);
    QCOMPARE(seenInOuterAfterInner, &outer);
    // Outer is suspended, not finished, at this point, yet the thread's own stack must again count
    // as being in no coroutine.
    QVERIFY(!Coroutine::currentCoroutine());
    inner.cont(); // resumed from the thread's stack this time
    outer.cont();
    QCOMPARE(log, (QStringList{QStringLiteral("outer 1"), QStringLiteral("inner 1"),
                               QStringLiteral("outer 2"), QStringLiteral("inner 2"),
                               QStringLiteral("outer 3")}));
    QCOMPARE(inner.status(), Coroutine::Finished);
    QCOMPARE(outer.status(), Coroutine::Finished);
}

// The first cont() only reaches the yield, so the object must survive it. The second lets the body
// return, and the object must be gone by the time cont() comes back, with no event loop needed.
void TestCoroutine::autoDeleteWhenTheBodyEnds()
{
    QPointer<Coroutine> coroutine = new FunctionCoroutine([] { Coroutine::yield(); });
    coroutine->setAutoDelete(true);
    coroutine->cont();
    QVERIFY(coroutine);
    coroutine->cont();
    QVERIFY(!coroutine);
}

// A wake-up sent to a running coroutine must not get lost, or a body whose answer comes early
// would wait forever. One kept wake-up cancels one yield: the first cont() from outside passes the
// first yield and stops at the second, so the counter reads 1.
void TestCoroutine::wakeUpWhileRunningIsKept()
{
    int resumedAfterYield = 0;
    FunctionCoroutine *self = nullptr;
    FunctionCoroutine coroutine([&] {
        // An answer that arrives before the body waits for it.
        self->cont();
        Coroutine::yield(); // returns at once: the wake-up was kept
        ++resumedAfterYield;
        Coroutine::yield(); // a real wait this time
        ++resumedAfterYield;
    });
    // Must be set before the first cont(), because the body dereferences self in its first
    // statement.
    self = &coroutine;
    coroutine.cont();
    QCOMPARE(resumedAfterYield, 1);
    QCOMPARE(coroutine.status(), Coroutine::Suspended);
    coroutine.cont();
    QCOMPARE(resumedAfterYield, 2);
    QCOMPARE(coroutine.status(), Coroutine::Finished);
}

// The sentinel lives on the coroutine's own stack. Its flag shows that deletion runs the
// destructors of the body's locals, while ranOn shows that the code after the yield is skipped
// rather than resumed.
void TestCoroutine::deletingASuspendedCoroutineUnwindsIt()
{
    bool destroyed = false;
    bool ranOn = false;
    auto coroutine = std::make_unique<FunctionCoroutine>([&] {
        Sentinel sentinel{&destroyed};
        Coroutine::yield();
        ranOn = true;
    });
    coroutine->cont();
    QVERIFY(!destroyed);
    coroutine.reset();
    QVERIFY(destroyed);
    QVERIFY(!ranOn);
    QVERIFY(!Coroutine::currentCoroutine());
}

// Destroying the receiver must end a waiting coroutine at once: its locals are unwound and, with
// auto-delete on, the object itself goes too, all within receiver.reset().
void TestCoroutine::receiverDestroyedWhileWaiting()
{
    bool destroyed = false;
    bool ranOn = false;
    auto receiver = std::make_unique<QObject>();
    QPointer<Coroutine> coroutine = new FunctionCoroutine([&] {
        Sentinel sentinel{&destroyed};
        Coroutine::yield();
        ranOn = true;
    });
    coroutine->setAutoDelete(true);
    coroutine->setReceiver(receiver.get());
    CoroutineCont resumer(coroutine);
    coroutine->cont();
    // Also an expectation: Qt Test fails the function if an ignored message never arrives. It has
    // to be registered before the step that logs it.
    QTest::ignoreMessage(QtWarningMsg,
                         "Coroutine not resumed: the object it runs for was destroyed while it waited");
    receiver.reset();
    QVERIFY(destroyed);
    QVERIFY(!coroutine);
    resumer.cont(); // the wake-up it waited for comes too late
    QVERIFY(!ranOn);
}

// Here the body destroys its own receiver while it runs. Its stack is in use, so it cannot be
// unwound on the spot; it carries on to the next yield, which does not return. That leaves steps
// at 1, and auto-delete has removed the object when cont() returns.
void TestCoroutine::receiverDestroyedFromInside()
{
    int steps = 0;
    auto *receiver = new QObject;
    QPointer<Coroutine> coroutine = new FunctionCoroutine([&] {
        ++steps;
        delete receiver;
        Coroutine::yield();
        ++steps;
    });
    coroutine->setAutoDelete(true);
    coroutine->setReceiver(receiver);
    QTest::ignoreMessage(QtWarningMsg,
                         "Coroutine: the object it runs for was destroyed; it ends at its next yield");
    coroutine->cont();
    QCOMPARE(steps, 1);
    QVERIFY(!coroutine);
}

// An exception that leaves the body must come out of the cont() call that was running it, here the
// second one. Throwing counts as an end of the body, so auto-delete still applies and no coroutine
// may remain current.
void TestCoroutine::exceptionReachesTheResumer()
{
    QPointer<Coroutine> coroutine = new FunctionCoroutine([] {
        Coroutine::yield();
        throw std::runtime_error("broken");
    });
    coroutine->setAutoDelete(true);
    coroutine->cont();
    bool caught = false;
    try {
        coroutine->cont();
    } catch (const std::runtime_error &error) {
        caught = QByteArray(error.what()) == "broken";
    }
    QVERIFY(caught);
    QVERIFY(!coroutine);
    QVERIFY(!Coroutine::currentCoroutine());
}

// With no coroutine to suspend, yield() must warn and return to its caller instead of switching
// stacks.
void TestCoroutine::yieldOutsideACoroutine()
{
    QTest::ignoreMessage(QtWarningMsg, "Coroutine::yield called outside a coroutine");
    Coroutine::yield();
}

namespace {
void appendSum(QStringList *log, int value)
{
    log->append(QString::number(value));
    Coroutine::yield();
    log->append(QString::number(value + 1));
}
} // namespace

// The call object keeps the function and its arguments until cont() starts it: 41 is logged before
// the yield and 42 after it. The log is passed by pointer, so it has to outlive the call.
void TestCoroutine::storedFunctorCall()
{
    QStringList log;
    StoredFunctorCall2<void (*)(QStringList *, int), QStringList *, int> call(&appendSum, &log, 41);
    call.cont();
    QCOMPARE(log, QStringList{QStringLiteral("41")});
    call.cont();
    QCOMPARE(log, (QStringList{QStringLiteral("41"), QStringLiteral("42")}));
}

// Auto-delete is off, so the finished coroutine stays until the test deletes it. The resumer must
// then hold null, and its cont() must do nothing rather than touch freed memory.
void TestCoroutine::resumerFollowsItsCoroutine()
{
    int resumed = 0;
    auto *coroutine = new FunctionCoroutine([&] {
        Coroutine::yield();
        ++resumed;
    });
    CoroutineCont resumer(coroutine);
    coroutine->cont();
    resumer.cont();
    QCOMPARE(resumed, 1);
    delete coroutine;
    QVERIFY(!resumer.coroutine());
    resumer.cont();
    QCOMPARE(resumed, 1);
}

// Keeps 1000 suspended stacks alive together and checks that none overwrites another.
void TestCoroutine::manyCoroutinesAlive()
{
    constexpr int count = 1000;
    int finished = 0;
    std::vector<std::unique_ptr<FunctionCoroutine>> coroutines;
    for (int i = 0; i < count; ++i) {
        // The index is captured by value because the body reads it again after the loop variable
        // is gone.
        coroutines.push_back(std::make_unique<FunctionCoroutine>([&finished, i] {
            char frame[1024]; // touches its own stack
            // With i below 1000 and a frame of 1024 bytes, the modulo leaves i as it is, so each
            // coroutine marks a different offset: number 5 stores 5 in frame[5] and looks for it
            // there after resuming.
            frame[i % sizeof frame] = char(i);
            Coroutine::yield();
            if (frame[i % sizeof frame] == char(i))
                ++finished;
        }));
        coroutines.back()->cont();
    }
    // All must be waiting at the same time before the first one is resumed; otherwise the stacks
    // would not have existed side by side.
    for (auto &coroutine : coroutines)
        QCOMPARE(coroutine->status(), Coroutine::Suspended);
    for (auto &coroutine : coroutines)
        coroutine->cont();
    QCOMPARE(finished, count);
}

QTEST_GUILESS_MAIN(TestCoroutine)
#include "tst_coroutine.moc"
