/*
 * Feeds in the answers that back ends give to breakpoint commands and checks what becomes of the
 * breakpoint, what the listener is told and which commands go out in return. Most tests let
 * sentBreakpoint put a breakpoint into the model and send it to the ranks of a new group, then
 * pass answer texts through VProcess::receiveMessage. Session, model and listener are set up
 * afresh by init and taken down by cleanup in a fixed order. Handling an answer can delete the
 * breakpoint, so tests that must find out hold it in a QPointer.
 */
#include "recordinglistener.h"
#include "sessionfixture.h"

#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/responses/conditionaddedresponse.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/session/vprocessgroup.h"

#include "common/protocol/protocolconstants.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Has to be among the session's features for a breakpoint with an undefined location to be offered
// or retried as pending.
const QString pendingFeature = QStringLiteral("pending breakpoints");

// The groups the breakpoints of a test belong to; gone after each test.
std::vector<std::unique_ptr<VProcessGroup>> g_groups;

// A breakpoint of a group of those ranks in the model, sent to them and
// waiting for their answers.
Breakpoint *sentBreakpoint(SimpleBreakpoint::Type type, const QString &function,
                           const CompactSet<int> &to)
{
    // The name follows from the number of groups so far, G0, G1 and so on, and starts again at G0
    // once cleanup has emptied the list. The list owns the group; the breakpoint is given only a
    // plain pointer to it.
    g_groups.push_back(std::make_unique<VProcessGroup>(
            QStringLiteral("G%1").arg(g_groups.size()), QColor()));
    g_groups.back()->addProcesses(to);
    auto *breakpoint = new Breakpoint(QStringLiteral("a.c"), 10, function, QString(), type);
    breakpoint->expandToGroupBreakpoint(g_groups.back().get());
    BreakpointModel::getInstance()->addBreakpoint(breakpoint, false);
    breakpoint->add(false);
    // Only the answers' reports are of interest.
    if (auto *listener = dynamic_cast<RecordingListener *>(VProcess::getVProcessListener()))
        listener->events.clear();
    return breakpoint;
}

// Handles the answer before it returns, so the tests compare events and ranks straight after the
// call, without an event loop.
void answer(const QString &text)
{
    VProcess::receiveMessage(parse(text).data());
}

} // namespace

class TestBreakpointAnswers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pendingQuestionAfterTheLastAnswer();
    void failedEverywhereIsRemoved_data();
    void failedEverywhereIsRemoved();
    void failedTracepointNeverTriesPending();
    void failingSilentlyRetriesAtOnce();
    void unknownBreakpointIsDeletedAgain();
    void conditionRefusedRollsBack();
    void watchAddedOnHardwareWithPin();
    void stopDeletesWatchOfItsRanks();
    void deletedWatchOfUnknownIdIsIgnored();

private:
    std::unique_ptr<SessionFixture> mFixture;
    std::unique_ptr<BreakpointModel> mModel;
    RecordingListener mListener;
};

void TestBreakpointAnswers::init()
{
    // QSignalSpy keeps signal arguments as variants, so the type must be registered before
    // failedEverywhereIsRemoved can read the logged message back.
    qRegisterMetaType<LogMessage>();
    mFixture = std::make_unique<SessionFixture>(4);
    mModel = std::make_unique<BreakpointModel>();
    // The listener is a member and lives through all tests; assigning a new one drops the events,
    // the question and the interactive setting left by the test before.
    mListener = RecordingListener();
    VProcess::setVProcessListener(&mListener);
}

void TestBreakpointAnswers::cleanup()
{
    // The listener is detached first, so nothing is reported to it while the rest goes. The model
    // goes before the groups, because its breakpoints were expanded with plain pointers to them,
    // and the static processes and masters are cleared last.
    VProcess::setVProcessListener(nullptr);
    mModel.reset();
    g_groups.clear();
    mFixture.reset();
    VProcess::destroy();
    VMaster::destroy();
}

void TestBreakpointAnswers::pendingQuestionAfterTheLastAnswer()
{
    mFixture->session->setFeatures(FeatureSet(pendingFeature));
    Breakpoint *breakpoint =
            sentBreakpoint(SimpleBreakpoint::BREAKPOINT, "solve", ranks("0-3"));
    // Turns null if the breakpoint is deleted, so the test can tell without touching freed memory.
    QPointer<Breakpoint> alive(breakpoint);
    const int id = breakpoint->getId();

    // The last two arguments say that adding failed and that the location is undefined. Ranks 2-3
    // have yet to answer, so the breakpoint only notes that it may be tried as pending, and nobody
    // is asked.
    answer(ScriptedBackend::breakpointAddedText(BREAKPOINTADDED, 1, ranks("0-1"), id, false, true));
    QVERIFY(breakpoint->getTryPending());
    QVERIFY(mListener.events.isEmpty());

    // Now all four ranks have answered, and a single question covers both halves, the ranks that
    // lack the function and those that took the breakpoint.
    answer(ScriptedBackend::breakpointAddedText(BREAKPOINTADDED, 1, ranks("2-3"), id, true));
    QVERIFY(alive);
    QCOMPARE(mListener.events, QStringList{"ask Add Breakpoint"});
    QVERIFY(mListener.question.startsWith(
            "The function solve is not defined for ranks 0-1.\n"
            "The breakpoint/tracepoint was added for ranks 2-3."));
    // Once the question has been put, the note is cleared again.
    QVERIFY(!breakpoint->getTryPending());
}

