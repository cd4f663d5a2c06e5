/*
 * Checks the dialog that runs a group or a single process to a source line. It sets a temporary
 * breakpoint on the target ranks, plays them, waits until they have stopped, deletes the
 * breakpoint and closes, with process control locked and automatic switching off meanwhile. A test
 * scripts the backend's answers before start(), then turns the event loop until the rest has
 * happened. The dialog deletes itself when it is done, so tests hold it in a QPointer and take a
 * null pointer as the sign that it has finished.
 */
#include "debugger/control/processsync.h"

#include "common/widgets/tests/modalanswer.h"
#include "debugger/control/controlwindowlink.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/responses/breakpointaddedresponse.h"
#include "debugger/session/morphable.h"
#include "debugger/session/tests/recordinglistener.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Running the four ranks of a group to line 10 of main.c.
class TestProcessSync : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void runningTargetIsRefused_data();
    void runningTargetIsRefused();
    void arrivalsCloseAndRestore();
    void stopElsewhereEndsTheWait();
    void movedBreakpointShowsItsLine();
    void cancelPausesTheGroup();
    void processFocusTargetsTheCurrentProcess();
    void partialAddFailurePlaysNothing();
    void steppingDialogDecides_data();
    void steppingDialogDecides();
    void autoSwitchOffWhileSyncing();

private:
    // The "play" answer: each played rank stops at the temporary breakpoint.
    void playStopsAtTheLine();
    int temporaryId() const;
    QStringList sentNodes(const QString &name) const;

    std::unique_ptr<SessionFixture> mFixture;
    std::unique_ptr<VProcessGroup> mGroup;
    RecordingListener mListener;
    std::unique_ptr<QObject> mContext;
    QList<bool> mAutoSwitch;
    // Stands for the main window while it exists.
    std::unique_ptr<QObject> mMainWindow;
};

// The session comes before the group that takes its ranks, and the sent commands are cleared once
// the set-up is done. Current index 2 is rank 2, which is the target in the tests with process
// focus.
void TestProcessSync::init()
{
    mContext = std::make_unique<QObject>();
    mFixture = std::make_unique<SessionFixture>(4);
    VProcess::setVProcessListener(&mListener);
    mGroup = std::make_unique<VProcessGroup>(QStringLiteral("All"), Qt::red);
    mGroup->addProcesses(ranks("0-3"));
    mGroup->setCurrentProcessByIndex(2);
    VProcessGroup::setCurrent(mGroup.get());
    Morphable::setFocusMode(FocusGroup);
    mFixture->backend.clearSent();
    mAutoSwitch.clear();
    mMainWindow = std::make_unique<QObject>();
    ControlWindowLink::instance()->setMainWindow(mMainWindow.get());
    // Keeps each call in order, so a test can see both that switching went off and that it came
    // back. The function captures this object and is therefore removed in cleanup().
    ControlWindowLink::instance()->setAutoSwitchEnabled = [this](bool on) { mAutoSwitch << on; };
}

void TestProcessSync::cleanup()
{
    mContext.reset();
    mGroup.reset();
    VProcess::setVProcessListener(nullptr);
    mFixture.reset();
    Morphable::setFocusMode(FocusGroup);
    // A test that fails half way can leave the lock on, and the next one would then start with
    // process control locked.
    Morphable::setProcessControlLockedOut(false, QString());
    // The link is shared by all tests, and its functions refer to objects of the test that set
    // them, so none may stay behind.
    ControlWindowLink *link = ControlWindowLink::instance();
    link->setAutoSwitchEnabled = nullptr;
    link->processOp = nullptr;
    link->executeThreadsDialog = nullptr;
    mMainWindow.reset();
}

// The id is not known in advance, so it is read from the last breakpoint command sent. Before any
// such command the answer is -1.
int TestProcessSync::temporaryId() const
{
    const auto added = mFixture->backend.sentNamed(QStringLiteral("add breakpoint"));
    return added.isEmpty() ? -1 : added.last().parameters.value(QStringLiteral("id")).toInt();
}

// One entry for each command, so {"0-3"} means one command for four ranks and not four commands.
QStringList TestProcessSync::sentNodes(const QString &name) const
{
    QStringList nodes;
    for (const ScriptedBackend::Sent &sent : mFixture->backend.sentNamed(name))
        nodes << sent.nodes.toString(false);
    return nodes;
}

