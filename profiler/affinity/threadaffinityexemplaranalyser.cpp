/*
 * Builds one list of check objects at construction, then passes the same view and data to each and
 * joins their answers into a flat list. No check is handed another's comments, so a further check
 * needs only its include and an append in the constructor.
 */
#include "profiler/affinity/threadaffinityexemplaranalyser.h"

#include "profiler/affinity/threadaffinitybindingchecks.h"
#include "profiler/affinity/threadaffinityimbalance.h"
#include "profiler/affinity/threadaffinityoverlapchecks.h"
#include "profiler/affinity/threadaffinityoversubscription.h"
#include "profiler/affinity/threadaffinityspanningregion.h"
#include "profiler/affinity/threadaffinitytoomanyfew.h"

ThreadAffinityExemplarAnalyser::ThreadAffinityExemplarAnalyser()
{
    // Sizes the storage only; an eleventh append would still work, at the cost of a reallocation.
    m_checks.reserve(10);
    m_checks.append(QSharedPointer<ThreadAffinityNoBindingsSet>::create());
    m_checks.append(QSharedPointer<ThreadAffinityOverlappingProcessMasks>::create());
    m_checks.append(QSharedPointer<ThreadAffinityOverlappingThreadMasks>::create());
    m_checks.append(QSharedPointer<ThreadAffinityOversubscription>::create());
    m_checks.append(QSharedPointer<ThreadAffinityBoundToLogicalCores>::create());
    m_checks.append(QSharedPointer<ThreadAffinitySpanningRegion>::create());
    m_checks.append(QSharedPointer<ThreadAffinityProcessImbalance>::create());
    m_checks.append(QSharedPointer<ThreadAffinityThreadImbalance>::create());
    m_checks.append(QSharedPointer<ThreadAffinityTooManyFewProcess>::create());
    m_checks.append(QSharedPointer<ThreadAffinityTooManyFewThread>::create());
}

QVector<ThreadAffinityCommentPtr>
ThreadAffinityExemplarAnalyser::review(const ThreadAffinityExemplarView &view,
                                       const ThreadAffinityData &data) const
{
    QVector<ThreadAffinityCommentPtr> comments;
    // Constness stops at the shared pointers, so anything a check stored in itself would carry
    // over to the next node reviewed. An empty answer adds nothing: answers of 2, 0 and 1 comments
    // give 3, the last at index 2.
    for (const auto &check : m_checks)
        comments += check->review(view, data);
    return comments;
}
