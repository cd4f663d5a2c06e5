// Breakpoints over the real session model and the scripted back end: what
// they send for each scope, whom they reach, and how the model settles them
// once every rank has answered.
#include "recordinglistener.h"
#include "sessionfixture.h"

#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/breakpoints/breakpointsession.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocessgroup.h"

#include "common/protocol/protocolconstants.h"

#include <QtTest>

#include <memory>

namespace {

// Feature name that the two pending tests pass to setFeatures before they add their breakpoint;
// the other tests leave the feature alone.
const QString pendingFeature = QStringLiteral("pending breakpoints");

// Delivers one back-end message by hand, so a test decides when each rank answers.
void answer(const QString &text)
{
    // The parsed message is a temporary that lasts until the end of this statement, which covers
    // the whole call to receiveMessage.
    VProcess::receiveMessage(parse(text).data());
}

} // namespace

// Qt Test runs init before and cleanup after each test function, and once per row for the
// functions with data. The process, master and group tables are static, so whatever a test leaves
// in them has to be taken down in cleanup.
class TestSessionBreakpoints : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void seamLivesWithTheSession();
    void addCommandPerScope_data();
    void addCommandPerScope();
    void threadBreakpointNamesItsThread();
    void groupBreakpointReachesNewRanksOnly();
    void groupNamedProcess3BeatsRank3();
    void pendingQuestion_data();
    void pendingQuestion();
    void offlineRetriesLater();
    void refusedEverywhereLeavesTheModel();
    void replacementRemovesTheOldOneAfterItsAnswer_data();
    void replacementRemovesTheOldOneAfterItsAnswer();

private:
    // Hands the breakpoint to the model and returns the same pointer. The model deletes a
    // breakpoint it drops, so tests that use this keep a raw pointer or a QPointer. Tests that do
    // not use it own theirs through a unique_ptr; doing both would delete it twice.
    Breakpoint *inModel(Breakpoint *breakpoint)
    {
        BreakpointModel::getInstance()->addBreakpoint(breakpoint, false);
        return breakpoint;
    }
    // Counts what was sent since the last clearSent. Tracepoints and watchpoints go out as "add
    // tracepoint" and "add watch", so they do not show up here.
    QList<ScriptedBackend::Sent> adds() const
    {
        return mFixture->backend.sentNamed(QStringLiteral("add breakpoint"));
    }

    // One test drops the fixture early, so it may be null by the time cleanup runs.
    std::unique_ptr<SessionFixture> mFixture;
    std::unique_ptr<BreakpointModel> mModel;
    // A member rather than a local, because VProcess keeps its address from init until cleanup.
    RecordingListener mListener;
    // The groups are raw pointers that this class does not delete; cleanup ends them through
    // VProcessGroup::destroy.
    VProcessGroup *mAll = nullptr;
    VProcessGroup *mGroup = nullptr;
};

// Order matters here: the groups need the ranks that the fixture makes, and the records are
// cleared last so that each test sees just its own commands and events.
void TestSessionBreakpoints::init()
{
    // Lets a QSignalSpy store the message as an argument, which offlineRetriesLater reads back.
    qRegisterMetaType<LogMessage>();
    // Assigned in place, so events of the previous test are gone while the object keeps its
    // address.
    mListener = RecordingListener();
    VProcess::setVProcessListener(&mListener);
    mFixture = std::make_unique<SessionFixture>(4);
    mModel = std::make_unique<BreakpointModel>();
    mAll = new VProcessGroup(QStringLiteral("All"), QColor());
    mAll->addProcesses(ranks("0-3"));
    // Index 1 of ranks 0-3 is rank 1, the current process that seamLivesWithTheSession expects.
    mAll->setCurrentProcessByIndex(1);
    mGroup = new VProcessGroup(QStringLiteral("G"), QColor());
    // G leaves out ranks 0 and 3, so a command sent to the whole job instead of the group would be
    // noticed.
    mGroup->addProcesses(ranks("1-2"));
    Morphable::setFocusMode(FocusGroup);
    // Answers are given by each test.
    mFixture->backend.setAnswer(QStringLiteral("add breakpoint"),
                                [](const ScriptedBackend::Sent &) { return QStringList(); });
    // addCommandPerScope expects exactly one command in total, so traffic from the setup must not
    // be counted.
    mFixture->backend.clearSent();
    mListener.events.clear();
}

