/*
 * Keeps, for each line of one source file, who stands on it and the smallest frame number there, 1
 * being the innermost frame. The group half comes from the parallel stack tree through
 * addPSVModel, the process halves from each process's cached threads through addProcess; both drop
 * other files and lines out of range. Adding merges into what is stored, so old data must be
 * cleared or removed before a rebuild. Frames are stored sparsely and laid out on request in
 * tables the buffer owns, so a returned pointer holds until that table is filled again.
 */
#include "common/editor/vlinebuffer.h"

#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/kivpsvmodelitem.h"
#include "debugger/responses/positionresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/morphable.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "platform/kiv-util/pathstring.h"

#include <algorithm>
#include <limits>

namespace {

using ThreadIndex = TypesafeIndex<ThreadIndexTag>;

// Everything stored passes this check, which lets fill use line - 1 as an index without testing
// for 0 or negative lines.
bool isRecordableLine(int line)
{
    return line > 0 && line <= VLineBuffer::MaxLine;
}

// CompactSet holds half-open ranges: the largest int cannot be a member.
void insertId(CompactSet<int> &set, int id)
{
    if (id < std::numeric_limits<int>::max())
        set.insertRange(Range<int>(id, id + 1));
}

// Guards the same limit, since a set made of the single largest int would need an end beyond it.
bool hasRank(const CompactSet<int> &set, int rank)
{
    return rank < std::numeric_limits<int>::max() && set.contains(CompactSet<int>(rank));
}

} // namespace

// ---- LineFrames ----

int LineFrames::at(int line) const
{
    // 0 means that no frame is on the line; it cannot be mistaken for a frame, as those count from
    // 1.
    const auto it = m_frames.find(line);
    return it == m_frames.end() ? 0 : it->second;
}

void LineFrames::setMin(int line, int frame)
{
    if (!isRecordableLine(line))
        return;
    // emplace leaves an existing entry alone and reports that in second, so one lookup serves both
    // cases. With 3 stored, 5 changes nothing and 1 replaces it.
    const auto inserted = m_frames.emplace(line, frame);
    int &stored = inserted.first->second;
    if (!inserted.second)
        stored = stored == 0 ? frame : std::min(stored, frame);
}

void LineFrames::fill(QVector<int> &table, int lines) const
{
    // QVector::fill takes a size of -1 as "keep the current size", so a negative count is raised
    // to 0 first.
    table.fill(0, std::max(lines, 0));
    int *entries = table.data();
    for (const auto &entry : m_frames) {
        if (entry.first <= lines)
            entries[entry.first - 1] = entry.second;
    }
}

// ---- VProcessLineBuffer ----

VProcessLineBuffer::VProcessLineBuffer(const VProcess *process)
    : m_process(process)
{
}

VProcessLineBuffer::~VProcessLineBuffer() = default;

// False once the process is deleted, even for a new process at the same address, because m_process
// no longer points to anything.
bool VProcessLineBuffer::isFor(const VProcess *process) const
{
    return m_process && m_process.data() == process;
}

// Null means that the thread has no frame in this file. The pointer leads into the map and must
// not be kept across changes to it.
const LineFrames *VProcessLineBuffer::threadMinFrames(ThreadIndex thread) const
{
    const auto it = m_threadMinFrames.constFind(thread);
    return it == m_threadMinFrames.cend() ? nullptr : &*it;
}

// ---- VLineBuffer ----

VLineBuffer::VLineBuffer(const QString &fileName)
    : m_fileName(fileName)
{
}

VLineBuffer::~VLineBuffer() = default;

bool VLineBuffer::namesThisFile(const QString &file) const
{
    return PathString::fileNamesEqual(file, m_fileName);
}

