/*
 * Compares the number of visible processes or threads on a node with the number of topology
 * regions and suggests one per region when the two differ. Each review() works out an ideal and an
 * actual count and hands them to registerCulprit(), which stores them with the region type in the
 * comment. The text methods build their advice from those stored values, so a comment has to be
 * registered before it is worded.
 */
#include "profiler/affinity/threadaffinitytoomanyfew.h"

#include "profiler/affinity/threadaffinitychecksupport.h"

#include <QObject>

using namespace ThreadAffinityCheckSupport;

namespace {

constexpr NodeCpuTopology::NodeCpuObjectType PackageType = 1;
constexpr NodeCpuTopology::NodeCpuObjectType L2Type = 5;
constexpr NodeCpuTopology::NodeCpuObjectType L3Type = 6;
constexpr NodeCpuTopology::NodeCpuObjectType NumaType = 13;

} // namespace

// The shared pointer is copied but the comment is not, so the caller's comment is the one filled.
// The ideal count goes first: the texts read the pair as (ideal, actual).
void ThreadAffinityTooManyFew::registerCulprit(
    QSharedPointer<ThreadAffinityTooManyFewComment> comment,
    const ThreadAffinityProcessData &process, const NodeCpuTopology::NodeCpuObjectType &type,
    int ideal, int actual)
{
    comment->addCulpritRank(process.rank());
    comment->addCulpritProcess(process.pid());
    comment->addSmallestRegionType(type);
    comment->addIdealActual(ideal, actual);
}

QString ThreadAffinityTooManyFew::ThreadAffinityTooManyFewComment::regionWord() const
{
    return m_smallestRegionType == CoreType ? QStringLiteral("core")
                                            : typeToFriendlyString(m_smallestRegionType);
}

QString ThreadAffinityTooManyFew::ThreadAffinityTooManyFewComment::ifPossible() const
{
    // The leading space belongs to the text, because the marker follows the previous word
    // directly. An actual count of 1 gives "but if possible consider", any other count "but
    // consider".
    return m_idealActual.second == 1 ? QStringLiteral(" if possible") : QString();
}

QString ThreadAffinityTooManyFew::ThreadAffinityTooManyFewComment::comment() const
{
    const int actual = m_idealActual.second;
    // With ideal 8, actual 1 and cores as the region, the part after the description reads "1 is
    // currently allocated, but if possible consider using 8 (1 per core)".
    return formatComment(
        QObject::tr("%1, %2 %3 %4 currently allocated, but%5 consider using %6 (1 per %7) for "
                    "improved utilization.")
            .arg(ThreadAffinityComment::comment(), description(), QString::number(actual),
                 LUMNomenclature::isare(false, actual != 1), ifPossible(),
                 QString::number(m_idealActual.first), regionWord()));
}

QString ThreadAffinityTooManyFewProcess::Comment::friendlyComment() const
{
    const int ideal = idealActual().first;
    return formatComment(
        QObject::tr("%1%2 consider improving node utilization by running %3 %4 per node (1 "
                    "process per %5).")
            .arg(categoryComment(), ifPossible(), QString::number(ideal),
                 LUMNomenclature::process(false, ideal != 1), regionWord()));
}

// Leaves out ifPossible(): the thread check reports only when threads outnumber processes, and
// with at least one process the actual count is 2 or more, where that phrase is empty.
QString ThreadAffinityTooManyFewThread::Comment::friendlyComment() const
{
    const int ideal = idealActual().first;
    return formatComment(
        QObject::tr("%1 consider improving node utilization by running %2 %3 per node (1 "
                    "thread per %4).")
            .arg(categoryComment(), QString::number(ideal),
                 LUMNomenclature::thread(false, ideal != 1), regionWord()));
}

QVector<ThreadAffinityCommentPtr>
ThreadAffinityTooManyFewProcess::review(const ThreadAffinityExemplarView &view,
                                        const ThreadAffinityData &data) const
{
    const ThreadAffinityTopologyFacts *facts = factsOf(view, data);
    if (!facts)
        return {};
    const QVector<VisibleProcess> &processes = view.visibleProcesses();
    const int actual = processes.size();
    if (actual == 0)
        return {};

    QVector<NodeCpuTopology::NodeCpuObjectType> candidates {PackageType, NumaType, L3Type, L2Type,
                                                            CoreType};
    // More threads than processes means that some process has several threads, so one process per
    // core or L2 cache would be too fine a suggestion. Package, NUMA node and L3 remain as
    // candidates.
    if (view.visibleThreadByPidView().size() > actual) {
        candidates.removeAll(L2Type);
        candidates.removeAll(CoreType);
    }
    NodeCpuTopology::NodeCpuObjectType smallest = -1;
    // The last matching type wins, so the result is the smallest region only if regionTypes()
    // lists larger regions before smaller ones. If L3 is the last match and the node has 4 of
    // them, 2 processes give ideal 4 and actual 2, reported as less than ideal.
    for (NodeCpuTopology::NodeCpuObjectType type : facts->regionTypes()) {
        if (candidates.contains(type))
            smallest = type;
    }
    // No region type to suggest one per: nothing to say.
    if (smallest == -1)
        return {};

    const int ideal = facts->regionMasks(smallest).size();
    if (actual == ideal)
        return {};
    auto comment = newComment<Comment>(Information, view);
    comment->setDescription(
        actual < ideal
            ? QObject::tr("number of processes allocated to node may be less than ideal.")
            : QObject::tr("number of processes allocated to node may be greater than ideal."));
    // The finding concerns the whole node, and the first visible process stands for it. The early
    // return for zero processes keeps first() valid.
    registerCulprit(comment, *processes.first().process, smallest, ideal, actual);
    if (comment->empty())
        return {};
    return {comment};
}

QVector<ThreadAffinityCommentPtr>
ThreadAffinityTooManyFewThread::review(const ThreadAffinityExemplarView &view,
                                       const ThreadAffinityData &data) const
{
    const ThreadAffinityTopologyFacts *facts = factsOf(view, data);
    if (!facts)
        return {};
    const QVector<VisibleProcess> &processes = view.visibleProcesses();
    const int numProcesses = processes.size();
    const int actual = view.visibleThreadByPidView().size();
    // With no more threads than processes this check stays silent and leaves the node to the
    // process check, which then still has cores among its candidates.
    if (actual <= numProcesses)
        return {};
    // Threads are measured against cores, not against SMT units: 16 threads on 8 cores count as
    // more than ideal.
    const int ideal = facts->regionMasks(CoreType).size();
    if (actual == ideal)
        return {};
    auto comment = newComment<Comment>(Information, view);
    comment->setDescription(
        actual < ideal
            ? QObject::tr("number of threads allocated to node may be less than ideal.")
            : QObject::tr("number of threads allocated to node may be greater than ideal."));
    registerCulprit(comment, *processes.first().process, CoreType, ideal, actual);
    if (comment->empty())
        return {};
    return {comment};
}
