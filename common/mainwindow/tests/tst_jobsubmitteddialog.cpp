/*
 * Plays the queue's part for the job dialog: the tests feed it job ids, listings and time-outs,
 * then read back its status text, selection and signals. FakePortal stands in for the remote side,
 * recording the calls made through it and giving prepared answers. Failures travel from the dialog
 * through the context given to displayQueue() and reach the portal as internalException calls,
 * which reported() turns into text. A failure to start needs an order of events: an id, a listing
 * that contains the job, then one that lacks it.
 */
#include "common/launch/launchconfig.h"
#include "common/launch/launchcontext.h"
#include "common/mainwindow/jobsubmitteddialog.h"
#include "common/protocol/exceptionbase.h"
#include "testing/fakeportal.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The host the queue command runs on and the launch context lives behind.
struct Host
{
    // The portal member exists before this body runs and is destroyed only after the destructor's
    // body, so the global pointer never outlives it. Tests declare Host first, so that it also
    // outlives the context and the dialog.
    Host() { Portal::setRemote(&portal, false); }
    ~Host() { Portal::setRemote(nullptr, false); }
    FakePortal portal;
};

// What the dialog handed to the launch context, as "code trace" lines.
QStringList reported(const FakePortal &portal)
{
    QStringList lines;
    for (const FakePortal::Call &call : portal.calls()) {
        if (call.method != QLatin1String("internalException"))
            continue;
        // value(0) gives an invalid variant if the argument is missing, so a malformed call shows
        // up as a line that does not match rather than as an access out of range.
        const auto error = call.arguments.value(0).value<ExceptionBase>();
        lines << QStringLiteral("%1 %2 %3")
                         .arg(error.getTraceAsNum())
                         .arg(error.getMessages().value(0))
                         .arg(call.arguments.value(1).toInt());
    }
    return lines;
}

} // namespace

class TestJobSubmittedDialog : public QObject
{
    Q_OBJECT
private slots:
    void waitsForTheJobId();
    void jobLine_data();
    void jobLine();
    void sameListingKeepsTheSelection();
    void lineMissingBrieflyIsNoFailure();
    void lineMissingTooLongFailsOnce();
    void submitFailureOnlyBeforeTheJobWasSeen();
    void cancelArrivesAfterClosing();
    void helpPage();
    void noQueueCommandNoListing();
    void queueListingIsPolled();
};

void TestJobSubmittedDialog::waitsForTheJobId()
{
    JobSubmittedDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Job Submitted"));
    QCOMPARE(dialog.statusText(), QStringLiteral("Waiting for the job to be submitted to the queue..."));
    // An empty id still moves the status on from submitting to starting; only the job's name is
    // left out of the text.
    dialog.setJobId(QString());
    QCOMPARE(dialog.statusText(), QStringLiteral("Waiting for job to start..."));
    // No id yet: listings are shown but nothing is looked for.
    dialog.setText(QStringLiteral("1 a\n2 b"));
    QVERIFY(!dialog.wasJobSeen());
    dialog.setJobId(QStringLiteral("77.host"));
    QCOMPARE(dialog.statusText(), QStringLiteral("Waiting for job '77.host' to start..."));
}

void TestJobSubmittedDialog::jobLine_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QString>("selected");
    QTest::newRow("full id") << "a.b.c" << "JOBID\na.b.c R\nx" << "a.b.c R";
    // An id of three parts is also found without its middle part: a.b.c matches a.c.
    QTest::newRow("short form of three parts") << "a.b.c" << "JOBID\nq a.c R" << "q a.c R";
    // With a single dot there is no short form, so the first line, 12, is passed over although it
    // comes earlier.
    QTest::newRow("one dot: full only") << "12.host" << "12 R\n12.host Q" << "12.host Q";
    QTest::newRow("longer number") << "12" << "123 R\n4 Q" << "";
    // The id has to stand as a whole word, which rules out 123, and the whole line is selected,
    // leading space included.
    QTest::newRow("whole number") << "12" << "123 R\n 12 Q" << " 12 Q";
    // Read as a regular expression, 1+2 would match 112 on the first line; the id has to be
    // escaped to reach the second.
    QTest::newRow("pattern characters are literal") << "1+2" << "112 R\n1+2 Q" << "1+2 Q";
    QTest::newRow("empty listing") << "12" << "" << "";
}

