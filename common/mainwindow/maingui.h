#pragma once

#include "common/editor/editorhost.h"
#include "debugger/session/morphable.h"
#include "common/protocol/typesafeindex.h"
#include "common/qshutdown/qshutdown.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/run/runcontroller.h"
#include "common/utils/attachlist.h"
#include "common/utils/compactset.h"
#include "debugger/logbook/iosummary.h"
#include "debugger/session/vprocesslistener.h"

#include <QObject>
#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

class ArgParser;
class BuildManager;
class BuildOutputDockWidget;
class ConfigSummary;
class ArgumentApplier;
class CodeEditor;
class EditorManager;
class Environment;
class Exception;
class FeatureDockWidget;
class FindInFilesDialog;
class FrontendApplicationProperties;
class GotoLine;
class GuiExceptionHandler;
class IdleLabel;
class IdleWatcher;
class KIVConfig;
class KIVOutputView;
class KIVRun;
class MainWindow;
class OptionsDialog;
class ProjectFiles;
class ProjectFilesIndex;
class QAction;
class QActionGroup;
class QDialog;
class QDockWidget;
class QLabel;
class QMessageBox;
class QProcess;
class QMenu;
class QScrollArea;
class QShortcut;
class QStackedWidget;
class QVBoxLayout;
class RemoteLaunchUiLogic;
class StoppedProcsManager;
class ShutdownProgress;
class TargetInputView;
class ToggleAction;
class ExitMonitor;
class JobSubmittedProgress;
class SharedDirectoryDialog;
class StackResponse;
class StartupProgressDialog;
class PositionString;
class VProcess;
class VProcessGroup;
class VSystem2;
class WelcomePage;
class ZorvaneTool;

namespace version_control {
class Manager;
}

