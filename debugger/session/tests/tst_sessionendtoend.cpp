/*
 * Plays, pauses, ends and queries a small job through the real session with a scripted back end,
 * and checks the rank sets that result. Each test builds its own SessionFixture, which fills the
 * static process and master tables. Commands change those sets as they are sent, while the answers
 * arrive through the event loop, so the tests check the first state directly and wait for the
 * second. A session that has settled is no longer busy.
 */
#include "sessionfixture.h"

#include "debugger/session/commandnames.h"

#include "common/protocol/command.h"
#include "debugger/responses/stopresponse.h"

#include <QtTest>

namespace {

// Plays the ranks as one command through process control.
void play(VSystem2 &, const CompactSet<int> &set)
{
    VProcess::play(set, false);
}

// Sends one request per rank, unlike play, which covers the set with one command. The end of a
// range is exclusive: 1-4 has first 1 and end 5.
void getThreads(const CompactSet<int> &set)
{
    for (const Range<int> &range : set) {
        for (int rank = range.first; rank < range.end; ++rank)
            VProcess::getVProcessByRank(rank)->getThreads();
    }
}

} // namespace

class TestSessionEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void processesAreMade();
    void playStopThreads_data();
    void playStopThreads();
    void pauseInterrupts();
    void programEnds();
    void actionOverRanksWithProgress();
};

void TestSessionEndToEnd::processesAreMade()
{
    // Four ranks and two hidden masters; the hidden ones take paths 4 and 5, after those of the
    // ranks.
    SessionFixture fixture(4, 2);
    QCOMPARE(VProcess::getTotal(), 4);
    QCOMPARE(VProcess::getAllRanks(), ranks("0-3"));
    QCOMPARE(VProcess::getHighestRank(), 3);
    QCOMPARE(VProcess::getVProcessByRank(2)->getHostname(), QString("node2"));
    // The process ids run from 1000 upwards by rank, so rank 2 has 1002.
    QCOMPARE(VProcess::getVProcessByRank(2)->getTargetPid(), 1002);
    // Hidden masters are filed below the ranks, in the order met.
    QCOMPARE(VMaster::getVMasterByNodeId(-1)->getPath(), SessionFixture::path(4));
    QCOMPARE(VMaster::getVMasterByNodeId(-2)->getPath(), SessionFixture::path(5));
    QCOMPARE(VMaster::hiddenSet().size(), 2);
}

// The back end answers late duplicates, or names ranks nobody asked.
void TestSessionEndToEnd::playStopThreads_data()
{
    QTest::addColumn<bool>("duplicates");
    QTest::addColumn<QString>("extra");
    QTest::newRow("plain") << false << QString();
    QTest::newRow("late duplicates") << true << QString();
    // Ranks 6-7 do not exist in the six-rank job, so answers naming them must leave the sets
    // untouched.
    QTest::newRow("ranks not asked") << false << "6-7";
}

void TestSessionEndToEnd::playStopThreads()
{
    QFETCH(bool, duplicates);
    QFETCH(QString, extra);
    SessionFixture fixture(6);
    fixture.backend.setDuplicateAnswers(duplicates);
    fixture.backend.setExtraRanks(ranks(extra));
    fixture.backend.setThreadCount(2);
    int stops = 0;
    connect(fixture.session.get(), &VSystem2::stopResponse, this, [&stops]() { ++stops; });

    play(*fixture.session, ranks("1-4"));
    // The ranks count as running as soon as the command is sent, before any answer.
    QCOMPARE(VProcess::getRunningSet(), ranks("1-4"));
    QVERIFY(fixture.session->hasBusy());
    QTRY_VERIFY_WITH_TIMEOUT(VProcess::getRunningSet().isEmpty(), 10000);
    QVERIFY(!fixture.session->hasBusy());

    getThreads(ranks("1-4"));
    QCOMPARE(fixture.session->getBusySet(), ranks("1-4"));
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.session->hasBusy(), 10000);
    QCOMPARE(VProcess::getRanksWithValidCachedThreads(), ranks("1-4"));
    QCOMPARE(VProcess::getVProcessByRank(3)->getNumThreads(), 2);
    // Rank 0 was neither played nor asked, so its thread count stays at zero.
    QCOMPARE(VProcess::getVProcessByRank(0)->getNumThreads(), 0);
    QVERIFY(VProcess::getFinishedSet().isEmpty());
    QVERIFY(VProcess::getInterruptedSet().isEmpty());
    QVERIFY(VProcess::getPausingSet().isEmpty());

    // Whatever else arrives late changes nothing.
    QCoreApplication::processEvents();
    // Four ranks stopping give one signal, and the late duplicates add none.
    QCOMPARE(stops, 1);
    QCOMPARE(fixture.session->getPendingCommandCount(), 0);
    QVERIFY(fixture.backend.sentNamed(CMD_CANCEL).isEmpty());
}

void TestSessionEndToEnd::pauseInterrupts()
{
    SessionFixture fixture(4);
    // The ranks would run on for good, so an empty running set below can come only from the pause.
    fixture.backend.setStopMode(ScriptedBackend::StopMode::KeepRunning);
    play(*fixture.session, ranks("0-3"));
    QCoreApplication::processEvents();
    QCOMPARE(VProcess::getRunningSet(), ranks("0-3"));
    fixture.session->pauseAll();
    QCOMPARE(fixture.backend.lastSent().name, CMD_PAUSE);
    QVERIFY(fixture.backend.lastSent().broadcast);
    QTRY_VERIFY_WITH_TIMEOUT(VProcess::getRunningSet().isEmpty(), 10000);
    // This sets a pause apart from an ordinary stop, after which playStopThreads finds the
    // interrupted set empty.
    QCOMPARE(VProcess::getInterruptedSet(), ranks("0-3"));
    QVERIFY(!fixture.session->hasBusy());
}

void TestSessionEndToEnd::programEnds()
{
    SessionFixture fixture(3);
    fixture.backend.setStopMode(ScriptedBackend::StopMode::Exit);
    // Planted beforehand, so the empty error set below shows that the end of the program clears
    // it.
    VProcess::addErrorRanks(ranks("2"));
    play(*fixture.session, ranks("0-2"));
    QTRY_VERIFY_WITH_TIMEOUT(VProcess::getFinishedSet() == ranks("0-2"), 10000);
    QVERIFY(VProcess::getErrorSet().isEmpty());
    QVERIFY(VProcess::allFinishedNoErrors());
    QVERIFY(!VProcess::getVProcessByRank(1)->isReady());
    QVERIFY(!fixture.session->hasBusy());
}

void TestSessionEndToEnd::actionOverRanksWithProgress()
{
    SessionFixture fixture(4);
    fixture.backend.setProgressBeforeValue(true);
    // On the heap, because the action is deleted once it has finished; the QPointer turning null
    // is the sign of completion.
    auto *action = new RecordingAction;
    QPointer<Action> alive(action);
    QList<double> progress;
    connect(action, &Action::progressChanged, this, [&progress](double p) { progress << p; });
    VMaster::getExpressionForCPC(ranks("0-3"), "x", QString(), 0, true, action);
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 10000);
    // The partial report comes first and the value then completes the action at 1.0.
    QCOMPARE(progress, (QList<double>{0.125, 1.0}));
    QVERIFY(!fixture.session->hasBusy());
}

QTEST_GUILESS_MAIN(TestSessionEndToEnd)
#include "tst_sessionendtoend.moc"
