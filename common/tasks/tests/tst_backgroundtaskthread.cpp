/*
 * Runs single BackgroundTaskThread objects on the global thread pool and checks the signals they
 * relay from a task created by its class name. makeRun builds the runnable with its spies already
 * connected, start hands it to the pool, and the test waits for taskFinished, which comes whether
 * the task returns, aborts, throws or cannot be created. What cannot be seen from outside, such as
 * the thread a task is destroyed on, the tasks note in static atomics. These are shared between
 * runs, so a test resets them before it uses them.
 */
#include "common/tasks/backgroundtaskthread.h"

#include "testtasks.h"

#include <QThreadPool>
#include <QtTest>

#include <csignal>
#include <memory>

#include <sys/types.h>

namespace {
// Keeps a runnable together with its spies and the order of its closing signals. Members are
// destroyed in reverse order, so the spies go before the object they watch.
struct Run
{
    std::unique_ptr<BackgroundTaskThread> thread;
    std::unique_ptr<QSignalSpy> started;
    std::unique_ptr<QSignalSpy> progress;
    std::unique_ptr<QSignalSpy> partial;
    std::unique_ptr<QSignalSpy> aborted;
    std::unique_ptr<QSignalSpy> exception;
    std::unique_ptr<QSignalSpy> finished;
    QStringList order;
};

// Connects the spies before the runnable can start, so no signal is missed.
std::unique_ptr<Run> makeRun(int id, const QString &name, QVariantMap params = {})
{
    auto run = std::make_unique<Run>();
    run->thread = std::make_unique<BackgroundTaskThread>(id, name, params);
    BackgroundTaskThread *t = run->thread.get();
    run->started = std::make_unique<QSignalSpy>(t, &BackgroundTaskThread::taskStarted);
    run->progress = std::make_unique<QSignalSpy>(t, &BackgroundTaskThread::progressUpdate);
    run->partial = std::make_unique<QSignalSpy>(t, &BackgroundTaskThread::partialResult);
    run->aborted = std::make_unique<QSignalSpy>(t, &BackgroundTaskThread::taskAborted);
    run->exception = std::make_unique<QSignalSpy>(t, &BackgroundTaskThread::taskHitException);
    run->finished = std::make_unique<QSignalSpy>(t, &BackgroundTaskThread::taskFinished);
    // The lambdas keep the address of the Run on the heap, which does not change when the
    // unique_ptr passes to the caller. A Run returned by value could leave them with a dangling
    // pointer.
    Run *r = run.get();
    QObject::connect(t, &BackgroundTaskThread::taskAborted, t,
                     [r] { r->order << QStringLiteral("aborted"); });
    QObject::connect(t, &BackgroundTaskThread::taskHitException, t,
                     [r] { r->order << QStringLiteral("exception"); });
    QObject::connect(t, &BackgroundTaskThread::taskFinished, t,
                     [r] { r->order << QStringLiteral("finished"); });
    return run;
}

// The pool gets a bare pointer while the unique_ptr keeps the ownership, so the Run has to stay
// alive until taskFinished has arrived.
void start(Run &run)
{
    run.thread->release();
    QThreadPool::globalInstance()->start(run.thread.get(), 0);
}

// Asks Linux's /proc for the state of a process. A stat file that cannot be opened counts as gone,
// while text without a closing parenthesis counts as still there.
bool processGone(qint64 pid)
{
    // A zombie child of ours still answers kill(); its state tells.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The program name stands in parentheses and may contain some itself, so the last one marks
    // its end. In "12 (sh) Z 1" that is index 6, and the state letter stands two places further,
    // at index 8.
    const int close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) == "Z";
}
} // namespace

class TestBackgroundTaskThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void unknownClassOnlyFinishes();
    void relaysEveryReportWithTheId();
    void theRunHasLetGoWhenItsEndArrives();
    void undeclaredParameterIsReportedAndTheTaskRuns();
    void convertibleParameterIsWritten();
    void parameterOfTheWrongTypeKeepsTheDefault();
    void earlyCancelStillEntersTheTask();
    void abortComesBeforeTheEnd();
    void exceptionIsCopiedAndTheTaskFails();
    void otherExceptionsEndTheTaskUnsuccessfully();
    void cancelEndsTheWaitedChildTree();
};

