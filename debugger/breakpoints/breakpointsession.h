#pragma once

#include "common/utils/compactset.h"
#include "common/utils/focusmode.h"

#include <QString>
#include <QStringList>

class Breakpoint;
class SimpleBreakpoint;
class VProcess;
class VProcessGroup;

// What breakpoints need of the debugging session, which sits above them:
// the process groups and processes their scope names, what the user
// focuses on, and the back-end commands their changes become. Groups and
// processes are opaque here; only the session looks inside them.
//
// The session model installs one while a session exists and uninstalls it
// before it goes. Without one, scope texts and the focus resolve to nothing
// and commands go nowhere, as with no session.
class BreakpointSession
{
public:
    virtual ~BreakpointSession();

    // The installed session, or null.
    static BreakpointSession *get();
    // Not owned; the installer keeps it alive while installed.
    static void install(BreakpointSession *session);
    // Only uninstalls the given one, so a late uninstall leaves a newer
    // session in place.
    static void uninstall(BreakpointSession *session);

    // Scope lookups: the first group of that name, the group of all
    // processes, the process of a rank (null for none).
    virtual VProcessGroup *getGroup(const QString &name) const = 0;
    virtual VProcessGroup *getAllGroup() const = 0;
    virtual VProcess *getVProcessByRank(int rank) const = 0;

    // The focus: the current group (null for none), its current process
    // (null for none) and the focus mode.
    virtual VProcessGroup *getCurrentGroup() const = 0;
    virtual VProcess *getCurrentProcess() const = 0;
    virtual FocusMode getFocusMode() const = 0;

    virtual QString getGroupName(const VProcessGroup *group) const = 0;
    virtual CompactSet<int> getMemberRanks(const VProcessGroup *group) const = 0;
    virtual bool containsProcess(const VProcessGroup *group, const VProcess *process) const = 0;
    // -1 for a process without a back-end debugger.
    virtual int getRank(const VProcess *process) const = 0;
    // The displayed id of the process's current thread; -1 when unknown.
    virtual int getCurrentThreadDisplayId(const VProcess *process) const = 0;
    virtual bool isFinished(const VProcess *process) const = 0;
    virtual CompactSet<int> getFinishedSet() const = 0;
    virtual CompactSet<int> getRunningSet() const = 0;

    // Commands over rank sets ("add breakpoint", "add tracepoint", "add
    // watch", "delete breakpoint", "set condition", "set variables", "set
    // hit count limits"); an empty set sends nothing.
    virtual void addBreakpoint(const CompactSet<int> &ranks, const SimpleBreakpoint &breakpoint)
        = 0;
    virtual void addTracepoint(const CompactSet<int> &ranks, const SimpleBreakpoint &tracepoint)
        = 0;
    virtual void addWatchpoint(const CompactSet<int> &ranks, const SimpleBreakpoint &watchpoint)
        = 0;
    virtual void deleteBreakpoint(const CompactSet<int> &ranks, int id) = 0;
    virtual void setCondition(const CompactSet<int> &ranks, int id, const QString &file, int line,
                              const QString &condition)
        = 0;
    virtual void setVariables(const CompactSet<int> &ranks, int id, const QStringList &variables)
        = 0;
    virtual void setHitCountLimits(const CompactSet<int> &ranks, int id, int startAfter,
                                   int triggerEvery, int stopAfter)
        = 0;

    // Commands to one process's back end; a thread breakpoint names its
    // thread and waits for the process's thread list when it is not known.
    virtual void addBreakpoint(VProcess *process, Breakpoint *breakpoint) = 0;
    virtual void addTracepoint(VProcess *process, Breakpoint *breakpoint) = 0;
    virtual void delBreakpoint(VProcess *process, Breakpoint *breakpoint) = 0;
    virtual void setCondition(VProcess *process, int id, const QString &file, int line,
                              const QString &condition)
        = 0;
};
