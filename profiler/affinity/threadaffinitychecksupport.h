#pragma once

#include "profiler/affinity/threadaffinitycomment.h"
#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/affinity/threadaffinityexemplarview.h"
#include "profiler/affinity/threadaffinitytopologyfacts.h"
#include "profiler/profile/words/lumnomenclature.h"

// What the checks share: their words, lower case and plural unless the set
// holds exactly one member, and the start of every comment.
namespace ThreadAffinityCheckSupport {

constexpr NodeCpuTopology::NodeCpuObjectType CoreType = 2;
constexpr NodeCpuTopology::NodeCpuObjectType PuType = 3;

inline QString rankWord(const CompactSet<int> &set)
{
    return LUMNomenclature::rank(false, set.totalSize() != 1);
}

inline QString processWord(const CompactSet<int> &set)
{
    return LUMNomenclature::process(false, set.totalSize() != 1);
}

inline QString threadWord(const CompactSet<int> &set)
{
    return LUMNomenclature::thread(false, set.totalSize() != 1);
}

// A comment of the node under review.
template<typename C>
QSharedPointer<C> newComment(ThreadAffinityCommentCategory category,
                             const ThreadAffinityExemplarView &view)
{
    // One allocation for the comment and its count.
    QSharedPointer<C> comment = QSharedPointer<C>::create(category);
    comment->setNode(view.nodeName());
    comment->setSimilar(view.numSimilarNodes());
    return comment;
}

// The facts of the node's topology, worked out once per topology; null
// when the data holds none for the node.
inline const ThreadAffinityTopologyFacts *factsOf(const ThreadAffinityExemplarView &view,
                                                  const ThreadAffinityData &data)
{
    return data.topologyFacts(view.nodeTopologyId());
}

// The mask words a test against the node's regions or cores must read;
// all of them without a topology.
inline int maskWordsOf(const ThreadAffinityTopologyFacts *facts)
{
    return facts ? facts->maskWords() : int(AffinityMask::Words);
}

// The logical cores of each physical core of the node; none without a
// topology.
inline const QVector<AffinityMask> &physicalCoreMasksOf(const ThreadAffinityExemplarView &view,
                                                        const ThreadAffinityData &data)
{
    static const QVector<AffinityMask> none;
    const ThreadAffinityTopologyFacts *facts = factsOf(view, data);
    return facts ? facts->physicalLogicalMasks() : none;
}

} // namespace ThreadAffinityCheckSupport
