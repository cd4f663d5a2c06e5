// What the debugger's controller adds to a session's start and end: the
// plug-ins, the exit monitor, the watchers of refused breakpoints and the
// configured breakpoints.
#include "kivmaingui.h"

#include "common/mainwindow/mainwindow.h"
#include "common/protocol/exception.h"
#include "common/run/kivrun.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/breakpoints/monitors/breakpointwatcher.h"
#include "debugger/breakpoints/monitors/kivexitmonitor.h"
#include "debugger/breakpoints/monitors/pluginmanager.h"
#include "debugger/breakpoints/ui/kivbreakpointview.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/responses/breakpointaddedresponse.h"
#include "debugger/responses/conditionaddedresponse.h"
#include "debugger/responses/tracepointaddedresponse.h"
#include "debugger/responses/watchaddedresponse.h"
#include "debugger/session/vprocess.h"

void KIVMainGUI::initBreakpointWatchers()
{
    if (mBreakpointWatcher)
        return;
    // Conditions, breakpoints and tracepoints, watchpoints: the order the
    // window has always made them in.
    mConditionWatcher = connectBreakpointWatcher(
            new BreakpointWatcher(&mainWindow(), BreakpointWatcher::CONDITIONS));
    mBreakpointWatcher = connectBreakpointWatcher(
            new BreakpointWatcher(&mainWindow(), BreakpointWatcher::BREAKPOINTS));
    mWatchpointWatcher = connectBreakpointWatcher(
            new BreakpointWatcher(&mainWindow(), BreakpointWatcher::WATCHPOINTS));
}

BreakpointWatcher *KIVMainGUI::breakpointWatcher(int type) const
{
    switch (type) {
    case BreakpointWatcher::CONDITIONS:
        return mConditionWatcher;
    case BreakpointWatcher::BREAKPOINTS:
        return mBreakpointWatcher;
    case BreakpointWatcher::WATCHPOINTS:
        return mWatchpointWatcher;
    default:
        return nullptr;
    }
}

void KIVMainGUI::breakpointFailed(Response *added)
{
    auto *answer = dynamic_cast<BreakpointAddedResponse *>(added);
    if (BreakpointWatcher *watcher = breakpointWatcher(BreakpointWatcher::BREAKPOINTS); watcher && answer)
        watcher->breakpointFailed(answer);
}

void KIVMainGUI::tracepointFailed(Response *added)
{
    auto *answer = dynamic_cast<TracepointAddedResponse *>(added);
    if (BreakpointWatcher *watcher = breakpointWatcher(BreakpointWatcher::BREAKPOINTS); watcher && answer)
        watcher->tracepointFailed(answer);
}

void KIVMainGUI::conditionFailed(ConditionAddedResponse *condition)
{
    if (BreakpointWatcher *watcher = breakpointWatcher(BreakpointWatcher::CONDITIONS))
        watcher->conditionFailed(condition);
}

void KIVMainGUI::watchFailed(WatchAddedResponse *watch)
{
    if (BreakpointWatcher *watcher = breakpointWatcher(BreakpointWatcher::WATCHPOINTS))
        watcher->watchpointFailed(watch);
}

int KIVMainGUI::hideProcsFromStart() const
{
    return mPluginManager ? mPluginManager->getExtraControlProcessCount(Plugin::FIRST) : 0;
}

int KIVMainGUI::hideProcsFromEnd() const
{
    return mPluginManager ? mPluginManager->getExtraControlProcessCount(Plugin::LAST) : 0;
}

ExitMonitor *KIVMainGUI::createExitMonitor()
{
    return new KIVExitMonitor(this);
}

void KIVMainGUI::sessionStarting()
{
    LogMessage::create(LogMessage::Info, tr("Startup complete."), VProcess::getAllRanks()).log();
    delete mPluginManager;
    mPluginManager = new PluginManager(m_runDialog ? m_runDialog->getSelectedPlugins()
                                                    : QList<Plugin *>());
    MainGUI::sessionStarting();
    mPluginManager->start();
    addConfigBreakpoints(SimpleBreakpoint::BREAKPOINT);
    addConfigBreakpoints(SimpleBreakpoint::TRACEPOINT);
    setBreakpointDocksEnabled(true);
}

void KIVMainGUI::setBreakpointDocksEnabled(bool enabled)
{
    for (const SimpleBreakpoint::Type type :
         {SimpleBreakpoint::WATCHPOINT, SimpleBreakpoint::BREAKPOINT,
          SimpleBreakpoint::TRACEPOINT}) {
        if (KIVBreakpointView *view = breakpointView(type)) {
            if (QWidget *dock = view->parentWidget())
                dock->setEnabled(enabled);
        }
    }
}

void KIVMainGUI::sessionEnding()
{
    MainGUI::sessionEnding();
    setBreakpointDocksEnabled(false);
    delete mPluginManager;
    mBreakpointModel->clear(false, true, SimpleBreakpoint::ALL);
}

PluginManager *KIVMainGUI::getPluginManager() const
{
    return mPluginManager;
}
