// The thread and frame a process shows, kept in step with its back end, and
// stack synchronisation: every ready rank looks at the same place.
//
// Over a set, for the ranks without a usable cached thread list:
//   "set depth" (debugger, not answered): "depth" int
//   "set thread by stack" (debugger, not answered): "stack" position list
//   "set gpu thread" (debugger, answered): "kernel", "current proc" int, and
//     "bx" "by" "bz" "tx" "ty" "tz" for a valid index; by progress instead
//     "progress" int and "dimensions" (kernel -> grid)
#include "vprocess.h"

#include "action.h"
#include "commandnames.h"
#include "vprocessgroup.h"
#include "vprocesslistener.h"
#include "vsystem2.h"

#include "common/protocol/setthreadbystackcommand.h"
#include "common/utils/position.h"
#include "debugger/responses/cudautil.h"
#include "debugger/responses/gputhreadrange.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"

#include <QCoreApplication>

// The current process is not stored here but reached through the current group, so it changes with
// either the group or the group's slot. Null without a group or with no process in the slot.
VProcess *VProcess::getCurrent()
{
    VProcessGroup *group = VProcessGroup::getCurrent();
    return group ? group->getCurrentVProcess() : nullptr;
}

int VProcess::getCurrentRank()
{
    VProcessGroup *group = VProcessGroup::getCurrent();
    // Callers may get a negative number from either branch, so the result must be checked before
    // it is used as a rank.
    return group ? group->getCurrentProcessRank() : VMaster::NoRank;
}

VProcess *VProcess::getCurrentOrFirstReady()
{
    VProcess *process = getCurrent();
    if (process && process->isReady())
        return process;
    // The fallback ignores the current group and looks at the ready ranks of the whole job. Sets
    // are ordered ranges, so the start of the first one is the lowest rank.
    const ProcessSet ready = getReadySet();
    if (ready.isEmpty())
        return nullptr;
    const int lowest = (*ready.begin()).first;
    // A negative number is no real rank and is not looked up.
    if (lowest < 0)
        return nullptr;
    VMaster *master = VMaster::getVMasterByNodeId(lowest);
    return master ? master->getVProcess() : nullptr;
}

// With 4 threads the indexes 0 to 3 pass. It looks at the count only, so the other methods test
// threadsValid() before it.
bool VProcess::threadInRange(ThreadIndex thread) const
{
    return thread.value() >= 0 && thread.value() < getNumThreads();
}

StackResponse *VProcess::getCurrentStack() const
{
    // Null when there is no such thread or when the thread has no stack, so callers need just one
    // test.
    const ThreadResponse *thread = getThread(mCurrentThread);
    return thread ? thread->getStack() : nullptr;
}

void VProcess::setThread(ThreadIndex t)
{
    if (!isReady() || !threadsValid() || !threadInRange(t) || !mVMaster)
        return;
    const ThreadResponse *thread = getThread(t);
    // The back end knows a thread by its debugger id, while the views use the index in the list.
    // Both name the same thread only as long as the list is valid, hence the checks above.
    mVMaster->setThread(thread->debuggerId());
    // Must be set before setFrameInThread() below, which updates mCurrentFrame only for the
    // current thread. Without this order the old thread's frame number would stay. If the new
    // thread has no stack, mCurrentFrame is left alone.
    mCurrentThread = t;
    if (const StackResponse *stack = thread->getStack()) {
        mThreads->setActive(t);
        // The stack's own frame: this only copies it, nothing more is sent.
        if (isReady())
            setFrameInThread(stack->frame(), t, false);
    }
}

// Frame changes of the current thread go through setFrameInThread(). With silent set, only the
// local state moves and the back end is not told.
void VProcess::setFrame(int f, bool silent)
{
    if (isReady())
        setFrameInThread(f, mCurrentThread, silent);
}

