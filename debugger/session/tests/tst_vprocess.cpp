/*
 * Checks how answers from the back ends change the static sets and per-rank records of VProcess,
 * and what its listener is told. Most tests build an answer as text, parse it and hand it to
 * receiveMessage(), then compare the running, pausing, interrupted, finished and error sets. The
 * recording listener keeps each call as a line of text; tests clear it after their preparation, so
 * that only the step under test shows. As the sets, the listener and the timeout setting are
 * shared by all processes, init() and cleanup() reset them around each test.
 */
#include "sessionfixture.h"

#include "recordinglistener.h"

#include "common/protocol/exception.h"
#include "common/protocol/responsefactory.h"
#include "common/protocol/successresponse.h"
#include "common/utils/suiteenv.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"

#include <QtTest>

class TestVProcess : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void withoutGroup();
    void finishedQueries_data();
    void finishedQueries();
    void setRunningOverSet();
    void setRunningFalseTellsNobody();
    void deletedProcessLeavesNull();
    void timeoutSetting_data();
    void timeoutSetting();
    void timeoutAfterFinishChangesNothing();
    void timeoutStopsTheRank();
    void stopStates_data();
    void stopStates();
    void arrayChar_data();
    void arrayChar();
    void invalidActiveThread();
    void threadIds();
    void unhandledAnswerWarns();
    void refusedValueWarns_data();
    void refusedValueWarns();

private:
    RecordingListener mListener;
};

void TestVProcess::init()
{
    mListener.events.clear();
    VProcess::setVProcessListener(&mListener);
    // The rows of timeoutSetting() each give the host another value, so one kept from an earlier
    // test must not be reused.
    VProcess::resetTimeoutSetting();
}

void TestVProcess::cleanup()
{
    // Taken away first, so that emptying the tables reports nothing to the listener.
    VProcess::setVProcessListener(nullptr);
    VProcess::destroy();
    VMaster::destroy();
    qunsetenv("STRIX_NO_TIMEOUT");
    // Follows the unsetting, since a cached value would otherwise still be returned.
    discardEnvCache();
}

void TestVProcess::withoutGroup()
{
    // No fixture is made here, so there are no processes at all. Lookups give null, even for -1.
    QCOMPARE(VProcess::getVProcessByRank(-1), nullptr);
    QCOMPARE(VProcess::getVProcessByRank(0), nullptr);
    // With no processes "all finished" is false, not true for want of a counterexample.
    QVERIFY(!VProcess::allFinished());
    QVERIFY(!VProcess::allFinishedNoErrors());
}

// Three processes; which finished and which of those through errors.
void TestVProcess::finishedQueries_data()
{
    QTest::addColumn<QString>("finished");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<bool>("allFinished");
    QTest::addColumn<bool>("allFinishedNoErrors");
    QTest::addColumn<bool>("anyFinishedNoErrors");
    QTest::addColumn<bool>("hasErrors");
    // Despite its name, allFinished() is false when every rank failed. It also needs one that
    // ended without an error, as the next row shows: with errors 0-1, rank 2 is enough to make it
    // true.
    QTest::newRow("all through errors") << "0-2" << "0-2" << false << false << false << true;
    QTest::newRow("one without error") << "0-2" << "0-1" << true << false << true << true;
    QTest::newRow("all cleanly") << "0-2" << "" << true << true << true << false;
    QTest::newRow("one still running") << "0-1" << "" << false << false << true << false;
}

void TestVProcess::finishedQueries()
{
    QFETCH(QString, finished);
    QFETCH(QString, errors);
    SessionFixture fixture(3);
    VProcess::receiveMessage(parse(ScriptedBackend::stopText(1, ranks(finished), 1)).data());
    // The errors have to be added after the stop answer, because an answer that a rank has ended
    // clears its error mark.
    VProcess::addErrorRanks(ranks(errors));
    QTEST(VProcess::allFinished(), "allFinished");
    QTEST(VProcess::allFinishedNoErrors(), "allFinishedNoErrors");
    QTEST(VProcess::anyFinishedNoErrors(), "anyFinishedNoErrors");
    QTEST(VProcess::hasErrors(), "hasErrors");
}