// The model goes first, while the groups and the session that its breakpoints refer to still
// exist. The listener is unhooked after the session has gone, and the focus mode is put back
// because it is static.
void TestSessionBreakpoints::cleanup()
{
    mModel.reset();
    VProcessGroup::destroy();
    mFixture.reset();
    VProcess::setVProcessListener(nullptr);
    VProcess::destroy();
    VMaster::destroy();
    Morphable::setFocusMode(FocusProcess);
}

void TestSessionBreakpoints::seamLivesWithTheSession()
{
    QVERIFY(BreakpointSession::get());
    QCOMPARE(BreakpointSession::get()->getGroup(QStringLiteral("G")), mGroup);
    QCOMPARE(BreakpointSession::get()->getCurrentProcess(), VProcess::getVProcessByRank(1));
    // From here the fixture is null; the reset in cleanup then does nothing.
    mFixture.reset();
    QCOMPARE(BreakpointSession::get(), nullptr);
    // Creation still returns an object when there is no session to resolve "G". The failure shows
    // in isValid, not as a null pointer.
    const std::unique_ptr<Breakpoint> breakpoint(Breakpoint::createBreakpoint(
            "a.c", 3, QString(), QString(), "G", LanguageAuto, false, true));
    QVERIFY(!breakpoint->isValid());
}

// Each row holds the complete text expected for one kind and scope. The comparison is on the text,
// so the parameters have to be listed in the order sent, which is alphabetical by name.
void TestSessionBreakpoints::addCommandPerScope_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QString>("nodes");
    // The command's text with its uid and id blanked ("#").
    QTest::addColumn<QString>("xml");
    // The value goes in as it is, so it must already be escaped, as "i &gt; 1" is below. One arg
    // call fills all three places, so a percent sign in a value is not taken for a place marker.
    auto parameter = [](const char *name, const char *type, const QString &value) {
        return QStringLiteral("<parameter name=\"%1\" type=\"%2\">%3</parameter>")
                .arg(QLatin1String(name), QLatin1String(type), value);
    };
    auto command = [](const char *name, const char *nodes, const QString &parameters) {
        return QStringLiteral("<command target=\"debugger\" name=\"%1\" nodes=\"%2\" uid=\"#\" "
                              "response=\"yes\">%3</command>")
                .arg(QLatin1String(name), QLatin1String(nodes), parameters);
    };
    // The last three counts come from setHitCountLimit(2, 1, 5) in the test: start after 2,
    // trigger every 1, stop after 5.
    const QString location = parameter("condition", "QString", "i &gt; 1")
            + parameter("file", "QString", "/src/solver.c") + parameter("id", "int", "#")
            + parameter("language", "QString", "c") + parameter("line", "int", "42")
            + parameter("pending", "QString", "no") + parameter("startAfter", "int", "2")
            + parameter("stopAfter", "int", "5") + parameter("triggerEvery", "int", "1");
    // An empty variable list is still sent, as an element without content, so a plain breakpoint
    // differs from a tracepoint in this parameter too.
    const QString noVariables = "<parameter name=\"variables\" type=\"QStringList\"/>";
    QTest::newRow("group breakpoint") << int(SimpleBreakpoint::BREAKPOINT) << "G" << "1-2"
                                      << command("add breakpoint", "1-2", location + noVariables);
    // No group is called "Process 3" here, so the name resolves to rank 3 and the command goes to
    // that node alone.
    QTest::newRow("process breakpoint") << int(SimpleBreakpoint::BREAKPOINT) << "Process 3" << "3"
                                        << command("add breakpoint", "3", location + noVariables);
    QTest::newRow("group tracepoint")
            << int(SimpleBreakpoint::TRACEPOINT) << "G" << "1-2"
            << command("add tracepoint", "1-2",
                       location
                               + parameter("variables", "QStringList",
                                           "<item>x</item><item>y</item>"));
    // The watched expression travels as the condition, and WRITE_ONLY as type 1. File, line and
    // hit counts are absent, and so is the function "solve" that the test passes in.
    QTest::newRow("process watchpoint")
            << int(SimpleBreakpoint::WATCHPOINT) << "Process 3" << "3"
            << command("add watch", "3",
                       parameter("condition", "QString", "v") + parameter("id", "int", "#")
                               + parameter("language", "QString", "c")
                               + parameter("type", "int", "1"));
}

