#pragma once

#include "common/editor/debuggereditorhost.h"
#include "common/editor/vlinebuffer.h"
#include "common/mainwindow/maingui.h"
#include "common/widgets/sourcefilechecker.h"
#include "debugger/breakpoints/simplebreakpoint.h"

#include <QMap>

#include <QHash>
#include <QStringList>
#include <QVector>
#include <QPointer>
#include <QString>

#include <map>
#include <unordered_map>
#include <vector>
#include <memory>

class Breakpoint;
class BreakpointModel;
class BreakpointPauseQuestion;
class BreakpointWatcher;
class CodeEditor;
class FeatureDockWidget;
class KIVBreakpointView;
class KIVCodeEditor;
class PluginManager;
class KIVRun;
class MemoryDebuggerOptions;
class QWidget;
class VLineBuffer;
// Line buffers, thread lists and small queries
class KIVPSVModelItem;
class KIVProcessGroupWidget;
class KIVParallelStackView;
class QComboBox;
class QMenu;
class RawOutputResponse;
class ThreadDockWindow;
class ThreadsResponse;
class VProcess;
// Docks and windows
class CPCActor;
class FortranModulesPane;
class GotoLine;
class GpuDeviceView;
class GpuThreadDockWindow;
class GpuThreadWidget;
class KernelProgressView;
class KIVCurrentLineView;
class KIVEvaluateView;
class KIVGroupDockWindow;
class KIVLocalsView;
class KIVMessageQueueSystem;
class KIVProcessDetails;
class KIVRawCommand;
class KIVRegistersView;
class LogbookView;
class MDArrayActor;
class MessageQueueDialog;
class PSVResponseBase;
class QDockWidget;
class StackArgsListView;
class TracepointLogModel;
class TracepointLogView;

// The debugger's main-window controller: owns every debugger dock, view and
// dialog, keeps the per-file line records, and routes requests between the
// views (evaluate this, compare that, run to a line, set a breakpoint).
class KIVMainGUI : public MainGUI, public DebuggerEditorHost
{
    Q_OBJECT
    Q_INTERFACES(DebuggerEditorHost)

public:
    KIVMainGUI(MainWindow &window, const ArgParser *parser, QObject *parent = nullptr);
    ~KIVMainGUI() override;

    // The debugger's controller of this process, or null.
    static KIVMainGUI *sInstance;

    // Takes the shell's bookkeeping of the editor, then wires its breakpoint
    // requests to this controller and the breakpoint model's changes to it.
    void registerEditor(CodeEditor *editor) override;
    // A debugger source editor for the file, added to the code view.
    void newFile(const QString &debugPath, const QString &localPath, bool isSource) override;
    // The active debugger source editor, or null.
    KIVCodeEditor *getActiveKIVEditor() const;
    // The shell's window, then every debugger dock and window, in an order
    // that lets each builder find the docks it is placed beside.
    void init() override;
    // True while a session runs: from the end of its start-up until killed.
    bool isEditingAllowed() const override;
    bool inAssemblyMode() const;
    // Null without the GPU threads dock.
    GpuThreadWidget *getGpuThreadWidget();
    void updateWatchpointView(Breakpoint *watchpoint);
    // False without the Fortran modules pane.
    bool getFortranModulesCurrentGeneration(unsigned int &generation) const;
    // Module lists reach the pane only while a session runs; a non-empty
    // one shows the Fortran modules dock, also after the user closed it.
    void receiveFortranModules(const QStringList &modules, unsigned int generation);
    void receiveFortranModuleEntries(const QString &module, const QStringList &names,
                                     const QStringList &types, unsigned int generation);
    BreakpointWatcher *connectBreakpointWatcher(BreakpointWatcher *watcher);

