/*
 * Tests the please-wait dialog alone and then together with real thread tasks. The first two tests
 * read its widgets by object name; the others start a task through the manager and hold its
 * progress object. The blocking showPleaseWait() is operated by a zero-delay timer queued
 * beforehand, which fires inside the dialog's event loop. The Cancel button must keep the window
 * open until the task ends, while Escape must close it immediately.
 */
#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "common/tasks/ui/backgroundtaskdialogs.h"
#include "common/tasks/ui/backgroundtaskprogressdialog.h"

#include "taskreceiver.h"
#include "testtasks.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>
#include <QtTest>

namespace {
BackgroundTaskProgressDialog *findDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<BackgroundTaskProgressDialog *>(widget);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

QString labelText(QWidget *dialog, const char *name)
{
    auto *label = dialog->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<none>");
}
} // namespace

class TestBackgroundTaskProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void dialogForm();
    void progressBarSwitchesFromBusy();
    void delayedDialogNotShownForAShortTask();
    void cancelButtonShowsCancellingUntilTheEnd();
    void escapeClosesAtOnceAndCancels();
};

void TestBackgroundTaskProgress::initTestCase()
{
    registerTestTasks();
    // Hands the dialog functions to the task model; the tests below that call showPleaseWait()
    // rely on it.
    BackgroundTaskDialogs::install();
}

void TestBackgroundTaskProgress::cleanupTestCase()
{
    QThreadPool::globalInstance()->waitForDone(10000);
}

void TestBackgroundTaskProgress::dialogForm()
{
    BackgroundTaskProgressDialog dialog(nullptr);
    // These object names are a contract with the form: the tests find the widgets by them, and the
    // notice test recognises the dialog by its own.
    QCOMPARE(dialog.objectName(), QStringLiteral("BackgroundTaskProgressDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Please Wait"));
    QCOMPARE(labelText(&dialog, "label"), QStringLiteral("Please Wait..."));
    QCOMPARE(labelText(&dialog, "label_2"), QString());
    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(box);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Cancel);
    // A default Cancel button would let a stray Return abort the task.
    QVERIFY(!box->button(QDialogButtonBox::Cancel)->isDefault());
    dialog.setName(QStringLiteral("File Search"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("File Search"));
}

void TestBackgroundTaskProgress::progressBarSwitchesFromBusy()
{
    BackgroundTaskProgressDialog dialog(nullptr);
    auto *bar = dialog.findChild<QProgressBar *>(QStringLiteral("progressBar"));
    // A range of 0 to 0 is how QProgressBar shows that it is busy, so the maximum tells the two
    // states apart.
    QCOMPARE(bar->maximum(), 0);
    dialog.setProgress(40);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 40);
    // Any negative value returns the bar to busy, even after a percentage was shown.
    dialog.setProgress(-1);
    QCOMPARE(bar->maximum(), 0);
}

void TestBackgroundTaskProgress::delayedDialogNotShownForAShortTask()
{
    BackgroundTaskManager manager;
    TaskReceiver receiver;
    bool dialogSeen = false;
    // The caller owns the progress object, which is why it can still be queried after the task has
    // ended.
    const std::unique_ptr<BackgroundTaskProgress> progress(
        manager.addThreadTaskWP(BackgroundTaskManager::SourceFiles, QStringLiteral("EchoTask"), {},
                                "Echo", "w", &receiver, "threadFinished", nullptr, true));
    QVERIFY(progress);
    QVERIFY(progress->isRunning());
    // Looks for the dialog at every status change while the task runs, so a window that came and
    // went in between would not be missed at those moments.
    connect(progress.get(), &ProgressObject::statusTextChanged, this,
            [&] { dialogSeen = dialogSeen || findDialog(); });
    // The delay of 5000 ms is meant to be far longer than the task, so the end arrives while the
    // dialog is still pending.
    progress->showPleaseWaitAfter(5000);
    QVERIFY(progress->isPleaseWaitPending());
    QTRY_VERIFY_WITH_TIMEOUT(!receiver.threadEnds.isEmpty(), 10000);
    QVERIFY(progress->isFinished());
    // The end stopped the delay: the dialog can no longer come.
    QVERIFY(!progress->isPleaseWaitPending());
    QVERIFY(!dialogSeen);
    QVERIFY(!findDialog());
}

void TestBackgroundTaskProgress::cancelButtonShowsCancellingUntilTheEnd()
{
    BackgroundTaskManager manager;
    TaskReceiver receiver;
    const std::unique_ptr<BackgroundTaskProgress> progress(manager.addThreadTaskWP(
        BackgroundTaskManager::SourceFiles, QStringLiteral("WaitForCancelTask"), {}, "File Search",
        "Searching...", &receiver, "threadFinished", nullptr, true));
    // The lambda only records what it sees and the checks follow outside, since a failing QCOMPARE
    // inside it would leave just the lambda and not the test.
    QString titleShown;
    QString detailShown;
    QString waitAfterCancel;
    bool openAfterCancel = false;
    // Must be queued before showPleaseWait(), which blocks; the timer then fires in the dialog's
    // event loop. That blocking also keeps the captured locals alive.
    QTimer::singleShot(0, this, [&] {
        BackgroundTaskProgressDialog *dialog = findDialog();
        if (!dialog)
            return;
        titleShown = dialog->windowTitle();
        detailShown = labelText(dialog, "label_2");
        // The click reaches the progress object through direct signal connections, so the changed
        // texts can be read on the next lines.
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        waitAfterCancel = labelText(dialog, "label");
        // An empty detail line shows that the waiting text was cleared, and the visibility that
        // the button did not close the window.
        openAfterCancel = dialog->isVisible() && labelText(dialog, "label_2").isEmpty();
    });
    progress->showPleaseWait();
    QCOMPARE(titleShown, QStringLiteral("File Search"));
    QCOMPARE(detailShown, QStringLiteral("Waiting to start"));
    QCOMPARE(waitAfterCancel, QStringLiteral("Cancelling..."));
    QVERIFY(openAfterCancel);
    // The dialog stayed until the end came.
    QCOMPARE(receiver.threadEnds.size(), 1);
    // No wait is needed: the finished signal closed the dialog, so the end has been delivered by
    // now.
    QCOMPARE(receiver.threadEnds.first().ok, false);
    QVERIFY(!findDialog());
}

void TestBackgroundTaskProgress::escapeClosesAtOnceAndCancels()
{
    BackgroundTaskManager manager;
    TaskReceiver receiver;
    const std::unique_ptr<BackgroundTaskProgress> progress(manager.addThreadTaskWP(
        BackgroundTaskManager::SourceFiles, QStringLiteral("WaitForCancelTask"), {}, "n", "w",
        &receiver, "threadFinished", nullptr, true));
    // Queued first for the same reason as in the Cancel test: the next call does not return while
    // the dialog is open.
    QTimer::singleShot(0, this, [&] {
        if (BackgroundTaskProgressDialog *dialog = findDialog())
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    progress->showPleaseWait();
    QVERIFY(!findDialog());
    QVERIFY(progress->isCancelled());
    // Escape ends the dialog without waiting for the task, so its end may still be on the way and
    // has to be awaited.
    QTRY_VERIFY_WITH_TIMEOUT(!receiver.threadEnds.isEmpty(), 10000);
    QCOMPARE(receiver.threadEnds.first().ok, false);
}

// Widgets need a QApplication, which this main provides.
QTEST_MAIN(TestBackgroundTaskProgress)
#include "moc_taskreceiver.cpp"
#include "moc_testtasks.cpp"
#include "tst_backgroundtaskprogress.moc"
