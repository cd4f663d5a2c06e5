/*
 * Works out which threads of an exemplar are shown, how they use the node's cores, and which PUs
 * the regions of a topology tree hold. The constructor filters the threads once into a multimap
 * and a list grouped by process; the binding figures are computed from the multimap at each call.
 * Core counts come from the facts ThreadAffinityData gives for the exemplar's topology id. The
 * free functions at the end need no view: they walk a tree recursively and collect masks or types.
 */
#include "profiler/affinity/threadaffinityexemplarview.h"

#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/affinity/threadaffinitytopologyfacts.h"

#include <QHash>

namespace {

// Same numbering as the table in typeToFriendlyString; the two have to change together.
constexpr NodeCpuTopology::NodeCpuObjectType CoreType = 2;
constexpr NodeCpuTopology::NodeCpuObjectType PuType = 3;
constexpr int NormalChildren = 0;
constexpr int MemoryChildren = 1;

} // namespace

bool DefaultThreadAffinityThreadFilter::isThreadDisplayed(const ThreadAffinityThreadData *thread) const
{
    return thread && thread->classification() == 0;
}

QString typeToFriendlyString(NodeCpuTopology::NodeCpuObjectType type)
{
    static const QHash<NodeCpuTopology::NodeCpuObjectType, QString> words = {
        {0, QStringLiteral("Machine")},   {1, QStringLiteral("Package")},
        {2, QStringLiteral("Core")},      {3, QStringLiteral("PU")},
        {4, QStringLiteral("L1Cache")},   {5, QStringLiteral("L2Cache")},
        {6, QStringLiteral("L3Cache")},   {7, QStringLiteral("L4Cache")},
        {8, QStringLiteral("L5Cache")},   {9, QStringLiteral("L1ICache")},
        {10, QStringLiteral("L2ICache")}, {11, QStringLiteral("L3ICache")},
        {12, QStringLiteral("Group")},    {13, QStringLiteral("NUMANode")},
        {14, QStringLiteral("Bridge")},   {15, QStringLiteral("PCI Device")},
        {16, QStringLiteral("OS Device")}, {17, QStringLiteral("Misc")},
        {18, QStringLiteral("Memcache")}, {19, QStringLiteral("DIE")},
        {-1, QStringLiteral("unknown")},
    };
    return words.value(type);
}

ThreadAffinityExemplarView::ThreadAffinityExemplarView(const ThreadAffinityExemplar &exemplar,
                                                       const ThreadAffinityData &data,
                                                       const ThreadAffinityThreadFilter &filter,
                                                       bool displayLogicalIndexes)
    : m_exemplar(exemplar), m_data(data), m_displayLogicalIndexes(displayLogicalIndexes)
{
    for (const ThreadAffinityProcessData &process : exemplar.processes()) {
        for (const ThreadAffinityThreadData &thread : process.threadData()) {
            if (filter.isThreadDisplayed(&thread))
                m_visibleThreadByPidView.insert(&process, &thread); // goes first under its key
        }
    }
    // The map keeps equal keys side by side, so comparing with the last group is enough. Threads a
    // and b of process P, then c of Q, inserted in that order, give P: [b, a] and Q: [c].
    for (auto it = m_visibleThreadByPidView.cbegin(); it != m_visibleThreadByPidView.cend(); ++it) {
        if (m_visibleProcesses.isEmpty() || m_visibleProcesses.last().process != it.key())
            m_visibleProcesses.append(VisibleProcess {it.key(), {}});
        m_visibleProcesses.last().threads.append(it.value());
    }
}

QString ThreadAffinityExemplarView::nodeName() const
{
    return m_exemplar.nodeName();
}

int ThreadAffinityExemplarView::numSimilarNodes() const
{
    return m_exemplar.numSimilarNodes();
}

unsigned int ThreadAffinityExemplarView::nodeTopologyId() const
{
    return m_exemplar.nodeTopologyId();
}

const NodeCpuTopology *ThreadAffinityExemplarView::nodeTopology() const
{
    return m_data.cpuTopologies().value(m_exemplar.nodeTopologyId(), nullptr);
}

const ThreadAffinityTopologyFacts *ThreadAffinityExemplarView::nodeTopologyFacts() const
{
    return m_data.topologyFacts(m_exemplar.nodeTopologyId());
}

int ThreadAffinityExemplarView::objectCount(NodeCpuTopology::NodeCpuObjectType type) const
{
    const ThreadAffinityTopologyFacts *facts = nodeTopologyFacts();
    return facts ? facts->objectCount(type) : 0;
}

int ThreadAffinityExemplarView::numPhysicalCores() const
{
    return objectCount(CoreType);
}

int ThreadAffinityExemplarView::numLogicalCores() const
{
    return objectCount(PuType);
}

int ThreadAffinityExemplarView::numLogicalCoresWithBindings() const
{
    AffinityMask used;
    for (const ThreadAffinityThreadData *thread : m_visibleThreadByPidView)
        used |= thread->affinityMask();
    return used.count();
}

int ThreadAffinityExemplarView::numLogicalCoresWithNoBindings() const
{
    return numLogicalCores() - numLogicalCoresWithBindings();
}

