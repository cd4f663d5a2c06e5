/*
 * Assembles the main window's shared parts around a MainWindow and ties them together by signals.
 * init builds them in dependency order; costly parts such as the run, go-to-line, find and options
 * dialogs and the output view are made at first need, through getters that create them. Errors
 * from several sources meet in the reportException signal, which feeds one handler. Changes of the
 * remote connection are passed on to the parts that hold a portal. Switching between debugger and
 * profiler goes through two registered tool pointers and ends work in this logic.
 */
#include "common/mainwindow/maingui.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/dialogs/optionsdialog.h"
#include "common/editor/codeeditor.h"
#include "common/editor/codeviewcontainerproxy.h"
#include "common/editor/editormanager.h"
#include "common/editor/findinfilesdialog.h"
#include "common/editor/gotoline.h"
#include "common/errors/boxes/guiexceptionhandler.h"
#include "common/errors/systemerrorcontext.h"
#include "common/mainwindow/attachfailederror.h"
#include "common/mainwindow/featuredockwidget.h"
#include "common/mainwindow/kivoutputview.h"
#include "common/mainwindow/mainwindow.h"
#include "common/mainwindow/stoppedprocsmanager.h"
#include "common/mainwindow/targetinputview.h"
#include "common/mainwindow/welcomepage.h"
#include "common/mainwindow/zorvanetoolwithlogic.h"
#include "common/portal/portal.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/protocol/exception.h"
#include "common/remote/connection/remoteconnectionsdialog.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/remote/connection/remotelaunchuilogic.h"
#include "common/run/kivrun.h"
#include "common/config/nomenclature.h"
#include "common/startup/argparser.h"
#include "common/startup/branding.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/utils/syscalls.h"
#include "common/utils/version.h"
#include "common/utils/zorvaneglobals.h"
#include "common/vcs/ui/buildmanager.h"
#include "common/vcs/ui/manager.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/session/actorbase.h"
#include "debugger/session/vsystem2.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"
#include "platform/texteditor/fakevimhandler.h"
#include "platform/texteditor/findsystem.h"

#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QMetaMethod>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

#include <utility>

namespace {

// Taken by the first logic made after the start-up's request.
bool sDocksAfterFirstShow = false;

struct ToolInstances
{
    ZorvaneTool *debugger = nullptr;
    ZorvaneTool *profiler = nullptr;
};

ToolInstances &toolInstances()
{
    // Constructed at the first call, so a tool may register itself during static initialisation,
    // whatever the order of the source files.
    static ToolInstances instances;
    return instances;
}

MainGUI *sInstance = nullptr;

} // namespace

MainGUI::MainGUI(MainWindow &window, const ArgParser *parser, QObject *parent)
    : EditorHost(parent)
    , mWindow(window)
    , mArgParser(parser)
    , mAutoSwitchTimer(this)
    , mRestartTimer(this)
{
    mLogbookNoUserOutput = suiteEnvFlag("LOGBOOK_NO_USER_OUTPUT");
    mLogicInitialised = false;
    sInstance = this;
    // The session's actors ask the current tool's logic, not this one.
    ActorBase::setSessionRunningQuery([] {
        // Looked up at each query, so the answer follows a switch of tools; a tool without a logic
        // counts as having no session.
        const ZorvaneToolWithLogic *tool = ZorvaneToolWithLogic::currentToolWithLogic();
        return tool && tool->logic() && tool->logic()->canKillSession();
    });
    initMemberVariables();
    // The build managers' output docks go into the window of their logic.
    BuildManager::setOutputViewMaker([](EditorHost *gui, BuildManager *manager) {
        // A host of another class gets no output view.
        auto *logic = qobject_cast<MainGUI *>(gui);
        return logic ? logic->createBuildOutputView(manager) : nullptr;
    });
}

MainGUI::~MainGUI()
{
    // The shortcut belongs to the window, which outlives this logic; it
    // reaches this logic's panel.
    delete mProjectFilesShortcut;
    // Both global pointers are cleared only if they still refer to this object. A newer logic may
    // have taken them over before the old one is destroyed, and must keep them.
    if (VProcess::getVProcessListener() == this)
        VProcess::setVProcessListener(nullptr);
    if (sInstance == this)
        sInstance = nullptr;
}

MainGUI *MainGUI::instance()
{
    return sInstance;
}

