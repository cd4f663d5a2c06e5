#include "debugger/logbook/offlinesupport.h"

#include "debugger/logbook/offlinelog.h"
#include "debugger/logbook/offlinenotbusyinvoke.h"

#include "common/startup/argparser.h"
#include "common/utils/filename.h"
#include "common/utils/suiteenv.h"
#include "debugger/logbook/notbusywatcher.h"

#include <QPointer>

void OfflineSupport::addLog(OfflineLog *log)
{
    if (!log)
        return;
    log->setParent(this);
    mLogs.append(log);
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
