/*
 * Holds the table of processes and the rank sets that the whole session consults, and moves ranks
 * between those sets as they run, stop or time out. The table is filled first; a process has a
 * rank only once a VMaster is attached, and most calls do little without one. A thread request
 * starts a timer whose expiry makes the rank ready again. The last part lets the logbook and the
 * GPU tool tips ask this model through objects registered during static initialisation.
 */
#include "vprocess.h"

#include "vprocesslistener.h"
#include "vsystem2.h"

#include "common/portal/portal.h"
#include "common/utils/suiteenv.h"
#include "debugger/responses/threadsresponse.h"

#include <QCoreApplication>
#include <QTimer>

#include <limits>

QVector<VProcess *> VProcess::all;
int VProcess::total = 0;
int VProcess::highestRank = -1;
QChar VProcess::arrayChar = QLatin1Char('(');
VProcessListener *VProcess::sVProcessListener = nullptr;
// Shared by the whole class: -1 means not read yet, 0 means no time-out, and a positive value is
// the wait in milliseconds.
int VProcess::mTimerWarningMS = -1;
ProcessSet VProcess::mAllRanks;
ProcessSet VProcess::mRunningSet;
ProcessSet VProcess::mPausingSet;
ProcessSet VProcess::mFinishedSet;
ProcessSet VProcess::mCachedThreadsValidSet;
ProcessSet VProcess::mInterruptedSet;
ProcessSet VProcess::mErrorSet;

namespace {

constexpr int defaultTimeoutMs = 15000;

bool contains(const ProcessSet &set, int rank)
{
    return set.contains(ProcessSet(rank));
}

// PROCESS_TIMEOUT as the host of the session sees it.
QString processTimeoutText()
{
    const QString name = QStringLiteral("PROCESS_TIMEOUT");
    // The session's portal is asked first, as it knows the host's environment; without a session
    // or portal the local environment answers.
    if (VSystem2 *session = VSystem2::getVSystem2()) {
        if (Portal *portal = session->portal())
            return portal->getSuiteEnvArg(name);
    }
    return suiteEnvText("PROCESS_TIMEOUT");
}

// Text that is no number, or one too large for an int, gives the default: "20000" gives 20000,
// "abc" and "3000000000" both give 15000. "0" is valid and switches the time-out off.
int parseTimeout(const QString &text)
{
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    if (!ok || value > qulonglong(std::numeric_limits<int>::max()))
        return defaultTimeoutMs;
    return int(value);
}

} // namespace

VProcess::VProcess(ProcessIndex index)
    : mIndex(index)
{
    // Leaving here keeps mTimeoutEnabled false, so startTimer does nothing for this process. The
    // shared setting stays unread.
    if (suiteEnvFlag("NO_TIMEOUT"))
        return;
    if (mTimerWarningMS == -1)
        mTimerWarningMS = parseTimeout(processTimeoutText());
    // The timer itself is made on first use: most ranks of a large job
    // never get a thread request of their own.
    mTimeoutEnabled = mTimerWarningMS != 0;
}

// The process owns its VMaster. Its table slot is cleared only if it still points here; during
// destroy() the table is already empty and the test fails.
VProcess::~VProcess()
{
    delete mVMaster;
    QCoreApplication::removePostedEvents(this);
    if (mIndex >= 0 && mIndex < all.size() && all.at(mIndex) == this)
        all[mIndex] = nullptr;
}

void VProcess::resize(int n)
{
    if (n <= total)
        return;
    all.resize(n);
    // Only the new slots are filled, so existing pointers stay valid. Growing from 2 to 4 creates
    // the processes 2 and 3.
    for (int i = total; i < n; ++i)
        all[i] = new VProcess(i);
    total = n;
}

void VProcess::destroy()
{
    // Taken out first, so that a destructor never sees a half-emptied table.
    const QVector<VProcess *> processes = std::exchange(all, {});
    for (VProcess *process : processes)
        delete process;
    total = 0;
    highestRank = -1;
    mAllRanks.clear();
    mRunningSet.clear();
    mPausingSet.clear();
    mFinishedSet.clear();
    mCachedThreadsValidSet.clear();
    mInterruptedSet.clear();
    mErrorSet.clear();
}

VProcess *VProcess::at(ProcessIndex index)
{
    return index >= 0 && index < all.size() ? all.at(index) : nullptr;
}