    // The docks and windows init() built; null before.
    KIVGroupDockWindow *getGroupDockWindow() const;
    StackArgsListView *getStackView() const;
    KIVEvaluateView *getEvaluateView() const;
    KIVLocalsView *getLocalsView() const;
    KIVCurrentLineView *getCurrentLineView() const;
    KIVRegistersView *getRegistersView() const;
    FortranModulesPane *getFortranModulesPane() const;
    CPCActor *getCPCActor() const;
    KIVProcessDetails *getProcessDetails() const;
    GotoLine *getRunToLineDialog() const;
    KIVRawCommand *getRawCommand() const;
    TracepointLogModel *getTracepointLogModel() const;
    LogbookView *getLogbookView() const;
    GpuDeviceView *getGpuDeviceView() const;
    KernelProgressView *getKernelProgressView() const;
    KIVMessageQueueSystem *getMessageQueueSystem() const { return mMessageQueueSystem.get(); }

    // The debugger's one breakpoint model, made with this controller.
    BreakpointModel *getBreakpointModel() const { return mBreakpointModel; }
    // The view of each kind, null before init.
    KIVBreakpointView *breakpointView(SimpleBreakpoint::Type type) const;

    // The three watchers that turn refused breakpoints, watchpoints and
    // conditions into errors for the error display; made once.
    void initBreakpointWatchers();
    // The watchers, by type (null before initBreakpointWatchers).
    BreakpointWatcher *breakpointWatcher(int type) const;
    PluginManager *getPluginManager() const;
    // Control processes that the selected plug-ins add before and after the
    // program's own, which the process list leaves out.
    int hideProcsFromStart() const override;
    int hideProcsFromEnd() const override;

    // The session's refusals go to the watchers.
    void breakpointFailed(Response *added) override;
    void tracepointFailed(Response *added) override;
    void conditionFailed(ConditionAddedResponse *condition) override;
    void watchFailed(WatchAddedResponse *watch) override;

    // The configured default breakpoints (or tracepoints) of that kind,
    // made from their texts and handed to the model, which drops invalid
    // ones and re-enables an equal one it holds.
    void addConfigBreakpoints(SimpleBreakpoint::Type type);

    // ---- Line buffers, thread lists and small queries ----
    // (kivmainguithreads.cpp, kivmainguiqueries.cpp)
    // The record of who stands on which lines of the file, found under the
    // file's canonical debugger path; null while nothing was recorded for it.
    VLineBuffer *getLineBuffer(const QString &debugPath) const override;
    // The record of the file's canonical path, made when there is none yet.
    VLineBuffer *lineBufferFor(const QString &debugPath);
    // Deletes every record (the session ended).
    void clearLineBuffers();
    // The canonical paths that have a record, in order.
    QStringList lineBufferPaths() const;
    // A record for every file the tree's nodes name, depth first.
    void createLineBuffers(const KIVPSVModelItem *item);
    // A record for every file the threads' stacks name; nothing for null.
    void createLineBuffers(ThreadsResponse *threads);
    // Picks the thread and frame to show for the current process and jumps
    // there; then refreshes the process's line positions.
    void receiveThreads(VProcess *process, ThreadsResponse *threads,
                        bool allowFrameAdjust) override;
    // The answer to a raw command: the stopped ranks are told, and the
    // answer goes to the raw command dock through rawData.
    void receiveRawResponse(RawOutputResponse *output) override;
    // The kernel progress view's dimensions of the kernel; default ones for
    // a kernel it does not know.
    GpuThreadIdx getGpuKernelDimensions(const QString &kernel) const override;
    int getStackDepthOfCurrentFrame() const override;
    bool isDebuggingInAssemblyMode() const override;
    // Whether the focus is on the group (cross-process comparison acts).
    bool cpcIsInAction() const;
    void clearThreadDockInKIV() override;
    void selectProcessAndRefreshPsvInKIV(const QString &groupName, int index) override;
    // The views these read, until the window's docks are built here; none
    // of them is owned.
    void setParallelStackView(KIVParallelStackView *view);
    // Null before the view is built.
    KIVParallelStackView *getParallelStackView() const;
    void setThreadDock(ThreadDockWindow *dock);
    void setProcessGroupViewer(KIVProcessGroupWidget *viewer);
    void setGroupSelector(QComboBox *selector, QMenu *groupsMenu);

public slots:
    void rebuildProcessLineBuffers(VProcess *process);
    void rebuildProcessGroupLineBuffers();
    void processAdded();
    void processRemoved();
    // Ranks that started playing leave every record.
    void clearLineBuffers(const CompactSet<int> &ranks);
    // The project's files changed: every record is made again.
    void rekeyLineBuffers();
    // The group the selector shows is reported and highlighted.
    void groupSelected();
    void groupSelected(int index);

public:
    // ---- end of line buffers, thread lists and small queries ----

