// Links: strix-plist
// Cost of the process list and the parallel stack view at the sizes of
// large jobs:
//  - item states of many ranks in many ranges, a summary row's paint, and
//    renumbering after a rank relabelling;
//  - a merged tree of many nodes with four columns: setting the data,
//    the sensible expansion, CSV export, and scrolling through a node with
//    many children;
//  - filling the process details table.
//
// Each figure is the best of several rounds, as wall time and, in
// brackets, the CPU time of the GUI thread (what the phase itself costs on
// a busy machine). Run with the offscreen platform (QT_QPA_PLATFORM=offscreen)
// where there is no display.
//
// Usage: plist [ranks] [tree nodes] [wide children] [processes] [rounds]

#include "bench/benchutil.h"
#include "bench/cputime.h"
#include "common/plist/kivprocessdetails.h"
#include "common/plist/parallelstackview.h"
#include "common/plist/plistrow.h"
#include "common/plist/plistview.h"
#include "debugger/responses/psvmodelitem.h"
#include "debugger/session/vprocess.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Best wall and CPU times of a phase over the rounds.
struct Best
{
    double wall = 1e9;
    double cpu = 1e9;

    void take(const PhaseClock &clock)
    {
        wall = std::min(wall, clock.wallMs());
        cpu = std::min(cpu, clock.cpuMs());
    }
};

class BenchListView : public PListView
{
public:
    QString getExtraInfoText(int) const override { return QString(); }
};

QVariant countData(const PSVModelItem *item, const PSVModelItem *, const ParallelStackViewModel *)
{
    return item->childCount();
}

QVariant lineData(const PSVModelItem *item, const PSVModelItem *, const ParallelStackViewModel *)
{
    return item->position().line;
}

// Every other rank of 0 to 2 × ranks: ranks members in ranks / 2 ranges.
CompactSet<int> spreadRanks(int ranks)
{
    CompactSet<int> set;
    for (int r = 0; r < ranks; r += 2)
        set.insertRange(Range<int>(2 * r, 2 * r + 2));
    return set;
}

void listFigures(int ranks, int rounds)
{
    BenchListView view;
    view.setNumItemStates(3);
    view.setUsingStates(true);
    view.resize(900, 200);
    PListRow *row = view.addRow(QStringLiteral("All"), true);
    const CompactSet<int> all = spreadRanks(ranks);
    view.addItems(row, all);
    view.selectItem(row, 0);
    view.setSizes(false);

    Best states, paint, map;
    QImage image(row->size(), QImage::Format_ARGB32);
    for (int round = 0; round < rounds; ++round) {
        PhaseClock clock;
        view.setItemsState(all, 1 + round % 2);
        states.take(clock);

        clock.restart();
        row->render(&image);
        paint.take(clock);

        QMap<int, int> relabel;
        for (int r = 0; r < ranks; r += 97)
            relabel.insert(2 * r, 2 * r);
        clock.restart();
        view.mapRanks(relabel);
        map.take(clock);
    }
    std::printf("list: %d ranks in %d ranges: setItemsState %.2f ms (%.2f), summary paint "
                "%.2f ms (%.2f), mapRanks %.2f ms (%.2f)\n",
                ranks, all.rangeCount(), states.wall, states.cpu, paint.wall, paint.cpu,
                map.wall, map.cpu);
}

