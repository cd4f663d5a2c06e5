#include "common/utils/pendingprocess.h"
#include "common/utils/processkiller.h"
#include "common/utils/processtree.h"
#include "common/utils/procinfo.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"

#include "pidreuse.h"
#include "shellprocess.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>

namespace {

const int never = PendingProcess::NeverByItself;

// A shell whose child ignores SIGTERM, so only SIGKILL ends it. Returns the
// child's pid.
int startTreeWithStubbornChild(QProcess &root)
{
    const QStringList lines = startShell(
        root, QStringLiteral("sh -c 'trap \"\" TERM; echo $$; exec sleep 60' & wait"), 1);
    return lines.isEmpty() ? 0 : lines.first().toInt();
}

// The pid of a process that has exited and been reaped.
int goneProcessPid()
{
    QProcess process;
    process.start(QStringLiteral("true"), QStringList());
    process.waitForFinished(10000);
    return int(process.processId() ? process.processId() : 0x7ffffff0);
}

// Records the signals that sc_kill sends, in order, as "pid:signal", while
// it lives: DEBUG_SC_KILL with a value that ignores nothing makes sc_kill
// log each signal before sending it.
class SignalLog
{
public:
    SignalLog()
    {
        sLog = &mEntries;
        qputenv("STRIX_DEBUG_SC_KILL", "ignore{none}");
        discardEnvCache();
        mPrevious = qInstallMessageHandler(record);
    }
    ~SignalLog()
    {
        qInstallMessageHandler(mPrevious);
        qunsetenv("STRIX_DEBUG_SC_KILL");
        discardEnvCache();
        sLog = nullptr;
    }
    QStringList entries() const { return mEntries; }
    static QString entry(int pid, int signal) { return QStringLiteral("%1:%2").arg(pid).arg(signal); }

private:
    static void record(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        const QString prefix = QStringLiteral("sc_kill(pid,signo): ");
        if (!sLog || !message.startsWith(prefix))
            return;
        const QStringList fields = message.mid(prefix.size()).split(QLatin1Char(' '));
        if (fields.size() >= 2)
            sLog->append(fields.at(0) + QLatin1Char(':') + fields.at(1));
    }

    static QStringList *sLog;
    QStringList mEntries;
    QtMessageHandler mPrevious = nullptr;
};

QStringList *SignalLog::sLog = nullptr;

// Notes the trace that a killer writes when it is destroyed, which the
// shutdown debug setting turns on while this lives.
class DestructionTrace
{
public:
    DestructionTrace()
    {
        sDestroyed = false;
        qputenv("STRIX_DEBUG_SHUTDOWN", "1");
        discardEnvCache();
        mPrevious = qInstallMessageHandler(record);
    }
    ~DestructionTrace()
    {
        qInstallMessageHandler(mPrevious);
        qunsetenv("STRIX_DEBUG_SHUTDOWN");
        discardEnvCache();
    }
    bool killerDestroyed() const { return sDestroyed; }

private:
    static void record(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (message == QLatin1String("ProcessKiller::~ProcessKiller"))
            sDestroyed = true;
    }

    static bool sDestroyed;
    QtMessageHandler mPrevious = nullptr;
};

bool DestructionTrace::sDestroyed = false;

} // namespace

