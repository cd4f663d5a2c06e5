#include "kivmaingui.h"

#include "common/editor/editormanager.h"
#include "common/editor/vlinebuffer.h"
#include "common/startup/interactivetoolargparser.h"
#include "debugger/breakpoints/ui/kivbreakpointview.h"
#include "debugger/control/gputhreadwidget.h"
#include "debugger/control/kivmessagequeuesystem.h"
#include "debugger/control/pausequery.h"
#include "debugger/control/signaldispositiondialog.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivprocessgroupwidget.h"
#include "debugger/responses/psvresponse.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/control/controlwindowlink.h"
#include "common/mainwindow/groupcolours.h"
#include "debugger/control/kernelprogressview.h"
#include "debugger/mainwindow/executethreadsdialog.h"
#include "debugger/memory/memorywindowlink.h"
#include "debugger/variables/fortranmodulespane.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <QTimer>
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/breakpoints/monitors/breakpointwatcher.h"
#include "debugger/breakpoints/monitors/pluginmanager.h"

#include "common/config/kivconfig.h"
#include "common/dialogs/kivrundialog.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portal.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/startup/apply/kivargumentapplier.h"
#include "common/startup/kivargparser.h"
#include "common/vcs/ui/kivversioncontrolmanager.h"
#include "debugger/memory/memorydebuggeroptions.h"
#include "common/errors/boxes/guiexceptionhandler.h"
#include "debugger/logbook/offlinesupport.h"

KIVMainGUI::KIVMainGUI(MainWindow &window, const ArgParser *parser, QObject *parent)
    : MainGUI(window, parser, parent)
{
    // The model and its watchers are no widgets: editors and sessions made
    // before the window is built find them already.
    initBreakpointModel();
    initBreakpointWatchers();
    sInstance = this;
    // The process-control and memory views reach this window through their
    // links; a link forgets the window when it goes.
    ControlWindowLink *control = ControlWindowLink::instance();
    control->setMainWindow(this);
    control->processOp = &KIVGroupDockWindow::processOp;
    control->executeThreadsDialog = []() -> QDialog * {
        return ExecuteThreadsDialog::currentInstance();
    };
    control->setAutoSwitchEnabled = [this](bool on) { setAutoSwitchEnabled(on); };
    control->superColor = [](const QColor &colour) { return getKIVSuperColor(colour); };
    control->jumpToProcess = [this](VProcess *process) { jumpToProcess(process, false); };
    control->processSelected = [this](const QString &group, int rank) {
        processSelected(group, rank);
    };
    control->showKernelProgressView = [this] {
        if (KernelProgressView *view = getKernelProgressView())
            view->show();
    };
    connect(this, &MainGUI::sessionTerminating, control, &ControlWindowLink::sessionTerminating);
    MemoryWindowLink *memory = MemoryWindowLink::instance();
    memory->setMainWindow(this);
    memory->jumpTo = [this](const QString &file, int line) { jumpTo(file, line); };
    memory->memoryDebugger = [this] { return getMemoryDebugger(); };
    connect(this, &MainGUI::sessionTerminating, memory, &MemoryWindowLink::sessionTerminating);
    // The memory windows pause their group before they ask it.
    memory->pauseGroupAndContinue = [](QWidget *parent) {
        PauseQuery pause(parent);
        return pause.pauseGroupAndContinue();
    };
}

