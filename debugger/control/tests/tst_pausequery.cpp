/*
 * Checks the step that pauses running ranks before an operation: it asks the user, sends the
 * pause, waits in a modal progress dialog for the stops and answers whether the operation may go
 * on. A query blocks until its dialogs are answered, so a test first arms the answers and then
 * makes the call. The armed answers run inside that call, inject stops through the scripted
 * backend and note how the progress bar moves. Afterwards the tests compare the recorded pause
 * commands and the query's own sets of ranks.
 */
#include "debugger/control/pausequery.h"

#include "common/widgets/tests/modalanswer.h"
#include "debugger/session/idlewatcher.h"
#include "debugger/session/morphable.h"
#include "debugger/session/tests/recordinglistener.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/logbook/offlinesupport.h"

#include <QProgressDialog>
#include <QtTest>

// Pausing before an operation over four ranks of which ranks 1 and 2 run.
class TestPauseQuery : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void stoppedGroupGoesOnAtOnce();
    void pausesOnlyTheRunningMembers();
    void stopsOutsideThePauseSetDoNotCount();
    void cancelSendsNoPause();
    void cancelledWaitAnswersFalse();
    void windowGoneDuringWaitAnswersFalse();
    void idleEndsAnAllWait();
    void threadFocusPausesTheProcess();
    void emptyGroupIsAnError();
    void noCurrentGroupIsAnError_data();
    void noCurrentGroupIsAnError();
    void rankEndingDuringWaitCountsAsStopped();

private:
    // Answers the next modal progress dialog by injecting the stop texts in
    // turn, each once the bar has taken the previous one.
    void stopDuringWait(const QStringList &stoppedRanks, QStringList *bars);
    // The stop a paused rank reports.
    QString stopText(const QString &stoppedRanks) const;
    QStringList pausedNodes() const;

    std::unique_ptr<SessionFixture> mFixture;
    std::unique_ptr<VProcessGroup> mAll;
    std::unique_ptr<VProcessGroup> mOther;
    RecordingListener mListener;
    // Owns the answering timers of one test, so none outlives it.
    std::unique_ptr<QObject> mContext;
};

// The order matters: the session has to exist before groups can take its ranks, and the record of
// sent commands is cleared last, so that the tests see only what the query sends.
void TestPauseQuery::init()
{
    mContext = std::make_unique<QObject>();
    mFixture = std::make_unique<SessionFixture>(4);
    VProcess::setVProcessListener(&mListener);
    mAll = std::make_unique<VProcessGroup>(QStringLiteral("All"), Qt::red);
    mAll->addProcesses(ranks("0-3"));
    mOther = std::make_unique<VProcessGroup>(QStringLiteral("Odd %1"), Qt::blue);
    mOther->addProcesses(ranks("1,3"));
    VProcessGroup::setCurrent(mAll.get());
    // Index 1 is rank 1, one of the two running ranks. The thread focus test depends on it.
    mAll->setCurrentProcessByIndex(1);
    Morphable::setFocusMode(FocusGroup);
    VProcess::setRunning(ranks("1-2"), true);
    mFixture->backend.clearSent();
}

// The context goes first, so no armed answer can fire while the rest is taken down. The groups go
// before the session, and the focus mode is set back because it is shared by all tests.
void TestPauseQuery::cleanup()
{
    mContext.reset();
    mOther.reset();
    mAll.reset();
    VProcess::setVProcessListener(nullptr);
    mFixture.reset();
    Morphable::setFocusMode(FocusGroup);
}

QStringList TestPauseQuery::pausedNodes() const
{
    // One entry for each pause command, so a result of {"1-2"} also shows that a single command
    // covered both ranks.
    QStringList nodes;
    for (const ScriptedBackend::Sent &sent : mFixture->backend.sentNamed(QStringLiteral("pause")))
        nodes << sent.nodes.toString(false);
    return nodes;
}

QString TestPauseQuery::stopText(const QString &stoppedRanks) const
{
    // A pause expects no answer of its own: the stop comes unasked.
    return ScriptedBackend::stopText(-1, ranks(stoppedRanks), 3);
}

// Each entry is a rank list such as "1" that stopText() turns into a message. For {"1", "2"} the
// bar reads "0/2", rank 1 stops, the bar reads "1/2", rank 2 stops and the dialog closes, which
// ends the loop. The list of bars belongs to the caller and has to live until the query returns.
void TestPauseQuery::stopDuringWait(const QStringList &stopTexts, QStringList *bars)
{
    // Shared, because the answer can be called again for the same dialog after this function has
    // returned, and must then go on where it left off.
    auto next = std::make_shared<int>(0);
    answerNextModal<QProgressDialog>(mContext.get(), [this, stopTexts, bars, next](QProgressDialog *dialog) {
        // Re-answered while still up: report what is left, one at a time.
        while (*next < stopTexts.size() && dialog->isVisible()) {
            // Read before the stop is injected, so each entry shows the count reached by the
            // previous stops.
            bars->append(QStringLiteral("%1/%2").arg(dialog->value()).arg(dialog->maximum()));
            mFixture->backend.injectNow(stopText(stopTexts.at((*next)++)));
        }
        // The texts did not suffice to end the wait. The extra entry makes the caller's comparison
        // fail, as no list expected from this helper ends in "open".
        if (dialog->isVisible())
            bars->append(QStringLiteral("%1/%2 open").arg(dialog->value()).arg(dialog->maximum()));
    });
}

