/*
 * Takes over raw sample pointers and gives them up by swapping the list out, for deletion or for
 * the caller.
 */
#include "profiler/samples/managedsamplelist.h"

#include "profiler/samples/sample.h"

#include <utility>

ManagedSampleList::ManagedSampleList(const QList<Sample *> &samples)
    : m_samples(samples)
{
}

ManagedSampleList::ManagedSampleList(QListIterator<Sample *> samples)
{
    // Advances a by-value copy, so the caller's iterator keeps its place.
    while (samples.hasNext())
        m_samples.append(samples.next());
}

ManagedSampleList::~ManagedSampleList()
{
    clear();
}

void ManagedSampleList::clear()
{
    // A clear() reached again during the deletes finds no pointers, so none is deleted twice.
    const QList<Sample *> doomed = std::exchange(m_samples, {});
    for (Sample *sample : doomed)
        delete sample;
}

QList<Sample *> ManagedSampleList::releaseAll()
{
    return std::exchange(m_samples, {});
}
