// Cost of the hidden-section map of the array viewer's headers: a stream of
// random operations on indexes spread over 62 bits (hiding and showing
// single sections and short spans, hidden tests, position lookups both
// ways), and a check that the queries allocate nothing.
//
// Each figure is the best of several rounds.
//
// Usage: sectionmap [operations] [rounds]

#include "gui-util/sectionmap.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

namespace {

std::atomic<long> allocations{0};

} // namespace

// Counts every allocation of the program, so that the query phase can show
// that it makes none.
void *operator new(std::size_t size)
{
    ++allocations;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

constexpr qint64 indexRange = qint64(1) << 62;

struct Figures
{
    double mixedNsPerOp = 0;
    double queryNsPerOp = 0;
    long queryAllocations = 0;
};

// Random operations on a map that starts empty. Indexes cluster around a few
// thousand centres so that runs meet, merge and split, as they do when a
// user hides rows near each other.
double mixedRound(int operations, std::mt19937_64 &rng, SectionMap &map, quint64 &sink)
{
    std::vector<qint64> centres(4096);
    std::uniform_int_distribution<qint64> anywhere(0, indexRange - 1);
    for (qint64 &c : centres)
        c = anywhere(rng);
    std::uniform_int_distribution<int> pickCentre(0, int(centres.size()) - 1);
    std::uniform_int_distribution<int> near(-64, 64);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> spanLength(0, 16);

    // Draw the operations first, so that only the map is timed.
    struct Op
    {
        int kind;
        qint64 a, b;
    };
    std::vector<Op> ops(static_cast<size_t>(operations));
    for (Op &op : ops) {
        op.kind = kind(rng);
        op.a = centres[size_t(pickCentre(rng))] + near(rng);
        op.b = op.a + spanLength(rng);
    }

    QElapsedTimer timer;
    timer.start();
    for (const Op &op : ops) {
        switch (op.kind) {
        case 0:
        case 1:
            map.hideSection(op.a);
            break;
        case 2:
            map.showSection(op.a);
            break;
        case 3:
            map.hideSections(op.a, op.b);
            break;
        case 4:
            map.showSections(op.a, op.b);
            break;
        case 5:
        case 6:
            sink += map.isSectionHidden(op.a);
            break;
        case 7:
            sink += map.isSectionHidden(op.a, op.b);
            break;
        case 8:
            sink += quint64(map.sectionPos(op.a));
            break;
        default:
            sink += quint64(map.sectionAt(op.a));
            break;
        }
    }
    return double(timer.nsecsElapsed()) / operations;
}

double queryRound(int operations, std::mt19937_64 &rng, const SectionMap &map, quint64 &sink, long &allocated)
{
    std::uniform_int_distribution<qint64> anywhere(0, indexRange - 1);
    std::vector<qint64> points(static_cast<size_t>(operations));
    for (qint64 &p : points)
        p = anywhere(rng);
    const long before = allocations.load();
    QElapsedTimer timer;
    timer.start();
    for (size_t i = 0; i < points.size(); ++i) {
        switch (i % 4) {
        case 0:
            sink += map.isSectionHidden(points[i]);
            break;
        case 1:
            sink += map.isSectionHidden(points[i], points[i] + 10);
            break;
        case 2:
            sink += quint64(map.sectionPos(points[i]));
            break;
        default:
            sink += quint64(map.sectionAt(points[i]));
            break;
        }
    }
    const double ns = double(timer.nsecsElapsed()) / operations;
    allocated = allocations.load() - before;
    return ns;
}

} // namespace

int main(int argc, char **argv)
{
    const int operations = std::max(1, argc > 1 ? std::atoi(argv[1]) : 1000000);
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);

    std::mt19937_64 rng(20240611);
    quint64 sink = 0; // wraps; only keeps the work from being optimised away
    Figures best;
    best.mixedNsPerOp = best.queryNsPerOp = 1e18;
    for (int r = 0; r < rounds; ++r) {
        SectionMap map;
        best.mixedNsPerOp = std::min(best.mixedNsPerOp, mixedRound(operations, rng, map, sink));
        long allocated = 0;
        best.queryNsPerOp = std::min(best.queryNsPerOp, queryRound(operations, rng, map, sink, allocated));
        best.queryAllocations = std::max(best.queryAllocations, allocated);
    }

    std::printf("best of %d rounds\n", rounds);
    std::printf("%d random operations on 62-bit indexes: %7.3f us each  goal: under 2 us\n", operations,
                best.mixedNsPerOp / 1000.0);
    std::printf("%d queries on the resulting map:        %7.3f us each\n", operations,
                best.queryNsPerOp / 1000.0);
    std::printf("allocations made by the queries:         %ld  goal: none\n", best.queryAllocations);
    std::printf("(checksum %llu)\n", static_cast<unsigned long long>(sink));
    return best.queryAllocations == 0 ? 0 : 1;
}