    // The debugger's own options come with the debugger's applier.
    ArgumentApplier *createArgumentApplier(const ArgParser &parser, KIVConfig *config,
                                           bool nonInteractive, bool resetUnspecified,
                                           FrontendApplicationProperties *properties)
        const override;

    // Jumps to the definition of the function: the current process's
    // debugger is asked when it is stopped, else the tags index; nothing
    // when neither knows a line.
    void jumpToIdentifier(const QString &identifier) override;

    // The run-dialog factory: a new debugger run dialog over this controller
    // with that parent (which owns it). The controller keeps it as the run
    // dialog the memory debugging options refer to.
    KIVRun *createRunDialog(QWidget *parent) override;
    KIVRun *getRunDialog() const;

    // Variable names per source file, one list per 1-based line; shared by
    // the debugger's editors and its version-control manager.
    QHash<QString, QVector<QStringList>> &variableNames() { return mFileVariablesCache; }

    // ---- Process-control dock ----
    // True in source stepping, false in assembly mode: a stop then moves to
    // the innermost frame that has source only in source stepping.
    void setSourceMode(bool on) { mFrameAdjust = on; }
    bool isSourceMode() const { return mFrameAdjust; }
    // True from the end of a session's start-up until it is killed.
    bool isSessionRunning() const { return canKillSession(); }
    // ---- End of process-control dock ----

public slots:
    // Breakpoints the editors and menus ask for. Each that makes a breakpoint
    // or opens its dialog pauses the current focus first (and does nothing
    // when the user declines); an empty file means the active editor's.
    void breakAtLine(int line, QString file);
    void tracepointAtLine(int line, QString file, const QStringList &variables);
    void breakAtFunction(const QString &function, int line, const QString &file);
    // Unknown ids are ignored.
    void deleteBreakpoint(int breakpointId);
    void toggleBreakpoint(int breakpointId);
    // The dialog that edits the breakpoint, non-modal; the bool form takes
    // the id from the data of the menu action that sent it.
    void editBreakpoint(int breakpointId);
    void editBreakpoint(bool);
    // The dialog that adds a breakpoint of the kind, non-modal, prefilled
    // from the active editor's line or, for a watchpoint, the current frame.
    void showAddBreakpointDialog(SimpleBreakpoint::Type type = SimpleBreakpoint::BREAKPOINT);
    void showAddWatchpointDialog();
    void showAddTracepointDialog();
    // A watchpoint on the expression for the current group, process or
    // thread, in the current frame's function; an equal one is re-enabled.
    // Nothing in process or thread focus without a current rank.
    void addWatchpoint(const QString &expression,
                       SimpleBreakpoint::WatchpointType type = SimpleBreakpoint::READ_WRITE);

    // A breakpoint or tracepoint at the line of the active editor's file.
    void breakAtLine(int line);
    void tracepointAtLine(int line, const QString &file);
    void tracepointAtLine(int line);
    // Runs the processes in focus to the line of the file.
    void runToLine(int line, const QString &file);
    // Frame moves in the current stack, while a session runs; nothing
    // beyond either end.
    void upFrame();
    void downFrame();
    void bottomFrame();
    // The receiver's member (a slot signature in Qt's string form; null
    // means "updateValueWatcher()") follows every process, thread, GPU
    // thread and frame change.
    void connectValueWatcher(QObject *receiver, const char *member = nullptr);
    void disconnectValueWatcher(QObject *receiver, const char *member = nullptr);
    // Fills the group selector and the groups menu from the session's
    // groups, the current one chosen and checked.
    void updateListOfGroups();
    void showRegisters();

