/*
 * Checks how a tool creates, holds and deletes its logic, and how one tool takes over from
 * another. Two LogicTool members play the tools; the CountingLogic they create writes down the
 * calls made on it, so tests can compare the order of the steps. A switch is requested first and
 * carried out later by the event loop, so the switching tests wait for the pending state to end
 * before they read the final result. The current tool, the window and the command-line parser are
 * process-wide, and cleanup() resets them after each test.
 */
#include "common/launch/launchparams.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/zorvanetoolwithlogic.h"
#include "common/startup/interactivetoolargparser.h"

#include <QPointer>
#include <QtTest>

namespace {

// The two classes refer to each other: the logic keeps a pointer to its tool, and the tool creates
// the logic. That is why the bodies of the three init functions stand after both classes.
class LogicTool;

// A logic that records the initialisation calls and whether its tool saw it
// as initialised during each.
class CountingLogic : public MainGUI
{
    Q_OBJECT

public:
    CountingLogic(MainWindow &window, const ArgParser *parser, LogicTool *tool)
        : MainGUI(window, parser)
        , tool(tool)
    {
    }

    // These overrides record the call and do not pass it on to MainGUI, so no real menus or layout
    // are built in these tests.
    void init() override;
    void initMenuBar() override;
    void initWindowLayout() override;
    void showWelcomePage() override { calls << QStringLiteral("showWelcomePage"); }

    // Not owned; the tool must outlive the logic, since the init functions ask it for its state.
    LogicTool *tool;
    QStringList calls;
    // One entry for each of the three init calls, in the same order as in calls.
    QList<bool> initialisedDuring;

public slots:
    // Must be a slot, because the tool switch is given it by name through SLOT() and finds it by
    // way of the meta-object.
    void startUp() { calls << QStringLiteral("startUp"); }
};

class ToolParser : public InteractiveToolArgParser
{
public:
    using InteractiveToolArgParser::InteractiveToolArgParser;
    bool isInteractive() const override { return true; }
};

class LogicTool : public ZorvaneToolWithLogic
{
public:
    explicit LogicTool(QString name = QStringLiteral("tool"))
        : name(std::move(name))
    {
    }

    QString getCanonicalName() const override { return name; }
    MainGUI *createLogic(MainWindow &window, const ArgParser *parser) override
    {
        ++created;
        // The tool switch builds the new logic only after the old is gone.
        othersAliveAtCreation = liveLogics;
        auto *logic = new CountingLogic(window, parser, this);
        // Raised after the count has been stored above, so the new logic does not count itself:
        // after a proper switch the stored value is 0.
        ++liveLogics;
        // Listens for the object's end instead of counting in deleteLogic(), so a logic deleted
        // directly is counted down too. The lambda captures nothing and does not depend on the
        // tool.
        QObject::connect(logic, &QObject::destroyed, [] { --liveLogics; });
        return logic;
    }
    ArgParser *createArgParserAndReadCommandLine(const QStringList &arguments,
                                                 Platform::Enum platform) override
    {
        // Keeps the arguments as they came, before the program name is put in front, so a test can
        // see that a switch passed an empty list.
        lastArguments = arguments;
        auto *parser = new ToolParser(QStringList {QStringLiteral("strix")}
                                                        + arguments,
                                      platform);
        // The parser is handed over already parsed. The caller takes the plain pointer.
        parser->parseAll();
        return parser;
    }

    // Shared by all tools, because a switch ends the logic of one and starts that of another; a
    // count per tool could not show an overlap.
    static int liveLogics;
    QString name;
    int created = 0;
    int othersAliveAtCreation = 0;
    QStringList lastArguments;
};

int LogicTool::liveLogics = 0;

void CountingLogic::init()
{
    calls << QStringLiteral("init");
    initialisedDuring << tool->isLogicInitialised();
}

void CountingLogic::initMenuBar()
{
    calls << QStringLiteral("initMenuBar");
    initialisedDuring << tool->isLogicInitialised();
}

void CountingLogic::initWindowLayout()
{
    calls << QStringLiteral("initWindowLayout");
    initialisedDuring << tool->isLogicInitialised();
}

// A tool without a logic of its own.
class PlainTool : public ZorvaneTool
{
};

} // namespace

