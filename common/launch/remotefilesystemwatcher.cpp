#include "remotefilesystemwatcher.h"

#include "proxysupport_p.h"

using launch::internal::command;

RemoteFileSystemWatcher::RemoteFileSystemWatcher(Portal *portal, QObject *parent)
    : PortalObject(portal, parent)
{
    bindToImpl(QStringLiteral("RemoteFileSystemWatcherImpl"));
}

RemoteFileSystemWatcher::~RemoteFileSystemWatcher() = default;

void RemoteFileSystemWatcher::relaySignal(const QString &signature, const QVariantList &arguments)
{
    relayToSignal(signature, arguments);
}

bool RemoteFileSystemWatcher::addPath(const QString &path)
{
    return command(this, "addPath", false, Q_ARG(QString, path));
}

bool RemoteFileSystemWatcher::removePath(const QString &path)
{
    return command(this, "removePath", false, Q_ARG(QString, path));
}

bool RemoteFileSystemWatcher::clear()
{
    return command(this, "clear", false);
}
