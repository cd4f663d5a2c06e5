#pragma once

#include "common/launch/hostinfomap.h"
#include "common/launch/launchconfig.h"
#include "common/launch/mpiversioninfo.h"
#include "common/launch/proxycache.h"
#include "common/portal/maybe.h"
#include "common/portal/portalobject.h"
#include "common/protocol/exceptionbase.h"
#include "common/utils/attachlist.h"

#include <QByteArray>
#include <QString>

// The front end's proxy of the launch context of one debugging session
// ("launch::internal::LaunchContextImpl", provided by the remote daemon): it
// holds the session's launch configuration, knows the MPI implementation and
// its MPI_COMM_WORLD text, and reports the job's start-up, queue and
// shutdown. The launch system finds it by the object id handed to
// LSystem2::init. The configuration, the MPI description and the
// communicator text are kept after their first valid answer.
class LaunchContext : public PortalObject
{
    Q_OBJECT

public:
    LaunchContext(Portal *portal, QObject *parent);
    ~LaunchContext() override;

    void relaySignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    virtual bool init(const LaunchConfig &config);
    virtual Maybe<LaunchConfig> getConfig();
    virtual Maybe<LaunchConfig> getPureConfig();
    virtual Maybe<MPIVersionInfo> getMPIVersionInfo();
    virtual Maybe<QString> getCommWorldStr();
    virtual bool internalException(const ExceptionBase &exception, int trace);
    // The user gave up waiting for a queued job.
    virtual bool emitQueueJobCancelled();
    virtual bool emitShutdownDialogDestroyed();
    virtual bool emitTerminateAndKill();
    virtual Maybe<QString> getTarballFileName();

signals:
    void reportException(const ExceptionBase &exception);
    void startupMessage(const QString &message);
    void queueJobSubmitted();
    void queueSetJobId(const QString &jobId);
    void attachFailed(const QString &message);
    void setAttachList(const AttachList &attachList, bool complete);
    void beginDebuggerStarter(const AttachList &attachList);
    void hostMapAvailable(const HostInfoMap &hostMap);
    void nodeInfoAvailable(const QString &host, const QString &info);
    void receiveOutput(const QString &host, const QString &stream, const QByteArray &output,
                       const QString &source);
    void shutdownDialogShow();
    void shutdownDialogEnableTerminate(bool enable);
    void shutdown3();
    void logMsg(const QString &header, const QString &message);

private:
    launch::internal::ResultCache<LaunchConfig> m_config;
    launch::internal::ResultCache<LaunchConfig> m_pureConfig;
    launch::internal::ResultCache<MPIVersionInfo> m_mpiVersionInfo;
    launch::internal::ResultCache<QString> m_commWorld;
};
