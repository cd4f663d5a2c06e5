// The debugger window's per-file line buffers (who stands on which line of
// each source file) and its reaction to a process's thread list: which
// thread and frame to show, the jump there, and the refreshed positions.
#include "kivmaingui.h"

#include "common/editor/vlinebuffer.h"
#include "debugger/mainwindow/kivparallelstackview.h"
#include "common/projectfiles/projectfilesindex.h"
#include "debugger/control/signalmessagebox.h"
#include "debugger/responses/gputhreadrange.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/kivpsvmodelitem.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/action.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/session/vsystem2.h"
#include "common/protocol/gputhreadidx.h"
#include "platform/kiv-util/pathstring.h"

#include <QWidget>

#include <algorithm>
#include <utility>

// The result of chooseFrame. A thread or frame of -1 means nothing was chosen; kernel and
// gpuThread are filled in only together with gpu.
struct KIVMainGUI::FrameChoice
{
    TypesafeIndex<ThreadIndexTag> thread = TypesafeIndex<ThreadIndexTag>(-1);
    int frame = -1;
    QString file;
    int line = -1;
    QString kernel;
    GpuThreadIdx gpuThread;
    bool gpu = false;

    // Looks at thread and frame only. A made choice can still have an empty file or a line of -1,
    // so receiveThreads tests those itself before it jumps.
    bool isMade() const { return thread.value() >= 0 && frame >= 0; }
};

namespace {

// Re-entry guard of the rebuild, shared by every controller: a signal sent
// while the table is rebuilt may ask for another rebuild.
bool sRekeying = false;

QString kernelName(const GpuThreadsResponse &gpu)
{
    const PositionResponse *kernel = gpu.kernel();
    return kernel ? kernel->function : QString();
}

// A negative coordinate counts as not set, while 0 is a valid position: block 0,0,0 with thread
// 0,0,5 passes, and a single -1 fails. receiveThreads selects a GPU thread only after this test.
bool allCoordinatesSet(const GpuThreadIdx &index)
{
    return index.BlockX() >= 0 && index.BlockY() >= 0 && index.BlockZ() >= 0
            && index.ThreadX() >= 0 && index.ThreadY() >= 0 && index.ThreadZ() >= 0;
}

} // namespace

// ---- The table ----

VLineBuffer *KIVMainGUI::getLineBuffer(const QString &debugPath) const
{
    // Only looks up and never creates. The key must be formed just as in lineBufferFor, with the
    // raw path standing in when there is no file index, or existing buffers would not be found.
    const ProjectFilesIndex *index = getFileIndex();
    const QString key = index ? index->getCanonicalDebuggerPath(debugPath) : debugPath;
    const auto it = mLineBuffers.find(key);
    return it == mLineBuffers.end() ? nullptr : it->second.get();
}

// Finds or creates the buffer. mLineBuffers owns it; the table by clean path and the lists in
// m_processLineBuffers hold plain pointers that are valid only as long as the entry here.
VLineBuffer *KIVMainGUI::lineBufferFor(const QString &debugPath)
{
    const ProjectFilesIndex *index = getFileIndex();
    const QString key = index ? index->getCanonicalDebuggerPath(debugPath) : debugPath;
    std::unique_ptr<VLineBuffer> &buffer = mLineBuffers[key];
    if (!buffer) {
        buffer = std::make_unique<VLineBuffer>(key);
        // Several keys can reduce to the same clean path, so each clean path has a list of buffers
        // and not just one.
        m_lineBuffersByCleanPath[PathString::cleanPath(key)].append(buffer.get());
    }
    return buffer.get();
}

// Empties the two tables of borrowed pointers before the owner destroys the buffers. A pointer
// obtained earlier from getLineBuffer or lineBufferFor is invalid afterwards.
void KIVMainGUI::dropLineBuffers()
{
    m_processLineBuffers.clear();
    m_lineBuffersByCleanPath.clear();
    mLineBuffers.clear();
}

