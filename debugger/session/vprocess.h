#pragma once

#include "vmaster.h"

#include "common/protocol/typesafeindex.h"
#include "common/utils/compactset.h"
#include "common/utils/language.h"

#include <QExplicitlySharedDataPointer>
#include <QObject>
#include <QString>
#include <QVector>

class QTimer;
class Response;
class StackResponse;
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

    // Command time-out of a thread request.
    void startTimer();
    void stopTimer();
    bool hasTimer() const { return mTimer != nullptr; }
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

public slots:
    void getThreads(bool allowFrameAdjust = true);

private slots:
    void timeout();

private:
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
    bool mAllowFrameAdjust = true;
};
