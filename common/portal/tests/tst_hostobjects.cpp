#include "common/portal/debuggersimpl.h"
#include "common/portal/portalprocinfoimpl.h"
#include "common/portal/testobjectimpl.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using portal::internal::DebuggersImpl;

class TestHostObjects : public QObject
{
    Q_OBJECT

private slots:
    void debuggerTable()
    {
        DebuggersImpl debuggers;
        const QStringList friendly = debuggers.getFriendlyNames();
        QCOMPARE(friendly.size(), 9);
        QCOMPARE(friendly.first(), QStringLiteral("Automatic (recommended)"));
        QCOMPARE(friendly.last(), QStringLiteral("GNU/NVIDIA GDB for CUDA (cuda-gdb)"));
        QCOMPARE(debuggers.getDebuggerNames().at(friendly.indexOf(QStringLiteral("GNU default (gdb)"))),
                 QStringLiteral("gdb"));
        QCOMPARE(debuggers.getFirstRealName(), QStringLiteral("default"));
        QCOMPARE(debuggers.userDebuggerView(),
                 (QStringList {QStringLiteral("Automatic (recommended)"), QStringLiteral("GNU 12.1 (gdb-121)"),
                               QStringLiteral("GNU 13.1 (gdb-131)"), QStringLiteral("GNU 16.1 (gdb-161)"),
                               QStringLiteral("GNU default (gdb)")}));
        QCOMPARE(debuggers.userDebuggerIndex(QStringLiteral("gdb")), 4);
        QCOMPARE(debuggers.userDebuggerIndex(QStringLiteral("cuda-gdb")), -1);
        QCOMPARE(debuggers.userDebuggerIndex(QStringLiteral("gdb-762")), -1);
        QVERIFY(debuggers.getDebuggerName(QStringLiteral("No such")).isEmpty());
        QCOMPARE(debuggers.getFriendlyNames().size(), 9);
        QCOMPARE(debuggers.getDebuggerName(QStringLiteral("GNU 13.1 (gdb-131)")), QStringLiteral("gdb-131"));
    }

    void availabilityFollowsPath()
    {
        QTemporaryDir dir;
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", dir.path().toLocal8Bit());
        DebuggersImpl debuggers;
        QCOMPARE(debuggers.userAvailabilityView(), (QList<bool> {false, false, false, false, false}));
        QFile gdb(dir.filePath(QStringLiteral("gdb")));
        QVERIFY(gdb.open(QIODevice::WriteOnly));
        gdb.close();
        gdb.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        QCOMPARE(debuggers.userAvailabilityView(), (QList<bool> {true, false, false, false, true}));
        qputenv("PATH", oldPath);
    }

    void processInformation()
    {
        PortalProcInfoImpl info;
        const int self = int(::getpid());
        QCOMPARE(info.getParent(self), int(::getppid()));
        QVERIFY(info.exists(self));
        QCOMPARE(info.getExe(self), QCoreApplication::applicationFilePath());
        QVERIFY(info.getName(self).contains(QLatin1String("tst_hostobjects")));
        QCOMPARE(info.sendSignal(self, 0), 0);

        QProcess child;
        child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(child.waitForStarted(10000));
        const int pid = int(child.processId());
        QVERIFY(info.exists(pid));
        QCOMPARE(info.sendSignal(pid, SIGTERM), 0);
        QVERIFY(child.waitForFinished(10000));

        // A process id that does not exist: pick one above the kernel's limit.
        const int none = 0x7ffffff0;
        QCOMPARE(info.getParent(none), -1);
        QVERIFY(info.getExe(none).isNull());
        QVERIFY(info.getName(none).isNull());
        QVERIFY(!info.exists(none));
        QCOMPARE(info.sendSignal(none, 0), -1);
    }

    void testObject()
    {
        TestObjectImpl object;
        QVERIFY(object.getLastJoinResult().isNull());
        QCOMPARE(object.join(1, 2, 3, 4, 5, 6, 7, 8, 9, 10), QStringLiteral("1 2 3 4 5 6 7 8 9 10"));
        object.joinStateful(0, -1, 2, 3, 4, 5, 6, 7, 8, 9);
        QCOMPARE(object.getLastJoinResult(), QStringLiteral("0 -1 2 3 4 5 6 7 8 9"));
        QCOMPARE(object.getTestString(), QStringLiteral("The test string is this."));
        QVERIFY(object.testMethod2(QStringLiteral("x")).isNull());
        QSignalSpy spy(&object, &TestObjectImpl::haveMyString);
        object.canIHaveStringPlease();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("TestObjectImpl's string."));
    }
};

QTEST_GUILESS_MAIN(TestHostObjects)
#include "tst_hostobjects.moc"
