// Links: strix-profiler-analysis-gui
// Dragging an alignment point as the user waits for it: two activity rows of
// 10,000 samples with 1,000 points, each move handled by the current row,
// the point moved as the selection moves it, both rows redrawn and the
// connector repainted; and the connector alone painting 10,000 lines. The
// peers paint the same rows' pixels and the same lines with a bare QPainter.
// Goals: a move 8 ms, 10,000 lines 5 ms.
//
// Usage: alignmentdrag [samples] [points] [moves]

#include "benchutil.h"
#include "windowexposure.h"

#include "profiler/analysis/gui/alignmentglyphlineconnector.h"
#include "profiler/analysis/gui/alignmentmetricviewtimeglyph.h"
#include "profiler/analysis/lumdiffdata.h"
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/cputimeglyphdata.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <cstdio>

namespace {

// Two timings follow one pattern: real widgets are driven, and a bare QPainter doing similar work
// is the peer. In the first, both rows and the connector share one LumDiffData; mouse events sent
// to the current row lead to its updateAlignmentPoint signal, whose handler in main() changes the
// shared data and repaints all three widgets before the event returns. The second repaints a lone
// connector over a separate, denser data set. Data, time range and glyph are set before any event
// is sent.
CpuTimeGlyphData glyphOf(int samples)
{
    const CategoryRef mpi = ApplicationActivityCategoryPhylum::instance().findCategoryWithDebugName(
        QStringLiteral("MPI_P2P_MAIN_THREAD"));
    CpuTimeGlyphData glyph;
    glyph.samples = SparseArray<TimeGlyphHitCounts>(samples);
    for (int s = 0; s < samples; ++s) {
        // Hits cycle through 0 to 16 against a maximum of 16, so neighbouring samples differ and
        // sample 16 is full while sample 17 is back at 0.
        TimeGlyphHitCounts record;
        record.unset = false;
        record.maxHits = 16;
        record.hits.insert(mpi, float(s % 17));
        glyph.samples.findOrInsert(s) = record;
        glyph.totals += record;
    }
    // Matches the 16 hits allowed per sample, 160,000 for 10,000 samples; the cast comes first so
    // that the product is computed in 64 bits.
    glyph.maximumPotentialHits = qint64(16) * samples;
    return glyph;
}

void setUp(AlignmentMetricViewTimeGlyph &row, LumDiffData &data, const CpuTimeGlyphData &glyph)
{
    row.resize(1600, 40);
    row.setLumDiffData(&data);
    row.setTimeRange(0, data.getMaxDisplayTimeMs(), QDateTime());
    row.setSelectedDisplayTime(0, data.getMaxDisplayTimeMs() - 1);
    row.setTimeGlyph(glyph, QStringLiteral("bigglyph_alignment_points"));
}

// sendEvent() delivers synchronously and takes no ownership, so the event can live on the stack
// and the handling is over when this returns. The y of 20 is the middle of a 40-pixel row.
void sendMove(QWidget *target, int x, Qt::MouseButtons buttons)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(x, 20), Qt::NoButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, whose constructor picks the platform plugin; a value already set
    // by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int samples = argument(argc, argv, 1, 10000);
    const int points = argument(argc, argv, 2, 1000);
    const int moves = argument(argc, argv, 3, 200);

    LumDiffData data(samples, samples, qint64(samples) * 100, qint64(samples) * 100);
    // One point in the middle of each step: 10,000 samples and 1,000 points give a step of 10 and
    // points at 5, 15, up to 9995.
    const int step = std::max(1, samples / points);
    for (int p = 0; p < points; ++p)
        data.addAlignmentPoint(p * step + step / 2, LumDiffProfile::Current);
    const CpuTimeGlyphData glyph = glyphOf(samples);
    // The strip as the metrics panel stacks it: baseline, connector, current.
    QWidget strip;
    auto *layout = new QVBoxLayout(&strip);
    // Without margins or spacing the heights 40 + 6 + 40 fill the strip's 86 pixels exactly, and
    // the rows get the full 1600 pixels that the mouse positions below assume.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *baselineRow = new AlignmentMetricViewTimeGlyph(nullptr, LumDiffProfile::Baseline, &strip);
    auto *connectorStrip = new AlignmentGlyphLineConnector(&strip);
    auto *currentRow = new AlignmentMetricViewTimeGlyph(nullptr, LumDiffProfile::Current, &strip);
    connectorStrip->setFixedHeight(6);
    baselineRow->setFixedHeight(40);
    currentRow->setFixedHeight(40);
    layout->addWidget(baselineRow);
    layout->addWidget(connectorStrip);
    layout->addWidget(currentRow);
    strip.resize(1600, 86);
    showExposed(&strip);
    AlignmentMetricViewTimeGlyph &baseline = *baselineRow;
    AlignmentMetricViewTimeGlyph &current = *currentRow;
    AlignmentGlyphLineConnector &connector = *connectorStrip;
    setUp(baseline, data, glyph);
    setUp(current, data, glyph);
    connector.setLumDiffData(&data);
    connector.resetVisibleSamples();
    // Runs as a direct call inside sendEvent(), so its whole cost falls within the timed move.
    QObject::connect(&current, &AlignmentMetricViewTimeGlyph::updateAlignmentPoint, &current,
                     [&](int from, int to, LumDiffProfile profile) {
                         const int index = data.alignmentPointSelectedIndex(from, profile);
                         // No point at the sample the drag came from: nothing is moved or redrawn.
                         if (index < 0)
                             return;
                         data.getAllAlignmentPointsSortedByUserSelection().at(index)->setSample(
                             to, profile);
                         data.updateAlignmentPointSelectedIndex(index, 0);
                         baseline.refresh();
                         current.refresh();
                         // repaint() paints at once. update() would only queue the painting for
                         // the event loop, which the timed loop never enters, and the figure would
                         // miss it.
                         baseline.viewport()->repaint();
                         current.viewport()->repaint();
                         connector.repaint();
                     });

