/*
 * Feeds scripted XML texts into a session and checks who gets them: the action waiting under the
 * answer's uid, the listener of its namespace, the session's signals, or nobody. Small texts are
 * routed inside injectNow(), while large ones are read aside and make later messages queue behind
 * them, so those tests wait on the event loop. Other tests cover the bookkeeping around it:
 * pending ranks per uid, copies of commands, cancelling, and actions that complete and delete
 * themselves. An action that still waits when its test ends is reset or cancelled by the test
 * before it goes away.
 */
#include "criticalcodes.h"
#include "sessionfixture.h"

#include "debugger/session/commandnames.h"
#include "debugger/session/responselistener.h"

#include "common/launch/launchcontext.h"
#include "common/launch/lsystem2.h"
#include "common/protocol/command.h"
#include "common/protocol/exception.h"
#include "common/protocol/protocolconstants.h"
#include "common/protocol/responsefactory.h"
#include "common/protocol/responsefactoryplugin.h"
#include "debugger/session/tron.h"
#include "debugger/responses/outputresponse.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/responses/threadsresponse.h"

#include <QtTest>

namespace {

// Records the ranks of the answers it hears, as text such as "0-1". The session finds it by the
// namespace it returns, so two objects with the same text compete for the same answers.
class NamespaceListener : public ResponseListener
{
public:
    explicit NamespaceListener(QString space) : mSpace(std::move(space)) {}
    QString getResponseNamespace() const override { return mSpace; }
    void responseReceived(Response *response) override
    {
        received << response->getNodeIds().toString();
    }
    QStringList received;

private:
    QString mSpace;
};

// An answer of another namespace, as the sampler sends them.
QString namespaced(const QString &space, int uid, const QString &nodes)
{
    // The rns attribute selects the listener. A uid of -1 belongs to no request, so the answer
    // cannot go to an action.
    return QStringLiteral("<response name=\"samples\" rns=\"%1\" uid=\"%2\" nodes=\"%3\"/>\n")
            .arg(space)
            .arg(uid)
            .arg(nodes);
}

// Answers of the sampler's namespace for the factory.
class SamplerAnswers : public ResponseFactoryPlugin
{
public:
    // Returns a new object for "samples" and null for other names, which leaves the factory
    // without an answer of that name from here.
    Response *createResponse(const QString &name) const override
    {
        return name == QLatin1String("samples") ? new Response(QStringLiteral("sampler"), name)
                                                : nullptr;
    }
    // Must accept the same namespace text that createResponse() gives its answers and that the
    // listeners register for.
    bool handlesResponseNamespace(const QString &space) const override
    {
        return space == QLatin1String("sampler");
    }
    void registerWithSaxHandler() const override {}
};

// Notes in a shared list which of the requests heard an answer.
class OrderAction : public Action
{
public:
    // The list is borrowed, so it has to outlive the action. Several actions, and plain lambdas
    // too, append to one list, which makes the order between them visible.
    OrderAction(QStringList *heard, QString label)
        : mHeard(heard)
        , mLabel(std::move(label))
    {
    }
    void execute(Command *, Response *) override { mHeard->append(mLabel); }

private:
    QStringList *mHeard;
    QString mLabel;
};

// A value far larger than any text the session reads on the event loop.
QString largeValue()
{
    return QString(200000, QLatin1Char('x'));
}

// The uid of the last "evaluate expression" sent.
int lastExpressionUid(const ScriptedBackend &backend)
{
    // Returns -1 if no expression was sent. Only the latest uid can be had this way, so callers
    // with two requests ask after each one.
    const QList<ScriptedBackend::Sent> sent =
            backend.sentNamed(QStringLiteral("evaluate expression"));
    return sent.isEmpty() ? -1 : sent.last().uid;
}

class ThrowingAction : public Action
{
public:
    void execute(Command *, Response *) override
    {
        // Thrown as a pointer, so a handler must catch the pointer type; one for ExceptionBase by
        // value or reference would not match.
        throw new ExceptionBase(1, QStringLiteral("view failed"));
    }
};

} // namespace

