/*
 * Sends requests through VProcess, both to rank sets and to single processes, and checks the
 * command that reaches the scripted back end: its name, target, ranks, parameters and whether an
 * answer is expected. The table rows hold closures that run once init() has put four ranks into
 * known states, so the expected ranks tell which states a request skips. Other tests follow what a
 * request leaves behind, such as the running set, a released action or a breakpoint waiting for
 * its thread. VProcess and VMaster are reached through static calls, so cleanup() tears them down
 * between rows as well as between tests.
 */
#include "sessionfixture.h"

#include "debugger/session/commandnames.h"

#include "common/protocol/command.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/values/suppression.h"

#include <QtTest>

#include <functional>
#include <memory>

using Request = std::function<void()>;
// QtTest keeps table cells as QVariant, so a std::function needs a metatype before addColumn and
// QFETCH can carry it.
Q_DECLARE_METATYPE(Request)
using Send = std::function<void(Action *)>;
// The form for requests that take the caller's action; the test creates the action and passes it
// in, so a row can be written before one exists.
Q_DECLARE_METATYPE(Send)

namespace {

// Parameters as "name type value", sorted, lists joined by "|", so that a
// number sent as text differs from the number.
QStringList describe(const QVariantMap &parameters)
{
    // QVariantMap iterates in key order, so the expected lists must be written alphabetically by
    // parameter name, whatever order the request inserted them in.
    QStringList lines;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        const QVariant &value = it.value();
        // A QVariant holding a string list does not convert to a useful string once it has several
        // entries, so lists are joined here. {"i", "j"} becomes "i|j".
        const QString shown = value.type() == QVariant::StringList
                ? value.toStringList().join(QLatin1Char('|'))
                : value.toString();
        // An empty value leaves a trailing space, as in "condition QString ". Expected lines need
        // that space, and it tells a parameter sent empty from one left out.
        lines << QStringLiteral("%1 %2 %3").arg(it.key(), QLatin1String(value.typeName()), shown);
    }
    return lines;
}

// The front-end id of the description a request sent last; expected
// parameters write it "id int #".
int g_sentId = -1;

const QString stopOnPython = QStringLiteral("set stop on python exception raised");

} // namespace

// Requests over rank sets and of single processes, against four ranks of
// which rank 2 runs and rank 3 has finished.
class TestProcessRequests : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init() and cleanup() around each data row, while a _data function runs once
    // before the first init() of its test. Code in a _data function therefore has no fixture to
    // use.
    void init();
    void cleanup();
    void sent_data();
    void sent();
    void hitCountLimitsGoAsText();
    void unsentRequestReleasesItsCaller_data();
    void unsentRequestReleasesItsCaller();
    void rawCommandMarksRunning();
    void detachMarksTheWholeSetRunning();
    void reattachLeavesTheRunningSet();
    void arrayCharOfFiles_data();
    void arrayCharOfFiles();
    void threadBreakpointWaitsForItsThread();
    void cudaSessionSendsBothDirectories();

private:
    // Held by pointer so that a test can end the session early, as
    // cudaSessionSendsBothDirectories() does; the reset in cleanup() then finds null and does
    // nothing.
    std::unique_ptr<SessionFixture> mFixture;
};

// Leaves ranks 0 and 1 ready, rank 2 running and rank 3 finished. The expected sets follow from
// this: "0-1" for ready ranks, "0-2" for unfinished ones and "0-3" when the state does not matter.
void TestProcessRequests::init()
{
    mFixture = std::make_unique<SessionFixture>(4);
    VProcess::setRunning(ranks("2"), true);
    // The stop answer for rank 3 is what makes it finished. What parse() returns lives until the
    // end of this statement, so the raw pointer is meant for this call alone.
    VProcess::receiveMessage(parse(ScriptedBackend::stopText(1, ranks("3"), 1)).data());
    // Commands recorded during the set-up must go, because sent() expects exactly one command, or
    // none, from the request under test.
    mFixture->backend.clearSent();
}

