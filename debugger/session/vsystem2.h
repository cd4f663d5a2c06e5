#pragma once

#include "common/launch/launchconfig.h"
#include "common/launch/launchparams.h"
#include "common/launch/systeminfo.h"
#include "debugger/session/morphable.h"
#include "common/protocol/featureset.h"
#include "common/qshutdown/qshutdown.h"
#include "common/utils/attachlist.h"
#include "common/utils/compactset.h"
#include "common/utils/debuggersignal.h"

#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QVector>

#include <deque>
#include <functional>
#include <map>
#include <memory>

class Action;
class BackgroundTaskProgress;
class Command;
class ConnectionClosedResponse;
class ConnectionEstablishedResponse;
class Exception;
class ExceptionBase;
class InitStartedResponse;
class IOSummary;
class InitSucceededResponse;
class VersionResponse;
class VProcess;
class JobSubmittedProgress;
class LaunchContext;
class LSystem2;
class MPIVersionInfo;
class OutputResponse;
class Portal;
class QWidget;
class RawOutputResponse;
class Response;
class ResponseListener;
class SessionBreakpoints;
class ShutdownProgress;
class StartupHandler;
class StopResponse;
class StringExceptionHandlerInterface;
class ThreadsResponse;
class VMaster;

// One debugging session: it owns the launch-system proxy of one job, keeps
// the session-wide bookkeeping of back-end processes and of the commands in
// flight, routes every answer of the back ends to its request, its namespace
// listener or its process, and reports to the main window through signals.
// One exists while a session runs; the rest of the program reaches it
// through getVSystem2().
class VSystem2 : public QObject, public QShutdown
{
    Q_OBJECT
public:
    struct PendingCommand
    {
        QString name;
        CompactSet<int> ranks; // target ranks that have not answered yet
    };

    // The session's launch system lives behind the given portal (the
    // process-wide one in the program, a scripted one in tests).
    VSystem2(QWidget *parent, const LaunchParams &params, const QString &debuggerName,
             bool inputEnabled, bool cudaEnabled, bool rocmEnabled, bool intelXeEnabled,
             bool mpcApplication, int hideFromStart, int hideFromEnd,
             std::shared_ptr<StringExceptionHandlerInterface> exceptionHandler,
             Portal *portal = nullptr, IOSummary *ioSummary = nullptr);
    ~VSystem2() override;

    static VSystem2 *getVSystem2() { return sInstance; }

    Portal *portal() const { return mPortal; }
    LSystem2 *launchSystem() const { return mLaunchSystem.get(); }
    LaunchContext *launchContext() const { return mLaunchContext.get(); }
    LaunchContext *getLaunchContext() const { return mLaunchContext.get(); }
    // The MPI implementation of the job, as the launch context knows it;
    // the configured one when the launch context cannot say.
    MPIVersionInfo getMPIVersionInfo() const;
    bool isAttach() const;
    bool isManualLaunch() const;
    bool isNoMPI() const;
    static bool isOpenMPIEnvName();
    // Whether the UPC debugging assistant is used; the default while no
    // target is known or the launch system cannot say.
    bool isUpc(bool defaultValue) const;
    int getNumOpenMPThreads() const { return mLaunchParams.numOpenMPThreads; }
    // Whether the job runs MPC tasks (threads that stand for ranks).
    bool isMpcApplication() const { return mMpcApplication; }
    SystemInfo::TargetArchitecture getTargetArchitecture() const;
    const LaunchParams &getLaunchParams() const { return mLaunchParams; }
    const QStringList &getLaunchEnvironment() const { return mLaunchEnvironment; }
    int getExpectedProcs() const { return mExpectedProcs; }
    // The back-end debugger of the MPI starter, once its first init is in.
    VMaster *getMpiStarter() const;
    // The MPI implementation's hook into start-up, when its name has one
    // and the launch system asks for it; kept until the session ends.
    void installStartupHandler(const QString &name);
    StartupHandler *getStartupHandler() const { return mStartupHandler.get(); }
    bool isCudaEnabled() const { return mCudaEnabled; }
    // What the back-end debuggers of this session can do; the views lose
    // the capabilities the set lacks.
    void setFeatures(const FeatureSet &features);
    // Before any back end has said, everything is assumed possible.
    bool hasFeature(const QString &feature) const
    {
        return mFeatures.isEmpty() || mFeatures.contains(feature);
    }
    void resetFeatures();
    void setCudaVersion(int version) { mCudaVersion = qMax(mCudaVersion, version); }
    int getCudaVersion() const { return mCudaVersion; }
    bool hasExperimentalProctableSupport() const;

