#pragma once

// The course of a profiled run as the sampler's ranks answer it, for tests,
// fuzz seeds and benchmarks: R ranks on H hosts send "lum_sampler_init"
// (rank 1 says "no"), a progress answer, "lum_play_response" (the last rank
// with "ignore_profile", one library at two paths), numbered sample blocks
// with thread backtraces, and the histogram blocks over the same samples.
// The texts are those the sampler's ranks send, each answer for one rank
// (its node id); the session reads them through the response factory and
// merges them rank by rank, host by host.
//
// The broken variants cut, reorder and drop answers of such a course.
//
// Header only; links the profiler answers library.

#include "profiler/responses/histogramblockresponse.h"
#include "profiler/responses/profilerplayresponse.h"
#include "profiler/responses/profilerprogressresponse.h"
#include "profiler/responses/sampleblockresponse.h"
#include "testing/samplerdouble.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace SamplerDouble {
namespace Course {

struct Options
{
    int ranks = 4;
    int hosts = 2;
    int blocks = 2;
    int blockSize = 3;
    bool histograms = true;
    int bins = 4;
    // Rank r's main thread in sample s has stack (r + s) mod the count; its
    // worker thread the next one.
    QStringList stacks {QStringLiteral("main@a.c:3;solve@a.c:20;MPI_Recv!libmpi.so"),
                        QStringLiteral("main@a.c:3;init@b.c:7"),
                        QStringLiteral("start@c.c;work@c.c:9")};
};

struct Answer
{
    int rank = 0;
    QString host;
    // The answer's name, and for blocks its number ("lum_sample_block_response#1").
    QString kind;
    QString text;
};

inline QString hostOf(int rank, const Options &options)
{
    return QStringLiteral("node%1").arg(rank % qMax(1, options.hosts) + 1);
}

// The value of the "cpu" metric of rank r's main thread in sample s of the
// run, within [0, 100].
inline int cpuValue(int rank, int sample)
{
    return (rank * 7 + sample * 13) % 101;
}

template<typename Answering>
Answer answer(int rank, const Options &options, const QString &kind, Answering &made)
{
    made.setNodeId(rank);
    return {rank, hostOf(rank, options), kind, made.toString()};
}

inline SampleBlockResponse *sampleBlock(int rank, int number, const Options &options)
{
    auto *block = new SampleBlockResponse(options.blockSize, number);
    block->setCollectingHistogramsFlag(options.histograms);
    CompactSet<int> ranks;
    ranks.fromString(QStringLiteral("0-%1").arg(options.ranks - 1));
    block->addProfiledRanks(ranks);
    Host host;
    host.name = hostOf(rank, options);
    host.rank = rank;
    host.pid = 1000 + rank;
    // A core for every thread of the host, so that the per-host step draws
    // no lots and merged runs compare exactly.
    host.lcores = host.rcores = quint32(2 * options.ranks);
    for (int i = 0; i < options.blockSize; ++i) {
        const int s = number * options.blockSize + i;
        Thread main;
        main.stack = options.stacks.at((rank + s) % options.stacks.size());
        main.tid = 100 * rank + 1;
        main.type = Sample::MainThread;
        main.cpuTime = 10;
        main.metrics.insert(QStringLiteral("cpu"), cpuValue(rank, s));
        Thread worker;
        worker.stack = options.stacks.at((rank + s + 1) % options.stacks.size());
        worker.tid = main.tid + 1;
        worker.type = Sample::PThread;
        worker.cpuTime = 5;
        worker.sleeping = (s % 2) == 1;
        block->addSample(sample(host, {main, worker}, -1, qint64(s) * 10).release());
    }
    return block;
}

// One host's answer of a wide run: `threads` threads of random 16-deep
// stacks on as many cores in each of `samples` samples, each thread with
// `metrics` metrics ("metric0"...), the histogram data gathered.
inline std::unique_ptr<SampleBlockResponse> wideHostBlock(int samples, int threads, int metrics,
                                                          int number = 0)
{
    QRandomGenerator random(3);
    StackSource stacks(200, 16, &random);
    auto block = std::make_unique<SampleBlockResponse>(samples, number);
    block->setCollectingHistogramsFlag(true);
    Host host;
    host.lcores = host.rcores = quint32(threads);
    for (int s = 0; s < samples; ++s) {
        QList<Thread> list;
        for (int t = 0; t < threads; ++t) {
            Thread thread;
            thread.stack = stacks.next();
            thread.tid = t + 1;
            thread.cpuTime = 10;
            for (int m = 0; m < metrics; ++m)
                thread.metrics.insert(QStringLiteral("metric%1").arg(m), m + t + s);
            list.append(thread);
        }
        block->addSample(sample(host, list, -1, s).release());
    }
    return block;
}

// The rank's histograms of "cpu" over [0, 100] for each sample of the block:
// one count, in the bin of its value.
inline HistogramBlockResponse *histogramBlock(int rank, int number, const Options &options)
{
    auto *block = new HistogramBlockResponse(options.blockSize, number, options.bins);
    for (int i = 0; i < options.blockSize; ++i) {
        const int value = cpuValue(rank, number * options.blockSize + i);
        QList<MetricHistogram::BinValue> bins;
        for (int b = 0; b < options.bins; ++b) {
            MetricHistogram::BinValue bin;
            bin.minRank = bin.maxRank = -1;
            bins.append(bin);
        }
        MetricHistogram::BinValue &bin = bins[qMin(options.bins - 1, value * options.bins / 101)];
        bin.count = 1;
        bin.minRank = bin.maxRank = rank;
        bin.min = bin.max = SampleValue(qint64(value));
        block->addHistogram(SampleHistogram(
            {{QStringLiteral("cpu"), MetricHistogram(bins, SampleValue(0), SampleValue(100))}}));
    }
    return block;
}

inline QString playAnswer(int rank, const Options &options)
{
    QHash<QString, QString> libraries {
        {QStringLiteral("libc.so"), QStringLiteral("/lib/libc.so")},
        {QStringLiteral("libm.so"),
         rank == 0 ? QStringLiteral("/opt/libm.so") : QStringLiteral("/lib/libm.so")}};
    const bool ignored = options.ranks > 1 && rank == options.ranks - 1;
    ProfilerPlayResponse play(rank, false, options.blocks * options.blockSize, 1000 + rank, {},
                              false, ignored, false, {}, QString(), QStringLiteral("x86_64"),
                              libraries);
    play.setStopReason(rank == 0 ? 2 : 0);
    play.setMpiCommMatrixMaximum(QStringLiteral("mpi_comm_bytes"), 100 + rank);
    return answer(rank, options, QStringLiteral("lum_play_response"), play).text;
}

// Every answer of the run, in the order the ranks send them: each kind of
// answer from every rank before the next kind.
inline QList<Answer> run(const Options &options)
{
    QList<Answer> answers;
    for (int r = 0; r < options.ranks; ++r) {
        ProfilerSamplerInitResponse init(r != 1);
        answers.append(answer(r, options, QStringLiteral("lum_sampler_init_response"), init));
    }
    for (int r = 0; r < options.ranks; ++r) {
        ProfilerProgressResponse progress(ProfilerProgressResponse::Status::Analysing, 50 + r,
                                          short(10 + r));
        answers.append(answer(r, options, QStringLiteral("lum_progress_response"), progress));
    }
    for (int r = 0; r < options.ranks; ++r)
        answers.append(
            {r, hostOf(r, options), QStringLiteral("lum_play_response"), playAnswer(r, options)});
    for (int b = 0; b < options.blocks; ++b) {
        const QString kind = QStringLiteral("lum_sample_block_response#%1").arg(b);
        for (int r = 0; r < options.ranks; ++r) {
            std::unique_ptr<SampleBlockResponse> block(sampleBlock(r, b, options));
            answers.append(answer(r, options, kind, *block));
        }
    }
    if (options.histograms) {
        for (int b = 0; b < options.blocks; ++b) {
            const QString kind = QStringLiteral("lum_histogram_block_response#%1").arg(b);
            for (int r = 0; r < options.ranks; ++r) {
                std::unique_ptr<HistogramBlockResponse> block(histogramBlock(r, b, options));
                answers.append(answer(r, options, kind, *block));
            }
        }
    }
    return answers;
}

// ---- Broken variants ----

// The answer at the index cut to the given fraction of its text.
inline QList<Answer> cut(QList<Answer> answers, int index, double fraction)
{
    Answer &victim = answers[index];
    victim.text.truncate(int(victim.text.size() * fraction));
    return answers;
}

// The answers of each kind in reverse rank order.
inline QList<Answer> reordered(QList<Answer> answers)
{
    for (int first = 0; first < answers.size();) {
        int end = first;
        while (end < answers.size() && answers.at(end).kind == answers.at(first).kind)
            ++end;
        std::reverse(answers.begin() + first, answers.begin() + end);
        first = end;
    }
    return answers;
}

// Without the answers of the rank whose kind matches.
inline QList<Answer> dropped(QList<Answer> answers, int rank, const QString &kind)
{
    answers.erase(std::remove_if(answers.begin(), answers.end(),
                                 [&](const Answer &a) { return a.rank == rank && a.kind == kind; }),
                  answers.end());
    return answers;
}

} // namespace Course
} // namespace SamplerDouble