void TestPauseQuery::stoppedGroupGoesOnAtOnce()
{
    // Now no rank of the group runs, so the query has nothing to ask or send and answers true.
    VProcess::setRunning(ranks("1-2"), false);
    PauseQuery query(nullptr);
    // No box may come up: a modal one would hang the test, so fail it instead.
    answerNextModal<QWidget>(mContext.get(), [](QWidget *widget) {
        widget->close();
        QFAIL("no question expected");
    });
    QVERIFY(query.pauseGroupAndContinue());
    QVERIFY(pausedNodes().isEmpty());
}

void TestPauseQuery::pausesOnlyTheRunningMembers()
{
    QString question;
    QStringList bars;
    // The question box comes up first and the progress dialog after it. Both answers are armed
    // here because the call below does not return in between.
    clickNextMessageBox(mContext.get(), QMessageBox::Ok, &question);
    stopDuringWait({"1",
                    "2"},
                   &bars);
    PauseQuery query(nullptr);
    QVERIFY(query.pauseGroupAndContinue());
    QVERIFY2(question.contains(QStringLiteral("The above processes in the current group (All) "
                                              "will be paused.")),
             qPrintable(question));
    QCOMPARE(pausedNodes(), QStringList{"1-2"});
    QCOMPARE(query.pauseSet().toString(false), QStringLiteral("1-2"));
    // The maximum is 2, the number of ranks being paused, not the 4 members of the group.
    QCOMPARE(bars, (QStringList{"0/2", "1/2"}));
}

void TestPauseQuery::stopsOutsideThePauseSetDoNotCount()
{
    // Group "Odd %1" holds ranks 1 and 3; only rank 1 runs. A name with a
    // placeholder in it shows as written.
    QString question;
    QStringList bars;
    clickNextMessageBox(mContext.get(), QMessageBox::Ok, &question);
    stopDuringWait({"0,2-3",
                    "1"},
                   &bars);
    PauseQuery query(nullptr);
    // The group is passed in, so the question names it and does not speak of the current group.
    QVERIFY(query.pauseGroupAndContinue(mOther.get()));
    QVERIFY2(question.contains(QStringLiteral("The above processes in the group Odd %1 will be "
                                              "paused.")),
             qPrintable(question));
    // Ranks 0, 2 and 3 are not in the pause set {1}, so their stop leaves the bar at 0 of 1 and
    // the second entry equals the first. Nor do they show up in the stopped set.
    QCOMPARE(bars, (QStringList{"0/1", "0/1"}));
    QCOMPARE(query.stoppedSet().toString(false), QStringLiteral("1"));
}

void TestPauseQuery::cancelSendsNoPause()
{
    clickNextMessageBox(mContext.get(), QMessageBox::Cancel);
    PauseQuery query(nullptr);
    // The question comes before anything is sent, so refusing it leaves both ranks running.
    QVERIFY(!query.pauseAllAndContinue(false));
    QVERIFY(pausedNodes().isEmpty());
}

void TestPauseQuery::cancelledWaitAnswersFalse()
{
    clickNextMessageBox(mContext.get(), QMessageBox::Ok);
    // The question was accepted, so the pause is already out when the wait is cancelled. The
    // answer is still false, which tells the caller not to go on with its operation.
    answerNextModal<QProgressDialog>(mContext.get(), [](QProgressDialog *dialog) { dialog->cancel(); });
    PauseQuery query(nullptr);
    QVERIFY(!query.pauseAllAndContinue(false));
    // The pause that went out stays in force.
    QCOMPARE(pausedNodes(), QStringList{"1-2"});
}

void TestPauseQuery::windowGoneDuringWaitAnswersFalse()
{
    // On the heap, because the answer below deletes it in the middle of the query. The query then
    // has to return without its parent window or its dialog.
    auto *window = new QWidget;
    clickNextMessageBox(mContext.get(), QMessageBox::Ok);
    // The window goes, with the waiting dialog, while the wait runs.
    answerNextModal<QProgressDialog>(mContext.get(), [window](QProgressDialog *) { delete window; });
    PauseQuery query(window);
    QVERIFY(!query.pauseAllAndContinue(false));
    QCOMPARE(pausedNodes(), QStringList{"1-2"});
}

