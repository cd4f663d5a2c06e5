#pragma once

// The debugger window as the debugger tool builds it (init, menus, layout),
// in a process readied as the program readies its own, over a
// configuration of the test's own, with the example data of the
// screenshots as the install tree and the debugger as the current tool.

#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/startup/interactivetoolargparser.h"
#include "common/startup/zorvanetool.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "screenshots/tests/sceneprocess.h"
#include "testing/installedportal.h"

#include <QTemporaryDir>

#include <memory>

class ScreenshotTool : public ZorvaneTool
{
public:
    QString getCanonicalName() const override { return QStringLiteral("kiv"); }
    QString getFriendlyName() const override { return QStringLiteral("Debugger"); }
    bool isDebugger() const override { return true; }
};

class ScreenshotParser : public InteractiveToolArgParser
{
public:
    ScreenshotParser()
        : InteractiveToolArgParser(QStringList {QStringLiteral("strix")}, Platform::Other)
    {
        parseAll();
    }
    bool isInteractive() const override { return true; }
};

struct DebuggerWindow
{
    explicit DebuggerWindow(const QString &install = QStringLiteral(SCREENSHOT_DATA_DIR))
        : portal(install, dir.filePath(QStringLiteral("config")),
                 dir.filePath(QStringLiteral("home")))
    {
        prepareSceneProcess();
        ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&tool);
        MainGUI::setDebuggerToolInstance(&tool);
        config = std::make_unique<KIVConfig>(dir.filePath(QStringLiteral("system")),
                                             dir.filePath(QStringLiteral("user")));
        parser = std::make_unique<ScreenshotParser>();
        logic = std::make_unique<KIVMainGUI>(*MainWindow::getWindow(), parser.get());
        logic->init();
        logic->initMenuBar();
        logic->initWindowLayout();
        logic->buildDockContents();
    }
    ~DebuggerWindow()
    {
        VProcessGroup::destroy();
        VProcess::destroy();
        VMaster::destroy();
        logic.reset();
        parser.reset();
        MainWindow::destroyWindow();
        config.reset();
        MainGUI::setDebuggerToolInstance(nullptr);
        ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
        Morphable::setFocusMode(FocusGroup);
    }

    QTemporaryDir dir;
    ScreenshotTool tool;
    InstalledPortal portal;
    std::unique_ptr<KIVConfig> config;
    std::unique_ptr<ScreenshotParser> parser;
    std::unique_ptr<KIVMainGUI> logic;
};
