#include "portalprocinfo.h"

#include "proxysupport_p.h"

using launch::internal::query;

PortalProcInfo::PortalProcInfo(Portal *portal, QObject *parent)
    : PortalObject(portal, parent)
{
    bindToImpl(QStringLiteral("PortalProcInfoImpl"));
}

PortalProcInfo::~PortalProcInfo() = default;

void PortalProcInfo::relaySignal(const QString &, const QVariantList &)
{
}

Maybe<int> PortalProcInfo::getParent(int pid)
{
    return query<int>(this, "getParent", "int", Q_ARG(int, pid));
}

Maybe<QString> PortalProcInfo::getName(int pid)
{
    return query<QString>(this, "getName", "QString", Q_ARG(int, pid));
}

Maybe<QString> PortalProcInfo::getExe(int pid)
{
    return query<QString>(this, "getExe", "QString", Q_ARG(int, pid));
}

Maybe<bool> PortalProcInfo::exists(int pid)
{
    return query<bool>(this, "exists", "bool", Q_ARG(int, pid));
}

Maybe<int> PortalProcInfo::sendSignal(int pid, int signal)
{
    return query<int>(this, "sendSignal", "int", Q_ARG(int, pid), Q_ARG(int, signal));
}
