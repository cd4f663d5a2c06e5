#pragma once

#include "common/protocol/exceptionbase.h"

#include <QMap>
#include <QObject>
#include <QRunnable>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>

class BackgroundTask;

// A cancel request that may come before the task exists. The flag is set and
// signalled under the lock, and a run checks it and connects under it, so no
// request is lost in between. A standard mutex, which the thread sanitizer
// sees, unlike QMutex.
class Canceller : public QObject
{
    Q_OBJECT

public:
    explicit Canceller(QObject *parent = nullptr);

    std::mutex &mutex() { return mMutex; }
    // Call with the lock held.
    bool isCancelled() const { return mCancelled; }
    // Call with the lock held.
    void setCancelled();

signals:
    void cancelled();

private:
    std::mutex mMutex;
    bool mCancelled = false;
};

// Lives on the pool thread for one run, and dies there: creates the task by
// name, writes its parameters, runs it and turns its reports into signals.
class BackgroundTaskThreadWrapper : public QObject
{
    Q_OBJECT

public:
    BackgroundTaskThreadWrapper(const QString &taskName, QMap<QString, QVariant> &params,
                                Canceller *canceller);
    // Deletes the task under the canceller's lock.
    ~BackgroundTaskThreadWrapper() override;

    BackgroundTask *task() const { return mTask.get(); }
    // Whether the task succeeded; its output in output.
    bool runTask(QVariant *output);

public slots:
    void cancel();

signals:
    void progressUpdate(int progress, const QString &statusText, const QString &pleaseWaitText);
    void progressUpdate(int progress);
    void statusTextUpdate(const QString &text);
    void pleaseWaitTextUpdate(const QString &text);
    void partialResult(const QVariant &result);
    void taskStarted();
    void taskHitException(const ExceptionBase &e);
    void taskAborted(const QString &reason, const QString &details);

private:
    void writeParameters();

    QString mTaskName;
    QMap<QString, QVariant> mParams;
    std::unique_ptr<BackgroundTask> mTask;
    Canceller *mCanceller;
};

// The runnable of one thread task on the global pool. Created, cancelled and
// deleted on its owner's thread (which runs an event loop); every report of
// the task comes back there, queued in the order sent and tagged with the
// task id. taskFinished is the last report of a run and comes exactly once,
// posted once the run has let go of everything but its post: the owner may
// delete it from then on. The pool never deletes it.
// The owner calls release() before handing it to the pool.
class BackgroundTaskThread : public QObject, public QRunnable
{
    Q_OBJECT

public:
    BackgroundTaskThread(int taskId, const QString &taskName, QMap<QString, QVariant> &params);
    ~BackgroundTaskThread() override;

    int taskId() const { return mTaskId; }
    // Whether taskFinished has been emitted.
    bool hasFinished() const { return mFinished; }
    // On the owner's thread, just before the pool gets it: what the owner
    // wrote is the run's to read.
    void release();
    void run() override;
    // Any time: before, during or after the run.
    void cancel();

signals:
    void progressUpdate(int taskId, int progress, const QString &statusText,
                        const QString &pleaseWaitText);
    void partialResult(int taskId, const QVariant &result);
    void taskStarted(int taskId);
    void taskHitException(int taskId, const ExceptionBase &e);
    void taskFinished(int taskId, bool success, const QVariant &output);
    void taskAborted(int taskId, const QString &reason, const QString &details);

private slots:
    void receiveProgressUpdate(int progress, const QString &statusText = QString(),
                               const QString &pleaseWaitText = QString());
    void receiveStatusTextUpdate(const QString &text);
    void receivePleaseWaitTextUpdate(const QString &text);
    void receivePartialResult(const QVariant &result);
    void receiveTaskStarted();
    void receiveTaskHitException(const ExceptionBase &e);
    void receiveTaskFinished(bool success, const QVariant &output);
    void receiveTaskAborted(const QString &reason, const QString &details);

private:
    // Posts a report from the pool thread to the owner's.
    template<typename Call> void report(Call call);

    const int mTaskId;
    const QString mTaskName;
    QMap<QString, QVariant> mParams;
    Canceller *mCanceller; // child
    bool mFinished = false;
};