class TestZorvaneToolWithLogic : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void noCurrentTool_data();
    void noCurrentTool();
    void logicMadeOnceAndInitialised();
    void deleteLogicAllowsANewOne();
    void clearLogicPtrKeepsTheLogic();
    void debugLogging_data();
    void debugLogging();
    void globalParser();

    void switchReplacesTheLogic();
    void twoRequestsGiveOneSwitch();
    void switchSaysWhetherTheCallerGoesOnNow();
    void startupSlotRunsOnce();
    void switchWithoutLogicGivesUp();
    void switchToNoToolClearsTheParser();

private:
    // These two outlive the single test, so whatever a test changes in them and relies on from
    // zero must be reset in cleanup().
    LogicTool m_first {QStringLiteral("first")};
    LogicTool m_second {QStringLiteral("second")};
};

void TestZorvaneToolWithLogic::cleanup()
{
    // The logics refer to the main window and so go before destroyWindow(). Calling this on a tool
    // without a logic does nothing, so both are handled without asking.
    m_first.deleteLogic();
    m_second.deleteLogic();
    m_first.created = m_second.created = 0;
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    ArgParser::setCommandLineArgParser(nullptr);
    MainWindow::destroyWindow();
    // A switch still waiting here would be carried out during the next test, so a test that starts
    // one has to see it through.
    QVERIFY(!ZorvaneToolWithLogic::isSwitchPending());
}

void TestZorvaneToolWithLogic::noCurrentTool_data()
{
    QTest::addColumn<bool>("plainTool");

    QTest::newRow("none") << false;
    QTest::newRow("a tool without logic") << true;
}

void TestZorvaneToolWithLogic::noCurrentTool()
{
    QFETCH(bool, plainTool);

    PlainTool plain;
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(plainTool ? &plain : nullptr);
    // A current tool that has no logic of its own gives the same answer as no tool at all: null,
    // not a failed cast.
    QCOMPARE(ZorvaneToolWithLogic::currentToolWithLogic(), nullptr);
    QCOMPARE(ZorvaneToolWithLogic::createInitialLogic(nullptr), nullptr);
}

void TestZorvaneToolWithLogic::logicMadeOnceAndInitialised()
{
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&m_first);
    QCOMPARE(ZorvaneToolWithLogic::currentToolWithLogic(), &m_first);
    QVERIFY(!m_first.isLogicInitialised());

    MainGUI *first = ZorvaneToolWithLogic::createInitialLogic(nullptr);
    // The second call must return the existing logic; the counter below stays at 1.
    MainGUI *second = ZorvaneToolWithLogic::createInitialLogic(nullptr);
    QVERIFY(first);
    QCOMPARE(second, first);
    QCOMPARE(m_first.created, 1);
    QCOMPARE(m_first.logic(), first);
    QVERIFY(m_first.isLogicInitialised());
    QCOMPARE(&first->mainWindow(), MainWindow::getWindow());
    auto *logic = static_cast<CountingLogic *>(first);
    // The first logic does not get showWelcomePage() from this call; after a switch that step
    // follows the same three, as startupSlotRunsOnce() shows.
    QCOMPARE(logic->calls, (QStringList {"init", "initMenuBar", "initWindowLayout"}));
    // The tool reports itself as initialised after the last of the three steps, so code running
    // inside them still sees false.
    QCOMPARE(logic->initialisedDuring, (QList<bool> {false, false, false}));
}

void TestZorvaneToolWithLogic::deleteLogicAllowsANewOne()
{
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&m_first);
    m_first.deleteLogic(); // nothing to delete
    QVERIFY(ZorvaneToolWithLogic::createInitialLogic(nullptr));
    m_first.deleteLogic();
    QCOMPARE(m_first.logic(), nullptr);
    QVERIFY(ZorvaneToolWithLogic::createInitialLogic(nullptr));
    QCOMPARE(m_first.created, 2);
}

// Contrast with deleteLogic(): the tool forgets the pointer, but the object lives on. The QPointer
// would turn null if it had been deleted.
void TestZorvaneToolWithLogic::clearLogicPtrKeepsTheLogic()
{
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&m_first);
    QPointer<MainGUI> logic = ZorvaneToolWithLogic::createInitialLogic(nullptr);
    m_first.clearLogicPtr();
    QCOMPARE(m_first.logic(), nullptr);
    QVERIFY(!m_first.isLogicInitialised());
    QVERIFY(logic);
    // The tool no longer knows this logic, so deleteLogic() in cleanup() could not free it; the
    // test has to do it while the window still exists.
    delete logic;
}

