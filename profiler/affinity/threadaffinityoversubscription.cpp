#include "profiler/affinity/threadaffinityoversubscription.h"

#include "profiler/affinity/threadaffinitychecksupport.h"

#include <QHash>
#include <QObject>

#include <array>
#include <climits>

using namespace ThreadAffinityCheckSupport;

void ThreadAffinityOversubscription::Comment::addAffectedProcessingUnit(int index)
{
    if (index < INT_MAX)
        m_affected.insertRange(Range<int>(index, index + 1));
}

QVector<ThreadAffinityCommentPtr>
ThreadAffinityOversubscription::review(const ThreadAffinityExemplarView &view,
                                       const ThreadAffinityData &data) const
{
    auto comment = newComment<Comment>(Error, view);
    const ThreadAffinityTopologyFacts *facts = view.nodeTopologyFacts();

    // Shares and sums in single precision, in the view's order, so that a
    // unit shared by many threads sums as the advisor has always shown it.
    PuLoad load;
    load.fill(0.0f);
    // Only a unit some thread may run on can be loaded.
    AffinityMask reached;
    const auto &threads = view.visibleThreadByPidView();
    for (const ThreadAffinityThreadData *thread : threads) {
        const AffinityMask &mask = thread->affinityMask();
        const int n = mask.count();
        if (n == 0)
            continue;
        reached |= mask;
        const float share = 1.0f / float(n);
        for (int k = 0; k < AffinityMask::Words; ++k) {
            quint64 w = mask.word(k);
            while (w) {
                load[size_t(k * 64 + __builtin_ctzll(w))] += share;
                w &= w - 1;
            }
        }
    }

    // Logical index to the first OS index (in key order) that maps to it.
    static const QHash<int, int> noMapping;
    const QHash<int, int> &osIndexOf = facts ? facts->osIndexOfLogical() : noMapping;
    AffinityMask oversubscribed;
    for (int k = 0; k < AffinityMask::Words; ++k) {
        quint64 w = reached.word(k);
        while (w) {
            const int i = k * 64 + __builtin_ctzll(w);
            w &= w - 1;
            if (!(load[size_t(i)] > 1.0f))
                continue;
            oversubscribed.setBit(i);
            comment->addAffectedProcessingUnit(view.displayLogicalIndexes() ? i
                                                                           : osIndexOf.value(i, 0));
        }
    }
    // A process is named once when any of its threads may run on a reported
    // unit: one test of whole masks per thread, not one per unit.
    if (!oversubscribed.isEmpty()) {
        for (auto it = threads.cbegin(); it != threads.cend(); ++it) {
            if (it.value()->affinityMask().intersects(oversubscribed)) {
                comment->addCulpritRank(it.key()->rank());
                comment->addCulpritProcess(it.key()->pid());
            }
        }
    }
    if (comment->empty())
        return {};
    comment->setDescription(QObject::tr("contain at least one thread which is bound to an "
                                        "oversubscribed processing unit"));
    int pus = 0;
    int cores = 0;
    if (!data.cpuTopologies().isEmpty() && facts) {
        pus = facts->objectCount(PuType);
        cores = facts->objectCount(CoreType);
    }
    comment->setFriendlyDescription(pus == cores
            ? QObject::tr("cores are oversubscribed")
            : QObject::tr("logical cores are oversubscribed"));
    return {comment};
}

QString ThreadAffinityOversubscription::Comment::comment() const
{
    return formatComment(QStringLiteral("%1, %2 %3 (%4 %5) %6 %7.")
            .arg(ThreadAffinityComment::comment(), rankWord(culpritRanks()),
                 setLink(Ranks, culpritRanks(), NoFocus), processWord(culpritProcesses()),
                 setLink(Processes, culpritProcesses(), NoFocus), description(),
                 setLink(PUs, m_affected, Focus)));
}
