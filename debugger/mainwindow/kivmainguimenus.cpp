// The debugger window's menus, welcome page and run dialogs, and the
// arrangement of its docks: the entries the debugger adds to the shell's
// menus, which of them are usable before each menu shows, and the layout
// saved when the window closes and restored when it is built.
#include "kivmaingui.h"

#include "debugger/control/messagequeuedialog.h"

#include "common/config/kivconfig.h"
#include "common/config/nomenclature.h"
#include "common/dialogs/optionsdialog.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/toggleaction.h"
#include "common/plist/kivprocessdetails.h"
#include "common/run/kivrun.h"
#include "common/startup/argparser.h"
#include "debugger/control/gputhreadwidget.h"
#include "debugger/control/kernelprogressview.h"
#include "debugger/mainwindow/filemenu.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivrawcommand.h"
#include "debugger/mainwindow/kivwelcomepage.h"
#include "debugger/mainwindow/threaddockwindow.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vsystem2.h"
#include "debugger/variables/cpcactor.h"
#include "debugger/variables/kivcurrentlineview.h"
#include "debugger/variables/kivevaluateview.h"
#include "debugger/variables/kivlocalsview.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {

// The version of the saved main window state; a layout of another version
// is not restored.
constexpr int kLayoutVersion = 310;
// The name columns' width of the default layout.
constexpr int kDefaultNameColumnWidth = 170;
// The process-control dock's title while layouts are saved and restored.
const char *const kProcessGroupsTitle = "Process Groups";

enum ComparisonMode { AcrossProcesses = 0, AcrossThreads = 1 };

} // namespace

void KIVMainGUI::initMenuBar()
{
    MainGUI::initMenuBar();
    initControlMenu();
    initToolsMenu();
}

void KIVMainGUI::initControlMenu()
{
    QMenu *menu = mGroupDockWindow ? mGroupDockWindow->popupMenu() : nullptr;
    if (!menu)
        return;
    menu->setTitle(tr("&Control"));
    mControlMenuAction = mainWindow().menuBar()->insertMenu(mWindowMenuAction, menu);
    connect(menu, &QMenu::aboutToShow, this, &KIVMainGUI::updateMenuStates);
}

QAction *KIVMainGUI::addToolsEntry(ToolsEntry entry, const QString &text, bool checkable)
{
    QMenu *menu = mToolsMenuAction->menu();
    QAction *action = menu->addAction(text);
    action->setCheckable(checkable);
    mToolsMenuActions[entry] = action;
    return action;
}

void KIVMainGUI::initToolsMenu()
{
    auto *menu = new QMenu(tr("&Tools"), &mainWindow());
    connect(menu, &QMenu::aboutToShow, this, &KIVMainGUI::toolsMenuAboutToShow);
    mToolsMenuAction = mainWindow().menuBar()->insertMenu(mWindowMenuAction, menu);

    connect(addToolsEntry(ArrayViewerTool, tr("&Multi-Dimensional Array Viewer"), false),
            &QAction::triggered, this, [this] { openMDArrayViewer(); });
    connect(addToolsEntry(ProcessDetailsTool, tr("P&rocess Details"), true), &QAction::triggered,
            this, &KIVMainGUI::toggleProcessDetails);
    // The message-queue, memory, logbook and disassembly windows come with
    // the controller's tool windows; reached by name.
    connect(addToolsEntry(MessageQueuesTool, tr("Message &Queues"), true), SIGNAL(triggered()),
            this, SLOT(toggleMessageQueueDialog()));
    connect(addToolsEntry(MemoryUsageTool, tr("&Current Memory Usage"), false),
            SIGNAL(triggered()), this, SLOT(openMemoryUsageDialog()));
    connect(addToolsEntry(MemoryStatisticsTool, tr("&Overall Memory Stats"), false),
            SIGNAL(triggered()), this, SLOT(openMemoryStatistics()));
    connect(addToolsEntry(ProcessComparisonTool, tr("Cross-&Process Comparison"), true),
            &QAction::triggered, this, &KIVMainGUI::toggleCPC);
    connect(addToolsEntry(ThreadComparisonTool, tr("Cross-&Thread Comparison"), true),
            &QAction::triggered, this, &KIVMainGUI::toggleCTC);
    connect(addToolsEntry(LogbookTool, tr("Open &Logbook"), false), SIGNAL(triggered()), this,
            SLOT(openLogbookWindow()));
    connect(addToolsEntry(DisassembleTool, tr("&Disassemble"), false), SIGNAL(triggered()), this,
            SLOT(openDisassemblyWindow()));
}

