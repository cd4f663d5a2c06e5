// Errors of the session: critical ones are queued and reported together a
// little later, so that one failure seen by many ranks makes one report.
#include "vsystem2.h"

#include "startuphandler.h"
#include "vmaster.h"

#include "common/errors/stringexceptionhandlerinterface.h"
#include "common/protocol/exception.h"

bool VSystem2::isCriticalCode(int code) const
{
    return mExceptionHandler
            && (mExceptionHandler->isJobCriticalException(code)
                || mExceptionHandler->isProcessCriticalException(code));
}

bool VSystem2::queueCriticalException(Exception *exception)
{
    if (!exception || !isCriticalCode(exception->getTraceAsNum()))
        return false;
    // Shared with the caller: it may release its own reference at once.
    mCriticalExceptions.append(QExplicitlySharedDataPointer<Exception>(exception));
    if (mStartupHandler)
        mStartupHandler->criticalException(exception, comesFromStarter(exception));
    if (!mCriticalExceptionTimer.isActive())
        mCriticalExceptionTimer.start();
    return true;
}

// An error of the starter names its rank, or no rank and a source path at
// or above the starter's tree path.
bool VSystem2::comesFromStarter(const Exception *exception) const
{
    if (!mMpiStarter)
        return false;
    const CompactSet<int> ranks = exception->getNodeIds();
    if (!ranks.isEmpty())
        return ranks.contains(CompactSet<int>(mMpiStarter->getRank()));
    const QString source = exception->getSourcePath();
    const QString path = mMpiStarter->getPath();
    return path == source || path.startsWith(source + QLatin1Char('/'));
}

void VSystem2::reportCriticalExceptions()
{
    const auto queued = std::exchange(mCriticalExceptions, {});
    for (const QExplicitlySharedDataPointer<Exception> &exception : queued)
        emit reportException(exception.data());
}

void VSystem2::reportLater(int code, const QString &message)
{
    QExplicitlySharedDataPointer<Exception> error(new Exception(code, message));
    // From the event loop: never out of the slot that found the problem.
    QMetaObject::invokeMethod(
            this, [this, error]() { internalException(error.data(), nullptr, true); },
            Qt::QueuedConnection);
}
