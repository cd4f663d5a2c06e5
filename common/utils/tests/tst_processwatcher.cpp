/*
 * Runs ProcessWatcher on real processes: the test's own pid serves as one that does not exit, and
 * a forked sleep as one that does. The watchers share one poll timer that outlives them, as does
 * the static interval multiple. Each test therefore has to end with no watcher active and the
 * multiple back at 1, or it would disturb the next.
 */
#include "common/utils/processwatcher.h"
#include "common/utils/processwatcher_p.h"
#include "common/utils/syscalls.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Forks a child that sleeps for the given time (a text for sleep(1)).
pid_t startSleeper(const char *seconds)
{
    // After fork the child must not return into the test code. If execlp fails, _exit ends it
    // without running the parent's exit handlers or flushing its copied buffers.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("sleep", "sleep", seconds, static_cast<char *>(nullptr));
        ::_exit(127);
    }
    return pid;
}

} // namespace

class TestProcessWatcher : public QObject
{
    Q_OBJECT

private slots:
    // Pid 0 is accepted as a request to watch nothing: the start succeeds, yet the watcher stays
    // inactive.
    void pidZero()
    {
        ProcessWatcher watcher;
        QVERIFY(watcher.startWatching(0));
        QVERIFY(!watcher.isActive());
        watcher.stopWatching();
        QVERIFY(!watcher.isActive());
        QCOMPARE(watcher.pid(), 0);
    }

    void watchersShareOneTimer()
    {
        ProcessWatcher first;
        ProcessWatcher second;
        QVERIFY(first.startWatching(int(sc_getpid())));
        QVERIFY(second.startWatching(int(sc_getpid())));
        QTimer *timer = processWatcherPollTimer();
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);

        first.stopWatching();
        QVERIFY(timer->isActive());
        QCOMPARE(first.pid(), 0);
        // The timer stops with the last active watcher, whether that one is stopped or just set
        // inactive.
        second.setActive(false);
        QVERIFY(!timer->isActive());
        QCOMPARE(processWatcherPollTimer(), timer);
    }

    void intervalMultiple()
    {
        ProcessWatcher watcher;
        watcher.startWatching(int(sc_getpid()));
        QTimer *timer = processWatcherPollTimer();
        ProcessWatcher::setTimerIntervalMultiple(5);
        QVERIFY(timer->isActive());
        // The interval is the multiple times 1000 ms, and it changes at once while the timer runs.
        QCOMPARE(timer->interval(), 5000);
        watcher.stopWatching();

        // Without an active watcher only the next start changes.
        ProcessWatcher::setTimerIntervalMultiple(3);
        QVERIFY(!timer->isActive());
        watcher.startWatching(int(sc_getpid()));
        QCOMPARE(timer->interval(), 3000);
        watcher.stopWatching();
        ProcessWatcher::setTimerIntervalMultiple(1);
    }

    void exitReportedOnce()
    {
        // The child is not reaped until the end of the test, so after 0.2 seconds it stays in the
        // process table as a zombie. The watcher has to report it as exited all the same.
        const pid_t child = startSleeper("0.2");
        QVERIFY(child > 0);
        ProcessWatcher watcher;
        ProcessWatcher bystander;
        QSignalSpy exited(&watcher, &ProcessWatcher::processExited);
        QSignalSpy bystanderExited(&bystander, &ProcessWatcher::processExited);
        QVERIFY(watcher.startWatching(child));
        bystander.startWatching(int(sc_getpid()));

        QVERIFY(exited.wait(10000));
        QVERIFY(!watcher.isActive());
        QCOMPARE(watcher.pid(), int(child)); // kept for the caller to read
        // The next tick reaches only the bystander.
        QSignalSpy tick(processWatcherPollTimer(), &QTimer::timeout);
        QVERIFY(tick.wait(10000));
        QCOMPARE(exited.count(), 1);
        QCOMPARE(bystanderExited.count(), 0);
        int status = 0;
        ::waitpid(child, &status, 0);
    }

    void destroyedWatcherLeavesTheTimer()
    {
        {
            // Goes out of scope while still active, so its destructor has to sign it off from the
            // shared timer.
            ProcessWatcher watcher;
            watcher.startWatching(int(sc_getpid()));
            QVERIFY(processWatcherPollTimer()->isActive());
        }
        QVERIFY(!processWatcherPollTimer()->isActive());
    }
};

QTEST_GUILESS_MAIN(TestProcessWatcher)
#include "tst_processwatcher.moc"
