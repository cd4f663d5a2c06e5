// Links: strix-widgets
// Cost of the shared widgets at the sizes of large jobs:
//  - the display text of a rank set of many separate ranges, cut at 80
//    characters (it must stop at the limit, not walk the whole set);
//  - sorting a table of byte sizes, hexadecimal addresses and numbers
//    (each text read once per sort, not once per comparison);
//  - saving and restoring the expanded rows of a large tree across a model
//    reset, once with distinct texts and once with siblings that all share
//    one text.
//
// Each figure is the best of several rounds. Run with the offscreen
// platform (QT_QPA_PLATFORM=offscreen) where there is no display.
//
// Usage: sharedwidgets [ranges] [table rows] [tree rows] [rounds]

#include "common/widgets/compactnumberlist.h"
#include "common/widgets/humanbytes.h"
#include "common/widgets/openmemory.h"
#include "common/widgets/sortabletable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double rankText(const CompactSet<int> &set, bool showTotal)
{
    QElapsedTimer timer;
    timer.start();
    bool truncated = false;
    const QString text = CompactNumberList::toString(set, 80, 0, true, &truncated, showTotal);
    const double ms = msSince(timer);
    if (!truncated || text.size() > 120) {
        std::fprintf(stderr, "rank text not cut: %s\n", qPrintable(text));
        std::exit(1);
    }
    return ms;
}

double tableSort(int rows)
{
    SortableTable table;
    table.setColumnCount(3);
    for (int i = 0; i < rows; ++i) {
        auto *item = new SortableTableItem(&table);
        const quint64 n = (quint64(i) * 2654435761u) % 100000000000ULL;
        item->setBytes(0, n);
        item->setText(1, QStringLiteral("0x%1").arg(n, 0, 16));
        item->setText(2, QString::number(int(n % 1000000)));
    }
    QElapsedTimer timer;
    double worst = 0;
    for (int column = 0; column < 3; ++column) {
        table.header()->setSortIndicator(column, Qt::DescendingOrder);
        timer.start();
        table.sortItems(column, Qt::AscendingOrder);
        worst = std::max(worst, msSince(timer));
        table.sortItems(column, Qt::DescendingOrder);
    }
    return worst;
}

// rows top-level items with one child each; every third one expanded.
class Model : public QStandardItemModel
{
public:
    void build(int rows, bool sameText)
    {
        beginResetModel();
        blockSignals(true);
        clear();
        for (int i = 0; i < rows; ++i) {
            auto *top = new QStandardItem(sameText ? QStringLiteral("frame")
                                                   : QStringLiteral("frame %1").arg(i));
            top->appendRow(new QStandardItem(QStringLiteral("child")));
            appendRow(top);
        }
        blockSignals(false);
        endResetModel();
    }
};

void treeMemory(int rows, bool sameText, double *saveMs, double *restoreMs)
{
    Model model;
    model.build(rows, sameText);
    QTreeView view;
    view.setModel(&model);
    for (int i = 0; i < rows; i += 3)
        view.setExpanded(model.index(i, 0), true);
    OpenMemory memory(&view);
    memory.setModel(&model, nullptr, nullptr);

    QElapsedTimer timer;
    timer.start();
    memory.saveDisplayState();
    *saveMs = msSince(timer);
    model.build(rows, sameText);
    timer.restart();
    memory.restoreDisplayState();
    *restoreMs = msSince(timer);
    const int lastExpanded = ((rows - 1) / 3) * 3;
    if (!view.isExpanded(model.index(lastExpanded, 0))
        || (rows > 1 && view.isExpanded(model.index(1, 0)))) {
        std::fprintf(stderr, "expansion not restored\n");
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int ranges = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int tableRows = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int treeRows = argc > 3 ? std::atoi(argv[3]) : 100000;
    const int rounds = std::max(1, argc > 4 ? std::atoi(argv[4]) : 3);

    CompactSet<int> set;
    for (int i = 0; i < ranges; ++i)
        set.insertRange(Range<int>(3 * i + (i % 7 == 0 ? 1 : 0), 3 * i + 2));

    double textMs = 1e9, textTotalMs = 1e9, sortMs = 1e9;
    double saveMs = 1e9, restoreMs = 1e9, sameSaveMs = 1e9, sameRestoreMs = 1e9;
    for (int round = 0; round < rounds; ++round) {
        textMs = std::min(textMs, rankText(set, false));
        textTotalMs = std::min(textTotalMs, rankText(set, true));
        sortMs = std::min(sortMs, tableSort(tableRows));
        double s, r;
        treeMemory(treeRows, false, &s, &r);
        saveMs = std::min(saveMs, s);
        restoreMs = std::min(restoreMs, r);
        treeMemory(treeRows, true, &s, &r);
        sameSaveMs = std::min(sameSaveMs, s);
        sameRestoreMs = std::min(sameRestoreMs, r);
    }
    std::printf("rank text, %d ranges, limit 80:              %9.3f ms\n", ranges, textMs);
    std::printf("rank text, %d ranges, limit 80, with total:  %9.3f ms\n", ranges, textTotalMs);
    std::printf("sort table of %d rows (slowest column):      %9.3f ms\n", tableRows, sortMs);
    std::printf("tree of %d rows, distinct texts: save %9.3f ms, restore %9.3f ms\n", treeRows,
                saveMs, restoreMs);
    std::printf("tree of %d rows, one shared text: save %9.3f ms, restore %9.3f ms\n", treeRows,
                sameSaveMs, sameRestoreMs);
    return 0;
}
