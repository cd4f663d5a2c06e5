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

#include <functional>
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
    // The listener's form, which names no watchpoint, stays the shell's.
    using MainGUI::updateWatchpointView;
    void updateWatchpointView(Breakpoint *watchpoint);
    // False without the Fortran modules dock.
    bool getFortranModulesCurrentGeneration(unsigned int &generation);
    // Module lists reach the pane only while a session runs; a non-empty
    // one shows the Fortran modules dock, also after the user closed it.
    void receiveFortranModules(const QStringList &modules, unsigned int generation);
    void receiveFortranModuleEntries(const QString &module, const QStringList &names,
                                     const QStringList &types, unsigned int generation);
    BreakpointWatcher *connectBreakpointWatcher(BreakpointWatcher *watcher);

    // The docks and windows init() built; null before. The comparison, the
    // process details, the run-to-line dialog and the contents of the
    // current stack, locals, current line, registers, GPU devices, Fortran
    // modules and (in a window with a user) logbook docks are made on the
    // first call (or the dock's first showing).
    KIVGroupDockWindow *getGroupDockWindow() const;
    StackArgsListView *getStackView() const;
    KIVEvaluateView *getEvaluateView() const;
    KIVLocalsView *getLocalsView() const;
    KIVCurrentLineView *getCurrentLineView() const;
    KIVRegistersView *getRegistersView();
    FortranModulesPane *getFortranModulesPane();
    CPCActor *getCPCActor();
    KIVProcessDetails *getProcessDetails();
    GotoLine *getRunToLineDialog();
    KIVRawCommand *getRawCommand() const;
    TracepointLogModel *getTracepointLogModel() const;
    LogbookView *getLogbookView() const;
    GpuDeviceView *getGpuDeviceView();
    KernelProgressView *getKernelProgressView() const;
    KIVMessageQueueSystem *getMessageQueueSystem() const { return mMessageQueueSystem.get(); }
    // The contents of every dock that waits for its first showing (but the
    // seldom-used ones above); each is built once.
    void buildDockContents();
    void windowFirstShown() override;
    void ensureWindowContents() override;

    // The debugger's one breakpoint model, made with this controller.
    BreakpointModel *getBreakpointModel() const { return mBreakpointModel; }
    // The view of each kind, null before init; each is built by the first
    // call when its dock was not shown yet.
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
    // Built by the first call once its dock exists; null before init().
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
    // A group the panel made: its plays reach the shell, and it joins the
    // group selector and the groups menu.
    void groupAdded(VProcessGroup *group);
    // A group the panel deleted leaves the selector and the groups menu,
    // and the marks of the groups are drawn again.
    void groupDeleted();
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
    // (kivmainguilife.cpp, kivmainguistartup.cpp)
    // Off with the suite flag DISABLE_AUTO_SESSIONS; else only in a run
    // with a user.
    bool autoSessionsEnabled() const override;
    // The evaluated expressions and every breakpoint go, without a word to
    // the back ends; then the shell ends the session.
    void killAndClearSession() override;
    // The debugger's summary, which adds memory debugging and plug-ins. Its
    // class sits with the tools' start-up, which sets the maker; until then
    // the shell's summary.
    std::unique_ptr<ConfigSummary> createConfigSummary(bool alwaysVerbose) const override;
    using ConfigSummaryMaker
        = std::function<std::unique_ptr<ConfigSummary>(const KIVMainGUI &logic, bool verbose)>;
    static void setConfigSummaryMaker(ConfigSummaryMaker maker);
    void deregisterUnreparentedOfflineLogs() override;
    void connectVSystem2() override;
    // "All" in the process groups panel, with every rank of the session.
    void createAllGroup() override;
    // Times of the files against the program, then the shell's handling;
    // the process controls come on once the session runs.
    void receiveFileList(const FilesResponse *files) override;
    // The session's memory-debugging object; null between sessions.
    class MemoryDebugger *getMemoryDebugger() const;
    bool isTraceChangesDone() const { return mTraceChangesDone; }
    // The shell's completion of the start-up stays callable beside the
    // override for processes that join later.
    using MainGUI::finishStartup;

public slots:
    // Starts the session at once from the run settings.
    void autoStartTool();
    // An offline run waits for the traced changes; then, after an error
    // report, half a second before it goes on.
    void continueInOfflineMode() override;
    void continueInOfflineMode0();
    // Asks whether to start the session again from the beginning; an
    // attach session (or none) offers only the way back to the welcome page.
    void restartSession();
    // Changes which processes of the attached job are debugged, then
    // restarts in attach mode.
    void showChangeAttachedProcessesDialog();
    // New processes are up: they join "All", and a job running more than
    // one executable gets a group per executable.
    void finishStartup(const CompactSet<int> &ranks) override;
    void handleProcessForked(const CompactSet<int> &ranks, const QString &message) override;

