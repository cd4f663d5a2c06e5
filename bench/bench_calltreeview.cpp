// The profiler's CPU call-tree view over a merged tree of `nodes` nodes:
//  1. shown: the view's reset, its sort and its sensible expansion, up to
//     the first paint;
//  2. re-sorted by a figure column (self, then child time);
//  3. the hottest frame selected (first with the files index asked about
//     each file up its callers), and a position from elsewhere (the deepest
//     frame) selected, each a search of the whole tree;
//  4. the main-thread scope's filter over the tree's model;
//  5. scrolled by 60 rows a frame, each frame painted;
//  6. the whole tree written as CSV.
// Beside each, a plain peer on the same data: a QStandardItemModel of the
// same rows (function, self and total time, the functions called from the
// line) in a QTreeView, shown, sorted, searched by a recursive walk,
// filtered by a QSortFilterProxyModel (and by a plain walk) and flattened
// into the view's columns with the same texts, both sizes printed. Prints
// the best of `rounds` in ms and the ratio to the peer.
//
// Usage: calltreeview [nodes] [rounds]

#include "benchutil.h"
#include "calltreebench.h"
#include "common/utils/fileutil.h"
#include "profiler/views/lumparallelstackview.h"
#include "profiler/views/lumparallelstackviewmodel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace CallTreeBench;

namespace {

QString functionOf(int i) { return QStringLiteral("function_%1").arg(i); }
QString fileOf(int i) { return QStringLiteral("src/unit_%1.c").arg(i % 997); }
int lineOf(int i) { return 1 + i % 4000; }

// The main thread stands in nine frames of ten (a frame's figures are its
// own here): the main-thread scope hides the others and the frames below
// them.
bool onMainThread(int n) { return n % 10 != 9; }

LUMPSVModelItem *makeNode(int n, const Frame &frame)
{
    return new LUMPSVModelItem(Position(functionOf(n), fileOf(n), lineOf(n), -1, 0), frame.self, 0,
                               onMainThread(n) ? 1 : 0, 0, QString());
}

// The peer's mark of a main-thread row, which its filters read, and the
// functions called from the row's line, which its CSV writes where the
// view's stacks write theirs.
constexpr int MainThreadRole = Qt::UserRole + 2;
constexpr int OnLineRole = Qt::UserRole + 3;

// The peer's rows: function, self and total, the total summed from below.
std::unique_ptr<QStandardItemModel> makePeerModel(const std::vector<Frame> &frames)
{
    std::vector<double> total(frames.size());
    for (size_t i = frames.size(); i-- > 0;) {
        total[i] += frames[i].self;
        if (frames[i].parent >= 0)
            total[size_t(frames[i].parent)] += total[i];
    }
    std::vector<QStringList> callees(frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].parent >= 0)
            callees[size_t(frames[i].parent)] << functionOf(int(i));
    }
    auto model = std::make_unique<QStandardItemModel>(0, 3);
    std::vector<QStandardItem *> made(frames.size(), nullptr);
    for (size_t i = 0; i < frames.size(); ++i) {
        const int n = int(i);
        auto *name = new QStandardItem(functionOf(n));
        name->setData(fileOf(n), Qt::UserRole);
        name->setData(lineOf(n), Qt::UserRole + 1);
        name->setData(onMainThread(n) ? QStringLiteral("1") : QStringLiteral("0"), MainThreadRole);
        name->setData(callees[i].join(QStringLiteral(", ")), OnLineRole);
        auto *self = new QStandardItem;
        self->setData(double(frames[i].self), Qt::DisplayRole);
        auto *sum = new QStandardItem;
        sum->setData(total[i], Qt::DisplayRole);
        const QList<QStandardItem *> row {name, self, sum};
        made[i] = name;
        if (frames[i].parent < 0)
            model->appendRow(row);
        else
            made[size_t(frames[i].parent)]->appendRow(row);
    }
    return model;
}

// The peer's CSV in the view's columns: the depth, the time (a frame's own
// hits as a share of the tree's capacity, as the view shows it), the MPI,
// overhead and library cells (empty: the frames have none), the functions
// on the line, the position (the file's name and the line) and the source
// (its file not found, as the view finds none here).
void peerCsv(const QAbstractItemModel &model, const QModelIndex &parent, int depth, double capacity,
             QList<QStringList> &lines)
{
    const int rows = model.rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const QString file = index.data(Qt::UserRole).toString();
        const double self = index.siblingAtColumn(1).data().toDouble();
        lines << QStringList {QString::number(depth),
                              QString::number(100.0 * self / capacity, 'f', 1) + QLatin1Char('%'),
                              QString(),
                              QString(),
                              QString(),
                              index.data(OnLineRole).toString(),
                              file.mid(file.lastIndexOf(QLatin1Char('/')) + 1) + QLatin1Char(':')
                                  + QString::number(index.data(Qt::UserRole + 1).toInt()),
                              QStringLiteral("source file not found: ") + file};
        peerCsv(model, index, depth + 1, capacity, lines);
    }
}