void MainGUI::initMemberVariables()
{
    mSessionStarted = false;
    mAutoSwitchRank = -1;
    mAutoSwitchEnabled = true;
    mWelcomePageDisabledOnShutdown = false;
    mGroupActions = new QActionGroup(this);
    mGroupActions->setExclusive(true);
    mStatusMessageTimer.setSingleShot(true);
    // A status message whose timer is started disappears a second later.
    mStatusMessageTimer.setInterval(1000);
    connect(&mStatusMessageTimer, &QTimer::timeout, mWindow.statusBar(),
            &QStatusBar::clearMessage);
    mRestartTimer.setObjectName(QStringLiteral("RestartTimer"));
    mRestartTimer.setSingleShot(true);
}

// The order matters. The file index must exist before the code view, which passes it to the editor
// manager; the central container must exist before the welcome stack it holds; and the stack must
// exist before the code view, which places its editors there.
void MainGUI::init()
{
    setConfigFromArguments();

    if (const ZorvaneGlobals *globals = Singleton<ZorvaneGlobals>::instance()) {
        if (!globals->localConfigDir().isEmpty()) {
            mLogsDirectory = QDir(globals->localConfigDir()).filePath(QStringLiteral("logs"));
            // A directory that cannot be made only means no log files.
            QDir().mkpath(mLogsDirectory);
        }
    }

    initProjectFilesIndex();
    initNomenclature();

    mWindow.setDockOptions(QMainWindow::AllowTabbedDocks);
    for (Qt::DockWidgetArea area : {Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea,
                                    Qt::RightDockWidgetArea, Qt::LeftDockWidgetArea})
        mWindow.setTabPosition(area, QTabWidget::North);

    initCentralWidgetContainer();
    initExceptionHandler();
    initRemoteLaunchUiLogic();
    initWelcomePage();
    // The run dialog waits for its first use; meanwhile the group mode
    // follows the configuration as the dialog would have it.
    followConfiguredGroupMode();
    initCodeView(mWelcomeStack);
    initIODock();
    initFakeVimCommandBuffer();
    initIdleDisplay();
    initConnectedToDisplay();
    initStoppedProcsManager();
    initRemoteLaunchFeatures();
    mBuildManager = new BuildManager(this);
    connectStopsAndOutput();

    if (KIVConfig *config = KIVConfig::getInstance()) {
        connect(config, &KIVConfig::changed, this, &MainGUI::followConfiguredGroupMode);
        connect(config, &KIVConfig::changed, this, &MainGUI::configChanged);
    }
    // The direct connection lets the handler call cancelClose while the window is still asking; a
    // queued one would arrive after the decision.
    connect(&mWindow, &MainWindow::aboutToClose, this, &MainGUI::onMainWindowAboutToClose,
            Qt::DirectConnection);
    changeWindowColour();
    // With late docks this step is left out here.
    if (!mDocksLate)
        initProjectFiles();
}

void MainGUI::initProjectFilesIndex()
{
    // The command line's source directories from the start: a profile
    // opened without a session looks there as a debugging session does.
    if (!mProjectFilesIndex)
        setFileIndex(new ProjectFilesIndex(this, processSourceDirs()));
}

void MainGUI::initNomenclature()
{
    Nomenclature *nomenclature = Singleton<Nomenclature>::instance();
    connect(this, &MainGUI::sessionInitiated, nomenclature, &Nomenclature::changed);
    connect(this, &MainGUI::sessionTerminating, nomenclature, &Nomenclature::changed);
}

void MainGUI::initCentralWidgetContainer()
{
    mCentralWidgetContainer = new QWidget(&mWindow);
    mCentralWidgetContainer->setObjectName(QStringLiteral("MainGUI::mCentralWidgetContainer"));
    mWindow.setCentralWidget(mCentralWidgetContainer);
    mCentralLayout = new QVBoxLayout(mCentralWidgetContainer);
    mCentralLayout->setContentsMargins(0, 0, 0, 0);
}

void MainGUI::initExceptionHandler()
{
    // The error texts follow the session's group mode and the run's words.
    SystemErrorContext::setGroupModeHook(&Morphable::isGroupMode);
    SystemErrorContext::setParadigmWordsHook(
        [] { return Nomenclature::paradigm(false, true); },
        [] { return Nomenclature::rank(false, false, true, true); });
    // Without a parsed command line the handler is made interactive.
    const bool interactive = !ArgParser::commandLine || ArgParser::commandLine->isInteractive();
    mExceptionHandler = new GuiExceptionHandler(interactive, &mWindow);
    connect(BackgroundTaskManager::getInstance(), &BackgroundTaskManager::reportException, this,
            &MainGUI::reportException);
    connect(mExceptionHandler, &GuiExceptionHandler::restartSession, this,
            &MainGUI::killAndClearSession);
    // The one link to the handler: background tasks and the remote launch manager emit into this
    // logic's reportException, and it is passed on from here.
    connect(this, &MainGUI::reportException, mExceptionHandler,
            &GuiExceptionHandler::handleException);
    connect(mExceptionHandler, &ExceptionHandler::checkSharedDirectory, this,
            &MainGUI::maybeCheckSharedDirectory);
    connect(mExceptionHandler, &ExceptionHandler::switchToOpenMPICompat, this,
            &MainGUI::switchToOpenMPICompat);
    connect(mExceptionHandler, &ExceptionHandler::launchAssistant, this,
            &MainGUI::launchAssistantAutoParent);
}