class TestRouting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void debugTextsAreDropped();
    void quiescedSessionDropsEverything();
    void nodeToNodeIsDropped();
    void quotedNodeToNodeCommandIsRouted();
    void largeAnswerKeepsItsPlace();
    void noticeWaitsBehindLargeAnswer_data();
    void noticeWaitsBehindLargeAnswer();
    void quiesceWhileLargeAnswerIsRead();
    void endWhileLargeAnswerIsRead();
    void malformedLargeAnswerIsReported_data();
    void malformedLargeAnswerIsReported();
    void answersShrinkThenRemoveTheEntry();
    void moreRanksThanAsked();
    void lateAnswerIsDropped();
    void exceptionCancelsItsRanks();
    void exceptionWithoutUidIsOnlyReported();
    void secondListenerWins();
    void deletedListenerLeavesTheSession();
    void actionBeforeListener();
    void namespaceWithoutListenerIsDropped();
    void threadsAndStopSignalsOrder();
    void emptyTargetsCompleteAtOnce();
    void emptyTargetsLeaveWaitingAction();
    void noResponseExpectedIsNotPending();
    void busyCountsRanks();
    void cancelAfterAllAnswersIsQuiet();
    void cancelOfUnknownUidWarns();
    void malformedAnswerIsReportedLater();
    void throwingReceiverIsReportedLater();
    void queuedCriticalErrorIsShared();
};

// Runs once before the tests. The factory is given a pointer, so the plugin is static and outlives
// this function and the sessions created later.
void TestRouting::initTestCase()
{
    static SamplerAnswers sampler;
    ResponseFactory::getFactory()->registerPlugin(&sampler);
}

void TestRouting::debugTextsAreDropped()
{
    SessionFixture fixture(1);
    // updateIdleStatus serves in several tests as the sign that a message was routed: if the spy
    // stays empty, the text was dropped before it could change the session.
    QSignalSpy idle(fixture.session.get(), &VSystem2::updateIdleStatus);
    fixture.backend.injectNow(ScriptedBackend::debugText());
    QVERIFY(idle.isEmpty());
    // The same word in capitals is no debug text: parsed (and, being no
    // known answer, dropped by the factory).
    fixture.backend.injectNow(QStringLiteral("<DEBUG level=\"1\"/>"));
    QVERIFY(idle.isEmpty());
}

// Sets both ranks running before quiesce(), so that a stop answer that got through would show: it
// would take them out of the running set, as threadsAndStopSignalsOrder() demonstrates.
void TestRouting::quiescedSessionDropsEverything()
{
    SessionFixture fixture(2);
    VProcess::setRunning(ranks("0-1"), true);
    fixture.session->quiesce();
    QSignalSpy idle(fixture.session.get(), &VSystem2::updateIdleStatus);
    fixture.backend.injectNow(ScriptedBackend::stopText(-1, ranks("0-1"), 2));
    QVERIFY(idle.isEmpty());
    QCOMPARE(VProcess::getRunningSet(), ranks("0-1"));
}

void TestRouting::nodeToNodeIsDropped()
{
    SessionFixture fixture(1);
    QSignalSpy idle(fixture.session.get(), &VSystem2::updateIdleStatus);
    // The text must neither be routed nor lead to a command in return, hence the two checks.
    fixture.backend.injectNow(ScriptedBackend::nodeToNodeText());
    QVERIFY(idle.isEmpty());
    QVERIFY(fixture.backend.sent().isEmpty());
}

// Only a text whose root is a command can be one: a program's output that
// quotes one is output.
void TestRouting::quotedNodeToNodeCommandIsRouted()
{
    SessionFixture fixture(1);
    QStringList seen;
    connect(fixture.session.get(), &VSystem2::outputReceived, this,
            [&seen](OutputResponse *output) { seen << output->decodedData(); });
    const QString quoted = ScriptedBackend::nodeToNodeText();
    OutputResponse output(OUTPUT);
    // The quoted command is the payload of an output answer, so the root element of the injected
    // text is a response. The receiver must get the payload back unchanged.
    output.setContent(SessionFixture::path(0), OutputResponse::Output, QByteArray(), quoted);
    fixture.backend.injectNow(output.toString());
    QCOMPARE(seen, QStringList{quoted});
}