    // The back-end debugger for a name and the GPU kinds of the session;
    // gpuAutoDetect stands for core-file mode or detection on the back end.
    static QString chooseDebuggerName(const QString &name, bool cuda, bool rocm, bool intelXe,
                                      bool gpuAutoDetect);
    void setDebuggerName(const QString &name, bool gpuAutoDetect = false);

    // Commands in flight.
    void cancel(int uid, const CompactSet<int> &ranks, const CompactSet<int> &answered,
                bool heldByCaller);
    void cancel(Action *action, bool heldByCaller);
    void cancel(const CompactSet<int> &ranks);
    void cancel(const QString &name, const CompactSet<int> &ranks);
    void cancel(const QStringList &names, const CompactSet<int> &ranks);
    int getPendingCommandCount() const { return int(mPendingCommands.size()); }
    int getBusyCount() const;
    CompactSet<int> getBusySet() const;
    bool hasBusy() const { return !mPendingCommands.empty(); }
    // The ranks still owed for a uid; empty when it is not pending.
    CompactSet<int> pendingRanks(int uid) const;
    bool hasCommandCopy(int uid) const { return mPendingCommandCopies.count(uid) != 0; }

    // Preparing and launching the job: the node agents get their initial
    // data, the debuggers their signal dispositions and the tree server its
    // init, then the launch system starts the job.
    void init(const QString &logFile, bool debugMode, bool temporaryDirectory);
    void broadcastInitialData();
    void broadcastInit(bool preparation, bool completion);
    int mpiStartupTimeout() const { return 120000 + 20 * mExpectedProcs; }
    bool debugStarterProcess() const;
    // An extra process, the MPI starter, is debugged beside the job.
    bool extraStarterProcess() const { return debugStarterProcess(); }
    void restartStartupTimeout(int ms, const QString &label);
    bool isStartupTimerActive() const { return mStartupTimer.isActive(); }
    int startupTimerInterval() const { return mStartupTimer.interval(); }
    bool isStartupCancelled() const { return mStartupCancelled; }
    bool isLaunched() const { return mLaunched; }
    int getSessionId() const { return mSessionId; }
    int session() const { return mSessionId; }
    QString sessionFileName() const { return mSessionFileName; }
    // The last path component of the session file.
    QString sessionName() const;
    bool startQuickRestart();
    bool isQuickRestartSupported() const;
    bool isQuickRestartAvailable() const;
    // Works without a session: the portal's session launcher forgets it.
    static void resetQuickRestart();
    QString getLaunchHostName() const;
    QString getUserConnectionDetails() const;
    const QString &getTarget() const { return mTarget; }
    void setTarget(const QString &target) { mTarget = target; }
    QDateTime getTargetLastModified() const { return mTargetLastModified; }
    void setTargetLastModified(const QDateTime &time) { mTargetLastModified = time; }
    void targetSetup(const QString &target);
    // The launch context's configuration; a default one when it cannot say.
    LaunchConfig getLaunchConfig() const;
    void getInitialSupportInformation(QStringList &lines) const;
    void getFinalSupportInformation(QStringList &lines) const;
    // The run ("application") and the build ("system") in two tables.
    QVariantMap getProperties() const;
    QString getDebuggerName() const;
    // Whether the start-up time-out question stands (asked and neither
    // answered nor withdrawn).
    bool isTimeoutBoxShown() const { return mTimeoutAsked; }
    // The window the shell parents the session's boxes on; the session
    // itself shows none.
    QWidget *dialogParent() const { return mDialogParent; }
    BackgroundTaskProgress *tarballProgress() const { return mTarballProgress.get(); }

