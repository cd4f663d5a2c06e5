#pragma once

#include "common/portal/portalobject.h"

#include <QString>

// The front end's proxy of "RemoteFileSystemWatcherImpl": watches paths on
// the portal's host and reports directories whose content changed.
class RemoteFileSystemWatcher : public PortalObject
{
    Q_OBJECT

public:
    RemoteFileSystemWatcher(Portal *portal, QObject *parent);
    ~RemoteFileSystemWatcher() override;

    void relaySignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    virtual bool addPath(const QString &path);
    virtual bool removePath(const QString &path);
    virtual bool clear();

signals:
    void directoryChanged(const QString &path);
};
