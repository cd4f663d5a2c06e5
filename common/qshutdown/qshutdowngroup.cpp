#include "qshutdowngroup.h"

#include "qshutdown.h"
#include "qshutdownassert_p.h"

#include "common/utils/shutdowndebug.h"
#include "common/utils/suiteenv.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#define SHUTDOWN_TRACE(...)                                                                        \
    do {                                                                                           \
        if (shutdownDebugEnabled())                                                                \
            qDebug(__VA_ARGS__);                                                                   \
    } while (false)

namespace {

QShutdownGroup *globalGroup = nullptr;

int readDeferredTimeout()
{
    const int seconds = suiteEnvInt("DEFERRED_SHUTDOWN_TIMEOUT", 30);
    // alarm() takes an unsigned count; a negative one is no usable time-out.
    return seconds < 0 ? 30 : seconds;
}

} // namespace

// Signal handling (see qshutdownsignals.cpp).
void qshutdownSetHandlerGroup(QShutdownGroup *group);
QShutdownGroup *qshutdownHandlerGroup();
void qshutdownInstallHandler(int signal);
void qshutdownArmDeferredAlarm(int signal, int timeoutSeconds);
void qshutdownWakeEventLoop();
int qshutdownWakeDescriptor();
void qshutdownDrainWakeDescriptor();

void qshutdownAssertFailed(const char *condition, const char *file, int line, const char *message)
{
    if (suiteEnvFlag("NONFATAL_ASSERTS"))
        qCritical("ASSERT \"%s\" failed in file %s, line %d: %s", condition, file, line, message);
    else
        qFatal("ASSERT \"%s\" failed in file %s, line %d: %s", condition, file, line, message);
}

QShutdownGroup::QShutdownGroup(QObject *parent)
    : QObject(parent)
    , mDeferredTimeout(readDeferredTimeout())
{
}

QShutdownGroup::~QShutdownGroup()
{
    // No participant may call a destroyed group, and no signal reach it.
    for (QShutdown *member : qAsConst(mMembers))
        member->mGroups.removeAll(this);
    mMembers.clear();
    membersChanged();
    if (qshutdownHandlerGroup() == this)
        qshutdownSetHandlerGroup(nullptr);
    if (globalGroup == this)
        globalGroup = nullptr;
}

QShutdownGroup *QShutdownGroup::globalInstance()
{
    if (!globalGroup)
        globalGroup = new QShutdownGroup;
    return globalGroup;
}

void QShutdownGroup::destroyInstance()
{
    delete globalGroup;
    globalGroup = nullptr;
}

void QShutdownGroup::membersChanged()
{
    mMemberCount = mMembers.size();
}

void QShutdownGroup::add(QShutdown *member)
{
    mMembers.append(member);
    member->mGroups.append(this);
    membersChanged();
}

void QShutdownGroup::remove(QShutdown *member)
{
    member->mGroups.removeOne(this);
    mMembers.removeOne(member);
    membersChanged();
}

void QShutdownGroup::shutdownOnce(bool deleteWhenFinished)
{
    if (mStarted)
        return;
    mStarted = true;
    QPointer<QShutdownGroup> self(this);
    const QList<QShutdown *> members = mMembers;
    for (QShutdown *member : members) {
        // A member's shutdown may finish or delete others; only ask those
        // still waiting in the list.
        if (!self)
            return;
        if (!mMembers.contains(member) || member->mShuttingDown)
            continue;
        member->startShutdown(deleteWhenFinished);
    }
    SHUTDOWN_TRACE("QShutdownGroup::shutdown: done");
}

void QShutdownGroup::shutdownFinished(QShutdown *member)
{
    // The member leaves for good, so it never calls this group again.
    member->mGroups.removeAll(this);
    const bool removed = mMembers.removeAll(member) > 0;
    membersChanged();
    if (!removed || !mMembers.isEmpty())
        return;
    emit shutdownFinished();
    if (mAutoDelete)
        QMetaObject::invokeMethod(this, "deleteAll", Qt::QueuedConnection);
    if (mQuitOnShutdown)
        QCoreApplication::exit(mExitCode);
}

void QShutdownGroup::destroyed(QShutdown *member)
{
    shutdownFinished(member);
}

void QShutdownGroup::deleteAll()
{
    while (!mMembers.isEmpty()) {
        QShutdown *member = mMembers.takeFirst();
        member->mGroups.removeAll(this);
        membersChanged();
        delete member;
    }
}

void QShutdownGroup::errorShutdown(int code)
{
    mExitCode = code;
    shutdownOnce(false);
}

int QShutdownGroup::signalShutdownDelayMs(int signal) const
{
    int delay = 0;
    for (const QShutdown *member : mMembers)
        delay = qMax(delay, member->signalShutdownDelayMs(signal));
    return delay;
}

bool QShutdownGroup::recordSignal(int signal)
{
    if (mSignalNumber || mDeferredSignal)
        return true;
    if (mExecuting && mDeferredHandling) {
        mDeferredSignal = signal;
        qshutdownArmDeferredAlarm(signal, mDeferredTimeout);
        qshutdownWakeEventLoop();
        return true;
    }
    mSignalNumber = signal;
    return false;
}