// The limit lies between the two middle rows: 64 processes still get debug logging, 65 do not.
void TestZorvaneToolWithLogic::debugLogging_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("1") << 1 << true;
    QTest::newRow("64") << 64 << true;
    QTest::newRow("65") << 65 << false;
    QTest::newRow("10000") << 10000 << false;
}

void TestZorvaneToolWithLogic::debugLogging()
{
    QFETCH(int, processes);
    QFETCH(bool, enabled);

    LaunchParams params;
    params.numProcesses = processes;
    QCOMPARE(m_first.shouldEnableDebugLogging(params), enabled);
}

void TestZorvaneToolWithLogic::globalParser()
{
    // An empty string means success; any other result is the error message.
    QCOMPARE(m_first.setGlobalArgParser({QStringLiteral("--start")}, Platform::Other), QString());
    QVERIFY(ArgParser::commandLine);
    ArgParser *good = ArgParser::commandLine;
    const QString error
        = m_first.setGlobalArgParser({QStringLiteral("--no-such-option")}, Platform::Other);
    QVERIFY(!error.isEmpty());
    // A command line that fails to parse must not replace the parser already in place, so the old
    // pointer is still current.
    QCOMPARE(ArgParser::commandLine, good);
}

void TestZorvaneToolWithLogic::switchReplacesTheLogic()
{
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&m_first);
    // Gives the first tool a target and an automatic start, so the checks at the end can show that
    // neither is carried over to the second.
    m_first.setGlobalArgParser({QStringLiteral("--start"), QStringLiteral("./a.out")},
                               Platform::Other);
    QPointer<MainGUI> old = ZorvaneToolWithLogic::createInitialLogic(ArgParser::commandLine);
    QVERIFY(old);

    // Only files the request. The old logic and the current tool stay as they are until control
    // returns to the event loop, so the caller may still use them.
    ZorvaneToolWithLogic::switchCurrentTool(&m_second);
    QVERIFY(ZorvaneToolWithLogic::isSwitchPending());
    QCOMPARE(ZorvaneTool::currentTool(), &m_first); // nothing changes before the event loop
    QVERIFY(old);

    // Runs the event loop while it waits, which is what lets the switch happen.
    QTRY_VERIFY_WITH_TIMEOUT(!ZorvaneToolWithLogic::isSwitchPending(), 5000);
    QVERIFY(!old);
    QCOMPARE(ZorvaneTool::currentTool(), &m_second);
    QCOMPARE(m_first.logic(), nullptr);
    QVERIFY(m_second.isLogicInitialised());
    // No logic was alive when the second tool made its own: the old one is deleted first, so two
    // never share the window.
    QCOMPARE(m_second.othersAliveAtCreation, 0);
    QCOMPARE(LogicTool::liveLogics, 1);
    // The new tool's parser starts from an empty command line.
    QCOMPARE(m_second.lastArguments, QStringList());
    auto *parser = dynamic_cast<InteractiveToolArgParser *>(ArgParser::commandLine);
    QVERIFY(parser);
    QVERIFY(!parser->isAutoStart());
    QVERIFY(parser->getTarget().isEmpty());
    QCOMPARE(&m_second.logic()->mainWindow(), MainWindow::getWindow());
}

void TestZorvaneToolWithLogic::twoRequestsGiveOneSwitch()
{
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&m_first);
    QVERIFY(ZorvaneToolWithLogic::createInitialLogic(nullptr));
    ZorvaneToolWithLogic::switchCurrentTool(&m_second);
    // Comes while the first request is waiting and is dropped, not queued: the second tool ends up
    // current.
    ZorvaneToolWithLogic::switchCurrentTool(&m_first);
    QTRY_VERIFY_WITH_TIMEOUT(!ZorvaneToolWithLogic::isSwitchPending(), 5000);
    // Gives a wrongly queued second switch the chance to run, so that the checks below would catch
    // it.
    QCoreApplication::processEvents();
    QCOMPARE(ZorvaneTool::currentTool(), &m_second);
    QCOMPARE(m_second.created, 1);
    QCOMPARE(m_first.created, 1);

    // Once done, a new request is accepted.
    m_second.logic()->switchToTool(&m_first);
    QVERIFY(ZorvaneToolWithLogic::isSwitchPending());
    QTRY_VERIFY_WITH_TIMEOUT(!ZorvaneToolWithLogic::isSwitchPending(), 5000);
    QCOMPARE(ZorvaneTool::currentTool(), &m_first);
    // Switching back makes a new logic for the first tool, as its earlier one was deleted with the
    // first switch.
    QCOMPARE(m_first.created, 2);
}

