#include "processkiller.h"

#include "pendingprocess.h"
#include "processtree.h"

#include "common/utils/procinfo.h"
#include "common/utils/shutdowndebug.h"
#include "common/utils/syscalls.h"

#include <QFileInfo>
#include <QProcess>

#include <limits>

namespace {

// After SIGKILL the processes normally vanish within milliseconds; look
// again soon rather than only at the next poll.
const int checkAfterKillMs = 100;

} // namespace

#define KILLER_TRACE(...)                                                                          \
    do {                                                                                           \
        if (shutdownDebugEnabled())                                                                \
            qDebug(__VA_ARGS__);                                                                   \
    } while (false)

ProcessKiller::ProcessKiller(QObject *parent)
    : QObject(parent)
{
    mPollTimer.setInterval(1000);
    connect(&mPollTimer, &QTimer::timeout, this, &ProcessKiller::check);
    mWaitTimer.setSingleShot(true);
    mWaitTimer.setInterval(2200);
    connect(&mWaitTimer, &QTimer::timeout, this, &ProcessKiller::waitTimeout);
    mKillTimer.setSingleShot(true);
    connect(&mKillTimer, &QTimer::timeout, this, [this] { terminateAndKill(); });
}

ProcessKiller::~ProcessKiller()
{
    KILLER_TRACE("ProcessKiller::~ProcessKiller");
    mEmitted = true;
    kill();
    qDeleteAll(mEntries);
    mEntries.clear();
}

bool ProcessKiller::addPid(int pid, int delay)
{
    if (pid == 0)
        return false;
    for (const PendingProcess *entry : qAsConst(mEntries)) {
        const QProcess *process = entry->process();
        if ((process && process->processId() == pid) || entry->pid() == pid)
            return false;
    }
    mEntries.append(new PendingProcess(pid, delay));
    return true;
}

bool ProcessKiller::addProcessEntry(QProcess *process, int delay)
{
    if (!process)
        return false;
    const qint64 pid = process->processId();
    for (int i = 0; i < mEntries.size();) {
        const PendingProcess *entry = mEntries.at(i);
        const QProcess *other = entry->process();
        if (other == process || (pid != 0 && other && other->processId() == pid))
            return false;
        if (pid != 0 && entry->pid() == pid) {
            // The process object takes the place of the bare pid.
            removeEntryAt(i);
            continue;
        }
        ++i;
    }
    mEntries.append(new PendingProcess(process, delay));
    return true;
}

void ProcessKiller::addProcess(QProcess *process, int delay)
{
    addProcessEntry(process, delay);
}

void ProcessKiller::addProcessTree(const ProcessTree &tree, int delay)
{
    const int self = sc_getpid();
    const QList<int> pids = tree.getPids();
    for (int pid : pids) {
        if (pid != self)
            addPid(pid, delay);
    }
}

// Adds the descendants of the process of the entry at entryIndex and moves
// that entry behind them, so that children are signalled before the root,
// as in ProcessTree::sendSignal.
void ProcessKiller::addDescendants(int pid, int entryIndex)
{
    const ProcessTree tree(pid);
    addProcessTree(tree, PendingProcess::NeverByItself);
    mEntries.move(entryIndex, mEntries.size() - 1);
}

void ProcessKiller::addPidWithTree(int pid, int delay)
{
    KILLER_TRACE("ProcessKiller::addPidWithTree (%d)", pid);
    if (addPid(pid, delay))
        addDescendants(pid, mEntries.size() - 1);
    if (shutdownDebugEnabled())
        dump(true);
}

void ProcessKiller::addProcessWithTree(QProcess *process, int delay)
{
    const qint64 pid = process ? process->processId() : 0;
    KILLER_TRACE("ProcessKiller::addProcessWithTree (%lld)", static_cast<long long>(pid));
    if (pid < std::numeric_limits<int>::min() || pid > std::numeric_limits<int>::max()) {
        qCritical("ProcessKiller::addProcessWithTree(): pid %lld is outside pid_t range",
                  static_cast<long long>(pid));
        return;
    }
    if (addProcessEntry(process, delay) && pid != 0)
        addDescendants(int(pid), mEntries.size() - 1);
    if (shutdownDebugEnabled())
        dump(true);
}

void ProcessKiller::removeEntryAt(int index)
{
    delete mEntries.takeAt(index);
}

void ProcessKiller::removePid(int pid)
{
    for (int i = mEntries.size() - 1; i >= 0; --i) {
        const PendingProcess *entry = mEntries.at(i);
        const QProcess *process = entry->process();
        if ((process && process->processId() == pid) || entry->pid() == pid)
            removeEntryAt(i);
    }
}

void ProcessKiller::removeProcess(QProcess *process)
{
    const qint64 pid = process ? process->processId() : 0;
    for (int i = mEntries.size() - 1; i >= 0; --i) {
        const QProcess *other = mEntries.at(i)->process();
        if ((process && other == process) || (pid != 0 && other && other->processId() == pid))
            removeEntryAt(i);
    }
}

void ProcessKiller::removeProcessTree(const ProcessTree &tree)
{
    const QList<int> pids = tree.getPids();
    for (int pid : pids)
        removePid(pid);
}

int ProcessKiller::countAlive() const
{
    int count = 0;
    for (const PendingProcess *entry : mEntries) {
        if (entry->isAlive())
            ++count;
    }
    return count;
}

