#pragma once

#include "common/portal/maybe.h"
#include "common/portal/portalobject.h"
#include "common/protocol/exceptionbase.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The front end's proxy of "BackgroundTaskRunnerImpl": runs background tasks
// (external commands and named in-process tasks) on the portal's host under
// ids that the background task manager chooses; every signal carries the id
// first.
class BackgroundTaskRunner : public PortalObject
{
    Q_OBJECT

public:
    BackgroundTaskRunner(Portal *portal, QObject *parent);
    ~BackgroundTaskRunner() override;

    void relaySignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    // Started only when the answer is valid and true.
    virtual Maybe<bool> doProcessTask(int id, const QString &cmd);
    virtual Maybe<bool> doThreadTask(int id, const QString &bgTaskName,
                                     const QVariantMap &properties);
    virtual bool cancelTask(int id);
    // Cancels every task of the runner.
    virtual bool shutdown();

signals:
    void processTaskFinished(int id, const QStringList &output, int exitcode, bool normalExit);
    void threadTaskFinished(int id, const QVariant &output, bool success);
    void errorReport(int id, const QString &function, const QString &message);
    void exceptionReport(int id, const ExceptionBase &e);
    void abortReport(int id, const QString &reason, const QString &details);
    void progressUpdate(int id, int progress, const QString &statusText,
                        const QString &pleaseWaitText);
    void partialResult(int id, const QVariant &result);
};
