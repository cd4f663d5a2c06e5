/*
 * Turns the figures of one profile into classification words and short advice sentences. The
 * functions keep no state between calls and depend on their arguments alone, apart from the active
 * translation. Within a section the tests run from the most telling case to the most general, and
 * the first match mostly settles the wording, so reordering them changes the result. A section
 * gives at most two sentences: further ones are dropped, and an empty text fills a gap. The
 * sentences carry span classes naming the metric they speak of, filled in through numbered
 * placeholders.
 */
#include "report/model/advice.h"

#include <QObject>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// The first two sentences, filled up with empty texts.
AdvicePair firstTwo(const QStringList &list)
{
    // QStringList::value gives an empty string for an index past the end, so a list of none or one
    // needs no check here. Sentences from the third on are dropped, which makes the order in which
    // callers append a ranking.
    return {list.value(0), list.value(1)};
}

// "push": the new sentence leads, the old first advice follows.
void push(AdvicePair *advice, const QString &sentence)
{
    // The first advice has to move down before it is overwritten. What stood second is lost. If no
    // first advice existed yet, an empty text moves down, which still reads as no advice.
    advice->second = advice->first;
    advice->first = sentence;
}

// Shared by the two GPU sections, which differ in metric ids and in the wording for good and
// acceptable use. Those two texts arrive with their %1 still open and are filled here. The use
// bands exclude each other, so together with the memory sentence the list holds at most two
// entries and nothing is cut off.
AdvicePair gpuAdvice(double inUse, double peakMemory, const QString &inUseId,
                     const QString &peakMemoryId, const QString &good, const QString &acceptable)
{
    QStringList list;
    // Unused GPUs end the advice at once: with no use at all, a remark on their memory would only
    // distract. Any use above 0, even 0.5, goes on to the bands below.
    if (inUse == 0) {
        list << QObject::tr("<span class=\"%1\">GPUs are available</span> but are not used. "
                            "Identify suitable hot loops with a profiler and try offloading them "
                            "to the accelerator.")
                    .arg(inUseId);
        return firstTwo(list);
    }
    if (inUse <= 50)
        list << QObject::tr("<span class=\"%1\">GPU utilization</span> is low; identify CPU "
                            "bottlenecks with a profiler and offload them to the accelerator.")
                    .arg(inUseId);
    // This sits between the low and the good sentences on purpose, since position decides rank.
    // With use 30 and memory 40 the low utilization leads and memory follows; with use 60 and
    // memory 40 memory leads and the acceptable verdict follows. As the figure is below 50 here,
    // the inserted word is "very low" or "low".
    if (peakMemory < 50)
        list << QObject::tr("The <span class=\"%1\">peak GPU memory usage</span> is %2. It may be "
                            "more efficient to offload a larger portion of the dataset to each "
                            "device.")
                    .arg(peakMemoryId, classifyMemory(peakMemory));
    // The bands are over 70 good, over 50 up to 70 acceptable, and 50 or less was handled above. A
    // NaN use matches none of the three, so at most the memory sentence remains.
    if (inUse > 70)
        list << good.arg(inUseId);
    else if (inUse > 50)
        list << acceptable.arg(inUseId);
    return firstTwo(list);
}

// Whether a test of two figures that both must hold is known to fail: one
// figure known and failing its part. A NaN figure fails its part without
// being known to.
bool ruledOut(double a, bool aFails, double b, bool bFails)
{
    // For a test that needs a below 50 and b above 30: a missing and b at 20 gives true, since b
    // alone settles it. With a missing and b at 40 the answer is false, because the missing figure
    // could have gone either way.
    return (!std::isnan(a) && aFails) || (!std::isnan(b) && bFails);
}

