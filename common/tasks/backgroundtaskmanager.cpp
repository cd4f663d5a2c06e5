/*
 * Gives each background task a handle with a new id and passes it to a local or a remote runner,
 * which reports back through signals carrying that id. addTask() starts a task at once, or queues
 * it when its type may wait and the capacity is used up. A started task ends in endTask(), which
 * tells the receiver, deletes the handle and may start a queued task. Running handles are held in
 * a list, in starting order, and in a map by id, and the two have to change together. Receivers'
 * slots and signal listeners can call back into the manager, so a handle may be gone after such a
 * call.
 */
#include "common/tasks/backgroundtaskmanager.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/launch/backgroundtaskrunner.h"
#include "common/portal/portal.h"
#include "common/protocol/exception.h"
#include "common/remote/remotelaunchmanager.h"
#include "common/tasks/backgroundtaskhandle.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "common/tasks/backgroundtaskrunnerimpl.h"

#include <QDebug>

using BackgroundTaskInternal::BackgroundTaskHandle;

namespace {
// The settings store exists once start-up has made it; before that (and in
// a run without one) the settings keep their defaults.
bool showLintTimeout()
{
    const KIVConfig *config = KIVConfig::getInstance();
    // No store gives true, so the static check timeout applies by default.
    return !config || config->showLintTimeout();
}

bool isLocalSources()
{
    const KIVConfig *config = KIVConfig::getInstance();
    return config && config->isLocalSources();
}

BackgroundTaskManager::StaticCheckNotice &staticCheckNotice()
{
    // Made on first use, so the notice can be set before a manager exists.
    static BackgroundTaskManager::StaticCheckNotice notice;
    return notice;
}
} // namespace

void BackgroundTaskManager::setStaticCheckNotice(StaticCheckNotice notice)
{
    staticCheckNotice() = std::move(notice);
}

BackgroundTaskManager::BackgroundTaskManager(int staticCheckTimeoutMs, int mpiWrapperTimeoutMs)
    : mStaticCheckTimeoutMs(staticCheckTimeoutMs)
    , mMpiWrapperTimeoutMs(mpiWrapperTimeoutMs)
{
    // Lets the type be carried by queued signals, which need it registered by name.
    qRegisterMetaType<ExceptionBase>("ExceptionBase");
    BackgroundTaskRunnerImpl::registerWithPortal();
    createRemoteRunner();
    mLocalRunner = std::make_unique<BackgroundTaskRunnerImpl>(nullptr);
    connectRunner(mLocalRunner.get());
    RemoteLaunchManager *remote = RemoteLaunchManager::getInstance();
    // The two signals bracket a change of connection: the first drops the remote runner, the
    // second builds a new one on the current portal.
    connect(remote, &RemoteLaunchManager::connectionAboutToChange, this,
            &BackgroundTaskManager::onPortalConnectionAboutToChange);
    connect(remote, &RemoteLaunchManager::connectionChanged, this,
            &BackgroundTaskManager::onPortalConnectionChanged);
}

BackgroundTaskManager::~BackgroundTaskManager()
{
    // A handle sits in the queue or among the running ones, not in both, so none is deleted twice.
    qDeleteAll(mQueue);
    qDeleteAll(mRunning);
}

BackgroundTaskManager *BackgroundTaskManager::getInstance()
{
    // Lives until the process ends; shutdown() ends its work.
    static BackgroundTaskManager *const instance = new BackgroundTaskManager;
    return instance;
}

template<typename Runner> void BackgroundTaskManager::connectRunner(Runner *runner)
{
    // Local and remote runners lead to the same slots, so the code that handles reports does not
    // depend on where a task ran. Both runner types have to offer these signals with matching
    // arguments.
    connect(runner, &Runner::processTaskFinished, this,
            &BackgroundTaskManager::receiveProcessFinished);
    connect(runner, &Runner::progressUpdate, this,
            &BackgroundTaskManager::receiveTaskProgressUpdate);
    connect(runner, &Runner::abortReport, this, &BackgroundTaskManager::receiveTaskAborted);
    connect(runner, &Runner::threadTaskFinished, this, &BackgroundTaskManager::receiveTaskFinished);
    connect(runner, &Runner::partialResult, this, &BackgroundTaskManager::receiveTaskPartialResult);
    connect(runner, &Runner::errorReport, this, &BackgroundTaskManager::receiveErrorReport);
    connect(runner, &Runner::exceptionReport, this, &BackgroundTaskManager::receiveExceptionReport);
}

