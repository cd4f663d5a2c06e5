#include "getremotedirectoryinfoworkerimpl.h"

#include "common/utils/threadhandoff.h"

#include <QFileInfo>
#include <QRunnable>
#include <QThreadPool>

#include <mutex>

namespace getremotedirectoryinfo {

// The way back from the pool to a worker that may be destroyed meanwhile:
// a listing posts its result only while the worker still exists, and the
// worker cannot go away while a result is being posted.
struct ResultChannel
{
    // A standard mutex, which the thread sanitizer sees, unlike QMutex.
    std::mutex mutex;
    GetRemoteDirectoryInfoWorkerImpl *worker = nullptr;
};

} // namespace getremotedirectoryinfo

using getremotedirectoryinfo::ResultChannel;

namespace {

// A plain runnable, deleted by the pool on the pool's thread; it owns no Qt
// object, so nothing of Qt's object tree is touched off its thread.
class GetRemoteDirectoryInfoRunnable : public QRunnable
{
public:
    GetRemoteDirectoryInfoRunnable(const QString &path, std::shared_ptr<ResultChannel> channel)
        : m_path(path)
        , m_channel(std::move(channel))
    {
        setAutoDelete(true);
        // Handed to the pool once made.
        ThreadHandOff::release(this);
    }

    void run() override
    {
        ThreadHandOff::acquire(this);
        const RemoteDirectoryInfo info{QFileInfo(m_path)};
        const std::lock_guard<std::mutex> lock(m_channel->mutex);
        GetRemoteDirectoryInfoWorkerImpl *worker = m_channel->worker;
        if (!worker)
            return;
        // Queued: the signal is emitted in the worker's thread.
        ThreadHandOff::invokeMethod(
            worker, [worker, info]() { emit worker->remoteDirectoryInfo(info); },
            Qt::QueuedConnection);
    }

private:
    QString m_path;
    std::shared_ptr<ResultChannel> m_channel;
};

} // namespace

GetRemoteDirectoryInfoWorkerImpl::GetRemoteDirectoryInfoWorkerImpl(QObject *parent)
    : ObjectLooker(parent)
    , m_channel(std::make_shared<ResultChannel>())
{
    qRegisterMetaType<RemoteDirectoryInfo>("RemoteDirectoryInfo");
    m_channel->worker = this;
}

GetRemoteDirectoryInfoWorkerImpl::~GetRemoteDirectoryInfoWorkerImpl()
{
    const std::lock_guard<std::mutex> lock(m_channel->mutex);
    m_channel->worker = nullptr;
}

void GetRemoteDirectoryInfoWorkerImpl::getRemoteDirectoryInfo(const QString &path)
{
    QThreadPool::globalInstance()->start(new GetRemoteDirectoryInfoRunnable(path, m_channel), 0);
}