void TestSessionBreakpoints::addCommandPerScope()
{
    QFETCH(int, type);
    QFETCH(QString, scope);
    std::unique_ptr<Breakpoint> breakpoint;
    // Each kind has its own create function with its own argument order; the condition comes after
    // the scope for a tracepoint but before it for a breakpoint.
    if (type == SimpleBreakpoint::WATCHPOINT)
        breakpoint.reset(Breakpoint::createWatchpoint(SimpleBreakpoint::WRITE_ONLY, "v", scope,
                                                      "solve", LanguageC, true));
    else if (type == SimpleBreakpoint::TRACEPOINT)
        breakpoint.reset(Breakpoint::createTracepoint("/src/solver.c", 42, QString(), {"x", "y"},
                                                      scope, "i > 1", LanguageC, true));
    else
        breakpoint.reset(Breakpoint::createBreakpoint("/src/solver.c", 42, QString(), "i > 1",
                                                      scope, LanguageC, false, true));
    // The expected watch command has no hit count parameters, so no limit is set for that kind.
    if (type != SimpleBreakpoint::WATCHPOINT)
        breakpoint->setHitCountLimit(2, 1, 5);
    breakpoint->add(false);
    // Looks at everything sent rather than at adds(), which covers all three kinds and also
    // catches a surplus command.
    const QList<ScriptedBackend::Sent> &sent = mFixture->backend.sent();
    QCOMPARE(sent.size(), 1);
    QTEST(sent.first().nodes.toString(false), "nodes");
    QCOMPARE(sent.first().parameters.value("id").toInt(), breakpoint->getId());
    // The id is assigned at run time and is still in the canonical text. The pattern includes the
    // parameter's name and type, so with id 2 the startAfter value of 2 stays as it is.
    QString text = SessionFixture::canonical(sent.first().text);
    text.replace(QStringLiteral("\"id\" type=\"int\">%1<").arg(breakpoint->getId()),
                 QStringLiteral("\"id\" type=\"int\">#<"));
    QTEST(text, "xml");
}

// "Thread 2.2" means rank 2 and its second thread. The debugger's own id for that thread must be
// known before the command can be built, so the add is held back until the threads arrive.
void TestSessionBreakpoints::threadBreakpointNamesItsThread()
{
    const std::unique_ptr<Breakpoint> breakpoint(Breakpoint::createBreakpoint(
            "/src/solver.c", 42, "solve", QString(), "Thread 2.2", LanguageAuto, false, true));
    QVERIFY(breakpoint->isThreadBreakpoint());
    breakpoint->add(false);
    // Sent once the process's thread list is known.
    QVERIFY(adds().isEmpty());
    // Reports two threads for rank 2; the waiting command goes out while this message is handled,
    // without another call to add.
    answer(ScriptedBackend::threadsText(1, ranks("2"), 2));
    QCOMPARE(adds().size(), 1);
    const ScriptedBackend::Sent sent = adds().first();
    QCOMPARE(sent.nodes, ranks("2"));
    QCOMPARE(sent.parameters.value("function").toString(), QStringLiteral("solve"));
    QVERIFY(!sent.parameters.contains("line"));
    const VProcess *process = VProcess::getVProcessByRank(2);
    // Thread numbers in a scope start at 1 and indexes at 0, so thread 2 is ThreadIndex(1).
    QCOMPARE(sent.parameters.value("thread id").toString(),
             process->getThreadDebuggerId(ThreadIndex(1)).toString());
}

void TestSessionBreakpoints::groupBreakpointReachesNewRanksOnly()
{
    Breakpoint *breakpoint = inModel(Breakpoint::createBreakpoint(
            "a.c", 3, QString(), QString(), "G", LanguageAuto, false, true));
    // Closed before the breakpoint is added, so rank 3 already counts as finished when it joins
    // the group.
    VProcess::connectionClosed(ranks("3"), false);
    // The second call finds ranks 1-2 already asked and sends nothing, which keeps the count at
    // one.
    breakpoint->add(true);
    breakpoint->add(true);
    QCOMPARE(adds().size(), 1);
    // The group grows by a live and a finished rank: only the live one is asked.
    mFixture->backend.clearSent();
    // Growing the group is enough to send the command to the new rank; nobody calls add again.
    mGroup->addProcesses(ranks("0,3"));
    QCOMPARE(adds().size(), 1);
    QCOMPARE(adds().first().nodes, ranks("0"));
    // No answer has come in, so this set holds the ranks that were asked: 1-2 first, then 0.
    QCOMPARE(breakpoint->addedToRanks(), ranks("0-2"));
}

