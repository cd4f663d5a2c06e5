// Categorising the hits of a merged call tree: every node's thread type and
// activity category, and every hit moved out of "NONE", in the totals and
// per sample; once without regions and once with a regions policy over the
// profile's footprints. Printed beside a plain peer on the same tree (a
// walk from the leaves up adding every child's per-sample totals into its
// parent's, the least any such fold must do) and the ratio.
//
// Usage: categorisehits [tree nodes] [samples]

// Links: strix-profiler-glyphs

#include "benchutil.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/glyphs/regionsmodelitem.h"
#include "profiler/samples/footprintshashtable.h"
#include "profiler/samples/sample.h"
#include "testing/samplestext.h"

#include <QHash>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char *const leafNames[] = {"compute", "MPI_Send", "MPI_Allreduce", "read", "kernel"};

// Samples whose trees together hold main > a_i > leaf_j: every leaf in one
// sample, with one active core in one of two footprints.
QList<Sample *> makeSamples(int nodes, int samples, std::vector<std::unique_ptr<Sample>> &owner)
{
    QList<Sample *> list;
    for (int k = 0; k < samples; ++k) {
        owner.emplace_back(new Sample);
        list.append(owner.back().get());
    }
    const int width = std::max(1, int(std::sqrt(double(nodes))));
    int made = 0;
    for (int i = 0; made < nodes; ++i) {
        for (int j = 0; j < width && made < nodes; ++j, ++made) {
            LUMPSVModelItem thread;
            LUMPSVModelItem *at = &thread;
            at = new LUMPSVModelItem(at, SamplesText::frame("main"), QString());
            at->setSpecial(BaseLUMPSVModelItem::Main);
            at = new LUMPSVModelItem(at, SamplesText::frame(QStringLiteral("a_%1").arg(i)),
                                     QString());
            at = new LUMPSVModelItem(
                at,
                SamplesText::frame(
                    QStringLiteral("%1_%2").arg(QLatin1String(leafNames[j % 5])).arg(j)),
                QString());
            list.at(made % samples)
                ->psv()
                ->mergeThreadIntoModel(&thread, CoreStatus::Active, false, 1 + quint64(made % 2));
        }
    }
    return list;
}

double peerFold(const MultiSamplePSVModelItem &root)
{
    QElapsedTimer timer;
    timer.start();
    // Post order with an explicit stack; per node a hash of sample to sum.
    struct Frame
    {
        const MultiSamplePSVModelItem *node;
        int next;
        QHash<int, qint64> sums;
    };
    std::vector<Frame> stack;
    stack.push_back({&root, 0, {}});
    qint64 total = 0;
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.next < top.node->childCount()) {
            const auto *child
                = static_cast<const MultiSamplePSVModelItem *>(top.node->childAt(top.next++));
            stack.push_back({child, 0, {}});
            continue;
        }
        const SparseArray<SampleHitCounts> &own
            = top.node->unscaledPerSampleHitCounts(DataScope::Threads);
        for (auto it = own.begin(); it != own.end(); ++it)
            top.sums[it.index()] += it->hits().mActiveSelfAndChildHits.sum();
        QHash<int, qint64> sums = std::move(top.sums);
        stack.pop_back();
        if (stack.empty()) {
            for (auto it = sums.constBegin(); it != sums.constEnd(); ++it)
                total += it.value();
        } else {
            for (auto it = sums.constBegin(); it != sums.constEnd(); ++it)
                stack.back().sums[it.key()] += it.value();
        }
    }
    if (total < 0)
        std::printf("impossible\n");
    return elapsedMs(timer);
}

} // namespace

int main(int argc, char **argv)
{
    const int nodes = argument(argc, argv, 1, 1000000);
    const int samples = argument(argc, argv, 2, 10);

    const QSharedPointer<FootprintCategoryPhylum> footprints(new FootprintCategoryPhylum(
        SamplesText::footprints({{1, {"outer"}}, {2, {"outer", "inner"}}})));
    RegionsFromFootprintCategorisationPolicy policy(footprints);
    policy.flatRegionsViewModel()->rootRow().findChildWithLabel("inner")->setEnabled(true, true);

    for (const bool regions : {false, true}) {
        std::vector<std::unique_ptr<Sample>> owner;
        const QList<Sample *> list = makeSamples(nodes, samples, owner);
        MultiSamplePSVModelRootItem root(1, list, 0, list.size() - 1,
                                         regions ? policy.categories()
                                                 : QSharedPointer<RegionsCategoryPhylum>(),
                                         footprints, nullptr);
        owner.clear();
        const double peerMs = peerFold(root);
        QElapsedTimer timer;
        timer.start();
        root.calculateCategorisedHits(regions ? &policy : nullptr, nullptr);
        const double ms = elapsedMs(timer);
        std::printf("%-40s %9.1f ms   peer %9.1f ms   ratio %6.2f   (goal <= 5000 ms)\n",
                    regions ? "categorise with regions" : "categorise", ms, peerMs,
                    peerMs > 0 ? ms / peerMs : 0.0);
    }
    std::printf("tree of %d leaves over %d samples\n", nodes, samples);
    return 0;
}
