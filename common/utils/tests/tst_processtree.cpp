#include "common/utils/processnode.h"
#include "common/utils/processtree.h"
#include "common/utils/procinfo.h"
#include "common/utils/syscalls.h"

#include "shellprocess.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

namespace {

volatile sig_atomic_t gotUsr1 = 0;

void onUsr1(int)
{
    gotUsr1 = 1;
}

} // namespace

class TestProcessTree : public QObject
{
    Q_OBJECT

private slots:
    void emptyTree()
    {
        ProcessTree tree;
        QVERIFY(tree.getPids().isEmpty());
        // Above the kernel's largest pid, so never in the table.
        ProcessTree missing(0x7ffffff0);
        QVERIFY(missing.getPids().isEmpty());
    }

    void childrenBeforeTheirParents()
    {
        QProcess root;
        // root -> middle -> leaf; each prints its pid once it runs.
        const QStringList pids = startShell(
            root,
            QStringLiteral("echo $$; sh -c 'echo $$; sleep 30 & echo $!; wait' & wait"), 3);
        QCOMPARE(pids.size(), 3);
        const int rootPid = pids.at(0).toInt();
        const int middle = pids.at(1).toInt();
        const int leaf = pids.at(2).toInt();

        ProcessTree tree(rootPid);
        QCOMPARE(tree.getPids(), (QList<int>{leaf, middle, rootPid}));

        tree.sendSignal(SIGKILL, false);
        QVERIFY(root.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!ProcInfo::alive(middle), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!ProcInfo::alive(leaf), 10000);
    }

    void removeProcsMatchingName()
    {
        QProcess root;
        // The numbers come from variables, so that the root's own command
        // line does not hold the texts searched for.
        const QStringList pids = startShell(
            root,
            QStringLiteral("a=31; b=32; sleep $a & echo $!; "
                           "sh -c 'sleep $0 & echo $!; wait' $b & echo $!; wait"),
            3);
        QCOMPARE(pids.size(), 3);
        const int sleep31 = pids.at(0).toInt();
        const int rootPid = int(root.processId());
        // The shell prints a child's pid once it has forked, maybe before
        // the child runs sleep: until then it bears the shell's command line.
        QTRY_VERIFY_WITH_TIMEOUT(ProcInfo::getName(sleep31).contains(QLatin1String("sleep 31")),
                                 10000);

        ProcessTree tree(rootPid);
        QCOMPARE(tree.getPids().size(), 4);
        tree.removeProcsMatchingName(QStringLiteral("sleep 31"));
        QVERIFY(!tree.getPids().contains(sleep31));
        QCOMPARE(tree.getPids().size(), 3);
        // Matching the middle shell takes its child along.
        tree.removeProcsMatchingName(QStringLiteral("wait 32"));
        QCOMPARE(tree.getPids(), QList<int>{rootPid});

        ProcessTree(rootPid).sendSignal(SIGKILL, false);
        QVERIFY(root.waitForFinished(10000));
    }

    void ownProcessSignalledLastAndOnlyWhenAsked()
    {
        struct sigaction action = {};
        action.sa_handler = onUsr1;
        sigemptyset(&action.sa_mask);
        struct sigaction previous = {};
        QCOMPARE(sigaction(SIGUSR1, &action, &previous), 0);

        QProcess child;
        child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(child.waitForStarted(10000));

        ProcessTree tree(sc_getpid());
        const QList<int> pids = tree.getPids();
        QCOMPARE(pids.last(), int(sc_getpid()));
        QVERIFY(pids.contains(int(child.processId())));

        gotUsr1 = 0;
        tree.sendSignal(0, false); // existence test only: harmless
        tree.sendSignal(SIGUSR1, false);
        QVERIFY(child.waitForFinished(10000)); // sleep dies of SIGUSR1
        QCOMPARE(int(gotUsr1), 0);
        tree.sendSignal(SIGUSR1, true);
        QCOMPARE(int(gotUsr1), 1);

        sigaction(SIGUSR1, &previous, nullptr);
    }

    void processesComingAndGoingDuringScans()
    {
        // A shell that starts and ends short-lived children all the time:
        // their table entries vanish between listing and reading.
        QProcess root;
        const QStringList ready = startShell(
            root, QStringLiteral("echo ready; while :; do (:) & wait; done"), 1);
        QCOMPARE(ready, QStringList{QStringLiteral("ready")});
        const int rootPid = int(root.processId());
        for (int scan = 0; scan < 50; ++scan) {
            const ProcessTree tree(rootPid);
            const QList<int> pids = tree.getPids();
            QVERIFY(!pids.isEmpty());
            QCOMPARE(pids.last(), rootPid);
            QCOMPARE(pids.count(rootPid), 1);
        }
        root.kill();
        QVERIFY(root.waitForFinished(10000));
    }

    void nodesLinkToParents()
    {
        QMap<int, ProcessNode *> nodes;
        ProcessNode self(sc_getpid());
        ProcessNode parent(sc_getppid());
        nodes.insert(self.getPid(), &self);
        nodes.insert(parent.getPid(), &parent);
        self.useMap(nodes);
        QCOMPARE(self.getParent(), &parent);
        QCOMPARE(parent.getChildren(), QList<ProcessNode *>{&self});
        parent.useMap(nodes); // its parent is not in the table
        QCOMPARE(parent.getParent(), nullptr);
    }
};

QTEST_GUILESS_MAIN(TestProcessTree)
#include "tst_processtree.moc"
