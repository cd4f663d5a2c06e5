#pragma once

// The profiler window as the profiler tool builds it, in a process readied
// as the program readies its own, over a configuration of the test's own,
// with the example profiles and their sources written into a temporary
// directory that serves as the install tree, beside the report templates
// the window reads with every profile and the editor's colour schemes, which
// also colour the regions.

#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/session/lumargparser.h"
#include "screenshots/tests/sceneprocess.h"
#include "testing/copytree.h"
#include "testing/exampleprofiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

class ProfilerScreenshotTool : public ZorvaneTool
{
public:
    QString getCanonicalName() const override { return QStringLiteral("lum"); }
    QString getFriendlyName() const override { return QStringLiteral("Profiler"); }
};

struct ProfilerWindow
{
    ProfilerWindow()
    {
        prepareSceneProcess();
        previousInstall = Singleton<ZorvaneGlobals>::instance()->installPath();
        examplesWritten = ExampleProfiles::write(root())
                && copyTree(QStringLiteral(YARDSTICKS_SOURCE_DIR),
                            QDir(root()).filePath(QStringLiteral("yardsticks")))
                && copyTree(QStringLiteral(STYLES_SOURCE_DIR),
                            QDir(root()).filePath(QStringLiteral("styles")));
        Singleton<ZorvaneGlobals>::instance()->setLocationsFromInstallPath(root());
        previousTool = ZorvaneTool::currentTool();
        MainGUI::setProfilerToolInstance(&tool);
        ZorvaneTool::setCurrentTool(&tool);
        config = std::make_unique<KIVConfig>(dir.filePath(QStringLiteral("system")),
                                             dir.filePath(QStringLiteral("user")));
        parser = std::make_unique<LUMArgParser>(QStringList {QStringLiteral("strix")},
                                                Platform::Other);
        parser->parseAll();
        logic = std::make_unique<LUMMainGUI>(*MainWindow::getWindow(), parser.get());
        logic->init();
    }
    ~ProfilerWindow()
    {
        logic.reset();
        MainWindow::destroyWindow();
        parser.reset();
        config.reset();
        ZorvaneTool::setCurrentTool(previousTool);
        MainGUI::setProfilerToolInstance(nullptr);
        Singleton<ZorvaneGlobals>::instance()->setLocationsFromInstallPath(previousInstall);
    }
    // The report definitions below the tree, as an installation has them.
    QString root() const { return dir.filePath(QStringLiteral("tree")); }
    QString path(const QString &relative) const { return root() + QLatin1Char('/') + relative; }

    QTemporaryDir dir;
    QString previousInstall;
    bool examplesWritten = false;
    ProfilerScreenshotTool tool;
    ZorvaneTool *previousTool = nullptr;
    std::unique_ptr<KIVConfig> config;
    std::unique_ptr<LUMArgParser> parser;
    std::unique_ptr<LUMMainGUI> logic;
};