void TestVProcess::setRunningOverSet()
{
    SessionFixture fixture(5);
    // Prepares one trace of each kind to be wiped: rank 3 is pausing, rank 4 was interrupted, and
    // ranks 2 to 4 have cached threads.
    VProcess::addPausing(ranks("3"));
    VProcess::receiveMessage(
            parse(ScriptedBackend::stopText(1, ranks("4"), 3, "SIGINT")).data());
    VProcess::receiveMessage(parse(ScriptedBackend::threadsText(2, ranks("2-4"), 1)).data());
    mListener.events.clear();
    VProcess::setRunning(ranks("2-4"), true);
    QCOMPARE(VProcess::getRunningSet(), ranks("2-4"));
    QVERIFY(VProcess::getPausingSet().isEmpty());
    QVERIFY(VProcess::getInterruptedSet().isEmpty());
    // Threads may come and go while a rank runs, so what was cached about them no longer holds.
    QVERIFY(VProcess::getRanksWithValidCachedThreads().isEmpty());
    // The listener is told once for the whole set, not once for each rank.
    QCOMPARE(mListener.events, QStringList{"played 2-4"});
}

void TestVProcess::setRunningFalseTellsNobody()
{
    SessionFixture fixture(5);
    VProcess::receiveMessage(
            parse(ScriptedBackend::stopText(1, ranks("4"), 3, "SIGINT")).data());
    VProcess::receiveMessage(parse(ScriptedBackend::threadsText(2, ranks("4"), 1)).data());
    mListener.events.clear();
    VProcess::setRunning(ranks("2-4"), false);
    // Clearing the running state is no stop: it leaves the interruption and the cached threads of
    // rank 4 as they were.
    QCOMPARE(VProcess::getInterruptedSet(), ranks("4"));
    QCOMPARE(VProcess::getRanksWithValidCachedThreads(), ranks("4"));
    QVERIFY(mListener.events.isEmpty());
}

void TestVProcess::deletedProcessLeavesNull()
{
    VProcess::resize(5);
    delete VProcess::at(3);
    // The table keeps its size and rank 3 its place, now null. Code that walks from 0 to
    // getTotal() has to expect such gaps.
    QCOMPARE(VProcess::getTotal(), 5);
    QCOMPARE(VProcess::at(3), nullptr);
}

// PROCESS_TIMEOUT as the session's host has it, and the timer a process gets.
void TestVProcess::timeoutSetting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("milliseconds");
    QTest::addColumn<bool>("timer");
    // A null string stands for a variable that is not set at all.
    QTest::newRow("unset") << QString() << 15000 << true;
    QTest::newRow("not a number") << "soon" << 15000 << true;
    QTest::newRow("negative") << "-5" << 15000 << true;
    // One more than the largest int. It falls back to 15000 instead of wrapping round, while
    // 2147483647 in the next row is taken as it is.
    QTest::newRow("too large") << "2147483648" << 15000 << true;
    QTest::newRow("largest") << "2147483647" << 2147483647 << true;
    QTest::newRow("given") << "250" << 250 << true;
    // Zero is a valid value and turns the timer off; it does not fall back to the default like the
    // negative one.
    QTest::newRow("off") << "0" << 0 << false;
}

void TestVProcess::timeoutSetting()
{
    QFETCH(QString, value);
    qputenv("STRIX_NO_TIMEOUT", "off");
    discardEnvCache();
    SessionFixture fixture;
    QVariantMap environment;
    if (!value.isNull())
        environment.insert(QStringLiteral("STRIX_PROCESS_TIMEOUT"), value);
    // Has to come before resize(), which makes the processes whose timers are checked below.
    fixture.backend.setHostEnvironment(environment);
    VProcess::resize(2);
    QTEST(VProcess::timeoutMs(), "milliseconds");
    QTEST(VProcess::at(0)->hasTimer(), "timer");
    QTEST(VProcess::at(1)->hasTimer(), "timer");
}

void TestVProcess::timeoutAfterFinishChangesNothing()
{
    SessionFixture fixture(2);
    VProcess::receiveMessage(parse(ScriptedBackend::stopText(1, ranks("1"), 1)).data());
    mListener.events.clear();
    // Calls the slot by name, so the test need not wait for the timer to fire. The call itself
    // returns false if there is no such slot.
    QVERIFY(QMetaObject::invokeMethod(VProcess::getVProcessByRank(1), "timeout"));
    // Rank 1 had ended already, so a late timeout neither tells the listener nor reports anything.
    QVERIFY(mListener.events.isEmpty());
    QVERIFY(fixture.reported.isEmpty());
}

