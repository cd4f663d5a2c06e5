#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/zorvanetoolwithlogic.h"

#include <QtTest>

namespace {

// A logic that counts the initialisation calls start-up makes.
class CountingLogic : public MainGUI
{
public:
    using MainGUI::MainGUI;

    void init() override { calls << QStringLiteral("init"); }
    void initMenuBar() override { calls << QStringLiteral("initMenuBar"); }
    void initWindowLayout() override { calls << QStringLiteral("initWindowLayout"); }

    QStringList calls;
};

class LogicTool : public ZorvaneToolWithLogic
{
public:
    MainGUI *createLogic(MainWindow &window, const ArgParser *parser) override
    {
        ++created;
        return new CountingLogic(window, parser);
    }
    ArgParser *createArgParserAndReadCommandLine(const QStringList &, Platform::Enum) override
    {
        return nullptr;
    }

    int created = 0;
};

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
};

void TestZorvaneToolWithLogic::cleanup()
{
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    MainWindow::destroyWindow();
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
    QCOMPARE(ZorvaneToolWithLogic::currentToolWithLogic(), nullptr);
    QCOMPARE(ZorvaneToolWithLogic::createInitialLogic(nullptr), nullptr);
}

void TestZorvaneToolWithLogic::logicMadeOnceAndInitialised()
{
    LogicTool tool;
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&tool);
    QCOMPARE(ZorvaneToolWithLogic::currentToolWithLogic(), &tool);
    QVERIFY(!tool.isLogicInitialised());

    MainGUI *first = ZorvaneToolWithLogic::createInitialLogic(nullptr);
    MainGUI *second = ZorvaneToolWithLogic::createInitialLogic(nullptr);
    QVERIFY(first);
    QCOMPARE(second, first);
    QCOMPARE(tool.created, 1);
    QCOMPARE(tool.logic(), first);
    QVERIFY(tool.isLogicInitialised());
    QCOMPARE(&first->mainWindow(), MainWindow::getWindow());
    QCOMPARE(static_cast<CountingLogic *>(first)->calls,
             (QStringList {"init", "initMenuBar", "initWindowLayout"}));
}

void TestZorvaneToolWithLogic::deleteLogicAllowsANewOne()
{
    LogicTool tool;
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&tool);
    QVERIFY(ZorvaneToolWithLogic::createInitialLogic(nullptr));
    tool.deleteLogic();
    QCOMPARE(tool.logic(), nullptr);
    QVERIFY(ZorvaneToolWithLogic::createInitialLogic(nullptr));
    QCOMPARE(tool.created, 2);
}

QTEST_MAIN(TestZorvaneToolWithLogic)
#include "tst_zorvanetoolwithlogic.moc"
