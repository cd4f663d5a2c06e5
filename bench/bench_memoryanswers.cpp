// Links: strix-debugger-values
// Memory-debugging answers of many ranks: heap statistics and memory usage
// answers merged under a rank limit, and one large pointer list read.
//
// Usage: memoryanswers [answers] [rank limit] [blocks] [sites] [1: also time
//        the document route the pointer list took before, on the same text]

#include "bench/cputime.h"
#include "debugger/values/memorystatisticsresponse.h"
#include "debugger/values/memoryusageresponse.h"
#include "debugger/values/pointerlistresponse.h"

#include <QExplicitlySharedDataPointer>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Builds made-up answers, one per rank, and times how long it takes to merge them into a single
// limited response, then times the reading of one big pointer list from text. The builders run
// before the clock is started or restarted, so their cost stays out of the figures. main keeps the
// answers alive in vectors of shared pointers and hands merge the raw pointers. The pointer list
// part uses nothing from the merges and is skipped unless both its block and site counts are above
// zero.
template<typename T> using Answer = QExplicitlySharedDataPointer<T>;

// The values depend on the rank alone, so runs can be compared. Allocated bytes repeat after 977
// ranks: rank 1000 gets 23 * 4096 = 94208 bytes, 8 allocation calls and host node62. Among the
// default 10000 ranks, ten share the largest amount, 976 * 4096, so the data has ties at the top.
Answer<MemoryStatisticsResponse> statisticsAnswer(int rank)
{
    Answer<MemoryStatisticsResponse> answer(new MemoryStatisticsResponse);
    MemoryStatisticsResponse::StatisticsTable table;
    table.rank = rank;
    table.host = QStringLiteral("node%1").arg(rank / 16);
    table.values = {{STATS_TOTAL_ALLOC_BYTES, quint64(rank % 977) * 4096},
                    {STATS_ALLOC_CALLS, quint64(rank % 31)},
                    {STATS_FREE_SYSTEM_MEMORY, quint64(1) << 34},
                    {STATS_TOTAL_FREE_BYTES, quint64(rank)}};
    answer->addStatisticsTable(table);
    answer->setNodeId(rank);
    return answer;
}

Answer<MemoryUsageResponse> usageAnswer(int rank)
{
    Answer<MemoryUsageResponse> answer(new MemoryUsageResponse);
    MemoryUsageResponse::UsageTable table;
    table.rank = rank;
    // The totals are set on their own and are not the sum of the items, whose sizes come to 64 *
    // (0 + 1 + 2 + 3 + 4) = 640 for each rank.
    table.totalSize = quint64(rank % 977) * 4096;
    table.totalCount = quint64(rank % 31);
    for (int i = 0; i < 5; ++i) {
        MemoryUsageResponse::UsageItem item;
        item.key = QStringLiteral("site%1").arg(i);
        item.size = quint64(i) * 64;
        table.items.append(item);
    }
    answer->addUsageTable(table);
    answer->setNodeId(rank);
    return answer;
}

