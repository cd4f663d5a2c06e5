#include "common/tasks/progressobject.h"

#include <QPointer>

ProgressObject::ProgressObject(const QString &name, const QString &pleaseWaitText, QObject *parent)
    : QObject(parent)
    , mName(name)
    , mPleaseWaitText(pleaseWaitText)
{
}

void ProgressObject::receiveProgressUpdated(int progress, const QString &statusText,
                                            const QString &pleaseWaitText)
{
    const bool inRange = progress >= 0 && progress <= 100;
    if (inRange)
        mProgress = progress;
    if (!statusText.isNull())
        mStatusText = statusText;
    if (!pleaseWaitText.isNull())
        mPleaseWaitText = pleaseWaitText;
    // A receiver may end the work, and with it this object (a progress bar
    // that lets queued events in, say): nothing is touched once it is gone.
    const QPointer<ProgressObject> self(this);
    if (!statusText.isNull())
        emit statusTextChanged(mStatusText);
    if (self && !pleaseWaitText.isNull())
        emit pleaseWaitTextChanged(mPleaseWaitText);
    if (self && inRange)
        emit progressChanged(mProgress);
}

void ProgressObject::receiveConsoleText(const QString &lines)
{
    emit newConsoleText(lines);
}

void ProgressObject::receiveAborted(const QString &reason, const QString &details)
{
    mAborted = true;
    mAbortReason = reason;
    mAbortDetails = details;
    emit aborted();
}

void ProgressObject::receiveFinished()
{
    mRunning = false;
    mFinished = true;
    if (mProgress != 100) {
        mProgress = 100;
        // As above: the watcher of the bar may end this object.
        const QPointer<ProgressObject> self(this);
        emit progressChanged(100);
        if (!self)
            return;
    }
    emit finished();
}

void ProgressObject::receiveCancelled()
{
    mCancelled = true;
    emit cancelled();
}

void ProgressObject::receiveRunning()
{
    mRunning = true;
    mCancelled = false;
    mFinished = false;
    mAborted = false;
    mAbortReason = QString();
    mAbortDetails = QString();
    emit running();
}