void KIVMainGUI::clearLineBuffers()
{
    dropLineBuffers();
}

QStringList KIVMainGUI::lineBufferPaths() const
{
    QStringList paths;
    paths.reserve(int(mLineBuffers.size()));
    for (const auto &entry : mLineBuffers)
        paths << entry.first;
    return paths;
}

void KIVMainGUI::createLineBuffers(const KIVPSVModelItem *item)
{
    if (!item)
        return;
    // Depth first without recursion: a deep tree is no danger to the stack.
    std::vector<const KIVPSVModelItem *> pending{item};
    while (!pending.empty()) {
        const KIVPSVModelItem *node = pending.back();
        pending.pop_back();
        const PathString &file = node->position().file;
        if (!file.isEmpty())
            lineBufferFor(file.toString());
        const QVector<KIVPSVModelItem *> children = node->kivChildren();
        // Pushed in reverse so that the first child is on top: children A, B, C go in as C, B, A,
        // and A is visited next.
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            if (*it)
                pending.push_back(*it);
        }
    }
}

void KIVMainGUI::createLineBuffers(ThreadsResponse *threads)
{
    if (!threads)
        return;
    // One look-up per distinct file: thread lists repeat their files.
    QString last;
    const int count = threads->getNumThreads();
    for (int i = 0; i < count; ++i) {
        const ThreadResponse *thread = threads->getThread(TypesafeIndex<ThreadIndexTag>(i));
        const StackResponse *stack = thread ? thread->getStack() : nullptr;
        if (!stack)
            continue;
        for (int f = 0; f < stack->frameCount(); ++f) {
            const PositionResponse *position = stack->frameAt(f);
            // Remembers only the previous file, which covers runs of frames in one file. For a, a,
            // b, a the look-up happens three times; the repeat of a costs time but finds the
            // buffer already there.
            if (!position || position->file.isEmpty() || position->file == last)
                continue;
            last = position->file;
            lineBufferFor(last);
        }
    }
}

// Null when there is no view, no data or data of another type. The callers accept that: no buffers
// are created, and the group records are only cleared.
const KIVPSVModelItem *KIVMainGUI::parallelStackRoot() const
{
    return mParallelStackView
            ? dynamic_cast<const KIVPSVModelItem *>(mParallelStackView->getPsvData())
            : nullptr;
}

// Can be called repeatedly: the unique connections keep a slot from running twice for one signal.
// Without a file index only the second connection is made, so a later call is needed to add the
// first.
void KIVMainGUI::connectLineBuffers()
{
    if (ProjectFilesIndex *index = getFileIndex())
        connect(index, &ProjectFilesIndex::filesChanged, this, &KIVMainGUI::rekeyLineBuffers,
                Qt::UniqueConnection);
    // The overload has to be picked by hand. The one with ranks takes just the played processes
    // off their lines; the one without arguments would destroy the buffers.
    connect(this, &MainGUI::processesJustPlayed, this,
            qOverload<const CompactSet<int> &>(&KIVMainGUI::clearLineBuffers),
            Qt::UniqueConnection);
}

