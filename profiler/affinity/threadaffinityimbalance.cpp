/*
 * Compares how many processes or threads may run on the regions of a topology level and makes a
 * comment where the spread is uneven. Both reviews take the same steps for an entry of levels:
 * count the members of its regions, keep the fullest and the emptiest through updateRegionSizes,
 * let imbalanced judge the pair, then name the first process of the fullest region as culprit. The
 * process review also grades the finding as Error or Warning. The comment stores the two regions,
 * and imbalanceText builds the sentence when comment() is called.
 */
#include "profiler/affinity/threadaffinityimbalance.h"

#include "profiler/affinity/threadaffinitychecksupport.h"

#include <QObject>
#include <QVarLengthArray>

#include <climits>

using namespace ThreadAffinityCheckSupport;

namespace {

// The descriptions are only marked for translation in the table; addCulprit translates them
// through QObject::tr, so their context has to stay "QObject". The identifier goes into the text
// as it stands.
struct Level
{
    NodeCpuTopology::NodeCpuObjectType type;
    const char *identifier;
    const char *processDescription;
    const char *threadDescription;
};

// Walked in this order, one comment each.
const Level levels[] = {
    {1, "Package", QT_TRANSLATE_NOOP("QObject", "process imbalance detected across Packages"),
     QT_TRANSLATE_NOOP("QObject", "thread imbalance detected across Packages")},
    {13, "NUMANode", QT_TRANSLATE_NOOP("QObject", "process imbalance detected across NUMA nodes"),
     QT_TRANSLATE_NOOP("QObject", "thread imbalance detected across NUMA nodes")},
    {6, "L3Cache", QT_TRANSLATE_NOOP("QObject", "process imbalance detected across L3 Caches"),
     QT_TRANSLATE_NOOP("QObject", "thread imbalance detected across L3 Caches")},
    {5, "L2Cache", QT_TRANSLATE_NOOP("QObject", "process imbalance detected across L2 Caches"),
     QT_TRANSLATE_NOOP("QObject", "thread imbalance detected across L2 Caches")},
};

// Above any count: a region holding 1025 or more processes or threads
// must still become the smallest, or a level of crowded regions would be
// reported against no region at all or not at all.
constexpr int kNoMinimum = INT_MAX;

template<typename C>
QSharedPointer<C> levelComment(ThreadAffinityCommentCategory category, const Level &level,
                               const ThreadAffinityExemplarView &view)
{
    auto comment = newComment<C>(category, view);
    comment->addRegionIdentifier(QString::fromLatin1(level.identifier));
    return comment;
}

// A level's comment is worded only once it has a culprit: most levels of
// most nodes have none, and the others are dropped.
void addCulprit(ThreadAffinityImbalance::ThreadAffinityImbalanceComment &comment,
                const char *description, const ThreadAffinityProcessData &culprit)
{
    const QString text = QObject::tr(description);
    comment.setDescription(text);
    comment.setFriendlyDescription(text);
    comment.addCulpritRank(culprit.rank());
    comment.addCulpritProcess(culprit.pid());
}

// A level is reported when its count splits evenly over its regions but the
// regions differ, or when it cannot split evenly and they differ by more
// than one.
bool imbalanced(int count, int numRegions, const RegionValuePair &smallest,
                const RegionValuePair &largest)
{
    // Needed before the modulo below: a node may have no region of a level, and count % 0 is
    // undefined.
    if (numRegions <= 0)
        return false;
    // With 8 processes on 2 regions, 4 and 4 pass while 5 and 3 are reported. With 9, 5 and 4 pass
    // while 6 and 3 are reported.
    if (count % numRegions == 0)
        return largest.value != smallest.value;
    return largest.value > smallest.value + 1;
}

// The processes (by index) of one region: how many, and the first.
struct RegionMembers
{
    int region;
    int count;
    int first;

