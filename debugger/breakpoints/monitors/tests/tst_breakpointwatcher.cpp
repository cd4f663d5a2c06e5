/*
 * Feeds hand-made refusals to a BreakpointWatcher and checks the code, text and ranks of the error
 * it emits. A typical test puts a breakpoint into the model with addToModel, builds an answer that
 * carries its id, connects with listen and calls the slot under test. The errors arrive during
 * that call and collect in mReported, so they can be checked right after it. The fake session and
 * the model serve all tests; cleanup empties the model and the record in between.
 */
#include "debugger/breakpoints/monitors/breakpointwatcher.h"

#include "common/config/tests/paradigmfixture.h"
#include "common/protocol/exception.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/responses/breakpointaddedresponse.h"
#include "debugger/responses/conditionaddedresponse.h"
#include "debugger/responses/tracepointaddedresponse.h"
#include "debugger/responses/watchaddedresponse.h"
#include "testing/fakebreakpointsession.h"

#include <QtTest>

namespace {

// Turns a text such as "2-3" into the set of ranks 2 and 3; an empty text gives an empty set.
CompactSet<int> ranks(const QString &text)
{
    CompactSet<int> set;
    set.parseRanges(text);
    return set;
}

// What one error carried while it was emitted.
struct Reported
{
    int code = 0;
    QString message;
    QString ranks;
};

} // namespace

// The _data slots supply the rows for the test of the same name, which QtTest runs once per row.
// The private members are kept across all tests and rows, so whatever a test leaves in them has to
// be undone in cleanup.
class TestBreakpointWatcher : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void breakpointMessage_data();
    void breakpointMessage();
    void codeFollowsTheWatcherType_data();
    void codeFollowsTheWatcherType();
    void unknownBreakpointIsNotReported();
    void addressBreakpointIsAskedForAgain();
    void conditionMessage_data();
    void conditionMessage();
    void watchpointMessage_data();
    void watchpointMessage();
    void tracepointMessage_data();
    void tracepointMessage();
    void unknownPointsGiveAnEmptyMessage();
    void withoutAModelNothingIsLookedUp();

private:
    Breakpoint *addToModel(SimpleBreakpoint::Type type, const QString &file, int line,
                           const QString &function, const QString &condition,
                           const QString &added, const QString &failed);
    QList<Reported> listen(BreakpointWatcher &watcher);

    // Members are built in this order and destroyed in reverse, so the model comes up after the
    // fake session and goes before it.
    ParadigmSession mParadigm;
    FakeBreakpointSession mSession;
    // Held by pointer so that a test can take the model away and cleanup can build a new one.
    std::unique_ptr<BreakpointModel> mModel = std::make_unique<BreakpointModel>();
    QList<Reported> mReported;
};

// QtTest calls this after each test and each data row, so no row sees the breakpoints or errors of
// the one before.
void TestBreakpointWatcher::cleanup()
{
    // withoutAModelNothingIsLookedUp leaves no model behind, and getInstance() would then return
    // null below.
    if (!mModel)
        mModel = std::make_unique<BreakpointModel>();
    BreakpointModel *model = BreakpointModel::getInstance();
    for (Breakpoint *breakpoint : model->getBreakpoints())
        model->removeBreakpoint(breakpoint, false, true);
    mReported.clear();
}

// Builds a breakpoint that some ranks accepted and others refused, and puts it into the model.
// Both rank texts may be empty. With added "0-1" and failed "2-3" it is set on 0-3, then 2-3 are
// marked as failed, which leaves 0-1 as the ranks that have it.
Breakpoint *TestBreakpointWatcher::addToModel(SimpleBreakpoint::Type type, const QString &file,
                                              int line, const QString &function,
                                              const QString &condition, const QString &added,
                                              const QString &failed)
{
    // Set on a group of every rank asked, which then refuse in part.
    CompactSet<int> asked = ranks(added);
    asked.unite(ranks(failed));
    // The focus has to be in place before add(), which is not told any ranks itself.
    mSession.setFocus(mSession.addGroup(QStringLiteral("asked"), asked), nullptr, FocusGroup);
    auto *breakpoint = new Breakpoint(file, line, function, condition, type);
    breakpoint->add(false);
    breakpoint->setFailedToAdd(ranks(failed));
    BreakpointModel::getInstance()->addBreakpoint(breakpoint, false);
    return breakpoint;
}

