/*
 * Finds processes and threads whose masks reach at least two regions of one kind, first for NUMA
 * nodes and then for L3 caches. review() fetches the region masks and passes them to examine(),
 * which asks spans() about each mask and records the culprits in a process comment and a thread
 * comment. The comments keep the region numbers as examples and turn the first one into text when
 * asked. Without topology facts nothing is examined and no comment is returned.
 */
#include "profiler/affinity/threadaffinityspanningregion.h"

#include "profiler/affinity/threadaffinitychecksupport.h"

#include <QObject>

using namespace ThreadAffinityCheckSupport;

namespace {

// These codes are passed to regionMasks(), so they must match the type codes used by the topology
// data.
constexpr NodeCpuTopology::NodeCpuObjectType NumaType = 13;
constexpr NodeCpuTopology::NodeCpuObjectType L3Type = 6;

using ProcessComment = ThreadAffinitySpanningRegion::ThreadAffinityProcessSpanningRegionComment;
using ThreadComment = ThreadAffinitySpanningRegion::ThreadAffinityThreadSpanningRegionComment;

// The first two regions, in ascending logical index, that the mask reaches;
// false when it reaches fewer than two.
bool spans(const QMap<int, AffinityMask> &regions, const AffinityMask &mask, int words,
           quint64 &first, quint64 &second)
{
    // With regions 0 = {0-3}, 1 = {4-7} and 2 = {8-11}, a mask of {2, 9} gives first = 0, second =
    // 2 and true. A mask of {2} still sets first to 0 before the result is false, so callers may
    // use the outputs only after true.
    int found = 0;
    for (auto it = regions.cbegin(); it != regions.cend(); ++it) {
        if (!mask.intersects(it.value(), words))
            continue;
        if (found++ == 0) {
            // Going through quint32 keeps a negative index within 32 bits: -1 becomes 4294967295
            // and not the far larger 64-bit value.
            first = quint64(quint32(it.key()));
        } else {
            second = quint64(quint32(it.key()));
            return true;
        }
    }
    return false;
}

// Processes and threads are judged separately: a process can span two regions while each of its
// threads stays inside one, and is then listed in the process comment alone. An empty region map
// yields no culprits.
void examine(const QVector<VisibleProcess> &processes, const QMap<int, AffinityMask> &regions,
             int words, ProcessComment &processComment, ThreadComment &threadComment)
{
    for (const VisibleProcess &entry : processes) {
        quint64 first = 0, second = 0;
        // The whole process, hidden threads included.
        if (spans(regions, entry.process->affinityMask(), words, first, second)) {
            processComment.addCulpritRank(entry.process->rank());
            processComment.addCulpritProcess(entry.process->pid());
            processComment.addSpanExample(first, second);
        }
    }
    for (const VisibleProcess &entry : processes) {
        for (const ThreadAffinityThreadData *thread : entry.threads) {
            quint64 first = 0, second = 0;
            if (spans(regions, thread->affinityMask(), words, first, second)) {
                threadComment.addCulpritRank(entry.process->rank());
                threadComment.addCulpritProcess(entry.process->pid());
                // Recorded per thread, so a process with three spanning threads adds three
                // examples but remains one culprit.
                threadComment.addSpanExample(thread->tid().value(), first, second);
            }
        }
    }
}

// Returns the concrete comment type, not the base pointer, because examine() needs the
// addSpanExample() of that type.
template<typename C>
QSharedPointer<C> regionComment(ThreadAffinityCommentCategory category, const char *name,
                                const ThreadAffinityExemplarView &view)
{
    auto comment = newComment<C>(category, view);
    comment->setRegionTypeName(QString::fromLatin1(name));
    return comment;
}

} // namespace

QStringList ThreadAffinitySpanningRegion::ThreadAffinitySpanningRegionComment::culpritTexts() const
{
    // Callers pick these by position, at(0) to at(3), so the number and order of the entries must
    // stay in line with their texts.
    return {rankWord(culpritRanks()), setLink(Ranks, culpritRanks(), NoFocus),
            processWord(culpritProcesses()), setLink(Processes, culpritProcesses(), NoFocus)};
}