// Creates the buffer on first request, so even a query leaves an empty one behind and the result
// is null just for a null process.
VProcessLineBuffer *VLineBuffer::getVProcessLineBuffer(const VProcess *process)
{
    if (!process)
        return nullptr;
    std::unique_ptr<VProcessLineBuffer> &buffer = processBuffers[process];
    // A buffer left by a deleted process whose address a new one took is
    // not the new one's.
    if (!buffer || !buffer->isFor(process))
        buffer = std::make_unique<VProcessLineBuffer>(process);
    return buffer.get();
}

// ---- The group half ----

void VLineBuffer::addPSVModel(const KIVPSVModelItem *root)
{
    if (!root)
        return;
    for (const KIVPSVModelItem *child : root->kivChildren())
        addPSVModelItem(child);
}

// Walks the subtree children first and returns the node's own frame number, or 0 for null. A leaf
// is 1; a caller whose only child has all its threads is the child's number plus one. With 4
// threads above two children of 2 each, the caller is 1 again.
int VLineBuffer::addPSVModelItem(const KIVPSVModelItem *node)
{
    if (!node)
        return 0;
    // A node's frame number needs its children's first, and stacks are as
    // deep as the program's: a work list of open nodes, not recursion.
    struct Open
    {
        const KIVPSVModelItem *node;
        QVector<KIVPSVModelItem *> children;
        int next;
        int minChildFrame;
        int minChildThreads;
    };
    // The largest int loses every std::min, so the first child's values always take its place.
    constexpr int none = std::numeric_limits<int>::max();
    std::vector<Open> work;
    work.push_back({node, node->kivChildren(), 0, none, none});
    for (;;) {
        // Fetched anew in each round, because push_back may move the elements and leave the
        // reference dangling. That is also why the loop continues right after a push.
        Open &open = work.back();
        if (open.next < open.children.size()) {
            const KIVPSVModelItem *child = open.children.at(open.next++);
            // A child of another node class carries no counts to record.
            if (child)
                work.push_back({child, child->kivChildren(), 0, none, none});
            continue;
        }
        // Copied out with its thread count before pop_back destroys the entry that open refers to.
        const KIVPSVModelItem *done = open.node;
        const int threads = done->totalThreads();
        // A node whose threads part ways below it is where they stop being
        // one stack: its own frame is innermost.
        const int frame = open.minChildFrame == none || open.minChildThreads < threads
                ? 1
                : open.minChildFrame + 1;
        recordNode(done, frame);
        work.pop_back();
        if (work.empty())
            return frame;
        Open &parent = work.back();
        parent.minChildFrame = std::min(parent.minChildFrame, frame);
        parent.minChildThreads = std::min(parent.minChildThreads, threads);
    }
}

void VLineBuffer::recordNode(const KIVPSVModelItem *node, int frame)
{
    // The top-level nodes of GPU threads stand for the kernels' launch
    // frames, not for lines the threads are at.
    const PSVModelItem *parent = node->parent();
    // A parent without a parent is the root, so this holds for the root's direct children. Their
    // descendants are recorded as usual.
    if (parent && !parent->parent() && node->totalGpuThreads() > 0)
        return;
    const Position &position = node->position();
    const int line = position.line;
    if (!isRecordableLine(line) || !namesThisFile(position.file))
        return;
    auto &sets = frame == 1 ? topFrameProcesses : stackFrameProcesses;
    // Most lines hold one node: share its set instead of copying it in
    // range by range.
    CompactSet<int> &ranks = sets[line];
    if (ranks.isEmpty())
        ranks = node->processes();
    else
        ranks.unite(node->processes());
    // The ranks above are kept for every group, the frame numbers for the current group alone.
    if (node->isCurrentGroup())
        groupMinFrames.setMin(line, frame);
}

// Call before adding a new tree, since recordNode can add ranks and lower frames but never takes
// any away. The process halves stay.
void VLineBuffer::clearProcessGroups()
{
    groupMinFrames.clear();
    topFrameProcesses.clear();
    stackFrameProcesses.clear();
}

// ---- The process halves ----

