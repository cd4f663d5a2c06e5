/*
 * Builds the profiler window's menus and keeps their entries in step with whether a profile is
 * being explored. Entries take their first enabled state from mExploring when they are made; after
 * that the explore phase signals or the handler run before the Window menu opens bring them up to
 * date. The View and Window menus extend what MainGUI builds, while the File menu is made here and
 * told of session, load and explore phases by signals. Requests to load, close or quit first pass
 * the same prompt for unsaved changes.
 */
#include "profiler/mainwindow/lummaingui.h"

#include "common/config/kivconfig.h"
#include "common/editor/editormanager.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/toggleaction.h"
#include "common/run/kivrun.h"
#include "debugger/session/vsystem2.h"
#include "profiler/mainwindow/lineinformationwidget.h"
#include "profiler/mainwindow/lumfilemenu.h"
#include "profiler/mainwindow/spetableswidget.h"
#include "profiler/timelines/panel/metricview.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

// The base builds its bar first, so that insertBeforeWindowMenu can find a Window entry to go in
// front of. Each menu is inserted directly before that same entry, so the order of the calls is
// the order from left to right: Metrics, then Reports.
void LUMMainGUI::initMenuBar()
{
    MainGUI::initMenuBar();
    initMetricsMenu();
    initReportsMenu();
    initCompilerRemarksMenu();
    connect(this, &LUMMainGUI::explorePhaseStarted, this, [this] { setExploreMenusEnabled(true); });
    connect(this, &LUMMainGUI::explorePhaseFinished, this,
            [this] { setExploreMenusEnabled(false); });
}

void LUMMainGUI::setExploreMenusEnabled(bool exploring)
{
    // Any of these can still be null: the first three are set when their menus are inserted, the
    // last by initViewMenu. An action made later reads mExploring for itself, so skipping it here
    // loses nothing.
    for (QAction *action : {mMetricsMenuAction, mReportsMenuAction, mCompilerRemarksMenuAction,
                            mProcessesAndCoresAction}) {
        if (action)
            action->setEnabled(exploring);
    }
}

QAction *LUMMainGUI::insertBeforeWindowMenu(QMenu *menu)
{
    // Without a Window entry the menu goes to the end of the bar. The returned action stands for
    // the whole menu, so disabling it greys the title and keeps the menu from opening.
    QAction *action = mWindowMenuAction ? mWindow.menuBar()->insertMenu(mWindowMenuAction, menu)
                                        : mWindow.menuBar()->addMenu(menu);
    action->setEnabled(mExploring);
    return action;
}

void LUMMainGUI::initMetricsMenu()
{
    // A menu that already exists is kept with whatever entries it has, and only its title and its
    // place in the bar are set.
    if (!mMetricsMenu) {
        mMetricsMenu = new QMenu(&mWindow);
        mMetricsMenu->setObjectName(QStringLiteral("LUMMainGUI::mMetricsMenu"));
    }
    mMetricsMenu->setTitle(tr("&Metrics"));
    mMetricsMenuAction = insertBeforeWindowMenu(mMetricsMenu);
}

void LUMMainGUI::initReportsMenu()
{
    mReportsMenu = new QMenu(tr("&Reports"), &mWindow);
    mReportsMenu->setObjectName(QStringLiteral("LUMMainGUI::mReportsMenu"));
    mReportsMenuAction = insertBeforeWindowMenu(mReportsMenu);
    // QMenu hides separators at the start and end of a menu by default, so this one and the last
    // one show only once other entries stand outside them.
    mReportsMenu->addSeparator();
    connect(mReportsMenu->addAction(tr("View &HTML Yardstick in browser")), &QAction::triggered,
            this, &LUMMainGUI::openHtmlYardstick);
    connect(mReportsMenu->addAction(tr("View &Text Yardstick in dialog")), &QAction::triggered,
            this, &LUMMainGUI::openTxtYardstick);
    connect(mReportsMenu->addAction(tr("&Export Yardstick...")), &QAction::triggered, this,
            &LUMMainGUI::showExportToLocalHostYardstickDialog);
    mReportsMenu->addSeparator();
}

