/*
 * Checks how an actor keeps the list of its actions and when it calls its busy, idle and progress
 * hooks. An action registers with its actor in its constructor and leaves the list when deleted;
 * it counts as waiting while ranks it was given have not answered. Some tests add ranks by hand
 * without a session, others send a request to a scripted back end that holds its answers. The hook
 * log is then compared with the expected order of reports. Expected warnings are announced before
 * the statement that causes them, which is often the end of a block where an actor is destroyed.
 */
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/zorvanetoolwithlogic.h"
#include "debugger/session/actorbase.h"
#include "debugger/session/tests/sessionfixture.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The actor's warning about a running action ends in this class name, so renaming the class means
// changing the expected messages too.
class ProbeAction : public ActorAction
{
    Q_OBJECT
public:
    using ActorAction::ActorAction;
};

// Records the hooks in order.
class RecordingActor : public ActorBase
{
public:
    ~RecordingActor() override = default;
    void busy() override { log << QStringLiteral("busy"); }
    void idle() override { log << QStringLiteral("idle"); }
    // The bool is formatted as a number, which is why the expected logs read "changed 1" and
    // "changed 0".
    void busyChanged(bool busy) override { log << QStringLiteral("changed %1").arg(busy); }
    void progressChanged(double value) override { log << QStringLiteral("progress %1").arg(value); }
    QStringList log;
};

// An action waiting for answers from the ranks, without a session.
ProbeAction *waiting(ActorBase *actor, bool silent, const char *nodes = "0-1")
{
    // The constructor registers the action, and a non-silent one already reports busy there,
    // before the ranks below make it count as waiting.
    auto *action = new ProbeAction(actor, silent);
    // Nobody answers for these ranks, so the action stays pending until it is deleted.
    action->addRanks(ranks(QLatin1String(nodes)));
    return action;
}

// An action sent to the session's back ends; the answers are held back.
ProbeAction *sent(ActorBase *actor, bool silent)
{
    auto *action = new ProbeAction(actor, silent);
    // Needs a live session with four processes, since the request goes to ranks 0 to 3. With the
    // answers held back the action remains pending, but unlike one from waiting() it has a request
    // that can be cancelled.
    VMaster::getExpressionForCPC(ranks(QStringLiteral("0-3")), QStringLiteral("x"), QString(), 0,
                                 true, action);
    return action;
}

class LogicTool : public ZorvaneToolWithLogic
{
public:
    MainGUI *createLogic(MainWindow &window, const ArgParser *parser) override
    {
        return new MainGUI(window, parser);
    }
    ArgParser *createArgParserAndReadCommandLine(const QStringList &, Platform::Enum) override
    {
        return nullptr;
    }
};

} // namespace

class TestActorBase : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void silentActionMakesNoBusyReport();
    void simultaneousActionsReportBusyOnce();
    void busyTestFindsTheFirstWaitingAction_data();
    void busyTestFindsTheFirstWaitingAction();
    void newActionCancelsTheRunningOne();
    void silentActionsKeptWhenAllowed();
    void silentActionsCancelledByDefault();
    void cancelWithoutSessionOrUnsentLeavesActions();
    void destroyedActorDeletesItsActions();
    void destroyedActorCancelsDuringASession();
    void actorTurnsHooksIntoSignals();
    void actionDeletedElsewhereLeavesTheList();
};

void TestActorBase::cleanup()
{
    if (auto *tool = ZorvaneToolWithLogic::currentToolWithLogic())
        tool->deleteLogic();
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
}

void TestActorBase::silentActionMakesNoBusyReport()
{
    RecordingActor actor;
    auto *action = waiting(&actor, true);
    QVERIFY(actor.log.isEmpty());
    // The argument tells whether silent actions count, so the same pending action gives false here
    // and true on the next line.
    QVERIFY(!actor.isBusy(false));
    QVERIFY(actor.isBusy(true));
    delete action;
    // The idle pair comes although no busy pair went before it, because this unregistration leaves
    // nothing waiting.
    QCOMPARE(actor.log, (QStringList{"idle", "changed 0"}));
    QVERIFY(actor.actions().isEmpty());
}