    // Back-end processes.
    void connectionEstablished(ConnectionEstablishedResponse *response);
    void connectionClosed(ConnectionClosedResponse *response);
    void masterInitStarted(InitStartedResponse *response);
    void masterInit(InitSucceededResponse *response);
    void masterAllDone(InitSucceededResponse *response);
    // Makes processes of the masters that are not hidden; the ranks of the
    // new processes.
    CompactSet<int> makeVProcesses(const QList<VMaster *> &masters, bool noNodeIds);
    void setRanks(const QList<VMaster *> &masters, bool replace);
    void hideMasters();
    void warnAboutNoDebugInfo();
    static QString forkMessage();
    VMaster *getMaster(const QString &path) const;
    QList<QPointer<VMaster>> getMasters() const { return mMasters.values(); }
    bool hasAnyDebuggersConnected() const { return !mMasters.isEmpty(); }
    bool isOnlyMpirunConnected() const;
    // The ranks in focus: the current group's, or the current process's.
    static CompactSet<int> getFocusedProcs();
    const AttachList &getAttachList() const { return mAttachList; }
    // The attach list's size when attaching, else the launch's process count.
    int getEntireJobProcCount() const;
    int getUserVisibleProcs() const;
    int getEntireJobNodeCount() const { return mLaunchParams.numNodes; }
    int getInitialisedCount() const { return mInitialisedCount; }
    bool isDebugInfoAvailable() const { return mDebugInfo; }
    QString getSafeReturnAddress() const { return mSafeReturnAddress; }
    QStringList actualStarterLaunchEnvironment() const { return mActualStarterLaunchEnvironment; }
    void debuggerVersion(VersionResponse *response);
    // Relabels the processes: old rank to new rank, one to one.
    bool mapRanks(const QString &message, const QMap<int, int> &oldToNew);
    QVector<Signal> signalsList() const { return mSignals; }
    void unregisterResponseListener(ResponseListener *listener);

    void quiesce();
    bool isQuiesced() const { return mQuiesced; }
    // Messages received and not routed yet: a large one is read on a
    // worker, and those that came after it, and the launch system's other
    // notices, wait for it.
    int messagesWaiting() const { return int(mIncoming.size()); }

    // Errors.
    bool queueCriticalException(Exception *exception);
    int queuedCriticalExceptionCount() const { return mCriticalExceptions.size(); }
    // Ends the ranks (negative ones aside) as finished by a critical error;
    // from then on queued errors only mark ranks.
    void criticalError(const CompactSet<int> &ranks);
    bool isCriticalExceptionReported() const { return mCriticalExceptionReported; }
    void setIgnoreFinishedProcessesOnCriticalError(bool ignore)
    {
        mIgnoreFinishedProcessesOnCriticalError = ignore;
    }
    bool ignoreFinishedProcessesOnCriticalError() const
    {
        return mIgnoreFinishedProcessesOnCriticalError;
    }
    // Whether the end of the MPI starter is reported as an error.
    void setReportWhenMpirunExits(bool report) { mReportWhenMpirunExits = report; }
    bool hasStartupFinished() const { return mStartupFinished; }
    void setStartupFinished(bool finished);
    void setExceptionBeingShown(bool shown) { mExceptionBeingShown = shown; }
    // Why the tree server's stream closed, when the stream said.
    void setTreeServerCloseReason(const QString &reason) { mTreeServerCloseReason = reason; }
    QString getTreeServerLogName() const { return mRemoteLogFile; }
    // The last reported failure, for support information.
    QString failureText() const { return mLastException; }
    // The kept lines of the program's output, attached to a report that
    // the MPI starter exited.
    QString summaryForCriticalException() const;
    ShutdownProgress *shutdownProgress() const { return mShutdownProgress; }
    JobSubmittedProgress *jobSubmittedProgress() const { return mJobSubmittedProgress; }

