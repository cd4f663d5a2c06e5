/*
 * Feeds hand-made errors, starter exits and shutdown requests to a session on a scripted back end
 * and checks what gets reported, queued, logged and marked finished. Errors enter through
 * internalException, through the queue helper or through a signal of the launch side; critical
 * ones wait in the session's queue until the reportCriticalExceptions slot, run by its timer or by
 * fire, picks what to report. A shared Translator says which codes are critical, and tests edit
 * its lists while the session is using it. Process state is reached through static VProcess
 * functions, so one session has to be gone before the next is built. Tests start from the four
 * ranks that init sets up, with an empty call record, and replace the fixture when they need
 * another set-up.
 */
#include "recordinglistener.h"
#include "sessionfixture.h"

#include "debugger/session/shutdownprogress.h"

#include "common/errors/stringexceptionhandlerinterface.h"
#include "common/launch/launchcontext.h"
#include "common/launch/lsystem2.h"
#include "common/launch/mpiversioninfo.h"
#include "testing/envsetting.h"

#include <QtTest>

namespace {

// These codes fill the Translator's default lists. When several wait together, the tests expect
// debuggerCode to be reported ahead of jobCode, and jobCode ahead of otherProcessCode, whatever
// order they were queued in.
constexpr int debuggerCode = 5041;
// Coming from the starter, this code is expected to be reported as 16020 instead.
constexpr int processCode = 16019;
constexpr int otherProcessCode = 5024;
constexpr int jobCode = 5016;

// A translator with the three ordered code lists, and fixed texts for the
// report it translates.
class Translator : public StringExceptionHandlerInterface
{
public:
    QString severity() const override { return sev; }
    QString message() const override { return msg; }
    QString details() const override { return det; }
    CompactSet<int> ranks() const override { return rankSet; }
    // Left empty, so severity, message, details and ranks are whatever a test stored in the fields
    // and do not follow the exception handed in.
    void handleExceptionAsString(Exception *) override { }
    bool isJobCriticalException(int code) override { return job.contains(code); }
    bool isProcessCriticalException(int code) override
    {
        // A debugger code counts as process-critical too, so 5041 gives true here although the
        // process list does not hold it.
        return process.contains(code) || gdb.contains(code);
    }
    bool isInformativeException(int code) override { return informative.contains(code); }
    QList<int> gdbCriticalExceptions() override { return gdb; }
    QList<int> processCriticalExceptions() override { return process; }
    QList<int> jobCriticalExceptions() override { return job; }

    // The lists and texts are public because tests change them after the session was built; the
    // session asks through the virtual methods and so sees the change.
    QList<int> gdb {debuggerCode};
    QList<int> process {processCode, otherProcessCode};
    QList<int> job {jobCode};
    // Empty by default, so no error counts as merely informative until a test adds its code.
    QList<int> informative;
    QString sev, msg, det;
    CompactSet<int> rankSet;
};

// Returns a bare heap object that nobody holds a reference to yet; the caller has to put it in a
// QExplicitlySharedDataPointer before handing it on. With code 4031 the message is "failure 4031",
// which some tests compare.
Exception *error(int code, const QString &rankText = QString())
{
    auto *exception = new Exception(code, QStringLiteral("failure %1").arg(code));
    // Without a rank text no ranks are set at all, which stands for an error that names no rank.
    // The text "0" is not empty, so rank 0 can be named.
    if (!rankText.isEmpty())
        exception->setNodeIds(ranks(rankText));
    return exception;
}

} // namespace

// Critical errors of the session, its failure text and the last shutdown
// step, over four ranks on the scripted back end.
class TestCriticalErrors : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void queueDecision_data();
    void queueDecision();
    void errorsJoinOneReport();
    void startupWaitAfterError_data();
    void startupWaitAfterError();
    void errorLoggedAsItsText();
    void starterGone_data();
    void starterGone();
    void debuggerErrorFirst();
    void starterErrorShownAsItsSuccessor();
    void laterErrorsOnlyMarkRanks();
    void finishedRanksHoldTheReport();
    void perRankReports();
    void outOfMemoryReplacesTheQueue();
    void criticalErrorKeepsJobRanks();
    void launchErrorOverStarterExit();
    void launchErrorsDropped_data();
    void launchErrorsDropped();
    void failureText();
    void treeServerFinished();
    void rawXmlErrorReportedLater();
    void shutdownReportsProgress();
    void lastStepWithoutProgress();
    void starterExitText_data();
    void starterExitText();
    void starterExitCarriesProgramOutput();
    void starterExitNotReported();

