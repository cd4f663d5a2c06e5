// Links: strix-profiler-responses strix-profiler-samples strix-protocol strix-utils
// End-of-run MPI data at the sizes of large jobs, each beside a plain peer
// on the same data:
//   - 100,000 per-rank MPI call bundles of 50 functions (4 statistics and 2
//     histograms of 30 bins each) merged into the job's bundle, goal 5 s on
//     one core with memory independent of the rank count (peer: adding the
//     same numbers into a flat array per function);
//   - 64 node matrices of 1,024 ranks all-to-all, whose exact stores overlap
//     (each node holds its ranks' sends and receives), merged and forced into
//     buckets, goal 1 s and 50 MB (peer: a dense 1,024 x 1,024 table of
//     maxima bucketed into bytes);
//   - a 46,340-rank nearest-neighbour matrix built, merged and written, goal
//     2 s (peer: writing as many elements with a bare QXmlStreamWriter).
// Arguments: the number of ranks of the first part (100000).

#include "bench/benchutil.h"
#include "profiler/responses/mpicallmetrics.h"
#include "profiler/responses/mpicommmatrixdata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

void report(const char *what, double ms, double peerMs, const char *goal)
{
    std::printf("%-62s CPU %9.1f ms   peer %8.1f ms   ratio %7.1f   (goal %s)\n", what, ms, peerMs,
                peerMs > 0 ? ms / peerMs : 0.0, goal);
}

constexpr int functions = 50;
constexpr int limits = 29; // 30 bins

QStringList functionNames()
{
    QStringList names;
    for (int f = 0; f < functions; ++f)
        names.append(QStringLiteral("MPI_Function_%1").arg(f));
    return names;
}

MpiCallMetrics rankBundle(int rank, const QStringList &names)
{
    QVector<unsigned long long> sizeLimits;
    QVector<double> timeLimits;
    for (int i = 0; i < limits; ++i) {
        sizeLimits.append(1ULL << (i + 2));
        timeLimits.append(1e-6 * (1 << i));
    }
    MpiCallMetrics bundle(rank);
    // Every fifth rank leaves out a few functions, so that zeros are added.
    for (int f = 0; f < names.size(); ++f) {
        if (rank % 5 == 0 && f % 10 == 0)
            continue;
        const quint64 calls = quint64(rank % 13 + f + 1);
        QVector<quint64> counts(limits + 1, 0);
        QVector<unsigned long long> sizeTotals(limits + 1, 0);
        QVector<double> timeTotals(limits + 1, 0.0);
        counts[f % (limits + 1)] = calls;
        sizeTotals[f % (limits + 1)] = calls * 64;
        timeTotals[f % (limits + 1)] = 1e-5 * double(calls);
        bundle.addCall(MpiCallMetric(
            rank, names.at(f), SampleValue(qulonglong(calls)), SampleValue(qulonglong(calls * 64)),
            SampleValue(qulonglong(calls * 32)), SampleValue(1e-5 * double(calls)),
            MPICallHistogram<unsigned long long>(sizeLimits, counts, sizeTotals),
            MPICallHistogram<double>(timeLimits, counts, timeTotals)));
    }
    return bundle;
}

void mergingCallBundles(int ranks)
{
    const QStringList names = functionNames();
    MpiCallMetrics merged;
    double mergeMs = 0;
    double longestMs = 0;
    long rssAtTenth = 0;
    for (int rank = 0; rank < ranks; ++rank) {
        const MpiCallMetrics one = rankBundle(rank, names);
        PhaseClock clock;
        merged.merge(one);
        const double ms = clock.cpuMs();
        mergeMs += ms;
        longestMs = std::max(longestMs, ms);
        if (rank == ranks / 10)
            rssAtTenth = statusKb("VmRSS:");
    }
    const long rssAtEnd = statusKb("VmRSS:");

    // The peer: per function the four numbers and both histograms' counts
    // and totals added into flat arrays.
    constexpr int perFunction = 4 + 2 * 2 * (limits + 1);
    std::vector<double> sums(size_t(functions) * perFunction, 0.0);
    double peerMs = 0;
    for (int rank = 0; rank < ranks; ++rank) {
        std::vector<double> one(sums.size(), double(rank % 13));
        PhaseClock clock;
        for (size_t i = 0; i < sums.size(); ++i)
            sums[i] += one[i];
        peerMs += clock.cpuMs();
    }
    char what[100];
    std::snprintf(what, sizeof what, "merge %d rank bundles of 50 functions", ranks);
    report(what, mergeMs, peerMs, "<= 5 s");
    std::printf("  longest single merge %.2f ms (goal <= 100 ms); resident after a tenth of the "
                "ranks %ld KiB, after all %ld KiB; %llu ranks, %d functions merged (%.0f)\n",
                longestMs, rssAtTenth, rssAtEnd, (unsigned long long)merged.numMerged(),
                int(merged.calls().size()), sums[0]);
}

