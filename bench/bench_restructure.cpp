// Restructuring a merged call tree with all three outputs (the functions
// model, the library model and the OpenMP region tree), the step a user
// waits for after the samples are merged, with the heap at its peak.
// Printed beside a plain peer on the same tree (one pass that sorts every
// node's children by total and sums the hits per function name, the least
// any restructuring must do) and the ratio.
//
// Usage: restructure [merged nodes] [samples]

// Links: strix-profiler-categories strix-profiler-glyphs

#include "benchutil.h"
#include "profiler/categories/externalcodesettings.h"
#include "profiler/categories/librarytabmodel.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/samples/sample.h"
#include "testing/psvtreecount.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Sample trees drawn from one pool of call paths, a tree four wide at every
// level, so that a path is a few frames deep. Each sample takes some paths
// at random with their callers, so that the merged tree holds about the
// whole pool and most nodes are hit in few samples, as in a real profile.
// Frames have files and lines, a few libraries, and some are MPI calls and
// OpenMP regions.
struct Pool
{
    std::vector<int> parents;
    std::vector<Position> positions;
    std::vector<QString> libraries;
};

Pool makePool(int size)
{
    Pool pool;
    QRandomGenerator shape(7);
    pool.parents.resize(size_t(size));
    pool.positions.resize(size_t(size));
    pool.libraries.resize(size_t(size));
    const QString mpi[] = {QStringLiteral("MPI_Send"), QStringLiteral("MPI_Recv"),
                           QStringLiteral("MPI_Allreduce")};
    for (int i = 0; i < size; ++i) {
        pool.parents[size_t(i)] = i == 0 ? -1 : (i - 1) / 4;
        const int kind = int(shape.bounded(20));
        QString name;
        if (i == 0)
            name = QStringLiteral("main");
        else if (kind == 0)
            name = mpi[shape.bounded(3)];
        else if (kind == 1)
            name = QStringLiteral("solve._omp_fn.%1").arg(i % 50);
        else
            name = QStringLiteral("f%1").arg(i % 20000);
        pool.positions[size_t(i)] = Position(name, QStringLiteral("/src/file%1.c").arg(i % 300),
                                             1 + i % 1000, 0, 0);
        pool.libraries[size_t(i)] = kind == 0 ? QStringLiteral("libmpi.so")
                                              : QStringLiteral("lib%1.so").arg(i % 40);
    }
    return pool;
}

std::unique_ptr<Sample> makeSample(const Pool &pool, int paths, QRandomGenerator &random)
{
    std::unique_ptr<Sample> sample(new Sample);
    std::vector<LUMPSVModelItem *> made(pool.parents.size(), nullptr);
    std::vector<int> chain;
    for (int k = 0; k < paths; ++k) {
        chain.clear();
        for (int i = int(random.bounded(quint32(pool.parents.size()))); i >= 0 && !made[size_t(i)];
             i = pool.parents[size_t(i)])
            chain.push_back(i);
        const bool leaf = !chain.empty();
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const size_t i = size_t(*it);
            const bool last = leaf && it + 1 == chain.rend();
            made[i] = new LUMPSVModelItem(pool.positions[i], last ? 1 + int(random.bounded(8)) : 0,
                                          last ? int(random.bounded(2)) : 0,
                                          last ? int(random.bounded(2)) : 0, 0, pool.libraries[i]);
            const int parent = pool.parents[i];
            if (parent < 0)
                sample->psv()->addChild(made[i]);
            else
                made[size_t(parent)]->addChild(made[i]);
        }
    }
    return sample;
}