void TestVProcess::timeoutStopsTheRank()
{
    SessionFixture fixture(2);
    VProcess::setRunning(ranks("1"), true);
    VProcess::addPausing(ranks("1"));
    mListener.events.clear();
    QVERIFY(QMetaObject::invokeMethod(VProcess::getVProcessByRank(1), "timeout"));
    // A timeout ends both the running and the pausing state, although no stop answer has come from
    // the rank.
    QVERIFY(VProcess::getRunningSet().isEmpty());
    QVERIFY(VProcess::getPausingSet().isEmpty());
    QCOMPARE(mListener.events, QStringList{"threads 1 0"});
    QCOMPARE(fixture.reported.size(), 1);
}

// One stop answer for ranks 2 and 5, which had failed before.
void TestVProcess::stopStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("finished");
    QTest::addColumn<QString>("interrupted");
    QTest::addColumn<QString>("errors");
    // A rank that ends loses its error mark; the other stops below keep it.
    QTest::newRow("ended") << 1 << QString() << "2,5" << "" << "";
    QTest::newRow("SIGINT") << 3 << "SIGINT" << "" << "2,5" << "2,5";
    // The signal name is compared with its letter case: "sigint" stops the ranks but does not
    // count as an interruption.
    QTest::newRow("sigint in lower case") << 3 << "sigint" << "" << "" << "2,5";
    QTest::newRow("breakpoint") << 2 << QString() << "" << "" << "2,5";
}

void TestVProcess::stopStates()
{
    QFETCH(int, state);
    QFETCH(QString, signal);
    SessionFixture fixture(6);
    VProcess::setRunning(ranks("2,5"), true);
    // Only rank 5 is pausing, yet the one answer has to clear both ranks from all sets that no
    // longer apply.
    VProcess::addPausing(ranks("5"));
    VProcess::addErrorRanks(ranks("2,5"));
    mListener.events.clear();
    VProcess::receiveMessage(parse(ScriptedBackend::stopText(3, ranks("2,5"), state, signal)).data());
    QVERIFY(VProcess::getRunningSet().isEmpty());
    QVERIFY(VProcess::getPausingSet().isEmpty());
    QTEST(VProcess::getFinishedSet().toString(), "finished");
    QTEST(VProcess::getInterruptedSet().toString(), "interrupted");
    QTEST(VProcess::getErrorSet().toString(), "errors");
    // One answer gives one event, though it covers two ranks.
    QCOMPARE(mListener.events, QStringList{"stop"});
}

void TestVProcess::arrayChar_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("c++") << int(LanguageCxx) << "(" << "[";
    QTest::newRow("c") << int(LanguageC) << "(" << "[";
    QTest::newRow("fortran") << int(LanguageFortran) << "[" << "(";
    // Languages other than C, C++ and Fortran keep the character that was there before, so it
    // depends on the last language that set one.
    QTest::newRow("python keeps") << int(LanguagePython) << "[" << "[";
    QTest::newRow("auto keeps") << int(LanguageAuto) << "(" << "(";
}

void TestVProcess::arrayChar()
{
    QFETCH(int, language);
    QFETCH(QString, before);
    // The starting character is set through a language that uses it. The rows that expect a change
    // start from the opposite one: Fortran begins with "[" and must end with "(".
    VProcess::updateArrayChar(before == "[" ? LanguageC : LanguageFortran);
    VProcess::updateArrayChar(LanguageTag(language));
    QTEST(QString(VProcess::getArrayChar()), "after");
}

void TestVProcess::invalidActiveThread()
{
    SessionFixture fixture(1);
    VProcess *process = VProcess::getVProcessByRank(0);
    QExplicitlySharedDataPointer<ThreadsResponse> threads(new ThreadsResponse);
    QList<ThreadResponse *> list;
    for (int i = 0; i < 3; ++i) {
        auto *thread = new ThreadResponse;
        // Debugger ids run from 1 to 3 here and unique ids from 0 to 2, so the two cannot be
        // mistaken for each other.
        thread->setContent(TypesafeIndex<ThreadDebuggerIdTag>(i + 1),
                           TypesafeIndex<ThreadUniqueIdTag>(i), nullptr, QString(), false);
        list.append(thread);
    }
    // Index 7 lies outside the three threads, whose indexes are 0 to 2.
    threads->setContent(ThreadIndex(7), list);
    QTest::ignoreMessage(QtWarningMsg, "Warning: Received invalid thread id");
    process->updateThreadData(threads.data());
    QCOMPARE(process->getCurrentThread(), ThreadIndex::ZERO);
    // The correction is written back into the answer as well, so later readers of it see index 0
    // and not 7.
    QCOMPARE(threads->getActiveThreadIndex(), ThreadIndex::ZERO);
    // Only the active index is replaced; the threads themselves are kept.
    QCOMPARE(process->getNumThreads(), 3);
}

