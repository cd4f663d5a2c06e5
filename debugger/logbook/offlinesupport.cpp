#include "debugger/logbook/offlinesupport.h"

#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinelog.h"
#include "debugger/logbook/offlinenotbusyinvoke.h"

#include "common/startup/argparser.h"
#include "common/utils/filename.h"
#include "common/utils/suiteenv.h"
#include "debugger/logbook/notbusywatcher.h"

#include <QPointer>

#include <limits>

OfflineSupport::OfflineSupport()
{
    Logbook *logbook = Logbook::instance();
    connect(logbook, &Logbook::messageLogged, this, &OfflineSupport::forwardMessage);
    connect(logbook, &Logbook::tracepointLogged, this, &OfflineSupport::forwardTracepoint);
    connect(logbook, &Logbook::rawOutputLogged, this, &OfflineSupport::forwardRawOutput);
    connect(logbook, &Logbook::leaksLogged, this, &OfflineSupport::forwardLeaks);

    connect(&mSnapshotTimer, &QTimer::timeout, this, &OfflineSupport::periodicSnapshotDue);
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

void OfflineSupport::addLog(OfflineLog *log)
{
    if (!log)
        return;
    log->setParent(this);
    mLogs.append(log);
}

void OfflineSupport::addLogNoReparent(OfflineLog *log)
{
    if (!log || mUnowned.contains(log))
        return;
    mLogs.append(log);
    // By address only: the log is half destroyed when it says so.
    mUnowned.insert(log, connect(log, &QObject::destroyed, this, [this, log]() {
        mUnowned.remove(log);
        mLogs.removeAll(log);
    }));
}

void OfflineSupport::removeNoReparentedLog(OfflineLog *log)
{
    const auto found = mUnowned.find(log);
    if (found == mUnowned.end())
        return;
    disconnect(found.value());
    mUnowned.erase(found);
    mLogs.removeAll(log);
}

// A tracepoint's message comes right before its tracepointLogged, which
// carries the whole event: the logs take it from there, once.
void OfflineSupport::forwardMessage(const LogMessage &message)
{
    if (message.type() == LogMessage::AddTracepoint || message.type() == LogMessage::EditTracepoint)
        return;
    for (OfflineLog *log : logsNow()) {
        if (mLogs.contains(log))
            log->handleMessage(&message);
    }
}

void OfflineSupport::forwardTracepoint(const LogAddTracepoint &tracepoint, bool edited)
{
    LogEditTracepoint edit(tracepoint.getFunction(), tracepoint.getFile(), tracepoint.getLine(),
                           tracepoint.getId(), tracepoint.text(), tracepoint.ranks());
    edit.setDetails(tracepoint.details());
    edit.setIcon(tracepoint.icon());
    for (OfflineLog *log : logsNow()) {
        if (!mLogs.contains(log))
            continue;
        if (edited)
            log->handleEditTracepoint(&edit);
        else
            log->handleAddTracepoint(&tracepoint);
    }
}

void OfflineSupport::forwardRawOutput(const LogRawOutput &output)
{
    for (OfflineLog *log : logsNow()) {
        if (mLogs.contains(log))
            log->handleRawOutput(&output);
    }
}

void OfflineSupport::forwardLeaks(const LogLeaks &leaks)
{
    for (OfflineLog *log : logsNow()) {
        if (mLogs.contains(log))
            log->handleLeaks(&leaks);
    }
}

void OfflineSupport::sessionToBeKilled()
{
    // A copy: a log may register or drop logs while it is told.
    const QList<OfflineLog *> logs = mLogs;
    for (OfflineLog *log : logs)
        log->sessionToBeKilled();
}

QString OfflineSupport::getLogText() const
{
    return mLogs.isEmpty() ? QString() : mLogs.first()->toString();
}

bool OfflineSupport::isOffline()
{
    return ArgParser::commandLine && !ArgParser::commandLine->isInteractive();
}

namespace {
bool sStartupFinished = false;
}

bool OfflineSupport::isStartupFinished()
{
    return sStartupFinished;
}

void OfflineSupport::setStartupFinished(bool finished)
{
    sStartupFinished = finished;
}

bool OfflineSupport::testOutputView()
{
    return suiteEnvFlag("OFFLINE_TEST_OUTPUT_VIEW");
}

bool OfflineSupport::isAutoSessionControlEnabled(const QString &action)
{
    if (!isOffline())
        return false;
    // Read afresh: tests and wrapper scripts change it between runs.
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

namespace {

// The watcher of the running session; guarded, since the session end
// deletes it.
QPointer<NotBusyWatcher> &currentIdleWatcher()
{
    static QPointer<NotBusyWatcher> watcher;
    return watcher;
}

} // namespace

void OfflineSupport::setIdleWatcher(NotBusyWatcher *watcher)
{
    currentIdleWatcher() = watcher;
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
