/*
 * Drives a StartupProgressDialog with process counts, messages and output, then reads back what
 * the user would see. The helpers look widgets up by object name, so those names are part of what
 * the tests depend on. Message boxes open without blocking: openBox() hands over the open box and
 * answer() clicks one of its buttons while the test carries on. Most tests keep the dialog on the
 * stack; the two deletion tests create it with new and watch it through a QPointer, because there
 * the dialog has to delete itself.
 */
#include "common/mainwindow/startupprogressdialog.h"
#include "common/mainwindow/viewer.h"
#include "common/utils/suiteenv.h"
#include "debugger/responses/outputresponse.h"

#include <QtTest>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Both the type and the object name must match, so renaming a widget in the dialog breaks these
// tests. Callers dereference the result at once.
template<typename T>
T *part(QWidget &dialog, const char *name)
{
    T *found = dialog.findChild<T *>(QLatin1String(name));
    Q_ASSERT(found);
    return found;
}

QString status(QWidget &dialog)
{
    return part<QLabel>(dialog, "mStatusLabel")->text();
}

QString connected(QWidget &dialog)
{
    return part<QLabel>(dialog, "connectedLabel")->text();
}

QString ready(QWidget &dialog)
{
    return part<QLabel>(dialog, "readyLabel")->text();
}

// A null box fails the test, but QVERIFY returns only from this helper, so the calling test runs
// on. The click is delivered before the function returns, which lets callers check signals
// straight afterwards.
void answer(QMessageBox *box, QMessageBox::StandardButton button)
{
    QVERIFY(box);
    box->button(button)->click();
}

} // namespace

class TestStartupProgressDialog : public QObject
{
    Q_OBJECT

private slots:
    void startsWaiting();
    void countsConnectedAndReady();
    void debuggedStarterIsNotCounted_data();
    void debuggedStarterIsNotCounted();
    void unknownTotalIsNeverReached();
    void countsStayAtOrAboveZero();
    void readyReachesTotalWithoutConnections();
    void userMessageHidesLaterStatus();
    void firstOutputOpensThePane();
    void escapeAsksTheCancelQuestion();
    void yesCancelsOnceFromTheButton();
    void noDoesNothing();
    void deletionDuringQuestionWaitsForIt();
    void deletionDuringHelpWaitsForIt();
    void manualLaunch();
    void pauseButtonFollowsTheSetting_data();
    void pauseButtonFollowsTheSetting();
    void titleNamesTheProgram();
};

