/*
 * Builds the menu once in the constructor and from then on only switches entries on and off. The
 * profile entries are wired straight to the controller, so the menu itself carries out no command.
 * Each phase slot stores its flags and calls updateMenuItems, which works out the states afresh
 * from all of them, so overlapping phases may begin and end in any order.
 */
#include "profiler/mainwindow/lumfilemenu.h"

#include "common/editor/editormanager.h"
#include "common/vcs/ui/buildmanager.h"
#include "common/vcs/ui/manager.h"
#include "profiler/mainwindow/lummaingui.h"

#include <QAction>

LUMFileMenu::LUMFileMenu(LUMMainGUI *controller, bool briskLaunch, QWidget *parent)
    : QMenu(parent)
    , mBriskLaunch(briskLaunch)
{
    setObjectName(QStringLiteral("SessionMenu"));
    mLoadAction = addEntry(tr("&Load Profile Data..."));
    mSaveAction = addEntry(tr("Sa&ve Profile Data As..."));
    mExportJsonAction = addEntry(tr("Export Profile Data As &JSON"));
    mCloseAction = addEntry(tr("Clos&e Profile"));
    mRestartAction = addEntry(tr("&Restart Profiling..."));
    addSeparator();
    // Without a controller or an editor manager the group is left out; QMenu shows adjoining
    // separators as one by default, so an empty group leaves no double line.
    if (EditorManager *editors = controller ? controller->getEditorManager() : nullptr)
        addActions(editors->fileActions());
    addSeparator();
    if (BuildManager *build = controller ? controller->getBuildManager() : nullptr) {
        addAction(build->createBuildAction(false, true));
        addAction(build->createConfigureBuildAction());
    }
    addSeparator();
    if (version_control::Manager *vcs = controller ? controller->getVersionControlManager()
                                                   : nullptr)
        addActions(vcs->fileActions());
    addSeparator();
    mOptionsAction = addEntry(tr("O&ptions..."));
    mCpuMetricsAction = addEntry(tr("Co&nfigure Perf Metrics..."));
    // Kept here on platforms that move configuration entries elsewhere.
    mCpuMetricsAction->setMenuRole(QAction::NoRole);
    addSeparator();
    mQuitAction = addEntry(tr("&Quit"));

    if (controller) {
        connect(mLoadAction, &QAction::triggered, controller,
                &LUMMainGUI::onUserRequestedLoadProfileFile);
        // The controller also has a saveProfileFile signal taking a file name and a mode;
        // qOverload<>() picks the slot without arguments, where the bare name would be ambiguous.
        connect(mSaveAction, &QAction::triggered, controller,
                qOverload<>(&LUMMainGUI::saveProfileFile));
        connect(mExportJsonAction, &QAction::triggered, controller,
                qOverload<>(&LUMMainGUI::exportJson));
        connect(mCloseAction, &QAction::triggered, controller,
                &LUMMainGUI::onUserRequestedCloseProfileFile);
        connect(mRestartAction, &QAction::triggered, controller,
                &LUMMainGUI::restartProfiling);
        connect(mOptionsAction, &QAction::triggered, controller,
                qOverload<>(&MainGUI::showOptions));
        connect(mCpuMetricsAction, &QAction::triggered, controller,
                &LUMMainGUI::showCpuMetricConfigDialog);
        connect(mQuitAction, &QAction::triggered, controller,
                &LUMMainGUI::onUserRequestedQuit);
    }
    updateMenuItems();
}

LUMFileMenu::~LUMFileMenu() = default;

QAction *LUMFileMenu::addEntry(const QString &text)
{
    // The new action is a child of the menu, so the stored pointers hold as long as the menu does.
    QAction *action = addAction(text);
    action->setShortcut(QKeySequence());
    return action;
}

// Options and Quit are left alone. With mExploring as the only flag set, save, export, close and
// restart are on, loading is on too, and the metric configuration is off.
void LUMFileMenu::updateMenuItems()
{
    const bool session = mSessionInitiating || mSessionStarted;
    for (QAction *action : {mSaveAction, mExportJsonAction, mCloseAction, mRestartAction})
        action->setEnabled(mExploring);
    mLoadAction->setEnabled(!mBriskLaunch && !session && !mLoadingProfile && !mRunDialogShowing);
    mCpuMetricsAction->setEnabled(!session && !mLoadingProfile && !mExploring);
}

void LUMFileMenu::sessionInitiating()
{
    mSessionInitiating = true;
    updateMenuItems();
}

void LUMFileMenu::sessionStarted()
{
    mSessionStarted = true;
    updateMenuItems();
}

void LUMFileMenu::sessionFinished()
{
    // sessionStarted leaves mSessionInitiating set, so clearing mSessionStarted alone would keep
    // loading and the metric configuration disabled after the session.
    mSessionInitiating = false;
    mSessionStarted = false;
    updateMenuItems();
}

void LUMFileMenu::runDialogShowing()
{
    mRunDialogShowing = true;
    updateMenuItems();
}

void LUMFileMenu::runDialogHiding()
{
    mRunDialogShowing = false;
    updateMenuItems();
}

void LUMFileMenu::explorePhaseStarted()
{
    mExploring = true;
    updateMenuItems();
}

void LUMFileMenu::explorePhaseFinished()
{
    mExploring = false;
    updateMenuItems();
}

void LUMFileMenu::loadProfilePhaseStarted()
{
    mLoadingProfile = true;
    updateMenuItems();
}

void LUMFileMenu::loadProfilePhaseFinished()
{
    mLoadingProfile = false;
    updateMenuItems();
}
