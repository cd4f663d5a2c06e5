#include "common/utils/pendingprocess.h"
#include "common/utils/processkiller.h"
#include "common/utils/processtree.h"
#include "common/utils/procinfo.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>

namespace {

const int never = PendingProcess::NeverByItself;

// Starts /bin/sh with the script and waits until it has printed `lines`
// lines; returns them.
QStringList startShell(QProcess &process, const QString &script, int lines)
{
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    if (!process.waitForStarted(5000))
        return {};
    QStringList out;
    while (out.size() < lines) {
        if (!process.canReadLine() && !process.waitForReadyRead(5000))
            break;
        while (process.canReadLine())
            out << QString::fromLatin1(process.readLine()).trimmed();
    }
    return out;
}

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
    process.waitForFinished(5000);
    return int(process.processId() ? process.processId() : 0x7ffffff0);
}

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
        killer.terminateAndKill(300);

        // SIGTERM ends the root; the child needs the SIGKILL after 300 ms.
        QVERIFY(root.waitForFinished(5000));
        QVERIFY(ProcInfo::alive(child));
        QVERIFY(exited.wait(5000));
        QVERIFY(!ProcInfo::alive(child));
        QCOMPARE(exited.count(), 1);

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
        ProcessKiller::terminateAndKillPidWithTree(int(root.processId()), 200);
        QVERIFY(root.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!ProcInfo::alive(child), 5000);
        // The killer deletes itself once both are gone (a leak would fail
        // the leak check at exit).
        QTest::qWait(200);
    }

    void ownPidNeverAddedFromTree()
    {
        QProcess child;
        child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(child.waitForStarted(5000));

        const ProcessTree tree(sc_getpid());
        QVERIFY(tree.getPids().contains(int(sc_getpid())));
        ProcessKiller killer;
        killer.addProcessTree(tree, never);
        QCOMPARE(killer.aliveCount(), tree.getPids().size() - 1);
        killer.removeProcessTree(tree);
        QCOMPARE(killer.aliveCount(), 0);

        child.kill();
        child.waitForFinished(5000);
    }

    void addingEntries()
    {
        ProcessKiller killer;
        QVERIFY(!killer.addPid(0, 0));

        QProcess process;
        process.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(process.waitForStarted(5000));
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
        process.waitForFinished(5000);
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
        QVERIFY(exited.wait(5000));
        QVERIFY(!ProcInfo::alive(child));
        root.waitForFinished(5000);
    }

    void survivorOfKillIsStillThere()
    {
        // With the signals swallowed, the process outlives SIGKILL: no
        // completion is reported while it is there.
        qputenv("STRIX_DEBUG_SC_KILL", "ignore{15},ignore{9}");
        discardEnvCache();
        QProcess process;
        process.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(process.waitForStarted(5000));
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
        QVERIFY(process.waitForFinished(5000));
        QVERIFY(exited.wait(3000));
        QCOMPARE(exited.count(), 1);
    }

    void startTerminatesAfterDelay()
    {
        QProcess now;
        QProcess later;
        now.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        later.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(now.waitForStarted(5000));
        QVERIFY(later.waitForStarted(5000));

        ProcessKiller killer;
        QSignalSpy exited(&killer, &ProcessKiller::allProcessesExited);
        killer.addProcess(&now, 0);
        killer.addProcess(&later, 200);
        killer.start();
        QVERIFY(now.state() != QProcess::NotRunning || now.exitStatus() == QProcess::CrashExit);
        QVERIFY(exited.wait(5000));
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
        QVERIFY(waited.wait(5000));
    }

    void destroyedProcessObjectIsGone()
    {
        ProcessKiller killer;
        auto *process = new QProcess;
        process->start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(process->waitForStarted(5000));
        killer.addProcess(process, never);
        QCOMPARE(killer.aliveCount(), 1);
        process->kill();
        process->waitForFinished(5000);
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
        QTRY_VERIFY_WITH_TIMEOUT(!ProcInfo::alive(child), 5000);
        QCOMPARE(emitted, 0);
        root.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestProcessKiller)
#include "tst_processkiller.moc"