// A large answer is read aside while the event loop goes on; the answers
// after it wait behind it and are routed in the order they came.
void TestRouting::largeAnswerKeepsItsPlace()
{
    SessionFixture fixture(1);
    // Keeps the back end from answering by itself, so the two texts injected below are the only
    // answers.
    fixture.backend.setHoldAnswers(true);
    QStringList heard;
    VMaster *master = VMaster::getVMasterByNodeId(0);
    master->getExpression("big", false, new OrderAction(&heard, QStringLiteral("big")));
    // Read before the second request, since lastExpressionUid() would then return the uid of
    // "small".
    const int big = lastExpressionUid(fixture.backend);
    master->getExpression("small", false, new OrderAction(&heard, QStringLiteral("small")));
    const int small = lastExpressionUid(fixture.backend);
    QVERIFY(big != small);

    fixture.backend.injectNow(ScriptedBackend::valueText(big, ranks("0"), largeValue()));
    fixture.backend.injectNow(ScriptedBackend::valueText(small, ranks("0"), "1"));
    // Nothing is routed inside the receive: not even the small answer.
    QCOMPARE(fixture.session->messagesWaiting(), 2);
    // A rank stays pending until its answer is routed; arrival alone does not change the entry.
    QCOMPARE(fixture.session->pendingRanks(small), ranks("0"));
    QCOMPARE(fixture.session->pendingRanks(big), ranks("0"));
    QVERIFY(heard.isEmpty());

    // Runs the event loop until both messages are handled, for up to 30 seconds, as reading the
    // large text aside takes an unknown time.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.session->messagesWaiting(), 0, 30000);
    QCOMPARE(heard, (QStringList{"big", "small"}));
    QVERIFY(!fixture.session->hasBusy());
    QVERIFY(fixture.reported.isEmpty());
}

// The first column picks how the notice is raised, the second names the signal it must end in. A
// finished tree server and both kinds of error arrive as a report, program output as output.
void TestRouting::noticeWaitsBehindLargeAnswer_data()
{
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("heard");
    QTest::newRow("tree server finished") << "finished" << "report";
    QTest::newRow("program output") << "output" << "output";
    QTest::newRow("launch error") << "launch error" << "report";
    QTest::newRow("tree server error") << "raw error" << "report";
}

// The launch system's notices keep their place among the answers: one that
// comes after a large answer still being read is handled after it.
void TestRouting::noticeWaitsBehindLargeAnswer()
{
    QFETCH(QString, notice);
    QFETCH(QString, heard);
    SessionFixture fixture(1);
    fixture.backend.setHoldAnswers(true);
    QStringList order;
    // Both signals and the action write to the same list, so its order is the order of handling.
    QObject::connect(fixture.session.get(), &VSystem2::reportException, fixture.session.get(),
                     [&order](Exception *) { order << QStringLiteral("report"); });
    QObject::connect(fixture.session.get(), &VSystem2::outputReceived, fixture.session.get(),
                     [&order](OutputResponse *) { order << QStringLiteral("output"); });
    VMaster::getVMasterByNodeId(0)->getExpression(
            "big", false, new OrderAction(&order, QStringLiteral("big")));
    const int big = lastExpressionUid(fixture.backend);

    fixture.backend.injectNow(ScriptedBackend::valueText(big, ranks("0"), largeValue()));
    // Confirms that the large answer is still being read; otherwise the notice would have nothing
    // to wait behind.
    QCOMPARE(fixture.session->messagesWaiting(), 1);
    if (notice == QLatin1String("finished")) {
        // Raised through the back end by signal signature, while the output and launch error
        // branches emit directly on the launch context. The different entrances must lead into the
        // same queue.
        fixture.backend.emitSignal(fixture.backend.launchSystemId(),
                                   QStringLiteral("treeServerFinished(QString)"),
                                   {QStringLiteral("tree server ended")});
    } else if (notice == QLatin1String("output")) {
        emit fixture.session->launchContext()->receiveOutput(
                QStringLiteral("node0"), QStringLiteral("stdout"), QByteArray("after\n"),
                QStringLiteral("after\n"));
    } else if (notice == QLatin1String("launch error")) {
        emit fixture.session->launchContext()->reportException(
                ExceptionBase(5001, QStringLiteral("launch failed")));
    } else {
        fixture.backend.emitSignal(
                fixture.backend.launchSystemId(),
                QStringLiteral("treeServerRawXmlException(QString)"),
                {ScriptedBackend::exceptionText(-1, ranks("0"), 5060, QStringLiteral("bad"))});
    }
    // The notice is counted with the answers, which shows that it shares their queue, and nothing
    // has been handled yet.
    QCOMPARE(fixture.session->messagesWaiting(), 2);
    QVERIFY(order.isEmpty());

    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 30000);
    QCOMPARE(order, (QStringList{QStringLiteral("big"), heard}));
    QCOMPARE(fixture.session->messagesWaiting(), 0);
}

