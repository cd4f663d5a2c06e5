/*
 * Resolves reported paths to local ones by names looked up in sorted directory listings, which
 * live in a process-wide cache shared by all instances under a reader-writer lock. doTask() resets
 * the per-run state and calls searchForFile() for each path, sorting the results into found and
 * missing. The index from name to search directories is built by the first path that gets as far
 * as the search directories, so the cache has to be emptied before the loop and not during it.
 */
#include "common/tasks/searchforfilestask.h"

#include "platform/kiv-util/pathstring.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

QHash<QString, QStringList> SearchForFilesTask::mCachedDirContents;
std::shared_mutex SearchForFilesTask::mCacheLock;

QStringList SearchForFilesTask::dirContents(const QString &dir)
{
    {
        const std::shared_lock<std::shared_mutex> read(mCacheLock);
        const auto it = mCachedDirContents.constFind(dir);
        if (it != mCachedDirContents.constEnd())
            return it.value();
    }
    // Listed outside the lock: another search may list the same directory
    // meanwhile, and the first stored listing stays.
    QStringList names = QDir(dir).entryList(QDir::NoFilter, QDir::NoSort);
    // exists() does a binary search with the same operator<, so an unsorted listing would lose
    // names.
    std::sort(names.begin(), names.end());
    const std::lock_guard<std::shared_mutex> write(mCacheLock);
    return mCachedDirContents.insert(dir, mCachedDirContents.value(dir, names)).value();
}

bool SearchForFilesTask::exists(const QString &dir, const QString &name) const
{
    const QStringList names = dirContents(dir);
    const auto it = std::lower_bound(names.cbegin(), names.cend(), name);
    return it != names.cend() && *it == name;
}

namespace {

// The directory and name of a path, as QFileInfo's path() and fileName()
// give them, without building a QFileInfo for every path searched.
void splitDirAndName(const QString &path, QString &dir, QString &name)
{
    // "/usr/a.c" gives "/usr" and "a.c", "/a.c" gives "/" and "a.c", and a bare "a.c" gives "."
    // and "a.c".
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        dir = QStringLiteral(".");
    else if (slash == 0)
        dir = QStringLiteral("/");
    else
        dir = path.left(slash);
    name = path.mid(slash + 1);
}

// The components of a path as PathString::splitPath gives them, as views
// into the text: an absolute path starts with "/", empty and "." parts are
// left out.
void splitPathRefs(const QString &path, QVector<QStringRef> &components)
{
    // A QStringRef only points at its string, so root must be static, and path must outlive
    // components.
    static const QString root = QStringLiteral("/");
    components.clear();
    if (PathString::isAbsolute(path))
        components.append(QStringRef(&root));
    const int size = path.size();
    int start = 0;
    // "/usr/./lib" gives "/", "usr" and "lib": the empty part before the first slash and the "."
    // are skipped.
    while (start <= size) {
        int end = path.indexOf(QLatin1Char('/'), start);
        if (end < 0)
            end = size;
        const int length = end - start;
        if (length > 0 && !(length == 1 && path.at(start) == QLatin1Char('.')))
            components.append(path.midRef(start, length));
        start = end + 1;
    }
}

} // namespace

bool SearchForFilesTask::exists(const QString &path) const
{
    QString dir;
    QString name;
    // Cleaning first drops a trailing slash: "/src/lib/" is looked up as "lib" in "/src", not as
    // an empty name.
    splitDirAndName(QDir::cleanPath(path), dir, name);
    return exists(dir, name);
}