void MainGUI::initRemoteLaunchUiLogic()
{
    mRemoteLaunchUiLogic = new RemoteLaunchUiLogic(this);
    mRemoteLaunchUiLogic->setPortal(Portal::getInstance());
    connect(mRemoteLaunchUiLogic, &RemoteLaunchUiLogic::configureClicked, this,
            &MainGUI::showRemoteLaunchOptions);
    connect(mRemoteLaunchUiLogic, &RemoteLaunchUiLogic::launchAssistant, this,
            &MainGUI::launchAssistantAutoParent);
}

WelcomePage *MainGUI::createWelcomePage(QWidget *parent)
{
    return new WelcomePage(this, parent);
}

void MainGUI::initWelcomePage()
{
    mWelcomeStack = new QStackedWidget(mCentralWidgetContainer);
    mWelcomeStack->setObjectName(QStringLiteral("MainGUI::mWelcomeStack"));
    mCentralLayout->addWidget(mWelcomeStack);

    // The page starts as a child of the stack, but setWidget below moves it into the scroll area,
    // and addWidget gives the area to the stack. The area is therefore the stack's page, which is
    // why isWelcomePageShowing compares with it.
    mWelcomePage = createWelcomePage(mWelcomeStack);
    mWelcomePage->setObjectName(QStringLiteral("MainGUI::mWelcomePage"));
    mWelcomePage->setTools(debuggerToolInstance(), profilerToolInstance());

    mWelcomePageArea = new QScrollArea;
    mWelcomePageArea->setObjectName(QStringLiteral("MainGUI::mWelcomePageArea"));
    mWelcomePageArea->setWidget(mWelcomePage);
    mWelcomePageArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mWelcomePageArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mWelcomePageArea->setWidgetResizable(true);
    mWelcomeStack->addWidget(mWelcomePageArea);

    connect(mWelcomePage, &WelcomePage::quitClicked, &mWindow, &QWidget::close);
    connect(mWelcomePage, &WelcomePage::optionsClicked, this, qOverload<>(&MainGUI::showOptions));
    connect(mWelcomePage, &WelcomePage::linkHovered, this, &MainGUI::linkHovered);
    // The lambdas let the switch use its default start-up slot, which a direct connection to the
    // method could not supply.
    connect(mWelcomePage, &WelcomePage::switchToKIV, this, [this] { switchToKIV(); });
    connect(mWelcomePage, &WelcomePage::switchToLUM, this, [this] { switchToLUM(); });
    // The restart timer brings the welcome page back when it runs out; whoever starts a new run
    // first has to stop it, as switchToOpenMPICompat does.
    connect(&mRestartTimer, &QTimer::timeout, this, &MainGUI::showWelcomePage);
    mAutoSwitchTimer.setSingleShot(true);
}

KIVRun *MainGUI::createRunDialog(QWidget *)
{
    // There is no run dialog at this level, so users of runDialog() must accept null.
    return nullptr;
}

KIVRun *MainGUI::runDialog() const
{
    // Made on demand: asking for the dialog is what needs it.
    if (!mRunDialog && !mRunDialogAsked)
        const_cast<MainGUI *>(this)->initRunDialog();
    return mRunDialog;
}

