#pragma once

#include "common/protocol/exception.h"
#include "common/tasks/backgroundtask.h"
#include "common/utils/singleton.h"

#include <QAtomicInt>
#include <QAtomicPointer>
#include <QProcess>
#include <QThread>

#include <stdexcept>

// Task classes of the tests, each showing one way a run can go. Moc'ed
// through the test source that includes this header last.

// Reports a status text, a please-wait text, progress with and without
// texts and a partial result, then returns its parameters.
class EchoTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QStringList items READ items WRITE setItems)

public:
    Q_INVOKABLE EchoTask() = default;
    QString text() const { return mText; }
    void setText(const QString &text) { mText = text; }
    QStringList items() const { return mItems; }
    void setItems(const QStringList &items) { mItems = items; }

    QVariant doTask() override
    {
        emit statusTextUpdate(QStringLiteral("status"));
        emit pleaseWaitTextUpdate(QStringLiteral("wait"));
        emit progressUpdate(40);
        emit progressUpdate(50, QStringLiteral("s"), QStringLiteral("w"));
        emit partialResult(QStringLiteral("part"));
        return QVariantList {mText, mItems};
    }

private:
    QString mText = QStringLiteral("default");
    QStringList mItems;
};

// Runs until cancelled; records whether the cancel was there from the start.
class WaitForCancelTask : public BackgroundTask
{
    Q_OBJECT

public:
    Q_INVOKABLE WaitForCancelTask() = default;
    static QAtomicInt &cancelledAtStart()
    {
        static QAtomicInt value;
        return value;
    }
    static QAtomicInt &entered()
    {
        static QAtomicInt value;
        return value;
    }

    QVariant doTask() override
    {
        entered().fetchAndAddOrdered(1);
        cancelledAtStart().storeRelease(isCancelled() ? 1 : 0);
        while (!isCancelled())
            QThread::msleep(5);
        return QStringLiteral("stopped");
    }
};

// Returns at once; notes the thread it is destroyed on.
class RecordsItsEndTask : public BackgroundTask
{
    Q_OBJECT

public:
    Q_INVOKABLE RecordsItsEndTask() = default;
    ~RecordsItsEndTask() override { destroyedOn().storeRelease(QThread::currentThread()); }
    static QAtomicPointer<QThread> &destroyedOn()
    {
        static QAtomicPointer<QThread> thread;
        return thread;
    }
    QVariant doTask() override { return QStringLiteral("done"); }
};

class AbortingTask : public BackgroundTask
{
    Q_OBJECT

public:
    Q_INVOKABLE AbortingTask() = default;
    QVariant doTask() override { abort(QStringLiteral("reason"), QStringLiteral("details")); }
};

class ThrowingTask : public BackgroundTask
{
    Q_OBJECT

public:
    Q_INVOKABLE ThrowingTask() = default;
    QVariant doTask() override { throw new Exception(42, QStringLiteral("inner trouble")); }
};

class StdThrowingTask : public BackgroundTask
{
    Q_OBJECT

public:
    Q_INVOKABLE StdThrowingTask() = default;
    QVariant doTask() override { throw std::runtime_error("not a task error"); }
};

// Waits on a shell that has started a child of its own; the pids of both
// are the partial result, sent once the shell is registered.
class ShellTreeTask : public BackgroundTask
{
    Q_OBJECT

public:
    Q_INVOKABLE ShellTreeTask() = default;
    QVariant doTask() override
    {
        QProcess shell;
        shell.start(QStringLiteral("sh"),
                    {QStringLiteral("-c"), QStringLiteral("sleep 60 & echo $!; sleep 60")});
        if (!shell.waitForStarted(10000) || !shell.waitForReadyRead(10000))
            return QVariant();
        setProcess(&shell);
        emit partialResult(QVariantList {static_cast<qint64>(shell.processId()),
                                         shell.readLine().trimmed().toLongLong()});
        shell.waitForFinished(-1);
        setProcess(nullptr);
        return QVariant();
    }
};

inline void registerTestTasks()
{
    BackgroundTaskRegistry *registry = Singleton<BackgroundTaskRegistry>::instance();
    registry->registerTask<EchoTask>();
    registry->registerTask<WaitForCancelTask>();
    registry->registerTask<AbortingTask>();
    registry->registerTask<ThrowingTask>();
    registry->registerTask<StdThrowingTask>();
    registry->registerTask<ShellTreeTask>();
    registry->registerTask<RecordsItsEndTask>();
}
