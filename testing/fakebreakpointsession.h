/*
 * A test adds groups and processes, sets the focus, runs breakpoint code against the installed
 * session and then reads the recorded commands. The handles given out are addresses of the
 * session's own records under another pointer type, and the queries cast them back, so a handle
 * has to come from addGroup or addProcess of a session that still exists. Commands over a rank set
 * and commands to one process end up in the same list, which therefore keeps the order of the
 * calls.
 */
#pragma once

// A double of the debugging session as breakpoints see it: groups and
// processes that are plain records, a focus the test sets, and every
// command recorded as one line of text instead of being sent:
//   "<command> <ranks> <id>[ <details>]"            over a rank set
//   "<command> process <rank> <id>[ <details>]"     to one process
// Installed for its lifetime.

#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointsession.h"

#include <QStringList>

#include <deque>

class FakeBreakpointSession : public BreakpointSession
{
public:
    struct Group
    {
        QString name;
        CompactSet<int> ranks;
    };
    struct Process
    {
        // With the default of -1 a process cannot be found by rank, since getVProcessByRank turns
        // negative ranks away.
        int rank = -1;
        int currentThread = -1;
    };

    FakeBreakpointSession() { install(this); }
    ~FakeBreakpointSession() override { uninstall(this); }

    // Groups and processes keep their addresses for the session's life.
    VProcessGroup *addGroup(const QString &name, const CompactSet<int> &ranks)
    {
        mGroups.push_back(Group {name, ranks});
        // The record just added is the last one, and its address serves as the handle. It is only
        // a token here: the class casts it back before reading through it.
        return reinterpret_cast<VProcessGroup *>(&mGroups.back());
    }
    VProcess *addProcess(int rank, int currentThread = -1)
    {
        mProcesses.push_back(Process {rank, currentThread});
        return reinterpret_cast<VProcess *>(&mProcesses.back());
    }
    // The way back from handle to record is public and not const, so a test can change a record
    // after adding it. The queries read the record at each call and see the change at once.
    static Group *group(VProcessGroup *group) { return reinterpret_cast<Group *>(group); }
    static Process *process(VProcess *process) { return reinterpret_cast<Process *>(process); }
    // The three values are stored as given, without checking that the process belongs to the group
    // or that the mode fits them.
    void setFocus(VProcessGroup *group, VProcess *process, FocusMode mode)
    {
        mCurrentGroup = group;
        mCurrentProcess = process;
        mMode = mode;
    }
    // This replaces the earlier set instead of adding to it, and the same goes for setRunning.
    void setFinished(const CompactSet<int> &ranks) { mFinished = ranks; }
    void setRunning(const CompactSet<int> &ranks) { mRunning = ranks; }

    QStringList commands;

    VProcessGroup *getGroup(const QString &name) const override
    {
        // If two groups share a name, the one added first is found. The const_cast is needed
        // because this const method has to return a handle that is not const.
        for (const Group &candidate : mGroups) {
            if (candidate.name == name)
                return reinterpret_cast<VProcessGroup *>(const_cast<Group *>(&candidate));
        }
        return nullptr;
    }
    VProcessGroup *getAllGroup() const override
    {
        // The group added first plays the part of the group of all, so a test that relies on it
        // must add that group before the others.
        return mGroups.empty()
            ? nullptr
            : reinterpret_cast<VProcessGroup *>(const_cast<Group *>(&mGroups.front()));
    }
    VProcess *getVProcessByRank(int rank) const override
    {
        for (const Process &candidate : mProcesses) {
            // Testing for a negative rank keeps a lookup of -1 from matching a process that was
            // added without a real rank.
            if (rank >= 0 && candidate.rank == rank)
                return reinterpret_cast<VProcess *>(const_cast<Process *>(&candidate));
        }
        return nullptr;
    }
    VProcessGroup *getCurrentGroup() const override { return mCurrentGroup; }
    VProcess *getCurrentProcess() const override { return mCurrentProcess; }
    FocusMode getFocusMode() const override { return mMode; }
    QString getGroupName(const VProcessGroup *group) const override
    {
        return group ? groupOf(group).name : QString();
    }
    CompactSet<int> getMemberRanks(const VProcessGroup *group) const override
    {
        return group ? groupOf(group).ranks : CompactSet<int>();
    }
    bool containsProcess(const VProcessGroup *group, const VProcess *process) const override
    {
        // Membership is decided by rank alone: the process's rank, as a set of one, is looked up
        // in the group's ranks. A group may thus name ranks for which no process was added.
        return group && process
            && groupOf(group).ranks.contains(CompactSet<int>(processOf(process).rank));
    }
    int getRank(const VProcess *process) const override
    {
        return process ? processOf(process).rank : -1;
    }
    int getCurrentThreadDisplayId(const VProcess *process) const override
    {
        return process ? processOf(process).currentThread : -1;
    }
    bool isFinished(const VProcess *process) const override
    {
        // A process counts as finished through its rank, so setFinished also affects processes
        // added afterwards.
        return process && mFinished.contains(CompactSet<int>(processOf(process).rank));
    }
    CompactSet<int> getFinishedSet() const override { return mFinished; }
    CompactSet<int> getRunningSet() const override { return mRunning; }