private:
    // A new session of that many ranks in place of the current one.
    void restart(int count);
    void queue(Exception *exception);
    void fire();
    QStringList logLines() const;

    // Shared with the session and kept across restart, so lists changed earlier in a test still
    // apply to the session that replaces the first one.
    std::shared_ptr<Translator> mTranslator;
    std::unique_ptr<SessionFixture> mFixture;
    // VProcess holds the address of this member from init to cleanup, so it is overwritten in
    // place between tests and not replaced by another object.
    RecordingListener mListener;
};

void TestCriticalErrors::init()
{
    // Drops what the previous test recorded; the listener is registered before the fixture is
    // built, so it is in place while the ranks are created.
    mListener = RecordingListener();
    VProcess::setVProcessListener(&mListener);
    mTranslator = std::make_shared<Translator>();
    mFixture = std::make_unique<SessionFixture>(4, 0, mTranslator);
    // Building the session makes back-end calls of its own. They are dropped so that a test can
    // compare the whole log with what it caused itself.
    mFixture->backend.clearCalls();
}

void TestCriticalErrors::cleanup()
{
    // The session goes first, while the listener is still registered and the translator still held
    // here.
    mFixture.reset();
    mTranslator.reset();
    VProcess::setVProcessListener(nullptr);
}

void TestCriticalErrors::restart(int count)
{
    // The explicit reset matters: a plain assignment from make_unique would build the new session
    // while the old one still existed, and the two would overlap in the static VProcess state.
    mFixture.reset();
    mFixture = std::make_unique<SessionFixture>(count, 0, mTranslator);
    mFixture->backend.clearCalls();
}

// For errors that must be accepted: the check fails if the session declines to queue the
// exception. A failed QVERIFY leaves this helper but not the calling test, which goes on to its
// next line.
void TestCriticalErrors::queue(Exception *exception)
{
    // Holds a reference during the call, so the exception is not freed if the session takes and
    // drops one of its own. It is released on return.
    QExplicitlySharedDataPointer<Exception> keep(exception);
    QVERIFY(mFixture->session->queueCriticalException(exception));
}

// The timer's report, without waiting for the timer.
void TestCriticalErrors::fire()
{
    // The slot is called by name, so a rename shows up at run time and not when compiling. Session
    // and test share a thread, so the call is direct and the reports are there when it returns.
    QMetaObject::invokeMethod(mFixture->session.get(), "reportCriticalExceptions");
}

// Collects the texts in the order they were logged since the last clearCalls. Argument 1 of
// writeToLog is the text; argument 0, the header, is left out.
QStringList TestCriticalErrors::logLines() const
{
    QStringList lines;
    for (const FakePortal::Call &call : mFixture->backend.calls()) {
        if (call.method == QLatin1String("writeToLog"))
            lines << call.arguments.value(1).toString();
    }
    return lines;
}

// What becomes of one error that reaches the session, by the session's state.
void TestCriticalErrors::queueDecision_data()
{
    QTest::addColumn<int>("code");
    // The state texts are matched word for word in queueDecision; an empty one, or one that
    // matches no branch there, leaves the session as init built it.
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<int>("queued");
    QTest::addColumn<QString>("logLine");
    const QString none;
    const QString shutdown = QStringLiteral("shutting down");
    const QString already = QStringLiteral("already reported");
    const QString allDone = QStringLiteral("all finished");
    const QString someDone = QStringLiteral("some finished");
    QTest::newRow("critical") << jobCode << none << false << 1 << "(exception 5016 queued)";
    QTest::newRow("process error") << otherProcessCode << none << false << 1
                                   << "(exception 5024 queued)";
    // 5060 is in none of the Translator's lists, so it skips the queue, is reported at once and
    // leaves no decision in the log.
    QTest::newRow("ordinary") << 5060 << none << true << 0 << QString();
    QTest::newRow("shutting down") << jobCode << shutdown << false << 0
                                   << "(not queuing exception 5016 - shutting down)";
    QTest::newRow("shutting down, ordinary")
            << 5060 << shutdown << false << 0 << "(not queuing exception 5060 - shutting down)";
    QTest::newRow("already reported")
            << jobCode << already << false << 0
            << "(not queuing exception 5016 - a critical exception was already reported)";
    // An earlier critical report holds back only further critical errors; an ordinary one still
    // gets through, unlike during shutdown, where both are dropped.
    QTest::newRow("already reported, ordinary") << 5060 << already << true << 0 << QString();
    QTest::newRow("all finished normally")
            << otherProcessCode << allDone << false << 0
            << "(not queuing exception 5024 - all processes finished normally)";
    // Ranks 0-2 have finished but rank 3 has not, so the error is still worth queueing. Only when
    // all four are done, as in the row above, is it dropped.
    QTest::newRow("some finished normally") << jobCode << someDone << false << 1
                                            << "(exception 5016 queued)";
}