    void add(int process)
    {
        // The reviews add processes in rising index order, so first is the lowest index in the
        // region; it stays -1 while the region is empty.
        if (count++ == 0)
            first = process;
    }
};

template<typename List> const RegionMembers *membersOf(const List &members, int region)
{
    for (const RegionMembers &inRegion : members) {
        if (inRegion.region == region)
            return &inRegion;
    }
    return nullptr;
}

// Processes one per PU, packed at one end of the region (1,1,0,0 or 0,0,1,1)
// are a warning only; a shared PU or a gap is an error.
bool packedOnePerPu(const AffinityMask &region, const QMap<int, AffinityMask> &pus,
                    const QVector<AffinityMask> &mainMasks, int words)
{
    int changes = 0;
    int previous = -1;
    for (const AffinityMask &pu : pus) {
        if (!pu.intersects(region, words))
            continue;
        int count = 0;
        for (const AffinityMask &mask : mainMasks) {
            if (mask.intersects(pu, words))
                ++count;
        }
        if (count > 1)
            return false;
        // Counts are 0 or 1 here. 1,1,0,0 changes once and is packed; 0,1,1,0 and 1,0,1 change
        // twice and are not; 1,1,1,1 has no change and passes too.
        if (previous >= 0 && count != previous)
            ++changes;
        previous = count;
    }
    return changes <= 1;
}

} // namespace

void ThreadAffinityImbalance::updateRegionSizes(RegionValuePair &smallest, RegionValuePair &largest,
                                                int region, int value)
{
    // Two separate tests, as one region can set both ends. From {-1, kNoMinimum} and {-1, 0}, the
    // counts 3, 5, 0 of regions 0, 1, 2 leave smallest at {2, 0} and largest at {1, 5}. A count of
    // 0 does not replace the initial largest, whose region then stays -1.
    if (smallest.value > value)
        smallest = RegionValuePair {region, value};
    if (largest.value < value)
        largest = RegionValuePair {region, value};
}

void ThreadAffinityImbalance::ThreadAffinityImbalanceComment::addOverlap(RegionValuePair &first,
                                                                         RegionValuePair &second)
{
    m_overlaps.append(qMakePair(first, second));
}

QString ThreadAffinityImbalance::ThreadAffinityImbalanceComment::imbalanceText(
    QString (*noun)(bool capitalised, bool plural)) const
{
    // With no overlap added, value(0) falls back to a default pair: region -1, value 0, twice.
    const QPair<RegionValuePair, RegionValuePair> example = m_overlaps.value(0);
    // The base comment() is called by its qualified name: a virtual call would come back here
    // through the override without end.
    return formatComment(
        QStringLiteral("%1, %2 e.g in %3 #%4 (%5 %6 total) and %7 #%8 (%9 %10 total)")
            .arg(ThreadAffinityComment::comment(), description(), m_regionIdentifier,
                 QString::number(example.first.region), QString::number(example.first.value),
                 noun(false, example.first.value != 1), m_regionIdentifier,
                 QString::number(example.second.region), QString::number(example.second.value),
                 noun(false, example.second.value != 1)));
}

QString ThreadAffinityProcessImbalance::Comment::comment() const
{
    return imbalanceText(&LUMNomenclature::process);
}

QString ThreadAffinityThreadImbalance::Comment::comment() const
{
    return imbalanceText(&LUMNomenclature::thread);
}

