/*
 * Checks how PluginManager turns plugin descriptions in XML into debugger commands, and how
 * InteractiveBreakpointMonitor reacts when such a breakpoint is hit. Most tests call start(),
 * which parses the plugins, starts a manager on a scripted four-rank session and collects the
 * failures it reports. The commands recorded by the backend are then compared, or a stop is
 * emitted on the session to bring up a message. Answers that a test needs must be installed in the
 * backend before start(), because the commands go out during that call. Two helpers that extract
 * text, errorSummary() and messageFromValue(), are tested on plain strings without a session.
 */
#include "debugger/breakpoints/monitors/pluginmanager.h"

#include "common/mainwindow/mainwindow.h"
#include "common/protocol/exception.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/breakpoints/monitors/interactivebreakpointmonitor.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/responses/stopresponse.h"
#include "debugger/session/breakpointmonitor.h"
#include "debugger/session/tests/sessionfixture.h"

#include <QDomDocument>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Returns null when the text is not well-formed XML. Whether the content makes a usable plugin is
// a separate question, which start() asks with isValid().
std::unique_ptr<Plugin> plugin(const QString &text)
{
    QDomDocument document;
    if (!document.setContent(text))
        return nullptr;
    return std::make_unique<Plugin>(document.documentElement());
}

// A stop of the ranks at the breakpoint with the id.
void stopAt(SessionFixture &fixture, const CompactSet<int> &stopped, int id)
{
    // The stop is built as backend text and parsed, then emitted directly on the session, so the
    // slots connected to it run before this function returns. The parsed object stays owned by the
    // local pointer and must not be kept beyond the call.
    const auto stop = parse(ScriptedBackend::stopAtBreakpointsText(-1, stopped, 2, {id}));
    // A failed QVERIFY leaves only this helper, not the test that called it. A null or differently
    // typed response is caught here before it is used.
    QVERIFY(dynamic_cast<StopResponse *>(stop.data()));
    emit fixture.session->stopResponse(stopped, static_cast<StopResponse *>(stop.data()));
}

// The starter process and a rank.
CompactSet<int> starterAnd(int rank)
{
    // The starter is rank -1, so starterAnd(2) gives the set of -1 and 2.
    CompactSet<int> set(-1);
    set.unite(CompactSet<int>(rank));
    return set;
}



// Holds copies of an exception's code and text, so the tests can look at them after the signal has
// been handled.
struct Reported
{
    int code = 0;
    QString message;
};

} // namespace

class TestPluginManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pluginsAreSentInTurn();
    void starterProcessGetsOnlyVariables();
    void refusalsAreReportedUnlessSilenced();
    void extraControlProcesses();
    void objectTree();
    void messageFromTheProgramShowsOnTwoLines();
    void fixedMessageForTheRanksHit();
    void logAndCommandShowNothing_data();
    void logAndCommandShowNothing();
    void errorSummary_data();
    void errorSummary();
    void messageFromValue_data();
    void messageFromValue();

private:
    void start(const QStringList &texts, int hidden = 0);
    QList<Reported> reported() const { return mReported; }

    std::unique_ptr<SessionFixture> mFixture;
    // Owns the plugins, while the manager is given plain pointers to them. They must therefore
    // live longer than the manager.
    std::vector<std::unique_ptr<Plugin>> mPlugins;
    std::unique_ptr<PluginManager> mManager;
    QList<Reported> mReported;
};

void TestPluginManager::init()
{
    mReported.clear();
}

// The manager goes first, because it was built on pointers into mPlugins and on the session. The
// plugins, the session and the singletons follow, so that nothing is left over for the next test.
void TestPluginManager::cleanup()
{
    mManager.reset();
    mPlugins.clear();
    mFixture.reset();
    VProcess::destroy();
    VMaster::destroy();
    MainWindow::destroyWindow();
}