    // ---- Expression, comparison and run-to-line requests ----
    // Each returns the comparison actor; across processes only in group
    // mode. Both pause the group first.
    CPCActor *sendExpressionToCPC(const QString &expression);
    CPCActor *sendExpressionToCTC(const QString &expression);
    void addToEvaluate(const QString &expression);
    // A new viewer, or null when the user refused to pause the process.
    MDArrayActor *openMDArrayViewer(const QString &expression);
    MDArrayActor *openMDArrayViewer();
    // The run-to-line dialog over the active editor's line.
    void runToLine();
    // The dialog's answer: the active editor's file to that line.
    void runToLine(int line);
    // Invoked by name when a loaded session carries relabelled ranks.
    void showRelabelRanksDialog();

private slots:
    void toggleCPC();
    void toggleCTC();
    void toggleProcessDetails();
    void relabelRanksDialogClosed(int result);
    void rememberRanksHaveBeenChanged(const QString &expression);
    void mapRanks(const QMap<int, int> &oldToNew);
    void stackFrameChanged();
    void psvModelChanged(PSVResponseBase *answer);

public slots:
    // ---- end of requests ----

public:
    // ---- session life and start-up completion ----
    // ---- end of session life and start-up completion ----

    // ---- stops and leak reports ----
    // ---- end of stops and leak reports ----

    // ---- session start, attach and core files ----
    // (kivmainguistart.cpp, kivmainguiattach.cpp)
    // The session file of the command line, read before any window exists.
    void loadInitialSession() override;
    // With the profiler inside the debugger (LUM_IN_KIV) the start waits
    // for the default metric definitions and the profiler's preloads;
    // otherwise the shell's start at once.
    void startSession(int numProcesses, bool fromAutoStartTool) override;
    // Null unless the profiler runs inside the debugger.
    // (The classes of these pointers are declared by their first mention.)
    class LUMPreloads *getLumPreloads() const;
    // The reader of a start waiting for its definitions; null otherwise.
    class DefaultMetricDefinitionsReader *getDefaultMetricDefinitionsReader() const;
    // Those of the last profiler start; null before the first.
    const class MetricDefinitions *getMetricDefinitions() const { return mMetricDefinitions.get(); }
    // The dialogs init() built, kept for the window's life.
    class AttachDialog *getAttachDialog() const;
    class CoreDialog *getCoreDialog() const;
    // The sampler's sample count from the first set of its three variables,
    // 1000 when none is set or its text is no number. A count of 0 or less,
    // or one whose double (the samples sent) does not fit an int, is
    // warned about and replaced by 1000.
    static int samplerSampleCount();

public slots:
    // Each ends a running session first (asking the user); the attach
    // dialog closes the run dialog, the core-file dialog leaves it open.
    void showAttachDialog();
    void showCoreDialog();
    // Memory debugging could not start: off for this run, with the Tools
    // menu's two memory windows.
    void disableMemoryDebugging();

public:
    // ---- end of session start, attach and core files ----

    // ---- menus, welcome page, layout and session files ----
    // ---- end of menus, welcome page, layout and session files ----

    // ---- tool windows ----
    // ---- end of tool windows ----

public slots:

    // Shows the memory debugging options for the run about to start: its
    // ranks 0 to n-1 for the run dialog's n processes, its GPU choice, and
    // whether the library can be preloaded (always without MPI, otherwise
    // as the MPI implementation allows). True when the user accepted.
    bool showMemoryDebuggerOptions() override;

protected:
    // In a variable pane, the variable under the cursor.
    QString menuFindSearchStringForWidget(const QWidget *widget) const override;
    // The model's breakpoints of the saved file learn their saved lines.
    void onFileSaved(const QString &fileName) override;
    // Logs the end of start-up, applies the selected plug-ins once the
    // session's groups exist, and makes the configured breakpoints.
    void sessionStarting() override;
    // The plug-ins' breakpoints go with their manager; the model's
    // breakpoints are dropped without a word to the gone back ends.
    void sessionEnding() override;
    ExitMonitor *createExitMonitor() override;