// The session goes first, while the processes and masters it worked with still exist. Without the
// two destroy() calls the next row could meet the ranks and states of this one.
void TestProcessRequests::cleanup()
{
    mFixture.reset();
    VProcess::destroy();
    VMaster::destroy();
}

// A row with an empty name expects that nothing is sent; sent() returns before it looks at the
// remaining columns, so their values are fillers.
void TestProcessRequests::sent_data()
{
    // The column types must match those fetched in sent(). Plain literals may fill the QString
    // columns because QtTest converts them when they are streamed into a row.
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("nodes");
    QTest::addColumn<bool>("response");
    QTest::addColumn<QStringList>("parameters");
    // The closures run after this function has returned, so they capture the set by value.
    const CompactSet<int> all = ranks("0-3");
    const QString debugger = XML_TARGET_DEBUGGER;
    const QString rider = XML_TARGET_RIDER;

    // Rank 2 runs and rank 3 has finished, so of the four ranks asked only 0 and 1 get the
    // command.
    QTest::newRow("raw input to the ready ranks")
            << Request([all] { VProcess::rawCommand(all, "info frame", nullptr); })
            << "raw input" << debugger << "0-1" << true
            << QStringList{"debugger cmd QString info frame"};
    // Input goes to the rider instead of the debugger and is not filtered by state: running rank 2
    // and finished rank 3 are addressed too.
    QTest::newRow("input to the whole set")
            << Request([all] { VProcess::sendToTarget(all, "42"); }) << "send_to_target"
            << rider << "0-3" << false << QStringList{"target input QString 42"};
    // The set request does not look at the state, so rank 3 is included. The single-process form
    // further down sends nothing to the same rank.
    QTest::newRow("signal to the whole set")
            << Request([all] { VProcess::sendSignal(all, 2); }) << "send_signal" << rider
            << "0-3" << false << QStringList{"signum int 2"};
    QTest::newRow("language to the ready ranks")
            << Request([all] { VProcess::setLanguage(all, LanguageFortran); }) << "set language"
            << debugger << "0-1" << false << QStringList{"language QString fortran"};
    // A running rank accepts this request and a finished one does not, hence "0-2".
    // ThreadModeCurrent travels as 1, and ThreadModeAll as 0 in the single-process row below.
    QTest::newRow("thread mode to the unfinished ranks")
            << Request([all] { VProcess::setThreadMode(all, ThreadModeCurrent); })
            << "thread mode" << debugger << "0-2" << false << QStringList{"mode int 1"};
    QTest::newRow("message queues")
            << Request([all] { VProcess::getMessages(all, {"/lib", "/usr/lib"}, nullptr); })
            << "get messages" << debugger << "0-1" << true
            << QStringList{"search path QStringList /lib|/usr/lib"};
    QTest::newRow("gpu devices of the whole set")
            << Request([all] { VProcess::getGpuDevices(all, nullptr); }) << "get gpu devices"
            << debugger << "0-3" << true << QStringList();
    QTest::newRow("memory types")
            << Request([all] { VProcess::getMemDevices(all, nullptr); }) << "get memory types"
            << debugger << "0-3" << true << QStringList();
    QTest::newRow("value ending in a backslash")
            << Request([all] { VProcess::setVariable(all, "path", "C:\\"); }) << "set variable"
            << debugger << "0-3" << true
            << QStringList{"value QString C:\\ ", "variable QString path"};
    // The stop settings send their flag as the text "yes" or "no", while "continue on detach"
    // below sends a real bool. The type name in the expected line keeps the two apart.
    QTest::newRow("stop on fork")
            << Request([all] { VProcess::setStopOnFork(all, true); }) << "set stop on fork"
            << debugger << "0-3" << false << QStringList{"on QString yes"};
    QTest::newRow("stop on exec")
            << Request([all] { VProcess::setStopOnExec(all, false); }) << "set stop on exec"
            << debugger << "0-3" << false << QStringList{"on QString no"};
    QTest::newRow("stop on kernel launch")
            << Request([all] { VProcess::setStopOnCudaKernelLaunch(all, true); })
            << "set stop on cuda kernel launch" << debugger << "0-3" << false
            << QStringList{"on QString yes"};
    QTest::newRow("stop on unhandled python exception")
            << Request([all] { VProcess::setStopOnUnhandledPythonException(all, true); })
            << "set stop on unhandled python exception" << debugger << "0-3" << false
            << QStringList{"on QString yes"};
    QTest::newRow("stop on python exception raised")
            << Request([all] { VProcess::setStopOnPythonExceptionRaised(all, false); })
            << stopOnPython << debugger << "0-3" << false << QStringList{"on QString no"};
    // A null settings text and an empty suppression list add no parameters, so "cuda" is the one
    // left.
    QTest::newRow("memory settings without text or suppressions")
            << Request([all] {
                   VProcess::setMemoryDebuggingSettings(all, QString(), SuppressionList());
               })
            << "set memory debugging settings" << debugger << "0-3" << false
            << QStringList{"cuda bool false"};
    QTest::newRow("continue on detach")
            << Request([all] { VProcess::setContinueOnDetach(all, true); })
            << "set continue on detach" << rider << "0-3" << false
            << QStringList{"value bool true"};
    QTest::newRow("checkpoint of the ready ranks")
            << Request([all] { VProcess::checkpoint(all, 5, nullptr); }) << "checkpoint"
            << debugger << "0-1" << true << QStringList{"checkpoint id int 5"};
    QTest::newRow("kernel dimensions of the ready ranks")
            << Request([all] { VProcess::getMaxKernelDimensions(all, nullptr); })
            << "max_kernel_dimensions" << debugger << "0-1" << true << QStringList();
    // An empty file and line -1 leave both parameters out, and the trailing backslash of the
    // condition again gets its space.
    QTest::newRow("condition without file or line, ending in a backslash")
            << Request([all] { VProcess::setCondition(all, 4, QString(), -1, "s == \"\\"); })
            << "set condition" << debugger << "0-3" << true
            << QStringList{"breakpoint int 4", "condition QString s == \"\\ "};
    QTest::newRow("condition with file and line")
            << Request([all] { VProcess::setCondition(all, 4, "a.c", 0, "i"); })
            << "set condition" << debugger << "0-3" << true
            << QStringList{"breakpoint int 4", "condition QString i", "file QString a.c",
                           "line int 0"};
    QTest::newRow("tracepoint variables")
            << Request([all] { VProcess::setVariables(all, 6, {"i", "j"}); }) << "set variables"
            << debugger << "0-3" << false
            << QStringList{"tracepoint id int 6", "variables QStringList i|j"};
    QTest::newRow("delete breakpoint")
            << Request([all] { VProcess::deleteBreakpoint(all, 7); }) << "delete breakpoint"
            << debugger << "0-3" << false << QStringList{"breakpoint int 7"};
    QTest::newRow("function breakpoint")
            << Request([all] {
                   SimpleBreakpoint breakpoint(QString(), 12, "solve", LanguageC, QString(),
                                               false);
                   // The id exists only once the object has been made inside the closure, so it is
                   // stored here for sent() to put in place of the "#".
                   g_sentId = breakpoint.getId();
                   VProcess::addBreakpoint(all, breakpoint, nullptr);
               })
            << "add breakpoint" << debugger << "0-3" << true
            << QStringList{"condition QString ", "file QString ", "function QString solve",
                           "id int #", "language QString c", "pending QString no",
                           "startAfter int 0", "stopAfter int 0", "triggerEvery int 1",
                           "variables QStringList "};
    // The variable list makes this object a tracepoint, and addBreakpoint() then picks the command
    // name "add tracepoint" by itself. setPending(true) must come before the call to show up as
    // "yes".
    QTest::newRow("tracepoint through addBreakpoint")
            << Request([all] {
                   SimpleBreakpoint tracepoint("a.c", 9, QString(), {"x"}, LanguageAuto,
                                               QString());
                   g_sentId = tracepoint.getId();
                   tracepoint.setPending(true);
                   VProcess::addBreakpoint(all, tracepoint, nullptr);
               })
            << "add tracepoint" << debugger << "0-3" << true
            << QStringList{"condition QString ", "file QString a.c", "id int #",
                           "language QString auto", "line int 9", "pending QString yes",
                           "startAfter int 0", "stopAfter int 0", "triggerEvery int 1",
                           "variables QStringList x"};
    // A null watchpoint is accepted and ignored: no command, no crash.
    QTest::newRow("null watchpoint") << Request([all] {
        VProcess::addWatchpoint(all, nullptr, nullptr);
    }) << QString() << QString() << QString() << false << QStringList();
    // READ_WRITE is sent as type 2, and the watched condition goes along as a parameter of its
    // own.
    QTest::newRow("watchpoint with its condition")
            << Request([all] {
                   SimpleBreakpoint watch(SimpleBreakpoint::READ_WRITE, "v > 1", QString(),
                                          LanguageAuto);
                   g_sentId = watch.getId();
                   VProcess::addWatchpoint(all, &watch, nullptr);
               })
            << "add watch" << debugger << "0-3" << true
            << QStringList{"condition QString v > 1", "id int #", "language QString auto",
                           "type int 2"};
    // Once pinned, the watchpoint sends its address and type, and "v > 1" no longer appears among
    // the parameters.
    QTest::newRow("watchpoint pinned in the debugger")
            << Request([all] {
                   Breakpoint watch(QString(), 0, QString(), "v > 1",
                                    SimpleBreakpoint::WATCHPOINT);
                   g_sentId = watch.getId();
                   watch.markPinned(true, "0x10", "int");
                   VProcess::addWatchpoint(all, &watch, nullptr);
               })
            << "add watch" << debugger << "0-3" << true
            << QStringList{"id int #", "language QString auto", "pin bool true",
                           "pin address QString 0x10", "pin type QString int", "type int 2"};
    // Rank 3 has finished, so its own sendSignal() drops the request.
    QTest::newRow("signal to a finished process") << Request([] {
        VProcess::getVProcessByRank(3)->sendSignal(9);
    }) << QString() << QString() << QString() << false << QStringList();
    QTest::newRow("thread mode of a running process")
            << Request([] { VProcess::getVProcessByRank(2)->setThreadMode(ThreadModeAll); })
            << "thread mode" << debugger << "2" << false << QStringList{"mode int 0"};
    // A single running process refuses the new value, whereas the static setVariable() in the
    // backslash row addresses ranks 0-3 whatever their state.
    QTest::newRow("value of a running process") << Request([] {
        VProcess::getVProcessByRank(2)->setVariable("x", "1");
    }) << QString() << QString() << QString() << false << QStringList();
    // The request asks the back end to disable functions, even though the expression itself
    // contains a call.
    QTest::newRow("expression without calls")
            << Request([] { VProcess::getVProcessByRank(1)->evalExpression("f(x)", nullptr); })
            << "evaluate expression" << debugger << "1" << true
            << QStringList{"disable functions QString yes", "expression QString f(x)"};
    QTest::newRow("disassembly of a symbol")
            << Request([] { VProcess::getVProcessByRank(1)->disassemble("main", nullptr, false); })
            << "disassemble" << debugger << "1" << true << QStringList{"symbol QString main"};
    // The parameters match those of the set-wide request; only the target shrinks to rank 0. The
    // breakpoint dies with the closure, so sent() compares the recorded values and not the object.
    QTest::newRow("breakpoint of one process")
            << Request([] {
                   Breakpoint breakpoint("a.c", 4, QString(), QString(),
                                         SimpleBreakpoint::BREAKPOINT);
                   g_sentId = breakpoint.getId();
                   VProcess::getVProcessByRank(0)->addBreakpoint(&breakpoint);
               })
            << "add breakpoint" << debugger << "0" << true
            << QStringList{"condition QString ", "file QString a.c", "id int #",
                           "language QString auto", "line int 4", "pending QString no",
                           "startAfter int 0", "stopAfter int 0", "triggerEvery int 1",
                           "variables QStringList "};
}

