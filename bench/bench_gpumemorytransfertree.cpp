// The GPU memory-transfer tree: restructuring a merged tree (sorting every
// node's children by their transfer hits, grouping the insignificant ones
// and naming every node), and building the tree of a range that starts
// late in the profile, where the samples before the range are all visited
// for their initial values. Each is printed beside a plain peer on the same
// data and the ratio.
//
// Restructuring sums each node's hits once, when its parent is sorted; the
// peer does the least any such pass must: sum the hits, sort, move the
// small children into a group and merge their per-sample hits, join names.
//
// Wall times are the best of three rounds; the CPU time beside them is the
// figure least disturbed by a busy machine.
//
// Usage: gpumemorytransfertree [merged nodes] [samples] [first sample of the late range]
//                              [range length]

// Links: strix-profiler-categories strix-profiler-glyphs

#include "benchutil.h"
#include "profiler/categories/multisamplegpumemorytransferpsvmodelrootitem.h"
#include "profiler/samples/sample.h"
#include "testing/psvtreecount.h"

#include <QHash>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Root = MultiSampleGpuMemoryTransferPSVModelRootItem;

// Call paths numbered 0 to n - 1: path 0 is the program, every other path's
// parent is an earlier one drawn at random, so the tree is wide near the
// top and a dozen levels deep.
struct PathPool
{
    explicit PathPool(int n)
        : parents(size_t(n), -1)
    {
        QRandomGenerator shape(7);
        for (int i = 1; i < n; ++i)
            parents[size_t(i)] = int(shape.bounded(i));
    }
    std::vector<int> parents;
};

// A sample's memory-transfer tree holding the given paths, each leaf with
// its hits and bytes, counted into every frame above it.
std::unique_ptr<Sample> makeSample(const PathPool &pool, const std::vector<int> &paths,
                                   QRandomGenerator &random)
{
    auto tree = std::make_unique<ScalarMetricsPSVModelItem>();
    QHash<int, ScalarMetricsPSVModelItem *> made;
    for (int leaf : paths) {
        std::vector<int> chain;
        for (int p = leaf; p >= 0; p = pool.parents[size_t(p)])
            chain.push_back(p);
        const quint64 hits = 1 + random.bounded(1000);
        const ScalarMetricsPSVModelItem values(
            Position(),
            {ScalarMetric(0, LUM_GPU_MEM_TRANSFER_HITS, SampleValue(hits)),
             ScalarMetric(0, LUM_GPU_MEM_BYTES, SampleValue(hits * 4096))});
        ScalarMetricsPSVModelItem *parent = tree.get();
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            ScalarMetricsPSVModelItem *&node = made[*it];
            if (!node) {
                node = new ScalarMetricsPSVModelItem(
                    parent,
                    Position(*it == 0 ? QStringLiteral("/opt/app/bin/solver")
                                      : QStringLiteral("transfer%1").arg(*it)),
                    QString());
            }
            node->mergeScalarMetricsPSVModelItemData(values);
            parent = node;
        }
    }
    std::unique_ptr<Sample> sample(new Sample);
    sample->setGpuMemPsvModel(tree.release());
    return sample;
}

// Samples over the pool: sample s holds the paths numbered s modulo the
// sample count (so that every path is met) and some drawn at random.
std::vector<std::unique_ptr<Sample>> makeSamples(const PathPool &pool, int count, int extra)
{
    QRandomGenerator random(1);
    const int n = int(pool.parents.size());
    std::vector<std::unique_ptr<Sample>> samples;
    for (int s = 0; s < count; ++s) {
        std::vector<int> paths;
        for (int p = s % n; p < n; p += count)
            paths.push_back(p);
        for (int i = 0; i < extra; ++i)
            paths.push_back(int(random.bounded(n)));
        samples.push_back(makeSample(pool, paths, random));
    }
    return samples;
}

// The plain peer of the restructuring: per-sample hits as sorted pairs.
struct PeerNode
{
    QString function;
    QString display;
    std::vector<std::pair<int, quint64>> perSample;
    std::vector<std::unique_ptr<PeerNode>> children;
};

std::unique_ptr<PeerNode> peerCopy(const MultiSampleGpuMemoryTransferPSVModelItem &from)
{
    auto root = std::make_unique<PeerNode>();
    std::vector<std::pair<PeerNode *, const MultiSampleGpuMemoryTransferPSVModelItem *>> work {
        {root.get(), &from}};
    while (!work.empty()) {
        auto [into, node] = work.back();
        work.pop_back();
        into->function = node->position().function;
        const auto &tables = node->perSampleMetrics();
        for (auto it = tables.constBegin(); it != tables.constEnd(); ++it) {
            into->perSample.emplace_back(it.index(),
                                         it->value(LUM_GPU_MEM_TRANSFER_HITS).sum().to_uint64_t());
        }
        for (int i = 0; i < node->childCount(); ++i) {
            into->children.push_back(std::make_unique<PeerNode>());
            work.emplace_back(
                into->children.back().get(),
                static_cast<const MultiSampleGpuMemoryTransferPSVModelItem *>(node->childAt(i)));
        }
    }
    return root;
}

quint64 peerHits(const PeerNode &node)
{
    quint64 total = 0;
    for (const auto &entry : node.perSample)
        total += entry.second;
    return total;
}

