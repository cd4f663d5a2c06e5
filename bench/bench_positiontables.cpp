// Links: strix-profiler-responses strix-profiler-samples strix-protocol strix-platform-kiv-util
// Position metric tables and the profiler's answer factory at the sizes of
// large runs:
//   - merging 1,024 one-rank tables of 10,000 positions with zero fill, each
//     rank holding a random 10,000 of 11,000 positions, so that every merge
//     fills zeros on both sides (peer: summing the same values into a plain
//     hash by position), goal 2 s, and the longest single table's merge,
//     which holds the thread the session merges on, goal 100 ms;
//   - truncating a table of 1,000,000 entries to 1,000 (peer: nth_element
//     over the same means as plain doubles), goal 0.5 s;
//   - 1,000,000 calls of the plug-in's createResponse over the profiler's
//     answer names, each answer freed again (peer: constructing the same
//     classes directly, without the name look-up), goal 100 ms.
//
// bench/positiontables [ranks] [positions] [entries] [calls]

#include "benchutil.h"
#include "profiler/affinity/threadaffinityresponse.h"
#include "profiler/responses/endofrunresponses.h"
#include "profiler/responses/histogramblockresponse.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/lumresponsenames.h"
#include "profiler/responses/positionmetrictable.h"
#include "profiler/responses/positionmetrictableblockresponse.h"
#include "profiler/responses/profilerplayresponse.h"
#include "profiler/responses/profilerprogressresponse.h"
#include "profiler/responses/sampleblockresponse.h"
#include "profiler/responses/sendmetricerrorsresponse.h"
#include "profiler/responses/sendmetricscollectedattheendresponse.h"
#include "profiler/responses/sendmpicommmatrixresponse.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

QList<Position> positionPool(int count)
{
    QList<Position> pool;
    pool.reserve(count);
    for (int i = 0; i < count; ++i)
        pool.append(Position(QStringLiteral("f%1").arg(i % 997),
                             QStringLiteral("/src/file%1.c").arg(i % 211), 10 + i, -1, 0));
    return pool;
}

// Each rank's table is made just before it is merged, so that the 1,024
// tables never live at once; only the merges and the peer's sums are timed.
bool mergingTables(int ranks, int positions)
{
    const QList<Position> pool = positionPool(positions + positions / 10);
    QRandomGenerator random(11);
    PositionMetricTable merged;
    QHash<Position, std::pair<qint64, int>> peer;
    double ms = 0;
    double peerMs = 0;
    // The longest one rank's table holds the thread that merges it: the
    // session merges a table per event.
    double longestMs = 0;
    std::vector<int> order(size_t(pool.size()));
    for (int i = 0; i < pool.size(); ++i)
        order[size_t(i)] = i;
    std::vector<std::pair<int, qint64>> values;
    for (int rank = 0; rank < ranks; ++rank) {
        PositionMetricTable table(rank, QStringLiteral("spe_loads"), QStringLiteral("Loads"),
                                  QString(), QString());
        std::shuffle(order.begin(), order.end(), random);
        values.clear();
        for (int i = 0; i < positions; ++i) {
            const qint64 hits = 1 + random.bounded(1000);
            table.addPosition(pool.at(order[size_t(i)]), QStringLiteral("libapp.so"), rank,
                              SampleValue(qlonglong(hits)), false);
            values.emplace_back(order[size_t(i)], hits);
        }
        // Thread CPU time, so that other work on the machine does not count.
        PhaseClock clock;
        merged.addTable(table, true);
        const double tableMs = clock.cpuMs();
        ms += tableMs;
        longestMs = std::max(longestMs, tableMs);
        clock.restart();
        for (const auto &value : values) {
            auto &sum = peer[pool.at(value.first)];
            sum.first += value.second;
            ++sum.second;
        }
        peerMs += clock.cpuMs();
    }
    const bool complete = merged.numEntries() == peer.size()
            && merged.metricFor(pool.first()).num() == quint64(ranks)
            && merged.numMerged() == quint64(ranks);
    const bool met = complete && ms <= 2000 && longestMs <= 100;
    std::printf("zero-filled merge: %d tables of %d positions (%d in all) in %.1f ms CPU; peer %.1f ms, "
                "ratio %.1f (goal: 2000 ms or less); longest single table %.2f ms CPU (goal: "
                "100 ms or less)%s %s\n",
                ranks, positions, merged.numEntries(), ms, peerMs, ms / peerMs, longestMs,
                complete ? "" : " WRONG RESULT", met ? "met" : "NOT MET");
    return met;
}

