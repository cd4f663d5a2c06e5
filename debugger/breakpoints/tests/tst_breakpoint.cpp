// Breakpoints of a session: their scope, the commands their changes send,
// the logbook entries they write, the answers they count and their
// lifetime. The session is the double of testing/, with groups "All"
// (ranks 0-3), "G" (ranks 1-2) and "Process 3" (rank 5), and processes of
// ranks 0-3 of which rank 1 shows thread 4.
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/logbook/logmessage.h"
#include "testing/fakebreakpointsession.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Lets a FocusMode travel in a QVariant, which the data tables need for addColumn<FocusMode>() and
// QFETCH.
Q_DECLARE_METATYPE(FocusMode)

class tst_Breakpoint : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after every test function and every data row, so
    // each starts with a new session and an empty command list. Breakpoint ids go on counting
    // through the whole run, which is why expected texts are built from getId() and not from fixed
    // numbers.
    void init();
    void cleanup();
    // Qt Test pairs a slot with its table by name: scopeFromText_data() fills the rows that
    // scopeFromText() runs over. Renaming one without the other breaks the pair.
    void scopeFromText_data();
    void scopeFromText();
    void scopeFromFocus_data();
    void scopeFromFocus();
    void noSessionResolvesNothing();
    void scopeTexts_data();
    void scopeTexts();
    void current_data();
    void current();
    void groupAddSendsOnlyToNewRanks();
    void processAddByKind_data();
    void processAddByKind();
    void addLogsByKind_data();
    void addLogsByKind();
    void removeByScope_data();
    void removeByScope();
    void enabling();
    void conditionOfAGroupBreakpoint();
    void watchpointExpressionSetsItAnew();
    void refusedConditions();
    void limitsAndVariablesGoWhereItIsSet();
    void expandingTheScope();
    void failedRanksAndPendingRetry();
    void location();
    void pins();
    void matches_data();
    void matches();
    void everyChangeIsAChange();
    void deleteMeWaitsForTheLastUnlock();
    void replacedBreakpointReadsNullOnceGone();

private:
    std::unique_ptr<FakeBreakpointSession> mSession;
    // The main window's model, which removeFromModel asks.
    std::unique_ptr<BreakpointModel> mModel;
    // These pointers come from the current session, so init() fetches them anew each time; they
    // mean nothing once that session has been reset.
    VProcessGroup *mAll = nullptr;
    VProcessGroup *mG = nullptr;
    VProcessGroup *mProcess3 = nullptr;
    QList<VProcess *> mProcesses;
};

namespace {

const QString file = QStringLiteral("/src/solver.c");

// Takes the notation that toString(false) gives back in the comparisons, such as "1-2" or "0-4,6".
CompactSet<int> rankSet(const QString &text)
{
    CompactSet<int> set;
    set.parseRanges(text);
    return set;
}

// A watchpoint takes no file or line and watches "v" for reads and writes; a tracepoint collects x
// and y; any other type becomes a breakpoint that is not pending. What comes back is enabled,
// which enabling() relies on, but not yet added anywhere. The caller owns it.
std::unique_ptr<Breakpoint> make(SimpleBreakpoint::Type type, const QString &scope,
                                 const QString &function = QString())
{
    std::unique_ptr<Breakpoint> breakpoint;
    if (type == SimpleBreakpoint::WATCHPOINT)
        breakpoint.reset(Breakpoint::createWatchpoint(
            SimpleBreakpoint::READ_WRITE, QStringLiteral("v"), scope, function, LanguageC, true));
    else if (type == SimpleBreakpoint::TRACEPOINT)
        breakpoint.reset(Breakpoint::createTracepoint(file, 42, function, {"x", "y"}, scope,
                                                      QString(), LanguageC, true));
    else
        breakpoint.reset(Breakpoint::createBreakpoint(file, 42, function, QString(), scope,
                                                      LanguageC, false, true));
    return breakpoint;
}

// Spells a command the way the session double records it: command, ranks, id, then details. For a
// breakpoint with id 7, line("set condition", "1-2", breakpoint, "i > 2") gives "set condition 1-2
// 7 i > 2".
QString line(const char *command, const char *ranks, const Breakpoint &breakpoint,
             const QString &details = QString())
{
    QString text = QStringLiteral("%1 %2 %3")
                       .arg(QLatin1String(command), QLatin1String(ranks),
                            QString::number(breakpoint.getId()));
    // Tests for null, not for empty, so an empty but non-null text would still add the separating
    // space.
    if (!details.isNull())
        text += QLatin1Char(' ') + details;
    return text;
}

// The logbook's messages while it lives, as "type|text|ranks".
struct LogbookRecorder
{
    // The context object is the receiver of both connections, so they end with the recorder and no
    // lambda runs on a recorder that is gone. The lambdas hold this; the QObject member makes the
    // struct non-copyable, which keeps that pointer right.
    LogbookRecorder()
    {
        QObject::connect(Logbook::instance(), &Logbook::messageLogged, &context,
                         [this](const LogMessage &message) {
                             lines << QStringLiteral("%1|%2|%3")
                                          .arg(QString::number(message.type()), message.text(),
                                               message.ranks().toString(false));
                         });
        QObject::connect(Logbook::instance(), &Logbook::tracepointLogged, &context,
                         [this](const LogAddTracepoint &tracepoint, bool edited) {
                             // The first arg() fills %1 to %3 in one pass, the next two fill the
                             // line and the id, for example "add solve /src/solver.c:42 #7". The
                             // flag tells an edited tracepoint from a new one.
                             tracepoints << QStringLiteral("%1 %2 %3:%4 #%5")
                                                .arg(edited ? "edit" : "add",
                                                     tracepoint.getFunction(), tracepoint.getFile())
                                                .arg(tracepoint.getLine())
                                                .arg(tracepoint.getId());
                         });
    }
    QObject context;
    QStringList lines;
    QStringList tracepoints;
};

} // namespace