void KIVMainGUI::init()
{
    // A session file of the command line is read before any window exists.
    loadInitialSession();
    // A window first shown on its welcome page, which hides the docks,
    // makes them once it is up (buildLateDocks).
    mDocksLate = takeDocksAfterFirstShow();
    MainGUI::init();
    SignalDispositionDialog::init();
    connectLineBuffers();
    const auto *interactive = dynamic_cast<const InteractiveToolArgParser *>(mArgParser);
    if (interactive && !interactive->isSilent() && !interactive->isInteractive())
        printToolBanner();

    // The attach, core-file, find-in-files and run-to-line dialogs, the
    // process details and the comparison window are made when first asked
    // for: the window shows sooner without them.
    connect(this, &MainGUI::sessionInitiating, this, [this] { mSessionDialogsRunning = true; });
    connect(this, &MainGUI::sessionTerminated, this, [this] { mSessionDialogsRunning = false; });
    // The process controls are made at once: the menu bar shows their
    // Control menu.
    if (mDocksLate) {
        initGroupDockWindow();
    } else {
        initDocks();
        // The bottom docks take their sizes from the input/output view:
        // until it is built (on the dock's first showing, once the window is
        // up or as a session starts), widgets of its shape hold its place.
        // Late docks come with the view itself.
        if (mIODock && !mIODock->widget())
            holdPlace(mIODock, KIVOutputView::makePlaceHolder(mIODock));
    }
    // The panes waiting for their docks' first showing are all there
    // before a session starts; the start-up builds them once the window is
    // up (windowFirstShown), a window already shown right after this.
    connect(this, &MainGUI::sessionInitiating, this, &KIVMainGUI::buildDockContents);
    if (mainWindow().isVisible())
        QTimer::singleShot(0, this, &KIVMainGUI::buildDockContents);

    updateListOfGroups();
    if (ProjectFilesIndex *index = getFileIndex())
        index->setInclusionMode(ProjectFilesIndex::DebugInfoFiles);
    connect(this, &MainGUI::sessionInitiated, this, &MainGUI::editingAllowedChanged);
    connect(this, &MainGUI::sessionTerminating, this, &MainGUI::editingAllowedChanged);
    connect(this, &MainGUI::ranksChanged, this, &KIVMainGUI::rememberRanksHaveBeenChanged);
    followValueChanges(this, &MainGUI::refreshDocs);
    initProfilerInDebugger();
    if (OfflineSupport::isOffline()) {
        connect(this, &MainGUI::sessionInitiated, this, &KIVMainGUI::startSnapshotTimers);
        connect(this, &MainGUI::sessionTerminating, this, &KIVMainGUI::stopSnapshotTimers);
    }
    if (EditorManager *editors = getEditorManager()) {
        for (auto signal : {&MainGUI::processChanged, &MainGUI::threadChanged,
                            &MainGUI::focusChanged})
            connect(this, signal, editors, &EditorManager::refreshMarksOnActiveEditor);
    }
    if (GuiExceptionHandler *handler = exceptionHandler())
        connect(handler, &ExceptionHandler::disableMemoryDebugging, this,
                &KIVMainGUI::disableMemoryDebugging);
}

void KIVMainGUI::initDocks()
{
    initProjectFiles();
    initFortranModulesSelector();
    initFindInFilesDialog();
    initBreakpointWatchers();
    initStackLocalsCurrentLine();
    initRegistersWindow();
    initGPUDeviceView();
    initEvaluateDock();
    initBreakAndWatchpointViews();
    if (!mGroupDockWindow)
        initGroupDockWindow();
    initParallelStackView();
    initCUDAWindows();
    initTracepointView();
    initLogbookView();
    initMessageQueues();
    initRawCommand();
}

bool KIVMainGUI::isEditingAllowed() const
{
    return mSessionStarted;
}

bool KIVMainGUI::inAssemblyMode() const
{
    return mGroupDockWindow && mGroupDockWindow->inAssemblyMode();
}

GpuThreadWidget *KIVMainGUI::getGpuThreadWidget()
{
    return mGpuThreadDock ? mGpuThreadDock->getGpuThreadWidget() : nullptr;
}

void KIVMainGUI::updateWatchpointView(Breakpoint *watchpoint)
{
    if (mWatchpointView && watchpoint)
        mWatchpointView->update(watchpoint);
}

bool KIVMainGUI::getFortranModulesCurrentGeneration(unsigned int &generation)
{
    FortranModulesPane *pane = getFortranModulesPane();
    if (!pane)
        return false;
    generation = pane->getCurrentGeneration();
    return true;
}

