#include "recordinglistener.h"
#include "sessionfixture.h"

#include "debugger/session/shutdownprogress.h"

#include "common/errors/stringexceptionhandlerinterface.h"
#include "common/launch/launchcontext.h"
#include "common/launch/lsystem2.h"

#include <QtTest>

namespace {

constexpr int debuggerCode = 5041;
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
    void handleExceptionAsString(Exception *) override { }
    bool isJobCriticalException(int code) override { return job.contains(code); }
    bool isProcessCriticalException(int code) override
    {
        return process.contains(code) || gdb.contains(code);
    }
    bool isInformativeException(int) override { return false; }
    QList<int> gdbCriticalExceptions() override { return gdb; }
    QList<int> processCriticalExceptions() override { return process; }
    QList<int> jobCriticalExceptions() override { return job; }

    QList<int> gdb {debuggerCode};
    QList<int> process {processCode, otherProcessCode};
    QList<int> job {jobCode};
    QString sev, msg, det;
    CompactSet<int> rankSet;
};

Exception *error(int code, const QString &rankText = QString())
{
    auto *exception = new Exception(code, QStringLiteral("failure %1").arg(code));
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

private:
    // A new session of that many ranks in place of the current one.
    void restart(int count);
    void queue(Exception *exception);
    void fire();
    QStringList logLines() const;

    std::shared_ptr<Translator> mTranslator;
    std::unique_ptr<SessionFixture> mFixture;
    RecordingListener mListener;
};

void TestCriticalErrors::init()
{
    mListener = RecordingListener();
    VProcess::setVProcessListener(&mListener);
    mTranslator = std::make_shared<Translator>();
    mFixture = std::make_unique<SessionFixture>(4, 0, mTranslator);
    mFixture->backend.clearCalls();
}

void TestCriticalErrors::cleanup()
{
    mFixture.reset();
    mTranslator.reset();
    VProcess::setVProcessListener(nullptr);
}

void TestCriticalErrors::restart(int count)
{
    mFixture.reset();
    mFixture = std::make_unique<SessionFixture>(count, 0, mTranslator);
    mFixture->backend.clearCalls();
}

void TestCriticalErrors::queue(Exception *exception)
{
    QExplicitlySharedDataPointer<Exception> keep(exception);
    QVERIFY(mFixture->session->queueCriticalException(exception));
}

// The timer's report, without waiting for the timer.
void TestCriticalErrors::fire()
{
    QMetaObject::invokeMethod(mFixture->session.get(), "reportCriticalExceptions");
}

QStringList TestCriticalErrors::logLines() const
{
    QStringList lines;
    for (const FakePortal::Call &call : mFixture->backend.calls()) {
        if (call.method == QLatin1String("writeToLog"))
            lines << call.arguments.value(1).toString();
    }
    return lines;
}

void TestCriticalErrors::debuggerErrorFirst()
{
    queue(error(jobCode));
    queue(error(debuggerCode, "2"));
    fire();
    QCOMPARE(mFixture->reported, QStringList {QString::number(debuggerCode)});
    QCOMPARE(mFixture->session->queuedCriticalExceptionCount(), 0);
    QVERIFY(mFixture->session->isCriticalExceptionReported());
    QCOMPARE(logLines(),
             (QStringList {"(reportCriticalExceptions)", "(reporting exception 5041 from 2)"}));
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
    queue(error(processCode, "0"));
    fire();
    QCOMPARE(mFixture->reported, QStringList {"16020"});
}

void TestCriticalErrors::laterErrorsOnlyMarkRanks()
{
    queue(error(debuggerCode));
    fire();
    mFixture->reported.clear();
    QSignalSpy finished(mFixture->session.get(), &VSystem2::finishedDueToCriticalError);
    queue(error(otherProcessCode, "3"));
    queue(error(jobCode));
    fire();
    QVERIFY(mFixture->reported.isEmpty());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<CompactSet<int>>(), ranks("0-3"));
    QCOMPARE(VProcess::getFinishedSet(), ranks("0-3"));

    // A walk that meets only process errors ends just their ranks.
    restart(4);
    mFixture->session->criticalError(CompactSet<int>());
    queue(error(otherProcessCode, "1"));
    queue(error(otherProcessCode, "2"));
    fire();
    QCOMPARE(VProcess::getFinishedSet(), ranks("1-2"));
}

void TestCriticalErrors::finishedRanksHoldTheReport()
{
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
    QVERIFY(!mFixture->session->isCriticalExceptionReported());
    QCOMPARE(mFixture->session->queuedCriticalExceptionCount(), 0);
}

