/*
 * Runs PipeHandler against real child processes, from launch or attach through to exit and
 * destruction. ChildHandler supplies the two overrides the tests need, and the tests then drive
 * the inherited calls and watch the signals with QSignalSpy. A child's end is read with reap(),
 * whose wait status tells which signal ended it. Reaping also frees the pid, so several tests reap
 * behind the handler's back to see what it makes of a process that has gone.
 */
#include "common/utils/pipehandler.h"
#include "common/utils/procinfo.h"

#include "pidreuse.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Launches the child with fork and exec, its three standard descriptors
// on pipes.
class ChildHandler : public PipeHandler
{
public:
    bool launch(const QString &program, const QStringList &arguments) override
    {
        // The exec pipe reports whether execvp worked. Its write end is close-on-exec, so a
        // successful exec closes it and the parent reads 0 bytes; after a failed exec the child
        // writes one byte and the parent reads 1.
        int in[2], out[2], err[2], exec[2];
        if (::pipe(in) || ::pipe(out) || ::pipe(err) || ::pipe2(exec, O_CLOEXEC))
            return false;
        // Everything the child needs is allocated before the fork.
        QList<QByteArray> args{program.toLocal8Bit()};
        for (const QString &argument : arguments)
            args << argument.toLocal8Bit();
        // These pointers lead into the byte arrays in args, so args must stay unchanged and alive
        // until the exec.
        std::vector<char *> argv;
        for (QByteArray &arg : args)
            argv.push_back(arg.data());
        // execvp finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);

        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            // The child must drop its own copy of in[1], or cat would never see end of file when
            // the parent closes its end. exec[1] is left out because a failed exec still has to
            // write to it.
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1], exec[0]})
                ::close(fd);
            ::execvp(argv[0], argv.data());
            const char failed = 1;
            const ssize_t written = ::write(exec[1], &failed, 1);
            Q_UNUSED(written);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        ::close(exec[1]);
        // Returns only once the child runs the program: a signal sent
        // earlier would reach this test's own handlers in the forked copy.
        char failed = 0;
        ssize_t got;
        // A signal may interrupt the read before the child has answered, so EINTR alone is
        // retried.
        while ((got = ::read(exec[0], &failed, 1)) < 0 && errno == EINTR) {
        }
        ::close(exec[0]);
        input().open(in[1], QIODevice::WriteOnly);
        output().open(out[0], QIODevice::ReadOnly);
        errorOutput().open(err[0], QIODevice::ReadOnly);
        // setPid() checks the process at once and reports one that has gone, so it comes after the
        // wait for exec.
        setPid(pid);
        postLaunch();
        // Both tests are needed: if fork fails, no child holds the exec pipe and the read also
        // gives 0, so only the pid shows the failure.
        return pid > 0 && got == 0;
    }

    // Opens no pipes, so an attached handler is good for pid work only: liveness and signals.
    bool attach(int pid) override
    {
        preAttach();
        postAttach(pid);
        return isAlive(false);
    }

    // Returns what has arrived so far without waiting, so callers first wait for the matching
    // ready signal.
    QByteArray readOutput() { return output().readAll(); }
    QByteArray readError() { return errorOutput().readAll(); }
};

// Waits for the child and returns its wait status.
int reap(int pid)
{
    // Stays 0 if waitpid fails, for instance because the child was already reaped; the WIFSIGNALED
    // checks then fail instead of reading a random value.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

} // namespace

