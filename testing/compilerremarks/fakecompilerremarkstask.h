#pragma once

#include "common/tasks/compilerremarkstasks.h"

#include <QAtomicInt>

// Loads made-up remarks the way a report reader would: "count" remarks of
// the source file (line i % "lines" + 1, kinds in turn, each with the pass
// "loop-vectorize" or "inline" and a message holding "std::vector<int>"),
// sent through the real task's batching ("batchSize" at a time); the final
// result is the first report candidate. Registered under its own name, which
// a test model starts instead of the real task.
class FakeCompilerRemarksTask : public LoadCompilerOptimisationTask
{
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount)
    Q_PROPERTY(int lines READ lines WRITE setLines)

public:
    Q_INVOKABLE FakeCompilerRemarksTask() = default;

    // Registers the task with the task registry, once per process.
    static void registerTask();
    // Remarks sent when no "count" parameter is given.
    static QAtomicInt &defaultCount();
    // Partial results sent by all runs so far.
    static QAtomicInt &batchesSent();

    int count() const { return mCount; }
    void setCount(int count) { mCount = count; }
    int lines() const { return mLines; }
    void setLines(int lines) { mLines = lines; }

    // The remark the task sends as number i.
    static OptimisationRemark remarkNumber(int i, const QString &debugPath);

    QVariant doTask() override;
    void flushRemarks() override;

private:
    int mCount = -1;
    int mLines = 100;
};
