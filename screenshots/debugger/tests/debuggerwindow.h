#pragma once

// The debugger window as a run for pictures starts it: in a process readied
// as the program readies its own, with the tools registered as start-up
// registers them and the debugger current, over the scripted launch system
// (it describes Open MPI, which such a run requires), a configuration of
// the test's own, and the example data of the screenshots as the install
// tree the tests share, at the same path in every test and run; the window
// and its logic, menu bar and layout made, and the window shown, by
// start-up's own calls: the welcome page first, the docks as start-up
// leaves them and the window at start-up's size, the tool started up.

#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/startup/app/debuggertool.h"
#include "common/startup/app/startup.h"
#include "common/startup/argparser.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "screenshots/tests/sceneprocess.h"
#include "screenshots/tests/scenestart.h"
#include "testing/copytree.h"
#include "testing/publishedtree.h"

#include <QSize>
#include <QTemporaryDir>

#include <memory>

struct DebuggerWindow
{
    // The example data of the screenshots, installed where every test finds
    // it, laid out once in a process; empty when it could not be.
    static QString sharedTree()
    {
        static const QString tree
                = publishedTree(QStringLiteral("strix-kiv"), [](const QString &root) {
                      return copyTree(QStringLiteral(SCREENSHOT_DATA_DIR), root);
                  });
        return tree;
    }

    // The example data installed below `dir` at a long path of its own, as
    // a build tree or an installation elsewhere may lie; empty when it
    // could not be.
    static QString treeAtLongPath(const QTemporaryDir &dir)
    {
        const QString tree = dir.filePath(QStringLiteral(
                "an/installation/of/the/program/at/a/rather/long/path/for/its/folders/strix-26.1"));
        return copyTree(QStringLiteral(SCREENSHOT_DATA_DIR), tree) ? tree : QString();
    }

    explicit DebuggerWindow(const QString &install = sharedTree())
        : launch(install, dir.path())
    {
        prepareSceneProcess();
        registerTools();
        DebuggerTool *tool = DebuggerTool::instance();
        ZorvaneTool::setInitialTool(tool);
        // The process-wide command line of a run for pictures.
        ArgParser::setCommandLineArgParser(tool->createArgParserAndReadCommandLine(
            {QStringLiteral("strix"), QStringLiteral("--screenshots=all")}, Platform::Other));
        config = std::make_unique<KIVConfig>(dir.filePath(QStringLiteral("system")),
                                             dir.filePath(QStringLiteral("user")));
        const ArgParser *parser = ArgParser::commandLine;
        Morphable::setInitialModes(parser->isSingleProcessMode());
        config->setSingleProcessMode(parser->isSingleProcessMode());
        logic = qobject_cast<KIVMainGUI *>(createMainWindow(parser, false));
        if (!logic)
            return;
        started = showAsStartUpDoes(logic);
        startSize = MainWindow::getWindow()->size();
    }
    ~DebuggerWindow()
    {
        VProcessGroup::destroy();
        VProcess::destroy();
        VMaster::destroy();
        DebuggerTool::instance()->deleteLogic();
        logic = nullptr;
        MainWindow::destroyWindow();
        config.reset();
        ArgParser::setCommandLineArgParser(nullptr);
        MainGUI::setDebuggerToolInstance(nullptr);
        MainGUI::setProfilerToolInstance(nullptr);
        ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
        Morphable::setFocusMode(FocusGroup);
    }
    // The window, as start-up has shown it.
    MainWindow *show() const { return MainWindow::getWindow(); }

    DebuggerWindow(const DebuggerWindow &) = delete;
    DebuggerWindow &operator=(const DebuggerWindow &) = delete;

    QTemporaryDir dir;
    SceneLaunchSystem launch;
    ScriptedLaunchHost &launcher = launch.launcher;
    // The window has started as the program's does.
    bool started = false;
    // The window's size once it has started.
    QSize startSize;
    std::unique_ptr<KIVConfig> config;
    // Owned by the debugger tool.
    KIVMainGUI *logic = nullptr;
};
