#pragma once

#include "common/editor/debuggereditorhost.h"
#include "common/editor/vlinebuffer.h"
#include "common/mainwindow/maingui.h"
#include "debugger/breakpoints/simplebreakpoint.h"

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

// The debugger's main-window controller. So far what the debugger's editors
// ask of it (the line record of each source file and the jump to an
// identifier's definition) and what its run dialog asks of it (the dialog
// itself and the memory debugging options of the run).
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
    // The active debugger source editor, or null.
    KIVCodeEditor *getActiveKIVEditor() const;
    // The shell's window, then the debugger's breakpoint, watchpoint and
    // tracepoint docks.
    void init() override;

    // The debugger's one breakpoint model, made with this controller.
    BreakpointModel *getBreakpointModel() const { return m_breakpointModel; }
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
    QHash<QString, QVector<QStringList>> &variableNames() { return m_variableNames; }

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

    // Shows the memory debugging options for the run about to start: its
    // ranks 0 to n-1 for the run dialog's n processes, its GPU choice, and
    // whether the library can be preloaded (always without MPI, otherwise
    // as the MPI implementation allows). True when the user accepted.
    bool showMemoryDebuggerOptions() override;

protected:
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
    void initBreakpointModel();
    // The breakpoints, watchpoints and tracepoints docks, tabbed onto the
    // Input/Output dock and disabled until a session starts.
    void initBreakpointViews();
    void setBreakpointDocksEnabled(bool enabled);
    KIVBreakpointView *createBreakpointView(SimpleBreakpoint::Type type, const QString &title,
                                            const QString &objectName);
    // An empty file becomes the active editor's; then true when there is a
    // current group and its focus is paused.
    bool readyToBreakAt(QString &file);

    BreakpointModel *m_breakpointModel = nullptr;
    // Children of their docks, which the main window owns.
    QPointer<KIVBreakpointView> m_breakpointView;
    QPointer<KIVBreakpointView> m_watchpointView;
    QPointer<KIVBreakpointView> m_tracepointView;
    // Asks, over the main window, to pause ranks a new breakpoint went to.
    std::unique_ptr<BreakpointPauseQuestion> m_pauseQuestion;
    QPointer<KIVRun> m_runDialog;
    QPointer<PluginManager> m_pluginManager;
    // Children of the main window, which may go first.
    QVector<QPointer<BreakpointWatcher>> m_breakpointWatchers;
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
    QPointer<KIVParallelStackView> m_parallelStackView;
    QPointer<ThreadDockWindow> m_threadDock;
    QPointer<KIVProcessGroupWidget> m_processGroupViewer;
    QPointer<QComboBox> m_groupSelector;
    QPointer<QMenu> m_groupsMenu;
    // ---- end of line buffers, thread lists and small queries ----
    QHash<QString, QVector<QStringList>> m_variableNames;
};
