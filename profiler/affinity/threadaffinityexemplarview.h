#pragma once

#include "debugger/values/nodecputopology.h"
#include "profiler/affinity/affinitymask.h"

#include <QMap>
#include <QMultiMap>
#include <QString>
#include <QVector>

class ThreadAffinityData;
class ThreadAffinityExemplar;
class ThreadAffinityProcessData;
class ThreadAffinityThreadData;
class ThreadAffinityTopologyFacts;

// Which threads a review of an exemplar node sees.
class ThreadAffinityThreadFilter
{
public:
    virtual ~ThreadAffinityThreadFilter() = default;
    virtual bool isThreadDisplayed(const ThreadAffinityThreadData *thread) const = 0;
};

// Keeps the threads the back end classified 0.
class DefaultThreadAffinityThreadFilter : public ThreadAffinityThreadFilter
{
public:
    bool isThreadDisplayed(const ThreadAffinityThreadData *thread) const override;
};

// The word a topology object type is shown by; empty for an unknown type.
QString typeToFriendlyString(NodeCpuTopology::NodeCpuObjectType type);

// A process of a view with at least one visible thread, with its visible
// threads in the view's order (newest first).
struct VisibleProcess
{
    const ThreadAffinityProcessData *process = nullptr;
    QVector<const ThreadAffinityThreadData *> threads;
};

// One exemplar node under review: the exemplar, the data it came from, and
// the threads the filter let through when the view was made. Built on the
// stack for one review; the exemplar and the data must outlive it.
class ThreadAffinityExemplarView
{
public:
    // Process to its displayed threads. Processes come in exemplar order
    // (their addresses in its list); a process's threads newest first.
    using ThreadsByProcess =
            QMultiMap<const ThreadAffinityProcessData *, const ThreadAffinityThreadData *>;

    ThreadAffinityExemplarView(const ThreadAffinityExemplar &exemplar, const ThreadAffinityData &data,
                               const ThreadAffinityThreadFilter &filter, bool displayLogicalIndexes);
    ThreadAffinityExemplarView(const ThreadAffinityExemplarView &) = delete;
    ThreadAffinityExemplarView &operator=(const ThreadAffinityExemplarView &) = delete;

    const ThreadsByProcess &visibleThreadByPidView() const { return m_visibleThreadByPidView; }
    // The same threads grouped by process, processes in exemplar order;
    // made once with the view, as most checks walk them.
    const QVector<VisibleProcess> &visibleProcesses() const { return m_visibleProcesses; }
    QString nodeName() const;
    int numSimilarNodes() const;
    unsigned int nodeTopologyId() const;
    bool displayLogicalIndexes() const { return m_displayLogicalIndexes; }
    // Null when the data holds no topology for the node.
    const NodeCpuTopology *nodeTopology() const;
    // What the checks read of that topology, worked out once for it; null
    // without one.
    const ThreadAffinityTopologyFacts *nodeTopologyFacts() const;

    // Counts of the node's topology; 0 without one.
    int numPhysicalCores() const;
    int numLogicalCores() const;
    // Logical cores at least one visible thread may run on.
    int numLogicalCoresWithBindings() const;
    int numLogicalCoresWithNoBindings() const;
    // Divisions as they come: 0/0 gives NaN.
    double proportionLogicalCoresThatAreBound() const;
    double meanThreadsBoundPerUsedLogicalCore() const;
    double meanNumLogicalCoresUsableByEachThread() const;

private:
    int objectCount(NodeCpuTopology::NodeCpuObjectType type) const;

    const ThreadAffinityExemplar &m_exemplar;
    const ThreadAffinityData &m_data;
    bool m_displayLogicalIndexes;
    ThreadsByProcess m_visibleThreadByPidView;
    QVector<VisibleProcess> m_visibleProcesses;
};

// One mask per object (usually a core) whose normal children are two or
// more, the first a PU: the logical cores sharing one physical core.
void physicalLogicalMasks(QVector<AffinityMask> &masks, const NodeCpuTopology *object);
QVector<AffinityMask> physicalLogicalMasks(const NodeCpuTopology *object);

// The PUs of each region of a type, keyed by the region's logical index; a
// region hung as a memory child covers the normal descendants of its
// parent. PUs under no region of the type appear nowhere.
QMap<int, AffinityMask> coreRegionMasks(const NodeCpuTopology *object,
                                        NodeCpuTopology::NodeCpuObjectType type);
void coreGenericRegionMasks(QMap<int, AffinityMask> &masks, const NodeCpuTopology *object,
                            AffinityMask *current, NodeCpuTopology::NodeCpuObjectType type);

// The object types met from the object down to the first PU, memory
// children's types before the normal child's at each level.
void regionTypes(QVector<NodeCpuTopology::NodeCpuObjectType> &types, const NodeCpuTopology *object,
                 bool &foundPu);
