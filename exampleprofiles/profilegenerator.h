#pragma once

// Makes whole profiles, the shipped examples' and those of tests and
// benchmarks: N samples over M ranks,
// each rank's threads sampled in stacks written as text, merged per host and
// over the hosts as the session driver merges the gathered samples, then
// added to a profile in order.
//
// A stack reads from the outermost frame in ("main@a.c:3;solve@a.c:20;
// MPI_Recv!libmpi.so"), a frame's library after a "!". Functions named in `specials` get
// that node kind after merging (the sampler marks them so), those named in
// `entries` only where they stand outermost, and every node with a line
// above 0 gets the line metrics named in `lineMetrics`.
//
// Header only, so that the profile tests and benchmarks need nothing beyond
// the profile library.

#include "profiler/metrics/metric.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/samples/lumpsvmodelitem.h"
#include "profiler/samples/sample.h"
#include "exampleprofiles/backtrace.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ProfileGenerator {

// What a thread is doing when a sample finds it.
struct ThreadState
{
    QString stack;
    bool sleeping = false;
    // The code-region labels active in the thread (see `footprints`).
    QStringList footprint;
};

struct Options
{
    int samples = 4;
    int ranks = 2;
    int ranksPerHost = 1;
    // The node count the profile records (none by default).
    int nodes = 0;
    QString target = QStringLiteral("/work/a.out");
    QString notes;
    QString pythonRootScript;
    // Rank r's thread t in sample s has stack (s + r + t) mod the count.
    QStringList stacks {QStringLiteral("main;solve;MPI_Recv")};
    // A rank's own stacks in place of `stacks`, as many, so that the paths
    // of the ranks line up (a rank that calls from other lines).
    QHash<int, QStringList> stacksOfRank;
    // Replaces every rule above where set: what thread t of rank r does in
    // sample s, as a model of the run gives it (the thread is not sampled
    // when it gives nothing: it has ended, or not started).
    std::function<std::optional<ThreadState>(int sample, int rank, int thread)> threadAt;
    // Rewrites every stack before the sampler reads it (where the run
    // records more than its model names, such as the frame a thread starts
    // in).
    std::function<QString(const QString &stack)> rewriteStack;
    // The first samples of the run, in which every thread has this stack
    // instead, as a program's set-up takes the start of a real run (none
    // when empty).
    QString startStack;
    int startSamples = 0;
    int threadsPerRank = 1;
    // The stack of a rank's other threads while its main thread stands in
    // stacks[i], by that index, sleeping there when told; when empty, each
    // thread takes its own stack by the rule above.
    struct WorkerStack
    {
        QString stack;
        bool sleeping = false;
    };
    QList<WorkerStack> workerStacks;
    // What the sampler takes the other threads for.
    Sample::ThreadType workerType = Sample::PThread;
    // The code-region labels active for a thread sampled in stacks[i], by
    // that index (none past the end); the profile's footprint table holds
    // them.
    QList<QStringList> footprints;
    // Every k-th thread sleeps (0: none do).
    int sleepingEvery = 0;
    QHash<QString, BaseLUMPSVModelItem::Special> specials;
    // Node kinds of the outermost frames by their functions: where a thread
    // starts, which the sampler marks, while a frame of the same function
    // deeper down stays a plain frame.
    QHash<QString, BaseLUMPSVModelItem::Special> entries;
    QStringList lineMetrics;
    // Per-sample metrics, defined in the catalogue as integers; sample s of
    // rank r holds value(s, r).
    QStringList sampleMetrics;
    std::function<qint64(int sample, int rank)> value
        = [](int s, int r) { return qint64(s + 1) * 10 + r; };
    // Per-metric values that replace `value` for the metrics named (of
    // other types than integers where the catalogue says so).
    QHash<QString, std::function<SampleValue(int sample, int rank)>> metricValues;
    // The whole-run "runtime_ms" (none when negative).
    qint64 runtimeMs = 1000;
    // The cores of a node, which a real run always records: of every rank
    // the whole-run "num_physical_cores_per_node" and "num_cores_per_node"
    // (logical), and in each thread's context (none when 0; the contexts
    // then count the threads a host runs).
    int physicalCoresPerNode = 0;
    int logicalCoresPerNode = 0;
    // The line metrics' value at a line of sample s; the line itself when
    // not set.
    std::function<qint64(int sample, int line)> lineMetricValue;
    // Replaces lineMetricValue where each metric has values of its own.
    std::function<qint64(const QString &id, int sample, int line)> lineMetricValueOf;
    // Replaces both where the metrics break a node's own time down: the
    // value at a line of sample s given the threads sampled on that very
    // line (its self hits, active and sleeping), of every thread for the
    // active cores' metrics and of the main threads for the main thread's.
    std::function<qint64(const QString &id, int sample, int line, quint64 selfHits)>
        lineMetricOfSelfHits;
    // The line metrics are the main thread's as well (a run of one thread
    // per rank, as the main-thread view reads them).
    bool mainThreadLineMetrics = false;
    // Adds to the catalogue (groups, integral metrics, more definitions).
    std::function<void(MetricDefinitions &)> catalogue;
    // The program's recorded input and output (none when null). Held by
    // pointer, so that users of the samples alone need not link it.
    std::shared_ptr<const IOSummary> ioSummary;
    // The values of OMP_NUM_THREADS the processes were started with.
    QSet<QString> ompNumThreads;
    // What the run records of its GPUs (none used by default).
    ProfilerData::GpuProfilingStatus gpuProfiling = ProfilerData::GpuProfilingDisabled;
    ProfilerData::CudaPcSamplingMode cudaPcSampling = ProfilerData::CudaPcSamplingOff;
    ProfilerData::CudaMemcpyAnalysisMode cudaMemcpyAnalysis = ProfilerData::CudaMemcpyAnalysisOff;
    ProfilerData::CudaUsedStatus cuda = ProfilerData::CudaNotUsed;
    ProfilerData::RocmUsedStatus rocm = ProfilerData::RocmNotUsed;
    // Adds to sample s what its CPU stacks do not give, such as its GPU
    // kernel and memory-transfer trees.
    std::function<void(Sample &sample, int s)> extendSample;
};

