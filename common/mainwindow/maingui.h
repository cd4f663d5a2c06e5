#pragma once

#include "common/mainwindow/morphable.h"
#include "common/qshutdown/qshutdown.h"
#include "common/utils/compactset.h"
#include "debugger/logbook/iosummary.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

class ArgParser;
class BuildManager;
class BuildOutputDockWidget;
class ArgumentApplier;
class CodeEditor;
class EditorManager;
class Exception;
class FeatureDockWidget;
class FindInFilesDialog;
class FrontendApplicationProperties;
class GotoLine;
class GuiExceptionHandler;
class IdleLabel;
class KIVConfig;
class KIVOutputView;
class KIVRun;
class MainWindow;
class OptionsDialog;
class ProjectFilesIndex;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QScrollArea;
class QShortcut;
class QStackedWidget;
class QVBoxLayout;
class RemoteLaunchUiLogic;
class TargetInputView;
class ToggleAction;
class VSystem2;
class WelcomePage;
class ZorvaneTool;

// The main-window logic shared by both tools: it builds and owns what the
// window shows (central area with the welcome page and the code view, the
// input/output dock, status-bar displays, menus), the dialogs both tools
// share and the controllers behind them. One object per tool, made by the
// tool on the single main window; it counts as initialised only after
// init(), initMenuBar() and initWindowLayout() have run.
class MainGUI : public QObject, public Morphable, public QShutdown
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
    virtual int getEntireJobNodeCount() const { return 0; }

    // The session's project files index (a child of this logic); null
    // before init.
    ProjectFilesIndex *getFileIndex() const { return m_fileIndex; }
    // The editors showing missing files try again when the index changes.
    void setFileIndex(ProjectFilesIndex *index);

    // While true, starting a session processes pending events; shutdown
    // clears it.
    bool isEventProcessingEnabled() const { return m_eventProcessing; }
    void setEventProcessingEnabled(bool on) { m_eventProcessing = on; }

    // The code view: the editor manager, a child of this controller, made
    // once over the stacked widget that shows it.
    void initCodeView(QStackedWidget *stack);
    EditorManager *getEditorManager() const { return m_editorManager; }
    QStringList missingFiles() const { return m_missingFiles; }
    // Whether source files may be edited now; each tool says when not.
    virtual bool isEditingAllowed() const { return true; }
    // Takes a newly made editor (clones too) into the editor manager's
    // bookkeeping; tools add their own connections after it.
    virtual void registerEditor(CodeEditor *editor);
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
    KIVOutputView *getDockOutputView() const { return mOutputView; }
    GuiExceptionHandler *exceptionHandler() const { return mExceptionHandler; }
    KIVRun *runDialog() const { return mRunDialog; }
    GotoLine *gotoLineDialog() const { return mGotoLine; }
    FindInFilesDialog *findInFilesDialog() const { return mFindInFilesDialog; }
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

    // The program's about text: suite, version and build. The session, when
    // given, adds nothing yet.
    static QString getAboutText(bool plainText, const QObject *session = nullptr);
    // The question asked when the configured implementation cannot stop
    // the job at main: whether to go on without it (offline runs are only
    // told).
    static QString createStopLocationWarning(KIVConfig &config);

    // The orderly end of the logic: it finishes at once.
    void shutdown() override;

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
    void editingAllowed(bool allowed);
    void setVariablesOnLine();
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
    virtual void displayFile(const QString &debugPath, const QString &localPath, bool isSource);
    // Moves the active editor to the line and records the move.
    void jumpTo(int line);
    // Shows the file (unless DISABLE_AUTO_FILE_LOADING), moves to the line
    // and character when the line is above 0, and records the jump in the
    // navigation history.
    void jumpTo(const QString &debugPath, int line, int character, bool force);
    void jumpTo(const QString &debugPath);
    void jumpTo(const QString &debugPath, int line);
    // Records a file that was not found locally, each once.
    virtual void addMissingFile(QString debugPath);
    virtual void showEditorOptions();
    // Shows the vi command line in the status bar.
    virtual void updateFakeVimCommandBuffer(QString contents, int cursorPosition);
    virtual void findInFiles(QString text);
    // Opens the help viewer at the page; the tools' windows have one.
    virtual void launchAssistant(QString page);
    void launchAssistantAutoParent(const QString &page);
    virtual void updateDocs();
    virtual void showWelcomePage();
    // Ends the run: an offline run calls this when it is over.
    virtual void killSession();
    // A session has finished starting.
    virtual void finishStartup();
    // Opens the help viewer at its start page.
    virtual void assistantUserGuide();
    // Attaching to the job's processes on the host failed.
    virtual void reportAttachFailed(const QString &host);
    virtual void switchToOpenMPICompat();
    // Ends and clears the session; the error handler asks for it after a
    // critical report.
    virtual void killAndClearSession();
    bool switchToTool(ZorvaneTool *tool, const char *startupSlot = nullptr);
    // Opens the file the command line names; the profiler's logic does.
    virtual void autoLoadFile() { }
    // Shows the run dialog, when the tool has one.
    virtual void showRunDialog();
    // Whether a target named on the command line opens the run dialog.
    virtual bool allowRunDialogOnStartup() { return true; }
    // Checks the shared directory of the session, with the dialog when
    // asked; true when the job must be restarted for a change to take
    // effect.
    virtual bool checkSharedDirectory(bool showDialog, bool required);
    void actionsWhenDocsChanged();

