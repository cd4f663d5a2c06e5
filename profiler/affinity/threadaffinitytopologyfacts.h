#pragma once

#include "debugger/values/nodecputopology.h"
#include "profiler/affinity/affinitymask.h"

#include <QHash>
#include <QMap>
#include <QVector>

// What the affinity checks read of one node's CPU topology, worked out once
// for the topology rather than once per exemplar node that uses it: the
// object counts, the logical cores of each physical core, the PUs of each
// region of every type in the tree, the region types down to the first PU
// and the first OS index of each logical index. The topology must not
// change while the facts are in use.
class ThreadAffinityTopologyFacts
{
public:
    explicit ThreadAffinityTopologyFacts(const NodeCpuTopology &topology);

    const NodeCpuTopology &topology() const { return m_topology; }
    // As NodeCpuTopology::objectCounts.
    const QMap<NodeCpuTopology::NodeCpuObjectType, int> &objectCounts() const { return m_counts; }
    int objectCount(NodeCpuTopology::NodeCpuObjectType type) const
    {
        return m_counts.value(type, 0);
    }
    // As physicalLogicalMasks of the topology.
    const QVector<AffinityMask> &physicalLogicalMasks() const { return m_physicalLogical; }
    // As coreRegionMasks of the topology and the type: empty for a type the
    // tree does not hold.
    const QMap<int, AffinityMask> &regionMasks(NodeCpuTopology::NodeCpuObjectType type) const;
    // As regionTypes from the topology.
    const QVector<NodeCpuTopology::NodeCpuObjectType> &regionTypes() const { return m_regionTypes; }
    // Logical index to the first OS index (in key order) the topology's
    // mapping takes to it.
    const QHash<int, int> &osIndexOfLogical() const { return m_osIndexOf; }
    // The mask words that hold every PU of the tree: no region or core mask
    // above has a bit beyond them.
    int maskWords() const { return m_maskWords; }

private:
    const NodeCpuTopology &m_topology;
    QMap<NodeCpuTopology::NodeCpuObjectType, int> m_counts;
    QVector<AffinityMask> m_physicalLogical;
    QHash<NodeCpuTopology::NodeCpuObjectType, QMap<int, AffinityMask>> m_regionMasks;
    QVector<NodeCpuTopology::NodeCpuObjectType> m_regionTypes;
    QHash<int, int> m_osIndexOf;
    int m_maskWords = 0;
};