void VProcess::setFrameInThread(int frame, ThreadIndex thread, bool silent)
{
    if (frame < 0 || thread.value() < 0 || !isReady() || !threadsValid() || !threadInRange(thread))
        return;
    const ThreadResponse *response = getThread(thread);
    StackResponse *stack = response->getStack();
    // The stack already shows this frame, so no command is sent even when silent is false. Only
    // mCurrentFrame may lag behind, after a thread switch for example, and is brought in line.
    if (stack && stack->frame() == frame) {
        if (thread == mCurrentThread)
            mCurrentFrame = frame;
        return;
    }
    // A thread may have no stack yet. The frame is then not recorded in the list, but the request
    // below is still sent.
    if (stack)
        stack->setFrame(frame);
    if (thread == mCurrentThread) {
        mCurrentFrame = frame;
        if (!silent && mVMaster)
            mVMaster->setFrame(frame);
    } else if (!silent && mVMaster) {
        // For a thread other than the current one the request has to name the thread, and
        // mCurrentFrame must not change.
        mVMaster->setFrameInThread(frame, response->debuggerId());
    }
}

void VProcess::setFrameInThreadByDepth(int depth, ThreadIndex thread)
{
    if (!isReady() || !threadsValid() || !threadInRange(thread))
        return;
    const StackResponse *stack = getThread(thread)->getStack();
    if (!stack || depth < 0 || depth >= stack->frameCount())
        return;
    // Frames count from the innermost, depth from the outermost. In a stack of 5 frames depth 0 is
    // frame 4 and depth 1 is frame 3. Depth thus names the same outer call in stacks of different
    // height.
    setFrameInThread(stack->frameCount() - 1 - depth, thread, false);
}

int VProcess::getDepth() const
{
    // The inverse of the conversion in setFrameInThreadByDepth(): with 5 frames and current frame
    // 1 the depth is 3. The result is -1 without a stack or when the frame number lies beyond its
    // end.
    const StackResponse *stack = getCurrentStack();
    if (!stack || mCurrentFrame >= stack->frameCount())
        return -1;
    return stack->frameCount() - 1 - mCurrentFrame;
}

void VProcess::setDepth(int depth, bool silent)
{
    if (!isReady())
        return;
    const StackResponse *stack = getCurrentStack();
    // With a known stack that is deep enough, the depth is turned into a frame number here: depth
    // 1 of 5 frames selects frame 3.
    if (stack && depth >= 0 && stack->frameCount() > depth) {
        setFrameInThread(stack->frameCount() - depth - 1, mCurrentThread, silent);
        return;
    }
    // The local stack is missing or does not reach this depth, so the depth itself is sent and the
    // back end has to find the frame. In silent mode nothing happens.
    if (!silent && mVMaster)
        mVMaster->setDepth(depth);
}

void VProcess::setDepth(const ProcessSet &set, int depth)
{
    // The ready ranks are split by whether their thread list is cached. Cached ones are moved
    // locally, one process at a time; the rest share a single command, so its cost does not grow
    // with a call per rank.
    const ProcessSet ready = getReadySubSet(set);
    const ProcessSet cached = ready.intersected(mCachedThreadsValidSet);
    for (const Range<int> &range : cached) {
        for (int rank = range.first; rank < range.end; ++rank) {
            // A rank may have no process object and is then skipped. The call is silent, so for
            // these ranks no command goes out.
            if (VProcess *process = getVProcessByRank(rank))
                process->setDepth(depth, true);
        }
    }
    const ProcessSet uncached = ready.subtracted(mCachedThreadsValidSet);
    if (uncached.isEmpty())
        return;
    Command command(QStringLiteral("set depth"), XML_TARGET_DEBUGGER);
    command.addParameter(QStringLiteral("depth"), depth);
    command.setTargetNodes(uncached);
    sendThroughSession(command);
}

