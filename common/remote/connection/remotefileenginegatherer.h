#pragma once

#include "common/launch/getremotedirectoryinfoworker.h"
#include "gui-util/remotefileinfogatherer.h"
#include "gui-util/remotefileinfogathererhandler.h"

#include <QPointer>
#include <QStringList>

class RemoteFileSystemWatcher;

// The file dialog's gatherer for remote paths. Its thread walks directories
// through the remote file engine, which may not call the portal off the GUI
// thread; so before the thread sees a remote directory, the GUI thread has
// the whole listing fetched by a worker behind the portal and stores it in
// the engine's caches. Listed remote directories are watched behind the
// portal, and a change drops the cached listing and lists it again.
class MyRemoteFileInfoGatherer : public RemoteFileInfoGatherer
{
    Q_OBJECT

public:
    explicit MyRemoteFileInfoGatherer(QObject *parent);
    ~MyRemoteFileInfoGatherer() override;

    RemoteFileSystemWatcher *watcher() const { return mWatcher; }

public slots:
    void clear() override;
    void removePath(const QString &path) override;
    void addPath(const QString &path) override;
    void fetchExtendedInformation(const QString &path, const QStringList &files) override;
    void remoteDirectoryInfo(const RemoteDirectoryInfo &info);
    void directoryChanged(const QString &path);
    void setBusy();
    void setIdle();

private:
    RemoteFileSystemWatcher *mWatcher = nullptr;
    bool mBusy = false;
};

// One directory listing asked for by the gatherer: remembers the path as
// the model named it and the names it asked about.
class MyGetRemoteDirectoryInfoWorker : public GetRemoteDirectoryInfoWorker
{
    Q_OBJECT

public:
    MyGetRemoteDirectoryInfoWorker(Portal *portal, const QString &path, const QStringList &files,
                                   QObject *parent);

    QString path() const { return mPath; }
    QStringList files() const { return mFiles; }

private:
    QString mPath;
    QStringList mFiles;
};

// Makes the gatherers of the remote file dialogs' models.
class MyRemoteFileInfoGathererHandler : public RemoteFileInfoGathererHandler
{
public:
    // Every remote file-system model made from now on lists remote
    // directories ahead of its gatherer thread, and the remote file engine
    // takes its prefix from the file dialogs. Start-up calls it once.
    static void install();

    RemoteFileInfoGatherer *createRemoteFileInfoGatherer(QObject *parent) override;
};
