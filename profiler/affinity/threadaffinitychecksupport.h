#pragma once

#include "profiler/affinity/threadaffinitycomment.h"
#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/affinity/threadaffinityexemplarview.h"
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
    QSharedPointer<C> comment(new C(category));
    comment->setNode(view.nodeName());
    comment->setSimilar(view.numSimilarNodes());
    return comment;
}

inline const NodeCpuTopology *topologyOf(const ThreadAffinityExemplarView &view,
                                         const ThreadAffinityData &data)
{
    return data.cpuTopologies().value(view.nodeTopologyId(), nullptr);
}

} // namespace ThreadAffinityCheckSupport
