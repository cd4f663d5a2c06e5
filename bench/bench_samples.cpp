// Cost of the profiler's sample values and the structures built on them, at
// the sizes of large runs, each beside a plain peer on the same data:
//   - SampleValue arithmetic and comparisons over mixed types (peer: the
//     same on doubles), and over unsigned counts (peer: the same on
//     64-bit integers);
//   - ScalarMetric::merge of one-rank statistics (peer: a plain struct
//     merging count, mean and M2 by the same formula);
//   - line-metric merges of many source lines (peer: std::map of doubles);
//   - histogram base64 encode and decode, and bin merges (peer: base64 of
//     the same bytes alone, and adding plain counts);
//   - each frame predicate over distinct names (peer: one startsWith);
//   - CityHash64 over 1 KB footprints (peer: std::hash of the same bytes).
// Goals: values >= 200 M/s, merges >= 10 M/s, 1M line merges < 100 ms,
// base64 >= 200 MB/s, 1M bins merged < 50 ms, predicates >= 1 M names/s,
// CityHash >= 2 GB/s.
//
// Usage: samples [values in millions] [lines in thousands] [rounds]

// Links: strix-profiler-samples

#include "benchutil.h"
#include "common/utils/position.h"
#include "platform/cityhash/cityhash.h"
#include "platform/kiv-util/internstringcache.h"
#include "profiler/samples/categoriseframes.h"
#include "profiler/samples/linemetrics.h"
#include "profiler/samples/metrichistogram.h"
#include "profiler/samples/scalarmetric.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

