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
#include "common/config/kivconfig.h"
#include "common/projectfiles/projectfilesindex.h"
#include "profiler/categories/externalcodesettings.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/samples/sample.h"
#include "profiler/views/lumparallelstackviewmodel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

QString functionOf(int i) { return QStringLiteral("function_%1").arg(i); }
QString fileOf(int i) { return QStringLiteral("src/unit_%1.c").arg(i % 97); }
QString libraryOf(int i) { return QStringLiteral("libunit_%1.so").arg(i % 13); }
int lineOf(int i) { return 1 + i % 4000; }

// Each node below the one before it or one a quarter of the way back.
std::unique_ptr<Sample> makeSample(int nodes)
{
    QRandomGenerator random(5);
    std::unique_ptr<Sample> sample(new Sample);
    std::vector<LUMPSVModelItem *> made(static_cast<size_t>(nodes));
    for (int i = 0; i < nodes; ++i) {
        made[size_t(i)] = new LUMPSVModelItem(Position(functionOf(i), fileOf(i), lineOf(i), -1, 0),
                                              1 + int(random.bounded(50)), 0, 0, 0, libraryOf(i));
        if (i == 0)
            sample->psv()->addChild(made[0]);
        else
            made[size_t(random.bounded(3) == 0 ? i - 1 : (i - 1) / 4)]->addChild(made[size_t(i)]);
    }
    return sample;
}

// Up to `count` rows, depth first.
QModelIndexList rowsOf(const QAbstractItemModel &model, int count)
{
    QModelIndexList rows;
    QModelIndexList work {QModelIndex()};
    while (!work.isEmpty() && rows.size() < count) {
        const QModelIndex at = work.takeLast();
        for (int row = model.rowCount(at) - 1; row >= 0; --row)
            work << model.index(row, 0, at);
        if (at.isValid())
            rows << at;
    }
    return rows;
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

void report(const char *what, double ms, double peerMs, double goalMs)
{
    std::printf("%-34s %9.4f ms  peer %9.4f ms  ratio %6.2f  goal <= %4.0f ms %s\n", what, ms,
                peerMs, peerMs > 0 ? ms / peerMs : 0.0, goalMs, ms <= goalMs ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int nodes = argument(argc, argv, 1, 100000);
    const int rounds = argument(argc, argv, 2, 3);

    QTemporaryDir dir;
    KIVConfig config(dir.filePath(QStringLiteral("system.config")),
                     dir.filePath(QStringLiteral("user.config")));
    ProjectFilesIndex index;
    for (int i = 0; i < 97; ++i)
        index.addFile(fileOf(i), QStringLiteral("/work/src/unit_%1.c").arg(i));

    std::vector<std::unique_ptr<Sample>> owner;
    owner.push_back(makeSample(nodes));
    const QList<Sample *> list {owner.front().get()};
    MultiSamplePSVModelRootItem root(1, list, 0, 0, {}, {}, nullptr);
    root.setCoresPerProcess(1000);
    root.calculateCategorisedHits(nullptr, nullptr);
    root.restructureAfterCalculatingHits(0, QStringLiteral("1"), ExternalCodeContext::take(nullptr),
                                         DataScope::Threads, nullptr, false, false);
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
               ms / count, peerMs / count, 1);
        std::printf("  (%d rows, %d characters)\n", int(rows.size()), size);
    }
    return 0;
}
