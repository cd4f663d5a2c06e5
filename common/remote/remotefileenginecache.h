#pragma once

#include "common/portal/remotedirectoryinfo.h"
#include "common/portal/remotefileinfo.h"

#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <shared_mutex>

class Portal;

// What the remote file engine has learnt from the portal, by portal path:
// directory listings and single file descriptions. Threads other than the
// GUI thread (the file dialog's gatherer) answer from here because only the
// GUI thread may call the portal. Each table has its own read-write lock, a
// standard one that the thread sanitizer sees; neither lock is held while
// the other is taken or the portal is called.
//
// Both tables are keyed by hash, and a listing indexes its entries by file
// path, so a listed directory answers for each entry without a search and a
// listing fetched again replaces the old one instead of piling up.
//
// The tables belong to one portal: the GUI thread calls followPortal before
// it uses them, and a different (or deleted) portal empties them, so one
// host's answers are never given for another.
class RemoteFileEngineCache
{
public:
    static RemoteFileEngineCache &instance();

    // A null description or a listing whose own description is null counts
    // as absent.
    bool findFile(const QString &path, RemoteFileInfo *info) const;
    bool findDirectory(const QString &path, RemoteDirectoryInfo *info) const;
    // The first entry of the listing of `directory` whose file path is
    // `path`; false when the directory is not listed or has no such entry.
    bool findEntry(const QString &directory, const QString &path, RemoteFileInfo *info) const;

    void insertFile(const QString &path, const RemoteFileInfo &info);
    void insertDirectory(const QString &path, const RemoteDirectoryInfo &info);

    // Drops the listing of `directory` and the descriptions of it and of its
    // direct entries; listings of its subdirectories stay.
    void invalidate(const QString &directory);
    void clear();

    // GUI thread only: empties the tables when `current` is not the portal
    // they were filled from.
    void followPortal(Portal *current);

    int directoryCount() const;
    int fileCount() const;

private:
    RemoteFileEngineCache() = default;

    struct Listing
    {
        RemoteDirectoryInfo info;
        QHash<QString, int> entryByFilePath;
    };

    mutable std::shared_mutex mDirectoryLock;
    QHash<QString, std::shared_ptr<const Listing>> mDirectories;
    mutable std::shared_mutex mFileLock;
    QHash<QString, RemoteFileInfo> mFiles;

    // GUI thread only.
    QPointer<Portal> mPortal;
    QMetaObject::Connection mPortalGone;
};

// The directory that holds an absolute portal path: the text up to its last
// "/", or "/" for an entry of the root.
QString remoteDirectoryPart(const QString &path);