// Takes the process off the buffers it was on, collects those its present frames name and adds it
// there. It creates no buffers, so createLineBuffers has to run first for new files, as
// receiveThreads and rekeyLineBuffers see to.
void KIVMainGUI::rebuildProcessLineBuffers(VProcess *process)
{
    if (!mSessionStarted || !process)
        return;
    // Only the records that hold the process or that its frames can name
    // change: a record whose file no frame names gets nothing added.
    std::vector<VLineBuffer *> &held = m_processLineBuffers[process];
    for (VLineBuffer *buffer : held)
        buffer->removeProcess(process);
    held.clear();
    // Without a thread list nothing is collected below, and the process ends up on no line at all.
    const ThreadsResponse *threads = process->peekThreads();
    QString last;
    const auto addFile = [&](const QString &file) {
        if (file.isEmpty() || file == last)
            return;
        last = file;
        const auto it = m_lineBuffersByCleanPath.constFind(PathString::cleanPath(file));
        if (it != m_lineBuffersByCleanPath.cend())
            held.insert(held.end(), it->cbegin(), it->cend());
    };
    const auto addStack = [&](const StackResponse *stack) {
        for (int f = 0; stack && f < stack->frameCount(); ++f) {
            if (const PositionResponse *position = stack->frameAt(f))
                addFile(position->file);
        }
    };
    const int count = threads ? threads->getNumThreads() : 0;
    for (int i = 0; i < count; ++i) {
        const ThreadResponse *thread = threads->getThread(TypesafeIndex<ThreadIndexTag>(i));
        if (!thread)
            continue;
        // For a thread with GPU threads the stacks of the ranges are used in place of the thread's
        // own.
        if (const GpuThreadsResponse *gpu = thread->gpuThreads()) {
            for (const GpuThreadRange &range : gpu->ranges())
                addStack(range.stack());
        } else {
            addStack(thread->getStack());
        }
    }
    // Sorting serves only to bring equal pointers together, since unique drops neighbours alone.
    // Frames in a, b, a collect A, B, A, which becomes A, A, B and then A, B; otherwise the
    // process would be added to A twice.
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    for (VLineBuffer *buffer : held)
        buffer->addProcess(process);
    // Redraws only when this process is the one on view; other processes update their records
    // silently.
    const FocusMode focus = getFocusMode();
    if ((focus == FocusProcess || focus == FocusThread) && process == VProcess::getCurrent())
        emit refreshDocs();
}

// Clears and refills the group records of the existing buffers from the whole parallel stack tree.
// Files without a buffer are passed over, so rekeyLineBuffers creates those first.
void KIVMainGUI::rebuildProcessGroupLineBuffers()
{
    if (!mSessionStarted)
        return;
    const KIVPSVModelItem *root = parallelStackRoot();
    for (auto &entry : mLineBuffers) {
        entry.second->clearProcessGroups();
        if (root)
            entry.second->addPSVModel(root);
    }
    if (getFocusMode() != FocusThread)
        emit refreshDocs();
}

// The group records come from the tree as a whole, so a new process means a full rebuild and not
// an added entry.
void KIVMainGUI::processAdded()
{
    rebuildProcessGroupLineBuffers();
}

void KIVMainGUI::processRemoved()
{
    rebuildProcessGroupLineBuffers();
}

// Called when processes start to run and no longer stand on a line. The buffers themselves stay,
// together with the group records.
void KIVMainGUI::clearLineBuffers(const CompactSet<int> &ranks)
{
    if (!mSessionStarted)
        return;
    for (auto &entry : mLineBuffers)
        entry.second->removeProcesses(ranks);
    // A redraw is needed only in thread focus and when the current process is among those cleared.
    // A negative rank, with no process current, is not looked up.
    const int current = VProcess::getCurrentRank();
    if (getFocusMode() == FocusThread && current >= 0 && ranks.contains(CompactSet<int>(current)))
        emit refreshDocs();
}

// Changed project files can change the canonical paths used as keys, so everything is dropped and
// built anew. In both halves the buffers are created before they are filled. Only the current
// process is put back here; others return with their next thread list.
void KIVMainGUI::rekeyLineBuffers()
{
    if (sRekeying)
        return;
    sRekeying = true;
    dropLineBuffers();
    if (VSystem2::getVSystem2()) {
        createLineBuffers(parallelStackRoot());
        rebuildProcessGroupLineBuffers();
        if (VProcess *current = VProcess::getCurrent()) {
            createLineBuffers(current->peekThreads());
            rebuildProcessLineBuffers(current);
        }
    }
    // There is no return between setting the flag and this line. One added there would leave the
    // flag set and block every later rebuild.
    sRekeying = false;
}

// ---- The frame a thread list shows ----