void BackgroundTaskManager::createRemoteRunner()
{
    mRemoteRunner = std::make_unique<BackgroundTaskRunner>(Portal::getInstance(), nullptr);
    connectRunner(mRemoteRunner.get());
}

void BackgroundTaskManager::onPortalConnectionAboutToChange()
{
    // Goes first, so that the old runner sends no more reports for the tasks failed below. Until
    // onPortalConnectionChanged() the pointer is null and handOver() refuses remote tasks,
    // including queued ones that endTask() starts in between.
    mRemoteRunner.reset();
    // No end will ever come for what the old runner was running: end those
    // tasks as failed now, so their receivers hear of it and the capacity
    // they held is freed.
    const QList<Handle *> running = mRunning;
    for (Handle *handle : running) {
        if (handle->mLocal || !mRunning.contains(handle))
            continue;
        mRunning.removeOne(handle);
        mRunningById.remove(handle->mId);
        failTask(handle);
    }
}

void BackgroundTaskManager::onPortalConnectionChanged()
{
    createRemoteRunner();
}

BackgroundTaskProgress *BackgroundTaskManager::addThreadTaskWP(
    TaskType type, const QString &taskClassName, QMap<QString, QVariant> params,
    const QString &name, const QString &pleaseWaitText, QObject *receiver, const char *slot,
    const char *partialResultSlot, bool withProgress)
{
    return addTask(type, false, taskClassName, params, name, pleaseWaitText, receiver, slot,
                   partialResultSlot, withProgress);
}

void BackgroundTaskManager::addThreadTask(TaskType type, const QString &taskClassName,
                                          QMap<QString, QVariant> params, const QString &name,
                                          const QString &pleaseWaitText, QObject *receiver,
                                          const char *slot, const char *partialResultSlot)
{
    // With withProgress false the result is null, so there is no progress object to take care of.
    addThreadTaskWP(type, taskClassName, params, name, pleaseWaitText, receiver, slot,
                    partialResultSlot, false);
}

BackgroundTaskProgress *
BackgroundTaskManager::addProcessTaskWP(TaskType type, const QString &command, const QString &name,
                                        const QString &pleaseWaitText, QObject *receiver,
                                        const char *slot, bool withProgress)
{
    // A command carries no parameters and has no partial results, hence the empty map and the null
    // slot.
    return addTask(type, true, command, QVariantMap(), name, pleaseWaitText, receiver, slot,
                   nullptr, withProgress);
}

void BackgroundTaskManager::addProcessTask(TaskType type, const QString &command,
                                           const QString &name, const QString &pleaseWaitText,
                                           QObject *receiver, const char *slot)
{
    addProcessTaskWP(type, command, name, pleaseWaitText, receiver, slot, false);
}

BackgroundTaskProgress *
BackgroundTaskManager::addTask(TaskType type, bool process, const QString &task,
                               const QVariantMap &params, const QString &name,
                               const QString &pleaseWaitText, QObject *receiver, const char *slot,
                               const char *partialResultSlot, bool withProgress)
{
    // Connected once for each task added, so a receiver with three tasks causes three calls of
    // killAllFor(), which has to bear the repeats.
    if (receiver)
        connect(receiver, &QObject::destroyed, this, &BackgroundTaskManager::killAllFor);
    // Decided once and kept in the handle: a task that waits in the queue keeps its location even
    // if the settings change meanwhile.
    const bool local = getTaskLocationForType(type) == Local;
    auto *handle = new Handle(mNextId++, type, local, process, task, params, name, pleaseWaitText,
                              receiver, slot, partialResultSlot);
    // Created before the start, so that it hears of the running state and even of a hand-over that
    // fails at once. After execTask() the handle may already be deleted and must not be used.
    BackgroundTaskProgress *progress = withProgress ? createProgress(handle) : nullptr;
    // Types that cannot wait start even above the capacity. With a capacity of 2 and two tasks
    // running, a StaticCodeCheck is queued, while an MpiWrapper starts as the third.
    if (canQueueTaskType(type) && isAtCapacity())
        mQueue.append(handle);
    else
        execTask(handle);
    return progress;
}

