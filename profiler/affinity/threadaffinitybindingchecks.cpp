/*
 * Two checks that walk the visible threads of one exemplar node and gather the threads at fault
 * into a single comment. Each review() makes the comment first, adds rank, process and thread as
 * it goes, and returns nothing when no culprit was added. The comment() overrides later turn the
 * three culprit sets into one HTML line with selection links.
 */
#include "profiler/affinity/threadaffinitybindingchecks.h"

#include "profiler/affinity/threadaffinitychecksupport.h"

#include <QObject>

using namespace ThreadAffinityCheckSupport;

namespace {

// The three sets are filled side by side, so the comment does not keep which thread belonged to
// which process.
void addCulprit(ThreadAffinityComment &comment, const ThreadAffinityProcessData &process,
                const ThreadAffinityThreadData &thread)
{
    comment.addCulpritRank(process.rank());
    comment.addCulpritProcess(process.pid());
    comment.addCulpritThread(thread.tid().value());
}

} // namespace

QVector<ThreadAffinityCommentPtr>
ThreadAffinityNoBindingsSet::review(const ThreadAffinityExemplarView &view,
                                    const ThreadAffinityData &data) const
{
    if (data.cpuTopologies().isEmpty())
        return {};
    auto comment = newComment<Comment>(Error, view);
    const ThreadAffinityTopologyFacts *facts = factsOf(view, data);
    // Stays 0 when the node's topology is unknown. The loop then counts each thread as bound, and
    // the comment is dropped for want of culprits.
    const int pus = facts ? facts->objectCount(PuType) : 0;
    bool someBound = false;
    const auto &threads = view.visibleThreadByPidView();
    for (auto it = threads.cbegin(); it != threads.cend(); ++it) {
        // With 8 processing units, a mask of 8 bits makes the thread a culprit, while a mask of 4
        // bits only sets someBound.
        if (pus <= 0 || it.value()->affinityMask().count() < pus)
            someBound = true;
        else
            addCulprit(*comment, *it.key(), *it.value());
    }
    if (comment->empty())
        return {};
    comment->setFriendlyDescription(someBound
            ? QObject::tr("some threads do not have thread affinity bindings set")
            : QObject::tr("thread affinity bindings are not being set"));
    return {comment};
}

QString ThreadAffinityNoBindingsSet::Comment::comment() const
{
    // The base class is named explicitly because a plain comment() would call this override again
    // without end.
    return formatComment(QObject::tr("%1, %2 %3: No bindings set for %4 %5 from %6 %7.")
            .arg(ThreadAffinityComment::comment(), rankWord(culpritRanks()),
                 setLink(Ranks, culpritRanks(), NoFocus), threadWord(culpritThreads()),
                 setLink(Threads, culpritThreads(), NoFocus), processWord(culpritProcesses()),
                 setLink(Processes, culpritProcesses(), NoFocus)));
}

QVector<ThreadAffinityCommentPtr>
ThreadAffinityBoundToLogicalCores::review(const ThreadAffinityExemplarView &view,
                                          const ThreadAffinityData &data) const
{
    auto comment = newComment<Comment>(Warning, view);
    // The reference points into the facts cached by data, or at a static empty list. Without a
    // topology there are no cores to test and nothing is reported.
    const QVector<AffinityMask> &cores = physicalCoreMasksOf(view, data);
    const int words = maskWordsOf(factsOf(view, data));
    const auto &threads = view.visibleThreadByPidView();
    for (auto it = threads.cbegin(); it != threads.cend(); ++it) {
        const AffinityMask &mask = it.value()->affinityMask();
        // For a core made of bits 0 and 8, a mask of bit 0 alone is at fault, one with both bits
        // is not, and one with only bit 1 does not touch the core.
        for (const AffinityMask &core : cores) {
            // Some of the core's logical cores, not all of them.
            if (mask.intersects(core, words) && !mask.contains(core, words)) {
                addCulprit(*comment, *it.key(), *it.value());
                break;
            }
        }
    }
    if (comment->empty())
        return {};
    // The description is set into the middle of the line built by comment(), after the processes,
    // so it begins with a verb. The friendly one has to stand alone.
    comment->setDescription(QObject::tr("contain at least one thread bound to a single SMT logical "
                                        "core - this can cause unnecessary jitter"));
    comment->setFriendlyDescription(QObject::tr("detected thread bound to a single SMT logical core "
                                                "- this can cause unnecessary jitter"));
    return {comment};
}

QString ThreadAffinityBoundToLogicalCores::Comment::comment() const
{
    return formatComment(QStringLiteral("%1, %2 %3 (%4 %5) %6 e.g. %7 %8")
            .arg(ThreadAffinityComment::comment(), rankWord(culpritRanks()),
                 setLink(Ranks, culpritRanks(), NoFocus), processWord(culpritProcesses()),
                 setLink(Processes, culpritProcesses(), NoFocus), description(),
                 threadWord(culpritThreads()), setLink(Threads, culpritThreads(), Focus)));
}