void tst_Breakpoint::init()
{
    mSession = std::make_unique<FakeBreakpointSession>();
    mModel = std::make_unique<BreakpointModel>();
    mAll = mSession->addGroup(QStringLiteral("All"), rankSet("0-3"));
    mG = mSession->addGroup(QStringLiteral("G"), rankSet("1-2"));
    // The name reads like a process scope while its only rank is 5, and a process of rank 3 exists
    // as well. That clash lets scopeFromText() show which meaning wins, and gives current() a
    // group that shares no rank with G.
    mProcess3 = mSession->addGroup(QStringLiteral("Process 3"), CompactSet<int>(5));
    // Filled in rank order, so mProcesses.at(n) is the process of rank n throughout the tests.
    // Only rank 1 is given a thread, 4.
    mProcesses.clear();
    for (int rank = 0; rank < 4; ++rank)
        mProcesses << mSession->addProcess(rank, rank == 1 ? 4 : 0);
    // The starting focus is group "All" with rank 0; tests that depend on the focus set their own.
    mSession->setFocus(mAll, mProcesses.at(0), FocusGroup);
}

void tst_Breakpoint::cleanup()
{
    // The reverse of init(): the model goes while the session still exists. After
    // noSessionResolvesNothing() the session pointer is already empty, and resetting it again does
    // nothing.
    mModel.reset();
    mSession.reset();
}

void tst_Breakpoint::scopeFromText_data()
{
    QTest::addColumn<QString>("scope");
    QTest::addColumn<bool>("valid");
    // "group <name>", "process <rank>", "thread <rank>.<id>" or "none".
    QTest::addColumn<QString>("expected");
    QTest::newRow("group") << "G" << true << "group G";
    QTest::newRow("process") << "Process 2" << true << "process 2";
    QTest::newRow("lower-case process") << "process 2" << true << "process 2";
    // The text has the right form, but the session has ranks 0-3 only, so it must resolve to
    // nothing and not to a process that is absent. "Thread 9.1" below checks the same for a
    // thread.
    QTest::newRow("no such rank") << "Process 9" << false << "none";
    QTest::newRow("a group of that name beats rank 3") << "Process 3" << true << "group Process 3";
    QTest::newRow("thread") << "Thread 1.4" << true << "thread 1.4";
    QTest::newRow("thread of no process") << "Thread 9.1" << false << "none";
    QTest::newRow("unknown text") << "nowhere" << false << "none";
    QTest::newRow("empty") << "" << false << "none";
}

void tst_Breakpoint::scopeFromText()
{
    QFETCH(QString, scope);
    const std::unique_ptr<Breakpoint> breakpoint = make(SimpleBreakpoint::BREAKPOINT, scope);
    QTEST(breakpoint->isValid(), "valid");
    // "none" stays when no predicate holds, so a row expects it exactly where it expects an
    // invalid breakpoint. For a thread scope getProcess() gives the process the thread belongs to,
    // hence the rank in "thread 1.4".
    QString found = QStringLiteral("none");
    if (breakpoint->isGroupBreakpoint())
        found = "group " + mSession->getGroupName(breakpoint->getGroup());
    else if (breakpoint->isProcessBreakpoint())
        found = QStringLiteral("process %1").arg(mSession->getRank(breakpoint->getProcess()));
    else if (breakpoint->isThreadBreakpoint())
        found = QStringLiteral("thread %1.%2")
                    .arg(mSession->getRank(breakpoint->getProcess()))
                    .arg(breakpoint->getThreadDisplayId());
    QTEST(found, "expected");
}

void tst_Breakpoint::scopeFromFocus_data()
{
    QTest::addColumn<bool>("hasGroup");
    QTest::addColumn<bool>("hasProcess");
    QTest::addColumn<FocusMode>("mode");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("appliesTo");
    QTest::newRow("group focus") << true << true << FocusGroup << true << "G";
    QTest::newRow("process focus") << true << true << FocusProcess << true << "process 1";
    // The focused process is rank 1, whose thread 4 comes from init(); together they give "thread
    // 1.4".
    QTest::newRow("thread focus") << true << true << FocusThread << true << "thread 1.4";
    // A group focus needs no process, while the two rows below show that process and thread focus
    // cannot do without one.
    QTest::newRow("group focus without a process") << true << false << FocusGroup << true << "G";
    QTest::newRow("process focus without a process")
        << true << false << FocusProcess << false << "";
    QTest::newRow("thread focus without a process") << true << false << FocusThread << false << "";
    // A process alone is not enough under group focus: the scope is not taken from it instead.
    QTest::newRow("no current group") << false << true << FocusGroup << false << "";
}

void tst_Breakpoint::scopeFromFocus()
{
    QFETCH(bool, hasGroup);
    QFETCH(bool, hasProcess);
    QFETCH(FocusMode, mode);
    mSession->setFocus(hasGroup ? mG : nullptr, hasProcess ? mProcesses.at(1) : nullptr, mode);
    // This overload takes neither scope nor condition, so the scope comes from the focus set just
    // above. The focus must therefore be set before the breakpoint is created.
    const std::unique_ptr<Breakpoint> breakpoint(
        Breakpoint::createBreakpoint(file, 42, QString(), LanguageAuto, false, true));
    QTEST(breakpoint->isValid(), "valid");
    QTEST(breakpoint->getAppliesToText(false), "appliesTo");
    // The short tracepoint overload must resolve its scope the same way. It is given no language
    // and false as its last argument, and the checks below expect LanguageAuto and a disabled
    // tracepoint.
    const std::unique_ptr<Breakpoint> tracepoint(
        Breakpoint::createTracepoint(file, 42, QString(), {"x"}, false));
    QTEST(tracepoint->getAppliesToText(false), "appliesTo");
    QCOMPARE(tracepoint->getLanguage(), LanguageAuto);
    QVERIFY(!tracepoint->isEnabled());
}