    void setHasRequestedMemoryLeaksThisSession() { mHasRequestedMemoryLeaks = true; }
    bool hasRequestedMemoryLeaksThisSession() const { return mHasRequestedMemoryLeaks; }
    void emitLongOperationStarted() { emit longOperationStarted(); }
    void emitLongOperationFinished() { emit longOperationFinished(); }

signals:
    void longOperationStarted();
    void longOperationFinished();
    void outputReceived(OutputResponse *output);
    void updateIdleStatus();
    void processCriticalExceptionEncountered();
    void finishedDueToCriticalError(const CompactSet<int> &ranks);
    void reportException(Exception *exception);
    void stopResponse(const CompactSet<int> &ranks, StopResponse *stop);
    void threadsResponseReceived(ThreadsResponse *threads);
    void tracepointsMessageReceived(const QString &message);
    void initStarted(InitStartedResponse *response);
    void initCompleted(InitSucceededResponse *response);
    void allDone();
    void startupMessage(const QString &message);
    void debuggersStarting();
    void attachFailed(const QString &message);
    void jobSubmitted(JobSubmittedProgress *progress);
    void jobShuttingDown(ShutdownProgress *progress);
    void startupCancelled();
    void processesConnected(int count);
    void processesDisconnected(int count);
    void processesReady(int count);
    // Processes that were ready are not any more (a back end restarts).
    void processesUnready(int count);
    // Asks the help viewer for a page.
    void launchAssistant(const QString &page);
    void messageQueueDllName(const QString &name);
    void extraProcessesDone(const CompactSet<int> &ranks);
    void processForked(const CompactSet<int> &pset, const QString &message);
    void entryPointFound(Command *command, Response *response);
    void requestFortranModules(VProcess *process);
    void processCountDetermined(int count);
    void signalListUpdated(const QVector<Signal> &signals_);
    void remappingRanks(const QMap<int, int> &oldToNew);
    void ranksChanged(const QString &message);
    // The start-up takes too long: the shell asks the user, with the text,
    // whether to wait or abort, without blocking, and answers with
    // timeoutAnswered. A new question replaces one still open.
    void startupTimeoutQuestion(const QString &text);
    // The start-up went on: an open time-out question closes as if the user
    // had chosen to wait.
    void startupTimeoutWithdrawn();
    // The back end's warning about its version, shown without blocking.
    void versionWarning(const QString &text);

public slots:
    // What the user chose in the time-out box.
    void timeoutAnswered(bool abort);
    void registerResponseListener(ResponseListener *listener);
    // The error stays the caller's; nothing here takes or frees it.
    void internalException(Exception *exception, VMaster *master = nullptr, bool log = false);
    void broadcastMessage(const QString &message);
    void sendMessage(const QString &message);
    void broadcastCommand(Command *command);
    void sendCommand(Command *command);
    void sendCommand(Command &command) { sendCommand(&command); }
    // Which threads the debuggers hide: a new setting is sent to every rank
    // and the current process's threads are asked for again.
    void setThreadsHidden(ThreadsHidden hidden);
    ThreadsHidden getThreadsHidden() const;
    void pauseAll();
    // The hidden back ends that follow the job (disposition 0) run while
    // any rank runs and pause when the last one stops.
    void playHiddenMasters();
    void pauseHiddenMasters();
    void mpirunExited(const QString &name = QString(), int exitCode = 0,
                      QProcess::ExitStatus status = QProcess::NormalExit);
    void writeToLog(const QString &header, const QString &message);
    void writeToLog(const QString &message) { writeToLog(QString(), message); }
    void launch();
    void cancelStartup();
    // The start-up has taken too long: the user hears the likely cause.
    void timeout();
    void tarballFinished(const QVariant &result, bool success);
    void setAttachList(const AttachList &list, bool broadcast = false);
    void beginDebuggerStarter(const AttachList &list);
    void signalDispositionsChanged();
    void signalListResponse(Command *command, Response *response);
    void getEntryPoint();
    void getFiles();
    void setAcceptConnections(bool accept);
    // The last step of the shutdown: the proxies go and the shutdown group
    // hears that the session finished.
    void shutdown3();

protected:
    void shutdown() override;

private slots:
    void receiveMessage(const QString &message);
    void reportCriticalExceptions();
    void saveForLogging(Exception *exception);
    void internalLaunchException(const ExceptionBase &error);
    void receiveRawXmlException(const QString &text);
    void forwardStderr(const QString &text);
    void treeServerLogName(const QString &name) { mRemoteLogFile = name; }
    void treeServerFinished(const QString &message);
    void shutdown0();
    void shutdown1();
    void shutdown2();
    void maybeLaunch();
    void setHoldConnections(bool hold);
    void cancelStartupTimeout();
    void getModules();
    void receiveAndForwardOutput(const QString &source, const QString &channel,
                                 const QByteArray &data, const QString &decoded);
    void showJobSubmittedDialog();
    void setQueueJobId(const QString &id);
    void hideJobSubmittedDialog();

private:
    // The steps of init a launch system must take for a start to go on.
    enum class StartStep { TreeServer, SessionFiles };
    // Ends a start that no back end can come to: the launch system refused
    // the step (answered) or could not be asked.
    void startFailed(bool answered, StartStep step);
    // The error that says what could not be started, and where.
    QExplicitlySharedDataPointer<Exception> startFailure(StartStep step) const;
    void copyTreeServerLogToClient();
    // Attach items without a rank learn it from the process table.
    void updateAttachListRanks();
    // The Brisk Launch and start-up-handler steps of an "init succeeded";
    // false when the answer's remaining steps are to be skipped.
    bool briskLaunchInit(InitSucceededResponse *response, bool fromStarter, bool firstAnswer);
    bool startupLaunchHandlerInit(InitSucceededResponse *response, VMaster *master,
                                  bool fromStarter, bool procTableNeeded);
    void requestTarball();
    QStringList timeoutLines(bool *show) const;
    // A message of the launch system on its way to routing.
    struct Incoming;
    // Routes the messages at the front of the queue that are ready.
    void routeWaiting();
    void deliver(Incoming &incoming);
    void route(Incoming &incoming);
    void routeWithRanks(Response *response, Command *copy, const QString &message);
    void routeWithoutRanks(Response *response);
    void stopWithoutRanks(StopResponse *stop);
    // Errors found while routing reach the user from the event loop.
    void reportLater(int code, const QString &message);
    void reportLater(const QExplicitlySharedDataPointer<Exception> &error);
    void busyChanged();
    void connectLaunchContext();
    void connectLaunchSystem();
    // What the launch system says besides its messages is handled where it
    // came among them: at once, or behind the messages still waiting.
    template <typename Sender, typename... Args>
    void connectInOrder(Sender *sender, void (Sender::*signal)(Args...),
                        void (VSystem2::*slot)(Args...));
    void waitBehindMessages(std::function<void()> notice);
    void releaseModel();
    // Sends a tree-server or node-agent command written as plain XML.
    void sendAttributeCommand(const QString &target, const QString &name,
                              const QList<QPair<QString, QString>> &attributes);
    // Critical for the job or for a process, by the error translator.
    bool isCriticalCode(int code) const;
    bool comesFromStarter(const Exception *exception) const;
    // The steps of the report of queued critical errors.
    void report(Exception *exception, const QString &logLine);
    bool reportFirstOf(const QList<int> &codes, bool fromStarterOnly, bool namesRanks);
    void markQueuedRanks();
    void reportPerRank();

