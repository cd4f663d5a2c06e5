// What the launch context tells the session while the job starts: a job
// waiting in a batch queue, and the program's own output.
#include "vsystem2.h"

#include "jobsubmittedprogress.h"

#include "common/launch/launchcontext.h"
#include "common/protocol/exception.h"
#include "debugger/responses/outputresponse.h"

void VSystem2::connectLaunchContext()
{
    LaunchContext *context = mLaunchContext.get();
    connect(context, &LaunchContext::reportException, this, &VSystem2::internalLaunchException);
    connect(context, &LaunchContext::startupMessage, this, &VSystem2::startupMessage);
    connect(context, &LaunchContext::receiveOutput, this, &VSystem2::receiveAndForwardOutput);
    connect(context, &LaunchContext::queueJobSubmitted, this, &VSystem2::showJobSubmittedDialog);
    connect(context, &LaunchContext::queueSetJobId, this, &VSystem2::setQueueJobId);
    connect(context, &LaunchContext::attachFailed, this, &VSystem2::attachFailed);
    connect(context, &LaunchContext::setAttachList, this, &VSystem2::setAttachList);
    connect(context, &LaunchContext::beginDebuggerStarter, this, &VSystem2::beginDebuggerStarter);
    connect(context, &LaunchContext::shutdown3, this, &VSystem2::shutdown3);
    connect(this, &VSystem2::debuggersStarting, this, &VSystem2::hideJobSubmittedDialog);
    connect(this, &VSystem2::reportException, this, &VSystem2::saveForLogging);
}

void VSystem2::receiveAndForwardOutput(const QString &source, const QString &channel,
                                       const QByteArray &data, const QString &decoded)
{
    OutputResponse output(QStringLiteral("output"));
    output.setContent(source, channel, data, decoded);
    writeToLog(QString(), output.toString());
    // Lives only while the signal is delivered.
    emit outputReceived(&output);
}

void VSystem2::showJobSubmittedDialog()
{
    if (mJobSubmittedProgress)
        hideJobSubmittedDialog();
    mJobSubmittedProgress = new JobSubmittedProgress(mLaunchContext.get(), this);
    if (mLaunchContext)
        connect(mJobSubmittedProgress, &JobSubmittedProgress::requestCancel, mLaunchContext.get(),
                &LaunchContext::emitQueueJobCancelled);
    emit jobSubmitted(mJobSubmittedProgress);
}

void VSystem2::setQueueJobId(const QString &id)
{
    if (mJobSubmittedProgress)
        mJobSubmittedProgress->setJobId(id);
}

void VSystem2::hideJobSubmittedDialog()
{
    if (!mJobSubmittedProgress)
        return;
    mJobSubmittedProgress->setDone();
    delete std::exchange(mJobSubmittedProgress, nullptr);
}
