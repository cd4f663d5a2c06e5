#include "common/tasks/backgroundtaskthread.h"

#include "common/tasks/backgroundtask.h"
#include "common/utils/singleton.h"
#include "common/utils/threadhandoff.h"

#include <QDebug>
#include <QMetaProperty>

#include <exception>

namespace {
const char wrapperSignature[] = "BackgroundTaskThreadWrapper::BackgroundTaskThreadWrapper(const "
                                "QString &, QMap<QString, QVariant> &, Canceller *)";
} // namespace

Canceller::Canceller(QObject *parent)
    : QObject(parent)
{
}

void Canceller::setCancelled()
{
    mCancelled = true;
    emit cancelled();
}

BackgroundTaskThreadWrapper::BackgroundTaskThreadWrapper(const QString &taskName,
                                                         QMap<QString, QVariant> &params,
                                                         Canceller *canceller)
    : mTaskName(taskName)
    , mParams(params)
    , mCanceller(canceller)
{
    BackgroundTaskRegistry *registry = Singleton<BackgroundTaskRegistry>::instance();
    mTask.reset(registry->createTask(mTaskName));
    if (!mTask) {
        qWarning() << wrapperSignature << "Failed to create instance of class " << mTaskName
                   << "- has its no-arg constructor been marked as Q_INVOKABLE, and has it been "
                      "registered with BackgroundTaskRegistry?\nRegistered tasks are:\n   "
                   << qPrintable(registry->listKnownTasks().join(QStringLiteral("\n    "))) << "\n";
        return;
    }
    writeParameters();

    BackgroundTask *task = mTask.get();
    connect(task, &BackgroundTask::pleaseWaitTextUpdate, this,
            &BackgroundTaskThreadWrapper::pleaseWaitTextUpdate);
    connect(task, &BackgroundTask::statusTextUpdate, this,
            &BackgroundTaskThreadWrapper::statusTextUpdate);
    connect(task, qOverload<int>(&BackgroundTask::progressUpdate), this,
            qOverload<int>(&BackgroundTaskThreadWrapper::progressUpdate));
    connect(task, qOverload<int, const QString &, const QString &>(&BackgroundTask::progressUpdate),
            this,
            qOverload<int, const QString &, const QString &>(
                &BackgroundTaskThreadWrapper::progressUpdate));
    connect(task, &BackgroundTask::partialResult, this,
            &BackgroundTaskThreadWrapper::partialResult);
}

BackgroundTaskThreadWrapper::~BackgroundTaskThreadWrapper()
{
    if (mCanceller) {
        // A cancel signals under the lock: none reaches this or the task
        // once both are unhooked under it.
        const std::lock_guard<std::mutex> lock(mCanceller->mutex());
        disconnect(mCanceller, nullptr, this, nullptr);
        mTask.reset();
    } else {
        mTask.reset();
    }
}

void BackgroundTaskThreadWrapper::writeParameters()
{
    // QMap iterates in ascending key order.
    for (auto it = mParams.constBegin(); it != mParams.constEnd(); ++it) {
        if (mTask->setProperty(it.key().toLatin1().constData(), it.value()))
            continue;
        const QMetaObject *meta = mTask->metaObject();
        QStringList candidates;
        for (int i = 0; i < meta->propertyCount(); ++i)
            candidates << QString::fromLatin1(meta->property(i).name());
        // A failed write of an undeclared name leaves a dynamic property behind.
        if (meta->indexOfProperty(it.key().toLatin1().constData()) < 0)
            mTask->setProperty(it.key().toLatin1().constData(), QVariant());
        const char *typeName = it.value().typeName();
        qWarning() << wrapperSignature << "BackgroundTask subclass" << meta->className()
                   << "does not contain property" << it.key() << "of type"
                   << (typeName ? typeName : "")
                   << "\n    Candidates are:" << candidates.join(QStringLiteral(", "));
    }
}

bool BackgroundTaskThreadWrapper::runTask(QVariant *output)
{
    *output = QVariant();
    if (!mTask)
        return false;
    emit taskStarted();
    bool success = false;
    try {
        *output = mTask->doTask();
        success = !mTask->isCancelled();
    } catch (BackgroundTaskInternal::AbortedException *aborted) {
        const std::unique_ptr<BackgroundTaskInternal::AbortedException> owned(aborted);
        *output = QVariant();
        emit taskAborted(owned->reason, owned->details);
    } catch (ExceptionBase *error) {
        const std::unique_ptr<ExceptionBase> owned(error);
        *output = QVariant();
        emit taskHitException(*owned);
    } catch (const std::exception &error) {
        // Not a task's way of failing; the run still ends, never the program.
        qWarning() << "BackgroundTaskThreadWrapper::runTask()" << mTaskName
                   << "threw:" << error.what();
        *output = QVariant();
    } catch (...) {
        qWarning() << "BackgroundTaskThreadWrapper::runTask()" << mTaskName
                   << "threw an unknown exception";
        *output = QVariant();
    }
    return success;
}