bool truncating(int entries)
{
    const int kept = 1000;
    QRandomGenerator random(5);
    PositionMetricTable table(0, QStringLiteral("spe_loads"), QStringLiteral("Loads"), QString(),
                              QString());
    std::vector<double> means;
    means.reserve(size_t(entries));
    for (int i = 0; i < entries; ++i) {
        const qint64 hits = random.bounded(1 << 30);
        table.addPosition(Position(QStringLiteral("f%1").arg(i % 4093),
                                   QStringLiteral("/src/file%1.c").arg(i % 509), 1 + i, -1, 0),
                          QString(), 0, SampleValue(qlonglong(hits)), false);
        means.push_back(double(hits));
    }
    PositionMetricTable cut = table;
    QElapsedTimer timer;
    timer.start();
    cut.truncate(kept);
    const double ms = elapsedMs(timer);

    timer.restart();
    std::vector<std::pair<double, int>> peer;
    peer.reserve(means.size());
    for (size_t i = 0; i < means.size(); ++i)
        peer.emplace_back(means[i], int(i));
    std::nth_element(peer.begin(), peer.begin() + kept, peer.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    peer.resize(size_t(kept));
    const double peerMs = elapsedMs(timer);
    const bool complete = cut.numEntries() == kept
            && cut.maxSampleValue().to_double() == std::max_element(peer.begin(), peer.end())->first;
    const bool met = complete && ms <= 500;
    std::printf("truncation: %d entries to %d in %.1f ms; peer %.1f ms, ratio %.1f "
                "(goal: 500 ms or less)%s %s\n",
                entries, kept, ms, peerMs, ms / peerMs, complete ? "" : " WRONG RESULT",
                met ? "met" : "NOT MET");
    return met;
}

Response *constructDirectly(int index)
{
    switch (index) {
    case 0: return new ProfilerPlayResponse;
    case 1: return new ProfilerProgressResponse;
    case 2: return new SendSamplesResponse;
    case 3: return new SendHistogramsResponse;
    case 4: return new SendMetricsCollectedAtTheEndResponse;
    case 5: return new SendMetricErrorsResponse;
    case 6: return new ProfilerSamplerInitResponse;
    case 7: return new SampleBlockResponse;
    case 8: return new HistogramBlockResponse;
    case 9: return new PositionMetricTableBlockResponse;
    case 10: return new SendSpeTablesResponse;
    case 11: return new ThreadAffinityResponse;
    default: return new SendMpiCommMatrixResponse;
    }
}

bool creatingAnswers(int calls)
{
    const QStringList names = {RSP_LUM_PLAY,
                               RSP_LUM_PROGRESS,
                               RSP_LUM_SEND_SAMPLES,
                               RSP_LUM_SEND_HISTOGRAMS,
                               RSP_LUM_SEND_EXTERNAL_METRICS,
                               RSP_LUM_SEND_METRIC_ERRORS,
                               RSP_LUM_SAMPLER_INIT,
                               RSP_LUM_SAMPLE_BLOCK,
                               RSP_LUM_HISTOGRAM_BLOCK,
                               RSP_LUM_SEND_POSITION_METRIC_BLOCK,
                               RSP_LUM_SEND_SPE_TABLES,
                               RSP_LUM_SEND_THREAD_AFFINITY_DATA,
                               RSP_LUM_SEND_MPI_COMM_MATRIX_DATA};
    const LUMResponseFactoryPlugin plugin;
    int made = 0;
    const double ms = fastestMs(3, [&] {
        made = 0;
        for (int i = 0; i < calls; ++i) {
            const std::unique_ptr<Response> answer(plugin.createResponse(names.at(i % names.size())));
            made += answer ? 1 : 0;
        }
    });
    const double peerMs = fastestMs(3, [&] {
        for (int i = 0; i < calls; ++i) {
            const std::unique_ptr<Response> answer(constructDirectly(i % names.size()));
            (void)answer;
        }
    });
    // The same over every name but the play response's, the answer with the
    // most fields (its 31 run metrics shared from one made set).
    const QStringList lighter = names.mid(1);
    const double lighterMs = fastestMs(3, [&] {
        for (int i = 0; i < calls; ++i) {
            const std::unique_ptr<Response> answer(
                    plugin.createResponse(lighter.at(i % lighter.size())));
            (void)answer;
        }
    });
    // The common base alone: what every answer costs before its own fields.
    const QString lum = QStringLiteral("lum");
    const double baseMs = fastestMs(3, [&] {
        for (int i = 0; i < calls; ++i) {
            const std::unique_ptr<Response> answer(new Response(lum, names.at(i % names.size())));
            (void)answer;
        }
    });
    // The look-up alone, for an unknown name.
    const QString unknown = QStringLiteral("lum_play");
    int none = 0;
    const double missMs = fastestMs(3, [&] {
        none = 0;
        for (int i = 0; i < calls; ++i)
            none += plugin.createResponse(unknown) ? 0 : 1;
    });
    const bool met = made == calls && none == calls && ms <= 100;
    std::printf("createResponse: %d calls in %.1f ms (without the play response %.1f ms; the "
                "look-up alone, for an unknown name, %.1f ms; constructing bare Response bases "
                "%.1f ms); peer (direct construction) %.1f ms, ratio %.2f (goal: 100 ms or "
                "less) %s\n",
                calls, ms, lighterMs, missMs, baseMs, peerMs, ms / peerMs, met ? "met" : "NOT MET");
    return met;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int ranks = argument(argc, argv, 1, 1024);
    const int positions = argument(argc, argv, 2, 10000);
    const int entries = argument(argc, argv, 3, 1000000);
    const int calls = argument(argc, argv, 4, 1000000);
    bool met = mergingTables(ranks, positions);
    met = truncating(entries) && met;
    met = creatingAnswers(calls) && met;
    return met ? 0 : 1;
}
