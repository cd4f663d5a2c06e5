/*
 * Gathers build directories, has a background task list the compiler reports in them and signals
 * when the list is ready. The setters only mark the cache dirty, so they must be called before
 * fillCache, which does the work. The answer then comes through receiveFileListFinished, whose
 * pairs of path and base name the remarks models match against their source files.
 */
#include "profiler/profile/optimisationremarksfilecache.h"

#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/backgroundtaskprogress.h"

#include <QFileInfo>

OptimisationRemarksFileCache::OptimisationRemarksFileCache(QObject *parent)
    : QObject(parent)
{
}

void OptimisationRemarksFileCache::updateUserBuildDirectories(const QStringList &dirs)
{
    // The comparison respects order: the same directories in another sequence count as a change.
    if (dirs == mUserBuildDirectories)
        return;
    mUserBuildDirectories = dirs;
    mDirty = true;
}

void OptimisationRemarksFileCache::updateAutodetectBuildDirectories(const QString &dir)
{
    // Detected directories only accumulate; nothing here removes one.
    if (dir.isEmpty() || mAutodetectBuildDirectories.contains(dir, Qt::CaseSensitive))
        return;
    mAutodetectBuildDirectories.append(dir);
    mDirty = true;
}

void OptimisationRemarksFileCache::fillCache()
{
    if (!mDirty) {
        emit filesFinished(*this);
        return;
    }
    mDirty = false;
    mReportFiles.clear();
    const QStringList searchDirs = mUserBuildDirectories + mAutodetectBuildDirectories;
    if (searchDirs.isEmpty())
        return;
    BackgroundTaskManager *manager = BackgroundTaskManager::getInstance();
    QMap<QString, QVariant> params;
    params.insert(QStringLiteral("reportSuffixes"), mReportSuffixes);
    params.insert(QStringLiteral("searchDirs"), searchDirs);
    // Two listings started in a row make this 2: the first answer lowers it to 1 and is ignored,
    // the second reaches 0 and fills the list.
    ++mPendingListings;
    if (mListing)
        mListing->deleteLater();
    mListing = manager->addThreadTaskWP(
        BackgroundTaskManager::SourceFiles, QStringLiteral("ListCompilerReportsTask"), params,
        tr("List Compiler Optimisation Reports"),
        tr("Please wait while the compiler optimisation file list loads..."), this,
        "receiveFileListFinished", "receivePartialFileList", true);
    // The progress object is ours: it goes with the cache or the next listing.
    if (mListing)
        mListing->setParent(this);
}

void OptimisationRemarksFileCache::receiveFileListFinished(QVariant results, bool success)
{
    // A failed listing gives what it found (an empty list when the result
    // is no list at all).
    Q_UNUSED(success)
    if (mPendingListings > 0 && --mPendingListings > 0)
        return;
    if (mListing) {
        mListing->deleteLater();
        mListing = nullptr;
    }
    const QStringList paths = results.toStringList();
    // baseName ends at the first dot, so solver.opt.yaml is stored as solver.
    for (const QString &path : paths)
        mReportFiles.append({path, QFileInfo(path).baseName()});
    emit filesFinished(*this);
}

void OptimisationRemarksFileCache::receivePartialFileList(QVariant results)
{
    // The list is only used whole.
    Q_UNUSED(results)
}