quint64 VProcess::getInstructionAddress() const
{
    // Reads the list's active thread and its stack's own frame, not mCurrentThread and
    // mCurrentFrame. A missing list, thread or stack, or a frame outside the stack, gives
    // UnknownAddress.
    const ThreadResponse *thread = threadsValid() ? mThreads->getActiveThread() : nullptr;
    const StackResponse *stack = thread ? thread->getStack() : nullptr;
    if (!stack || stack->frame() < 0 || stack->frame() >= stack->frameCount())
        return PositionResponse::UnknownAddress;
    return stack->frameAt(stack->frame())->address;
}

Position VProcess::getPosition() const
{
    const ThreadResponse *thread = threadsValid() ? mThreads->getActiveThread() : nullptr;
    const StackResponse *stack = thread ? thread->getStack() : nullptr;
    if (!stack || stack->frame() < 0 || stack->frame() >= stack->frameCount())
        return Position();
    const PositionResponse *frame = stack->frameAt(stack->frame());
    // The two types mark a missing address differently: UnknownAddress in the response becomes 0
    // in a Position.
    const quint64 address = frame->address == PositionResponse::UnknownAddress ? 0 : frame->address;
    return Position(frame->function, frame->file, frame->line, -1, address);
}

void VProcess::setThreadByStack(const ProcessSet &processes, const QList<Position> &targetStack)
{
    const ProcessSet ready = getReadySubSet(processes);
    const ProcessSet cached = ready.intersected(mCachedThreadsValidSet);
    const VProcess *current = getCurrent();
    for (const Range<int> &range : cached) {
        for (int rank = range.first; rank < range.end; ++rank) {
            VMaster *master = VMaster::getVMasterByNodeId(rank);
            VProcess *process = master ? master->getVProcess() : nullptr;
            // The current process is the one the user is looking at, so its thread is not changed.
            // In the other processes both thread and frame may follow the target stack.
            if (process)
                process->setThreadByStack(targetStack, process != current);
        }
    }
    const ProcessSet uncached = ready.subtracted(mCachedThreadsValidSet);
    if (uncached.isEmpty())
        return;
    SetThreadByStackCommand command(targetStack);
    command.setTargetNodes(uncached);
    sendThroughSession(command);
}