// An empty result stands for a figure that is zero, negative or NaN. Both perf advice functions
// take it as the sign to give no advice at all, so a new branch must not return an empty text for
// a valid figure.
QString cyclesPerInstructionAdvice(double cpi)
{
    const QString id = QStringLiteral("com.zorvane.metrics.perf.cycles_per_instruction");
    // Rounding keeps noise in the last digits from tipping a limit: 2.0000000001 becomes 2 and
    // counts as moderate, not high. In the same way 0.0000000004 becomes 0 and yields no sentence.
    const double c = fround(cpi);
    if (c > 2)
        return QObject::tr("<span class=\"%1\">Cycles per instruction</span> is high. Lower values "
                           "are better but are application-dependent. High values may indicate "
                           "memory latency or branch mispredictions.")
            .arg(id);
    if (c > 1)
        return QObject::tr("<span class=\"%1\">Cycles per instruction</span> is moderate. Lower "
                           "values are better but are application-dependent. High values may "
                           "indicate memory latency or branch mispredictions.")
            .arg(id);
    if (c > 0)
        return QObject::tr("<span class=\"%1\">Cycles per instruction</span> is low, which is "
                           "good. Vectorization allows multiple instructions per clock cycle.")
            .arg(id);
    return QString();
}

} // namespace

// The two advise flags shape the clause only above 50, where the reader is sent to other sections.
// At 50 or below the clause points to the other costs instead, and isPython decides whether the
// interpreter is named among them.
Classification classifyCpu(double compute, bool hasAccelerators, bool isPython, bool cpuAdvises,
                           bool acceleratorsAdvise)
{
    // The fragment names only sections that give advice, and there is none
    // to send the reader to when neither does.
    QString sections;
    // An accelerator section counts when it both exists and gives advice. If accelerators are
    // present but their section is silent, the next branch still names the CPU section alone.
    // Without accelerators the acceleratorsAdvise flag has no effect.
    if (hasAccelerators && acceleratorsAdvise)
        sections = cpuAdvises ? QObject::tr("CPU and accelerators sections")
                              : QObject::tr("accelerators sections");
    else if (cpuAdvises)
        sections = QObject::tr("CPU performance section");
    // The section name is translated separately and then inserted, so a translator has to make
    // each name fit this clause.
    const QString check
        = sections.isEmpty() ? QString() : QObject::tr("check the %1 for advice").arg(sections);
    if (compute > 90)
        return {QObject::tr("very high"), check};
    if (compute > 70)
        return {QObject::tr("high"), check};
    if (compute > 50)
        return {QObject::tr("average"), check};
    // Limits are exclusive: exactly 50 is already "low" and exactly 30 is "very low". This is also
    // where the clause turns from looking into the compute share to reducing what competes with
    // it.
    if (compute > 30)
        return {QObject::tr("low"),
                isPython ? QObject::tr("consider improving Python Interpreter, MPI or I/O "
                                       "performance first")
                         : QObject::tr("consider improving MPI or I/O performance first")};
    return {QObject::tr("very low"),
            isPython
                ? QObject::tr("focus on improving Python Interpreter, MPI or I/O performance first")
                : QObject::tr("focus on improving MPI or I/O performance first")};
}

// The advice flips at 30. Above it MPI is a cost worth studying, so the clause refers to the
// breakdown if that has advice; at 30 or below there is room to scale, and breakdownAdvises plays
// no part.
Classification classifyMpi(double mpi, bool breakdownAdvises)
{
    const QString breakdown = breakdownAdvises
        ? QObject::tr("check the MPI breakdown for advice on reducing it")
        : QString();
    const QString scale = QObject::tr("this code may benefit from a higher process count");
    if (mpi > 70)
        return {QObject::tr("very high"), breakdown};
    if (mpi > 50)
        return {QObject::tr("high"), breakdown};
    if (mpi > 30)
        return {QObject::tr("average"), breakdown};
    // The limits 30 and 15 match those in overviewAdvice, so a share of 20 is called low in both
    // places and one of 15 very low. Change them together.
    if (mpi > 15)
        return {QObject::tr("low"), scale};
    return {QObject::tr("very low"), scale};
}

// The scale is lower than the one for MPI: 35 percent is "high" here but "average" there.
// breakdownAdvises matters above 5; the two lowest classes have clauses of their own.
Classification classifyIo(double io, bool breakdownAdvises)
{
    const QString breakdown = breakdownAdvises
        ? QObject::tr("check the I/O breakdown section for optimization advice")
        : QString();
    if (io > 50)
        return {QObject::tr("very high"), breakdown};
    if (io > 30)
        return {QObject::tr("high"), breakdown};
    if (io > 15)
        return {QObject::tr("average"), breakdown};
    if (io > 5)
        return {QObject::tr("low"), breakdown};
    // A trace of I/O such as 0.1 is kept apart from exactly 0. Even a small share can come from
    // one process writing while others wait, so the reader is warned rather than told to ignore
    // it.
    if (io > 0)
        return {QObject::tr("very low"),
                QObject::tr("however single-process I/O may cause MPI wait times")};
    return {QObject::tr("negligible"),
            QObject::tr("there's no need to investigate I/O performance")};
}