protected:
    // The session's list of the program's signals, for the dispositions
    // dialog (a plain member: the signal type is the session's).
    void signalListUpdated(const QVector<class Signal> &list);

protected slots:
    void onDoneTraceChanges();
    // Ends the session and the program with a failure status.
    void endSessionDueToTraceChangesFailure(const QString &message);
    void updateOnConnectionStateChanged(RemoteConnectionState::Enum state) override;

protected:
    // The memory-debugging library, the plug-ins' libraries.
    void setPreloads() override;
    void sessionAboutToStart() override;
    void initVersionControlManager() override;
    void connectEditorManager() override;
    void morphToCore(bool core) override;
    void morphToEnableWatches(bool enable) override;
    void morphToGpuEnabledInSession(bool enabled) override;
    // The modal change-attached-processes dialog; a test answers it.
    virtual int execChangeAttachedProcesses(class ChangeAttachedProcesses &dialog);

public:
    // ---- end of session life and start-up completion ----

    // ---- stops and leak reports ----
    // (kivmainguistops.cpp, kivmainguileaks.cpp)
    // After the shell's handling, tells the user why the ranks stopped (or
    // plays them on at once, or offers to restart or end the session when
    // every process has finished) and logs the stop with its reason. A run
    // without a user that debugs memory first asks for one leak report per
    // session when the job is about to end.
    void receiveStop(StopResponse *stop) override;
    // Every signal but the eleven that stop, continue or inform a process
    // without harming it ("SIGCHLD", "SIGCONT", ...); exact names only.
    static bool isFatalSignal(const QString &signal);

public slots:
    // Asks for the leak report from the event loop.
    void logLeaks();
    // The text of the topmost stop box; empty when none is open.
    QString currentStopReason() const;

public:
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
    // The dialogs, made on the first call and kept for the window's life.
    class AttachDialog *getAttachDialog();
    class CoreDialog *getCoreDialog();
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
    // (kivmainguimenus.cpp, kivmainguifiles.cpp)
    // The shell's menus, then "&Control" and "&Tools", in this order, right
    // before "&Window".
    void initMenuBar() override;
    // The shell's placement; the layout as built becomes the default one,
    // then the user's saved layout and name column widths are put back.
    void initWindowLayout() override;
    // The debugger's run dialog, as showKIVRunDialog opens it.
    void showRunDialog() override;
    // Input/Output, then Parallel Stack View, then Current Line(s).
    void raiseDockWidgets() override;
    // The File menu's controller; null before initMenuBar.
    class FileMenu *getFileMenu() const;

public slots:
    // Breakpoints alone as the breakpoint model's XML text, and back; false
    // (nothing loaded) for text whose root is not the model's key.
    QString saveBreakpoints();
    bool loadBreakpoints(QString xml);
    // Open the run dialog in normal or in manual-launch mode, after the user
    // agreed to end a running session; during the end of one the dialog
    // comes once it has ended.
    void showKIVRunDialog();
    void showManualLaunchDialog();
    // The process-control dock's GPU-kernel stop entry follows the
    // configuration; run whenever the Control menu opens.
    void updateMenuStates();
    // Ask for a session file and load it; a file that does not load is
    // reported.
    void loadSession();
    // A file that cannot be read or is no session document is refused
    // before anything changes. While a session runs the file is applied at
    // once; otherwise its configuration is applied now, the rest with the
    // next session, and the run dialog opens.
    bool loadSession(const QString &path);
    // The same; *reason says why a file is refused (a sentence).
    bool loadSession(const QString &path, QString *reason);
    // Ask for a file name and save every saved object of the session there.
    void saveSession();
    bool saveSession(const QString &path);

protected:
    void initFileMenu(KIVConfig *config) override;
    void initWindowMenu(KIVConfig *config) override;
    WelcomePage *createWelcomePage(QWidget *parent) override;
    OptionsDialog *createOptionsDialog(QWidget *parent) override;
    // The session file to load or the name to save to; null when the user
    // cancelled. Tests answer them without a dialog.
    virtual QString chooseSessionFileToLoad();
    virtual QString chooseSessionFileToSave();
    // What the user is told of a session file that does not load: the file
    // and the reason.
    static QString unloadableSessionText(const QString &path, const QString &reason);