QList<Reported> TestBreakpointWatcher::listen(BreakpointWatcher &watcher)
{
    // The values are copied out inside the handler because the exception is gone once the signal
    // returns. Tests read them from mReported after they have called a slot.
    connect(&watcher, &BreakpointWatcher::error, this, [this](Exception *exception) {
        Reported reported;
        reported.code = exception->getTraceAsNum();
        reported.message = exception->getMessages().join(QLatin1Char('|'));
        reported.ranks = exception->getNodeIds().toString();
        mReported << reported;
    });
    return mReported;
}

// The rows cover which reason wins. A refused condition is named as the cause, an error text from
// the answer is quoted as it is, and with neither the text guesses from the kind of location. The
// ranks are named only when the breakpoint was added somewhere; if it was set nowhere, both rank
// parts are left out.
void TestBreakpointWatcher::breakpointMessage_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("condition"); // -1 none, 0 refused, 1 accepted
    QTest::addColumn<QString>("message");
    const QString blank = QStringLiteral("\n\n");
    // The path /src/solver.c is shortened to its file name in the text.
    QTest::newRow("line, added somewhere")
            << "" << "0-1" << "" << -1
            << "Could not set a breakpoint at solver.c:42 for ranks 2-3.\n"
               "The breakpoint was added for ranks 0-1." + blank
               + "The source filename may be incorrect or the line number out of range.";
    // A function name takes the place of file and line, although the breakpoint has those too. The
    // accepted condition does not affect the reason.
    QTest::newRow("function, nowhere")
            << "solve" << "" << "" << 1
            << "Could not set a breakpoint in function solve." + blank
               + "The function may not be defined.";
    QTest::newRow("function, added somewhere")
            << "solve" << "0-1" << "No symbol" << -1
            << "Could not set a breakpoint in function solve for ranks 2-3.\n"
               "The breakpoint was added for ranks 0-1." + blank + "No symbol";
    QTest::newRow("condition refused")
            << "" << "" << "" << 0
            << "Could not set a breakpoint at solver.c:42." + blank
               + "The breakpoint condition could not be added. Please check that your condition "
                 "'i<3' is valid and in the correct scope.";
}

void TestBreakpointWatcher::breakpointMessage()
{
    QFETCH(QString, function);
    QFETCH(QString, added);
    QFETCH(QString, error);
    QFETCH(int, condition);
    QFETCH(QString, message);
    // Each row's breakpoint has the condition i<3, but only the row where it is refused may
    // mention it.
    Breakpoint *breakpoint = addToModel(SimpleBreakpoint::BREAKPOINT,
                                        QStringLiteral("/src/solver.c"), 42, function,
                                        QStringLiteral("i<3"), added, QStringLiteral("2-3"));
    BreakpointAddedResponse answer(QStringLiteral("breakpoint added"));
    answer.setContent(breakpoint->getId(), false, false, error);
    answer.setNodeIds(ranks("2-3"));
    // With -1 the answer has no condition part at all, which is a different case from a part that
    // reports success.
    if (condition >= 0) {
        auto *conditionAnswer = new ConditionAddedResponse;
        conditionAnswer->setContent(breakpoint->getId(), condition, QString());
        answer.setCondition(conditionAnswer);
    }
    BreakpointWatcher watcher(nullptr, BreakpointWatcher::BREAKPOINTS);
    listen(watcher);
    watcher.breakpointFailed(&answer);
    // The size is checked first: a failed QCOMPARE leaves the function, so at(0) is not reached
    // with an empty list.
    QCOMPARE(mReported.size(), 1);
    QCOMPARE(mReported.at(0).code, 5030);
    QCOMPARE(mReported.at(0).message, message);
    // These are the ranks of the answer, and they are carried by the exception even in rows whose
    // text names none.
    QCOMPARE(mReported.at(0).ranks, QStringLiteral("2-3"));
}

// Breakpoint and watchpoint watchers share one code. The type matters for breakpointFailed only;
// the other slots have codes of their own, as the later tests show.
void TestBreakpointWatcher::codeFollowsTheWatcherType_data()
{
    // The enum travels as an int, which QtTest can store without registering a type, and is cast
    // back in the test.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::newRow("breakpoints") << int(BreakpointWatcher::BREAKPOINTS) << 5030;
    QTest::newRow("watchpoints") << int(BreakpointWatcher::WATCHPOINTS) << 5030;
    QTest::newRow("conditions") << int(BreakpointWatcher::CONDITIONS) << 5031;
    QTest::newRow("other") << int(BreakpointWatcher::OTHER) << 5033;
}