void TestBackgroundTaskThread::initTestCase()
{
    // taskHitException carries an ExceptionBase, which a spy can store in a QVariant only if the
    // type is known to the meta-type system.
    qRegisterMetaType<ExceptionBase>("ExceptionBase");
    registerTestTasks();
}

void TestBackgroundTaskThread::cleanupTestCase()
{
    QThreadPool::globalInstance()->waitForDone(10000);
    // Killers of cancelled process trees delete themselves once they have
    // seen the processes gone, at their next poll.
    QTest::qWait(2500);
}

// When the task cannot be created there is no taskStarted, just an unsuccessful end with an
// invalid output.
void TestBackgroundTaskThread::unknownClassOnlyFinishes()
{
    // The warning runs over several lines, which a plain dot in the pattern would not match.
    // AbortingTask is registered after EchoTask yet expected first, so the pattern counts on
    // sorted names: a new task that sorts before BuildTarballTask needs a change here.
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(
            "Failed to create instance of class  \"NoSuchTask\" - has its no-arg "
            "constructor[\\s\\S]*Registered tasks are:\n    AbortingTask\n    BuildTarballTask\n"));
    auto run = makeRun(7, QStringLiteral("NoSuchTask"));
    start(*run);
    QTRY_VERIFY_WITH_TIMEOUT(!run->finished->isEmpty(), 10000);
    QCOMPARE(run->finished->count(), 1);
    QCOMPARE(run->finished->first().at(0).toInt(), 7);
    QCOMPARE(run->finished->first().at(1).toBool(), false);
    QVERIFY(!run->finished->first().at(2).value<QVariant>().isValid());
    QCOMPARE(run->started->count(), 0);
}

// The four updates of EchoTask arrive through the one progressUpdate signal as id, progress,
// status text and please-wait text. An update of just one text has -1 as progress and a null
// string for the other text, which tells it apart from real progress such as 40.
void TestBackgroundTaskThread::relaysEveryReportWithTheId()
{
    auto run = makeRun(3, QStringLiteral("EchoTask"));
    start(*run);
    QTRY_VERIFY_WITH_TIMEOUT(!run->finished->isEmpty(), 10000);
    QCOMPARE(run->started->count(), 1);
    QCOMPARE(run->progress->count(), 4);
    const QList<QVariant> status = run->progress->at(0);
    QCOMPARE(status.at(0).toInt(), 3);
    QCOMPARE(status.at(1).toInt(), -1);
    QCOMPARE(status.at(2).toString(), QStringLiteral("status"));
    QVERIFY(status.at(3).toString().isNull());
    const QList<QVariant> wait = run->progress->at(1);
    QCOMPARE(wait.at(1).toInt(), -1);
    QVERIFY(wait.at(2).toString().isNull());
    QCOMPARE(wait.at(3).toString(), QStringLiteral("wait"));
    const QList<QVariant> forty = run->progress->at(2);
    QCOMPARE(forty.at(1).toInt(), 40);
    QVERIFY(forty.at(2).toString().isEmpty());
    QVERIFY(forty.at(3).toString().isEmpty());
    const QList<QVariant> fifty = run->progress->at(3);
    QCOMPARE(fifty.at(1).toInt(), 50);
    QCOMPARE(fifty.at(2).toString(), QStringLiteral("s"));
    QCOMPARE(fifty.at(3).toString(), QStringLiteral("w"));
    QCOMPARE(run->partial->count(), 1);
    QCOMPARE(run->partial->first().at(1).value<QVariant>().toString(), QStringLiteral("part"));
    QCOMPARE(run->finished->first().at(1).toBool(), true);
    const QVariantList output = run->finished->first().at(2).value<QVariant>().toList();
    // No parameters were given, so the property still has its initial value.
    QCOMPARE(output.at(0).toString(), QStringLiteral("default"));
}