// The plain peer: sort every node's children by total, sum per function.
void peerPass(MultiSamplePSVModelItem &root, QHash<QString, double> &perFunction)
{
    std::vector<MultiSamplePSVModelItem *> work {&root};
    std::vector<std::pair<double, PSVModelItem *>> order;
    while (!work.empty()) {
        MultiSamplePSVModelItem *node = work.back();
        work.pop_back();
        perFunction[node->position().function] += node->getTotalSelfHits(DataScope::Threads);
        order.clear();
        for (int i = 0; i < node->childCount(); ++i) {
            auto *child = static_cast<MultiSamplePSVModelItem *>(node->childAt(i));
            order.emplace_back(child->getTotalCombinedHits(DataScope::Threads), child);
        }
        std::stable_sort(order.begin(), order.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        for (const auto &entry : order)
            work.push_back(static_cast<MultiSamplePSVModelItem *>(entry.second));
    }
}

std::unique_ptr<MultiSamplePSVModelRootItem>
buildRoot(const std::vector<std::unique_ptr<Sample>> &owner, int samples)
{
    QList<Sample *> list;
    for (int i = 0; i < samples; ++i)
        list.append(owner[size_t(i)].get());
    std::unique_ptr<MultiSamplePSVModelRootItem> root(
        new MultiSamplePSVModelRootItem(16, list, 0, samples - 1, nullptr, nullptr, nullptr));
    root->setCoresPerProcess(8);
    return root;
}

} // namespace

int main(int argc, char **argv)
{
    const int nodes = argument(argc, argv, 1, 200000);
    const int samples = argument(argc, argv, 2, 1000);

    // Enough paths per sample that the samples together cover the pool.
    const Pool pool = makePool(nodes);
    const int paths = std::max(1, 2 * nodes / samples);
    QRandomGenerator random(1);
    std::vector<std::unique_ptr<Sample>> owner;
    for (int i = 0; i < samples; ++i)
        owner.push_back(makeSample(pool, paths, random));

    std::unique_ptr<MultiSamplePSVModelRootItem> root = buildRoot(owner, samples);
    const int merged = countNodes(*root);
    std::printf("%d merged nodes over %d samples (%d paths drawn per sample)\n", merged, samples,
                paths);

    resetPeak();
    const long long heapBeforeKb = statusKb("VmRSS");
    MultiSamplePSVModelRootItem *omp = nullptr;
    MultiSamplePSVModelRootItem *functions = nullptr;
    LibraryTabModel *libraries = nullptr;
    MultiSamplePSVModelProgress progress(nullptr);
    PhaseClock clock;
    root->restructure(0.005, ExternalCodeContext(), DataScope::Threads, &omp, &functions, &libraries, nullptr,
                      &progress);
    const double restructureMs = clock.wallMs();
    const double restructureCpuMs = clock.cpuMs();
    const long long peakKb = statusKb("VmHWM");
    std::printf("%-44s %9.1f ms   (%d nodes after, %d functions, %d libraries, %d regions)\n",
                "restructure with all three outputs", restructureMs, countNodes(*root),
                functions ? functions->childCount() : 0,
                libraries ? libraries->libraryModel()->childCount() : 0,
                omp ? countNodes(*omp) : 0);
    std::printf("%-44s %9.1f MB   (%.1f MB before, with the samples; goal <= 1 GB)\n",
                "peak resident memory", double(peakKb) / 1024.0, double(heapBeforeKb) / 1024.0);
    delete omp;
    delete functions;
    delete libraries;

    std::unique_ptr<MultiSamplePSVModelRootItem> fresh = buildRoot(owner, samples);
    QHash<QString, double> perFunction;
    clock.restart();
    peerPass(*fresh, perFunction);
    const double peerMs = clock.wallMs();
    const double peerCpuMs = clock.cpuMs();
    std::printf("%-44s %9.1f ms   peer %9.1f ms   ratio %6.2f   (goal <= %s)\n",
                "restructure against the plain pass", restructureMs, peerMs,
                peerMs > 0 ? restructureMs / peerMs : 0.0, nodes >= 1000000 ? "30 s" : "5 s");
    std::printf("%-44s %9.1f ms   peer %9.1f ms   ratio %6.2f   (cpu of this thread; the wall "
                "time above holds the machine's load)\n",
                "restructure against the plain pass, cpu", restructureCpuMs, peerCpuMs,
                peerCpuMs > 0 ? restructureCpuMs / peerCpuMs : 0.0);
    return 0;
}
