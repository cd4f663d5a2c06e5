// Merging the GPU trees of many samples into one merged GPU kernel tree
// (the root over a sample range), and restructuring a large merged tree
// (sorting every child list by stall hits, grouping insignificant children
// and naming the nodes). Each is printed beside a plain peer on the same
// data and the ratio:
// - merge: a trie of (function, line) that appends each sample's stall
//   total to its node, the least any per-sample merge must do;
// - restructure: a stable sort of every child list of a plain copy of the
//   tree by its totals, the least any restructure must do.
//
// A sample's GPU tree is one program, its kernels and below them the
// sampled source lines, some with an inlined call site below; the lines
// are drawn from a pool four times the tree's size, so that the trees of
// different samples overlap but differ. Consecutive samples share one of
// the distinct trees, as a kernel's phases repeat.
//
// Usage: gpukerneltree [samples] [nodes per sample tree] [distinct trees]
//                      [phase length] [nodes of the restructured tree]

// Links: strix-profiler-categories strix-profiler-glyphs

#include "benchutil.h"
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"
#include "profiler/samples/sample.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kernels = 24;

// The plain merge peer.
struct PeerNode
{
    std::vector<std::pair<int, double>> perSample;
    QHash<QPair<QString, int>, int> index;
    std::vector<std::unique_ptr<PeerNode>> children;
};

void peerMerge(PeerNode &into, const GpuProfilePSVModelItem &tree, int sample)
{
    std::vector<std::pair<PeerNode *, const GpuProfilePSVModelItem *>> work {{&into, &tree}};
    while (!work.empty()) {
        auto [node, from] = work.back();
        work.pop_back();
        node->perSample.emplace_back(sample, from->sumOfStallHits());
        for (int i = 0; i < from->childCount(); ++i) {
            const auto *child = static_cast<const GpuProfilePSVModelItem *>(from->childAt(i));
            const QPair<QString, int> key(child->position().function, child->position().line);
            auto found = node->index.constFind(key);
            PeerNode *target;
            if (found == node->index.constEnd()) {
                node->index.insert(key, int(node->children.size()));
                node->children.push_back(std::make_unique<PeerNode>());
                target = node->children.back().get();
            } else {
                target = node->children[size_t(found.value())].get();
            }
            work.emplace_back(target, child);
        }
    }
}

// Adds the counts to the node and every node above it, as the sampler
// adds a line's stalls upwards.
void addUpwards(GpuProfilePSVModelItem *node, const StallReasonCounts &stalls)
{
    const GpuProfilePSVModelItem counts(Position(), GpuProfilePSVModelItem::None, 0, 0, stalls);
    for (; node; node = node->parentGpuProfileModelItem())
        node->mergeGpuProfilePSVModelItemData(counts);
}

StallReasonCounts randomStalls(QRandomGenerator &random)
{
    static const GpuProfilerStallReason::Enum reasons[]
        = {GpuProfilerStallReason::none,         GpuProfilerStallReason::mem_dep,
           GpuProfilerStallReason::exec_dep,     GpuProfilerStallReason::sync,
           GpuProfilerStallReason::not_selected, GpuProfilerStallReason::pipe_busy};
    StallReasonCounts stalls;
    for (int i = 0, n = 1 + int(random.bounded(3)); i < n; ++i)
        stalls.inc(reasons[random.bounded(6)], double(1 + random.bounded(40)) / 4.0);
    return stalls;
}

// A GPU tree of about the given number of nodes below one program, with
// lines drawn from a pool of the given size.
void fillTree(GpuProfilePSVModelItem &root, int nodes, int pool, QRandomGenerator &random)
{
    auto *program = new GpuProfilePSVModelItem(&root, Position(QStringLiteral("/opt/app/solver")),
                                               GpuProfilePSVModelItem::Program);
    std::vector<GpuProfilePSVModelItem *> kernelNodes(kernels, nullptr);
    std::vector<char> used(size_t(pool), 0);
    int count = 1;
    while (count < nodes) {
        const int line = int(random.bounded(pool));
        if (used[size_t(line)])
            continue;
        used[size_t(line)] = 1;
        const int k = line % kernels;
        if (!kernelNodes[size_t(k)]) {
            kernelNodes[size_t(k)]
                = new GpuProfilePSVModelItem(program, Position(QStringLiteral("kernel_%1").arg(k)),
                                             GpuProfilePSVModelItem::Cuda);
            ++count;
        }
        const QString file = QStringLiteral("kernel_%1.cu").arg(k);
        auto *node = new GpuProfilePSVModelItem(
            kernelNodes[size_t(k)],
            Position(QStringLiteral("kernel_%1").arg(k), file, 1 + line / kernels, 0, 0),
            GpuProfilePSVModelItem::None);
        ++count;
        if (line % 3 == 0) {
            node = new GpuProfilePSVModelItem(node,
                                              Position(QStringLiteral("inlined_%1").arg(line % 97),
                                                       QStringLiteral("device.cuh"), 1 + line % 211,
                                                       0, 0),
                                              GpuProfilePSVModelItem::None);
            ++count;
        }
        addUpwards(node, randomStalls(random));
    }
}

std::unique_ptr<Sample> makeSample(int nodes, int pool, QRandomGenerator &random)
{
    std::unique_ptr<Sample> sample(new Sample);
    fillTree(*sample->gpuPsv(), nodes, pool, random);
    return sample;
}

