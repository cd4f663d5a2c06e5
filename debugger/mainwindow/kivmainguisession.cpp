// What the debugger's controller adds to a session's start and end: the
// plug-ins, the exit monitor, the watchers of refused breakpoints, the
// restored session and the automatic groups, and the clean-up that returns
// the window to where it was before the session.
#include "kivmaingui.h"

#include "debugger/control/messagequeuedialog.h"

#include "common/config/kivconfig.h"
#include "common/editor/editormanager.h"
#include "common/mainwindow/autosavewriter.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/plist/kivprocessdetails.h"
#include "common/portal/localportal.h"
#include "common/portal/portal.h"
#include "common/projectfiles/projectfilesindex.h"
#include "debugger/control/gpudeviceview.h"
#include "debugger/control/gputhreadwidget.h"
#include "debugger/control/kernelprogressview.h"
#include "debugger/control/kivmessagequeuesystem.h"
#include "debugger/logbook/ui/tracepointlogmodel.h"
#include "debugger/logbook/ui/tracepointlogview.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivparallelstackview.h"
#include "debugger/mainwindow/kivprocessgroupwidget.h"
#include "debugger/mainwindow/kivrawcommand.h"
#include "debugger/mainwindow/stackargslistview.h"
#include "debugger/mainwindow/threaddockwindow.h"
#include "debugger/memory/memorydebugger.h"
#include "debugger/session/idlewatcher.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/variables/fortranmodulespane.h"
#include "debugger/variables/kivcurrentlineview.h"
#include "debugger/variables/kivevaluateview.h"
#include "debugger/variables/kivlocalsview.h"
#include "debugger/variables/kivregistersview.h"
#include "debugger/variables/variablemodel.h"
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

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>

#include <cstdio>
#include <map>
#include <memory>
#include <utility>

namespace {

// The time a step of a large start takes of its turn: well below the
// 100 ms a window may be held, with room for the turn's other work (the
// logbook's and the window's layouts and paints).
constexpr qint64 startSliceMs = 20;

// The groups per executable still to be made, with the panel's layout and
// painting held back until the last one is there, or the start is dropped.
struct PendingGroups
{
    explicit PendingGroups(KIVProcessGroupWidget *groups)
        : panel(groups)
    {
    }
    ~PendingGroups() { release(); }
    PendingGroups(const PendingGroups &) = delete;
    PendingGroups &operator=(const PendingGroups &) = delete;

    // Ordered by target; the ranks of each in process order. Neighbouring
    // processes mostly run the same program: the last entry is tried first.
    void sortByTarget()
    {
        ProcessRankSet *last = nullptr;
        QString lastTarget;
        const int total = VProcess::getTotal();
        for (int i = 0; i < total; ++i) {
            const VProcess *process = VProcess::at(i);
            if (!process)
                continue;
            const QString target = process->getTarget();
            if (!last || target != lastTarget) {
                last = &byTarget[target];
                lastTarget = target;
            }
            const int rank = process->getRank();
            last->insertRange(Range<int>(rank, rank + 1));
        }
        next = byTarget.cbegin();
        sorted = true;
    }
    void hold(KIVProcessGroupWidget *groups)
    {
        if (layoutHold)
            return;
        layoutHold = std::make_unique<KIVProcessGroupWidget::LayoutHold>(groups);
        updatesWere = groups->updatesEnabled();
        groups->setUpdatesEnabled(false);
    }
    // Laid out once, then painted.
    void release()
    {
        if (!layoutHold)
            return;
        layoutHold.reset();
        if (panel && updatesWere)
            panel->setUpdatesEnabled(true);
    }