// Above 50 the interpreter itself is the target and work should move out of it. At 50 or below the
// clause turns to the other costs, first as something to consider and from 30 down as the thing to
// focus on.
Classification classifyPython(double python)
{
    const QString compiled = QObject::tr("consider moving more logic to compiled libraries");
    const QString focus
        = QObject::tr("focus on improving compute, MPI or I/O performance first");
    if (python > 90)
        return {QObject::tr("very high"), compiled};
    if (python > 70)
        return {QObject::tr("high"), compiled};
    if (python > 50)
        return {QObject::tr("average"), compiled};
    if (python > 30)
        return {QObject::tr("low"),
                QObject::tr("consider improving compute, MPI or I/O performance first")};
    if (python > 5)
        return {QObject::tr("very low"), focus};
    return {QObject::tr("negligible"), focus};
}

// Tests from the bottom up with "at most" comparisons, so a NaN share passes neither and ends in
// the empty text, as a share above 30 does. A share of 15 gives the "very little" sentence and
// 15.1 the "little" one.
QString overviewAdvice(double mpi)
{
    const QString id = QStringLiteral("mpi");
    if (mpi <= 15)
        return QObject::tr("As very little time is spent in <span class=\"%1\">MPI</span> calls, "
                           "this code may also benefit from running at larger scales.")
            .arg(id);
    if (mpi <= 30)
        return QObject::tr("As little time is spent in <span class=\"%1\">MPI</span> calls, this "
                           "code may also benefit from running at larger scales.")
            .arg(id);
    return QString();
}