class TestProcessKiller : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        qunsetenv("STRIX_DEBUG_SC_KILL");
        discardEnvCache();
    }

    void realTreeEndedWithinGraceTime()
    {
        QProcess root;
        const int child = startTreeWithStubbornChild(root);
        QVERIFY(child > 0);
        const int rootPid = int(root.processId());

        // The tree lists the child before the root.
        QCOMPARE(ProcessTree(rootPid).getPids(), (QList<int>{child, rootPid}));

        ProcessKiller killer;
        QSignalSpy exited(&killer, &ProcessKiller::allProcessesExited);
        killer.addPidWithTree(rootPid, never);
        QCOMPARE(killer.aliveCount(), 2);
        QStringList signalsSent;
        {
            SignalLog log;
            killer.terminateAndKill(300);

            // SIGTERM ends the root; the child needs the SIGKILL after 300 ms.
            QVERIFY(root.waitForFinished(10000));
            QVERIFY(ProcInfo::alive(child));
            QVERIFY(exited.wait(10000));
            signalsSent = log.entries();
        }
        QVERIFY(!ProcInfo::alive(child));
        QCOMPARE(exited.count(), 1);
        // The root is asked last; only the survivor gets SIGKILL.
        QCOMPARE(signalsSent,
                 (QStringList{SignalLog::entry(child, SIGTERM), SignalLog::entry(rootPid, SIGTERM),
                              SignalLog::entry(child, SIGKILL)}));

        // Later checks find nothing alive again but do not emit again.
        killer.check();
        QCOMPARE(killer.aliveCount(), 0);
        killer.kill();
        QCOMPARE(killer.terminate(), 0);
        QCOMPARE(exited.count(), 1);
    }

    void oneShotKillerEndsTree()
    {
        QProcess root;
        const int child = startTreeWithStubbornChild(root);
        QVERIFY(child > 0);
        DestructionTrace trace;
        ProcessKiller::terminateAndKillPidWithTree(int(root.processId()), 200);
        QVERIFY(root.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!ProcInfo::alive(child), 10000);
        // The killer deletes itself once both are gone: wait for its own
        // trace rather than for a guessed time (a leak would also fail the
        // leak check at exit).
        QTRY_VERIFY_WITH_TIMEOUT(trace.killerDestroyed(), 10000);
    }

    void ownPidNeverAddedFromTree()
    {
        QProcess child;
        child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(child.waitForStarted(10000));

        const ProcessTree tree(sc_getpid());
        QVERIFY(tree.getPids().contains(int(sc_getpid())));
        ProcessKiller killer;
        killer.addProcessTree(tree, never);
        QCOMPARE(killer.aliveCount(), tree.getPids().size() - 1);
        killer.removeProcessTree(tree);
        QCOMPARE(killer.aliveCount(), 0);

        child.kill();
        child.waitForFinished(10000);
    }

    void addingEntries()
    {
        ProcessKiller killer;
        QVERIFY(!killer.addPid(0, 0));

        QProcess process;
        process.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(process.waitForStarted(10000));
        const int pid = int(process.processId());

        QVERIFY(killer.addPid(pid, never));
        QVERIFY(!killer.addPid(pid, never));
        // The process object takes the bare pid's place.
        killer.addProcess(&process, never);
        QCOMPARE(killer.aliveCount(), 1);
        QVERIFY(!killer.addPid(pid, never));
        killer.addProcess(&process, never);
        QCOMPARE(killer.aliveCount(), 1);

        killer.removeProcess(&process);
        QCOMPARE(killer.aliveCount(), 0);
        QVERIFY(killer.addPid(pid, never));
        killer.removePid(pid);
        QCOMPARE(killer.aliveCount(), 0);

        process.kill();
        process.waitForFinished(10000);
    }

    void treeOfMissingPidStillAddsThePid()
    {
        ProcessKiller killer;
        QSignalSpy exited(&killer, &ProcessKiller::allProcessesExited);
        const int pid = goneProcessPid();
        killer.addPidWithTree(pid, never);
        QVERIFY(!killer.addPid(pid, never)); // its own entry is there
        // Everything is already gone: emitted at once, and only once.
        QCOMPARE(killer.terminate(), 0);
        QCOMPARE(exited.count(), 1);
        killer.check();
        killer.aliveCount();
        killer.kill();
        QCOMPARE(exited.count(), 1);
    }

    void terminateAndKillWithZeroGrace()
    {
        QProcess root;
        const int child = startTreeWithStubbornChild(root);
        QVERIFY(child > 0);
        ProcessKiller killer;
        QSignalSpy exited(&killer, &ProcessKiller::allProcessesExited);
        killer.addPid(child, never);
        killer.terminateAndKill(0);
        QVERIFY(ProcInfo::alive(child)); // SIGTERM is ignored
        QVERIFY(exited.wait(10000));
        QVERIFY(!ProcInfo::alive(child));
        root.waitForFinished(10000);
    }

    void survivorOfKillIsStillThere()
    {
        // With the signals swallowed, the process outlives SIGKILL: no
        // completion is reported while it is there.
        qputenv("STRIX_DEBUG_SC_KILL", "ignore{15},ignore{9}");
        discardEnvCache();
        QProcess process;
        process.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(process.waitForStarted(10000));
        const int pid = int(process.processId());

        ProcessKiller killer;
        QSignalSpy exited(&killer, &ProcessKiller::allProcessesExited);
        killer.addPid(pid, never);
        QCOMPARE(killer.terminate(), 1);
        QCOMPARE(killer.kill(), 1);
        QCOMPARE(exited.count(), 0);
        QCOMPARE(killer.aliveCount(), 1);
        QVERIFY(!exited.wait(300));

        // Once it really goes, the polling reports it.
        process.kill();
        QVERIFY(process.waitForFinished(10000));
        QVERIFY(exited.wait(10000));
        QCOMPARE(exited.count(), 1);
    }

    void lateKillSparesReusedPid()
    {
        QProcess first;
        first.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(first.waitForStarted(10000));
        const int pid = int(first.processId());
        ProcessKiller killer;
        QSignalSpy exited(&killer, &ProcessKiller::allProcessesExited);
        QVERIFY(killer.addPid(pid, never));
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        // Start times count in clock ticks: let at least one pass.
        QTest::qWait(50);

        // Another process gets the same pid.
        QProcess second;
        const PidReuse reuse = startSleeperOnPid(second, pid);
        if (reuse == PidReuse::NotAllowed)
            QSKIP("cannot choose the pid of a new process here");
        if (reuse == PidReuse::Taken)
            QSKIP("the pid was taken by other processes every time");

        // The entry's process has gone: nothing is signalled, and the
        // killer is done.
        QCOMPARE(killer.aliveCount(), 0);
        QCOMPARE(killer.terminate(), 0);
        QCOMPARE(killer.kill(), 0);
        QCOMPARE(exited.count(), 1);
        QVERIFY(!second.waitForFinished(300));
        QCOMPARE(second.state(), QProcess::Running);
        second.kill();
        second.waitForFinished(10000);
    }

    void startTerminatesAfterDelay()
    {
        QProcess now;
        QProcess later;
        now.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        later.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(now.waitForStarted(10000));
        QVERIFY(later.waitForStarted(10000));

        ProcessKiller killer;
        QSignalSpy exited(&killer, &ProcessKiller::allProcessesExited);
        killer.addProcess(&now, 0);
        killer.addProcess(&later, 200);
        killer.start();
        QVERIFY(now.state() != QProcess::NotRunning || now.exitStatus() == QProcess::CrashExit);
        QVERIFY(exited.wait(10000));
        QCOMPARE(now.state(), QProcess::NotRunning);
        QCOMPARE(later.state(), QProcess::NotRunning);
        QCOMPARE(exited.count(), 1);
    }

    void killTimeOut()
    {
        ProcessKiller killer;
        QCOMPARE(killer.timeout(), -1);
        killer.setTimeout(500);
        QCOMPARE(killer.timeout(), 500);
        killer.setTimeout(-1);
        QCOMPARE(killer.timeout(), -1);

        QSignalSpy waited(&killer, &ProcessKiller::waitTimeout);
        killer.start();
        QVERIFY(waited.wait(10000));
    }

    void destroyedProcessObjectIsGone()
    {
        ProcessKiller killer;
        auto *process = new QProcess;
        process->start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(process->waitForStarted(10000));
        killer.addProcess(process, never);
        QCOMPARE(killer.aliveCount(), 1);
        process->kill();
        process->waitForFinished(10000);
        delete process;
        QCOMPARE(killer.aliveCount(), 0);
    }

    void destroyingKillerKillsAndEmitsNothing()
    {
        QProcess root;
        const int child = startTreeWithStubbornChild(root);
        QVERIFY(child > 0);
        int emitted = 0;
        {
            ProcessKiller killer;
            connect(&killer, &ProcessKiller::allProcessesExited, this, [&] { ++emitted; });
            killer.addPid(child, never);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!ProcInfo::alive(child), 10000);
        QCOMPARE(emitted, 0);
        root.waitForFinished(10000);
    }
};

QTEST_GUILESS_MAIN(TestProcessKiller)
#include "tst_processkiller.moc"
