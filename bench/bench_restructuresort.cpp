// The second restructuring pass over one node with very many leaf children:
// its own work is the sort of the children, largest first, with every
// child's total already cached (as the views leave them), and a visit of
// each child. Printed beside a plain peer on the same totals: a stable sort
// of the doubles alone, the least any such sort must do.
//
// Usage: restructuresort [children] [samples] [rounds]

// Links: strix-profiler-categories strix-profiler-glyphs

#include "benchutil.h"
#include "profiler/categories/externalcodesettings.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/samples/sample.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A sample whose main function calls every child once, each with a count
// of its own.
std::unique_ptr<Sample> makeSample(int children, QRandomGenerator &random)
{
    std::unique_ptr<Sample> sample(new Sample);
    std::vector<int> counts(static_cast<size_t>(children));
    int total = 0;
    for (int &count : counts) {
        count = 1 + int(random.bounded(1000));
        total += count;
    }
    auto *main = new LUMPSVModelItem(Position(QStringLiteral("main")), total, 0, total, 0,
                                     QString());
    main->setSpecial(BaseLUMPSVModelItem::Main);
    sample->psv()->addChild(main);
    for (int i = 0; i < children; ++i) {
        const Position position(QStringLiteral("f%1").arg(i), QStringLiteral("/src/f.c"), i + 1, 0,
                                0);
        main->addChild(
            new LUMPSVModelItem(position, counts[size_t(i)], 0, 0, 0, QStringLiteral("libf.so")));
    }
    return sample;
}

MultiSamplePSVModelItem *mainOf(MultiSamplePSVModelRootItem &root)
{
    return static_cast<MultiSamplePSVModelItem *>(root.childAt(0));
}

} // namespace

int main(int argc, char **argv)
{
    const int children = argument(argc, argv, 1, 10000);
    const int samples = argument(argc, argv, 2, 4);
    const int rounds = argument(argc, argv, 3, 10);

    QRandomGenerator random(1);
    std::vector<std::unique_ptr<Sample>> owner;
    QList<Sample *> list;
    for (int i = 0; i < samples; ++i) {
        owner.push_back(makeSample(children, random));
        list.append(owner.back().get());
    }
    std::printf("one node with %d leaf children over %d samples, best of %d rounds\n", children,
                samples, rounds);

    // Each round restructures a fresh tree; building, categorising and the
    // first reading of the totals are not timed.
    double passMs = 1e300;
    double passCpuMs = 1e300;
    std::vector<double> totals;
    for (int round = 0; round < rounds; ++round) {
        std::unique_ptr<MultiSamplePSVModelRootItem> root(
            new MultiSamplePSVModelRootItem(1, list, 0, samples - 1, nullptr, nullptr, nullptr));
        root->setCoresPerProcess(children * 1000);
        root->calculateCategorisedHits(nullptr, nullptr);
        MultiSamplePSVModelItem *main = mainOf(*root);
        totals.clear();
        for (int i = 0; i < main->childCount(); ++i)
            totals.push_back(static_cast<const MultiSamplePSVModelItem *>(main->childAt(i))
                                 ->getTotalCombinedHits(DataScope::Threads));
        PhaseClock clock;
        main->restructureAfterCalculatingHits(0, QStringLiteral("1"), ExternalCodeContext(),
                                              DataScope::Threads, nullptr, false, false);
        passMs = std::min(passMs, clock.wallMs());
        passCpuMs = std::min(passCpuMs, clock.cpuMs());
        if (round == 0) {
            const auto *first = static_cast<const MultiSamplePSVModelItem *>(main->childAt(0));
            const auto *last = static_cast<const MultiSamplePSVModelItem *>(
                main->childAt(main->childCount() - 1));
            if (first->getTotalCombinedHits(DataScope::Threads)
                < last->getTotalCombinedHits(DataScope::Threads))
                std::printf("children not sorted largest first\n");
        }
    }

    const double peerMs = fastestMs(rounds, [&] {
        std::vector<double> copy = totals;
        std::stable_sort(copy.begin(), copy.end(), std::greater<double>());
    });
    std::printf("%-44s %9.2f ms  cpu %7.2f ms   peer %7.2f ms   ratio %6.1f   (goal <= 20 ms)\n",
                "restructureAfterCalculatingHits", passMs, passCpuMs, peerMs,
                peerMs > 0 ? passMs / peerMs : 0.0);
    return 0;
}