// Works in two stages. The instruction mix first fills the pair, then stronger findings about
// serial code and accelerator waits are pushed in front, which may drive the mix sentences out.
// The pushes must therefore come last.
AdvicePair cpuAdvice(double compute, double singleCore, double scalar, double vector, double mem,
                     double waitingAcc)
{
    AdvicePair advice;
    // With practically no application code the other figures describe next to nothing, so this
    // answer stands alone and skips the pushes as well.
    if (compute < 0.05) {
        advice.first = QObject::tr("No measurable time is spent in <span class=\"%1\">application "
                                   "code</span>. Either this was an MPI or I/O benchmark, or "
                                   "something strange has happened; a debugger might be useful "
                                   "here!")
                           .arg(QStringLiteral("cpu"));
        return advice;
    }
    const QString vectorId = QStringLiteral("cpu.vectorNumPercent");
    // The instruction mix decides between memory-bound, arithmetic-bound and
    // well-optimised code: without all of it (a profile without the
    // instruction metrics) there is no verdict on it.
    const bool mixKnown = !std::isnan(scalar) && !std::isnan(vector) && !std::isnan(mem);
    // Memory has to outweigh both kinds of arithmetic together. Scalar 20, vector 25 and memory 55
    // is memory-bound, as 55 exceeds 45. An exact tie goes to the arithmetic branch.
    if (mixKnown && mem > scalar + vector) {
        advice.first = QObject::tr("The per-core performance is <span class=\"%1\">memory-bound"
                                   "</span>. Use a profiler to identify time-consuming loops and "
                                   "check their cache performance.")
                           .arg(QStringLiteral("cpu.memPercent"));
        // The second sentence depends on how much vector work there is. With scalar 20 and vector
        // 25 the second test holds, since 20 exceeds 12.5, and little vectorization is reported.
        // With scalar 10 and vector 30 it fails and the second advice stays empty.
        if (vector < 0.05)
            advice.second = QObject::tr("No time is spent in <span class=\"%1\">vectorized "
                                        "instructions</span>. Check the compiler's vectorization "
                                        "advice to see why key loops could not be vectorized.")
                                .arg(vectorId);
        else if (scalar > 0.5 * vector)
            advice.second = QObject::tr("Little time is spent in <span class=\"%1\">vectorized "
                                        "instructions</span>. Check the compiler's vectorization "
                                        "advice to see why key loops could not be vectorized.")
                                .arg(vectorId);
    } else if (mixKnown) {
        // Vector work must be at least twice the scalar work to count as well optimized. Scalar 15
        // and vector 40 passes, as 15 does not exceed 20; scalar 25 and vector 40 is
        // arithmetic-bound.
        if (scalar > 0.5 * vector)
            advice.first = QObject::tr("The per-core performance is <span class=\"%1\">"
                                       "arithmetic-bound</span>. Try to increase the amount of "
                                       "time spent in <span class=\"%2\">vectorized instructions"
                                       "</span> by analyzing the compiler's vectorization "
                                       "reports.")
                               .arg(QStringLiteral("cpu.scalarNumPercent"), vectorId);
        else
            advice.first = QObject::tr("The CPU performance appears well-optimized for <span "
                                       "class=\"%1\">numerical computation</span>. The biggest "
                                       "gains may now come from running at larger scales.")
                               .arg(QStringLiteral("cpu.scalarNumPercent"));
        // Memory may still be large without outweighing the arithmetic: scalar 15, vector 40 and
        // memory 45 is praised for its computation and then gets this remark as the second advice.
        if (mem > 33)
            advice.second = QObject::tr("Significant time is spent on <span class=\"%1\">memory "
                                        "accesses</span>. Use a profiler to identify "
                                        "time-consuming loops and check their cache "
                                        "performance.")
                                .arg(QStringLiteral("cpu.memPercent"));
    }
    // The upper bound leaves out runs that are almost wholly single-core, for which the hint about
    // fewer threads is not given. If the mix gave no verdict, the push moves an empty text down
    // and this sentence still comes first.
    if (singleCore > 50 && singleCore < 99)
        push(&advice, QObject::tr("Per-process performance is dominated by <span class=\"%1\">"
                                  "serial sections</span> of computation. Use a profiler to find "
                                  "these or run with fewer threads and more processes.")
                          .arg(QStringLiteral("cpu.singleCorePercent")));
    // Pushed last, so it leads whenever it applies. If the serial sentence was pushed too, the
    // pair is accelerator waits and then serial sections, and both sentences on the instruction
    // mix are gone.
    if (waitingAcc >= 50)
        push(&advice, QObject::tr("Most of the time is spent <span class=\"%1\">waiting for "
                                  "accelerators</span>. Use asynchronous calls to overlap CPU and "
                                  "accelerator workloads.")
                          .arg(QStringLiteral("cpu.waitingAccPercent")));
    return advice;
}