// Every row of a model, asked for its first column, as a view that shows it
// all would.
int askEveryRow(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    int asked = 0;
    const int rows = model.rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        asked += 1 + askEveryRow(model, index);
    }
    return asked;
}

// The plain filter: the rows of the main thread, a hidden row hiding the
// frames below it.
void keepMainThread(const QAbstractItemModel &model, const QModelIndex &parent,
                    std::vector<QModelIndex> &kept)
{
    const int rows = model.rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.data(MainThreadRole).toString() == QLatin1String("1")) {
            kept.push_back(index);
            keepMainThread(model, index, kept);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int nodes = argument(argc, argv, 1, 1000000);
    const int rounds = argument(argc, argv, 2, 3);

    Settings settings;
    QTemporaryDir &dir = settings.dir;

    const std::vector<Frame> frames = treeShape(nodes, 11);
    const std::unique_ptr<Sample> sample = cpuSample(frames, &makeNode);
    const std::unique_ptr<MultiSamplePSVModelRootItem> root = mergedCpuTree({sample.get()});
    std::printf("call tree of %d nodes, best of %d rounds\n", nodes, rounds);

    // Half the tree's files are on disk, found through the files index; the
    // others are searched for and not found.
    QDir sources(dir.path());
    sources.mkpath(QStringLiteral("src"));
    for (int unit = 0; unit < 997; unit += 2) {
        QFile file(dir.filePath(fileOf(unit)));
        if (file.open(QIODevice::WriteOnly))
            file.write("int x;\n");
    }
    ProjectFilesIndex files(nullptr, {dir.filePath(QStringLiteral("src"))});
    LUMParallelStackView view(nullptr, nullptr, &files, nullptr, DataScope::Threads,
                              PsvMode::Stacks, TimeGlyphMode::SelfAndChildHits);
    view.resize(1200, 800);
    view.show();
    QTreeView peerView;
    peerView.resize(1200, 800);
    peerView.setSortingEnabled(true);
    peerView.show();
    std::unique_ptr<QStandardItemModel> peerModel = makePeerModel(frames);
    app.processEvents();

    // 1. Shown: the events that follow the reset are its layout and paint.
    const double shownMs = fastestMs(rounds, [&] {
        view.setPsvData(root.get());
        app.processEvents();
    });
    const double peerShownMs = fastestMs(rounds, [&] {
        peerView.setModel(nullptr);
        peerView.setModel(peerModel.get());
        peerView.sortByColumn(2, Qt::DescendingOrder);
        const QModelIndex top = peerModel->index(0, 0);
        peerView.expand(top);
        for (int row = 0; row < peerModel->rowCount(top); ++row)
            peerView.expand(peerModel->index(row, 0, top));
        app.processEvents();
    });
    report("shown (reset, sort, expansion)", shownMs, peerShownMs, 600);

    // 2. Re-sorted by a figure column, by turns so each round sorts anew,
    // as a click on the header sorts: through the sort indicator, once
    // (QTreeView::sortByColumn sorts a second time on Qt 5.15).
    int turn = 0;
    const int figureColumns[] = {LUMParallelStackViewModel::SELF_COLUMN,
                                 LUMParallelStackViewModel::CHILD_COLUMN};
    const double sortMs = fastestMs(rounds * 2, [&] {
        view.header()->setSortIndicator(figureColumns[turn++ % 2], Qt::DescendingOrder);
        app.processEvents();
    });
    turn = 0;
    const double peerSortMs = fastestMs(rounds * 2, [&] {
        peerView.header()->setSortIndicator(1 + turn++ % 2, Qt::DescendingOrder);
        app.processEvents();
    });
    report("re-sorted by a figure column", sortMs, peerSortMs, 500);

    // 3. The hottest frame, and the deepest frame's position from elsewhere.
    // The first choice of a tree asks the files index about each file up
    // its callers; later ones use the answers kept for the tree.
    QElapsedTimer first;
    first.start();
    view.setCurrentIndex(QModelIndex());
    view.selectHottestFrame();
    app.processEvents();
    const double firstHottestMs = elapsedMs(first);
    const double hottestMs = fastestMs(rounds, [&] {
        view.setCurrentIndex(QModelIndex());
        view.selectHottestFrame();
        app.processEvents();
    });
    const double peerHottestMs = fastestMs(rounds, [&] {
        QModelIndex hottest;
        double most = -1;
        walk(*peerModel, QModelIndex(), [&](const QModelIndex &index) {
            const double self = index.siblingAtColumn(1).data().toDouble();
            if (self > most) {
                most = self;
                hottest = index;
            }
        });
        peerView.setCurrentIndex(hottest);
        app.processEvents();
    });
    report("selectHottestFrame", hottestMs, peerHottestMs, 50);
    report("  the first of a tree", firstHottestMs, peerHottestMs, 100);

    const int target = nodes - 1;
    const double positionMs = fastestMs(rounds, [&] {
        view.setCurrentIndex(QModelIndex());
        view.setSelectedPosition(functionOf(target), fileOf(target), lineOf(target), 1);
        app.processEvents();
    });
    if (!view.currentIndex().isValid())
        std::printf("  (the position was not found)\n");
    const double peerPositionMs = fastestMs(rounds, [&] {
        const QString function = functionOf(target);
        const QString file = fileOf(target);
        const int line = lineOf(target);
        QModelIndex found;
        walk(*peerModel, QModelIndex(), [&](const QModelIndex &index) {
            if (!found.isValid() && index.data().toString() == function
                && index.data(Qt::UserRole).toString() == file
                && index.data(Qt::UserRole + 1).toInt() == line)
                found = index;
        });
        peerView.setCurrentIndex(found);
        app.processEvents();
    });
    report("setSelectedPosition", positionMs, peerPositionMs, 50);

    // 4. The main-thread scope's filter over the tree's model alone: every
    // row is asked and the rows left sorted anew (the peer: a sort and
    // filter proxy over its model, filtered on the main-thread mark and
    // sorted by total, every row left asked; and a plain walk that keeps
    // the main thread's rows).
    // In the view the tree then opens sensibly, which on this tree, whose
    // frames hold only their own figures, opens every row left.
    LUMParallelStackViewModel filtered(nullptr, nullptr, DataScope::Threads, PsvMode::Stacks,
                                       TimeGlyphMode::SelfAndChildHits);
    filtered.setPsvData(root.get(), true, QFontMetrics(view.font()));
    filtered.sort(LUMParallelStackViewModel::TIME_COLUMN, Qt::DescendingOrder);
    double filterMs = -1;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        filtered.setDataScope(DataScope::MainThreadOnly);
        const double ms = elapsedMs(timer);
        filterMs = filterMs < 0 ? ms : std::min(filterMs, ms);
        filtered.setDataScope(DataScope::Threads);
    }
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(peerModel.get());
    proxy.setFilterRole(MainThreadRole);
    proxy.sort(2, Qt::DescendingOrder);
    int proxyRows = 0;
    const double peerFilterMs = fastestMs(rounds, [&] {
        proxy.setFilterFixedString(QStringLiteral("1"));
        proxyRows = askEveryRow(proxy);
        proxy.setFilterFixedString(QString());
    });
    std::vector<QModelIndex> kept;
    const double plainFilterMs = fastestMs(rounds, [&] {
        kept.clear();
        keepMainThread(*peerModel, QModelIndex(), kept);
    });
    report("main-thread filter (model)", filterMs, peerFilterMs, 100);
    std::printf("  (proxy peer %d rows left; plain filter %.1f ms, %zu rows)\n", proxyRows,
                plainFilterMs, kept.size());

    // 5. Scrolled by 60 rows a frame over the rows opened four deep, each
    // frame painted at once; the peer's view likewise, the slowest frame.
    const auto slowestFrameMs = [&](QTreeView &tree) {
        tree.expandToDepth(3);
        tree.verticalScrollBar()->setValue(0);
        app.processEvents();
        const int step = 60 * tree.verticalScrollBar()->singleStep();
        double slowest = 0;
        for (int frame = 0; frame < 30; ++frame) {
            QElapsedTimer timer;
            timer.start();
            tree.verticalScrollBar()->setValue(tree.verticalScrollBar()->value() + step);
            tree.viewport()->repaint();
            slowest = std::max(slowest, elapsedMs(timer));
        }
        tree.collapseAll();
        return slowest;
    };
    const double scrollMs = slowestFrameMs(view);
    const double peerScrollMs = slowestFrameMs(peerView);
    report("a frame scrolled by 60 rows", scrollMs, peerScrollMs, 16);

    // 6. CSV of every row.
    int csvSize = 0;
    const double csvMs = fastestMs(rounds, [&] { csvSize = view.toString(true).size(); });
    int peerCsvSize = 0;
    const double capacity = double(root->maximumPotentialGlobalHits(DataScope::Threads));
    const double peerCsvMs = fastestMs(rounds, [&] {
        QList<QStringList> lines {{QStringLiteral("depth"), QStringLiteral("Total core time"),
                                   QStringLiteral("MPI"), QStringLiteral("Overhead"),
                                   QStringLiteral("Library"), QStringLiteral("Function(s) on line"),
                                   QStringLiteral("Position"), QStringLiteral("Source")}};
        peerCsv(*peerModel, QModelIndex(), 0, capacity, lines);
        peerCsvSize = FileUtil::flatten(lines, true).size();
    });
    report("CSV of every row", csvMs, peerCsvMs, 1000);
    std::printf("  (CSV %d characters, peer %d)\n", csvSize, peerCsvSize);
    return 0;
}