void TestPluginManager::start(const QStringList &texts, int hidden)
{
    // A test that needs special answers or a starter process creates the fixture itself
    // beforehand. It is then kept, and the value of hidden has no effect.
    if (!mFixture)
        mFixture = std::make_unique<SessionFixture>(4, hidden);
    QList<Plugin *> selected;
    for (const QString &text : texts) {
        mPlugins.push_back(plugin(text));
        // Stops start() at the first unusable plugin, before a manager is made. The calling test
        // itself goes on.
        QVERIFY(mPlugins.back() && mPlugins.back()->isValid());
        selected << mPlugins.back().get();
    }
    mManager = std::make_unique<PluginManager>(selected);
    QCOMPARE(mManager->objectName(), QStringLiteral("PluginManager"));
    mManager->start();
    // findChildren() searches the whole tree, so it also finds reporters that hang below the
    // monitors. A breakpoint with opt_errors has no reporter and adds nothing to mReported.
    for (PluginBreakpointFailed *failed : mManager->findChildren<PluginBreakpointFailed *>()) {
        connect(failed, &PluginBreakpointFailed::reportException, this,
                [this](Exception *exception) {
                    // Several messages of one exception would be joined as "first|second", so an
                    // unexpected extra one shows up in the comparison.
                    mReported << Reported {exception->getTraceAsNum(),
                                           exception->getMessages().join(QLatin1Char('|'))};
                });
    }
}

// Within a plugin the breakpoints go first, then the tracepoints, then the variables, whatever
// their order in the XML. The second plugin follows only when the first is complete, which gives
// the last "add breakpoint".
void TestPluginManager::pluginsAreSentInTurn()
{
    start({QStringLiteral("<plugin name='a'><set_variable name='x' value='1'/>"
                          "<tracepoint location='t' variables='p,q' condition='c'/>"
                          "<breakpoint location='b' action='message_box' language='fortran'/>"
                          "</plugin>"),
           QStringLiteral("<plugin name='b'><breakpoint location='b2' action='command'/></plugin>")});
    QStringList order;
    for (const ScriptedBackend::Sent &sent : mFixture->backend.sent())
        order << sent.name;
    QCOMPARE(order, (QStringList {"add breakpoint", "add tracepoint", "set variable",
                                  "add breakpoint"}));
    const ScriptedBackend::Sent breakpoint = mFixture->backend.sent().at(0);
    QCOMPARE(breakpoint.parameters.value(QStringLiteral("function")).toString(),
             QStringLiteral("b"));
    QCOMPARE(breakpoint.parameters.value(QStringLiteral("language")).toString(),
             QStringLiteral("fortran"));
    QCOMPARE(breakpoint.parameters.value(QStringLiteral("pending")).toString(),
             QStringLiteral("no"));
    const ScriptedBackend::Sent tracepoint = mFixture->backend.sent().at(1);
    QCOMPARE(tracepoint.parameters.value(QStringLiteral("function")).toString(),
             QStringLiteral("t"));
    QCOMPARE(tracepoint.parameters.value(QStringLiteral("condition")).toString(),
             QStringLiteral("c"));
    // The attribute 'p,q' must arrive as a list of two names, not as one string.
    QCOMPARE(tracepoint.parameters.value(QStringLiteral("variables")).toStringList(),
             (QStringList {"p", "q"}));
    const ScriptedBackend::Sent variable = mFixture->backend.sent().at(2);
    QCOMPARE(variable.parameters.value(QStringLiteral("variable")).toString(), QStringLiteral("x"));
    QCOMPARE(variable.parameters.value(QStringLiteral("value")).toString(), QStringLiteral("1"));
    // Four commands leave three monitors, since setting a variable needs nothing to watch
    // afterwards.
    QCOMPARE(mManager->getMonitors().size(), 3);
}

void TestPluginManager::starterProcessGetsOnlyVariables()
{
    // The launch system tells once, when asked first, that the starter is debugged.
    mFixture = std::make_unique<SessionFixture>();
    // The answer has to be in place before connect(), or the session would not learn that the
    // starter is debugged. The QVERIFY below makes sure that it did.
    mFixture->backend.answer(QStringLiteral("debugStarterProcess"), QVariant(true));
    mFixture->connect(4, 1);
    mFixture->backend.clearSent();
    QVERIFY(mFixture->session->debugStarterProcess());
    start({QStringLiteral("<plugin name='a'><breakpoint location='b' action='message_box'/>"
                          "<tracepoint location='t'/><set_variable name='x' value='1'/></plugin>")});
    const QList<ScriptedBackend::Sent> sent = mFixture->backend.sent();
    QCOMPARE(sent.size(), 3);
    // Breakpoints and tracepoints leave out the starter, rank -1. The variable must reach it as
    // well as ranks 0-3.
    QCOMPARE(sent.at(0).nodes, ranks("0-3"));
    QCOMPARE(sent.at(1).nodes, ranks("0-3"));
    QCOMPARE(sent.at(2).name, QStringLiteral("set variable"));
    QVERIFY(sent.at(2).nodes.contains(CompactSet<int>(-1)));
    QVERIFY(sent.at(2).nodes.contains(ranks("0-3")));
}

