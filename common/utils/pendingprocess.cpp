#include "pendingprocess.h"

#include "common/utils/procinfo.h"
#include "common/utils/procstat_p.h"
#include "common/utils/syscalls.h"

#include <QTimer>

#include <csignal>

PendingProcess::PendingProcess(QProcess *process, int delay)
    : mProcess(process)
    , mShownPid(process ? process->processId() : 0)
    , mDelay(delay)
{
}

PendingProcess::PendingProcess(int pid, int delay)
    : mPid(pid)
    , mShownPid(pid)
    , mDelay(delay)
    , mStartTime(processStartTime(pid))
{
}

bool PendingProcess::processRuns() const
{
    return mProcess && mProcess->state() != QProcess::NotRunning;
}

bool PendingProcess::sameProcess() const
{
    return mStartTime == 0 || processStartTime(mPid) == mStartTime;
}

bool PendingProcess::isAlive() const
{
    if (mState == Gone)
        return false;
    const bool alive = mPid != 0 ? ProcInfo::alive(mPid) && sameProcess() : processRuns();
    if (!alive)
        mState = Gone;
    return alive;
}

bool PendingProcess::signalPid(int signal, State next)
{
    if (sameProcess() && sc_kill(mPid, signal) == 0) {
        mState = next;
        return true;
    }
    mState = Gone;
    return false;
}

// Asks for the next step (terminate or kill) once: a step already taken, or
// a later one, only reports whether the process is still there.
bool PendingProcess::request(State next)
{
    if (mState == Gone)
        return false;
    if (mState >= next)
        return isAlive();
    const bool terminating = next == Terminated;
    if (mPid != 0)
        return signalPid(terminating ? SIGTERM : SIGKILL, next);
    if (processRuns()) {
        if (terminating)
            mProcess->terminate();
        else
            mProcess->kill();
        mState = next;
        return true;
    }
    mState = Gone;
    return false;
}

bool PendingProcess::terminate()
{
    return request(Terminated);
}

bool PendingProcess::kill()
{
    return request(Killed);
}

void PendingProcess::start()
{
    if (mState == Gone || mDelay == NeverByItself)
        return;
    if (mDelay == 0) {
        terminate();
        return;
    }
    QTimer::singleShot(mDelay, this, [this] { terminate(); });
}
