#pragma once

#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/backgroundtaskprogress.h"
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QVariant>

// The compiler report files found under a profile's build directories,
// one list shared by the remarks models of all its source files. Listed
// again by a background task only when the directories changed.

class OptimisationRemarksFileCache : public QObject
{
    Q_OBJECT

public:
    using ReportFile = QPair<QString, QString>; // path, base name

    explicit OptimisationRemarksFileCache(QObject *parent = nullptr);

    void updateUserBuildDirectories(const QStringList &dirs);
    void updateAutodetectBuildDirectories(const QString &dir);
    // Emits filesFinished at once when nothing changed; otherwise starts the
    // listing task (no signal when there is no directory to search).
    void fillCache();

    QList<ReportFile> reportFiles() const { return mReportFiles; }
    QStringList userBuildDirectories() const { return mUserBuildDirectories; }
    QStringList autodetectBuildDirectories() const { return mAutodetectBuildDirectories; }
    bool isDirty() const { return mDirty; }

signals:
    void filesFinished(OptimisationRemarksFileCache &cache);

public slots:
    void receiveFileListFinished(QVariant results, bool success);
    void receivePartialFileList(QVariant results);

private:
    QStringList mReportSuffixes;
    QStringList mUserBuildDirectories;
    QStringList mAutodetectBuildDirectories;
    QList<ReportFile> mReportFiles;
    bool mDirty = false;
    // Listings started and not yet answered; only the answer to the last
    // one fills the list.
    int mPendingListings = 0;
    QPointer<BackgroundTaskProgress> mListing;
};
