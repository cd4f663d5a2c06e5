#pragma once

#include "vmaster.h"

#include "common/protocol/command.h"
#include "common/protocol/typesafeindex.h"
#include "common/utils/position.h"
#include "common/utils/compactset.h"
#include "common/utils/language.h"

#include <QExplicitlySharedDataPointer>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVector>

class Action;
class ArrayExpression;
class Breakpoint;
class Command;
class GpuThreadIdx;
class GpuThreadsResponse;
class Position;
class PositionResponse;
class QTimer;
class Response;
class SimpleBreakpoint;
class SuppressionList;
class StackResponse;
class StopResponse;
class ThreadResponse;
class ThreadsResponse;
class VProcessListener;

using ProcessSet = CompactSet<int>;
using ProcessIndex = int;
using ThreadIndex = TypesafeIndex<ThreadIndexTag>;

// What the views keep of one thread while its process runs on.
struct LastKnownThreadData
{
    QString architecture;
    TypesafeIndex<ThreadUniqueIdTag> uniqueId = TypesafeIndex<ThreadUniqueIdTag>::INVALID;
    TypesafeIndex<ThreadDisplayIdTag> displayId = TypesafeIndex<ThreadDisplayIdTag>::INVALID;
    TypesafeIndex<ThreadDebuggerIdTag> debuggerId = TypesafeIndex<ThreadDebuggerIdTag>::INVALID;
    TypesafeIndex<ThreadModelIdTag> modelId = TypesafeIndex<ThreadModelIdTag>::INVALID;
    bool debugInfoAvailable = false;
    bool openMpControl = false;
    bool system = false;
};

// One process (MPI rank) of the debugged job as the front end knows it. All
// processes sit in one class-wide table, and the whole session shares the
// rank sets that say which ranks run, are being paused, have finished,
// failed, were interrupted or have a usable cached thread list; views ask
// these sets, never the back end, whether a process can take a command.
//
// A rank is ready when it is neither running nor finished.
class VProcess : public QObject
{
    Q_OBJECT
public:
    explicit VProcess(ProcessIndex index);
    ~VProcess() override;

    // Grows the table to n processes (never shrinks it).
    static void resize(int n);
    // Ends the model: deletes every process and empties every set.
    static void destroy();
    static VProcess *at(ProcessIndex index);
    static int getTotal() { return total; }
    static int getHighestRank() { return highestRank; }
    static QChar getArrayChar() { return arrayChar; }

    void setVMaster(VMaster *master);
    VMaster *getVMaster() const { return mVMaster; }
    void setRank(int rank);
    ProcessIndex getIndex() const { return mIndex; }

    static void setVProcessListener(VProcessListener *listener) { sVProcessListener = listener; }
    static VProcessListener *getVProcessListener() { return sVProcessListener; }

    int getRank() const { return mVMaster ? mVMaster->getRank() : -1; }
    // The current process of the current process group, and its rank (-6
    // without a current group).
    static VProcess *getCurrent();
    static int getCurrentRank();
    // The current process when it is ready, else the process of the lowest
    // ready rank; null when nothing is ready.
    static VProcess *getCurrentOrFirstReady();
    QString getHostname() const;
    int getTargetPid() const;
    QString getMainThreadExtraText() const;

    bool isReady() const;
    bool isRunning() const;
    bool isFinished() const;
    bool isPausing() const;

    static ProcessSet getReadySubSet(const ProcessSet &set);
    static VProcess *getVProcessByRank(int rank);
    static bool hasErrors();
    static bool anyFinishedNoErrors();
    static bool allFinishedNoErrors();
    static bool allFinished();

    static void setRunning(const ProcessSet &set, bool running);
    void setRunning(bool running);

