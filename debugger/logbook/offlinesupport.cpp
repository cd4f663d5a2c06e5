#include "debugger/logbook/offlinesupport.h"

#include "debugger/logbook/logbook.h"
#include "debugger/logbook/logbookevent.h"
#include "debugger/logbook/offlinelog.h"
#include "debugger/logbook/offlinenotbusyinvoke.h"
#include "debugger/logbook/sessionprocesses.h"

#include "common/startup/argparser.h"
#include "common/utils/singleton.h"
#include "common/utils/filename.h"
#include "common/utils/suiteenv.h"
#include "debugger/logbook/notbusywatcher.h"

#include <QtGlobal>

#include <limits>

namespace {

bool sStartupFinished = false;

// The watcher of the running session; guarded, since the session end
// deletes it.
QPointer<NotBusyWatcher> &currentIdleWatcher()
{
    static QPointer<NotBusyWatcher> watcher;
    return watcher;
}

OfflineSupport *support()
{
    return Singleton<OfflineSupport>::instance();
}

} // namespace

OfflineSupport::OfflineSupport()
{
    mProgressTimer.setSingleShot(true);
    mProgressTimer.setInterval(1500);
    connect(&mProgressTimer, &QTimer::timeout, this, &OfflineSupport::progress);
    connect(&mSnapshotTimer, &QTimer::timeout, this, &OfflineSupport::startPeriodicSnapshot);
}

void OfflineSupport::rebuildPass()
{
    mPass.clear();
    mPass.reserve(mLogs.size());
    for (OfflineLog *log : qAsConst(mLogs))
        mPass.append(log);
}

void OfflineSupport::addLog(OfflineLog *log)
{
    if (!log)
        return;
    log->setParent(this);
    append(log);
}

void OfflineSupport::addLogNoReparent(OfflineLog *log)
{
    if (log)
        append(log);
}

void OfflineSupport::append(OfflineLog *log)
{
    mLogs.append(log);
    rebuildPass();
    if (mWatched.contains(log))
        return;
    // A log deleted while registered leaves the registry, so that nothing
    // reaches it later. By address only: the log is half destroyed when it
    // says so.
    mWatched.insert(log, connect(log, &QObject::destroyed, this, [this, log]() {
                        mWatched.remove(log);
                        mLogs.removeAll(log);
                        rebuildPass();
                    }));
}

bool OfflineSupport::removeNoReparentedLog(OfflineLog *log)
{
    const int removed = mLogs.removeAll(log);
    const auto found = mWatched.find(log);
    if (found != mWatched.end()) {
        disconnect(found.value());
        mWatched.erase(found);
    }
    if (removed > 0)
        rebuildPass();
    return removed > 0;
}

void OfflineSupport::log(const LogbookEvent *event)
{
    if (!event)
        return;
    // A shared copy: registrations made during the pass leave it as it is.
    const QList<QPointer<OfflineLog>> pass = mPass;
    for (const QPointer<OfflineLog> &log : pass) {
        if (log)
            log->log(event);
    }
    Logbook::instance()->announce(event);
}

void OfflineSupport::sessionToBeKilled()
{
    const QList<QPointer<OfflineLog>> pass = mPass;
    for (const QPointer<OfflineLog> &log : pass) {
        if (log)
            log->sessionToBeKilled();
    }
}

void OfflineSupport::updateThreads(int rank)
{
    const QList<QPointer<OfflineLog>> pass = mPass;
    for (const QPointer<OfflineLog> &log : pass) {
        if (log)
            log->updateThreads(rank);
    }
}

QString OfflineSupport::getLogText() const
{
    return mLogs.isEmpty() ? QString() : mLogs.first()->toString();
}

bool OfflineSupport::isOffline()
{
    return ArgParser::commandLine && !ArgParser::commandLine->isInteractive();
}

bool OfflineSupport::isStartupFinished()
{
    return sStartupFinished;
}

void OfflineSupport::setStartupFinished(bool finished)
{
    sStartupFinished = finished;
}

bool OfflineSupport::isTestMode()
{
    return suiteEnvFlag("OFFLINE_TEST_MODE");
}

bool OfflineSupport::testOutputView()
{
    return suiteEnvFlag("OFFLINE_TEST_OUTPUT_VIEW");
}

bool OfflineSupport::isAutoSessionControlEnabled(const QString &action)
{
    if (!isOffline())
        return false;
    // Read afresh under the suite's own prefix alone: tests and wrapper
    // scripts change it between runs.
    const QByteArray name = QByteArray(FileName::suiteEnvVarPrefix) + "OFFLINE_DISABLE_AUTO"
        + action.toLatin1();
    return qgetenv(name.constData()).isEmpty();
}

