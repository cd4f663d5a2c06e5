#pragma once

// Makes whole profiles for tests and benchmarks: N samples over M ranks,
// each rank's threads sampled in stacks written as text, merged per host and
// over the hosts as the session driver merges the gathered samples, then
// added to a profile in order.
//
// A stack reads from the outermost frame in ("main@a.c:3;solve@a.c:20;
// MPI_Recv"), as SamplerDouble reads it. Functions named in `specials` get
// that node kind after merging (the sampler marks them so), and every node
// with a line above 0 gets the line metrics named in `lineMetrics`.
//
// Header only, so that the profile tests and benchmarks need nothing beyond
// the profile library.

#include "profiler/metrics/metric.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/samples/lumpsvmodelitem.h"
#include "profiler/samples/sample.h"
#include "testing/samplerdouble.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

namespace ProfileGenerator {

struct Options
{
    int samples = 4;
    int ranks = 2;
    int ranksPerHost = 1;
    // Rank r's thread t in sample s has stack (s + r + t) mod the count.
    QStringList stacks {QStringLiteral("main;solve;MPI_Recv")};
    int threadsPerRank = 1;
    // Every k-th thread sleeps (0: none do).
    int sleepingEvery = 0;
    QHash<QString, BaseLUMPSVModelItem::Special> specials;
    QStringList lineMetrics;
    // Per-sample metrics, defined in the catalogue as integers; sample s of
    // rank r holds value(s, r).
    QStringList sampleMetrics;
    std::function<qint64(int sample, int rank)> value
        = [](int s, int r) { return qint64(s + 1) * 10 + r; };
    // The whole-run "runtime_ms" (none when negative).
    qint64 runtimeMs = 1000;
};

inline MetricDefinitions definitions(const Options &options)
{
    MetricDefinitions result;
    for (const QString &id : options.sampleMetrics) {
        Metric metric(id);
        metric.setDisplayName(id);
        metric.setDataType(QStringLiteral("int64"));
        metric.setSignificantFigures(3);
        metric.setDecimalPlaces(2);
        metric.setEnabled(true);
        result.addDefinition(metric);
    }
    return result;
}

inline void markSpecialsAndLineMetrics(LUMPSVModelItem *root, const Options &options)
{
    if (options.specials.isEmpty() && options.lineMetrics.isEmpty())
        return;
    QVector<PSVModelItem *> pending {root};
    while (!pending.isEmpty()) {
        PSVModelItem *item = pending.takeLast();
        auto *node = static_cast<LUMPSVModelItem *>(item);
        const auto special = options.specials.constFind(node->position().function);
        if (special != options.specials.constEnd())
            node->setSpecial(special.value());
        if (node->position().line > 0 && !options.lineMetrics.isEmpty()) {
            LineMetrics metrics;
            for (const QString &id : options.lineMetrics)
                metrics.setMetric(id, SampleValue(qint64(node->position().line)));
            node->mergeActiveCoreLineMetrics(metrics);
        }
        for (PSVModelItem *child : node->children())
            pending.append(child);
    }
}

// Sample s of all ranks, merged over the hosts; the caller owns it.
inline std::unique_ptr<Sample> sample(int s, const Options &options)
{
    std::unique_ptr<Sample> merged;
    const int perHost = qMax(1, options.ranksPerHost);
    for (int first = 0; first < options.ranks; first += perHost) {
        auto host = std::make_unique<Sample>();
        const QString hostName = QStringLiteral("node%1").arg(first / perHost + 1);
        const int last = qMin(options.ranks, first + perHost);
        int tid = 0;
        for (int r = first; r < last; ++r) {
            ThreadContext context;
            context.host = hostName;
            context.rank = r;
            context.pid = 100 + r;
            context.lcores = quint32(perHost * options.threadsPerRank);
            context.rcores = context.lcores;
            for (int t = 0; t < options.threadsPerRank; ++t) {
                const QString &stack
                    = options.stacks.at((s + r + t) % qMax(1, options.stacks.size()));
                ++tid;
                const bool sleeping = options.sleepingEvery > 0 && tid % options.sleepingEvery == 0;
                host->backendOnly_addThread(
                    SamplerDouble::backtrace(stack), tid, context, InstructionQuery(),
                    t == 0 ? Sample::MainThread : Sample::PThread, sleeping ? 0 : 10, sleeping);
            }
        }
        host->mergeThreadSamples(hostName, CompactSet<int>());
        for (const QString &id : options.sampleMetrics) {
            ScalarMetric metric(first, id, SampleValue(options.value(s, first)));
            for (int r = first + 1; r < last; ++r)
                metric.merge(ScalarMetric(r, id, SampleValue(options.value(s, r))));
            host->metric(id) = metric;
        }
        if (!merged)
            merged = std::move(host);
        else
            merged->merge(*host);
    }
    if (!merged)
        merged = std::make_unique<Sample>();
    markSpecialsAndLineMetrics(merged->psv(), options);
    return merged;
}

// A gathered profile of the options' samples; the caller owns it.
inline std::unique_ptr<ProfilerData> profile(const Options &options)
{
    auto result = std::make_unique<ProfilerData>(
        options.samples, QStringLiteral("/work/a.out"), QDateTime(), options.ranks, 0,
        QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC), 1,
        QDateTime::fromSecsSinceEpoch(1700000000 + qMax<qint64>(0, options.runtimeMs) / 1000 + 1,
                                      Qt::UTC),
        ProfilerData::SamplerRanToEnd, QString(), ProfilerData::SharedSampler,
        ProfilerData::SharedWrapper, definitions(options), QStringLiteral("login1"),
        QSet<QString>(), ProfilerData::GpuProfilingDisabled, ProfilerData::CudaPcSamplingOff,
        ProfilerData::CudaMemcpyAnalysisOff, ProfilerData::CudaNotUsed, ProfilerData::RocmNotUsed,
        IOSummary(), ProfilerData::OmpRegionsUncertain, QSet<OmpRuntime>(), QString(),
        QHash<QString, QString>());
    if (options.runtimeMs >= 0) {
        ScalarMetric runtime(0, QStringLiteral("runtime_ms"), SampleValue(options.runtimeMs));
        for (int r = 1; r < options.ranks; ++r)
            runtime.merge(
                ScalarMetric(r, QStringLiteral("runtime_ms"), SampleValue(options.runtimeMs)));
        result->addMetric(runtime);
    }
    for (int s = 0; s < options.samples; ++s)
        result->addSample(sample(s, options).release());
    return result;
}

} // namespace ProfileGenerator