// A "threads" answer for two ranks is stored in both, with its ids.
void TestVProcess::threadIds()
{
    SessionFixture fixture(3);
    VProcess::receiveMessage(parse(ScriptedBackend::threadsText(4, ranks("1-2"), 2)).data());
    QCOMPARE(mListener.events, (QStringList{"threads 1 1", "threads 2 1"}));
    VProcess *process = VProcess::getVProcessByRank(2);
    QCOMPARE(process->getLastKnownNumberOfThreads(), 2);
    // Indexes count from 0 but debugger and display ids from 1, so index 1 has id 2 in both. Its
    // unique id, 101, is a separate number.
    QCOMPARE(process->getThreadDebuggerId(ThreadIndex(1)), TypesafeIndex<ThreadDebuggerIdTag>(2));
    QCOMPARE(process->getThreadUniqueId(ThreadIndex(1)), TypesafeIndex<ThreadUniqueIdTag>(101));
    QCOMPARE(process->getThreadIndexFromDisplayId(TypesafeIndex<ThreadDisplayIdTag>(2)),
             ThreadIndex(1));
    QCOMPARE(process->getCurrentThreadDebuggerId(), TypesafeIndex<ThreadDebuggerIdTag>(1));
    QCOMPARE(process->threadDisplayText(ThreadIndex(0)), QString("1"));
    // Rank 0 was not among the ranks of the answer and still knows of no threads.
    QCOMPARE(VProcess::getVProcessByRank(0)->getLastKnownNumberOfThreads(), 0);
    // Once the rank ends, the record queries that need a live thread fail.
    VProcess::receiveMessage(parse(ScriptedBackend::stopText(5, ranks("2"), 1)).data());
    QCOMPARE(process->getThreadUniqueId(ThreadIndex(1)), TypesafeIndex<ThreadUniqueIdTag>::INVALID);
    // The display id is still given after the end, unlike the unique id, which is now invalid.
    QCOMPARE(process->getThreadDisplayId(ThreadIndex(1)), TypesafeIndex<ThreadDisplayIdTag>(2));
    QCOMPARE(process->getLastKnownNumberOfThreads(), 0);
    // With the rank ended, its thread counts as a system thread.
    QVERIFY(process->isSystemThread(ThreadIndex(0)));
}

void TestVProcess::unhandledAnswerWarns()
{
    QExplicitlySharedDataPointer<Response> answer =
            parse(ScriptedBackend::plainAnswerText("ack", 17, ranks("0-2")));
    QVERIFY(answer);
    // The warning quotes this name, so it has to be set on the parsed answer before
    // receiveMessage().
    answer->setCommandName(QStringLiteral("get status"));
    QTest::ignoreMessage(QtWarningMsg,
                         "Unhandled 'ack' response from rank(s) 0-2 for 'get status' command "
                         "(uid 17).");
    VProcess::receiveMessage(answer.data());
}

// Only a refused "set variable" in an interactive run reaches the user.
void TestVProcess::refusedValueWarns_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<QStringList>("events");
    // The listener's line joins the dialog title and the text that came with the refusal.
    const QStringList warning{"warning Edit Value: no such variable"};
    QTest::newRow("refused") << "set variable" << false << true << warning;
    QTest::newRow("taken") << "set variable" << true << true << QStringList();
    QTest::newRow("offline") << "set variable" << false << false << QStringList();
    QTest::newRow("other command") << "set language" << false << true << QStringList();
}

void TestVProcess::refusedValueWarns()
{
    QFETCH(QString, command);
    QFETCH(bool, success);
    QFETCH(bool, interactive);
    SessionFixture fixture(2);
    mListener.interactive = interactive;
    SuccessResponse answer(success, QStringLiteral("success"));
    answer.setContent(success, success ? QString() : QStringLiteral("no such variable"));
    answer.setCommandUid(3);
    answer.setNodeIds(ranks("0-1"));
    // Writing the answer out and reading it back shows that the refusal and its text survive the
    // protocol.
    QExplicitlySharedDataPointer<Response> read = parse(answer.toString());
    QVERIFY(read);
    read->setCommandName(command);
    VProcess::receiveMessage(read.data());
    // The listener belongs to the test object and init() clears only its events. This is put back
    // before the comparison, which leaves the function at once if it fails.
    mListener.interactive = true;
    QTEST(mListener.events, "events");
}

QTEST_GUILESS_MAIN(TestVProcess)
#include "tst_vprocess.moc"