QVector<ThreadAffinityCommentPtr>
ThreadAffinityProcessImbalance::review(const ThreadAffinityExemplarView &view,
                                       const ThreadAffinityData &data) const
{
    const ThreadAffinityTopologyFacts *facts = factsOf(view, data);
    const QVector<VisibleProcess> &processes = view.visibleProcesses();
    // Runs parallel to processes: an index found in the masks later fetches the culprit from
    // processes, so no process may be skipped here.
    QVector<AffinityMask> mainMasks;
    mainMasks.reserve(processes.size());
    for (const VisibleProcess &entry : processes)
        mainMasks.append(entry.process->mainThreadAffinityMask());
    // pus is a reference and needs an empty map to refer to when there are no facts.
    static const QMap<int, AffinityMask> none;
    const QMap<int, AffinityMask> &pus = facts ? facts->regionMasks(PuType) : none;
    const int numProcesses = processes.size();
    const int numPUs = pus.size();

    // A comment only for a level with a culprit, made once that is known.
    QVector<ThreadAffinityCommentPtr> comments;
    if (!facts)
        return comments;
    const int words = facts->maskWords();
    for (const Level &level : levels) {
        const QMap<int, AffinityMask> &regions = facts->regionMasks(level.type);
        const int numRegions = regions.size();
        RegionValuePair smallest {-1, kNoMinimum};
        RegionValuePair largest {-1, 0};
        QVarLengthArray<RegionMembers, 64> members;
        for (auto it = regions.cbegin(); it != regions.cend(); ++it) {
            RegionMembers inRegion {it.key(), 0, -1};
            // A process whose mask spans two regions counts in both, so the counts can add up to
            // more than numProcesses.
            for (int i = 0; i < mainMasks.size(); ++i) {
                if (mainMasks.at(i).intersects(it.value(), words))
                    inRegion.add(i);
            }
            updateRegionSizes(smallest, largest, it.key(), inRegion.count);
            members.append(inRegion);
        }
        // Empty regions take part in the minimum here: 8 processes all on one of two packages give
        // 8 and 0, and are reported.
        if (!imbalanced(numProcesses, numRegions, smallest, largest))
            continue;
        const RegionMembers *culprits = membersOf(members, largest.region);
        if (!culprits || culprits->count == 0)
            continue;

        ThreadAffinityCommentCategory category = Error;
        if (numRegions <= 1) {
            category = Warning;
        } else {
            // How many processes fill a region at one per PU: 16 PUs on 2 packages make 8. A
            // region that is empty or holds exactly that many is not uneven.
            const int perRegion = numPUs / numRegions;
            QVector<int> uneven;
            for (const RegionMembers &inRegion : members) {
                if (inRegion.count != 0 && inRegion.count != perRegion)
                    uneven.append(inRegion.region);
            }
            // With 8 PUs per package, 8 and 0 processes make a Warning, 8 and 4 make one only if
            // the 4 are packed, and 6 and 4 stay an Error, as two regions are uneven. The size
            // test also guards uneven.first().
            if (uneven.isEmpty()
                || (uneven.size() == 1
                    && packedOnePerPu(regions.value(uneven.first()), pus, mainMasks, words)))
                category = Warning;
        }
        auto comment = levelComment<Comment>(category, level, view);
        addCulprit(*comment, level.processDescription, *processes.at(culprits->first).process);
        comment->addOverlap(largest, smallest);
        comments.append(comment);
    }
    return comments;
}

QVector<ThreadAffinityCommentPtr>
ThreadAffinityThreadImbalance::review(const ThreadAffinityExemplarView &view,
                                      const ThreadAffinityData &data) const
{
    const ThreadAffinityTopologyFacts *facts = factsOf(view, data);
    const QVector<VisibleProcess> &processes = view.visibleProcesses();
    const int numThreads = view.visibleThreadByPidView().size();

    QVector<ThreadAffinityCommentPtr> comments;
    if (!facts)
        return comments;
    const int words = facts->maskWords();
    for (const Level &level : levels) {
        const QMap<int, AffinityMask> &regions = facts->regionMasks(level.type);
        RegionValuePair smallest {-1, kNoMinimum};
        RegionValuePair largest {-1, 0};
        QVarLengthArray<RegionMembers, 64> members;
        for (auto it = regions.cbegin(); it != regions.cend(); ++it) {
            RegionMembers inRegion {it.key(), 0, -1};
            int total = 0;
            for (int i = 0; i < processes.size(); ++i) {
                int threads = 0;
                for (const ThreadAffinityThreadData *thread : processes.at(i).threads) {
                    if (thread->affinityMask().intersects(it.value(), words))
                        ++threads;
                }
                // The process is added once however many of its threads fit, while total counts
                // the threads. The size of a region is therefore in threads, its members are
                // processes.
                if (threads > 0)
                    inRegion.add(i);
                total += threads;
            }
            // 8 threads all on one of two packages give a smallest and largest of 8 each, hence no
            // comment. The even-split test below still divides by the number of all regions, empty
            // ones included.
            if (total > 0) {
                updateRegionSizes(smallest, largest, it.key(), total);
                members.append(inRegion);
            }
        }
        // The region tests have to come first: with no thread in any region smallest still holds
        // kNoMinimum, and adding 1 to it in imbalanced would overflow.
        if (smallest.region == -1 || largest.region == -1
            || !imbalanced(numThreads, regions.size(), smallest, largest))
            continue;
        const RegionMembers *culprits = membersOf(members, largest.region);
        if (!culprits || culprits->count == 0)
            continue;
        auto comment = levelComment<Comment>(Warning, level, view);
        addCulprit(*comment, level.threadDescription, *processes.at(culprits->first).process);
        comment->addOverlap(largest, smallest);
        comments.append(comment);
    }
    return comments;
}
