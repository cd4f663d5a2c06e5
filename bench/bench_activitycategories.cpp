// Cost of the activity categories, hit counts and CPU glyph data at the
// sizes of large runs, each beside a plain peer on the same data:
//   - categoriseFunction over many frames, without and with all five user
//     patterns (peer: one prefix test per frame);
//   - hit-count algebra and scaled read-outs on five-entry tables (peer:
//     the same on plain arrays of five counts);
//   - core scaling of many samples in the threads and OpenMP scopes (peer:
//     one pass summing the same counts);
//   - SparseArray in-order inserts (peer: std::vector push_back), also
//     into arrays of 100 k whose memory the heap reuses (the writes without
//     fresh pages), and a cursor merge of two arrays (peer: adding two
//     vectors);
//   - the detail text and tool tip of a CPU glyph of many samples (peer:
//     summing the samples' maps by hand); the tree nodes lay a glyph's
//     samples out for the sums of the texts and paints as they fill it, so
//     the first texts of a glyph just filled are printed as well, and the
//     fill and first text together beside the same done as before (the
//     records filled, then laid out by the first text); a copy changed
//     after its fill is laid out afresh by its first text, printed too;
//     and a glyph added to after its fill (two threads' glyphs of one
//     place merged): its first texts, and the addition and first text
//     together beside the same done as before (the addition folding the
//     records only, the first text laying them out).
// Goals: 10 M frames <= 5 s (<= 10 s with patterns), 10 M hit operations
// <= 1 s, 100 k samples scaled in both scopes <= 200 ms, 10 M inserts
// <= 100 ms, merge of 1 M + 1 M <= 30 ms (these three in their first
// round too, printed after the fastest), glyph texts of 1 M samples
// <= 20 ms each.
//
// Usage: activitycategories [frames in millions] [samples in thousands] [rounds]

// Links: strix-profiler-categories strix-profiler-glyphs

#include "benchutil.h"
#include "common/utils/position.h"
#include "common/utils/suiteenv.h"
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/corescaling.h"
#include "profiler/categories/cputimeglyphdata.h"
#include "profiler/categories/hitcounts.h"
#include "profiler/categories/sparsearray.h"
#include "profiler/glyphs/timeglyphsamplewriter.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

void report(const char *what, double ms, double peerMs, double goalMs)
{
    std::printf("%-44s %9.2f ms  goal %8.0f ms  peer %9.2f ms  ratio %6.2f\n", what, ms, goalMs,
                peerMs, ms / std::max(peerMs, 1e-6));
}

volatile double sink = 0;

// The first round's milliseconds and the fastest round's: the first finds
// fresh memory, as a program's first build of a model does, and the goals
// of the sample arrays and the core scaling hold for it.
template<typename F> std::pair<double, double> firstAndFastestMs(int rounds, F &&work)
{
    const double first = fastestMs(1, work);
    return {first, std::min(first, fastestMs(rounds - 1, work))};
}

const ApplicationActivityCategoryPhylum &phylum()
{
    return ApplicationActivityCategoryPhylum::instance();
}

