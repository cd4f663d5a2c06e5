#include "launchcontext.h"

#include "proxysupport_p.h"

using launch::internal::command;
using launch::internal::query;

LaunchContext::LaunchContext(Portal *portal, QObject *parent)
    : PortalObject(portal, parent)
{
    bindToImpl(QStringLiteral("launch::internal::LaunchContextImpl"));
}

LaunchContext::~LaunchContext() = default;

void LaunchContext::relaySignal(const QString &signature, const QVariantList &arguments)
{
    relayToSignal(signature, arguments);
}

bool LaunchContext::init(const LaunchConfig &config)
{
    return command(this, "init", false, Q_ARG(LaunchConfig, config));
}

Maybe<LaunchConfig> LaunchContext::getConfig()
{
    return m_config.get(this,
                        [this] { return query<LaunchConfig>(this, "getConfig", "LaunchConfig"); });
}

Maybe<LaunchConfig> LaunchContext::getPureConfig()
{
    return m_pureConfig.get(
        this, [this] { return query<LaunchConfig>(this, "getPureConfig", "LaunchConfig"); });
}

Maybe<MPIVersionInfo> LaunchContext::getMPIVersionInfo()
{
    return m_mpiVersionInfo.get(this, [this] {
        return query<MPIVersionInfo>(this, "getMPIVersionInfo", "MPIVersionInfo");
    });
}

Maybe<QString> LaunchContext::getCommWorldStr()
{
    return m_commWorld.get(this,
                           [this] { return query<QString>(this, "getCommWorldStr", "QString"); });
}

bool LaunchContext::internalException(const ExceptionBase &exception, int trace)
{
    return command(this, "internalException", false, Q_ARG(ExceptionBase, exception),
                   Q_ARG(int, trace));
}

bool LaunchContext::emitQueueJobCancelled()
{
    return command(this, "emitQueueJobCancelled", false);
}

bool LaunchContext::emitShutdownDialogDestroyed()
{
    return command(this, "emitShutdownDialogDestroyed", false);
}

bool LaunchContext::emitTerminateAndKill()
{
    return command(this, "emitTerminateAndKill", false);
}

Maybe<QString> LaunchContext::getTarballFileName()
{
    return query<QString>(this, "getTarballFileName", "QString");
}
