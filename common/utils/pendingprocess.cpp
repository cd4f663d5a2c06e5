#include "pendingprocess.h"

#include "common/utils/procinfo.h"
#include "common/utils/syscalls.h"

#include <QFile>
#include <QTimer>

#include <csignal>

namespace {

// The start time of a process (field 22 of /proc/<pid>/stat, in clock ticks
// since boot): with the pid it names one process for good. 0 when unknown.
quint64 processStartTime(int pid)
{
    if (pid <= 0)
        return 0;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    // The command name (field 2) may hold blanks and parentheses; the
    // fields after it start behind the last ')'.
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    const int startTimeIndex = 22 - 3;
    if (fields.size() <= startTimeIndex)
        return 0;
    bool ok = false;
    const quint64 startTime = fields.at(startTimeIndex).toULongLong(&ok);
    return ok ? startTime : 0;
}

} // namespace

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

bool PendingProcess::terminate()
{
    switch (mState) {
    case Gone:
        return false;
    case Terminated:
    case Killed:
        return isAlive();
    case Pending:
        break;
    }
    if (mPid != 0)
        return signalPid(SIGTERM, Terminated);
    if (processRuns()) {
        mProcess->terminate();
        mState = Terminated;
        return true;
    }
    mState = Gone;
    return false;
}

bool PendingProcess::kill()
{
    switch (mState) {
    case Gone:
        return false;
    case Killed:
        return isAlive();
    case Pending:
    case Terminated:
        break;
    }
    if (mPid != 0)
        return signalPid(SIGKILL, Killed);
    if (processRuns()) {
        mProcess->kill();
        mState = Killed;
        return true;
    }
    mState = Gone;
    return false;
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
