// The debugger window's side of a session's life: what is prepared before
// the session object exists, the session signals it listens to, the modes it
// follows, and runs without a user that wait for traced changes.
#include "kivmaingui.h"

#include "common/config/kivconfig.h"
#include "common/editor/editormanager.h"
#include "common/errors/boxes/guiexceptionhandler.h"
#include "common/launch/systeminfo.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/run/kivrun.h"
#include "common/run/configsummary.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/vcs/ui/kivversioncontrolmanager.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/control/gpudeviceview.h"
#include "debugger/control/gputhreadwidget.h"
#include "debugger/control/kernelprogressview.h"
#include "debugger/control/kivmessagequeuesystem.h"
#include "debugger/control/signaldispositiondialog.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/logbook/ui/logbookview.h"
#include "debugger/logbook/ui/tracepointlogmodel.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivprocessgroupwidget.h"
#include "debugger/memory/memorydebugger.h"
#include "debugger/responses/positionresponse.h"
#include "common/plist/plistrow.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "debugger/variables/fortranmodulespane.h"
#include "debugger/variables/kivvariablecontroller.h"
#include "debugger/variables/kivvariableui.h"
#include "debugger/variables/kivcurrentlineview.h"
#include "debugger/variables/kivevaluateview.h"
#include "debugger/variables/kivlocalsview.h"
#include "debugger/variables/variablemodel.h"
#include "profiler/mainwindow/lumpreloads.h"
#include "debugger/variables/kivcurrentlinecontroller.h"
#include "debugger/variables/kivcurrentlineview.h"
#include "debugger/variables/kivevaluatecontroller.h"
#include "debugger/variables/kivevaluateview.h"
#include "debugger/variables/kivlocalscontroller.h"
#include "debugger/variables/kivlocalsview.h"
#include "debugger/variables/kivvariableui.h"

#include <cstdio>

// The environment flag wins: when it is set, even a run with a user gets no automatic sessions.
// Without it, they are on just for interactive runs.
bool KIVMainGUI::autoSessionsEnabled() const
{
    if (suiteEnvFlag("DISABLE_AUTO_SESSIONS"))
        return false;
    return isInteractive();
}

void KIVMainGUI::autoStartTool()
{
    doStartSession(true);
}

// The debugger's own state goes first, while the session still exists, and the shell then ends the
// session. Unlike loadSession, which clears the breakpoint kind alone, this clears breakpoints of
// all kinds.
void KIVMainGUI::killAndClearSession()
{
    if (mEvaluateView)
        mEvaluateView->model()->clear();
    if (mBreakpointModel)
        mBreakpointModel->clear(false, true, SimpleBreakpoint::ALL);
    MainGUI::killAndClearSession();
}

// The object is replaced at each session start, so a pointer from here must not be kept from one
// session to the next.
MemoryDebugger *KIVMainGUI::getMemoryDebugger() const
{
    return mMemoryDebugger;
}

// Builds the preload list from scratch, so calling it again for a restart does not pile up
// entries. The memory debugging library, if active, goes in before the run dialog's plugins.
void KIVMainGUI::setPreloads()
{
    KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return;
    config->clearPreloads();
    if (config->isMemoryDebuggingActive()) {
        const QString preload = SystemInfo::getMemoryDebuggingPreloadFilename(
                config->getMemoryDebuggingPreload(), 0);
        // An empty name means there is no library to load, and adds no entry.
        if (!preload.isEmpty())
            config->addPreload(preload);
    }
    if (const KIVRun *run = getRunDialog()) {
        const QString plugins = run->getPluginPreloads();
        if (!plugins.isEmpty())
            config->addPreload(plugins);
    }
    // The program runs with the profiler's sampler and MPI wrapper inside;
    // the profiler's call empties the list first, so only its libraries
    // stay.
    if (suiteEnvFlag("LUM_IN_KIV") && mLumPreloads)
        mLumPreloads->setPreloads(true, true);
}

// Leaves the new session with an empty logbook and a memory debugger of its own, wired to the
// window and to those variable views that exist.
void KIVMainGUI::sessionAboutToStart()
{
    MainGUI::sessionAboutToStart();
    if (LogbookView *logbook = getLogbookView())
        logbook->clear();

    // Deleting the old object also drops its connections. Otherwise each restart would add another
    // receiver to the views' signals, and one click would be answered several times. Deleting a
    // null pointer does nothing.
    delete mMemoryDebugger;
    mMemoryDebugger = new MemoryDebugger(&mainWindow());
    MemoryDebugger *memory = mMemoryDebugger;
    connect(memory, &MemoryDebugger::saveSessionRequested, this, &MainGUI::autoSaveSession);
    connect(memory, &MemoryDebugger::launchAssistant, this, &MainGUI::launchAssistant);
    connect(memory, &MemoryDebugger::sendExpressionToCPC, this,
            &KIVMainGUI::sendExpressionToCPC);
    connect(memory, &MemoryDebugger::sendExpressionToCTC, this,
            &KIVMainGUI::sendExpressionToCTC);
    connect(this, &MainGUI::numProcsChanged, memory, &MemoryDebugger::numProcsChanged);
    // The variable views' "allocation details" go to this session's object
    // (the connections go with it).
    KIVEvaluateView *evaluate = getEvaluateView();
    KIVLocalsView *locals = getLocalsView();
    KIVCurrentLineView *currentLine = getCurrentLineView();
    // A view that is not built gives a null entry, which the loop below skips.
    const QList<KIVVariableUi *> uis = {
        evaluate ? evaluate->controller()->ui() : nullptr,
        locals ? locals->controller()->ui() : nullptr,
        currentLine ? currentLine->controller()->ui() : nullptr,
    };
    for (KIVVariableUi *ui : uis) {
        if (ui)
            connect(ui, &KIVVariableUi::showAllocationStack, memory,
                    &MemoryDebugger::showAllocationStack);
    }
}