    // The ranks of the class-wide sets.
    static const ProcessSet &getAllRanks() { return mAllRanks; }
    static const ProcessSet &getRunningSet() { return mRunningSet; }
    static const ProcessSet &getPausingSet() { return mPausingSet; }
    static const ProcessSet &getFinishedSet() { return mFinishedSet; }
    static const ProcessSet &getInterruptedSet() { return mInterruptedSet; }
    static const ProcessSet &getErrorSet() { return mErrorSet; }
    static ProcessSet getRanksWithValidCachedThreads() { return mCachedThreadsValidSet; }
    // The ranks that ended through an error (errors and lost connections).
    static void addErrorRanks(const ProcessSet &set) { mErrorSet.unite(set); }
    // Ranks to which a pause was sent.
    static void addPausing(const ProcessSet &set) { mPausingSet.unite(set); }

    // Errors and lost connections; finished ranks are never touched.
    static void setError(const ProcessSet &set, bool error);
    // The unfinished ranks of the set end (in error or not) and the views
    // get one stop answer of state 13 for them.
    static void connectionClosed(const ProcessSet &set, bool error);
    static void finishedDueToCriticalError(const ProcessSet &set);
    // Cancels the pending requests a rank that runs again cannot answer.
    static void cancelExpiredCommands(const ProcessSet &set);
    void cancelExpiredCommands();
    // Renumbers the processes and every rank set (old rank -> new rank).
    static void mapRanks(const QMap<int, int> &oldToNew);
    static ProcessSet getFinishedNoErrorsSet();
    static ProcessSet getReadySet();
    static int getRunningCount(const ProcessSet &set);
    static int getFinishedCount(const ProcessSet &set);
    // Counts only ranks of the job.
    static int getReadyCount(const ProcessSet &set);
    static bool anyRunning();
    bool wasInterrupted() const;

    // Command time-out of a thread request.
    void startTimer();
    void stopTimer();
    // Whether thread requests of this process time out.
    bool hasTimer() const { return mTimeoutEnabled; }
    static int timeoutMs() { return mTimerWarningMS; }
    // Forgets the time-out read from the environment (tests and new runs).
    static void resetTimeoutSetting() { mTimerWarningMS = -1; }

    // The class-wide dispatcher of answers that no request claimed.
    static void receiveMessage(Response *response);
    void updateThreadData(ThreadsResponse *threads);
    void handleThreadsResponse(ThreadsResponse *threads);
    static void updateArrayChar(LanguageTag language);

    // Cached thread list.
    bool threadsValid() const;
    ThreadsResponse *peekThreads() const;
    int getNumThreads() const;
    ThreadResponse *getThread(ThreadIndex index) const;
    ThreadResponse *getCurrentThreadInfo() const;
    TypesafeIndex<ThreadDebuggerIdTag> getCurrentThreadDebuggerId() const;
    bool isThreadAtBreakpoint(ThreadIndex index) const;
    bool isDebugInfoAvailable(const StackResponse *stack) const;
    bool hasAnyGpuKernels() const;
    ThreadIndex getCurrentThread() const { return mCurrentThread; }
    int getCurrentFrame() const { return mCurrentFrame; }

    // Last known records.
    const LastKnownThreadData *getStoredThreadData(ThreadIndex index) const;
    TypesafeIndex<ThreadDisplayIdTag> getThreadDisplayId(ThreadIndex index) const;
    TypesafeIndex<ThreadModelIdTag> getThreadModelId(ThreadIndex index) const;
    TypesafeIndex<ThreadUniqueIdTag> getThreadUniqueId(ThreadIndex index) const;
    TypesafeIndex<ThreadDebuggerIdTag> getThreadDebuggerId(ThreadIndex index) const;
    TypesafeIndex<ThreadDisplayIdTag> getCurrentThreadDisplayId() const;
    TypesafeIndex<ThreadUniqueIdTag> getCurrentThreadUniqueId() const;
    ThreadIndex getThreadIndexFromDisplayId(TypesafeIndex<ThreadDisplayIdTag> id) const;
    ThreadIndex getThreadIndexFromUniqueId(TypesafeIndex<ThreadUniqueIdTag> id) const;
    bool isSystemThread(ThreadIndex index) const;
    bool isOpenMpControlThread(ThreadIndex index) const;
    bool isGpuThread(ThreadIndex index) const;
    bool isThreadVisible(ThreadIndex index) const;
    int getLastKnownNumberOfThreads() const;
    int getLastKnownNumberOfVisibleThreads() const;
    int getLastKnownNumberOfHiddenThreads() const;
    bool hasUniqueModelIds() const;
    QString threadDisplayText(ThreadIndex index) const;
    void updateLastKnownThreadData();
    // Drops the cached list and the records (a lost connection).
    void clearThreadData();

