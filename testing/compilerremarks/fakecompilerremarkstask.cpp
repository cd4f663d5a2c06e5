/*
 * Feeds numbered, repeatable remarks into the real loading task one at a time, and counts the
 * flushes in a process-wide counter that tests can read.
 */
#include "testing/compilerremarks/fakecompilerremarkstask.h"

#include "common/utils/singleton.h"

void FakeCompilerRemarksTask::registerTask()
{
    Singleton<BackgroundTaskRegistry>::instance()->registerTask<FakeCompilerRemarksTask>();
}

QAtomicInt &FakeCompilerRemarksTask::defaultCount()
{
    static QAtomicInt count(1000);
    return count;
}

QAtomicInt &FakeCompilerRemarksTask::batchesSent()
{
    static QAtomicInt sent;
    return sent;
}

OptimisationRemark FakeCompilerRemarksTask::remarkNumber(int i, const QString &debugPath)
{
    OptimisationRemark remark;
    const QVector<RemarkKind> kinds = OptimisationRemark::remarkTypes();
    remark.kind = kinds.at(i % kinds.size());
    remark.location = {debugPath, i, 3};
    remark.message = {QStringLiteral("loop over std::vector<int> number %1 at").arg(i),
                      QVariant::fromValue(Location {debugPath, i, 1})};
    remark.passes = {i % 2 ? QStringLiteral("inline") : QStringLiteral("loop-vectorize")};
    remark.identifiers = {QStringLiteral("v%1").arg(i)};
    return remark;
}

QVariant FakeCompilerRemarksTask::doTask()
{
    // Zero is a real count and sends no remarks; only a negative one, the initial value, falls
    // back on the default.
    const int total = mCount >= 0 ? mCount : defaultCount().loadRelaxed();
    // At least 1, since it divides below.
    const int lines = qMax(1, mLines);
    for (int i = 0; i < total && !isCancelled(); ++i) {
        OptimisationRemark remark = remarkNumber(i, debugPath());
        remark.location.line = i % lines + 1;
        OptimisationRemarksMap one;
        one.insert(remark.location.line, remark);
        newRemark(one);
    }
    if (isCancelled())
        return QVariant();
    // Sends what is left of the last batch; a cancelled run returns before this.
    flushRemarks();
    return reportCandidates().value(0);
}

void FakeCompilerRemarksTask::flushRemarks()
{
    batchesSent().ref();
    LoadCompilerOptimisationTask::flushRemarks();
}