// A tree of about nodes frames: chains of depth 8 under a few top rows,
// frames with source on every other level.
std::unique_ptr<PSVModelItem> buildTree(int nodes, int wide)
{
    auto root = std::make_unique<PSVModelItem>();
    int made = 0;
    for (int top = 0; made < nodes; ++top) {
        PSVModelItem *node = new PSVModelItem(
                root.get(), Position(QStringLiteral("top%1").arg(top), QStringLiteral("t.c"),
                                     top + 1, -1, 0));
        ++made;
        for (int depth = 0; depth < 8 && made < nodes; ++depth) {
            const QString file = depth % 2 ? QString() : QStringLiteral("f%1.c").arg(depth);
            node = new PSVModelItem(node, Position(QStringLiteral("fn%1_%2").arg(top).arg(depth),
                                                   file, depth + 1, -1, 0));
            for (int sibling = 0; sibling < 3 && made < nodes; ++sibling, ++made)
                new PSVModelItem(node, Position(QStringLiteral("leaf%1").arg(sibling),
                                                QStringLiteral("l.c"), sibling + 1, -1, 0));
        }
    }
    PSVModelItem *wideNode =
            new PSVModelItem(root.get(), Position(QStringLiteral("wide"), QString(), -1, -1, 0));
    for (int i = 0; i < wide; ++i)
        new PSVModelItem(wideNode, Position(QStringLiteral("w%1").arg(i), QStringLiteral("w.c"),
                                            i + 1, -1, 0));
    return root;
}

void treeFigures(int nodes, int wide, int rounds)
{
    const auto tree = buildTree(nodes, wide);
    auto *model = new ParallelStackViewModel;
    model->addColumn(QStringLiteral("Count"), &countData, nullptr, 60);
    model->addColumn(QStringLiteral("Line"), &lineData, nullptr, 60);
    model->addColumn(QStringLiteral("Again"), &countData, nullptr, 60);
    ParallelStackView view(model);
    view.resize(800, 600);
    view.show();

    Best data, expansion, csv;
    for (int round = 0; round < rounds; ++round) {
        PhaseClock clock;
        model->setPsvData(tree.get(), true, view.fontMetrics());
        data.take(clock);

        clock.restart();
        QMetaObject::invokeMethod(&view, "setSensibleExpansion", Qt::DirectConnection,
                                  Q_ARG(QModelIndex, QModelIndex()));
        expansion.take(clock);

        clock.restart();
        const QString text = view.toString(true, false);
        csv.take(clock);
        if (text.isEmpty())
            std::exit(1);
    }
    // Scroll through the wide node a page at a time.
    const QModelIndex wideIndex = model->findItem(
            Position(QStringLiteral("wide"), QString(), -1, -1, 0), QModelIndex(),
            ParallelStackViewModel::FindInChildren);
    view.expand(wideIndex);
    view.scrollTo(wideIndex, QAbstractItemView::PositionAtTop);
    QImage image(view.viewport()->size(), QImage::Format_ARGB32);
    double scroll = 0;
    double scrollCpu = 0;
    for (int page = 0; page < 20; ++page) {
        PhaseClock clock;
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->value()
                                           + view.viewport()->height());
        view.viewport()->render(&image);
        scroll = std::max(scroll, clock.wallMs());
        scrollCpu = std::max(scrollCpu, clock.cpuMs());
    }
    std::printf("tree: %d nodes, 4 columns: setPsvData %.1f ms (%.1f), sensible expansion "
                "%.1f ms (%.1f), CSV %.1f ms (%.1f); node of %d children: worst frame %.2f ms "
                "(%.2f)\n",
                nodes, data.wall, data.cpu, expansion.wall, expansion.cpu, csv.wall, csv.cpu,
                wide, scroll, scrollCpu);
}

void detailsFigure(int processes, int rounds)
{
    VProcess::resize(processes);
    Best fill;
    for (int round = 0; round < rounds; ++round) {
        KIVProcessDetails details;
        PhaseClock clock;
        QMetaObject::invokeMethod(&details, "realFill", Qt::DirectConnection);
        fill.take(clock);
        if (details.table()->rowCount() != processes)
            std::exit(1);
    }
    VProcess::resize(0);
    std::printf("details: %d processes filled in %.1f ms (%.1f)\n", processes, fill.wall,
                fill.cpu);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int ranks = argument(argc, argv, 1, 100000);
    const int nodes = argument(argc, argv, 2, 200000);
    const int wide = argument(argc, argv, 3, 50000);
    const int processes = argument(argc, argv, 4, 100000);
    const int rounds = argument(argc, argv, 5, 3);
    listFigures(ranks, rounds);
    treeFigures(nodes, wide, rounds);
    detailsFigure(processes, rounds);
    return 0;
}