void TestBackgroundTaskThread::theRunHasLetGoWhenItsEndArrives()
{
    // The owner deletes the runnable once its end arrives: by then the task
    // and everything that reported it are gone, on the pool thread, which
    // no longer touches them.
    RecordsItsEndTask::destroyedOn().storeRelease(nullptr);
    auto run = makeRun(5, QStringLiteral("RecordsItsEndTask"));
    bool ended = false;
    QThread *taskGoneOn = nullptr;
    QObject::connect(run->thread.get(), &BackgroundTaskThread::taskFinished, run->thread.get(),
                     [&] {
                         ended = true;
                         // Read inside the slot, at the moment the end is delivered. A look after
                         // the wait could also find a task that was destroyed later than that.
                         taskGoneOn = RecordsItsEndTask::destroyedOn().loadAcquire();
                     });
    start(*run);
    QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
    QVERIFY(taskGoneOn);
    // The pointer is compared and never followed. A thread other than the test's own means that
    // the task was not left for the owner to destroy.
    QVERIFY(taskGoneOn != QThread::currentThread());
    QCOMPARE(run->finished->first().at(2).value<QVariant>().toString(), QStringLiteral("done"));
    // Deletes the runnable directly after its end, as an owner may do.
    run.reset();
}

// A parameter without a matching property gives a warning and is passed over, while the others are
// still set: "bogus" is dropped, the text becomes "hi" and the run succeeds.
void TestBackgroundTaskThread::undeclaredParameterIsReportedAndTheTaskRuns()
{
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("BackgroundTask subclass EchoTask does not contain "
                                            "property \"bogus\" of type int \n    Candidates "
                                            "are: \"objectName, text, items\""));
    auto run
        = makeRun(4, QStringLiteral("EchoTask"),
                  {{QStringLiteral("bogus"), 5}, {QStringLiteral("text"), QStringLiteral("hi")}});
    start(*run);
    QTRY_VERIFY_WITH_TIMEOUT(!run->finished->isEmpty(), 10000);
    QCOMPARE(run->finished->first().at(1).toBool(), true);
    const QVariantList output = run->finished->first().at(2).value<QVariant>().toList();
    QCOMPARE(output.at(0).toString(), QStringLiteral("hi"));
}

// The value is a QVariantList although the property is a QStringList. QVariant can convert the one
// into the other, so it is written without a warning.
void TestBackgroundTaskThread::convertibleParameterIsWritten()
{
    auto run = makeRun(
        5, QStringLiteral("EchoTask"),
        {{QStringLiteral("items"), QVariantList {QStringLiteral("a"), QStringLiteral("b")}}});
    start(*run);
    QTRY_VERIFY_WITH_TIMEOUT(!run->finished->isEmpty(), 10000);
    const QVariantList output = run->finished->first().at(2).value<QVariant>().toList();
    QCOMPARE(output.at(1).toStringList(), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
}

// A map cannot become a QString, so the parameter is handled like one without a property: a
// warning comes, the text stays "default" and the run still succeeds.
void TestBackgroundTaskThread::parameterOfTheWrongTypeKeepsTheDefault()
{
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("does not contain property \"text\" of type "
                                            "QVariantMap"));
    auto run = makeRun(12, QStringLiteral("EchoTask"),
                       {{QStringLiteral("text"), QVariantMap {{QStringLiteral("k"), 1}}}});
    start(*run);
    QTRY_VERIFY_WITH_TIMEOUT(!run->finished->isEmpty(), 10000);
    QCOMPARE(run->finished->first().at(1).toBool(), true);
    const QVariantList output = run->finished->first().at(2).value<QVariant>().toList();
    QCOMPARE(output.at(0).toString(), QStringLiteral("default"));
}

// A cancel before the start does not skip the task. doTask is entered and finds isCancelled() true
// from the beginning, so a task has to look at the flag itself if it wants to stop early.
void TestBackgroundTaskThread::earlyCancelStillEntersTheTask()
{
    // The counters live as long as the program, so values left by an earlier run are cleared
    // first.
    WaitForCancelTask::entered().storeRelease(0);
    WaitForCancelTask::cancelledAtStart().storeRelease(0);
    auto run = makeRun(6, QStringLiteral("WaitForCancelTask"));
    run->thread->cancel();
    start(*run);
    QTRY_VERIFY_WITH_TIMEOUT(!run->finished->isEmpty(), 10000);
    QCOMPARE(WaitForCancelTask::entered().loadAcquire(), 1);
    QCOMPARE(WaitForCancelTask::cancelledAtStart().loadAcquire(), 1);
    // A cancelled run is unsuccessful even though doTask returned normally, and the value it
    // returned is still delivered.
    QCOMPARE(run->finished->first().at(1).toBool(), false);
    QCOMPARE(run->finished->first().at(2).value<QVariant>().toString(), QStringLiteral("stopped"));
    // After the end a cancel reaches nobody.
    run->thread->cancel();
    QCOMPARE(run->finished->count(), 1);
}