void tst_Breakpoint::noSessionResolvesNothing()
{
    // The session goes before the breakpoint is created, so even "G", a group in every other test,
    // has nothing to resolve against.
    mSession.reset();
    const std::unique_ptr<Breakpoint> breakpoint = make(SimpleBreakpoint::BREAKPOINT, "G");
    QVERIFY(!breakpoint->isValid());
    QVERIFY(!breakpoint->isCurrent());
    QVERIFY(breakpoint->getAppliesToText(true).isEmpty());
    QVERIFY(breakpoint->getAppliesToRanks().isEmpty());
    // Nothing to send to, and nothing counted.
    breakpoint->add(true);
    QVERIFY(!breakpoint->isAdded());
    // Taking 0 answers off must leave 0, which shows that add() did not start waiting for any.
    QCOMPARE(breakpoint->derefWaitingForAddedResponse(0), 0);
}

void tst_Breakpoint::scopeTexts_data()
{
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QString>("shortText");
    QTest::addColumn<QString>("longText");
    QTest::addColumn<QString>("processes");
    QTest::addColumn<QString>("threads");
    QTest::addColumn<QString>("ranks");
    QTest::newRow("group") << "G"
                           << "G"
                           << "G"
                           << "G"
                           << "all"
                           << "1-2";
    // For a group or a process the thread text is "all"; only a thread scope names one.
    QTest::newRow("process") << "Process 2"
                             << "process 2"
                             << "process 2"
                             << "process 2"
                             << "all"
                             << "2";
    // The thread scope is split over two columns, the owning process under processes and "thread
    // 4" under threads, while the scope texts join them as "thread 1.4". Its ranks are those of
    // the process.
    QTest::newRow("thread") << "Thread 1.4"
                            << "thread 1.4"
                            << "thread 1.4"
                            << "process 1"
                            << "thread 4"
                            << "1";
    // An unresolved scope leaves every text empty; in particular the threads do not read "all".
    QTest::newRow("none") << "nowhere"
                          << ""
                          << ""
                          << ""
                          << ""
                          << "";
}

void tst_Breakpoint::scopeTexts()
{
    QFETCH(QString, scope);
    const std::unique_ptr<Breakpoint> breakpoint = make(SimpleBreakpoint::BREAKPOINT, scope);
    QTEST(breakpoint->getAppliesToText(false), "shortText");
    QTEST(breakpoint->getAppliesToText(true), "longText");
    QTEST(breakpoint->getProcessesText(), "processes");
    QTEST(breakpoint->getThreadsText(), "threads");
    QTEST(breakpoint->getAppliesToRanks().toString(false), "ranks");
}

void tst_Breakpoint::current_data()
{
    QTest::addColumn<QString>("scope");
    QTest::addColumn<FocusMode>("mode");
    QTest::addColumn<int>("currentThread");
    QTest::addColumn<bool>("current");
    // The focus is on group G and its process of rank 1.
    QTest::newRow("group focus, group sharing a rank") << "All" << FocusGroup << 4 << true;
    QTest::newRow("group focus, group of other ranks") << "Process 3" << FocusGroup << 4 << false;
    // Rank 2 is not the focused process, but it is a member of G, and that counts under group
    // focus. Rank 0 in the next row is outside G.
    QTest::newRow("group focus, member process") << "Process 2" << FocusGroup << 4 << true;
    QTest::newRow("group focus, other process") << "Process 0" << FocusGroup << 4 << false;
    QTest::newRow("process focus, group holding it") << "All" << FocusProcess << 4 << true;
    QTest::newRow("process focus, group not holding it")
        << "Process 3" << FocusProcess << 4 << false;
    QTest::newRow("process focus, its process") << "Process 1" << FocusProcess << 4 << true;
    QTest::newRow("process focus, another process") << "Process 2" << FocusProcess << 4 << false;
    // Process focus looks at the process alone: thread 7 is not the current thread 4, yet the
    // breakpoint is current because it belongs to rank 1.
    QTest::newRow("process focus, a thread of it") << "Thread 1.7" << FocusProcess << 4 << true;
    QTest::newRow("thread focus, group") << "G" << FocusThread << 4 << true;
    QTest::newRow("thread focus, its process") << "Process 1" << FocusThread << 4 << true;
    QTest::newRow("thread focus, its thread") << "Thread 1.4" << FocusThread << 4 << true;
    // The same scope as in the row above, with the process now on thread 5: only thread focus
    // makes the thread number matter.
    QTest::newRow("thread focus, another thread") << "Thread 1.4" << FocusThread << 5 << false;
    QTest::newRow("unresolved scope") << "nowhere" << FocusGroup << 4 << false;
}

void tst_Breakpoint::current()
{
    QFETCH(QString, scope);
    QFETCH(FocusMode, mode);
    QFETCH(int, currentThread);
    const std::unique_ptr<Breakpoint> breakpoint = make(SimpleBreakpoint::BREAKPOINT, scope);
    // Set on the double's process directly and before isCurrent() is asked, since the thread rows
    // depend on it. The scope was given as text, so changing the focus afterwards does not change
    // it.
    FakeBreakpointSession::process(mProcesses.at(1))->currentThread = currentThread;
    mSession->setFocus(mG, mProcesses.at(1), mode);
    QTEST(breakpoint->isCurrent(), "current");
    // Without a current process nothing is current, not even a group breakpoint under group focus
    // with G still selected.
    mSession->setFocus(mG, nullptr, mode);
    QVERIFY(!breakpoint->isCurrent());
}

void tst_Breakpoint::groupAddSendsOnlyToNewRanks()
{
    const std::unique_ptr<Breakpoint> breakpoint = make(SimpleBreakpoint::BREAKPOINT, "All");
    // Rank 3 has finished, so of the group's ranks 0-3 only 0-2 may be sent the command.
    mSession->setFinished(CompactSet<int>(3));
    breakpoint->add(false);
    QCOMPARE(mSession->commands, QStringList {line("add breakpoint", "0-2", *breakpoint)});
    QCOMPARE(breakpoint->addedToRanks().toString(false), QStringLiteral("0-2"));

    mSession->commands.clear();
    // Every rank that can have it has it already, so adding again must send nothing.
    breakpoint->add(false);
    QVERIFY(mSession->commands.isEmpty());

    // Ranks that joined get it; the finished one never does.
    FakeBreakpointSession::group(mAll)->ranks = rankSet("0-4,6");
    breakpoint->add(false);
    QCOMPARE(mSession->commands, QStringList {line("add breakpoint", "4,6", *breakpoint)});
    // Each rank sent to owes an answer: 3 from the first add and 2 from the last make 5. Taking
    // off 2 leaves 3, and taking off those 3 leaves none.
    QCOMPARE(breakpoint->derefWaitingForAddedResponse(2), 3);
    QCOMPARE(breakpoint->derefWaitingForAddedResponse(3), 0);
}

