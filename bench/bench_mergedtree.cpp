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
// Usage: mergedtree [samples] [nodes per sample tree] [distinct trees] [phase length]

// Links: strix-profiler-categories strix-profiler-glyphs

#include "benchutil.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/samples/sample.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>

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
// call paths four times that size (each path's parent the one before it or
// one a third of the way back, so the pool is both deep and wide), so that
// the trees of different samples overlap but differ.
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
        if (random.bounded(8) == 0 || !made[size_t(parents[size_t(i)])])
            continue;
        made[size_t(i)] = new LUMPSVModelItem(Position(QStringLiteral("f%1").arg(i)),
                                              1 + int(random.bounded(8)), int(random.bounded(2)), 0,
                                              0, QString());
        made[size_t(parents[size_t(i)])]->addChild(made[size_t(i)]);
        ++count;
    }
    return sample;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char **argv)
{
    const int samples = argument(argc, argv, 1, 10000);
    const int nodes = argument(argc, argv, 2, 2000);
    const int distinct = argument(argc, argv, 3, 16);
    const int phase = argument(argc, argv, 4, 50);

    QRandomGenerator random(1);
    std::vector<std::unique_ptr<Sample>> owner;
    for (int i = 0; i < distinct; ++i)
        owner.push_back(makeSample(nodes, random));
    QList<Sample *> list;
    for (int i = 0; i < samples; ++i)
        list.append(owner[size_t((i / phase) % distinct)].get());
    int sampleNodes = 0;
    for (const auto &sample : owner) {
        std::vector<const PSVModelItem *> walk {sample->psv()};
        while (!walk.empty()) {
            const PSVModelItem *node = walk.back();
            walk.pop_back();
            ++sampleNodes;
            for (int i = 0; i < node->childCount(); ++i)
                walk.push_back(node->childAt(i));
        }
    }
    std::printf("%d samples of %d-node trees (%d distinct, %d nodes each on average, phases of "
                "%d samples)\n",
                samples, nodes, distinct, sampleNodes / distinct, phase);

    const size_t before = heapInUse();
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<MultiSamplePSVModelRootItem> root(
        new MultiSamplePSVModelRootItem(16, list, 0, samples - 1, nullptr, nullptr, nullptr));
    const double mergeMs = elapsedMs(timer);
    const double heapMb = double(heapInUse() - before) / 1048576.0;

    timer.restart();
    PeerNode peer;
    for (int i = 0; i < samples; ++i)
        peerMerge(peer, *list.at(i)->psv(), i);
    const double peerMs = elapsedMs(timer);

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

    std::printf("%-44s %9.1f ms   peer %9.1f ms   ratio %6.2f\n", "merge into the root", mergeMs,
                peerMs, peerMs > 0 ? mergeMs / peerMs : 0.0);
    std::printf("%-44s %9.1f MB   (%d merged nodes)\n", "heap of the merged tree", heapMb,
                mergedNodes);

    const double scalingMs = fastestMs(3, [&] { root->setCoresPerProcess(8); });
    std::printf("%-44s %9.1f ms   (goal <= 50 ms at 10,000 samples)\n", "calculateCoreScaling",
                scalingMs);

    timer.restart();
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
    return 0;
}
