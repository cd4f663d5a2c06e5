/*
 * Answers the breakpoint code's questions and carries out its commands by forwarding them to the
 * static functions of VProcess, VProcessGroup and Morphable, or to the process or group passed in.
 * The object holds no data of its own, so each answer is the state of the session model at the
 * time of the call. Commands for a set of ranks go to static VProcess functions, while commands
 * for one process go to that process. A null group or process is accepted throughout and gives a
 * neutral answer or no action.
 */
#include "sessionbreakpoints.h"

#include "morphable.h"
#include "vprocess.h"
#include "vprocessgroup.h"

VProcessGroup *SessionBreakpoints::getGroup(const QString &name) const
{
    return VProcessGroup::getGroup(name);
}

VProcessGroup *SessionBreakpoints::getAllGroup() const
{
    return VProcessGroup::getAllGroup();
}

VProcess *SessionBreakpoints::getVProcessByRank(int rank) const
{
    return VProcess::getVProcessByRank(rank);
}

VProcessGroup *SessionBreakpoints::getCurrentGroup() const
{
    return VProcessGroup::getCurrent();
}

VProcess *SessionBreakpoints::getCurrentProcess() const
{
    return VProcess::getCurrent();
}

FocusMode SessionBreakpoints::getFocusMode() const
{
    return Morphable::getFocusMode();
}

QString SessionBreakpoints::getGroupName(const VProcessGroup *group) const
{
    // A null group gives a null QString, so the caller need not test the group first.
    return group ? group->getName() : QString();
}

CompactSet<int> SessionBreakpoints::getMemberRanks(const VProcessGroup *group) const
{
    // No group means no ranks: the empty set lets a caller loop over the result or pass it on
    // without a special case.
    return group ? group->getMemberRanks() : CompactSet<int>();
}

bool SessionBreakpoints::containsProcess(const VProcessGroup *group, const VProcess *process) const
{
    // Null on either side counts as "not a member", and the group is asked only when both exist.
    return group && process && group->containsVProcess(process);
}

int SessionBreakpoints::getRank(const VProcess *process) const
{
    // -1 stands for "no process", as 0 is a valid rank.
    return process ? process->getRank() : -1;
}

int SessionBreakpoints::getCurrentThreadDisplayId(const VProcess *process) const
{
    // The display id is a wrapped type in the model; value() unwraps it to the plain int of this
    // interface, with -1 when there is no process.
    return process ? process->getCurrentThreadDisplayId().value() : -1;
}

bool SessionBreakpoints::isFinished(const VProcess *process) const
{
    // A null process reads as not finished, so a false result does not prove that there is a live
    // process.
    return process && process->isFinished();
}

CompactSet<int> SessionBreakpoints::getFinishedSet() const
{
    return VProcess::getFinishedSet();
}

CompactSet<int> SessionBreakpoints::getRunningSet() const
{
    return VProcess::getRunningSet();
}

void SessionBreakpoints::addBreakpoint(const CompactSet<int> &ranks,
                                       const SimpleBreakpoint &breakpoint)
{
    VProcess::addBreakpoint(ranks, breakpoint, nullptr);
}

void SessionBreakpoints::addTracepoint(const CompactSet<int> &ranks,
                                       const SimpleBreakpoint &tracepoint)
{
    VProcess::addTracepoint(ranks, tracepoint, nullptr);
}

void SessionBreakpoints::addWatchpoint(const CompactSet<int> &ranks,
                                       const SimpleBreakpoint &watchpoint)
{
    // Unlike the two calls above, this one takes the watchpoint by pointer. It points at the
    // caller's own object, so it holds only as long as that object lives.
    VProcess::addWatchpoint(ranks, &watchpoint, nullptr);
}

void SessionBreakpoints::deleteBreakpoint(const CompactSet<int> &ranks, int id)
{
    VProcess::deleteBreakpoint(ranks, id);
}

void SessionBreakpoints::setCondition(const CompactSet<int> &ranks, int id, const QString &file,
                                      int line, const QString &condition)
{
    VProcess::setCondition(ranks, id, file, line, condition);
}

void SessionBreakpoints::setVariables(const CompactSet<int> &ranks, int id,
                                      const QStringList &variables)
{
    VProcess::setVariables(ranks, id, variables);
}

void SessionBreakpoints::setHitCountLimits(const CompactSet<int> &ranks, int id, int startAfter,
                                           int triggerEvery, int stopAfter)
{
    VProcess::setHitCountLimits(ranks, id, startAfter, triggerEvery, stopAfter);
}

void SessionBreakpoints::addBreakpoint(VProcess *process, Breakpoint *breakpoint)
{
    // With no process the call does nothing, and the breakpoint is left untouched. The same holds
    // for the other commands below that take a process.
    if (process)
        process->addBreakpoint(breakpoint);
}

void SessionBreakpoints::addTracepoint(VProcess *process, Breakpoint *breakpoint)
{
    if (process)
        process->addTracepoint(breakpoint);
}

void SessionBreakpoints::delBreakpoint(VProcess *process, Breakpoint *breakpoint)
{
    if (process)
        process->delBreakpoint(breakpoint);
}

void SessionBreakpoints::setCondition(VProcess *process, int id, const QString &file, int line,
                                      const QString &condition)
{
    if (process)
        process->setCondition(id, file, line, condition);
}