// Goes from no data, through hardly any OpenMP time, heavy synchronization and idle cores, to
// system load, and ends with praise. Each case returns, so a later one may rely on the earlier
// ones not having matched.
AdvicePair openmpAdvice(double openMp, double overhead, double utilisation, double load)
{
    const QString overheadId = QStringLiteral("openmp.overheadPercent");
    const QString utilisationId = QStringLiteral("openmp.physicalCoreUtilizationPercent");
    // A load of exactly 0 silences the whole section, whatever the other figures say. A NaN load
    // is not equal to 0 and goes on, so sentences that do not need the load can still be given.
    if (load == 0)
        return {};
    if (openMp < 0.05)
        return {QObject::tr("No measurable time is spent in OpenMP regions."), QString()};
    if (overhead > 25) {
        const QString first
            = QObject::tr("Significant time is spent <span class=\"%1\">synchronizing</span> "
                          "threads in parallel regions. Check the affected regions with a "
                          "profiler.")
                  .arg(overheadId);
        QString second;
        // Looks for the likeliest cause of the synchronization, the most specific first. The core
        // limit drops by the overhead, as waiting threads leave cores idle: overhead 30 gives a
        // limit of 60, so utilization 50 with load 130 suggests shared cores. The same utilization
        // with load 100 falls through to the last guess.
        if (utilisation > 100)
            second = QObject::tr("Multiple <span class=\"%1\">OpenMP threads per physical core"
                                 "</span> can cause this. Reducing OMP_NUM_THREADS may improve "
                                 "performance.")
                         .arg(utilisationId);
        else if (utilisation < 90 - overhead && load > 125)
            second = QObject::tr("<span class=\"%1\">Physical core utilization</span> is low and "
                                 "multiple threads may be sharing one core. Check your thread "
                                 "affinity settings.")
                         .arg(utilisationId);
        else if (load > 125)
            second = QObject::tr("The system load is high. Ensure background system processes "
                                 "are not running.");
        // The last guess stands only where the causes above are known to be
        // absent, not where a missing figure hid one.
        else if (!std::isnan(utilisation) && !std::isnan(load))
            second = QObject::tr("This may be a sign of overly fine-grained parallelism (OpenMP "
                                 "regions in tight loops) or workload imbalance.");
        return {first, second};
    }
    // Overhead is at most 25 here, or NaN, which makes the comparison false. The limit allows for
    // time lost to synchronizing: with overhead 10 it is 80, so utilization 75 is low and 85 is
    // not. A high load becomes the second sentence because it hints at threads crowding onto some
    // cores while others idle.
    if (utilisation < 90 - overhead)
        return {QObject::tr("<span class=\"%1\">Physical core utilization</span> is low and some "
                            "cores may be unused. Try increasing OMP_NUM_THREADS to improve "
                            "performance.")
                    .arg(utilisationId),
                load > 125 ? QObject::tr("The system load is high - multiple threads may be "
                                         "sharing one core. Check your thread affinity settings.")
                           : QString()};
    // Utilization was not found low, so a high load points to other work on the node rather than
    // to thread placement, which explains the different wording from the case above.
    if (load > 125)
        return {QObject::tr("The system load is high. Check that other jobs or system processes "
                            "are not running on the same nodes."),
                QString()};
    // Praise only from figures the profile holds: a missing one passed every
    // test above by failing it.
    if (std::isnan(openMp) || std::isnan(overhead) || std::isnan(utilisation) || std::isnan(load))
        return {};
    return {QObject::tr("OpenMP thread performance looks good. Check the CPU breakdown for advice "
                        "on improving code efficiency."),
            QString()};
}

// Follows the same ladder as openmpAdvice, with sync in the role of the overhead. The differences
// are in the near-zero case, which still looks at cores and load, and in the causes offered for
// heavy synchronization.
AdvicePair threadsAdvice(double compute, double sync, double utilisation, double load)
{
    const QString syncId = QStringLiteral("threads.syncPercent");
    const QString utilisationId = QStringLiteral("threads.physicalCoreUtilizationPercent");
    // Held in one place because two branches below give it, once as a second sentence and once as
    // the first.
    const QString highLoadOtherJobs = QObject::tr("The system load is high. Check that other jobs "
                                                  "or system processes are not running on the "
                                                  "same nodes.");
    if (load == 0)
        return {};
    // The sum is tested because time spent in locks is threaded time too. If either part is NaN
    // the sum is NaN and the case is skipped.
    if (compute + sync < 0.05) {
        QString second;
        // Sync is close to 0 in this branch, so the limit is practically 90. The hints speak of
        // processes and not threads, since no threaded work was measured that more threads could
        // speed up.
        if (utilisation < 90 - sync)
            second = load > 125
                ? QObject::tr("The system load is high - multiple processes may be sharing one "
                              "core.")
                : QObject::tr("<span class=\"%1\">Physical core utilization</span> is low. Try "
                              "increasing the number of processes to improve performance.")
                      .arg(utilisationId);
        else if (load > 125)
            second = highLoadOtherJobs;
        return {QObject::tr("No measurable time is spent in multithreaded code."), second};
    }
    if (sync > 25) {
        const QString first
            = QObject::tr("Significant time is spent <span class=\"%1\">synchronizing</span> "
                          "threads. Check which locks cause the most overhead with a profiler.")
                  .arg(syncId);
        QString second;
        // Unlike openmpAdvice, crowded cores need a high load as well before they are blamed.
        // Utilization 110 with sync 30 and load 100 ends at the last guess here. Each cause before
        // that guess asks for a load above 125, so a known lower load rules them all out, and the
        // guess needs no check of the utilization.
        if (utilisation > 100 && load > 125)
            second = QObject::tr("Multiple <span class=\"%1\">threads per physical core</span> "
                                 "may be causing contention. Using fewer threads may improve "
                                 "performance for some codes.")
                         .arg(utilisationId);
        else if (utilisation < 90 - sync && load > 125)
            second = QObject::tr("<span class=\"%1\">Physical core utilization</span> is low and "
                                 "multiple threads may be sharing one core. Check your thread "
                                 "affinity settings.")
                         .arg(utilisationId);
        else if (load > 125)
            second = QObject::tr("The system load is high. Ensure background system processes "
                                 "are not running.");
        else if (!std::isnan(load))
            second = QObject::tr("This may be a sign of overly fine-grained parallelism or of "
                                 "workload imbalance between threads.");
        return {first, second};
    }
    // Lower sync leaves a stricter limit: with sync 20 utilization must reach 70, with sync 5 it
    // must reach 85. The load is a side remark here and becomes the main one below, once
    // utilization is not known to be low.
    if (utilisation < 90 - sync)
        return {QObject::tr("<span class=\"%1\">Physical core utilization</span> is low. Try "
                            "increasing the number of threads or processes to improve "
                            "performance.")
                    .arg(utilisationId),
                load > 125 ? QObject::tr("The system load is high - multiple threads may be "
                                         "sharing one core. Check your thread affinity settings.")
                           : QString()};
    if (load > 125)
        return {highLoadOtherJobs, QString()};
    // Has to stay behind the load test, which can speak even when other figures are missing, and
    // ahead of the praise, which needs all four.
    if (std::isnan(compute) || std::isnan(sync) || std::isnan(utilisation) || std::isnan(load))
        return {};
    return {QObject::tr("Thread usage appears to be well-optimized. Check the CPU breakdown for "
                        "advice on further improving performance."),
            QString()};
}

