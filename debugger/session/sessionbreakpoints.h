/*
 * Declares the adapter through which breakpoint code reaches the session without calling the
 * static functions of the process model itself. The queries are const and pass on groups,
 * processes and rank sets; the commands come in two forms, told apart by their first argument: a
 * rank set or a single process. Since each member overrides one of BreakpointSession, a changed
 * signature must be changed there too.
 */
#pragma once

#include "debugger/breakpoints/breakpointsession.h"

// The session's side of what breakpoints need of it: the process groups,
// processes and focus of the session model, and the breakpoint commands of
// VProcess. The session installs one for its lifetime.
class SessionBreakpoints : public BreakpointSession
{
public:
    VProcessGroup *getGroup(const QString &name) const override;
    VProcessGroup *getAllGroup() const override;
    VProcess *getVProcessByRank(int rank) const override;
    VProcessGroup *getCurrentGroup() const override;
    VProcess *getCurrentProcess() const override;
    FocusMode getFocusMode() const override;
    // This and the next five queries accept null: the name and the rank set come back empty, the
    // yes/no answers are false and the numbers are -1.
    QString getGroupName(const VProcessGroup *group) const override;
    CompactSet<int> getMemberRanks(const VProcessGroup *group) const override;
    bool containsProcess(const VProcessGroup *group, const VProcess *process) const override;
    int getRank(const VProcess *process) const override;
    int getCurrentThreadDisplayId(const VProcess *process) const override;
    bool isFinished(const VProcess *process) const override;
    CompactSet<int> getFinishedSet() const override;
    CompactSet<int> getRunningSet() const override;

    // The rank-set forms take the breakpoint's description by reference, or its id once it exists,
    // and apply to the ranks given.
    void addBreakpoint(const CompactSet<int> &ranks, const SimpleBreakpoint &breakpoint) override;
    void addTracepoint(const CompactSet<int> &ranks, const SimpleBreakpoint &tracepoint) override;
    void addWatchpoint(const CompactSet<int> &ranks, const SimpleBreakpoint &watchpoint) override;
    void deleteBreakpoint(const CompactSet<int> &ranks, int id) override;
    void setCondition(const CompactSet<int> &ranks, int id, const QString &file, int line,
                      const QString &condition) override;
    void setVariables(const CompactSet<int> &ranks, int id, const QStringList &variables) override;
    void setHitCountLimits(const CompactSet<int> &ranks, int id, int startAfter, int triggerEvery,
                           int stopAfter) override;
    // The single-process forms work on a Breakpoint object instead of a description, and do
    // nothing when the process is null.
    void addBreakpoint(VProcess *process, Breakpoint *breakpoint) override;
    void addTracepoint(VProcess *process, Breakpoint *breakpoint) override;
    void delBreakpoint(VProcess *process, Breakpoint *breakpoint) override;
    void setCondition(VProcess *process, int id, const QString &file, int line,
                      const QString &condition) override;
};
