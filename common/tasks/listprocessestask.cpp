#include "common/tasks/listprocessestask.h"

#include "common/tasks/nodeprocesslisting.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/utils/zorvaneglobals.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

ListProcessesTask::ListProcessesTask()
    : mTimeoutSeconds(suiteEnvInt("NODE_SCAN_TIMEOUT", defaultTimeoutSeconds))
{
}

ListProcessesTask::~ListProcessesTask()
{
    for (auto it = mScans.constBegin(); it != mScans.constEnd(); ++it) {
        it.key()->disconnect(this);
        it.key()->kill();
        it.key()->waitForFinished(1000);
        delete it.key();
    }
}

void ListProcessesTask::cancel()
{
    BackgroundTask::cancel();
    // The loop runs on the pool thread; this may come from another one.
    QMetaObject::invokeMethod(&mLoop, "quit", Qt::QueuedConnection);
}

QVariant ListProcessesTask::doTask()
{
    mStarted = 0;
    mUnderWay = 0;
    mDone = 0;
    mPeakScans = 0;
    mTotal = mHostNames.size();
    if (mTotal == 0) {
        emit statusTextUpdate(tr("No nodes to scan."));
        return mFailedHosts;
    }
    updateStatusText();
    while (mStarted < mTotal && mUnderWay < maxScansAtOnce && !isCancelled())
        nextNode();
    if (mDone < mTotal && !isCancelled())
        mLoop.exec();
    // A cancelled scan ends on the thread its processes live on: they go
    // here, not later from another thread under a pending notifier.
    for (auto it = mScans.constBegin(); it != mScans.constEnd(); ++it) {
        it.key()->disconnect(this);
        it.key()->kill();
        it.key()->waitForFinished(1000);
        delete it.key();
    }
    mScans.clear();
    // The pool thread runs no loop after this one: the finished processes
    // handed to deleteLater go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    emit statusTextUpdate(mTotal == 1 ? tr("%0 node scanned.").arg(1)
                                      : tr("%0 nodes scanned.").arg(mTotal));
    return mFailedHosts;
}

void ListProcessesTask::nextNode()
{
    const QString host = mHostNames.at(mStarted++);
    if (!NodeProcessListing::isAcceptableHostName(host)) {
        // Never handed to a shell or to ssh as an option.
        mFailedHosts << host;
        ++mDone;
        updateStatusText();
        return;
    }
    auto *process = new QProcess;
    mScans.insert(process, host);
    ++mUnderWay;
    mPeakScans = qMax(mPeakScans, mUnderWay);

    auto *timer = new QTimer(process);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &ListProcessesTask::nodeTimeout);
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this, process](int exitCode, QProcess::ExitStatus status) {
                if (!mScans.contains(process))
                    return;
                if (status != QProcess::NormalExit || exitCode != 0) {
                    nodeDone(process, true);
                    return;
                }
                nodeComplete(NodeProcessListing::read(process->readAllStandardOutput(),
                                                      mScans.value(process)));
                nodeDone(process, false);
            });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && mScans.contains(process))
            nodeDone(process, true);
    });

    const QString remoteExec = Singleton<ZorvaneGlobals>::instance()->resourcesPath()
        + QLatin1String("/scripts/remote-exec");
    QStringList arguments {QStringLiteral("--"), host};
    arguments << NodeProcessListing::listingCommand();
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(remoteExec, arguments, QIODevice::ReadOnly);
    timer->start(mTimeoutSeconds * 1000);
}

void ListProcessesTask::nodeComplete(const AttachList &processes)
{
    emit partialResult(QVariant::fromValue(processes));
}

void ListProcessesTask::nodeTimeout()
{
    auto *process = qobject_cast<QProcess *>(sender() ? sender()->parent() : nullptr);
    if (process && mScans.contains(process))
        nodeDone(process, true);
}

void ListProcessesTask::nodeDone(QProcess *process, bool failed)
{
    const QString host = mScans.take(process);
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(1000);
    }
    process->deleteLater();
    if (failed)
        mFailedHosts << host;
    --mUnderWay;
    ++mDone;
    updateStatusText();
    while (mStarted < mTotal && mUnderWay < maxScansAtOnce && !isCancelled())
        nextNode();
    if (mDone >= mTotal)
        mLoop.quit();
}

void ListProcessesTask::updateStatusText()
{
    const int left = mTotal - mDone;
    const QString count = left == 1 ? tr("%0 node").arg(1) : tr("%0 nodes").arg(left);
    emit statusTextUpdate(tr("Scanning nodes... (%0 left)").arg(count));
}