// A NaN would fall through to "high". The two callers here avoid that: gpuAdvice calls it for
// figures below 50, and memAdvice returns beforehand on a NaN.
QString classifyMemory(double percent)
{
    if (percent < 30)
        return QObject::tr("very low");
    if (percent < 50)
        return QObject::tr("low");
    if (percent < 70)
        return QObject::tr("modest");
    return QObject::tr("high");
}

// Combines two questions: whether the node has memory to spare, and whether the processes use it
// evenly. The second is asked for more than one process. With both a spare and an imbalance, the
// imbalance leads.
AdvicePair memAdvice(double mean, double peak, double nodePeak, int processes)
{
    // A node peak the profile does not hold (NaN) is no figure to advise on,
    // no more than a peak of 0 is.
    if (peak == 0 || nodePeak == 0 || std::isnan(nodePeak))
        return {};
    const QString word = classifyMemory(nodePeak);
    // The limit equals the one where classifyMemory starts to say "high", so the word inserted
    // into the sentences and the branch taken agree. Move both together.
    const bool low = nodePeak < 70;
    // A peak of 0 has already returned, so a mean of 0 gives infinity and not NaN, which counts as
    // a known and unbalanced ratio. Peak 3 and mean 2 gives 1.5, which is just no longer balanced;
    // 2.8 and 2 gives 1.4, which is.
    const double ratio = peak / mean;
    // Without the process memory figures (a NaN ratio) nothing is known of
    // the balance between peak and mean: neither sentence on it is given.
    const bool ratioKnown = !std::isnan(ratio);
    const bool balanced = ratio < 1.5;
    const QString nodePeakId = QStringLiteral("memory.nodePeakPercent");
    const QString meanId = QStringLiteral("memory.mean");
    // With a single process there is no spread between processes to judge, so the ratio is ignored
    // and only the node peak picks the sentence.
    if (processes <= 1) {
        if (low)
            return {QObject::tr("The <span class=\"%1\">peak node memory</span> usage is %2. "
                                "Larger problem sets can be run before scaling to multiple "
                                "nodes.")
                        .arg(nodePeakId, word),
                    QString()};
        return {QObject::tr("The peak node memory usage is %1. You can use a memory debugger to "
                            "check this is being allocated from the places you would expect.")
                    .arg(word),
                QString()};
    }
    const QString c = QObject::tr("The <span class=\"%1\">peak node memory usage</span> is %2. "
                                  "Running with fewer MPI processes and more data on each process "
                                  "may be more efficient.")
                          .arg(nodePeakId, word);
    const QString d = QObject::tr("There is <span class=\"%1\">significant variation</span> "
                                  "between peak and mean memory usage. This may be a sign of "
                                  "workload imbalance or a memory leak.")
                          .arg(meanId);
    // An unknown ratio still leaves the spare node memory worth mentioning, so it is treated like
    // a balanced one here.
    if (low)
        return balanced || !ratioKnown ? AdvicePair {c, QString()} : AdvicePair {d, c};
    // Above the limit the remaining sentences both speak about balance, so an unknown ratio leaves
    // nothing to say.
    if (!ratioKnown)
        return {};
    if (!balanced)
        return {d, QString()};
    // "High" can be written out in the text, as a node peak below 70 has returned earlier.
    return {QObject::tr("The memory usage is <span class=\"%1\">high</span> and <span "
                        "class=\"%2\">well-balanced</span> between processes. The only way to "
                        "further improve memory usage is to reduce the amount of memory required "
                        "by using a memory debugger to show the most significant allocations.")
                .arg(nodePeakId, meanId),
            QString()};
}

