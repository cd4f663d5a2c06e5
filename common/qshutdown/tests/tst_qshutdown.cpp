/*
 * Checks in one process how participants and groups work together: order, finishing, deletion,
 * membership in several groups and the settings for deferred signals. The tests create Member
 * objects, start a shutdown and compare call counts, signal spies and exit codes. Members are
 * expected in the process-wide group from construction, without an add() here, so tests that want
 * one only in a local group remove it first. Because init() replaces the process-wide group, each
 * test fetches globalInstance() itself and creates its members afterwards.
 */
#include "common/qshutdown/qshutdown.h"
#include "common/qshutdown/qshutdowngroup.h"
#include "common/utils/suiteenv.h"

#include <QEventLoop>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

// A participant that finishes at once, later from the event loop, or only
// when told to.
class Member : public QObject, public QShutdown
{
    Q_OBJECT

public:
    // AtOnce reports from inside shutdown(), Later from a zero timer, so not before events are
    // processed; with Never the test must call shutdownFinished() itself.
    enum Finish { AtOnce, Later, Never };

    explicit Member(Finish finish = AtOnce, QList<Member *> *order = nullptr)
        : mFinish(finish), mOrder(order)
    {
    }

    // Counts and records the call before reporting, so that the order list shows when members were
    // asked, not when they finished.
    void shutdown() override
    {
        ++shutdownCalls;
        if (mOrder)
            mOrder->append(this);
        // With AtOnce the group hears of the finish while its shutdownOnce() call is still
        // running. The timer has this object as its context, so deleting the member cancels a
        // finish still waiting.
        if (mFinish == AtOnce)
            shutdownFinished();
        else if (mFinish == Later)
            QTimer::singleShot(0, this, [this] { shutdownFinished(); });
    }

    // A signal without an entry gives 0, QMap's default value for int.
    int signalShutdownDelayMs(int signal) const override { return delays.value(signal); }

    int shutdownCalls = 0;
    QMap<int, int> delays;

private:
    Finish mFinish;
    // Not owned, may be null; the list must outlive the shutdown.
    QList<Member *> *mOrder;
};

} // namespace