void TestActorBase::simultaneousActionsReportBusyOnce()
{
    RecordingActor actor;
    // With the default setting the second registration would take the warn-and-cancel path that
    // newActionCancelsTheRunningOne() covers.
    actor.setSimultaneousActionsAllowed(true);
    auto *first = waiting(&actor, false);
    auto *second = waiting(&actor, false);
    // One pair for two actions: the second registration finds the actor busy already.
    QCOMPARE(actor.log, (QStringList{"busy", "changed 1"}));
    actor.log.clear();
    delete first; // the second still waits
    QVERIFY(actor.log.isEmpty());
    delete second;
    QCOMPARE(actor.log, (QStringList{"idle", "changed 0"}));
    actor.log.clear();
    // Idle is reported at each unregistration that leaves nothing waiting.
    auto *done = new ProbeAction(&actor, false);
    // Registration reports busy even for an action without ranks, and the matching idle comes when
    // it is deleted, not when it is found complete.
    QCOMPARE(actor.log, (QStringList{"busy", "changed 1"}));
    QVERIFY(!actor.isBusy()); // never sent: complete at once
    delete done;
    QCOMPARE(actor.log, (QStringList{"busy", "changed 1", "idle", "changed 0"}));
}

// Rows: per action, "s" silent or "n" not, and "w" waiting or "c" complete;
// then the index the busy test reports with and without silent actions.
void TestActorBase::busyTestFindsTheFirstWaitingAction_data()
{
    QTest::addColumn<QStringList>("actions");
    // An index of -1 stands for "not busy", in which case the action handed back must be null.
    QTest::addColumn<int>("withoutSilent");
    QTest::addColumn<int>("withSilent");
    QTest::newRow("none") << QStringList{} << -1 << -1;
    QTest::newRow("complete only") << QStringList{"nc", "nc"} << -1 << -1;
    QTest::newRow("silent waiting") << QStringList{"sw"} << -1 << 0;
    // Action 0 waits but is silent, so without silent actions the search passes it and stops at 1;
    // with them it stops at 0.
    QTest::newRow("silent first") << QStringList{"sw", "nw"} << 1 << 0;
    // The complete action 0 is passed over in both searches, and the earlier of the two waiting
    // ones, index 1, is reported.
    QTest::newRow("complete first") << QStringList{"nc", "nw", "nw"} << 1 << 1;
}

void TestActorBase::busyTestFindsTheFirstWaitingAction()
{
    QFETCH(QStringList, actions);
    QFETCH(int, withoutSilent);
    QFETCH(int, withSilent);
    RecordingActor actor;
    // Rows with several actions need this, or making one would cancel those before it.
    actor.setSimultaneousActionsAllowed(true);
    QList<ActorAction *> made;
    // Creation order is kept here so that a row's index leads back to the action; the actor
    // deletes the actions when it goes.
    for (const QString &kind : actions) {
        const bool silent = kind.at(0) == QLatin1Char('s');
        // An action that was never given ranks is complete from the start, which is how the "c"
        // kinds are made.
        made << (kind.at(1) == QLatin1Char('w') ? waiting(&actor, silent)
                                                : new ProbeAction(&actor, silent));
    }
    for (bool includeSilent : {false, true}) {
        const int expected = includeSilent ? withSilent : withoutSilent;
        // Set to null anew for each search, so that a pointer found in the first one cannot pass
        // for a result of the second.
        ActorAction *found = nullptr;
        QCOMPARE(actor.isBusyInternal(includeSilent, &found), expected >= 0);
        QCOMPARE(actor.isBusy(includeSilent), expected >= 0);
        QCOMPARE(found, expected >= 0 ? made.at(expected) : nullptr);
    }
}

void TestActorBase::newActionCancelsTheRunningOne()
{
    SessionFixture fixture(4);
    fixture.backend.setHoldAnswers(true);
    RecordingActor actor;
    // The QPointer turns null when the action is deleted, which is how the test sees its end.
    QPointer<ProbeAction> first = sent(&actor, false);
    QVERIFY(actor.isBusy());
    QCOMPARE(actor.log, (QStringList{"busy", "changed 1"}));
    actor.log.clear();
    // Read now, while the request is still the last command sent; the cancel that follows would
    // take its place.
    const int uid = fixture.backend.lastSent().uid;

    QTest::ignoreMessage(QtWarningMsg,
                         "registerAction called while an action is still running: ProbeAction");
    auto *second = new ProbeAction(&actor, false);
    // Cancelled, completed and deleted by the session before the second was listed.
    QVERIFY(!first);
    const auto cancels = fixture.backend.sentNamed(QStringLiteral("cancel"));
    QCOMPARE(cancels.size(), 1);
    // The uid ties the cancel to the first action's own request.
    QCOMPARE(cancels.first().parameters.value(QStringLiteral("uid")).toInt(), uid);
    // The log holds the idle pair from the end of the first action and no busy pair for the
    // second.
    QCOMPARE(actor.log, (QStringList{"idle", "changed 0"}));
    QCOMPARE(actor.actions(), QList<ActorAction *>{second});
}