void MainGUI::initRunDialog()
{
    // Set before the dialog is made. It remembers a null result, so the creation is not tried
    // again at each call, and it keeps a call to runDialog() during the creation from starting a
    // second one.
    mRunDialogAsked = true;
    mRunDialog = createRunDialog(&mWindow);
    if (!mRunDialog)
        return;
    mRunDialog->readConfig();
    connect(this, &MainGUI::sessionTerminated, mRunDialog, &KIVRun::setRunningFalse);
    connect(this, &MainGUI::sessionInitiating, mRunDialog, &KIVRun::disable);
    // Closing by accept matters: a reject would run the handler below, which quits the application
    // in brisk launch mode or enables the welcome page's buttons again.
    connect(this, &MainGUI::sessionInitiating, mRunDialog, &QDialog::accept);
    if (mWelcomePage)
        connect(mRunDialog, &KIVRun::showing, mWelcomePage, &WelcomePage::disableButtons);
    if (mRemoteLaunchUiLogic) {
        connect(mRunDialog, &KIVRun::showing, mRemoteLaunchUiLogic,
                &RemoteLaunchUiLogic::disableReverseConnect);
        connect(mRunDialog, &QDialog::rejected, mRemoteLaunchUiLogic,
                &RemoteLaunchUiLogic::enableReverseConnect);
    }
    connect(mRunDialog, &QDialog::rejected, this, [this] {
        // Giving up the dialog ends the application in brisk launch mode; otherwise the buttons
        // disabled when the dialog was shown come back.
        KIVConfig *config = KIVConfig::getInstance();
        if (config && config->briskLaunchMode)
            QCoreApplication::quit();
        else if (mWelcomePage)
            mWelcomePage->enableButtons();
    });
    connect(mRunDialog, &KIVRun::launchAssistant, this, &MainGUI::launchAssistantAutoParent);
    connect(mRunDialog, &KIVRun::optionsRequested, this, qOverload<int>(&MainGUI::showOptions));
    // Starting the session is the tool's: connected when its logic has the
    // slot.
    if (metaObject()->indexOfSlot("doStartSession()") >= 0)
        connect(mRunDialog, SIGNAL(run()), this, SLOT(doStartSession()));
}

void MainGUI::followConfiguredGroupMode()
{
    // The dialog, once made, follows the configuration itself, and a
    // session sets the mode of its own job. Only the debugger has a run
    // dialog.
    const ZorvaneTool *tool = ZorvaneTool::currentTool();
    if (mRunDialog || mVSystem2 || !tool || !tool->isDebugger())
        return;
    // Worked out by a static function, so the mode can follow the configuration without a dialog
    // being made for it.
    Morphable::setGroupMode(KIVRun::configuredGroupMode(KIVConfig::getInstance()));
}

GotoLine *MainGUI::gotoLineDialog() const
{
    // Nobody needs the dialog before the user asks for a line.
    if (!mGotoLine)
        const_cast<MainGUI *>(this)->initGotoLineDialog();
    return mGotoLine;
}

void MainGUI::initGotoLineDialog()
{
    mGotoLine = new GotoLine(&mWindow, "GotoLine", QStringLiteral("Go to Line"),
                             QStringLiteral("&Go"));
    connect(mGotoLine, &GotoLine::gotoLine, this, qOverload<int>(&MainGUI::jumpTo));
    // The line entered for one session is not offered in the next.
    connect(this, &MainGUI::sessionTerminating, mGotoLine, &GotoLine::clear);
}

void MainGUI::initIODock()
{
    mIODock = new FeatureDockWidget(&mWindow);
    mIODock->setObjectName(QStringLiteral("mIODock"));
    mIODock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                         | QDockWidget::DockWidgetFloatable);
    mWindow.addDockWidget(Qt::BottomDockWidgetArea, mIODock);
    // Qt replaces [*] with its modified mark while the dock's window-modified flag is set, and
    // removes it otherwise; buildIOView connects the view to that flag.
    mIODock->setWindowTitle(tr("Input/Output[*]"));
    mIODock->setEnabled(false);
    // The view waits for the dock's first showing, the window's first
    // frame or a session, whichever comes first; whoever needs it before
    // goes through getOutputView().
    connect(mIODock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            buildIOView();
    });
    connect(this, &MainGUI::sessionInitiating, this, &MainGUI::buildIOView);
}

void MainGUI::buildIOView()
{
    // Reached from the dock, from the window's first showing, from a starting session and from
    // getOutputView(), so only the first call may build.
    if (mOutputView || !mIODock)
        return;
    // Fetched before setWidget, since afterwards the dock returns the new view. It may be null,
    // which delete accepts.
    QWidget *held = mIODock->widget();
    mOutputView = new KIVOutputView(mIODock);
    mIODock->setWidget(mOutputView);
    // Whatever held the dock's place until now goes.
    delete held;
    connect(mOutputView, &KIVOutputView::modifiedChanged, mIODock, &QWidget::setWindowModified);
    mTargetInputView = mOutputView->getTargetInputView();
    if (mTargetInputView)
        connect(mTargetInputView, &TargetInputView::inputReceived, this, &MainGUI::appendStdin);
}