void TestProcessSync::playStopsAtTheLine()
{
    // temporaryId() is called when the play arrives, by which time the breakpoint command is on
    // record. Called while the answer is being set up, it would yield -1. The stop carries the uid
    // and the ranks of the play it answers.
    mFixture->backend.setAnswer(QStringLiteral("play"), [this](const ScriptedBackend::Sent &play) {
        return QStringList {ScriptedBackend::stopAtBreakpointsText(play.uid, play.nodes, 2,
                                                                   {temporaryId()})};
    });
}

void TestProcessSync::runningTargetIsRefused_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("text");
    QTest::newRow("group") << int(FocusGroup)
                           << "Unable to synchronize processes.\nPlease pause the group and try again.";
    QTest::newRow("process") << int(FocusProcess)
                             << "Unable to synchronize processes.\nPlease pause the process and try again.";
}

void TestProcessSync::runningTargetIsRefused()
{
    QFETCH(int, focus);
    QFETCH(QString, text);
    Morphable::setFocusMode(FocusMode(focus));
    // Rank 2 is a member of the group and also the current process, so this one running rank
    // stands in the way with either focus.
    VProcess::setRunning(ranks("2"), true);
    QPointer<ProcessSync> sync = new ProcessSync(nullptr, QStringLiteral("main.c"), 10);
    QString shown;
    clickNextMessageBox(mContext.get(), QMessageBox::Ok, &shown);
    QVERIFY(!sync->start());
    QCOMPARE(shown, text);
    // A refused start leaves nothing behind: no window, no wait, no lock and no breakpoint.
    QVERIFY(!sync->isVisible());
    QVERIFY(!sync->isSyncing());
    QVERIFY(!Morphable::isProcessControlLockedOut());
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("add breakpoint")).isEmpty());
    // After a refusal the dialog does not delete itself. The two checks that follow show that
    // destroying it sends neither a pause nor a deletion, as there is nothing to undo.
    delete sync.data();
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("pause")).isEmpty());
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("delete breakpoint")).isEmpty());
}

void TestProcessSync::arrivalsCloseAndRestore()
{
    playStopsAtTheLine();
    QPointer<ProcessSync> sync = new ProcessSync(nullptr, QStringLiteral("main.c"), 10);
    QCOMPARE(sync->windowTitle(), QStringLiteral("Synchronize Processes"));
    QCOMPARE(sync->labelText(), QStringLiteral("<p align=\"center\">Running to line 10...</p>"));
    QVERIFY(sync->start());
    QVERIFY(sync->isVisible());
    QVERIFY(Morphable::isProcessControlLockedOut());
    QCOMPARE(sync->targetRanks(), ranks("0-3"));
    // The breakpoint command is already out when start() returns. The play and the stops follow
    // from the event loop.
    QCOMPARE(sentNodes(QStringLiteral("add breakpoint")), QStringList {"0-3"});
    QTRY_VERIFY_WITH_TIMEOUT(!sync, 5000);
    QCOMPARE(sentNodes(QStringLiteral("play")), QStringList {"0-3"});
    // The breakpoint is removed from the same ranks that got it, and no pause is sent because all
    // four have stopped by themselves.
    QCOMPARE(sentNodes(QStringLiteral("delete breakpoint")), QStringList {"0-3"});
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("pause")).isEmpty());
    QVERIFY(!Morphable::isProcessControlLockedOut());
}

void TestProcessSync::stopElsewhereEndsTheWait()
{
    // All ranks stop with a signal instead of at the breakpoint. They will not reach the line any
    // more, so any stop has to end the wait, and the breakpoint still has to go.
    mFixture->backend.setAnswer(QStringLiteral("play"), [](const ScriptedBackend::Sent &play) {
        return QStringList {ScriptedBackend::stopText(play.uid, play.nodes, 3,
                                                      QStringLiteral("SIGSEGV"))};
    });
    QPointer<ProcessSync> sync = new ProcessSync(nullptr, QStringLiteral("main.c"), 10);
    QVERIFY(sync->start());
    QTRY_VERIFY_WITH_TIMEOUT(!sync, 5000);
    QCOMPARE(sentNodes(QStringLiteral("delete breakpoint")), QStringList {"0-3"});
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("pause")).isEmpty());
}