void TestBreakpointWatcher::codeFollowsTheWatcherType()
{
    QFETCH(int, type);
    QFETCH(int, code);
    // No rank has accepted or refused this breakpoint, so the expected text has no rank part.
    Breakpoint *breakpoint = addToModel(SimpleBreakpoint::BREAKPOINT, QStringLiteral("a.c"), 1,
                                        QString(), QString(), QString(), QString());
    BreakpointWatcher watcher(nullptr, BreakpointWatcher::Type(type));
    listen(watcher);
    // Without an answer the reason is a guess and the ranks are unknown.
    watcher.breakpointFailed(breakpoint, nullptr);
    QCOMPARE(mReported.size(), 1);
    QCOMPARE(mReported.at(0).code, code);
    QCOMPARE(mReported.at(0).message,
             QStringLiteral("Could not set a breakpoint at a.c:1.\n\n"
                            "The line number may be out of range."));
    QCOMPARE(mReported.at(0).ranks, QString());
}

// The model is empty here, so id 999 matches nothing and this slot stays silent. The condition,
// watchpoint and tracepoint slots behave differently: they still emit an error, with an empty
// message.
void TestBreakpointWatcher::unknownBreakpointIsNotReported()
{
    BreakpointAddedResponse answer(QStringLiteral("breakpoint added"));
    answer.setContent(999, false, false, QStringLiteral("x"));
    BreakpointWatcher watcher(nullptr, BreakpointWatcher::BREAKPOINTS);
    listen(watcher);
    watcher.breakpointFailed(&answer);
    QVERIFY(mReported.isEmpty());
}

// A refused breakpoint on an address, written as a function name that starts with *, must not
// raise an error. Instead the model has to end up with exactly one breakpoint on that address, and
// it has to be enabled.
void TestBreakpointWatcher::addressBreakpointIsAskedForAgain()
{
    Breakpoint *breakpoint = addToModel(SimpleBreakpoint::BREAKPOINT, QString(), 0,
                                        QStringLiteral("*0x400500"), QString(), QString(),
                                        QStringLiteral("0-3"));
    // Starting out disabled gives the later check its force: a breakpoint that was merely left
    // alone would fail isEnabled().
    breakpoint->setEnabled(false);
    BreakpointAddedResponse answer(QStringLiteral("breakpoint added"));
    answer.setContent(breakpoint->getId(), false, false, QStringLiteral("Cannot access memory"));
    BreakpointWatcher watcher(nullptr, BreakpointWatcher::BREAKPOINTS);
    listen(watcher);
    watcher.breakpointFailed(&answer);
    QVERIFY(mReported.isEmpty());
    int onTheAddress = 0;
    for (const Breakpoint *each : BreakpointModel::getInstance()->getBreakpoints()) {
        if (each->getFunction() == QLatin1String("*0x400500")) {
            ++onTheAddress;
            QVERIFY(each->isEnabled());
        }
    }
    // Zero would mean that the breakpoint was lost, two that the new one was added beside the old.
    QCOMPARE(onTheAddress, 1);
}

// The kind of point is named after the breakpoint's type, and the location follows the same
// function-before-line rule as for breakpoints. The first row has no error text and gets the
// general advice; the others quote theirs.
void TestBreakpointWatcher::conditionMessage_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("message");
    QTest::newRow("watchpoint") << int(SimpleBreakpoint::WATCHPOINT) << "" << ""
                                << "Could not change the condition of the watchpoint at "
                                   "solver.c:42 to x>1.\n\nPlease check that the expression is "
                                   "valid and in the correct scope.";
    QTest::newRow("breakpoint in function")
            << int(SimpleBreakpoint::BREAKPOINT) << "solve" << "No symbol x"
            << "Could not change the condition of the breakpoint in function solve to x>1.\n\n"
               "No symbol x";
    QTest::newRow("tracepoint") << int(SimpleBreakpoint::TRACEPOINT) << "" << "bad"
                                << "Could not change the condition of the tracepoint at "
                                   "solver.c:42 to x>1.\n\nbad";
}