KIVOutputView *MainGUI::getOutputView() const
{
    // The result is null only as long as there is no dock to build the view in.
    const_cast<MainGUI *>(this)->buildIOView();
    return mOutputView;
}

void MainGUI::windowFirstShown()
{
    buildIOView();
}

void MainGUI::initStoppedProcsManager()
{
    mStoppedProcsManager = new StoppedProcsManager(this);
    connect(this, &MainGUI::processChanged, mStoppedProcsManager,
            &StoppedProcsManager::procChanged);
    connect(this, &MainGUI::processesJustPlayed, mStoppedProcsManager,
            &StoppedProcsManager::reportStopped);
    // What stopped in one session must not be reported in the next.
    connect(this, &MainGUI::sessionTerminating, mStoppedProcsManager,
            &StoppedProcsManager::clear);
}

void MainGUI::initRemoteLaunchFeatures()
{
    RemoteLaunchManager *manager = RemoteLaunchManager::getInstance();
    connect(manager, &RemoteLaunchManager::reportException, this, &MainGUI::reportException);
    connect(manager, &RemoteLaunchManager::connectionStateChanged, this,
            &MainGUI::updateOnConnectionStateChanged);
    connect(manager, &RemoteLaunchManager::applyReverseConnectArgs, this,
            &MainGUI::applyReverseConnectArgs);
    // Set for the present connection now, and again whenever updateOnConnectionStateChanged hears
    // of another.
    setFileDialogDefaultPaths();
}

void MainGUI::initFindInFilesDialog()
{
    // Only permits the dialog. A logic that never calls this gets null from findInFilesDialog(),
    // and findInFiles then does nothing.
    mFindInFilesOffered = true;
}

FindInFilesDialog *MainGUI::findInFilesDialog() const
{
    // The first window does without it: made when a search is first asked for.
    if (!mFindInFilesDialog && mFindInFilesOffered)
        const_cast<MainGUI *>(this)->makeFindInFilesDialog();
    return mFindInFilesDialog;
}

void MainGUI::makeFindInFilesDialog()
{
    mFindInFilesDialog = new FindInFilesDialog(mProjectFilesIndex, &mWindow);
    // Connected by signature text, which is checked only at run time: a change to either parameter
    // list must be repeated here, or the link is lost without a compile error.
    connect(mFindInFilesDialog, SIGNAL(jumpTo(const QString &, int)), this,
            SLOT(jumpTo(const QString &, int)));
    connect(mFindInFilesDialog, &FindInFilesDialog::launchAssistant, this,
            &MainGUI::launchAssistantAutoParent);
    connect(this, &MainGUI::sessionTerminating, mFindInFilesDialog, &QWidget::close);
}

bool MainGUI::isWelcomePageShowing() const
{
    return mWelcomeStack && mWelcomePageArea
        && mWelcomeStack->currentWidget() == mWelcomePageArea;
}

void MainGUI::setDocksAfterFirstShow(bool later)
{
    sDocksAfterFirstShow = later;
}

bool MainGUI::takeDocksAfterFirstShow()
{
    // Reads and clears the request in one step: the first caller gets true, and later ones get
    // false until it is set again.
    return std::exchange(sDocksAfterFirstShow, false);
}

void MainGUI::emitToolStartupOnce()
{
    // An action finds the whole window; without one the window waits.
    if (isSignalConnected(QMetaMethod::fromSignal(&MainGUI::toolStartupOnce)))
        ensureWindowContents();
    emit toolStartupOnce();
    // Dropping the receivers makes the signal a one-time event. Later connection changes call this
    // method again, but must not repeat the start-up action.
    disconnect(this, &MainGUI::toolStartupOnce, nullptr, nullptr);
}

OptionsDialog *MainGUI::createOptionsDialog(QWidget *parent)
{
    return new OptionsDialog(parent);
}

OptionsDialog *MainGUI::getOptionsDialog()
{
    // A null result is not remembered, unlike with the run dialog: the next call tries again.
    if (!mOptionsDialog) {
        mOptionsDialog = createOptionsDialog(&mWindow);
        if (mOptionsDialog)
            connect(mOptionsDialog, &OptionsDialog::launchAssistant, this,
                    &MainGUI::launchAssistantAutoParent, Qt::UniqueConnection);
    }
    return mOptionsDialog;
}

void MainGUI::showOptions()
{
    showOptions(OptionsDialog::SystemPage);
}