void TestStartupProgressDialog::startsWaiting()
{
    StartupProgressDialog dialog(nullptr, QString(), 16);
    QCOMPARE(status(dialog), QStringLiteral("Starting job - please wait..."));
    QCOMPARE(connected(dialog), QStringLiteral("0/16"));
    QCOMPARE(ready(dialog), QStringLiteral("0/16"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Listening for your program"));
    QVERIFY(dialog.isModal());
    // The dialog is never shown here, so isVisible() would be false for every child. isHidden()
    // tells the widgets that were hidden on purpose from those that merely wait for their parent.
    QVERIFY(part<QPushButton>(dialog, "helpButton")->isHidden());
    QVERIFY(part<Viewer>(dialog, "output")->isHidden());
    QCOMPARE(part<QPushButton>(dialog, "outputButton")->text(), QStringLiteral("&Output >>"));
    QVERIFY(dialog.isFixedSizeConstraint());
    QCOMPARE(part<QProgressBar>(dialog, "connectedProgress")->maximum(), 16);
}

void TestStartupProgressDialog::countsConnectedAndReady()
{
    StartupProgressDialog dialog(nullptr, QString(), 4);
    // The arguments are increments, not totals: 3 and then 1 make 4 of 4, and only then does the
    // status move on from connecting to being ready.
    dialog.processesConnected(3);
    QCOMPARE(status(dialog), QStringLiteral("Waiting for all processes to connect..."));
    QCOMPARE(connected(dialog), QStringLiteral("3/4"));
    dialog.processesConnected(1);
    QCOMPARE(status(dialog), QStringLiteral("Waiting for all processes to be ready..."));
    dialog.processesReady(4);
    QCOMPARE(status(dialog), QStringLiteral("All processes ready"));
    QCOMPARE(ready(dialog), QStringLiteral("4/4"));
    QCOMPARE(part<QProgressBar>(dialog, "readyProgress")->value(), 4);
    // A disconnection replaces even the final status, and the connected count drops from 4 to 3.
    dialog.processesDisconnected(1);
    QCOMPARE(status(dialog), QStringLiteral("Process disconnected"));
    QCOMPARE(connected(dialog), QStringLiteral("3/4"));
}

void TestStartupProgressDialog::debuggedStarterIsNotCounted_data()
{
    QTest::addColumn<QString>("starter");
    QTest::addColumn<QString>("expected");
    // A null starter stands for not calling setMpirunName at all, so this row checks the name the
    // dialog uses by default.
    QTest::newRow("default") << QString() << "mpirun connected - please wait...";
    QTest::newRow("named") << "srun" << "srun connected - please wait...";
}

void TestStartupProgressDialog::debuggedStarterIsNotCounted()
{
    QFETCH(QString, starter);
    QFETCH(QString, expected);
    StartupProgressDialog dialog(nullptr, QString(), 4);
    dialog.setDebugStarterProcess(true);
    if (!starter.isNull())
        dialog.setMpirunName(starter);
    // With a debugged starter the first connection is the starter itself: it changes the status
    // but leaves the count at 0. The second connection is the first one counted.
    dialog.processesConnected(1);
    QCOMPARE(status(dialog), expected);
    QCOMPARE(dialog.connectedCount(), 0);
    dialog.processesConnected(1);
    QCOMPARE(dialog.connectedCount(), 1);
    // The starter reports ready together with two processes.
    dialog.processesReady(3);
    QCOMPARE(dialog.readyCount(), 2);
    // The starter is taken off once only. The report of 3 gave 2, and this one counts in full: 2 +
    // 1 = 3.
    dialog.processesReady(1);
    QCOMPARE(dialog.readyCount(), 3);
}

void TestStartupProgressDialog::unknownTotalIsNeverReached()
{
    // A total of -1 means the number of processes is not known. There is nothing to show as a
    // fraction, so both labels are hidden, and a progress bar whose minimum and maximum are both 0
    // shows a busy indicator.
    StartupProgressDialog dialog(nullptr, QString(), -1);
    QVERIFY(part<QLabel>(dialog, "connectedLabel")->isHidden());
    QVERIFY(part<QLabel>(dialog, "readyLabel")->isHidden());
    QCOMPARE(part<QProgressBar>(dialog, "readyProgress")->maximum(), 0);
    dialog.processesConnected(1);
    QCOMPARE(status(dialog), QStringLiteral("Waiting for all processes to connect..."));
    dialog.processesReady(1);
    QVERIFY(status(dialog) != QStringLiteral("All processes ready"));
    QCOMPARE(dialog.connectedCount(), 1);
    QCOMPARE(dialog.readyCount(), 1);
    // Counts gathered while the total was unknown are kept, so the label comes back as 1/2 and not
    // as 0/2.
    dialog.setTotalProcesses(2);
    QVERIFY(!part<QLabel>(dialog, "readyLabel")->isHidden());
    QCOMPARE(ready(dialog), QStringLiteral("1/2"));
}

void TestStartupProgressDialog::countsStayAtOrAboveZero()
{
    StartupProgressDialog dialog(nullptr, QString(), 16);
    dialog.processesConnected(2);
    // Taking 5 from 2 stops at 0, and a negative number of connections further down is not
    // subtracted either.
    dialog.processesDisconnected(5);
    QCOMPARE(dialog.connectedCount(), 0);
    dialog.processesUnready(3);
    QCOMPARE(dialog.readyCount(), 0);
    dialog.processesConnected(-4);
    QCOMPARE(dialog.connectedCount(), 0);
    // The label shows the real count even above the total, 20/16, while the bar stops at its
    // maximum of 16.
    dialog.processesConnected(20);
    QCOMPARE(connected(dialog), QStringLiteral("20/16"));
    QCOMPARE(part<QProgressBar>(dialog, "connectedProgress")->value(), 16);
    // The smallest int has no positive counterpart in an int, so it cannot simply be negated. The
    // count is at least 20 by now, so adding the largest int would overflow; the result must stay
    // at the largest int instead.
    dialog.processesDisconnected(std::numeric_limits<int>::min());
    dialog.processesConnected(std::numeric_limits<int>::max());
    QCOMPARE(dialog.connectedCount(), std::numeric_limits<int>::max());
}

void TestStartupProgressDialog::readyReachesTotalWithoutConnections()
{
    StartupProgressDialog dialog(nullptr, QString(), 2);
    dialog.processesConnected(1);
    // Readiness is compared with the total and not with the connected count: 2 of 2 are ready
    // although only 1 connection was reported.
    dialog.processesReady(2);
    QCOMPARE(status(dialog), QStringLiteral("All processes ready"));
}

void TestStartupProgressDialog::userMessageHidesLaterStatus()
{
    StartupProgressDialog dialog(nullptr, QString(), 4);
    // A user message covers the status without stopping it. Changes made meanwhile are remembered,
    // and an empty message uncovers the latest of them, here the disconnection and not the earlier
    // connection. A second empty message has nothing to uncover and changes nothing.
    dialog.showUserMessage(QStringLiteral("Waiting for licence"));
    dialog.processesConnected(1);
    QCOMPARE(status(dialog), QStringLiteral("Waiting for licence"));
    dialog.processesDisconnected(1);
    dialog.showUserMessage(QString());
    QCOMPARE(status(dialog), QStringLiteral("Process disconnected"));
    dialog.showUserMessage(QString());
    QCOMPARE(status(dialog), QStringLiteral("Process disconnected"));
}

void TestStartupProgressDialog::firstOutputOpensThePane()
{
    StartupProgressDialog dialog(nullptr, QString(), 4);
    auto *button = part<QPushButton>(dialog, "outputButton");
    // Inside this test the variable hides the helper function of the same name. The response stays
    // owned by the test, which is why it can be passed to appendOutput twice.
    auto answer = std::make_unique<OutputResponse>(QStringLiteral("output"));
    answer->setContent("target", "output", "hello\n", "hello\n");
    dialog.appendOutput(answer.get());
    QVERIFY(button->isChecked());
    QCOMPARE(button->text(), QStringLiteral("<< &Output"));
    QVERIFY(!part<Viewer>(dialog, "output")->isHidden());
    QVERIFY(!dialog.isFixedSizeConstraint());
    // Once the user has closed the pane, further output must not open it again. The text is still
    // collected, so the hidden viewer ends with 2 lines.
    button->setChecked(false);
    dialog.appendOutput(answer.get());
    QVERIFY(!button->isChecked());
    QCOMPARE(part<Viewer>(dialog, "output")->lines(), 2);
}

void TestStartupProgressDialog::escapeAsksTheCancelQuestion()
{
    StartupProgressDialog dialog(nullptr, QString(), 4);
    dialog.show();
    // A plain QDialog closes on Escape. This one has to stay visible and ask first, with the box
    // already open when the key event returns.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QMessageBox *box = dialog.openBox();
    QVERIFY(box);
    QVERIFY(box->text().startsWith(QStringLiteral("Cancelling startup may potentially")));
    QCOMPARE(box->windowTitle(), QStringLiteral("Warning"));
    QSignalSpy cancel(&dialog, &StartupProgressDialogBase::cancel);
    answer(box, QMessageBox::Yes);
    QCOMPARE(cancel.size(), 1);
}

void TestStartupProgressDialog::yesCancelsOnceFromTheButton()
{
    StartupProgressDialog dialog(nullptr, QString(), 4);
    dialog.show();
    QSignalSpy cancel(&dialog, &StartupProgressDialogBase::cancel);
    auto *button = part<QPushButton>(dialog, "cancelButton");
    QTest::mouseClick(button, Qt::LeftButton);
    answer(dialog.openBox(), QMessageBox::Yes);
    QCOMPARE(cancel.size(), 1);
    // With the button disabled after Yes, a second click cannot ask again or emit cancel twice.
    QVERIFY(!button->isEnabled());
}

void TestStartupProgressDialog::noDoesNothing()
{
    StartupProgressDialog dialog(nullptr, QString(), 4);
    dialog.show();
    QSignalSpy cancel(&dialog, &StartupProgressDialogBase::cancel);
    // The slot is called directly, without a mouse event; answering No has to leave the button
    // enabled for another try.
    dialog.cancelButton_pressed();
    answer(dialog.openBox(), QMessageBox::No);
    QCOMPARE(cancel.size(), 0);
    QVERIFY(part<QPushButton>(dialog, "cancelButton")->isEnabled());
}

void TestStartupProgressDialog::deletionDuringQuestionWaitsForIt()
{
    // The dialog is on the heap because it is to delete itself; the QPointer turns null when that
    // happens.
    QPointer<StartupProgressDialog> dialog = new StartupProgressDialog(nullptr, QString(), 4);
    dialog->show();
    QSignalSpy cancel(dialog.data(), &StartupProgressDialogBase::cancel);
    dialog->cancelButton_pressed();
    QPointer<QMessageBox> box = dialog->openBox();
    dialog->safeDeleteLater();
    // This carries out any deferred deletion already posted, so a dialog that had simply called
    // deleteLater() would be gone by the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog);
    answer(box, QMessageBox::Yes);
    // Deletion has already been asked for, so even Yes must not emit cancel any more.
    QCOMPARE(cancel.size(), 0);
    // The dialog also has to survive the click itself. It goes later, from the event loop that the
    // next line runs for up to 5 seconds.
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 5000);
}

void TestStartupProgressDialog::deletionDuringHelpWaitsForIt()
{
    QPointer<StartupProgressDialog> dialog = new StartupProgressDialog(nullptr, QString(), 4);
    dialog->setManualLaunch(true);
    dialog->setKIVDebuggerCommandLine(QStringLiteral("kiv-client --port 4000"));
    dialog->show();
    dialog->helpButton_clicked();
    QMessageBox *box = dialog->openBox();
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Manual Launch Help"));
    // The help text adds PROGRAM to the command line it was given, so the user sees where the
    // program's name belongs.
    QVERIFY(box->text().contains(QStringLiteral("<tt>kiv-client --port 4000 PROGRAM</tt>")));
    dialog->safeDeleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog);
    // The help box holds deletion back just as the cancel question does, and closing it with Ok
    // releases the dialog.
    answer(box, QMessageBox::Ok);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 5000);
}