QString SearchForFilesTask::searchForFile(const QString &debugPath) const
{
    if (debugPath.isEmpty())
        return QString();
    const QString cleaned = QDir::cleanPath(debugPath);
    if (mCachedMissingPaths.contains(debugPath))
        return QString();
    if (!mOnlySearchSearchDirs && exists(cleaned))
        return QFileInfo(cleaned).absoluteFilePath();

    const QString remembered = mRemembered.value(cleaned);
    if (!remembered.isEmpty()) {
        // In the restricted mode the remembered file must lie directly in a search directory: with
        // "/src" listed, "/src/a.c" passes and "/src/sub/a.c" does not.
        const bool allowed = !mOnlySearchSearchDirs
                || mSearchDirs.contains(QFileInfo(remembered).path());
        if (allowed && exists(remembered))
            return remembered;
    }

    QString dirOfPath;
    QString name;
    splitDirAndName(cleaned, dirOfPath, name);
    if (!mDirsByNameBuilt) {
        mDirsByName.clear();
        mSearchDirComponents.clear();
        mSearchDirComponents.reserve(mSearchDirs.size());
        // Positions are appended in ascending order, so the scoring below meets earlier
        // directories first.
        for (int i = 0; i < mSearchDirs.size(); ++i) {
            const QStringList names = dirContents(mSearchDirs.at(i));
            for (const QString &entry : names)
                mDirsByName[entry].append(i);
            mSearchDirComponents.append(PathString::splitPath(QDir(mSearchDirs.at(i)).path()));
        }
        mDirsByNameBuilt = true;
    }
    const auto holders = mDirsByName.constFind(name);
    if (holders == mDirsByName.cend())
        return QString();
    // A candidate's components are its directory's followed by the name,
    // except for a name that splitting would drop.
    const bool plainName = !name.isEmpty() && name != QLatin1String(".");
    QVector<QStringRef> debugComponents;
    splitPathRefs(cleaned, debugComponents);
    const int debugCount = debugComponents.size();
    QString best;
    int bestScore = 0;
    for (int holder : holders.value()) {
        int score = 0;
        if (plainName) {
            const QStringList &dirComponents = mSearchDirComponents.at(holder);
            const int dirCount = dirComponents.size();
            // Trailing components are counted backwards from the name. For "/build/app/src/main.c"
            // a directory "/home/app/src" scores 3 (main.c, src, app; home differs from build),
            // while "/opt/src" scores 2. The bound m keeps both indexes from going below zero.
            const int m = std::min(dirCount + 1, debugCount);
            if (m > 0 && debugComponents.at(debugCount - 1) == name) {
                score = 1;
                while (score < m
                       && dirComponents.at(dirCount - score)
                               == debugComponents.at(debugCount - 1 - score))
                    ++score;
            }
        } else {
            const QStringList components
                = PathString::splitPath(QDir(mSearchDirs.at(holder)).filePath(name));
            const int m = std::min(components.size(), debugCount);
            while (score < m
                   && components.at(components.size() - 1 - score)
                           == debugComponents.at(debugCount - 1 - score))
                ++score;
        }
        // Strictly greater, so a tie keeps the earlier directory, and a candidate with no shared
        // component is never taken.
        if (score > bestScore) {
            best = QDir(mSearchDirs.at(holder)).filePath(name);
            bestScore = score;
        }
    }
    return best;
}

QVariant SearchForFilesTask::doTask()
{
    emit progressUpdate(0, QString(), QString());
    if (mClearStaticCache) {
        const std::lock_guard<std::shared_mutex> write(mCacheLock);
        mCachedDirContents.clear();
    }
    // setSearchDirs() clears this flag too; here it covers listings that were just emptied from
    // the cache.
    mDirsByNameBuilt = false;
    mRemembered.clear();
    // Pairs go by position; surplus entries of the longer list are ignored, and a repeated path
    // keeps its last partner.
    const int pairs = std::min(mCachedCanonicalDebugPaths.size(), mCachedAbsoluteLocalPaths.size());
    for (int i = 0; i < pairs; ++i)
        mRemembered.insert(mCachedCanonicalDebugPaths.at(i), mCachedAbsoluteLocalPaths.at(i));

    QStringList found;
    QStringList localPaths;
    QStringList missing;
    const int total = mFileList.size();
    for (int i = 0; i < total; ++i) {
        const QString &debugPath = mFileList.at(i);
        if (i % 32 == 0) {
            // 100LL widens the product: with a 32-bit int, 100 * i would overflow past i =
            // 21474836. An empty list never gets here, so total is not zero.
            emit progressUpdate(int(100LL * i / total), debugPath, QString());
            if (isCancelled())
                return QVariant();
        }
        const QString local = searchForFile(debugPath);
        if (local.isEmpty()) {
            missing.append(debugPath);
        } else {
            // Appended together, so equal positions in both lists belong to one file.
            found.append(debugPath);
            localPaths.append(local);
        }
    }
    emit progressUpdate(100,
                        QCoreApplication::translate("SearchForFilesTask", "%1 / %2 files found")
                            .arg(found.size())
                            .arg(total),
                        QString());
    QVariantMap result;
    result.insert(QStringLiteral("canonicalDebugPaths"), found);
    result.insert(QStringLiteral("absoluteLocalPaths"), localPaths);
    result.insert(QStringLiteral("missingPaths"), missing);
    return result;
}