// What was in flight when the session quiesced is dropped, as anything
// after it.
void TestRouting::quiesceWhileLargeAnswerIsRead()
{
    SessionFixture fixture(1);
    fixture.backend.setHoldAnswers(true);
    QStringList heard;
    auto *action = new OrderAction(&heard, QStringLiteral("big"));
    VMaster::getVMasterByNodeId(0)->getExpression("big", false, action);
    const int uid = lastExpressionUid(fixture.backend);
    QSignalSpy idle(fixture.session.get(), &VSystem2::updateIdleStatus);
    fixture.backend.injectNow(ScriptedBackend::valueText(uid, ranks("0"), largeValue()));
    QCOMPARE(fixture.session->messagesWaiting(), 1);
    // Called while the text is still being read. The queue must still drain to 0 afterwards, but
    // what comes out of it is thrown away.
    fixture.session->quiesce();
    QTRY_COMPARE_WITH_TIMEOUT(fixture.session->messagesWaiting(), 0, 30000);
    QVERIFY(heard.isEmpty());
    QVERIFY(idle.isEmpty());
    // A dropped answer does not count as received, so rank 0 stays pending under this uid.
    QCOMPARE(fixture.session->pendingRanks(uid), ranks("0"));
    // The action never got its answer and so did not delete itself; the test has to reset and
    // delete it.
    action->reset();
    delete action;
}

// A reading that ends after its session hands its answer to nobody.
void TestRouting::endWhileLargeAnswerIsRead()
{
    {
        SessionFixture ending(1);
        // No request has uid 77. The text is large, so it is read aside all the same and is in
        // progress when the session ends.
        ending.backend.injectNow(ScriptedBackend::valueText(77, ranks("0"), largeValue()));
        // A notice behind it goes with the session, unheard.
        emit ending.session->launchSystem()->treeServerFinished(QStringLiteral("ended"));
        // Both messages are still waiting when the block closes and the fixture is destroyed,
        // which is the situation under test.
        QCOMPARE(ending.session->messagesWaiting(), 2);
        QVERIFY(ending.reported.isEmpty());
    }
    // The texts are read one after the other: once the next session's is
    // routed, the first one's reading has handed back.
    SessionFixture next(1);
    next.backend.injectNow(ScriptedBackend::valueText(78, ranks("0"), largeValue()));
    QCOMPARE(next.session->messagesWaiting(), 1);
    // If the first reading tried to hand its answer to the ended session, it would do so before
    // this wait is over.
    QTRY_COMPARE_WITH_TIMEOUT(next.session->messagesWaiting(), 0, 30000);
    QVERIFY(next.reported.isEmpty());
}

void TestRouting::malformedLargeAnswerIsReported_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("report");
    // An XML comment makes a text large without adding content, so size alone sends it down the
    // path for large answers.
    const QString padding = QStringLiteral("<!-- %1 -->").arg(largeValue());
    // The report column is a part of the message, not the whole. Here it includes the start of the
    // broken text, up to the first characters of the padding.
    QTest::newRow("streamed answer cut short")
            << QStringLiteral("<response name=\"stop\" nodes=\"0\" uid=\"3\">%1"
                              "<parameter name=\"status\"")
                       .arg(padding)
            << QStringLiteral("A malformed message from the debugger was ignored:\n"
                              "<response name=\"stop\" nodes=\"0\" uid=\"3\"><!-- xxx");
    // chopped(40) takes the last 40 characters, so the text breaks off after the long value, and
    // the report names the kind of answer instead of quoting it.
    QTest::newRow("read answer cut short")
            << ScriptedBackend::valueText(3, ranks("0"), largeValue()).chopped(40)
            << QStringLiteral("A malformed 'variables' message from the debugger was ignored:\n");
    // Well formed but with a name the factory does not know; the empty report column means that no
    // message is expected for it.
    QTest::newRow("unknown answer") << QStringLiteral("<response name=\"no such answer\" "
                                                      "nodes=\"0\" uid=\"3\">%1</response>")
                                               .arg(padding)
                                    << QString();
}