void TestCriticalErrors::queueDecision()
{
    QFETCH(int, code);
    QFETCH(QString, state);
    QFETCH(int, queued);
    QFETCH(QString, logLine);
    if (state == QLatin1String("shutting down"))
        mFixture->session->shutdownOnce();
    else if (state == QLatin1String("already reported"))
        mFixture->session->criticalError(CompactSet<int>());
    else if (state == QLatin1String("all finished"))
        VProcess::receiveMessage(parse(ScriptedBackend::stopText(1, ranks("0-3"), 1)).data());
    else if (state == QLatin1String("some finished"))
        VProcess::receiveMessage(parse(ScriptedBackend::stopText(1, ranks("0-2"), 1)).data());
    // Reaching the state may itself write to the log; clearing here leaves only the lines caused
    // by the error below.
    mFixture->backend.clearCalls();
    QExplicitlySharedDataPointer<Exception> exception(error(code, "1"));
    mFixture->session->internalException(exception.data(), nullptr, false);
    QTEST(!mFixture->reported.isEmpty(), "reported");
    QCOMPARE(mFixture->session->queuedCriticalExceptionCount(), queued);
    // The pattern takes "(exception 5016 queued)" and "(not queuing exception 5016 - ...", but
    // passes over "(reporting exception ..." and other lines, so the list has one entry per
    // decision.
    const QStringList decisions =
            logLines().filter(QRegularExpression(QStringLiteral("^\\((not queuing )?exception ")));
    QCOMPARE(decisions, logLine.isEmpty() ? QStringList() : QStringList {logLine});
}

// An error during start-up closes the time-out question and gives the job
// another 30 s, unless the job has failed already or the error only informs.
void TestCriticalErrors::startupWaitAfterError_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<bool>("informative");
    QTest::addColumn<bool>("alreadyReported");
    QTest::addColumn<bool>("waitsAgain");
    QTest::newRow("critical while waiting") << jobCode << true << false << false << true;
    QTest::newRow("ordinary while waiting") << 5060 << true << false << false << true;
    // The wait is running when the error arrives in this row and the next, yet no timer is
    // expected to be active afterwards: it is ended without a new one.
    QTest::newRow("informative") << 5060 << true << true << false << false;
    QTest::newRow("job failed already") << jobCode << true << false << true << false;
    QTest::newRow("not waiting") << jobCode << false << false << false << false;
}

void TestCriticalErrors::startupWaitAfterError()
{
    QFETCH(int, code);
    QFETCH(bool, waiting);
    QFETCH(bool, informative);
    QFETCH(bool, alreadyReported);
    if (informative)
        mTranslator->informative << code;
    if (alreadyReported)
        mFixture->session->criticalError(CompactSet<int>());
    // 120 s differs from the 30 s checked below, so a timer that was simply left running would
    // fail the interval check.
    if (waiting)
        mFixture->session->restartStartupTimeout(120000, QStringLiteral("launch"));
    QExplicitlySharedDataPointer<Exception> exception(error(code, "1"));
    mFixture->session->internalException(exception.data(), nullptr, false);
    QTEST(mFixture->session->isStartupTimerActive(), "waitsAgain");
    // The interval means something only for a running timer, and rows that expect none stop at the
    // comparison above if one is active.
    if (mFixture->session->isStartupTimerActive())
        QCOMPARE(mFixture->session->startupTimerInterval(), 30000);
}

// The session log keeps the error as its XML text, under no header.
void TestCriticalErrors::errorLoggedAsItsText()
{
    QExplicitlySharedDataPointer<Exception> exception(error(5060, "1"));
    mFixture->session->internalException(exception.data(), nullptr, true);
    bool found = false;
    // Goes through the raw calls and not logLines, because the header in argument 0 has to be
    // checked as well.
    for (const FakePortal::Call &call : mFixture->backend.calls()) {
        if (call.method == QLatin1String("writeToLog")
            && call.arguments.value(1).toString() == exception->toString()) {
            QCOMPARE(call.arguments.value(0).toString(), QString());
            found = true;
        }
    }
    QVERIFY(found);
}

