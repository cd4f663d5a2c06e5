// Merging sampled call trees: thread backtraces into one tree, one host's
// thread samples into per-core data, the samples of many processes of one
// time slice into one, and the memory a sample's tree takes. Each figure is
// printed beside a plain peer on the same data (a minimal counted trie, the
// least any call-tree merge must do) and the ratio.
//
// Usage: samplemerge [processes] [threads] [depth] [parts] [slices]
// parts: the digits of the figures to take (default 1234), so that a
// profile can be taken of one of them; 5, many slices of processes merged
// on 8 workers (slices, default 1000), is taken only when named, as it
// runs for minutes at the goal's sizes: samplemerge 100000 512 64 5.

// Links: strix-profiler-samples

#include "cputime.h"
#include "profiler/samples/sample.h"
#include "testing/samplerdouble.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The plain peer: a trie of function names with one count per node.
struct PlainNode
{
    QString function;
    quint64 count = 0;
    std::vector<std::unique_ptr<PlainNode>> children;

    void add(const QStringList &frames)
    {
        PlainNode *node = this;
        ++node->count;
        for (const QString &frame : frames) {
            PlainNode *next = nullptr;
            for (const auto &c : node->children) {
                if (c->function == frame) {
                    next = c.get();
                    break;
                }
            }
            if (!next) {
                node->children.push_back(std::make_unique<PlainNode>());
                next = node->children.back().get();
                next->function = frame;
            }
            ++next->count;
            node = next;
        }
    }
};

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return 0;
}

// Wall times; the processor time of the calling thread follows, which is
// what the work itself cost on a machine shared with other work.
void report(const char *what, double ms, double peerMs, const char *goal, double cpuMs)
{
    std::printf("%-58s %9.3f ms   peer %9.3f ms   ratio %6.2f   (goal %s)   cpu %.3f ms\n", what,
                ms, peerMs, peerMs > 0 ? ms / peerMs : 0.0, goal, cpuMs);
}

QList<SamplerDouble::Thread> threads(SamplerDouble::StackSource &stacks, int count, int metrics)
{
    QList<SamplerDouble::Thread> result;
    for (int t = 0; t < count; ++t) {
        SamplerDouble::Thread thread;
        thread.tid = t + 1;
        thread.stack = stacks.next();
        thread.cpuTime = 10 + quint64(t % 17);
        thread.sleeping = t % 5 == 4;
        thread.type = t == 0 ? Sample::MainThread : Sample::PThread;
        thread.footprint = 1 + quint64(t % 9);
        for (int m = 0; m < metrics; ++m)
            thread.metrics.insert(QStringLiteral("metric_%1").arg(m), t + m);
        result.append(thread);
    }
    return result;
}

// A few distinct process samples of one host, each with its metrics, which
// the slice merges copy, so that the time measured is the merge's.
constexpr int sliceMetrics = 30;

std::vector<std::unique_ptr<Sample>> processSamples(SamplerDouble::StackSource &stacks)
{
    SamplerDouble::Host host;
    host.lcores = 1;
    std::vector<std::unique_ptr<Sample>> models;
    for (int i = 0; i < 16; ++i) {
        auto sample = SamplerDouble::sample(host, threads(stacks, 1, 0));
        sample->mergeThreadSamples(host.name, CompactSet<int>());
        for (int m = 0; m < sliceMetrics; ++m)
            sample->setMetric(QStringLiteral("metric_%1").arg(m), SampleValue(double(i + m)));
        models.push_back(std::move(sample));
    }
    return models;
}

// The peer's work for one slice: each process's path into a plain trie.
void plainSlice(const SamplerDouble::StackSource &stacks, int processes)
{
    PlainNode peer;
    for (int p = 0; p < processes; ++p)
        peer.add(stacks.paths().at(p % stacks.paths().size()).split(QLatin1Char(';')));
}

struct SliceMerge
{
    qint64 mergingNs = 0;
    qint64 longestNs = 0;
    double cpuMs = 0;
};