// Starts the given handle or, for null, the oldest queued one. The handle has left the queue by
// then, so each path has to put it into mRunning, delete it or pass it to failTask().
void BackgroundTaskManager::execTask(Handle *handle)
{
    if (!handle) {
        if (mQueue.isEmpty()) {
            updateStatusText();
            return;
        }
        handle = mQueue.takeFirst();
    }
    if (mShuttingDown) {
        // Never run; the program is ending.
        delete handle;
        updateStatusText();
        return;
    }
    handle->setRunning();
    // The handle can be found by id only after the inserts below. An end reported while handOver()
    // is still at work would be taken for that of an unexpected task, so runners have to report
    // later.
    if (!handOver(handle)) {
        failTask(handle);
        return;
    }
    mRunning.append(handle);
    mRunningById.insert(handle->mId, handle);
    const int timeout = getTimeoutForTaskType(static_cast<TaskType>(handle->mType));
    // A negative timeout means that no timer is started.
    if (timeout >= 0) {
        connect(&handle->mTimer, &QTimer::timeout, this,
                &BackgroundTaskManager::receiveTaskTimedOut);
        handle->mTimer.start(timeout);
    }
    updateStatusText();
}

bool BackgroundTaskManager::handOver(Handle *handle)
{
    if (handle->mLocal) {
        return handle->mProcess
            ? mLocalRunner->doProcessTask(handle->mId, handle->mTask)
            : mLocalRunner->doThreadTask(handle->mId, handle->mTask, handle->mParameters);
    }
    // Null while the connection is changing; the task then fails like one the runner refused.
    if (!mRemoteRunner)
        return false;
    const Maybe<bool> answer = handle->mProcess
        ? mRemoteRunner->doProcessTask(handle->mId, handle->mTask)
        : mRemoteRunner->doThreadTask(handle->mId, handle->mTask, handle->mParameters);
    // No valid answer counts as a refusal, the same as an answer of false.
    return answer.isValid() && answer.value();
}

void BackgroundTaskManager::failTask(Handle *handle)
{
    // The receiver is told of a failure as it would be of a normal end, with ok false; a process
    // task also gets exit code 1 and no output lines.
    if (handle->mProcess)
        endTask(handle, QStringList(), 1, QVariant(), false);
    else
        endTask(handle, QStringList(), 0, QVariant(), false);
}

// Ends a task for good. Owns the handle from here on and deletes it on return, after the listeners
// and the receiver have been told, so callers must not touch it afterwards.
void BackgroundTaskManager::endTask(Handle *handle, const QStringList &lines, int exitcode,
                                    const QVariant &output, bool ok)
{
    const std::unique_ptr<Handle> owned(handle);
    handle->mTimer.disconnect(this);
    handle->mTimer.stop();
    // Done before anyone is told: a slot that adds a task sees the place already free, and a
    // second end for this id finds no handle. Nothing is removed for a task whose hand-over
    // failed, as it never entered the map.
    if (mRunningById.remove(handle->mId))
        mRunning.removeOne(handle);
    handle->setFinished();
    QObject *receiver = handle->receiver();
    // A cancelled task still calls the receiver's slot, but with false, even if its work
    // succeeded.
    const bool delivered = ok && !handle->mCancelled;
    if (receiver && handle->slot()) {
        // The slot is looked up by its bare name with exactly these parameter types; a mismatch
        // shows only as a warning at run time. A receiver in the same thread is called directly,
        // so its slot runs before the next line.
        if (handle->mProcess)
            QMetaObject::invokeMethod(receiver, handle->slot(), Qt::AutoConnection,
                                      Q_ARG(QStringList, lines), Q_ARG(int, exitcode),
                                      Q_ARG(bool, delivered));
        else
            QMetaObject::invokeMethod(receiver, handle->slot(), Qt::AutoConnection,
                                      Q_ARG(QVariant, output), Q_ARG(bool, delivered));
    }
    // The size is checked again because more tasks than the capacity may be running, or the slot
    // may have taken the free place. With a capacity of 2 and three running, the first end leaves
    // two and starts nothing.
    if (!mQueue.isEmpty() && mRunning.size() < mCapacity)
        execTask(nullptr);
    updateStatusText();
}

BackgroundTaskManager::Handle *BackgroundTaskManager::runningHandle(int id) const
{
    return mRunningById.value(id);
}

void BackgroundTaskManager::receiveProcessFinished(int id, const QStringList &output, int exitcode,
                                                   bool normalExit)
{
    Handle *handle = runningHandle(id);
    // An id that is no longer in the map, as after the task's end, is only logged, so the receiver
    // is not told twice.
    if (!handle) {
        qDebug()
            << "void BackgroundTaskManager::receiveProcessFinished(int, QStringList, int, bool)"
            << "received task finished signal for an unexpected task.";
        return;
    }
    endTask(handle, output, exitcode, QVariant(), normalExit);
}