class TestPipeHandler : public QObject
{
    Q_OBJECT

private slots:
    // cat echoes its input until that ends, and only then does the shell write to standard error
    // and exit. The test can therefore provoke output, error output and exit one after the other.
    void talksToChild()
    {
        ChildHandler handler;
        QSignalSpy out(&handler, &PipeHandler::readyReadStandardOutput);
        QSignalSpy err(&handler, &PipeHandler::readyReadStandardError);
        QSignalSpy exited(&handler, &PipeHandler::exited);
        QVERIFY(handler.launch(QStringLiteral("sh"),
                               {QStringLiteral("-c"), QStringLiteral("cat; echo done >&2")}));
        const int pid = handler.getPid();
        QVERIFY(pid > 0);
        QVERIFY(handler.isAlive(false));

        QVERIFY(handler.write("hello\n"));
        QVERIFY(out.wait(10000));
        QCOMPARE(handler.readOutput(), QByteArray("hello\n"));

        handler.closeWriteChannel();
        // Once the channel is closed, write and flush must both report failure.
        QVERIFY(!handler.write("late"));
        QVERIFY(!handler.flushWriteChannel());
        QVERIFY(err.wait(10000));
        QCOMPARE(handler.readError(), QByteArray("done\n"));
        QVERIFY(exited.wait(10000));
        QVERIFY(!handler.isAlive(false));
        reap(pid);
    }

    void cachedLivenessUntilRefresh()
    {
        // No tick comes during this test.
        ProcessWatcher::setTimerIntervalMultiple(60);
        ChildHandler handler;
        QVERIFY(handler.launch(QStringLiteral("cat"), {}));
        const int pid = handler.getPid();
        handler.closeWriteChannel();
        reap(pid);
        // The process is already reaped, yet isAlive(false) repeats the stored answer.
        // isAlive(true) looks again and stores what it finds, so the last plain query gives false
        // too.
        QVERIFY(handler.isAlive(false));
        QVERIFY(!handler.isAlive(true));
        QVERIFY(!handler.isAlive(false));
        // The interval is static and would otherwise carry over into the tests that follow.
        ProcessWatcher::setTimerIntervalMultiple(1);
    }

    void setPidOfGoneProcessExitsAtOnce()
    {
        ChildHandler handler;
        QSignalSpy exited(&handler, &PipeHandler::exited);
        // cat runs until its input closes, so it is alive when launched.
        QVERIFY(handler.launch(QStringLiteral("cat"), {}));
        const int pid = handler.getPid();
        QCOMPARE(exited.count(), 0);
        handler.closeWriteChannel();
        reap(pid);
        handler.setPid(pid);
        // No event loop has run since the launch, so this one emission comes straight from
        // setPid().
        QCOMPARE(exited.count(), 1);
        QVERIFY(!handler.isAlive(false));

        // Pid 0 stands for no process: it is not alive, but setting it does not count as another
        // exit.
        handler.setPid(0);
        QVERIFY(!handler.isAlive(true));
        QCOMPARE(exited.count(), 1);
    }

    void attachToRunningProcess()
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execlp("sleep", "sleep", "30", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        {
            ChildHandler handler;
            QVERIFY(handler.attach(pid));
            QCOMPARE(handler.getPid(), int(pid));
            // The default action of SIGUSR1 ends sleep, so the wait status proves that this very
            // signal arrived.
            handler.sendSignal(SIGUSR1);
            const int status = reap(pid);
            QVERIFY(WIFSIGNALED(status));
            QCOMPARE(WTERMSIG(status), SIGUSR1);
        }
    }

    void destructionEndsLiveChild()
    {
        // Declared outside the block because the handler is destroyed before the child is reaped.
        int pid = 0;
        {
            ChildHandler handler;
            QVERIFY(handler.launch(QStringLiteral("sleep"), {QStringLiteral("30")}));
            pid = handler.getPid();
        }
        const int status = reap(pid);
        QVERIFY(WIFSIGNALED(status));
        // SIGTERM rather than SIGKILL shows that the destructor asks first and that a willing
        // child is not killed outright.
        QCOMPARE(WTERMSIG(status), SIGTERM);
    }