    // Run control over rank sets: only the ready ranks of the set are
    // played or stepped (depth -1: the current frame), only running ranks
    // not yet pausing are paused; the sets change before the command goes.
    static void play(const ProcessSet &set, bool log = true);
    static void stepInto(const ProcessSet &set, ExecuteThreadsStepType stepType, int depth);
    static void stepOver(const ProcessSet &set, ExecuteThreadsStepType stepType, int depth);
    static void stepOut(const ProcessSet &set, int depth);
    static void progress(const ProcessSet &set, ExecuteThreadsOperation operation,
                         ExecuteThreadsStepType stepType, int depth, bool log);
    // A snapshot changes only the logbook's words.
    static void pause(const ProcessSet &set, bool snapshot);

    // A request that cannot go out still releases its caller: an action
    // that waits for nothing is completed and deleted.
    static void completeUnsent(Action *action);

    // Requests of this one process. Those with an action follow one rule
    // when the process is not ready: nothing is sent, and an action that
    // is already complete is completed and deleted so its caller goes on.
    void getBlock(const QString &expression, int count);
    void evalExpression(const QString &expression, Action *action);
    void evalExpressionWithType(const QString &expression, Action *action);
    void evalExpressionList(const QStringList &expressions, Action *action);
    void evalExpressionListSilent(const QStringList &expressions, Action *action);
    void evalExpressionListWithTags(const QStringList &expressions, const QList<int> &tags,
                                    int limit, Action *action);
    void evalOfflineExpressionListWithTags(const QStringList &expressions,
                                           const QList<int> &tags, int limit, Action *action);
    void getType(const QString &expression, Action *action);
    void getType(const QString &expression, bool resolveTypedefs, Action *action);
    void getArrayDefinition(const QString &expression, Action *action);
    void findFunction(const QString &name, Action *action);
    void getMessages(const QStringList &searchPath, Action *action);
    void setVariable(const QString &variable, const QString &value);
    void setLanguage(LanguageTag language);
    void sendToTarget(const QString &text);
    void sendSignal(int signal);
    void setThreadMode(ThreadMode mode);
    QString getTarget() const;
    void disassemble(const QString &text, Action *action, bool interleaved);

    // Requests over rank sets; most go to the ready ranks of the set only.
    static void rawCommand(const ProcessSet &set, const QString &text, Action *action);
    static void sendToTarget(const ProcessSet &set, const QString &text);
    static void sendSignal(const ProcessSet &set, int signal);
    static void setLanguage(const ProcessSet &set, LanguageTag language);
    static void setThreadMode(const ProcessSet &set, ThreadMode mode);
    static void getMessages(const ProcessSet &set, const QStringList &searchPath,
                            Action *action);
    static void getGpuDevices(const ProcessSet &set, Action *action);
    static void getMemDevices(const ProcessSet &set, Action *action);
    static void setVariable(const ProcessSet &set, const QString &variable,
                            const QString &value);
    static void setStopOnFork(const ProcessSet &set, bool on);
    static void setStopOnExec(const ProcessSet &set, bool on);
    static void setStopOnCudaKernelLaunch(const ProcessSet &set, bool on);
    static void setStopOnUnhandledPythonException(const ProcessSet &set, bool on);
    static void setStopOnPythonExceptionRaised(const ProcessSet &set, bool on);
    // A null settings text and an empty list are left out.
    static void setMemoryDebuggingSettings(const ProcessSet &set, const QString &settings,
                                           const SuppressionList &suppressions);
    static void setContinueOnDetach(const ProcessSet &set, bool on);
    static void checkpoint(const ProcessSet &set, int id, Action *action);
    static void restore(const ProcessSet &set, int id, Action *action);
    static void evaluateArrayExpression(const ProcessSet &set, const QString &expression,
                                        const ArrayExpression &arrayExpression,
                                        const QList<unsigned long long> &ymins,
                                        const QList<unsigned long long> &ymaxs,
                                        const QList<unsigned long long> &yorigin,
                                        const QList<unsigned long long> &yextents,
                                        bool sendProgress, bool sparse,
                                        bool singleDimensionBlocks, bool binary,
                                        bool convertToDouble, bool forceRowMajor, bool extend,
                                        Action *action);
    static void evaluateArrayExpressionStatistics(const ProcessSet &set,
                                                  const QString &expression,
                                                  const ArrayExpression &arrayExpression,
                                                  Action *action);
    static void getMaxKernelDimensions(const ProcessSet &set, Action *action);
    static void getKernelProgressInfo(const ProcessSet &set,
                                      const QMap<QString, GpuThreadIdx> &kernels,
                                      Action *action);
    // "get parallel stack model" for a set.
    static void getPSVModel(const ProcessSet &set, const ProcessSet &currentGroupRanks, bool full,
                            Action *action);
    // "pause" for the back-end debuggers of a set; no answer expected.
    static Command makePauseCommand(const ProcessSet &set);