void tst_Breakpoint::processAddByKind_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("removed");
    QTest::newRow("breakpoint of a process") << int(SimpleBreakpoint::BREAKPOINT) << "Process 2"
                                             << "add breakpoint process 2"
                                             << "delete breakpoint process 2";
    // The command goes to the thread's process; the thread itself does not appear in it.
    QTest::newRow("breakpoint of a thread") << int(SimpleBreakpoint::BREAKPOINT) << "Thread 1.4"
                                            << "add breakpoint process 1"
                                            << "delete breakpoint process 1";
    // Adding has a command for each kind, but removing is "delete breakpoint" for all of them.
    QTest::newRow("tracepoint") << int(SimpleBreakpoint::TRACEPOINT) << "Process 2"
                                << "add tracepoint process 2"
                                << "delete breakpoint process 2";
    // A watchpoint is addressed by rank set even when its scope is one process, so the command
    // carries "2" where a breakpoint or tracepoint carries "process 2".
    QTest::newRow("watchpoint by rank set") << int(SimpleBreakpoint::WATCHPOINT) << "Process 2"
                                            << "add watch 2"
                                            << "delete breakpoint 2";
    QTest::newRow("group watchpoint") << int(SimpleBreakpoint::WATCHPOINT) << "G"
                                      << "add watch 1-2"
                                      << "delete breakpoint 1-2";
    QTest::newRow("group tracepoint") << int(SimpleBreakpoint::TRACEPOINT) << "G"
                                      << "add tracepoint 1-2"
                                      << "delete breakpoint 1-2";
}

void tst_Breakpoint::processAddByKind()
{
    QFETCH(int, type);
    QFETCH(QString, scope);
    QFETCH(QString, sent);
    QFETCH(QString, removed);
    const std::unique_ptr<Breakpoint> breakpoint = make(SimpleBreakpoint::Type(type), scope);
    // The rows cannot know the id, so it is appended here to the command each row expects.
    const QString id = QLatin1Char(' ') + QString::number(breakpoint->getId());
    breakpoint->add(false);
    // The repeated add, like the repeated remove below, must send nothing: each list compared
    // holds a single command.
    breakpoint->add(false);
    QCOMPARE(mSession->commands, QStringList {sent + id});
    mSession->commands.clear();
    breakpoint->remove(false);
    breakpoint->remove(false);
    QCOMPARE(mSession->commands, QStringList {removed + id});
    QVERIFY(!breakpoint->isAdded());
}

void tst_Breakpoint::addLogsByKind_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("tracepoints");
    QTest::newRow("breakpoint") << int(SimpleBreakpoint::BREAKPOINT)
                                << QStringList {QStringLiteral("%1|Add breakpoint for solve|1-2")
                                                    .arg(LogMessage::AddBreakpoint),
                                                QStringLiteral("%1|Remove breakpoint for solve|1-2")
                                                    .arg(LogMessage::RemoveBreakpoint)}
                                << QStringList();
    QTest::newRow("watchpoint") << int(SimpleBreakpoint::WATCHPOINT)
                                << QStringList {QStringLiteral("%1|Add watchpoint for v|1-2")
                                                    .arg(LogMessage::AddWatchpoint),
                                                QStringLiteral("%1|Remove watchpoint for v|1-2")
                                                    .arg(LogMessage::RemoveWatchpoint)}
                                << QStringList();
    // Only a tracepoint's add entry lists its variables, on a second line of the message. Adding
    // also emits tracepointLogged once, while removing does not, so the last column holds one
    // item.
    QTest::newRow("tracepoint") << int(SimpleBreakpoint::TRACEPOINT)
                                << QStringList {QStringLiteral(
                                                    "%1|Add tracepoint for solve \nVars: x, y|1-2")
                                                    .arg(LogMessage::AddTracepoint),
                                                QStringLiteral("%1|Remove tracepoint for solve|1-2")
                                                    .arg(LogMessage::RemoveTracepoint)}
                                << QStringList {"add solve /src/solver.c:42 #"};
}

void tst_Breakpoint::addLogsByKind()
{
    QFETCH(int, type);
    QFETCH(QStringList, tracepoints);
    // The function "solve" names the breakpoint and the tracepoint in the entries; the watchpoint
    // is named by its expression "v" instead.
    const std::unique_ptr<Breakpoint> breakpoint
        = make(SimpleBreakpoint::Type(type), "G", QStringLiteral("solve"));
    LogbookRecorder logbook;
    // The argument decides about logging: the silent round leaves the logbook empty, so the
    // entries compared below come from the second round alone.
    breakpoint->add(false);
    breakpoint->remove(false);
    QVERIFY(logbook.lines.isEmpty());
    breakpoint->add(true);
    breakpoint->remove(true);
    QTEST(logbook.lines, "lines");
    // The "#" in the row holds the place of the id, which is known only now: "#" becomes "#7" for
    // id 7.
    tracepoints.replaceInStrings("#", "#" + QString::number(breakpoint->getId()));
    QCOMPARE(logbook.tracepoints, tracepoints);
}

void tst_Breakpoint::removeByScope_data()
{
    QTest::addColumn<QString>("scope");
    QTest::addColumn<bool>("sendsWhenAddedNowhere");
    QTest::newRow("group") << "G" << false;
    QTest::newRow("process") << "Process 1" << false;
}

