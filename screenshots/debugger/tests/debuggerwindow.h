#pragma once

// The debugger window as a run for pictures starts it: in a process readied
// as the program readies its own, with the tools registered as start-up
// registers them and the debugger current, over the scripted launch system
// (it describes Open MPI, which such a run requires), a configuration of
// the test's own, and the example data of the screenshots as the install
// tree; the window and its logic, menu bar and layout made by start-up's
// own call.

#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/startup/app/debuggertool.h"
#include "common/startup/app/startup.h"
#include "common/startup/argparser.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "screenshots/tests/sceneprocess.h"
#include "testing/installedportal.h"
#include "testing/scriptedlaunchhost.h"

#include <QTemporaryDir>

#include <memory>

// The background tasks of the session run on the session's own portal, as
// the program's do when it changes its connection: the task manager lives
// for the whole process and would otherwise keep its runner on the portal
// of the first window built, which never answers once that window is gone.
struct TasksOnThisPortal
{
    TasksOnThisPortal()
    {
        BackgroundTaskManager::getInstance();
        emit RemoteLaunchManager::getInstance()->connectionChanged();
    }
    ~TasksOnThisPortal() { emit RemoteLaunchManager::getInstance()->connectionAboutToChange(); }
    TasksOnThisPortal(const TasksOnThisPortal &) = delete;
    TasksOnThisPortal &operator=(const TasksOnThisPortal &) = delete;
};

struct DebuggerWindow
{
    explicit DebuggerWindow(const QString &install = QStringLiteral(SCREENSHOT_DATA_DIR))
        : portal(install, dir.filePath(QStringLiteral("config")),
                 dir.filePath(QStringLiteral("home")))
    {
        prepareSceneProcess();
        registerTools();
        launcher.setKivPath(install);
        tasks = std::make_unique<TasksOnThisPortal>();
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
        // Start-up builds the docks' panes once the window is first shown;
        // a scene may picture them before the test shows it.
        if (logic)
            logic->buildDockContents();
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
        tasks.reset();
    }
    // The window shown at the size the scenes picture it at.
    MainWindow *show()
    {
        MainWindow *main = MainWindow::getWindow();
        main->resize(1400, 1000);
        main->show();
        return main;
    }

    DebuggerWindow(const DebuggerWindow &) = delete;
    DebuggerWindow &operator=(const DebuggerWindow &) = delete;

    QTemporaryDir dir;
    InstalledPortal portal;
    // The current portal while it lives, answering as the launch system.
    ScriptedLaunchHost launcher;
    std::unique_ptr<TasksOnThisPortal> tasks;
    std::unique_ptr<KIVConfig> config;
    // Owned by the debugger tool.
    KIVMainGUI *logic = nullptr;
};