// Ranks 2-3 refuse the breakpoints and all ranks refuse the tracepoint. Each refused item must
// give one report however many ranks refuse it, except the one marked with opt_errors.
void TestPluginManager::refusalsAreReportedUnlessSilenced()
{
    mFixture = std::make_unique<SessionFixture>(4);
    mFixture->backend.setAnswer(QStringLiteral("add breakpoint"),
                                ScriptedBackend::perRankBreakpointAnswer(
                                        11, ranks("2-3"), QStringLiteral("No symbol")));
    mFixture->backend.setAnswer(QStringLiteral("add tracepoint"),
                                ScriptedBackend::perRankBreakpointAnswer(
                                        12, ranks("0-3"), QStringLiteral("No symbol")));
    start({QStringLiteral("<plugin name='P'>"
                          "<breakpoint location='quiet' action='message_box' opt_errors='1'/>"
                          "<breakpoint location='f' condition='i&lt;3' action='message_box'/>"
                          "<breakpoint location='g' action='print_error'/>"
                          "<tracepoint location='t'/></plugin>")});
    // Four items are refused but 'quiet' is silenced, which leaves three reports, for f, g and t
    // in this order.
    QTRY_COMPARE_WITH_TIMEOUT(mReported.size(), 3, 5000);
    const QString help = QStringLiteral(
            "\nThis plugin may not work correctly. Please contact the plugin's author or check "
            "the plugin documentation for details.");
    QCOMPARE(mReported.at(0).code, 5037);
    // The condition is written as i&lt;3 in the XML and must appear decoded. The part about the
    // condition is left out for g, which has none.
    QCOMPARE(mReported.at(0).message,
             QStringLiteral("Couldn't set a breakpoint at f with condition i<3 for the plugin P.")
                     + help);
    QCOMPARE(mReported.at(1).message,
             QStringLiteral("Couldn't set a breakpoint at g for the plugin P.") + help);
    QCOMPARE(mReported.at(2).code, 5037);
    // The tracepoint message puts quotes around the location and the plugin's name, while the
    // breakpoint message does not.
    QCOMPARE(mReported.at(2).message,
             QStringLiteral("Couldn't set a tracepoint at \"t\" for the plugin \"P\".") + help);
}

// Without an argument the count covers every plugin that asks for an extra process, here 2 + 1 =
// 3. Plugin d asks for none, so it counts under NONE and not in the total. The hide value is read
// without regard to case.
void TestPluginManager::extraControlProcesses()
{
    // Declared before the manager, so the plugins are destroyed after it.
    std::vector<std::unique_ptr<Plugin>> plugins;
    plugins.push_back(plugin(QStringLiteral(
            "<plugin name='a'><extra_control_process hide='first'/></plugin>")));
    plugins.push_back(plugin(QStringLiteral(
            "<plugin name='b'><extra_control_process hide='FIRST'/></plugin>")));
    plugins.push_back(plugin(QStringLiteral(
            "<plugin name='c'><extra_control_process hide='last'/></plugin>")));
    plugins.push_back(plugin(QStringLiteral("<plugin name='d'/>")));
    QList<Plugin *> selected;
    for (const auto &each : plugins)
        selected << each.get();
    PluginManager manager(selected);
    QCOMPARE(manager.getExtraControlProcessCount(), 3);
    QCOMPARE(manager.getExtraControlProcessCount(Plugin::FIRST), 2);
    QCOMPARE(manager.getExtraControlProcessCount(Plugin::LAST), 1);
    QCOMPARE(manager.getExtraControlProcessCount(Plugin::NONE), 1);
}