void TestZorvaneToolWithLogic::switchSaysWhetherTheCallerGoesOnNow()
{
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&m_first);
    QVERIFY(ZorvaneToolWithLogic::createInitialLogic(nullptr));
    // Already the current tool: go on at once, nothing to switch.
    QVERIFY(m_first.logic()->switchToTool(&m_first));
    QVERIFY(!ZorvaneToolWithLogic::isSwitchPending());
    // Another tool: not now; the switch is on its way.
    QVERIFY(!m_first.logic()->switchToTool(&m_second));
    QVERIFY(ZorvaneToolWithLogic::isSwitchPending());
    QTRY_VERIFY_WITH_TIMEOUT(!ZorvaneToolWithLogic::isSwitchPending(), 5000);
    QCOMPARE(ZorvaneTool::currentTool(), &m_second);
}

void TestZorvaneToolWithLogic::startupSlotRunsOnce()
{
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&m_first);
    QVERIFY(ZorvaneToolWithLogic::createInitialLogic(nullptr));
    ZorvaneToolWithLogic::switchCurrentTool(&m_second, SLOT(startUp()));
    // Waits for both conditions, since the new logic exists before the switch has ended.
    QTRY_VERIFY_WITH_TIMEOUT(m_second.logic() && !ZorvaneToolWithLogic::isSwitchPending(),
                             5000);
    auto *logic = static_cast<CountingLogic *>(m_second.logic());
    // The startup slot may run after the switch is no longer pending, so it gets a wait of its
    // own.
    QTRY_VERIFY_WITH_TIMEOUT(logic->calls.contains(QStringLiteral("startUp")), 5000);
    QCOMPARE(logic->calls, (QStringList {"init", "initMenuBar", "initWindowLayout",
                                         "showWelcomePage", "startUp"}));
    // Asks for the startup signal a second time; the slot must still have run just once.
    logic->emitToolStartupOnce();
    QCoreApplication::processEvents();
    QCOMPARE(logic->calls.count(QStringLiteral("startUp")), 1);
}

void TestZorvaneToolWithLogic::switchWithoutLogicGivesUp()
{
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&m_first);
    // The first tool is current but never got a logic, so there is nothing to switch from. The
    // request is accepted as pending, then given up: the tool stays current and the second creates
    // nothing.
    ZorvaneToolWithLogic::switchCurrentTool(&m_second);
    QVERIFY(ZorvaneToolWithLogic::isSwitchPending());
    QTRY_VERIFY_WITH_TIMEOUT(!ZorvaneToolWithLogic::isSwitchPending(), 5000);
    QCOMPARE(ZorvaneTool::currentTool(), &m_first);
    QCOMPARE(m_second.created, 0);
}

void TestZorvaneToolWithLogic::switchToNoToolClearsTheParser()
{
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&m_first);
    // Installs a parser first, so that the null pointer checked at the end is a change made by the
    // switch.
    m_first.setGlobalArgParser({}, Platform::Other);
    QVERIFY(ZorvaneToolWithLogic::createInitialLogic(ArgParser::commandLine));
    // Null is a valid target: the old logic is deleted and no tool and no parser are left.
    ZorvaneToolWithLogic::switchCurrentTool(nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!ZorvaneToolWithLogic::isSwitchPending(), 5000);
    QCOMPARE(ZorvaneTool::currentTool(), nullptr);
    QCOMPARE(ArgParser::commandLine, nullptr);
    QCOMPARE(m_first.logic(), nullptr);
}

// The moc output covers the logic class as well as the test class, as both are declared with
// Q_OBJECT in this .cpp file.
QTEST_MAIN(TestZorvaneToolWithLogic)
#include "tst_zorvanetoolwithlogic.moc"