    QPointer<KIVProcessGroupWidget> panel;
    std::map<QString, ProcessRankSet> byTarget;
    std::map<QString, ProcessRankSet>::const_iterator next;
    bool sorted = false;
    std::unique_ptr<KIVProcessGroupWidget::LayoutHold> layoutHold;
    bool updatesWere = true;
};

} // namespace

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
    const CompactSet<int> &all = VProcess::getAllRanks();
    LogMessage::create(LogMessage::Info, tr("Startup complete."), all).log();
    delete mPluginManager;
    mPluginManager = new PluginManager(m_runDialog ? m_runDialog->getSelectedPlugins()
                                                    : QList<Plugin *>());
    // Owned here, so that a window closed during a session does not leave it.
    mPluginManager->setParent(this);
    MainGUI::sessionStarting();
    updateListOfGroups();
    if (mProcessDetails)
        mProcessDetails->fill();
    mPluginManager->start();

    // First phase of the restore: what the session needs before its groups.
    // A saved panel of many groups is loaded over several turns.
    KIVProcessGroupWidget *groups = mGroupDockWindow ? mGroupDockWindow->getViewer() : nullptr;
    if (groups)
        groups->setLoadsInSteps(true);
    QString autoSaved;
    bool autoSaveRead = false;
    if (isInteractive()) {
        if (!mInitialSessionText.isEmpty()) {
            Saveable::loadSettings(mInitialSessionText, Saveable::LoadEarly, QString(), false);
        } else if (autoSessionsEnabled()) {
            Portal *portal = Portal::getSourceCodeReaderInstance();
            const QString name = autoSaveSessionFileName();
            // This host's file may still be on its way to the disk: what was
            // last given for it is what the file holds.
            const bool pending = qobject_cast<LocalPortal *>(portal)
                    && AutoSaveWriter::takePending(name, &autoSaved);
            if (portal && !name.isEmpty()
                && (pending || portal->readTextFile(name, autoSaved) == 0)) {
                // Read once: a session that fails on it must not meet it again.
                portal->removeFile(name);
                autoSaveRead = true;
                Saveable::loadSettings(autoSaved, Saveable::LoadEarly, QString(), true);
            } else if (VProcess::getTotal() >= 2) {
                MainGUI::logProcessSelectAction(0);
            }
        }
    }
    if (groups) {
        groups->setLoadsInSteps(false);
        if (groups->isLoading()) {
            QPointer<KIVProcessGroupWidget> panel(groups);
            queueStartStep([panel, started = false]() mutable {
                // From the next turn on, a slice per turn.
                if (!std::exchange(started, true))
                    return false;
                return !panel || panel->continueLoadFor(startSliceMs);
            });
        }
    }

    // Then the automatic groups, and what refers to the groups.
    if (VProcess::getTotal() >= 2) {
        queueStartStep([this, executables = std::function<bool()>(), begun = false]() mutable {
            if (!std::exchange(begun, true))
                executables = createAutomaticGroups();
            return !executables || executables();
        });
    }
    queueStartStep(
            [this, autoSaved, autoSaveRead] {
                sessionStartingWithGroups(autoSaved, autoSaveRead);
                return true;
            },
            StartStepOwnTurn);
    runStartSteps();
}

void KIVMainGUI::sessionStartingWithGroups(const QString &autoSaved, bool autoSaveRead)
{
    // Second phase: what refers to the groups and ranks.
    KIVProcessGroupWidget *groups = mGroupDockWindow ? mGroupDockWindow->getViewer() : nullptr;
    if (groups && groups->isRanksChanged()) {
        groups->setRanksChanged(false, QString());
        if (mInitialSessionText.isEmpty())
            mInitialSessionText = autoSaved;
        // The relabel dialog finishes the restore.
        QMetaObject::invokeMethod(this, "showRelabelRanksDialog", Qt::DirectConnection);
    } else if (!mInitialSessionText.isEmpty()) {
        Saveable::loadSettings(mInitialSessionText, Saveable::LoadLate, QString(), false);
        mInitialSessionText.clear();
    } else if (autoSaveRead) {
        Saveable::loadSettings(autoSaved, Saveable::LoadLate, QString(), true);
    }

    addConfigBreakpoints(SimpleBreakpoint::BREAKPOINT);
    addConfigBreakpoints(SimpleBreakpoint::TRACEPOINT);
    if (KIVConfig *config = KIVConfig::getInstance()) {
        if (KIVEvaluateView *evaluate = getEvaluateView()) {
            for (const QString &expression : config->getExpressions())
                evaluate->model()->addExpression(expression, QModelIndex());
        }
        config->clearExpressions();
    }

    if (mGroupDockWindow)
        mGroupDockWindow->addedAll();
    Morphable::setGroupMode(VProcess::getTotal() > 1);
    Morphable::updateNow();
    if (groups)
        groups->doUpdate();

    setSessionDocksEnabled(true);
    if (IdleWatcher *idle = getIdleWatcher()) {
        for (VariableView *view : {static_cast<VariableView *>(getEvaluateView()),
                                   static_cast<VariableView *>(getCurrentLineView()),
                                   static_cast<VariableView *>(getLocalsView())}) {
            if (view)
                connect(idle, &IdleWatcher::idle, view->model(), &VariableModel::refreshBusy);
        }
    }
}

void KIVMainGUI::setSessionDocksEnabled(bool enabled)
{
    const QList<QWidget *> docks {
            mWatchpointDock, mBreakpointDock, mTracepointDock, mTracepointLogDock,
            mLogbookDockWidget, mProjectFilesDock, mPSVDock, mLocalsDock, mCurrentLineDock,
            mGpuDeviceDock, mKernelProgressView, mStackDock, mEvaluateDock, mRegistersDock,
            mRawCommand};
    for (QWidget *dock : docks) {
        if (dock)
            dock->setEnabled(enabled);
    }
}

std::function<bool()> KIVMainGUI::createAutomaticGroups()
{
    const KIVConfig *config = KIVConfig::getInstance();
    KIVProcessGroupWidget *groups = mGroupDockWindow ? mGroupDockWindow->getViewer() : nullptr;
    if (!config || !groups)
        return {};
    if (!config->isRootWorkersGroupsEnabled()) {
        // The configured groups file, as written: it wins over the groups
        // per executable.
        const QString file = config->getGroupsFile(false);
        Portal *portal = Portal::getInstance();
        QString text;
        if (!file.isEmpty() && portal && portal->readTextFile(file, text) == 0) {
            groups->load(text);
            return {};
        }
    } else if (mSessionTargets.size() == 1 && VProcess::getVProcessByRank(0)) {
        const ProcessRankSet workers = VProcess::getAllRanks().subtracted(ProcessRankSet(0));
        groups->addOrReplaceGroup(tr("Root"), ProcessRankSet(0), true);
        groups->addOrReplaceGroup(tr("Workers"), workers, true);
    }
    if (mSessionTargets.size() >= 2)
        return createExecutableGroups();
    return {};
}