void TestCriticalErrors::outOfMemoryReplacesTheQueue()
{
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
    set.insertRange(Range<int>(-3, -1));
    mFixture->session->criticalError(set);
    QCOMPARE(encountered.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<CompactSet<int>>(), ranks("2"));
    CompactSet<int> hidden;
    hidden.insertRange(Range<int>(-2, -1));
    mFixture->session->criticalError(hidden);
    QCOMPARE(encountered.count(), 2);
    QCOMPARE(finished.count(), 1); // no rank of the job left to name
    QVERIFY(mFixture->session->isCriticalExceptionReported());
}

void TestCriticalErrors::launchErrorOverStarterExit()
{
    mTranslator->job.clear();
    ExceptionBase launch(jobCode, QStringLiteral("mpirun"));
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
    QTest::newRow("plain") << 5060 << 0 << false << true;
    QTest::newRow("starter gone, ranks finished") << jobCode << 5803 << true << false;
    QTest::newRow("starter, 5802") << jobCode << 5802 << false << true;
    QTest::newRow("back end, 5803") << 5041 << 5803 << false << true;
    QTest::newRow("back end, 5802, masters") << 5041 << 5802 << false << false;
    QTest::newRow("queue submit") << 5059 << 5802 << false << true;
    QTest::newRow("other") << 5060 << 5802 << false << false;
}

void TestCriticalErrors::launchErrorsDropped()
{
    QFETCH(int, code);
    QFETCH(int, cause);
    QFETCH(bool, allFinished);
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

    mFixture->reported.clear();
    mFixture->session->shutdownOnce();
    QMetaObject::invokeMethod(mFixture->session.get(), "treeServerFinished",
                              Q_ARG(QString, QStringLiteral("late")));
    QVERIFY(mFixture->reported.isEmpty());
}

void TestCriticalErrors::rawXmlErrorReportedLater()
{
    mTranslator->job.clear();
    emit mFixture->session->launchSystem()->treeServerRawXmlException(
        ScriptedBackend::exceptionText(-1, ranks("1"), 5060, QStringLiteral("bad")));
    QVERIFY(mFixture->reported.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!mFixture->reported.isEmpty(), 5000);
    QVERIFY(mFixture->reported.at(0).startsWith("5060"));
}

void TestCriticalErrors::shutdownReportsProgress()
{
    mFixture->backend.answer(QStringLiteral("getMpiRunProcessCommandName"),
                             QStringLiteral("mpiexec"));
    QString command;
    QList<int> steps;
    bool done = false;
    connect(mFixture->session.get(), &VSystem2::jobShuttingDown, this,
            [&](ShutdownProgress *progress) {
                command = progress->mpiexecCommand();
                connect(progress, &ShutdownProgress::stepsCompleted, this,
                        [&steps](int n) { steps << n; });
                connect(progress, &ShutdownProgress::done, this, [&done]() { done = true; });
            });
    mFixture->backend.clearCalls();
    mFixture->session->shutdownOnce();
    QCOMPARE(command, QStringLiteral("mpiexec"));
    QCOMPARE(steps, QList<int> {1});
    // The last phase waits for the launch system's connection to go.
    QTRY_VERIFY_WITH_TIMEOUT(steps.contains(2), 5000);
    QVERIFY(!done);
    emit mFixture->backend.connectionLost();
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    QCOMPARE(steps, (QList<int> {1, 2, 3}));
    QCOMPARE(mFixture->backend.callCount(QStringLiteral("shutdown2")), 5);
    QCOMPARE(mFixture->session->shutdownProgress(), nullptr);
    QCOMPARE(mFixture->session->launchSystem(), nullptr);
    QCOMPARE(mFixture->session->launchContext(), nullptr);
}

void TestCriticalErrors::lastStepWithoutProgress()
{
    QMetaObject::invokeMethod(mFixture->session.get(), "shutdown3");
    QCOMPARE(mFixture->session->launchSystem(), nullptr);
    QCOMPARE(mFixture->session->launchContext(), nullptr);
    QCOMPARE(mFixture->session->getStartupHandler(), nullptr);
    // Nothing leaves any more, and nothing breaks.
    VProcess::play(ranks("0-3"), false);
    mFixture->session->writeToLog(QString(), QStringLiteral("after"));
}

QTEST_GUILESS_MAIN(TestCriticalErrors)
#include "tst_criticalerrors.moc"