// An abort gives two signals in a fixed order: taskAborted with id, reason and details, then an
// unsuccessful end without output.
void TestBackgroundTaskThread::abortComesBeforeTheEnd()
{
    auto run = makeRun(8, QStringLiteral("AbortingTask"));
    start(*run);
    QTRY_VERIFY_WITH_TIMEOUT(!run->finished->isEmpty(), 10000);
    QCOMPARE(run->order, (QStringList {QStringLiteral("aborted"), QStringLiteral("finished")}));
    QCOMPARE(run->aborted->first().at(1).toString(), QStringLiteral("reason"));
    QCOMPARE(run->aborted->first().at(2).toString(), QStringLiteral("details"));
    QCOMPARE(run->finished->first().at(1).toBool(), false);
    QVERIFY(!run->finished->first().at(2).value<QVariant>().isValid());
}

// The task throws a pointer to a new Exception, while the signal carries an ExceptionBase by
// value, so the listener has nothing to delete. The code 42 and the message have to survive the
// copy.
void TestBackgroundTaskThread::exceptionIsCopiedAndTheTaskFails()
{
    auto run = makeRun(9, QStringLiteral("ThrowingTask"));
    start(*run);
    QTRY_VERIFY_WITH_TIMEOUT(!run->finished->isEmpty(), 10000);
    QCOMPARE(run->order, (QStringList {QStringLiteral("exception"), QStringLiteral("finished")}));
    const ExceptionBase error = run->exception->first().at(1).value<ExceptionBase>();
    QCOMPARE(error.getTraceAsNum(), 42);
    QVERIFY(error.getMessages().contains(QStringLiteral("inner trouble")));
    QCOMPARE(run->finished->first().at(1).toBool(), false);
}

// An exception of a foreign type must not leave the pool thread. Its text goes into a warning, and
// the listener gets an unsuccessful end without a taskHitException before it.
void TestBackgroundTaskThread::otherExceptionsEndTheTaskUnsuccessfully()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("threw: not a task error"));
    auto run = makeRun(10, QStringLiteral("StdThrowingTask"));
    start(*run);
    QTRY_VERIFY_WITH_TIMEOUT(!run->finished->isEmpty(), 10000);
    QCOMPARE(run->order, QStringList {QStringLiteral("finished")});
    QCOMPARE(run->finished->first().at(1).toBool(), false);
}

// The shell has started a sleep of its own, so ending just the shell would leave that child
// running. Both sleeps last 60 seconds, longer than the waits here together, so the processes can
// be gone in time only through the cancel.
void TestBackgroundTaskThread::cancelEndsTheWaitedChildTree()
{
    auto run = makeRun(11, QStringLiteral("ShellTreeTask"));
    start(*run);
    // The task sends its partial result after registering the shell, so from here on the cancel
    // has a process to act on.
    QTRY_VERIFY_WITH_TIMEOUT(!run->partial->isEmpty(), 10000);
    const QVariantList pids = run->partial->first().at(1).value<QVariant>().toList();
    const qint64 shell = pids.at(0).toLongLong();
    const qint64 child = pids.at(1).toLongLong();
    QVERIFY(shell > 0 && child > 0);
    run->thread->cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!run->finished->isEmpty(), 10000);
    // The child belongs to the shell and may disappear a little after the end, so it is polled
    // for. The task itself waited for the shell before it returned, so that one is checked just
    // once.
    QTRY_VERIFY_WITH_TIMEOUT(processGone(child), 10000);
    QVERIFY(processGone(shell));
    QCOMPARE(run->finished->first().at(1).toBool(), false);
}

QTEST_GUILESS_MAIN(TestBackgroundTaskThread)
#include "moc_testtasks.cpp"
#include "tst_backgroundtaskthread.moc"