    // The debugger's manager adds the annotation column to its editors.
    version_control::Manager *createVersionControlManager() override;
    // Runs the options dialog modally; true when accepted. A test answers
    // it in place of a user.
    virtual bool execMemoryDebuggerOptions(MemoryDebuggerOptions &dialog);

private:
    // The builders of the window, called once by init() in this order.
    void initProcessDetails();
    void initFortranModulesSelector();
    void initStackLocalsCurrentLine();
    void initRegistersWindow();
    void initRunToLineDialog();
    void initGPUDeviceView();
    void initEvaluateDock();
    void initBreakAndWatchpointViews();
    void initGroupDockWindow();
    void initCrossProcessComparison();
    void initParallelStackView();
    void initCUDAWindows();
    void initTracepointView();
    void initLogbookView();
    void initMessageQueues();
    void initRawCommand();
    // A closable, movable, floatable dock of the main window.
    FeatureDockWidget *createDock(const QString &title, const QString &objectName);
    // Shows the panel's view, or a message while the current process plays,
    // has finished or is missing.
    void connectPlaceholder(QObject *panel);
    // The requests a variable pane's user interface hands on.
    void connectExpressionRequests(QObject *ui, bool findInFiles = true);
    // The comparison across processes (0) or threads (1).
    void toggleComparison(int mode);
    void setComparisonMode(int mode);
    CPCActor *compareExpression(const QString &expression, int mode);
    void initBreakpointModel();
    void setBreakpointDocksEnabled(bool enabled);
    KIVBreakpointView *createBreakpointView(SimpleBreakpoint::Type type, const QString &title,
                                            const QString &objectName);
    // An empty file becomes the active editor's; then true when there is a
    // current group and its focus is paused.
    bool readyToBreakAt(QString &file);

    BreakpointModel *mBreakpointModel = nullptr;
    // Children of their docks, which the main window owns.
    QPointer<KIVBreakpointView> mBreakpointView;
    QPointer<KIVBreakpointView> mWatchpointView;
    QPointer<KIVBreakpointView> m_tracepointView;
    // Asks, over the main window, to pause ranks a new breakpoint went to.
    std::unique_ptr<BreakpointPauseQuestion> m_pauseQuestion;
    QPointer<KIVRun> m_runDialog;
    QPointer<PluginManager> mPluginManager;
    // Children of the main window, which may go first.
    QPointer<BreakpointWatcher> mBreakpointWatcher;
    QPointer<BreakpointWatcher> mConditionWatcher;
    QPointer<BreakpointWatcher> mWatchpointWatcher;
    // ---- Line buffers, thread lists and small queries ----
    // The frame a thread list shows: thread and frame -1 when none.
    struct FrameChoice;
    FrameChoice chooseFrame(VProcess *process, const ThreadsResponse &threads, bool search) const;
    // The project's file changes rekey the records; played ranks leave them.
    void connectLineBuffers();
    // The root of the parallel stack tree shown, or null.
    const KIVPSVModelItem *parallelStackRoot() const;
    // By canonical debugger path, in path order; the records are owned here.
    std::map<QString, std::unique_ptr<VLineBuffer>> mLineBuffers;
    // The records by the cleaned path of their key: the few a process's
    // frames can name are found without asking every record.
    QHash<QString, QVector<VLineBuffer *>> m_lineBuffersByCleanPath;
    // Per process, the records its frames were last added to; both tables
    // are emptied with the records.
    std::unordered_map<const VProcess *, std::vector<VLineBuffer *>> m_processLineBuffers;
    void dropLineBuffers();
    QPointer<QWidget> mFocusBeforeRawCommand;
    QPointer<KIVParallelStackView> mParallelStackView;
    QPointer<ThreadDockWindow> mThreadDock;
    QPointer<KIVProcessGroupWidget> m_processGroupViewer;
    QPointer<QComboBox> m_groupSelector;
    QPointer<QMenu> m_groupsMenu;
    // ---- end of line buffers, thread lists and small queries ----
    QHash<QString, QVector<QStringList>> mFileVariablesCache;
    SourceFileChecker mSourceFileChecker;

