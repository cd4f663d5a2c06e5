#pragma once

#include "common/tasks/backgroundtask.h"
#include "profiler/samples/optimisationremark.h"

#include <QList>
#include <QMultiHash>
#include <QSharedPointer>

// Reads one kind of compiler report file.
class CompilerReportLoader
{
public:
    virtual ~CompilerReportLoader() = default;
    virtual bool canLoad() = 0;
    // The ending of the file names of the reports it reads.
    virtual QString reportSuffix() const = 0;
};

// Where a loader delivers the remarks it reads.
class CompilerOptimisationRemarkProvider
{
public:
    virtual ~CompilerOptimisationRemarkProvider() = default;
    virtual void newRemark(OptimisationRemarksMap &remarks) = 0;
};
Q_DECLARE_INTERFACE(CompilerOptimisationRemarkProvider, "CompilerOptimisationRemarkProvider")

// Loads the remarks of one source file from its report files and hands
// them over in batches of batchSize as partial results ("OptimisationRemarksMap").
// No report loader ships with this program, so a run reads nothing and ends
// at once with an invalid result.
class LoadCompilerOptimisationTask : public BackgroundTask,
                                     public CompilerOptimisationRemarkProvider
{
    Q_OBJECT
    Q_INTERFACES(CompilerOptimisationRemarkProvider)
    Q_PROPERTY(QString debugPath READ debugPath WRITE setDebugPath)
    Q_PROPERTY(QStringList reportCandidates READ reportCandidates WRITE setReportCandidates)
    Q_PROPERTY(int batchSize READ batchSize WRITE setBatchSize)

public:
    Q_INVOKABLE LoadCompilerOptimisationTask();

    // Registers "OptimisationRemarksMap" once per process.
    static void registerMetaTypes();

    QString debugPath() const { return mDebugPath; }
    void setDebugPath(const QString &path) { mDebugPath = path; }
    QStringList reportCandidates() const { return mReportCandidates; }
    void setReportCandidates(const QStringList &files) { mReportCandidates = files; }
    int batchSize() const { return mBatchSize; }
    void setBatchSize(int size) { mBatchSize = size; }

    static QList<QSharedPointer<CompilerReportLoader>> createLoaderList(const QString &reportFile);

    QVariant doTask() override;
    void newRemark(OptimisationRemarksMap &remarks) override;
    virtual QSharedPointer<CompilerReportLoader> selectLoader(const QString &reportFile);
    virtual void flushRemarks();

private:
    QString mDebugPath;
    QStringList mReportCandidates;
    int mBatchSize = 1;
    OptimisationRemarksMap mPending;
};

// Lists the compiler report files below searchDirs: every path ending in a
// loader's report suffix, each once.
class ListCompilerReportsTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QStringList reportSuffixes READ reportSuffixes WRITE setReportSuffixes)
    Q_PROPERTY(QStringList searchDirs READ searchDirs WRITE setSearchDirs)

public:
    Q_INVOKABLE ListCompilerReportsTask() = default;

    QStringList reportSuffixes() const { return mReportSuffixes; }
    void setReportSuffixes(const QStringList &suffixes) { mReportSuffixes = suffixes; }
    QStringList searchDirs() const { return mSearchDirs; }
    void setSearchDirs(const QStringList &dirs) { mSearchDirs = dirs; }

    QVariant doTask() override;

private:
    QStringList mReportSuffixes;
    QStringList mSearchDirs;
};
