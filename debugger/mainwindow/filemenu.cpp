/*
 * Builds the File menu in the constructor and then keeps its session entries in step with the
 * debugger's state. The session and run-dialog notifications record flags and end in
 * updateNewSessionMenuItems, which recomputes the four new-session entries from all conditions
 * together. Save, Restart, End and Change Attached are switched directly by sessionStarted and
 * sessionFinished. The setAllow methods are a separate layer that works on visibility, or on the
 * submenu as a whole.
 */
#include "debugger/mainwindow/filemenu.h"

#include "common/config/kivconfig.h"
#include "common/editor/editormanager.h"
#include "common/mainwindow/mainwindow.h"
#include "common/portal/portal.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/startup/zorvanetool.h"
#include "common/vcs/ui/buildmanager.h"
#include "common/vcs/ui/manager.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/session/morphable.h"

#include <QAction>

FileMenu::FileMenu(QMenu *fileMenu, KIVMainGUI *mainWindow, QWidget *parent) : QMenu(parent)
{
    // The submenu and its entries belong to fileMenu, not to this object, which keeps plain
    // pointers to them. fileMenu therefore has to outlive the calls made here.
    mNewMenu = new QMenu(tr("&New Session..."), fileMenu);
    mNewMenu->setObjectName(QStringLiteral("NewMenu"));
    fileMenu->addMenu(mNewMenu);
    mRunAction = mNewMenu->addAction(tr("&Run..."));
    mManualLaunchAction = mNewMenu->addAction(tr("&Manual Launch..."));
    mAttachAction = mNewMenu->addAction(tr("&Attach..."));
    mOpenCoreAction = mNewMenu->addAction(tr("&Open Core..."));

    mLoadSessionAction = fileMenu->addAction(tr("&Load Session..."));
    mSaveSessionAction = fileMenu->addAction(tr("&Save Session..."));
    mRestartSessionAction = fileMenu->addAction(tr("&Restart Session..."));
    mChangeAttachedAction = fileMenu->addAction(tr("&Change Attached Processes..."));
    mEndSessionAction = fileMenu->addAction(tr("&End Session"));

    // Without a controller the entries are still created, so the enabling code does not meet a
    // null action, but nothing is connected to them.
    if (mainWindow) {
        connect(mRunAction, &QAction::triggered, mainWindow, &KIVMainGUI::showKIVRunDialog);
        connect(mManualLaunchAction, &QAction::triggered, mainWindow,
                &KIVMainGUI::showManualLaunchDialog);
        // The attach, core, restart and change-attached slots come with the
        // controller's attach and restart code; reached by name.
        connect(mAttachAction, SIGNAL(triggered()), mainWindow, SLOT(showAttachDialog()));
        connect(mOpenCoreAction, SIGNAL(triggered()), mainWindow, SLOT(showCoreDialog()));
        connect(mLoadSessionAction, &QAction::triggered, mainWindow,
                qOverload<>(&KIVMainGUI::loadSession));
        connect(mSaveSessionAction, &QAction::triggered, mainWindow,
                qOverload<>(&KIVMainGUI::saveSession));
        connect(mRestartSessionAction, SIGNAL(triggered()), mainWindow, SLOT(restartSession()));
        connect(mChangeAttachedAction, SIGNAL(triggered()), mainWindow,
                SLOT(showChangeAttachedProcessesDialog()));
        connect(mEndSessionAction, &QAction::triggered, mainWindow,
                &MainGUI::killSessionFromFileButton);
    }

    fileMenu->addSeparator();
    // A group whose manager is missing adds nothing. The separators around it then stand next to
    // each other, which QMenu by default draws as one.
    if (EditorManager *editors = mainWindow ? mainWindow->getEditorManager() : nullptr)
        fileMenu->addActions(editors->fileActions());
    fileMenu->addSeparator();
    if (BuildManager *build = mainWindow ? mainWindow->getBuildManager() : nullptr) {
        fileMenu->addAction(build->createBuildAction(false, true));
        fileMenu->addAction(build->createConfigureBuildAction());
    }
    fileMenu->addSeparator();
    if (version_control::Manager *vcs = mainWindow ? mainWindow->getVersionControlManager()
                                                   : nullptr)
        fileMenu->addActions(vcs->fileActions());
    fileMenu->addSeparator();

    mOptionsAction = fileMenu->addAction(tr("&Options..."));
    mImportConfigAction = fileMenu->addAction(tr("&Import Configuration File..."));
    fileMenu->addSeparator();
    QAction *quit = fileMenu->addAction(tr("&Quit"));
    if (mainWindow) {
        connect(mOptionsAction, &QAction::triggered, mainWindow, qOverload<>(&MainGUI::showOptions));
        connect(mImportConfigAction, &QAction::triggered, mainWindow,
                &MainGUI::onImportConfigClicked);
        // Quit closes the window rather than ending the application directly, so the window's
        // close event still runs and can refuse.
        connect(quit, &QAction::triggered, &mainWindow->mainWindow(), &QWidget::close);
    }

    // Cleared before sessionFinished, whose last step reads this flag. That call also puts the
    // entries into their no-session state.
    mRunDialogShowing = false;
    sessionFinished();
}

