#include "profiler/mainwindow/lumpreloads.h"

#include "common/config/kivconfig.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "profiler/metrics/metricdefinitions.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
class Owner : public MainGUI
{
public:
    using MainGUI::MainGUI;
};
} // namespace

// What the profiler's preloads object decides before a session starts.
class TestLUMPreloads : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { MainWindow::destroyWindow(); }
    void briskLaunchProbesNothing();
    void withoutMpiTheStartGoesOnAtOnce();
};

void TestLUMPreloads::briskLaunchProbesNothing()
{
    QTemporaryDir dir;
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    config.briskLaunchMode = true;
    Owner logic(*MainWindow::getWindow(), nullptr);
    LUMPreloads preloads(&logic);
    preloads.probeApplication();
    bool known = true;
    QVERIFY(!preloads.isTargetStaticLinked(&known));
    QVERIFY(!known);
    known = true;
    QVERIFY(!preloads.hasTargetDynamicLinkedWrapper(&known));
    QVERIFY(!known);
    QVERIFY(!preloads.hasTargetStaticLinkedSampler());
    QVERIFY(preloads.metricSourcePreloads().isEmpty());
}

void TestLUMPreloads::withoutMpiTheStartGoesOnAtOnce()
{
    QTemporaryDir dir;
    KIVConfig config(dir.filePath(QStringLiteral("system")), dir.filePath(QStringLiteral("user")));
    config.mpiEnabled = false;
    Owner logic(*MainWindow::getWindow(), nullptr);
    auto *preloads = new LUMPreloads(&logic);
    QCOMPARE(preloads->parent(), &logic);
    QSignalSpy started(preloads, &LUMPreloads::startSession);
    QSignalSpy aborted(preloads, &LUMPreloads::abortStartSession);
    QVERIFY(preloads->prepareToStartSession(true));
    // The definitions alone start nothing: the owner started already.
    preloads->defaultMetricDefinitionsLoaded(MetricDefinitions());
    QCOMPARE(started.size(), 0);
    QCOMPARE(aborted.size(), 0);
}

QTEST_MAIN(TestLUMPreloads)
#include "tst_lumpreloads.moc"