void TestBreakpointAnswers::failedEverywhereIsRemoved_data()
{
    // A breakpoint refused by all its ranks is kept only if the back end knows pending breakpoints
    // and the location is undefined; each of the first two rows lacks one of these conditions.
    QTest::addColumn<bool>("feature");
    QTest::addColumn<bool>("undefined");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("kept");
    QTest::newRow("no pending feature")
            << false << true << QStringList{"breakpoint failed"} << false;
    QTest::newRow("defined location") << true << false << QStringList{"breakpoint failed"} << false;
    // Without a user nobody is asked: it is retried by itself.
    QTest::newRow("undefined, retried as pending") << true << true << QStringList() << true;
}

void TestBreakpointAnswers::failedEverywhereIsRemoved()
{
    QFETCH(bool, feature);
    QFETCH(bool, undefined);
    // A back end that names no features at all is assumed to have them all.
    mFixture->session->setFeatures(FeatureSet(feature ? pendingFeature : QStringLiteral("watches")));
    mListener.interactive = false;
    QPointer<Breakpoint> breakpoint =
            sentBreakpoint(SimpleBreakpoint::BREAKPOINT, QString(), ranks("0-1"));
    // Made after the breakpoint was sent, so that it counts only the messages that the answer
    // causes.
    QSignalSpy logged(Logbook::instance(), &Logbook::messageLogged);
    answer(ScriptedBackend::breakpointAddedText(BREAKPOINTADDED, 1, ranks("0-1"),
                                                breakpoint->getId(), false, undefined));
    // QTEST compares with the column of that name in the current row, which is why events and kept
    // are not fetched above.
    QTEST(mListener.events, "events");
    QTEST(!breakpoint.isNull(), "kept");
    if (breakpoint) {
        // Only the row that keeps the breakpoint gets here: the retry asks nobody, but one warning
        // is logged about it.
        QCOMPARE(logged.count(), 1);
        const auto message = logged.at(0).at(0).value<LogMessage>();
        QCOMPARE(message.type(), LogMessage::Warning);
        // The breakpoint has no function, so the text names its source file; with a function, as
        // in pendingQuestionAfterTheLastAnswer, it names that instead.
        QVERIFY(message.text().startsWith("The source file a.c is not recognised.\n\n"
                                          "The breakpoint/tracepoint will be added anyway."));
    }
}

void TestBreakpointAnswers::failedTracepointNeverTriesPending()
{
    mFixture->session->setFeatures(FeatureSet(pendingFeature));
    Breakpoint *tracepoint = sentBreakpoint(SimpleBreakpoint::TRACEPOINT, "f", ranks("0-1"));
    // The feature is there and the location undefined, which would make a breakpoint wait for the
    // other ranks and try pending. A tracepoint is reported as failed at once, while rank 1 has
    // still to answer, and only rank 0 is noted as failed.
    answer(ScriptedBackend::breakpointAddedText(TRACEPOINTADDED, 1, ranks("0"),
                                                tracepoint->getId(), false, true));
    QVERIFY(!tracepoint->getTryPending());
    QCOMPARE(mListener.events, QStringList{"tracepoint failed"});
    QCOMPARE(tracepoint->failedToAddRanks().toString(false), QStringLiteral("0"));
}

void TestBreakpointAnswers::failingSilentlyRetriesAtOnce()
{
    mFixture->session->setFeatures(FeatureSet(pendingFeature));
    Breakpoint *breakpoint = sentBreakpoint(SimpleBreakpoint::BREAKPOINT, "f", ranks("0"));
    breakpoint->setFailSilently(true);
    // Drops the first add command, so that the one found below can only be the retry.
    mFixture->backend.clearSent();
    answer(ScriptedBackend::breakpointAddedText(BREAKPOINTADDED, 1, ranks("0"),
                                                breakpoint->getId(), false, true));
    // The retry is sent while the answer is being handled, with pending set to yes, and the
    // failure leaves no trace in the breakpoint or the listener.
    const QList<ScriptedBackend::Sent> retried = mFixture->backend.sentNamed("add breakpoint");
    QCOMPARE(retried.size(), 1);
    QCOMPARE(retried.at(0).parameters.value("pending").toString(), QStringLiteral("yes"));
    QVERIFY(breakpoint->isPending());
    QVERIFY(!breakpoint->failedToAdd());
    QVERIFY(mListener.events.isEmpty());
}