void KIVMainGUI::receiveFortranModules(const QStringList &modules, unsigned int generation)
{
    if (!mSessionStarted || !mFortranModulesPane)
        return;
    mFortranModulesPane->setModules(modules, generation);
    if (modules.isEmpty())
        return;
    mFortranModulesShown = true;
    if (mFortranModulesDock)
        mainWindow().setDockWidgetVisible(mFortranModulesDock, true);
}

void KIVMainGUI::receiveFortranModuleEntries(const QString &module, const QStringList &names,
                                             const QStringList &types, unsigned int generation)
{
    if (!mSessionStarted || !mFortranModulesPane)
        return;
    mFortranModulesPane->addModuleEntries(module, names, types, generation);
}

BreakpointWatcher *KIVMainGUI::connectBreakpointWatcher(BreakpointWatcher *watcher)
{
    if (watcher)
        connect(watcher, &BreakpointWatcher::error, this, &MainGUI::reportException);
    return watcher;
}

void KIVMainGUI::connectValueWatcher(QObject *receiver, const char *member)
{
    if (!receiver)
        return;
    const char *slot = member ? member : SLOT(updateValueWatcher());
    for (const char *signal : {SIGNAL(processChanged()), SIGNAL(threadChanged()),
                               SIGNAL(gpuThreadChanged()), SIGNAL(stackChanged())}) {
        const bool connected = connect(this, signal, receiver, slot);
        Q_ASSERT_X(connected, "connectValueWatcher", slot);
        Q_UNUSED(connected)
    }
}

void KIVMainGUI::disconnectValueWatcher(QObject *receiver, const char *member)
{
    if (!receiver)
        return;
    const char *slot = member ? member : SLOT(updateValueWatcher());
    for (const char *signal : {SIGNAL(processChanged()), SIGNAL(threadChanged()),
                               SIGNAL(gpuThreadChanged()), SIGNAL(stackChanged())})
        disconnect(this, signal, receiver, slot);
}