void tst_Breakpoint::removeByScope()
{
    QFETCH(QString, scope);
    const std::unique_ptr<Breakpoint> breakpoint = make(SimpleBreakpoint::BREAKPOINT, scope);
    // Not added to any rank yet, so there is nothing to take back and no command goes out.
    breakpoint->remove(false);
    QVERIFY(mSession->commands.isEmpty());

    // Removing while answers are outstanding is only warned about.
    breakpoint->add(false);
    // Has to be announced before the removal that prints it. Qt Test also fails the test if the
    // message never comes, so this checks the exact wording as well as keeping it out of the
    // output.
    QTest::ignoreMessage(QtWarningMsg,
                         QStringLiteral("Removed a breakpoint with pending add request: "
                                        "/src/solver.c:42 (id %1)")
                             .arg(breakpoint->getId())
                             .toLatin1()
                             .constData());
    breakpoint->remove(false);
    // The add and the delete: outstanding answers do not hold the removal back.
    QCOMPARE(mSession->commands.size(), 2);
    QVERIFY(!breakpoint->isAdded());
}

void tst_Breakpoint::enabling()
{
    const std::unique_ptr<Breakpoint> breakpoint = make(SimpleBreakpoint::BREAKPOINT, "G");
    QSignalSpy toggled(breakpoint.get(), &Breakpoint::toggled);
    QSignalSpy changed(breakpoint.get(), &Breakpoint::changed);
    // It is enabled from the start, so setting the same value again must emit neither signal.
    breakpoint->setEnabled(true);
    QCOMPARE(toggled.count(), 0);
    QCOMPARE(changed.count(), 0);

    LogbookRecorder logbook;
    // Disabled while set nowhere: the change is announced, but there is nothing to delete and
    // nothing to log.
    breakpoint->setEnabled(false);
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.at(0).at(0).toBool(), false);
    QVERIFY(mSession->commands.isEmpty());
    QVERIFY(logbook.lines.isEmpty());
    // Adding a disabled breakpoint sends nothing; the command follows when it is enabled below.
    breakpoint->add(true);
    QVERIFY(mSession->commands.isEmpty());

    breakpoint->setEnabled(true);
    QCOMPARE(mSession->commands, QStringList {line("add breakpoint", "1-2", *breakpoint)});
    breakpoint->setEnabled(false);
    QCOMPARE(mSession->commands.last(), line("delete breakpoint", "1-2", *breakpoint));
    // One entry for setting it and one for removing it, so enabling and disabling log on their own
    // once commands go out.
    QCOMPARE(logbook.lines.size(), 2);
    // Three real changes, to off, on and off again; the first call that changed nothing is not
    // counted.
    QCOMPARE(toggled.count(), 3);
}

void tst_Breakpoint::conditionOfAGroupBreakpoint()
{
    const std::unique_ptr<Breakpoint> group = make(SimpleBreakpoint::BREAKPOINT, "G");
    const std::unique_ptr<Breakpoint> process = make(SimpleBreakpoint::BREAKPOINT, "Process 2");
    QSignalSpy changed(group.get(), &Breakpoint::conditionChanged);
    group->setCondition(QStringLiteral("i > 1"));
    process->setCondition(QStringLiteral("i > 1"));
    // Set nowhere yet: stored only.
    QVERIFY(mSession->commands.isEmpty());
    QCOMPARE(changed.count(), 1);
    group->add(false);
    process->add(false);
    mSession->commands.clear();
    // Now that both are set, a new condition goes out at once, to the ranks for the group
    // breakpoint and to the process for the other.
    group->setCondition(QStringLiteral("i > 2"));
    process->setCondition(QStringLiteral("i > 2"));
    QCOMPARE(
        mSession->commands,
        (QStringList {line("set condition", "1-2", *group, "i > 2"),
                      QStringLiteral("set condition process 2 %1 i > 2").arg(process->getId())}));
    QCOMPARE(group->getCondition(), QStringLiteral("i > 2"));
}

void tst_Breakpoint::watchpointExpressionSetsItAnew()
{
    const std::unique_ptr<Breakpoint> watchpoint = make(SimpleBreakpoint::WATCHPOINT, "G");
    watchpoint->add(false);
    mSession->commands.clear();
    LogbookRecorder logbook;
    // A new expression means another watchpoint for the back end, so the old one must be deleted
    // before the new one is added. The id stays the same in both commands.
    watchpoint->setCondition(QStringLiteral("w"));
    QCOMPARE(mSession->commands,
             (QStringList {line("delete breakpoint", "1-2", *watchpoint),
                           line("add watch", "1-2", *watchpoint)}));
    // The delete and the add behind the change are not logged one by one; the user sees a single
    // edit entry naming the old and the new expression.
    QCOMPARE(logbook.lines,
             QStringList {QStringLiteral("%1|Edit watchpoint: changed condition for v to w|1-2")
                              .arg(LogMessage::EditWatchpoint)});
    QCOMPARE(watchpoint->getExpressionDisplayText(), QStringLiteral("w"));
}

void tst_Breakpoint::refusedConditions()
{
    const std::unique_ptr<Breakpoint> breakpoint = make(SimpleBreakpoint::BREAKPOINT, "G");
    breakpoint->add(false);
    breakpoint->setCondition(QStringLiteral("i > 1"));
    // From here "i > 1" is the accepted condition, the one to return to when a later one is
    // refused.
    breakpoint->conditionAddSucceeded();
    breakpoint->setCondition(QStringLiteral("i >"));
    // Cleared after "i >" was sent, so the command checked below is the one that restores the old
    // condition.
    mSession->commands.clear();
    // A refused new condition brings back the accepted one, on the ranks too.
    breakpoint->conditionAddFailed();
    QCOMPARE(breakpoint->getCondition(), QStringLiteral("i > 1"));
    QCOMPARE(mSession->commands, QStringList {line("set condition", "1-2", *breakpoint, "i > 1")});

    // Refusing the accepted one leaves no condition at all, and sends nothing.
    mSession->commands.clear();
    QSignalSpy changed(breakpoint.get(), &Breakpoint::conditionChanged);
    // The current condition is now the accepted one itself, so there is nothing left to fall back
    // to: it is cleared, and conditionChanged tells the views.
    breakpoint->conditionAddFailed();
    QCOMPARE(breakpoint->getCondition(), QString());
    QCOMPARE(changed.count(), 1);
    QVERIFY(mSession->commands.isEmpty());
    // The accepted condition was forgotten with that refusal, so when "j" is refused the result is
    // empty and not "i > 1" again.
    breakpoint->setCondition(QStringLiteral("j"));
    breakpoint->conditionAddFailed();
    QCOMPARE(breakpoint->getCondition(), QString());
}