// Each breakpoint or tracepoint gets a BreakpointMonitor directly below the manager. Breakpoints
// with an action have an interactive child, and items whose errors are not silenced have a failure
// reporter. The value 'y' for opt_errors silences just as '1' does in the test of refusals.
void TestPluginManager::objectTree()
{
    start({QStringLiteral("<plugin name='a'><breakpoint location='b' action='message_box'/>"
                          "<breakpoint location='q' action='message_box' opt_errors='y'/>"
                          "<tracepoint location='t'/></plugin>")});
    const QList<QObject *> monitors = mManager->getMonitors();
    QCOMPARE(monitors.size(), 3);
    for (QObject *monitor : monitors) {
        QVERIFY(qobject_cast<BreakpointMonitor *>(monitor));
        QCOMPARE(monitor->parent(), mManager.get());
    }
    QCOMPARE(monitors.at(0)->findChildren<InteractiveBreakpointMonitor *>().size(), 1);
    QCOMPARE(monitors.at(0)->findChildren<PluginBreakpointFailed *>().size(), 1);
    QCOMPARE(monitors.at(1)->findChildren<InteractiveBreakpointMonitor *>().size(), 1);
    QCOMPARE(monitors.at(1)->findChildren<PluginBreakpointFailed *>().size(), 0);
    QCOMPARE(monitors.at(2)->findChildren<InteractiveBreakpointMonitor *>().size(), 0);
    QCOMPARE(monitors.at(2)->findChildren<PluginBreakpointFailed *>().size(), 1);
}

// Follows a message from the stop to the screen: the variable is evaluated on a rank, the quoted
// part of the value is taken out, and the text goes to both the logbook and a message box.
void TestPluginManager::messageFromTheProgramShowsOnTwoLines()
{
    mFixture = std::make_unique<SessionFixture>(4);
    mFixture->backend.setAnswer(QStringLiteral("add breakpoint"),
                                ScriptedBackend::perRankBreakpointAnswer(11, {}, QString()));
    mFixture->backend.setAnswer(QStringLiteral("evaluate expression"),
                                [](const ScriptedBackend::Sent &command) {
        return QStringList {ScriptedBackend::valueText(command.uid, command.nodes,
                                                       QStringLiteral("0x601040 \"a b\\nc d\""))};
    });
    MainWindow::getWindow()->show();
    start({QStringLiteral("<plugin name='a'><breakpoint location='b' action='message_box' "
                          "message_variable='msg'/></plugin>")});
    auto *monitor = qobject_cast<BreakpointMonitor *>(mManager->getMonitors().first());
    // The stop carries breakpoint id 11, which the monitor knows only after the answers have come
    // in. Emitting the stop earlier would find no match.
    QTRY_COMPARE_WITH_TIMEOUT(monitor->getSuccessSet(), ranks("0-3"), 5000);
    QSignalSpy logged(Logbook::instance(), &Logbook::messageLogged);
    QString text;
    // Has to be arranged before the stop, because a modal box blocks until something clicks it.
    clickNextMessageBox(this, QMessageBox::Ok, &text);
    mFixture->backend.clearSent();
    stopAt(*mFixture, ranks("1-2"), 11);
    const QList<ScriptedBackend::Sent> asked = mFixture->backend.sentNamed(
            QStringLiteral("evaluate expression"));
    QCOMPARE(asked.size(), 1);
    // Ranks 1-2 stopped, but the expression is evaluated on one rank only, the lowest of them.
    QCOMPARE(asked.first().nodes, ranks("1"));
    QCOMPARE(asked.first().parameters.value(QStringLiteral("expression")).toString(),
             QStringLiteral("msg"));
    QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), 5000);
    // The box shows rich text, so the line break becomes <br>. The logbook entry checked below
    // keeps the plain line break and names both ranks that stopped.
    QVERIFY2(text.contains(QStringLiteral("a b<br>c d")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Processes 1")));
    QCOMPARE(logged.size(), 1);
    const LogMessage message = logged.at(0).at(0).value<LogMessage>();
    QCOMPARE(message.text(), QStringLiteral("a b\nc d"));
    QCOMPARE(message.type(), LogMessage::Warning);
    QCOMPARE(message.ranks(), ranks("1-2"));
}

// Uses a monitor without a manager and calls breakpointHit() directly. The message is fixed, so it
// is shown without an evaluation.
void TestPluginManager::fixedMessageForTheRanksHit()
{
    mFixture = std::make_unique<SessionFixture>(4, 1);
    InteractiveBreakpoint breakpoint;
    breakpoint.location = QStringLiteral("b");
    breakpoint.message = QStringLiteral("Deadlock i<3");
    breakpoint.action = InteractiveBreakpoint::MESSAGE_BOX;
    InteractiveBreakpointMonitor monitor(breakpoint, nullptr);
    QSignalSpy logged(Logbook::instance(), &Logbook::messageLogged);
    QString text;
    clickNextMessageBox(this, QMessageBox::Ok, &text);
    monitor.breakpointHit(starterAnd(2));
    // The starter holds the job: every rank goes on.
    const QList<ScriptedBackend::Sent> played = mFixture->backend.sentNamed(QStringLiteral("play"));
    QCOMPARE(played.size(), 1);
    QCOMPARE(played.first().nodes, ranks("0-3"));
    QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), 5000);
    // In rich text "<" must be escaped, or it could be taken for the start of a tag. The text also
    // gets a zero-width space, character 8203, before it.
    QVERIFY2(text.contains(QStringLiteral("Deadlock i&#8203;&lt;3")), qPrintable(text));
    QCOMPARE(logged.size(), 1);
    // The log entry keeps the set exactly as it was hit, including the starter's -1, although
    // "play" went to ranks 0-3.
    QCOMPARE(logged.at(0).at(0).value<LogMessage>().ranks(), starterAnd(2));
}