// As a small text: a broken one is reported, an unknown one dropped quietly.
void TestRouting::malformedLargeAnswerIsReported()
{
    QFETCH(QString, text);
    QFETCH(QString, report);
    SessionFixture fixture(1);
    fixture.backend.injectNow(text);
    QCOMPARE(fixture.session->messagesWaiting(), 1);
    // A broken small text after it is reported after it.
    const QString marker = QStringLiteral("<response name=\"stop\" nodes=\"0\" uid=\"4\">");
    fixture.backend.injectNow(marker);
    // The marker is the last text in the queue, so once it is reported the large one has been
    // dealt with. Without it, "no report" for the unknown answer could just mean "not yet".
    QTRY_VERIFY_WITH_TIMEOUT(fixture.reportedMessages.join(QString()).contains(marker), 30000);
    // One message is expected for the unknown answer, the marker's own, and two for a broken one,
    // in the order in which the texts came.
    const QStringList expected = report.isEmpty() ? QStringList{marker} : QStringList{report, marker};
    QCOMPARE(fixture.reportedMessages.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(fixture.reportedMessages.at(i).contains(expected.at(i)),
                 qPrintable(fixture.reportedMessages.at(i)));
}

// Answers a request for ranks 0-3 in two halves and follows the pending entry: after 0-1 it holds
// 2-3, after 2-3 it is gone together with the copy of the command.
void TestRouting::answersShrinkThenRemoveTheEntry()
{
    SessionFixture fixture(4);
    // An empty list of answers silences the back end for this command, so the ranks are answered
    // by the injected texts alone.
    fixture.backend.setAnswer(CMD_GET_VARIABLES, [](const ScriptedBackend::Sent &) {
        return QStringList();
    });
    auto *action = new RecordingAction;
    QPointer<Action> alive(action);
    Command command(CMD_GET_VARIABLES, XML_TARGET_DEBUGGER, action);
    command.setResponseExpected(true);
    command.setTargetNodes(ranks("0-3"));
    fixture.session->sendCommand(command);
    // Read after sendCommand(), since the uid is needed as it was sent.
    const int uid = command.getUid();
    QCOMPARE(fixture.session->pendingRanks(uid), ranks("0-3"));

    fixture.backend.injectNow(ScriptedBackend::valueText(uid, ranks("0-1"), "1"));
    QCOMPARE(fixture.session->pendingRanks(uid), ranks("2-3"));
    QVERIFY(fixture.session->hasCommandCopy(uid));
    // The action runs for the part answered so far and goes on waiting; it must not complete
    // before the second half.
    QCOMPARE(action->executed, QStringList{"0-1"});

    Command *firstCopy = action->commands.first();
    QVERIFY(firstCopy);
    QCOMPARE(firstCopy->getUid(), uid);
    int completions = 0;
    // Checked inside the signal because the action is gone once the second injectNow() returns.
    // The pointers must be equal: the session makes one copy per command, not one per answer.
    connect(action, &Action::actionCompleted, this, [&completions, action, firstCopy]() {
        ++completions;
        // Both answers came with the same copy of the command.
        QCOMPARE(action->commands.size(), 2);
        QCOMPARE(action->commands.at(1), firstCopy);
    });
    fixture.backend.injectNow(ScriptedBackend::valueText(uid, ranks("2-3"), "1"));
    QCOMPARE(completions, 1);
    QVERIFY(alive.isNull());
    QVERIFY(!fixture.session->hasBusy());
    QVERIFY(!fixture.session->hasCommandCopy(uid));
}

// Ranks 0-3 are asked and 2-5 answer. The overlap 2-3 reaches the action, 0-1 stay pending, and
// 4-5 are ignored.
void TestRouting::moreRanksThanAsked()
{
    SessionFixture fixture(6);
    auto *action = new RecordingAction;
    // An extra rank that no command asks for, so the action has one more thing to wait for beyond
    // this command.
    action->addRanks(ranks("9"));
    Command command(CMD_GET_VARIABLES, XML_TARGET_DEBUGGER, action);
    command.setResponseExpected(true);
    command.setTargetNodes(ranks("0-3"));
    fixture.session->sendCommand(command);
    fixture.backend.injectNow(ScriptedBackend::valueText(command.getUid(), ranks("2-5"), "1"));
    QCOMPARE(action->executed, QStringList{"2-3"});
    QCOMPARE(fixture.session->pendingRanks(command.getUid()), ranks("0-1"));
    // Ranks are still outstanding, so the action did not delete itself; it is cancelled first and
    // then deleted.
    action->cancel();
    delete action;
}

// The first answer uses up the entry for rank 0. A second one with the same uid finds no entry and
// must change nothing.
void TestRouting::lateAnswerIsDropped()
{
    SessionFixture fixture(1);
    Command command(CMD_GET_VARIABLES, XML_TARGET_DEBUGGER);
    command.setResponseExpected(true);
    command.setTargetNodes(ranks("0"));
    fixture.session->sendCommand(command);
    // A stop answer settles a request for variables: the pending entry is matched by uid and rank,
    // not by the kind of answer.
    fixture.backend.injectNow(ScriptedBackend::stopText(command.getUid(), ranks("0"), 2));
    QVERIFY(!fixture.session->hasBusy());
    // Spy and counter start after the first answer, so they see the late one alone.
    QSignalSpy idle(fixture.session.get(), &VSystem2::updateIdleStatus);
    int stops = 0;
    connect(fixture.session.get(), &VSystem2::stopResponse, this, [&stops]() { ++stops; });
    fixture.backend.injectNow(ScriptedBackend::stopText(command.getUid(), ranks("0"), 2));
    QVERIFY(idle.isEmpty());
    QCOMPARE(stops, 0);
}

// An error from one rank ends the whole request. Rank 2 of 0-3 fails, so the cancel command goes
// to 0-1 and 3, which have not answered yet, and names the request by its uid.
void TestRouting::exceptionCancelsItsRanks()
{
    SessionFixture fixture(4);
    auto *action = new Action;
    QPointer<Action> alive(action);
    CompactSet<int> cancelled;
    Command command(CMD_GET_VARIABLES, XML_TARGET_DEBUGGER, action);
    command.setResponseExpected(true);
    command.setTargetNodes(ranks("0-3"));
    fixture.session->sendCommand(command);
    fixture.backend.clearSent();
    int reports = 0;
    connect(fixture.session.get(), &VSystem2::reportException, this,
            [&reports](Exception *error) {
                ++reports;
                QCOMPARE(error->getMessages(), QStringList{"no such variable"});
            });
    fixture.backend.injectNow(
            ScriptedBackend::exceptionText(command.getUid(), ranks("2"), 7, "no such variable"));
    QCOMPARE(reports, 1);
    QCOMPARE(fixture.reported, QStringList{"7"});
    const auto cancels = fixture.backend.sentNamed(CMD_CANCEL);
    QCOMPARE(cancels.size(), 1);
    QCOMPARE(cancels.first().nodes, ranks("0-1,3"));
    QCOMPARE(cancels.first().parameters.value("uid").toInt(), command.getUid());
    // The cancel itself expects no answer; otherwise it would leave a pending entry and the
    // session would stay busy.
    QVERIFY(!cancels.first().responseExpected);
    QVERIFY(!fixture.session->hasBusy());
    // Every rank of the action was cancelled: it completed and is gone.
    QVERIFY(alive.isNull());
}

// With uid -1 there is no request to look up, so the error is reported but cancels nothing and
// sends nothing.
void TestRouting::exceptionWithoutUidIsOnlyReported()
{
    SessionFixture fixture(2);
    QSignalSpy idle(fixture.session.get(), &VSystem2::updateIdleStatus);
    fixture.backend.injectNow(ScriptedBackend::exceptionText(-1, ranks("1"), 7, "lost"));
    QCOMPARE(fixture.reported.size(), 1);
    QVERIFY(idle.isEmpty());
    QVERIFY(fixture.backend.sent().isEmpty());
}

// A later registration for the same namespace replaces the earlier one; the answer is not
// delivered to both.
void TestRouting::secondListenerWins()
{
    SessionFixture fixture(2);
    NamespaceListener first(QStringLiteral("sampler"));
    NamespaceListener second(QStringLiteral("sampler"));
    fixture.session->registerResponseListener(&first);
    fixture.session->registerResponseListener(&second);
    fixture.backend.injectNow(namespaced("sampler", -1, "0-1"));
    QVERIFY(first.received.isEmpty());
    QCOMPARE(second.received, QStringList{"0-1"});
}

void TestRouting::deletedListenerLeavesTheSession()
{
    SessionFixture fixture(2);
    auto listener = std::make_unique<NamespaceListener>(QStringLiteral("sampler"));
    fixture.session->registerResponseListener(listener.get());
    fixture.backend.injectNow(namespaced("sampler", -1, "0-1"));
    QCOMPARE(listener->received, QStringList {"0-1"});
    // The listener is destroyed without being unregistered by hand, so its destruction alone must
    // remove it from the session.
    listener.reset();
    // The answer now finds no listener instead of a deleted one.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no listener"));
    fixture.backend.injectNow(namespaced("sampler", -1, "0-1"));
}

// The answer matches both a waiting uid and a registered namespace. The action takes it, completes
// and deletes itself, and the listener hears nothing.
void TestRouting::actionBeforeListener()
{
    SessionFixture fixture(2);
    NamespaceListener listener(QStringLiteral("sampler"));
    fixture.session->registerResponseListener(&listener);
    auto *action = new RecordingAction;
    QPointer<Action> alive(action);
    Command command(QStringLiteral("get samples"), XML_TARGET_DEBUGGER, action);
    command.setResponseExpected(true);
    command.setTargetNodes(ranks("0-1"));
    fixture.session->sendCommand(command);
    fixture.backend.injectNow(namespaced("sampler", command.getUid(), "0-1"));
    QVERIFY(listener.received.isEmpty());
    QVERIFY(alive.isNull());
}

void TestRouting::namespaceWithoutListenerIsDropped()
{
    SessionFixture fixture(2);
    // Given as plain text, the expected warning has to match word for word, including the names of
    // the answer and the namespace.
    QTest::ignoreMessage(QtWarningMsg,
                         "VSystem2: no listener for response 'samples' of namespace 'sampler'; "
                         "dropped.");
    fixture.backend.injectNow(namespaced("sampler", -1, "0-1"));
}

void TestRouting::threadsAndStopSignalsOrder()
{
    SessionFixture fixture(2);
    QStringList order;
    // The handlers note the state at the moment of the signal. During the threads signal no rank
    // has valid cached threads yet, while at the stop signal ranks 0-1 have already left the
    // running set.
    connect(fixture.session.get(), &VSystem2::threadsResponseReceived, this,
            [&order]() { order << QStringLiteral("threads signal %1").arg(
                                 VProcess::getRanksWithValidCachedThreads().toString()); });
    connect(fixture.session.get(), &VSystem2::stopResponse, this,
            [&order](const CompactSet<int> &set) {
                order << QStringLiteral("stop signal running=%1 of %2")
                                 .arg(VProcess::getRunningSet().toString(), set.toString());
            });
    VProcess::setRunning(ranks("0-1"), true);
    fixture.backend.injectNow(ScriptedBackend::threadsText(-1, ranks("0-1"), 1));
    fixture.backend.injectNow(ScriptedBackend::stopText(-1, ranks("0-1"), 2));
    QCOMPARE(order, (QStringList{"threads signal ", "stop signal running= of 0-1"}));
}

// With no ranks to ask, no answer could ever complete the action, so sendCommand() completes it
// itself, before it returns.
void TestRouting::emptyTargetsCompleteAtOnce()
{
    SessionFixture fixture(1);
    auto *action = new Action;
    QPointer<Action> alive(action);
    QSignalSpy completed(action, &Action::actionCompleted);
    Command command(CMD_GET_VARIABLES, XML_TARGET_DEBUGGER, action);
    command.setResponseExpected(true);
    command.setTargetNodes(CompactSet<int>());
    fixture.session->sendCommand(command);
    QCOMPARE(completed.count(), 1);
    QVERIFY(alive.isNull());
    QVERIFY(fixture.backend.sent().isEmpty());
}

// The action waits for rank 0 on behalf of something else, so an empty command must not complete
// it. Completion would delete an object that lives on the stack here.
void TestRouting::emptyTargetsLeaveWaitingAction()
{
    SessionFixture fixture(1);
    Action action;
    action.addRanks(ranks("0"));
    QSignalSpy completed(&action, &Action::actionCompleted);
    Command command(CMD_GET_VARIABLES, XML_TARGET_DEBUGGER, &action);
    command.setTargetNodes(CompactSet<int>());
    fixture.session->sendCommand(command);
    QVERIFY(completed.isEmpty());
    QVERIFY(fixture.backend.sent().isEmpty());
    action.reset();
}

// Such a command leaves the session idle, yet its action stays registered under the uid and can be
// looked up in Tron.
void TestRouting::noResponseExpectedIsNotPending()
{
    SessionFixture fixture(1);
    auto *action = new RecordingAction;
    Command command(CMD_SET_DEPTH, XML_TARGET_DEBUGGER, action);
    command.setTargetNodes(ranks("0"));
    fixture.session->sendCommand(command);
    QVERIFY(!fixture.session->hasBusy());
    QVERIFY(fixture.session->getBusySet().isEmpty());
    QCOMPARE(Tron<Action>::theInstance().uids(action), QList<int>{command.getUid()});
    QCOMPARE(Tron<Action>::theInstance().find(command.getUid()), action);
    // No answer will come to complete the action, so the test ends it by hand.
    action->reset();
    delete action;
}

// Two commands to the same rank: the command count is 2, but the busy count is 1 because it counts
// ranks.
void TestRouting::busyCountsRanks()
{
    SessionFixture fixture(2);
    fixture.backend.setHoldAnswers(true);
    VMaster::getVMasterByNodeId(1)->getVariables();
    VMaster::getVMasterByNodeId(1)->getStatus();
    QCOMPARE(fixture.session->getPendingCommandCount(), 2);
    QCOMPARE(fixture.session->getBusyCount(), 1);
    QCOMPARE(fixture.session->getBusySet(), ranks("1"));
}

void TestRouting::cancelAfterAllAnswersIsQuiet()
{
    SessionFixture fixture(1);
    Action action;
    // Waits for more than the one command below, so it outlives its answer.
    action.addRanks(ranks("5"));
    VMaster::getVMasterByNodeId(0)->getExpression("x", false, &action);
    // The back end answers this request by itself through the event loop, so the pending entry has
    // to be waited for.
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.session->hasBusy(), 10000);
    QCOMPARE(action.answered(), 1);
    fixture.backend.clearSent();
    // The one command has its answer, so no rank is left to cancel and no cancel command may go
    // out, although the action still waits for rank 5.
    fixture.session->cancel(&action, true);
    QVERIFY(fixture.backend.sent().isEmpty());
    action.reset();
}

