/*
 * Tests the panel that swaps a wrapped widget for a message depending on the current process, and
 * the collector that takes a snapshot of the ready processes. init() builds a session, a group and
 * the panel on top of static process state, and cleanup() takes them down in reverse. The tests
 * then change process state or call the panel's and collector's handlers directly and read the
 * result.
 */
#include "debugger/session/morphable.h"
#include "common/mainwindow/playingproxywidget.h"
#include "common/mainwindow/stoppedprocsmanager.h"
#include "debugger/session/tests/recordinglistener.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"

#include <QtTest>

#include <QLabel>

// The placeholder and the stopped-process collector over a job of four
// scripted processes, rank 2 current.
class tst_PlayingProxyWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void messages_data();
    void messages();
    void noCurrentProcess();
    void sessionStates();
    void collectorSnapshot();
    void collectorInGroupMode();

private:
    bool showsWidget() const { return mPanel->currentWidget() == mContent; }
    QString message() const { return mPanel->label()->text(); }

    RecordingListener mListener;
    std::unique_ptr<SessionFixture> mFixture;
    std::unique_ptr<VProcessGroup> mGroup;
    std::unique_ptr<PlayingProxyWidget> mPanel;
    // Handed to mPanel through setWidget() and not deleted here. The pointer is valid only until
    // cleanup() resets the panel, and init() assigns a new one.
    QWidget *mContent = nullptr;
};

void tst_PlayingProxyWidget::init()
{
    VProcess::setVProcessListener(&mListener);
    mFixture = std::make_unique<SessionFixture>(4);
    mGroup = std::make_unique<VProcessGroup>(QStringLiteral("All"), QColor(Qt::black));
    mGroup->addProcesses(ranks(QStringLiteral("0-3")));
    VProcessGroup::setCurrent(mGroup.get());
    // The group holds ranks 0 to 3 in order, so index 2 is rank 2. The group must be current first
    // for getCurrentRank() to follow it.
    mGroup->setCurrentProcessByIndex(ProcessIndex(2));
    QCOMPARE(VProcess::getCurrentRank(), 2);
    mPanel = std::make_unique<PlayingProxyWidget>();
    mContent = new QWidget;
    mPanel->setWidget(mContent);
    mPanel->showWidget();
}

void tst_PlayingProxyWidget::cleanup()
{
    mPanel.reset();
    mGroup.reset();
    mFixture.reset();
    VProcess::setVProcessListener(nullptr);
    // Group mode is static. A check that fails midway in collectorInGroupMode() returns early with
    // the mode still on, and this keeps it from reaching the next test.
    Morphable::setGroupMode(false);
}

void tst_PlayingProxyWidget::messages_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("finished");
    QTest::addColumn<QString>("expected");

    QTest::newRow("playing")
        << "2" << ""
        << "Process 2 is playing.\nIn order to view local variables or the current stack you "
           "need to pause the process.";
    QTest::newRow("finished") << "" << "2" << "Process 2 has finished.";
    // Ranks 0, 1 and 3 run while the current rank 2 does not, so an empty expectation stands for
    // the wrapped widget being shown.
    QTest::newRow("others play") << "0-1,3" << "" << "";
}

void tst_PlayingProxyWidget::messages()
{
    QFETCH(QString, running);
    QFETCH(QString, finished);
    QFETCH(QString, expected);
    if (!running.isEmpty())
        VProcess::setRunning(ranks(running), true);
    if (!finished.isEmpty())
        VProcess::connectionClosed(ranks(finished), false);
    // init() left the wrapped widget showing. Switching to a message first means the last row
    // passes only if processChanged() really switches back.
    mPanel->showMessage(QStringLiteral("before"));
    mPanel->processChanged();
    if (expected.isEmpty()) {
        // Neither running nor finished: the wrapped panel again.
        QVERIFY(showsWidget());
    } else {
        QVERIFY(!showsWidget());
        QCOMPARE(message(), expected);
    }
}

void tst_PlayingProxyWidget::noCurrentProcess()
{
    VProcessGroup::setCurrent(nullptr);
    mPanel->currentProcessJustPlayed();
    QCOMPARE(message(), QStringLiteral("No process selected."));
    // Returning to the wrapped widget between calls makes each handler bring up the placeholder by
    // itself.
    mPanel->showWidget();
    mPanel->currentProcessFinished();
    QCOMPARE(message(), QStringLiteral("No process selected."));
    mPanel->showWidget();
    mPanel->processChanged();
    QVERIFY(!showsWidget());
}

void tst_PlayingProxyWidget::sessionStates()
{
    mPanel->sessionTerminating();
    QVERIFY(!showsWidget());
    QVERIFY(message().isEmpty());
    mPanel->sessionStartupComplete();
    QVERIFY(showsWidget());
    mPanel->currentProcessJustPlayed();
    QVERIFY(!showsWidget());
    mPanel->currentProcessStopped();
    QVERIFY(showsWidget());
}

void tst_PlayingProxyWidget::collectorSnapshot()
{
    StoppedProcsManager collector;
    collector.stopReceived();
    QVERIFY(collector.isTimerActive());
    VProcess::setRunning(ranks(QStringLiteral("1")), true);
    // Called directly in place of waiting for the timer that stopReceived() started. It must stop
    // that timer and take the snapshot, which leaves out rank 1 because it is running.
    collector.reportStopped();
    QVERIFY(!collector.isTimerActive());
    QCOMPARE(collector.readySnapshot(), VProcess::getReadySet());
    QVERIFY(!collector.readySnapshot().contains(ranks(QStringLiteral("1"))));
    collector.stopReceived();
    collector.clear();
    QVERIFY(!collector.isTimerActive());
    QVERIFY(collector.readySnapshot().isEmpty());
}

void tst_PlayingProxyWidget::collectorInGroupMode()
{
    StoppedProcsManager collector;
    Morphable::setGroupMode(true);
    // In group mode a process change leaves the snapshot empty. Outside it, the same call captures
    // the ready set.
    collector.procChanged();
    QVERIFY(collector.readySnapshot().isEmpty());
    Morphable::setGroupMode(false);
    collector.procChanged();
    QCOMPARE(collector.readySnapshot(), VProcess::getReadySet());
    // Guards the comparison above, which two empty sets would also satisfy.
    QVERIFY(!collector.readySnapshot().isEmpty());
}

QTEST_MAIN(tst_PlayingProxyWidget)
#include "tst_playingproxywidget.moc"
