#include "remotefilesystemwatcherimpl.h"

#include <QFileSystemWatcher>

RemoteFileSystemWatcherImpl::RemoteFileSystemWatcherImpl(QObject *parent)
    : ObjectLooker(parent)
    , m_watcher(new QFileSystemWatcher)
{
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &RemoteFileSystemWatcherImpl::directoryChanged);
}

RemoteFileSystemWatcherImpl::~RemoteFileSystemWatcherImpl()
{
    // The watcher may be reporting from the event loop that destroys us.
    m_watcher->disconnect(this);
    m_watcher->deleteLater();
}

void RemoteFileSystemWatcherImpl::addPath(const QString &path)
{
    if (path.isEmpty())
        return;
    m_watcher->addPath(path);
}

void RemoteFileSystemWatcherImpl::removePath(const QString &path)
{
    if (path.isEmpty())
        return;
    m_watcher->removePath(path);
}

void RemoteFileSystemWatcherImpl::clear()
{
    const QStringList files = m_watcher->files();
    if (!files.isEmpty())
        m_watcher->removePaths(files);
    const QStringList dirs = m_watcher->directories();
    if (!dirs.isEmpty())
        m_watcher->removePaths(dirs);
}