// Runs the closure of the row, then compares the one command recorded by the back end with the
// columns.
void TestProcessRequests::sent()
{
    QFETCH(Request, request);
    QFETCH(QString, name);
    request();
    const QList<ScriptedBackend::Sent> &sent = mFixture->backend.sent();
    if (name.isEmpty()) {
        QVERIFY(sent.isEmpty());
        return;
    }
    // Checked before first() is used, which needs a list that is not empty. It also catches a
    // request that sends its command twice, for instance once per rank group.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().name, name);
    // QTEST compares with the column of the given name, so the value must have exactly the type of
    // that column.
    QTEST(sent.first().target, "target");
    QTEST(sent.first().nodes.toString(false), "nodes");
    QTEST(sent.first().responseExpected, "response");
    QFETCH(QStringList, parameters);
    // This must come after request(), which sets g_sentId. With id 17, "id int #" becomes "id int
    // 17"; rows without the mark, such as "checkpoint id int 5", stay as they are.
    parameters.replaceInStrings(QStringLiteral("id int #"),
                                QStringLiteral("id int %1").arg(g_sentId));
    QCOMPARE(describe(sent.first().parameters), parameters);
}

// This command carries its numbers as strings: breakpoint 5 is "breakpoint QString 5", while
// "delete breakpoint" sends its number as an int.
void TestProcessRequests::hitCountLimitsGoAsText()
{
    VProcess::setHitCountLimits(ranks("0-3"), 5, 0, 1, 0);
    QCOMPARE(mFixture->backend.sent().size(), 1);
    const ScriptedBackend::Sent sent = mFixture->backend.lastSent();
    QCOMPARE(sent.name, QStringLiteral("set hit count limits"));
    QVERIFY(!sent.responseExpected);
    QCOMPARE(describe(sent.parameters),
             QStringList({"breakpoint QString 5", "startAfter QString 0", "stopAfter QString 0",
                          "triggerEvery QString 1"}));
}

