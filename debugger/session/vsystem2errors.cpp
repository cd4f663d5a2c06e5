// Errors of the session: critical ones are queued and reported together a
// little later, so that one failure seen by many ranks makes one report.
#include "vsystem2.h"

#include "shutdownprogress.h"
#include "startuphandler.h"
#include "vmaster.h"
#include "vprocess.h"
#include "vprocesslistener.h"

#include "common/errors/stringexceptionhandlerinterface.h"
#include "common/launch/lsystem2.h"
#include "common/launch/mpiversioninfo.h"
#include "common/protocol/exception.h"
#include "common/streams/qprocessxmlstream.h"
#include "common/utils/syscalls.h"

#include "debugger/logbook/iosummary.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDomDocument>

#include <limits>


bool VSystem2::isCriticalCode(int code) const
{
    return mExceptionHandler
            && (mExceptionHandler->isJobCriticalException(code)
                || mExceptionHandler->isProcessCriticalException(code));
}

// Critical errors are gathered for a moment and reported together; true
// when the error is taken care of here and must not be shown on its own.
bool VSystem2::queueCriticalException(Exception *exception)
{
    if (!exception)
        return false;
    const int code = exception->getTraceAsNum();
    if (shuttingDown()) {
        writeToLog(QString(), tr("(not queuing exception %1 - shutting down)").arg(code));
        return true;
    }
    if (!isCriticalCode(code))
        return false;
    // While the debugged starter is all there is, every error is its own.
    const bool fromStarter = isOnlyMpirunConnected() || comesFromStarter(exception);
    if (mStartupHandler)
        mStartupHandler->criticalException(exception, fromStarter);
    if (code == 4031 && fromStarter) {
        // The starter went away: reported as its exit, under the name of
        // the program it ran.
        const VMaster *master = getMaster(exception->getSourcePath());
        const QString name = master && !master->getTarget().isEmpty()
                ? master->getTarget()
                : getMPIVersionInfo().getMPIExecutableName();
        mpirunExited(name, -1, QProcess::NormalExit);
        return true;
    }
    if (mCriticalExceptionReported) {
        writeToLog(QString(), tr("(not queuing exception %1 - a critical exception was already "
                                 "reported)")
                                      .arg(code));
        return true;
    }
    if (VProcess::allFinishedNoErrors()) {
        writeToLog(QString(),
                   tr("(not queuing exception %1 - all processes finished normally)").arg(code));
        return true;
    }
    // A copy: the caller may free its error as soon as this returns.
    mCriticalExceptions.append(QExplicitlySharedDataPointer<Exception>(new Exception(*exception)));
    if (!mCriticalExceptionTimer.isActive())
        mCriticalExceptionTimer.start();
    writeToLog(QString(), tr("(exception %1 queued)").arg(code));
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

void VSystem2::criticalError(const CompactSet<int> &ranks)
{
    mCriticalExceptionReported = true;
    CompactSet<int> negative;
    negative.insertRange(Range<int>(std::numeric_limits<int>::min(), 0));
    const CompactSet<int> jobRanks = ranks.subtracted(negative);
    VProcess::finishedDueToCriticalError(jobRanks);
    emit processCriticalExceptionEncountered();
    if (!jobRanks.isEmpty())
        emit finishedDueToCriticalError(jobRanks);
}

// One failure of a parallel job shows up on many ranks at once: of the
// errors queued within the window, the one that explains it best is
// reported, once; after that, queued errors only end their ranks.
void VSystem2::reportCriticalExceptions()
{
    writeToLog(QString(), QStringLiteral("(reportCriticalExceptions)"));
    if (shuttingDown()) {
        writeToLog(QString(), QStringLiteral("(not reporting queued exceptions - shutting down)"));
        mCriticalExceptions.clear();
        return;
    }
    if (mLaunchSystem && mLaunchSystem->wasBackendOutOfMemory().valueOr(false)) {
        writeToLog(QString(), QStringLiteral("backend was out of memory"));
        mCriticalExceptions.clear();
        QExplicitlySharedDataPointer<Exception> error(
                new Exception(5100, QStringLiteral("backend was out of memory")));
        internalException(error.data(), nullptr, true);
        return;
    }
    if (mCriticalExceptionReported) {
        writeToLog(QString(), QStringLiteral("(not reporting queued exceptions - a critical "
                                             "exception was already reported)"));
        markQueuedRanks();
        return;
    }
    if (!mIgnoreFinishedProcessesOnCriticalError && VProcess::anyFinishedNoErrors()) {
        writeToLog(QString(), QStringLiteral("(not reporting queued exceptions - ranks %1 "
                                             "finished without error)")
                                      .arg(VProcess::getFinishedNoErrorsSet().toString(false)));
        markQueuedRanks();
        return;
    }
    const QString mpi = getMPIVersionInfo().getName();
    for (const QExplicitlySharedDataPointer<Exception> &queued : qAsConst(mCriticalExceptions)) {
        if (queued->getTraceAsNum() != 16003 || mpi != MPIVersionInfo::CRAY_PALS_NAME)
            continue;
        writeToLog(QString(), QStringLiteral("(not reporting exception %1 - %2 immediately "
                                             "terminates node sessions when job finishes)")
                                      .arg(16003)
                                      .arg(mpi));
        VProcess::connectionClosed(VProcess::getAllRanks(), false);
        mCriticalExceptions.clear();
        mCriticalExceptionReported = true;
        return;
    }
    if (!mExceptionHandler)
        return;
    if (reportFirstOf(mExceptionHandler->gdbCriticalExceptions(), false, true)
        || reportFirstOf(mExceptionHandler->processCriticalExceptions(), true, false)
        || reportFirstOf(mExceptionHandler->jobCriticalExceptions(), false, false))
        return;
    reportPerRank();
}

void VSystem2::report(Exception *exception, const QString &logLine)
{
    writeToLog(QString(), logLine);
    emit reportException(exception);
}

// The first queued error with the first code of the list that has one; an
// error of the process list counts only when it comes from the MPI starter
// (or the starter is all there is yet).
bool VSystem2::reportFirstOf(const QList<int> &codes, bool fromStarterOnly, bool namesRanks)
{
    const bool onlyStarter = fromStarterOnly && isOnlyMpirunConnected();
    for (const int code : codes) {
        for (const QExplicitlySharedDataPointer<Exception> &queued :
             qAsConst(mCriticalExceptions)) {
            if (queued->getTraceAsNum() != code)
                continue;
            if (fromStarterOnly && !onlyStarter && !comesFromStarter(queued.data()))
                continue;
            // Held here: the queue is emptied before the report goes out.
            const QExplicitlySharedDataPointer<Exception> chosen = queued;
            const CompactSet<int> ranks = chosen->getNodeIds();
            QString line = QStringLiteral("(reporting exception %1)").arg(code);
            if (namesRanks && !ranks.isEmpty())
                line = QStringLiteral("(reporting exception %1 from %2)")
                               .arg(code)
                               .arg(ranks.toString(false));
            if (fromStarterOnly && code == 16019)
                chosen->setTrace(ExceptionBase::makeTrace(16020));
            if (!fromStarterOnly && code == 5016)
                chosen->setRunCommandOutput(summaryForCriticalException());
            mCriticalExceptions.clear();
            mCriticalExceptionReported = true;
            report(chosen.data(), line);
            return true;
        }
    }
    return false;
}

void VSystem2::markQueuedRanks()
{
    CompactSet<int> ranks;
    for (const QExplicitlySharedDataPointer<Exception> &queued : qAsConst(mCriticalExceptions)) {
        const int code = queued->getTraceAsNum();
        if (code == 16019) {
            ranks = VProcess::getAllRanks();
            cancel(ranks);
            break;
        }
        if (mExceptionHandler && mExceptionHandler->isProcessCriticalException(code)) {
            ranks.unite(queued->getNodeIds());
            continue;
        }
        ranks = VProcess::getAllRanks();
        break;
    }
    mCriticalExceptions.clear();
    criticalError(ranks);
}

// Nothing explained the failure as a whole: each rank's process error is
// reported once, errors without ranks after them; other codes stay queued.
void VSystem2::reportPerRank()
{
    CompactSet<int> done;
    QList<QExplicitlySharedDataPointer<Exception>> withoutRanks;
    const QList<int> codes = mExceptionHandler->processCriticalExceptions();
    for (const int code : codes) {
        const auto queued = mCriticalExceptions;
        for (const QExplicitlySharedDataPointer<Exception> &error : queued) {
            if (error->getTraceAsNum() != code)
                continue;
            mCriticalExceptions.removeOne(error);
            const CompactSet<int> named = error->getNodeIds();
            if (named.isEmpty()) {
                withoutRanks.prepend(error);
                continue;
            }
            const CompactSet<int> fresh =
                    named.subtracted(VProcess::getFinishedNoErrorsSet()).subtracted(done);
            if (fresh.isEmpty())
                continue;
            done.unite(fresh);
            error->setNodeIds(fresh);
            report(error.data(), QStringLiteral("(reporting exception %1 from %2)")
                                         .arg(code)
                                         .arg(fresh.toString(false)));
        }
    }
    for (const QExplicitlySharedDataPointer<Exception> &error : qAsConst(withoutRanks))
        report(error.data(), QStringLiteral("(reporting exception %1)").arg(error->getTraceAsNum()));
}

QString VSystem2::summaryForCriticalException() const
{
    if (!mIOSummary)
        return QString();
    // Only what the program wrote: the input typed and the suite's own notes
    // are not its output.
    QStringList lines;
    const auto take = [&lines](const IOSummary::IOLine &line) {
        if (line.channel == IOChannel::Stdout || line.channel == IOChannel::Stderr)
            lines << line.text;
    };
    std::for_each(mIOSummary->prologue().lines.begin(), mIOSummary->prologue().lines.end(), take);
    std::for_each(mIOSummary->epilogue().lines.begin(), mIOSummary->epilogue().lines.end(), take);
    return lines.join(QLatin1Char('\n'));
}

void VSystem2::saveForLogging(Exception *exception)
{
    if (!exception || !mExceptionHandler)
        return;
    mExceptionHandler->handleExceptionAsString(exception);
    const QString message = mExceptionHandler->message();
    if (message.isEmpty())
        return;
    QString text;
    const CompactSet<int> ranks = mExceptionHandler->ranks();
    if (!ranks.isEmpty())
        text += tr("Ranks: %1\n").arg(ranks.toString(false));
    text += tr("Severity: %1\n").arg(mExceptionHandler->severity());
    text += tr("Message: %1\n").arg(message);
    const QString details = mExceptionHandler->details();
    if (!details.isEmpty())
        text += tr("\nDetails: %1\n").arg(details);
    mLastException = text;
}

void VSystem2::internalLaunchException(const ExceptionBase &error)
{
    QExplicitlySharedDataPointer<Exception> exception(new Exception(error));
    ExceptionBase cause;
    exception->removeLastCause(&cause);
    const int k = cause.getTraceAsNum();
    const int t = exception->getTraceAsNum();
    if (k != 5802 && k != 5803) {
        internalException(exception.data(), nullptr, true);
        return;
    }
    if (t == 5016) {
        if (mShutdownProgress || VProcess::allFinished())
            return;
        const bool report =
                k == 5803 || (!getMPIVersionInfo().debugStarterProcess() && !mExceptionBeingShown);
        if (report)
            mpirunExited(exception->getMessages().value(exception->getMessages().size() - 1), 0,
                         QProcess::NormalExit);
        return;
    }
    if (t == 5041) {
        const VProcessListener *listener = VProcess::getVProcessListener();
        const bool blocked = listener && listener->isWindowBlocked();
        if (k == 5803 || (mMasters.isEmpty() && !blocked))
            internalException(exception.data(), nullptr, true);
        return;
    }
    if (t == 5059 && !mShutdownProgress)
        internalException(exception.data(), nullptr, true);
}

void VSystem2::receiveRawXmlException(const QString &text)
{
    QDomDocument document;
    document.setContent(text);
    QExplicitlySharedDataPointer<Exception> exception(new Exception);
    exception->readData(document.documentElement());
    // Reported from the event loop, like every error found in a slot.
    reportLater(exception);
}

void VSystem2::forwardStderr(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    sc_write(2, bytes.constData(), size_t(bytes.size()));
}

void VSystem2::treeServerFinished(const QString &message)
{
    if (shuttingDown())
        return;
    QString text = message;
    // The stream's own reasons say no more than the message does.
    static const QStringList streamReasons{QProcessXmlStream::CloseReasonProcessCrashed,
                                           QProcessXmlStream::CloseReasonProcessError,
                                           QProcessXmlStream::CloseReasonProcessExited};
    if (!mTreeServerCloseReason.isEmpty() && !streamReasons.contains(mTreeServerCloseReason))
        text += tr("\nReason:\n%1").arg(mTreeServerCloseReason);
    QExplicitlySharedDataPointer<Exception> error(new Exception(16004, text));
    internalException(error.data(), nullptr, true);
}

void VSystem2::reportLater(int code, const QString &message)
{
    reportLater(QExplicitlySharedDataPointer<Exception>(new Exception(code, message)));
}

void VSystem2::reportLater(const QExplicitlySharedDataPointer<Exception> &error)
{
    // From the event loop: never out of the slot that found the problem.
    QMetaObject::invokeMethod(
            this, [this, error]() { internalException(error.data(), nullptr, true); },
            Qt::QueuedConnection);
}