int ProcessKiller::aliveCount() const
{
    const int count = countAlive();
    if (count == 0)
        const_cast<ProcessKiller *>(this)->maybeEmitAllProcessesExited();
    return count;
}

void ProcessKiller::maybeEmitAllProcessesExited()
{
    if (mEmitted) {
        KILLER_TRACE("ProcessKiller::maybeEmitAllProcessesExited: already emitted");
        return;
    }
    // Only when they have really gone; one that is still there (even after
    // SIGKILL) keeps the killer polling.
    if (countAlive() > 0)
        return;
    KILLER_TRACE("ProcessKiller::maybeEmitAllProcessesExited: all processes exited");
    mEmitted = true;
    mPollTimer.stop();
    emit allProcessesExited();
    KILLER_TRACE("ProcessKiller::maybeEmitAllProcessesExited: done");
}

void ProcessKiller::check()
{
    if (shutdownDebugEnabled()) {
        qDebug("ProcessKiller::check");
        dump(true);
    }
    aliveCount();
}

void ProcessKiller::start()
{
    if (shutdownDebugEnabled()) {
        qDebug("ProcessKiller::start");
        dump(true);
    }
    mWaitTimer.start();
    if (mKillTimeoutSet)
        mKillTimer.start();
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    for (PendingProcess *entry : qAsConst(mEntries)) {
        entry->isAlive();
        QProcess *process = entry->process();
        if (process && process->state() != QProcess::NotRunning) {
            connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
                    &ProcessKiller::check, Qt::UniqueConnection);
        }
        if (entry->state() != PendingProcess::Gone)
            entry->start();
    }
    if (!mEmitted)
        mPollTimer.start();
    KILLER_TRACE("ProcessKiller::start: done");
}

int ProcessKiller::terminate()
{
    if (shutdownDebugEnabled()) {
        qDebug("ProcessKiller::terminate");
        dump(true);
    }
    int count = 0;
    for (PendingProcess *entry : qAsConst(mEntries)) {
        if (entry->terminate())
            ++count;
    }
    if (count == 0)
        maybeEmitAllProcessesExited();
    KILLER_TRACE("ProcessKiller::terminate: done");
    return count;
}

int ProcessKiller::kill()
{
    if (shutdownDebugEnabled()) {
        qDebug("ProcessKiller::kill");
        dump(true);
    }
    int count = 0;
    for (PendingProcess *entry : qAsConst(mEntries)) {
        if (entry->kill())
            ++count;
    }
    if (!mEmitted) {
        maybeEmitAllProcessesExited();
        if (!mEmitted) {
            // Still dying: keep watching until they have really gone.
            mPollTimer.start();
            QTimer::singleShot(checkAfterKillMs, this, &ProcessKiller::check);
        }
    }
    KILLER_TRACE("ProcessKiller::kill: done");
    return count;
}

void ProcessKiller::terminateAndKill(int ms)
{
    if (shutdownDebugEnabled()) {
        qDebug("ProcessKiller::terminateAndKill");
        dump(false);
    }
    terminate();
    QTimer::singleShot(ms, this, &ProcessKiller::kill);
    KILLER_TRACE("ProcessKiller::terminateAndKill done");
}

void ProcessKiller::setTimeout(int ms)
{
    mKillTimeoutSet = ms != -1;
    if (mKillTimeoutSet)
        mKillTimer.setInterval(ms);
}

int ProcessKiller::timeout() const
{
    return mKillTimeoutSet ? mKillTimer.interval() : -1;
}

void ProcessKiller::dump(bool all)
{
    qDebug("%d processes are still running:", countAlive());
    for (const PendingProcess *entry : qAsConst(mEntries)) {
        const bool alive = entry->isAlive();
        if (!all && !alive)
            continue;
        const int pid = int(entry->shownPid());
        const QByteArray name = ProcInfo::getName(pid).toLocal8Bit();
        const QByteArray exe = QFileInfo(ProcInfo::getExe(pid)).fileName().toLocal8Bit();
        qDebug("[%lld] %s (%s) is %s", static_cast<long long>(entry->shownPid()), name.constData(),
               exe.constData(), alive ? "alive" : "dead");
    }
}

namespace {

// A killer without a handle, gone once its processes are.
ProcessKiller *selfDeletingKiller()
{
    auto *killer = new ProcessKiller;
    QObject::connect(killer, &ProcessKiller::allProcessesExited, killer, &QObject::deleteLater);
    return killer;
}

} // namespace

void ProcessKiller::terminateAndKillProcess(QProcess *process, int ms)
{
    ProcessKiller *killer = selfDeletingKiller();
    killer->addProcess(process, PendingProcess::NeverByItself);
    killer->terminateAndKill(ms);
}

void ProcessKiller::terminateAndKillProcessWithTree(QProcess *process, int ms)
{
    ProcessKiller *killer = selfDeletingKiller();
    killer->addProcessWithTree(process, PendingProcess::NeverByItself);
    killer->terminateAndKill(ms);
}

void ProcessKiller::terminateAndKillPid(int pid, int ms)
{
    ProcessKiller *killer = selfDeletingKiller();
    killer->addPid(pid, PendingProcess::NeverByItself);
    killer->terminateAndKill(ms);
}

void ProcessKiller::terminateAndKillPidWithTree(int pid, int ms)
{
    ProcessKiller *killer = selfDeletingKiller();
    killer->addPidWithTree(pid, PendingProcess::NeverByItself);
    killer->terminateAndKill(ms);
}