void KIVMainGUI::updateListOfGroups()
{
    if (!mSessionStarted || !m_groupSelector)
        return;
    m_groupSelector->clear();
    if (m_groupsMenu) {
        // The menu's actions belong to it; the action group forgets them
        // as they go.
        for (QAction *action : m_groupsMenu->actions())
            delete action;
        m_groupsMenu->clear();
    }
    QStringList names;
    for (int i = 0; i < VProcessGroup::getTotal(); ++i) {
        if (const VProcessGroup *group = VProcessGroup::getVProcessGroup(i))
            names.append(group->getName());
    }
    m_groupSelector->addItems(names);
    QList<QAction *> actions;
    if (m_groupsMenu) {
        for (const QString &name : qAsConst(names)) {
            QAction *action = m_groupsMenu->addAction(name);
            if (mGroupActions)
                mGroupActions->addAction(action);
            action->setCheckable(true);
            actions.append(action);
        }
    }
    int current = 0;
    if (const VProcessGroup *group = VProcessGroup::getCurrent()) {
        current = m_groupSelector->findText(group->getName(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (current < 0)
            return;
    }
    if (current < m_groupSelector->count())
        m_groupSelector->setCurrentIndex(current);
    if (current < actions.size())
        actions.at(current)->setChecked(true);
}

void KIVMainGUI::groupAdded(VProcessGroup *group)
{
    if (group)
        connect(group, &VProcessGroup::played, this, &MainGUI::processGroupPlayed,
                Qt::UniqueConnection);
    updateListOfGroups();
}

void KIVMainGUI::groupDeleted()
{
    updateListOfGroups();
    rebuildProcessGroupLineBuffers();
}

void KIVMainGUI::rememberRanksHaveBeenChanged(const QString &expression)
{
    if (mGroupDockWindow && mGroupDockWindow->getViewer())
        mGroupDockWindow->getViewer()->setRanksChanged(true, expression);
    if (mInitialSessionText.isEmpty())
        return;
    // The saved groups, breakpoints and the like apply to the new ranks.
    Saveable::loadSettings(mInitialSessionText, Saveable::LoadEarly, QString(), false);
    Saveable::loadSettings(mInitialSessionText, Saveable::LoadLate, QString(), false);
    mInitialSessionText.clear();
}

void KIVMainGUI::psvModelChanged(PSVResponseBase *answer)
{
    if (!answer)
        return;
    createLineBuffers(answer->root());
    rebuildProcessGroupLineBuffers();
}

KIVMainGUI::~KIVMainGUI()
{
    // The message-queue system has no parent; the rest belongs to the
    // main window and to this object.
    if (mBreakpointModel)
        mBreakpointModel->setPauseQuestion(nullptr);
    if (sInstance == this)
        sInstance = nullptr;
}

version_control::Manager *KIVMainGUI::createVersionControlManager()
{
    return new KIVVersionControlManager(Portal::getSourceCodeReaderInstance(), this,
                                        &mainWindow(), mFileVariablesCache, getFileIndex());
}

ArgumentApplier *KIVMainGUI::createArgumentApplier(const ArgParser &parser, KIVConfig *config,
                                                  bool nonInteractive, bool resetUnspecified,
                                                  FrontendApplicationProperties *properties) const
{
    // That applier reads the debugger parser's own options; another parser
    // gets the shared applier.
    if (!dynamic_cast<const KIVArgParser *>(&parser))
        return MainGUI::createArgumentApplier(parser, config, nonInteractive, resetUnspecified,
                                              properties);
    return new KIVArgumentApplier(parser, config, nonInteractive, resetUnspecified, properties);
}

KIVRun *KIVMainGUI::createRunDialog(QWidget *parent)
{
    auto *dialog = new KIVRunDialog(this, parent);
    m_runDialog = dialog;
    connectRunDialogToFileMenu(dialog);
    connect(dialog, &QDialog::rejected, this, &KIVMainGUI::restoreSettingsBeforeLoad);
    const auto keepLoaded = [this] {
        mSettingsBeforeLoad.clear();
        mSessionTextBeforeLoad.clear();
    };
    connect(dialog, &KIVRun::run, this, keepLoaded);
    connect(dialog, &QDialog::accepted, this, keepLoaded);
    return dialog;
}

bool KIVMainGUI::showMemoryDebuggerOptions()
{
    // A running session answers for its own processes, once they are
    // paused; a run about to start, from what the run dialog says.
    KIVConfig *config = KIVConfig::getInstance();
    const KIVRun *run = m_runDialog;
    bool mpi = false;
    CompactSet<int> ranks;
    bool gpu = false;
    if (mSessionStarted) {
        if (!pauseAllForMemoryDebuggerOptions())
            return false;
        mpi = config && config->isMPIEnabled();
        ranks = VProcess::getAllRanks();
        gpu = config && config->isCudaEnabled();
    } else {
        mpi = run && run->isMPIEnabled();
        // The job as the dialog shows it, not yet stored.
        const int processes = run ? run->getShownNumProcesses() : 0;
        if (processes > 0)
            ranks.insertRange(Range<int>(0, processes));
        gpu = run && run->isCudaEnabled();
    }
    bool preload = true;
    if (mpi)
        preload = config
            && config->getMPIVersionInfo().canPreload(MPIVersionInfo::MemoryDebuggingLibrary);

    MemoryDebuggerOptions dialog(ranks, &mainWindow(), gpu, preload);
    connect(&dialog, &MemoryDebuggerOptions::launchAssistant, this, &MainGUI::launchAssistant);
    return execMemoryDebuggerOptions(dialog);
}

bool KIVMainGUI::execMemoryDebuggerOptions(MemoryDebuggerOptions &dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

// Out of line: readers of this header need not see the run dialog's class.
KIVRun *KIVMainGUI::getRunDialog() const
{
    return m_runDialog;
}