void TestJobSubmittedDialog::jobLine()
{
    QFETCH(QString, id);
    QFETCH(QString, listing);
    QFETCH(QString, selected);
    JobSubmittedDialog dialog(nullptr);
    dialog.setJobId(id);
    dialog.setText(listing);
    QCOMPARE(dialog.listing(), listing);
    QCOMPARE(dialog.selectedText(), selected);
    // The job counts as seen exactly when one of the listing's lines was selected for it.
    QCOMPARE(dialog.wasJobSeen(), !selected.isEmpty());
}

void TestJobSubmittedDialog::sameListingKeepsTheSelection()
{
    JobSubmittedDialog dialog(nullptr);
    dialog.setJobId(QStringLiteral("9"));
    dialog.setText(QStringLiteral("8 R\n9 Q"));
    QCOMPARE(dialog.selectedText(), QStringLiteral("9 Q"));
    auto *view = dialog.findChild<QPlainTextEdit *>(QStringLiteral("queueData"));
    QVERIFY(view);
    // Moving the cursor drops the selection. If the same listing were put into the view again, 9 Q
    // would be selected anew, so the empty selection below shows that the view was left alone.
    QTextCursor cursor = view->textCursor();
    cursor.movePosition(QTextCursor::Start);
    view->setTextCursor(cursor);
    dialog.setText(QStringLiteral("8 R\n9 Q"));
    QCOMPARE(dialog.selectedText(), QString());
    // A new id makes the next listing replace the view and select again.
    dialog.setJobId(QStringLiteral("8"));
    dialog.setText(QStringLiteral("8 R\n9 Q"));
    QCOMPARE(dialog.selectedText(), QStringLiteral("8 R"));
}

void TestJobSubmittedDialog::lineMissingBrieflyIsNoFailure()
{
    Host host;
    LaunchContext context(&host.portal, nullptr);
    JobSubmittedDialog dialog(nullptr);
    dialog.displayQueue(&context);
    dialog.setJobId(QStringLiteral("5"));
    dialog.setText(QStringLiteral("5 Q"));
    QVERIFY(!dialog.isFailTimerRunning());
    // Once the job has been seen, a listing without it only starts the timer. The job's return
    // stops the timer, and nothing is reported because the time never ran out.
    dialog.setText(QStringLiteral("6 Q"));
    QVERIFY(dialog.isFailTimerRunning());
    dialog.setText(QStringLiteral("5 R"));
    QVERIFY(!dialog.isFailTimerRunning());
    QVERIFY(reported(host.portal).isEmpty());
}

void TestJobSubmittedDialog::lineMissingTooLongFailsOnce()
{
    Host host;
    LaunchContext context(&host.portal, nullptr);
    JobSubmittedDialog dialog(nullptr);
    dialog.displayQueue(&context);
    dialog.setJobId(QStringLiteral("5"));
    // Before the job was ever seen, a listing without it is no failure.
    dialog.setText(QStringLiteral("6 Q"));
    QVERIFY(!dialog.isFailTimerRunning());
    dialog.setText(QStringLiteral("5 Q"));
    // An empty listing counts as one without the job and starts the timer too.
    dialog.setText(QStringLiteral(""));
    QVERIFY(dialog.isFailTimerRunning());
    // The timer's own time-out, at the end of the allowed time.
    dialog.jobFailedToStart();
    // The line holds the trace number, the first message and the call's second argument.
    QCOMPARE(reported(host.portal), QStringList {"5055 job failed to start 5801"});
    // These listings still lack the job, but the failure has been reported and must not be
    // reported again.
    dialog.setText(QStringLiteral("7 Q"));
    dialog.setText(QStringLiteral("8 Q"));
    QCOMPARE(reported(host.portal).size(), 1);
    QCOMPARE(JobSubmittedDialog::failTimeoutMs, 15000);
}

void TestJobSubmittedDialog::submitFailureOnlyBeforeTheJobWasSeen()
{
    Host host;
    LaunchContext context(&host.portal, nullptr);
    JobSubmittedDialog dialog(nullptr);
    dialog.displayQueue(&context);
    // No listing has shown the job yet, so the failure is reported at once. After 5 Q has been
    // listed the job plainly reached the queue, and the same call adds no second report.
    dialog.jobFailedToSubmit();
    QCOMPARE(reported(host.portal), QStringList {"5056 job failed to submit 5801"});
    dialog.setJobId(QStringLiteral("5"));
    dialog.setText(QStringLiteral("5 Q"));
    dialog.jobFailedToSubmit();
    QCOMPARE(reported(host.portal).size(), 1);
}