// The colour of the metrics timeline's n-th graph: every metric a run
// samples names one, as the installed catalogue gives each.
inline QString graphColour(int n)
{
    static const char *const colours[]
        = {"#4f81bd", "#c0504d", "#9bbb59", "#8064a2", "#4bacc6", "#f79646", "#2c4d75", "#77933c"};
    return QLatin1String(colours[n % int(sizeof colours / sizeof *colours)]);
}

inline MetricDefinitions definitions(const Options &options)
{
    MetricDefinitions result;
    for (int i = 0; i < options.sampleMetrics.size(); ++i) {
        const QString &id = options.sampleMetrics.at(i);
        Metric metric(id);
        metric.setDisplayName(id);
        metric.setGraphColour(graphColour(i));
        metric.setDataType(QStringLiteral("int64"));
        metric.setSignificantFigures(3);
        metric.setDecimalPlaces(2);
        metric.setEnabled(true);
        result.addDefinition(metric);
    }
    if (options.catalogue)
        options.catalogue(result);
    return result;
}

inline void markSpecialsAndLineMetrics(LUMPSVModelItem *root, const Options &options,
                                       int sample = 0)
{
    if (options.specials.isEmpty() && options.entries.isEmpty() && options.lineMetrics.isEmpty())
        return;
    QVector<PSVModelItem *> pending {root};
    while (!pending.isEmpty()) {
        PSVModelItem *item = pending.takeLast();
        auto *node = static_cast<LUMPSVModelItem *>(item);
        const auto special = options.specials.constFind(node->position().function);
        if (special != options.specials.constEnd())
            node->setSpecial(special.value());
        const auto entry = options.entries.constFind(node->position().function);
        if (entry != options.entries.constEnd() && node->parent() == root)
            node->setSpecial(entry.value());
        if (node->position().line > 0 && !options.lineMetrics.isEmpty()) {
            LineMetrics metrics;
            const int line = node->position().line;
            const qint64 value
                = options.lineMetricValue ? options.lineMetricValue(sample, line) : qint64(line);
            for (const QString &id : options.lineMetrics)
                metrics.setMetric(id, SampleValue(options.lineMetricValueOf
                                                          ? options.lineMetricValueOf(id, sample, line)
                                                          : value));
            LineMetrics mainThread = metrics;
            if (options.lineMetricOfSelfHits) {
                // The counts hold the threads passing through; what the
                // children do not hold stopped on the line itself.
                LUMPSVModelItem::Counts self = node->counts();
                for (int i = 0, n = node->childCount(); i < n; ++i)
                    self -= static_cast<const LUMPSVModelItem *>(node->childAt(i))->counts();
                for (const QString &id : options.lineMetrics) {
                    metrics.setMetric(id, SampleValue(options.lineMetricOfSelfHits(
                                                  id, sample, line,
                                                  self.activeCores + self.sleepingCores)));
                    mainThread.setMetric(id, SampleValue(options.lineMetricOfSelfHits(
                                                     id, sample, line,
                                                     self.activeMainThreads
                                                             + self.sleepingMainThreads)));
                }
            }
            node->mergeActiveCoreLineMetrics(metrics);
            if (options.mainThreadLineMetrics)
                node->mergeMainThreadLineMetrics(mainThread);
        }
        for (int i = 0, n = node->childCount(); i < n; ++i)
            pending.append(node->childAt(i));
    }
}