void VProcess::setThreadByStack(const QList<Position> &targetStack, bool changeThread)
{
    const int rank = getRank();
    const ProcessSet self(rank);
    // The texts are only marked for translation where they are passed in; the lookup happens here,
    // in the same "VProcess" context, before the rank replaces %1.
    auto warn = [rank](const char *text) {
        qWarning("%s", qPrintable(QCoreApplication::translate("VProcess", text).arg(rank)));
    };
    if (mRunningSet.contains(self)) {
        warn(QT_TRANSLATE_NOOP(
            "VProcess", "Rank: %1: Can't synchronize stack frames - the process is not paused."));
        return;
    }
    // The branches look for the reason, most specific first: finished, then cached but unusable,
    // then no list at all. If none applies, the method returns without a message.
    if (!threadsValid()) {
        if (mFinishedSet.contains(self))
            warn(QT_TRANSLATE_NOOP(
                "VProcess", "Rank %1: Can't synchronize stack frames - the process has finished."));
        else if (mCachedThreadsValidSet.contains(self))
            warn(QT_TRANSLATE_NOOP(
                "VProcess", "Rank %1: Can't synchronize stack frames - threads cache is invalid."));
        else if (!mThreads)
            warn(QT_TRANSLATE_NOOP(
                "VProcess",
                "Rank %1: Can't synchronize stack frames - no threads data for process."));
        return;
    }
    // The active index is read once before the loop, so later changes made by the loop do not
    // alter which thread counts as the original one.
    const ThreadIndex active = mThreads->getActiveThreadIndex();
    ThreadIndex firstOther = ThreadIndex::INVALID;
    bool activeMatched = false;
    // Notes whether the active thread itself has the target stack and remembers the first other
    // thread that does. The decision between them waits until the loop has seen all threads.
    auto matched = [&](ThreadIndex v) {
        if (v == active)
            activeMatched = true;
        else if (!firstOther.isValid())
            firstOther = v;
    };
    // The list may change under the GPU requests below: count it each turn.
    for (ThreadIndex v = ThreadIndex::ZERO; threadsValid() && v.value() < getNumThreads(); ++v) {
        // Fetched again on each turn and not kept across turns, for the same reason that the count
        // is.
        const ThreadResponse *thread = getThread(v);
        int frame = -1;
        if (!thread->isGpuThread()) {
            const StackResponse *stack = thread->getStack();
            if (!stack || !stack->hasFrameAtPath(targetStack, false, &frame))
                continue;
            // Every matching thread is moved to the frame, not just the one finally shown. Only
            // the active thread is left as it is when changeThread is false.
            if (v != active || changeThread)
                setFrameInThread(frame, v, false);
            matched(v);
            continue;
        }
        const GpuThreadsResponse *group = thread->gpuThreads();
        if (!group)
            continue;
        // Stays invalid in two cases: no range has the target stack, or the group's current GPU
        // thread already lies in the first range that has it. Both skip the rest of this turn.
        GpuThreadIdx candidate;
        for (const GpuThreadRange &range : group->ranges()) {
            const StackResponse *stack = range.stack();
            if (!stack || !stack->hasFrameAtPath(targetStack, true, &frame))
                continue;
            // Already in the matching range: nothing to do for this thread.
            if (!range.contains(group->current(), group->dimensions()))
                candidate = range.low();
            break;
        }
        if (!candidate.isValid())
            continue;
        matched(v);
        const QString kernel = group->kernel() ? group->kernel()->function : QString();
        if (v != active || changeThread)
            setFrameInThread(frame, v, false);
        // This takes the static path over a set of one rank, so the back end is told through a
        // command. An Action is created only when a session exists to send it.
        if (changeThread)
            setGpuThread(self, kernel, candidate, VSystem2::getVSystem2() ? new Action : nullptr);
    }
    // An active thread that matches is kept. With active thread 2 and matches in 1 and 3, thread 1
    // is selected; if 2 matches as well, nothing is switched.
    if (firstOther.isValid() && !activeMatched && changeThread)
        setThread(firstOther);
}

void VProcess::syncFramesFromCurrent()
{
    const VProcess *current = getCurrent();
    if (!current || !current->threadsValid())
        return;
    const ThreadResponse *thread = current->mThreads->getActiveThread();
    const StackResponse *stack = thread ? thread->getStack() : nullptr;
    if (!stack)
        return;
    // Starts from the stack of the current process's active thread, down to the frame it shows,
    // and offers it to all ranks. Those that are not ready are dropped inside setThreadByStack().
    setThreadByStack(mAllRanks, stack->listToCurrentFrame());
}

bool VProcess::selectGpuThread(ThreadIndex v, const QString &kernel, const GpuThreadIdx &index)
{
    if (!threadsValid() || !threadInRange(v))
        return false;
    GpuThreadsResponse *group = getThread(v)->gpuThreads();
    if (!group || !group->kernel() || group->kernel()->function != kernel)
        return false;
    // An invalid index means that any GPU thread of the kernel will do: the group's current one is
    // kept and just thread v is selected. All tests come before the first change, so a false
    // result leaves the selection as it was.
    if (index.isValid()) {
        if (!group->containsIdx(index))
            return false;
        group->setCurrent(index);
        // The current range shrinks to the single chosen thread, so that range and index agree.
        group->setCurrentRange(GpuThreadRange(index, index, 1));
    }
    setThread(v);
    return true;
}

