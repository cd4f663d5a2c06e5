// The regions view on a large table: showing a refilled table (the model
// reset, the columns sized to their contents and the first paint), sorting
// it by label and by share of time, and exporting it (the text form written
// to a file, as after the file dialog, and apart the text alone, which is
// all the GUI thread does of it). Each is printed beside a plain peer
// on the same data, a QStandardItemModel of the same five columns in a
// QTreeView, and the ratio. The export is also timed without the activity
// column, whose text adds up every row's per-sample hits.
//
// Usage: regionsview [regions] [samples per glyph]

// Links: strix-profiler-glyphs-view

#include "benchutil.h"
#include "profiler/categories/hitcounts.h"
#include "profiler/glyphs/regionscategoryphylum.h"
#include "profiler/glyphs/regionsmodelitem.h"
#include "profiler/glyphs/view/regionsview.h"

#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeView>

#include <cstdio>
#include <memory>

namespace {

void report(const char *what, double ms, double peerMs)
{
    std::printf("%-34s %9.1f ms   peer %9.1f ms   ratio %6.2f   (goal <= 200 ms)\n", what, ms,
                peerMs, peerMs > 0 ? ms / peerMs : 0.0);
}

void paint(QWidget &widget)
{
    widget.repaint();
    QCoreApplication::processEvents();
}

bool write(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out << text;
    out.flush();
    return file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int regions = argument(argc, argv, 1, 10000);
    const int samples = argument(argc, argv, 2, 100);
    QTemporaryDir dir;

    // The table: one row per region, each busy in a few of the samples.
    QSet<QString> labels;
    for (int r = 0; r < regions; ++r)
        labels.insert(QStringLiteral("region_%1").arg(r));
    QSharedPointer<RegionsCategoryPhylum> phylum(new RegionsCategoryPhylum(
        labels, QStringLiteral("%1"), QStringLiteral("%1"), QStringLiteral("%1")));
    RegionsModelRootItem root(phylum);
    root.setMaximumPotentialGlobalHits(qint64(samples) * 16);
    root.setMaximumPotentialPerSampleHits(16);
    root.setCurrentPerSampleRegionsScaling(
        QVector<HitCountsScaling>(samples, HitCountsScaling(*phylum, 16)));
    for (int r = 0; r < regions; ++r) {
        auto *row
            = new RegionsModelItem(phylum->fromLabel(QStringLiteral("region_%1").arg(r)), &root);
        root.rootRow().addChild(row);
        row->resetHits(samples);
        for (int s = r % 7; s < samples; s += 7)
            row->incrementActiveHits(s, 1 + (r * 31 + s) % 16);
        row->setEnabled(r % 3 != 0, false);
        row->setColour(QColor::fromHsl((r * 37) % 360, 200, 128), false);
    }

    RegionsView view(nullptr);
    view.resize(900, 700);
    view.show();
    QCoreApplication::processEvents();
    const double showMs = fastestMs(3, [&] {
        view.setData(nullptr);
        view.setData(&root);
        paint(view);
    });

    QStandardItemModel peerModel(0, 5);
    QTreeView peer;
    peer.resize(900, 700);
    peer.setRootIsDecorated(false);
    peer.show();
    QCoreApplication::processEvents();
    const QVector<RegionsModelItem *> rows = root.rootRow().getChildren();
    const double showPeerMs = fastestMs(3, [&] {
        peer.setModel(nullptr);
        peerModel.clear();
        peerModel.setColumnCount(5);
        for (const RegionsModelItem *row : rows) {
            QList<QStandardItem *> items;
            auto *enabled = new QStandardItem;
            enabled->setCheckable(true);
            enabled->setCheckState(row->isEnabled() ? Qt::Checked : Qt::Unchecked);
            items << enabled << new QStandardItem << new QStandardItem(row->getRegionName());
            auto *time = new QStandardItem;
            time->setData(row->getPercentageOfTime(), Qt::DisplayRole);
            auto *colour = new QStandardItem;
            colour->setData(row->getColour(), Qt::DisplayRole);
            items << time << colour;
            peerModel.appendRow(items);
        }
        peer.setModel(&peerModel);
        for (int column : {4, 0, 2, 3})
            peer.resizeColumnToContents(column);
        paint(peer);
    });
    std::printf("%d regions of %d samples\n", regions, samples);
    report("show a refilled table", showMs, showPeerMs);

    for (int column : {2, 3}) {
        Qt::SortOrder order = Qt::AscendingOrder;
        const double sortMs = fastestMs(3, [&] {
            view.sortByColumn(column, order);
            paint(view);
            order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        });
        peer.setSortingEnabled(true);
        order = Qt::AscendingOrder;
        const double sortPeerMs = fastestMs(3, [&] {
            peer.sortByColumn(column, order);
            paint(peer);
            order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        });
        report(column == 2 ? "sort by label" : "sort by time", sortMs, sortPeerMs);
    }

    const QString path = dir.filePath(QStringLiteral("regions.csv"));
    bool written = true;
    int bytes = 0;
    const double exportMs = fastestMs(3, [&] {
        const QString text = view.toString();
        bytes = text.size();
        written = write(path, text) && written;
    });
    // What the GUI thread does of it: the view writes the text on a worker.
    const double textMs = fastestMs(3, [&] { bytes = view.toString().size(); });
    const double exportPeerMs = fastestMs(3, [&] {
        QString text = QStringLiteral("Enabled,Activity,Label,Time,Legend,\n");
        for (int r = 0; r < peerModel.rowCount(); ++r) {
            text += peerModel.item(r, 0)->checkState() == Qt::Checked ? QStringLiteral("true")
                                                                      : QStringLiteral("false");
            text += QLatin1String(",,");
            text += peerModel.item(r, 2)->text();
            text += QLatin1Char(',');
            text += peerModel.item(r, 3)->data(Qt::DisplayRole).toString();
            text += QLatin1Char(',');
            text += peerModel.item(r, 4)->data(Qt::DisplayRole).value<QColor>().name();
            text += QLatin1String(",\n");
        }
        written = write(path, text) && written;
    });
    std::printf("exported %d characters%s\n", bytes, written ? "" : " (WRITE FAILED)");
    report("export the table", exportMs, exportPeerMs);
    std::printf("%-34s %9.1f ms   (the GUI thread's share; goal <= 100 ms)\n",
                "  its text, made on the GUI thread", textMs);
    // The same without the activity column: the rest of the export, apart
    // from adding up every row's hits for its utilisation text.
    view.setColumnHidden(1, true);
    const double withoutGlyphsMs
        = fastestMs(3, [&] { written = write(path, view.toString()) && written; });
    view.setColumnHidden(1, false);
    report("export without the activity column", withoutGlyphsMs, exportPeerMs);
    return written ? 0 : 1;
}
