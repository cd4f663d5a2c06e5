#pragma once

// What both tools' scene tests start their window with, as a run for
// pictures starts the program's: the launch system such a run requires,
// and the window shown by start-up's own call.

#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/startup/app/startup.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "testing/installedportal.h"
#include "testing/scriptedlaunchhost.h"

#include <QDir>
#include <QString>
#include <QTest>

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

// The launch system of a run for pictures, which requires one that
// describes Open MPI: this host as the current portal, with the suite
// installed in the given tree and the user's configuration and home below
// the given folder, whose session launcher answers as the scripted launch
// system does, on a host with the profiler's back end (the pictures are of
// a host the whole suite runs on), and the background tasks running on it.
// Made before the configuration, which asks it for the MPI implementation;
// it lasts as long as the window.
struct SceneLaunchSystem
{
    SceneLaunchSystem(const QString &install, const QString &folder)
        : portal(install, QDir(folder).filePath(QStringLiteral("config")),
                 QDir(folder).filePath(QStringLiteral("home")))
    {
        launcher.setKivPath(install);
        launcher.setProfilerBackend(true);
    }
    SceneLaunchSystem(const SceneLaunchSystem &) = delete;
    SceneLaunchSystem &operator=(const SceneLaunchSystem &) = delete;

    InstalledPortal portal;
    // The current portal while it lives, answering as the launch system.
    ScriptedLaunchHost launcher;
    TasksOnThisPortal tasks;
};

// Shows the window of the logic start-up made as start-up shows it for a
// run for pictures (the welcome page first, then the tool's start-up) and
// waits as the script waits before its first scene: until the actions the
// tool's start-up queued before it have run, which the script's own queued
// start follows, and until the window's first show is over, which builds
// the input/output view and the docks' panes. Whether all that came within
// ten seconds.
inline bool showAsStartUpDoes(MainGUI *logic)
{
    MainWindow *window = MainWindow::getWindow();
    showMainWindow(logic, false);
    bool startedUp = false;
    // Ends the connection with the wait, whether the start came or not.
    const QObject waiting;
    QObject::connect(
        logic, &MainGUI::toolStartupOnce, &waiting, [&startedUp] { startedUp = true; },
        Qt::QueuedConnection);
    const auto firstShown = [logic] {
        const FeatureDockWidget *io = logic->ioDock();
        return !io || qobject_cast<KIVOutputView *>(io->widget());
    };
    return QTest::qWaitFor([&startedUp] { return startedUp; }, 10000)
        && QTest::qWaitForWindowExposed(window) && QTest::qWaitFor(firstShown, 10000);
}
