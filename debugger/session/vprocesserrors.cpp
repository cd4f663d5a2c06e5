// Ranks that fail or lose their back end, commands a running rank can no
// longer answer, renumbering, and the counts views and groups read from the
// session-wide rank sets.
#include "vprocess.h"

#include "commandnames.h"
#include "vprocesslistener.h"
#include "vsystem2.h"

#include "debugger/responses/statusresponse.h"
#include "debugger/responses/stopresponse.h"

#include <QTimer>

namespace {

// The state a stop answer carries for ranks whose connection closed.
constexpr int connectionClosedState = 13;

} // namespace

// Sets or clears the error mark, but only for ranks that have not finished: the outcome of a
// finished rank is frozen. With rank 3 finished, a call for ranks 2 and 3 changes rank 2 alone.
void VProcess::setError(const ProcessSet &set, bool error)
{
    const ProcessSet unfinished = set.subtracted(mFinishedSet);
    if (unfinished.isEmpty())
        return;
    if (error)
        mErrorSet.unite(unfinished);
    else
        mErrorSet = mErrorSet.subtracted(unfinished);
}

void VProcess::connectionClosed(const ProcessSet &set, bool error)
{
    // Ranks already finished are left out, so a second report of the same closed connection
    // neither resets the process again nor sends the views another stop.
    const ProcessSet closed = set.subtracted(mFinishedSet);
    if (closed.isEmpty())
        return;
    // Must run before the ranks join mFinishedSet below, because setError() ignores finished ranks
    // and the error would be lost.
    setError(closed, error);
    mPausingSet = mPausingSet.subtracted(closed);
    mRunningSet = mRunningSet.subtracted(closed);
    mFinishedSet.unite(closed);
    mInterruptedSet = mInterruptedSet.subtracted(closed);
    for (const Range<int> &range : closed) {
        // The end of a range is exclusive and negative ranks are skipped: a range with first -1
        // and end 3 visits ranks 0, 1 and 2.
        for (int rank = std::max(range.first, 0); rank < range.end; ++rank) {
            VProcess *process = getVProcessByRank(rank);
            if (!process)
                continue;
            process->stopTimer();
            process->mCurrentFrame = 0;
            process->clearThreadData();
        }
    }
    // One stop answer tells the views every rank that ended this way.
    QExplicitlySharedDataPointer<StopResponse> stop(new StopResponse);
    auto *status = new StatusResponse;
    status->setState(connectionClosedState);
    stop->setContent(status);
    stop->setNodeIds(closed);
    // The listener gets a plain pointer, and the reference held here ends when this method
    // returns. A listener that keeps the answer must take its own reference.
    if (sVProcessListener)
        sVProcessListener->receiveStop(stop.data());
}

void VProcess::finishedDueToCriticalError(const ProcessSet &set)
{
    connectionClosed(set, true);
}

// Drops the pending thread, step, variable and expression commands of these ranks; other kinds of
// command stay pending.
void VProcess::cancelExpiredCommands(const ProcessSet &set)
{
    VSystem2 *session = VSystem2::getVSystem2();
    if (!session || set.isEmpty())
        return;
    static const QStringList expired{CMD_GET_THREADS, CMD_PLAY,          CMD_STEP_INTO,
                                     CMD_STEP_OVER,   CMD_STEP_OUT,      CMD_GET_VARIABLES,
                                     CMD_EVALUATE_EXPRESSION_LIST};
    session->cancel(expired, set);
}

void VProcess::cancelExpiredCommands()
{
    cancelExpiredCommands(ProcessSet(getRank()));
}

// Renumbers the processes and then every rank set with the same map. Both must change together,
// since the sets are how a process's state is found from its rank.
void VProcess::mapRanks(const QMap<int, int> &oldToNew)
{
    // Rebuilt from scratch, as the highest rank may go down. Ranks missing from the map keep their
    // number and still count: with processes 0 and 1 and the map 0 to 4, the result is 4.
    highestRank = -1;
    for (int i = 0; i < total; ++i) {
        VProcess *process = all.at(i);
        if (!process)
            continue;
        const int old = process->getRank();
        const auto entry = oldToNew.constFind(old);
        if (entry != oldToNew.cend() && process->mVMaster) {
            highestRank = std::max(highestRank, entry.value());
            process->mVMaster->setRank(entry.value(), true);
        }
        highestRank = std::max(highestRank, process->getRank());
    }
    mAllRanks.mapRanks(oldToNew);
    mRunningSet.mapRanks(oldToNew);
    mPausingSet.mapRanks(oldToNew);
    mFinishedSet.mapRanks(oldToNew);
    mCachedThreadsValidSet.mapRanks(oldToNew);
    mInterruptedSet.mapRanks(oldToNew);
    // Recorded errors stay with the processes that had them.
    mErrorSet.mapRanks(oldToNew);
}

ProcessSet VProcess::getFinishedNoErrorsSet()
{
    return mFinishedSet.subtracted(mErrorSet);
}

// Readiness is not stored but derived: a rank is ready when it is neither running nor finished. A
// pause request leaves the rank in mRunningSet, so it does not become ready by being asked to
// pause.
ProcessSet VProcess::getReadySet()
{
    return mAllRanks.subtracted(mRunningSet).subtracted(mFinishedSet);
}

int VProcess::getRunningCount(const ProcessSet &set)
{
    return int(set.intersected(mRunningSet).storedSize());
}

int VProcess::getFinishedCount(const ProcessSet &set)
{
    return int(set.intersected(mFinishedSet).storedSize());
}

// Ranks outside mAllRanks do not count. For set 0-5 with all ranks 0-3, rank 1 running and rank 3
// finished, ranks 0 and 2 remain and the count is 2.
int VProcess::getReadyCount(const ProcessSet &set)
{
    return int(set.intersected(mAllRanks).subtracted(mRunningSet).subtracted(mFinishedSet)
                       .storedSize());
}

bool VProcess::anyRunning()
{
    return !mRunningSet.isEmpty();
}

bool VProcess::wasInterrupted() const
{
    return mInterruptedSet.contains(ProcessSet(getRank()));
}