// The shell's part runs first, and the session pointer is read after it. The message queue,
// tracepoint log and Fortran modules connections are made only if their receiver exists at this
// moment; one made later is not connected from here.
void KIVMainGUI::connectVSystem2()
{
    MainGUI::connectVSystem2();
    VSystem2 *session = mVSystem2;
    if (!session)
        return;
    connect(session, &VSystem2::remappingRanks, this, &KIVMainGUI::mapRanks);
    if (mMessageQueueSystem)
        connect(session, &VSystem2::messageQueueDllName, mMessageQueueSystem.get(),
                &KIVMessageQueueSystem::setMessageQueueDllName);
    if (mTracepointLogModel)
        connect(session, &VSystem2::tracepointsMessageReceived, mTracepointLogModel.data(),
                &TracepointLogModel::addTracepoints);
    connect(session, &VSystem2::signalListUpdated, this, &KIVMainGUI::signalListUpdated);
    connect(session, &VSystem2::entryPointFound, this, &KIVMainGUI::onEntryPointFound);
    if (FortranModulesPane *pane = getFortranModulesPane())
        connect(session, &VSystem2::requestFortranModules, pane, &FortranModulesPane::getModules);
}

void KIVMainGUI::signalListUpdated(const QVector<Signal> &list)
{
    SignalDispositionDialog::setSignals(list);
}

// The file of the program's entry point becomes the sole entry in the index's list of entry point
// files. A response of another type, or a position without a file, leaves the index as it was.
void KIVMainGUI::onEntryPointFound(Command *, Response *response)
{
    const auto *position = dynamic_cast<const PositionResponse *>(response);
    ProjectFilesIndex *index = getFileIndex();
    if (position && index && !position->file.isEmpty())
        index->setEntryPointFiles(QStringList(position->file));
}

// Without a process group viewer the shell's version does the work. With one, the group is added,
// made current, and then filled with all ranks.
void KIVMainGUI::createAllGroup()
{
    KIVProcessGroupWidget *groups = mGroupDockWindow ? mGroupDockWindow->getViewer() : nullptr;
    if (!groups) {
        MainGUI::createAllGroup();
        return;
    }
    // The first row is the read-only group of every process.
    groups->addGroup(tr("All"), true, false);
    // The group is looked up by the name its row carries, not by the translated text passed in
    // above.
    const PListRow *first = groups->getRow(0);
    if (!first)
        return;
    if (VProcessGroup *all = VProcessGroup::getGroup(first->getName()))
        VProcessGroup::setCurrent(all);
    groups->addProcesses(first->getName(), VProcess::getAllRanks());
}

// ---- Traced changes and runs without a user ----

void KIVMainGUI::continueInOfflineMode()
{
    const KIVConfig *config = KIVConfig::getInstance();
    // While traced changes are needed and not yet done, the run is not started here; the manager's
    // signal calls continueInOfflineMode0 instead. The unique connection keeps a second call of
    // this method from starting the run twice on one signal.
    if (config && config->needsTraceChanges() && !mTraceChangesDone) {
        if (auto *manager = qobject_cast<KIVVersionControlManager *>(mVersionControlManager))
            connect(manager, &KIVVersionControlManager::doneTraceChanges, this,
                    &KIVMainGUI::continueInOfflineMode0, Qt::UniqueConnection);
        return;
    }
    // After an exception the start is put off through OfflineSupport rather than made at once.
    if (GuiExceptionHandler::exceptionReceived())
        OfflineSupport::executeLater(this, &KIVMainGUI::continueInOfflineMode0, 500);
    else
        continueInOfflineMode0();
}

void KIVMainGUI::continueInOfflineMode0()
{
    // Both ways in, the direct call and the manager's signal, pass this check, so neither presses
    // play when automatic control of the start is off.
    if (!OfflineSupport::isAutoSessionControlEnabled(QStringLiteral("START")))
        return;
    const KIVConfig *config = KIVConfig::getInstance();
    // The summary is printed just for runs without a user that are not silent. Startup is marked
    // as finished after it, and play follows in either case.
    if (config && !config->silent && !isInteractive()) {
        printConfigSummary();
        OfflineSupport::setStartupFinished(true);
    }
    if (mGroupDockWindow)
        mGroupDockWindow->playClicked();
}