// The main-window logic shared by both tools: it builds and owns what the
// window shows (central area with the welcome page and the code view, the
// input/output dock, status-bar displays, menus), the dialogs both tools
// share and the controllers behind them. One object per tool, made by the
// tool on the single main window; it counts as initialised only after
// init(), initMenuBar() and initWindowLayout() have run.
class MainGUI : public EditorHost,
                public Morphable,
                public QShutdown,
                public VProcessListener,
                public RunController
{
    Q_OBJECT

public:
    enum LogType { LogNone = 0, LogAutomatic = 1, LogStandard = 2, LogDebug = 3 };

    MainGUI(MainWindow &window, const ArgParser *parser, QObject *parent = nullptr);
    ~MainGUI() override;

    // The last constructed logic.
    static MainGUI *instance();

    MainWindow &mainWindow() const { return mWindow; }
    const ArgParser *argParser() const { return mArgParser; }

    virtual void init();
    virtual void initMenuBar();
    virtual void initWindowLayout();
    bool isLogicInitialised() const { return mLogicInitialised; }
    // The last step of the creation sequence.
    void setLogicInitialised() { mLogicInitialised = true; }
    // Called once by the start-up, a turn of the event loop after the window
    // was first shown and painted: for what the first frame does without.
    virtual void windowFirstShown();
    // Asked by the start-up before the first logic is made, for a window
    // that first shows its welcome page: what the page hides (docks) may be
    // made once the window is up. The first logic made takes the request.
    static void setDocksAfterFirstShow(bool later);
    // Makes what waits for the window's first show, at once; nothing when
    // made. Done before a start-up action runs and as the welcome page goes.
    virtual void ensureWindowContents() { }

    // Connects the start-up action the command line asks for to
    // toolStartupOnce (queued); nothing when none applies.
    virtual void registerDefaultStartupAction();
    virtual void connectToRemoteSystemFromCmdLine();
    virtual bool allowAttachOnStartup() { return true; }
    virtual bool allowManualLaunchOnStartup() { return true; }
    // Reads the session the run starts from; nothing here.
    virtual void loadInitialSession() { }
    // The application properties handed to the argument applier; none here.
    virtual FrontendApplicationProperties *createFrontendApplicationProperties() const;
    virtual ArgumentApplier *createArgumentApplier(const ArgParser &parser, KIVConfig *config,
                                                   bool nonInteractive, bool resetUnspecified,
                                                   FrontendApplicationProperties *properties) const;
    // Applies the command line to the configuration and picks the log
    // file. A failure is handed to the remote side when the session is
    // forwarded (false); otherwise the reason goes to standard error and
    // the program ends with status 1.
    bool setConfigFromArguments();
    QString getLogFile() const { return mLogFile; }
    QString getLogsDirectory() const { return mLogsDirectory; }

    // The number of nodes the whole running job spans; 0 while no session
    // knows it, so summaries fall back on the configured count.
    int getEntireJobNodeCount() const override;

    // The session's project files index (a child of this logic); null
    // before init.
    ProjectFilesIndex *getFileIndex() const override { return mProjectFilesIndex; }
    // The editors showing missing files try again when the index changes.
    void setFileIndex(ProjectFilesIndex *index);

    // While true, starting a session processes pending events; shutdown
    // clears it.
    bool isEventProcessingEnabled() const { return m_eventProcessing; }
    void setEventProcessingEnabled(bool on) { m_eventProcessing = on; }

    // The code view: the editor manager, a child of this controller, made
    // once over the stacked widget that shows it.
    void initCodeView(QStackedWidget *stack);
    EditorManager *getEditorManager() const override { return mEditorManager; }
    QStringList missingFiles() const { return m_missingFiles; }
    // Whether source files may be edited now; each tool says when not.
    bool isEditingAllowed() const override { return true; }
    // Takes a newly made editor (clones too) into the editor manager's
    // bookkeeping; tools add their own connections after it.
    void registerEditor(CodeEditor *editor) override;
    virtual CodeEditor *getActiveCodeEditor() const;

    // True from the end of a session's start-up until the session is killed.
    bool canKillSession() const { return mSessionStarted; }
    bool hasSession() const { return mVSystem2 != nullptr; }
    bool isWelcomePageShowing() const;

    // The widgets built by init (null before).
    QStackedWidget *welcomeStack() const { return mWelcomeStack; }
    QScrollArea *welcomePageArea() const { return mWelcomePageArea; }
    WelcomePage *welcomePage() const { return mWelcomePage; }
    FeatureDockWidget *ioDock() const { return mIODock; }
    // The build manager's output dock, a tab beside the input/output dock;
    // the window owns it.
    virtual BuildOutputDockWidget *createBuildOutputView(BuildManager *manager);
    KIVOutputView *getDockOutputView() const { return getOutputView(); }
    GuiExceptionHandler *exceptionHandler() const { return mExceptionHandler; }
    // The tool's run dialog, made on first use (the first window does not
    // need it); null for a tool without one.
    KIVRun *runDialog() const;
    // Made on first use.
    GotoLine *gotoLineDialog() const;
    // Made on first use by a tool that offers it (initFindInFilesDialog);
    // null for a tool that does not.
    FindInFilesDialog *findInFilesDialog() const;
    // Version control and the build command of this logic (children of it);
    // null before init.
    version_control::Manager *getVersionControlManager() const { return mVersionControlManager; }
    BuildManager *getBuildManager() const { return mBuildManager; }
    BuildOutputDockWidget *buildOutputView() const { return mBuildOutputView; }
    StoppedProcsManager *stoppedProcsManager() const { return mStoppedProcsManager; }
    // Vi emulation of the editors, process-wide: the find system's vi mode,
    // the component's setting and the ":" shortcut of this window.
    void setUseFakeVim(bool use);
    const IOSummary &ioSummary() const { return mIOSummary; }
    LogType logType() const { return mLogType; }
    void setLogType(LogType type);

    // The size the window takes (see initWindowLayout): from the screen's
    // available size, whether the run is interactive, the environment's and
    // the configuration's size texts, the size hint and the minimum size.
    // A demand of the environment that cannot be met leaves a fatal message.
    struct WindowSize
    {
        QSize size;
        QString fatalMessage;
    };
    static WindowSize computeWindowSize(const QSize &available, bool interactive,
                                        const QString &environmentText,
                                        const QString &configuredText, const QSize &sizeHint,
                                        const QSize &minimumSize);
    // The idle label's tip for the job's ranks, the busy ranks and the
    // running ranks.
    static QString idleToolTipText(const CompactSet<int> &all, const CompactSet<int> &busy,
                                   const CompactSet<int> &running);
    // Tints the menu bar and the status bar; white menu text on a dark
    // colour.
    void changeMenuAndStatusBarColours(const QColor &colour);

    static void setDebuggerToolInstance(ZorvaneTool *tool);
    static void setProfilerToolInstance(ZorvaneTool *tool);
    static ZorvaneTool *debuggerToolInstance();
    static ZorvaneTool *profilerToolInstance();

    // The program's About text: the tool, the suite, the version, the build
    // and the operating systems; the brief form (the version option) has no
    // empty line before the systems. A session adds its target architecture
    // and its name.
    static QString getAboutText(bool brief, const VSystem2 *session = nullptr);
    // The question asked when the configured implementation cannot stop
    // the job at main: whether to go on without it (offline runs are only
    // told).
    static QString createStopLocationWarning(KIVConfig &config);
    // Takes the screenshot the Window menu's item asks for. The screenshot
    // generator sits above the shell, so start-up sets it; until then the
    // item does nothing.
    using UserScreenshotTaker = std::function<void(MainWindow *window, MainGUI *logic)>;
    static void setUserScreenshotTaker(UserScreenshotTaker taker);

    // The application's orderly shutdown: ends a running session (once,
    // even while a kill is in progress) and finishes when it has ended.
    void shutdown() override;

    // Session end, shell and console
    // The text and a line break on standard error, and an "info" message
    // in the logbook.
    void printAndLogAsInformation(const QString &text) const;
    // The current tool's command-line header, as information.
    void printToolBanner() const;
    // The launch configuration summary, as information.
    virtual void printConfigSummary();
    // The tool's summary of the launch settings; null without the
    // configuration, the command line or a current tool.
    virtual std::unique_ptr<ConfigSummary> createConfigSummary(bool alwaysVerbose) const;
    // Follows a job's shutdown in the shutdown progress dialog (a child of
    // the main window), shown at once unless a modal window blocks it.
    void showShutdownProgressDialog(ShutdownProgress *progress);
    // The remote-launch selector's logic (a child of this); null before init.
    RemoteLaunchUiLogic *getRemoteLaunchUiLogic() const { return mRemoteLaunchUiLogic; }
    // The input/output dock's view, built on first need.
    KIVOutputView *getOutputView() const;
    // Builds the input/output dock's view, once.
    void buildIOView();
    KIVRun *getRunDialog() const { return runDialog(); }
    // False while a session starts, while the run dialog is open, and with
    // the run-once option.
    bool canRun() const;
    // Only a started job the tool launched itself (not attached, manually
    // launched or a core file) can be restarted, never with run-once.
    bool canRestartSession() const;
    // One entry per process of the session, in process order.
    AttachList attachListFromVProcesses() const;
    static void showRaiseAndActivateDialog(QDialog *dialog);
    // Control processes the process list leaves out at either end.
    virtual int hideProcsFromStart() const { return 0; }
    virtual int hideProcsFromEnd() const { return 0; }
    // Tells views whether editing is allowed now.
    void editingAllowedChanged();
    // Runs the receiver's slot (a slot signature as SLOT() writes it) once,
    // queued, at the tool's one-shot start-up.
    void registerToolStartupAction(QObject *receiver, const char *slot);
    // Tells the user that help is unavailable (a box on the parent, the
    // main window when null), without waiting for the answer.
    void assistantError(const QString &message, QWidget *parent = nullptr);
    // The session views replace the welcome page.
    void hideWelcomePage();
    bool isWelcomePageShown() const { return mWelcomePageShown; }
    // The tools bring their session docks to the front.
    virtual void raiseDockWidgets() { }
    IdleWatcher *getIdleWatcher() const;
    // The "Project Files" panel; null until initProjectFiles.
    ProjectFiles *getProjectFiles() const { return mProjectFiles; }
    // The "Project Files" dock on the left of the window, with its panel on
    // the index and the window-wide shortcut to its search box; each tool's
    // initialisation makes it once.
    void initProjectFiles();
    // Keeps the welcome page away after the next end of session.
    void disableWelcomePageOnShutdown() { mWelcomePageDisabledOnShutdown = true; }
    // Hooks of the tools; nothing in the shared logic.
    virtual void deregisterUnreparentedOfflineLogs() { }
    virtual void clearThreadDockInKIV() { }
    virtual void selectProcessAndRefreshPsvInKIV(const QString &, int) { }

signals:
    void toolStartupOnce();
    void reportException(Exception *exception);
    void processChanged();
    void processesJustPlayed(const CompactSet<int> &ranks);
    void docsChanged(CodeEditor *current);
    void sessionTerminating();
    void sessionTerminated();
    void sessionInitiating();
    void sessionInitiated();
    void numProcsChanged(int oldTotal, int newTotal);
    void fileDisplayed(const QString &debugPath);

public slots:
    // Emits toolStartupOnce from the event loop and drops every connection
    // of it, so each start-up action runs once.
    void emitToolStartupOnce();
    void showOptions();
    // Shows the options at a page (0 System, 1 Job Submission, 2 Code
    // Viewer, 3 Appearance); another number keeps the page shown.
    void showOptions(int page);
    void showRemoteLaunchOptions();
    void menuFind();
    void menuFindNext();
    void menuFindPrevious();
    void menuFindInFiles();
    void jumpToIdentifierUnderCursor();
    void openPairedFile();
    void menuGoto();
    // Shows the editor of the file in the active view; the tool makes one
    // (createCodeEditor) when none is open there.
    void displayFile(const QString &debugPath, const QString &localPath, bool isSource) override;
    // Moves the active editor to the line and records the move.
    void jumpTo(int line);
    // Shows the file (unless DISABLE_AUTO_FILE_LOADING), moves to the line
    // and character when the line is above 0, and records the jump in the
    // navigation history.
    void jumpTo(const QString &debugPath, int line, int character, bool force) override;
    void jumpTo(const QString &debugPath) override;
    void jumpTo(const QString &debugPath, int line) override;
    // Records a file that was not found locally, each once.
    void addMissingFile(QString debugPath) override;
    void showEditorOptions() override;
    // Shows the vi command line in the status bar.
    void updateFakeVimCommandBuffer(QString contents, int cursorPosition) override;
    void findInFiles(QString text) override;
    // Opens the help viewer at the page; the tools' windows have one.
    void launchAssistant(QString page) override;
    void launchAssistantAutoParent(const QString &page);
    void updateDocs() override;
    virtual void showWelcomePage();
    // Ends the session and returns to the welcome page: killSession(true),
    // for the signals without an argument (run dialog, offline watchdog).
    void killSession() override;
    // A session has finished starting.
    virtual void finishStartup();
    // Opens the help viewer at its start page.
    virtual void assistantUserGuide();
    // Attaching to the job's processes on the host failed.
    virtual void reportAttachFailed(const QString &host);
    virtual void switchToOpenMPICompat();
    // Ends the session after a failed or cancelled start (the error handler
    // asks for it after a critical report); the welcome page then offers the
    // output of the failed start.
    virtual void killAndClearSession();
    bool switchToTool(ZorvaneTool *tool, const char *startupSlot = nullptr);
    // Opens the file the command line names; the profiler's logic does.
    virtual void autoLoadFile() { }
    // Shows the run dialog, when the tool has one.
    virtual void showRunDialog();
    // Whether a target named on the command line opens the run dialog.
    virtual bool allowRunDialogOnStartup() { return true; }
    // True when a usable shared directory is configured (possibly after the
    // user chose one in the dialog, always shown with showDialog) or none is
    // needed; false when the start must not go on.
    virtual bool checkSharedDirectory(bool showDialog, bool required);
    void actionsWhenDocsChanged();

protected slots:
    // Restarts a running session from the beginning: the run dialog runs
    // it again once it has ended (no welcome page in between); nothing
    // without a running session.
    void autoRestart();
    virtual void updateSearchActionsAndMenu();
    virtual void viewMenuAboutToShow();
    virtual void toolsMenuAboutToShow();
    virtual void windowMenuAboutToShow();
    virtual void resetWindowLayout();
    // Applies settings that can change while the logic lives: vi emulation
    // goes off and the vi command line takes the editor font (as it next
    // shows, see applyFakeVimFont).
    virtual void configChanged();
    void applyFakeVimFont();
    // Follows the remote connection: the one-shot start-up runs again once
    // connected and is dropped when the connection fails; the controllers
    // that work through the source-code portal follow the portal.
    virtual void updateOnConnectionStateChanged(RemoteConnectionState::Enum state);
    // The local path of the file holding the program's entry point, for
    // version control; null when the index knows none.
    virtual void provideEntryPoint(QString *path);
    virtual bool onMainWindowAboutToClose();
    virtual void onFileSaved(const QString &fileName);
    void onSaveAllUnsavedChangesRequested(bool *result);
    // Runs the one automatic check of the shared directory per logic.
    void maybeCheckSharedDirectory();
    // Input typed for the program: into the summary and the output view.
    void appendStdin(const QString &text);
    bool switchToKIV(const char *startupSlot = nullptr);
    bool switchToLUM(const char *startupSlot = nullptr);

private slots:
    bool applyReverseConnectArgs();
    void helpMenuAbout();
    void updateBackgroundWorkStatus();
    void updateConnectedToDisplay();
    void fakeVimCommand();
    void linkHovered(const QString &link);
    void disableLogging();
    void enableAutoLogging();
    void enableDebugLogging();
    void enableStandardLogging();
    void forceHang();
    void takeUserScreenshot();
    void spawnNewAppInstance();

protected:
    // Starts a program as a process of its own that outlives this one and
    // is not waited for; true when it started.
    virtual bool startDetachedProgram(const QString &program, const QStringList &arguments);
    // The tool's editor for a file, not yet added to a view; null when the
    // tool cannot show it.
    virtual CodeEditor *createCodeEditor(const QString &debugPath, const QString &localPath,
                                         bool isSource);
    // The tool's welcome page, run dialog and options dialog.
    virtual WelcomePage *createWelcomePage(QWidget *parent);
    virtual KIVRun *createRunDialog(QWidget *parent);
    virtual OptionsDialog *createOptionsDialog(QWidget *parent);
    OptionsDialog *getOptionsDialog();
    // The text Find searches for when the widget has the focus.
    virtual QString menuFindSearchStringForWidget(const QWidget *widget) const;
    // Whether this logic is the one to make its docks after the first show.
    static bool takeDocksAfterFirstShow();
    // Set by a tool's logic, before init(), that makes its docks after the
    // first show (the project files among them).
    bool mDocksLate = false;
    virtual void initProjectFilesIndex();
    virtual void initFileMenu(KIVConfig *config);
    virtual void initEditMenu();
    virtual void initViewMenu(KIVConfig *config);
    virtual void initWindowMenu(KIVConfig *config);
    virtual void initHelpMenu();
    // The tool offers find in files; its dialog is made on first use.
    void initFindInFilesDialog();
    void makeFindInFilesDialog();
    // The tool's own connections of the editor manager; none here.
    virtual void connectEditorManager() { }
    // A version-control manager on the source-code portal; the tools may
    // make their own kind.
    virtual version_control::Manager *createVersionControlManager();
    virtual void initVersionControlManager();
    void changeWindowColour();
    void showVersionInIdleText();
    virtual void updateWindowTitle(const QString &suffix);

    MainWindow &mWindow;
    const ArgParser *mArgParser;
    KIVOutputView *mOutputView = nullptr;
    TargetInputView *mTargetInputView = nullptr;
    GuiExceptionHandler *mExceptionHandler = nullptr;
    FindInFilesDialog *mFindInFilesDialog = nullptr;
    bool mFindInFilesOffered = false;
    GotoLine *mGotoLine = nullptr;
    // Made by runDialog(); null before, and for a tool without one.
    KIVRun *mRunDialog = nullptr;
    FeatureDockWidget *mIODock = nullptr;
    IdleLabel *mIdleLabel = nullptr;
    QLabel *mConnectedToLabel = nullptr;
    QLabel *mFakeVimLabel = nullptr;
    // The label takes the editor's font when it next shows: judging the
    // configured family loads fonts, and a hidden label needs none.
    bool mFakeVimFontStale = false;
    QWidget *mCentralWidgetContainer = nullptr;
    QVBoxLayout *mCentralLayout = nullptr;
    QStackedWidget *mWelcomeStack = nullptr;
    WelcomePage *mWelcomePage = nullptr;
    QScrollArea *mWelcomePageArea = nullptr;
    RemoteLaunchUiLogic *mRemoteLaunchUiLogic = nullptr;
    version_control::Manager *mVersionControlManager = nullptr;
    BuildManager *mBuildManager = nullptr;
    BuildOutputDockWidget *mBuildOutputView = nullptr;
    StoppedProcsManager *mStoppedProcsManager = nullptr;
    OptionsDialog *mOptionsDialog = nullptr;
    VSystem2 *mVSystem2 = nullptr;
    // Session end, shell and console: the welcome page was shown since the
    // last session start; the previous-output button of the page is hidden.
    bool mWelcomePageShown = true;
    bool mHidePreviousOutputButton = true;
    FeatureDockWidget *mProjectFilesDock = nullptr;
    // The dock of the tool's parallel stack view; the tool makes it.
    FeatureDockWidget *mPSVDock = nullptr;
    ProjectFiles *mProjectFiles = nullptr;
    QPointer<QShortcut> mProjectFilesShortcut;
    // The tool's panel in the dock, not yet on the index.
    virtual ProjectFiles *createProjectFilesWidget(QDockWidget *dock);
    IOSummary mIOSummary;
    QString mLogFile;
    QString mLogsDirectory;
    LogType mLogType = LogNone;
    QTimer mAutoSwitchTimer;
    int mAutoSwitchRank = -1;
    bool mAutoSwitchEnabled = true;
    QTimer mRestartTimer;
    QTimer mStatusMessageTimer;
    QActionGroup *mGroupActions = nullptr;
    bool mSessionStarted = false;
    // The last state given to the watches mode hook.
    bool mWatchesEnabled = true;
    bool mSharedDirectoryChecked = false;
    bool mWelcomePageDisabledOnShutdown = false;
    bool mLogbookNoUserOutput = false;
    bool mLogicInitialised = false;

    QMenu *mFileMenu = nullptr;
    QMenu *mEditMenu = nullptr;
    QMenu *mViewMenu = nullptr;
    QMenu *mWindowMenu = nullptr;
    QMenu *mHelpMenu = nullptr;
    QAction *mFileMenuAction = nullptr;
    QAction *mEditMenuAction = nullptr;
    QAction *mViewMenuAction = nullptr;
    QAction *mWindowMenuAction = nullptr;
    QAction *mHelpMenuAction = nullptr;
    QAction *mGotoLineAction = nullptr;
    QAction *mJumpToIdentifierAction = nullptr;
    QAction *mSwitchHeaderSourceAction = nullptr;
    QAction *mFindAction = nullptr;
    QAction *mFindNextAction = nullptr;
    QAction *mFindPreviousAction = nullptr;
    QAction *mFindInFilesAction = nullptr;
    QAction *mDefaultLayoutAction = nullptr;
    QAction *mTakeScreenshotAction = nullptr;
    ToggleAction *mIOToggleAction = nullptr;
    QAction *mLogNoneAction = nullptr;
    QAction *mLogAutomaticAction = nullptr;
    QAction *mLogStandardAction = nullptr;
    QAction *mLogDebugAction = nullptr;
    QShortcut *mFakeVimShortcut = nullptr;

private:
    friend class IdleLabel;
    void initMemberVariables();
    void initNomenclature();
    void initCentralWidgetContainer();
    void initExceptionHandler();
    void initRemoteLaunchUiLogic();
    void initWelcomePage();
    void initRunDialog();
    // Until the run dialog is made, sets the group mode it would set.
    void followConfiguredGroupMode();
    void initGotoLineDialog();
    void initIODock();
    void initFakeVimCommandBuffer();
    void initIdleDisplay();
    void initConnectedToDisplay();
    void initStoppedProcsManager();
    void initRemoteLaunchFeatures();

    bool m_eventProcessing = true;
    // The run dialog is asked for once: a tool without one never makes it.
    bool mRunDialogAsked = false;
    ProjectFilesIndex *mProjectFilesIndex = nullptr;
    EditorManager *mEditorManager = nullptr;
    QStringList m_missingFiles;

    // Session start, stops and selection
public:
    // Automatic session files: off here; the tools turn them on.
    virtual bool autoSessionsEnabled() const { return false; }
    // The automatic session file of the session's targets, or of the given
    // ones; null without targets or a source-code portal.
    virtual QString autoSaveSessionFileName() const;
    // Whether the configured target may be started: it exists here (or the
    // user starts it anyway) and is no script (or the user agrees).
    bool checkTargetApp() const;
    // Whether the stop location can be honoured, possibly after the user
    // agreed to drop the stop at main.
    bool checkStopLocation();
    // How manual launch works, on standard output.
    void printManualLaunchHelp() const;
    QString autoSaveSessionFileName(const QStringList &parts) const;
    // One key per target (its file name and a hash of its path without the
    // numbered spool directory), sorted and joined with "-".
    static QString constructSaveSessionFileName(const QStringList &parts,
                                                const QString &directory);
    // Reads a session file named at start; loads its run settings at once.
    // False, keeping nothing of the file, when it cannot be read or is no
    // session document; *reason then says which (a sentence).
    bool loadInitialSession(const QString &path, QString *reason = nullptr);
    // The reason given for a session file the host could not read.
    static QString unreadableSessionReason(const QString &path, const QString &error);
    QString initialSessionText() const { return mInitialSessionText; }
    void setFileDialogDefaultPaths();
    // The command line's absolute source directories, each once.
    QStringList processSourceDirs() const;
    // Yes when no process runs or the user let them be paused.
    int stopProcessesRequired(const QString &title, const QString &text);
    QStringList filesToDelete() const { return mFilesToDelete; }
    bool isBusyCursorShown() const { return mBusyCursorShown; }
    void jumpToProcess(VProcess *p, bool adjustFrame);
    // The frame to show: from the current one outwards, the first with a
    // source file.
    int adjustCurrentFrame(VProcess *p, TypesafeIndex<ThreadIndexTag> thread, StackResponse *stack);
    void openHelpFileIfNoOthersFound();
    virtual QString getFindingFilesText() const;
    // The shared directory as stored: "$HOME" or "$STRIX_TOOLS_PATH" in
    // place of a leading home or install directory (whole path components
    // only).
    static QString portableSharedDirectory(const QString &directory, const QString &home,
                                           const QString &toolsPath);

    virtual void connectVSystem2();
    virtual void sessionStarting();
    virtual void createAllGroup();
    virtual ExitMonitor *createExitMonitor();
    // The start of a large session goes on over turns of the event loop,
    // so that the window is painted and takes input meanwhile. A queued step
    // runs once the steps before it are done; one that answers false has
    // more to do and runs again in a later turn, the later steps waiting.
    // A step runs in the same turn as the one before, so a small session
    // starts within one turn; one of its own turn starts a turn of its own
    // once the start is spread over turns anyway.
    enum StartStepTurn { StartStepSameTurn, StartStepOwnTurn };
    void queueStartStep(std::function<bool()> step, StartStepTurn turn = StartStepSameTurn);
    void runStartSteps();
    bool isStartStepPending() const { return !mStartSteps.empty(); }
    // Runs the steps still queued to their end now: what saves or ends the
    // session sees it whole.
    void finishStartSteps();

signals:
    void refreshDocs();
    void focusChanged();
    void sessionStartupComplete(VSystem2 *session);
    void processesJustStopped(const CompactSet<int> &ranks);
    void currentProcessStopped();
    void processesJustFinished(const CompactSet<int> &ranks);
    void currentProcessFinished();
    void ranksChanged(const QString &message);

public slots:
    // Extra processes joined the running session.
    virtual void finishStartup(const CompactSet<int> &added);
    void finishedDueToCriticalError(const CompactSet<int> &ranks);
    void showJobSubmittedDialog(JobSubmittedProgress *progress);
    void maybeRaiseIOTab();
    // The session's and the exit monitor's notices about processes.
    virtual void handleProcessForked(const CompactSet<int> &ranks, const QString &message);
    void onIdle();
    void onActive();
    void autoSaveSession();
    void onBusyCountUpdate(int busyCount, int runningCount, int pausedCount);
    void onAnyIdle();
    void jumpToCode();
    void setMessage(const QString &m, int t = 2000);
    void onImportConfigClicked();
    void deleteWhenSessionEnds(const QString &f);

protected:
    void morphToSingleProcess(bool single) override;
    void morphToProcessControlLockedOut(bool locked, const QString &reason) override;
    void morphToFocus(FocusMode focus) override;
    // The question and the file dialog of the two operations above; tests
    // answer them without a window.
    virtual int askStopProcesses(const QString &title, const QString &text);
    virtual QString chooseConfigFileToImport(const QString &start, const QString &filter);
    // Runs the shared directory dialog to its end; the check's only wait.
    virtual int execSharedDirectoryDialog(SharedDirectoryDialog *dialog);
    // Runs a pre-launch question box to its end and returns the button.
    virtual int execQuestionBox(QMessageBox *box) const;
    // Ends the program with the status through the orderly shutdown, after
    // the current event.
    virtual void quitWithExitCode(int status) const;

    QPointer<StartupProgressDialog> mStartupProgressDialog;
    QPointer<ExitMonitor> mExitMonitor;
    QDateTime mSessionStartTime;
    // The targets go into the project files index (the profiler keeps them
    // out).
    bool mAutoAddFiles = true;
    QSet<QString> mSessionTargets;
    QString mInitialSessionText;
    QStringList mFilesToDelete;
    QPointer<IdleWatcher> mIdleWatcher;
    bool mBusyCursorShown = false;
    bool mOpenHelpAtFirstIdle = false;
    bool mFrameAdjust = true;

private:
    struct StartStep
    {
        std::function<bool()> run;
        bool ownTurn = false;
    };
    // Drops the steps still queued: the session they start has gone.
    void dropStartSteps();
    void resumeStartStepsLater();

    std::deque<StartStep> mStartSteps;
    // Counts the drops, so that a step that ended the session is not run again.
    quint64 mStartStepsDropped = 0;
    bool mStartStepsRunning = false;
    // A step of this start had more to do than one turn's share.
    bool mStartStepsDeferred = false;
    // A timer, not a posted call: the steps' turns are turns of their own,
    // after what the step before posted (layouts, paints).
    QTimer *mStartStepsResume = nullptr;

    // Session start-up sequence
public:
    // Checks, switch to the session page, then the start-up sequence; a
    // refused start goes back to the welcome page. The tools override it to
    // prepare their runs first.
    virtual void startSession(int numProcesses, bool fromAutoStartTool);
    // Decides the launch parameters, makes the session object and its
    // progress dialog and starts the launch; false when the session was
    // killed meanwhile (the dialog is then not set up further).
    bool startupSequence(int numProcesses);
    // The session's target program; empty without a session.
    QString getTarget() const;
    // The target's environment: the configured one with the entries of the
    // plug-ins selected in the run dialog set over it, in selection order.
    virtual Environment generateLaunchEnvironment() const;
    // The decisions of the sequence. The count with the hidden control
    // processes (a count of 0 or less, Brisk Launch's -1, is kept).
    static int totalProcessCount(int requested, int hiddenAtStart, int hiddenAtEnd);
    // The back-end debugger: the forced one when the host knows it
    // ("gdb-oneapi" is called "oneapi-gdb"), else the configured one, which
    // a tool that needs the sampler replaces by "gdb-161" unless forced;
    // the warning names a forced debugger the host does not know.
    static QString resolveDebuggerName(QString forced, const QStringList &known,
                                       const QString &configured, bool requiresSampler,
                                       QString *warning);
    // Whether the front end's standard input goes to the program.
    static bool shouldForwardStdin(bool inputFile, bool offline, bool neverForward,
                                   bool alwaysForward);
    // "<directory>/<base>_<processes>p_<yyyy-MM-dd_hh-mm>.log".
    static QString sessionLogFileName(const QString &directory, const QString &base,
                                      int processes, const QDateTime &start);
    // The progress dialog of the current start; null when none.
    StartupProgressDialog *startupProgressDialog() const;

public slots:
    // Starts with the run settings: the run dialog's process count, or -1
    // (and no settings written) in Brisk Launch mode.
    void doStartSession(bool fromAutoStartTool = false);
    // Gives up a start that waits (for example for metric definitions).
    void abortStartSession();
    // An offline run goes on once start-up has completed and no rank is
    // busy: the configuration summary, unless the configuration is silent.
    virtual void continueInOfflineMode();

protected:
    // Fills the preload list of the settings before a start; the shared
    // logic empties it.
    virtual void setPreloads();
    // Before the session object is made; nothing in the shared logic.
    virtual void sessionAboutToStart() { }
    // A refused start: the run dialog stops running and the window goes
    // back to where it was.
    void abandonStart();

    // About, help and welcome page
public:
    // The help viewer ("Assistant" of the auxiliary programs), made by the
    // first help request and kept for the whole run; a child of the
    // application. Null before.
    static QPointer<QProcess> assistant;
    // Shows the shutdown progress of the session's job; the session wiring
    // calls it.
    void connectShutdownProgress(VSystem2 *session);

private slots:
    // The project files panel follows the editor shown.
    void selectFileForCodeDoc(CodeEditor *editor);

    // Session end and shutdown
public slots:
    // Asks to end the running session before something else replaces it
    // (no question when every process has finished) and offers to save
    // edited files; true when the session was ended, without a return to
    // the welcome page.
    bool askKillSession();
    // Ends the session: per-session state goes (sessionTerminating,
    // sessionEnding), then the session object shuts itself down and its
    // destruction runs finishShutdown (sessionTerminated). Without a session
    // object both signals come at once. With returnToWelcomePage the welcome
    // page follows unless a restart or a quit does.
    virtual void killSession(bool returnToWelcomePage);
    // The File menu's end of session: offers to save edited files first.
    void killSessionFromFileButton();
    // The session's start-up was cancelled (by the user or the session).
    void startupCancelled();
    // The session object is gone: picks what the window shows next and,
    // during the application's shutdown, reports this logic finished.
    void finishShutdown();

protected:
    // The window's per-session clean-up; the tools extend it.
    virtual void sessionEnding();

    bool mKillingSession = false;
    bool mReturnToWelcomePage = false;
    // The debugger window asked for the run dialog during a kill.
    bool mRunDialogAfterShutdown = false;
    // The profiler keeps its index between sessions.
    bool mClearIndexAtSessionEnd = true;

    // Stops, output and selection
public:
    // The session model's listener: the shared logic answers the path,
    // editor and window questions and follows stops, played processes,
    // output and file lists; the rest is the tools' (nothing here).
    QString getCanonicalDebuggerPath(const QString &path) const override;
    GpuThreadIdx getGpuKernelDimensions(const QString &kernel) const override;
    int getStackDepthOfCurrentFrame() const override;
    bool isActiveCodeEditorShowingPythonSource() const override;
    bool isDebuggingInAssemblyMode() const override;
    void processPlayed(VProcess *process) override;
    void processesPlayed(const CompactSet<int> &ranks) override;
    void processGroupPlayed(VProcessGroup *group);
    void receiveStop(StopResponse *stop) override;
    void receiveRawResponse(RawOutputResponse *output) override;
    void receiveOutput(OutputResponse *output) override;
    void receiveFileList(const FilesResponse *files) override;
    void receiveThreads(VProcess *process, ThreadsResponse *threads,
                        bool allowFrameAdjust) override;
    void breakpointFailed(Response *added) override;
    void tracepointFailed(Response *added) override;
    void conditionFailed(ConditionAddedResponse *condition) override;
    void watchFailed(WatchAddedResponse *watch) override;
    void updateWatchpointView() override;
    void logControl(const QString &type, const QString &text,
                    const CompactSet<int> &ranks) override;
    QString rankText(const CompactSet<int> &ranks) const override;
    QString processGroupWord() const override;
    QString processWord(bool plural) const override;
    int offlineFrames() const override;
    bool stopOnThrow() const override;
    FocusMode getFocusMode() const override;
    bool isWindowBlocked() const override;
    bool isInteractive() const override;
    void askRetryAsPending(Breakpoint *breakpoint, const QString &title,
                           const QString &text) override;
    void showWarning(const QString &title, const QString &text) override;

    // Registers this logic as the session model's listener and arms the
    // automatic switch's timer (init).
    void connectStopsAndOutput();
    // Output that does not come through the listener.
    void appendOutputResponse(OutputResponse *output);
    void appendTextWithChannel(const QString &text, IOChannel::Enum channel);
    // The automatic switch to a process that stopped unexpectedly.
    void setAutoSwitchEnabled(bool enabled) { mAutoSwitchEnabled = enabled; }
    bool isAutoSwitchEnabled() const { return mAutoSwitchEnabled; }
    int autoSwitchRank() const { return mAutoSwitchRank; }
    bool isAutoSwitchArmed() const { return mAutoSwitchTimer.isActive(); }
    // Records the selection of a process in the logbook.
    static void logProcessSelectAction(int rank);
    // Opens the editor of a file for the tool; the shared logic adds the
    // tool's editor (createCodeEditor) when it makes one.
    virtual void newFile(const QString &debugPath, const QString &localPath, bool isSource);
    void displayFile(const QString &debugPath);
    // Jumps to the definition the tags index knows first.
    virtual void jumpToIdentifier(const QString &identifier);
    void jumpToIdentifierViaTagsIndex(const QString &identifier);
    // The command line's "--jump-to": a function is searched in the project
    // files, a file position jumped to; anything else is explained.
    void applyJumpToArgument();
    // Arranges the jump-to once the index has finished reading.
    void processJumpTo() const;
    // A malformed "--jump-to": a banner on the active editor, or standard
    // error and the logbook when no editor is open.
    void reportJumpToError(const PositionString &position);

signals:
    void currentProcessJustPlayed();
    void currentProcessStoppedUpdatePsv();
    void allProcessesFinished();
    void threadChanged();
    // The GPU thread in focus changed.
    void gpuThreadChanged();
    void stackChanged();
    // A pane changed a value of the program: every pane refreshes.
    void variableChanged();
    void processesJustStoppedUpdatePsv(const CompactSet<int> &ranks);
    void errorStopResponse(const QString &responseText);
    void processesJustStoppedWithMessage(const CompactSet<int> &ranks, const QString &message);
    void sessionStartupOutputReceived(OutputResponse *output);
    // A back-end debugger's answer to a raw command, once the session has
    // marked the answering ranks stopped again.
    void rawData(RawOutputResponse *output);
    // ---- Thread lists of processes ----
    // A process's new thread list arrived (its index in the process table).
    void updateProcess(int index);
    // The thread list of a process other than the current one changed.
    void nonCurrentStackChanged();
    // ---- end of thread lists ----

public slots:
    void processSelected(const QString &groupName, int index);
    void processSelectedFromFrameChange(const QString &groupName, int index);
    void changeFrame(int frame);
    void changeThread(TypesafeIndex<ThreadIndexTag> thread);
    void autoSwitchProcess();
    void rebuildIndexFinished();
    void loadTagsIndexFinished();

private:
    void processSelectedCommon(const QString &groupName, int index, bool fromUser);
    // Memory debugging with guard pages in the configuration.
    static bool guardPagesInEffect();
    bool recordsOfflineFrames();
    int mRecordsOfflineFrames = -1; // -1 not read yet
protected:

private:
    void restoreBusyCursorWhenNotBusy();

};