void frames(int n, int rounds)
{
    const QStringList names{"MPI_Send", "MPI_Allreduce", "compute_kernel", "main._omp_fn.3",
                            "pthread_mutex_lock", "read", "GOMP_barrier", "solver::step",
                            "MPI_File_write", "__libc_start_main", "cudaMemcpy", "std::sort"};
    std::vector<std::string> plain;
    for (const QString &name : names)
        plain.push_back(name.toStdString());
    const Position caller(QStringLiteral("main"));
    const QString library = QStringLiteral("libapp.so");
    const auto &p = phylum();
    const CategoryRef contexts[] = {p.NONE, p.OMP, p.PTHREAD_COMPUTE};
    auto run = [&] {
        int found = 0;
        for (int i = 0; i < n; ++i)
            found += p.categoriseFunction(names[i % names.size()], library, caller,
                                          contexts[i % 3]) == p.NONE;
        sink = found;
    };
    const double peer = fastestMs(rounds, [&] {
        int found = 0;
        for (int i = 0; i < n; ++i)
            found += plain[size_t(i) % plain.size()].compare(0, 4, "MPI_") == 0;
        sink = found;
    });
    report("categoriseFunction", fastestMs(rounds, run), peer, 5000.0 * n / 1e7);

    qputenv("STRIX_EXTRA_NONE_FUNCTIONS", "my_none_[a-z]+|other_none");
    qputenv("STRIX_EXTRA_IO_READ_FUNCTIONS", "my_read.*");
    qputenv("STRIX_EXTRA_IO_WRITE_FUNCTIONS", "my_write.*");
    qputenv("STRIX_EXTRA_PTHREAD_SYNC_FUNCTIONS", "my_lock|my_unlock");
    qputenv("STRIX_EXTRA_MPI_P2P_MAIN_THREAD_FUNCTIONS", "my_send|my_recv");
    discardEnvCache();
    ApplicationActivityCategoryPhylum::instance().updateUserDefinedCategorisationsFromEnvVars();
    report("categoriseFunction, five user patterns", fastestMs(rounds, run), peer,
           10000.0 * n / 1e7);
}

void algebra(int n, int rounds)
{
    const auto &p = phylum();
    const CategoryRef five[] = {p.NONE, p.OMP, p.MPI_P2P_MAIN_THREAD, p.IO_READ, p.PTHREAD_SYNC};
    HitCounts a, b;
    for (const CategoryRef &c : five) {
        a.addChildHits(3, 1, c);
        b.addChildHits(2, 1, c);
    }
    a.category = p.NONE;
    b.category = p.OMP;
    a.activeSelfHits = b.activeSelfHits = 1;
    const HitCountsScaling scaling(p, 64);
    const double ms = fastestMs(rounds, [&] {
        double total = 0;
        for (int i = 0; i < n / 4; ++i) {
            HitCounts::addHitsAsChildHits(a, b, p.NONE);
            HitCounts::subtractHitsForArtificalNode(a, b);
            a.assignActiveChildHits(five[i % 5], five[(i + 1) % 5], 1);
            total += HitCounts::totalScaledActiveHits(a, scaling);
        }
        sink = total;
    });
    qint64 pa[5] = {3, 3, 3, 3, 3}, pb[5] = {2, 2, 2, 2, 2};
    double factors[5] = {1, 1, 1, 1, 1};
    const double peer = fastestMs(rounds, [&] {
        double total = 0;
        for (int i = 0; i < n / 4; ++i) {
            for (int k = 0; k < 5; ++k)
                pa[k] += pb[k];
            for (int k = 0; k < 5; ++k)
                pa[k] -= pb[k];
            pa[i % 5] += 1;
            pa[(i + 1) % 5] -= 1;
            for (int k = 0; k < 5; ++k)
                total += factors[k] * double(pa[k]);
        }
        sink = total;
    });
    report("hit-count algebra and read-outs", ms, peer, 1000.0 * n / 1e7);
}