void tst_Breakpoint::limitsAndVariablesGoWhereItIsSet()
{
    const std::unique_ptr<Breakpoint> tracepoint
        = make(SimpleBreakpoint::TRACEPOINT, "G", QStringLiteral("solve"));
    LogbookRecorder logbook;
    // Set nowhere yet, so limits and variables are only stored: no command, and no tracepoint
    // entry in the logbook.
    tracepoint->setHitCountLimit(2, 1, 5);
    tracepoint->setVariables({"z"});
    QVERIFY(mSession->commands.isEmpty());
    QVERIFY(logbook.tracepoints.isEmpty());

    tracepoint->add(false);
    mSession->commands.clear();
    tracepoint->setHitCountLimit(0, 3, 0);
    tracepoint->setVariables({"a", "b"});
    // The limits travel as start:every:stop, so 0, 3, 0 becomes "0:3:0". Variables are joined with
    // ';' in the command but with ", " in the logbook text below.
    QCOMPARE(mSession->commands,
             (QStringList {line("set hit count limits", "1-2", *tracepoint, "0:3:0"),
                           line("set variables", "1-2", *tracepoint, "a;b")}));
    // One item for the two changes: editing the variables reports the tracepoint as edited,
    // changing the limits does not.
    QCOMPARE(
        logbook.tracepoints,
        QStringList {QStringLiteral("edit solve /src/solver.c:42 #%1").arg(tracepoint->getId())});
    QCOMPARE(logbook.lines.last(),
             QStringLiteral("%1|Edit tracepoint for solve \nVars: a, b|1-2")
                 .arg(LogMessage::EditTracepoint));
}

void tst_Breakpoint::expandingTheScope()
{
    const std::unique_ptr<Breakpoint> breakpoint = make(SimpleBreakpoint::BREAKPOINT, "Process 1");
    QSignalSpy scope(breakpoint.get(), &Breakpoint::scopeChanged);
    // Set nowhere: only the scope changes.
    breakpoint->expandToGroupBreakpoint(mG);
    QVERIFY(mSession->commands.isEmpty());
    QVERIFY(breakpoint->isGroupBreakpoint());
    // Despite its name the call can also narrow the scope, here from G back to rank 1, as long as
    // the breakpoint is set nowhere.
    breakpoint->expandToProcessBreakpoint(mProcesses.at(1));
    QVERIFY(breakpoint->isProcessBreakpoint());
    breakpoint->add(false);
    mSession->commands.clear();
    breakpoint->expandToGroupBreakpoint(mAll);
    // Rank 1 has the breakpoint already, so of the ranks 0-3 only 0, 2 and 3 are sent the add.
    QCOMPARE(mSession->commands, QStringList {line("add breakpoint", "0,2-3", *breakpoint)});
    // To G, back to the process, then to "All": three changes of scope. The plain add in between
    // is not one.
    QCOMPARE(scope.count(), 3);
    QVERIFY(breakpoint->isRelevantToProcess(mProcesses.at(3)));
    QVERIFY(!breakpoint->isRelevantToProcess(nullptr));

    // Ranks that end drop it without a word to the back ends.
    mSession->commands.clear();
    // Ranks 0-3 without 2-3 leave 0-1. The scope itself stays "All", but scopeChanged is emitted
    // for this too, which makes four.
    breakpoint->removeProcesses(rankSet("2-3"));
    QCOMPARE(breakpoint->addedToRanks().toString(false), QStringLiteral("0-1"));
    QVERIFY(mSession->commands.isEmpty());
    QCOMPARE(scope.count(), 4);
}

void tst_Breakpoint::failedRanksAndPendingRetry()
{
    const std::unique_ptr<Breakpoint> breakpoint = make(SimpleBreakpoint::BREAKPOINT, "All");
    breakpoint->add(false);
    // The add counted all four ranks as set; reporting 1-2 as failed moves them to the failed set
    // and leaves 0 and 3.
    breakpoint->setFailedToAdd(rankSet("1-2"));
    QVERIFY(breakpoint->failedToAdd());
    QCOMPARE(breakpoint->failedToAddRanks().toString(false), QStringLiteral("1-2"));
    QCOMPARE(breakpoint->addedToRanks().toString(false), QStringLiteral("0,3"));
    QVERIFY(breakpoint->isAddedTo(3));
    QVERIFY(!breakpoint->isAddedTo(1));

    mSession->commands.clear();
    LogbookRecorder logbook;
    // Marks the breakpoint pending and sends it again to the failed ranks only, since 0 and 3
    // already have it. The failed set is emptied, so later failures start from nothing.
    breakpoint->retryAsPending();
    QVERIFY(breakpoint->isPending());
    QVERIFY(!breakpoint->failedToAdd());
    QCOMPARE(mSession->commands, QStringList {line("add breakpoint", "1-2", *breakpoint)});
    // The first add was silent and came before the recorder; the one entry is from the retry.
    QCOMPARE(logbook.lines.size(), 1);
}