// When silent actions may overlap, a new action cancels the running non-silent one and leaves the
// silent one waiting.
void TestActorBase::silentActionsKeptWhenAllowed()
{
    SessionFixture fixture(4);
    fixture.backend.setHoldAnswers(true);
    RecordingActor actor;
    actor.setSimultaneousSilentActionsAllowed(true);
    QPointer<ProbeAction> silent = sent(&actor, true);
    // No warning is announced for this registration: what is running is silent, and it is kept.
    QPointer<ProbeAction> loud = sent(&actor, false);
    QTest::ignoreMessage(QtWarningMsg,
                         "registerAction called while an action is still running: ProbeAction");
    new ProbeAction(&actor, false);
    QVERIFY(silent);
    QVERIFY(!loud);
    // The kept silent action and the new one.
    QCOMPARE(actor.actions().size(), 2);
    QCOMPARE(fixture.backend.sentNamed(QStringLiteral("cancel")).size(), 1);
}

void TestActorBase::silentActionsCancelledByDefault()
{
    SessionFixture fixture(4);
    fixture.backend.setHoldAnswers(true);
    RecordingActor actor;
    QPointer<ProbeAction> silent = sent(&actor, true);
    // No running non-silent action: no warning, but the silent one goes.
    new ProbeAction(&actor, false);
    // Already gone when the constructor returns, without a turn of the event loop, so callers must
    // not hold a plain pointer to a running action across a registration.
    QVERIFY(!silent);
    QCOMPARE(actor.actions().size(), 1);
}

void TestActorBase::cancelWithoutSessionOrUnsentLeavesActions()
{
    {
        // This actor lives and dies before the fixture below is made, so both the cancel and the
        // destruction happen without a session.
        RecordingActor actor;
        actor.setSimultaneousActionsAllowed(true);
        QPointer<ProbeAction> first = waiting(&actor, false);
        QPointer<ProbeAction> second = waiting(&actor, true);
        actor.cancel();
        QVERIFY(first && second);
        QCOMPARE(actor.actions().size(), 2);
        // ignoreMessage() covers one message per call, and the two pending actions each give the
        // warning when the actor is destroyed at the end of the block.
        for (int i = 0; i < 2; ++i) {
            QTest::ignoreMessage(QtWarningMsg, "Internal Error: Action was deleted, but it has "
                                               "pending responses. This occurred during session "
                                               "shutdown.");
        }
    }

    SessionFixture fixture(4);
    RecordingActor actor;
    actor.setSimultaneousActionsAllowed(true);
    // Here a session exists but neither action has sent a request, so cancel() has nothing to send
    // and must not delete them either.
    QPointer<ProbeAction> unsent = new ProbeAction(&actor, false);
    QPointer<ProbeAction> unsentSilent = new ProbeAction(&actor, true);
    actor.cancel();
    QVERIFY(unsent && unsentSilent);
    QCOMPARE(actor.actions().size(), 2);
    QVERIFY(fixture.backend.sentNamed(QStringLiteral("cancel")).isEmpty());
}

void TestActorBase::destroyedActorDeletesItsActions()
{
    // Declared outside the block so that it can be checked after the actor is gone.
    QPointer<ProbeAction> action;
    {
        RecordingActor actor;
        action = waiting(&actor, false);
        QTest::ignoreMessage(QtWarningMsg, "Internal Error: Action was deleted, but it has "
                                           "pending responses. This occurred during session "
                                           "shutdown.");
    }
    QVERIFY(!action);
}

