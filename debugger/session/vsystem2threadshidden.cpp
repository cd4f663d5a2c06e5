#include "debugger/session/vsystem2.h"

#include "common/protocol/setthreadshiddencommand.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"

void VSystem2::setThreadsHidden(ThreadsHidden hidden)
{
    if (int(hidden) == mThreadsHidden)
        return;
    SetThreadsHiddenCommand command(static_cast<int>(hidden));
    command.setTargetNodes(VProcess::getAllRanks());
    sendCommand(command);
    mThreadsHidden = int(hidden);
    // The thread views show the new choice once the current process's
    // threads are asked for again.
    VProcessGroup *group = VProcessGroup::getCurrent();
    VProcess *process = group ? group->getCurrentVProcess() : nullptr;
    if (process && process->peekThreads())
        process->getThreads(true);
}

ThreadsHidden VSystem2::getThreadsHidden() const
{
    return ThreadsHidden(mThreadsHidden);
}