// The texts are handed over with %1 unfilled; gpuAdvice inserts the utilization id into whichever
// it uses. A replacement text must keep that placeholder.
AdvicePair cudaAdvice(double inUse, double peakMemory)
{
    return gpuAdvice(inUse, peakMemory, QStringLiteral("cuda.gpusInUsePercent"),
                     QStringLiteral("cuda.peakMemoryPercent"),
                     QObject::tr("<span class=\"%1\">GPU utilization</span> is good. Use the "
                                 "NVIDIA Visual Profiler to improve kernel performance."),
                     QObject::tr("<span class=\"%1\">GPU utilization</span> is acceptable. Use "
                                 "the NVIDIA Visual Profiler to improve kernel performance."));
}

AdvicePair rocmAdvice(double inUse, double peakMemory)
{
    return gpuAdvice(inUse, peakMemory, QStringLiteral("rocm.gpusInUsePercent"),
                     QStringLiteral("rocm.peakMemoryPercent"),
                     QObject::tr("<span class=\"%1\">GPU utilization</span> is good."),
                     QObject::tr("<span class=\"%1\">GPU utilization</span> is acceptable."));
}

// Collects sentences in order of rank and keeps the first two. Status texts from the caller come
// first, so two of them push out the findings from the figures, and a single one is enough to
// prevent the verdict of optimal usage.
AdvicePair energyAdvice(bool cpuPower, bool accPower, const QString &note,
                        const QString &systemPowerStatus, const QString &cpuMetricsStatus,
                        double nodePeak, double mpi, double energyCpu, double mem,
                        double cudaInUse, double rocmInUse)
{
    QStringList list;
    // The order here is the ranking and differs from the parameter order: the CPU metrics status
    // goes ahead of the system power status.
    for (const QString *text : {&note, &cpuMetricsStatus, &systemPowerStatus})
        if (!text->isEmpty())
            list << *text;
    // Set when a test could not be decided for a missing figure: the energy
    // usage is then not known to be optimal.
    bool undecided = false;
    // Both tests need two figures. When one does not hold, ruledOut tells a real failure from a
    // gap: a missing node peak with MPI at 20 is settled, with MPI at 40 it is not, and undecided
    // is set. The flag stays set for the rest of the function.
    if (cpuPower) {
        if (nodePeak < 50 && mpi > 30)
            list << QObject::tr("Significant energy is wasted during MPI communications. It may "
                                "be more efficient to use fewer nodes with more data on each "
                                "node.");
        else if (!ruledOut(nodePeak, nodePeak >= 50, mpi, mpi <= 30))
            undecided = true;
        if (energyCpu > 50 && mem > 50)
            list << QObject::tr("Significant time is spent waiting for memory accesses. Reducing "
                                "the <span class=\"%1\">CPU</span> clock frequency could reduce "
                                "overall energy usage.")
                        .arg(QStringLiteral("energy.cpuPercent"));
        else if (!ruledOut(energyCpu, energyCpu <= 50, mem, mem <= 50))
            undecided = true;
    }
    if (accPower) {
        // A NaN usage is a kind of GPU the job did not have; with neither
        // usage known nothing is known of the accelerators' use.
        if (std::isnan(cudaInUse) && std::isnan(rocmInUse))
            undecided = true;
        else if (cudaInUse < 1 || rocmInUse < 1)
            list << QObject::tr("Accelerators are available but are not used. It may be more "
                                "efficient to make use of accelerators or run on nodes without "
                                "them.");
        else if (cudaInUse < 20 || rocmInUse < 20)
            list << QObject::tr("The <span class=\"%1\">accelerator</span> usage is low. "
                                "Increasing the <span class=\"%1\">accelerator</span> usage could "
                                "reduce the total energy usage.")
                        .arg(QStringLiteral("energy.accPercent"));
    }
    // Needs both conditions: an empty list alone could also mean that a figure was missing, and
    // then no sentence is given.
    if (list.isEmpty() && !undecided)
        list << QObject::tr("Energy usage appears to be optimal.");
    return firstTwo(list);
}

