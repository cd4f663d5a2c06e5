#pragma once

#include "common/tasks/backgroundtask.h"

#include <QHash>
#include <QMap>
#include <QVector>
#include <QSet>

#include <shared_mutex>

// Finds a local file for each path the debugger reports. For a path not
// known to be missing it tries the path itself, then the local path
// remembered from an earlier search, then the search directories, where the
// candidate sharing the most trailing components with the debugger path wins
// (the earlier directory on a tie). Directory listings are kept in a cache of
// the process, so that every directory is read once until a run asks for
// the cache to be emptied.
//
// Result map: "canonicalDebugPaths" (found paths, in fileList order),
// "absoluteLocalPaths" (the local path of each) and "missingPaths"; an
// invalid value when cancelled.
class SearchForFilesTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QStringList fileList READ fileList WRITE setFileList)
    Q_PROPERTY(QStringList searchDirs READ searchDirs WRITE setSearchDirs)
    Q_PROPERTY(QStringList cachedCanonicalDebugPaths READ cachedCanonicalDebugPaths WRITE
                   setCachedCanonicalDebugPaths)
    Q_PROPERTY(QStringList cachedAbsoluteLocalPaths READ cachedAbsoluteLocalPaths WRITE
                   setCachedAbsoluteLocalPaths)
    Q_PROPERTY(QStringList cachedMissingPaths READ cachedMissingPaths WRITE setCachedMissingPaths)
    Q_PROPERTY(bool clearStaticCache READ clearStaticCache WRITE setClearStaticCache)
    Q_PROPERTY(bool onlySearchSearchDirs READ onlySearchSearchDirs WRITE setOnlySearchSearchDirs)

public:
    Q_INVOKABLE SearchForFilesTask() = default;

    QStringList fileList() const { return mFileList; }
    void setFileList(const QStringList &files) { mFileList = files; }
    QStringList searchDirs() const { return mSearchDirs; }
    void setSearchDirs(const QStringList &dirs)
    {
        mSearchDirs = dirs;
        mDirsByNameBuilt = false;
    }
    QStringList cachedCanonicalDebugPaths() const { return mCachedCanonicalDebugPaths; }
    void setCachedCanonicalDebugPaths(const QStringList &paths) { mCachedCanonicalDebugPaths = paths; }
    QStringList cachedAbsoluteLocalPaths() const { return mCachedAbsoluteLocalPaths; }
    void setCachedAbsoluteLocalPaths(const QStringList &paths) { mCachedAbsoluteLocalPaths = paths; }
    QStringList cachedMissingPaths() const { return mCachedMissingPaths.values(); }
    void setCachedMissingPaths(const QStringList &paths)
    {
        mCachedMissingPaths = QSet<QString>(paths.begin(), paths.end());
    }
    bool clearStaticCache() const { return mClearStaticCache; }
    void setClearStaticCache(bool clear) { mClearStaticCache = clear; }
    bool onlySearchSearchDirs() const { return mOnlySearchSearchDirs; }
    void setOnlySearchSearchDirs(bool only) { mOnlySearchSearchDirs = only; }

    QVariant doTask() override;

    // The local path of one debugger path; empty when none is found.
    QString searchForFile(const QString &debugPath) const;
    // Whether the file or directory is listed in its directory (cached).
    bool exists(const QString &path) const;
    // Whether name is among the cached entries of dir (exact case).
    bool exists(const QString &dir, const QString &name) const;

private:
    // The sorted entry names of a directory, read on first use. A new search
    // may start while a cancelled one still runs, so the cache is locked.
    static QStringList dirContents(const QString &dir);
    static QHash<QString, QStringList> mCachedDirContents;
    // A standard lock, which the thread sanitizer sees, unlike Qt's.
    static std::shared_mutex mCacheLock;

    QStringList mFileList;
    QStringList mSearchDirs;
    QStringList mCachedCanonicalDebugPaths;
    QStringList mCachedAbsoluteLocalPaths;
    QSet<QString> mCachedMissingPaths;
    bool mClearStaticCache = false;
    bool mOnlySearchSearchDirs = false;
    QMap<QString, QString> mRemembered;
    // File name to the positions in mSearchDirs of the directories that
    // list it, in order: built once per run from the cached listings, so
    // that a path is scored only against directories holding its name.
    mutable QHash<QString, QVector<int>> mDirsByName;
    // The path components of each search directory, split once per run.
    mutable QVector<QStringList> mSearchDirComponents;
    mutable bool mDirsByNameBuilt = false;
};