void tst_Breakpoint::location()
{
    std::unique_ptr<Breakpoint> function = make(SimpleBreakpoint::BREAKPOINT, "G", "solve");
    std::unique_ptr<Breakpoint> atLine(
        Breakpoint::createBreakpoint(file, 42, QString(), QString(), "G", LanguageC, false, true));
    std::unique_ptr<Breakpoint> noLine(Breakpoint::createBreakpoint(
        QString(), 0, "solve", QString(), "G", LanguageC, false, true));
    QSignalSpy moved(noLine.get(), &Breakpoint::locationChanged);
    // With no line asked for, the reported 17 becomes both the line and the actual line. Reporting
    // the same place a second time must not emit locationChanged again.
    noLine->setFilenameAndActualLine(file, 17);
    QCOMPARE(noLine->getLine(), 17);
    QCOMPARE(noLine->getActualLine(), 17);
    noLine->setFilenameAndActualLine(file, 17);
    QCOMPARE(moved.count(), 1);

    // A line that was asked for is kept: 42 stays the line and 44 is only the actual one. The file
    // is replaced by the reported path in any case.
    atLine->setFilenameAndActualLine(QStringLiteral("/real/solver.c"), 44);
    QCOMPARE(atLine->getLine(), 42);
    QCOMPARE(atLine->getActualLine(), 44);
    QCOMPARE(atLine->getFile(), QStringLiteral("/real/solver.c"));

    // The function the back end reports shows when none was asked for.
    QCOMPARE(atLine->getDisplayFunction(), QString());
    atLine->setActualFunction(QStringLiteral("solve_inner"));
    QCOMPARE(atLine->getDisplayFunction(), QStringLiteral("solve_inner"));
    QCOMPARE(atLine->getDisplayText(), QStringLiteral("solve_inner (solver.c:42)"));
    // The logbook text uses the requested function, which is empty here, and falls back to file
    // and line, while the display text above shows the reported function.
    QCOMPARE(atLine->getLogbookText(), QStringLiteral("solver.c:42"));
    function->setActualFunction(QStringLiteral("solve_inner"));
    QCOMPARE(function->getDisplayFunction(), QStringLiteral("solve"));

    // An edited line counts as saved only once the file is saved: 50 becomes the saved line at
    // notifyFileSaved(), and the later 51 changes the edited line alone.
    atLine->setEditedSourceLine(50);
    QCOMPARE(atLine->getSavedSourceLine(), 0);
    atLine->notifyFileSaved();
    atLine->setEditedSourceLine(51);
    QCOMPARE(atLine->getSavedSourceLine(), 50);
    QCOMPARE(atLine->getEditedSourceLine(), 51);

    QVERIFY(!function->isAddressBp());
    const std::unique_ptr<Breakpoint> address
        = make(SimpleBreakpoint::BREAKPOINT, "G", "*0x4005d0");
    QVERIFY(address->isAddressBp());
    // Only the lower-case "*0x" marks an address; with "*0X" the text is not taken for one.
    const std::unique_ptr<Breakpoint> upper = make(SimpleBreakpoint::BREAKPOINT, "G", "*0X4005d0");
    QVERIFY(!upper->isAddressBp());
}

void tst_Breakpoint::pins()
{
    const std::unique_ptr<Breakpoint> watchpoint = make(SimpleBreakpoint::WATCHPOINT, "G");
    QSignalSpy changed(watchpoint.get(), &Breakpoint::changed);
    watchpoint->markPinned(true, QStringLiteral("0x10"), QStringLiteral("int"));
    QVERIFY(watchpoint->isPinnedInDebugger());
    QCOMPARE(watchpoint->getExpressionDisplayText(), QStringLiteral("*(int)0x10 (was v)"));
    // A second report of the same address and type, as another rank would give, leaves the pin as
    // it is.
    watchpoint->markPinned(true, QStringLiteral("0x10"), QStringLiteral("int"));
    QCOMPARE(watchpoint->getPinAddress(), QStringLiteral("0x10"));

    // Another address for the same type: only the address turns into the placeholder, and the pin
    // no longer names one place for the debugger even though isPinned() still holds.
    watchpoint->markPinned(true, QStringLiteral("0x20"), QStringLiteral("int"));
    QCOMPARE(watchpoint->getPinAddress(), QStringLiteral("<multiple addresses>"));
    QCOMPARE(watchpoint->getPinType(), QStringLiteral("int"));
    QVERIFY(watchpoint->isPinned());
    QVERIFY(!watchpoint->isPinnedInDebugger());
    // Once the address reads as multiple, a further address leaves it so; now the type differs as
    // well and gets its own placeholder.
    watchpoint->markPinned(true, QStringLiteral("0x30"), QStringLiteral("long"));
    QCOMPARE(watchpoint->getPinAddress(), QStringLiteral("<multiple addresses>"));
    QCOMPARE(watchpoint->getPinType(), QStringLiteral("<multiple types>"));

    // Unpinning keeps what it was pinned to.
    watchpoint->markPinned(false, QString(), QString());
    QVERIFY(!watchpoint->isPinned());
    QCOMPARE(watchpoint->getPinType(), QStringLiteral("<multiple types>"));
    QCOMPARE(watchpoint->getExpressionDisplayText(), QStringLiteral("v"));
    // Each of the five markPinned() calls emits changed, also the one that repeated the same pin.
    QCOMPARE(changed.count(), 5);
}

void tst_Breakpoint::matches_data()
{
    QTest::addColumn<int>("type");
    // The word is acted on by the chain in matches(); an empty one leaves the two breakpoints
    // alike. A new word needs a branch there, or its row compares equal objects.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("matches");
    const int breakpoint = SimpleBreakpoint::BREAKPOINT;
    const int watchpoint = SimpleBreakpoint::WATCHPOINT;
    const int tracepoint = SimpleBreakpoint::TRACEPOINT;
    QTest::newRow("same breakpoint") << breakpoint << "" << true;
    QTest::newRow("same file by another spelling") << breakpoint << "file" << true;
    QTest::newRow("other condition") << breakpoint << "condition" << false;
    QTest::newRow("other limits") << breakpoint << "limits" << false;
    QTest::newRow("other scope") << breakpoint << "scope" << false;
    QTest::newRow("other language") << breakpoint << "language" << false;
    QTest::newRow("other pin type") << breakpoint << "pin type" << false;
    // Two pins may differ in address and still match; the row above shows that the type does
    // count.
    QTest::newRow("other pin address only") << breakpoint << "pin address" << true;
    QTest::newRow("same watchpoint") << watchpoint << "" << true;
    QTest::newRow("other watched expression") << watchpoint << "condition" << false;
    QTest::newRow("other watchpoint type") << watchpoint << "watch type" << false;
    QTest::newRow("same tracepoint") << tracepoint << "" << true;
    QTest::newRow("other variables") << tracepoint << "variables" << false;
    QTest::newRow("other kind") << breakpoint << "kind" << false;
}