    // "(" for Fortran file names, "[" for others, the current character
    // for an empty name.
    static QChar getArrayChar(const QString &fileName);
    static void updateArrayChar(const PositionResponse *position);

    // Breakpoints, tracepoints and watchpoints over rank sets.
    static void addBreakpoint(const ProcessSet &set, const SimpleBreakpoint &breakpoint,
                              Action *action);
    static void addTracepoint(const ProcessSet &set, const SimpleBreakpoint &tracepoint,
                              Action *action);
    static void addWatchpoint(const ProcessSet &set, const SimpleBreakpoint *watchpoint,
                              Action *action);
    static void deleteBreakpoint(const ProcessSet &set, int id);
    // A watchpoint the back ends dropped on these ranks; removed from the
    // model (not from the back ends) once no rank holds it.
    static void handleDeletedWatch(const ProcessSet &set, int id);
    // The command that sets a breakpoint or tracepoint; no target yet.
    static Command makeSetBreakpointCommand(const SimpleBreakpoint &breakpoint, Action *action);
    // Ordinary breakpoints step aside while ranks are synchronised and come
    // back afterwards; watchpoints and tracepoints stay.
    static void disableBreakpointsForSync(const ProcessSet &set);
    static void enableBreakpointsAfterSync(const ProcessSet &set);
    // Thread breakpoints of this process still waiting for their thread.
    const QList<Breakpoint *> &waitingBreakpoints() const { return mWaitingBreakpoints; }
    void addThreadBreakOrTracepoint(Breakpoint *breakpoint);
    void delBreakpoint(Breakpoint *breakpoint);
    // Sends again the thread breakpoints that waited for a thread list.
    void tryToAddWaitingBreakpoints();

public slots:
    // Run control of this process; each does nothing unless the process
    // can take it (ready; for pause running and not yet pausing).
    void play();
    void stepinto(ExecuteThreadsStepType stepType);
    void stepover(ExecuteThreadsStepType stepType);
    void stepout();
    void pause();
    // Queries sent only while the process is ready.
    void getStatus();
    void getVariables(Action *action = nullptr);
    void getFiles();
    void getModules(Action *action);
    void getModuleInfo(const QString &module, Action *action);
    void ignoreSignal();
    void fixupAddress(const QString &address, bool freed);
    void getThreads(bool allowFrameAdjust = true);
    void getLineMap(const QString &filename, Action *action = nullptr);
    void detach(Action *action = nullptr);
    void reattach(Action *action = nullptr);
    void addBreakpoint(Breakpoint *breakpoint);
    void addTracepoint(Breakpoint *breakpoint);
    void setCondition(int id, const QString &file, int line, const QString &condition);