// Nothing can go out: a caller's action that waits for nothing is
// completed and deleted, and no rank changes state.
void TestProcessRequests::unsentRequestReleasesItsCaller_data()
{
    QTest::addColumn<Send>("request");
    // Rank 2 runs and rank 3 has finished, so a request for ready ranks has nobody left to ask.
    const CompactSet<int> busy = ranks("2-3");
    QTest::newRow("raw input to running and finished ranks")
            << Send([busy](Action *a) { VProcess::rawCommand(busy, "bt", a); });
    QTest::newRow("checkpoint") << Send([busy](Action *a) { VProcess::checkpoint(busy, 1, a); });
    QTest::newRow("restore") << Send([busy](Action *a) { VProcess::restore(busy, 1, a); });
    QTest::newRow("expression of a running process") << Send([](Action *a) {
        VProcess::getVProcessByRank(2)->evalExpression("x", a);
    });
    // Rank 0 is stopped and not running, so there is nothing to reattach. Rank 2, which runs, does
    // get the command in reattachLeavesTheRunningSet().
    QTest::newRow("reattach of a stopped process") << Send([](Action *a) {
        VProcess::getVProcessByRank(0)->reattach(a);
    });
    QTest::newRow("kernel dimensions")
            << Send([busy](Action *a) { VProcess::getMaxKernelDimensions(busy, a); });
}