// The hosts the samples put the ranks on, in order: ranksPerHost ranks
// each, in rank order, the first and one past the last rank of each.
inline QList<QPair<int, int>> hosts(const Options &options)
{
    QList<QPair<int, int>> ranges;
    const int perHost = qMax(1, options.ranksPerHost);
    for (int first = 0; first < options.ranks; first += perHost)
        ranges << qMakePair(first, qMin(options.ranks, first + perHost));
    return ranges;
}

// Sample s of all ranks, merged over the hosts; the caller owns it.
inline std::unique_ptr<Sample> sample(int s, const Options &options)
{
    std::unique_ptr<Sample> merged;
    const int perHost = qMax(1, options.ranksPerHost);
    const QList<QPair<int, int>> ranges = hosts(options);
    for (int h = 0; h < ranges.size(); ++h) {
        const int first = ranges.at(h).first;
        const int last = ranges.at(h).second;
        auto host = std::make_unique<Sample>();
        const QString hostName = QStringLiteral("node%1").arg(h + 1);
        int tid = 0;
        for (int r = first; r < last; ++r) {
            ThreadContext context;
            context.host = hostName;
            context.rank = r;
            context.pid = 100 + r;
            // A host of fewer cores than threads has every thread drawn all
            // the same: the merge draws the threads that had a core at
            // random, and the examples are written alike every time (their
            // models say which thread waited for its core).
            const int threads = perHost * options.threadsPerRank;
            context.lcores = quint32(qMax(options.logicalCoresPerNode, threads));
            context.rcores = quint32(qMax(options.physicalCoresPerNode, threads));
            const bool starting = !options.startStack.isEmpty() && s < options.startSamples;
            const QStringList stacks = options.stacksOfRank.value(r, options.stacks);
            const int mainPath = starting ? -1 : (s + r) % qMax(1, stacks.size());
            for (int t = 0; options.threadAt && t < options.threadsPerRank; ++t) {
                const std::optional<ThreadState> state = options.threadAt(s, r, t);
                // Each thread keeps its id from sample to sample.
                const int id = (r - first) * options.threadsPerRank + t + 1;
                if (!state)
                    continue;
                const QString stack = options.rewriteStack ? options.rewriteStack(state->stack)
                                                           : state->stack;
                host->backendOnly_addThread(backtrace(stack), id, context,
                                            InstructionQuery(),
                                            t == 0 ? Sample::MainThread : options.workerType,
                                            state->sleeping ? 0 : 10, state->sleeping);
                if (!state->footprint.isEmpty())
                    host->backendOnly_setFootprintHash(
                            id, FootprintsHashTable().hashForFootprint(state->footprint));
            }
            for (int t = 0; !options.threadAt && t < options.threadsPerRank; ++t) {
                const bool worker = t > 0 && mainPath >= 0 && mainPath < options.workerStacks.size();
                const int path = starting ? -1 : (s + r + t) % qMax(1, stacks.size());
                const QString &stack = worker ? options.workerStacks.at(mainPath).stack
                    : path < 0                ? options.startStack
                                              : stacks.at(path);
                ++tid;
                const QString rewritten = options.rewriteStack ? options.rewriteStack(stack) : stack;
                const bool sleeping = worker
                    ? options.workerStacks.at(mainPath).sleeping
                    : options.sleepingEvery > 0 && tid % options.sleepingEvery == 0;
                host->backendOnly_addThread(
                    backtrace(rewritten), tid, context, InstructionQuery(),
                    t == 0 ? Sample::MainThread : options.workerType, sleeping ? 0 : 10, sleeping);
                if (path >= 0 && path < options.footprints.size()
                    && !options.footprints.at(path).isEmpty())
                    host->backendOnly_setFootprintHash(
                            tid, FootprintsHashTable().hashForFootprint(options.footprints.at(path)));
            }
        }
        host->mergeThreadSamples(hostName, CompactSet<int>());
        for (const QString &id : options.sampleMetrics) {
            const auto own = options.metricValues.constFind(id);
            const auto value = [&](int r) {
                return own != options.metricValues.constEnd() ? own.value()(s, r)
                                                              : SampleValue(options.value(s, r));
            };
            ScalarMetric metric(first, id, value(first));
            for (int r = first + 1; r < last; ++r)
                metric.merge(ScalarMetric(r, id, value(r)));
            host->metric(id) = metric;
        }
        if (!merged)
            merged = std::move(host);
        else
            merged->merge(*host);
    }
    if (!merged)
        merged = std::make_unique<Sample>();
    markSpecialsAndLineMetrics(merged->psv(), options, s);
    if (options.extendSample)
        options.extendSample(*merged, s);
    return merged;
}