void VLineBuffer::addProcess(VProcess *process)
{
    const ThreadsResponse *threads = process ? process->peekThreads() : nullptr;
    if (!threads)
        return;
    // Stays null until a frame in this file turns up, so a process without one gets no buffer
    // here. addGpuThreadsForThread receives the pointer by value and may create the buffer itself;
    // the next request then finds that same one.
    VProcessLineBuffer *buffer = nullptr;
    const int count = threads->getNumThreads();
    for (int i = 0; i < count; ++i) {
        const ThreadIndex index(i);
        const ThreadResponse *thread = threads->getThread(index);
        if (!thread)
            continue;
        // A kernel's thread stands where its GPU threads stand.
        if (const GpuThreadsResponse *gpuThreads = thread->gpuThreads()) {
            addGpuThreadsForThread(index, *gpuThreads, process, buffer);
            continue;
        }
        const StackResponse *stack = thread->getStack();
        if (!stack)
            continue;
        // The thread's entry is made at its first matching frame. A thread without one has no
        // entry, which is how getCurrentThreadFrames comes to return null.
        LineFrames *threadFrames = nullptr;
        int displayId = -1;
        const int frames = stack->frameCount();
        for (int f = 0; f < frames; ++f) {
            const PositionResponse *position = stack->frameAt(f);
            if (!position || !isRecordableLine(position->line) || !namesThisFile(position->file))
                continue;
            const int line = position->line;
            // frameAt(0) is the innermost frame, so the numbers start at 1.
            const int frame = f + 1;
            if (!buffer)
                buffer = getVProcessLineBuffer(process);
            if (!threadFrames) {
                threadFrames = &buffer->m_threadMinFrames[index];
                displayId = process->getThreadDisplayId(index).value();
            }
            buffer->m_processMinFrames.setMin(line, frame);
            threadFrames->setMin(line, frame);
            auto &sets = frame == 1 ? buffer->topFrameThreads : buffer->stackFrameThreads;
            // A thread without a displayed id (-1) can be named in no list.
            if (displayId >= 0)
                insertId(sets[line], displayId);
        }
    }
}

void VLineBuffer::addGpuThreadsForThread(ThreadIndex thread, const GpuThreadsResponse &gpuThreads,
                                         VProcess *process, VProcessLineBuffer *buffer)
{
    for (const GpuThreadRange &range : gpuThreads.ranges()) {
        const StackResponse *stack = range.stack();
        if (!stack)
            continue;
        // The outermost frame of a range is the kernel's entry, where every
        // GPU thread of it stands.
        const int frames = stack->frameCount();
        // Stops before the last frame: a range of three frames records 1 and 2, a range of one
        // frame nothing.
        for (int f = 0; f + 1 < frames; ++f) {
            const PositionResponse *position = stack->frameAt(f);
            if (!position || !isRecordableLine(position->line) || !namesThisFile(position->file))
                continue;
            const int line = position->line;
            const int frame = f + 1;
            if (!buffer)
                buffer = getVProcessLineBuffer(process);
            if (!buffer)
                return;
            auto &maps = frame == 1 ? buffer->topFrameGpuThreads : buffer->stackFrameGpuThreads;
            // Keyed by line, then by thread, so several ranges of one kernel thread can share a
            // line.
            maps[line][thread].append(range);
            buffer->m_processMinFrames.setMin(line, frame);
            buffer->m_threadMinFrames[thread].setMin(line, frame);
        }
    }
}

void VLineBuffer::removeProcess(VProcess *process)
{
    processBuffers.erase(process);
}

void VLineBuffer::removeProcesses(const CompactSet<int> &ranks)
{
    // erase returns the next iterator, so the loop advances by hand only when an entry is kept.
    for (auto it = processBuffers.begin(); it != processBuffers.end();) {
        const VProcessLineBuffer &buffer = *it->second;
        // The buffer of a deleted process has no rank to ask: it goes too.
        if (!buffer.m_process || hasRank(ranks, buffer.m_process->getRank()))
            it = processBuffers.erase(it);
        else
            ++it;
    }
}