protected slots:
    void viewMenuAboutToShow() override;
    void toolsMenuAboutToShow() override;
    void windowMenuAboutToShow() override;
    void resetWindowLayout() override;
    // False when the user kept the window open; an interactive run saves
    // the layout, the window size and the name column widths.
    bool onMainWindowAboutToClose() override;

public:
    // ---- end of menus, welcome page, layout and session files ----

    // ---- tool windows ----
    // (kivmainguitools.cpp) The debugger's separate windows. Those that need
    // stopped processes pause them first and open nothing when refused.
    // The message queue window, opened (pausing every process) when it
    // does not show.
    MessageQueueDialog *openMessageQueueDialog();
    // The logbook window, made on first use and kept until it closes.
    class LogbookCompareWindow *getLogbookCompareWindow();
    // The disassembly page of the code view, once made; null before.
    class AssemblyViewer *getAssemblyViewer() const;
    // The memory windows open now, oldest first.
    QList<class MemoryUsageDialog *> memoryUsageDialogs() const;
    QList<class MemoryStatistics *> memoryStatisticsWindows() const;

public slots:
    // Null when the pause was refused; each call opens a new window.
    MemoryUsageDialog *openMemoryUsageDialog();
    MemoryStatistics *openMemoryStatistics();
    // Deleted once the window's own close handling is over.
    void deleteLogbookCompareWindow();
    // A new window on the symbol (quoted for the back end); a null symbol
    // leaves the field empty. It goes when the session terminates.
    class DisassemblyWindow *openDisassemblyWindow(const QString &symbol);
    DisassemblyWindow *openDisassemblyWindow();
    // The disassembly page is made once, hidden; then shown with the
    // registers as assembly mode is entered and removed as it is left.
    void initializeAssemblyViewer();
    AssemblyViewer *openAssemblyViewer();
    void closeAssemblyViewer();
    // At session end: the listing is dropped and the page closed.
    void resetAssemblyViewer();
    // The modal editor of the configuration's signal dispositions.
    void showSignalDispositionDialog();

protected slots:
    void toggleMessageQueueDialog();
    void closeMessageQueueDialog();
    void openLogbookWindow();

public:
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
    // The builders of the window, called once by init() in this order;
    // those of windows and dialogs seldom used are called by their getters.
    void initProcessDetails();
    // Every dock but the process controls, made by init() or, late, by
    // buildLateDocks().
    void initDocks();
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
    // What connectValueWatcher() does, checked when compiled and without
    // looking the names up.
    template <typename Receiver, typename Slot>
    void followValueChanges(Receiver *receiver, Slot slot)
    {
        for (auto signal : {&MainGUI::processChanged, &MainGUI::threadChanged,
                            &MainGUI::gpuThreadChanged, &MainGUI::stackChanged})
            connect(this, signal, receiver, slot);
    }
    // How a waiting pane is laid out: an item view, alone or under a "Type"
    // line, in a panel that can show a message instead, in a box, or beside
    // a column of three large icons (the logbook's).
    enum class PaneShape { View, BoxedView, TypedView, PanelView, PanelTypedView, IconBarView };
    // Plain widgets of that shape, holding a waiting pane's place.
    static QWidget *paneShape(QWidget *parent, PaneShape shape);
    // The dock's contents are built by the builder on its first showing;
    // until then it holds plain widgets of the pane's shape, so that the
    // window lays the dock out as if its pane were there.
    void buildWhenShown(QDockWidget *dock, void (KIVMainGUI::*build)(), PaneShape shape);
    // The same with widgets of the dock's own making holding the place
    // (none for a dock that has its contents already).
    void buildWhenShown(QDockWidget *dock, void (KIVMainGUI::*build)(), QWidget *holder);
    // The dock holds the widgets in its pane's place, marked as holding it.
    static void holdPlace(QDockWidget *dock, QWidget *holder);
    // The dock takes its built contents, in place of what held it.
    static void setDockContents(QDockWidget *dock, QWidget *contents);
    void buildRegistersView();
    void buildGpuDeviceView();
    void buildWatchpointsView();
    void buildTracepointsView();
    void buildTracepointLogView();
    void buildFortranModulesPane();
    void buildLogbookView();
    // The docks hidden behind the welcome page get their contents on their
    // first showing, on the first call of their getter, or all at once by
    // buildDockContents(): once the window is up, and as a session starts.
    // Each builder returns at once when built.
    void buildStackView();
    void buildLocalsView();
    void buildCurrentLineView();
    void buildBreakpointsView();
    void buildParallelStackView();
    // The evaluate pane is built with its dock.
    void buildEvaluateView();
    // A pane's additions to the watchpoints and (but for the evaluate
    // pane's) to the evaluate pane.
    void connectPaneToWatches(class KIVVariableUi *ui);
    // The pane's searches go to the find-in-files dialog.
    void connectFindInFiles(class KIVVariableUi *ui);
    // The requests a variable pane's user interface hands on.
    void connectExpressionRequests(QObject *ui, bool findInFiles = true);
    // The comparison across processes (0) or threads (1).
    void toggleComparison(int mode);
    void setComparisonMode(int mode);
    CPCActor *compareExpression(const QString &expression, int mode);
    void initBreakpointModel();
    void setBreakpointDocksEnabled(bool enabled);
    // The disabled dock of a breakpoint view in its place, and the view of
    // that type in it.
    FeatureDockWidget *createBreakpointDock(const QString &title, const QString &objectName);
    KIVBreakpointView *fillBreakpointDock(FeatureDockWidget *dock, SimpleBreakpoint::Type type);
    // The same for a view made after the model has breakpoints.
    KIVBreakpointView *fillLateBreakpointDock(FeatureDockWidget *dock, SimpleBreakpoint::Type type);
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
    // What Load Session replaced before a session runs, given back when the
    // run dialog it opened is cancelled: the stored settings and the text
    // waiting for the next session.
    QString mSettingsBeforeLoad;
    QString mSessionTextBeforeLoad;
    void restoreSettingsBeforeLoad();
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
    QPointer<MessageQueueDialog> mMessageQueueDialog;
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
    QPointer<class TracepointTextFilter> mTracepointTextFilter;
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
    // The name column widths of the Current Line(s), Locals and Evaluate
    // panes that a layout asked for before the pane was built; -2 for none.
    int mPendingNameColumnWidths[3] = {-2, -2, -2};

    // ---- session life and start-up completion (private) ----
