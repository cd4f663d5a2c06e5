#pragma once

// The profiler window as the program starts it for a run for pictures, with
// start-up's own calls: in a process readied as the program readies its
// own, with the suite's tools registered and the profiler current, over the
// scripted launch system the debugger's scenes have (it describes Open MPI,
// which such a run requires) and a configuration of two fresh files of the
// test's own, the logic made with its menu bar and window layout, the window
// shown and the welcome page and the tool's start-up run. The example
// profiles and their sources the scenes name, beside the report templates
// the window reads with every profile and the editor's colour schemes,
// which also colour the regions, are laid out once in the process as the
// installation the tests share, which lies at the same path in every test
// and run; a window that may change its installation gets a copy of its
// own in a temporary directory.

#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/startup/app/profilertool.h"
#include "common/startup/app/startup.h"
#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/session/lumargparser.h"
#include "profiler/timelines/profilerdataselection.h"
#include "screenshots/picturedinstallation.h"
#include "screenshots/tests/sceneprocess.h"
#include "screenshots/tests/scenestart.h"
#include "testing/copytree.h"
#include "exampleprofiles/exampleprofiles.h"
#include "testing/publishedtree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

struct ProfilerWindow
{
    enum Start {
        Started,
        // Built as start-up builds it, neither shown nor given an event loop:
        // the tool's state machine has not started yet.
        NotYetShown
    };

    enum Installation {
        // A tree of the test's own, which it may change.
        OwnTree,
        // The read-only tree the tests share (`sharedTree`).
        SharedTree
    };

    explicit ProfilerWindow(Start start = Started, Installation installation = OwnTree)
        : shared(installation == SharedTree ? sharedTree() : QString())
        , launch(root(), dir.path())
    {
        prepareSceneProcess();
        registerTools();
        previousInstall = Singleton<ZorvaneGlobals>::instance()->installPath();
        examplesWritten = installation == SharedTree ? !shared.isEmpty() : copyShared(root());
        Singleton<ZorvaneGlobals>::instance()->setLocationsFromInstallPath(root());
        previousTool = ZorvaneTool::currentTool();
        ProfilerTool *tool = ProfilerTool::instance();
        ZorvaneTool::setCurrentTool(tool);
        config = std::make_unique<KIVConfig>(dir.filePath(QStringLiteral("system")),
                                             dir.filePath(QStringLiteral("user")));
        parser = static_cast<LUMArgParser *>(tool->createArgParserAndReadCommandLine(
                QStringList {QStringLiteral("strix")}, Platform::Other));
        ArgParser::setCommandLineArgParser(parser);
        logic.reset(qobject_cast<LUMMainGUI *>(createMainWindow(parser, false)));
        if (!logic || start == NotYetShown)
            return;
        started = showAsStartUpDoes(logic.get());
        startSize = MainWindow::getWindow()->size();
    }
    ~ProfilerWindow()
    {
        // The tool holds the logic as in the program, the fixture owns it: a
        // test may end it early, as a tool switch does.
        ProfilerTool::instance()->clearLogicPtr();
        logic.reset();
        MainWindow::destroyWindow();
        ArgParser::setCommandLineArgParser(nullptr);
        config.reset();
        ZorvaneTool::setCurrentTool(previousTool);
        Singleton<ZorvaneGlobals>::instance()->setLocationsFromInstallPath(previousInstall);
    }
    // The examples are there and the window has started as the program's does.
    bool ready() const { return examplesWritten && started; }
    // The profile is the one explored, its trees and its report are made
    // and the index has looked for its sources.
    bool explored(const QString &profile) const
    {
        if (!logic || !logic->inExplorePhase())
            return false;
        const ProfilerDataSelection *selection = logic->profilerDataSelection();
        if (!selection || selection->isBuilding() || !selection->hasBackgroundProcessingFinished())
            return false;
        const ProfilerData *current = selection->currentProfilerData();
        if (!current || QFileInfo(current->sourceLumFile()) != QFileInfo(profile))
            return false;
        const ProjectFilesIndex *index = logic->getFileIndex();
        return !index || !index->isBusy();
    }
    // The examples, the report definitions and the colour schemes below
    // the root, as an installation has them, beside its folders of
    // programs and libraries, which the window looks for and does not
    // use here: the profiles written as the build and the install write
    // them, recording where they lie.
    static bool writeTree(const QString &root)
    {
        const QDir tree(root);
        return tree.mkpath(QStringLiteral("bin")) && tree.mkpath(QStringLiteral("lib"))
                && tree.mkpath(QStringLiteral("libexec"))
                && ExampleProfiles::write(root)
                && copyTree(QStringLiteral(YARDSTICKS_SOURCE_DIR),
                            QDir(root).filePath(QStringLiteral("yardsticks")))
                && copyTree(QStringLiteral(STYLES_SOURCE_DIR),
                            QDir(root).filePath(QStringLiteral("styles")));
    }
    // The installation the tests share, laid out once in a process; empty
    // when it could not be.
    static QString sharedTree()
    {
        static const QString tree = publishedTree(QStringLiteral("strix-lum"), &writeTree);
        return tree;
    }
    // A copy of the shared installation below the root that its window may
    // change: its files writable, and the profiles naming their programs
    // and sources in the copy, as if written there.
    static bool copyShared(const QString &root)
    {
        const QString tree = sharedTree();
        if (tree.isEmpty())
            return false;
        const QByteArray from = QDir::cleanPath(tree).toUtf8() + '/';
        const QByteArray to = QDir::cleanPath(root).toUtf8() + '/';
        QDirIterator it(tree, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile in(file);
            QFile out(QDir(root).filePath(QDir(tree).relativeFilePath(file)));
            if (!in.open(QIODevice::ReadOnly) || !QDir().mkpath(QFileInfo(out).path())
                || !out.open(QIODevice::WriteOnly))
                return false;
            QByteArray bytes = in.readAll();
            if (file.endsWith(QLatin1String(".lum")))
                bytes.replace(from, to);
            if (out.write(bytes) != bytes.size())
                return false;
        }
        for (const QString &folder : publishedtree::emptyFolders(tree))
            if (!QDir(root).mkpath(folder))
                return false;
        return true;
    }
    QString root() const
    {
        return shared.isEmpty() ? dir.filePath(QStringLiteral("tree")) : shared;
    }
    QString path(const QString &relative) const { return root() + QLatin1Char('/') + relative; }
    // The profiles the example writer saved below the tree, found on disk
    // and named below it, sorted.
    QStringList writtenProfiles() const
    {
        const QDir tree(root());
        QStringList written;
        QDirIterator it(tree.path(), {QStringLiteral("*.lum")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            written << tree.relativeFilePath(it.next());
        written.sort();
        return written;
    }

    QTemporaryDir dir;
    // The shared installation the window runs from, if it does.
    const QString shared;
    SceneLaunchSystem launch;
    QString previousInstall;
    bool examplesWritten = false;
    bool started = false;
    // The window's size once it has started.
    QSize startSize;
    ZorvaneTool *previousTool = nullptr;
    std::unique_ptr<KIVConfig> config;
    // Held by the program's command line.
    LUMArgParser *parser = nullptr;
    std::unique_ptr<LUMMainGUI> logic;
};
