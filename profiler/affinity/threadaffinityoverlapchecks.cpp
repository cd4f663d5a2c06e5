/*
 * Two checks of one node, both built on intersecting affinity masks: the first compares whole
 * processes, the second compares the threads inside each process. Each review() creates its
 * comments up front, fills them with culprits and overlapping pairs during the scan, and returns
 * those that ended up non-empty. The text methods read the stored pairs back later and quote the
 * first one as the example, so the scan order decides what the user sees. Threads of different
 * processes meet only through the combined masks of their processes.
 */
#include "profiler/affinity/threadaffinityoverlapchecks.h"

#include "profiler/affinity/threadaffinitychecksupport.h"

#include <QObject>

#include <vector>

using namespace ThreadAffinityCheckSupport;

namespace {

// Any other thread type counts as a compute thread in the thread check below.
bool isMonitorThread(const ThreadAffinityThreadData &thread)
{
    return thread.threadType() == TAA::MpiMonitorThread
            || thread.threadType() == TAA::GpuMonitorThread;
}

// A bit at or past the word: no core of a node whose PUs lie below holds it.
bool reachesPast(const AffinityMask &mask, int word)
{
    quint64 any = 0;
    // A word has 64 bits, so word = 2 looks at bits 128 and up. A start at or beyond Words skips
    // the loop and gives false.
    for (int k = word; k < AffinityMask::Words; ++k)
        any |= mask.word(k);
    return any != 0;
}

QString decimalLink(const TAACommentHyperlink &kind, int value)
{
    return ThreadAffinityComment::hyperlink(kind, QString::number(value), Focus);
}

} // namespace

void ThreadAffinityOverlappingProcessMasks::Comment::addOverlapProcesses(int first, int second)
{
    m_overlapsProcesses.append({first, second});
}

void ThreadAffinityOverlappingProcessMasks::Comment::addOverlapRanks(int first, int second)
{
    m_overlapsRanks.append({first, second});
}

QVector<ThreadAffinityCommentPtr>
ThreadAffinityOverlappingProcessMasks::review(const ThreadAffinityExemplarView &view,
                                              const ThreadAffinityData &) const
{
    auto comment = newComment<Comment>(Error, view);
    QVector<QPair<const ThreadAffinityProcessData *, AffinityMask>> masks;
    const auto &threads = view.visibleThreadByPidView();
    for (auto it = threads.cbegin(); it != threads.cend(); ++it) {
        // A new entry starts whenever the key changes, so this relies on the view keeping the
        // threads of one process next to each other. The process mask is the union over its
        // visible threads: threads on units {0,1} and {2} give {0,1,2}.
        if (masks.isEmpty() || masks.last().first != it.key())
            masks.append(qMakePair(it.key(), AffinityMask()));
        masks.last().second |= it.value()->affinityMask();
    }
    // Every overlapping pair is recorded; each culprit process is added to
    // the sets once, after the scan.
    std::vector<char> culprit(size_t(masks.size()), 0);
    for (int j = 0; j < masks.size(); ++j) {
        const auto &p2 = masks.at(j);
        for (int i = 0; i < masks.size(); ++i) {
            const auto &p1 = masks.at(i);
            // The strict pid comparison keeps a process from being paired with itself and takes
            // each pair once, smaller pid first. With pids 10, 20 and 30 visited in that order and
            // all overlapping, the pairs come out as (10,20), (10,30), (20,30), and (10,20)
            // becomes the example.
            if (p1.first->pid() < p2.first->pid() && p1.second.intersects(p2.second)) {
                comment->addOverlapProcesses(p1.first->pid(), p2.first->pid());
                // Appended in step with the pid pair, so the same index in both lists names the
                // same two processes.
                comment->addOverlapRanks(p1.first->rank(), p2.first->rank());
                culprit[size_t(i)] = 1;
                culprit[size_t(j)] = 1;
            }
        }
    }
    for (int i = 0; i < masks.size(); ++i) {
        if (culprit[size_t(i)]) {
            comment->addCulpritRank(masks.at(i).first->rank());
            comment->addCulpritProcess(masks.at(i).first->pid());
        }
    }
    if (comment->empty())
        return {};
    return {comment};
}

QString ThreadAffinityOverlappingProcessMasks::Comment::comment() const
{
    // With nothing recorded, value(0) gives the pair (0, 0) instead of reading out of range.
    const QPair<int, int> example = m_overlapsProcesses.value(0);
    // A single arg() call with all the strings fills the markers in one pass, so a percent sign
    // inside an inserted link is not taken for another marker.
    return formatComment(
            QObject::tr("%1, %2 %3 (%4 %5) overlap with at least one other process e.g. processes "
                        "%6 and %7")
                    .arg(ThreadAffinityComment::comment(), rankWord(culpritRanks()),
                         setLink(Ranks, culpritRanks(), NoFocus), processWord(culpritProcesses()),
                         setLink(Processes, culpritProcesses(), NoFocus),
                         decimalLink(Processes, example.first),
                         decimalLink(Processes, example.second)));
}