void TestProcessRequests::unsentRequestReleasesItsCaller()
{
    QFETCH(Send, request);
    const ProcessSet runningBefore = VProcess::getRunningSet();
    // The action deletes itself, so the test holds it through a QPointer, which turns null at that
    // moment; a plain pointer would dangle.
    QPointer<RecordingAction> action = new RecordingAction;
    // Completion happens inside the request, so the spy has to be connected before it.
    QSignalSpy completed(action.data(), &Action::actionCompleted);
    request(action);
    QVERIFY(mFixture->backend.sent().isEmpty());
    QCOMPARE(completed.count(), 1);
    // No event loop has run since the request, so this also shows that the deletion is immediate
    // and not deferred.
    QVERIFY(action.isNull());
    QCOMPARE(VProcess::getRunningSet(), runningBefore);
}

// Ranks 0 and 1 receive "next" and count as running at once, without waiting for an answer. With
// rank 2, which ran before, that makes 0-2; finished rank 3 stays out.
void TestProcessRequests::rawCommandMarksRunning()
{
    VProcess::rawCommand(ranks("0-3"), "next", nullptr);
    QCOMPARE(VProcess::getRunningSet().toString(false), QStringLiteral("0-2"));
}

// Rank 2 runs and rank 3 has finished (see init): only 0-1 are asked.
void TestProcessRequests::detachMarksTheWholeSetRunning()
{
    VProcess::detach(ranks("0-3"));
    QCOMPARE(mFixture->backend.sent().size(), 1);
    QCOMPARE(mFixture->backend.lastSent().name, CMD_DETACH);
    QCOMPARE(mFixture->backend.lastSent().nodes.toString(false), QStringLiteral("0-1"));
    // The finished rank 3 joins the running set here although no command went to it, unlike after
    // a raw command.
    QCOMPARE(VProcess::getRunningSet().toString(false), QStringLiteral("0-3"));
}

