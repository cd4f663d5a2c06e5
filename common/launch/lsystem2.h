#pragma once

#include "common/launch/launchparams.h"
#include "common/launch/proxycache.h"
#include "common/launch/shutdownstep.h"
#include "common/launch/systeminfo.h"
#include "common/portal/maybe.h"
#include "common/portal/portalobject.h"
#include "common/utils/attachlist.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The front end's proxy of the launch system of one debugging session
// ("launch::internal::LSystem2Impl", provided by the remote daemon): it
// starts the job, the tree server and the debugger starter, delivers every
// command to the back ends (sendMessage) and hands back every message they
// send (receiveMessage). One per session, created and driven by VSystem2.
//
// Commands return whether the call was delivered; queries return the
// launch system's answer, invalid when none came. The answers that do not
// change during a session are kept after the first valid one.
class LSystem2 : public PortalObject
{
    Q_OBJECT

public:
    LSystem2(Portal *portal, QObject *parent);
    ~LSystem2() override;

    void relaySignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    virtual bool init(int launchContextId);
    virtual Maybe<bool> isQuickRestartSupported();
    virtual Maybe<bool> isQuickRestartAvailable();
    virtual bool initLaunchHandler();
    virtual Maybe<bool> isStartupLaunchHandler();
    virtual Maybe<bool> isImmediateLaunch();
    virtual Maybe<bool> isBulkLaunch();
    virtual Maybe<bool> isProcTableNeeded();
    virtual Maybe<bool> startQuickRestart();
    virtual Maybe<bool> needsBackendTarball();
    virtual bool checkLaunchEnvironment();
    virtual Maybe<QString> getUdaPluginLibrary();
    // Empties the getUdaPluginLibrary answer first, even when no call is made.
    virtual bool detectUdaPluginLibrary(const QString &target);
    virtual bool decideOnTargetArchitecture(const QString &realTarget);
    virtual Maybe<SystemInfo::TargetArchitecture> getTargetArchitecture();
    virtual Maybe<QString> getDebuggerName();
    virtual bool setDebuggerName(const QString &debuggerName);
    virtual Maybe<bool> initFileNames();
    virtual Maybe<bool> debugStarterProcess();
    virtual Maybe<bool> hasExperimentalProctableSupport();
    virtual bool launch(const LaunchParams &launchParams, const QStringList &extraTargetEnvironment);
    virtual Maybe<int> getSession();
    virtual Maybe<QString> getSessionFileName();
    virtual Maybe<uint> getUserPort();
    virtual Maybe<QString> getUserConnectionDetails();
    virtual bool writeTopologyFile(const AttachList &attachList);
    virtual Maybe<QString> getHostName();
    virtual Maybe<QStringList> getEnvironment(const QStringList &baseEnv);
    virtual Maybe<QStringList> getKivDebuggerEnvironment();
    virtual Maybe<QStringList> getKivDebuggerArguments();
    virtual Maybe<bool> hasTreeServerStream();
    virtual Maybe<bool> startTreeServer(const QList<int> &ports, const QString &log,
                                        const QString &extendedLogInfo,
                                        const QString &remoteLogDir);
    // Does not wait for the launch system to finish.
    virtual bool writeToLog(const QString &header, const QString &message);
    virtual Maybe<AttachList> resolveHostNames(const AttachList &attachList);
    virtual Maybe<bool> needToResolveHostNames();
    virtual Maybe<bool> letVSystemBroadcastInit();
    virtual Maybe<QVariantMap> getBroadcastInitParameters(bool firstProcess, bool manualLaunch,
                                                          const LaunchParams &launchParams,
                                                          const QStringList &extraTargetEnvironment);
    virtual Maybe<QVariantMap> getBroadcastInitialDataParameters();
    virtual bool startDebuggerStarter(const AttachList &attachList,
                                      const QSet<QString> &hostsWithDebuggers);
    virtual Maybe<bool> isDebuggerStarterNull();
    virtual Maybe<bool> hasMpiRunProcess();
    virtual Maybe<QString> getMpiRunProcessCommandName();
    // One command to the back ends; does not wait for its delivery.
    virtual bool sendMessage(const QString &message);
    virtual bool quiesce();
    virtual bool shutdown2(ShutdownStep::Enum step1, ShutdownStep::Enum step2);
    virtual bool shutdown(ShutdownStep::Enum step);
    // Does not wait for the launch system to finish.
    virtual bool replenishQuota();
    virtual Maybe<bool> wasBackendOutOfMemory();

signals:
    void treeServerRawXmlException(const QString &message);
    void treeServerFinished(const QString &message);
    void treeServerForwardStderr(const QString &text);
    // The text of one message from the back ends.
    void receiveMessage(const QString &message);
    // Answered at once, inside the proxy, with replenishQuota.
    void quotaNeedsReplenishing();
    void treeServerLogName(const QString &name);

private:
    launch::internal::ResultCache<bool> m_startupLaunchHandler;
    launch::internal::ResultCache<bool> m_immediateLaunch;
    launch::internal::ResultCache<QString> m_udaPluginLibrary;
    launch::internal::ResultCache<bool> m_debugStarterProcess;
    launch::internal::ResultCache<bool> m_experimentalProctableSupport;
};