void BackgroundTaskManager::receiveTaskFinished(int id, const QVariant &output, bool success)
{
    Handle *handle = runningHandle(id);
    if (!handle) {
        qDebug() << "void BackgroundTaskManager::receiveTaskFinished(int, QVariant, bool)"
                 << "received task finished signal for an unexpected task.";
        return;
    }
    endTask(handle, QStringList(), 0, output, success);
}

void BackgroundTaskManager::receiveTaskPartialResult(int id, const QVariant &result)
{
    Handle *handle = runningHandle(id);
    if (!handle) {
        qDebug() << "void BackgroundTaskManager::receiveTaskPartialResult(int, QVariant)"
                 << "received partial result from an unexpected task.";
        return;
    }
    QObject *receiver = handle->receiver();
    // Partial results of a cancelled task are dropped, whereas its end is still delivered.
    if (receiver && !handle->mCancelled && handle->partialResultSlot())
        QMetaObject::invokeMethod(receiver, handle->partialResultSlot(), Qt::AutoConnection,
                                  Q_ARG(QVariant, result));
}

void BackgroundTaskManager::receiveTaskProgressUpdate(int id, int progress,
                                                      const QString &statusText,
                                                      const QString &pleaseWaitText)
{
    Handle *handle = runningHandle(id);
    if (!handle) {
        qDebug() << "void BackgroundTaskManager::receiveTaskProgressUpdate(int, int, QString, "
                    "QString)"
                 << "received status update signal for an unexpected task.";
        return;
    }
    // Listeners may let events in that end the task, so only the arguments are used after this
    // call.
    handle->updateTaskProgress(progress, statusText, pleaseWaitText);
    if (!statusText.isEmpty()) {
        // The latest report sets the text, whichever task it comes from, until updateStatusText()
        // goes back to the task started last.
        mStatusText = statusText;
        emit statusTextChanged(mStatusText);
    }
}

void BackgroundTaskManager::receiveTaskAborted(int id, const QString &reason,
                                               const QString &details)
{
    Handle *handle = runningHandle(id);
    if (!handle) {
        qDebug() << "void BackgroundTaskManager::receiveTaskAborted(int, QString, QString)"
                 << "received abort signal for an unexpected task. "
                 << "\nAbort reason:" << reason << "\nDetails:" << details;
        return;
    }
    emitException(5083, tr("%1\nDetails: %2").arg(reason, details), nullptr);
    // The task keeps its place among the running ones; a separate finish report has to come to
    // free it and to call the receiver's slot.
    handle->setAborted(reason, details);
}

void BackgroundTaskManager::receiveErrorReport(int id, const QString &function,
                                               const QString &message)
{
    Handle *handle = runningHandle(id);
    // An unknown id is reported as well, with a text that names no task. The arguments fill the
    // placeholders from the lowest number up: %0 is the function, %1 the task and %2 the message.
    const QString text = handle
        ? tr("Error encountered in function %0 whilst operating on task: %1\nDetails: %2")
              .arg(function, handle->mTask, message)
        : tr("Error encountered in function %0 whilst operating on an unknown task.\nDetails: %1")
              .arg(function, message);
    emitException(5082, text, nullptr);
}

void BackgroundTaskManager::receiveExceptionReport(int id, const ExceptionBase &e)
{
    Handle *handle = runningHandle(id);
    const QString text = handle ? tr("Exception encountered in task: %0").arg(handle->mTask)
                                : tr("Exception encountered in unknown task");
    emitException(5081, text, &e);
}

void BackgroundTaskManager::emitException(int code, const QString &message,
                                          const ExceptionBase *cause)
{
    // Lives on the stack and is passed by address, so slots must be called directly and must not
    // keep the pointer.
    Exception exception(code, message, cause, nullptr, 0);
    emit reportException(&exception);
}

void BackgroundTaskManager::updateStatusText()
{
    // The last running task's text wins.
    QString text;
    if (!mRunning.isEmpty()) {
        const Handle *handle = mRunning.last();
        // The task's name stands in until its first status text arrives.
        text = handle->mStatusText.isNull() ? handle->mName : handle->mStatusText;
    }
    // A null and an empty QString compare equal, so the null state is compared separately;
    // otherwise a change from one to the other would not be announced.
    if (text == mStatusText && text.isNull() == mStatusText.isNull())
        return;
    mStatusText = text;
    emit statusTextChanged(mStatusText);
}