    // Selection of thread and frame; the back end is told unless silent.
    void setThread(ThreadIndex t);
    void setFrame(int f, bool silent = false);
    void setFrameInThread(int frame, ThreadIndex thread, bool silent = false);
    void setFrameInThreadByDepth(int depth, ThreadIndex thread);
    // Selects in every thread the frame at the target stack; the active
    // thread changes only when changeThread is set.
    void setThreadByStack(const QList<Position> &targetStack, bool changeThread = true);
    // Every ready rank looks at the place the current process shows.
    void syncFramesFromCurrent();

public:
    static void setThreadByStack(const ProcessSet &processes, const QList<Position> &targetStack);
    // Depth counts from the outermost frame (depth 0); -1 when unknown.
    int getDepth() const;
    void setDepth(int depth, bool silent);
    // Cached ranks change their model only; the others get "set depth".
    static void setDepth(const ProcessSet &set, int depth);
    StackResponse *getCurrentStack() const;
    // The selected frame of the active thread; all bits set when unknown.
    quint64 getInstructionAddress() const;
    Position getPosition() const;
    // Selection of a GPU thread: 0 not selected here, 1 in the current
    // thread, 2 in another thread that became current.
    static int setGpuThread(const ProcessSet &set, const QString &kernel,
                            const GpuThreadIdx &index, Action *action);
    static int setGpuThreadByProgress(const ProcessSet &set, const QString &kernel,
                                      int progress, const DimensionMap &dimensions,
                                      Action *action);

    // Marks the whole set running; "detach" goes to its ready ranks.
    static void detach(const ProcessSet &set);
    static void setCondition(const ProcessSet &pset, int id, const QString &file, int line,
                             const QString &condition);
    static void setHitCountLimits(const ProcessSet &pset, int frontendBreakpointId,
                                  int startAfter, int triggerEvery, int stopAfter);
    static void setVariables(const ProcessSet &pset, int tracepointId,
                             const QStringList &variables);

private slots:
    void timeout();

private:
    // Answers about breakpoints, watchpoints and conditions.
    static void breakpointAdded(Response *response);
    static void watchAdded(Response *response);
    static void conditionAdded(Response *response);
    static void deletedWatches(const StopResponse *stop);

    void resume(ExecuteThreadsOperation operation, ExecuteThreadsStepType stepType);
    bool threadInRange(ThreadIndex thread) const;
    // Local selection of a GPU thread of the kernel in thread v.
    bool selectGpuThread(ThreadIndex v, const QString &kernel, const GpuThreadIdx &index);
    bool selectGpuThreadByProgress(ThreadIndex v, const QString &kernel, int progress);
    template<typename Select>
    static int selectInCurrentProcess(const ProcessSet &ready, Select select);
    bool isFinishedRank() const;
    bool inRecords(ThreadIndex index) const;

    static QVector<VProcess *> all;
    static int total;
    static int highestRank;
    static QChar arrayChar;
    static VProcessListener *sVProcessListener;
    static int mTimerWarningMS;
    static ProcessSet mAllRanks;
    static ProcessSet mRunningSet;
    static ProcessSet mPausingSet;
    static ProcessSet mFinishedSet;
    static ProcessSet mCachedThreadsValidSet;
    static ProcessSet mInterruptedSet;
    static ProcessSet mErrorSet;

    QTimer *mTimer = nullptr;
    VMaster *mVMaster = nullptr;
    QExplicitlySharedDataPointer<ThreadsResponse> mThreads;
    QVector<LastKnownThreadData> mLastKnownThreadData;
    ThreadIndex mCurrentThread = ThreadIndex::ZERO;
    int mCurrentFrame = 0;
    ProcessIndex mIndex;
    QList<Breakpoint *> mWaitingBreakpoints;
    bool mAllowFrameAdjust = true;
    bool mTimeoutEnabled = false;
public:
    // The number the GPU kernel of that thread is shown under (the
    // thread's own display id, shown as "K<n>"); -1 for a thread that is
    // not a GPU thread or an index out of range.
    int getKernelDisplayId(ThreadIndex index) const;
    // The GPU threads of the current thread, whose current index a stop
    // names; null when the thread list is not valid, the current thread is
    // out of range or has none.
    GpuThreadsResponse *getGpuThreadsForCurrentThread() const;
    // The kernel of the current thread's GPU threads (the function of their
    // position); empty when it has none or they have no position.
    QString getCurrentKernelName() const;
};