void ProcessComment::addSpanExample(quint64 first, quint64 second)
{
    m_spanExamples.append(qMakePair(first, second));
}

void ThreadComment::addSpanExample(int tid, quint64 first, quint64 second)
{
    m_spanExamples.append(Example(tid, first, second));
}

QString ThreadComment::comment() const
{
    // The explicit default gives zeros for a comment without examples. The region name is passed
    // once and fills both %6 markers.
    const Example example = m_spanExamples.value(0, Example(0, 0, 0));
    const QStringList culprits = culpritTexts();
    return formatComment(
        QObject::tr("%1, %2 %3 (%4 %5) contain at least one thread spanning multiple %6 e.g "
                    "%7 over %6 %8 and %9")
            .arg(ThreadAffinityComment::comment(), culprits.at(0), culprits.at(1), culprits.at(2),
                 culprits.at(3), regionTypeName(),
                 hyperlink(Threads, QString::number(std::get<0>(example)), Focus),
                 QString::number(std::get<1>(example)), QString::number(std::get<2>(example))));
}

QString ThreadComment::friendlyComment() const
{
    return formatComment(QObject::tr("%1 at least one thread spans multiple %2")
                             .arg(categoryComment(), regionTypeName()));
}

QString ProcessComment::comment() const
{
    // An empty list gives the pair (0, 0) here, so no explicit default is needed.
    const Example example = m_spanExamples.value(0);
    const QStringList culprits = culpritTexts();
    return formatComment(QObject::tr("%1, %2 %3 (%4 %5) spans multiple %6 e.g %6 %7 and %8")
                             .arg(ThreadAffinityComment::comment(), culprits.at(0), culprits.at(1),
                                  culprits.at(2), culprits.at(3), regionTypeName(),
                                  QString::number(example.first), QString::number(example.second)));
}

QString ProcessComment::friendlyComment() const
{
    return formatComment(QObject::tr("%1 at least one process spans multiple %2")
                             .arg(categoryComment(), regionTypeName()));
}

QVector<ThreadAffinityCommentPtr>
ThreadAffinitySpanningRegion::review(const ThreadAffinityExemplarView &view,
                                     const ThreadAffinityData &data) const
{
    auto numaProcesses = regionComment<ProcessComment>(Error, "NUMA nodes", view);
    auto numaThreads = regionComment<ThreadComment>(Error, "NUMA nodes", view);
    // The only warning of the four: a process across L3 caches is reported more mildly than a
    // single thread that is.
    auto l3Processes = regionComment<ProcessComment>(Warning, "L3 caches", view);
    auto l3Threads = regionComment<ThreadComment>(Error, "L3 caches", view);

    if (const ThreadAffinityTopologyFacts *facts = factsOf(view, data)) {
        const QVector<VisibleProcess> &processes = view.visibleProcesses();
        const QMap<int, AffinityMask> &numaMasks = facts->regionMasks(NumaType);
        const QMap<int, AffinityMask> &l3Masks = facts->regionMasks(L3Type);
        const int words = facts->maskWords();
        examine(processes, numaMasks, words, *numaProcesses, *numaThreads);
        // L3 caches that are the NUMA nodes again would only repeat them.
        if (l3Masks != numaMasks)
            examine(processes, l3Masks, words, *l3Processes, *l3Threads);
    }

    QVector<ThreadAffinityCommentPtr> found;
    // The four pointers have different types, so each is converted to the common base pointer to
    // fit one list. The list order is the order of the returned comments.
    for (const ThreadAffinityCommentPtr &comment :
         {ThreadAffinityCommentPtr(numaProcesses), ThreadAffinityCommentPtr(numaThreads),
          ThreadAffinityCommentPtr(l3Processes), ThreadAffinityCommentPtr(l3Threads)}) {
        if (!comment->empty())
            found.append(comment);
    }
    return found;
}