// Node n holds the sends of its ranks to everyone and the receives of its
// ranks from everyone; the receiving side sees one byte more now and then.
MpiCommMatrixData nodeMatrix(int node, int nodes, int ranks)
{
    const int perNode = ranks / nodes;
    QList<std::tuple<int, int, unsigned long long>> values;
    values.reserve(2 * perNode * ranks);
    for (int mine = node * perNode; mine < (node + 1) * perNode; ++mine) {
        for (int other = 0; other < ranks; ++other) {
            values.append({mine, other, 1000ULL + (mine * 31 + other * 17) % 50});
            if (other / perNode != node)
                values.append(
                    {other, mine, 1000ULL + (other * 31 + mine * 17) % 50 + (other % 3 == 0)});
        }
    }
    return MpiCommMatrixData("bytes", "Bytes", 1100, MergeStrategy::Maximum, values);
}

void mergingAllToAll()
{
    const int nodes = 64;
    const int ranks = 1024;
    // The nodes' matrices arrive one by one and are let go once merged.
    const long before = statusKb("VmRSS:");
    double ms = 0;
    double longestMs = 0;
    MpiCommMatrixData merged;
    for (int node = 0; node < nodes; ++node) {
        const MpiCommMatrixData one = nodeMatrix(node, nodes, ranks);
        PhaseClock clock;
        merged.merge(one);
        const double nodeMs = clock.cpuMs();
        ms += nodeMs;
        longestMs = std::max(longestMs, nodeMs);
    }
    PhaseClock clock;
    merged.forceAllValuesBucketed();
    ms += clock.cpuMs();
    const long after = statusKb("VmRSS:");
    const long peak = statusKb("VmHWM:");

    // The peer: a dense table of maxima, bucketed into bytes.
    std::vector<unsigned long long> dense(size_t(ranks) * ranks, 0);
    PhaseClock peer;
    for (int node = 0; node < nodes; ++node) {
        const int perNode = ranks / nodes;
        for (int mine = node * perNode; mine < (node + 1) * perNode; ++mine) {
            for (int other = 0; other < ranks; ++other) {
                unsigned long long &send = dense[size_t(mine) * ranks + other];
                send = std::max(send, 1000ULL + (mine * 31 + other * 17) % 50);
                unsigned long long &recv = dense[size_t(other) * ranks + mine];
                recv = std::max(recv, 1000ULL + (other * 31 + mine * 17) % 50 + (other % 3 == 0));
            }
        }
    }
    std::vector<unsigned char> buckets(dense.size());
    for (size_t i = 0; i < dense.size(); ++i)
        buckets[i] = (unsigned char)(double(dense[i]) / (1101.0 / 20.0));
    const double peerMs = peer.cpuMs();

    report("merge and force 64 node matrices, 1,024 ranks all-to-all", ms, peerMs, "<= 1 s");
    std::printf("  longest node merge %.1f ms (goal <= 100 ms); resident before %ld KiB, after "
                "%ld KiB, peak %ld KiB (goal <= 50 MB more); %d lines, partial %s (%d)\n",
                longestMs, before, after, peak, int(merged.lines().size()),
                merged.containsPartialValues() ? "yes" : "no", int(buckets[5]));
}

void nearestNeighbour()
{
    const int ranks = MPI_MATRIX_MAX_RANKS;
    PhaseClock clock;
    QList<std::tuple<int, int, unsigned long long>> values;
    values.reserve(2 * ranks);
    for (int r = 0; r < ranks; ++r) {
        values.append({r, (r + 1) % ranks, 4096});
        values.append({r, (r + ranks - 1) % ranks, 4096 + r % 7});
    }
    const MpiCommMatrixData node("bytes", "Bytes", 8192, MergeStrategy::Maximum, values);
    MpiCommMatrixData merged;
    merged.merge(node);
    merged.forceAllValuesBucketed();
    QString text;
    {
        QXmlStreamWriter writer(&text);
        merged.writeXml(writer);
    }
    const double ms = clock.cpuMs();

    PhaseClock peer;
    QString peerText;
    {
        QXmlStreamWriter writer(&peerText);
        writer.writeStartElement("m");
        for (int r = 0; r < ranks; ++r) {
            writer.writeStartElement("line");
            writer.writeAttribute("src", QString::number(r));
            writer.writeEmptyElement("b");
            writer.writeAttribute("v", QString::number(r % 20));
            writer.writeAttribute("p", QString::number((r + 1) % ranks));
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    const double peerMs = peer.cpuMs();
    report("build, merge and write a 46,340-rank nearest-neighbour matrix", ms, peerMs, "<= 2 s");
    std::printf("  %d characters written (peer %d)\n", int(text.size()), int(peerText.size()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int ranks = argument(argc, argv, 1, 100000);
    mergingAllToAll();
    nearestNeighbour();
    mergingCallBundles(ranks);
    std::printf("peak resident %ld KiB\n", statusKb("VmHWM:"));
    return 0;
}