    static VSystem2 *sInstance;

    Portal *mPortal;
    std::unique_ptr<LaunchContext> mLaunchContext;
    std::unique_ptr<LSystem2> mLaunchSystem;
    // Lives from the start of the shutdown to its last step.
    ShutdownProgress *mShutdownProgress = nullptr;
    // Lives while a submitted job waits in the batch queue.
    JobSubmittedProgress *mJobSubmittedProgress = nullptr;
    bool mQuiesced = false;
    // In the order they came; the front one is routed when it is read.
    std::deque<std::shared_ptr<Incoming>> mIncoming;
    QMap<QString, QPointer<VMaster>> mMasters;
    QPointer<VMaster> mMpiStarter;
    std::unique_ptr<StartupHandler> mStartupHandler;
    // What breakpoints reach of the session; installed for its lifetime.
    std::unique_ptr<SessionBreakpoints> mBreakpointSession;
    std::map<int, PendingCommand> mPendingCommands;
    std::map<int, std::unique_ptr<Command>> mPendingCommandCopies;
    QHash<QString, ResponseListener *> mResponseListeners;
    QList<QExplicitlySharedDataPointer<Exception>> mCriticalExceptions;
    QTimer mCriticalExceptionTimer;
    QStringList mLaunchEnvironment;
    FeatureSet mFeatures;
    LaunchParams mLaunchParams;
    int mExpectedProcs = 0;
    bool mCudaEnabled;
    bool mRocmEnabled;
    bool mXeEnabled;
    bool mInputEnabled;
    bool mMpcApplication;
    int mHideFromStart;
    int mHideFromEnd;
    // Until the process table exists every master belongs to the session.
    bool mNoProcessesYet = true;
    // Start-up.
    QTimer mStartupTimer;
    // The last-phase fallback: shutdown ends even if the connection is never lost.
    QTimer mConnectionLostFallback;
    QStringList mLaunchArguments;
    QString mFailedClients;
    QString mLocalLogFile;
    QString mRemoteLogFile;
    QString mSessionFileName;
    QString mTarget;
    QDateTime mTargetLastModified;
    // The Brisk Launch program is not on the portal's host.
    bool mTargetMissing = false;
    // Processes to attach to, and the ranks known for (host, pid).
    AttachList mAttachList;
    QHash<QPair<QString, int>, int> mAttachRanks;
    std::unique_ptr<BackgroundTaskProgress> mTarballProgress;
    bool mTarballCancelled = false;
    bool mTimeoutAsked = false;
    QString mSafeReturnAddress;
    QString mNodeOs;
    QString mNodeHardware;
    QString mEntryPointLanguage;
    QStringList mActualStarterLaunchEnvironment;
    QStringList mCustomisedSignals;
    QVector<Signal> mSignals;
    // In the order they completed their start-up; the set only answers
    // "already in?" so that large jobs are not quadratic.
    QList<VMaster *> mInitialisedMasters;
    QSet<const VMaster *> mInitialisedSet;
    QSet<QString> mHosts;
    QSet<QString> mTargetSet;
    // Guarded: the process table can be torn down while the queued module,
    // entry point and file requests that read this list still wait.
    QList<QPointer<VProcess>> mTargetProcesses;
    int mSessionId = -1;
    int mInitialisedCount = 0;
    int mCudaVersion = 0;
    bool mDebugMode = false;
    bool mDebuggersStartingSent = false;
    bool mLaunched = false;
    bool mStartupCancelled = false;
    bool mDebugInfo = true;
    bool mShutdownFinished = false;
    // The threads-hidden setting sent with the tree server's init.
    int mThreadsHidden = 0;
    bool mHasRequestedMemoryLeaks = false;
    bool mReportWhenMpirunExits = true;
    bool mCriticalExceptionReported = false;
    bool mIgnoreFinishedProcessesOnCriticalError = false;
    bool mStartupFinished = false;
    bool mExceptionBeingShown = false;
    QString mTreeServerCloseReason;
    QString mLastException;
    // The main window's summary of the program output; not owned.
    IOSummary *mIOSummary;
    // Not used here: handed to the shell's boxes.
    QWidget *mDialogParent;
    std::shared_ptr<StringExceptionHandlerInterface> mExceptionHandler;
    // The union of the pending ranks, rebuilt only when read after a change.
    mutable CompactSet<int> mBusySet;
    mutable bool mBusySetStale = false;
};
