// The operations through which the profiler back end fills a sample while it
// samples.
#include "profiler/samples/sample.h"

// Setters go through here, so naming an unknown id creates a thread with an empty tree, type
// PThread, CPU time 0 and not sleeping. The reference leads into the map and must not outlive the
// entry.
Sample::ThreadSample &Sample::threadSampleFor(int tid)
{
    auto it = m_threadSamples.find(tid);
    if (it == m_threadSamples.end()) {
        // A thread first named by a setter is filed under that id, so that it
        // keeps the id when written, read back or merged.
        it = m_threadSamples.insert(tid, ThreadSample());
        it->setTid(tid);
    }
    return *it;
}

void Sample::backendOnly_addThread(LUMPSVModelItem *psvModel, int tid,
                                   const ThreadContext &context,
                                   const InstructionQuery &instruction, ThreadType threadType,
                                   quint64 cpuTime, bool sleeping)
{
    // Takes ownership of the raw tree, which nothing else may own or delete. An existing thread
    // with this id is replaced whole, losing its metrics, allocated CPU time and footprint, so
    // those are set after this call.
    m_threadSamples.insert(tid, ThreadSample(QSharedPointer<LUMPSVModelItem>(psvModel), tid,
                                             context, instruction, threadType, cpuTime, sleeping));
}

QSet<int> Sample::backendOnly_sampledTids() const
{
    QSet<int> tids;
    for (auto it = m_threadSamples.constBegin(); it != m_threadSamples.constEnd(); ++it)
        tids.insert(it.key());
    return tids;
}

Sample::ThreadType Sample::backendOnly_threadType(int tid) const
{
    // The queries use constFind, so asking about an unknown id gives a default and does not create
    // a thread as the setters do.
    const auto it = m_threadSamples.constFind(tid);
    return it == m_threadSamples.constEnd() ? PThread : it->threadType();
}

bool Sample::backendOnly_isSleeping(int tid) const
{
    const auto it = m_threadSamples.constFind(tid);
    // An unknown thread counts as sleeping, but once a setter has created it the answer turns to
    // false.
    return it == m_threadSamples.constEnd() ? true : it->isSleeping();
}

quint64 Sample::backendOnly_cpuTime(int tid) const
{
    const auto it = m_threadSamples.constFind(tid);
    return it == m_threadSamples.constEnd() ? 0 : it->cpuTime();
}

quint64 Sample::backendOnly_getAllocatedCpuTime(int tid) const
{
    const auto it = m_threadSamples.constFind(tid);
    return it == m_threadSamples.constEnd() ? 0 : it->allocatedCpuTime();
}

InstructionQuery Sample::backendOnly_instruction(int tid) const
{
    const auto it = m_threadSamples.constFind(tid);
    return it == m_threadSamples.constEnd() ? InstructionQuery() : it->instruction();
}

QList<InstructionQuery> Sample::backendOnly_instructions() const
{
    // One entry per thread in ascending id order, empty instructions included.
    QList<InstructionQuery> result;
    for (const ThreadSample &thread : m_threadSamples)
        result.append(thread.instruction());
    return result;
}

// Gives the live tree, not a copy, so edits reach this sample and its shallow copies. The result
// is null for an unknown id.
QSharedPointer<LUMPSVModelItem> Sample::backendOnly_mutablePsvModel(int tid)
{
    const auto it = m_threadSamples.constFind(tid);
    return it == m_threadSamples.constEnd() ? QSharedPointer<LUMPSVModelItem>() : it->psvModel();
}

void Sample::backendOnly_setCpuTime(int tid, quint64 value)
{
    threadSampleFor(tid).setCpuTime(value);
}

void Sample::backendOnly_addAllocatedCpuTime(int tid, quint64 value)
{
    // Accumulates despite the setter's name: 100 and then 50 leave 150.
    threadSampleFor(tid).setAllocatedCpuTime(value);
}

void Sample::backendOnly_setInstruction(int tid, const InstructionQuery &instruction)
{
    threadSampleFor(tid).setInstruction(instruction);
}

void Sample::backendOnly_setFootprintHash(int tid, quint64 value)
{
    threadSampleFor(tid).setFootprintHash(value);
}

void Sample::backendOnly_setThreadMetric(int tid, const QString &name, qint64 value)
{
    // The sample's rank is used only if the thread does not have this metric yet.
    threadSampleFor(tid).setThreadMetric(m_defaults.rank, name, value);
}

void Sample::backendOnly_setThreadMetric(int tid, const QString &name, quint64 value)
{
    // A value beyond the signed range throws after the lookup, so a thread created by this call
    // remains in the sample.
    threadSampleFor(tid).setThreadMetric(m_defaults.rank, name, value);
}

void Sample::backendOnly_calculateHistograms(int numBins,
                                             const QMap<QString, SampleValueRange> &ranges)
{
    for (auto it = m_defaults.metrics.begin(); it != m_defaults.metrics.end(); ++it) {
        const SampleValueRange range = ranges.value(it.key());
        // One empty bound is enough to drop the given range: with min 0 and no max, both limits
        // come from the metric itself. A name missing from ranges arrives here as a
        // default-constructed range.
        if (range.min.empty() || range.max.empty())
            it->calculateSingleRankHistogram(numBins, m_defaults.rank, it->min(), it->max());
        else
            it->calculateSingleRankHistogram(numBins, m_defaults.rank, range.min, range.max);
    }
}