// Errors of one failure, one after the other: each is logged with its code,
// all wait in the queue, and the timer reports them once.
void TestCriticalErrors::errorsJoinOneReport()
{
    QStringList expected;
    for (int i = 0; i < 10; ++i) {
        // Even turns queue 5024 and odd turns 5016, from ranks 0 to 3 in rotation. The first in
        // the queue is therefore a process error, yet 5016 is the one reported, since a job error
        // goes ahead of earlier process errors.
        const int code = i % 2 ? jobCode : otherProcessCode;
        queue(error(code, QString::number(i % 4)));
        expected << QStringLiteral("(exception %1 queued)").arg(code);
    }
    QCOMPARE(mFixture->session->queuedCriticalExceptionCount(), 10);
    QCOMPARE(logLines(), expected);
    QVERIFY(mFixture->reported.isEmpty());
    // Waits for the session's own timer instead of calling fire, which shows that queueing alone
    // starts it. The count of one "(reportCriticalExceptions)" line below shows that ten errors
    // share a single run.
    QTRY_VERIFY_WITH_TIMEOUT(!mFixture->reported.isEmpty(), 5000);
    QCOMPARE(mFixture->reported, QStringList {"5016"});
    QCOMPARE(mFixture->session->queuedCriticalExceptionCount(), 0);
    QCOMPARE(logLines().count(QStringLiteral("(reportCriticalExceptions)")), 1);
}

// The starter's connection lost: from the starter, it is reported as the
// starter's exit under the MPI program's name; from a rank, it is queued.
void TestCriticalErrors::starterGone_data()
{
    QTest::addColumn<bool>("starterAlone");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("rankText");
    QTest::addColumn<QStringList>("queuedLines");
    QTest::addColumn<QStringList>("reported");
    QTest::addColumn<QString>("message");
    QTest::newRow("debugged starter alone")
            << true << QString() << QString() << QStringList {"(exception 5086 queued)"}
            << QStringList {"5086"} << "0;normal;/opt/mpi/bin/mpiexec";
    // A target set on the starter wins over the path from the MPI version info, which serves only
    // when the target is empty, as in the row above.
    QTest::newRow("starter's program known")
            << true << QStringLiteral("/usr/bin/mpiexec.hydra") << QString()
            << QStringList {"(exception 5086 queued)"} << QStringList {"5086"}
            << "0;normal;/usr/bin/mpiexec.hydra";
    QTest::newRow("a rank's error") << false << QString() << QStringLiteral("1")
                                    << QStringList {"(exception 4031 queued)"}
                                    << QStringList {"4031"} << "failure 4031";
}

void TestCriticalErrors::starterGone()
{
    QFETCH(bool, starterAlone);
    QFETCH(QString, target);
    QFETCH(QString, rankText);
    // Both the code sent in and the one it may turn into are job-critical, so either way the error
    // goes through the queue and the log tells which code was queued.
    mTranslator->job = {4031, 5086};
    if (starterAlone) {
        // The info travels to the session inside a QVariant, as the scripted answer to
        // getMPIVersionInfo.
        qRegisterMetaType<MPIVersionInfo>("MPIVersionInfo");
        const MPIVersionInfo mpi(
                QStringLiteral("mpich"), QStringLiteral("mpich"), QStringLiteral("Test MPI"),
                "/opt/mpi/bin/mpiexec", "mpirun", {}, QString(), QString(), {}, {},
                MPIVersionInfo::InputLocation(0), true, false, false, false, true, true, false,
                false, false, false, false, true, true, true, false, false, false, false, false,
                false, false, QString());
        // No ranks, so the starter connected below is all there is. The answers must be set after
        // this call, since they belong to the new back end, and before the connection is injected.
        restart(0);
        // Asked once the starter connects, and kept.
        mFixture->backend.answer(QStringLiteral("debugStarterProcess"), true);
        mFixture->backend.answer(QStringLiteral("getMPIVersionInfo"), QVariant::fromValue(mpi));
        ConnectionEstablishedResponse connected(QStringLiteral("connection established"));
        connected.addConnection(SessionFixture::path(0), {QStringLiteral("login")}, 1, QString());
        mFixture->backend.injectNow(connected.toString());
        VMaster *starter = mFixture->session->getMaster(SessionFixture::path(0));
        QVERIFY(starter);
        // An empty target is set on purpose in the first row, to make the session fall back on
        // /opt/mpi/bin/mpiexec.
        starter->setTarget(target);
    }
    mFixture->backend.clearCalls();
    QExplicitlySharedDataPointer<Exception> exception(error(4031, rankText));
    // The path ties the error to the process at that place: the starter in the first two rows,
    // while in the last one the session still has the four ranks from init.
    exception->setSourcePath(SessionFixture::path(0));
    mFixture->session->internalException(exception.data(), nullptr, false);
    const QStringList decisions =
            logLines().filter(QRegularExpression(QStringLiteral("^\\((not queuing )?exception ")));
    QTEST(decisions, "queuedLines");
    fire();
    QTEST(mFixture->reported, "reported");
    // value(0) gives an empty string when nothing was reported, so the test fails on the
    // comparison instead of an index out of range.
    QTEST(mFixture->reportedMessages.value(0), "message");
}

