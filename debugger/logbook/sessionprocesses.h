#pragma once

#include "common/utils/compactset.h"

#include <QString>

// What the logbook asks of the debugging session's processes. The session
// model stands above the logbook and answers through the one object it
// installs; while none is installed the stops name no thread and the
// offline progress and snapshots find no session.
class SessionProcesses
{
public:
    // A thread of a rank's process, as a stop names it.
    struct StopThread
    {
        // The process has a thread of that unique id.
        bool found = false;
        bool gpu = false;
        // The thread's display id (for a GPU thread, its kernel's); -1 for
        // none.
        int displayId = -1;
        // For a GPU thread: the text of the GPU thread index the process's
        // current thread holds ("<<<(0,0,0),(1,0,0)>>>").
        QString gpuThread;
    };

    virtual ~SessionProcesses() = default;

    // False when no process holds the rank.
    virtual bool hasProcess(int rank) const = 0;
    virtual StopThread stopThread(int rank, int threadUniqueId) const = 0;
    // The process's own rank and its node's host name; false when no
    // process holds the rank.
    virtual bool processHost(int rank, int *processRank, QString *host) const = 0;

    // Whether there is a current process group, and plays it.
    virtual bool hasCurrentGroup() const = 0;
    virtual void playCurrentGroup() = 0;
    // Every rank of the session less the finished ones.
    virtual CompactSet<int> unfinishedRanks() const = 0;
    // Makes the group of all processes current and, when a process holds
    // the rank, that process its current one.
    virtual void selectAllProcesses(int rank) = 0;
    // Pauses the ranks as a snapshot (logged as "Live Snapshot").
    virtual void pauseForSnapshot(const CompactSet<int> &ranks) = 0;

    // The installed answerer; null while there is none.
    static SessionProcesses *current();
    // Replaces the answerer (null removes it); not owned.
    static void install(SessionProcesses *processes);
};
