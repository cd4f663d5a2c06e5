#pragma once

#include "common/protocol/exceptionbase.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QRunnable>
#include <QString>
#include <QVariant>

#include <memory>

class BackgroundTask;

// A cancel request that may come before the task exists. The object is its
// own lock: the flag is set and signalled under it, and a run checks it and
// connects under it, so no request is lost in between.
class Canceller : public QObject, public QMutex
{
    Q_OBJECT

public:
    explicit Canceller(QObject *parent = nullptr);

    bool isCancelled() const { return mCancelled; }
    // Call with the lock held.
    void setCancelled();

signals:
    void cancelled();

private:
    bool mCancelled = false;
};

// Lives on the pool thread for one run: creates the task by name, writes its
// parameters and turns the outcome into signals.
class BackgroundTaskThreadWrapper : public QObject
{
    Q_OBJECT

public:
    BackgroundTaskThreadWrapper(const QString &taskName, QMap<QString, QVariant> &params,
                                Canceller *canceller);
    // Deletes the task under the canceller's lock.
    ~BackgroundTaskThreadWrapper() override;

    BackgroundTask *task() const { return mTask.get(); }
    void runTask();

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
    void taskFinished(bool success, const QVariant &output);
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
// task id. taskFinished is the last report of a run and comes exactly once.
// The pool never deletes it: the owner does, after taskFinished.
class BackgroundTaskThread : public QObject, public QRunnable
{
    Q_OBJECT

public:
    BackgroundTaskThread(int taskId, const QString &taskName, QMap<QString, QVariant> &params);
    ~BackgroundTaskThread() override;

    int taskId() const { return mTaskId; }
    // Whether taskFinished has been emitted.
    bool hasFinished() const { return mFinished; }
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
    const int mTaskId;
    const QString mTaskName;
    QMap<QString, QVariant> mParams;
    Canceller *mCanceller; // child
    std::unique_ptr<BackgroundTaskThreadWrapper> mWrapper;
    bool mFinished = false;
};