void peerRestructure(PeerNode &top, double threshold)
{
    std::vector<std::pair<PeerNode *, double>> work {{&top, threshold}};
    while (!work.empty()) {
        auto [node, t] = work.back();
        work.pop_back();
        std::vector<std::pair<std::unique_ptr<PeerNode>, quint64>> sorted;
        for (auto &child : node->children) {
            const quint64 hits = peerHits(*child);
            sorted.emplace_back(std::move(child), hits);
        }
        node->children.clear();
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto &a, const auto &b) { return a.second > b.second; });
        const bool any = !sorted.empty() && double(sorted.front().second) >= t;
        QStringList names;
        std::unique_ptr<PeerNode> group;
        for (auto &[child, hits] : sorted) {
            const bool small = any && double(hits) < t;
            if (!small && !names.contains(child->function))
                names.append(child->function);
            if (!small) {
                work.emplace_back(child.get(), t);
                node->children.push_back(std::move(child));
                continue;
            }
            if (!group)
                group = std::make_unique<PeerNode>();
            std::vector<std::pair<int, quint64>> merged;
            std::merge(group->perSample.begin(), group->perSample.end(), child->perSample.begin(),
                       child->perSample.end(), std::back_inserter(merged));
            group->perSample.swap(merged);
            work.emplace_back(child.get(), 0.0);
            group->children.push_back(std::move(child));
        }
        if (group) {
            group->display = QStringLiteral("%1 others").arg(group->children.size());
            node->children.push_back(std::move(group));
        }
        node->display = names.join(QStringLiteral(", "));
    }
}

} // namespace

int main(int argc, char **argv)
{
    const int nodes = argument(argc, argv, 1, 10000);
    const int samples = argument(argc, argv, 2, 1000);
    const int lateFirst = argument(argc, argv, 3, 10000);
    const int lateLength = argument(argc, argv, 4, 1000);
    const int processes = 4;
    const double fraction = 0.001;

    {
        const PathPool pool(nodes);
        const std::vector<std::unique_ptr<Sample>> owner = makeSamples(pool, samples, 20);
        QList<Sample *> list;
        for (const auto &sample : owner)
            list.append(sample.get());
        double restructureMs = 1e300;
        double restructureCpuMs = 1e300;
        double peerMs = 1e300;
        int merged = 0;
        int after = 0;
        for (int round = 0; round < 3; ++round) {
            Root root(processes, list, 0, samples - 1, nullptr);
            merged = countNodes(root);
            std::unique_ptr<PeerNode> peer = peerCopy(root);
            const double threshold = fraction * root.maximumPotentialGlobalHits();
            PhaseClock clock;
            root.restructure(fraction, nullptr);
            restructureMs = std::min(restructureMs, clock.wallMs());
            restructureCpuMs = std::min(restructureCpuMs, clock.cpuMs());
            after = countNodes(root);
            clock.restart();
            peerRestructure(*peer, threshold);
            peerMs = std::min(peerMs, clock.wallMs());
        }
        std::printf("%d merged nodes over %d samples (%d nodes after grouping)\n", merged - 1,
                    samples, after - 1);
        std::printf("%-30s %7.1f ms (cpu %7.1f ms)   peer %7.1f ms   ratio %5.2f   "
                    "(goal <= 200 ms)\n",
                    "restructure", restructureMs, restructureCpuMs, peerMs,
                    peerMs > 0 ? restructureMs / peerMs : 0.0);
    }

    {
        // Sixty-four distinct trees repeat through the profile, as a
        // program's phases repeat their transfers.
        const PathPool pool(2000);
        const std::vector<std::unique_ptr<Sample>> distinct = makeSamples(pool, 64, 20);
        QList<Sample *> list;
        const int total = lateFirst + lateLength;
        for (int s = 0; s < total; ++s)
            list.append(distinct[size_t((s / 10) % 64)].get());
        std::unique_ptr<Root> root;
        double buildMs = 1e300;
        double buildCpuMs = 1e300;
        for (int round = 0; round < 3; ++round) {
            root.reset();
            PhaseClock clock;
            root.reset(new Root(processes, list, lateFirst, total - 1, nullptr));
            buildMs = std::min(buildMs, clock.wallMs());
            buildCpuMs = std::min(buildCpuMs, clock.cpuMs());
        }
        // The peer keeps, by function name, the range's tables sample by
        // sample with their merge, and the last table of every earlier
        // sample, walking the whole profile forwards.
        struct PeerEntry
        {
            ScalarMetricsPSVModelItem::Metrics whole;
            std::vector<std::pair<int, ScalarMetricsPSVModelItem::Metrics>> perSample;
            ScalarMetricsPSVModelItem::Metrics initial;
        };
        double peerMs = 1e300;
        for (int round = 0; round < 3; ++round) {
            QHash<QString, PeerEntry> entries;
            PhaseClock clock;
            for (int s = 0; s < total; ++s) {
                std::vector<const PSVModelItem *> work {list.at(s)->gpuMemPsv()};
                while (!work.empty()) {
                    const auto *node = static_cast<const ScalarMetricsPSVModelItem *>(work.back());
                    work.pop_back();
                    PeerEntry &entry = entries[node->position().function];
                    if (s < lateFirst) {
                        entry.initial = node->metrics();
                    } else {
                        entry.perSample.emplace_back(s - lateFirst, node->metrics());
                        ScalarMetricsPSVModelItem::mergeMetrics(entry.whole, node->metrics());
                    }
                    for (int i = 0; i < node->childCount(); ++i)
                        work.push_back(node->childAt(i));
                }
            }
            peerMs = std::min(peerMs, clock.wallMs());
        }
        std::printf("range of %d samples from sample %d: %d merged nodes\n", lateLength, lateFirst,
                    countNodes(*root) - 1);
        std::printf("%-30s %7.1f ms (cpu %7.1f ms)   peer %7.1f ms   ratio %5.2f   "
                    "(goal <= 100 ms)\n",
                    "build a late range", buildMs, buildCpuMs, peerMs,
                    peerMs > 0 ? buildMs / peerMs : 0.0);
    }
    return 0;
}