void TestBreakpointWatcher::conditionMessage()
{
    QFETCH(int, type);
    QFETCH(QString, function);
    QFETCH(QString, error);
    QFETCH(QString, message);
    // The breakpoint itself is set on ranks 0-3 and only its condition is refused, by rank 1. The
    // text does not name that rank; it is found in the exception alone.
    Breakpoint *breakpoint = addToModel(SimpleBreakpoint::Type(type),
                                        QStringLiteral("dir/solver.c"), 42, function,
                                        QStringLiteral("x>1"), QStringLiteral("0-3"), QString());
    ConditionAddedResponse answer;
    // The 0 says that the condition was refused, as in the condition column of the breakpoint
    // rows.
    answer.setContent(breakpoint->getId(), 0, error);
    answer.setNodeIds(ranks("1"));
    BreakpointWatcher watcher(nullptr, BreakpointWatcher::CONDITIONS);
    listen(watcher);
    watcher.conditionFailed(&answer);
    QCOMPARE(mReported.size(), 1);
    QCOMPARE(mReported.at(0).code, 5031);
    QCOMPARE(mReported.at(0).message, message);
    QCOMPARE(mReported.at(0).ranks, QStringLiteral("1"));
}

// Ranks appear in the text only when some rank did get the watchpoint. The second row also covers
// the singular: one rank reads "rank 0", not "ranks 0".
void TestBreakpointWatcher::watchpointMessage_data()
{
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("message");
    QTest::newRow("nowhere") << "" << ""
                             << "Could not set a watchpoint on expression a[i].\n\n"
                                "Please check that the expression is valid and in the correct "
                                "scope.";
    QTest::newRow("somewhere") << "0" << "no hardware"
                               << "Could not set a watchpoint on expression a[i] for ranks 2-3.\n"
                                  "The breakpoint was added for rank 0.\n\nno hardware";
}

void TestBreakpointWatcher::watchpointMessage()
{
    QFETCH(QString, added);
    QFETCH(QString, error);
    QFETCH(QString, message);
    // For a watchpoint the condition argument holds the watched expression, and file, line and
    // function stay empty.
    Breakpoint *breakpoint = addToModel(SimpleBreakpoint::WATCHPOINT, QString(), 0, QString(),
                                        QStringLiteral("a[i]"), added, QStringLiteral("2-3"));
    WatchAddedResponse answer;
    answer.setContent(breakpoint->getId(), false, false, error);
    answer.setNodeIds(ranks("2-3"));
    BreakpointWatcher watcher(nullptr, BreakpointWatcher::WATCHPOINTS);
    listen(watcher);
    watcher.watchpointFailed(&answer);
    QCOMPARE(mReported.size(), 1);
    // This slot has its own code; breakpointFailed on a watcher of the same type gives 5030.
    QCOMPARE(mReported.at(0).code, 5032);
    QCOMPARE(mReported.at(0).message, message);
}

// Tracepoint messages are HTML, so file names, functions, conditions and error texts must be
// escaped: a<b>.c comes out as a&lt;b&gt;.c. The reason follows the closing tag directly, without
// the blank line of the plain-text messages.
void TestBreakpointWatcher::tracepointMessage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("condition");
    QTest::addColumn<QString>("message");
    QTest::newRow("error text follows at once")
            << "a<b>.c" << "" << "" << "i<3 is no symbol" << -1
            << "<p>Could not set a tracepoint at <tt>a&lt;b&gt;.c:7</tt>.</p>i&lt;3 is no symbol";
    // The failed ranks belong inside the paragraph, while the sentence on the ranks that succeeded
    // comes after it.
    QTest::newRow("function, added somewhere")
            << "" << "operator<" << "0-1" << "" << 1
            << "<p>Could not set a tracepoint in function <tt>operator&lt;</tt> for ranks 2-3.</p>\n"
               "The tracepoint was added for ranks 0-1.The function may not be defined.";
    QTest::newRow("condition refused")
            << "t.c" << "" << "" << "" << 0
            << "<p>Could not set a tracepoint at <tt>t.c:7</tt>.</p>The tracepoint condition could "
               "not be added. Please check that your condition 'i&lt;3' is valid and in the "
               "correct scope.";
}

void TestBreakpointWatcher::tracepointMessage()
{
    QFETCH(QString, file);
    QFETCH(QString, function);
    QFETCH(QString, added);
    QFETCH(QString, error);
    QFETCH(int, condition);
    QFETCH(QString, message);
    // The answer below is given no ranks, so "ranks 2-3" in the expected text has to come from the
    // breakpoint's own record of failures.
    Breakpoint *breakpoint = addToModel(SimpleBreakpoint::TRACEPOINT, file, 7, function,
                                        QStringLiteral("i<3"), added, QStringLiteral("2-3"));
    TracepointAddedResponse answer;
    answer.setContent(breakpoint->getId(), false, false, error);
    if (condition >= 0) {
        auto *conditionAnswer = new ConditionAddedResponse;
        conditionAnswer->setContent(breakpoint->getId(), condition, QString());
        answer.setCondition(conditionAnswer);
    }
    // The watcher is of the breakpoint type, yet 5061 is expected: the type does not change the
    // code of a tracepoint failure.
    BreakpointWatcher watcher(nullptr, BreakpointWatcher::BREAKPOINTS);
    listen(watcher);
    watcher.tracepointFailed(&answer);
    QCOMPARE(mReported.size(), 1);
    QCOMPARE(mReported.at(0).code, 5061);
    QCOMPARE(mReported.at(0).message, message);
}

