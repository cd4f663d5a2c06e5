// The profile selection as the views wait for it: the whole-run selection
// of a freshly loaded profile, a sub-range of a tenth of it, a call that
// changes nothing, and the per-line model of a source file over a deep
// merged tree. Each is printed beside a plain peer on the same data (the
// bare merges of the same range; a plain walk of the same tree) and the
// ratio. While the whole run is selected a 10 ms timer counts how long the
// event loop waits at most, and the resident memory after 100 sub-range
// selections is compared with that after the first.
//
// The samples hold a few call paths each, counted over all processes, as
// the per-host merge leaves them.
//
// Usage: profilerdataselection [samples] [processes] [file tree nodes] [depth]

// Links: strix-profiler-timelines strix-profiler-views-model strix-profiler-profile
// strix-debugger-logbook

#include "benchutil.h"
#include "profiler/categories/librarytabmodel.h"
#include "profiler/categories/multisamplegpumemorytransferpsvmodelrootitem.h"
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/profilerdataselection.h"
#include "profiler/views/model/fileprofilemodel.h"
#include "testing/samplestext.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A profile of `samples` samples over `processes` processes, each sample a
// handful of paths through a solver with MPI and I/O.
std::unique_ptr<ProfilerData> profile(int samples, int processes)
{
    auto result = std::make_unique<ProfilerData>(
        samples, QStringLiteral("/work/a.out"), QDateTime(), processes, 0,
        QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC), 1,
        QDateTime::fromSecsSinceEpoch(1700000000 + samples / 10 + 1, Qt::UTC),
        ProfilerData::SamplerRanToEnd, QString(), ProfilerData::SharedSampler,
        ProfilerData::SharedWrapper, MetricDefinitions(), QStringLiteral("login1"), QSet<QString>(),
        ProfilerData::GpuProfilingDisabled, ProfilerData::CudaPcSamplingOff,
        ProfilerData::CudaMemcpyAnalysisOff, ProfilerData::CudaNotUsed, ProfilerData::RocmNotUsed,
        IOSummary(), ProfilerData::OmpRegionsUncertain, QSet<OmpRuntime>(), QString(),
        QHash<QString, QString>());
    ScalarMetric runtime(0, QStringLiteral("runtime_ms"), SampleValue(qint64(samples) * 100));
    result->addMetric(runtime);
    const int quarter = std::max(1, processes / 4);
    for (int s = 0; s < samples; ++s) {
        const int k = s % 16;
        const QStringList lines {
            QStringLiteral("main#main@m.c:3>solve@s.c:%1>kernel@s.c:%2 ac=%3 am=%4")
                .arg(10 + k)
                .arg(40 + (s % 7))
                .arg(processes - quarter)
                .arg(processes / 2),
            QStringLiteral("main#main@m.c:3>solve@s.c:%1>MPI_Recv ac=%2 sc=%3")
                .arg(10 + k)
                .arg(quarter / 2)
                .arg(quarter - quarter / 2),
            QStringLiteral("main#main@m.c:3>write_out@io.c:%1>write ac=%2 am=%2")
                .arg(5 + s % 3)
                .arg(std::max(1, quarter / 8)),
        };
        result->addSample(SamplesText::sample(lines).release());
    }
    return result;
}

// One sample whose tree holds about `nodes` nodes in paths `depth` deep,
// every frame on its own line of one file.
std::vector<std::unique_ptr<Sample>> deepTree(int nodes, int depth)
{
    QStringList lines;
    const int paths = std::max(1, nodes / depth);
    for (int p = 0; p < paths; ++p) {
        QStringList frames;
        for (int d = 0; d < depth; ++d)
            frames
                << QStringLiteral("f%1_%2@/src/deep.c:%3").arg(p).arg(d).arg(d * 100 + p % 97 + 1);
        lines << frames.join(QLatin1Char('>')) + QStringLiteral(" ac=1");
    }
    std::vector<std::unique_ptr<Sample>> owner;
    owner.push_back(SamplesText::sample(lines));
    return owner;
}