// A gathered profile of the options' samples; the caller owns it.
inline std::unique_ptr<ProfilerData> profile(const Options &options)
{
    auto result = std::make_unique<ProfilerData>(
        options.samples, options.target, QDateTime(), options.ranks, options.nodes,
        QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC), 1,
        QDateTime::fromSecsSinceEpoch(1700000000 + qMax<qint64>(0, options.runtimeMs) / 1000 + 1,
                                      Qt::UTC),
        ProfilerData::SamplerRanToEnd, options.notes, ProfilerData::SharedSampler,
        ProfilerData::SharedWrapper, definitions(options), QStringLiteral("login1"),
        options.ompNumThreads, options.gpuProfiling, options.cudaPcSampling, options.cudaMemcpyAnalysis,
        options.cuda, options.rocm, options.ioSummary ? *options.ioSummary : IOSummary(),
        ProfilerData::OmpRegionsUncertain, QSet<OmpRuntime>(), options.pythonRootScript,
        QHash<QString, QString>());
    if (options.runtimeMs >= 0) {
        ScalarMetric runtime(0, QStringLiteral("runtime_ms"), SampleValue(options.runtimeMs));
        for (int r = 1; r < options.ranks; ++r)
            runtime.merge(
                ScalarMetric(r, QStringLiteral("runtime_ms"), SampleValue(options.runtimeMs)));
        result->addMetric(runtime);
    }
    const std::pair<QString, int> nodeCores[]
        = {{QStringLiteral("num_cores_per_node"), options.logicalCoresPerNode},
           {QStringLiteral("num_physical_cores_per_node"), options.physicalCoresPerNode}};
    for (const auto &[id, count] : nodeCores) {
        if (count <= 0)
            continue;
        ScalarMetric cores(0, id, SampleValue(count));
        for (int r = 1; r < options.ranks; ++r)
            cores.merge(ScalarMetric(r, id, SampleValue(count)));
        result->addMetric(cores);
    }
    if (!options.footprints.isEmpty()) {
        FootprintsHashTable footprints;
        for (const QStringList &labels : options.footprints)
            if (!labels.isEmpty())
                footprints.hashForFootprint(labels);
        result->setFootprintTable(footprints);
    }
    for (int s = 0; s < options.samples; ++s)
        result->addSample(sample(s, options).release());
    return result;
}

} // namespace ProfileGenerator
