#pragma once

#include "common/protocol/exceptionbase.h"
#include "common/utils/objectlooker.h"

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class BackgroundTaskThread;

// Runs the background tasks that the task manager hands over by id: a
// process task (one command line, standard error merged into standard
// output, ends with its lines and exit code) or a thread task (a task class
// named by its class name, run on the global pool). It never queues or times
// out: that is the manager's. The manager owns one in process; the portal
// creates more by the class name "BackgroundTaskRunnerImpl", so the public
// slots and the signals are its portal interface. Id -1 in a report means
// no known task.
class BackgroundTaskRunnerImpl : public ObjectLooker
{
    Q_OBJECT

public:
    explicit BackgroundTaskRunnerImpl(QObject *parent = nullptr);
    // Copies nothing: the portal's meta-type creation needs it.
    BackgroundTaskRunnerImpl(const BackgroundTaskRunnerImpl &);
    ~BackgroundTaskRunnerImpl() override;

    // Makes the class creatable by name in every in-process portal.
    static void registerWithPortal();

signals:
    void processTaskFinished(int id, const QStringList &output, int exitcode, bool normalExit);
    void threadTaskFinished(int id, const QVariant &output, bool success);
    void errorReport(int id, const QString &function, const QString &message);
    void exceptionReport(int id, const ExceptionBase &e);
    void abortReport(int id, const QString &reason, const QString &details);
    void progressUpdate(int id, int progress, const QString &statusText,
                        const QString &pleaseWaitText);
    void partialResult(int id, const QVariant &result);

public slots:
    // False without side effects for a running id, a blank command, a
    // command without a program, or after shutdown.
    bool doProcessTask(int id, const QString &cmd);
    // False for a running id, an empty class name or after shutdown; an
    // unknown class ends unsuccessfully on the pool.
    bool doThreadTask(int id, const QString &bgTaskName, const QVariantMap &properties);
    // Kills the process at once or cancels the thread task; the ordinary end
    // report follows.
    void cancelTask(int id);
    // For good: kills and cancels everything; nothing is reported any more.
    void shutdown();

private slots:
    QProcess *processForId(int id);
    void receiveProcessError(QProcess::ProcessError errorReport);
    void receiveProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void receiveThreadFinished(int taskId, bool success, const QVariant &output);
    void receiveThreadAborted(int taskId, const QString &reason, const QString &details);
    void receiveThreadException(int taskId, const ExceptionBase &e);

private:
    QMap<QProcess *, int> mProcessToId;
    QMap<int, BackgroundTaskThread *> mIdToThread;
    bool mShuttingDown = false;
};

Q_DECLARE_METATYPE(BackgroundTaskRunnerImpl)

// Splits process output into lines: a line ends at a line feed, dropped with
// a carriage return right before it; empty lines stay; the last line needs
// no line feed.
QStringList splitOutputLines(const QByteArray &output);
