/*
 * Relays shutdown progress as signals. The step count is stored before it is announced, so a slot
 * that calls stepsCompletedCount() reads the new value.
 */
#include "shutdownprogress.h"

#include "common/launch/launchcontext.h"

ShutdownProgress::ShutdownProgress(LaunchContext *context, const QString &mpiexecCommand,
                                   QObject *parent)
    : QObject(parent)
    , mContext(context)
    , mMpiexecCommand(mpiexecCommand)
{
    setObjectName(QStringLiteral("ShutdownProgress"));
}

void ShutdownProgress::setStepsCompleted(int steps)
{
    mStepsCompleted = steps;
    emit stepsCompleted(steps);
}

void ShutdownProgress::setDone()
{
    emit done();
}

void ShutdownProgress::armDialogSignals()
{
    if (!mContext)
        return;
    // Call this once per object: a second call would connect again and pass on each signal twice.
    connect(mContext, &LaunchContext::shutdownDialogShow, this,
            &ShutdownProgress::shutdownDialogShow);
    connect(mContext, &LaunchContext::shutdownDialogEnableTerminate, this,
            &ShutdownProgress::shutdownDialogEnableTerminate);
}