void MainGUI::showOptions(int page)
{
    OptionsDialog *dialog = getOptionsDialog();
    if (!dialog)
        return;
    // The dialog is kept between uses, so its fields are refreshed from the current settings
    // before each showing.
    dialog->setCurrentValues();
    dialog->show();
    dialog->raise();
    // A number outside the known pages leaves the dialog on the page it was on.
    if (page >= OptionsDialog::SystemPage && page <= OptionsDialog::AppearancePage)
        dialog->showPage(OptionsDialog::Page(page));
}

void MainGUI::showRemoteLaunchOptions()
{
    // Window-modal and left to the event loop: nothing waits for it here.
    auto *dialog = new RemoteConnectionsDialog(&mWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &RemoteConnectionsDialog::launchAssistant, this,
            &MainGUI::launchAssistantAutoParent);
    dialog->open();
}

void MainGUI::launchAssistantAutoParent(const QString &page)
{
    launchAssistant(page);
}

void MainGUI::maybeCheckSharedDirectory()
{
    if (mSharedDirectoryChecked)
        return;
    // Set before the check, so that it runs at most once for this logic even if the same error
    // keeps coming back.
    mSharedDirectoryChecked = true;
    if (checkSharedDirectory(true, false)) {
        // The exception lives on the stack: receivers may use the pointer only during the
        // emission, so a queued connection to this signal would not do.
        Exception exception(5073, QString());
        emit reportException(&exception);
    }
}

// Stores the new MPI choice first, so that whichever restart follows uses it. What comes next
// depends on the session: a started one is killed with automatic restart switched on, one already
// being killed only gets the automatic restart, and with no session at all the run is triggered
// directly.
void MainGUI::switchToOpenMPICompat()
{
    if (KIVConfig *config = KIVConfig::getInstance())
        config->setMPIName(MPIVersionInfo::OPEN_MPI_COMPAT_NAME);
    const auto restart = [this] {
        // Done before the check for a started session, so a session object that exists without
        // having started still has its quick restart reset, and nothing is killed.
        if (VSystem2 *session = VSystem2::getVSystem2())
            session->resetQuickRestart();
        if (!mSessionStarted)
            return;
        if (KIVRun *run = runDialog())
            run->setAutoRestart(true);
        // The restart follows: no welcome page in between.
        killSession(false);
    };
    if (mSessionStarted) {
        restart();
    } else if (mKillingSession) {
        if (KIVRun *run = runDialog())
            run->setAutoRestart(true);
    } else if (VSystem2::getVSystem2()) {
        restart();
    } else {
        // The pending timer would bring up the welcome page during the new run. The run itself is
        // queued, so it begins after the current handler has returned.
        mRestartTimer.stop();
        if (KIVRun *run = runDialog())
            QMetaObject::invokeMethod(run, "runClicked", Qt::QueuedConnection);
    }
}

void MainGUI::onSaveAllUnsavedChangesRequested(bool *result)
{
    // The answer goes back through the pointer, so the sender must wait for it: the connection has
    // to be direct. Without an editor manager the answer is false.
    if (!result)
        return;
    *result = mEditorManager
        && mEditorManager->promptAndSaveUnsavedChanges(QMessageBox::Ignore);
}

void MainGUI::appendStdin(const QString &text)
{
    // Typed input is kept in the summary as well as displayed, so a view filled from the summary
    // later includes it.
    mIOSummary.append(text, IOChannel::Stdin);
    if (KIVOutputView *view = getOutputView())
        view->appendTextWithChannel(text, IOChannel::Stdin);
}

void MainGUI::setFileIndex(ProjectFilesIndex *index)
{
    // The old index is cut off before the pointer is replaced; afterwards it could no longer be
    // named, and its changes would go on reloading editors.
    if (mProjectFilesIndex && mEditorManager)
        disconnect(mProjectFilesIndex, nullptr, mEditorManager, nullptr);
    mProjectFilesIndex = index;
    if (mProjectFilesIndex && mEditorManager)
        connect(mProjectFilesIndex, &ProjectFilesIndex::filesChanged, mEditorManager,
                &EditorManager::reloadEditorsDisplayingMissingFiles);
}

void MainGUI::initCodeView(QStackedWidget *stack)
{
    if (mEditorManager)
        return;
    mEditorManager = new EditorManager(this);
    mEditorManager->initEditor(stack);
    connect(mEditorManager, &EditorManager::docsChanged, this, &MainGUI::docsChanged);
    connect(mEditorManager, &EditorManager::fileSaved, this, &MainGUI::onFileSaved);
    // The index was set before there was an editor manager, so its connection was skipped then;
    // setting the same index again makes it now. The disconnect at the start of setFileIndex
    // prevents a double connection.
    setFileIndex(mProjectFilesIndex);
    connectEditorManager();
    initVersionControlManager();
}