// A scope name is looked up among the groups first and read as a rank only if no group has that
// name.
void TestSessionBreakpoints::groupNamedProcess3BeatsRank3()
{
    const std::unique_ptr<Breakpoint> rank(Breakpoint::createBreakpoint(
            "a.c", 3, QString(), QString(), "Process 3", LanguageAuto, false, true));
    QVERIFY(rank->isProcessBreakpoint());
    QCOMPARE(rank->getProcess(), VProcess::getVProcessByRank(3));
    // The job has ranks 0-3, so rank 7 resolves to nothing and the breakpoint is invalid.
    const std::unique_ptr<Breakpoint> missing(Breakpoint::createBreakpoint(
            "a.c", 3, QString(), QString(), "Process 7", LanguageAuto, false, true));
    QVERIFY(!missing->isValid());

    auto *named = new VProcessGroup(QStringLiteral("Process 3"), QColor());
    named->addProcesses(ranks("0"));
    // The arguments are the same as for the first breakpoint; the new group alone changes the
    // outcome.
    const std::unique_ptr<Breakpoint> group(Breakpoint::createBreakpoint(
            "a.c", 3, QString(), QString(), "Process 3", LanguageAuto, false, true));
    QCOMPARE(group->getGroup(), named);
    // The text would read the same for rank 3, so the group check above is the one that tells them
    // apart.
    QCOMPARE(group->getAppliesToText(true), QStringLiteral("Process 3"));
}

void TestSessionBreakpoints::pendingQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes sets it as pending") << true;
    QTest::newRow("no removes it") << false;
}

void TestSessionBreakpoints::pendingQuestion()
{
    QFETCH(bool, yes);
    mFixture->session->setFeatures(FeatureSet(pendingFeature));
    // A QPointer, because the "no" row deletes the breakpoint and the test has to see that.
    QPointer<Breakpoint> breakpoint = inModel(Breakpoint::createBreakpoint(
            "lib.c", 7, QString(), QString(), "G", LanguageAuto, false, true));
    breakpoint->add(false);
    const int id = breakpoint->getId();
    // The flags false and true form the same refusal that the back end in offlineRetriesLater
    // gives to a command that is not pending.
    answer(ScriptedBackend::breakpointAddedText(BREAKPOINTADDED, 1, ranks("1"), id, false, true));
    // Rank 2 has yet to answer. The question is asked once for the whole breakpoint, not once per
    // rank.
    QVERIFY(mListener.events.isEmpty());
    answer(ScriptedBackend::breakpointAddedText(BREAKPOINTADDED, 1, ranks("2"), id, false, true));
    QCOMPARE(mListener.events, QStringList{"ask Add Breakpoint"});
    QCOMPARE(mListener.asked.data(), breakpoint.data());
    QVERIFY(mModel->getBreakpoints().contains(breakpoint));

    mFixture->backend.clearSent();
    if (yes) {
        // The retry asks both ranks again, and the failed state is cleared at once, before either
        // has answered.
        mListener.asked->retryAsPending();
        QCOMPARE(adds().size(), 1);
        QCOMPARE(adds().first().nodes, ranks("1-2"));
        QCOMPARE(adds().first().parameters.value("pending").toString(), QStringLiteral("yes"));
        QVERIFY(!breakpoint->failedToAdd());
    } else {
        // This deletes the breakpoint, so it must not be used afterwards.
        mListener.asked->removeFromModel();
        QVERIFY(breakpoint.isNull());
        QVERIFY(mModel->getBreakpoints().isEmpty());
    }
}

void TestSessionBreakpoints::offlineRetriesLater()
{
    mFixture->session->setFeatures(FeatureSet(pendingFeature));
    // With nobody to ask, the refusal becomes a logged warning and a retry on a timer.
    mListener.interactive = false;
    // The location is known only to a pending breakpoint.
    mFixture->backend.setAnswer(QStringLiteral("add breakpoint"),
                                [](const ScriptedBackend::Sent &sent) {
                                    // Success is tied to the pending flag: the first command says
                                    // "no" and is refused, the retry says "yes" and is accepted by
                                    // both ranks.
                                    const bool pending =
                                            sent.parameters.value("pending").toString() == "yes";
                                    return QStringList{ScriptedBackend::breakpointAddedText(
                                            BREAKPOINTADDED, sent.uid, sent.nodes,
                                            sent.parameters.value("id").toInt(), pending,
                                            !pending)};
                                });
    Breakpoint *breakpoint = inModel(Breakpoint::createBreakpoint(
            "lib.c", 7, QString(), QString(), "G", LanguageAuto, false, true));
    // Has to be in place before the add, or it could miss the warning.
    QSignalSpy logged(Logbook::instance(), &Logbook::messageLogged);
    breakpoint->add(false);
    QTRY_COMPARE(logged.count(), 1);
    QCOMPARE(logged.at(0).at(0).value<LogMessage>().type(), LogMessage::Warning);
    QVERIFY(mListener.events.isEmpty());
    // Not at once: the retry waits for its timer.
    QCoreApplication::processEvents();
    QCOMPARE(adds().size(), 1);
    QTRY_COMPARE(adds().size(), 2);
    QCOMPARE(adds().last().parameters.value("pending").toString(), QStringLiteral("yes"));
    QTRY_COMPARE(breakpoint->addedToRanks(), ranks("1-2"));
    QVERIFY(!breakpoint->failedToAdd());
    QVERIFY(mModel->getBreakpoints().contains(breakpoint));
}