namespace {

void report(const char *what, double ms, double peerMs, double units, const char *unit)
{
    std::printf("%-34s %9.2f ms  %9.1f %s/s   peer %9.2f ms  ratio %5.2f\n", what, ms,
                units / (ms / 1000.0) / 1e6, unit, peerMs, ms / peerMs);
}

volatile double sink = 0;

void values(int n, int rounds)
{
    std::vector<SampleValue> a;
    std::vector<double> d;
    for (int i = 0; i < 1024; ++i) {
        a.push_back(i % 3 == 0       ? SampleValue(qulonglong(i))
                        : i % 3 == 1 ? SampleValue(qlonglong(-i))
                                     : SampleValue(i * 0.5));
        d.push_back(i % 3 == 2 ? i * 0.5 : double(i));
    }
    const double ms = fastestMs(rounds, [&] {
        SampleValue sum(qulonglong(0));
        int less = 0;
        for (int i = 0; i < n; ++i) {
            const SampleValue &x = a[i & 1023];
            sum += x;
            less += x < a[(i + 7) & 1023];
        }
        sink = sum.to_double() + less;
    });
    const double peer = fastestMs(rounds, [&] {
        double sum = 0;
        int less = 0;
        for (int i = 0; i < n; ++i) {
            sum += d[i & 1023];
            less += d[i & 1023] < d[(i + 7) & 1023];
        }
        sink = sum + less;
    });
    report("SampleValue add + compare", ms, peer, 2.0 * n, "M ops");

    // The counts of one metric, as most merges meet them: unsigned values
    // only, into a running total and the largest so far.
    std::vector<SampleValue> counts;
    std::vector<quint64> plainCounts;
    for (int i = 0; i < 1024; ++i) {
        counts.push_back(SampleValue(qulonglong(i * 7 % 1000)));
        plainCounts.push_back(quint64(i * 7 % 1000));
    }
    const double countsMs = fastestMs(rounds, [&] {
        SampleValue total(qulonglong(0));
        SampleValue largest(qulonglong(0));
        for (int i = 0; i < n; ++i) {
            const SampleValue &x = counts[i & 1023];
            total += x;
            if (x > largest)
                largest = x;
        }
        sink = total.to_double() + largest.to_double();
    });
    const double countsPeer = fastestMs(rounds, [&] {
        quint64 total = 0;
        quint64 largest = 0;
        for (int i = 0; i < n; ++i) {
            const quint64 x = plainCounts[i & 1023];
            total += x;
            if (x > largest)
                largest = x;
        }
        sink = double(total) + double(largest);
    });
    report("SampleValue counts add + max", countsMs, countsPeer, 2.0 * n, "M ops");
}

struct PlainStat
{
    double n = 1, mean = 0, m2 = 0, min = 0, max = 0;
    void merge(const PlainStat &o)
    {
        const double delta = o.mean - mean;
        m2 += o.m2 + delta * delta * n * o.n / (n + o.n);
        mean = (mean * n + o.mean * o.n) / (n + o.n);
        n += o.n;
        min = std::min(min, o.min);
        max = std::max(max, o.max);
    }
};

void merges(int n, int rounds)
{
    std::vector<ScalarMetric> ranks;
    std::vector<PlainStat> plain;
    for (int i = 0; i < 4096; ++i) {
        ranks.emplace_back(i, QStringLiteral("cycles"), SampleValue(qulonglong(1000 + i % 97)));
        PlainStat p;
        p.mean = p.min = p.max = 1000 + i % 97;
        plain.push_back(p);
    }
    const double ms = fastestMs(rounds, [&] {
        ScalarMetric total = ranks[0];
        for (int i = 1; i < n; ++i)
            total.merge(ranks[i & 4095]);
        sink = total.mean().to_double();
    });
    const double peer = fastestMs(rounds, [&] {
        PlainStat total = plain[0];
        for (int i = 1; i < n; ++i)
            total.merge(plain[i & 4095]);
        sink = total.mean;
    });
    report("ScalarMetric::merge", ms, peer, n, "M merges");
}

void lines(int n, int rounds)
{
    SampleLineMetrics a, b;
    std::map<std::pair<QString, int>, double> pa, pb;
    for (int i = 0; i < n; ++i) {
        // File names interned as the profile reader does.
        const QString file = InternStringCache::intern(QStringLiteral("src/file%1.c").arg(i % 500));
        a.setMetric(SampleLineMetrics::FileLine(file, i), QStringLiteral("cycles"),
                    SampleValue(qulonglong(i)));
        b.setMetric(SampleLineMetrics::FileLine(file, i + (i & 1)), QStringLiteral("cycles"),
                    SampleValue(qulonglong(1)));
        pa[{file, i}] = i;
        pb[{file, i + (i & 1)}] = 1;
    }
    // Each round merges into a running total of its own, copied and dropped
    // outside the timing, as a profile's total is merged into.
    const SampleLineMetrics::FileLine first(QStringLiteral("src/file0.c"), 0);
    double ms = 1e300;
    double cpuMs = 1e300;
    double peer = 1e300;
    for (int r = 0; r < rounds; ++r) {
        SampleLineMetrics merged = a;
        merged.mergeMetrics(first, LineMetrics()); // the copy's own lines
        PhaseClock clock;
        merged.merge(b);
        ms = std::min(ms, clock.wallMs());
        cpuMs = std::min(cpuMs, clock.cpuMs());
        sink = merged.hasMetrics();

        std::map<std::pair<QString, int>, double> peerMerged = pa;
        QElapsedTimer timer;
        timer.start();
        for (const auto &e : pb)
            peerMerged[e.first] += e.second;
        peer = std::min(peer, double(timer.nsecsElapsed()) / 1e6);
        sink = double(peerMerged.size());
    }
    report("SampleLineMetrics::merge", ms, peer, n, "M lines");
    // On a loaded machine the wall time holds waits for a processor.
    std::printf("  (cpu %.2f ms of the merge)\n", cpuMs);

    // The node-level merge: one line's few metrics into another's, n times.
    const LineMetrics one
        = a.lineMetricsAt(SampleLineMetrics::FileLine(QStringLiteral("src/file1.c"), 1));
    LineMetrics two = one;
    two.setMetric(QStringLiteral("instructions"), SampleValue(qulonglong(3)));
    const double nodeMs = fastestMs(rounds, [&] {
        LineMetrics total = two;
        for (int i = 0; i < n; ++i)
            total.merge(one);
        sink = total.metricCount();
    });
    const double nodePeer = fastestMs(rounds, [&] {
        std::map<QString, double> total {{QStringLiteral("cycles"), 1},
                                         {QStringLiteral("instructions"), 3}};
        for (int i = 0; i < n; ++i)
            total[QStringLiteral("cycles")] += 1;
        sink = double(total.size());
    });
    report("LineMetrics::merge", nodeMs, nodePeer, n, "M merges");
}

void histograms(int bins, int rounds)
{
    QList<MetricHistogram::BinValue> values;
    for (int i = 0; i < bins; ++i) {
        MetricHistogram::BinValue b;
        b.count = i % 5;
        b.minRank = b.maxRank = i;
        b.min = SampleValue(qulonglong(i));
        b.max = SampleValue(i + 0.5);
        values.append(b);
    }
    const MetricHistogram h(values, SampleValue(qulonglong(0)), SampleValue(qulonglong(bins)));
    QString text;
    const double encodeMs = fastestMs(rounds, [&] { text = h.toBase64(); });
    const QByteArray raw = QByteArray::fromBase64(text.toLatin1());
    const double encodePeer
        = fastestMs(rounds, [&] { sink = QString::fromLatin1(raw.toBase64()).size(); });
    report("histogram encode", encodeMs, encodePeer, raw.size(), "MB");
    bool ok = false;
    const double decodeMs
        = fastestMs(rounds, [&] { sink = MetricHistogram::fromBase64(text, &ok).bins().size(); });
    const double decodePeer
        = fastestMs(rounds, [&] { sink = QByteArray::fromBase64(text.toLatin1()).size(); });
    report("histogram decode", decodeMs, decodePeer, raw.size(), "MB");
    if (!ok)
        std::fprintf(stderr, "decode failed\n");

    std::vector<int> counts(bins, 1), others(bins, 2);
    MetricHistogram merged = h;
    merged.merge(h);
    const double mergeMs = fastestMs(rounds, [&] {
        merged.merge(h);
        sink = merged.bins().size();
    });
    const double mergePeer = fastestMs(rounds, [&] {
        for (int i = 0; i < bins; ++i)
            counts[i] += others[i];
        sink = counts[0];
    });
    report("histogram merge", mergeMs, mergePeer, bins, "M bins");
}

void predicates(int n, int rounds)
{
    QStringList names;
    const char *stems[]
        = {"MPI_Allreduce", "__GI___read", "pthread_mutex_lock",          "compute_kernel",
           "main._omp_fn.", "cudaMemcpy",  "std::vector<int>::push_back", "_IO_new_file_write"};
    for (int i = 0; i < n; ++i)
        names.append(QString::fromLatin1(stems[i % 8]) + QString::number(i));
    const Position caller(QStringLiteral("main"));
    struct Predicate
    {
        const char *name;
        std::function<bool(const QString &)> test;
    };
    const Predicate all[] = {
        {"isMpiFunction",
         [](const QString &s) {
             QString rest;
             return CategoriseFrames::isMpiFunction(s, rest);
         }},
        {"isIoFunction",
         [](const QString &s) {
             bool read;
             return CategoriseFrames::isIoFunction(s, read);
         }},
        {"isPthreadSyncFunction",
         [](const QString &s) { return CategoriseFrames::isPthreadSyncFunction(s); }},
        {"isOmpRegionFunction",
         [&](const QString &s) { return CategoriseFrames::isOmpRegionFunction(s, caller); }},
        {"isOmpInternalCall",
         [](const QString &s) { return CategoriseFrames::isOmpInternalCall(s); }},
        {"isAcceleratorFunction",
         [](const QString &s) { return CategoriseFrames::isAcceleratorFunction(s, QString()); }},
    };
    const double peer = fastestMs(rounds, [&] {
        int hits = 0;
        for (const QString &s : qAsConst(names))
            hits += s.startsWith(QLatin1String("MPI_"));
        sink = hits;
    });
    for (const Predicate &p : all) {
        const double ms = fastestMs(rounds, [&] {
            int hits = 0;
            for (const QString &s : qAsConst(names))
                hits += p.test(s);
            sink = hits;
        });
        report(p.name, ms, peer, n, "M names");
    }
}

void hashes(int n, int rounds)
{
    std::vector<QByteArray> footprints;
    for (int i = 0; i < 256; ++i)
        footprints.push_back(QByteArray(1024, char('a' + i % 26)) + QByteArray::number(i));
    const double ms = fastestMs(rounds, [&] {
        quint64 h = 0;
        for (int i = 0; i < n; ++i) {
            const QByteArray &f = footprints[i & 255];
            h ^= cityHash64(f.constData(), 1024);
        }
        sink = double(h);
    });
    const double peer = fastestMs(rounds, [&] {
        size_t h = 0;
        for (int i = 0; i < n; ++i) {
            const QByteArray &f = footprints[i & 255];
            h ^= std::hash<std::string_view>()(std::string_view(f.constData(), 1024));
        }
        sink = double(h);
    });
    report("CityHash64 1 KB", ms, peer, 1024.0 * n, "MB");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int millions = argument(argc, argv, 1, 20);
    const int thousands = argument(argc, argv, 2, 1000);
    const int rounds = argument(argc, argv, 3, 3);

    values(millions * 1000000, rounds);
    merges(millions * 100000, rounds);
    lines(thousands * 1000, rounds);
    histograms(thousands * 1000, rounds);
    predicates(thousands * 1000, rounds);
    hashes(millions * 50000, rounds);
    return 0;
}