KIVMainGUI::FrameChoice KIVMainGUI::chooseFrame(VProcess *process, const ThreadsResponse &threads,
                                                bool search) const
{
    // Two results are kept because the active thread may come late in the list. If it is number 2
    // and thread 0 has source, thread 0 becomes the fallback, thread 1 is skipped, and thread 2
    // still wins if it has a usable frame.
    FrameChoice active;
    FrameChoice fallback;
    const ThreadResponse *activeThread = threads.getActiveThread();
    const TypesafeIndex<ThreadIndexTag> activeIndex = threads.getActiveThreadIndex();
    const bool activeIsGpu = activeThread && activeThread->gpuThreads();
    ProjectFilesIndex *index = getFileIndex();

    // The first frame of the stack with a local file that is not ignored:
    // the current one first, then from the innermost out.
    const auto take = [&](const StackResponse &stack, TypesafeIndex<ThreadIndexTag> thread,
                          FrameChoice &choice) {
        const int count = stack.frameCount();
        const int rank = process->getRank();
        const int displayId = process->getThreadDisplayId(thread).value();
        if (count == 0)
            qWarning("Missing stack for rank %d thread %d", rank, displayId);
        if (stack.frame() < 0)
            qWarning("Invalid current frame for rank %d thread %d", rank, displayId);
        // Writes to the choice only after all tests have passed, so a failed try leaves it unmade.
        // Without a file index no frame passes, and the choice falls to the last part of the
        // function.
        const auto tryFrame = [&](int f) {
            const PositionResponse *position = stack.frameAt(f);
            if (!position || position->file.isEmpty() || position->shouldIgnore() || !index)
                return false;
            const QString local = index->getLocalPath(position->file, ProjectFilesIndex::DoNotAdd,
                                                      ProjectFilesIndex::SearchFilesystem);
            if (local.isEmpty())
                return false;
            choice.thread = thread;
            choice.frame = f;
            choice.file = position->file;
            choice.line = position->line;
            return true;
        };
        // With five frames and frame 2 current, 2 is tried first and then 0 to 4. The range test
        // also covers a current frame of -1, which was only warned about above.
        if (stack.frame() >= 0 && stack.frame() < count && tryFrame(stack.frame()))
            return true;
        for (int f = 0; f < count; ++f) {
            if (tryFrame(f))
                return true;
        }
        return false;
    };

    // Without a search the count is 0, the loop does not run and the active thread's own frame is
    // taken.
    const int count = search ? threads.getNumThreads() : 0;
    for (int i = 0; i < count && !active.isMade(); ++i) {
        const TypesafeIndex<ThreadIndexTag> thread(i);
        const ThreadResponse *response = threads.getThread(thread);
        if (!response)
            continue;
        const GpuThreadsResponse *gpu = response->gpuThreads();
        // Only threads of the same kind as the active one are considered, so a stop in a GPU
        // thread does not end on a CPU thread or the reverse.
        if (bool(gpu) != activeIsGpu)
            continue;
        if (!gpu) {
            const StackResponse *stack = response->getStack();
            const bool isActive = thread == activeIndex;
            if (!stack || (!isActive && fallback.isMade()))
                continue;
            take(*stack, thread, isActive ? active : fallback);
            continue;
        }
        for (const GpuThreadRange &range : gpu->ranges()) {
            if (active.isMade())
                break;
            const StackResponse *stack = range.stack();
            // In a GPU thread list the index alone is not enough: the active one is the range that
            // contains the current coordinates.
            const bool isActive =
                    thread == activeIndex && range.contains(gpu->current(), gpu->dimensions());
            if (!stack || (!isActive && fallback.isMade()))
                continue;
            FrameChoice &choice = isActive ? active : fallback;
            if (take(*stack, thread, choice)) {
                choice.gpu = true;
                choice.kernel = kernelName(*gpu);
                // A range shares one stack, so its low end stands for it when it does not hold the
                // current thread.
                choice.gpuThread = isActive ? gpu->current() : range.low();
            }
        }
    }
    if (active.isMade())
        return active;
    if (fallback.isMade())
        return fallback;

    // No source frame found (or none looked for): the active thread's
    // current frame, moved out past the frames to be ignored.
    FrameChoice chosen;
    if (!activeThread)
        return chosen;
    const GpuThreadsResponse *gpu = activeThread->gpuThreads();
    // Kept in a local for the rest of the function because the stack used below is taken from it.
    const GpuThreadRange currentRange = gpu ? gpu->findCurrentRange() : GpuThreadRange();
    const StackResponse *stack = gpu ? currentRange.stack() : activeThread->getStack();
    if (!stack || stack->frameCount() == 0)
        return chosen;
    const int frames = stack->frameCount();
    int frame = stack->frame();
    // Runs to the end, so the result lies beyond the outermost ignored frame and not just the
    // first: from frame 0 with 0 and 2 ignored, frame becomes 1 and then 3.
    for (int f = std::max(frame, 0); f < frames; ++f) {
        const PositionResponse *position = stack->frameAt(f);
        if (position && position->shouldIgnore())
            frame = f + 1;
    }
    // Needed at both ends: if the last of five frames is ignored, 5 is brought back to 4, and a
    // current frame of -1 becomes 0.
    frame = std::clamp(frame, 0, frames - 1);
    chosen.thread = activeIndex;
    chosen.frame = frame;
    if (const PositionResponse *position = stack->frameAt(frame)) {
        chosen.file = position->file;
        chosen.line = position->line;
    }
    if (gpu) {
        chosen.gpu = true;
        chosen.kernel = kernelName(*gpu);
        chosen.gpuThread = gpu->current();
    }
    return chosen;
}