// Attaching links both ways, which is what lets getVProcessByRank get from a rank to its process.
// A null master only clears the pointer; highestRank and the rank sets stay.
void VProcess::setVMaster(VMaster *master)
{
    mVMaster = master;
    if (!master)
        return;
    master->setVProcess(this);
    const int rank = master->getRank();
    highestRank = qMax(highestRank, rank);
    master->setRank(rank, true);
    mAllRanks.unite(ProcessSet(rank));
}

void VProcess::setRank(int rank)
{
    if (!mVMaster)
        return;
    highestRank = qMax(highestRank, rank);
    mVMaster->setRank(rank, true);
}

QString VProcess::getHostname() const
{
    return mVMaster ? mVMaster->getHostname() : QString();
}

int VProcess::getTargetPid() const
{
    return mVMaster ? mVMaster->getTargetPid() : 0;
}

QString VProcess::getMainThreadExtraText() const
{
    return mVMaster ? mVMaster->getMainThreadExtraText() : QString();
}

bool VProcess::isReady() const
{
    const int rank = getRank();
    return !contains(mRunningSet, rank) && !contains(mFinishedSet, rank);
}

bool VProcess::isRunning() const
{
    return contains(mRunningSet, getRank());
}

bool VProcess::isFinished() const
{
    return contains(mFinishedSet, getRank());
}

bool VProcess::isPausing() const
{
    return contains(mPausingSet, getRank());
}

// With running {1} and finished {3}, the set {0,1,2,3} gives {0,2}. The argument itself is not
// changed.
ProcessSet VProcess::getReadySubSet(const ProcessSet &set)
{
    return set.subtracted(mRunningSet).subtracted(mFinishedSet);
}

// The lookup goes through the VMaster, not the table, because the table is ordered by index and an
// index need not equal the rank.
VProcess *VProcess::getVProcessByRank(int rank)
{
    if (rank < 0)
        return nullptr;
    VMaster *master = VMaster::getVMasterByNodeId(rank);
    return master ? master->getVProcess() : nullptr;
}

bool VProcess::hasErrors()
{
    return !mErrorSet.isEmpty();
}

bool VProcess::anyFinishedNoErrors()
{
    return !mFinishedSet.subtracted(mErrorSet).isEmpty();
}

bool VProcess::allFinishedNoErrors()
{
    return total > 0 && mFinishedSet.totalSize() == total && mErrorSet.isEmpty();
}

// Errors are tolerated as long as one rank ended without any. With 4 processes finished and 1
// error this is true and allFinishedNoErrors is false; with 4 errors both are false.
bool VProcess::allFinished()
{
    return total > 0 && mFinishedSet.totalSize() == total
            && !mFinishedSet.subtracted(mErrorSet).isEmpty();
}

void VProcess::setRunning(const ProcessSet &set, bool running)
{
    // Pausing ends in either direction: a stopped rank has finished its pause, and a rank that
    // starts again has left it behind.
    mPausingSet = mPausingSet.subtracted(set);
    if (!running) {
        mRunningSet = mRunningSet.subtracted(set);
        return;
    }
    mRunningSet.unite(set);
    mInterruptedSet = mInterruptedSet.subtracted(set);
    mCachedThreadsValidSet = mCachedThreadsValidSet.subtracted(set);
    // Told after the sets have changed, so a listener that asks them sees the ranks as running.
    if (sVProcessListener)
        sVProcessListener->processesPlayed(set);
    cancelExpiredCommands(set);
}

// The form for one process does the same with a range of one rank (rank 5 is the half-open range 5
// to 6), and also drops its own thread list.
void VProcess::setRunning(bool running)
{
    const Range<int> rank(getRank(), getRank() + 1);
    mPausingSet.removeRange(rank);
    if (!running) {
        mRunningSet.removeRange(rank);
        return;
    }
    mRunningSet.insertRange(rank);
    mInterruptedSet.removeRange(rank);
    mCachedThreadsValidSet.removeRange(rank);
    mThreads.reset();
    if (sVProcessListener)
        sVProcessListener->processPlayed(this);
    cancelExpiredCommands();
}

void VProcess::startTimer()
{
    if (!mTimeoutEnabled || mTimerWarningMS <= 0)
        return;
    if (!mTimer) {
        mTimer = new QTimer(this);
        mTimer->setSingleShot(true);
        connect(mTimer, &QTimer::timeout, this, &VProcess::timeout);
    }
    // Starting a timer that is already active begins the full wait again, so a newer request is
    // not cut short by an older one.
    mTimer->start(mTimerWarningMS);
}

