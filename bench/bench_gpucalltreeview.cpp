// The profiler's GPU kernels view over a merged GPU tree of `nodes` nodes
// (a program, its kernels and below them source lines, some with inlined
// lines below):
//  1. set and expanded: the view's reset, its sort and its automatic
//     expansion of the hot paths, up to the first paint;
//  2. sorted by a figure column ("Selected", then "Blocked");
//  3. a tooltip of a source line, the mean over many rows.
// Beside each, a plain peer on the same data: a QStandardItemModel of the
// same rows (name, stall total, selected and blocked counts, position) in a
// sorting QTreeView, shown with its kernels open, sorted, and a tooltip
// formatted from the row's figures. Prints the best of `rounds` in ms and
// the ratio to the peer.
//
// Usage: gpucalltreeview [nodes] [rounds]

// Links: strix-profiler-views strix-profiler-categories strix-projectfiles strix-config

#include "benchutil.h"
#include "calltreebench.h"
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"
#include "profiler/views/lumgpuparallelstackview.h"
#include "profiler/views/lumgpuparallelstackviewmodel.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTreeView>

#include <cstdio>
#include <memory>
#include <vector>

using namespace CallTreeBench;

namespace {

constexpr int kernelCount = 100;

struct Line
{
    int parent; // -1: a kernel's line below the kernel numbered by `kernel`
    int kernel;
    double selected;
    double blocked;
};

// Each line below a kernel, or inlined below an earlier line of its kernel.
std::vector<Line> makeShape(int nodes)
{
    QRandomGenerator random(7);
    std::vector<Line> frames(size_t(std::max(0, nodes - kernelCount - 1)));
    for (size_t i = 0; i < frames.size(); ++i) {
        const int kernel = int(i % kernelCount);
        const bool inlined = i >= size_t(kernelCount) && random.bounded(3) == 0;
        frames[i] = {inlined ? int(i) - kernelCount : -1, kernel,
                     double(random.bounded(20)), double(random.bounded(40))};
    }
    return frames;
}

QString kernelOf(int k) { return QStringLiteral("kernel_%1").arg(k); }
QString fileOf(int i) { return QStringLiteral("src/kernels_%1.cu").arg(i % 97); }
int lineOf(int i) { return 1 + i % 3000; }

StallReasonCounts counts(double selected, double blocked)
{
    StallReasonCounts stalls;
    stalls.inc(GpuProfilerStallReason::none, selected);
    stalls.inc(GpuProfilerStallReason::mem_dep, blocked);
    return stalls;
}

std::unique_ptr<Sample> makeSample(const std::vector<Line> &frames)
{
    std::unique_ptr<Sample> sample(new Sample);
    GpuProfilePSVModelItem *root = sample->gpuPsv();
    auto *program = new GpuProfilePSVModelItem(root, Position(QStringLiteral("/work/solver")),
                                               GpuProfilePSVModelItem::Program);
    std::vector<GpuProfilePSVModelItem *> kernels;
    for (int k = 0; k < kernelCount; ++k)
        kernels.push_back(
            new GpuProfilePSVModelItem(program, Position(kernelOf(k)), GpuProfilePSVModelItem::Cuda));
    // Totals over each subtree, as the sampler counts stalls upwards.
    std::vector<double> selected(frames.size()), blocked(frames.size());
    for (size_t i = frames.size(); i-- > 0;) {
        selected[i] += frames[i].selected;
        blocked[i] += frames[i].blocked;
        if (frames[i].parent >= 0) {
            selected[size_t(frames[i].parent)] += selected[i];
            blocked[size_t(frames[i].parent)] += blocked[i];
        }
    }
    std::vector<double> kernelSelected(kernelCount), kernelBlocked(kernelCount);
    std::vector<GpuProfilePSVModelItem *> made(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        const Line &frame = frames[i];
        GpuProfilePSVModelItem *parent =
            frame.parent < 0 ? kernels[size_t(frame.kernel)] : made[size_t(frame.parent)];
        const int n = int(i);
        made[i] = new GpuProfilePSVModelItem(
            parent, Position(kernelOf(frame.kernel), fileOf(n), lineOf(n), -1, 0),
            GpuProfilePSVModelItem::None);
        made[i]->mergeGpuProfilePSVModelItemData(GpuProfilePSVModelItem(
            Position(), GpuProfilePSVModelItem::None, 0, 0, counts(selected[i], blocked[i])));
        if (frame.parent < 0) {
            kernelSelected[size_t(frame.kernel)] += selected[i];
            kernelBlocked[size_t(frame.kernel)] += blocked[i];
        }
    }
    double allSelected = 0, allBlocked = 0;
    for (int k = 0; k < kernelCount; ++k) {
        kernels[size_t(k)]->mergeGpuProfilePSVModelItemData(
            GpuProfilePSVModelItem(Position(), GpuProfilePSVModelItem::None, 0, 0,
                                   counts(kernelSelected[size_t(k)], kernelBlocked[size_t(k)])));
        allSelected += kernelSelected[size_t(k)];
        allBlocked += kernelBlocked[size_t(k)];
    }
    const GpuProfilePSVModelItem total(Position(), GpuProfilePSVModelItem::None, 0, 0,
                                       counts(allSelected, allBlocked));
    program->mergeGpuProfilePSVModelItemData(total);
    root->mergeGpuProfilePSVModelItemData(total);
    return sample;
}

// The peer's rows: name, stall total, selected, blocked and position.
std::unique_ptr<QStandardItemModel> makePeerModel(const MultiSampleGpuPSVModelItem &root)
{
    auto model = std::make_unique<QStandardItemModel>(0, 5);
    QVector<QPair<const PSVModelItem *, QStandardItem *>> work {{&root, nullptr}};
    while (!work.isEmpty()) {
        const auto [node, parent] = work.takeLast();
        for (int i = 0; i < node->childCount(); ++i) {
            const auto *child = static_cast<const MultiSampleGpuPSVModelItem *>(node->childAt(i));
            auto *name = new QStandardItem(child->displayName());
            const QList<QStandardItem *> row {
                name, new QStandardItem, new QStandardItem, new QStandardItem,
                new QStandardItem(QStringLiteral("%1:%2")
                                      .arg(child->position().file.toString())
                                      .arg(child->position().line))};
            row[1]->setData(child->sumOfStallHits(), Qt::DisplayRole);
            row[2]->setData(child->stalls().value(GpuProfilerStallReason::none), Qt::DisplayRole);
            row[3]->setData(child->sumBlockingStalls(), Qt::DisplayRole);
            if (parent)
                parent->appendRow(row);
            else
                model->appendRow(row);
            work.append({child, name});
        }
    }
    return model;
}

// The peer's tooltip: the row's position and figures, as plain formatting.
QString peerToolTip(const QModelIndex &index)
{
    return QStringLiteral("<p><tt>%1</tt></p><p>%2 stall samples, %3 selected, %4 blocked</p>")
        .arg(index.siblingAtColumn(4).data().toString(),
             QString::number(index.siblingAtColumn(1).data().toDouble(), 'f', 2),
             QString::number(index.siblingAtColumn(2).data().toDouble(), 'f', 2),
             QString::number(index.siblingAtColumn(3).data().toDouble(), 'f', 2));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int nodes = argument(argc, argv, 1, 100000);
    const int rounds = argument(argc, argv, 2, 3);

    Settings settings;
    ProjectFilesIndex index;
    indexFiles(index, 97, &fileOf, QStringLiteral("/work/src/kernels_%1.cu"));

    const std::vector<Line> frames = makeShape(nodes);
    std::vector<std::unique_ptr<Sample>> owner;
    owner.push_back(makeSample(frames));
    const QList<Sample *> list {owner.front().get()};
    MultiSampleGpuPSVModelRootItem root(1, true, list, 0, 0, nullptr);
    root.restructure(0, nullptr);
    std::printf("GPU kernel tree of %d nodes, best of %d rounds\n", nodes, rounds);

    LUMGpuParallelStackView view(nullptr, nullptr, &index, nullptr);
    view.resize(1200, 800);
    view.show();
    QTreeView peerView;
    peerView.resize(1200, 800);
    peerView.setSortingEnabled(true);
    peerView.show();
    std::unique_ptr<QStandardItemModel> peerModel = makePeerModel(root);
    app.processEvents();

    // 1. Set and expanded: the events that follow the reset are its layout
    // and paint.
    const double shownMs = fastestMs(rounds, [&] {
        view.setPsvData(&root, true);
        app.processEvents();
    });
    const double peerShownMs = fastestMs(rounds, [&] {
        peerView.setModel(nullptr);
        peerView.setModel(peerModel.get());
        peerView.sortByColumn(1, Qt::DescendingOrder);
        const QModelIndex top = peerModel->index(0, 0);
        peerView.expand(top);
        for (int row = 0; row < peerModel->rowCount(top); ++row)
            peerView.expand(peerModel->index(row, 0, top));
        app.processEvents();
    });
    report("set and expanded", shownMs, peerShownMs, 200, 3);

    // 2. Sorted by a figure column, by turns so each round sorts anew.
    int turn = 0;
    const double sortMs = fastestMs(rounds * 2, [&] {
        view.sortByColumn(LUMGpuParallelStackViewModel::COMPUTE_COLUMN + turn++ % 2,
                          Qt::DescendingOrder);
        app.processEvents();
    });
    turn = 0;
    const double peerSortMs = fastestMs(rounds * 2, [&] {
        peerView.sortByColumn(2 + turn++ % 2, Qt::DescendingOrder);
        app.processEvents();
    });
    report("sorted by a figure column", sortMs, peerSortMs, 300, 3);
    {
        LUMGpuParallelStackViewModel alone(nullptr, &index);
        alone.setPsvData(&root, true, QFontMetrics(QFont()));
        int t = 0;
        const double modelMs = fastestMs(rounds * 2, [&] {
            alone.sort(LUMGpuParallelStackViewModel::COMPUTE_COLUMN + t++ % 2, Qt::DescendingOrder);
        });
        const double glyphMs = fastestMs(rounds * 2, [&] {
            alone.sort(LUMGpuParallelStackViewModel::TIME_COLUMN, t++ % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
        });
        std::printf("  (the model alone: %.1f ms by a share, %.1f ms by the glyph)\n", modelMs, glyphMs);
    }

    // 3. Tooltips of source lines, the mean of one.
    // A kernel's lines: two levels below the program.
    const QModelIndexList lines = rowsOf(*view.model(), 1000, 2);
    const QModelIndexList peerLines = rowsOf(*peerModel, 1000, 2);
    int tipSize = 0;
    const double tipsMs = fastestMs(rounds, [&] {
        for (const QModelIndex &line : lines)
            tipSize += line.data(Qt::ToolTipRole).toString().size();
    });
    const double peerTipsMs = fastestMs(rounds, [&] {
        for (const QModelIndex &line : peerLines)
            tipSize += peerToolTip(line).size();
    });
    report("a tooltip (mean of lines)", lines.isEmpty() ? 0 : tipsMs / lines.size(),
           peerLines.isEmpty() ? 0 : peerTipsMs / peerLines.size(), 1, 3);
    std::printf("  (%d and %d lines, %d characters)\n", int(lines.size()), int(peerLines.size()),
                tipSize);
    return 0;
}
