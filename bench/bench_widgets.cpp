// Links: strix-widgets
// Cost of the data widgets at the sizes of large jobs and nodes:
//  - a random subset of a rank set of a million ranks (goal: under 50 ms);
//  - validating one keystroke in a rank text of 10,000 items (goal: under
//    5 ms);
//  - painting a node topology of 256 processing units, once at rest and
//    once on a tick of the moving selection outline (goal: under 16 ms);
//  - scrolling a count-bar column of 100,000 rows by a page (goal: under
//    16 ms a page).
//
// Each figure is the best of several rounds. Run with the offscreen
// platform (QT_QPA_PLATFORM=offscreen) where there is no display.
//
// Usage: widgets [ranks] [text items] [units] [rows] [rounds]

#include "benchutil.h"
#include "common/widgets/countbaritemdelegate.h"
#include "common/widgets/nodetopologyitem.h"
#include "common/widgets/nodetopologyview.h"
#include "common/widgets/processsetvalidator.h"
#include "common/widgets/rankswidget.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double randomSubset(int ranks, qint64 n)
{
    CompactSet<int> set;
    set.insertRange(Range<int>(0, ranks));
    QElapsedTimer timer;
    timer.start();
    const CompactSet<int> subset = RanksWidget::randomSubset(set, n);
    const double ms = msSince(timer);
    if (subset.totalSize() != std::min<qint64>(n, ranks)) {
        std::fprintf(stderr, "random subset of wrong size\n");
        std::exit(1);
    }
    return ms;
}

QValidator::State lastVerdict = QValidator::Acceptable;

double validateKeystroke(int items)
{
    CompactSet<int> allowed;
    allowed.insertRange(Range<int>(0, 4 * items));
    const ProcessSetValidator validator(allowed);
    QString text;
    for (int i = 0; i < items; ++i)
        text += QString::number(3 * i) + QLatin1Char(',');
    // The keystroke: the last digit of a new last item.
    text += QString::number(3 * items + 1);
    int position = text.size();
    QElapsedTimer timer;
    timer.start();
    const QValidator::State state = validator.validate(text, position);
    const double ms = msSince(timer);
    lastVerdict = state;
    return ms;
}

// Machine, two packages, their cores, two processing units per core.
NodeTopologyItem *node(int units)
{
    auto *machine = new NodeTopologyItem(QStringLiteral("Machine"), nullptr, nullptr, 0);
    const int cores = std::max(1, units / 2);
    NodeTopologyItem *package = nullptr;
    for (int core = 0; core < cores; ++core) {
        if (core % std::max(1, cores / 2) == 0)
            package = machine->addItem(QStringLiteral("Package"), 0);
        NodeTopologyItem *coreItem = package->addItem(QStringLiteral("Core %1").arg(core),
                                                      NodeTopologyItem::DenseChildren);
        coreItem->addItem(QStringLiteral("PU %1").arg(2 * core), 0);
        coreItem->addItem(QStringLiteral("PU %1").arg(2 * core + 1), 0);
    }
    return machine;
}

double topologyPaint(int units, bool selected)
{
    NodeTopologyView view;
    view.resize(1024, 768);
    view.setNode(node(units));
    if (selected) {
        QStringList labels;
        for (int i = 0; i < units; i += 3)
            labels << QStringLiteral("PU %1").arg(i);
        view.selectItems(labels, false);
    }
    QImage image(view.size(), QImage::Format_RGB32);
    // The items settle their layout over the first paints.
    for (int i = 0; i < 6; ++i) {
        QPainter painter(&image);
        view.render(&painter);
    }
    QElapsedTimer timer;
    timer.start();
    if (selected)
        view.paintSelectedItems();
    QPainter painter(&image);
    view.render(&painter);
    return msSince(timer);
}

class BarColumn : public QAbstractTableModel
{
public:
    explicit BarColumn(int rows)
        : mRows(rows)
    {
    }
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : mRows; }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        return QVariant::fromValue(ProcessCountBar {index.row() % 997, 997});
    }

private:
    int mRows;
};

double scrollPage(QTableView &view, QImage &image, int page)
{
    QElapsedTimer timer;
    timer.start();
    QScrollBar *bar = view.verticalScrollBar();
    bar->setValue(std::min(bar->maximum(), page * bar->pageStep()));
    QPainter painter(&image);
    view.viewport()->render(&painter);
    return msSince(timer);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int ranks = argument(argc, argv, 1, 1000000);
    const int textItems = argument(argc, argv, 2, 10000);
    const int units = argument(argc, argv, 3, 256);
    const int rows = argument(argc, argv, 4, 100000);
    const int rounds = argument(argc, argv, 5, 5);

    double subsetSmall = 1e9, subsetHalf = 1e9, subsetMost = 1e9, keystroke = 1e9;
    double paintRest = 1e9, paintTick = 1e9, page = 1e9;
    for (int round = 0; round < rounds; ++round) {
        subsetSmall = std::min(subsetSmall, randomSubset(ranks, ranks / 100));
        subsetHalf = std::min(subsetHalf, randomSubset(ranks, ranks / 2));
        subsetMost = std::min(subsetMost, randomSubset(ranks, ranks - ranks / 10));
        keystroke = std::min(keystroke, validateKeystroke(textItems));
        paintRest = std::min(paintRest, topologyPaint(units, false));
        paintTick = std::min(paintTick, topologyPaint(units, true));
    }

    BarColumn model(rows);
    QTableView view;
    view.resize(400, 800);
    view.setModel(&model);
    ProcessCountBarItemDelegate delegate;
    view.setItemDelegate(&delegate);
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    for (int i = 1; i <= 20 * rounds; ++i)
        page = std::min(page, scrollPage(view, image, i * 37));

    std::printf("randomSubset of %d ranks, 1%%: %.2f ms, half: %.2f ms, 90%%: %.2f ms\n", ranks,
                subsetSmall, subsetHalf, subsetMost);
    std::printf("keystroke validation, %d items: %.3f ms (verdict %d, 2 = Acceptable)\n",
                textItems, keystroke, int(lastVerdict));
    std::printf("topology of %d units painted: %.2f ms, on a dash tick: %.2f ms\n", units,
                paintRest, paintTick);
    std::printf("count-bar column of %d rows, one page scrolled and painted: %.2f ms\n", rows,
                page);
    return 0;
}
