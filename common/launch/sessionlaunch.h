#pragma once

#include "common/launch/brisklaunchdetectionresult.h"
#include "common/launch/launchconfig.h"
#include "common/launch/mpiversioninfo.h"
#include "common/launch/reverseconnectrequest.h"
#include "common/portal/maybe.h"
#include "common/portal/portalobject.h"
#include "common/streams/boolqstringqpair.h"

#include <QString>
#include <QStringList>

// The front end's proxy of the session launcher of a portal
// ("launch::internal::SessionLaunchImpl", provided by the remote daemon). It
// answers what comes before any session: the known MPI implementations and
// their names and descriptions, Brisk Launch detection, node list checks,
// Slurm on Cray; and it reports reverse-connect requests of jobs that want
// the front end to connect back. Each portal owns one (Portal::sessionLaunch).
class SessionLaunch : public PortalObject
{
    Q_OBJECT

public:
    SessionLaunch(Portal *portal, QObject *parent);
    ~SessionLaunch() override;

    void relaySignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    // A success flag and a message.
    virtual Maybe<BoolQStringQPair> checkAttachNodeList(const QString &listFileName);
    virtual Maybe<BriskLaunchDetectionResult>
    detectBriskLaunch(const QString &mpiNameFromArgs, const QString &mpirunCommand,
                      bool forceMpiexec, const QString &friendlyToolName,
                      const QString &launcherFilename, const QStringList &mpirunArguments);
    virtual Maybe<MPIVersionInfo> getMPIVersionInfo(const QString &mpiName,
                                                    const LaunchConfig &launchConfig);
    virtual Maybe<QStringList> getMPIVersionList(bool displayNames);
    virtual Maybe<QStringList> getMPIVersionList();
    virtual Maybe<QStringList> getValidMpiVersions(const LaunchConfig &config);
    virtual Maybe<QString> getMPIVersionDisplayNameToConfigName(const QString &mpiDisplayName);
    virtual Maybe<QString> getMPIVersionConfigNameToDisplayName(const QString &mpiConfigName);
    virtual Maybe<QString> getFormattedMpiList(QStringList &mpiNames, const QString &prefix);
    virtual bool printMpiList();
    virtual bool resetQuickRestart();
    virtual bool setReverseConnectEnabled(bool enabled);
    virtual Maybe<bool> isCrayWorkloadManagerSlurm();

signals:
    void reverseConnectionsAvailable(const ReverseConnectRequestList &requests);
};