// ---- Queries ----

CompactSet<int> VLineBuffer::renderFrameProcesses(int line, bool onThisLine) const
{
    const auto &sets = onThisLine ? topFrameProcesses : stackFrameProcesses;
    const auto it = sets.find(line);
    return it == sets.end() ? CompactSet<int>() : it->second;
}

CompactSet<int> VLineBuffer::renderFrameThreadsByProcess(VProcess *process, int line,
                                                         bool onThisLine)
{
    const VProcessLineBuffer *buffer = getVProcessLineBuffer(process);
    if (!buffer)
        return CompactSet<int>();
    const auto &sets = onThisLine ? buffer->topFrameThreads : buffer->stackFrameThreads;
    const auto it = sets.find(line);
    return it == sets.end() ? CompactSet<int>() : it->second;
}

// Unlike renderFrameThreadsByProcess this creates no buffer. A miss returns the shared empty map,
// a hit a reference into the buffer, which ends when that process is removed.
const VLineBuffer::GpuThreadMap &VLineBuffer::getGpuThreadsByProcess(const VProcess *process,
                                                                     int line,
                                                                     bool onThisLine) const
{
    static const GpuThreadMap none;
    const auto it = processBuffers.find(process);
    if (!process || it == processBuffers.end() || !it->second->isFor(process))
        return none;
    const VProcessLineBuffer &buffer = *it->second;
    const auto &maps = onThisLine ? buffer.topFrameGpuThreads : buffer.stackFrameGpuThreads;
    const auto found = maps.find(line);
    return found == maps.end() ? none : found->second;
}

// The table is a member of the buffer, so the next call that fills it overwrites what an earlier
// pointer shows.
int *VLineBuffer::laidOut(const LineFrames &frames, int lines, QVector<int> &table)
{
    // The caller reads `lines` entries: a table that long cannot be had.
    if (lines > MaxLine)
        return nullptr;
    frames.fill(table, lines);
    return table.data();
}

int *VLineBuffer::getCurrentProcessFrames(int lines)
{
    const VProcessGroup *group = VProcessGroup::getCurrent();
    VProcess *process = group ? group->getCurrentVProcess() : nullptr;
    if (!process)
        return nullptr;
    return laidOut(getVProcessLineBuffer(process)->m_processMinFrames, lines, m_processTable);
}

int *VLineBuffer::getCurrentThreadFrames(int lines)
{
    const VProcessGroup *group = VProcessGroup::getCurrent();
    VProcess *process = group ? group->getCurrentVProcess() : nullptr;
    // The length is tested here as well, so that a refused request creates no buffer for the
    // process.
    if (!process || lines > MaxLine)
        return nullptr;
    const LineFrames *frames =
            getVProcessLineBuffer(process)->threadMinFrames(process->getCurrentThread());
    return frames ? laidOut(*frames, lines, m_threadTable) : nullptr;
}

int *VLineBuffer::getFocusFrames(int lines)
{
    const VProcessGroup *group = VProcessGroup::getCurrent();
    VProcess *process = group ? group->getCurrentVProcess() : nullptr;
    // Needed for the group focus too: without a current process no mode gives a table.
    if (!process)
        return nullptr;
    const VProcessLineBuffer *buffer = getVProcessLineBuffer(process);
    switch (Morphable::getFocusMode()) {
    case FocusGroup:
        return laidOut(groupMinFrames, lines, m_focusTable);
    case FocusProcess:
        return laidOut(buffer->m_processMinFrames, lines, m_focusTable);
    case FocusThread: {
        if (lines > MaxLine)
            return nullptr;
        const LineFrames *frames = buffer->threadMinFrames(process->getCurrentThread());
        return frames ? laidOut(*frames, lines, m_focusTable) : nullptr;
    }
    }
    // Reached when the focus mode is none of the three cases.
    return nullptr;
}