private slots:
    void onEntryPointFound(class Command *command, Response *response);

private:
    // The editors, the per-session file tables and the line records go;
    // the project's index is emptied.
    void clearFilesAndLineBuffers();
    // A readable groups file, the root and workers groups, then one group
    // per executable of a job that runs several.
    // The groups of many executables are made over several turns: the
    // step that makes them (a start step), or none when they are made.
    std::function<bool()> createAutomaticGroups();
    std::function<bool()> createExecutableGroups();
    // The second phase of the start, once the groups are made: what refers
    // to the groups and ranks, the configured breakpoints and expressions.
    void sessionStartingWithGroups(const QString &autoSaved, bool autoSaveRead);
    // The ranks to the panel's row of the name when there is one, else to a
    // new group; the session group of that name is keyed by the target.
    void addToExecutableGroup(const QString &target, const ProcessRankSet &ranks);
    void setSessionDocksEnabled(bool enabled);

    QPointer<MemoryDebugger> mMemoryDebugger;
    bool mTraceChangesDone = false;
    bool mCoreMode = false;
    // The docks a core file's session has no use for follow the core mode.
    void applyCoreModeToDocks();
    // ---- end of session life and start-up completion (private) ----

    // ---- stops and leak reports (private) ----
private slots:
    // Asks every rank that has not finished for the memory it holds; the
    // merged answer becomes the leak report.
    void requestCurrentMemoryLeakage();
    // Logs the leak report of the merged answer, ranks holding most first,
    // and lets a run without a user go on.
    void receiveCurrentMemoryLeakage(Command *command, Response *response);

