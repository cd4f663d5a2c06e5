#pragma once

#include <QList>
#include <QString>

// Queries of the local process table. Nothing is cached; every answer is
// read from the kernel (/proc) at the time of the call, from any thread.
class ProcInfo
{
public:
    // All processes of the machine for uid 0, else those whose effective
    // user id is uid; in ascending order of process id; empty on failure.
    static QList<int> getList(int uid);
    // -1 when unknown, not found, or the process is its own parent.
    static int getParent(int pid);
    // The command line, arguments joined with single blanks; null on failure.
    static QString getName(int pid);
    // The first process whose parent is pid; pid itself when there is none.
    static int getChild(int pid);
    // Signal 0 can be sent to it.
    static bool exists(int pid);
    // It exists and is not a zombie.
    static bool alive(int pid);
    // Absolute path of its executable; null on failure.
    static QString getExe(int pid);
    // Its current working directory; null on failure.
    static QString getCwd(int pid);

    ProcInfo() = delete;
};
