/*
 * Reduces the thread-affinity data of a profile to node-weighted means and a short numbered list
 * of advice. threadAffinityFigures picks one snapshot, copies the needed numbers of each exemplar
 * into a plain struct and passes them to accumulateAffinityFigures, which does arithmetic alone.
 * The comments found on the way travel in the same result. affinityAdvice then orders and numbers
 * them for the slots of a report section.
 */
#include "report/model/affinityfigures.h"

#include "common/startup/branding.h"
#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/affinity/threadaffinityexemplaranalyser.h"
#include "profiler/affinity/threadaffinityexemplarview.h"
#include "profiler/profile/profilerdata.h"

#include <QCoreApplication>

#include <algorithm>

namespace gauge {

// Every mean is the sum of weight times value over the sum of weights. Weights 3 and 1 with 16 and
// 32 logical cores give (48 + 32) / 4 = 20. An empty list divides zero by zero in floating point,
// which yields NaN instead of a crash.
ThreadAffinityFigures accumulateAffinityFigures(const QVector<AffinityExemplarFigures> &exemplars)
{
    qint32 n = 0;
    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    for (const AffinityExemplarFigures &x : exemplars) {
        const int w = x.affinityWeight;
        n += w;
        a += x.proportionBound * w;
        // The product is taken in 64 bits, as many nodes times many cores could pass the int
        // range.
        b += double(qint64(w) * x.logicalCoresWithBindings);
        c += double(qint64(w) * x.logicalCores);
        d += x.threadsPerUsedLogicalCore * w;
        e += x.logicalCoresPerThread * w;
        // The ratio is formed per exemplar and then averaged. Two exemplars of weight 1 with 4
        // logical on 2 physical and 8 on 8 cores give (2 + 1) / 2 = 1.5, not 12 / 10.
        f += double(x.logicalCores) * w / double(x.physicalCores);
    }
    const double nodes = double(n);
    ThreadAffinityFigures figures;
    figures.boundLogicalCorePercent = a * 100 / nodes;
    // Six significant digits without trailing zeros: a mean of 16 prints as "16", one of 16.5 as
    // "16.5".
    figures.boundLogicalCoreString
        = QCoreApplication::translate("QObject", "(%1 of %2 cores utilized)")
              .arg(QString::number(b / nodes, 'g', 6))
              .arg(QString::number(c / nodes, 'g', 6));
    figures.meanComputeThreadsPerUsedLogicalCore = d / nodes;
    figures.meanLogicalCoresPerComputeThread = e / nodes;
    figures.meanLogicalCoresPerPhysicalCore = f / nodes;
    return figures;
}

ThreadAffinityFigures threadAffinityFigures(const ProfilerData &profile, bool withSection)
{
    const ThreadAffinityData &data = profile.threadAffinityData();
    if (!withSection || !data.isValid())
        return accumulateAffinityFigures({});
    ThreadAffinitySnapshot snapshot;
    // The order of the list is the order of preference: the search ends at the first phase that
    // has a snapshot.
    for (const TAA::Phase phase : {TAA::FinalizePhase, TAA::InitPhase, TAA::LibraryLoadPhase}) {
        const auto found = data.snapshots().constFind(phase);
        if (found != data.snapshots().constEnd()) {
            snapshot = found.value();
            break;
        }
    }
    const ThreadAffinityExemplarAnalyser analyser;
    const DefaultThreadAffinityThreadFilter filter;
    QVector<AffinityExemplarFigures> exemplars;
    QVector<ThreadAffinityCommentPtr> comments;
    for (const ThreadAffinityExemplar &exemplar : snapshot.exemplars()) {
        const ThreadAffinityExemplarView view(exemplar, data, filter, true);
        for (const ThreadAffinityCommentPtr &comment : analyser.review(view, data)) {
            const int category = comment->category();
            if (category >= 0 && category <= 2)
                comments.append(comment);
        }
        AffinityExemplarFigures x;
        // The exemplar counts itself besides the nodes like it, so 7 similar nodes give weight 8
        // and the weight of a lone node is 1.
        x.affinityWeight = view.numSimilarNodes() + 1;
        x.proportionBound = view.proportionLogicalCoresThatAreBound();
        x.logicalCoresWithBindings = view.numLogicalCoresWithBindings();
        x.logicalCores = view.numLogicalCores();
        x.threadsPerUsedLogicalCore = view.meanThreadsBoundPerUsedLogicalCore();
        x.logicalCoresPerThread = view.meanNumLogicalCoresUsableByEachThread();
        x.physicalCores = view.numPhysicalCores();
        exemplars.append(x);
    }
    ThreadAffinityFigures figures = accumulateAffinityFigures(exemplars);
    figures.comments = comments;
    return figures;
}

QVector<QPair<int, QString>> affinityAdvice(QVector<ThreadAffinityCommentPtr> comments,
                                            int maxNumber)
{
    QVector<QPair<int, QString>> stored;
    if (comments.isEmpty())
        return stored;
    // The sort is stable, so comments of one category keep the order in which the exemplars
    // produced them. The list came by value, so the caller's order is untouched.
    std::stable_sort(comments.begin(), comments.end(),
                     [](const ThreadAffinityCommentPtr &a, const ThreadAffinityCommentPtr &b) {
                         return int(a->category()) < int(b->category());
                     });
    int i = 1;
    for (const ThreadAffinityCommentPtr &comment : comments) {
        // Stops one slot early to keep room for the closing sentence. With maxNumber 3 and five
        // comments, slots 1 and 2 hold comments and slot 3 the sentence; with one comment the
        // sentence takes slot 2.
        if (i >= maxNumber)
            break;
        stored.append({i, comment->friendlyComment()});
        ++i;
    }
    // No comment was stored, because maxNumber is 1 or less; the closing sentence is not given
    // alone.
    if (i == 1)
        return stored;
    if (maxNumber >= i)
        stored.append({i, QCoreApplication::translate(
                                 "QObject",
                                 "Consult %1's Thread Affinity Advisor dialog for more details.")
                             .arg(QString::fromUtf8(Branding::ProfilerName))});
    return stored;
}

} // namespace gauge