void tst_Breakpoint::matches()
{
    QFETCH(int, type);
    QFETCH(QString, change);
    const std::unique_ptr<Breakpoint> one = make(SimpleBreakpoint::Type(type), "G", "solve");
    std::unique_ptr<Breakpoint> other = make(SimpleBreakpoint::Type(type), "G", "solve");
    // Both get the same pin, so a row differs only in what its change touches. For the pin rows a
    // second markPinned() on the other one gives "<multiple types>" or "<multiple addresses>",
    // which differs from the first pin just the same.
    one->markPinned(true, QStringLiteral("0x10"), QStringLiteral("int"));
    other->markPinned(true, QStringLiteral("0x10"), QStringLiteral("int"));
    if (change == "file")
        other.reset(Breakpoint::createBreakpoint("/src//./solver.c", 42, "solve", QString(), "G",
                                                 LanguageC, false, true));
    else if (change == "condition")
        other->setCondition(QStringLiteral("other"));
    else if (change == "limits")
        other->setHitCountLimit(0, 2, 0);
    else if (change == "scope")
        other->expandToGroupBreakpoint(mAll);
    else if (change == "language")
        other.reset(Breakpoint::createBreakpoint(file, 42, "solve", QString(), "G", LanguageCxx,
                                                 false, true));
    else if (change == "pin type")
        other->markPinned(true, QStringLiteral("0x10"), QStringLiteral("long"));
    else if (change == "pin address")
        other->markPinned(true, QStringLiteral("0x20"), QStringLiteral("int"));
    else if (change == "watch type")
        other.reset(Breakpoint::createWatchpoint(SimpleBreakpoint::READ_ONLY, "v", "G", "solve",
                                                 LanguageC, true));
    else if (change == "variables")
        other->setVariables({"x"});
    else if (change == "kind")
        other = make(SimpleBreakpoint::TRACEPOINT, "G", "solve");
    // These three changes build a new object, which starts without a pin. It is pinned again so
    // that the pin does not hide, or cause, the difference under test.
    if (change == "file" || change == "language" || change == "watch type")
        other->markPinned(true, QStringLiteral("0x10"), QStringLiteral("int"));
    QTEST(one->matches(other.get()), "matches");
    // Asked from both sides, since the answer must not depend on which of the two is the receiver.
    QTEST(other->matches(one.get()), "matches");
    QVERIFY(!one->matches(nullptr));
}

void tst_Breakpoint::everyChangeIsAChange()
{
    const std::unique_ptr<Breakpoint> breakpoint = make(SimpleBreakpoint::TRACEPOINT, "G");
    QSignalSpy changed(breakpoint.get(), &Breakpoint::changed);
    breakpoint->setCondition(QStringLiteral("c"));
    breakpoint->expandToGroupBreakpoint(mAll);
    breakpoint->setActualFunction(QStringLiteral("f"));
    breakpoint->setEnabled(false);
    breakpoint->setVariables({"v"});
    breakpoint->setHitCountLimit(1, 1, 0);
    // Six calls, six signals: each change emits changed exactly once, also while the tracepoint is
    // set nowhere.
    QCOMPARE(changed.count(), 6);
}

void tst_Breakpoint::deleteMeWaitsForTheLastUnlock()
{
    // Released from its unique_ptr because deleteMe() destroys the object itself, and a second
    // owner would delete it again. The QPointer turns null when that happens, which is what the
    // checks below read.
    QPointer<Breakpoint> breakpoint(make(SimpleBreakpoint::BREAKPOINT, "G").release());
    QSignalSpy destroying(breakpoint.data(), &Breakpoint::destroying);
    breakpoint->lock();
    breakpoint->lock();
    breakpoint->deleteMe();
    QVERIFY(breakpoint);
    // Locks are counted: after two lock() calls the first unlock() must not carry out the pending
    // deletion.
    breakpoint->unlock();
    QVERIFY(breakpoint);
    QCOMPARE(destroying.count(), 0);
    // The last unlock() deletes at once, without an event loop turn, as the check right after it
    // shows.
    breakpoint->unlock();
    QVERIFY(breakpoint.isNull());
    QCOMPARE(destroying.count(), 1);

    QPointer<Breakpoint> unlocked(make(SimpleBreakpoint::BREAKPOINT, "G").release());
    unlocked->lock();
    // Without a request to delete, dropping the last lock leaves the object alive; deleteMe() on
    // an unlocked one then takes effect immediately.
    unlocked->unlock();
    QVERIFY(unlocked);
    unlocked->deleteMe();
    QVERIFY(unlocked.isNull());
}

void tst_Breakpoint::replacedBreakpointReadsNullOnceGone()
{
    const std::unique_ptr<Breakpoint> edited = make(SimpleBreakpoint::BREAKPOINT, "G");
    auto old = make(SimpleBreakpoint::BREAKPOINT, "G");
    // The edited breakpoint only refers to the old one and does not own it: the test deletes the
    // old one itself, and the reference must then read null instead of dangling.
    edited->setBreakpointToRemoveOnSuccess(old.get());
    QCOMPARE(edited->breakpointToRemoveOnSuccess(), old.get());
    old.reset();
    QCOMPARE(edited->breakpointToRemoveOnSuccess(), nullptr);
}

// Runs the tests under a QCoreApplication, so no display is needed. The include below brings in
// the meta-object code of a Q_OBJECT class defined in a source file.
QTEST_GUILESS_MAIN(tst_Breakpoint)
#include "tst_breakpoint.moc"