void KIVMainGUI::initFileMenu(KIVConfig *config)
{
    MainGUI::initFileMenu(config);
    QMenu *menu = mainWindow().menuBar()->addMenu(tr("&File"));
    // The shell's File menu is this one.
    mFileMenu = menu;
    mFileMenuAction = menu->menuAction();
    m_fileMenu = new FileMenu(menu, this, &mainWindow());
    FileMenu *files = m_fileMenu;
    connect(this, &MainGUI::sessionTerminated, files, &FileMenu::sessionFinished);
    connect(this, &MainGUI::sessionInitiating, files, &FileMenu::sessionInitiating);
    connect(this, &MainGUI::sessionStartupComplete, files, &FileMenu::sessionStarted);
    // The run dialog waits for its first use; it is wired when it is made.
    connectRunDialogToFileMenu(m_runDialog);
}

void KIVMainGUI::connectRunDialogToFileMenu(KIVRun *run)
{
    if (!run || !m_fileMenu)
        return;
    connect(run, &KIVRun::showing, m_fileMenu, &FileMenu::runDialogShowing, Qt::UniqueConnection);
    connect(run, &KIVRun::hiding, m_fileMenu, &FileMenu::runDialogHiding, Qt::UniqueConnection);
}

FileMenu *KIVMainGUI::getFileMenu() const
{
    return m_fileMenu;
}

void KIVMainGUI::addWindowToggle(WindowToggle toggle, QDockWidget *dock, const QString &text,
                                 bool enabled, QAction *before)
{
    if (!dock)
        return;
    auto *action = new ToggleAction(this, dock, text, enabled);
    mWindowMenu->insertAction(before, action);
    mWindowMenuToggles[toggle] = action;
}

void KIVMainGUI::initWindowMenu(KIVConfig *config)
{
    MainGUI::initWindowMenu(config);
    mWindowTogglesWelcome = isWelcomePageShowing();
    // Late docks get their entries here when made.
    if (mDocksLate)
        mWindowTogglesAt = mWindowMenu->actions().size();
    else
        addWindowToggles(nullptr);
}

