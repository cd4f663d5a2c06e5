/*
 * Checks a command that is repeated on a timer whose period grows with time. Each tick asks for a
 * start by a signal; with auto start the command also runs by itself, otherwise the receiver calls
 * startProcess(). The output of a run arrives as one signal, and a program that cannot be started
 * ends the repetition.
 */
#include "common/portal/repeatcommandimpl.h"

#include <QSignalSpy>
#include <QtTest>

class TestRepeatCommandImpl : public QObject
{
    Q_OBJECT

private slots:
    // The first tick runs inside init(); without auto start it only asks.
    void firstTickAtInit()
    {
        RepeatCommandImpl command;
        // The spies are attached before init(), because the first request is emitted inside it and
        // would otherwise be missed.
        QSignalSpy requests(&command, &RepeatCommandImpl::requestProcessStart);
        QSignalSpy output(&command, &RepeatCommandImpl::output);
        command.init(QStringLiteral("echo hello"), false);
        QCOMPARE(requests.count(), 1);
        QCOMPARE(command.tickInterval(), 1000);
        QVERIFY(!output.wait(300));
        command.startProcess();
        QVERIFY(output.wait(10000));
        QCOMPARE(output.first().first().toString(), QStringLiteral("hello\n"));
    }

    // 1 s for 30 s, then 5 s for five minutes counted from that switch, then
    // 30 s for good.
    void periodsGrow()
    {
        // A clock in milliseconds that the test moves by hand. The command reads it by reference,
        // so the variable is declared first and outlives the command.
        qint64 now = 1000000;
        RepeatCommandImpl command;
        command.setClock([&now]() { return now; });
        QSignalSpy requests(&command, &RepeatCommandImpl::requestProcessStart);
        command.init(QStringLiteral("true"), false);
        // Calls the timer's slot by name. Within one thread this runs at once, so the periods can
        // be tested without real waiting.
        auto tick = [&command]() { QMetaObject::invokeMethod(&command, "timeout"); };

        // At 29999 ms after init() the period is still one second; the next millisecond makes it
        // 30000 and the period changes to five.
        now += 29999;
        tick();
        QCOMPARE(command.tickInterval(), 1000);
        now += 1;
        tick();
        QCOMPARE(command.tickInterval(), 5000);
        // Counted from the switch at 30000 ms, so 329999 ms in all still gives five seconds and
        // 330000 ms gives thirty.
        now += 299999;
        tick();
        QCOMPARE(command.tickInterval(), 5000);
        now += 1;
        tick();
        QCOMPARE(command.tickInterval(), 30000);
        now += 10000000;
        tick();
        QCOMPARE(command.tickInterval(), 30000);
        // One request from init() and one for each of the five ticks.
        QCOMPARE(requests.count(), 6);
    }

    void autoStartRunsWithMergedOutput()
    {
        RepeatCommandImpl command;
        QSignalSpy output(&command, &RepeatCommandImpl::output);
        // A quoted argument with blanks stays one word.
        command.init(QStringLiteral("sh -c \"echo out; echo err 1>&2; echo again\""), true);
        QVERIFY(output.wait(10000));
        // Standard error is merged in the order written, so "err" stands between the two lines of
        // standard output.
        QCOMPARE(output.first().first().toString(), QStringLiteral("out\nerr\nagain\n"));
        // It repeats.
        QVERIFY(output.wait(10000));
    }

    // A run still going when a tick comes is left alone.
    void runsNeverOverlap()
    {
        RepeatCommandImpl command;
        QSignalSpy requests(&command, &RepeatCommandImpl::requestProcessStart);
        QSignalSpy output(&command, &RepeatCommandImpl::output);
        command.init(QStringLiteral("sh -c \"sleep 2; echo done\""), false);
        command.startProcess();
        command.startProcess();
        // The first request came from init(), so a second one proves that the timer ticked while
        // the two-second run was still going.
        QTRY_VERIFY_WITH_TIMEOUT(requests.count() >= 2, 10000);
        command.startProcess();
        QVERIFY(output.wait(10000));
        // Three calls to startProcess() gave a single run: the later two came while it was active.
        QCOMPARE(output.count(), 1);
        QCOMPARE(output.first().first().toString(), QStringLiteral("done\n"));
    }

    void missingProgramFailsToStart()
    {
        RepeatCommandImpl command;
        QSignalSpy output(&command, &RepeatCommandImpl::output);
        QSignalSpy failed(&command, &RepeatCommandImpl::failedToStart);
        command.init(QStringLiteral("/no/such/program --flag"), true);
        // The failure may be signalled inside init() already or only later from the event loop,
        // and both are accepted.
        QVERIFY(failed.count() == 1 || failed.wait(10000));
        QCOMPARE(output.count(), 1);
        QCOMPARE(output.first().first().toString(),
                 QStringLiteral("error: could not execute \"/no/such/program --flag\"."));
        // The repetition has stopped.
        QTest::qWait(2500);
        // The wait above covers two more ticks of one second, so a repetition still running would
        // have raised these counts.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(output.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRepeatCommandImpl)
#include "tst_repeatcommandimpl.moc"