void TestProcessSync::movedBreakpointShowsItsLine()
{
    // The ranks keep running after the play, so the dialog stays open long enough for its label to
    // be read.
    mFixture->backend.setStopMode(ScriptedBackend::StopMode::KeepRunning);
    mFixture->backend.setAnswer(QStringLiteral("add breakpoint"),
                                [](const ScriptedBackend::Sent &add) {
        BreakpointAddedResponse added(QStringLiteral("breakpoint added"));
        added.setContent(add.parameters.value(QStringLiteral("id")).toInt(), true, false,
                         QString());
        added.setFilenameAndLine(QStringLiteral("main.c"), 12);
        added.setCommandUid(add.uid);
        added.setNodeIds(add.nodes);
        return QStringList {added.toString()};
    });
    QPointer<ProcessSync> sync = new ProcessSync(nullptr, QStringLiteral("main.c"), 10);
    QVERIFY(sync->start());
    QTRY_COMPARE_WITH_TIMEOUT(sync->labelText(),
                              QStringLiteral("<p align=\"center\">Running to line 12 (10 has no "
                                             "code or is optimised away)...</p>"),
                              5000);
    // No rank ever stops here, so the dialog would not go by itself.
    delete sync.data();
}

void TestProcessSync::cancelPausesTheGroup()
{
    mFixture->backend.setStopMode(ScriptedBackend::StopMode::KeepRunning);
    QPointer<ProcessSync> sync = new ProcessSync(nullptr, QStringLiteral("main.c"), 10);
    QVERIFY(sync->start());
    // Cancelling is tried only once the play is out, because it is the running ranks that have to
    // be paused again.
    QTRY_COMPARE_WITH_TIMEOUT(sentNodes(QStringLiteral("play")), QStringList {"0-3"}, 5000);
    QTest::mouseClick(sync->findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
    // The click takes effect at once: the wait is over and both the pause and the deletion have
    // been sent before the event loop turns. Only the dialog itself goes later.
    QVERIFY(!sync->isSyncing());
    QCOMPARE(sentNodes(QStringLiteral("pause")), QStringList {"0-3"});
    QCOMPARE(sentNodes(QStringLiteral("delete breakpoint")), QStringList {"0-3"});
    QTRY_VERIFY_WITH_TIMEOUT(!sync, 5000);
    QVERIFY(!Morphable::isProcessControlLockedOut());
}

void TestProcessSync::processFocusTargetsTheCurrentProcess()
{
    Morphable::setFocusMode(FocusProcess);
    playStopsAtTheLine();
    QPointer<ProcessSync> sync = new ProcessSync(nullptr, QStringLiteral("main.c"), 10);
    QVERIFY(sync->start());
    // Only the current process is the target, so ranks 0, 1 and 3 get no breakpoint, no play and
    // no deletion.
    QCOMPARE(sync->targetRanks(), ranks("2"));
    QTRY_VERIFY_WITH_TIMEOUT(!sync, 5000);
    QCOMPARE(sentNodes(QStringLiteral("add breakpoint")), QStringList {"2"});
    QCOMPARE(sentNodes(QStringLiteral("play")), QStringList {"2"});
    QCOMPARE(sentNodes(QStringLiteral("delete breakpoint")), QStringList {"2"});
}

void TestProcessSync::partialAddFailurePlaysNothing()
{
    mFixture->backend.setAnswer(QStringLiteral("add breakpoint"),
                                [](const ScriptedBackend::Sent &add) {
        const int id = add.parameters.value(QStringLiteral("id")).toInt();
        // perRankBreakpointAnswer() returns a function, which is called here with the command. It
        // cannot be set as the answer directly, since the id is known only once the command
        // arrives. Rank 1 reports the error and the others take the breakpoint.
        return ScriptedBackend::perRankBreakpointAnswer(id, ranks("1"),
                                                        QStringLiteral("No line 10"))(add);
    });
    QString error;
    QPointer<ProcessSync> sync = new ProcessSync(nullptr, QStringLiteral("main.c"), 10);
    answerNextModal<QMessageBox>(mContext.get(), [&error](QMessageBox *box) {
        error = box->text();
        box->accept();
    });
    // The start itself succeeds; the failure arrives later with the backend's answer.
    QVERIFY(sync->start());
    QTRY_VERIFY_WITH_TIMEOUT(!error.isEmpty(), 5000);
    QCOMPARE(error, QStringLiteral("Could not play to line 10.\n\nNo line 10"));
    QTRY_VERIFY_WITH_TIMEOUT(!sync, 5000);
    // Ranks 0, 2 and 3 took the breakpoint, yet none of them runs off.
    QTest::qWait(50);
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("play")).isEmpty());
    // The deletion goes to all four ranks, including rank 1, which never took the breakpoint.
    QCOMPARE(sentNodes(QStringLiteral("delete breakpoint")), QStringList {"0-3"});
}