void BackgroundTaskManager::receiveTaskTimedOut()
{
    Handle *found = nullptr;
    // The timer that fired is a member of its handle, so its address tells which task it was.
    // sender() is set only while a signal is being delivered, so this must not be called as a
    // plain function.
    for (Handle *handle : qAsConst(mRunning)) {
        if (&handle->mTimer == sender())
            found = handle;
    }
    if (!found)
        return;
    if (found->mType == StaticCodeCheck)
        staticCheckTimedOut(found);
    else
        defaultTaskTimedOut(found);
}

void BackgroundTaskManager::defaultTaskTimedOut(Handle *handle)
{
    // The flag is also set by notifyDisplayingPleaseWait(), so a task whose wait window is already
    // up gets no second one.
    if (!handle || handle->mPleaseWaitShown)
        return;
    handle->mPleaseWaitShown = true;
    const std::unique_ptr<BackgroundTaskProgress> progress(createProgress(handle));
    // Modal: the handle may end (and go) while it is open.
    progress->showPleaseWait();
}

void BackgroundTaskManager::staticCheckTimedOut(Handle *)
{
    if (mStaticCheckNoticeShown)
        return;
    // Set even when no notice is installed. From then on getTimeoutForTaskType() gives static
    // checks no timer.
    mStaticCheckNoticeShown = true;

    if (staticCheckNotice())
        staticCheckNotice()(this);
}

void BackgroundTaskManager::staticCheckTimeoutBoxClosed(int)
{
    const KIVConfig *config = KIVConfig::getInstance();
    // The argument is ignored and the current setting decides: if lint has been turned off
    // meanwhile, the queued and running static checks are all cancelled.
    if (config && !config->getEditorConfig()->getLintEnabled())
        killAll(StaticCodeCheck);
}

// Cancels the tasks for which match(handle, queued) is true. Queued ones go at once; running ones
// are only asked to stop and keep their place until the runner reports their end.
template<typename Match> void BackgroundTaskManager::cancelMatching(Match match)
{
    for (auto it = mQueue.begin(); it != mQueue.end();) {
        // A queued task is deleted without a cancelled signal or a call of its receiver's slot.
        if (match(*it, true)) {
            delete *it;
            it = mQueue.erase(it);
        } else {
            ++it;
        }
    }
    // Cancelling may let events in, and tasks may end among them (their
    // handles deleted): each running task is looked up afresh by id.
    QVector<int> ids;
    ids.reserve(mRunning.size());
    for (const Handle *handle : qAsConst(mRunning))
        ids.append(handle->mId);
    for (const int id : qAsConst(ids)) {
        // With ids 3, 5 and 8, if 5 ends while 3 is being cancelled, the lookup of 5 gives null
        // and the loop goes on to 8.
        Handle *handle = mRunningById.value(id);
        if (!handle || !match(handle, false))
            continue;
        const bool local = handle->mLocal;
        // Its listeners may let events in (a progress bar repaints), among
        // them the task's end: the handle is not touched after this.
        handle->setCancelled();
        if (local)
            mLocalRunner->cancelTask(id);
        else if (mRemoteRunner)
            mRemoteRunner->cancelTask(id);
    }
}

void BackgroundTaskManager::cancelTask(int id)
{
    cancelMatching([id](const Handle *handle, bool) { return handle->mId == id; });
}

void BackgroundTaskManager::killAll(TaskType type)
{
    cancelMatching([type](const Handle *handle, bool) { return handle->mType == type; });
}

void BackgroundTaskManager::killAll(TaskType type, QObject *receiver)
{
    cancelMatching([type, receiver](const Handle *handle, bool queued) {
        // A running task is matched by the receiver's plain address, which still identifies it
        // after forgetReceiver() has cleared the weak pointer. The address is only compared, not
        // followed.
        const QObject *who = queued ? handle->receiver() : handle->rawReceiver();
        return handle->mType == type && who == receiver;
    });
}

void BackgroundTaskManager::killAllFor(QObject *obj)
{
    // The receiver is going: its tasks' ends, even one that arrives while
    // they are cancelled here, reach nobody.
    for (Handle *handle : qAsConst(mRunning)) {
        if (handle->rawReceiver() == obj)
            handle->forgetReceiver();
    }
    cancelMatching([obj](const Handle *handle, bool queued) {
        const QObject *who = queued ? handle->receiver() : handle->rawReceiver();
        return who == obj;
    });
}

