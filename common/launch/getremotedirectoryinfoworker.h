#pragma once

#include "common/portal/portalobject.h"
#include "common/portal/remotedirectoryinfo.h"

#include <QString>

// The front end's proxy of "GetRemoteDirectoryInfoWorkerImpl": lists one
// directory of the portal's host in the background; the listing arrives as
// remoteDirectoryInfo.
class GetRemoteDirectoryInfoWorker : public PortalObject
{
    Q_OBJECT

public:
    GetRemoteDirectoryInfoWorker(Portal *portal, QObject *parent);
    ~GetRemoteDirectoryInfoWorker() override;

    void relaySignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    virtual bool getRemoteDirectoryInfo(const QString &path);

signals:
    void remoteDirectoryInfo(const RemoteDirectoryInfo &info);
};
