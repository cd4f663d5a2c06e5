// The graph rows of the metrics panel over a compared pair with 150 metrics
// (300 graphs), each row placed in its cell of one table, as the panel
// shows them:
//  - placing every row: its graphs, error pages and separator built, put in
//    its cell and refreshed from the selection, and the table painted
//    (after the selection built its metric models, which is timed apart);
//  - a same-pair refresh: every row refreshed from the selection and the
//    table repainted (goal <= 200 ms);
//  - a zoom broadcast through the panel with all 150 rows shown (goal <= 50
//    ms) and with 10 of them shown, the others hidden (goal <= 10 ms);
//  - a move of the sample cursor over the shown rows (goal <= 2 ms).
// Beside each figure a plain peer on the same graphs: for the refresh, each
// graph handed its model, time range and selection directly, the least a
// refresh must do; for the broadcast, each graph given the window directly
// without the panel; for the cursor, each graph given the time directly.
// And the ratio.
//
// Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where there is
// no display.
//
// Usage: metricgraphrows [metrics] [samples] [frames]

// Links: strix-profiler-timelines-panel strix-testing

#include "bench/benchutil.h"
#include "profiler/profile/metricmodel.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/profile/words/lumnomenclature.h"
#include "profiler/timelines/graphs/abstractmetricviewgraph.h"
#include "profiler/timelines/panel/metricview.h"
#include "profiler/timelines/panel/metricviewgraphpanel.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/profilegenerator.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int rowHeight = 2 * 54 + 5;

std::unique_ptr<ProfilerData> pairSide(int metrics, int samples, qint64 offset)
{
    ProfileGenerator::Options options;
    options.samples = samples;
    options.ranks = 4;
    options.runtimeMs = qint64(samples) * 10;
    for (int m = 0; m < metrics; ++m)
        options.sampleMetrics << QStringLiteral("metric%1").arg(m);
    options.value = [offset](int s, int r) { return qint64((s * 7 + r * 3) % 101) + offset; };
    return ProfileGenerator::profile(options);
}