void TestProcessRequests::reattachLeavesTheRunningSet()
{
    // Marked as pausing first, as otherwise the isPausing() check at the end would hold without
    // reattach() doing anything.
    VProcess::addPausing(ranks("2"));
    VProcess::getVProcessByRank(2)->reattach();
    QCOMPARE(mFixture->backend.lastSent().name, CMD_REATTACH);
    QVERIFY(!VProcess::getVProcessByRank(2)->isRunning());
    QVERIFY(!VProcess::getVProcessByRank(2)->isPausing());
}

// Fortran endings select '(' in either letter case, the others '['. An ending counts by its whole
// text: "cuf" is Fortran while "cu" is not.
void TestProcessRequests::arrayCharOfFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QChar>("expected");
    QTest::newRow("upper-case F90") << "solver.F90" << QChar('(');
    QTest::newRow("f77") << "old.f77" << QChar('(');
    QTest::newRow("for") << "x.FOR" << QChar('(');
    QTest::newRow("cuf") << "k.cuf" << QChar('(');
    QTest::newRow("cuda") << "k.cu" << QChar('[');
    QTest::newRow("c") << "main.c" << QChar('[');
    // The expected character is read while the table is filled, before init(). The row thus also
    // needs the current character to be the same again when it runs, after rows that ended with
    // '('.
    QTest::newRow("empty, current") << QString() << VProcess::getArrayChar();
}

void TestProcessRequests::arrayCharOfFiles()
{
    QFETCH(QString, file);
    QTEST(VProcess::getArrayChar(file), "expected");
    const PositionResponse fortran(QStringLiteral("m.f"), 3, QString());
    // Switching to C first makes sure that the '(' checked below comes from the file name "m.f" in
    // the position response and not from an earlier state.
    VProcess::updateArrayChar(LanguageC);
    VProcess::updateArrayChar(&fortran);
    QCOMPARE(VProcess::getArrayChar(), QChar('('));
}

