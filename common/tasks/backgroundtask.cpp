/*
 * Keeps a task's cancel flag and child process id under one mutex, and maps class names to Qt meta
 * objects from which tasks are created. A cancel sets the flag, which doTask() can poll through
 * isCancelled(), and ends the child named by setProcess().
 */
#include "common/tasks/backgroundtask.h"

#include "common/utils/processkiller.h"

#include <QDebug>
#include <QMetaObject>
#include <QProcess>

namespace {
// Time a cancelled child's tree gets between SIGTERM and SIGKILL.
constexpr int killGraceMs = 2000;
} // namespace

BackgroundTask::BackgroundTask() = default;

BackgroundTask::~BackgroundTask()
{
    // Calls the non-virtual helper, since overrides of cancel() are no longer reachable from this
    // destructor.
    cancelLocked();
}

void BackgroundTask::cancel()
{
    cancelLocked();
}

// Takes mMutex itself, so callers must not hold it.
void BackgroundTask::cancelLocked()
{
    const std::lock_guard<std::mutex> lock(mMutex);
    mCancelled = true;
    emit taskCancelled();
    if (mPid != 0)
        ProcessKiller::terminateAndKillPidWithTree(static_cast<int>(mPid), killGraceMs);
}

bool BackgroundTask::isCancelled() const
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mCancelled;
}

void BackgroundTask::abort(const QString &reason, const QString &details)
{
    throw new BackgroundTaskInternal::AbortedException {reason, details};
}

void BackgroundTask::setProcess(QProcess *process)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    // A QProcess has id 0 until it has started, so the child must be started before it is passed
    // here.
    mPid = process ? process->processId() : 0;
}

QStringList BackgroundTaskRegistry::listKnownTasks() const
{
    QMutexLocker lock(&mMutex);
    return mTasks.keys();
}

BackgroundTask *BackgroundTaskRegistry::createTask(const QString &name)
{
    QMutexLocker lock(&mMutex);
    const QMetaObject *meta = mTasks.value(name);
    if (!meta)
        return nullptr;
    // Constructions stay serialised under the lock.
    return static_cast<BackgroundTask *>(meta->newInstance());
}

void BackgroundTaskRegistry::registerMetaObject(const QMetaObject *meta, const char *function)
{
    const QString name = QString::fromLatin1(meta->className());
    // registerTask() already holds mMutex. A name registered twice keeps its first entry.
    if (mTasks.contains(name))
        return;
    for (const QMetaObject *m = meta; m; m = m->superClass()) {
        if (qstrcmp(m->className(), "BackgroundTask") == 0) {
            mTasks.insert(name, meta);
            return;
        }
    }
    qWarning() << function << "Failed to register" << name << "(" << meta->className()
               << ") as it does not inherit BackgroundTask";
}