    void addBreakpoint(const CompactSet<int> &ranks, const SimpleBreakpoint &breakpoint) override
    {
        record("add breakpoint", ranks, breakpoint.getId());
    }
    void addTracepoint(const CompactSet<int> &ranks, const SimpleBreakpoint &tracepoint) override
    {
        record("add tracepoint", ranks, tracepoint.getId());
    }
    void addWatchpoint(const CompactSet<int> &ranks, const SimpleBreakpoint &watchpoint) override
    {
        record("add watch", ranks, watchpoint.getId());
    }
    void deleteBreakpoint(const CompactSet<int> &ranks, int id) override
    {
        // Only the id arrives here, so the line reads the same whatever kind of point was added
        // under it.
        record("delete breakpoint", ranks, id);
    }
    // The two unnamed parameters leave no trace in the recorded line; only the condition follows
    // the id.
    void setCondition(const CompactSet<int> &ranks, int id, const QString &, int,
                      const QString &condition) override
    {
        record("set condition", ranks, id, condition);
    }
    void setVariables(const CompactSet<int> &ranks, int id, const QStringList &variables) override
    {
        // The names become one word of details: "i" and "j" give "i;j".
        record("set variables", ranks, id, variables.join(QLatin1Char(';')));
    }
    void setHitCountLimits(const CompactSet<int> &ranks, int id, int startAfter, int triggerEvery,
                           int stopAfter) override
    {
        // Limits of 5, 2 and 0 are recorded as "5:2:0".
        record("set hit count limits", ranks, id,
               QStringLiteral("%1:%2:%3").arg(startAfter).arg(triggerEvery).arg(stopAfter));
    }
    void addBreakpoint(VProcess *process, Breakpoint *breakpoint) override
    {
        recordProcess("add breakpoint", process, breakpoint->getId());
    }
    void addTracepoint(VProcess *process, Breakpoint *breakpoint) override
    {
        recordProcess("add tracepoint", process, breakpoint->getId());
    }
    void delBreakpoint(VProcess *process, Breakpoint *breakpoint) override
    {
        recordProcess("delete breakpoint", process, breakpoint->getId());
    }
    void setCondition(VProcess *process, int id, const QString &, int,
                      const QString &condition) override
    {
        recordProcess("set condition", process, id, condition);
    }

private:
    static const Group &groupOf(const VProcessGroup *group)
    {
        return *reinterpret_cast<const Group *>(group);
    }
    static const Process &processOf(const VProcess *process)
    {
        return *reinterpret_cast<const Process *>(process);
    }
    void record(const char *name, const CompactSet<int> &ranks, int id,
                const QString &details = QString())
    {
        // Like the session, an empty set sends nothing.
        if (ranks.isEmpty())
            return;
        QString line = QStringLiteral("%1 %2 %3")
                           .arg(QLatin1String(name), ranks.toString(false), QString::number(id));
        // The test is for null, not for empty: an empty string that is not null still adds the
        // blank, so the line ends in a space after the id. Details are appended to the finished
        // line, which leaves a condition such as "i%2==0" as it is.
        if (!details.isNull())
            line += QLatin1Char(' ') + details;
        commands << line;
    }
    // The process must not be null, because its rank is read without a check. Unlike record, this
    // has no case in which nothing is recorded.
    void recordProcess(const char *name, VProcess *process, int id,
                       const QString &details = QString())
    {
        QString line = QStringLiteral("%1 process %2 %3")
                           .arg(QLatin1String(name), QString::number(processOf(process).rank),
                                QString::number(id));
        if (!details.isNull())
            line += QLatin1Char(' ') + details;
        commands << line;
    }

    // A deque does not move its elements when one is added at the end, which keeps the handles
    // valid. A vector could reallocate and leave them dangling.
    std::deque<Group> mGroups;
    std::deque<Process> mProcesses;
    VProcessGroup *mCurrentGroup = nullptr;
    VProcess *mCurrentProcess = nullptr;
    FocusMode mMode = FocusGroup;
    CompactSet<int> mFinished;
    CompactSet<int> mRunning;
};