// Qt Test runs the slots in the order of their declaration, with init() before each test and each
// data row.
class TestQShutdown : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A fresh process-wide group for every test: a group shuts down once.
        QShutdownGroup::destroyInstance();
    }

    // Runs after the last test, while the application object still exists.
    void cleanupTestCase() { QShutdownGroup::destroyInstance(); }

    void membersFinishInOrderInLocalEventLoop()
    {
        QShutdownGroup *group = QShutdownGroup::globalInstance();
        group->setQuitOnShutdown(true);
        group->setExitCode(7);
        QList<Member *> order;
        Member first(Member::Later, &order);
        Member second(Member::Later, &order);
        Member third(Member::Later, &order);
        QSignalSpy finished(group, QOverload<>::of(&QShutdownGroup::shutdownFinished));

        group->shutdownOnce();
        // All three have been asked, in the order of their creation, yet none has finished: their
        // zero timers need an event loop, which has not run so far.
        QCOMPARE(order, (QList<Member *>{&first, &second, &third}));
        QVERIFY(first.shuttingDown());
        QVERIFY(!group->isEmpty());
        QCOMPARE(finished.count(), 0);

        // As at the end of the program: a local event loop runs until the
        // group quits it with its exit code. (QCoreApplication::exit leaves
        // later local loops at once until the application loop runs again,
        // so later tests use that.)
        QEventLoop loop;
        // The three timers fire in this loop. The third finish empties the group, which then quits
        // with the code 7 set above.
        QCOMPARE(loop.exec(), 7);
        QVERIFY(group->isEmpty());
        QCOMPARE(finished.count(), 1);
    }

    void secondShutdownOnceDoesNothing()
    {
        QShutdownGroup *group = QShutdownGroup::globalInstance();
        // The QPointer turns null if the group deletes the member, which is how the test would
        // notice it.
        QPointer<Member> member = new Member(Member::Never);
        group->shutdownOnce(false);
        // Passing true here must have no effect either: the whole second call is ignored, not just
        // its asking of the members.
        group->shutdownOnce(true);
        QCOMPARE(member->shutdownCalls, 1);
        member->shutdownFinished();
        // Gives a wrongly queued deletion the chance to run before the check.
        QCoreApplication::processEvents();
        QVERIFY(member); // not deleted: the first call did not ask for it
        delete member.data();
    }

    void finishingInsideShutdownFinishesTheGroupAtOnce()
    {
        QShutdownGroup *group = QShutdownGroup::globalInstance();
        Member member(Member::AtOnce);
        QSignalSpy finished(group, QOverload<>::of(&QShutdownGroup::shutdownFinished));
        group->shutdownOnce();
        // No event loop has run: the only member finished inside shutdown(), so the signal came
        // before shutdownOnce() returned.
        QCOMPARE(finished.count(), 1);
        QVERIFY(group->isEmpty());
        // Finishing again changes nothing.
        member.shutdownFinished();
        QCOMPARE(finished.count(), 1);
    }

    void memberOfTwoGroups()
    {
        QShutdownGroup *global = QShutdownGroup::globalInstance();
        QShutdownGroup own;
        Member shared(Member::Never);
        Member other(Member::Never);
        // The member is now in both groups, while the other one is in the process-wide group only.
        own.add(&shared);
        QSignalSpy globalFinished(global, QOverload<>::of(&QShutdownGroup::shutdownFinished));
        QSignalSpy ownFinished(&own, QOverload<>::of(&QShutdownGroup::shutdownFinished));

        own.shutdownOnce();
        QCOMPARE(shared.shutdownCalls, 1);
        QCOMPARE(other.shutdownCalls, 0);
        global->shutdownOnce();
        QCOMPARE(shared.shutdownCalls, 1); // already shutting down: left alone
        QCOMPARE(other.shutdownCalls, 1);

        // One finish is reported to both groups. It empties the local one, but the process-wide
        // one still waits for the other member.
        shared.shutdownFinished();
        QCOMPARE(ownFinished.count(), 1);
        QCOMPARE(globalFinished.count(), 0);
        QVERIFY(!global->isEmpty());
        other.shutdownFinished();
        QCOMPARE(globalFinished.count(), 1);
        // Still 1: a group emits once, and the other member does not belong to this one.
        QCOMPARE(ownFinished.count(), 1);
    }

    void destroyingIdleMemberFinishesGroup()
    {
        QShutdownGroup *global = QShutdownGroup::globalInstance();
        QShutdownGroup own;
        own.setAutoDelete(true);
        auto *member = new Member;
        own.add(member);
        // Leaves the local group as the only one that hears of the deletion.
        global->remove(member);
        QSignalSpy ownFinished(&own, QOverload<>::of(&QShutdownGroup::shutdownFinished));
        // Unlike remove(), deletion counts as finishing. With auto-delete on, the group also
        // queues deleteAll, which runs only after the member is gone.
        delete member;
        // Its last member went, although its shutdown never started.
        QCOMPARE(ownFinished.count(), 1);
        QVERIFY(own.isEmpty());
        QCoreApplication::processEvents(); // the queued deleteAll finds nothing
    }

    void removeIsNotFinishing()
    {
        QShutdownGroup own;
        Member member;
        own.add(&member);
        QSignalSpy finished(&own, QOverload<>::of(&QShutdownGroup::shutdownFinished));
        // The group becomes empty just as it does after a last finish, but taking a member out
        // must not announce a completed shutdown.
        own.remove(&member);
        QVERIFY(own.isEmpty());
        QCOMPARE(finished.count(), 0);
    }

    void deleteWhenFinished()
    {
        QShutdownGroup own;
        QPointer<Member> member = new Member(Member::AtOnce);
        // Only the local group is to handle this member.
        QShutdownGroup::globalInstance()->remove(member);
        own.add(member);
        own.shutdownOnce(true);
        QVERIFY(member); // deleted from the event loop, not inside the call
        QTRY_VERIFY_WITH_TIMEOUT(!member, 10000);

        // A participant deleted while its deleter waits is deleted once.
        QPointer<Member> early = new Member(Member::AtOnce);
        // Starts the member's own shutdown, without going through a group, and asks for deletion
        // afterwards.
        early->shutdownOnce(true);
        QVERIFY(early);
        delete early.data();
        QCoreApplication::processEvents();
        // Asks for deferred deletions by type, since processEvents() alone may leave them waiting.
        // A second deletion of the member would show up here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void deleteAllDeletesRemainingMembers()
    {
        QShutdownGroup own;
        QPointer<Member> a = new Member(Member::Never);
        QPointer<Member> b = new Member(Member::Never);
        own.add(a);
        own.add(b);
        // The slot is private, so it is called by name through the meta-object. Within one thread
        // this is a direct call, so both pointers are null when it returns.
        QMetaObject::invokeMethod(&own, "deleteAll");
        QVERIFY(!a);
        QVERIFY(!b);
        QVERIFY(own.isEmpty());
        // Deleting the members also took them out of the process-wide group, which they had joined
        // too.
        QVERIFY(QShutdownGroup::globalInstance()->isEmpty());
    }

    void destroyedGroupLeavesItsMembers()
    {
        QShutdownGroup *global = QShutdownGroup::globalInstance();
        Member member(Member::Never);
        member.delays[SIGTERM] = 700;
        // Held by pointer so that the group can be destroyed in mid-test while its member lives
        // on.
        auto first = std::make_unique<QShutdownGroup>();
        first->add(&member);
        QCOMPARE(first->signalShutdownDelayMs(SIGTERM), 700);
        first.reset();

        // Going away neither shut the member down nor took it from the
        // process-wide group.
        QCOMPARE(member.shutdownCalls, 0);
        QVERIFY(!member.shuttingDown());
        // Still 700, so the member is still counted here; without it the empty group would give 0.
        QCOMPARE(global->signalShutdownDelayMs(SIGTERM), 700);

        // It joins a second group and counts there like any other member.
        QShutdownGroup second;
        Member other(Member::Never);
        second.add(&other);
        second.add(&member);
        QCOMPARE(second.signalShutdownDelayMs(SIGTERM), 700);
        QSignalSpy secondFinished(&second, QOverload<>::of(&QShutdownGroup::shutdownFinished));
        QSignalSpy globalFinished(global, QOverload<>::of(&QShutdownGroup::shutdownFinished));
        // Asks both members; neither finishes by itself.
        second.shutdownOnce();
        QCOMPARE(member.shutdownCalls, 1);
        QCOMPARE(other.shutdownCalls, 1);

        // Finishing reports to the groups the member is in now, and only once.
        member.shutdownFinished();
        // The finish took the member out of both groups, but each still holds the other one, so
        // neither emits. The delays fall from 700 to 0 for the same reason: the remaining member
        // has no entry for SIGTERM.
        QCOMPARE(secondFinished.count(), 0);
        QVERIFY(!second.isEmpty());
        QCOMPARE(second.signalShutdownDelayMs(SIGTERM), 0);
        QCOMPARE(global->signalShutdownDelayMs(SIGTERM), 0);
        QCOMPARE(globalFinished.count(), 0);
        other.shutdownFinished();
        QCOMPARE(secondFinished.count(), 1);
        QVERIFY(second.isEmpty());
        // The last finish completes this group as well, although its own shutdownOnce() was not
        // called.
        QCOMPARE(globalFinished.count(), 1);
        QVERIFY(global->isEmpty());
    }

    void errorShutdown()
    {
        QShutdownGroup *group = QShutdownGroup::globalInstance();
        group->setQuitOnShutdown(true);
        Member member(Member::Never);
        // Uses the default code 1 and starts the shutdown at once; the member keeps it open, so
        // the code can still be changed.
        group->errorShutdown();
        QCOMPARE(group->exitCode(), 1);
        QCOMPARE(member.shutdownCalls, 1);
        // The code set last before the last member finished is the one used.
        group->setExitCode(3);
        QTimer::singleShot(0, this, [&] { member.shutdownFinished(); });
        // The zero timer finishes the member once the loop runs, and the group quits with 3
        // instead of 1.
        QCOMPARE(QCoreApplication::exec(), 3);
    }

    void signalShutdownDelay()
    {
        QShutdownGroup own;
        QCOMPARE(own.signalShutdownDelayMs(SIGTERM), 0);
        Member a;
        Member b;
        own.add(&a);
        own.add(&b);
        a.delays[SIGTERM] = -5;
        b.delays[SIGTERM] = -1;
        // The larger of -5 and -1 is -1, which is raised to 0, so a negative request cannot reach
        // the caller.
        QCOMPARE(own.signalShutdownDelayMs(SIGTERM), 0);
        b.delays[SIGTERM] = 250;
        QCOMPARE(own.signalShutdownDelayMs(SIGTERM), 250);
        QCOMPARE(own.signalShutdownDelayMs(SIGINT), 0);
    }

    void deferredTimeout_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("seconds");
        // A null array stands for an unset variable, which differs from one set to empty text.
        QTest::newRow("unset") << QByteArray() << 30;
        QTest::newRow("number") << QByteArray("12") << 12;
        QTest::newRow("not a whole number") << QByteArray("45s") << 30;
        QTest::newRow("negative") << QByteArray("-4") << 30;
        // Zero is taken as it stands, whereas -4 falls back to 30.
        QTest::newRow("zero") << QByteArray("0") << 0;
    }

    void deferredTimeout()
    {
        QFETCH(QByteArray, value);
        if (value.isNull())
            qunsetenv("STRIX_DEFERRED_SHUTDOWN_TIMEOUT");
        else
            qputenv("STRIX_DEFERRED_SHUTDOWN_TIMEOUT", value);
        // Comes after the variable is changed and before the group is created, so that the group
        // sees this row's value.
        discardEnvCache();
        QShutdownGroup group;
        QTEST(group.deferredShutdownTimeout(), "seconds");
        qunsetenv("STRIX_DEFERRED_SHUTDOWN_TIMEOUT");
        discardEnvCache();
    }

    void assertionWhileExecuting_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<bool>("reported");
        QTest::newRow("non-fatal") << QByteArray("STRIX_NONFATAL_ASSERTS") << true;
        QTest::newRow("ignored") << QByteArray("STRIX_IGNORE_ASSERTS") << false;
    }

    // Deferred handling cannot change while the loop runs; with non-fatal
    // assertions the failure is reported and the call goes on.
    void assertionWhileExecuting()
    {
        QFETCH(QByteArray, variable);
        QFETCH(bool, reported);
        qputenv(variable.constData(), "1");
        discardEnvCache();
        QShutdownGroup *group = QShutdownGroup::globalInstance();
        // Static because the message handler is a plain function pointer: its lambda cannot
        // capture, so it can reach only static data. The list therefore survives from row to row
        // and must be cleared.
        static QStringList criticals;
        criticals.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
                if (type == QtCriticalMsg)
                    criticals << text;
            });
        // The timer fires inside exec(), when the group counts as executing. Reaching exit(5)
        // shows that the failed assertion did not stop the call.
        QTimer::singleShot(0, this, [group] {
            group->setDeferredSignalHandling(true);
            QCoreApplication::exit(5);
        });
        const int result = group->exec(QCoreApplication::instance());
        // Restored before the comparisons, since a failing one returns from the test at once.
        qInstallMessageHandler(previous);
        QCOMPARE(result, 5);
        if (reported) {
            QCOMPARE(criticals.size(), 1);
            // The file name and line number are left open, so moving the assertion within the
            // directory does not break the test.
            QVERIFY2(QRegularExpression(
                         QStringLiteral("^ASSERT \"!mExecuting\" failed in file common/qshutdown/"
                                        "\\S+, line \\d+: deferred signal handling must be "
                                        "enabled before executing$"))
                         .match(criticals.first())
                         .hasMatch(),
                     qPrintable(criticals.first()));
        } else {
            QCOMPARE(criticals, QStringList());
        }
        qunsetenv(variable.constData());
        discardEnvCache();
    }

    void signalWhileNotExecutingStartsAtOnce()
    {
        QShutdownGroup *group = QShutdownGroup::globalInstance();
        // Deferred handling applies only while the group's exec() runs the loop, so the signal
        // below still starts the shutdown directly.
        group->setDeferredSignalHandling(true);
        Member member(Member::Never);
        group->signalShutdown(SIGHUP);
        QCOMPARE(group->signalNumber(), SIGHUP);
        QCOMPARE(member.shutdownCalls, 1);
        // Only the first signal counts.
        group->signalShutdown(SIGINT);
        QCOMPARE(group->signalNumber(), SIGHUP);
        // Clears the record, because exec() would raise a recorded signal again.
        group->setSignalNumber(0);
    }
};

// Provides a QCoreApplication, which the timers and event loops above need, without a GUI.
QTEST_GUILESS_MAIN(TestQShutdown)
#include "tst_qshutdown.moc"
