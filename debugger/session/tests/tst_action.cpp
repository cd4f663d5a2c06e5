/*
 * Checks how an Action counts the answers it waits for, from the rank sets handed to addRanks
 * until the count is met, cancelled or reset. Many tests drive the action by hand: they add ranks,
 * pass answers to responseReceived with a null command and compare expected, answered and
 * completed. Those with a SessionFixture send commands through a scripted back end, so that the
 * cancel messages can be inspected too. An action that still waits warns when it is destroyed, so
 * a test that leaves answers open resets or cancels it, or announces the warning.
 */
#include "sessionfixture.h"

#include "common/protocol/command.h"
#include "common/protocol/progressresponse.h"
#include "common/protocol/response.h"
#include "common/protocol/responsefactory.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// An answer for the ranks; when more is set, one part of several.
QExplicitlySharedDataPointer<Response> answer(const QString &nodes, bool more = false)
{
    // The returned pointer is a temporary that lives to the end of the caller's full expression,
    // so its data() stays valid throughout the responseReceived call.
    QExplicitlySharedDataPointer<Response> response(new Response(QStringLiteral("variables")));
    response->setNodeIds(ranks(nodes));
    response->setMore(more);
    return response;
}

} // namespace

class TestAction : public QObject
{
    Q_OBJECT
private slots:
    void newActionIsCompleted();
    void expectedAnswers_data();
    void expectedAnswers();
    void partsAreCountedOnTheLast();
    void progressIsNotCounted();
    void cancelRanksOfSingleRank();
    void cancelRanksOfSeveral();
    void cancelOwnPendingRanks_data();
    void cancelOwnPendingRanks();
    void completeWithoutTargets();
    void sameTemplateTwice();
    void cancelResets();
    void deletedWhilePendingWarns();
    void deletedWhilePendingCancelsItsCommands();
};

void TestAction::newActionIsCompleted()
{
    Action action;
    QVERIFY(action.completed());
    QVERIFY(!action.wasSentToBackend());
    QVERIFY(!action.wasCancelled());
}

// Rank sets handed to addRanks, one per command sent, and the answers then
// awaited: one per command on a single rank, one per distinct rank else.
void TestAction::expectedAnswers_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("expected");
    QTest::newRow("one rank") << QStringList{"7"} << 1;
    QTest::newRow("same rank thrice") << QStringList{"7", "7", "7"} << 3;
    QTest::newRow("four ranks") << QStringList{"0-3"} << 4;
    // Rank 2 already lies in 0-3, so the second command adds no distinct rank and the count stays
    // at four.
    QTest::newRow("overlap inside") << QStringList{"0-3", "2"} << 4;
    // 0-3 and 2-5 join to 0-5, which is six distinct ranks for two commands.
    QTest::newRow("overlap beyond") << QStringList{"0-3", "2-5"} << 6;
    QTest::newRow("disjoint") << QStringList{"0-1", "8-9"} << 4;
    // The action starts with a single rank and the second command makes it several; from then on
    // the distinct ranks count, here 4 and 5.
    QTest::newRow("single then more") << QStringList{"4", "5"} << 2;
}

void TestAction::expectedAnswers()
{
    QFETCH(QStringList, commands);
    QFETCH(int, expected);
    Action action;
    for (const QString &set : commands)
        action.addRanks(ranks(set));
    QCOMPARE(action.expected(), expected);
    QVERIFY(action.wasSentToBackend());
    QVERIFY(!action.completed());
    // No answer was given, so the action is still pending; the reset keeps its destructor from
    // warning as in deletedWhilePendingWarns.
    action.reset();
}

void TestAction::partsAreCountedOnTheLast()
{
    RecordingAction action;
    action.addRanks(ranks("0-3"));
    int responses = 0;
    connect(&action, &Action::newResponse, this, [&responses]() { ++responses; });
    // A part with more set is delivered and executed, but none of its four ranks counts as
    // answered yet.
    action.responseReceived(nullptr, answer("0-3", true).data());
    QCOMPARE(action.answered(), 0);
    action.responseReceived(nullptr, answer("0-3").data());
    // The last part names all four ranks and counts for them at once, while the two parts still
    // make two responses and two executions.
    QCOMPARE(action.answered(), 4);
    QVERIFY(action.completed());
    QCOMPARE(responses, 2);
    QCOMPARE(action.executed.size(), 2);
}

void TestAction::progressIsNotCounted()
{
    RecordingAction action;
    action.addRanks(ranks("0-3"));
    QSignalSpy progress(&action, &Action::progressChanged);
    int responses = 0;
    connect(&action, &Action::newResponse, this, [&responses]() { ++responses; });
    // The report is made from its text by the factory, so the action gets the type a received
    // message would have; the cast below confirms it.
    QExplicitlySharedDataPointer<Response> report(ResponseFactory::getFactory()->createResponse(
            ScriptedBackend::progressText(1, ranks("0-3"), 0.5f)));
    QVERIFY(dynamic_cast<ProgressResponse *>(report.data()));
    action.responseReceived(nullptr, report.data());
    // Half is reported while four answers are awaited: 0.5 / 4 = 0.125.
    QCOMPARE(action.progress(), 0.125);
    QCOMPARE(progress.count(), 1);
    QCOMPARE(action.answered(), 0);
    QCOMPARE(responses, 0);
    QVERIFY(action.executed.isEmpty());
}

void TestAction::cancelRanksOfSingleRank()
{
    Action action;
    action.addRanks(ranks("5"));
    // Rank 9 was never added, yet nothing stays pending: with one rank awaited, the action ends
    // whatever ranks are named.
    action.cancelRanks(ranks("9"));
    QCOMPARE(action.expected(), 0);
    QVERIFY(action.pendingRanks().isEmpty());
    QVERIFY(action.completed());
    QVERIFY(action.wasCancelled());
}

