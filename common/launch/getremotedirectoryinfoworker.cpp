#include "getremotedirectoryinfoworker.h"

#include "proxysupport_p.h"

using launch::internal::command;

GetRemoteDirectoryInfoWorker::GetRemoteDirectoryInfoWorker(Portal *portal, QObject *parent)
    : PortalObject(portal, parent)
{
    bindToImpl(QStringLiteral("GetRemoteDirectoryInfoWorkerImpl"));
}

GetRemoteDirectoryInfoWorker::~GetRemoteDirectoryInfoWorker() = default;

void GetRemoteDirectoryInfoWorker::relaySignal(const QString &signature,
                                               const QVariantList &arguments)
{
    relayToSignal(signature, arguments);
}

bool GetRemoteDirectoryInfoWorker::getRemoteDirectoryInfo(const QString &path)
{
    return command(this, "getRemoteDirectoryInfo", false, Q_ARG(QString, path));
}