void TestJobSubmittedDialog::cancelArrivesAfterClosing()
{
    JobSubmittedDialog dialog(nullptr);
    QSignalSpy cancelled(&dialog, &JobSubmittedDialog::cancelled);
    dialog.show();
    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(box);
    QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // The click is handled before mouseClick() returns, so the dialog is already closed while the
    // signal is still to come. The wait below runs the event loop that delivers it, once.
    QVERIFY(cancelled.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!cancelled.isEmpty(), 5000);
    QCOMPARE(cancelled.size(), 1);
}

void TestJobSubmittedDialog::helpPage()
{
    JobSubmittedDialog dialog(nullptr);
    QSignalSpy help(&dialog, &JobSubmittedDialog::launchAssistant);
    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QTest::mouseClick(box->button(QDialogButtonBox::Help), Qt::LeftButton);
    QCOMPARE(help.size(), 1);
    QCOMPARE(help.at(0).at(0).toString(),
             QStringLiteral("kiv/get_started_kiv/starting_a_job_in_a_queue.html"
                            "#start-a-job-in-a-queue"));
}

void TestJobSubmittedDialog::noQueueCommandNoListing()
{
    Host host;
    LaunchContext context(&host.portal, nullptr);
    LaunchConfig config;
    // The configuration is answered but names no queue command, so there is nothing to repeat and
    // no RepeatCommandImpl may be created.
    host.portal.answer(QStringLiteral("getConfig"), QVariant::fromValue(config));
    JobSubmittedDialog dialog(nullptr);
    dialog.displayQueue(&context);
    QVERIFY(!host.portal.createdClasses().contains(QStringLiteral("RepeatCommandImpl")));
    // No configuration at all: the same.
    LaunchContext unanswered(&host.portal, nullptr);
    host.portal.refuse(QStringLiteral("getConfig"));
    dialog.displayQueue(&unanswered);
    // The list of created classes covers both displayQueue() calls, so this holds for the refused
    // configuration as well as for the one without a command.
    QVERIFY(!host.portal.createdClasses().contains(QStringLiteral("RepeatCommandImpl")));
    QCOMPARE(dialog.listing(), QString());
}

void TestJobSubmittedDialog::queueListingIsPolled()
{
    Host host;
    LaunchContext context(&host.portal, nullptr);
    LaunchConfig config;
    config.queueDisplayCommand = QStringLiteral("qstat -a");
    host.portal.answer(QStringLiteral("getConfig"), QVariant::fromValue(config));
    JobSubmittedDialog dialog(nullptr);
    // Fixes the id of the next remote object so that the test can emit signals in its name; it has
    // to be set before displayQueue() creates the object.
    host.portal.setNextObjectId(40);
    dialog.displayQueue(&context);
    QVERIFY(host.portal.createdClasses().contains(QStringLiteral("RepeatCommandImpl")));
    // init has to be the last call made, so the command is handed over as soon as the object
    // exists and nothing is started yet.
    const FakePortal::Call init = host.portal.lastCall();
    QCOMPARE(init.method, QStringLiteral("init"));
    QCOMPARE(init.arguments, (QVariantList {QStringLiteral("qstat -a"), false}));

    // The remote object asks for a start and startProcess answers it; only then does output arrive
    // and become the listing. Both checks wait up to five seconds, since neither step has to
    // finish within the emit.
    host.portal.emitSignal(40, QStringLiteral("requestProcessStart()"), {});
    QTRY_VERIFY_WITH_TIMEOUT(host.portal.callCount(QStringLiteral("startProcess")) == 1, 5000);
    host.portal.emitSignal(40, QStringLiteral("output(QString)"), {QStringLiteral("JOB 1\n")});
    QTRY_COMPARE_WITH_TIMEOUT(dialog.listing(), QStringLiteral("JOB 1\n"), 5000);
}

QTEST_MAIN(TestJobSubmittedDialog)
#include "tst_jobsubmitteddialog.moc"
