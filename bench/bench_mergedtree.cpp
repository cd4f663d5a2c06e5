// Merging the call trees of many samples into one merged tree (the root
// over a sample range), scaling every sample for its cores, and the first
// and cached scaled queries of every node; with the heap the tree takes.
// The merge is printed beside a plain peer on the same data (a trie of
// function names that appends each sample's count to its node, the least
// any per-sample merge must do) and the ratio.
//
// The samples run through phases: a phase of consecutive samples shares one
// of the distinct trees, as a program's phases repeat the same calls; a
// phase length of 1 makes every node's samples gappy, the worst case for
// the per-sample runs.
//
// Then a merged tree of a million nodes is built on a worker thread, as the
// profiler builds it, its progress reaching the main thread by queued
// signals while a heartbeat there measures the longest turn of its event
// loop: the wait a user sees, and whether the window would stall.
//
// Usage: mergedtree [samples] [nodes per sample tree] [distinct trees] [phase length]
//                   [merged nodes of the worker build, 0 for none] [its samples]
//                   [1: every sample its own copy of its phase's tree]
//
// A sample shares its tree object with another only as a repeat or a merge
// of samples; a profile read from a file gives every sample a tree of its
// own, which the last argument measures.

// Links: strix-profiler-categories strix-profiler-glyphs

#include "benchutil.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/samples/sample.h"
#include "testing/psvtreecount.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QThread>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The plain peer.
struct PeerNode
{
    QString function;
    std::vector<std::pair<int, qint64>> perSample;
    QHash<QString, int> index;
    std::vector<std::unique_ptr<PeerNode>> children;
};

void peerMerge(PeerNode &into, const LUMPSVModelItem &tree, int sample)
{
    std::vector<std::pair<PeerNode *, const LUMPSVModelItem *>> work {{&into, &tree}};
    while (!work.empty()) {
        auto [node, from] = work.back();
        work.pop_back();
        node->perSample.emplace_back(sample, qint64(from->counts().activeCores));
        for (int i = 0; i < from->childCount(); ++i) {
            const auto *child = static_cast<const LUMPSVModelItem *>(from->childAt(i));
            const QString &name = child->position().function;
            auto found = node->index.constFind(name);
            PeerNode *target;
            if (found == node->index.constEnd()) {
                node->index.insert(name, int(node->children.size()));
                node->children.push_back(std::make_unique<PeerNode>());
                target = node->children.back().get();
                target->function = name;
            } else {
                target = node->children[size_t(found.value())].get();
            }
            work.emplace_back(target, child);
        }
    }
}

// A sample whose tree has the given number of nodes, drawn from a pool of
// call paths (each path's parent the one before it or one a third of the
// way back, so the pool is both deep and wide), so that the trees of
// different samples overlap but differ. A path is left out at random; one
// whose caller was left out is called by the caller's nearest caller that
// was not, so that the tree reaches its size.
std::unique_ptr<Sample> makeSample(int nodes, QRandomGenerator &random)
{
    std::unique_ptr<Sample> sample(new Sample);
    const int pool = nodes * 4;
    std::vector<LUMPSVModelItem *> made(size_t(pool), nullptr);
    made[0] = new LUMPSVModelItem(Position(QStringLiteral("main")), 0, 0, 0, 0, QString());
    sample->psv()->addChild(made[0]);
    int count = 1;
    QRandomGenerator shape(7);
    std::vector<int> parents(size_t(pool), 0);
    for (int i = 1; i < pool; ++i)
        parents[size_t(i)] = shape.bounded(2) == 0 ? i - 1 : (i - 1) / 3;
    for (int i = 1; i < pool && count < nodes; ++i) {
        if (random.bounded(8) == 0)
            continue;
        int parent = parents[size_t(i)];
        while (!made[size_t(parent)])
            parent = parents[size_t(parent)];
        made[size_t(i)] = new LUMPSVModelItem(Position(QStringLiteral("f%1").arg(i)),
                                              1 + int(random.bounded(8)), int(random.bounded(2)), 0,
                                              0, QString());
        made[size_t(parent)]->addChild(made[size_t(i)]);
        ++count;
    }
    return sample;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// The samples of the worker build: a pool of call paths four wide at every
// level, cut into as many slices as there are distinct trees; a tree holds
// one slice of paths with their callers, every frame with counts of its
// own, and the samples run through the trees in phases of equal length.
// The merged tree then holds about the whole pool.
std::vector<std::unique_ptr<Sample>> makeSlicedSamples(int poolSize, int trees)
{
    std::vector<std::unique_ptr<Sample>> owner;
    QRandomGenerator random(3);
    const auto parentOf = [](int i) { return i == 0 ? -1 : (i - 1) / 4; };
    std::vector<LUMPSVModelItem *> made(size_t(poolSize), nullptr);
    for (int t = 0; t < trees; ++t) {
        std::unique_ptr<Sample> sample(new Sample);
        std::fill(made.begin(), made.end(), nullptr);
        const int first = int(qint64(poolSize) * t / trees);
        const int last = int(qint64(poolSize) * (t + 1) / trees);
        std::vector<int> chain;
        for (int leaf = first; leaf < last; ++leaf) {
            chain.clear();
            for (int i = leaf; i >= 0 && !made[size_t(i)]; i = parentOf(i))
                chain.push_back(i);
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                const int i = *it;
                made[size_t(i)] = new LUMPSVModelItem(
                    Position(i == 0 ? QStringLiteral("main") : QStringLiteral("f%1").arg(i)),
                    1 + int(random.bounded(8)), int(random.bounded(2)), 0, 0, QString());
                if (parentOf(i) < 0)
                    sample->psv()->addChild(made[size_t(i)]);
                else
                    made[size_t(parentOf(i))]->addChild(made[size_t(i)]);
            }
        }
        owner.push_back(std::move(sample));
    }
    return owner;
}

