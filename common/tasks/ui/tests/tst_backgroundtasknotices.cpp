/*
 * Drives a real task manager with 50 ms timeouts to check both windows it requests for slow tasks.
 * The static check notice must appear for the first slow check and not for the next, and closing
 * it must leave the process running. The please-wait dialog must carry the task's name and cancel
 * the task on Escape. The dialog functions and a temporary configuration are set up first, since
 * the notice and its checkboxes depend on them.
 */
#include "common/config/kivconfig.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/ui/backgroundtaskdialogs.h"
#include "taskreceiver.h"
#include "testtasks.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <memory>

namespace {
using Manager = BackgroundTaskManager;

// The visibility test skips a closed box that still waits for its deferred deletion.
QMessageBox *findNotice()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible() && box->windowTitle() == QLatin1String("Static Code Analysis"))
            return box;
    }
    return nullptr;
}
} // namespace

// The windows the task manager asks for when a task takes long.
class TestBackgroundTaskNotices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void staticCheckNoticeOncePerRun();
    void slowWrapperCreationShowsPleaseWait();

private:
    QTemporaryDir mConfigDir;
    std::unique_ptr<KIVConfig> mConfig;
};

void TestBackgroundTaskNotices::initTestCase()
{
    registerTestTasks();
    BackgroundTaskDialogs::install();
    QVERIFY(mConfigDir.isValid());
    // Constructing the object makes it the current instance, which the comparison below confirms.
    // Its files lie in the temporary directory, so the user's own settings stay untouched.
    mConfig = std::make_unique<KIVConfig>(mConfigDir.filePath(QStringLiteral("system")),
                                          mConfigDir.filePath(QStringLiteral("user")));
    QCOMPARE(KIVConfig::getInstance(), mConfig.get());
}

void TestBackgroundTaskNotices::cleanupTestCase()
{
    // Pool threads get up to ten seconds to end before the configuration is destroyed.
    QThreadPool::globalInstance()->waitForDone(10000);
    mConfig.reset();
}

void TestBackgroundTaskNotices::staticCheckNoticeOncePerRun()
{
    KIVConfig::getInstance()->setShowLintTimeout(true);
    // The 50 ms limits make tasks count as slow quickly; the sleep of 60 seconds outlasts the
    // waits of this test.
    Manager manager(50, 50);
    TaskReceiver receiver;
    QCOMPARE(manager.getTimeoutForTaskType(Manager::StaticCodeCheck), 50);
    manager.addProcessTask(Manager::StaticCodeCheck, QStringLiteral("sleep 60"), "n", "w",
                           &receiver, "processFinished");
    QTRY_VERIFY_WITH_TIMEOUT(findNotice(), 10000);
    QVERIFY(manager.staticCheckNoticeShown());
    // Showing the notice turns the timeout from 50 to -1, which is why the second check below
    // brings no window.
    QCOMPARE(manager.getTimeoutForTaskType(Manager::StaticCodeCheck), -1);
    QCOMPARE(manager.numTasks(), 1);
    findNotice()->close();
    // Keep checking stayed on: closing the notice cancels nothing.
    QCoreApplication::processEvents();
    QCOMPARE(receiver.processEnds.size(), 0);
    manager.addProcessTask(Manager::StaticCodeCheck, QStringLiteral("sleep 60"), "n", "w",
                           &receiver, "processFinished");
    // An absence cannot be polled for, so this waits 200 ms, four times the original timeout,
    // before looking.
    QTest::qWait(200);
    QVERIFY(!findNotice());
    manager.killAll(Manager::StaticCodeCheck);
    // Neither process had ended before, so the two ends expected here are those of both killed
    // checks.
    QTRY_VERIFY_WITH_TIMEOUT(receiver.processEnds.size() == 2, 10000);
}

void TestBackgroundTaskNotices::slowWrapperCreationShowsPleaseWait()
{
    Manager manager(50, 50);
    TaskReceiver receiver;
    QCOMPARE(manager.getTimeoutForTaskType(Manager::MpiWrapper), 50);
    QString title;
    // Runs inside the dialog's own event loop: answers it with Escape.
    QTimer answer;
    // The timer polls because the dialog appears at an unknown moment, possibly while
    // addThreadTask() is still blocked in it. It keeps running afterwards, and finds nothing once
    // the dialog is closed.
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, this, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(widget);
            if (dialog && dialog->isVisible()
                && dialog->objectName() == QLatin1String("BackgroundTaskProgressDialog")) {
                // The title is read before the key press, because Escape closes the dialog.
                title = dialog->windowTitle();
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
        }
    });
    answer.start();
    manager.addThreadTask(Manager::MpiWrapper, QStringLiteral("WaitForCancelTask"), {},
                          "MPI Wrapper Creator", "w", &receiver, "threadFinished", nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!receiver.threadEnds.isEmpty(), 10000);
    QCOMPARE(title, QStringLiteral("MPI Wrapper Creator"));
    // A task ended by cancelling is reported as not successful.
    QCOMPARE(receiver.threadEnds.first().ok, false);
}

QTEST_MAIN(TestBackgroundTaskNotices)
#include "moc_taskreceiver.cpp"
#include "moc_testtasks.cpp"
#include "tst_backgroundtasknotices.moc"
