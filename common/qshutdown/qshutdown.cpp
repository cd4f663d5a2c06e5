#include "qshutdown.h"

#include "qshutdowndeleter.h"
#include "qshutdowngroup.h"

QShutdown::QShutdown()
{
    QShutdownGroup::globalInstance()->add(this);
}

QShutdown::~QShutdown()
{
    mDeleteWhenFinished = false;
    if (mShuttingDown && !mFinished)
        shutdownFinished();
    const QList<QShutdownGroup *> groups = mGroups;
    for (QShutdownGroup *group : groups)
        group->shutdownFinished(this);
    // Its queued call must never run on a deleted participant.
    delete mDeleter;
}

int QShutdown::signalShutdownDelayMs(int) const
{
    return 0;
}

void QShutdown::startShutdown(bool deleteWhenFinished)
{
    mDeleteWhenFinished = deleteWhenFinished;
    mShuttingDown = true;
    shutdown();
}

void QShutdown::shutdownOnce(bool deleteWhenFinished)
{
    if (!mShuttingDown)
        startShutdown(deleteWhenFinished);
}

void QShutdown::shutdownFinished()
{
    if (mFinished)
        return;
    mFinished = true;
    const QList<QShutdownGroup *> groups = mGroups;
    for (QShutdownGroup *group : groups)
        group->shutdownFinished(this);
    if (mDeleteWhenFinished && !mDeleter)
        mDeleter = new QShutdownDeleter(this);
}
