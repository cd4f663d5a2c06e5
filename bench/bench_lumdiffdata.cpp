// Links: strix-profiler-analysis
// The display time line of two compared profiles with many alignment
// points: 1,000,000 current samples over 1,000,000 ms against 800,000
// baseline samples over 1,200,000 ms, with 10,000 points spread evenly.
// Timed, each beside a plain peer that walks the points one by one as the
// definition reads, and the ratio:
//   - one conversion each way per column of a 4,000-pixel row (display
//     time to sample, then that sample back to its display time), for each
//     profile;
//   - alignmentPointInSampleRange over a range of 1,000,000 samples that
//     holds no point.
// Goals: the row under 2 ms, the range question under 10 us.
//
// Usage: lumdiffdata [points] [columns]

#include "benchutil.h"

#include "profiler/analysis/lumdiffdata.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int CurrentSamples = 1000000;
constexpr int BaselineSamples = 800000;
constexpr qint64 CurrentMs = 1000000;
constexpr qint64 BaselineMs = 1200000;

// The definition's walk, point by point.
struct Peer
{
    std::vector<std::pair<int, int>> points;

    double stretch(int p, double difference) const
    {
        return p == 0 ? difference * CurrentMs / CurrentSamples
                      : difference * BaselineMs / BaselineSamples;
    }
    qint64 displayTime(int index, int p) const
    {
        double sum = 0;
        int previous[2] = {0, 0};
        for (const auto &point : points) {
            const int s[2] = {point.first, point.second};
            if (s[p] > index)
                break;
            sum += std::max(stretch(0, s[0] - previous[0]), stretch(1, s[1] - previous[1]));
            previous[0] = s[0];
            previous[1] = s[1];
        }
        return qint64(std::nearbyint(stretch(p, index - previous[p]) + sum));
    }
    int index(qint64 t, int p) const
    {
        const int n = p == 0 ? CurrentSamples : BaselineSamples;
        double offset = 0;
        int previous[2] = {0, 0};
        for (const auto &point : points) {
            const int s[2] = {point.first, point.second};
            const double c = stretch(0, s[0] - previous[0]);
            const double b = stretch(1, s[1] - previous[1]);
            const double end = std::max(c, b) + offset;
            if (end > t) {
                const double own = offset + (p == 0 ? c : b);
                const double theirs = offset + (p == 0 ? b : c);
                if (own <= t && t <= theirs)
                    return s[p];
                break;
            }
            offset = end;
            previous[0] = s[0];
            previous[1] = s[1];
        }
        const double duration = p == 0 ? CurrentMs : BaselineMs;
        int idx = previous[p] + int((t - offset) * n / duration);
        idx = std::min(idx, n - 1);
        if (idx != n - 1 && displayTime(idx + 1, p) == t)
            ++idx;
        return std::max(0, idx);
    }
    bool inRange(int from, int to, int p) const
    {
        for (const auto &point : points) {
            const int s = p == 0 ? point.first : point.second;
            if (s >= from && s < to)
                return true;
        }
        return false;
    }
};

void report(const char *what, double ms, double peerMs, const char *goal)
{
    std::printf("%s: %.4f ms (goal %s); plain peer %.4f ms; ratio %.4f\n", what, ms, goal,
                peerMs, peerMs > 0 ? ms / peerMs : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argument(argc, argv, 1, 10000);
    const int columns = argument(argc, argv, 2, 4000);

    LumDiffData data(CurrentSamples, BaselineSamples, CurrentMs, BaselineMs);
    Peer peer;
    // Points spread evenly, leaving the last stretch without one.
    for (int i = 1; i <= count; ++i) {
        const int current = int(qint64(i) * (CurrentSamples - 1000) / (count + 1));
        const int baseline = int(qint64(i) * (BaselineSamples - 1000) / (count + 1));
        data.addAlignmentPointWithoutTransaction(
            LumDiffData::AlignmentPointPtr::create(current, baseline));
        peer.points.emplace_back(current, baseline);
    }
    const qint64 length = data.getMaxDisplayTimeMs();

    qint64 check = 0;
    qint64 peerCheck = 0;
    for (int p = 0; p < 2; ++p) {
        const auto profile = LumDiffProfile(p);
        const auto ms = fastestByTurnsMs(
            5,
            [&] {
                return fastestMs(1, [&] {
                    for (int x = 0; x < columns; ++x) {
                        const qint64 t = length * x / columns;
                        check += data.displayTimeForIndex(data.indexForDisplayTime(t, profile),
                                                          profile);
                    }
                });
            },
            [&] {
                return fastestMs(1, [&] {
                    for (int x = 0; x < columns; ++x) {
                        const qint64 t = length * x / columns;
                        peerCheck += peer.displayTime(peer.index(t, p), p);
                    }
                });
            });
        report(p == 0 ? "current row, both ways per column" : "baseline row, both ways per column",
               ms.first, ms.second, "2 ms");
    }
    if (check != peerCheck)
        std::printf("MISMATCH: %lld against the peer's %lld\n", check, peerCheck);

    // A range of a million samples between two points that holds none.
    const int from = peer.points.back().first + 1;
    const int to = from + 1000000;
    int hits = 0;
    const auto range = fastestByTurnsMs(
        5,
        [&] {
            return fastestMs(1, [&] {
                for (int i = 0; i < 1000; ++i)
                    hits += data.alignmentPointInSampleRange(from + (i & 1), to, LumDiffProfile::Current);
            }) / 1000;
        },
        [&] {
            return fastestMs(1, [&] {
                for (int i = 0; i < 1000; ++i)
                    hits += peer.inRange(from + (i & 1), to, 0);
            }) / 1000;
        });
    std::printf("alignmentPointInSampleRange over 1,000,000 samples: %.5f ms (goal 0.01 ms); "
                "plain peer %.5f ms; ratio %.4f%s\n",
                range.first, range.second, range.second > 0 ? range.first / range.second : 0.0,
                hits ? " MISMATCH" : "");
    return 0;
}
