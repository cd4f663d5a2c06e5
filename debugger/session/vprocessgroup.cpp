/*
 * Keeps the process groups, each a named set of ranks, and turns what the user does to a group
 * into VProcess calls over its member ranks. Groups enter a static list when constructed and leave
 * it when destroyed; the first in the list serves as the group of all processes and as the
 * fallback when the current group goes away. Changes of membership carry the group's breakpoints
 * along, setting them on ranks that join and deleting them from ranks that leave. Selections and
 * changes are written to the logbook through the VProcess listener, which also supplies the words
 * for group and process.
 */
#include "vprocessgroup.h"

#include "vprocesslistener.h"

#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/responses/stackresponse.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <utility>

// Order matters: index 0 is what getAllGroup() returns. The list holds plain pointers, which each
// group adds and removes itself.
QVector<VProcessGroup *> VProcessGroup::all;
VProcessGroup *VProcessGroup::current = nullptr;

namespace {

// Group changes go to the logbook without ranks: the text names them.
void logGroup(const char *type, const QString &text)
{
    if (VProcessListener *listener = VProcess::getVProcessListener())
        listener->logControl(QLatin1String(type), text, ProcessSet());
}

QString groupWord()
{
    VProcessListener *listener = VProcess::getVProcessListener();
    return listener ? listener->processGroupWord() : QString();
}

QString processWord(const ProcessSet &set)
{
    VProcessListener *listener = VProcess::getVProcessListener();
    return listener ? listener->processWord(set.totalSize() > 1) : QString();
}

// The depth the group steps keep: the frame the user looks at, counted
// from the outermost frame; -2 when there is nothing to step from.
int stepDepth()
{
    // The listener's answer wins unless it is -1; then the depth is worked out from the current
    // process's stack. With 5 frames and frame 1 selected, it is 5 - 1 - 1 = 3, and the last
    // frame, 4, gives 0.
    VProcessListener *listener = VProcess::getVProcessListener();
    if (!listener)
        return -2;
    const int depth = listener->getStackDepthOfCurrentFrame();
    if (depth != -1)
        return depth;
    VProcess *process = VProcess::getCurrent();
    const StackResponse *stack = process ? process->getCurrentStack() : nullptr;
    if (!stack)
        return -2;
    return stack->frameCount() - stack->frame() - 1;
}

} // namespace

VProcessGroup::VProcessGroup(const QString &name, const QColor &color)
{
    // The group must be in the list before the size test below, which makes the very first group
    // the current one. The name is set before that too, because setCurrent() writes it to the log.
    all.append(this);
    setName(name);
    setColor(color);
    if (all.size() == 1)
        setCurrent(this);
    mCurrentProcessIndex = -1;
}

// Breakpoints go first, while the group is still in the list and has its ranks.
VProcessGroup::~VProcessGroup()
{
    if (BreakpointModel *model = BreakpointModel::getInstance()) {
        // A separate list is walked, so removing breakpoints from the model does not disturb the
        // loop.
        const QList<Breakpoint *> breakpoints = model->getBreakpointsFor(this);
        for (Breakpoint *breakpoint : breakpoints)
            model->removeBreakpoint(breakpoint, true, true);
    }
    // Leaving the list before the next steps means that the end of the last group is not logged,
    // and that the fallback to the first group cannot pick the one being destroyed.
    all.removeOne(this);
    if (!all.isEmpty())
        logGroup("group", tr("Delete %1 %2").arg(groupWord(), mName));
    if (current == this)
        setCurrent(all.isEmpty() ? nullptr : all.first());
}

VProcessGroup *VProcessGroup::getVProcessGroup(int i)
{
    return i >= 0 && i < all.size() ? all.at(i) : nullptr;
}

VProcessGroup *VProcessGroup::getAllGroup()
{
    return all.isEmpty() ? nullptr : all.first();
}

VProcessGroup *VProcessGroup::getGroup(const QString &name)
{
    for (VProcessGroup *group : qAsConst(all)) {
        if (group->mName == name)
            return group;
    }
    return nullptr;
}

// A null group is stored but not logged, and selecting the current group again leaves no log
// entry.
void VProcessGroup::setCurrent(VProcessGroup *group)
{
    VProcessGroup *old = std::exchange(current, group);
    if (!group || group == old)
        return;
    logGroup("select", tr("Select %1 %2").arg(groupWord(), group->mName));
}

// The loop ends because each destructor takes its group out of the list. Deleting from the back
// keeps the first group, the fallback for the current one, until last.
void VProcessGroup::destroy()
{
    while (!all.isEmpty())
        delete all.last();
    current = nullptr;
}

// Gives the name for an executable's group. A group already made for the same path gives its own
// name; otherwise the bare file name is used, numbered from 2 when taken. If /a/sim already has
// the group "sim", /b/sim gets "sim (2)".
QString VProcessGroup::getGroupNameForExecutable(const QString &executable)
{
    for (const VProcessGroup *group : qAsConst(all)) {
        if (group->mKey == executable)
            return group->mName;
    }
    const QString name = QFileInfo(executable).fileName();
    // A name is free when no group has it or the group that has it was not
    // made for an executable.
    auto isFree = [](const QString &candidate) {
        const VProcessGroup *group = getGroup(candidate);
        return !group || group->mKey.isNull();
    };
    if (isFree(name))
        return name;
    for (int n = 2;; ++n) {
        const QString numbered = QStringLiteral("%1 (%2)").arg(name).arg(n);
        if (isFree(numbered))
            return numbered;
    }
}

// The first name, given by the constructor, replaces a null string and is therefore not logged as
// a rename.
void VProcessGroup::setName(const QString &n)
{
    const QString old = std::exchange(mName, n);
    if (!old.isNull() && old != n)
        logGroup("group", tr("Rename %1 %2 to %3").arg(groupWord(), old, n));
}