void TestAction::cancelRanksOfSeveral()
{
    Action action;
    action.addRanks(ranks("0-3"));
    action.responseReceived(nullptr, answer("0").data());
    // Rank 0 has answered and 2-3 are withdrawn, so expected falls from four to two, rank 0 still
    // included, and only rank 1 is awaited.
    action.cancelRanks(ranks("2-3"));
    QCOMPARE(action.expected(), 2);
    QCOMPARE(action.answered(), 1);
    QVERIFY(!action.completed());
    action.responseReceived(nullptr, answer("1").data());
    QVERIFY(action.completed());
}

// The set to cancel may be the pending set itself, or a copy sharing its
// record: all of it goes, and nothing reads the ranges as they go.
void TestAction::cancelOwnPendingRanks_data()
{
    QTest::addColumn<QString>("pending");
    QTest::addColumn<bool>("shared");
    QTest::newRow("one range, itself") << "0-1" << false;
    QTest::newRow("three ranges, itself") << "0-1,4-5,8" << false;
    QTest::newRow("three ranges, shared copy") << "0-1,4-5,8" << true;
}

void TestAction::cancelOwnPendingRanks()
{
    QFETCH(QString, pending);
    QFETCH(bool, shared);
    Action action;
    action.addRanks(ranks(pending));
    if (shared) {
        // The copy is compared again after the cancelling: emptying the pending set must not
        // change the record that the copy shares with it.
        const CompactSet<int> copy = action.pendingRanks();
        action.cancelRanks(copy);
        QCOMPARE(copy, ranks(pending));
    } else {
        action.cancelRanks(action.pendingRanks());
    }
    QVERIFY(action.pendingRanks().isEmpty());
    QCOMPARE(action.expected(), 0);
    QVERIFY(action.completed());
    QVERIFY(action.wasCancelled());
}

void TestAction::completeWithoutTargets()
{
    Action action;
    QStringList order;
    // mergedResponse is also the name of the getter used in sameTemplateTwice, so the signal has
    // to be picked by its parameter types.
    connect(&action, qOverload<Command *, Response *>(&Action::mergedResponse), this,
            [&order](Command *, Response *merged) {
                order << (merged ? "merged" : "merged none");
            });
    connect(&action, &Action::completeMergedResponse, this,
            [&order]() { order << "complete merged"; });
    connect(&action, &Action::actionCompleted, this, [&order]() { order << "completed"; });
    // No ranks were added and there is nothing merged: the merged signal still comes first, with a
    // null response, then the completion, and completeMergedResponse stays silent.
    action.complete(nullptr);
    QCOMPARE(order, (QStringList{"merged none", "completed"}));
}

void TestAction::sameTemplateTwice()
{
    QExplicitlySharedDataPointer<Response> merged(new Response(QStringLiteral("variables")));
    {
        Action action;
        action.setTemplateResponse(merged.data());
        action.setTemplateResponse(merged.data());
        // One reference is the test's and one the action's; setting the same response again must
        // neither add a third nor drop the one held.
        QCOMPARE(int(merged->ref.loadRelaxed()), 2);
        QCOMPARE(action.mergedResponse(), merged.data());
    }
    // The inner scope has destroyed the action, which gave its reference back.
    QCOMPARE(int(merged->ref.loadRelaxed()), 1);
}

void TestAction::cancelResets()
{
    SessionFixture fixture(4);
    auto *action = new Action;
    action->setTemplateResponse(new Response(QStringLiteral("variables")));
    VMaster::getVMasterByNodeId(1)->getVariables(action);
    // cancelRanks leaves wasCancelled set, but cancel clears the flag and the template as well,
    // after a single cancel command has gone out for getVariables.
    action->cancel();
    QVERIFY(!action->wasCancelled());
    QCOMPARE(action->mergedResponse(), nullptr);
    QCOMPARE(fixture.backend.sentNamed("cancel").size(), 1);
    delete action;
}

void TestAction::deletedWhilePendingWarns()
{
    Action action;
    action.addRanks(ranks("0-1"));
    // The destructor runs at the closing brace, so the warning is announced before it; QTest fails
    // the test if the message never comes. The sentence on shutdown appears here, where no session
    // exists, and not in the next test, which has one.
    QTest::ignoreMessage(QtWarningMsg,
                         "Internal Error: Action was deleted, but it has pending responses."
                         " This occurred during session shutdown.");
}

void TestAction::deletedWhilePendingCancelsItsCommands()
{
    SessionFixture fixture(4);
    // On the heap, so that the test can delete it while the session is still there to be checked.
    auto *action = new Action;
    CompactSet<int> all;
    all.parseRanges("0-3");
    VMaster::getExpressionForCPC(all, "x", QString(), 0, true, action);
    const int uid = fixture.backend.lastSent().uid;
    QCOMPARE(fixture.session->pendingRanks(uid), all);
    QTest::ignoreMessage(QtWarningMsg,
                         "Internal Error: Action was deleted, but it has pending responses.");
    delete action;
    // Deleting the action also withdraws its command: the session waits for no rank, and one
    // cancel carrying the command's uid goes to all four ranks.
    QVERIFY(!fixture.session->hasBusy());
    const auto cancels = fixture.backend.sentNamed("cancel");
    QCOMPARE(cancels.size(), 1);
    QCOMPARE(cancels.first().nodes, all);
    QCOMPARE(cancels.first().parameters.value("uid").toInt(), uid);
}

// The class with Q_OBJECT is defined in a source file, so its generated code has to be included
// below, after the class.
QTEST_GUILESS_MAIN(TestAction)
#include "tst_action.moc"