// Covers two misuses with a warning each: a uid with no pending entry, and an action that was not
// sent with a command.
void TestRouting::cancelOfUnknownUidWarns()
{
    SessionFixture fixture(2);
    QTest::ignoreMessage(QtWarningMsg,
                         "Internal Error: Action (uid 4711) was cancelled, but no responses "
                         "expected.");
    // The cancel command still goes out to the given ranks even though the session knows nothing
    // of this uid.
    fixture.session->cancel(4711, ranks("0-1"), CompactSet<int>(), false);
    QCOMPARE(fixture.backend.sentNamed(CMD_CANCEL).size(), 1);
    Action never;
    QTest::ignoreMessage(QtWarningMsg,
                         "Internal Error: Action was cancelled, but it has already expired.");
    fixture.session->cancel(&never, true);
}

// A broken text is not reported inside the receive; the report comes with a later turn of the
// event loop.
void TestRouting::malformedAnswerIsReportedLater()
{
    SessionFixture fixture(1);
    fixture.backend.injectNow(QStringLiteral(
            "<response name=\"stop\" nodes=\"0\" uid=\"3\"><parameter name=\"status\""));
    QVERIFY(fixture.reported.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.reported.isEmpty(), 10000);
    // An answer this front end does not know is no error: dropped quietly.
    fixture.reported.clear();
    fixture.backend.injectNow(ScriptedBackend::plainAnswerText("no such answer", 3, ranks("0")));
    // Gives a postponed report the chance to arrive, as otherwise the check that follows would
    // pass too early.
    QCoreApplication::processEvents();
    QVERIFY(fixture.reported.isEmpty());
}