bool VProcessGroup::containsVProcess(const VProcess *process) const
{
    return process && containsRank(process->getRank());
}

// The log entry is written before the ranks join, since an empty member set is what tells "Create"
// from "Add". Read-only groups change without an entry.
void VProcessGroup::addProcesses(const ProcessSet &set)
{
    if (!isReadOnly() && !set.isEmpty()) {
        const QString ranks = set.toString(false);
        if (mMemberRanks.isEmpty())
            logGroup(
                "group",
                tr("Create %1 %2 with %3 %4").arg(groupWord(), mName, processWord(set), ranks));
        else
            logGroup("group",
                     tr("Add %3 %4 to %1 %2").arg(groupWord(), mName, processWord(set), ranks));
    }
    // The ranks join before the breakpoints are added again, so the group already has its new
    // members by then.
    mMemberRanks.unite(set);
    const QList<Breakpoint *> breakpoints = getAllBreakpoints();
    for (Breakpoint *breakpoint : breakpoints)
        breakpoint->add(true);
}

// Undoes what addProcesses() did, with the ranks themselves leaving last: getCurrentProcessRank()
// needs the member set, as it answers NoRank for an empty group.
void VProcessGroup::removeProcesses(const ProcessSet &set)
{
    if (current == this) {
        const int rank = getCurrentProcessRank();
        if (set.contains(ProcessSet(rank)))
            mCurrentProcessIndex = -1;
    }
    // Ranks that leave drop the group's breakpoints; joining again sets them
    // again.
    const QList<Breakpoint *> breakpoints = getAllBreakpoints();
    for (Breakpoint *breakpoint : breakpoints) {
        // Only ranks that have this breakpoint are told to delete it. The set is worked out before
        // removeProcesses() changes the breakpoint's own record.
        const ProcessSet held = set.intersected(breakpoint->addedToRanks());
        VProcess::deleteBreakpoint(held, breakpoint->getId());
        breakpoint->removeProcesses(held);
    }
    if (!set.isEmpty())
        logGroup("group",
                 tr("Remove %3 %4 from %1 %2")
                     .arg(groupWord(), mName, processWord(set), set.toString(false)));
    for (const Range<int> &range : set)
        mMemberRanks.removeRange(range);
}

QList<Breakpoint *> VProcessGroup::getAllBreakpoints() const
{
    const BreakpointModel *model = BreakpointModel::getInstance();
    return model ? model->getBreakpointsFor(this) : QList<Breakpoint *>();
}

// The index is a position in the list of processes, not a rank; -1 means that none is chosen.
VProcess *VProcessGroup::getCurrentVProcess() const
{
    // An empty slot (its process was deleted) counts as no process.
    return mCurrentProcessIndex >= 0 && mCurrentProcessIndex < VProcess::getTotal()
        ? VProcess::at(mCurrentProcessIndex)
        : nullptr;
}

int VProcessGroup::getCurrentProcessRank() const
{
    if (mMemberRanks.isEmpty())
        return VMaster::NoRank;
    const VProcess *process = getCurrentVProcess();
    return process ? process->getRank() : VMaster::NoRank;
}

// The signal is emitted even when no member was ready and no command left.
void VProcessGroup::play()
{
    VProcess::play(mMemberRanks, true);
    emit played(this);
}

void VProcessGroup::pause()
{
    VProcess::pause(mMemberRanks, false);
}

void VProcessGroup::progress(ExecuteThreadsOperation operation, ExecuteThreadsStepType stepType,
                             bool noDepth)
{
    // Without a depth the back ends step from the frame they show.
    const int depth = noDepth ? -1 : stepDepth();
    // With no frame to step from, neither a command nor the signal goes out. Passing -2 on would
    // send it as a real depth.
    if (depth == -2)
        return;
    VProcess::progress(mMemberRanks, operation, stepType, depth, true);
    emit played(this);
}

void VProcessGroup::stepinto(ExecuteThreadsStepType stepType)
{
    progress(OperationStepInto, stepType, false);
}

void VProcessGroup::stepover(ExecuteThreadsStepType stepType)
{
    progress(OperationStepOver, stepType, false);
}

void VProcessGroup::stepout()
{
    progress(OperationStepOut, StepSourceLine, false);
}

// The pause reaches only members that are running, while the raw command that follows is addressed
// to the whole group.
void VProcessGroup::sendCommand(const QString &cmd)
{
    VProcess::pause(mMemberRanks, false);
    VProcess::rawCommand(mMemberRanks, cmd, nullptr);
    emit played(this);
}

void VProcessGroup::sendToTarget(const QString &cmd)
{
    VProcess::sendToTarget(mMemberRanks, cmd);
}

void VProcessGroup::sendSignal(int signum)
{
    VProcess::sendSignal(mMemberRanks, signum);
}

void VProcessGroup::setThreadMode(ThreadMode mode)
{
    VProcess::setThreadMode(mMemberRanks, mode);
}

// Moves the ready members to the stack depth of the group's current process. Without such a
// process, or when its depth is -1, nothing changes.
void VProcessGroup::syncProcs()
{
    const VProcess *process = getCurrentVProcess();
    if (!process)
        return;
    const int depth = process->getDepth();
    if (depth == -1)
        return;
    const ProcessSet ready = VProcess::getReadySubSet(mMemberRanks);
    VProcess::setDepth(ready, depth);
    // Fewer ready ranks than members means that some kept their frame. With 8 members and 6 ready,
    // 6 are moved and the warning is printed.
    if (ready.storedSize() != mMemberRanks.storedSize())
        qWarning(
            "%s",
            qPrintable(tr("Can't synchronize stack frames - not all the processes are paused.")));
}