    // The middle point, dragged to and fro inside its neighbours' room.
    const int grabbed = (points / 2) * step + step / 2;
    const double pixelsPerSample = 1600.0 / samples;
    // Pixel under the middle of a sample: at 0.16 pixels per sample, sample 5005 gives 5005.5 *
    // 0.16 = 800.88, so 800.
    const auto xOf = [pixelsPerSample](int sample) {
        return int((sample + 0.5) * pixelsPerSample);
    };
    const auto drag = fastestByTurnsMs(
        3,
        [&] {
            // The time of the whole drag is divided by the moves, which spreads the one press and
            // one release over them.
            return fastestMs(1, [&] {
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(xOf(grabbed), 20),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(current.viewport(), &press);
                for (int m = 0; m < moves; ++m)
                    sendMove(current.viewport(), xOf(grabbed + (m % 2 == 0 ? 1 : 0) + 1),
                             Qt::LeftButton);
                // Ends the drag so that the next turn starts from a fresh press; the buttons still
                // held are none, as Qt reports a release.
                QMouseEvent release(QEvent::MouseButtonRelease, QPointF(xOf(grabbed), 20),
                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(current.viewport(), &release);
            }) / moves;
        },
        [&] {
            // Created outside the timed lambda, so the peer is charged for painting but not for
            // allocating its pixmaps.
            QPixmap rowPixels(1600, 40);
            QPixmap strip(1600, 6);
            return fastestMs(1, [&] {
                for (int m = 0; m < moves; ++m) {
                    for (int r = 0; r < 2; ++r) {
                        QPainter painter(&rowPixels);
                        // One bar per pixel column, 0 to 32 pixels high in the same cycle of 17 as
                        // the glyph's hits.
                        for (int x = 0; x < 1600; ++x)
                            painter.fillRect(x, 40 - (x % 17) * 2, 1, (x % 17) * 2, Qt::red);
                    }
                    QPainter painter(&strip);
                    for (int p = 0; p < points; ++p)
                        painter.drawLine(p * 1600 / points, 0, p * 1600 / points, 6);
                }
            }) / moves;
        });
    std::printf("%-52s %9.3f ms (goal 8 ms); plain peer %9.3f ms; ratio %.2f (%d lines)\n",
                "a drag move, both rows and the connector repainted", drag.first, drag.second,
                drag.second > 0 ? drag.first / drag.second : 0.0,
                int(connector.connections().size()));

    // Twice the samples leaves a free one between neighbouring points: 10,000 points sit on
    // samples 0, 2, up to 19998.
    LumDiffData many(2 * samples, 2 * samples, qint64(samples) * 200, qint64(samples) * 200);
    for (int p = 0; p < samples; ++p)
        many.addAlignmentPoint(2 * p, LumDiffProfile::Current);
    AlignmentGlyphLineConnector lines(nullptr);
    lines.resize(1600, 6);
    // Shown before timing because repaint() does nothing on a hidden widget.
    showExposed(&lines);
    lines.setLumDiffData(&many);
    lines.resetVisibleSamples();
    const auto paint = fastestByTurnsMs(
        5, [&] { return fastestMs(1, [&] { lines.repaint(); }); },
        [&] {
            QPixmap strip(1600, 6);
            return fastestMs(1, [&] {
                QPainter painter(&strip);
                painter.setRenderHint(QPainter::Antialiasing);
                // Fractional positions keep the 10,000 lines distinct at 0.16 pixels apart; whole
                // pixels would leave only 1,600.
                for (int p = 0; p < samples; ++p)
                    painter.drawLine(QPointF(p * 1600.0 / samples, 0),
                                     QPointF(p * 1600.0 / samples, 6));
            });
        });
    std::printf("%-52s %9.3f ms (goal 5 ms); plain peer %9.3f ms; ratio %.2f (%d lines)\n",
                "the connector painting its lines", paint.first, paint.second,
                paint.second > 0 ? paint.first / paint.second : 0.0,
                int(lines.connections().size()));
    return 0;
}