// The job error is queued first and the debugger error second, but only 5041 is reported. The job
// error leaves the queue without a report of its own, and the whole log is compared to show that
// no line mentions one.
void TestCriticalErrors::debuggerErrorFirst()
{
    queue(error(jobCode));
    queue(error(debuggerCode, "2"));
    fire();
    QCOMPARE(mFixture->reported, QStringList {QString::number(debuggerCode)});
    QCOMPARE(mFixture->session->queuedCriticalExceptionCount(), 0);
    QVERIFY(mFixture->session->isCriticalExceptionReported());
    QCOMPARE(logLines(),
             (QStringList {"(exception 5016 queued)", "(exception 5041 queued)",
                           "(reportCriticalExceptions)", "(reporting exception 5041 from 2)"}));
}

void TestCriticalErrors::starterErrorShownAsItsSuccessor()
{
    // The starter is all that is connected while start-up runs: asked
    // before anything else, the launch system's answer is kept.
    mFixture.reset();
    mFixture = std::make_unique<SessionFixture>(0, 0, mTranslator);
    mFixture->backend.answer(QStringLiteral("debugStarterProcess"), true);
    ConnectionEstablishedResponse connected(QStringLiteral("connection established"));
    connected.addConnection(SessionFixture::path(0), {QStringLiteral("login")}, 1, QString());
    mFixture->backend.injectNow(connected.toString());
    // The error enters as 16019 and is reported as 16020, because the process it comes from is the
    // starter and not a rank of the job.
    queue(error(processCode, "0"));
    fire();
    QCOMPARE(mFixture->reported, QStringList {"16020"});
}

void TestCriticalErrors::laterErrorsOnlyMarkRanks()
{
    // Errors queued before the first report goes out.
    queue(error(otherProcessCode, "3"));
    queue(error(jobCode));
    // From here on a critical error counts as reported, so the two already queued can no longer be
    // shown; the next timer run only works out which ranks they end.
    mFixture->session->criticalError(CompactSet<int>());
    // Created after criticalError, so that a signal sent by that call is not counted with the one
    // from fire.
    QSignalSpy finished(mFixture->session.get(), &VSystem2::finishedDueToCriticalError);
    fire();
    QVERIFY(mFixture->reported.isEmpty());
    QCOMPARE(finished.count(), 1);
    // The process error names only rank 3, but the job error names none and ends the whole job, so
    // the signal carries all four ranks.
    QCOMPARE(finished.at(0).at(0).value<CompactSet<int>>(), ranks("0-3"));
    QCOMPARE(VProcess::getFinishedSet(), ranks("0-3"));

    // A walk that meets only process errors ends just their ranks.
    restart(4);
    queue(error(otherProcessCode, "1"));
    queue(error(otherProcessCode, "2"));
    mFixture->session->criticalError(CompactSet<int>());
    fire();
    QCOMPARE(VProcess::getFinishedSet(), ranks("1-2"));
}

void TestCriticalErrors::finishedRanksHoldTheReport()
{
    // Rank 0 has ended normally before the job error comes. The error is then held back from the
    // user, yet its ranks are still marked finished, so the job does not appear to be running.
    VProcess::receiveMessage(parse(ScriptedBackend::stopText(1, ranks("0"), 1)).data());
    queue(error(jobCode));
    fire();
    QVERIFY(mFixture->reported.isEmpty());
    QVERIFY(
        logLines().contains("(not reporting queued exceptions - ranks 0 finished without error)"));
    QCOMPARE(VProcess::getFinishedSet(), ranks("0-3"));

    // Unless finished ranks are to be ignored.
    restart(2);
    mFixture->session->setIgnoreFinishedProcessesOnCriticalError(true);
    VProcess::receiveMessage(parse(ScriptedBackend::stopText(1, ranks("0"), 1)).data());
    queue(error(jobCode));
    fire();
    QCOMPARE(mFixture->reported, QStringList {"5016"});
}

// With process errors only, a rank is reported once: 0-1 goes out whole, 1-2 shrinks to 2, the
// error without ranks goes out as it is, and the last is dropped because rank 1 was covered by the
// first. That makes three reports from four errors.
void TestCriticalErrors::perRankReports()
{
    mTranslator->job.clear();
    queue(error(otherProcessCode, "0-1"));
    queue(error(otherProcessCode, "1-2"));
    queue(error(otherProcessCode));
    queue(error(otherProcessCode, "1"));
    fire();
    QCOMPARE(mFixture->reported, (QStringList {"5024", "5024", "5024"}));
    QVERIFY(logLines().contains("(reporting exception 5024 from 0-1)"));
    QVERIFY(logLines().contains("(reporting exception 5024 from 2)"));
    QVERIFY(logLines().contains("(reporting exception 5024)"));
    // Process errors do not set the flag, so a later critical error can still be queued and
    // reported.
    QVERIFY(!mFixture->session->isCriticalExceptionReported());
    QCOMPARE(mFixture->session->queuedCriticalExceptionCount(), 0);
}

