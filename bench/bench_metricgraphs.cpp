// The metric rows of the metrics panel with long runs: 50 rows of 100,000
// samples each, every sample with a histogram over 100,000 processes.
//  - a zoom: every row is given a narrower window, counts the largest bin
//    of its visible samples (the colours are normalised by it), draws its
//    picture afresh and repaints (goal <= 50 ms a frame);
//  - a drag of the selection edge: every row is given the new selection,
//    takes its statistics (minimum, maximum, mean, peak total, largest bin)
//    and repaints (goal <= 16 ms a move);
//  - one picture of 1920 x 50 pixels over 10,000 samples, drawn classic
//    (goal <= 2 ms), as histograms (goal <= 4 ms) and as an activity row
//    (goal <= 5 ms);
//  - a move of the sample cursor over the 50 rows, which repaints the
//    strips of the old and the new cursor only (goal <= 1 ms), beside
//    repainting the rows whole.
// Both read the range statistics from the blocks the metric model keeps per
// power of two. Beside each figure a plain peer on the same data: for the
// zoom, the visible rows' largest bins taken by a scan and one band per
// pixel column drawn with QPainter::fillRect, the least any graph must do;
// for the drag, the selection's statistics taken by a scan of its samples,
// as the model did before it kept blocks. And the ratio.
//
// Run with the offscreen platform (QT_QPA_PLATFORM=offscreen) where there is
// no display.
//
// Usage: metricgraphs [rows] [samples per row] [frames] [width]

// Links: strix-profiler-timelines-graphs

#include "bench/benchutil.h"
#include "profiler/analysis/lumdiffdata.h"
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/cputimeglyphdata.h"
#include "profiler/profile/metricmodel.h"
#include "profiler/timelines/graphs/metricviewgraph.h"
#include "profiler/timelines/graphs/metricviewtimeglyph.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int processes = 100000;
constexpr int histogramBins = 10;
constexpr int rowHeight = 40;

// A few distinct histograms, shared by the samples (a histogram's bins are
// shared between copies), so that 5,000,000 samples fit in memory.
std::vector<MetricHistogram> histogramPool(QRandomGenerator &random)
{
    std::vector<MetricHistogram> pool;
    for (int h = 0; h < 64; ++h) {
        QList<MetricHistogram::BinValue> bins;
        int left = processes;
        for (int b = 0; b < histogramBins; ++b) {
            MetricHistogram::BinValue bin;
            bin.count = b == histogramBins - 1 ? left : int(random.bounded(left / 3 + 1));
            left -= bin.count;
            bins.append(bin);
        }
        pool.emplace_back(bins, SampleValue(0.0), SampleValue(100.0));
    }
    return pool;
}

std::unique_ptr<MetricModel> makeModel(int row, int samples,
                                       const std::vector<MetricHistogram> &pool,
                                       QRandomGenerator &random, bool withHistograms = true)
{
    MetricModelDisplayOptions options;
    options.metricId = QStringLiteral("metric%1").arg(row);
    options.name = options.displayName = options.metricId;
    options.displayUnits = QStringLiteral("B");
    options.significantFigures = 3;
    auto model = std::make_unique<MetricModel>(samples, options, MetricModelCollectionDetails(),
                                               16, nullptr);
    for (int s = 0; s < samples; ++s) {
        const double low = random.bounded(40.0);
        const double high = low + random.bounded(60.0);
        model->appendSample(true, SampleValue(low), SampleValue(high), s % processes,
                            (s + 7) % processes, SampleValue((low + high) / 2),
                            SampleValue((high - low) / 4),
                            withHistograms ? pool[size_t(s) % pool.size()] : MetricHistogram(),
                            SampleValue(high * processes));
    }
    return model;
}

// The statistics of a range as the scan of its samples gives them.
struct Scanned
{
    double low = 0;
    double high = 0;
    double total = 0;
    double peak = 0;
    int lowRank = 0;
    int highRank = 0;
    int bin = 0;
};

Scanned scan(const MetricModel &model, int first, int last)
{
    Scanned out;
    int count = 0;
    for (int r = std::max(first, 0); r <= std::min(last, model.rowCount() - 1); ++r) {
        out.bin = std::max(out.bin, model.histogramMaxima.at(r));
        const MetricModelRow *row = model.sampleRow(r);
        if (!row->defined)
            continue;
        const double low = row->minimum.to_double();
        const double high = row->maximum.to_double();
        if (count == 0 || low < out.low) {
            out.low = low;
            out.lowRank = row->rankOfMinimum;
        }
        if (count == 0 || high > out.high) {
            out.high = high;
            out.highRank = row->rankOfMaximum;
        }
        out.peak = std::max(out.peak, row->sum.to_double());
        out.total += row->mean.to_double();
        ++count;
    }
    return out;
}

