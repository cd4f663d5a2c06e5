#include "common/tasks/compilerremarkstasks.h"

#include <QDirIterator>
#include <QSet>

LoadCompilerOptimisationTask::LoadCompilerOptimisationTask()
{
    registerMetaTypes();
}

void LoadCompilerOptimisationTask::registerMetaTypes()
{
    static const bool done = [] {
        qRegisterMetaType<OptimisationRemarksMap>("OptimisationRemarksMap");
        return true;
    }();
    Q_UNUSED(done)
}

QList<QSharedPointer<CompilerReportLoader>>
LoadCompilerOptimisationTask::createLoaderList(const QString &)
{
    return {};
}

QSharedPointer<CompilerReportLoader>
LoadCompilerOptimisationTask::selectLoader(const QString &reportFile)
{
    const QList<QSharedPointer<CompilerReportLoader>> loaders = createLoaderList(reportFile);
    for (const QSharedPointer<CompilerReportLoader> &loader : loaders) {
        if (loader->canLoad())
            return loader;
    }
    return {};
}

QVariant LoadCompilerOptimisationTask::doTask()
{
    return QVariant();
}

void LoadCompilerOptimisationTask::newRemark(OptimisationRemarksMap &remarks)
{
    for (auto it = remarks.constBegin(); it != remarks.constEnd(); ++it)
        mPending.insert(it.key(), it.value());
    if (mPending.size() >= mBatchSize)
        flushRemarks();
}

void LoadCompilerOptimisationTask::flushRemarks()
{
    emit partialResult(QVariant::fromValue(mPending));
    mPending.clear();
}

QVariant ListCompilerReportsTask::doTask()
{
    const QList<QSharedPointer<CompilerReportLoader>> loaders
        = LoadCompilerOptimisationTask::createLoaderList(QString());
    QStringList found;
    QSet<QString> seen;
    if (!loaders.isEmpty()) {
        for (const QString &dir : qAsConst(mSearchDirs)) {
            QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                for (const QSharedPointer<CompilerReportLoader> &loader : loaders) {
                    if (path.endsWith(loader->reportSuffix())) {
                        if (!seen.contains(path)) {
                            seen.insert(path);
                            found << path;
                        }
                        break;
                    }
                }
            }
        }
    }
    return found;
}