int OfflineSupport::timeout(const QString &name, int defaultMs)
{
    const QByteArray variable = QByteArray(FileName::suiteEnvVarPrefix) + "OFFLINE_"
        + name.toLatin1() + "_TIMEOUT";
    bool ok = false;
    const int value = QString::fromLocal8Bit(qgetenv(variable.constData())).toInt(&ok, 10);
    return ok ? value : defaultMs;
}

void OfflineSupport::setIdleWatcher(NotBusyWatcher *watcher)
{
    currentIdleWatcher() = watcher;
    if (!watcher)
        support()->mProgressTimer.stop();
}

NotBusyWatcher *OfflineSupport::idleWatcher()
{
    return currentIdleWatcher();
}

void OfflineSupport::executeNotBusy(QObject *receiver, const char *member)
{
    if (!receiver || !member)
        return;
    // Owned by the receiver; it deletes itself once it has called.
    new OfflineNotBusyInvoke(currentIdleWatcher(), receiver, member);
}

void OfflineSupport::disconnectNotBusy(QObject *receiver, const char *member)
{
    NotBusyWatcher *watcher = currentIdleWatcher();
    if (!isOffline() || !receiver || !member)
        return;
    if (watcher)
        QObject::disconnect(watcher, nullptr, receiver, member);
    // The calls executeNotBusy left waiting reach the member through their
    // own objects: those go too.
    const QList<OfflineNotBusyInvoke *> pending
        = receiver->findChildren<OfflineNotBusyInvoke *>(QString(), Qt::FindDirectChildrenOnly);
    for (OfflineNotBusyInvoke *invoke : pending) {
        if (invoke->member() == member)
            invoke->cancel();
    }
}

void OfflineSupport::startProgressTimer()
{
    if (!isOffline())
        return;
    NotBusyWatcher *watcher = currentIdleWatcher();
    if (!watcher) {
        qWarning("\nKIV: Requested progress timer to be started,\nKIV: but the idle watcher is "
                 "null (is the session ending?).\nKIV: Ignoring request...");
        return;
    }
    // Every recount stops the timer and every rest starts it again, so it
    // runs out 1.5 s after the last rest with no change in between.
    connect(watcher, &NotBusyWatcher::busyCountChanged, &mProgressTimer,
            qOverload<>(&QTimer::stop));
    connect(watcher, &NotBusyWatcher::notRunningIdle, &mProgressTimer,
            qOverload<>(&QTimer::start));
}

void OfflineSupport::progress()
{
    // Once per startProgressTimer: the pairs made since go together.
    if (NotBusyWatcher *watcher = currentIdleWatcher())
        disconnect(watcher, nullptr, &mProgressTimer, nullptr);
    SessionProcesses *processes = SessionProcesses::current();
    if (!processes || !processes->hasCurrentGroup())
        return;
    if (killOnProgress)
        emit requestKillSession();
    else if (playOnProgress)
        processes->playCurrentGroup();
}

void OfflineSupport::startSnapshot(bool periodic)
{
    if (snapshotInProgress) {
        if (snapshotIsPeriodic && periodic)
            qWarning("Trying to log a periodic snapshot while another periodic snapshot is "
                     "already\nbeing logged.  This one will be skipped.  If periodic snapshots "
                     "are taking\nlonger to log than the period between them, then something "
                     "has probably gone\nwrong!");
        else
            qWarning("Trying to log a snapshot while another is already being logged.  This one "
                     "will\nbe skipped.  At least one of the snapshots was triggered by a "
                     "signal, so this\nis probably nothing to worry about.");
        return;
    }
    SessionProcesses *processes = SessionProcesses::current();
    const CompactSet<int> ranks = processes ? processes->unfinishedRanks() : CompactSet<int>();
    if (processes)
        processes->selectAllProcesses(ranks.isEmpty() ? -1 : (*ranks.begin()).first);
    // With nothing left to pause no log would ever see the snapshot end,
    // and every later snapshot would be skipped.
    if (ranks.isEmpty())
        return;
    snapshotInProgress = true;
    snapshotIsPeriodic = periodic;
    processes->pauseForSnapshot(ranks);
}

void OfflineSupport::initializePeriodicSnapshotTimer(int minutes)
{
    // Minutes beyond what the timer holds in milliseconds are capped.
    const qint64 ms = qint64(qMax(minutes, 0)) * 60000;
    mSnapshotTimer.setInterval(int(qMin<qint64>(ms, std::numeric_limits<int>::max())));
}

void OfflineSupport::startPeriodicSnapshotTimer()
{
    if (mSnapshotTimer.interval() > 0)
        mSnapshotTimer.start();
}

void OfflineSupport::stopPeriodicSnapshotTimer()
{
    mSnapshotTimer.stop();
}