// The least a graph must do to show a window: one band per column.
void plainDraw(const MetricModel &model, int first, int last, QImage &image)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    const int width = image.width();
    const double perPixel = double(last - first + 1) / width;
    const double scale = (image.height() - 2) / 100.0;
    for (int x = 0; x < width; ++x) {
        const MetricModelRow *row = model.sampleRow(std::min(last, first + int(x * perPixel)));
        const int top = image.height() - 1 - int(row->maximum.to_double() * scale);
        const int bottom = image.height() - 1 - int(row->minimum.to_double() * scale);
        painter.fillRect(x, top, 1, bottom - top + 1, QColor(30, 90, 200));
    }
}

// A row of one picture's size, 1920 x 50, over the data.
void showPictureRow(AbstractMetricViewGraph &row, const LumDiffData &data, qint64 durationMs)
{
    row.setFrameShape(QFrame::NoFrame);
    row.resize(1920, 50);
    row.show();
    row.setLumDiffData(&data);
    row.setTimeRange(0, durationMs, QDateTime());
}

// The row's picture drawn afresh, beside the plain peer on the same
// samples.
void timePicture(AbstractMetricViewGraph &row, const char *style, int goalMs,
                 const MetricModel &peer, int rounds)
{
    QImage image(1920, 50, QImage::Format_ARGB32);
    const auto times = fastestByTurnsMs(
        rounds, [&] { return fastestMs(1, [&] { row.redrawOffscreenGraph(); }); },
        [&] { return fastestMs(1, [&] { plainDraw(peer, 0, peer.rowCount() - 1, image); }); });
    std::printf("one picture, 1920 x 50 of %d samples, %s: %6.2f ms (goal <= %d)   plain peer "
                "(fillRect) %6.2f ms   ratio %.2f\n",
                peer.rowCount(), style, times.first, goalMs, times.second,
                times.first / times.second);
}