void KIVMainGUI::addWindowToggles(QAction *before)
{
    const bool welcome = mWindowTogglesWelcome;
    const bool core = Morphable::isCoreMode();
    const auto add
        = [this, before](WindowToggle toggle, QDockWidget *dock, const QString &text,
                         bool enabled) { addWindowToggle(toggle, dock, text, enabled, before); };

    if (mGroupDockWindow) {
        auto *focus = new QAction(tr("Foc&us Controls"), this);
        focus->setCheckable(true);
        connect(focus, &QAction::triggered, mGroupDockWindow.data(),
                &KIVGroupDockWindow::toggleFocusControls);
        mWindowMenu->insertAction(before, focus);
        mWindowMenuToggles[FocusControlsToggle] = focus;
    }
    add(ProcessControlToggle, mGroupDockWindow, QString(), !welcome);
    add(ThreadsToggle, mThreadDock,
        QLatin1Char('&') + Nomenclature::thread(true, true, false, true),
        !welcome && Morphable::getFocusMode() != FocusGroup);
    add(GpuThreadsToggle, mGpuThreadDock, QString(), !welcome);
    const bool breakpoints = !welcome && !core;
    add(BreakpointsToggle, mBreakpointDock, tr("&Breakpoints"), breakpoints);
    add(WatchpointsToggle, mWatchpointDock, tr("&Watchpoints"), breakpoints);
    add(TracepointsToggle, mTracepointDock, tr("Tra&cepoints"), breakpoints);
    add(TracepointOutputToggle, mTracepointLogDock, tr("Tracepoint &Output"), breakpoints);
    add(LogbookToggle, mLogbookDockWidget, tr("Lo&gbook"), breakpoints);
    add(ParallelStackToggle, mPSVDock, tr("&Parallel Stack View"), !welcome);
    add(LocalsToggle, mLocalsDock, tr("&Local Variables"), !welcome);
    add(CurrentLineToggle, mCurrentLineDock, tr("Current Line(s) &Variables"), !welcome);
    add(StackToggle, mStackDock, tr("Current &Stack"), !welcome);
    add(EvaluateToggle, mEvaluateDock, tr("&Evaluate Expressions"), !welcome);
    add(ProjectFilesToggle, mProjectFilesDock, tr("Pro&ject Files"), !welcome);
    add(FortranModulesToggle, mFortranModulesDock, tr("&Fortran Modules"),
        !welcome && mFortranModulesShown);
    add(KernelProgressToggle, mKernelProgressView, QString(), !welcome);
    add(GpuDevicesToggle, mGpuDeviceDock, tr("&GPU Devices"), !welcome);
    add(RegistersToggle, mRegistersDock, tr("&Registers"), !welcome);
    add(RawCommandToggle, mRawCommand, tr("Raw Co&mmand"), !welcome && mSessionStarted);
}

void KIVMainGUI::updateMenuStates()
{
    if (mGroupDockWindow)
        mGroupDockWindow->updateCudaKernelStop();
}

bool KIVMainGUI::isMessageQueueDialogShown() const
{
    return mMessageQueueDialog && mMessageQueueDialog->isVisible();
}

void KIVMainGUI::viewMenuAboutToShow()
{
    MainGUI::viewMenuAboutToShow();
}

void KIVMainGUI::toolsMenuAboutToShow()
{
    MainGUI::toolsMenuAboutToShow();
    if (!mToolsMenuAction)
        return;
    const bool usable = !isWelcomePageShowing() && mSessionStarted;
    const bool single = Morphable::isSingleProcessMode();
    const bool group = Morphable::isGroupMode();
    const KIVConfig *config = KIVConfig::getInstance();
    const bool memory = config && config->isMemoryDebuggingActive();
    QAction *const *entry = mToolsMenuActions;

    entry[ArrayViewerTool]->setEnabled(usable);

    entry[ProcessDetailsTool]->setChecked(mProcessDetails && mProcessDetails->isVisible());
    entry[ProcessDetailsTool]->setEnabled(usable);

    entry[MessageQueuesTool]->setVisible(!single);
    if (!single) {
        entry[MessageQueuesTool]->setChecked(isMessageQueueDialogShown());
        entry[MessageQueuesTool]->setEnabled(usable && group);
    }

    entry[MemoryUsageTool]->setEnabled(usable && memory);
    entry[MemoryStatisticsTool]->setEnabled(usable && memory);

    // One comparison window serves both entries, in one mode at a time.
    const bool comparing = mCPCActor && mCPCActor->isVisible();
    const int mode = mCPCActor ? mCPCActor->getMode() : AcrossProcesses;
    if (single) {
        entry[ProcessComparisonTool]->setEnabled(false);
    } else {
        entry[ProcessComparisonTool]->setVisible(true);
        entry[ProcessComparisonTool]->setChecked(comparing && mode == AcrossProcesses);
        entry[ProcessComparisonTool]->setEnabled(usable && group);
    }
    entry[ThreadComparisonTool]->setChecked(comparing && mode == AcrossThreads);
    entry[ThreadComparisonTool]->setEnabled(usable);

    entry[DisassembleTool]->setEnabled(usable);
}

