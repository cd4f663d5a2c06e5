// The library totals that the library view asks for when it opens (the
// library with the most time is found by asking every library's total):
// the first answers, each a sum over the library's per-sample hits scaled by
// the samples' core scalings, and the cached answers after them. Printed
// beside a plain peer on the same data (a loop summing the same per-sample
// scaled values, already worked out, in flat arrays) and the ratio.
//
// The source tree's samples are real merged samples, so that every sample
// has its own core scaling; each library holds hits in one stretch of
// consecutive samples, as a library is busy in a phase of the program.
//
// Usage: librarytotals [libraries] [samples] [samples per library]

// Links: strix-profiler-categories strix-profiler-glyphs

#include "benchutil.h"
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/samples/sample.h"
#include "testing/samplestext.h"

#include <QElapsedTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Root = MultiSamplePSVModelRootItem;

QString libraryName(int k)
{
    return QStringLiteral("/usr/lib/x86_64-linux-gnu/lib%1.so.1").arg(k);
}

} // namespace

int main(int argc, char **argv)
{
    const int libraries = argument(argc, argv, 1, 1000);
    const int samples = argument(argc, argv, 2, 10000);
    const int span = std::min(argument(argc, argv, 3, 1000), samples);
    const auto &activity = ApplicationActivityCategoryPhylum::instance();

    // The source tree: per sample a few busy and sleeping threads, more in
    // some samples than the cores hold, so that the scalings differ.
    std::vector<std::unique_ptr<Sample>> owner;
    QStringList perSample;
    for (int i = 0; i < samples; ++i)
        perSample.append(QStringLiteral("main#main>solve ac=%1 sc=%2\nworker#thread>poll sc=%3")
                             .arg(1 + i % 5)
                             .arg(i % 3)
                             .arg(i % 7));
    const QList<Sample *> list = SamplesText::samples(perSample, owner);
    Root source(4, list, 0, list.size() - 1, {}, {}, nullptr);
    owner.clear();
    source.setCoresPerProcess(2);

    // The library model's root shares the source's scalings.
    Root model(4, QList<Sample *>(), 0, samples - 1, {}, {}, nullptr, &source);
    std::vector<std::vector<double>> peerValues(static_cast<size_t>(libraries));
    const QVector<HitCountsScaling> &scalings = source.perSampleScaling(DataScope::Threads);
    for (int k = 0; k < libraries; ++k) {
        SparseArray<SampleHitCounts> cores(samples);
        const int start = int((qint64(k) * 7919) % (samples - span + 1));
        for (int i = start; i < start + span; ++i) {
            cores.findOrInsert(i).addHits(1 + (i + k) % 4, (i * k) % 3, 0, 0,
                                          k % 5 == 0 ? activity.MPI_P2P_MAIN_THREAD
                                                     : activity.NONE);
        }
        HitCounts total;
        for (auto it = cores.begin(); it != cores.end(); ++it)
            total += it->hits();
        model.addHitsForLibrary(libraryName(k), total, HitCounts(), cores,
                                SparseArray<SampleHitCounts>(samples),
                                SparseArray<HitCounts>(samples), SparseArray<HitCounts>(samples));
        // What the sum adds, sample by sample, worked out beforehand.
        const LibraryHitCounts account = model.libraryHitCounts(libraryName(k));
        const SparseArray<HitCounts> &booked
            = account.unscaledPerSampleTotalHitCounts(DataScope::Threads);
        for (auto it = booked.begin(); it != booked.end(); ++it) {
            const HitCountsScaling &s = scalings.at(it.index());
            peerValues[size_t(k)].push_back(
                HitCounts::totalScaledActiveChildHitsWhenNotTreatChildTimeAsSelf(*it, s));
            peerValues[size_t(k)].push_back(
                HitCounts::totalScaledSleepingChildHitsWhenNotTreatChildTimeAsSelf(*it, s));
        }
    }
    QStringList names;
    for (int k = 0; k < libraries; ++k)
        names.append(libraryName(k));

    double check = 0;
    double firstMs = 1e300;
    for (int round = 0; round < 3; ++round) {
        // New scalings drop every cached total.
        source.setCoresPerProcess(2 + round % 2);
        source.setCoresPerProcess(2);
        QElapsedTimer timer;
        timer.start();
        for (const QString &name : qAsConst(names))
            check += model.libraryTotalHits(name, DataScope::Threads);
        firstMs = std::min(firstMs, elapsedMs(timer));
    }

    constexpr int cachedRounds = 200;
    const double cachedMs = fastestMs(3, [&] {
        for (int round = 0; round < cachedRounds; ++round) {
            for (const QString &name : qAsConst(names))
                check += model.libraryTotalHits(name, DataScope::Threads);
        }
    });
    const double cachedUs = cachedMs * 1000.0 / (double(cachedRounds) * libraries);

    const double peerMs = fastestMs(3, [&] {
        for (const std::vector<double> &values : peerValues) {
            double sum = 0;
            for (double v : values)
                sum += v;
            check += sum;
        }
    });

    std::printf("%-40s %9.2f ms   peer %9.2f ms   ratio %6.1f   (goal <= 100 ms)\n",
                "first totals of every library", firstMs, peerMs,
                peerMs > 0 ? firstMs / peerMs : 0.0);
    std::printf("%-40s %9.3f us per answer                        (goal <= 1 us)\n",
                "cached totals", cachedUs);
    std::printf("%d libraries, %d samples, %d samples per library (check %.0f)\n", libraries,
                samples, span, check);
    return 0;
}