void TestBreakpointAnswers::unknownBreakpointIsDeletedAgain()
{
    QTest::ignoreMessage(QtWarningMsg, "Deleted unrecognised breakpoint :0");
    // No breakpoint of this test has the id 77, but the ranks say they added it, so exactly these
    // ranks are told to delete it again.
    answer(ScriptedBackend::breakpointAddedText(BREAKPOINTADDED, 1, ranks("1-2"), 77, true));
    QCOMPARE(mFixture->backend.sent().size(), 1);
    const ScriptedBackend::Sent sent = mFixture->backend.lastSent();
    QCOMPARE(sent.name, QStringLiteral("delete breakpoint"));
    QCOMPARE(sent.nodes.toString(false), QStringLiteral("1-2"));
    QCOMPARE(sent.parameters.value("breakpoint").toInt(), 77);

    // Here the unknown breakpoint could not be added either, and the failure is reported to the
    // listener.
    answer(ScriptedBackend::breakpointAddedText(BREAKPOINTADDED, 1, ranks("1"), 78, false));
    QCOMPARE(mListener.events, QStringList{"breakpoint failed"});
}

void TestBreakpointAnswers::conditionRefusedRollsBack()
{
    Breakpoint *breakpoint = sentBreakpoint(SimpleBreakpoint::BREAKPOINT, QString(), ranks("0"));
    breakpoint->setCondition("i > 1");
    // Confirms the first condition, which makes it the one restored when the next is refused.
    breakpoint->conditionAddSucceeded();
    breakpoint->setCondition("i >");
    ConditionAddedResponse refused;
    refused.setContent(breakpoint->getId(), 0, QStringLiteral("syntax error"));
    refused.setNodeIds(ranks("0"));
    // The response is written out and parsed again by answer, so the refusal also passes through
    // its text form.
    answer(refused.toString());
    QCOMPARE(mListener.events, QStringList{"condition failed"});
    QCOMPARE(breakpoint->getCondition(), QStringLiteral("i > 1"));
}

void TestBreakpointAnswers::watchAddedOnHardwareWithPin()
{
    Breakpoint *watch = sentBreakpoint(SimpleBreakpoint::WATCHPOINT, QString(), ranks("0-1"));
    answer(ScriptedBackend::watchAddedText(1, ranks("0"), watch->getId(), true, true, "0x10"));
    answer(ScriptedBackend::watchAddedText(1, ranks("1"), watch->getId(), true, true, "0x20"));
    QCOMPARE(mListener.events, QStringList({"watch view", "watch view"}));
    QVERIFY(watch->isHardwareWatchpoint());
    QVERIFY(watch->isPinned());
    // The ranks pinned different addresses, 0x10 and 0x20, so a fixed text stands in for the
    // address; the type is the same on both and is kept.
    QCOMPARE(watch->getPinAddress(), QStringLiteral("<multiple addresses>"));
    QCOMPARE(watch->getPinType(), QStringLiteral("int"));
    QVERIFY(mModel->getBreakpoints().contains(watch));
}

void TestBreakpointAnswers::stopDeletesWatchOfItsRanks()
{
    QPointer<Breakpoint> watch =
            sentBreakpoint(SimpleBreakpoint::WATCHPOINT, QString(), ranks("0-1"));
    StopResponse first;
    first.setContent(new PositionResponse(QStringLiteral("a.c"), 3, QString()), nullptr);
    first.addDeletedWatch(watch->getId());
    first.setNodeIds(ranks("0"));
    answer(first.toString());
    QVERIFY(watch);
    // Each stop takes the watch only from the ranks that sent it: after rank 0 it remains on rank
    // 1, and when rank 1 drops it too, no rank is left and it is deleted.
    QCOMPARE(watch->addedToRanks().toString(false), QStringLiteral("1"));
    first.setNodeIds(ranks("1"));
    answer(first.toString());
    QVERIFY(watch.isNull());
}

void TestBreakpointAnswers::deletedWatchOfUnknownIdIsIgnored()
{
    QPointer<Breakpoint> watch =
            sentBreakpoint(SimpleBreakpoint::WATCHPOINT, QString(), ranks("0-1"));
    VProcess::handleDeletedWatch(ranks("0-1"), watch->getId() + 1);
    QVERIFY(watch);
    // No add answer was given in this test, so addedToRanks also holds ranks that were sent the
    // breakpoint and have not refused it.
    QCOMPARE(watch->addedToRanks().toString(false), QStringLiteral("0-1"));
    // The back ends are not asked again: they dropped it themselves.
    mFixture->backend.clearSent();
    VProcess::handleDeletedWatch(ranks("0-1"), watch->getId());
    QVERIFY(watch.isNull());
    QVERIFY(mFixture->backend.sent().isEmpty());
}

QTEST_GUILESS_MAIN(TestBreakpointAnswers)
#include "tst_breakpointanswers.moc"