    void destructionKillsStubbornChild()
    {
        int pid = 0;
        {
            ChildHandler handler;
            // An ignored signal stays ignored across exec, so sleep inherits the shell's deafness
            // to SIGTERM.
            QVERIFY(handler.launch(QStringLiteral("sh"),
                                   {QStringLiteral("-c"),
                                    QStringLiteral("trap '' TERM; echo ready; exec sleep 30")}));
            pid = handler.getPid();
            QSignalSpy out(&handler, &PipeHandler::readyReadStandardOutput);
            // The word "ready" proves that the trap is set. Without this wait the destructor's
            // SIGTERM could arrive first and the status would show SIGTERM.
            QVERIFY(out.wait(10000));
        }
        const int status = reap(pid);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGKILL);
    }

    // The child is reaped elsewhere and its pid handed to a stranger: the
    // handle neither reports the stranger alive nor signals it, not even
    // from its destructor.
    void reusedPidIsLeftAlone()
    {
        // Outlives the handler, so that the checks below also cover what the destructor does.
        QProcess stranger;
        {
            ChildHandler handler;
            QVERIFY(handler.launch(QStringLiteral("sleep"), {QStringLiteral("30")}));
            const int pid = handler.getPid();
            ::kill(pid, SIGKILL);
            reap(pid);
            // Start times count in clock ticks: let at least one pass.
            QTest::qWait(50);
            const PidReuse reuse = startSleeperOnPid(stranger, pid);
            if (reuse == PidReuse::NotAllowed)
                QSKIP("cannot choose the pid of a new process here");
            if (reuse == PidReuse::Taken)
                QSKIP("the pid was taken by other processes every time");
            // The number is the same as before, so the handler cannot tell the two processes apart
            // by pid alone.
            QCOMPARE(handler.getPid(), pid);
            QVERIFY(!handler.isAlive(true));
            handler.sendSignal(SIGTERM);
        }
        // A SIGTERM from the handler would end the sleeper well within these 300 ms; false means
        // that it is still running.
        QVERIFY(!stranger.waitForFinished(300));
        QCOMPARE(stranger.state(), QProcess::Running);
        stranger.kill();
        stranger.waitForFinished(10000);
    }

    void destructionDoesNotWaitForGoneChild()
    {
        QElapsedTimer clock;
        {
            ChildHandler handler;
            QVERIFY(handler.launch(QStringLiteral("true"), {}));
            reap(handler.getPid());
            // Started after the reap, so only the handler's destructor is timed and not the
            // child's run.
            clock.start();
        }
        // Far below the 500 ms grace a live child gets.
        QVERIFY2(clock.elapsed() < 250, qPrintable(QString::number(clock.elapsed())));
    }

    void enabling()
    {
        ChildHandler handler;
        QVERIFY(handler.launch(QStringLiteral("cat"), {}));
        QVERIFY(handler.isEnabled());
        handler.setEnabled(false);
        QVERIFY(!handler.isEnabled());
        handler.setEnabled(true);
        QVERIFY(handler.isEnabled());
        // close() has to bring cat to an end, or the reap below would block.
        handler.close();
        reap(handler.getPid());
    }

    void closeOnExec()
    {
        int fds[2];
        QCOMPARE(::pipe(fds), 0);
        const int fd = fds[0];
        QCOMPARE(PipeHandler::setCloseOnExec(fd, true), 0);
        QVERIFY(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
        QCOMPARE(PipeHandler::setCloseOnExec(fd, true), FD_CLOEXEC); // nothing to change
        // The result is not the former flag: a call that changes something gives 0, a call with
        // nothing to change gives the current flags, and a bad descriptor gives -1.
        QCOMPARE(PipeHandler::setCloseOnExec(fd, false), 0);
        QVERIFY(!(::fcntl(fd, F_GETFD) & FD_CLOEXEC));
        ::close(fds[0]);
        ::close(fds[1]);
        QCOMPARE(PipeHandler::setCloseOnExec(fd, true), -1);
    }
};

QTEST_GUILESS_MAIN(TestPipeHandler)
#include "tst_pipehandler.moc"
