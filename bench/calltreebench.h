#pragma once

// What the call-tree benchmarks share: the settings in a temporary
// directory, the shape of a generated tree, a merged CPU tree over one
// sample, a files index of made-up files, walks over a model's rows and the
// report line.

#include "common/config/kivconfig.h"
#include "common/projectfiles/projectfilesindex.h"
#include "profiler/categories/externalcodesettings.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/samples/sample.h"

#include <QAbstractItemModel>
#include <QModelIndexList>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace CallTreeBench {

// The settings of a run, kept in a directory of their own.
struct Settings
{
    QTemporaryDir dir;
    KIVConfig config {dir.filePath(QStringLiteral("system.config")),
                      dir.filePath(QStringLiteral("user.config"))};
};

struct Frame
{
    int parent; // -1 for a top frame
    int self;
};

// The first node the top, with 1 hit of its own; each other node's parent
// the one before it or one a quarter of the way back, so the tree is both
// deep and wide, and its own hits 1 to 50.
inline std::vector<Frame> treeShape(int nodes, quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<Frame> frames(size_t(std::max(1, nodes)));
    frames[0] = {-1, 1};
    for (size_t i = 1; i < frames.size(); ++i) {
        const int n = int(i);
        const int parent = random.bounded(3) == 0 ? n - 1 : (n - 1) / 4;
        frames[i] = {parent, 1 + int(random.bounded(50))};
    }
    return frames;
}

// One sample holding the frames as a tree; make gives each frame's node.
template <typename Make>
std::unique_ptr<Sample> cpuSample(const std::vector<Frame> &frames, Make &&make)
{
    std::unique_ptr<Sample> sample(new Sample);
    std::vector<LUMPSVModelItem *> made(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        made[i] = make(int(i), frames[i]);
        if (frames[i].parent < 0)
            sample->psv()->addChild(made[i]);
        else
            made[size_t(frames[i].parent)]->addChild(made[i]);
    }
    return sample;
}

// The merged tree of the samples as the CPU views show it: hits
// categorised, nothing grouped as insignificant.
inline std::unique_ptr<MultiSamplePSVModelRootItem> mergedCpuTree(const QList<Sample *> &samples)
{
    std::unique_ptr<MultiSamplePSVModelRootItem> root(
        new MultiSamplePSVModelRootItem(1, samples, 0, samples.size() - 1, {}, {}, nullptr));
    root->setCoresPerProcess(1000);
    root->calculateCategorisedHits(nullptr, nullptr);
    root->restructureAfterCalculatingHits(0, QStringLiteral("1"),
                                          ExternalCodeContext::take(nullptr), DataScope::Threads,
                                          nullptr, false, false);
    return root;
}

// Each of count files, named as the tree names them, found at a local path
// of the same pattern.
template <typename Name>
void indexFiles(ProjectFilesIndex &index, int count, Name &&fileOf, const QString &localPattern)
{
    for (int i = 0; i < count; ++i)
        index.addFile(fileOf(i), localPattern.arg(i));
}

// Every row below parent, depth first in row order, as a search of the
// whole tree walks them.
template <typename F>
void walk(const QAbstractItemModel &model, const QModelIndex &parent, F &&visit)
{
    QModelIndexList work;
    for (int row = model.rowCount(parent) - 1; row >= 0; --row)
        work << model.index(row, 0, parent);
    while (!work.isEmpty()) {
        const QModelIndex at = work.takeLast();
        visit(at);
        for (int row = model.rowCount(at) - 1; row >= 0; --row)
            work << model.index(row, 0, at);
    }
}

// Up to count rows, depth first; with a depth, only the rows that far below
// the top (0: the top rows).
inline QModelIndexList rowsOf(const QAbstractItemModel &model, int count, int depth = -1)
{
    QModelIndexList rows;
    QList<QPair<QModelIndex, int>> work {{QModelIndex(), -1}};
    while (!work.isEmpty() && rows.size() < count) {
        const auto [at, level] = work.takeLast();
        if (at.isValid() && (depth < 0 || level == depth))
            rows << at;
        if (depth >= 0 && level >= depth)
            continue;
        for (int row = model.rowCount(at) - 1; row >= 0; --row)
            work.append({model.index(row, 0, at), level + 1});
    }
    return rows;
}

// One line of figures: ours, the peer's, the ratio and the goal, with the
// given number of decimals.
inline void report(const char *what, double ms, double peerMs, double goalMs, int decimals = 1)
{
    std::printf("%-34s %9.*f ms  peer %9.*f ms  ratio %6.2f  goal <= %4.0f ms %s\n", what,
                decimals, ms, decimals, peerMs, peerMs > 0 ? ms / peerMs : 0.0, goalMs,
                ms <= goalMs ? "met" : "MISSED");
}

} // namespace CallTreeBench
