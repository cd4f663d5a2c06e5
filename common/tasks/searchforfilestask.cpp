#include "common/tasks/searchforfilestask.h"

#include "platform/kiv-util/internstringcache.h"
#include "platform/kiv-util/pathstring.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

QMap<QString, QStringList> SearchForFilesTask::mCachedDirContents;
QReadWriteLock SearchForFilesTask::mCacheLock;

QStringList SearchForFilesTask::dirContents(const QString &dir)
{
    {
        QReadLocker read(&mCacheLock);
        const auto it = mCachedDirContents.constFind(dir);
        if (it != mCachedDirContents.constEnd())
            return it.value();
    }
    // Listed outside the lock: another search may list the same directory
    // meanwhile, and the first stored listing stays.
    QStringList names = QDir(dir).entryList(QDir::NoFilter, QDir::NoSort);
    std::sort(names.begin(), names.end());
    QWriteLocker write(&mCacheLock);
    return mCachedDirContents.insert(dir, mCachedDirContents.value(dir, names)).value();
}

bool SearchForFilesTask::exists(const QString &dir, const QString &name) const
{
    const QStringList names = dirContents(dir);
    const auto it = std::lower_bound(names.cbegin(), names.cend(), name);
    return it != names.cend() && *it == name;
}

bool SearchForFilesTask::exists(const QString &path) const
{
    const QFileInfo info(QDir::cleanPath(path));
    return exists(info.path(), info.fileName());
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
        const bool allowed = !mOnlySearchSearchDirs
                || mSearchDirs.contains(QFileInfo(remembered).path());
        if (allowed && exists(remembered))
            return remembered;
    }

    const QString name = QFileInfo(cleaned).fileName();
    const QStringList debugComponents
        = PathString::splitPath(InternStringCache::intern(cleaned));
    if (!mDirsByNameBuilt) {
        mDirsByName.clear();
        for (int i = 0; i < mSearchDirs.size(); ++i) {
            const QStringList names = dirContents(mSearchDirs.at(i));
            for (const QString &entry : names)
                mDirsByName[entry].append(i);
        }
        mDirsByNameBuilt = true;
    }
    QString best;
    int bestScore = 0;
    const QVector<int> holders = mDirsByName.value(name);
    for (int holder : holders) {
        const QString &dir = mSearchDirs.at(holder);
        const QString candidate = QDir(dir).filePath(name);
        const QStringList components = PathString::splitPath(candidate);
        const int m = std::min(components.size(), debugComponents.size());
        int score = 0;
        while (score < m
               && components.at(components.size() - 1 - score)
                       == debugComponents.at(debugComponents.size() - 1 - score))
            ++score;
        if (score > bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

QVariant SearchForFilesTask::doTask()
{
    emit progressUpdate(0, QString(), QString());
    if (mClearStaticCache) {
        QWriteLocker write(&mCacheLock);
        mCachedDirContents.clear();
    }
    mDirsByNameBuilt = false;
    mRemembered.clear();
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
            emit progressUpdate(int(100LL * i / total), debugPath, QString());
            if (isCancelled())
                return QVariant();
        }
        const QString local = searchForFile(debugPath);
        if (local.isEmpty()) {
            missing.append(debugPath);
        } else {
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