// Follows a breakpoint bound to a thread the process does not know yet: it is kept in
// waitingBreakpoints() until a thread list names the thread, it is removed, or it is destroyed.
void TestProcessRequests::threadBreakpointWaitsForItsThread()
{
    VProcess *process = VProcess::getVProcessByRank(0);
    std::unique_ptr<Breakpoint> breakpoint(Breakpoint::createBreakpoint(
            "a.c", 4, QString(), QString(), "Thread 0.2", LanguageAuto, false, true));
    QVERIFY(breakpoint->isThreadBreakpoint());
    // Sent through the breakpoint, which counts rank 0 as asked.
    breakpoint->add(false);
    QVERIFY(mFixture->backend.sent().isEmpty());
    QCOMPARE(process->waitingBreakpoints().size(), 1);

    // A list with threads 1 and 2 arrives: the breakpoint goes out with
    // the back end's number of thread 2.
    VProcess::receiveMessage(parse(ScriptedBackend::threadsText(1, ranks("0"), 2)).data());
    QVERIFY(process->waitingBreakpoints().isEmpty());
    QCOMPARE(mFixture->backend.sent().size(), 1);
    const ScriptedBackend::Sent sent = mFixture->backend.lastSent();
    QCOMPARE(sent.name, QStringLiteral("add breakpoint"));
    QCOMPARE(sent.nodes.toString(false), QStringLiteral("0"));
    // ThreadIndex counts from 0, so index 1 is the thread written as 2 in "Thread 0.2".
    const TypesafeIndex<ThreadDebuggerIdTag> id = process->getThreadDebuggerId(ThreadIndex(1));
    QCOMPARE(sent.parameters.value("thread id").toString(), id.toString());

    // Thread 7 is not in the list of two threads received above, so this breakpoint has to wait as
    // well.
    std::unique_ptr<Breakpoint> later(Breakpoint::createBreakpoint(
            "a.c", 5, QString(), QString(), "Thread 0.7", LanguageAuto, false, true));
    process->addBreakpoint(later.get());
    QCOMPARE(process->waitingBreakpoints().size(), 1);
    process->delBreakpoint(later.get());
    QVERIFY(process->waitingBreakpoints().isEmpty());

    // One deleted while it waits is not sent when its thread turns up.
    process->addBreakpoint(later.get());
    // Destroying the breakpoint must take it off the waiting list, or the process would keep a
    // dangling pointer until the next thread list.
    later.reset();
    QVERIFY(process->waitingBreakpoints().isEmpty());
    // The first breakpoint's "add breakpoint" is still recorded and would make the last check
    // fail.
    mFixture->backend.clearSent();
    VProcess::receiveMessage(parse(ScriptedBackend::threadsText(2, ranks("0"), 7)).data());
    QVERIFY(mFixture->backend.sentNamed("add breakpoint").isEmpty());
}

// Sets a breakpoint in a file reached through a symbolic link. With CUDA on, the command carries
// the resolved directory and the one the user named; with CUDA off it carries neither.
void TestProcessRequests::cudaSessionSendsBothDirectories()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("real"));
    QVERIFY(QFile::link(dir.filePath("real"), dir.filePath("linked")));
    QFile source(dir.filePath("real/a.cu"));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.close();
    const QString file = dir.filePath("linked/a.cu");
    // The same breakpoint serves both sessions, so a difference between the commands comes from
    // the session.
    SimpleBreakpoint breakpoint(SimpleBreakpoint::BREAKPOINT, file, 3);

    // The fixture's session has CUDA support off.
    Command plain = VProcess::makeSetBreakpointCommand(breakpoint, nullptr);
    QVERIFY(!plain.parameters().contains("substitute-path"));

    // The first session has to end before another is created. cleanup() copes with the fixture
    // being gone.
    mFixture.reset();
    LaunchParams params;
    ScriptedBackend backend;
    backend.setLocalFileInfo(true);
    // Declared after params and backend, so it is destroyed before them and the pointer to the
    // back end stays valid for the session's whole life.
    VSystem2 session(nullptr, params, QStringLiteral("cuda-gdb"), false, true, false, false, false,
                     0, 0, nullptr, &backend);
    Command cuda = VProcess::makeSetBreakpointCommand(breakpoint, nullptr);
    // The temporary directory may itself lie behind a link, so the expected path is resolved too
    // instead of being taken as dir plus "real".
    const QString canonical = QFileInfo(dir.filePath("real")).canonicalFilePath();
    QCOMPARE(cuda.parameters().value("substitute-path").toStringList(),
             QStringList({canonical, dir.filePath("linked")}));
}

// No widgets are used, so a core application is enough. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestProcessRequests)
#include "tst_processrequests.moc"