void VProcess::stopTimer()
{
    if (mTimer)
        mTimer->stop();
}

// Nobody answered in time: the error is shown and the rank leaves the running and pausing sets, so
// it counts as ready and can take commands again. A finished rank is left alone.
void VProcess::timeout()
{
    const int rank = getRank();
    if (contains(mFinishedSet, rank) || !mVMaster)
        return;
    mVMaster->showTimeoutError();
    const Range<int> range(rank, rank + 1);
    mPausingSet.removeRange(range);
    mRunningSet.removeRange(range);
    // The listener gets the list held so far, which is null if the process has run since the last
    // one.
    if (sVProcessListener)
        sVProcessListener->receiveThreads(this, mThreads.data(), true);
}

void VProcess::getThreads(bool allowFrameAdjust)
{
    if (!mVMaster || !isReady())
        return;
    mAllowFrameAdjust = allowFrameAdjust;
    mVMaster->getThreads(nullptr, VMaster::WithStacks, allowFrameAdjust);
    startTimer();
}

// The logbook stands below the session: it asks the processes through the
// answerer installed here, whenever the process model is linked in.
#include "common/protocol/gputhreadidx.h"
#include "debugger/logbook/sessionprocesses.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "vprocessgroup.h"
#include "debugger/responses/cudautil.h"

namespace {

class VProcessLogbookAnswers : public SessionProcesses
{
public:
    bool hasProcess(int rank) const override { return VProcess::getVProcessByRank(rank); }

    // A default answer with found unset comes back when the rank or the thread is unknown. For a
    // GPU thread the display id is that of the kernel.
    StopThread stopThread(int rank, int threadUniqueId) const override
    {
        StopThread answer;
        const VProcess *process = VProcess::getVProcessByRank(rank);
        if (!process)
            return answer;
        const ThreadIndex index
                = process->getThreadIndexFromUniqueId(TypesafeIndex<ThreadUniqueIdTag>(threadUniqueId));
        if (!index.isValid())
            return answer;
        answer.found = true;
        answer.gpu = process->isGpuThread(index);
        if (!answer.gpu) {
            answer.displayId = process->getThreadDisplayId(index).value();
            return answer;
        }
        answer.displayId = process->getKernelDisplayId(index);
        const GpuThreadsResponse *gpu = process->getGpuThreadsForCurrentThread();
        answer.gpuThread = gpu ? gpu->current().toString() : GpuThreadIdx().toString();
        return answer;
    }

    // The two outputs are written only when true is returned.
    bool processHost(int rank, int *processRank, QString *host) const override
    {
        const VProcess *process = VProcess::getVProcessByRank(rank);
        if (!process)
            return false;
        *processRank = process->getRank();
        *host = process->getHostname();
        return true;
    }

    bool hasCurrentGroup() const override { return VProcessGroup::getCurrent(); }

    void playCurrentGroup() override
    {
        if (VProcessGroup *group = VProcessGroup::getCurrent())
            group->play();
    }

    CompactSet<int> unfinishedRanks() const override
    {
        return VProcess::getAllRanks().subtracted(VProcess::getFinishedSet());
    }

    void selectAllProcesses(int rank) override
    {
        // A negative rank selects the group and leaves its current process as it was.
        VProcessGroup *all = VProcessGroup::getAllGroup();
        if (!all)
            return;
        VProcessGroup::setCurrent(all);
        if (const VProcess *process = rank >= 0 ? VProcess::getVProcessByRank(rank) : nullptr)
            all->setCurrentProcessByIndex(process->getIndex());
    }

    void pauseForSnapshot(const CompactSet<int> &ranks) override { VProcess::pause(ranks, true); }
};

VProcessLogbookAnswers sLogbookAnswers;
// The comma expression makes the installation run as this constant is initialised. It must stand
// below sLogbookAnswers, since objects in one source file are initialised in order.
[[maybe_unused]] const bool sLogbookAnswersInstalled = (SessionProcesses::install(&sLogbookAnswers), true);

// The GPU thread tool tips name kernels by the current process's ids.
[[maybe_unused]] const bool sKernelIdsInstalled = (CudaUtil::setKernelDisplayIdQuery(
        [](ThreadIndex thread, int *id) {
            // False means there is no current process, and the id is then left untouched. An
            // invalid thread still succeeds, with id 0.
            const VProcess *process = VProcess::getCurrent();
            if (!process)
                return false;
            *id = thread.isValid() ? process->getKernelDisplayId(thread) : 0;
            return true;
        }), true);

} // namespace