// An exception thrown by an action must not escape into the event loop; the session turns it into
// a report.
void TestRouting::throwingReceiverIsReportedLater()
{
    SessionFixture fixture(1);
    auto *action = new ThrowingAction;
    VMaster::getVMasterByNodeId(0)->getExpression("x", false, action);
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.reported.isEmpty(), 10000);
    // execute() threw instead of returning, so the test does not rely on the action's own
    // completion and ends it itself.
    action->reset();
    delete action;
}

// A critical error stays queued for its report after its maker let go.
void TestRouting::queuedCriticalErrorIsShared()
{
    // Makes 5024 a critical code for this session; the timeout error raised below has that code
    // and is queued instead of reported at once.
    SessionFixture fixture(2, 0, std::make_shared<CriticalCodes>(QList<int>{5024}));
    QStringList reported;
    connect(fixture.session.get(), &VSystem2::reportException, this,
            [&reported](Exception *error) { reported << error->getTrace(); });
    VMaster::getVMasterByNodeId(1)->showTimeoutError();
    QCOMPARE(fixture.session->queuedCriticalExceptionCount(), 1);
    QVERIFY(reported.isEmpty());
    // By now showTimeoutError() has returned, so the queue must hold its own share of the error
    // for the report to read it.
    QTRY_VERIFY_WITH_TIMEOUT(!reported.isEmpty(), 10000);
    QCOMPARE(reported, QStringList{"5024"});
}

// The event loop that the waiting tests depend on comes from the core application created here.
QTEST_GUILESS_MAIN(TestRouting)
#include "tst_routing.moc"