// Id 998 is in no model entry, so there is no location to describe. The three slots must still
// emit their error, in the order of the calls and each with its own code, and leave the message
// empty even though the answers carry an error text.
void TestBreakpointWatcher::unknownPointsGiveAnEmptyMessage()
{
    BreakpointWatcher watcher(nullptr, BreakpointWatcher::CONDITIONS);
    listen(watcher);
    ConditionAddedResponse condition;
    condition.setContent(998, 0, QStringLiteral("x"));
    WatchAddedResponse watch;
    watch.setContent(998, false, false, QStringLiteral("x"));
    TracepointAddedResponse trace;
    trace.setContent(998, false, false, QStringLiteral("x"));
    watcher.conditionFailed(&condition);
    watcher.watchpointFailed(&watch);
    watcher.tracepointFailed(&trace);
    QCOMPARE(mReported.size(), 3);
    QCOMPARE(mReported.at(0).code, 5031);
    QCOMPARE(mReported.at(1).code, 5032);
    QCOMPARE(mReported.at(2).code, 5061);
    for (const Reported &each : qAsConst(mReported))
        QCOMPARE(each.message, QString());
}

// A failure that comes in while no model is up finds no breakpoint: the
// answers are reported as of an unknown one.
void TestBreakpointWatcher::withoutAModelNothingIsLookedUp()
{
    // Destroying the model also clears the global instance, which the next line makes sure of
    // before the rest relies on it.
    mModel.reset();
    QVERIFY(!BreakpointModel::getInstance());
    BreakpointWatcher watcher(nullptr, BreakpointWatcher::CONDITIONS);
    listen(watcher);
    ConditionAddedResponse condition;
    condition.setContent(1, 0, QStringLiteral("No symbol x"));
    condition.setNodeIds(ranks("1"));
    watcher.conditionFailed(&condition);
    QCOMPARE(mReported.size(), 1);
    QCOMPARE(mReported.at(0).code, 5031);
    QCOMPARE(mReported.at(0).message, QString());
    // The ranks are known without a model because they come from the answer.
    QCOMPARE(mReported.at(0).ranks, QStringLiteral("1"));

    BreakpointAddedResponse added(QStringLiteral("breakpoint added"));
    added.setContent(1, false, false, QStringLiteral("x"));
    watcher.breakpointFailed(&added);
    // The count stays at 1: breakpointFailed needs the breakpoint from the model and reports
    // nothing without it.
    QCOMPARE(mReported.size(), 1);
    // A description of its own needs no model.
    SimpleBreakpoint description(QStringLiteral("/src/a.c"), 7, QString(), QString(),
                                 SimpleBreakpoint::BREAKPOINT);
    // This overload is handed the description itself, so it can give the full text. The null
    // answer leads to the guessed reason.
    watcher.breakpointFailed(&description, nullptr);
    QCOMPARE(mReported.size(), 2);
    QCOMPARE(mReported.at(1).message,
             QStringLiteral("Could not set a breakpoint at a.c:7.\n\n"
                            "The line number may be out of range."));
    WatchAddedResponse watch;
    watch.setContent(1, false, false, QStringLiteral("x"));
    watcher.watchpointFailed(&watch);
    TracepointAddedResponse trace;
    trace.setContent(1, false, false, QStringLiteral("x"));
    watcher.tracepointFailed(&trace);
    // The four errors are the condition, the description, the watchpoint and the tracepoint, in
    // that order, so indexes 2 and 3 belong to the last two calls.
    QCOMPARE(mReported.size(), 4);
    QCOMPARE(mReported.at(2).code, 5032);
    QCOMPARE(mReported.at(3).code, 5061);
    QCOMPARE(mReported.at(2).message, QString());
    QCOMPARE(mReported.at(3).message, QString());
}

// The test class is declared in this source file, so the code that moc generates for it has to be
// included at the end, after the class is known.
QTEST_MAIN(TestBreakpointWatcher)
#include "tst_breakpointwatcher.moc"
