/*
 * Works out the masks, region types and index tables of a topology in the constructor; afterwards
 * they are only read. The topology is held by reference and must outlive the object. The region
 * masks build on the object counts, and the word count on both sets of masks, so that order
 * matters.
 */
#include "profiler/affinity/threadaffinitytopologyfacts.h"

#include "profiler/affinity/threadaffinityexemplarview.h"

ThreadAffinityTopologyFacts::ThreadAffinityTopologyFacts(const NodeCpuTopology &topology)
    : m_topology(topology), m_counts(topology.objectCounts())
{
    ::physicalLogicalMasks(m_physicalLogical, &topology);
    // Every type the tree holds; a region type it lacks has no regions.
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        m_regionMasks.insert(it.key(), coreRegionMasks(&topology, it.key()));
    bool foundPu = false;
    ::regionTypes(m_regionTypes, &topology, foundPu);
    AffinityMask every;
    for (const AffinityMask &mask : qAsConst(m_physicalLogical))
        every |= mask;
    for (const QMap<int, AffinityMask> &regions : qAsConst(m_regionMasks)) {
        for (const AffinityMask &mask : regions)
            every |= mask;
    }
    // One past the highest non-zero word: bits in words 0 and 2 alone give 3, no bits leave 0.
    for (int k = 0; k < AffinityMask::Words; ++k) {
        if (every.word(k) != 0)
            m_maskWords = k + 1;
    }
    const QMap<int, int> &mapping = topology.hwlocMapping();
    // Keys ascend, so the lowest wins: 0 and 4 both mapped to 5 store 5 to 0.
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it) {
        if (!m_osIndexOf.contains(it.value()))
            m_osIndexOf.insert(it.value(), it.key());
    }
}

const QMap<int, AffinityMask> &
ThreadAffinityTopologyFacts::regionMasks(NodeCpuTopology::NodeCpuObjectType type) const
{
    // Returned by reference, so the empty map must outlive the call.
    static const QMap<int, AffinityMask> none;
    const auto it = m_regionMasks.constFind(type);
    return it == m_regionMasks.cend() ? none : it.value();
}