    // ---- Docks and windows; the main window owns them ----
    QPointer<KIVRawCommand> mRawCommand;
    std::unique_ptr<KIVMessageQueueSystem> mMessageQueueSystem;
    // Made when the message-queue window is first opened.
    MessageQueueDialog *mMessageQueueDialog = nullptr;
    QPointer<FeatureDockWidget> mGpuDeviceDock;
    QPointer<GpuDeviceView> mGpuDeviceView;
    QPointer<FeatureDockWidget> mLocalsDock;
    QPointer<FeatureDockWidget> mCurrentLineDock;
    QPointer<FeatureDockWidget> mEvaluateDock;
    QPointer<FeatureDockWidget> mRegistersDock;
    QPointer<FeatureDockWidget> mStackDock;
    QPointer<FeatureDockWidget> mBreakpointDock;
    QPointer<QDockWidget> mFortranModulesDock;
    QPointer<FeatureDockWidget> mWatchpointDock;
    QPointer<FeatureDockWidget> mTracepointDock;
    QPointer<FeatureDockWidget> mTracepointLogDock;
    QPointer<TracepointLogModel> mTracepointLogModel;
    QPointer<TracepointLogView> mTracepointLogView;
    QPointer<FeatureDockWidget> mLogbookDockWidget;
    QPointer<CPCActor> mCPCActor;
    QPointer<KIVEvaluateView> mEvaluateView;
    QPointer<KIVGroupDockWindow> mGroupDockWindow;
    QPointer<KIVProcessDetails> mProcessDetails;
    QPointer<KIVRegistersView> mRegistersView;
    QPointer<StackArgsListView> mStackView;
    QPointer<KIVLocalsView> mLocalsView;
    QPointer<KIVCurrentLineView> mCurrentLineView;
    QPointer<FortranModulesPane> mFortranModulesPane;
    bool mFortranModulesShown = false;
    QPointer<GpuThreadDockWindow> mGpuThreadDock;
    QPointer<KernelProgressView> mKernelProgressView;
    QPointer<GotoLine> mRunToLineDialog;
    QPointer<LogbookView> mLogbookView;

    // ---- session life and start-up completion (private) ----
    // ---- end of session life and start-up completion (private) ----

    // ---- stops and leak reports (private) ----
    // ---- end of stops and leak reports (private) ----

    // ---- session start, attach and core files (private) ----
private slots:
    void continueStartSession();
    void defaultMetricDefinitionsLoaded(const MetricDefinitions &metricDefinitions);
    void defaultMetricDefinitionsReaderError(const QString &errorMessage);
    // Once per profiler-in-debugger session, after its start-up handlers.
    void startSampler();
    void startSnapshotTimers();
    void stopSnapshotTimers();
    void attachDialogAccepted();
    void openCoreFileDialogAccepted(const QString &application, const QStringList &cores);

private:
    void initAttachDialog();
    void initOpenCoreFileDialog();
    // Hiding the run dialog hides the attach and core-file dialogs.
    void hideSessionDialogsWithRunDialog();
    // The profiler-in-debugger objects and connections (LUM_IN_KIV on).
    void initProfilerInDebugger();
    // A start given up: the session is killed after the current event,
    // the reason shown over the window, and the shell abandons the start.
    void failProfilerStart(const QString &message);

    QPointer<LUMPreloads> mLumPreloads;
    QPointer<DefaultMetricDefinitionsReader> mDefaultMetricDefinitionsReader;
    std::shared_ptr<MetricDefinitions> mMetricDefinitions;
    int mPendingNumProcesses = 0;
    bool mPendingFromAutoStartTool = false;
    // Children of the main window.
    QPointer<CoreDialog> mCoreDialog;
    QPointer<AttachDialog> mAttachDialog;
    // ---- end of session start, attach and core files (private) ----

    // ---- menus, welcome page, layout and session files (private) ----
    // ---- end of menus, welcome page, layout and session files (private) ----

    // ---- tool windows (private) ----
    // ---- end of tool windows (private) ----
};
