#pragma once

#include "common/protocol/exceptionbase.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class BackgroundTaskProgress;
class BackgroundTaskRunner;
class BackgroundTaskRunnerImpl;
class Exception;

namespace BackgroundTaskInternal {
class BackgroundTaskHandle;
}

// The one entry of background work for the rest of the program: a caller
// names a task type, what to run (a command line or a task class with its
// parameters), two texts for the user and a receiver with the plain names
// of its result and partial-result slots. The manager numbers the task,
// queues or starts it on the local or the remote runner (by type), arms a
// time-out for some types and calls the receiver's slots by name on the GUI
// thread: (QVariant output, bool ok) for a thread task, (QStringList output,
// int exitCode, bool ok) for a process task, (QVariant result) for a partial
// result. Runner errors, exceptions and aborts become Exception reports
// (5082, 5081, 5083). GUI thread only.
class BackgroundTaskManager : public QObject
{
    Q_OBJECT

public:
    enum TaskType {
        StaticCodeCheck = 0,
        SourceFiles = 1,
        Unused2 = 2,
        MpiWrapper = 3,
        Unused4 = 4,
        BackendArchive = 5,
        NodeScan = 6,
        Unused7 = 7,
        SourceLines = 8,
        SpeAvailabilityCheck = 9,
        // A file of input for the program, read on the current portal's host.
        InputFile = 10,
    };
    Q_ENUM(TaskType)
    enum TaskProcessOrThread { Process = 0, Thread = 1 };
    enum TaskLocation { Local = 0, Remote = 1 };

    static constexpr int defaultStaticCheckTimeoutMs = 120000;
    static constexpr int defaultMpiWrapperTimeoutMs = 30000;

    // Tests make their own with short time-outs; the program uses getInstance().
    explicit BackgroundTaskManager(int staticCheckTimeoutMs = defaultStaticCheckTimeoutMs,
                                   int mpiWrapperTimeoutMs = defaultMpiWrapperTimeoutMs);
    ~BackgroundTaskManager() override;

    static BackgroundTaskManager *getInstance();

    // Tells the user, once per run, that the static code check takes long
    // and offers to turn it off; the box is the GUI's (common/tasks/ui),
    // which calls staticCheckTimeoutBoxClosed() when it closes. Until it is
    // set nothing is shown.
    using StaticCheckNotice = std::function<void(BackgroundTaskManager *manager)>;
    static void setStaticCheckNotice(StaticCheckNotice notice);

    // The progress object is the caller's; null without withProgress.
    BackgroundTaskProgress *addThreadTaskWP(TaskType type, const QString &taskClassName,
                                            QMap<QString, QVariant> params, const QString &name,
                                            const QString &pleaseWaitText, QObject *receiver,
                                            const char *slot, const char *partialResultSlot,
                                            bool withProgress);
    void addThreadTask(TaskType type, const QString &taskClassName, QMap<QString, QVariant> params,
                       const QString &name, const QString &pleaseWaitText, QObject *receiver,
                       const char *slot, const char *partialResultSlot);
    BackgroundTaskProgress *addProcessTaskWP(TaskType type, const QString &command,
                                             const QString &name, const QString &pleaseWaitText,
                                             QObject *receiver, const char *slot,
                                             bool withProgress);
    void addProcessTask(TaskType type, const QString &command, const QString &name,
                        const QString &pleaseWaitText, QObject *receiver, const char *slot);

    void cancelTask(int id);
    void killAll(TaskType type);
    void killAll(TaskType type, QObject *receiver);
    void notifyDisplayingPleaseWait(int id);

    int numTasks() const;
    int numTasks(TaskType type) const;
    bool isAtCapacity() const;
    bool canQueueTaskType(TaskType type) const;
    int getTimeoutForTaskType(TaskType type) const;
    static TaskLocation getTaskLocationForType(TaskType type);
    QString getStatusText() const { return mStatusText; }
    BackgroundTaskRunner *remoteRunner() const { return mRemoteRunner.get(); }
    BackgroundTaskRunnerImpl *localRunner() const { return mLocalRunner.get(); }
    // Whether the static-check notice has been shown in this run.
    bool staticCheckNoticeShown() const { return mStaticCheckNoticeShown; }

    void shutdown();

signals:
    void statusTextChanged(const QString &text);
    // The exception lives only during the emission: connect directly.
    void reportException(Exception *e);

public slots:
    void onPortalConnectionAboutToChange();
    void onPortalConnectionChanged();
    // Cancels the static checks when the user turned checking off in the notice.
    void staticCheckTimeoutBoxClosed(int);

private slots:
    void receiveProcessFinished(int id, const QStringList &output, int exitcode, bool normalExit);
    void receiveTaskProgressUpdate(int id, int progress, const QString &statusText,
                                   const QString &pleaseWaitText);
    void receiveTaskAborted(int id, const QString &reason, const QString &details);
    void receiveTaskPartialResult(int id, const QVariant &result);
    void receiveTaskFinished(int id, const QVariant &output, bool success);
    void receiveTaskTimedOut();
    void receiveErrorReport(int id, const QString &function, const QString &message);
    void receiveExceptionReport(int id, const ExceptionBase &e);
    void killAllFor(QObject *obj);

private:
    using Handle = BackgroundTaskInternal::BackgroundTaskHandle;

    BackgroundTaskProgress *addTask(TaskType type, bool process, const QString &task,
                                    const QVariantMap &params, const QString &name,
                                    const QString &pleaseWaitText, QObject *receiver,
                                    const char *slot, const char *partialResultSlot,
                                    bool withProgress);
    template<typename Runner> void connectRunner(Runner *runner);
    void createRemoteRunner();
    void execTask(Handle *handle);
    bool handOver(Handle *handle);
    // Delivers an end to the receiver, deletes the handle and starts what waits.
    void endTask(Handle *handle, const QStringList &lines, int exitcode, const QVariant &output,
                 bool ok);
    void failTask(Handle *handle);
    Handle *runningHandle(int id) const;
    template<typename Match> void cancelMatching(Match match);
    void updateStatusText();
    void staticCheckTimedOut(Handle *handle);
    void defaultTaskTimedOut(Handle *handle);
    BackgroundTaskProgress *createProgress(Handle *handle);
    void emitException(int code, const QString &message, const ExceptionBase *cause);

    int mNextId = 0;
    const int mCapacity = 4;
    const int mStaticCheckTimeoutMs;
    const int mMpiWrapperTimeoutMs;
    QList<Handle *> mQueue; // owned
    QList<Handle *> mRunning; // owned
    QHash<int, Handle *> mRunningById;
    std::unique_ptr<BackgroundTaskRunner> mRemoteRunner;
    std::unique_ptr<BackgroundTaskRunnerImpl> mLocalRunner;
    bool mStaticCheckNoticeShown = false;
    QString mStatusText;
    bool mShuttingDown = false;
};