FileMenu::~FileMenu() = default;

QList<QAction *> FileMenu::newSessionActions() const
{
    return {mRunAction, mManualLaunchAction, mAttachAction, mOpenCoreAction};
}

void FileMenu::setAllowSessionControls(bool allow)
{
    for (QAction *action : {mRestartSessionAction, mEndSessionAction, mChangeAttachedAction})
        action->setVisible(allow);
}

void FileMenu::setAllowSessionSaveLoad(bool allow)
{
    mLoadSessionAction->setVisible(allow);
    mSaveSessionAction->setVisible(allow);
}

void FileMenu::setAllowOpenCoreFile(bool allow)
{
    mOpenCoreAction->setVisible(allow);
}

// Works on the submenu as a whole, while updateNewSessionMenuItems works on the four entries
// inside it; an entry can be chosen from the menu only when both allow it. An open submenu is
// closed first so that it does not stay on screen under a disabled parent entry.
void FileMenu::setAllowNewSessionControls(bool allow)
{
    if (mNewMenu->isVisible())
        mNewMenu->close();
    mNewMenu->setEnabled(allow);
}

void FileMenu::sessionInitiating()
{
    mSessionInitiating = true;
    updateNewSessionMenuItems();
}

void FileMenu::sessionStarted()
{
    const KIVConfig *config = KIVConfig::getInstance();
    const bool brisk = config && config->briskLaunchMode;
    const bool attach = config && config->attachModeEnabled;
    const bool manual = config && config->manualLaunchModeEnabled;
    const bool once = config && config->isRunOnce();

    mSaveSessionAction->setEnabled(true);
    // A Brisk Launch session ends from the remote side unless it forwards.
    if (RemoteLaunchManager::isForwarding(Portal::getInstance()) || !brisk)
        mEndSessionAction->setEnabled(true);
    // Attach mode, manual launch, a core file and a run-once run each rule out a restart.
    mRestartSessionAction->setEnabled(!attach && !manual && !Morphable::isCoreMode() && !once);
    // attach is true only when config is not null, so the short-circuit guards the read of
    // attachList.
    mChangeAttachedAction->setEnabled(attach && !config->attachList.isEmpty());
    mSessionStarted = true;
    updateNewSessionMenuItems();
}

void FileMenu::sessionFinished()
{
    for (QAction *action :
         {mSaveSessionAction, mRestartSessionAction, mEndSessionAction, mChangeAttachedAction})
        action->setEnabled(false);
    mSessionInitiating = false;
    mSessionStarted = false;
    updateNewSessionMenuItems();
}

void FileMenu::runDialogShowing()
{
    mRunDialogShowing = true;
    updateNewSessionMenuItems();
}

void FileMenu::runDialogHiding()
{
    mRunDialogShowing = false;
    updateNewSessionMenuItems();
}

void FileMenu::updateNewSessionMenuItems()
{
    const Portal *portal = Portal::getInstance();
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    const KIVConfig *config = KIVConfig::getInstance();
    // A session counts as half started while initiating is true and started is false. So
    // sessionInitiating disables the entries, sessionStarted makes both flags true and lifts that
    // block, and sessionFinished returns both to false. Without a portal the entries stay
    // disabled, whereas a missing config blocks nothing.
    const bool enabled = portal
        && portal->hasBackendSupport(tool ? tool->getCanonicalName() : QString())
        && !(mSessionInitiating && !mSessionStarted) && !mRunDialogShowing
        && !(config && config->isRunOnce()) && !(config && config->briskLaunchMode);
    for (QAction *action : newSessionActions())
        action->setEnabled(enabled);
}