void LUMMainGUI::initFileMenu(KIVConfig *config)
{
    // A null config counts as brisk launch mode being off.
    auto *menu = new LUMFileMenu(this, config && config->briskLaunchMode, &mWindow);
    // Both members point to the same menu: mLumFileMenu gives access to the slots of LUMFileMenu,
    // mFileMenu serves code that knows only the base's menu.
    mLumFileMenu = menu;
    mFileMenu = menu;
    connect(this, &MainGUI::sessionTerminated, menu, &LUMFileMenu::sessionFinished);
    connect(this, &MainGUI::sessionInitiating, menu, &LUMFileMenu::sessionInitiating);
    connect(this, &MainGUI::sessionStartupComplete, menu, &LUMFileMenu::sessionStarted);
    connect(this, &LUMMainGUI::explorePhaseStarted, menu, &LUMFileMenu::explorePhaseStarted);
    connect(this, &LUMMainGUI::explorePhaseFinished, menu, &LUMFileMenu::explorePhaseFinished);
    connect(this, &LUMMainGUI::loadProfilePhaseStarted, menu,
            &LUMFileMenu::loadProfilePhaseStarted);
    connect(this, &LUMMainGUI::loadProfilePhaseFinished, menu,
            &LUMFileMenu::loadProfilePhaseFinished);
    // A run dialog not made yet is wired when it is.
    connectRunDialogToFileMenu(mRunDialog);
    menu->setTitle(tr("&File"));
    mFileMenuAction = mWindow.menuBar()->addMenu(menu);
    // A menu made while a profile is already open has missed the signal, so it is told directly.
    if (mExploring)
        menu->explorePhaseStarted();
}

void LUMMainGUI::connectRunDialogToFileMenu(KIVRun *run)
{
    // The menu and the run dialog can be made in either order. Whichever call finds both does the
    // wiring, and the unique connections keep a repeated call from running the slots twice for one
    // signal.
    if (!run || !mLumFileMenu)
        return;
    connect(run, &KIVRun::showing, mLumFileMenu.data(), &LUMFileMenu::runDialogShowing,
            Qt::UniqueConnection);
    connect(run, &KIVRun::hiding, mLumFileMenu.data(), &LUMFileMenu::runDialogHiding,
            Qt::UniqueConnection);
}

LUMFileMenu *LUMMainGUI::lumFileMenu() const
{
    return mLumFileMenu;
}

void LUMMainGUI::initViewMenu(KIVConfig *config)
{
    MainGUI::initViewMenu(config);
    mViewMenu->addAction(mProgramDetailsAction);
    mViewMenu->addAction(mMpiCallMetricsAction);
    mViewMenu->addAction(mThreadAffinityAdvisorAction);
    mViewMenu->addAction(mMpiCommMatrixAction);
    mProcessesAndCoresAction = new QAction(tr("Processes and &Cores"), this);
    mProcessesAndCoresAction->setObjectName(QStringLiteral("LUMMainGUI::mProcessesAndCoresAction"));
    // Later changes come through setExploreMenusEnabled, which handles this action along with the
    // menus.
    mProcessesAndCoresAction->setEnabled(mExploring);
    connect(mProcessesAndCoresAction, &QAction::triggered, this,
            &LUMMainGUI::showProcessesAndCoresDialog);
    mViewMenu->addAction(mProcessesAndCoresAction);
    mViewMenu->addSeparator();
    mViewMenu->addAction(mMainThreadOnlyAction);
    mViewMenu->addAction(mThreadsViewAction);
    mViewMenu->addAction(mOpenMPViewAction);
    mViewMenu->addSeparator();
    mViewMenu->addAction(mRegionsViewEnabledAction);
    // setChecked emits toggled when it changes the state, so slots already connected to this
    // action run while the menu is being built.
    mThreadsViewAction->setChecked(true);
    mViewMenu->addSeparator();
}

void LUMMainGUI::initWindowMenu(KIVConfig *config)
{
    MainGUI::initWindowMenu(config);
    // The stacks docks that exist: which one the entry toggles follows the
    // view mode.
    QMap<QString, QDockWidget *> stacks;
    if (mPSVDock)
        stacks.insert(tr("&Stacks (pthreads)"), mPSVDock);
    if (mMainThreadOnlyPSVDock)
        stacks.insert(tr("&Stacks (main thread)"), mMainThreadOnlyPSVDock);
    if (mOmpPSVDock)
        stacks.insert(tr("&Stacks (OpenMP)"), mOmpPSVDock);
    mStacksToggleAction = new MultiWidgetToggleAction(mWindowMenu, stacks, tr("Stacks"), true);
    mStacksToggleAction->setObjectName(QStringLiteral("LUMMainGUI::mStacksToggleAction"));
    mStacksToggleAction->setEnabled(mExploring);
    mWindowMenu->addAction(mStacksToggleAction);

    // Both lists are filled afresh below, so a second call does not leave toggles of an earlier
    // menu in them.
    mDockToggles.clear();
    mProfileDockToggles.clear();
    // A dock that was not made gets no entry and yields null, so the calls below need no checks of
    // their own. A new toggle goes into mDockToggles, which refreshes its state, and into
    // mProfileDockToggles, which ties its enabled state to the dock's.
    const auto addToggle = [this](QDockWidget *dock, const QString &text) -> ToggleAction * {
        if (!dock)
            return nullptr;
        auto *toggle = new ToggleAction(mWindowMenu, dock, text, true);
        toggle->setEnabled(mExploring);
        mWindowMenu->addAction(toggle);
        mDockToggles.append(toggle);
        mProfileDockToggles.append({toggle, dock});
        return toggle;
    };
    addToggle(mOmpRegionsPSVDock, tr("&OpenMP Regions"));
    mProjectFilesToggleAction = addToggle(mProjectFilesDock, tr("P&roject Files"));
    // The project files follow the explore flag instead.
    if (mProjectFilesToggleAction)
        mProfileDockToggles.removeLast();
    addToggle(mFunctionsDock, tr("&Functions"));
    addToggle(mLibraryDock, tr("Li&braries"));
    addToggle(mGpuPSVDock, tr("&GPU Kernels"));
    addToggle(mGpuMemPSVDock, tr("&GPU Memory Transfers"));
    addToggle(mRegionsDock, tr("&Regions"));
    addToggle(mLineInformationWidget, tr("Selected &Line(s)"));
    addToggle(mSpeTablesWidget, tr("SPE Tables"));
    if (mTakeScreenshotAction)
        mTakeScreenshotAction->setEnabled(mExploring);
}