void coreScaling(int samples, int rounds)
{
    const auto &p = phylum();
    std::vector<HitCounts> all(static_cast<size_t>(samples));
    std::vector<HitCounts> main(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        all[size_t(i)].addChildHits(8 + i % 5, 2, p.NONE);
        all[size_t(i)].addChildHits(20, 10, p.OMP);
        all[size_t(i)].addChildHits(4, 6, p.MPI_P2P_MAIN_THREAD);
        all[size_t(i)].addChildHits(2, 0, p.OMP_RUNTIME_OUT_OF_REGION);
        main[size_t(i)].addChildHits(8 + i % 5, 0, p.NONE);
        main[size_t(i)].addChildHits(4, 6, p.MPI_P2P_MAIN_THREAD);
    }
    const CoreScalingCalculator calculator(p);
    std::vector<HitCountsScaling> scalings(size_t(samples), HitCountsScaling(p, 64));
    const auto [first, ms] = firstAndFastestMs(rounds, [&] {
        for (DataScope::Enum scope : {DataScope::Threads, DataScope::OpenMP}) {
            for (int i = 0; i < samples; ++i)
                calculator.calculateCoreScaling(all[size_t(i)], main[size_t(i)],
                                                scalings[size_t(i)], 64, 16, scope);
        }
        sink = double(scalings.back().maxHits);
    });
    const double peer = fastestMs(rounds, [&] {
        double total = 0;
        for (int scope = 0; scope < 2; ++scope) {
            for (int i = 0; i < samples; ++i)
                total += double(all[size_t(i)].mActiveSelfAndChildHits.sum()
                                + main[size_t(i)].mSleepingSelfAndChildHits.sum());
        }
        sink = total;
    });
    report("core scaling, both scopes", ms, peer, 200.0 * samples / 1e5);
    report("  its first round", first, peer, 200.0 * samples / 1e5);
}

struct Count
{
    qint64 v = 0;
    bool isEmpty() const { return v == 0; }
};

void sparse(int n, int merged, int rounds)
{
    const auto [countFirst, countMs] = firstAndFastestMs(rounds, [&] {
        SparseArray<Count> array(n);
        for (int i = 0; i < n; ++i)
            array.findOrInsert(i, -1).v = i;
        sink = double(array.runs().size());
    });
    const double countPeer = fastestMs(rounds, [&] {
        std::vector<Count> plain;
        for (int i = 0; i < n; ++i)
            plain.push_back(Count{i});
        sink = double(plain.size());
    });
    report("SparseArray in-order inserts", countMs, countPeer, 100.0 * n / 1e7);
    report("  its first round", countFirst, countPeer, 100.0 * n / 1e7);

    // The same inserts into arrays small enough for the heap to hand their
    // memory back round after round: the cost of the writes themselves,
    // without the system's making and dropping of fresh pages.
    const int small = std::min(n, 100000);
    const double smallMs = fastestMs(rounds, [&] {
        size_t runs = 0;
        for (int done = 0; done < n; done += small) {
            SparseArray<Count> array(small);
            for (int i = 0; i < small; ++i)
                array.findOrInsert(i, -1).v = i;
            runs += array.runs().size();
        }
        sink = double(runs);
    });
    const double smallPeer = fastestMs(rounds, [&] {
        size_t size = 0;
        for (int done = 0; done < n; done += small) {
            std::vector<Count> plain;
            for (int i = 0; i < small; ++i)
                plain.push_back(Count{i});
            size += plain.size();
        }
        sink = double(size);
    });
    report("  the same in arrays of 100 k, memory reused", smallMs, smallPeer, 100.0 * n / 1e7);

    const double ms = fastestMs(rounds, [&] {
        SparseArray<HitCounts> array(n);
        for (int i = 0; i < n; ++i)
            array.findOrInsert(i, -1).activeSelfHits = i;
        sink = double(array.runs().size());
    });
    const double peer = fastestMs(rounds, [&] {
        std::vector<HitCounts> plain;
        for (int i = 0; i < n; ++i) {
            plain.emplace_back();
            plain.back().activeSelfHits = i;
        }
        sink = double(plain.size());
    });
    report("  the same of hit counts (heavier elements)", ms, peer, 100.0 * n / 1e7);

    SparseArray<Count> a(2 * merged), b(2 * merged);
    std::vector<qint64> pa(size_t(2 * merged)), pb(size_t(2 * merged));
    for (int i = 0; i < merged; ++i) {
        // Stretches of 1000 samples, the second array shifted by half of one.
        const int ia = (i / 1000) * 2000 + i % 1000;
        const int ib = ia + 500;
        a.findOrInsert(ia, -1).v = 1;
        b.findOrInsert(ib, -1).v = 2;
        pa[size_t(ia)] = 1;
        pb[size_t(ib)] = 2;
    }
    const auto [mergeFirst, mergeMs] = firstAndFastestMs(rounds, [&] {
        SparseArray<Count> target = a;
        SparseArray<Count>::Cursor cursor(target, 0);
        for (auto it = b.begin(); it != b.end(); ++it) {
            cursor.seek(it);
            cursor->v += it->v;
        }
        sink = double(target.runs().size());
    });
    const double mergePeer = fastestMs(rounds, [&] {
        std::vector<qint64> target = pa;
        for (size_t i = 0; i < pb.size(); ++i)
            target[i] += pb[i];
        sink = double(target[7]);
    });
    report("SparseArray cursor merge (copy included)", mergeMs, mergePeer, 30.0 * merged / 1e6);
    report("  its first round", mergeFirst, mergePeer, 30.0 * merged / 1e6);
}