void repaint()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int metrics = argument(argc, argv, 1, 150);
    const int samples = argument(argc, argv, 2, 2000);
    const int frames = argument(argc, argv, 3, 20);

    QElapsedTimer building;
    building.start();
    auto current = pairSide(metrics, samples, 5);
    auto baseline = pairSide(metrics, samples, 0);
    ProfilerDataSelection selection;
    selection.setProfilerData(current.get(), baseline.get());
    std::printf("a compared pair of %d metrics (%d graphs) of %d samples over 4 ranks; built in "
                "%.0f ms\n",
                metrics, 2 * metrics, samples, elapsedMs(building));

    LUMNomenclature nomenclature;
    MetricView view(&nomenclature, nullptr);
    QStandardItemModel cells(metrics, 1);
    QTableView table;
    table.setModel(&cells);
    table.horizontalHeader()->setStretchLastSection(true);
    table.verticalHeader()->setDefaultSectionSize(rowHeight);
    table.resize(1600, 1000);
    table.show();
    QCoreApplication::processEvents();

    std::vector<std::unique_ptr<MetricViewGraphPanel>> rows;
    for (int m = 0; m < metrics; ++m)
        rows.push_back(std::make_unique<MetricViewGraphPanel>(
            QStringLiteral("metric%1").arg(m), QString(), QString(), &view, &selection));
    // The selection builds a metric's models on first asking; that is the
    // profile's work, timed apart from the rows'.
    const double modelsMs = fastestMs(1, [&] {
        for (int m = 0; m < metrics; ++m)
            for (LumDiffProfile side : {LumDiffProfile::Current, LumDiffProfile::Baseline})
                selection.metricModel(side, QStringLiteral("metric%1").arg(m));
    });
    std::printf("the selection's %d metric models built:  %8.1f ms\n", 2 * metrics, modelsMs);
    const double placeMs = fastestMs(1, [&] {
        for (int m = 0; m < metrics; ++m)
            rows[size_t(m)]->placeRowWidgetsOnTable(&table, cells.index(m, 0));
        QCoreApplication::processEvents();
    });
    std::printf("placing %d rows and painting:         %8.1f ms\n", metrics, placeMs);
    QCoreApplication::processEvents();

    std::vector<AbstractMetricViewGraph *> graphs;
    for (auto &row : rows) {
        for (LumDiffProfile side : {LumDiffProfile::Current, LumDiffProfile::Baseline})
            if (AbstractMetricViewGraph *graph = row->graph(side))
                graphs.push_back(graph);
    }

    const qint64 end = selection.msGlobalEnd();
    const auto refresh = fastestByTurnsMs(
        5,
        [&] {
            return fastestMs(1, [&] {
                for (auto &row : rows)
                    row->updateData(&selection);
                repaint();
            });
        },
        [&] {
            return fastestMs(1, [&] {
                for (AbstractMetricViewGraph *graph : graphs) {
                    graph->setModel(selection.metricModel(graph->lumDiffProfile(),
                                                          graph->objectName().section('_', 0, 0)));
                    graph->setTimeRange(0, end, QDateTime());
                    graph->setSelectedDisplayTime(selection.selectionStartTimeMs(),
                                                  selection.selectionEndTimeMs());
                }
                repaint();
            });
        });
    std::printf("same-pair refresh of %d rows:          %8.1f ms (goal <= 200)   plain peer "
                "(model, range, selection) %8.1f ms   ratio %.2f\n",
                metrics, refresh.first, refresh.second, refresh.first / refresh.second);

    // Zoom: windows narrowing by 1.3 about the middle, one frame each.
    std::vector<std::pair<qint64, qint64>> windows;
    double span = double(end);
    for (int f = 0; f < frames; ++f) {
        span /= 1.3;
        const qint64 half = std::max<qint64>(qint64(span / 2), 50);
        windows.emplace_back(end / 2 - half, end / 2 + half - 1);
    }
    const auto zoomFrames = [&](bool throughPanel) {
        return fastestMs(1,
                         [&] {
                             for (const auto &window : windows) {
                                 if (throughPanel) {
                                     view.setVisibleDisplayTimeMsRange(window.first, window.second);
                                 } else {
                                     for (AbstractMetricViewGraph *graph : graphs)
                                         graph->setVisibleDisplayTimeMsRange(window.first,
                                                                             window.second);
                                 }
                                 repaint();
                             }
                         })
            / frames;
    };
    const auto cursorMoves = [&](bool throughRows) {
        return fastestMs(1,
                         [&] {
                             for (int step = 0; step < 10; ++step) {
                                 const qint64 time = end / 2 + step * 10;
                                 if (throughRows) {
                                     for (auto &row : rows)
                                         if (!table.isRowHidden(int(&row - &rows[0])))
                                             row->setSampleCursorTimeMs(time);
                                 } else {
                                     for (AbstractMetricViewGraph *graph : graphs)
                                         if (graph->isVisible())
                                             graph->setSampleCursorTimeMs(time);
                                 }
                                 repaint();
                             }
                         })
            / 10;
    };
    for (int shown : {metrics, std::min(metrics, 10)}) {
        for (int m = 0; m < metrics; ++m)
            table.setRowHidden(m, m >= shown);
        QCoreApplication::processEvents();
        const auto zoom = fastestByTurnsMs(
            3, [&] { return zoomFrames(true); }, [&] { return zoomFrames(false); });
        std::printf("zoom broadcast, %3d of %d rows shown: %8.2f ms (goal <= %d)   each graph "
                    "told directly %8.2f ms   ratio %.2f\n",
                    shown, metrics, zoom.first, shown == metrics ? 50 : 10, zoom.second,
                    zoom.first / zoom.second);
        const auto cursor = fastestByTurnsMs(
            frames, [&] { return cursorMoves(true); }, [&] { return cursorMoves(false); });
        std::printf("cursor move, %3d of %d rows shown:    %8.3f ms (goal <= 2)    each graph "
                    "told directly %8.3f ms   ratio %.2f\n",
                    shown, metrics, cursor.first, cursor.second, cursor.first / cursor.second);
    }
    return 0;
}
