/*
 * Pins the exact XML that the ready-made commands produce and the way incoming command texts are
 * classified. The first half builds each command through a stored maker, restarts the uid
 * numbering and compares the whole text. The second half goes the other way: it feeds texts to
 * SimpleCommand and checks what it reports about validity, routing, name, play commands and the
 * safe flag. The expected texts are compared literally, so a change in attribute order or
 * indentation fails these tests.
 */
#include "common/protocol/addbreakpointcommand.h"
#include "common/protocol/defaultdebugger.h"
#include "common/protocol/disassemblecommand.h"
#include "common/protocol/getmainpositioncommand.h"
#include "common/protocol/interleaveddisassemblycommand.h"
#include "common/protocol/languagecommand.h"
#include "common/protocol/restorecommand.h"
#include "common/protocol/setframecommand.h"
#include "common/protocol/setframeinthreadcommand.h"
#include "common/protocol/setthreadbystackcommand.h"
#include "common/protocol/setthreadcommand.h"
#include "common/protocol/setthreadshiddencommand.h"
#include "common/protocol/simplecommand.h"
#include "common/protocol/threadmodecommand.h"

#include <QtTest>

#include <functional>

// A maker is stored instead of a finished command so that the command is built when the test runs.
// On return the specific command is converted to a plain Command, so the texts below rest on what
// Command itself holds.
typedef std::function<Command()> CommandMaker;
// Needed for Qt Test to keep the maker in a data column and fetch it again.
Q_DECLARE_METATYPE(CommandMaker)

namespace {
// A made-up address that no object stands behind. The tests compare the pointer and must not
// dereference it.
Action *const someAction = reinterpret_cast<Action *>(0x10);
}

class TestPredefinedCommands : public QObject
{
    Q_OBJECT

private slots:
    void golden_data();
    void golden();
    void actionIsKept();
    void defaultDebugger();
    void simpleCommand_data();
    void simpleCommand();
    void playCommands_data();
    void playCommands();
    void safeParameter_data();
    void safeParameter();
};

