/*
 * Holds the host's answers in two hash tables, each under its own lock that readers share and
 * writers take alone. A stored listing is never changed, only replaced, so a reader copies its
 * shared pointer under the lock and searches after letting go. Building an index and freeing
 * dropped listings happen outside the lock too, which keeps writers from holding up readers for
 * long. followPortal ties the contents to one portal and clears them when it changes.
 */
#include "remotefileenginecache.h"

#include "common/portal/portal.h"

#include <mutex>

QString remoteDirectoryPart(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    // For "/a" the text before the slash would be empty, so the root is named explicitly; "/" is
    // its own directory. Only a path without a slash gives an empty string.
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

RemoteFileEngineCache &RemoteFileEngineCache::instance()
{
    // Never destroyed: a portal or a gatherer thread may still reach it while
    // the process ends.
    static RemoteFileEngineCache *const cache = new RemoteFileEngineCache;
    return *cache;
}

bool RemoteFileEngineCache::findFile(const QString &path, RemoteFileInfo *info) const
{
    const std::shared_lock<std::shared_mutex> locker(mFileLock);
    const auto it = mFiles.constFind(path);
    if (it == mFiles.constEnd() || it->isNull())
        return false;
    *info = *it;
    return true;
}

bool RemoteFileEngineCache::findDirectory(const QString &path, RemoteDirectoryInfo *info) const
{
    std::shared_ptr<const Listing> listing;
    {
        const std::shared_lock<std::shared_mutex> locker(mDirectoryLock);
        // Unlike operator[], value() inserts nothing, so a shared lock is enough; an unknown path
        // gives a null pointer.
        listing = mDirectories.value(path);
    }
    if (!listing || listing->info.isNull())
        return false;
    *info = listing->info;
    return true;
}

bool RemoteFileEngineCache::findEntry(const QString &directory, const QString &path,
                                      RemoteFileInfo *info) const
{
    std::shared_ptr<const Listing> listing;
    {
        const std::shared_lock<std::shared_mutex> locker(mDirectoryLock);
        listing = mDirectories.value(directory);
    }
    if (!listing || listing->info.isNull())
        return false;
    // The index holds positions in contents. They stay valid because the listing is const once
    // stored.
    const auto it = listing->entryByFilePath.constFind(path);
    if (it == listing->entryByFilePath.constEnd())
        return false;
    *info = listing->info.contents.at(*it);
    return true;
}

void RemoteFileEngineCache::insertFile(const QString &path, const RemoteFileInfo &info)
{
    const std::lock_guard<std::shared_mutex> locker(mFileLock);
    mFiles.insert(path, info);
}

void RemoteFileEngineCache::insertDirectory(const QString &path, const RemoteDirectoryInfo &info)
{
    // The index is built before the lock is taken; readers keep the listing
    // they hold alive after it is replaced.
    auto listing = std::make_shared<Listing>();
    listing->info = info;
    listing->entryByFilePath.reserve(info.contents.size());
    for (int i = 0; i < info.contents.size(); ++i) {
        const QString &filePath = info.contents.at(i).filePath;
        // With the same file path at positions 0 and 2 the index keeps 0; a plain insert would
        // overwrite it with 2.
        if (!listing->entryByFilePath.contains(filePath))
            listing->entryByFilePath.insert(filePath, i);
    }
    const std::lock_guard<std::shared_mutex> locker(mDirectoryLock);
    mDirectories.insert(path, std::move(listing));
}

void RemoteFileEngineCache::invalidate(const QString &directory)
{
    // Declared outside the block so that a long listing, if this is its last reference, is freed
    // after the lock is released.
    std::shared_ptr<const Listing> dropped;
    {
        const std::lock_guard<std::shared_mutex> locker(mDirectoryLock);
        dropped = mDirectories.take(directory);
    }
    const std::lock_guard<std::shared_mutex> locker(mFileLock);
    for (auto it = mFiles.begin(); it != mFiles.end();) {
        // Dropping "/a" removes the descriptions of "/a" and "/a/b" but keeps "/a/b/c". Keys are
        // hashed and not grouped by directory, so the whole table has to be walked.
        if (it.key() == directory || remoteDirectoryPart(it.key()) == directory)
            it = mFiles.erase(it);
        else
            ++it;
    }
}

void RemoteFileEngineCache::clear()
{
    // The tables are swapped out under their locks and freed at the end of the function, when no
    // lock is held.
    QHash<QString, std::shared_ptr<const Listing>> directories;
    {
        const std::lock_guard<std::shared_mutex> locker(mDirectoryLock);
        directories.swap(mDirectories);
    }
    QHash<QString, RemoteFileInfo> files;
    {
        const std::lock_guard<std::shared_mutex> locker(mFileLock);
        files.swap(mFiles);
    }
}

void RemoteFileEngineCache::followPortal(Portal *current)
{
    // The guarded pointer turns null when its portal is deleted, so a new portal at the same
    // address is not taken for the old one. While it is null, each call clears the tables.
    if (mPortal && mPortal == current)
        return;
    clear();
    // Without this the deletion of the former portal would empty the tables filled from its
    // successor.
    QObject::disconnect(mPortalGone);
    mPortal = current;
    if (current) {
        // A portal deleted while a gatherer still reads must not leave its
        // answers behind for the next one.
        mPortalGone = QObject::connect(current, &QObject::destroyed, [this] { clear(); });
    }
}

int RemoteFileEngineCache::directoryCount() const
{
    const std::shared_lock<std::shared_mutex> locker(mDirectoryLock);
    return mDirectories.size();
}

int RemoteFileEngineCache::fileCount() const
{
    const std::shared_lock<std::shared_mutex> locker(mFileLock);
    return mFiles.size();
}