void TestCriticalErrors::outOfMemoryReplacesTheQueue()
{
    // The session asks the back end about this before it reports. On true, 5100 is reported in
    // place of the queued 5016, and the queue is emptied all the same.
    mFixture->backend.answer(QStringLiteral("wasBackendOutOfMemory"), true);
    queue(error(jobCode));
    fire();
    QCOMPARE(mFixture->reported, QStringList {"5100"});
    QCOMPARE(mFixture->session->queuedCriticalExceptionCount(), 0);
}

void TestCriticalErrors::criticalErrorKeepsJobRanks()
{
    QSignalSpy encountered(mFixture->session.get(), &VSystem2::processCriticalExceptionEncountered);
    QSignalSpy finished(mFixture->session.get(), &VSystem2::finishedDueToCriticalError);
    CompactSet<int> set = ranks("2");
    // Negative numbers are not ranks of the job. The set holds 2 and -3 to -1, and only 2 may
    // reach finishedDueToCriticalError.
    set.insertRange(Range<int>(-3, -1));
    mFixture->session->criticalError(set);
    QCOMPARE(encountered.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<CompactSet<int>>(), ranks("2"));
    CompactSet<int> hidden;
    hidden.insertRange(Range<int>(-2, -1));
    mFixture->session->criticalError(hidden);
    // The first signal is sent on each call, even when no rank of the job is left; the second
    // needs at least one.
    QCOMPARE(encountered.count(), 2);
    QCOMPARE(finished.count(), 1); // no rank of the job left to name
    QVERIFY(mFixture->session->isCriticalExceptionReported());
}

void TestCriticalErrors::launchErrorOverStarterExit()
{
    // With the job list empty, 5016 is not critical and is reported directly, without a call to
    // fire.
    mTranslator->job.clear();
    ExceptionBase launch(jobCode, QStringLiteral("mpirun"));
    // The same code and cause are dropped in launchErrorsDropped once the ranks' connections are
    // closed. Here the ranks are still connected, so the error is shown.
    launch.addInfo(5803, QStringLiteral("mpiexec.hydra"));
    emit mFixture->session->launchContext()->reportException(launch);
    QCOMPARE(mFixture->reported, QStringList {"5016"});
}

void TestCriticalErrors::launchErrorsDropped_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("cause");
    QTest::addColumn<bool>("allFinished");
    QTest::addColumn<bool>("reported");
    // A cause of 0 means that no further info is added to the error.
    QTest::newRow("plain") << 5060 << 0 << false << true;
    QTest::newRow("starter gone, ranks finished") << jobCode << 5803 << true << false;
    QTest::newRow("starter, 5802") << jobCode << 5802 << false << true;
    QTest::newRow("back end, 5803") << 5041 << 5803 << false << true;
    // In these rows cause 5802 suppresses 5041 and 5060 but lets 5016 and 5059 through, while 5803
    // does not suppress 5041. The decision therefore rests on the pair of codes and not on either
    // alone.
    QTest::newRow("back end, 5802, masters") << 5041 << 5802 << false << false;
    QTest::newRow("queue submit") << 5059 << 5802 << false << true;
    QTest::newRow("other") << 5060 << 5802 << false << false;
}

void TestCriticalErrors::launchErrorsDropped()
{
    QFETCH(int, code);
    QFETCH(int, cause);
    QFETCH(bool, allFinished);
    // With all three lists empty nothing can be queued as critical, so an empty list of reports
    // means that the error was really dropped.
    mTranslator->job.clear();
    mTranslator->gdb.clear();
    mTranslator->process.clear();
    if (allFinished)
        VProcess::connectionClosed(ranks("0-3"), false);
    ExceptionBase launch(code, QStringLiteral("text"));
    if (cause)
        launch.addInfo(cause, QStringLiteral("cause"));
    emit mFixture->session->launchContext()->reportException(launch);
    QTEST(!mFixture->reported.isEmpty(), "reported");
}

