// The tooltips of the profiler's CPU call trees: the mean time of one row's
// tooltip, over the rows of a merged call tree of `nodes` nodes shown as
// source lines (with a project files index and libraries) and as functions.
// Beside it, a plain peer on the same rows: the row's position, library and
// times formatted into the same kind of HTML with QString::arg. Prints the
// best of `rounds` in ms and the ratio to the peer.
//
// Usage: calltreetooltips [nodes] [rounds]

// Links: strix-profiler-views strix-profiler-categories strix-projectfiles strix-config

#include "benchutil.h"
#include "calltreebench.h"
#include "profiler/views/lumparallelstackviewmodel.h"

#include <QApplication>
#include <QFontMetrics>

#include <cstdio>
#include <memory>
#include <vector>

using namespace CallTreeBench;

namespace {

QString functionOf(int i) { return QStringLiteral("function_%1").arg(i); }
QString fileOf(int i) { return QStringLiteral("src/unit_%1.c").arg(i % 97); }
QString libraryOf(int i) { return QStringLiteral("libunit_%1.so").arg(i % 13); }
int lineOf(int i) { return 1 + i % 4000; }

LUMPSVModelItem *makeNode(int i, const Frame &frame)
{
    return new LUMPSVModelItem(Position(functionOf(i), fileOf(i), lineOf(i), -1, 0), frame.self, 0,
                               0, 0, libraryOf(i));
}

QString peerToolTip(const PSVModelItem &item, double self, double child, double total)
{
    const Position &position = item.position();
    return QStringLiteral("<p><tt>%1:%2</tt><br/>from <em>%3</em></p><p style=\"white-space: "
                          "nowrap\"><strong>%4%</strong> of total time in code called from this "
                          "line<br/><strong>%5%</strong> of total time on this line</p>")
        .arg(position.file.toString(), QString::number(position.line),
             static_cast<const BaseLUMPSVModelItem &>(item).library(),
             QString::number(child * 100 / total, 'f', 2),
             QString::number(self * 100 / total, 'f', 2));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int nodes = argument(argc, argv, 1, 100000);
    const int rounds = argument(argc, argv, 2, 3);

    Settings settings;
    ProjectFilesIndex index;
    indexFiles(index, 97, &fileOf, QStringLiteral("/work/src/unit_%1.c"));

    const std::unique_ptr<Sample> sample = cpuSample(treeShape(nodes, 5), &makeNode);
    const std::unique_ptr<MultiSamplePSVModelRootItem> tree = mergedCpuTree({sample.get()});
    MultiSamplePSVModelRootItem &root = *tree;
    std::printf("call tree of %d nodes, best of %d rounds\n", nodes, rounds);
    const double total = double(root.maximumPotentialGlobalHits(DataScope::Threads));

    for (const PsvMode::Enum mode : {PsvMode::Stacks, PsvMode::Functions}) {
        LUMParallelStackViewModel model(nullptr, &index, DataScope::Threads, mode,
                                        TimeGlyphMode::SelfAndChildHits);
        model.setPsvData(&root, true, QFontMetrics(QFont()));
        const QModelIndexList rows = rowsOf(model, 2000);
        int size = 0;
        const double ms = fastestMs(rounds, [&] {
            for (const QModelIndex &row : rows)
                size += row.data(Qt::ToolTipRole).toString().size();
        });
        const double peerMs = fastestMs(rounds, [&] {
            for (const QModelIndex &row : rows) {
                const auto *node = MultiSamplePSVModelItem::fromItem(model.modelItem(row));
                size += peerToolTip(*node, node->getTotalSelfHits(DataScope::Threads),
                                    node->getTotalChildHits(DataScope::Threads), total)
                            .size();
            }
        });
        const int count = std::max(1, int(rows.size()));
        report(mode == PsvMode::Stacks ? "a tooltip of a source line" : "a tooltip of a function",
               ms / count, peerMs / count, 1, 4);
        std::printf("  (%d rows, %d characters)\n", int(rows.size()), size);
    }
    return 0;
}
