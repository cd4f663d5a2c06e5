// Links: strix-profiler-responses strix-profiler-samples strix-protocol strix-platform-kiv-util
// The profiler back end's answers at the sizes of large runs:
//   - reading sample-block text through the factory's text path, as the
//     session takes an answer in (peer: a bare QXmlStreamReader pass over
//     the same text), goal 0.8x or better;
//   - merging 100,000 play answers of 31 run metrics each into the job's
//     template (peer: adding 31 doubles per answer into a QMap), goal 2 s;
//   - one host's per-host step of a sample block followed by the histogram
//     block's (peer: copying the same per-core maps), goal 100 ms each.

#include "barexmlpass.h"
#include "common/protocol/responsefactory.h"
#include "platform/kiv-util/internstringcache.h"
#include "profiler/responses/histogramblockresponse.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/profilerplayresponse.h"
#include "profiler/responses/sampleblockresponse.h"
#include "profiler/samples/histogramdatacache.h"
#include "testing/samplerdoublecourse.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QXmlStreamReader>

#include <cstdio>
#include <memory>

namespace {

using namespace SamplerDouble;

QString sampleBlockText(int samples, int threads, int depth, int paths)
{
    QRandomGenerator random(7);
    StackSource stacks(paths, depth, &random);
    SampleBlockResponse block(samples, 0);
    Host host;
    for (int s = 0; s < samples; ++s) {
        QList<Thread> list;
        for (int t = 0; t < threads; ++t) {
            Thread thread;
            thread.stack = stacks.next();
            thread.tid = t + 1;
            thread.type = t == 0 ? Sample::MainThread : Sample::PThread;
            thread.cpuTime = 10 + t;
            list.append(thread);
        }
        block.addSample(sample(host, list, -1, s).release());
    }
    return block.toString();
}

bool readingSampleBlocks()
{
    const QString text = sampleBlockText(100, 16, 64, 200);
    std::unique_ptr<Response> keep;
    const auto read = [&] { keep.reset(ResponseFactory::getFactory()->createResponse(text)); };
    read();
    const auto *block = dynamic_cast<const SampleBlockResponse *>(keep.get());
    if (!block || block->isNull() || block->sampleCount() != 100) {
        std::printf("sample block text: the answer did not read\n");
        return false;
    }
    return compareWithBarePass(
        "sample block text", 5, [&] { (void)bareXmlPass(text); }, read, 0.8, 0,
        [&] { keep.reset(); });
}

bool mergingPlayAnswers()
{
    const int ranks = 100000;
    ProfilerPlayResponse one(0, false, 120, 5000, {}, false, false, false, {}, QString(),
                             QStringLiteral("x86_64"),
                             {{QStringLiteral("libm.so"), QStringLiteral("/lib/libm.so")}});
    QElapsedTimer timer;
    timer.start();
    ProfilerPlayResponse merged;
    for (int r = 0; r < ranks; ++r)
        merged.merge(nullptr, &one);
    const double ms = double(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    QMap<QString, double> peer;
    const QList<QString> names = one.allMetrics().keys();
    for (int r = 0; r < ranks; ++r) {
        for (const QString &name : names)
            peer[name] += r;
    }
    const double peerMs = double(timer.nsecsElapsed()) / 1e6;
    const bool met = ms <= 2000;
    std::printf("play answers: %d merged in %.1f ms (%.2f us each); peer %.1f ms, ratio %.2f "
                "(goal: 2000 ms or less) %s\n",
                ranks, ms, ms * 1000 / ranks, peerMs, ms / peerMs, met ? "met" : "NOT MET");
    return met;
}

bool perHostSteps()
{
    // 100 samples of 128 threads, each with 20 metrics, on one host.
    const int samples = 100, threads = 128, metrics = 20, bins = 20;
    std::unique_ptr<SampleBlockResponse> block = Course::wideHostBlock(samples, threads, metrics);
    const QString host = Host().name;
    QElapsedTimer timer;
    timer.start();
    block->mergeAllRequiredResponsesOnHost(host);
    const double sampleMs = double(timer.nsecsElapsed()) / 1e6;

    // The peer's copy of the entry is let go before the histogram block's
    // step, so that its step frees the per-core values, as in a run.
    HistogramDataCache::CoreSampleBlock entry = HistogramDataCache::instance().getCoreSampleBlock(0);
    timer.restart();
    HistogramDataCache::CoreSampleBlock peer;
    for (const auto &item : qAsConst(entry)) {
        QList<QMap<QString, ScalarMetric>> copy;
        for (const auto &core : item) {
            QMap<QString, ScalarMetric> detached;
            for (auto it = core.cbegin(); it != core.cend(); ++it)
                detached.insert(it.key(), it.value());
            copy.append(detached);
        }
        peer.append(copy);
    }
    const double peerMs = double(timer.nsecsElapsed()) / 1e6;
    entry.clear();
    peer.clear();

    HistogramBlockResponse histograms(samples, 0, bins);
    for (int s = 0; s < samples; ++s) {
        QMap<QString, MetricHistogram> set;
        for (int m = 0; m < metrics; ++m)
            set.insert(QStringLiteral("metric%1").arg(m),
                       MetricHistogram({}, SampleValue(0), SampleValue(400)));
        histograms.addHistogram(SampleHistogram(set));
    }
    timer.restart();
    histograms.mergeAllRequiredResponsesOnHost(host);
    const double histogramMs = double(timer.nsecsElapsed()) / 1e6;
    const bool met = sampleMs <= 100 && histogramMs <= 100;
    std::printf("per-host steps (%d samples x %d cores x %d metrics): sample block %.1f ms, "
                "histogram block %.1f ms; peer (copying the per-core values) %.1f ms, ratios "
                "%.2f and %.2f (goal: 100 ms or less each) %s\n",
                samples, threads, metrics, sampleMs, histogramMs, peerMs, sampleMs / peerMs,
                histogramMs / peerMs, met ? "met" : "NOT MET");
    return met;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    static LUMResponseFactoryPlugin plugin;
    ResponseFactory::getFactory()->registerPlugin(&plugin);
    bool met = readingSampleBlocks();
    met = mergingPlayAnswers() && met;
    met = perHostSteps() && met;
    return met ? 0 : 1;
}