int countFileNodes(const PSVModelItem &node, const QString &file)
{
    int count = node.position().file == PathString(file) ? 1 : 0;
    for (int i = 0, n = node.childCount(); i < n; ++i)
        count += countFileNodes(*node.childAt(i), file);
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int samples = argument(argc, argv, 1, 10000);
    const int processes = argument(argc, argv, 2, 4096);
    const int nodes = argument(argc, argv, 3, 200000);
    const int depth = argument(argc, argv, 4, 60);

    auto data = profile(samples, processes);
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);

    // The whole run, with the event loop's longest wait beside it.
    qint64 longestPauseMs = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestPauseMs = std::max(longestPauseMs, sinceTick.elapsed());
        sinceTick.restart();
    });
    ticker.start();
    sinceTick.start();
    QElapsedTimer timer;
    timer.start();
    selection.setProfilerData(data.get());
    const double wholeMs = elapsedMs(timer);
    longestPauseMs = std::max(longestPauseMs, sinceTick.elapsed());
    ticker.stop();

    const int cores = selection.currentCoresPerProcess();
    auto bareMerge = [&](int first, int last) {
        const MergedTreeContext context;
        std::unique_ptr<MultiSamplePSVModelRootItem> omp;
        std::unique_ptr<MultiSamplePSVModelRootItem> functions;
        std::unique_ptr<LibraryTabModel> library;
        MultiSamplePSVModelRootItem *ompOut = nullptr;
        MultiSamplePSVModelRootItem *functionsOut = nullptr;
        LibraryTabModel *libraryOut = nullptr;
        std::unique_ptr<MultiSamplePSVModelRootItem> tree(
            data->mergedPSVModel(context, DataScope::MainThreadOnly, cores, first, last, &ompOut,
                                 &functionsOut, &libraryOut, nullptr, nullptr));
        omp.reset(ompOut);
        functions.reset(functionsOut);
        library.reset(libraryOut);
        delete data->mergedGpuPSVModel(context, first, last, nullptr);
        delete data->mergedGpuMemPSVModel(context, first, last, nullptr);
    };
    const double wholePeerMs = fastestMs(1, [&] { bareMerge(0, samples - 1); });

    // A tenth of the run after another tenth: the merges of one tenth and
    // the deletion of the tenth it replaces, against the bare merges of one
    // tenth (their trees deleted too).
    const int tenth = std::max(1, samples / 10);
    const int first = samples * 9 / 20;
    const int last = first + tenth - 1;
    selection.select(0, tenth - 1, 0, 0, cores, -1, false);
    timer.restart();
    selection.select(first, last, 0, 0, cores, -1, false);
    const double subMs = elapsedMs(timer);
    const double subPeerMs = fastestMs(3, [&] { bareMerge(first, last); });

    // A call that changes nothing.
    constexpr int repeats = 10000;
    const double sameMs = fastestMs(3, [&] {
        for (int i = 0; i < repeats; ++i)
            selection.select(first, last, 0, 0, cores, -1, false);
    });
    const double sameUs = sameMs * 1000.0 / repeats;

    // Resident memory over 100 sub-range selections, from the first.
    qint64 firstRssKb = 0;
    for (int i = 0; i < 100; ++i) {
        const int start = (i * 37) % std::max(1, samples - tenth);
        selection.select(start, start + tenth - 1, 0, 0, cores, -1, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (i == 0)
            firstRssKb = statusKb("VmRSS");
    }
    const qint64 lastRssKb = statusKb("VmRSS");

    // The per-line model of a deep tree.
    auto owner = deepTree(nodes, depth);
    QList<Sample *> list {owner.front().get()};
    MultiSamplePSVModelRootItem cpu(1, list, 0, 0, {}, {}, nullptr);
    MultiSampleGpuPSVModelRootItem gpu(0, false, QList<Sample *>(), 0, 0, nullptr);
    MultiSampleGpuMemoryTransferPSVModelRootItem transfers(0, QList<Sample *>(), 0, 0, nullptr);
    int rows = 0;
    const double fileMs = fastestMs(3, [&] {
        FileProfileModel model(nullptr, QStringLiteral("/src/deep.c"), cpu, gpu, transfers, nullptr,
                               DataScope::Threads);
        rows = model.rowCount();
    });
    int fileNodes = 0;
    const double filePeerMs
        = fastestMs(3, [&] { fileNodes = countFileNodes(cpu, QStringLiteral("/src/deep.c")); });

    std::printf("%-44s %9.1f ms   peer %9.1f ms   ratio %6.2f   (goal <= 3000 ms)\n",
                "whole-run selection", wholeMs, wholePeerMs,
                wholePeerMs > 0 ? wholeMs / wholePeerMs : 0.0);
    std::printf("%-44s %9.1f ms                                   (goal <= 100 ms)\n",
                "longest event-loop wait while selecting", double(longestPauseMs));
    std::printf("%-44s %9.1f ms   peer %9.1f ms   ratio %6.2f   (goal <= 400 ms)\n",
                "tenth-of-the-run selection", subMs, subPeerMs,
                subPeerMs > 0 ? subMs / subPeerMs : 0.0);
    std::printf("%-44s %9.1f ms                                   (goal <= 5 ms)\n",
                "  of it bookkeeping beside the merges", std::max(0.0, subMs - subPeerMs));
    std::printf("%-44s %9.3f us                                   (goal <= 50 us)\n",
                "a selection that changes nothing", sameUs);
    std::printf("%-44s %9lld kB -> %lld kB (%+.1f %%)               (goal within 5 %%)\n",
                "resident memory, 100 sub-range selections", (long long)firstRssKb,
                (long long)lastRssKb,
                firstRssKb > 0 ? 100.0 * double(lastRssKb - firstRssKb) / double(firstRssKb) : 0.0);
    std::printf("%-44s %9.1f ms   peer %9.1f ms   ratio %6.2f   (goal <= 150 ms)\n",
                "per-line model of a deep tree", fileMs, filePeerMs,
                filePeerMs > 0 ? fileMs / filePeerMs : 0.0);
    std::printf("%d samples, %d processes; file tree of %d nodes on the file, %d deep, %d rows\n",
                samples, processes, fileNodes, depth, rows);
    return 0;
}