void TestStartupProgressDialog::manualLaunch()
{
    StartupProgressDialog dialog(nullptr, QString(), 4);
    // Manual launch swaps the two buttons: help appears and output disappears. Turning it off has
    // to swap them back.
    dialog.setManualLaunch(true);
    QCOMPARE(status(dialog), QStringLiteral("Waiting for you to start the job..."));
    QVERIFY(!part<QPushButton>(dialog, "helpButton")->isHidden());
    QVERIFY(part<QPushButton>(dialog, "outputButton")->isHidden());
    dialog.setManualLaunch(false);
    QVERIFY(part<QPushButton>(dialog, "helpButton")->isHidden());
    QVERIFY(!part<QPushButton>(dialog, "outputButton")->isHidden());
}

void TestStartupProgressDialog::pauseButtonFollowsTheSetting_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("shown");
    // A null value means the variable is removed from the environment, which differs from setting
    // it to an empty text.
    QTest::newRow("unset") << QByteArray() << false;
    QTest::newRow("yes") << QByteArray("1") << true;
    // The content counts and not just the presence of the variable: "no" is set but still hides
    // the button.
    QTest::newRow("no") << QByteArray("no") << false;
}

void TestStartupProgressDialog::pauseButtonFollowsTheSetting()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, shown);
    if (value.isNull())
        qunsetenv("STRIX_SHOW_STARTUP_PAUSE_BUTTON");
    else
        qputenv("STRIX_SHOW_STARTUP_PAUSE_BUTTON", value);
    // Environment values are cached, so the cache has to be dropped after the change and before
    // the dialog is built; otherwise the dialog could see the previous row's value.
    discardEnvCache();
    StartupProgressDialog dialog(nullptr, QString(), 4);
    auto *pause = part<QPushButton>(dialog, "pauseButton");
    QCOMPARE(!pause->isHidden(), shown);
    QSignalSpy spy(&dialog, &StartupProgressDialogBase::pause);
    // click() works on a hidden button too, so the signal is checked in every row, whether or not
    // the button is shown.
    pause->click();
    QCOMPARE(spy.size(), 1);
    // The variable belongs to the whole process, so it is removed, and the cache dropped again,
    // before later tests run.
    qunsetenv("STRIX_SHOW_STARTUP_PAUSE_BUTTON");
    discardEnvCache();
}

void TestStartupProgressDialog::titleNamesTheProgram()
{
    // With a program name the title names it; the null name used in startsWaiting gives the
    // general listening title instead.
    StartupProgressDialog dialog(nullptr, QStringLiteral("a.out"), 4);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Connecting to a.out"));
}

QTEST_MAIN(TestStartupProgressDialog)
#include "tst_startupprogressdialog.moc"
