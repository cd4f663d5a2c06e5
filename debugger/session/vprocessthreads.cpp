// The thread records of a process: the cached thread list (full detail,
// trusted only while the process is paused and the list is marked valid) and
// the last known records, rebuilt from each new list and kept while the
// process runs, so that thread numbers stay stable in the views.
#include "vprocess.h"

#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"

#include <set>

// Several lookups below ask this first, so records that are still held after the rank finished are
// not handed out as live threads.
bool VProcess::isFinishedRank() const
{
    return getFinishedSet().contains(ProcessSet(getRank()));
}

// Guards each at() in this file that takes a caller's index, because at() does not tolerate an
// index out of range. With 4 records, 0 to 3 pass while -1 and 4 fail.
bool VProcess::inRecords(ThreadIndex index) const
{
    return index.value() >= 0 && index.value() < mLastKnownThreadData.size();
}

// Needs all three: a list, this rank in the valid set, and a rank that has not finished. Testing
// mThreads here is also what lets callers dereference it without a check of their own.
bool VProcess::threadsValid() const
{
    return mThreads && mCachedThreadsValidSet.contains(ProcessSet(getRank())) && !isFinishedRank();
}

// The pointer is borrowed and does not keep the list alive, so it must not be held across
// clearThreadData.
ThreadsResponse *VProcess::peekThreads() const
{
    return threadsValid() ? mThreads.data() : nullptr;
}

// A result of 0 can also mean that the list is stale; getLastKnownNumberOfThreads goes by the
// records instead and still counts then.
int VProcess::getNumThreads() const
{
    return threadsValid() ? mThreads->getNumThreads() : 0;
}

ThreadResponse *VProcess::getThread(ThreadIndex index) const
{
    // The bound is the list's own count and not that of the records, since the two are replaced at
    // different moments.
    if (!threadsValid() || index.value() < 0 || index.value() >= mThreads->getNumThreads())
        return nullptr;
    return mThreads->getThread(index);
}

ThreadResponse *VProcess::getCurrentThreadInfo() const
{
    return getThread(mCurrentThread);
}

TypesafeIndex<ThreadDebuggerIdTag> VProcess::getCurrentThreadDebuggerId() const
{
    const ThreadResponse *thread = getCurrentThreadInfo();
    return thread ? thread->debuggerId() : TypesafeIndex<ThreadDebuggerIdTag>::INVALID;
}

bool VProcess::isThreadAtBreakpoint(ThreadIndex index) const
{
    const ThreadResponse *thread = getThread(index);
    return thread && thread->atBreakpoint();
}

bool VProcess::isDebugInfoAvailable(const StackResponse *stack) const
{
    return stack && stack->hasDebugInfo();
}

bool VProcess::hasAnyGpuKernels() const
{
    // Does not ask threadsValid, so a list that is no longer marked valid still answers here.
    return mThreads && mThreads->hasGpuThreads();
}

const LastKnownThreadData *VProcess::getStoredThreadData(ThreadIndex index) const
{
    // Points into the record container: the next updateLastKnownThreadData or clearThreadData
    // invalidates it, so use it at once and do not store it.
    return inRecords(index) ? &mLastKnownThreadData.at(index.value()) : nullptr;
}

TypesafeIndex<ThreadDisplayIdTag> VProcess::getThreadDisplayId(ThreadIndex index) const
{
    // There is no test for a finished rank here, unlike for the unique and debugger ids;
    // getCurrentThreadDisplayId adds that test itself.
    return inRecords(index) ? mLastKnownThreadData.at(index.value()).displayId
                            : TypesafeIndex<ThreadDisplayIdTag>::INVALID;
}

TypesafeIndex<ThreadModelIdTag> VProcess::getThreadModelId(ThreadIndex index) const
{
    return inRecords(index) ? mLastKnownThreadData.at(index.value()).modelId
                            : TypesafeIndex<ThreadModelIdTag>::INVALID;
}

TypesafeIndex<ThreadUniqueIdTag> VProcess::getThreadUniqueId(ThreadIndex index) const
{
    if (isFinishedRank() || !inRecords(index))
        return TypesafeIndex<ThreadUniqueIdTag>::INVALID;
    return mLastKnownThreadData.at(index.value()).uniqueId;
}

TypesafeIndex<ThreadDebuggerIdTag> VProcess::getThreadDebuggerId(ThreadIndex index) const
{
    if (isFinishedRank() || !inRecords(index))
        return TypesafeIndex<ThreadDebuggerIdTag>::INVALID;
    return mLastKnownThreadData.at(index.value()).debuggerId;
}

TypesafeIndex<ThreadDisplayIdTag> VProcess::getCurrentThreadDisplayId() const
{
    if (isFinishedRank())
        return TypesafeIndex<ThreadDisplayIdTag>::INVALID;
    return getThreadDisplayId(mCurrentThread);
}

TypesafeIndex<ThreadUniqueIdTag> VProcess::getCurrentThreadUniqueId() const
{
    return getThreadUniqueId(mCurrentThread);
}

ThreadIndex VProcess::getThreadIndexFromDisplayId(TypesafeIndex<ThreadDisplayIdTag> id) const
{
    if (isFinishedRank())
        return ThreadIndex::INVALID;
    // Linear search in list order; if two records carry the same id, the lower index wins.
    for (int i = 0; i < mLastKnownThreadData.size(); ++i) {
        if (mLastKnownThreadData.at(i).displayId == id)
            return ThreadIndex(i);
    }
    return ThreadIndex::INVALID;
}