bool VProcess::selectGpuThreadByProgress(ThreadIndex v, const QString &kernel, int progress)
{
    if (!threadsValid() || !threadInRange(v))
        return false;
    GpuThreadsResponse *group = getThread(v)->gpuThreads();
    if (!group || !group->kernel() || group->kernel()->function != kernel)
        return false;
    VProcessListener *listener = getVProcessListener();
    // The grid of the kernel comes from the listener. Without a listener it stays invalid, and the
    // selection fails below before anything is changed.
    const GpuThreadIdx dimensions
        = listener ? listener->getGpuKernelDimensions(kernel) : GpuThreadIdx();
    if (!dimensions.isValid())
        return false;
    // Turns the progress number into an index that exists in this group. An invalid result means
    // there is no such thread here, and the caller may try another group.
    const GpuThreadIdx index = CudaUtil::validIdxForProgress(progress, dimensions, *group);
    if (!index.isValid())
        return false;
    group->setCurrent(index);
    group->setCurrentRange(GpuThreadRange(index, index, 1));
    setThread(v);
    return true;
}

template<typename Select>
int VProcess::selectInCurrentProcess(const ProcessSet &ready, Select select)
{
    // Applies the choice to the current process and reports how: 0 when nothing was selected, 1
    // when the current thread could take it, 2 when another thread had to be used. A current
    // process outside the ready set also gives 0.
    VProcess *process = getCurrent();
    if (!process || !ready.contains(ProcessSet(getCurrentRank())))
        return 0;
    // The current thread is tried first, so the user stays on it where possible. select() changes
    // the selection when it succeeds, so the search must stop at the first success.
    if (select(process, process->mCurrentThread))
        return 1;
    if (!process->threadsValid())
        return 0;
    for (ThreadIndex v = ThreadIndex::ZERO; v.value() < process->getNumThreads(); ++v) {
        if (v != process->mCurrentThread && select(process, v))
            return 2;
    }
    return 0;
}

namespace {

// Both ways of choosing a GPU thread share this command and add their own parameters to it. The
// rank under "current proc" can be a negative number when no process is current.
Command gpuThreadCommand(const ProcessSet &ready, const QString &kernel, Action *action)
{
    Command command(QStringLiteral("set gpu thread"), XML_TARGET_DEBUGGER, action);
    command.setTargetNodes(ready);
    command.setResponseExpected(true);
    command.addParameter(QStringLiteral("kernel"), kernel);
    command.addParameter(QStringLiteral("current proc"), VProcess::getCurrentRank());
    return command;
}

} // namespace

int VProcess::setGpuThread(const ProcessSet &set, const QString &kernel, const GpuThreadIdx &index,
                           Action *action)
{
    const ProcessSet ready = getReadySubSet(set);
    Command command = gpuThreadCommand(ready, kernel, action);
    if (index.isValid())
        index.writeAttributes(command);
    // The current process is switched locally, before the command is sent. The command goes to all
    // ready ranks whatever this result is, so 0 does not mean that nothing was requested.
    const int result = selectInCurrentProcess(ready, [&](VProcess *process, ThreadIndex v) {
        return process->selectGpuThread(v, kernel, index);
    });
    sendThroughSession(command);
    return result;
}

int VProcess::setGpuThreadByProgress(const ProcessSet &set, const QString &kernel, int progress,
                                     const DimensionMap &dimensions, Action *action)
{
    const ProcessSet ready = getReadySubSet(set);
    Command command = gpuThreadCommand(ready, kernel, action);
    command.addParameter(QStringLiteral("progress"), progress);
    command.addParameter(QStringLiteral("dimensions"), QVariant::fromValue(dimensions));
    // The local choice takes its grid from the listener, while the dimensions argument only
    // travels in the command for the back ends. Both have to describe the same kernel grid for the
    // same progress number to mean the same thread.
    const int result = selectInCurrentProcess(ready, [&](VProcess *process, ThreadIndex v) {
        return process->selectGpuThreadByProgress(v, kernel, progress);
    });
    sendThroughSession(command);
    return result;
}