version_control::Manager *MainGUI::createVersionControlManager()
{
    return new version_control::Manager(Portal::getSourceCodeReaderInstance(), this, &mWindow);
}

void MainGUI::initVersionControlManager()
{
    if (mVersionControlManager)
        return;
    mVersionControlManager = createVersionControlManager();
    // A logic may do without version control; other users of the pointer test it for null.
    if (!mVersionControlManager)
        return;
    connect(mVersionControlManager, &version_control::Manager::requestLocalPathToEntryPointFile,
            this, &MainGUI::provideEntryPoint);
    connect(this, &MainGUI::sessionTerminated, mVersionControlManager,
            &version_control::Manager::clearCaches);
    connect(this, &MainGUI::editingAllowed, mVersionControlManager,
            &version_control::Manager::updateActionsEnabled);
    connect(mVersionControlManager,
            &version_control::Manager::requestPromptSaveAllUnsavedChanges, this,
            &MainGUI::onSaveAllUnsavedChangesRequested);
    // The signal only tells of later changes, so the present state is handed over once by hand.
    mVersionControlManager->updateActionsEnabled(isEditingAllowed());
}

void MainGUI::provideEntryPoint(QString *path)
{
    if (!path)
        return;
    // With several entry points the first one is taken; with none, or without an index, the
    // caller's string is set to a null one.
    const QStringList paths
        = mProjectFilesIndex ? mProjectFilesIndex->getLocalEntryPointFilePaths() : QStringList();
    *path = paths.isEmpty() ? QString() : paths.first();
}

void MainGUI::registerEditor(CodeEditor *editor)
{
    if (mEditorManager)
        mEditorManager->registerEditor(editor);
}

CodeEditor *MainGUI::getActiveCodeEditor() const
{
    return mEditorManager ? mEditorManager->getActiveEditor() : nullptr;
}

CodeEditor *MainGUI::createCodeEditor(const QString &, const QString &, bool)
{
    return nullptr;
}

void MainGUI::jumpTo(int line)
{
    CodeEditor *editor = getActiveCodeEditor();
    if (!editor)
        return;
    // An active editor implies an editor manager, so no further test is needed. The target is
    // recorded before the jump, so it can be reached again by navigation.
    mEditorManager->addToNavigation(editor->getDebugPath(), line, 0, Position());
    editor->jumpTo(line, 0);
}

int MainGUI::getEntireJobNodeCount() const
{
    return mVSystem2 ? mVSystem2->getEntireJobNodeCount() : 0;
}

void MainGUI::showEditorOptions()
{
    // Opens and fills the dialog first, then turns to the wanted page; the pointer is tested
    // because the dialog may not have been made.
    showOptions(OptionsDialog::SystemPage);
    if (mOptionsDialog)
        mOptionsDialog->showPage(OptionsDialog::CodeViewerPage);
}

void MainGUI::findInFiles(QString text)
{
    // This call also makes the dialog, so the member can be used directly below.
    if (!findInFilesDialog())
        return;
    // A dialog already open keeps its settings; only one that was closed starts afresh.
    if (!mFindInFilesDialog->isVisible())
        mFindInFilesDialog->reset();
    mFindInFilesDialog->startSearchForString(text);
    mFindInFilesDialog->raise();
    if (auto *field = mFindInFilesDialog->findChild<QComboBox *>())
        field->setFocus(Qt::OtherFocusReason);
}

void MainGUI::updateDocs()
{
    emit docsChanged(getActiveCodeEditor());
}

void MainGUI::onFileSaved(const QString &) { }

void MainGUI::configChanged()
{
    setUseFakeVim(false);
    // Hidden now; the font follows as it shows again.
    mFakeVimFontStale = mFakeVimLabel != nullptr;
}

void MainGUI::applyFakeVimFont()
{
    if (!mFakeVimFontStale || !mFakeVimLabel)
        return;
    // Cleared even if no editor settings are found: the label then keeps its present font until
    // the next configuration change.
    mFakeVimFontStale = false;
    const KIVConfig *config = KIVConfig::getInstance();
    const EditorConfig *editor = config ? config->getEditorConfig() : nullptr;
    if (editor)
        mFakeVimLabel->setFont(QFont(editor->getFontFamily()));
}