// Runs each time the menu opens, because docks can be enabled, disabled or hidden without their
// entries being told. For example, clearWidgets disables the profile's docks, and their entries
// turn grey here at the next opening.
void LUMMainGUI::windowMenuAboutToShow()
{
    MainGUI::windowMenuAboutToShow();
    if (mTakeScreenshotAction)
        mTakeScreenshotAction->setEnabled(mExploring);
    if (mStacksToggleAction)
        mStacksToggleAction->setEnabled(mExploring);
    // The profile's docks are usable exactly when the explore display
    // enabled them.
    for (const auto &toggle : qAsConst(mProfileDockToggles)) {
        if (toggle.first && toggle.second)
            toggle.first->setEnabled(toggle.second->isEnabled());
    }
    if (mStacksToggleAction)
        mStacksToggleAction->update();
    if (mProjectFilesToggleAction)
        mProjectFilesToggleAction->setEnabled(mExploring);
    for (ToggleAction *toggle : qAsConst(mDockToggles)) {
        if (toggle)
            toggle->update();
    }
}

void LUMMainGUI::updateSearchActionsAndMenu()
{
    MainGUI::updateSearchActionsAndMenu();
    for (QAction *action : {mFindInFilesAction, mSwitchHeaderSourceAction}) {
        if (action)
            action->setEnabled(mExploring);
    }
    if (mExploring)
        return;
    // Outside exploring these two are forced off. While exploring, the state the base has just
    // given them stands, so the base call has to come first.
    for (QAction *action : {mGotoLineAction, mFindAction}) {
        if (action)
            action->setEnabled(false);
    }
}

// The order matters: restoring the state moves and re-tabs docks, so raising the stacks and
// resetting the time line before it would be undone. QMainWindow also rejects a state whose
// version differs from the one it was saved with, so saving must use ExploreWindowStateVersion
// too.
void LUMMainGUI::resetWindowLayout()
{
    if (!mExploring)
        return;
    // The layout the profile opened with: its docks where the explore
    // display put them, at the sizes they had.
    if (!mExploreWindowState.isEmpty())
        mWindow.restoreState(mExploreWindowState, ExploreWindowStateVersion);
    // The view mode's stacks in front of their tabs, raised as the explore
    // display raised them once it was laid out.
    updateViewModeEnabledStatus(true);
    // The time line's default rows at their default heights; the view asks
    // for the dock to be fitted to them, as at any of its resets.
    if (mMetricViewWidget)
        mMetricViewWidget->resetWindowLayout();
}

void LUMMainGUI::setRegionsFocusedTimeGlyphModeEnabled(bool enabled)
{
    if (mRegionsViewEnabledAction)
        mRegionsViewEnabledAction->setChecked(enabled);
}

// True means the caller may leave the profile. Without an editor manager there are no edits to ask
// about.
bool LUMMainGUI::unsavedChangesAllowGoingOn()
{
    EditorManager *editors = getEditorManager();
    return !editors || editors->promptAndSaveUnsavedChanges(QMessageBox::Discard);
}

void LUMMainGUI::onUserRequestedLoadProfileFile()
{
    if (unsavedChangesAllowGoingOn())
        loadProfileFile();
}

void LUMMainGUI::onUserRequestedCloseProfileFile()
{
    if (unsavedChangesAllowGoingOn())
        endExplorePhase(true);
}

void LUMMainGUI::onUserRequestedQuit()
{
    if (unsavedChangesAllowGoingOn())
        QCoreApplication::quit();
}