// What the destructor does depends on the startup state: before finishStartup() a sent action is
// deleted with a warning about its pending responses, afterwards the requests are cancelled.
void TestActorBase::destroyedActorCancelsDuringASession()
{
    LogicTool tool;
    // The tool must be in place before createInitialLogic(), which gets the logic through it.
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&tool);
    MainGUI *logic = ZorvaneToolWithLogic::createInitialLogic(nullptr);
    QVERIFY(logic);
    SessionFixture fixture(4);
    fixture.backend.setHoldAnswers(true);

    // Before the session has started, the answers are left to come.
    QPointer<ProbeAction> early;
    {
        auto actor = std::make_unique<RecordingActor>();
        actor->setSimultaneousActionsAllowed(true);
        early = sent(actor.get(), true);
        // Without the sentence on session shutdown that the other tests expect, since a session
        // exists here.
        QTest::ignoreMessage(QtWarningMsg,
                             "Internal Error: Action was deleted, but it has pending responses.");
        actor.reset();
    }
    QVERIFY(!early);
    // Drops the commands of the first part, so that the cancels counted at the end belong to the
    // second actor.
    fixture.backend.clearSent();

    logic->finishStartup();
    QPointer<ProbeAction> silent;
    QPointer<ProbeAction> loud;
    {
        RecordingActor actor;
        actor.setSimultaneousActionsAllowed(true);
        silent = sent(&actor, true);
        loud = sent(&actor, false);
    }
    QVERIFY(!silent && !loud);
    // Silent and non-silent requests are both cancelled: two sent, two cancels.
    QCOMPARE(fixture.backend.sentNamed(QStringLiteral("cancel")).size(), 2);
}

void TestActorBase::actorTurnsHooksIntoSignals()
{
    Actor actor;
    QSignalSpy busy(&actor, &Actor::busy);
    QSignalSpy idle(&actor, &Actor::idle);
    QSignalSpy changed(&actor, &Actor::busyChanged);
    QSignalSpy progress(&actor, &Actor::progressChanged);
    // setProperty() returns true just for a property declared in the class, so this also guards
    // the declaration that name-based users depend on.
    QVERIFY(actor.setProperty("simultaneousSilentActionsAllowed", true));
    QVERIFY(actor.simultaneousSilentActionsAllowed());

    auto *action = waiting(&actor, false, "0-3");
    QCOMPARE(busy.size(), 1);
    // takeFirst() empties the spy, so the report after the deletion is again its first entry.
    QCOMPARE(changed.takeFirst().at(0).toBool(), true);
    // Emitted by hand in place of an answer; the actor has to pass the value on unchanged.
    emit action->progressChanged(0.25);
    QCOMPARE(progress.size(), 1);
    QCOMPARE(progress.first().at(0).toDouble(), 0.25);
    delete action;
    QCOMPARE(idle.size(), 1);
    QCOMPARE(changed.takeFirst().at(0).toBool(), false);

    // Through the meta-object too, as views connect it.
    waiting(&actor, false);
    // The call finds cancel by its name and fails if it is no longer a slot or invokable.
    QVERIFY(QMetaObject::invokeMethod(&actor, "cancel"));
    QCOMPARE(actor.actions().size(), 1); // nothing sent, no session
    // Meant for the end of the function, where the actor's destructor deletes the action that is
    // still pending.
    QTest::ignoreMessage(QtWarningMsg, "Internal Error: Action was deleted, but it has pending "
                                       "responses. This occurred during session shutdown.");
}

void TestActorBase::actionDeletedElsewhereLeavesTheList()
{
    RecordingActor actor;
    actor.setSimultaneousActionsAllowed(true);
    auto *first = new ProbeAction(&actor, false);
    auto *second = new ProbeAction(&actor, false);
    delete first;
    QCOMPARE(actor.actions(), QList<ActorAction *>{second});
    // Unregistering what is not listed still reports idle.
    RecordingActor other;
    // Declared after its actor and so destroyed before it, which lets it unregister from an object
    // that still exists.
    ProbeAction elsewhere(&other, false);
    actor.log.clear();
    // The action still listed has no ranks and is complete, so nothing is waiting and idle is
    // reported.
    actor.unregisterAction(&elsewhere);
    QCOMPARE(actor.log, (QStringList{"idle", "changed 0"}));
}

QTEST_MAIN(TestActorBase)
#include "tst_actorbase.moc"