void BackgroundTaskThreadWrapper::cancel()
{
    if (mTask)
        mTask->cancel();
}

BackgroundTaskThread::BackgroundTaskThread(int taskId, const QString &taskName,
                                           QMap<QString, QVariant> &params)
    : mTaskId(taskId)
    , mTaskName(taskName)
    , mParams(params)
    , mCanceller(new Canceller(this))
{
    setAutoDelete(false);
}

BackgroundTaskThread::~BackgroundTaskThread() = default;

void BackgroundTaskThread::release()
{
    ThreadHandOff::release(this);
}

template<typename Call> void BackgroundTaskThread::report(Call call)
{
    ThreadHandOff::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void BackgroundTaskThread::run()
{
    ThreadHandOff::acquire(this);
    bool success = false;
    QVariant output;
    {
        // The wrapper lives and dies on this thread: were it deleted on the
        // owner's when its last report arrives, that could happen while this
        // thread is still inside the signal that posted it.
        BackgroundTaskThreadWrapper wrapper(mTaskName, mParams, mCanceller);
        using W = BackgroundTaskThreadWrapper;
        W *w = &wrapper;
        connect(w, qOverload<int, const QString &, const QString &>(&W::progressUpdate), w,
                [this](int progress, const QString &statusText, const QString &pleaseWaitText) {
                    report([=] { receiveProgressUpdate(progress, statusText, pleaseWaitText); });
                });
        connect(w, qOverload<int>(&W::progressUpdate), w,
                [this](int progress) { report([=] { receiveProgressUpdate(progress); }); });
        connect(w, &W::statusTextUpdate, w,
                [this](const QString &text) { report([=] { receiveStatusTextUpdate(text); }); });
        connect(w, &W::pleaseWaitTextUpdate, w, [this](const QString &text) {
            report([=] { receivePleaseWaitTextUpdate(text); });
        });
        connect(w, &W::partialResult, w,
                [this](const QVariant &result) { report([=] { receivePartialResult(result); }); });
        connect(w, &W::taskStarted, w, [this] { report([=] { receiveTaskStarted(); }); });
        connect(w, &W::taskHitException, w,
                [this](const ExceptionBase &e) { report([=] { receiveTaskHitException(e); }); });
        connect(w, &W::taskAborted, w, [this](const QString &reason, const QString &details) {
            report([=] { receiveTaskAborted(reason, details); });
        });
        {
            const std::lock_guard<std::mutex> lock(mCanceller->mutex());
            if (mCanceller->isCancelled() && w->task())
                w->task()->cancel();
            connect(mCanceller, &Canceller::cancelled, w, &W::cancel, Qt::DirectConnection);
        }
        success = w->runTask(&output);
    }
    // The last touch of this object on the pool thread.
    report([this, success, output] { receiveTaskFinished(success, output); });
}

void BackgroundTaskThread::cancel()
{
    const std::lock_guard<std::mutex> lock(mCanceller->mutex());
    mCanceller->setCancelled();
}

void BackgroundTaskThread::receiveProgressUpdate(int progress, const QString &statusText,
                                                 const QString &pleaseWaitText)
{
    emit progressUpdate(mTaskId, progress, statusText, pleaseWaitText);
}

void BackgroundTaskThread::receiveStatusTextUpdate(const QString &text)
{
    emit progressUpdate(mTaskId, -1, text, QString());
}

void BackgroundTaskThread::receivePleaseWaitTextUpdate(const QString &text)
{
    emit progressUpdate(mTaskId, -1, QString(), text);
}

void BackgroundTaskThread::receivePartialResult(const QVariant &result)
{
    emit partialResult(mTaskId, result);
}

void BackgroundTaskThread::receiveTaskStarted()
{
    emit taskStarted(mTaskId);
}

void BackgroundTaskThread::receiveTaskHitException(const ExceptionBase &e)
{
    emit taskHitException(mTaskId, e);
}

void BackgroundTaskThread::receiveTaskFinished(bool success, const QVariant &output)
{
    mFinished = true;
    emit taskFinished(mTaskId, success, output);
}

void BackgroundTaskThread::receiveTaskAborted(const QString &reason, const QString &details)
{
    emit taskAborted(mTaskId, reason, details);
}