void KIVMainGUI::windowMenuAboutToShow()
{
    MainGUI::windowMenuAboutToShow();
    const bool usable = !isWelcomePageShowing();
    const bool core = Morphable::isCoreMode();
    QAction *const *toggle = mWindowMenuToggles;
    const auto setEnabled = [toggle](WindowToggle which, bool enabled) {
        if (toggle[which])
            toggle[which]->setEnabled(enabled);
    };
    // Shown with its feature, and then usable outside the welcome page.
    const auto follow = [toggle, usable](WindowToggle which, bool feature) {
        if (!toggle[which])
            return;
        toggle[which]->setVisible(feature);
        if (feature)
            toggle[which]->setEnabled(usable);
    };

    if (QAction *focus = toggle[FocusControlsToggle]) {
        focus->setVisible(!core);
        if (!core) {
            focus->setChecked(mGroupDockWindow && mGroupDockWindow->isFocusControlsVisible());
            focus->setEnabled(usable);
        }
    }
    if (!core)
        follow(ProcessControlToggle, Morphable::isGroupMode());
    setEnabled(ThreadsToggle, usable && Morphable::getFocusMode() != FocusGroup);
    if (toggle[GpuThreadsToggle])
        toggle[GpuThreadsToggle]->setVisible(Morphable::isCudaEnabledInSession());
    for (WindowToggle which : {BreakpointsToggle, WatchpointsToggle, TracepointsToggle,
                               TracepointOutputToggle, LogbookToggle})
        setEnabled(which, usable && !core);
    for (WindowToggle which : {ParallelStackToggle, LocalsToggle, CurrentLineToggle, StackToggle,
                               EvaluateToggle, ProjectFilesToggle, FortranModulesToggle,
                               RegistersToggle})
        setEnabled(which, usable);
    follow(KernelProgressToggle, Morphable::isGpuEnabledInSession());
    follow(GpuDevicesToggle, Morphable::isGpuEnabledInSession());
    setEnabled(RawCommandToggle, usable && mSessionStarted);

    for (int which = 0; which < FocusControlsToggle; ++which) {
        if (auto *dockToggle = qobject_cast<ToggleAction *>(toggle[which]))
            dockToggle->update();
    }
}

WelcomePage *KIVMainGUI::createWelcomePage(QWidget *parent)
{
    auto *page = new KIVWelcomePage(this, parent);
    connect(page, &WelcomePage::runClicked, this, &KIVMainGUI::showKIVRunDialog);
    connect(page, SIGNAL(attachClicked()), this, SLOT(showAttachDialog()));
    connect(page, SIGNAL(coreClicked()), this, SLOT(showCoreDialog()));
    connect(page, &WelcomePage::manualLaunchClicked, this, &KIVMainGUI::showManualLaunchDialog);
    return page;
}

OptionsDialog *KIVMainGUI::createOptionsDialog(QWidget *parent)
{
    return new KIVOptionsDialog(parent);
}

void KIVMainGUI::showRunDialog()
{
    showKIVRunDialog();
}

void KIVMainGUI::showKIVRunDialog()
{
    if (hasSession() && !askKillSession()) {
        if (KIVRun *run = runDialog())
            run->hide();
        return;
    }
    if (mKillingSession) {
        // finishShutdown shows it once the session has gone.
        if (KIVRun *run = runDialog())
            run->hide();
        mRunDialogAfterShutdown = true;
        return;
    }
    // Another tool's window switches to the debugger first, which runs this
    // again.
    if (!switchToKIV(SLOT(showKIVRunDialog())))
        return;
    if (KIVConfig *config = KIVConfig::getInstance())
        config->setManualLaunchModeEnabled(false);
    mRestartTimer.stop();
    MainGUI::showRunDialog();
}

void KIVMainGUI::showManualLaunchDialog()
{
    if (KIVRun *run = runDialog())
        run->hide();
    if (hasSession() && !askKillSession())
        return;
    switchToKIV(SLOT(showManualLaunchDialog()));
    if (KIVConfig *config = KIVConfig::getInstance())
        config->setManualLaunchModeEnabled(true);
    mRestartTimer.stop();
    MainGUI::showRunDialog();
}