// The samples of one slice's processes merged into one as they arrive.
// Copies are made and destroyed in batches outside the clock, so that the
// time measured is the merge's alone.
SliceMerge mergeSlice(const std::vector<std::unique_ptr<Sample>> &models, int processes)
{
    SliceMerge result;
    Sample merged;
    QElapsedTimer timer;
    constexpr int batch = 1000;
    for (int first = 0; first < processes; first += batch) {
        std::vector<std::unique_ptr<Sample>> incoming;
        for (int p = first; p < std::min(processes, first + batch); ++p)
            incoming.push_back(std::make_unique<Sample>(*models[size_t(p) % models.size()]));
        PhaseClock clock;
        for (const auto &sample : incoming) {
            timer.start();
            merged.merge(*sample);
            const qint64 one = timer.nsecsElapsed();
            result.mergingNs += one;
            result.longestNs = std::max(result.longestNs, one);
        }
        result.cpuMs += clock.cpuMs();
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    const int processes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int threadCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 512;
    const int depth = argc > 3 ? std::max(1, std::atoi(argv[3])) : 64;
    const std::string parts = argc > 4 ? argv[4] : "1234";
    const int slices = argc > 5 ? std::max(1, std::atoi(argv[5])) : 1000;
    const auto runs = [&parts](char part) { return parts.find(part) != std::string::npos; };
    QRandomGenerator random(12345);
    SamplerDouble::StackSource stacks(200, depth, &random);

    // 1. Thread backtraces into one model tree.
    if (runs('1')) {
        std::vector<std::unique_ptr<LUMPSVModelItem>> traces;
        std::vector<QStringList> plain;
        for (int t = 0; t < threadCount; ++t) {
            const QString stack = stacks.next();
            traces.emplace_back(SamplerDouble::backtrace(stack));
            plain.push_back(stack.split(QLatin1Char(';')));
        }
        QElapsedTimer timer;
        timer.start();
        PhaseClock clock;
        LUMPSVModelItem root;
        for (const auto &trace : traces)
            root.mergeThreadIntoModel(trace.get(), CoreStatus::Active, false, 7);
        const double ms = timer.nsecsElapsed() / 1e6;
        const double cpuMs = clock.cpuMs();
        timer.restart();
        PlainNode peer;
        for (const QStringList &frames : plain)
            peer.add(frames);
        const double peerMs = timer.nsecsElapsed() / 1e6;
        char what[128];
        std::snprintf(what, sizeof what, "thread merge: %d threads of depth %d", threadCount, depth);
        report(what, ms, peerMs, "<= 2 ms", cpuMs);
    }

    // 2. One host's thread samples into per-core data.
    if (runs('2')) {
        SamplerDouble::Host host;
        host.lcores = 256;
        host.rcores = 128;
        const int rounds = 20;
        std::vector<std::unique_ptr<Sample>> samples;
        for (int i = 0; i < rounds; ++i)
            samples.push_back(SamplerDouble::sample(host, threads(stacks, threadCount, 4)));
        QElapsedTimer timer;
        double longest = 0;
        double total = 0;
        double cpuTotal = 0;
        for (const auto &sample : samples) {
            timer.start();
            PhaseClock clock;
            sample->mergeThreadSamples(host.name, CompactSet<int>());
            const double one = timer.nsecsElapsed() / 1e6;
            cpuTotal += clock.cpuMs();
            longest = std::max(longest, one);
            total += one;
        }
        const double ms = total / rounds;
        std::vector<QStringList> plain;
        for (int t = 0; t < 256; ++t)
            plain.push_back(stacks.next().split(QLatin1Char(';')));
        timer.restart();
        PlainNode peer;
        for (const QStringList &frames : plain)
            peer.add(frames);
        const double peerMs = timer.nsecsElapsed() / 1e6;
        report("mergeThreadSamples: 256 lcores, 512 threads, per sample", ms, peerMs, "<= 2 ms",
               cpuTotal / rounds);
        std::printf("    longest single conversion %.3f ms (goal: the GUI thread waits <= 100 ms)\n",
                    longest);
    }

    // 3. The samples of many processes of one slice, merged as they arrive,
    //    so that memory stays that of one merged sample.
    if (runs('3')) {
        const auto models = processSamples(stacks);
        const long before = residentKb();
        const SliceMerge slice = mergeSlice(models, processes);
        const double ms = slice.mergingNs / 1e6;
        const long after = residentKb();
        QElapsedTimer timer;
        timer.start();
        plainSlice(stacks, processes);
        const double peerMs = timer.nsecsElapsed() / 1e6;
        char what[128];
        std::snprintf(what, sizeof what, "%d processes' samples into one (%d metrics)",
                      processes, sliceMetrics);
        report(what, ms, peerMs, "<= 1 s for 100,000", slice.cpuMs);
        std::printf("    resident memory grew by %ld kB while merging; longest single merge %.3f ms "
                    "(goal: the GUI thread waits <= 100 ms)\n",
                    after - before, slice.longestNs / 1e6);
    }

    // 5. Many slices, each merged as in 3, on 8 workers that take the next
    //    slice as they finish one; the peer builds each slice's trie the
    //    same way. The copies that stand for the arriving samples are made
    //    outside the merge's clock, so the figure is the longest worker's
    //    merging; the wall time with the copies is printed beside it.
    if (runs('5')) {
        constexpr int workers = 8;
        const auto models = processSamples(stacks);
        std::atomic<int> next {0};
        std::vector<qint64> merging(workers, 0);
        QElapsedTimer wall;
        wall.start();
        std::vector<std::thread> pool;
        for (int w = 0; w < workers; ++w) {
            pool.emplace_back([&, w] {
                while (next.fetch_add(1) < slices)
                    merging[size_t(w)] += mergeSlice(models, processes).mergingNs;
            });
        }
        for (std::thread &thread : pool)
            thread.join();
        const double wallMs = wall.nsecsElapsed() / 1e6;
        const double longestMs = *std::max_element(merging.cbegin(), merging.cend()) / 1e6;
        next = 0;
        wall.restart();
        pool.clear();
        for (int w = 0; w < workers; ++w) {
            pool.emplace_back([&] {
                while (next.fetch_add(1) < slices)
                    plainSlice(stacks, processes);
            });
        }
        for (std::thread &thread : pool)
            thread.join();
        const double peerMs = wall.nsecsElapsed() / 1e6;
        char what[128];
        std::snprintf(what, sizeof what, "%d slices of %d processes on %d workers", slices,
                      processes, workers);
        report(what, longestMs, peerMs, "<= 2 min for 1,000 of 100,000", longestMs);
        std::printf("    wall time with the copies made for the merges %.1f s\n", wallMs / 1e3);
    }

    // 4. Memory of a 6,000-node, 30-metric sample.
    if (runs('4')) {
        // Node memory kept free for reuse is in the heap's use already and
        // leaves it as the nodes take it.
        const size_t before = mallinfo2().uordblks;
        const size_t spareBefore = LUMPSVModelItem::spareNodeBytes();
        std::vector<std::unique_ptr<Sample>> kept;
        const int copies = 50;
        int nodes = 0;
        for (int c = 0; c < copies; ++c) {
            auto sample = std::make_unique<Sample>();
            QStringList frames;
            for (int n = 0; n < 6000; ++n) {
                // 100 paths of 60 frames each, all distinct below the root.
                if (n % 60 == 0)
                    frames.clear();
                frames.append(QStringLiteral("func_%1@src%2.c:%3").arg(n % 60).arg(n / 60).arg(n % 60 + 1));
                if (n % 60 == 59) {
                    std::unique_ptr<LUMPSVModelItem> trace(
                        SamplerDouble::backtrace(frames.join(QLatin1Char(';'))));
                    sample->psv()->mergeThreadIntoModel(trace.get(), CoreStatus::Active, false, 3);
                }
            }
            for (int m = 0; m < 30; ++m)
                sample->setMetric(QStringLiteral("metric_%1").arg(m), SampleValue(double(m)));
            kept.push_back(std::move(sample));
            nodes += 6000;
        }
        const double grown = double(mallinfo2().uordblks - before)
            + double(spareBefore) - double(LUMPSVModelItem::spareNodeBytes());
        std::printf("%-58s %9.1f bytes per node, %.2f MB per sample   (goals <= 160 B, <= 1.2 MB)\n",
                    "memory of 6,000-node, 30-metric samples (heap in use)", grown / nodes,
                    grown / 1048576.0 / copies);
    }
    return 0;
}