std::function<bool()> KIVMainGUI::createExecutableGroups()
{
    KIVProcessGroupWidget *groups = mGroupDockWindow ? mGroupDockWindow->getViewer() : nullptr;
    if (!groups)
        return {};
    // A job of a thousand programs would hold the window for long: past a
    // few, made within the turn that found them, the ranks are sorted by
    // program from the next turn on and the groups made a slice per turn,
    // the panel neither laid out nor painted until the last one is there.
    constexpr size_t slice = 32;
    auto pending = std::make_shared<PendingGroups>(groups);
    const bool atOnce = size_t(mSessionTargets.size()) <= slice;
    return [this, pending, started = atOnce]() mutable {
        if (!std::exchange(started, true))
            return false;
        KIVProcessGroupWidget *groups =
                mGroupDockWindow ? mGroupDockWindow->getViewer() : nullptr;
        if (!groups || groups != pending->panel)
            return true;
        QElapsedTimer clock;
        clock.start();
        if (!pending->sorted)
            pending->sortByTarget();
        pending->hold(groups);
        for (size_t made = 0; pending->next != pending->byTarget.cend(); ++made) {
            if (made >= slice && clock.elapsed() >= startSliceMs)
                return false;
            const auto &entry = *pending->next++;
            const QString name = VProcessGroup::getGroupNameForExecutable(entry.first);
            groups->addOrReplaceGroup(name, entry.second, false);
            if (VProcessGroup *group = VProcessGroup::getGroup(name))
                group->setKey(entry.first);
        }
        pending->release();
        return true;
    };
}

void KIVMainGUI::sessionEnding()
{
    MainGUI::sessionEnding();
    clearLineBuffers();
    if (mProcessDetails) {
        mProcessDetails->clear();
        mProcessDetails->hide();
    }
    delete mPluginManager;
    clearFilesAndLineBuffers();
    mFileVariablesCache.clear();
    if (mRawCommand) {
        mRawCommand->setEnabled(false);
        mRawCommand->clear();
    }
    if (mMessageQueueSystem)
        mMessageQueueSystem->setMessageQueueDllName(QString());
    if (mMessageQueueDialog)
        mMessageQueueDialog->hide();

    if (mGroupDockWindow)
        mGroupDockWindow->setEnabled(false);
    if (mGpuThreadDock)
        mainWindow().setDockWidgetVisible(mGpuThreadDock, false);
    if (mParallelStackView)
        mParallelStackView->clear();
    if (mPSVDock)
        mPSVDock->setEnabled(false);
    deleteMemoryWindows();

    if (mFortranModulesPane) {
        mFortranModulesPane->clear();
        mFortranModulesShown = false;
        if (mFortranModulesDock)
            mainWindow().setDockWidgetVisible(mFortranModulesDock, false);
    }
    if (mStackView)
        mStackView->clear();
    if (mLocalsView)
        mLocalsView->model()->clear();
    if (mCurrentLineView)
        mCurrentLineView->model()->clear();
    if (mGpuDeviceView)
        mGpuDeviceView->reset();
    if (mKernelProgressView)
        mKernelProgressView->reset();
    if (mEvaluateView)
        mEvaluateView->model()->clear();
    if (mRegistersView)
        mRegistersView->model()->clear();

    if (mGroupDockWindow)
        mGroupDockWindow->reset();
    if (mThreadDock && isEventProcessingEnabled())
        mThreadDock->reset();

    mBreakpointModel->clear(false, true, SimpleBreakpoint::ALL);
    if (mTracepointLogModel)
        mTracepointLogModel->clear();
    if (mTracepointLogView)
        mTracepointLogView->reset();
    setSessionDocksEnabled(false);

    delete mMemoryDebugger;

    const KIVConfig *config = KIVConfig::getInstance();
    if (config && !config->silent && !isInteractive() && config->isOffline()) {
        const QByteArray path = QFileInfo(config->getOfflineOutputFile()).absoluteFilePath()
                                        .toLocal8Bit();
        std::fprintf(stderr, "\nOffline log written to: '%s'\n\n", path.constData());
        std::fflush(stderr);
    }
}

void KIVMainGUI::clearFilesAndLineBuffers()
{
    if (EditorManager *editors = getEditorManager())
        editors->closeAll(true);
    if (ProjectFilesIndex *index = getFileIndex()) {
        const bool restart = m_runDialog && m_runDialog->isAutoRestart();
        index->clear(restart ? ProjectFilesIndex::ClearDebugInfo : ProjectFilesIndex::ClearAll);
    }
    clearLineBuffers();
    if (mProjectFilesDock)
        mProjectFilesDock->setEnabled(false);
}

PluginManager *KIVMainGUI::getPluginManager() const
{
    return mPluginManager;
}