void TestCriticalErrors::failureText()
{
    mTranslator->sev = QStringLiteral("Error");
    mTranslator->msg = QStringLiteral("rank died");
    mTranslator->det = QStringLiteral("signal 11");
    // The exception below names no ranks; those in the expected text come from the translator, as
    // do severity, message and details.
    mTranslator->rankSet = ranks("0-3");
    QExplicitlySharedDataPointer<Exception> exception(error(5060));
    emit mFixture->session->reportException(exception.data());
    QCOMPARE(
        mFixture->session->failureText(),
        QStringLiteral("Ranks: 0-3\nSeverity: Error\nMessage: rank died\n\nDetails: signal 11\n"));
    // A report without a message keeps the last text.
    mTranslator->msg.clear();
    emit mFixture->session->reportException(exception.data());
    QVERIFY(mFixture->session->failureText().startsWith("Ranks: 0-3"));
}

void TestCriticalErrors::treeServerFinished()
{
    mTranslator->job.clear();
    mFixture->session->setTreeServerCloseReason(QStringLiteral("connection reset"));
    emit mFixture->session->launchSystem()->treeServerFinished(QStringLiteral("tree server ended"));
    QCOMPARE(mFixture->reported, QStringList {"16004"});

    // The first report is removed, otherwise the final check would find it and say nothing about
    // the late call.
    mFixture->reported.clear();
    mFixture->session->shutdownOnce();
    // Calls the session's slot by name and not through the launch system's signal, so the check
    // does not depend on what shutdown has left of that object.
    QMetaObject::invokeMethod(mFixture->session.get(), "treeServerFinished",
                              Q_ARG(QString, QStringLiteral("late")));
    QVERIFY(mFixture->reported.isEmpty());
}

void TestCriticalErrors::rawXmlErrorReportedLater()
{
    mTranslator->job.clear();
    emit mFixture->session->launchSystem()->treeServerRawXmlException(
        ScriptedBackend::exceptionText(-1, ranks("1"), 5060, QStringLiteral("bad")));
    // Nothing may be reported inside the emit itself; the report needs the event loop, which the
    // next line runs for up to 5 s.
    QVERIFY(mFixture->reported.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!mFixture->reported.isEmpty(), 5000);
    QVERIFY(mFixture->reported.at(0).startsWith("5060"));
}

void TestCriticalErrors::shutdownReportsProgress()
{
    // Has to be set before shutdownOnce, because the command is read from the progress object
    // while that call runs.
    mFixture->backend.answer(QStringLiteral("getMpiRunProcessCommandName"),
                             QStringLiteral("mpiexec"));
    QString command;
    QList<int> steps;
    bool done = false;
    connect(mFixture->session.get(), &VSystem2::jobShuttingDown, this,
            [&](ShutdownProgress *progress) {
                command = progress->mpiexecCommand();
                // Connected inside the slot, because the progress object first becomes known here.
                // Step 1 has to be sent after jobShuttingDown, or it would be missed.
                connect(progress, &ShutdownProgress::stepsCompleted, this,
                        [&steps](int n) { steps << n; });
                connect(progress, &ShutdownProgress::done, this, [&done]() { done = true; });
            });
    mFixture->backend.clearCalls();
    mFixture->session->shutdownOnce();
    QCOMPARE(command, QStringLiteral("mpiexec"));
    // Step 1 is complete when shutdownOnce returns; steps 2 and 3 come later, from the event loop.
    QCOMPARE(steps, QList<int> {1});
    // The last phase waits for the launch system's connection to go.
    QTRY_VERIFY_WITH_TIMEOUT(steps.contains(2), 5000);
    // The loop has run by now, so this shows that shutdown is held at step 2 until connectionLost
    // is emitted, and has not just been slow to finish.
    QVERIFY(!done);
    emit mFixture->backend.connectionLost();
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    QCOMPARE(steps, (QList<int> {1, 2, 3}));
    QCOMPARE(mFixture->backend.callCount(QStringLiteral("shutdown2")), 5);
    // Once done, the session has let go of its progress object, launch system and launch context,
    // so callers must be ready for null from these getters.
    QCOMPARE(mFixture->session->shutdownProgress(), nullptr);
    QCOMPARE(mFixture->session->launchSystem(), nullptr);
    QCOMPARE(mFixture->session->launchContext(), nullptr);
}

void TestCriticalErrors::lastStepWithoutProgress()
{
    // Runs the last step directly, with no shutdownOnce before it, so there is no progress object
    // to tell. The step still has to release the launch objects.
    QMetaObject::invokeMethod(mFixture->session.get(), "shutdown3");
    QCOMPARE(mFixture->session->launchSystem(), nullptr);
    QCOMPARE(mFixture->session->launchContext(), nullptr);
    QCOMPARE(mFixture->session->getStartupHandler(), nullptr);
    // Nothing leaves any more, and nothing breaks.
    VProcess::play(ranks("0-3"), false);
    mFixture->session->writeToLog(QString(), QStringLiteral("after"));
}