protected slots:
    virtual void updateSearchActionsAndMenu();
    virtual void viewMenuAboutToShow();
    virtual void toolsMenuAboutToShow();
    virtual void windowMenuAboutToShow();
    virtual void resetWindowLayout();
    virtual void configChanged();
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
    void onIdle();
    void onActive();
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
    virtual void initProjectFilesIndex();
    virtual void initFileMenu(KIVConfig *config);
    virtual void initEditMenu();
    virtual void initViewMenu(KIVConfig *config);
    virtual void initWindowMenu(KIVConfig *config);
    virtual void initHelpMenu();
    void initFindInFilesDialog();
    void changeWindowColour();
    void showVersionInIdleText();
    virtual void updateWindowTitle(const QString &suffix);

    MainWindow &mWindow;
    const ArgParser *mArgParser;
    KIVOutputView *mOutputView = nullptr;
    TargetInputView *mTargetInputView = nullptr;
    GuiExceptionHandler *mExceptionHandler = nullptr;
    FindInFilesDialog *mFindInFilesDialog = nullptr;
    GotoLine *mGotoLine = nullptr;
    KIVRun *mRunDialog = nullptr;
    FeatureDockWidget *mIODock = nullptr;
    IdleLabel *mIdleLabel = nullptr;
    QLabel *mConnectedToLabel = nullptr;
    QLabel *mFakeVimLabel = nullptr;
    QWidget *mCentralWidgetContainer = nullptr;
    QVBoxLayout *mCentralLayout = nullptr;
    QStackedWidget *mWelcomeStack = nullptr;
    WelcomePage *mWelcomePage = nullptr;
    QScrollArea *mWelcomePageArea = nullptr;
    RemoteLaunchUiLogic *mRemoteLaunchUiLogic = nullptr;
    OptionsDialog *mOptionsDialog = nullptr;
    VSystem2 *mVSystem2 = nullptr;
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
    bool mSessionShuttingDown = false;
    bool mSharedDirectoryChecked = false;
    bool mDisableWelcomePageOnShutdown = false;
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
    void initGotoLineDialog();
    void initIODock();
    void initFakeVimCommandBuffer();
    void initIdleDisplay();
    void initConnectedToDisplay();
    void initRemoteLaunchFeatures();

    bool m_eventProcessing = true;
    ProjectFilesIndex *m_fileIndex = nullptr;
    EditorManager *m_editorManager = nullptr;
    QStringList m_missingFiles;
};