// Both actions are given a message and a message variable, so the silence checked below comes from
// the action and not from a lack of text.
void TestPluginManager::logAndCommandShowNothing_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("command") << "command";
    QTest::newRow("print error without summary") << "print_error";
}

void TestPluginManager::logAndCommandShowNothing()
{
    QFETCH(QString, action);
    mFixture = std::make_unique<SessionFixture>(4);
    mFixture->backend.setAnswer(QStringLiteral("add breakpoint"),
                                ScriptedBackend::perRankBreakpointAnswer(11, {}, QString()));
    start({QStringLiteral("<plugin name='a'><breakpoint location='b' action='%1' message='m' "
                          "message_variable='msg'/></plugin>")
                   .arg(action)});
    auto *monitor = qobject_cast<BreakpointMonitor *>(mManager->getMonitors().first());
    QTRY_COMPARE_WITH_TIMEOUT(monitor->getSuccessSet(), ranks("0-3"), 5000);
    QSignalSpy logged(Logbook::instance(), &Logbook::messageLogged);
    stopAt(*mFixture, ranks("0"), 11);
    // The program's message is still fetched, then not shown.
    QTRY_VERIFY_WITH_TIMEOUT(!mFixture->session->hasBusy(), 5000);
    QCOMPARE(mFixture->backend.sentNamed(QStringLiteral("evaluate expression")).size(), 1);
    QCOMPARE(logged.size(), 0);
    QVERIFY(!QApplication::activeModalWidget());
}

// The summary runs from the first "SUMMARY:" to the end of its line, or to the end of the output
// when no line break follows. Text before it on the same line is dropped, so "x SUMMARY: end"
// gives "SUMMARY: end".
void TestPluginManager::errorSummary_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("summary");
    QTest::newRow("none") << "all well\n" << QString();
    QTest::newRow("first of several")
            << "x\nSUMMARY: leak 1\nSUMMARY: leak 2\n" << "SUMMARY: leak 1";
    QTest::newRow("at the end") << "x SUMMARY: end" << "SUMMARY: end";
    QTest::newRow("case matters") << "summary: no\n" << QString();
}

void TestPluginManager::errorSummary()
{
    QFETCH(QString, output);
    QFETCH(QString, summary);
    const QString found = InteractiveBreakpointMonitor::errorSummary(output);
    QCOMPARE(found, summary);
    // QString treats a null and an empty string as equal, so the comparison above can't tell them
    // apart. Output without a summary must give a null string.
    QCOMPARE(found.isNull(), summary.isNull());
}

// A debugger value may carry an address or a character code before the quoted text. The message is
// what lies between the outermost quotes, so quotes inside it survive, and a value without quotes
// is used whole. In each case a written \n becomes a line break.
void TestPluginManager::messageFromValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("address and string") << "0x601040 \"a b\\nc d\"" << "a b\nc d";
    QTest::newRow("single quotes") << "65 'A'" << "A";
    QTest::newRow("no quotes") << "one\\ntwo" << "one\ntwo";
    QTest::newRow("quotes inside") << "\"say \"hi\"\"" << "say \"hi\"";
}

void TestPluginManager::messageFromValue()
{
    QFETCH(QString, value);
    QFETCH(QString, message);
    QCOMPARE(InteractiveBreakpointMonitor::messageFromValue(value), message);
}

QTEST_MAIN(TestPluginManager)
#include "tst_pluginmanager.moc"