void BackgroundTaskManager::notifyDisplayingPleaseWait(int id)
{
    // The window can be opened while the task still waits in the queue, so both places are
    // searched. The mark keeps a later timeout from opening another one.
    for (Handle *handle : qAsConst(mQueue)) {
        if (handle->mId == id)
            handle->mPleaseWaitShown = true;
    }
    if (Handle *handle = mRunningById.value(id))
        handle->mPleaseWaitShown = true;
}

int BackgroundTaskManager::numTasks() const
{
    return mQueue.size() + mRunning.size();
}

int BackgroundTaskManager::numTasks(TaskType type) const
{
    int count = 0;
    for (const Handle *handle : mQueue)
        count += handle->mType == type ? 1 : 0;
    for (const Handle *handle : mRunning)
        count += handle->mType == type ? 1 : 0;
    return count;
}

bool BackgroundTaskManager::isAtCapacity() const
{
    // Not a test for equality, since types that cannot be queued can push the number beyond the
    // capacity.
    return mRunning.size() >= mCapacity;
}

bool BackgroundTaskManager::canQueueTaskType(TaskType type) const
{
    // A type listed here has to cope with waiting and with being dropped from the queue without an
    // answer.
    return type == StaticCodeCheck || type == SpeAvailabilityCheck;
}

int BackgroundTaskManager::getTimeoutForTaskType(TaskType type) const
{
    if (type == MpiWrapper)
        return mMpiWrapperTimeoutMs;
    // Evaluated when the task starts, not when it is added, so a check that waited in the queue
    // follows the settings of that moment.
    if (type == StaticCodeCheck && showLintTimeout() && !mStaticCheckNoticeShown)
        return mStaticCheckTimeoutMs;
    return -1;
}

BackgroundTaskManager::TaskLocation BackgroundTaskManager::getTaskLocationForType(TaskType type)
{
    // These types stay local even when a remote launch is set up, so they are tested first.
    if (type == Unused4 || type == Unused7)
        return Local;
    if (!RemoteLaunchManager::isAnyRemote())
        return Local;
    const bool followsSources
        = type == StaticCodeCheck || type == SourceFiles || type == SourceLines;
    // Work on the sources runs where they are: with a remote launch and local sources, SourceLines
    // runs locally and MpiWrapper remotely.
    if (followsSources && isLocalSources())
        return Local;
    return Remote;
}

BackgroundTaskProgress *BackgroundTaskManager::createProgress(Handle *handle)
{
    // Created without a parent, so whoever receives it has to delete it.
    auto *progress
        = new BackgroundTaskProgress(handle->mId, handle->mName, handle->mPleaseWaitText, nullptr);
    progress->setManager(this);
    // The state reached so far is replayed before the signals are connected, so that an object
    // made in mid-run, as on a timeout, catches up. For a new handle the flags are all false and
    // nothing is replayed.
    if (handle->mCancelled)
        progress->receiveCancelled();
    if (handle->mRunning)
        progress->receiveRunning();
    if (handle->mFinished)
        progress->receiveFinished();
    if (handle->mAborted)
        progress->receiveAborted(handle->mAbortReason, handle->mAbortDetails);
    // Progress starts at -1, so a task without a status text is replayed only from 1 upwards.
    if (!handle->mStatusText.isNull() || handle->mProgress > 0)
        progress->receiveProgressUpdated(handle->mProgress, handle->mStatusText,
                                         handle->mPleaseWaitText);
    // Qt drops these connections when either side is deleted, so the handle and the progress
    // object can go in any order.
    connect(handle, &Handle::aborted, progress, &ProgressObject::receiveAborted);
    connect(handle, &Handle::cancelled, progress, &ProgressObject::receiveCancelled);
    connect(handle, &Handle::finished, progress, &ProgressObject::receiveFinished);
    connect(handle, &Handle::progressUpdate, progress, &ProgressObject::receiveProgressUpdated);
    connect(handle, &Handle::running, progress, &ProgressObject::receiveRunning);
    return progress;
}

void BackgroundTaskManager::shutdown()
{
    // Emptied before the runners are stopped, so that a task ending meanwhile has no successor to
    // start.
    qDeleteAll(mQueue);
    mQueue.clear();
    // Set before the runners stop: a task added by a receiver from now on is deleted in execTask()
    // and never run.
    mShuttingDown = true;
    if (mRemoteRunner)
        mRemoteRunner->shutdown();
    mLocalRunner->shutdown();
}