private:
    // The stop's texts: the friendly text with its placeholder, for the
    // tool and the guard pages of this session, with one extra text.
    struct StopTexts;
    // Offline with memory debugging: one leak report before the job ends.
    void requestLeakReportBeforeTheEnd(const StopResponse &stop);
    // The executed ranks leave their old program's group and join the new
    // one's; the other ranks get a group of their own when the job had one
    // program so far.
    void regroupAfterExec(const CompactSet<int> &ranks, const QString &newTarget);
    // The watchpoints the stop deleted, when it lists any; false otherwise.
    bool reportDeletedWatchpoints(const StopResponse &stop, const CompactSet<int> &ranks,
                                  TypesafeIndex<ThreadUniqueIdTag> thread);
    // Every process finished, or one exited: the question or message that
    // fits the run.
    void processesEnded(int state, const StopTexts &texts, const CompactSet<int> &ranks,
                        TypesafeIndex<ThreadUniqueIdTag> thread);
    void reportMemoryError(const StopResponse &stop, const StopTexts &texts,
                           const CompactSet<int> &ranks,
                           TypesafeIndex<ThreadUniqueIdTag> thread);
    // The file names of the programs seen, by program path.
    QHash<QString, QString> mTargetFileNames;
    QString targetFileName(const QString &target);
    // Every process paused before the memory debugging options of a running
    // session; false when the user refused.
    bool pauseAllForMemoryDebuggerOptions();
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
    // From a session's initiation until it has terminated: the state a
    // session dialog made in between starts in.
    bool mSessionDialogsRunning = false;
    // ---- end of session start, attach and core files (private) ----

    // ---- menus, welcome page, layout and session files (private) ----
    // The Tools menu's entries and the Window menu's toggles, in menu-table
    // order (the focus controls entry last).
    enum ToolsEntry {
        ArrayViewerTool,
        ProcessDetailsTool,
        MessageQueuesTool,
        MemoryUsageTool,
        MemoryStatisticsTool,
        ProcessComparisonTool,
        ThreadComparisonTool,
        LogbookTool,
        DisassembleTool,
        ToolsEntryCount
    };
    enum WindowToggle {
        ProcessControlToggle,
        ThreadsToggle,
        GpuThreadsToggle,
        BreakpointsToggle,
        WatchpointsToggle,
        TracepointsToggle,
        TracepointOutputToggle,
        LogbookToggle,
        ParallelStackToggle,
        LocalsToggle,
        CurrentLineToggle,
        StackToggle,
        EvaluateToggle,
        ProjectFilesToggle,
        FortranModulesToggle,
        KernelProgressToggle,
        GpuDevicesToggle,
        RegistersToggle,
        RawCommandToggle,
        FocusControlsToggle,
        WindowToggleCount
    };
    void initControlMenu();
    void initToolsMenu();
    QAction *addToolsEntry(ToolsEntry entry, const QString &text, bool checkable);
    // A window menu toggle of the dock, before the action (at the end for
    // none); a null text takes the dock's title.
    void addWindowToggle(WindowToggle toggle, QDockWidget *dock, const QString &text, bool enabled,
                         QAction *before);
    // Focus Controls and every dock's toggle, in the menu's order.
    void addWindowToggles(QAction *before);
    // Whether the message-queue window shows.
    bool isMessageQueueDialogShown() const;
    // Saving and restoring a layout leaves the process-control and threads
    // docks as they were, under the process-control dock's own title.
    struct ProcessDocksState
    {
        bool controlVisible = false;
        bool threadsVisible = false;
        QString controlTitle;
    };
    ProcessDocksState holdProcessDocks();
    void restoreProcessDocks(const ProcessDocksState &state);
    // Runs the change of layout with those two docks held, then takes each
    // feature dock's visibility as the user's.
    void keepingProcessDocks(const std::function<void()> &change);
    // Puts back the user's saved layout and name column widths; whether
    // there was a layout that restored.
    bool restoreSavedLayout();
    // The late docks: made, given their Window menu entries and laid out as
    // in a window not shown yet, with nothing of them shown; once.
    void buildLateDocks();
    // The Current Line(s), Locals and Evaluate panes' name columns.
    void resizeNameColumns(int currentLine, int locals, int evaluate);

    QAction *mControlMenuAction = nullptr;
    QAction *mToolsMenuAction = nullptr;
    // Where the Window menu entries of docks made after the first show go.
    int mWindowTogglesAt = -1;
    // The user's layout is put back as the docks first show: late docks
    // take it then, docks made at once take it again in the shown window.
    bool mSavedLayoutWaits = false;
    // The welcome page as the Window menu was made.
    bool mWindowTogglesWelcome = false;
    // Children of this controller.
    QAction *mToolsMenuActions[ToolsEntryCount] = {};
    QAction *mWindowMenuToggles[WindowToggleCount] = {};
    // A child of the main window, like the menu it fills.
    QPointer<class FileMenu> m_fileMenu;
    // The window as built, before the user's layout was put back.
    QByteArray mDefaultLayout;
    // The File menu follows the run dialog's showing and hiding.
    void connectRunDialogToFileMenu(KIVRun *run);
    // ---- end of menus, welcome page, layout and session files (private) ----

    // ---- tool windows (private) ----
    // Children of the main window until the session ends (or the window
    // goes first).
    QVector<QPointer<MemoryUsageDialog>> mMemoryUsageDialogs;
    QVector<QPointer<MemoryStatistics>> mMemoryStatisticsWindows;
    QPointer<LogbookCompareWindow> mLogbookCompareWindow;
    // A page of the code view; made once.
    QPointer<AssemblyViewer> mAssemblyViewer;

private slots:
    // The session's end takes the memory windows along.
    void deleteMemoryWindows();

private:
    // ---- end of tool windows (private) ----
};
