/*
 * Sets the breakpoints, tracepoints and variables of the selected plug-ins once a session runs.
 * For each point start() makes a monitor, connects its listeners, sends the request with an action
 * from that monitor and keeps the description. A refusal travels from the monitor through a
 * PluginBreakpointFailed, which holds the text prepared in advance, to the main window; a hit on a
 * breakpoint goes to its InteractiveBreakpointMonitor.
 */
#include "debugger/breakpoints/monitors/pluginmanager.h"

#include "common/mainwindow/maingui.h"
#include "common/protocol/exception.h"
#include "debugger/breakpoints/monitors/interactivebreakpointmonitor.h"
#include "debugger/breakpoints/simplebreakpoint.h"
#include "debugger/session/breakpointmonitor.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"

PluginBreakpointFailed::PluginBreakpointFailed(QObject *parent, const QString &message)
    : QObject(parent)
    , mMessage(message)
{
}

void PluginBreakpointFailed::breakpointFailed()
{
    // The exception lives only until this function returns, so receivers need a direct connection;
    // a queued one would get a deleted object.
    auto exception = std::make_unique<Exception>(5037, mMessage, nullptr, nullptr, 0);
    emit reportException(exception.get());
}

// The plug-ins are not owned: the destructor leaves them alone, and they must still exist whenever
// start() or the counts use the list.
PluginManager::PluginManager(const QList<Plugin *> &selected)
    : plugins(selected)
{
    setObjectName(QStringLiteral("PluginManager"));
}

// The monitors go first: they cancel their requests, which name the
// descriptions' ids, before the descriptions go.
PluginManager::~PluginManager()
{
    // A copy of the list is needed, as each deleted child removes itself from children(). Left to
    // the QObject destructor, the monitors would go after mDescriptions, because members are
    // destroyed before the base class.
    const QObjectList owned = children();
    qDeleteAll(owned);
}

int PluginManager::getExtraControlProcessCount() const
{
    return getExtraControlProcessCount(Plugin::FIRST) + getExtraControlProcessCount(Plugin::LAST);
}

int PluginManager::getExtraControlProcessCount(Plugin::ExtraControlProcess kind) const
{
    int count = 0;
    for (const Plugin *plugin : plugins) {
        // Null entries in the list are allowed and count as nothing.
        if (plugin && plugin->getExtraControlProcess() == kind)
            ++count;
    }
    return count;
}

// The monitor must be a BreakpointMonitor, as both callers ensure. The reporter is its child and
// goes with it. Without a main window the failure is not passed on.
void PluginManager::connectFailure(QObject *monitor, const QString &message)
{
    auto *breakpointMonitor = qobject_cast<BreakpointMonitor *>(monitor);
    auto *failed = new PluginBreakpointFailed(monitor, message);
    connect(breakpointMonitor, &BreakpointMonitor::error, failed,
            &PluginBreakpointFailed::breakpointFailed);
    if (MainGUI *gui = MainGUI::instance())
        connect(failed, &PluginBreakpointFailed::reportException, gui, &MainGUI::reportException);
}

void PluginManager::start()
{
    for (const Plugin *plugin : qAsConst(plugins)) {
        if (!plugin)
            continue;
        // A debugged MPI starter (node id -1) gets the plug-in's variables but
        // none of its breakpoints: they are for the program's own processes.
        const ProcessSet ranks = VProcess::getAllRanks().subtracted(ProcessSet(-1));
        ProcessSet everyProcess = VProcess::getAllRanks();
        const VSystem2 *session = VSystem2::getVSystem2();
        if (session && session->debugStarterProcess())
            everyProcess.unite(ProcessSet(-1));

        for (const InteractiveBreakpoint &breakpoint : plugin->getBreakpoints()) {
            auto *monitor = new BreakpointMonitor(this);
            monitors.append(monitor);
            auto *interactive = new InteractiveBreakpointMonitor(breakpoint, monitor);
            connect(monitor, &BreakpointMonitor::breakpointHit, interactive,
                    &InteractiveBreakpointMonitor::breakpointHit);
            // A breakpoint with optErrors set gets no failure report from here, though its hits
            // are still followed. The condition only selects the wording.
            if (breakpoint.optErrors.isEmpty()) {
                const QString message = breakpoint.condition.isEmpty()
                        ? tr("Couldn't set a breakpoint at %1 for the plugin %2.\nThis plugin may "
                             "not work correctly. Please contact the plugin's author or check the "
                             "plugin documentation for details.")
                                  .arg(breakpoint.location)
                                  .arg(plugin->getName())
                        : tr("Couldn't set a breakpoint at %1 with condition %2 for the plugin "
                             "%3.\nThis plugin may not work correctly. Please contact the "
                             "plugin's author or check the plugin documentation for details.")
                                  .arg(breakpoint.location)
                                  .arg(breakpoint.condition)
                                  .arg(plugin->getName());
                connectFailure(monitor, message);
            }
            auto description = std::make_unique<SimpleBreakpoint>(
                    QString(), 0, breakpoint.location, breakpoint.language, breakpoint.condition,
                    false);
            // The listeners are connected before the request goes out, so an early answer or stop
            // is not missed. Moving the pointer into the list afterwards leaves the description at
            // the same address.
            VProcess::addBreakpoint(ranks, *description, monitor->createAction());
            mDescriptions.push_back(std::move(description));
        }

        for (const PluginTracepoint &tracepoint : plugin->getTracepoints()) {
            auto *monitor = new BreakpointMonitor(this);
            monitors.append(monitor);
            // The two halves are filled in separately, so a location that itself contains "%0"
            // cannot take in the plug-in's name. Tracepoints get a failure report in every case,
            // but no listener for hits.
            const QString message =
                    tr("Couldn't set a tracepoint at \"%0\"")
                            .replace(QLatin1String("%0"), tracepoint.location)
                    + tr(" for the plugin \"%0\".\nThis plugin may not work correctly. Please "
                         "contact the plugin's author or check the plugin documentation for "
                         "details.")
                              .replace(QLatin1String("%0"), plugin->getName());
            connectFailure(monitor, message);
            auto description = std::make_unique<SimpleBreakpoint>(
                    QString(), 0, tracepoint.location, tracepoint.variables, tracepoint.language,
                    tracepoint.condition);
            VProcess::addTracepoint(ranks, *description, monitor->createAction());
            mDescriptions.push_back(std::move(description));
        }

        // Variables follow the plug-in's points and go to the starter process as well when it is
        // debugged.
        for (const auto &variable : plugin->getSetVariables())
            VProcess::setVariable(everyProcess, variable.first, variable.second);
    }
}
