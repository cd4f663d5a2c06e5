#pragma once

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <mutex>

class QMetaObject;
class QProcess;

namespace BackgroundTaskInternal {
// Thrown (as a pointer) by BackgroundTask::abort; the thread execution
// catches it, reports both texts and deletes it.
struct AbortedException
{
    QString reason;
    QString details;
};
} // namespace BackgroundTaskInternal

// Long work run once on a pool thread. A task class takes its inputs as Qt
// properties, works in doTask(), reports through the signals below and
// returns its result. Classes are created by name through
// BackgroundTaskRegistry, so each has a Q_INVOKABLE constructor without
// arguments that starts no work.
//
// Errors leave doTask() only through abort() or a thrown ExceptionBase*.
class BackgroundTask : public QObject
{
    Q_OBJECT

public:
    BackgroundTask();
    // Cancels (ending a registered child's process tree) before going away.
    ~BackgroundTask() override;

    virtual QVariant doTask() = 0;
    // Callable from any thread, any number of times. Overrides call this first.
    virtual void cancel();

    bool isCancelled() const;
    // Never returns: throws a new BackgroundTaskInternal::AbortedException*.
    [[noreturn]] void abort(const QString &reason, const QString &details);
    // The child being waited on, so that a cancel ends it; null clears it.
    void setProcess(QProcess *process);

signals:
    void progressUpdate(int progress, const QString &statusText, const QString &pleaseWaitText);
    void progressUpdate(int progress);
    void statusTextUpdate(const QString &text);
    void pleaseWaitTextUpdate(const QString &text);
    void partialResult(const QVariant &result);
    void taskCancelled();

private:
    void cancelLocked();

    // A standard mutex, which the thread sanitizer sees, unlike QMutex: the
    // flag is set on the owner's thread and read on the pool thread.
    mutable std::mutex mMutex;
    bool mCancelled = false;
    qint64 mPid = 0;
};

// The task classes known by name; filled once by its constructor.
class BackgroundTaskRegistry
{
public:
    BackgroundTaskRegistry();

    // A new task of that exact class name, owned by the caller; null when
    // the name is unknown or the class has no invocable constructor.
    BackgroundTask *createTask(const QString &name);
    QStringList listKnownTasks() const;

    template<typename T> void registerTask()
    {
        QMutexLocker lock(&mMutex);
        T instance;
        registerMetaObject(instance.metaObject(), Q_FUNC_INFO);
    }

private:
    void registerMetaObject(const QMetaObject *meta, const char *function);

    mutable QMutex mMutex;
    QMap<QString, const QMetaObject *> mTasks;
};
