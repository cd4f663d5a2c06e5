/*
 * Emits the launch context's signals by hand and checks what the session makes of them, either
 * through its own signals or through the calls recorded by the scripted back end. Output must be
 * both forwarded and logged. A queued job gets a JobSubmittedProgress that lives from the queue
 * notice until the debuggers start.
 */
#include "sessionfixture.h"

#include "debugger/session/jobsubmittedprogress.h"

#include "common/launch/launchcontext.h"
#include "debugger/responses/outputresponse.h"

#include <QtTest>

// What the launch context tells a session on the scripted back end: the
// program's output and a job waiting in a batch queue.
class TestLaunchNotices : public QObject
{
    Q_OBJECT
private slots:
    void outputIsLoggedAndForwarded();
    void queuedJob();
    void jobIdBeforeNoticeIgnored();
    void cancelGoesToTheQueue();
};

void TestLaunchNotices::outputIsLoggedAndForwarded()
{
    SessionFixture fixture(2);
    QStringList seen;
    QObject::connect(
        fixture.session.get(), &VSystem2::outputReceived, this, [&seen](OutputResponse *output) {
            seen << output->source() + "|" + output->channel() + "|" + output->decodedData();
        });
    // Drops the calls made during setup, so that the last call belongs to the output emitted next.
    fixture.backend.clearCalls();
    emit fixture.session->launchContext()->receiveOutput(
        QStringLiteral("node1"), QStringLiteral("stdout"), QByteArray("hello\n"),
        QStringLiteral("hello\n"));
    QCOMPARE(seen, QStringList {"node1|stdout|hello\n"});
    const FakePortal::Call log = fixture.backend.lastCall();
    QCOMPARE(log.method, QStringLiteral("writeToLog"));
    QCOMPARE(log.arguments.value(0).toString(), QString());
    QVERIFY(log.arguments.value(1).toString().contains("output"));
}

void TestLaunchNotices::queuedJob()
{
    SessionFixture fixture(1);
    // A QPointer turns null when its object is deleted, which lets the test see the end of the
    // progress object.
    QPointer<JobSubmittedProgress> progress;
    QObject::connect(fixture.session.get(), &VSystem2::jobSubmitted, this,
                     [&progress](JobSubmittedProgress *p) { progress = p; });
    emit fixture.session->launchContext()->queueJobSubmitted();
    QVERIFY(progress);
    QCOMPARE(progress->context(), fixture.session->launchContext());
    QSignalSpy done(progress.data(), &JobSubmittedProgress::done);
    emit fixture.session->launchContext()->queueSetJobId(QStringLiteral("4711.pbs"));
    QCOMPARE(progress->jobId(), QStringLiteral("4711.pbs"));
    emit fixture.session->debuggersStarting();
    QCOMPARE(done.count(), 1);
    // The object has emitted done and is already deleted when the emit returns, without a turn of
    // the event loop.
    QVERIFY(!progress);
    QCOMPARE(fixture.session->jobSubmittedProgress(), nullptr);
    // Without a progress object hiding does nothing.
    emit fixture.session->debuggersStarting();
}

void TestLaunchNotices::jobIdBeforeNoticeIgnored()
{
    SessionFixture fixture(1);
    // No progress object exists yet, so the ID has nowhere to go; it is not kept for the object
    // created by the notice that follows.
    emit fixture.session->launchContext()->queueSetJobId(QStringLiteral("early"));
    emit fixture.session->launchContext()->queueJobSubmitted();
    QVERIFY(fixture.session->jobSubmittedProgress());
    QVERIFY(fixture.session->jobSubmittedProgress()->jobId().isNull());
}

void TestLaunchNotices::cancelGoesToTheQueue()
{
    SessionFixture fixture(1);
    emit fixture.session->launchContext()->queueJobSubmitted();
    fixture.backend.clearCalls();
    // The request travels from the progress object through the session to the back end, and must
    // arrive there exactly once.
    emit fixture.session->jobSubmittedProgress()->requestCancel();
    QCOMPARE(fixture.backend.callCount(QStringLiteral("emitQueueJobCancelled")), 1);
}

QTEST_GUILESS_MAIN(TestLaunchNotices)
#include "tst_launchnotices.moc"
