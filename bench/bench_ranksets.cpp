// Cost of rank sets at the sizes of large jobs: many separate ranks inserted,
// written in the "nodes" text form and read back, and a stream of inserts
// into a limited set, which keeps 32 ranges and only counts the rest.
//
// Each figure is the best of several rounds; the first round also pays for
// the first touch of fresh heap pages, which it prints separately.
//
// Usage: ranksets [separate ranks] [limited inserts] [rounds]

#include "common/utils/compactset.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Figures
{
    double insertMs = 0;
    double writeMs = 0;
    double parseMs = 0;
    double limitedMs = 0;
};

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

bool runRound(int separate, int limitedInserts, Figures &f)
{
    // Every other rank, so that no two ranks merge into one range.
    QElapsedTimer timer;
    timer.start();
    CompactSet<int> set;
    for (int i = 0; i < separate; ++i)
        set.insertRange(Range<int>(2 * i, 2 * i + 1));
    f.insertMs = msSince(timer);

    timer.restart();
    const QString text = set.toPaddedString(0);
    f.writeMs = msSince(timer);

    timer.restart();
    CompactSet<int> back;
    const bool ok = back.fromString(text);
    f.parseMs = msSince(timer);
    if (!ok || back != set || back.rangeCount() != separate) {
        std::fprintf(stderr, "round trip failed\n");
        return false;
    }

    timer.restart();
    CompactSet<int> limited;
    limited.setTotalSize(0, false, false);
    for (int i = 0; i < limitedInserts; ++i)
        limited.insertRange(Range<int>(2 * i, 2 * i + 1), true);
    f.limitedMs = msSince(timer);
    if (limited.totalSize() != limitedInserts) {
        std::fprintf(stderr, "limited set lost count\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int separate = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int limitedInserts = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const int rounds = std::max(1, argc > 3 ? std::atoi(argv[3]) : 5);

    Figures first, best;
    for (int r = 0; r < rounds; ++r) {
        Figures f;
        if (!runRound(separate, limitedInserts, f))
            return 1;
        if (r == 0) {
            first = best = f;
            continue;
        }
        best.insertMs = std::min(best.insertMs, f.insertMs);
        best.writeMs = std::min(best.writeMs, f.writeMs);
        best.parseMs = std::min(best.parseMs, f.parseMs);
        best.limitedMs = std::min(best.limitedMs, f.limitedMs);
    }

    std::printf("best of %d rounds (first round in brackets)\n", rounds);
    std::printf("%d separate ranks inserted: %6.1f ms (%6.1f)  goal: under 50 ms\n", separate,
                best.insertMs, first.insertMs);
    std::printf("written in the text form:     %6.1f ms (%6.1f)  goal: under 50 ms\n",
                best.writeMs, first.writeMs);
    std::printf("parsed back:                  %6.1f ms (%6.1f)  goal: under 50 ms\n",
                best.parseMs, first.parseMs);
    std::printf("%d inserts, limited set:   %6.1f ms (%6.1f)  goal: under 100 ms\n",
                limitedInserts, best.limitedMs, first.limitedMs);
    return 0;
}