// NaN passes through unchanged, which cyclesPerInstructionAdvice relies on, as its tests then all
// fail. A value such as 1.23456789049 becomes 1.23456789.
double fround(double x)
{
    return std::round(x * 1000000000) / 1000000000;
}

// Makes the same judgement of the instruction mix as cpuAdvice, but on whole numbers and as the
// second sentence behind the cycles figure. Without a usable cycles figure the mix is not reported
// either.
AdvicePair linuxPerfAdvice1(double cpi, std::uint64_t scalar, std::uint64_t vector,
                            std::uint64_t memory)
{
    const QString first = cyclesPerInstructionAdvice(cpi);
    if (first.isEmpty())
        return {};
    QString second;
    // Compared without the sum wrapping round: counts near the largest one
    // come from clamped figures.
    if (scalar < memory && vector < memory - scalar)
        second = QObject::tr("The per-core performance looks memory-bound. Use a profiler to "
                             "identify time-consuming loops and check their cache performance.");
    else if (vector / 2 < scalar)
        second = QObject::tr("The per-core performance looks arithmetic-bound. Try to increase "
                             "the time spent in vectorized instructions by analyzing the "
                             "compiler's vectorization reports.");
    else
        second = QObject::tr("The CPU performance appears well-optimized for numerical "
                             "computation. The biggest gains may come from running at larger "
                             "scales.");
    return {first, second};
}

// The second sentence depends on which side stalls. Both sides must be tested together first, or
// the backend case would hide a frontend that is stalled as well. With both below 50 the cycles
// sentence stands alone.
AdvicePair linuxPerfAdvice2(double cpi, std::uint64_t backend, std::uint64_t frontend)
{
    const QString first = cyclesPerInstructionAdvice(cpi);
    if (first.isEmpty())
        return {};
    QString second;
    if (backend >= 50 && frontend >= 50)
        second = QObject::tr("A high number of cycles are stalled in the CPU. Instruction cache "
                             "misses or a high amount of memory accesses could be responsible "
                             "for the non-exploitation of all the CPU cycles.");
    else if (backend >= 50)
        second = QObject::tr("A high number of cycles are stalled in the CPU. A high amount of "
                             "memory accesses could be responsible for the non-exploitation of "
                             "all the CPU cycles.");
    else if (frontend >= 50)
        second = QObject::tr("A high number of cycles are stalled in the CPU. Instruction cache "
                             "misses could be responsible for the non-exploitation of all the "
                             "CPU cycles.");
    return {first, second};
}

// Converting a double outside the target range to an integer is undefined in C++, so both ends are
// dealt with before the cast.
std::uint64_t adviceCount(double figure)
{
    // Written as a negation so that NaN, for which every comparison is false, is caught along with
    // zero and negative figures.
    if (!(figure > 0))
        return 0;
    // 2^64 as a double: every double below it fits.
    constexpr double limit = 18446744073709551616.0;
    // Also takes in infinity. The largest count that results is what the subtraction in
    // linuxPerfAdvice1 is prepared for.
    if (figure >= limit)
        return std::numeric_limits<std::uint64_t>::max();
    // Truncation matters at the limits of the perf advice: 49.9 becomes 49 and stays below the
    // stall limit of 50.
    return std::uint64_t(figure);
}