void TestCriticalErrors::starterExitText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<QString>("trace");
    QTest::addColumn<QString>("message");
    QTest::newRow("normal exit") << "mpirun" << 3 << false << "5016" << "3;normal;mpirun";
    QTest::newRow("crash") << "mpirun" << 11 << true << "5016" << "11;crash;mpirun";
    // An exit code of -1 means that none is known: the report changes from 5016 to 5086 and the
    // text gives 0 and normal.
    QTest::newRow("no exit code") << "/opt/mpi/bin/mpiexec" << -1 << false << "5086"
                                  << "0;normal;/opt/mpi/bin/mpiexec";
    // A name that already has the form "code;kind;name" is passed on unchanged, and the 7 and the
    // crash given with it are ignored.
    QTest::newRow("already in form") << "2;normal;mpirun" << 7 << true << "5016"
                                     << "2;normal;mpirun";
}

void TestCriticalErrors::starterExitText()
{
    QFETCH(QString, name);
    QFETCH(int, exitCode);
    QFETCH(bool, crashed);
    // Added to the default 5016, so that both codes the rows expect are job-critical and come out
    // through the queue when fire is called.
    mTranslator->job << 5086;
    mFixture->session->mpirunExited(name, exitCode,
                                    crashed ? QProcess::CrashExit : QProcess::NormalExit);
    fire();
    QCOMPARE(mFixture->reported.size(), 1);
    QTEST(mFixture->reported.at(0), "trace");
    QTEST(mFixture->reportedMessages.at(0), "message");
}

// A session told not to report the starter's end stays quiet about it.
void TestCriticalErrors::starterExitNotReported()
{
    mTranslator->job << 5086;
    // The exit is ignored before it reaches the queue, so the timer has nothing to report later
    // either.
    mFixture->session->setReportWhenMpirunExits(false);
    mFixture->session->mpirunExited(QStringLiteral("mpiexec"), 1, QProcess::NormalExit);
    fire();
    QVERIFY(mFixture->reported.isEmpty());
    QCOMPARE(mFixture->session->queuedCriticalExceptionCount(), 0);
}

// The starter's exit is reported with the program's output: the kept first
// and last lines of standard output and error, without the input typed and
// the suite's own notes.
void TestCriticalErrors::starterExitCarriesProgramOutput()
{
    // Set before restart, so that the limit is in force when the new fixture and its summary are
    // built.
    const EnvSetting keep("STRIX_KEEP_OUTPUT_LINES", "6"); // three first, three last
    restart(4);
    // The reference is good only for this fixture; after the next restart the code goes through
    // mFixture again.
    IOSummary &summary = mFixture->summary;
    summary.append(QStringLiteral("typed\n"), IOChannel::Stdin);
    summary.append(QStringLiteral("first\n"), IOChannel::Stdout);
    // Typed input and the suite's notes count towards the limit and are removed only afterwards.
    // The first three lines are "typed", "first" and the log note, the last three "warning", "more
    // typed" and "last", so "dropped" is lost. Filtered first, four lines would remain and
    // "dropped" would be kept.
    summary.append(QStringLiteral("Logging to: /tmp/strix.log\n"), IOChannel::Zorvane);
    summary.append(QStringLiteral("dropped\n"), IOChannel::Stdout);
    summary.append(QStringLiteral("warning\n"), IOChannel::Stderr);
    summary.append(QStringLiteral("more typed\n"), IOChannel::Stdin);
    summary.append(QStringLiteral("last\n"), IOChannel::Stdout);
    // Makes sure that the limit was really exceeded, so the expected text covers a gap between the
    // first and last lines.
    QVERIFY(summary.epilogue().linesDiscarded);
    mFixture->session->mpirunExited(QStringLiteral("mpirun"), 1, QProcess::NormalExit);
    fire();
    QCOMPARE(mFixture->reported, QStringList {"5016"});
    QCOMPARE(mFixture->reportedOutput, QStringList {"first\nwarning\nlast"});

    // Other critical errors go out without it.
    restart(4);
    mFixture->summary.append(QStringLiteral("output\n"), IOChannel::Stdout);
    queue(error(debuggerCode, "1"));
    fire();
    // There is one entry per report, so a report without output shows as one empty string and not
    // as an empty list.
    QCOMPARE(mFixture->reportedOutput, QStringList {QString()});
}

// Runs the tests under a QCoreApplication, which supplies the event loop that timers and the QTRY
// checks need without opening a display.
QTEST_GUILESS_MAIN(TestCriticalErrors)
#include "tst_criticalerrors.moc"