// The expected text of each row is put together from the opening tag, the parameter lines and the
// closing tag. A command without parameters uses the self-closed form instead.
void TestPredefinedCommands::golden_data()
{
    QTest::addColumn<CommandMaker>("make");
    QTest::addColumn<QString>("expected");

    // The fixed uid of 1 holds because golden() restarts the numbering before it builds the
    // command.
    const QString head = QStringLiteral("<command target=\"debugger\" name=\"%1\" uid=\"1\"%2");
    // With ("restore", true) this gives <command target="debugger" name="restore" uid="1"
    // response="yes"> and a line break. Without a response the attribute is left out rather than
    // written as "no".
    const auto open = [&](const char *name, bool response) {
        return head.arg(QLatin1String(name), response ? QStringLiteral(" response=\"yes\">\n")
                                                      : QStringLiteral(">\n"));
    };
    const auto empty = [&](const char *name, bool response) {
        return head.arg(QLatin1String(name), response ? QStringLiteral(" response=\"yes\"/>\n")
                                                      : QStringLiteral("/>\n"));
    };
    const QString end = QStringLiteral("</command>\n");

    // The last two numbers of each position, -1 and 0, do not appear in the output. Angle brackets
    // are escaped both in the function name and in the type attribute.
    QTest::newRow("set thread by stack")
            << CommandMaker([] {
                   return SetThreadByStackCommand({Position(QStringLiteral("main"), QStringLiteral("a.c"), 7, -1, 0),
                                                   Position(QStringLiteral("f<T>"), QStringLiteral("b.c"), 9, -1, 0)});
               })
            << open("set thread by stack", false)
                    + " <parameter name=\"stack\" type=\"QList&lt;Position&gt;\">\n"
                      "  <item function=\"main\" file=\"a.c\" line=\"7\"/>\n"
                      "  <item function=\"f&lt;T&gt;\" file=\"b.c\" line=\"9\"/>\n"
                      " </parameter>\n" + end;
    QTest::newRow("set thread")
            << CommandMaker([] { return SetThreadCommand(TypesafeIndex<ThreadDebuggerIdTag>(7)); })
            << open("set thread", false)
                    + " <parameter name=\"thread id\" type=\"QString\">ThreadDebuggerId:7</parameter>\n" + end;
    // The frame index is written before the thread id, although the constructor takes them the
    // other way round.
    QTest::newRow("set frame in thread")
            << CommandMaker([] { return SetFrameInThreadCommand(TypesafeIndex<ThreadDebuggerIdTag>(7), 2); })
            << open("set frame in thread", false)
                    + " <parameter name=\"frame index\" type=\"int\">2</parameter>\n"
                      " <parameter name=\"thread id\" type=\"QString\">ThreadDebuggerId:7</parameter>\n" + end;
    QTest::newRow("set frame")
            << CommandMaker([] { return SetFrameCommand(3); })
            << open("set frame", false) + " <parameter name=\"frame index\" type=\"int\">3</parameter>\n" + end;
    QTest::newRow("restore")
            << CommandMaker([] { return RestoreCommand(4); })
            << open("restore", true) + " <parameter name=\"checkpoint id\" type=\"int\">4</parameter>\n" + end;
    // The parameters come out in alphabetical order of their names, not in constructor order.
    // Language tag 2 is written as "c++" and the false flag as "no". The response attribute is
    // there even though the action is null.
    QTest::newRow("add breakpoint")
            << CommandMaker([] {
                   return AddBreakpointCommand(12, QStringLiteral("a.c:7"), QStringLiteral("i > 2"), false,
                                               LanguageTag(2), nullptr);
               })
            << open("add breakpoint", true)
                    + " <parameter name=\"condition\" type=\"QString\">i &gt; 2</parameter>\n"
                      " <parameter name=\"file\" type=\"QString\">a.c:7</parameter>\n"
                      " <parameter name=\"id\" type=\"int\">12</parameter>\n"
                      " <parameter name=\"language\" type=\"QString\">c++</parameter>\n"
                      " <parameter name=\"pending\" type=\"QString\">no</parameter>\n" + end;
    QTest::newRow("language c")
            << CommandMaker([] { return LanguageCommand(LanguageTag(1)); })
            << open("set language", false) + " <parameter name=\"language\" type=\"QString\">c</parameter>\n" + end;
    // Tag 0 writes no language parameter at all, which leaves the element empty, while tag 1 in
    // the row above is written as "c".
    QTest::newRow("language auto")
            << CommandMaker([] { return LanguageCommand(LanguageTag(0)); }) << empty("set language", false);
    QTest::newRow("thread mode")
            << CommandMaker([] { return ThreadModeCommand(2); })
            << open("thread mode", false) + " <parameter name=\"mode\" type=\"int\">2</parameter>\n" + end;
    QTest::newRow("threads hidden")
            << CommandMaker([] { return SetThreadsHiddenCommand(1); })
            << open("threads hidden", false) + " <parameter name=\"hidden\" type=\"int\">1</parameter>\n" + end;
    // A null action does not remove the response attribute, so the attribute does not depend on
    // there being an action.
    QTest::newRow("main position")
            << CommandMaker([] { return GetMainPositionCommand(nullptr); }) << empty("get main position", true);
    QTest::newRow("disassemble")
            << CommandMaker([] { return DisassembleCommand(QStringLiteral("main"), nullptr); })
            << open("disassemble", true) + " <parameter name=\"symbol\" type=\"QString\">main</parameter>\n" + end;
    QTest::newRow("interleaved disassembly")
            << CommandMaker([] { return InterleavedDisassemblyCommand(nullptr); })
            << empty("disassemble /m", true);
}

// The order matters: the counter goes back to 0 first, and the command built next takes uid 1.
// Commands built in the data function would have drawn their numbers before the reset.
void TestPredefinedCommands::golden()
{
    QFETCH(CommandMaker, make);
    QFETCH(QString, expected);
    Command::uniqueCounter = 0;
    QCOMPARE(make().toString(), expected);
}

// Commands that take an action must hand back the same pointer, and a command built without one
// must report null.
void TestPredefinedCommands::actionIsKept()
{
    QCOMPARE(GetMainPositionCommand(someAction).action(), someAction);
    QCOMPARE(DisassembleCommand(QStringLiteral("f"), someAction).action(), someAction);
    QCOMPARE(InterleavedDisassemblyCommand(someAction).action(), someAction);
    QCOMPARE(AddBreakpointCommand(1, QString(), QString(), true, LanguageTag(0), someAction).action(),
             someAction);
    // The cast gives both sides the same pointer type, which QCOMPARE needs in order to compile.
    QCOMPARE(SetFrameCommand(1).action(), static_cast<Action *>(nullptr));
}