double ThreadAffinityExemplarView::proportionLogicalCoresThatAreBound() const
{
    // Converted before dividing: 6 bound cores of 8 give 0.75, where int division would give 0.
    return double(numLogicalCoresWithBindings()) / double(numLogicalCores());
}

double ThreadAffinityExemplarView::meanThreadsBoundPerUsedLogicalCore() const
{
    // Only the node's first n PUs count, and no index beyond the mask.
    const int n = qMin(numLogicalCores(), int(AffinityMask::Bits));
    long long sum = 0;
    int used = 0;
    // Two threads with masks {0, 1} and {1} on a node of 4 PUs give the counts 1, 2, 0, 0: a sum
    // of 3 over 2 used cores, so 1.5.
    for (int i = 0; i < n; ++i) {
        int threads = 0;
        for (const ThreadAffinityThreadData *thread : m_visibleThreadByPidView) {
            if (thread->affinityMask().testBit(i))
                ++threads;
        }
        sum += threads;
        if (threads >= 1)
            ++used;
    }
    return double(sum) / double(used);
}

double ThreadAffinityExemplarView::meanNumLogicalCoresUsableByEachThread() const
{
    // Takes the masks whole, with no cut at the node's PU count. Masks of 4 and 2 cores give 3.
    int sum = 0;
    for (const ThreadAffinityThreadData *thread : m_visibleThreadByPidView)
        sum += thread->affinityMask().count();
    return double(sum) / double(m_visibleThreadByPidView.size());
}

void physicalLogicalMasks(QVector<AffinityMask> &masks, const NodeCpuTopology *object)
{
    if (!object)
        return;
    const NodeCpuTopology::ChildList &children = object->children(NormalChildren);
    // A core with PUs 0 and 8 gives the mask {0, 8}. A core with a single PU gives none. Only the
    // first child's type is tested; the others are taken for PUs as well.
    if (children.size() >= 2 && children.front()->objectType() == PuType) {
        AffinityMask mask;
        // Clamped while still unsigned, so that a huge index such as 4294967295 cannot turn
        // negative in the cast. setBit can be handed Bits itself.
        for (const auto &child : children)
            mask.setBit(int(qMin(child->logicalIndex(), quint32(AffinityMask::Bits))));
        masks.append(mask);
        return;
    }
    for (const auto &child : children)
        physicalLogicalMasks(masks, child.get());
}

QVector<AffinityMask> physicalLogicalMasks(const NodeCpuTopology *object)
{
    QVector<AffinityMask> masks;
    physicalLogicalMasks(masks, object);
    return masks;
}

// PUs are noted in the mask current points to, so it must not be null. The pointer is passed by
// value: a region entered deeper in one branch is forgotten on return to the parent.
void coreGenericRegionMasks(QMap<int, AffinityMask> &masks, const NodeCpuTopology *object,
                            AffinityMask *current, NodeCpuTopology::NodeCpuObjectType type)
{
    if (!object)
        return;
    // Memory children go first, as a region hung here must be current before the normal children
    // are walked. With type 13, a package with NUMANode 1 as memory child and PUs 4 and 5 below
    // its cores gives 1 -> {4, 5}.
    for (const auto &child : object->children(MemoryChildren)) {
        if (child->objectType() == type)
            current = &masks[int(child->logicalIndex())];
    }
    for (const auto &child : object->children(NormalChildren)) {
        // Done before the PU test, so that with PuType as the type a PU lands in its own entry: PU
        // 5 gives 5 -> {5}. The look-up creates the entry, so a region without PUs still appears,
        // with an empty mask.
        if (child->objectType() == type)
            current = &masks[int(child->logicalIndex())];
        if (child->objectType() == PuType)
            current->setBit(int(qMin(child->logicalIndex(), quint32(AffinityMask::Bits))));
        coreGenericRegionMasks(masks, child.get(), current, type);
    }
}

QMap<int, AffinityMask> coreRegionMasks(const NodeCpuTopology *object,
                                        NodeCpuTopology::NodeCpuObjectType type)
{
    QMap<int, AffinityMask> masks;
    // Catches the PUs met before any region of the type, and is dropped on return.
    AffinityMask scratch;
    coreGenericRegionMasks(masks, object, &scratch, type);
    return masks;
}

void regionTypes(QVector<NodeCpuTopology::NodeCpuObjectType> &types, const NodeCpuTopology *object,
                 bool &foundPu)
{
    // foundPu is shared by the whole recursion and must be false at the first call, or nothing is
    // collected.
    if (!object || foundPu)
        return;
    for (const auto &child : object->children(MemoryChildren))
        types.append(child->objectType());
    for (const auto &child : object->children(NormalChildren)) {
        if (child->objectType() == PuType) {
            foundPu = true;
            break;
        }
        // Once one branch has reached a PU, its later siblings add no types. A machine of two
        // packages, each with a NUMANode as memory child and L3, L2, Core and PU below, gives 1,
        // 13, 6, 5, 2 a single time.
        if (foundPu)
            break;
        types.append(child->objectType());
        regionTypes(types, child.get(), foundPu);
    }
}
