/*
 * Polls watched processes from a timer shared by the watchers. An active watcher connects its
 * check slot to that timer, and the count of active watchers starts the timer with the first one
 * and stops it with the last. A check that finds the process gone deactivates the watcher and then
 * reports the exit.
 */
#include "processwatcher.h"

#include "processwatcher_p.h"

#include "common/utils/procinfo.h"

#include <QTimer>

namespace {

// Process-wide, used from the GUI thread only. The timer is created by the
// first activation and kept until the process ends.
QTimer *sharedTimer = nullptr;
int intervalMultiple = 1;
int activeWatchers = 0;

int pollPeriodMs()
{
    return intervalMultiple * 1000;
}

} // namespace

QTimer *processWatcherPollTimer()
{
    return sharedTimer;
}

ProcessWatcher::ProcessWatcher()
    : QObject(nullptr)
{
}

ProcessWatcher::~ProcessWatcher()
{
    setActive(false);
}

void ProcessWatcher::setTimerIntervalMultiple(int multiple)
{
    intervalMultiple = multiple;
    if (sharedTimer && sharedTimer->isActive())
        sharedTimer->start(pollPeriodMs());
}

void ProcessWatcher::setActive(bool active)
{
    if (active && !mActive) {
        if (!sharedTimer)
            sharedTimer = new QTimer;
        connect(sharedTimer, &QTimer::timeout, this, &ProcessWatcher::checkProcess);
        if (activeWatchers++ == 0)
            sharedTimer->start(pollPeriodMs());
    } else if (!active && mActive) {
        if (--activeWatchers == 0)
            sharedTimer->stop();
        disconnect(sharedTimer, &QTimer::timeout, this, &ProcessWatcher::checkProcess);
    }
    mActive = active;
}

void ProcessWatcher::checkProcess()
{
    if (ProcInfo::alive(mPid))
        return;
    // Deactivated before the signal, so a slot that calls startWatching() on this watcher keeps
    // its new activation.
    setActive(false);
    emit processExited();
}

bool ProcessWatcher::startWatching(int pid)
{
    mPid = pid;
    // Activation does not depend on the result below: a pid that is already dead returns false and
    // is still reported by the next poll.
    setActive(pid != 0);
    return pid == 0 || ProcInfo::alive(pid);
}

void ProcessWatcher::stopWatching()
{
    mPid = 0;
    setActive(false);
}
