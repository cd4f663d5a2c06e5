#pragma once

#include "common/portal/remotedirectoryinfo.h"
#include "common/utils/objectlooker.h"

#include <QString>

#include <memory>

namespace getremotedirectoryinfo {
struct ResultChannel;
}

// Lists directories of the portal's host without blocking: a request
// returns at once, the listing runs on Qt's global thread pool and the
// result comes back as remoteDirectoryInfo() in the worker's own thread.
// No request id is carried: the directory record inside each result tells
// which request it answers. Lives behind the portal under the class name
// "GetRemoteDirectoryInfoWorkerImpl".
class GetRemoteDirectoryInfoWorkerImpl : public ObjectLooker
{
    Q_OBJECT

public:
    explicit GetRemoteDirectoryInfoWorkerImpl(QObject *parent = nullptr);
    // Listings still running finish, and their results are dropped.
    ~GetRemoteDirectoryInfoWorkerImpl() override;

signals:
    void remoteDirectoryInfo(const RemoteDirectoryInfo &);

public slots:
    void getRemoteDirectoryInfo(const QString &path);

private:
    std::shared_ptr<getremotedirectoryinfo::ResultChannel> m_channel;
};