void MainGUI::setUseFakeVim(bool use)
{
    TextEditor::FindSystem::instance()->setViMode(use);
    // The setting may be missing from the list, in which case only the find system, the shortcut
    // and the label are changed.
    if (TextEditor::FakeVim::FakeVimSetting *setting
        = TextEditor::FakeVim::theFakeVimSettings()->item(TextEditor::FakeVim::ConfigUseFakeVim))
        setting->setValue(use);
    if (mFakeVimShortcut)
        mFakeVimShortcut->setEnabled(use);
    // Switching off hides the command line; switching on does not show it here.
    if (!use && mFakeVimLabel)
        mFakeVimLabel->hide();
}

void MainGUI::updateOnConnectionStateChanged(RemoteConnectionState::Enum state)
{
    switch (state) {
    case RemoteConnectionState::Failed:
        // The tool's start-up action needs the connection: it will not run.
        disconnect(this, &MainGUI::toolStartupOnce, nullptr, nullptr);
        break;
    case RemoteConnectionState::Changed: {
        // The expanded path may belong to the previous connection, so it has to be worked out
        // again.
        if (KIVConfig *config = KIVConfig::getInstance())
            config->clearExpandedSharedDirectory();
        setFileDialogDefaultPaths();
        Portal *sources = Portal::getSourceCodeReaderInstance();
        if (mVersionControlManager)
            mVersionControlManager->onPortalChanged(sources);
        if (mBuildManager)
            mBuildManager->onSourceCodePortalChanged(sources);
        // A dialog made later reads the new list when it is made.
        if (mRunDialog)
            mRunDialog->updatePluginList();
        if (mRemoteLaunchUiLogic)
            mRemoteLaunchUiLogic->setPortal(Portal::getInstance());
        // From the event loop, like the first start-up, so that whatever
        // reacts to the connection has finished first.
        QMetaObject::invokeMethod(this, &MainGUI::emitToolStartupOnce, Qt::QueuedConnection);
        break;
    }
    case RemoteConnectionState::AboutToChange:
        // The counterpart of the case above: before the connection changes, the holders of a
        // portal are told to let go or are given null, so that none uses the old one during the
        // change. Changed then hands out the new portals.
        mInitialSessionText.clear();
        if (mVersionControlManager)
            mVersionControlManager->onPortalAboutToChange();
        if (mBuildManager)
            mBuildManager->onSourceCodePortalAboutToChange();
        if (mRemoteLaunchUiLogic)
            mRemoteLaunchUiLogic->setPortal(nullptr);
        break;
    }
}

bool MainGUI::onMainWindowAboutToClose()
{
    // A signal discards its slot's return value, so a refusal reaches the window through
    // cancelClose; the result serves direct callers only.
    if (mEditorManager && !mEditorManager->promptAndSaveUnsavedChanges(QMessageBox::Discard)) {
        mWindow.cancelClose();
        return false;
    }
    return true;
}

void MainGUI::assistantUserGuide()
{
    launchAssistant(QString());
}

void MainGUI::reportAttachFailed(const QString &host)
{
    AttachFailedError::showError(host);
}

bool MainGUI::switchToTool(ZorvaneTool *tool, const char *startupSlot)
{
    // True means the caller may go on here. A null tool never counts as the current one, even if
    // there is none.
    if (tool && tool == ZorvaneTool::currentTool())
        return true;
    // The caller goes on only in its own tool: the switch runs it again
    // there, through the start-up slot, once the new logic has started.
    ZorvaneToolWithLogic::switchCurrentTool(tool, startupSlot);
    return false;
}

bool MainGUI::switchToKIV(const char *startupSlot)
{
    return switchToTool(debuggerToolInstance(), startupSlot);
}

bool MainGUI::switchToLUM(const char *startupSlot)
{
    return switchToTool(profilerToolInstance(), startupSlot);
}

void MainGUI::setDebuggerToolInstance(ZorvaneTool *tool)
{
    // Only the pointer is kept; nothing here deletes the tool, so it must remain valid as long as
    // it is registered.
    toolInstances().debugger = tool;
}

void MainGUI::setProfilerToolInstance(ZorvaneTool *tool)
{
    toolInstances().profiler = tool;
}

ZorvaneTool *MainGUI::debuggerToolInstance()
{
    return toolInstances().debugger;
}

ZorvaneTool *MainGUI::profilerToolInstance()
{
    return toolInstances().profiler;
}

QString MainGUI::createStopLocationWarning(KIVConfig &config)
{
    // A static function of the run dialog's class, so asking for the text does not create a
    // dialog.
    return KIVRun::createStopLocationWarning(config);
}