void QShutdownGroup::signalShutdown(int signal)
{
    if (!recordSignal(signal))
        shutdownOnce(false);
}

// Called from the signal handler: only flags, alarm, sigaction and a write.
void qshutdownSignalHandler(int signal)
{
    QShutdownGroup *group = qshutdownHandlerGroup();
    if (!group || group->mMemberCount == 0) {
        // Installed with SA_RESETHAND: the signal now takes its default action.
        ::raise(signal);
        return;
    }
    if (!group->recordSignal(signal)) {
        group->mSignalPending = 1;
        qshutdownWakeEventLoop();
    }
}

void QShutdownGroup::signalWakeUp()
{
    qshutdownDrainWakeDescriptor();
    if (mSignalPending) {
        mSignalPending = 0;
        shutdownOnce(false);
    }
    if (mDeferredSignal && mDeferredInstalled)
        maybeInitiateDeferredShutdown();
}

void QShutdownGroup::ensureSignalNotifier()
{
    const int fd = qshutdownWakeDescriptor();
    if (mSignalNotifier || fd < 0 || !QAbstractEventDispatcher::instance())
        return;
    mSignalNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(mSignalNotifier, &QSocketNotifier::activated, this, &QShutdownGroup::signalWakeUp);
}

void QShutdownGroup::installShutdownSignalHandler(int signal)
{
    QShutdownGroup *previous = qshutdownHandlerGroup();
    if (previous && previous != this) {
        delete previous->mSignalNotifier;
        previous->mSignalNotifier = nullptr;
    }
    qshutdownSetHandlerGroup(this);
    qshutdownInstallHandler(signal);
    ensureSignalNotifier();
}

void QShutdownGroup::installDefaultShutdownSignalHandlers()
{
    installShutdownSignalHandler(SIGINT);
    installShutdownSignalHandler(SIGTERM);
    installShutdownSignalHandler(SIGHUP);
}

void QShutdownGroup::installDeferredSignalHandler(bool on)
{
    SHUTDOWN_TRACE("QShutdownGroup::installDeferredSignalHandler(enabled=%d, timeout=%ds)", int(on),
                   mDeferredTimeout);
    QAbstractEventDispatcher *dispatcher = QCoreApplication::eventDispatcher();
    if (!dispatcher)
        return;
    if (on) {
        connect(dispatcher, &QAbstractEventDispatcher::awake, this,
                &QShutdownGroup::maybeInitiateDeferredShutdown, Qt::UniqueConnection);
    } else {
        disconnect(dispatcher, &QAbstractEventDispatcher::awake, this,
                   &QShutdownGroup::maybeInitiateDeferredShutdown);
    }
    mDeferredInstalled = on;
}

void QShutdownGroup::maybeInitiateDeferredShutdown()
{
    if (!mDeferredSignal) {
        ++mWakeCount;
        return;
    }
    if (mDeferredInitiated)
        return;
    mDeferredInitiated = true;
    const int delay = signalShutdownDelayMs(mDeferredSignal);
    SHUTDOWN_TRACE("QShutdownGroup::maybeInitiateDeferredShutdown: initiate deferred shutdown for "
                   "signal %d (with delay %dms, wake up #%d)",
                   int(mDeferredSignal), delay, mWakeCount);
    installDeferredSignalHandler(false);
    if (delay <= 0)
        initiateShutdownPostDelay();
    else
        QTimer::singleShot(delay, this, &QShutdownGroup::initiateShutdownPostDelay);
}

void QShutdownGroup::initiateShutdownPostDelay()
{
    SHUTDOWN_TRACE("QShutdownGroup::initiateShutdownPostDelay(already_shutting_down=%d, signal=%d)",
                   int(mStarted), int(mDeferredSignal));
    if (mStarted)
        return;
    mSignalNumber = mDeferredSignal;
    shutdownOnce(false);
}

void QShutdownGroup::setDeferredSignalHandling(bool on)
{
    SHUTDOWN_TRACE("QShutdownGroup::setDeferredSignalHandling(%d)", int(on));
    QSHUTDOWN_ASSERT(!mExecuting, "deferred signal handling must be enabled before executing");
    mDeferredHandling = on;
}

void QShutdownGroup::configureDefaultDeferredSignalHandling()
{
    // A flag that is on when none of its variables is set.
    const QString value = suiteEnvText("DEFERRED_SHUTDOWN");
    setDeferredSignalHandling(value.isNull() || suiteenv::convertFlag(value.toLocal8Bit()));
}

int QShutdownGroup::exec(QCoreApplication *application)
{
    QAbstractEventDispatcher *ed =
        application ? application->eventDispatcher() : QCoreApplication::eventDispatcher();
    QSHUTDOWN_ASSERT(ed, "no event dispatcher");
    ensureSignalNotifier();
    installDeferredSignalHandler(mDeferredHandling);
    mExecuting = 1;
    const int result = QCoreApplication::exec();
    mExecuting = 0;
    QSHUTDOWN_ASSERT(ed == QCoreApplication::eventDispatcher(), "event dispatcher mismatch");
    installDeferredSignalHandler(false);
    if (mSignalNumber)
        ::raise(mSignalNumber);
    return result;
}