void glyphTexts(int samples, int rounds)
{
    const auto &p = phylum();
    CpuTimeGlyphData glyph;
    glyph.samples = SparseArray<TimeGlyphHitCounts>(samples);
    glyph.maximumPotentialHits = qint64(samples) * 64;
    const HitCountsScaling scaling(p, 64);
    HitCounts counts;
    counts.addChildHits(20, 4, p.NONE);
    counts.addChildHits(10, 0, p.OMP);
    counts.addChildHits(6, 2, p.MPI_P2P_MAIN_THREAD);
    counts.addChildHits(3, 0, p.IO_READ);
    counts.addChildHits(2, 0, p.IO_WRITE);
    counts.category = p.NONE;
    TimeGlyphHitCounts record;
    CpuTimeGlyphData::setSelfAndChildHits(record, counts, scaling);
    for (int i = 0; i < samples; ++i) {
        glyph.samples.findOrInsert(i, -1) = record;
        glyph.totals += record;
    }
    glyph.totalChildHits = 10;
    glyph.selfHits = 5;
    const double details = fastestMs(rounds, [&] {
        sink = glyph.detailsString(false, 0, -1, nullptr, 0, -1).size();
    });
    const double compared = fastestMs(rounds, [&] {
        sink = glyph.detailsString(true, 0, -1, &glyph, 0, -1).size();
    });
    const double toolTip = fastestMs(rounds, [&] {
        sink = glyph.getToolTip(nullptr, 10, TimeDisplayMode::Percentage,
                                TimeGlyphData::Function)
                   .size();
    });
    // The node's per-sample counts behind the glyph, filled afresh the way
    // the nodes fill theirs: written in order, summed and laid out on the
    // way; and the way they filled them before, through a write cursor and
    // a walk for the totals, the first text laying them out.
    SparseArray<HitCounts> perSample(samples);
    for (int i = 0; i < samples; ++i)
        perSample.findOrInsert(i, -1) = counts;
    const auto fill = [&](CpuTimeGlyphData &fresh) {
        fresh.samples = SparseArray<TimeGlyphHitCounts>(samples);
        fresh.maximumPotentialHits = glyph.maximumPotentialHits;
        TimeGlyphSampleWriter writer(fresh, size_t(samples));
        for (auto it = perSample.constBegin(); it != perSample.constEnd(); ++it)
            CpuTimeGlyphData::setSelfAndChildHits(writer.seek(it), *it, scaling);
        writer.finish();
        fresh.totalChildHits = glyph.totalChildHits;
        fresh.selfHits = glyph.selfHits;
    };
    const auto fillBefore = [&](CpuTimeGlyphData &fresh) {
        fresh.samples = SparseArray<TimeGlyphHitCounts>(samples);
        fresh.maximumPotentialHits = glyph.maximumPotentialHits;
        SparseArray<TimeGlyphHitCounts>::Cursor cursor(fresh.samples, 0);
        for (auto it = perSample.constBegin(); it != perSample.constEnd(); ++it) {
            cursor.seek(it);
            CpuTimeGlyphData::setSelfAndChildHits(*cursor, *it, scaling);
        }
        fresh.totals = TimeGlyphHitCounts();
        for (auto it = fresh.samples.constBegin(); it != fresh.samples.constEnd(); ++it)
            fresh.totals += *it;
        fresh.totalChildHits = glyph.totalChildHits;
        fresh.selfHits = glyph.selfHits;
    };
    const auto firstMs = [&](const std::function<void(const CpuTimeGlyphData &)> &text) {
        double fastest = 0;
        for (int round = 0; round < rounds; ++round) {
            CpuTimeGlyphData fresh;
            fill(fresh);
            const double once = fastestMs(1, [&] { text(fresh); });
            fastest = round == 0 ? once : std::min(fastest, once);
        }
        return fastest;
    };
    // Both ways by turns, so that neither finds the memory the other left.
    const auto fillAndFirstMs = [&](const std::function<void(const CpuTimeGlyphData &)> &text) {
        return fastestByTurnsMs(
            rounds,
            [&] {
                return fastestMs(1, [&] {
                    CpuTimeGlyphData fresh;
                    fill(fresh);
                    text(fresh);
                });
            },
            [&] {
                return fastestMs(1, [&] {
                    CpuTimeGlyphData fresh;
                    fillBefore(fresh);
                    text(fresh);
                });
            });
    };
    const auto detailText = [](const CpuTimeGlyphData &fresh) {
        sink = fresh.detailsString(false, 0, -1, nullptr, 0, -1).size();
    };
    const auto toolTipText = [](const CpuTimeGlyphData &fresh) {
        sink = fresh.getToolTip(nullptr, 10, TimeDisplayMode::Percentage, TimeGlyphData::Function)
                   .size();
    };
    // A copy of the glyph with a changed sample has no layout: its first
    // text lays it out afresh.
    const auto changedFirstMs = [&](const std::function<void(const CpuTimeGlyphData &)> &text) {
        double fastest = 0;
        for (int round = 0; round < rounds; ++round) {
            CpuTimeGlyphData changed = glyph;
            changed.samples.findOrInsert(0) = TimeGlyphHitCounts(*glyph.samples.begin());
            const double once = fastestMs(1, [&] { text(changed); });
            fastest = round == 0 ? once : std::min(fastest, once);
        }
        return fastest;
    };
    const double changedDetails = changedFirstMs(detailText);
    const double changedToolTip = changedFirstMs(toolTipText);
    // The write and the first text together, beside the same write done as
    // before, when the first text laid the samples out afresh (the array
    // touched once more, which leaves what changed unknown), by turns.
    const auto writtenAndFirstMs = [&](const std::function<void(const CpuTimeGlyphData &)> &text) {
        const TimeGlyphHitCounts first(*glyph.samples.begin());
        const auto written = [&](bool before) {
            CpuTimeGlyphData changed = glyph;
            return fastestMs(1, [&] {
                changed.samples.findOrInsert(0) = first;
                if (before)
                    changed.samples.resize(changed.samples.size());
                text(changed);
            });
        };
        return fastestByTurnsMs(
            rounds, [&] { return written(false); }, [&] { return written(true); });
    };
    const auto [writeDetails, writeDetailsBefore] = writtenAndFirstMs(detailText);
    const auto [writeToolTip, writeToolTipBefore] = writtenAndFirstMs(toolTipText);
    // A glyph filled and then added to, as the trees merge the glyphs of
    // one place from two threads or processes: the addition and the first
    // text together, beside the same done as before, when the addition
    // folded the records only and the first text laid them out.
    CpuTimeGlyphData addend;
    fill(addend);
    // Copies of a glyph just filled, its layout shared as a copy's is.
    CpuTimeGlyphData filledOnce;
    fill(filledOnce);
    const auto addedBefore = [&](CpuTimeGlyphData &sum) {
        sum.totals.merge(addend.totals);
        sum.samples.foldFrom(
            addend.samples,
            [](TimeGlyphHitCounts &into, const TimeGlyphHitCounts &from) { into.merge(from); });
        sum.totalChildHits += addend.totalChildHits;
        sum.selfHits += addend.selfHits;
    };
    // The two ways by turns, each first in every other round, so that
    // neither always finds the memory the other left.
    const auto addedAndFirstMs = [&](const std::function<void(const CpuTimeGlyphData &)> &text) {
        const auto added = [&] {
            CpuTimeGlyphData sum = filledOnce;
            return fastestMs(1, [&] {
                sum += addend;
                text(sum);
            });
        };
        const auto before = [&] {
            CpuTimeGlyphData sum = filledOnce;
            return fastestMs(1, [&] {
                addedBefore(sum);
                text(sum);
            });
        };
        const auto [fastest, fastestBefore] = fastestByTurnsMs(rounds, added, before);
        double firstAfter = 1e300;
        for (int round = 0; round < rounds; ++round) {
            CpuTimeGlyphData sum = filledOnce;
            sum += addend;
            firstAfter = std::min(firstAfter, fastestMs(1, [&] { text(sum); }));
        }
        return std::make_tuple(fastest, fastestBefore, firstAfter);
    };
    const auto [addDetails, addDetailsBefore, addedFirstDetails] = addedAndFirstMs(detailText);
    const auto [addToolTip, addToolTipBefore, addedFirstToolTip] = addedAndFirstMs(toolTipText);
    const double firstDetails = firstMs(detailText);
    const double firstToolTip = firstMs(toolTipText);
    const auto [fillDetails, fillDetailsBefore] = fillAndFirstMs(detailText);
    const auto [fillToolTip, fillToolTipBefore] = fillAndFirstMs(toolTipText);
    const double peer = fastestMs(rounds, [&] {
        QMap<CategoryRef, float> sums;
        for (auto it = glyph.samples.begin(); it != glyph.samples.end(); ++it) {
            for (auto hit = it->hits.constBegin(); hit != it->hits.constEnd(); ++hit)
                sums[hit.key()] += hit.value();
        }
        sink = sums.size();
    });
    report("CPU glyph detail text", details, peer, 20.0 * samples / 1e6);
    report("  the same beside a baseline", compared, 2 * peer, 40.0 * samples / 1e6);
    report("CPU glyph tool tip", toolTip, peer, 20.0 * samples / 1e6);
    report("  the first detail text, the glyph just filled", firstDetails, peer,
           20.0 * samples / 1e6);
    report("  the first tool tip, the glyph just filled", firstToolTip, peer, 20.0 * samples / 1e6);
    report("  the first detail text of a changed copy", changedDetails, peer, 20.0 * samples / 1e6);
    report("  the first tool tip of a changed copy", changedToolTip, peer, 20.0 * samples / 1e6);
    const auto together = [](const char *what, double ms, double beforeMs) {
        std::printf("%-44s %9.2f ms  before %9.2f ms  ratio %6.2f\n", what, ms, beforeMs,
                    ms / std::max(beforeMs, 1e-6));
    };
    together("  write and first detail text", writeDetails, writeDetailsBefore);
    together("  write and first tool tip", writeToolTip, writeToolTipBefore);
    together("  fill and first detail text", fillDetails, fillDetailsBefore);
    together("  fill and first tool tip", fillToolTip, fillToolTipBefore);
    report("  the first detail text after an addition", addedFirstDetails, peer,
           20.0 * samples / 1e6);
    report("  the first tool tip after an addition", addedFirstToolTip, peer, 20.0 * samples / 1e6);
    together("  addition and first detail text", addDetails, addDetailsBefore);
    together("  addition and first tool tip", addToolTip, addToolTipBefore);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int millions = argument(argc, argv, 1, 10);
    const int thousands = argument(argc, argv, 2, 1000);
    const int rounds = argument(argc, argv, 3, 3);

    algebra(millions * 1000000, rounds);
    coreScaling(thousands * 100, rounds);
    sparse(millions * 1000000, thousands * 1000, rounds);
    glyphTexts(thousands * 1000, rounds);
    frames(millions * 1000000, 1);
    return 0;
}
