/*
 * Forwards questions about MPI versions, launch detection and attach node lists by name to the
 * bound implementation, and relays its signals. Questions go through query and come back as a
 * Maybe; printMpiList, resetQuickRestart and setReverseConnectEnabled go through command and
 * return only a bool. Nothing is cached here, so each call asks again.
 */
#include "sessionlaunch.h"

#include "proxysupport_p.h"

using launch::internal::command;
using launch::internal::query;

SessionLaunch::SessionLaunch(Portal *portal, QObject *parent)
    : PortalObject(portal, parent)
{
    bindToImpl(QStringLiteral("launch::internal::SessionLaunchImpl"));
}

SessionLaunch::~SessionLaunch() = default;

void SessionLaunch::relaySignal(const QString &signature, const QVariantList &arguments)
{
    relayToSignal(signature, arguments);
}

Maybe<BoolQStringQPair> SessionLaunch::checkAttachNodeList(const QString &listFileName)
{
    // The result type is given twice, as template argument and as text; the two must be changed
    // together.
    return query<BoolQStringQPair>(this, "checkAttachNodeList", "BoolQStringQPair",
                                   Q_ARG(QString, listFileName));
}

Maybe<BriskLaunchDetectionResult>
SessionLaunch::detectBriskLaunch(const QString &mpiNameFromArgs, const QString &mpirunCommand,
                                 bool forceMpiexec, const QString &friendlyToolName,
                                 const QString &launcherFilename,
                                 const QStringList &mpirunArguments)
{
    // The arguments are matched by position and type. Four of them are QString, so swapping
    // mpiNameFromArgs with mpirunCommand, or friendlyToolName with launcherFilename, would compile
    // and go unnoticed.
    return query<BriskLaunchDetectionResult>(
        this, "detectBriskLaunch", "BriskLaunchDetectionResult", Q_ARG(QString, mpiNameFromArgs),
        Q_ARG(QString, mpirunCommand), Q_ARG(bool, forceMpiexec), Q_ARG(QString, friendlyToolName),
        Q_ARG(QString, launcherFilename), Q_ARG(QStringList, mpirunArguments));
}

Maybe<MPIVersionInfo> SessionLaunch::getMPIVersionInfo(const QString &mpiName,
                                                       const LaunchConfig &launchConfig)
{
    return query<MPIVersionInfo>(this, "getMPIVersionInfo", "MPIVersionInfo",
                                 Q_ARG(QString, mpiName), Q_ARG(LaunchConfig, launchConfig));
}

Maybe<QStringList> SessionLaunch::getMPIVersionList(bool displayNames)
{
    return query<QStringList>(this, "getMPIVersionList", "QStringList",
                              Q_ARG(bool, displayNames));
}

Maybe<QStringList> SessionLaunch::getMPIVersionList()
{
    // Names the overload without parameters, so the implementation decides which kind of names it
    // returns; no value for displayNames is chosen here.
    return query<QStringList>(this, "getMPIVersionList", "QStringList");
}

Maybe<QStringList> SessionLaunch::getValidMpiVersions(const LaunchConfig &config)
{
    return query<QStringList>(this, "getValidMpiVersions", "QStringList",
                              Q_ARG(LaunchConfig, config));
}

Maybe<QString> SessionLaunch::getMPIVersionDisplayNameToConfigName(const QString &mpiDisplayName)
{
    return query<QString>(this, "getMPIVersionDisplayNameToConfigName", "QString",
                          Q_ARG(QString, mpiDisplayName));
}

Maybe<QString> SessionLaunch::getMPIVersionConfigNameToDisplayName(const QString &mpiConfigName)
{
    return query<QString>(this, "getMPIVersionConfigNameToDisplayName", "QString",
                          Q_ARG(QString, mpiConfigName));
}

Maybe<QString> SessionLaunch::getFormattedMpiList(QStringList &mpiNames, const QString &prefix)
{
    // The type is spelled out with its "&" because the parameter is a non-const reference. Qt
    // treats "const QStringList &" and "QStringList" as the same in a signature, but
    // "QStringList&" as a different type.
    return query<QString>(this, "getFormattedMpiList", "QString",
                          LAUNCH_ARG("QStringList&", mpiNames), Q_ARG(QString, prefix));
}

bool SessionLaunch::printMpiList()
{
    // The bool does not carry the list; a caller that needs the text itself uses
    // getFormattedMpiList.
    return command(this, "printMpiList", false);
}

bool SessionLaunch::resetQuickRestart()
{
    return command(this, "resetQuickRestart", false);
}

bool SessionLaunch::setReverseConnectEnabled(bool enabled)
{
    return command(this, "setReverseConnectEnabled", false, Q_ARG(bool, enabled));
}

Maybe<bool> SessionLaunch::isCrayWorkloadManagerSlurm()
{
    // There are three outcomes: true, false and no valid answer. A caller must decide what the
    // third means to it rather than read it as a plain no.
    return query<bool>(this, "isCrayWorkloadManagerSlurm", "bool");
}