QString ThreadAffinityOverlappingProcessMasks::Comment::friendlyComment() const
{
    const QPair<int, int> example = m_overlapsRanks.value(0);
    return formatComment(
            QObject::tr("%1 %2 processes have overlapping affinity masks e.g. ranks %3 and %4")
                    .arg(categoryComment(), QString::number(culpritRanks().totalSize()),
                         QString::number(example.first), QString::number(example.second)));
}

void ThreadAffinityOverlappingThreadMasks::Comment::addOverlap(ThreadId first, ThreadId second)
{
    m_overlaps.append({first, second});
}

QVector<ThreadAffinityCommentPtr>
ThreadAffinityOverlappingThreadMasks::review(const ThreadAffinityExemplarView &view,
                                             const ThreadAffinityData &data) const
{
    auto compute = newComment<Comment>(Error, view);
    auto monitor = newComment<Comment>(Warning, view);
    auto smt = newComment<Comment>(Warning, view);

    const QVector<AffinityMask> &cores = physicalCoreMasksOf(view, data);
    const int words = maskWordsOf(factsOf(view, data));
    for (const VisibleProcess &entry : view.visibleProcesses()) {
        const ThreadAffinityProcessData &process = *entry.process;
        const auto &list = entry.threads;
        for (const ThreadAffinityThreadData *t : list) {
            for (const ThreadAffinityThreadData *u : list) {
                // Handles each pair of threads once, lower tid first.
                if (!(t->tid().value() < u->tid().value()))
                    continue;
                const AffinityMask shared = t->affinityMask() & u->affinityMask();
                if (shared.isEmpty())
                    continue;
                // An overlap is an error unless a milder case claims it. The monitor test comes
                // first, so a monitor thread sharing one core with another thread is a monitor
                // finding, never an SMT one. For two compute threads and cores {0,1} and {2,3},
                // shared units {0,1} fit in one core and count as SMT, while {1,2} fit in none and
                // stay an error.
                Comment *finding = compute.data();
                if (isMonitorThread(*t) || isMonitorThread(*u)) {
                    finding = monitor.data();
                } else if (!reachesPast(shared, words)) {
                    // Without any core masks the loop finds nothing and the overlap stays an
                    // error.
                    for (const AffinityMask &core : cores) {
                        if (core.contains(shared, words)) {
                            finding = smt.data();
                            break;
                        }
                    }
                }
                finding->addCulpritRank(process.rank());
                finding->addCulpritProcess(process.pid());
                finding->addCulpritThread(t->tid().value());
                finding->addCulpritThread(u->tid().value());
                // Unlike the culprit sets, this list grows with every pair, so a thread that
                // overlaps three others appears in three entries.
                finding->addOverlap(t->tid(), u->tid());
            }
        }
    }
    // Only the comments kept are worded: most nodes keep none.
    QVector<ThreadAffinityCommentPtr> found;
    if (!compute->empty()) {
        compute->setDescription(QObject::tr("contain at least one compute thread which has an "
                                            "overlapping thread affinity mask with another "
                                            "compute thread."));
        compute->setFriendlyDescription(QObject::tr("detected compute threads with overlapping "
                                                    "affinity masks"));
        found.append(compute);
    }
    if (!monitor->empty()) {
        monitor->setDescription(QObject::tr("contain at least one thread which has an overlapping "
                                            "thread affinity mask with a monitor thread"));
        monitor->setFriendlyDescription(QObject::tr("detected a monitor thread that overlaps "
                                                    "another thread's affinity mask"));
        found.append(monitor);
    }
    if (!smt->empty()) {
        smt->setDescription(QObject::tr("contain at least two threads partaking in SMT (sharing a "
                                        "physical core)"));
        smt->setFriendlyDescription(QObject::tr("detected threads partaking in SMT (sharing a "
                                                "physical core)"));
        found.append(smt);
    }
    return found;
}

QString ThreadAffinityOverlappingThreadMasks::Comment::comment() const
{
    // The example comes from the first listed process that has an overlap of this kind.
    const QPair<ThreadId, ThreadId> example = m_overlaps.value(0);
    return formatComment(QObject::tr("%1, %2 %3 (%4 %5) %6 e.g. threads %7 and %8.")
            .arg(ThreadAffinityComment::comment(), rankWord(culpritRanks()),
                 setLink(Ranks, culpritRanks(), NoFocus), processWord(culpritProcesses()),
                 setLink(Processes, culpritProcesses(), NoFocus), description(),
                 decimalLink(Threads, example.first.value()),
                 decimalLink(Threads, example.second.value())));
}
