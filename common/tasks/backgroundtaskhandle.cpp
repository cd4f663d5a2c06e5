/*
 * Updates the record of one task. The setters store the new state before they emit the matching
 * signal, so a listener that reads the handle sees the change already made, and a progress object
 * created later can be filled from the fields.
 */
#include "common/tasks/backgroundtaskhandle.h"

namespace BackgroundTaskInternal {

BackgroundTaskHandle::BackgroundTaskHandle(int id, int type, bool local, bool process,
                                           const QString &task, const QVariantMap &parameters,
                                           const QString &name, const QString &pleaseWaitText,
                                           QObject *receiver, const char *slot,
                                           const char *partialResultSlot)
    : mId(id)
    , mType(type)
    , mLocal(local)
    , mProcess(process)
    , mTask(task)
    , mParameters(parameters)
    , mName(name)
    , mPleaseWaitText(pleaseWaitText)
    , mSlot(slot ? QByteArray(slot) : QByteArray())
    , mPartialResultSlot(partialResultSlot ? QByteArray(partialResultSlot) : QByteArray())
    , mReceiver(receiver)
    , mRawReceiver(receiver)
{
    // One start gives at most one timeout.
    mTimer.setSingleShot(true);
}

void BackgroundTaskHandle::updateTaskProgress(int progress, const QString &statusText,
                                              const QString &pleaseWaitText)
{
    // A value outside 0 to 100, such as -1, leaves the stored progress alone, and empty texts keep
    // the old ones; the signal still carries the arguments as they came.
    if (progress >= 0 && progress <= 100)
        mProgress = progress;
    if (!statusText.isEmpty())
        mStatusText = statusText;
    if (!pleaseWaitText.isEmpty())
        mPleaseWaitText = pleaseWaitText;
    emit progressUpdate(progress, statusText, pleaseWaitText);
}

void BackgroundTaskHandle::setAborted(const QString &reason, const QString &details)
{
    // An abort or a cancel does not end the task: mRunning stays set until setFinished().
    mAborted = true;
    mAbortReason = reason;
    mAbortDetails = details;
    emit aborted(reason, details);
}

void BackgroundTaskHandle::setFinished()
{
    mRunning = false;
    mFinished = true;
    emit finished();
}

void BackgroundTaskHandle::setCancelled()
{
    mCancelled = true;
    emit cancelled();
}

void BackgroundTaskHandle::setRunning()
{
    mRunning = true;
    emit running();
}

} // namespace BackgroundTaskInternal