void TestPauseQuery::idleEndsAnAllWait()
{
    IdleWatcher idle;
    OfflineSupport::setIdleWatcher(&idle);
    QStringList bars;
    clickNextMessageBox(mContext.get(), QMessageBox::Ok);
    // The answer can be called again while the dialog is up; the stage makes sure that the stop
    // and the idle signal are given only once.
    auto stage = std::make_shared<int>(0);
    answerNextModal<QProgressDialog>(mContext.get(), [this, &idle, &bars, stage](QProgressDialog *dialog) {
        if (*stage == 0) {
            mFixture->backend.injectNow(stopText("1-2"));
            // Every rank stopped, but only the idle signal ends this wait.
            bars << QStringLiteral("%1/%2 %3")
                            .arg(dialog->value())
                            .arg(dialog->maximum())
                            .arg(dialog->isVisible() ? "open" : "closed");
            *stage = 1;
            emit idle.idle();
        }
    });
    PauseQuery query(nullptr);
    // With true the call waits for the idle signal. The bar is full at 2 of 2 and the dialog is
    // still open until idle() is emitted.
    const bool result = query.pauseAllAndContinue(true);
    // Taken back before the first check, since a failing check returns at once and would leave a
    // pointer to a watcher that no longer exists.
    OfflineSupport::setIdleWatcher(nullptr);
    QVERIFY(result);
    QCOMPARE(bars, QStringList{"2/2 open"});
}

void TestPauseQuery::threadFocusPausesTheProcess()
{
    Morphable::setFocusMode(FocusThread);
    QString question;
    QStringList bars;
    clickNextMessageBox(mContext.get(), QMessageBox::Ok, &question);
    stopDuringWait({"1"}, &bars);
    PauseQuery query(nullptr);
    // A single thread cannot be paused on its own, so the whole current process, rank 1, is. Rank
    // 2 runs too but is not in focus and gets no pause.
    QVERIFY(query.pauseCurrentFocusAndContinue());
    QCOMPARE(pausedNodes(), QStringList{"1"});
    QCOMPARE(query.pauseSet().toString(false), QStringLiteral("1"));
}

void TestPauseQuery::emptyGroupIsAnError()
{
    VProcessGroup empty(QStringLiteral("Empty"), Qt::green);
    PauseQuery query(nullptr);
    // No answer is armed here, because the error box does not hold up the call.
    QVERIFY(!query.pauseGroupAndContinue(&empty));
    // The box does not block: it is up after the answer.
    QMessageBox *box = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *shown = qobject_cast<QMessageBox *>(widget); shown && shown->isVisible())
            box = shown;
    }
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Error"));
    QCOMPARE(box->text(), QStringLiteral("You cannot perform this operation without a current "
                                         "process.\nMake sure you have a non-empty process "
                                         "group selected."));
    // Closed by hand: noCurrentGroupIsAnError() counts the visible message boxes and would find
    // this one too.
    box->close();
    QVERIFY(pausedNodes().isEmpty());
}

void TestPauseQuery::noCurrentGroupIsAnError_data()
{
    // Selects one of three entry points, which all have to survive a missing current group.
    QTest::addColumn<int>("operation");
    QTest::newRow("group") << 0;
    QTest::newRow("process") << 1;
    QTest::newRow("focus") << 2;
}

void TestPauseQuery::noCurrentGroupIsAnError()
{
    QFETCH(int, operation);
    // Refresh after the session ended: no current group is left.
    VProcessGroup::setCurrent(nullptr);
    PauseQuery query(nullptr);
    // Starts as true, so the check below can pass only if the call answered false.
    bool result = true;
    switch (operation) {
    case 0:
        result = query.pauseGroupAndContinue();
        break;
    case 1:
        result = query.pauseProcessAndContinue();
        break;
    default:
        result = query.pauseCurrentFocusAndContinue();
    }
    QVERIFY(!result);
    QStringList titles;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *shown = qobject_cast<QMessageBox *>(widget); shown && shown->isVisible()) {
            titles << shown->windowTitle();
            shown->close();
        }
    }
    // Exactly one box: a second one would add a title and fail the comparison.
    QCOMPARE(titles, QStringList{"Error"});
    QVERIFY(pausedNodes().isEmpty());
}

void TestPauseQuery::rankEndingDuringWaitCountsAsStopped()
{
    clickNextMessageBox(mContext.get(), QMessageBox::Ok);
    QStringList bars;
    answerNextModal<QProgressDialog>(mContext.get(), [this, &bars](QProgressDialog *dialog) {
        mFixture->backend.injectNow(stopText("1"));
        bars << QStringLiteral("%1/%2").arg(dialog->value()).arg(dialog->maximum());
        // Rank 2 dies instead of stopping: it will never report a stop.
        VProcess::finishedDueToCriticalError(ranks("2"));
        // Sent after the state has changed, so whoever handles the signal finds rank 2 already
        // ended.
        emit mFixture->session->finishedDueToCriticalError(ranks("2"));
    });
    PauseQuery query(nullptr);
    QVERIFY(query.pauseGroupAndContinue());
    QCOMPARE(bars, QStringList{"1/2"});
    // The ended rank is counted as stopped. Otherwise the bar would stay at 1 of 2 and the wait
    // would have no end.
    QCOMPARE(query.stoppedSet().toString(false), QStringLiteral("1-2"));
}

QTEST_MAIN(TestPauseQuery)
#include "tst_pausequery.moc"