int countNodes(const PSVModelItem &root)
{
    int count = 0;
    std::vector<const PSVModelItem *> walk {&root};
    while (!walk.empty()) {
        const PSVModelItem *node = walk.back();
        walk.pop_back();
        ++count;
        for (int i = 0; i < node->childCount(); ++i)
            walk.push_back(node->childAt(i));
    }
    return count;
}

// The plain restructure peer: the tree's totals in plain nodes.
struct PlainNode
{
    double total = 0;
    std::vector<PlainNode *> children;
};

PlainNode *plainCopy(const PSVModelItem &root, std::vector<std::unique_ptr<PlainNode>> &owner)
{
    owner.push_back(std::make_unique<PlainNode>());
    PlainNode *top = owner.back().get();
    std::vector<std::pair<const PSVModelItem *, PlainNode *>> work {{&root, top}};
    while (!work.empty()) {
        auto [from, to] = work.back();
        work.pop_back();
        to->total = static_cast<const GpuProfilePSVModelItem *>(from)->sumOfStallHits();
        for (int i = 0; i < from->childCount(); ++i) {
            owner.push_back(std::make_unique<PlainNode>());
            to->children.push_back(owner.back().get());
            work.emplace_back(from->childAt(i), owner.back().get());
        }
    }
    return top;
}

void plainRestructure(PlainNode *root)
{
    std::vector<PlainNode *> work {root};
    while (!work.empty()) {
        PlainNode *node = work.back();
        work.pop_back();
        std::stable_sort(
            node->children.begin(), node->children.end(),
            [](const PlainNode *a, const PlainNode *b) { return a->total > b->total; });
        work.insert(work.end(), node->children.begin(), node->children.end());
    }
}

} // namespace

int main(int argc, char **argv)
{
    const int samples = argument(argc, argv, 1, 10000);
    const int nodes = argument(argc, argv, 2, 2000);
    const int distinct = argument(argc, argv, 3, 16);
    const int phase = argument(argc, argv, 4, 50);
    const int restructureNodes = argument(argc, argv, 5, 100000);

    // ---- merging ----
    QRandomGenerator random(1);
    std::vector<std::unique_ptr<Sample>> owner;
    for (int i = 0; i < distinct; ++i)
        owner.push_back(makeSample(nodes, nodes * 4, random));
    QList<Sample *> list;
    for (int i = 0; i < samples; ++i)
        list.append(owner[size_t((i / phase) % distinct)].get());
    int sampleNodes = 0;
    for (const auto &sample : owner)
        sampleNodes += countNodes(*sample->gpuPsv());
    std::printf("%d samples of %d-node GPU trees (%d distinct, %d nodes each on average, phases "
                "of %d samples)\n",
                samples, nodes, distinct, sampleNodes / distinct, phase);

    std::unique_ptr<MultiSampleGpuPSVModelRootItem> root;
    const double mergeMs = fastestMs(3, [&] {
        root.reset();
        root.reset(new MultiSampleGpuPSVModelRootItem(16, true, list, 0, samples - 1, nullptr));
    });
    const double peerMs = fastestMs(3, [&] {
        PeerNode peer;
        for (int i = 0; i < samples; ++i)
            peerMerge(peer, *list.at(i)->gpuPsv(), i);
    });
    std::printf("%-44s %9.1f ms   peer %9.1f ms   ratio %6.2f   (goal <= 2000 ms)\n",
                "merge into the root", mergeMs, peerMs, peerMs > 0 ? mergeMs / peerMs : 0.0);
    std::printf("%-44s %9d\n", "merged nodes", countNodes(*root));
    root.reset();
    owner.clear();
    list.clear();

    // ---- restructuring ----
    // A hundred samples, each with a twentieth of the tree's nodes drawn
    // from lines that (with their inlined call sites) make about the wanted
    // number of nodes, so that together they cover nearly all of them.
    const int restructureSamples = 100;
    QRandomGenerator shapes(2);
    for (int i = 0; i < restructureSamples; ++i)
        owner.push_back(makeSample(restructureNodes / 20, restructureNodes * 3 / 4, shapes));
    for (const auto &sample : owner)
        list.append(sample.get());
    double restructureMs = 1e300;
    double plainMs = 1e300;
    int merged = 0;
    for (int round = 0; round < 3; ++round) {
        root.reset(
            new MultiSampleGpuPSVModelRootItem(16, true, list, 0, restructureSamples - 1, nullptr));
        merged = countNodes(*root);
        std::vector<std::unique_ptr<PlainNode>> plainOwner;
        PlainNode *plain = plainCopy(*root, plainOwner);
        QElapsedTimer timer;
        timer.start();
        root->restructure(0.0005, nullptr);
        restructureMs = std::min(restructureMs, elapsedMs(timer));
        timer.restart();
        plainRestructure(plain);
        plainMs = std::min(plainMs, elapsedMs(timer));
    }
    std::printf("%-44s %9.1f ms   peer %9.1f ms   ratio %6.2f   (goal <= 300 ms, %d nodes)\n",
                "restructure", restructureMs, plainMs, plainMs > 0 ? restructureMs / plainMs : 0.0,
                merged);
    std::printf("%-44s %9d\n", "nodes after restructuring", countNodes(*root));
    return 0;
}
