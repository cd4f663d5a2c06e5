/*
 * Replaces the snapshot with VProcess's current ready set on a report, or on a process change
 * outside group mode; a stop only restarts the timer.
 */
#include "common/mainwindow/stoppedprocsmanager.h"

#include "debugger/session/morphable.h"
#include "debugger/session/vprocess.h"

StoppedProcsManager::StoppedProcsManager(QObject *parent) : QObject(parent)
{
    mTimer.setSingleShot(true);
    mTimer.setInterval(1000);
}

void StoppedProcsManager::stopReceived()
{
    mTimer.start();
}

void StoppedProcsManager::reportStopped()
{
    // A report made now makes a pending one pointless.
    mTimer.stop();
    const CompactSet<int> ready = VProcess::getReadySet();
    if (ready != mReady)
        mReady = ready;
}

void StoppedProcsManager::procChanged()
{
    if (Morphable::isGroupMode())
        return;
    reportStopped();
}

void StoppedProcsManager::clear()
{
    mTimer.stop();
    mReady = CompactSet<int>();
}