// Every sample with up to three categories of 16 hits.
CpuTimeGlyphData activity(int samples, QRandomGenerator &random)
{
    const char *const names[] = {"NONE", "MPI_P2P_MAIN_THREAD", "OMP"};
    CpuTimeGlyphData glyph;
    glyph.samples = SparseArray<TimeGlyphHitCounts>(samples);
    for (int s = 0; s < samples; ++s) {
        TimeGlyphHitCounts record;
        record.unset = false;
        record.maxHits = 16;
        float left = 16;
        for (const char *name : names) {
            const float hits = float(random.bounded(int(left) + 1));
            left -= hits;
            if (hits > 0)
                record.hits.insert(ApplicationActivityCategoryPhylum::instance()
                                       .findCategoryWithDebugName(QLatin1String(name)),
                                   hits);
        }
        glyph.samples.findOrInsert(s) = record;
        glyph.totals += record;
    }
    glyph.maximumPotentialHits = qint64(16) * samples;
    return glyph;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rows = argument(argc, argv, 1, 50);
    const int samples = argument(argc, argv, 2, 100000);
    const int frames = argument(argc, argv, 3, 20);
    const int width = argument(argc, argv, 4, 1920);
    const qint64 durationMs = qint64(samples) * 10;

    QRandomGenerator random(42);
    const std::vector<MetricHistogram> pool = histogramPool(random);
    std::vector<std::unique_ptr<MetricModel>> models;
    QElapsedTimer building;
    building.start();
    for (int r = 0; r < rows; ++r)
        models.push_back(makeModel(r, samples, pool, random));
    std::printf("%d rows of %d samples (histograms of %d bins over %d processes), %d x %d pixels "
                "each; built in %.0f ms\n",
                rows, samples, histogramBins, processes, width, rowHeight, elapsedMs(building));

    // The rows stand in one panel, which repaints them together, as the
    // window does.
    LumDiffData data(samples, 0, durationMs, 0);
    QWidget panel;
    auto *layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    std::vector<MetricViewGraph *> graphs;
    for (int r = 0; r < rows; ++r) {
        auto *graph = new MetricViewGraph(&panel);
        graph->setFrameShape(QFrame::NoFrame);
        graph->setFixedSize(width, rowHeight);
        layout->addWidget(graph);
        graph->setLumDiffData(&data);
        graph->setTimeRange(0, durationMs, QDateTime());
        graph->setModel(models[size_t(r)].get());
        graph->setSelectedDisplayTime(0, durationMs - 1);
        graphs.push_back(graph);
    }
    panel.show();
    QCoreApplication::processEvents();
    // The rows ask for their repaints; the window answers them together.
    const auto repaintPanel = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    };

    // Zoom: windows narrowing by 1.3 about the middle, one frame each.
    std::vector<std::pair<qint64, qint64>> windows;
    double span = double(durationMs);
    for (int f = 0; f < frames; ++f) {
        span /= 1.3;
        const qint64 half = std::max<qint64>(qint64(span / 2), 1);
        windows.emplace_back(durationMs / 2 - half, durationMs / 2 + half - 1);
    }
    double zoomWorst = 0;
    const double zoomMs = fastestMs(1, [&] {
        for (const auto &window : windows) {
            QElapsedTimer frame;
            frame.start();
            for (MetricViewGraph *graph : graphs)
                graph->setVisibleDisplayTimeMsRange(window.first, window.second);
            repaintPanel();
            zoomWorst = std::max(zoomWorst, elapsedMs(frame));
        }
    }) / frames;
    QImage plain(width, rowHeight, QImage::Format_ARGB32);
    int sink = 0;
    const double zoomPeerMs = fastestMs(1, [&] {
        for (const auto &window : windows) {
            const int first = data.indexForDisplayTime(window.first, LumDiffProfile::Current);
            const int last = data.indexForDisplayTime(window.second, LumDiffProfile::Current);
            for (auto &model : models) {
                sink += scan(*model, first, last).bin;
                plainDraw(*model, first, last, plain);
            }
        }
    }) / frames;
    std::printf("zoom, a frame of %d rows: %8.2f ms (worst %.2f; goal <= 50)   plain peer "
                "(scan and fillRect) %8.2f ms   ratio %.2f\n",
                rows, zoomMs, zoomWorst, zoomPeerMs, zoomMs / zoomPeerMs);

    // Drag: the selection's end moves across the whole run, the start stays.
    for (auto &graph : graphs)
        graph->setVisibleDisplayTimeMsRange(0, durationMs - 1);
    const int moves = frames * 5;
    std::vector<qint64> ends;
    for (int m = 0; m < moves; ++m)
        ends.push_back(durationMs / 20 + (durationMs * 9 / 10) * (m + 1) / moves);
    double dragWorst = 0;
    const double dragMs = fastestMs(1, [&] {
        for (qint64 end : ends) {
            QElapsedTimer move;
            move.start();
            for (MetricViewGraph *graph : graphs)
                graph->doUserSelectionChanging(durationMs / 20, end);
            repaintPanel();
            dragWorst = std::max(dragWorst, elapsedMs(move));
        }
    }) / moves;
    const double dragPeerMs = fastestMs(1, [&] {
        const int first = data.indexForDisplayTime(durationMs / 20, LumDiffProfile::Current);
        for (qint64 end : ends) {
            const int last = data.indexForDisplayTime(end, LumDiffProfile::Current);
            for (auto &model : models) {
                const Scanned s = scan(*model, first, last);
                sink += s.bin + s.lowRank + int(s.total > 0);
            }
        }
    }) / moves;
    std::printf("drag, a move over %d rows:  %8.2f ms (worst %.2f; goal <= 16)   scan of the "
                "same ranges %8.2f ms   ratio %.2f\n",
                rows, dragMs, dragWorst, dragPeerMs, dragMs / dragPeerMs);

    // One picture of each style.
    const int pictureSamples = 10000;
    const qint64 pictureMs = qint64(pictureSamples) * 10;
    LumDiffData pictureData(pictureSamples, 0, pictureMs, 0);
    for (bool withHistograms : {false, true}) {
        const std::unique_ptr<MetricModel> model =
            makeModel(0, pictureSamples, pool, random, withHistograms);
        MetricViewGraph graph;
        showPictureRow(graph, pictureData, pictureMs);
        graph.setModel(model.get());
        timePicture(graph, withHistograms ? "histograms" : "classic   ", withHistograms ? 4 : 2,
                    *model, frames);
    }
    {
        MetricViewTimeGlyph row(nullptr, nullptr, true);
        showPictureRow(row, pictureData, pictureMs);
        row.setTimeGlyph(activity(pictureSamples, random), QStringLiteral("bigglyph_core_usage"));
        timePicture(row, "activity  ", 5, *makeModel(0, pictureSamples, pool, random, false),
                    frames);
    }

    // The sample cursor crosses the rows' window in steps of a sample.
    for (auto &graph : graphs)
        graph->setVisibleDisplayTimeMsRange(0, durationMs / 100);
    QCoreApplication::processEvents();
    const auto cursor = fastestByTurnsMs(
        frames,
        [&] {
            return fastestMs(1, [&] {
                       for (int step = 0; step < 10; ++step) {
                           for (auto &graph : graphs)
                               graph->setSampleCursorTimeMs(durationMs / 400 + step * 10);
                           repaintPanel();
                       }
                   })
                / 10;
        },
        [&] {
            return fastestMs(1, [&] {
                       for (int step = 0; step < 10; ++step) {
                           for (MetricViewGraph *graph : graphs)
                               graph->viewport()->update();
                           repaintPanel();
                       }
                   })
                / 10;
        });
    std::printf("cursor move over %d rows:  %8.3f ms (goal <= 1)   repainting the rows whole "
                "%8.3f ms   ratio %.2f\n",
                rows, cursor.first, cursor.second, cursor.first / cursor.second);

    // The statistics agree with the scan.
    const MetricViewGraph &last = *graphs.back();
    const Scanned check = scan(*models.back(), last.selectionStartIndex(), last.selectionEndIndex());
    if (check.low != last.selectionMin().to_double() || check.lowRank != last.selectionMinRank()
        || check.high != last.selectionMax().to_double() || check.bin != last.selectionMaxBinCount()) {
        std::printf("the statistics of the blocks differ from the scan\n");
        return 1;
    }
    return sink == -1 ? 1 : 0;
}
