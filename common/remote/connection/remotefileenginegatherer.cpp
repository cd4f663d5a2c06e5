#include "common/remote/connection/remotefileenginegatherer.h"

#include "common/remote/remotefileengine.h"
#include "common/remote/remotefileenginecache.h"

#include "common/launch/remotefilesystemwatcher.h"
#include "common/portal/portal.h"
#include "gui-util/remotefiledialog.h"
#include "gui-util/remotefilesystemmodel.h"

#include <QGuiApplication>
#include <QMetaObject>

namespace {

QString joinPath(const QString &directory, const QString &name)
{
    if (directory.endsWith(QLatin1Char('/')))
        return directory + name;
    return directory + QLatin1Char('/') + name;
}

// The listing as it reads under its canonical path C: the directory's own
// paths and every entry's paths rebased on C.
RemoteDirectoryInfo rebased(const RemoteDirectoryInfo &listing, const QString &canonical)
{
    RemoteDirectoryInfo copy = listing;
    copy.filePath = canonical;
    copy.absoluteFilePath = canonical;
    copy.path = listing.canonicalPath;
    copy.absolutePath = listing.canonicalPath;
    copy.symLinkTarget.clear();
    copy.isLink = false;
    for (RemoteFileInfo &entry : copy.contents) {
        const QString entryPath = joinPath(canonical, entry.fileName);
        entry.filePath = entryPath;
        entry.absoluteFilePath = entryPath;
        entry.canonicalFilePath = entryPath;
        entry.path = canonical;
        entry.absolutePath = canonical;
        entry.canonicalPath = canonical;
    }
    return copy;
}

} // namespace

MyRemoteFileInfoGatherer::MyRemoteFileInfoGatherer(QObject *parent)
    : RemoteFileInfoGatherer(parent)
{
    // Every new remote dialog starts from fresh listings.
    RemoteFileEngineCache::instance().clear();
    Portal *portal = Portal::getInstance();
    RemoteFileEngineCache::instance().followPortal(portal);
    mWatcher = new RemoteFileSystemWatcher(portal, this);
    // The caches are dropped before the directory is listed again: Qt calls
    // the two connections in this order.
    connect(mWatcher, &RemoteFileSystemWatcher::directoryChanged, RemoteFileEngineProxy::instance(),
            &RemoteFileEngineProxy::directoryChanged);
    connect(mWatcher, &RemoteFileSystemWatcher::directoryChanged, this,
            &MyRemoteFileInfoGatherer::directoryChanged);
    connect(this, &RemoteFileInfoGatherer::directoryLoaded, this, &MyRemoteFileInfoGatherer::setIdle);
}

MyRemoteFileInfoGatherer::~MyRemoteFileInfoGatherer()
{
    // The thread calls addPath(), this part's, and reads the engine's
    // caches: it ends before this part goes.
    stop();
    if (mBusy && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

void MyRemoteFileInfoGatherer::clear()
{
    if (!RemoteFileEngine::onGuiThread()) {
        QMetaObject::invokeMethod(this, "clear", Qt::QueuedConnection);
        return;
    }
    mWatcher->clear();
    RemoteFileInfoGatherer::clear();
}

void MyRemoteFileInfoGatherer::removePath(const QString &path)
{
    if (!path.startsWith(RemoteFileDialog::remotePrefix())) {
        RemoteFileInfoGatherer::removePath(path);
        return;
    }
    if (!RemoteFileEngine::onGuiThread()) {
        QMetaObject::invokeMethod(this, "removePath", Qt::QueuedConnection, Q_ARG(QString, path));
        return;
    }
    mWatcher->removePath(RemoteFileEngine::pathForPortal(path));
}

void MyRemoteFileInfoGatherer::addPath(const QString &path)
{
    if (!path.startsWith(RemoteFileDialog::remotePrefix())) {
        RemoteFileInfoGatherer::addPath(path);
        return;
    }
    if (!RemoteFileEngine::onGuiThread()) {
        QMetaObject::invokeMethod(this, "addPath", Qt::QueuedConnection, Q_ARG(QString, path));
        return;
    }
    mWatcher->addPath(RemoteFileEngine::pathForPortal(path));
}

void MyRemoteFileInfoGatherer::fetchExtendedInformation(const QString &path,
                                                        const QStringList &files)
{
    if (path.isEmpty())
        return;
    setBusy();
    if (!path.startsWith(RemoteFileDialog::remotePrefix())) {
        RemoteFileInfoGatherer::fetchExtendedInformation(path, files);
        return;
    }
    // The names asked about are described now, on the GUI thread, unless
    // the caches know them already.
    const RemoteFileEngine engine(path);
    for (const QString &name : files)
        engine.fileInfo(joinPath(path, name));

    // The gatherer owns an outstanding worker, so that a listing that never
    // comes back does not outlive the dialog; an answered one is released.
    auto *worker = new MyGetRemoteDirectoryInfoWorker(Portal::getInstance(), path, files, this);
    connect(worker, &GetRemoteDirectoryInfoWorker::remoteDirectoryInfo, this,
            &MyRemoteFileInfoGatherer::remoteDirectoryInfo);
    if (!worker->getRemoteDirectoryInfo(RemoteFileEngine::pathForPortal(path)))
        worker->deleteLater();
}

void MyRemoteFileInfoGatherer::remoteDirectoryInfo(const RemoteDirectoryInfo &info)
{
    auto *worker = qobject_cast<MyGetRemoteDirectoryInfoWorker *>(sender());
    if (!worker)
        return;
    worker->deleteLater();
    // An answer from a portal that is no longer the current one belongs to
    // another host.
    if (worker->portal() != Portal::getInstance())
        return;
    RemoteFileEngineCache &cache = RemoteFileEngineCache::instance();
    cache.followPortal(Portal::getInstance());
    const QString path = RemoteFileEngine::pathForPortal(worker->path());
    cache.insertDirectory(path, info);
    const QString canonical = info.canonicalFilePath;
    if (!canonical.isEmpty() && canonical != path)
        cache.insertDirectory(canonical, rebased(info, canonical));
    RemoteFileInfoGatherer::fetchExtendedInformation(worker->path(), worker->files());
}

void MyRemoteFileInfoGatherer::directoryChanged(const QString &path)
{
    list(RemoteFileDialog::remotePrefix() + path);
}

void MyRemoteFileInfoGatherer::setBusy()
{
    if (mBusy)
        return;
    mBusy = true;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

void MyRemoteFileInfoGatherer::setIdle()
{
    if (!mBusy)
        return;
    mBusy = false;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

MyGetRemoteDirectoryInfoWorker::MyGetRemoteDirectoryInfoWorker(Portal *portal, const QString &path,
                                                               const QStringList &files,
                                                               QObject *parent)
    : GetRemoteDirectoryInfoWorker(portal, parent), mPath(path), mFiles(files)
{
}

RemoteFileInfoGatherer *
MyRemoteFileInfoGathererHandler::createRemoteFileInfoGatherer(QObject *parent)
{
    return new MyRemoteFileInfoGatherer(parent);
}

void MyRemoteFileInfoGathererHandler::install()
{
    RemoteFileEngine::setRemotePrefixSource(&RemoteFileDialog::remotePrefix);
    if (!RemoteFileSystemModel::remoteFileInfoGathererHandler()) {
        static MyRemoteFileInfoGathererHandler gathererHandler;
        RemoteFileSystemModel::setRemoteFileInfoGathererHandler(&gathererHandler);
    }
}