// Chooses and shows a frame when the process is the current one, then renews its line records in
// any case. A null thread list skips the choice, but the rest still runs.
void KIVMainGUI::receiveThreads(VProcess *process, ThreadsResponse *threads, bool allowFrameAdjust)
{
    if (!process)
        return;
    const VProcessGroup *group = VProcessGroup::getCurrent();
    VProcess *current = group ? group->getCurrentVProcess() : nullptr;
    if (threads) {
        // Another frame is looked for only if the process was interrupted, the caller allows it
        // and the window's own setting is on; otherwise the reported frame stands.
        const bool search = process->wasInterrupted() && allowFrameAdjust && mFrameAdjust;
        const FrameChoice choice = chooseFrame(process, *threads, search);
        if (process == current) {
            // Thread and frame are set even when there is no file or line to jump to, so the
            // selection is right although the editor stays where it is.
            if (choice.isMade()) {
                process->setThread(choice.thread);
                process->setFrame(choice.frame, false);
            }
            if (choice.isMade() && choice.line != -1 && !choice.file.isEmpty()) {
                if (choice.gpu && allCoordinatesSet(choice.gpuThread))
                    VProcess::setGpuThread(CompactSet<int>(process->getRank()), choice.kernel,
                                           choice.gpuThread,
                                           VSystem2::getVSystem2() ? new Action : nullptr);
                process->syncFramesFromCurrent();
                jumpTo(choice.file, choice.line, 0, true);
            } else {
                process->syncFramesFromCurrent();
            }
            emit threadChanged();
        } else {
            emit nonCurrentStackChanged();
        }
    }

    emit updateProcess(process->getIndex());
    // Has to precede rebuildProcessLineBuffers, which finds existing buffers only; in the other
    // order a file seen for the first time would not show the process.
    if (threads)
        createLineBuffers(threads);
    rebuildProcessLineBuffers(process);
    // The member is cleared as it is read, so the focus is given back once and later thread lists
    // do not pull it away from the user.
    if (QWidget *focus = std::exchange(mFocusBeforeRawCommand, nullptr))
        focus->setFocus(Qt::OtherFocusReason);
    SignalMessageBox::threadsUpdated(process);
}