void KIVMainGUI::raiseDockWidgets()
{
    for (QDockWidget *dock : {static_cast<QDockWidget *>(mIODock),
                              static_cast<QDockWidget *>(mPSVDock),
                              static_cast<QDockWidget *>(mCurrentLineDock.data())}) {
        if (dock)
            dock->raise();
    }
}

KIVMainGUI::ProcessDocksState KIVMainGUI::holdProcessDocks()
{
    // While the welcome page hides every dock, the window knows the
    // visibility each is to have.
    const MainWindow &window = mainWindow();
    const auto shown = [&window](QDockWidget *dock) {
        return dock && (window.areDocksHidden() ? window.isDockWidgetWanted(dock) : !dock->isHidden());
    };
    ProcessDocksState state;
    state.controlVisible = shown(mGroupDockWindow);
    state.threadsVisible = shown(mThreadDock);
    if (mGroupDockWindow) {
        state.controlTitle = mGroupDockWindow->windowTitle();
        mGroupDockWindow->setWindowTitle(QLatin1String(kProcessGroupsTitle));
    }
    return state;
}

void KIVMainGUI::restoreProcessDocks(const ProcessDocksState &state)
{
    if (mGroupDockWindow) {
        mGroupDockWindow->setWindowTitle(state.controlTitle);
        mainWindow().setDockWidgetVisible(mGroupDockWindow, state.controlVisible);
    }
    if (mThreadDock)
        mainWindow().setDockWidgetVisible(mThreadDock, state.threadsVisible);
}

void KIVMainGUI::resizeNameColumns(int currentLine, int locals, int evaluate)
{
    // A pane not built yet takes its width when it is.
    mPendingNameColumnWidths[0] = currentLine;
    mPendingNameColumnWidths[1] = locals;
    mPendingNameColumnWidths[2] = evaluate;
    if (mCurrentLineView)
        mCurrentLineView->resizeVariableNameColumn(currentLine);
    if (mLocalsView)
        mLocalsView->resizeVariableNameColumn(locals);
    if (mEvaluateView)
        mEvaluateView->resizeVariableNameColumn(evaluate);
}

void KIVMainGUI::initWindowLayout()
{
    MainGUI::initWindowLayout();
    // Late docks are laid out as they are made.
    if (mDocksLate)
        return;
    keepingProcessDocks([this] {
        // The docks take their sizes from the events of the window just
        // built; a script run drives the window itself.
        if (!mArgParser || mArgParser->getScriptFile().isEmpty())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        mDefaultLayout = mainWindow().saveState(kLayoutVersion);
        // Restored into a window not shown yet, the layout is put back
        // again once the window is up, as for late docks: the docks hidden
        // behind the welcome page keep the places it gives them.
        mSavedLayoutWaits = restoreSavedLayout();
    });
}

void KIVMainGUI::keepingProcessDocks(const std::function<void()> &change)
{
    const ProcessDocksState docks = holdProcessDocks();
    change();
    restoreProcessDocks(docks);
    FeatureDockWidget::loadedAllDockWidgets();
}

void KIVMainGUI::buildLateDocks()
{
    if (!mDocksLate)
        return;
    mDocksLate = false;
    MainWindow &window = mainWindow();
    QLayout *layout = window.layout();
    // The user goes on seeing the welcome page: nothing is painted until
    // the docks are hidden again, and the window is laid out once, with
    // every dock shown as in a window not shown yet.
    window.setUpdatesEnabled(false);
    layout->setEnabled(false);
    initDocks();
    // With their contents, as the session finds them.
    buildIOView();
    buildDockContents();
    addWindowToggles(mWindowMenu->actions().value(mWindowTogglesAt));
    window.hideDockWidgets();
    window.showWantedDockWidgets();
    keepingProcessDocks([this, &window, layout] {
        layout->setEnabled(true);
        layout->activate();
        mDefaultLayout = window.saveState(kLayoutVersion);
    });
    window.hideDockWidgets();
    window.setUpdatesEnabled(true);
    // The user's layout is laid out as the docks first show, as in a
    // window made with them.
    mSavedLayoutWaits = true;
}