// The shell's version runs first, and the manager is looked at after it. If that is no
// KIVVersionControlManager, none of the connections below is made.
void KIVMainGUI::initVersionControlManager()
{
    MainGUI::initVersionControlManager();
    auto *manager = qobject_cast<KIVVersionControlManager *>(mVersionControlManager);
    if (!manager)
        return;
    connect(this, &MainGUI::sessionStartupComplete, manager,
            &KIVVersionControlManager::onSessionStartupComplete);
    // Direct, so the flag is set while the signal is still being sent, not at some later turn of
    // the event loop.
    connect(manager, &KIVVersionControlManager::doneTraceChanges, this,
            &KIVMainGUI::onDoneTraceChanges, Qt::DirectConnection);
    // Queued, because the slot kills the session and quits: it runs after the manager's code that
    // sent the signal has returned.
    connect(manager, &KIVVersionControlManager::traceChangesFailed, this,
            &KIVMainGUI::endSessionDueToTraceChangesFailure, Qt::QueuedConnection);
}

// From here on continueInOfflineMode no longer waits for the manager.
void KIVMainGUI::onDoneTraceChanges()
{
    mTraceChangesDone = true;
}

// The session is killed before the message is written, and the stream is flushed before the quit.
// The text is written by its length and not as a format string, so a percent sign in the message
// comes out as it is.
void KIVMainGUI::endSessionDueToTraceChangesFailure(const QString &message)
{
    killSession(true);
    const QByteArray text = tr("%1\n").arg(message).toLocal8Bit();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
    // A failure: a script that ran the program must see it in the status.
    quitWithExitCode(1);
}

// ---- Mode hooks ----

void KIVMainGUI::morphToCore(bool core)
{
    // Nothing is touched when the mode stays the same; the docks are updated on a real change
    // only.
    if (core == mCoreMode)
        return;
    mCoreMode = core;
    applyCoreModeToDocks();
}

// Works from mCoreMode alone, so resetWindowLayout can call it again after a layout has shown
// every dock. The watchpoint dock is not in the list, since it follows mWatchesEnabled instead.
void KIVMainGUI::applyCoreModeToDocks()
{
    for (FeatureDockWidget *dock : {mBreakpointDock.data(), mTracepointDock.data(),
                                    mTracepointLogDock.data(), mLogbookDockWidget.data(),
                                    mIODock}) {
        if (dock)
            dock->setFeatureEnabled(!mCoreMode);
    }
}

// The value is remembered even if the dock does not exist, because resetWindowLayout applies it
// again later.
void KIVMainGUI::morphToEnableWatches(bool enable)
{
    if (enable == mWatchesEnabled)
        return;
    mWatchesEnabled = enable;
    if (mWatchpointDock)
        mWatchpointDock->setFeatureEnabled(enable);
}

// The three docks follow different rules. In a GPU session whose current process has no kernels,
// the thread dock is hidden while the device and progress docks are shown.
void KIVMainGUI::morphToGpuEnabledInSession(bool enabled)
{
    const VProcess *current = VProcess::getCurrent();
    if (mGpuThreadDock)
        mainWindow().setDockWidgetVisible(mGpuThreadDock,
                                          enabled && current && current->hasAnyGpuKernels());
    // This dock is only ever shown here: when GPU support is off, its visibility is left alone.
    if (enabled && mGpuDeviceDock)
        mainWindow().setDockWidgetVisible(mGpuDeviceDock, true);
    // The kernel progress dock is no feature dock; its feature is whether
    // it is shown.
    if (mKernelProgressView)
        mainWindow().setDockWidgetVisible(mKernelProgressView, enabled);
}

namespace {

// One maker shared by all windows. Being a static inside the function, it is constructed at the
// first call, so setConfigSummaryMaker can be used during static initialization as well.
KIVMainGUI::ConfigSummaryMaker &configSummaryMaker()
{
    static KIVMainGUI::ConfigSummaryMaker maker;
    return maker;
}

} // namespace

// Replaces the earlier maker. Setting an empty one brings back the shell's summary.
void KIVMainGUI::setConfigSummaryMaker(ConfigSummaryMaker maker)
{
    configSummaryMaker() = std::move(maker);
}

// The maker may decline by returning null. The shell's summary is used then, just as when no maker
// is set.
std::unique_ptr<ConfigSummary> KIVMainGUI::createConfigSummary(bool alwaysVerbose) const
{
    if (const ConfigSummaryMaker &maker = configSummaryMaker()) {
        if (std::unique_ptr<ConfigSummary> summary = maker(*this, alwaysVerbose))
            return summary;
    }
    return MainGUI::createConfigSummary(alwaysVerbose);
}