void TestSessionBreakpoints::refusedEverywhereLeavesTheModel()
{
    QPointer<Breakpoint> breakpoint = inModel(Breakpoint::createBreakpoint(
            "a.c", 3, QString(), QString(), "G", LanguageAuto, false, true));
    breakpoint->add(false);
    // A plain refusal without the extra flag, and with the pending feature not set, so no question
    // follows.
    answer(ScriptedBackend::breakpointAddedText(BREAKPOINTADDED, 1, ranks("1"),
                                                breakpoint->getId(), false));
    // One refusal is not enough, since rank 2 may still accept.
    QVERIFY(breakpoint);
    answer(ScriptedBackend::breakpointAddedText(BREAKPOINTADDED, 1, ranks("2"),
                                                breakpoint->getId(), false));
    QVERIFY(breakpoint.isNull());
    // Failures are reported per answer, unlike the pending question.
    QCOMPARE(mListener.events, QStringList({"breakpoint failed", "breakpoint failed"}));
    QVERIFY(mModel->getBreakpoints().isEmpty());
}

void TestSessionBreakpoints::replacementRemovesTheOldOneAfterItsAnswer_data()
{
    QTest::addColumn<bool>("success");
    QTest::newRow("set") << true;
    QTest::newRow("refused everywhere") << false;
}

// Editing creates a second breakpoint that replaces the first. Both are in the model until the
// ranks of the new one have all answered, so a refused edit cannot lose the old one.
void TestSessionBreakpoints::replacementRemovesTheOldOneAfterItsAnswer()
{
    QFETCH(bool, success);
    QPointer<Breakpoint> old = inModel(Breakpoint::createBreakpoint(
            "a.c", 3, QString(), QString(), "G", LanguageAuto, false, true));
    old->add(false);
    // A single answer for 1-2 settles the old breakpoint on both ranks.
    answer(ScriptedBackend::breakpointAddedText(BREAKPOINTADDED, 1, ranks("1-2"), old->getId(),
                                                true));
    QPointer<Breakpoint> edited = inModel(Breakpoint::createBreakpoint(
            "a.c", 3, QString(), "i > 1", "G", LanguageAuto, false, true));
    edited->setBreakpointToRemoveOnSuccess(old);
    edited->add(false);
    answer(ScriptedBackend::breakpointAddedText(BREAKPOINTADDED, 1, ranks("1"), edited->getId(),
                                                success));
    // Holds in both rows: after rank 1 alone, neither success nor refusal is final.
    QVERIFY(old);
    mFixture->backend.clearSent();
    answer(ScriptedBackend::breakpointAddedText(BREAKPOINTADDED, 1, ranks("2"), edited->getId(),
                                                success));
    // A refused edit leaves the old breakpoint as it was.
    QCOMPARE(old.isNull(), success);
    // The refused edit is itself dropped from the model and deleted, as in
    // refusedEverywhereLeavesTheModel.
    QCOMPARE(edited.isNull(), !success);
    if (success) {
        const QList<ScriptedBackend::Sent> deleted =
                mFixture->backend.sentNamed(QStringLiteral("delete breakpoint"));
        QCOMPARE(deleted.size(), 1);
        // The delete goes to the ranks where the old breakpoint was set, in one command.
        QCOMPARE(deleted.first().nodes, ranks("1-2"));
        QCOMPARE(mModel->getBreakpoints(),
                 QList<Breakpoint *>{edited.data()});
    }
}

QTEST_GUILESS_MAIN(TestSessionBreakpoints)
#include "tst_sessionbreakpoints.moc"