ThreadIndex VProcess::getThreadIndexFromUniqueId(TypesafeIndex<ThreadUniqueIdTag> id) const
{
    if (isFinishedRank())
        return ThreadIndex::INVALID;
    for (int i = 0; i < mLastKnownThreadData.size(); ++i) {
        if (mLastKnownThreadData.at(i).uniqueId == id)
            return ThreadIndex(i);
    }
    return ThreadIndex::INVALID;
}

bool VProcess::isSystemThread(ThreadIndex index) const
{
    // A thread that is unknown, or whose rank has finished, counts as a system thread.
    // isOpenMpControlThread and isGpuThread answer false for an unknown index.
    if (isFinishedRank() || !inRecords(index))
        return true;
    return mLastKnownThreadData.at(index.value()).system;
}

bool VProcess::isOpenMpControlThread(ThreadIndex index) const
{
    return inRecords(index) && mLastKnownThreadData.at(index.value()).openMpControl;
}

bool VProcess::isGpuThread(ThreadIndex index) const
{
    if (!inRecords(index))
        return false;
    // Compares the architecture stored in the record, so the answer does not depend on the cached
    // list being valid.
    const QString &architecture = mLastKnownThreadData.at(index.value()).architecture;
    return architecture == ThreadResponse::ARCHITECTURE_GPU_CUDA
            || architecture == ThreadResponse::ARCHITECTURE_GPU_ROCM
            || architecture == ThreadResponse::ARCHITECTURE_GPU_XE;
}

bool VProcess::isThreadVisible(ThreadIndex index) const
{
    if (isFinishedRank() || index.value() < 0)
        return false;
    return index.value() < mLastKnownThreadData.size();
}

int VProcess::getLastKnownNumberOfThreads() const
{
    return isFinishedRank() ? 0 : mLastKnownThreadData.size();
}

int VProcess::getLastKnownNumberOfVisibleThreads() const
{
    if (isFinishedRank())
        return 0;
    int visible = 0;
    for (int i = 0; i < mLastKnownThreadData.size(); ++i) {
        if (isThreadVisible(ThreadIndex(i)))
            ++visible;
    }
    return visible;
}

int VProcess::getLastKnownNumberOfHiddenThreads() const
{
    // The list's own hidden count is added only while the list is valid. With 8 records, all
    // visible, and a hiddenCount of 3 the result is 8 - 8 + 3 = 3; for a finished rank all three
    // terms are 0.
    const int hidden = threadsValid() ? mThreads->hiddenCount().value() : 0;
    return getLastKnownNumberOfThreads() - getLastKnownNumberOfVisibleThreads() + hidden;
}

// Compares how many records have a model id with how many distinct ids they hold. Valid ids 4, 5,
// 6 give 3 and 3, so true; 4, 5, 5 give 3 and 2, so false. Records without an id are skipped, and
// if none has one the answer is false.
bool VProcess::hasUniqueModelIds() const
{
    std::set<int> ids;
    int counted = 0;
    for (const LastKnownThreadData &record : mLastKnownThreadData) {
        if (record.modelId == TypesafeIndex<ThreadModelIdTag>::INVALID)
            continue;
        ++counted;
        ids.insert(record.modelId.value());
    }
    return counted > 0 && int(ids.size()) == counted;
}

QString VProcess::threadDisplayText(ThreadIndex index) const
{
    // Display id 3 reads "K3" for a GPU thread and "3" for any other.
    const QString format = isGpuThread(index) ? QStringLiteral("K%1") : QStringLiteral("%1");
    return format.arg(getThreadDisplayId(index).value());
}

void VProcess::updateLastKnownThreadData()
{
    // Without a list the old records stay as they are; only clearThreadData empties them without a
    // replacement.
    if (!mThreads)
        return;
    mLastKnownThreadData.clear();
    const int count = mThreads->getNumThreads();
    mLastKnownThreadData.reserve(count);
    // Records are appended in list order, so record i describes thread i. Every lookup by
    // ThreadIndex in this file depends on that. The list must deliver a thread for each index
    // below its count, as the pointer is used unchecked.
    for (int i = 0; i < count; ++i) {
        const ThreadResponse *thread = mThreads->getThread(ThreadIndex(i));
        LastKnownThreadData record;
        record.architecture = thread->architecture();
        record.uniqueId = thread->uniqueId();
        record.displayId = thread->displayId();
        record.debuggerId = thread->debuggerId();
        record.modelId = thread->modelId();
        // The stack may be null here; isDebugInfoAvailable then answers false.
        record.debugInfoAvailable = isDebugInfoAvailable(thread->getStack());
        record.openMpControl = thread->isOmpControl();
        record.system = thread->isSystem();
        mLastKnownThreadData.append(record);
    }
}

void VProcess::clearThreadData()
{
    mThreads.reset();
    mLastKnownThreadData.clear();
}

int VProcess::getKernelDisplayId(ThreadIndex index) const
{
    if (!isGpuThread(index))
        return -1;
    return getThreadDisplayId(index).value();
}

GpuThreadsResponse *VProcess::getGpuThreadsForCurrentThread() const
{
    // Goes through the valid list, so the result is null whenever the list cannot be trusted, even
    // if the records show a GPU thread.
    const ThreadResponse *thread = getCurrentThreadInfo();
    return thread ? thread->gpuThreads() : nullptr;
}

#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/positionresponse.h"

QString VProcess::getCurrentKernelName() const
{
    const GpuThreadsResponse *gpu = getGpuThreadsForCurrentThread();
    // A missing GPU response or kernel gives a null string, so callers need no check before asking
    // for the name.
    return gpu && gpu->kernel() ? gpu->kernel()->function : QString();
}