// A pointer list of the given number of blocks spread over sites two levels
// deep.
QString pointerListText(int blocks, int sites)
{
    QString text = QStringLiteral("<response name=\"pointer list\"><rank>0</rank><site>");
    text.reserve(blocks * 100 + sites * 120);
    // One outer site per 100 inner ones, but at least one, because sites is divided by outer
    // below. The default 100000 sites give 1000 outer sites of 100 each.
    const int outer = qMax(1, sites / 100);
    int block = 0;
    for (int o = 0; o < outer; ++o) {
        text += QStringLiteral("<site><position>outer%1</position><size>0</size><count>0</count>")
                    .arg(o);
        const int inner = sites / outer;
        for (int s = 0; s < inner; ++s) {
            text += QStringLiteral("<site><position>f%1 (a.c:%2)</position><size>0</size>"
                                   "<count>0</count><pointers>")
                        .arg(o)
                        .arg(s);
            // The remainder goes to the first sites, one block each: 10 blocks over 3 sites give
            // 4, 3 and 3. sites must not be 0 here, which main checks before the call.
            const int here = blocks / sites + (o * inner + s < blocks % sites ? 1 : 0);
            // block runs on across the sites, so no address repeats; each lies one block size
            // after the last: 0x10000, 0x10040, 0x10080.
            for (int b = 0; b < here; ++b, ++block)
                text += QStringLiteral("<pointer><address>0x%1</address><size>64</size>"
                                       "<memkind>host</memkind></pointer>")
                            .arg(quint64(block) * 64 + 0x10000, 0, 16);
            text += QStringLiteral("</pointers></site>");
        }
        text += QStringLiteral("</site>");
    }
    text += QStringLiteral("</site></response>");
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    const int answers = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int limit = argc > 2 ? std::atoi(argv[2]) : 10;
    const int blocks = argc > 3 ? std::atoi(argv[3]) : 1000000;
    const int sites = argc > 4 ? std::atoi(argv[4]) : 100000;

    std::vector<Answer<MemoryStatisticsResponse>> statistics;
    std::vector<Answer<MemoryUsageResponse>> usage;
    for (int rank = 0; rank < answers; ++rank) {
        statistics.push_back(statisticsAnswer(rank));
        usage.push_back(usageAnswer(rank));
    }

    PhaseClock timer;
    Answer<MemoryStatisticsResponse> mergedStatistics(new MemoryStatisticsResponse);
    // Set before the first merge, so that the whole loop runs under the limit.
    mergedStatistics->setLimit(limit);
    for (const auto &answer : statistics)
        mergedStatistics->merge(nullptr, answer.data());
    // Both times are read before the table list is fetched and printed, so neither step counts.
    const double statisticsMs = timer.wallMs();
    const double statisticsCpuMs = timer.cpuMs();
    std::printf("statistics: %d answers merged under limit %d in %.1f ms, CPU %.1f ms "
                "(%d tables kept; "
                "goal: under 100 ms)\n",
                answers, limit, statisticsMs, statisticsCpuMs,
                int(mergedStatistics->getStatisticsTableList().size()));

    timer.restart();
    Answer<MemoryUsageResponse> mergedUsage(new MemoryUsageResponse);
    mergedUsage->setRankLimit(limit);
    for (const auto &answer : usage)
        mergedUsage->merge(nullptr, answer.data());
    const double usageMs = timer.wallMs();
    const double usageCpuMs = timer.cpuMs();
    std::printf("usage: %d answers merged under limit %d in %.1f ms, CPU %.1f ms "
                "(%d tables kept; "
                "goal: under 100 ms)\n",
                answers, limit, usageMs, usageCpuMs, int(mergedUsage->getUsageTableList().size()));

    if (blocks > 0 && sites > 0) {
        const QString text = pointerListText(blocks, sites);
        timer.restart();
        PointerListResponse list;
        const bool ok = list.fromString(text);
        const double readMs = timer.wallMs();
        std::printf("pointer list: %d blocks under %d sites (%.1f MB), %s in %.1f ms, CPU %.1f ms "
                    "(goal: under 5000 ms)\n",
                    blocks, sites, text.size() / 1e6, ok ? "ok" : "FAILED", readMs,
                    timer.cpuMs());
        if (argc > 5 && std::atoi(argv[5]) == 1) {
            timer.restart();
            PointerListResponse byDocument;
            // The qualified name calls the base class's fromString even where PointerListResponse
            // has its own. A fresh object keeps the first reading out of this one.
            const bool documentOk = byDocument.Response::fromString(text);
            std::printf("pointer list through a document: %s in %.1f ms, CPU %.1f ms\n",
                        documentOk ? "ok" : "FAILED", timer.wallMs(), timer.cpuMs());
        }
    }
    return 0;
}