// Builds the root over the samples on a worker thread while the main
// thread's event loop runs with a heartbeat, and prints both.
void workerBuild(int poolSize, int samples)
{
    const int trees = std::max(1, std::min(samples, 100));
    const std::vector<std::unique_ptr<Sample>> owner = makeSlicedSamples(poolSize, trees);
    QList<Sample *> list;
    for (int i = 0; i < samples; ++i)
        list.append(owner[size_t(qint64(i) * trees / samples)].get());

    // Lives on the main thread, as the progress displays do: the worker's
    // signals reach it queued.
    MultiSamplePSVModelProgress progress;
    int updates = 0;
    QObject receiver;
    QObject::connect(&progress, &MultiSamplePSVModelProgress::stageProgressUpdated, &receiver,
                     [&updates] { ++updates; });

    std::unique_ptr<MultiSamplePSVModelRootItem> root;
    double buildWallMs = 0;
    double buildCpuMs = 0;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        PhaseClock clock;
        root.reset(new MultiSamplePSVModelRootItem(16, list, 0, samples - 1, nullptr, nullptr,
                                                   &progress));
        buildWallMs = clock.wallMs();
        buildCpuMs = clock.cpuMs();
    }));
    QObject::connect(worker.get(), &QThread::finished, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    TurnMeter heartbeat(10);
    heartbeat.start();
    worker->start();
    QCoreApplication::exec();
    heartbeat.stop();
    worker->wait();

    PhaseClock peerClock;
    PeerNode peer;
    for (int i = 0; i < samples; ++i)
        peerMerge(peer, *list.at(i)->psv(), i);
    const double peerMs = peerClock.cpuMs();

    std::printf("%d merged nodes over %d samples (%d distinct trees), built on a worker\n",
                countNodes(*root), samples, trees);
    std::printf("%-44s %9.1f ms   cpu %9.1f ms   peer cpu %9.1f ms   ratio %6.2f   (goal <= 15 s)\n",
                "merge into the root on a worker", buildWallMs, buildCpuMs, peerMs,
                peerMs > 0 ? buildCpuMs / peerMs : 0.0);
    std::printf("%-44s %s   (%d progress updates; goal <= 100 ms)\n", "main thread heartbeat",
                heartbeat.text().c_str(), updates);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int samples = argument(argc, argv, 1, 10000);
    const int nodes = argument(argc, argv, 2, 2000);
    const int distinct = argument(argc, argv, 3, 16);
    const int phase = argument(argc, argv, 4, 50);
    const int workerNodes = argc > 5 ? std::max(0, std::atoi(argv[5])) : 1000000;
    const int workerSamples = argument(argc, argv, 6, 1000);

    const bool ownTrees = argc > 7 && std::atoi(argv[7]) == 1;

    // Each distinct tree drawn from a generator of its own, so that a copy
    // of it is drawn again from the same seed.
    const auto tree = [&](int t) {
        QRandomGenerator random(quint32(1000 + t));
        return makeSample(nodes, random);
    };
    std::vector<std::unique_ptr<Sample>> owner;
    for (int i = 0; i < distinct; ++i)
        owner.push_back(tree(i));
    QList<Sample *> list;
    for (int i = 0; i < samples; ++i) {
        const int t = (i / phase) % distinct;
        if (ownTrees) {
            owner.push_back(tree(t));
            list.append(owner.back().get());
        } else {
            list.append(owner[size_t(t)].get());
        }
    }
    int sampleNodes = 0;
    for (int t = 0; t < distinct; ++t) {
        std::vector<const PSVModelItem *> walk {owner[size_t(t)]->psv()};
        while (!walk.empty()) {
            const PSVModelItem *node = walk.back();
            walk.pop_back();
            ++sampleNodes;
            for (int i = 0; i < node->childCount(); ++i)
                walk.push_back(node->childAt(i));
        }
    }
    std::printf("%d samples of %d-node trees (%d distinct, %d nodes each on average, phases of "
                "%d samples%s)\n",
                samples, nodes, distinct, sampleNodes / distinct, phase,
                ownTrees ? ", every sample its own copy" : "");

    const size_t before = heapInUse();
    PhaseClock clock;
    std::unique_ptr<MultiSamplePSVModelRootItem> root(
        new MultiSamplePSVModelRootItem(16, list, 0, samples - 1, nullptr, nullptr, nullptr));
    const double mergeMs = clock.wallMs();
    const double mergeCpuMs = clock.cpuMs();
    const double heapMb = double(heapInUse() - before) / 1048576.0;

    double peerMs = 0;
    double peerCpuMs = 0;
    {
        PeerNode peer;
        clock.restart();
        for (int i = 0; i < samples; ++i)
            peerMerge(peer, *list.at(i)->psv(), i);
        peerMs = clock.wallMs();
        peerCpuMs = clock.cpuMs();
    }

    int mergedNodes = 0;
    std::vector<const MultiSamplePSVModelItem *> all;
    std::vector<const MultiSamplePSVModelItem *> work {root.get()};
    while (!work.empty()) {
        const MultiSamplePSVModelItem *node = work.back();
        work.pop_back();
        all.push_back(node);
        ++mergedNodes;
        for (int i = 0; i < node->childCount(); ++i)
            work.push_back(static_cast<const MultiSamplePSVModelItem *>(node->childAt(i)));
    }

    std::printf("%-44s %9.1f ms   peer %9.1f ms   ratio %6.2f   (goal <= 2 s at 1,000 samples "
                "of 5,000 nodes)\n",
                "merge into the root", mergeMs, peerMs, peerMs > 0 ? mergeMs / peerMs : 0.0);
    std::printf("%-44s %9.1f ms   peer %9.1f ms   ratio %6.2f\n", "merge into the root, cpu",
                mergeCpuMs, peerCpuMs, peerCpuMs > 0 ? mergeCpuMs / peerCpuMs : 0.0);
    std::printf("%-44s %9.1f MB   (%d merged nodes; goal <= 200 MB at 1,000 samples of 5,000 "
                "nodes)\n",
                "heap of the merged tree", heapMb, mergedNodes);
    // What the heap holds most of: the nodes' per-sample elements, and how
    // many of them needed more than the packed form.
    size_t elements = 0;
    size_t spilled = 0;
    for (const MultiSamplePSVModelItem *node : all) {
        for (const DataScope::Enum scope : {DataScope::Threads, DataScope::MainThreadOnly}) {
            for (const auto &run : node->unscaledPerSampleHitCounts(scope).runs()) {
                elements += run.elements.size();
                for (const SampleHitCounts &element : run.elements)
                    spilled += element.isSpilled() ? 1 : 0;
            }
        }
    }
    std::printf("%-44s %9zu      (%zu spilled, %zu bytes each packed)\n",
                "per-sample elements of the merged tree", elements, spilled,
                sizeof(SampleHitCounts));

    const double scalingMs = fastestMs(3, [&] { root->setCoresPerProcess(8); });
    std::printf("%-44s %9.1f ms   (goal <= 50 ms at 10,000 samples)\n", "calculateCoreScaling",
                scalingMs);

    QElapsedTimer timer;
    timer.start();
    double sum = 0;
    for (const MultiSamplePSVModelItem *node : all)
        sum += node->getTotalCombinedHits(DataScope::Threads);
    const double firstMs = elapsedMs(timer);
    timer.restart();
    for (const MultiSamplePSVModelItem *node : all)
        sum += node->getTotalCombinedHits(DataScope::Threads);
    const double cachedMs = elapsedMs(timer);
    std::printf("%-44s %9.1f ms\n", "combined hits of every node, first", firstMs);
    std::printf("%-44s %9.3f ms   (checksum %.0f)\n", "combined hits of every node, cached",
                cachedMs, sum);

    timer.restart();
    root.reset();
    std::printf("%-44s %9.1f ms\n", "freeing the tree", elapsedMs(timer));
    owner.clear();

    if (workerNodes > 0)
        workerBuild(workerNodes, workerSamples);
    return 0;
}