void TestProcessSync::steppingDialogDecides_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("rejected") << false;
}

void TestProcessSync::steppingDialogDecides()
{
    QFETCH(bool, accept);
    Morphable::setFocusMode(FocusProcess);
    playStopsAtTheLine();
    QDialog stepping;
    QStringList ops;
    ControlWindowLink *link = ControlWindowLink::instance();
    // With process focus the dialog hands the run over to this function. It notes its arguments as
    // one line, so "2 0 1 bp" is rank 2, operation 0, step type 1 and a breakpoint.
    link->processOp = [&ops, &stepping](QWidget *, VProcess *process,
                                        ExecuteThreadsOperation operation,
                                        ExecuteThreadsStepType step, SimpleBreakpoint *breakpoint) {
        ops << QStringLiteral("%1 %2 %3 %4").arg(process->getRank()).arg(int(operation))
                        .arg(int(step)).arg(breakpoint ? "bp" : "none");
        // Shown before the play, so that the stepping dialog is already found open when the stop
        // comes in.
        stepping.show();
        process->play();
    };
    // Answers null once the stepping dialog is hidden, so it counts only as long as it is open.
    link->executeThreadsDialog = [&stepping]() -> QDialog * {
        return stepping.isVisible() ? &stepping : nullptr;
    };
    QPointer<ProcessSync> sync = new ProcessSync(nullptr, QStringLiteral("main.c"), 10);
    QSignalSpy finished(sync.data(), &QDialog::finished);
    QVERIFY(sync->start());
    QTRY_COMPARE_WITH_TIMEOUT(ops, QStringList {"2 0 1 bp"}, 5000);
    // Arrived and stopped, but the stepping dialog is still open.
    QTRY_VERIFY_WITH_TIMEOUT(!sentNodes(QStringLiteral("play")).isEmpty(), 5000);
    // Gives the dialog time to close too early, which the next check would notice.
    QTest::qWait(50);
    QVERIFY(sync && sync->isVisible());
    if (accept)
        stepping.accept();
    else
        stepping.reject();
    // Not waited for: closing the stepping dialog finishes this one within the same call, exactly
    // once and with the same result. The spy can still be read after the dialog has gone.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), accept ? int(QDialog::Accepted)
                                                        : int(QDialog::Rejected));
    QTRY_VERIFY_WITH_TIMEOUT(!sync, 5000);
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("pause")).isEmpty());
}

void TestProcessSync::autoSwitchOffWhileSyncing()
{
    playStopsAtTheLine();
    // Set up before start(), because the message is logged during that call.
    QSignalSpy logged(Logbook::instance(), &Logbook::messageLogged);
    QPointer<ProcessSync> sync = new ProcessSync(nullptr, QStringLiteral("/src/main.c"), 10);
    QVERIFY(sync->start());
    QCOMPARE(mAutoSwitch, QList<bool> {false});
    QCOMPARE(logged.size(), 1);
    const LogMessage message = logged.first().first().value<LogMessage>();
    QCOMPARE(message.type(), LogMessage::ProgressRunToLine);
    // The dialog was given the path /src/main.c, but the log shows the file name alone.
    QCOMPARE(message.text(), QStringLiteral("Run to line 10 in main.c"));
    QCOMPARE(message.ranks(), ranks("0-3"));
    QTRY_VERIFY_WITH_TIMEOUT(!sync, 5000);
    // Switched off once at the start and on again once at the end, in this order.
    QCOMPARE(mAutoSwitch, (QList<bool> {false, true}));
}

QTEST_MAIN(TestProcessSync)
#include "tst_processsync.moc"