void KIVMainGUI::ensureWindowContents()
{
    buildLateDocks();
    if (!mSavedLayoutWaits)
        return;
    mSavedLayoutWaits = false;
    MainWindow &window = mainWindow();
    keepingProcessDocks([this] { restoreSavedLayout(); });
    // Restoring shows the docks the layout has; they wait for the welcome
    // page to go.
    if (window.areDocksHidden())
        window.hideDockWidgets();
}

bool KIVMainGUI::restoreSavedLayout()
{
    const KIVConfig *config = KIVConfig::getInstance();
    if (!config)
        return false;
    const QByteArray saved
        = QByteArray::fromPercentEncoding(config->getDockWindows().toLocal8Bit(), '%');
    // A layout that does not restore (another version, damaged text)
    // leaves the default one.
    bool restored = false;
    if (!saved.isEmpty()) {
        // The docks the saved layout shows, and those it closes, are so
        // once the welcome page, which hides them all, goes.
        restored = mainWindow().restoreState(saved, kLayoutVersion);
        if (restored)
            mainWindow().wantDocksAsLaidOut();
        else
            qWarning("The saved window layout could not be restored; the default layout "
                     "is used");
    }
    resizeNameColumns(config->getCurrentLineVariablesNameWidth(),
                      config->getLocalVariablesNameWidth(),
                      config->getEvaluateVariablesNameWidth());
    return restored;
}

void KIVMainGUI::resetWindowLayout()
{
    keepingProcessDocks([this] { mainWindow().restoreState(mDefaultLayout, kLayoutVersion); });
    // The default layout shows every dock: those of a feature that is off
    // now (a core file's session, watches the back end lacks, no GPU) are
    // hidden again, open for the user once their feature is on.
    applyCoreModeToDocks();
    if (mWatchpointDock)
        mWatchpointDock->setFeatureEnabled(mWatchesEnabled);
    if (mKernelProgressView)
        mainWindow().setDockWidgetVisible(mKernelProgressView, Morphable::isGpuEnabledInSession());
    if (mGpuThreadDock)
        mainWindow().setDockWidgetVisible(mGpuThreadDock, Morphable::isCudaEnabledInSession());
    if (mGpuDeviceDock)
        mainWindow().setDockWidgetVisible(mGpuDeviceDock, Morphable::isGpuEnabledInSession());
    resizeNameColumns(kDefaultNameColumnWidth, kDefaultNameColumnWidth, kDefaultNameColumnWidth);
    // The tabs in front as when the docks first showed.
    if (!isWelcomePageShowing())
        raiseDockWidgets();
}

bool KIVMainGUI::onMainWindowAboutToClose()
{
    // The layout saved names every dock, where the user left it.
    ensureWindowContents();
    if (!MainGUI::onMainWindowAboutToClose())
        return false;
    if (mGroupDockWindow)
        mGroupDockWindow->setWindowTitle(QLatin1String(kProcessGroupsTitle));
    FeatureDockWidget::prepareSaveAllDockWidgets();
    KIVConfig *config = KIVConfig::getInstance();
    if (!isInteractive() || !config)
        return true;
    mainWindow().showDockWidgets();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QByteArray state = mainWindow().saveState(kLayoutVersion);
    config->setDockWindows(
        QString::fromLatin1(state.toPercentEncoding(QByteArray(), QByteArray(), '%')));
    config->setWindowSize(mainWindow().size());
    if (KIVCurrentLineView *view = getCurrentLineView())
        config->setCurrentLineVariablesNameWidth(view->variablesNameColumnWidth());
    if (KIVLocalsView *view = getLocalsView())
        config->setLocalVariablesNameWidth(view->variablesNameColumnWidth());
    if (KIVEvaluateView *view = getEvaluateView())
        config->setEvaluateVariablesNameWidth(view->variablesNameColumnWidth());
    return true;
}