void TestPredefinedCommands::defaultDebugger()
{
    QCOMPARE(g_defaultDebugger(), QStringLiteral("gdb"));
}

// An expected QString() also matches an empty string, because QCOMPARE treats null and empty
// strings as equal.
void TestPredefinedCommands::simpleCommand_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("node2node");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nodes");

    // The sourcepath is present but empty, and the command still counts as node to node. The
    // "response" row has a sourcepath too, but its root is not a command, so it is neither valid
    // nor node to node.
    QTest::newRow("node to node")
            << "<command target=\"rider\" name=\"relay\" nodes=\"1-3\" sourcepath=\"\"/>" << true << true
            << "relay" << "1-3";
    QTest::newRow("front end")
            << "<command target=\"debugger\" name=\"play\" path=\"0.1\"/>" << true << false << "play" << QString();
    QTest::newRow("response") << "<response name=\"ack\" sourcepath=\"x\"/>" << false << false << QString()
                              << QString();
}

void TestPredefinedCommands::simpleCommand()
{
    QFETCH(QString, message);
    QFETCH(bool, valid);
    QFETCH(bool, node2node);
    QFETCH(QString, name);
    QFETCH(QString, nodes);

    const SimpleCommand command(message);
    QCOMPARE(command.isValid(), valid);
    QCOMPARE(command.isNode2Node(), node2node);
    QCOMPARE(command.getCommandName(), name);
    QCOMPARE(command.getTargetNodes(), nodes);
    // Does not depend on the row: a command made from no text at all must be invalid.
    QVERIFY(!SimpleCommand().isValid());
}

void TestPredefinedCommands::playCommands_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("play");
    QTest::addColumn<bool>("askNameFirst");
    // Each word gives two rows, such as "play" and "play asked", because the verdict must be the
    // same whether or not the name was read first.
    for (const char *word : {"play", "step into", "step over", "step out", "restore"}) {
        QTest::newRow(word) << word << true << false;
        QTest::newRow(qPrintable(QLatin1String(word) + QLatin1String(" asked"))) << word << true << true;
    }
    QTest::newRow("pause") << "pause" << false << false;
    QTest::newRow("pause asked") << "pause" << false << true;
}

void TestPredefinedCommands::playCommands()
{
    QFETCH(QString, name);
    QFETCH(bool, play);
    QFETCH(bool, askNameFirst);
    const SimpleCommand command(QStringLiteral("<command target=\"debugger\" name=\"%1\"/>").arg(name));
    // Reading the name beforehand must not change what isPlayCommand reports on the same object.
    if (askNameFirst)
        QCOMPARE(command.getCommandName(), name);
    QCOMPARE(command.isPlayCommand(), play);
}

// Just the exact lower-case "true" in a closed parameter named "safe" counts. Another spelling,
// another name or a missing closing tag means not safe.
void TestPredefinedCommands::safeParameter_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<bool>("safe");
    QTest::newRow("true") << "<parameter name=\"safe\" type=\"QString\">true</parameter>" << true;
    QTest::newRow("True") << "<parameter name=\"safe\" type=\"QString\">True</parameter>" << false;
    QTest::newRow("absent") << "<parameter name=\"other\" type=\"QString\">true</parameter>" << false;
    QTest::newRow("unclosed") << "<parameter name=\"safe\" type=\"QString\">true" << false;
}

void TestPredefinedCommands::safeParameter()
{
    QFETCH(QString, parameter);
    QFETCH(bool, safe);
    // True for the "unclosed" row alone. The warning has to be announced before the command is
    // built and asked, and an announced warning that does not come fails the test, so the other
    // rows must not announce it.
    if (!parameter.contains(QStringLiteral("</parameter>")) && parameter.contains(QStringLiteral("safe")))
        QTest::ignoreMessage(QtWarningMsg, "SimpleCommand: \"safe\" parameter has no closing tag.");
    // The template closes the command but not the parameter, so an unclosed parameter stays
    // unclosed in the final text.
    const SimpleCommand command(
            QStringLiteral("<command target=\"debugger\" name=\"x\">%1</command>").arg(parameter));
    QCOMPARE(command.isSafe(), safe);
}

QTEST_GUILESS_MAIN(TestPredefinedCommands)
#include "tst_predefinedcommands.moc"
