/*
 * Tests the mouse, wheel, zoom, pan, cursor and selection behaviour that the abstract metric graph
 * gives to the rows built on it. A minimal subclass supplies the missing parts with plain linear
 * arithmetic, so expected pixels and times can be worked out by hand. A fixture wires it to
 * alignment data and a model, and each test then calls setters or sends synthetic events. Results
 * are read from getters, signal spies, recorded texts or grabbed pixels. For zooms and drags the
 * graph only signals what the user asked for, so a test that needs the new state has to hand it
 * back itself.
 */
#include "profiler/analysis/lumdiffdata.h"
#include "profiler/timelines/graphs/abstractmetricviewgraph.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A row drawn as a yellow picture, its time line spread linearly over the width.
class PlainGraph : public AbstractMetricViewGraph
{
public:
    // Returned as it stands by graphDrawData(). Nothing here recalculates it, so a test that zooms
    // or pans sets height, range and pixels per value itself, and they keep those values when the
    // multiplier changes.
    GraphDrawData drawData;
    QStringList whatsThisTexts;
    QStringList zoomTips;

    // Without a frame the viewport fills the whole widget, so a width of 100 gives exactly 100
    // columns and the pixel sums in the tests hold.
    PlainGraph() { setFrameShape(QFrame::NoFrame); }

    QString dataRangeDetailString(const AbstractMetricViewGraph *) const override { return {}; }
    QString dataRangeTooltipTableRowString(const AbstractMetricViewGraph *) const override
    {
        return {};
    }
    QString tooltip(const AbstractMetricViewGraph *) const override { return {}; }
    void setColourScheme(const TextEditor::ColorScheme &, const QString &) override {}
    GraphDrawData graphDrawData() const override { return drawData; }
    // Goes from pixel to time to sample, so it follows the visible window. With 10 samples over
    // 1000 ms on 100 pixels, x = 55 is 550 ms, which is sample 5.
    int sampleAt(int x) const override { return indexForTime(displayTimeAt(x)); }
    int histogramBinAt(int, int) const override { return -3; }
    int offsetOfSample(int sampleIndex, bool relative) const override
    {
        // The alignment data can be destroyed before the graph, as lostAlignmentDataAnswersZero()
        // does, so the pointer is tested on each call and time 0 stands in when it is gone.
        const qint64 t = lumDiffData() ? lumDiffData()->timeForSampleWithoutAlignment(
                                             sampleIndex, lumDiffProfile())
                                       : 0;
        return offsetOfTimeMs(t, relative);
    }
    // Inverse of offsetOfTimeMs(), up to integer rounding. For the window 100 to 499 on 100
    // pixels, x = 50 gives 100 + 50 * 400 / 100 = 300 ms. The product is 64 bits wide because
    // span() is, so runs of many days do not overflow.
    qint64 displayTimeAt(int x) const override
    {
        // At least 1, because the width is a divisor below.
        const int width = std::max(viewport()->width(), 1);
        return mVisibleStartMs + x * span() / width;
    }
    int offsetOfTimeMs(qint64 timeMs, bool relative) const override
    {
        // A relative time is already counted from the window's start, so only an absolute one has
        // the start taken off. For the window 100 to 499, absolute 300 gives 200 * 100 / 400 =
        // pixel 50.
        const qint64 t = relative ? timeMs : timeMs - mVisibleStartMs;
        return int(t * viewport()->width() / span());
    }
    // One model row is one sample. The fixture resizes and shows the graph before it sets the
    // model, so a missing model has to count as empty.
    int numSamples() const override { return model() ? model()->rowCount() : 0; }
    bool isEmpty() const override { return numSamples() == 0; }
    QModelIndex indexAt(const QPoint &point) const override
    {
        return model() ? model()->index(sampleAt(point.x()), 0) : QModelIndex();
    }

protected:
    // A single flat colour lets the pixel tests tell the graph's own picture from what the base
    // class paints over it or in its place.
    void drawOffscreenGraph(QPixmap &pixmap) override
    {
        pixmap = QPixmap(viewport()->size());
        pixmap.fill(Qt::yellow);
    }
    QString detailsString(int sampleIndex, int) const override
    {
        return QStringLiteral("sample %1").arg(sampleIndex);
    }
    // Help and zoom texts are recorded instead of shown, so tests can compare them and no popup
    // gets in the way of later mouse events.
    void showWhatsThisText(const QString &text) override { whatsThisTexts << text; }
    void showZoomToolTip(const QString &text) override { zoomTips << text; }

private:
    // The visible end is inclusive, hence the + 1: the window 0 to 999 spans 1000 ms. The lower
    // bound of 1 keeps the divisions in the conversions valid for any window.
    qint64 span() const { return std::max<qint64>(mVisibleEndMs - mVisibleStartMs + 1, 1); }
};

// A graph of `samples` samples over `durationMs`, single profile.
struct Fixture
{
    // The last sample ends at durationMs - 1, since times are inclusive: a duration of 1000 gives
    // a visible range of 0 to 999. The default width of 100 makes one pixel 10 ms for such a run.
    Fixture(int samples, qint64 durationMs, int width = 100)
        : data(samples, 0, durationMs, 0), model(samples, 1)
    {
        graph.resize(width, 50);
        // Shown so that the viewport takes the widget's size at once.
        graph.show();
        // The alignment data goes in before the time range and the model, so that sample and time
        // conversions have it from the first call that may need them.
        graph.setLumDiffData(&data);
        graph.setTimeRange(0, durationMs, QDateTime());
        graph.setModel(&model);
    }
    // Members are destroyed in reverse order, so the graph goes first and never outlives the data
    // and model it points to. Keep the graph last.
    LumDiffData data;
    QStandardItemModel model;
    PlainGraph graph;
};

} // namespace

class tst_AbstractMetricViewGraph : public QObject
{
    Q_OBJECT

private slots:
    void emptyRunShowsNothing();
    void zeroWindowShowsWholeRun();
    // Qt Test runs a slot ending in _data first and then calls the slot of the same name once for
    // each row, so the two names must stay in step.
    void multiplierStaysInBounds_data();
    void multiplierStaysInBounds();
    void panPastEitherEndShowsBumpLine_data();
    void panPastEitherEndShowsBumpLine();
    void zoomShowsNoBumpLine();
    void narrowCursorSpansTwoColumns();
    void cursorOutsideWindowIsHidden();
    void cursorKeepsTimesOfLongRuns();
    void zoomToSelectionWidensToFullZoom_data();
    void zoomToSelectionWidensToFullZoom();
    void selectingAll();
    void flatValuesDrawThumbAtBottom();
    void lostAlignmentDataAnswersZero();
    void pressNearStartEdgeDragsIt();
    void dragBackRestoresSavedSelection();
    void clickInFullyZoomedSelectionExplains();
    void clickInSelectionAsksForZoom();
    void controlWheelZooms();
    void shiftWheelUnzoomedDoesNothing();
    void leavingClearsCursorAndText();
    void rightClickAsksUndoOnlyWhenAvailable();
    void doubleClickOutsideSelectsAll();
};

// With no samples and no duration the window stays at 0 to 0, strings are empty and a cursor time
// is refused as -1. The viewport still paints something, but not the yellow picture.
void tst_AbstractMetricViewGraph::emptyRunShowsNothing()
{
    Fixture f(0, 0);
    QCOMPARE(f.graph.visibleDisplayTimeMsStart(), qint64(0));
    QCOMPARE(f.graph.visibleDisplayTimeMsEnd(), qint64(0));
    QCOMPARE(f.graph.timeRangeString(), QString());
    QCOMPARE(f.graph.timeOfSampleString(0), QString());
    f.graph.setSampleCursorTimeMs(5);
    QCOMPARE(f.graph.sampleCursorTimeMs(), qint64(-1));
    const QImage picture = f.graph.viewport()->grab().toImage();
    QVERIFY(!picture.isNull());
    QVERIFY(picture.pixelColor(10, 10) != QColor(Qt::yellow));
}

// A window of 0 to 0 is a request for the whole run, not for its first millisecond. Limits outside
// the run are clamped, so -50 to 5000 also ends up as 0 to 999.
void tst_AbstractMetricViewGraph::zeroWindowShowsWholeRun()
{
    Fixture f(100, 1000);
    // Narrowed first, so that the whole run seen afterwards is the effect of the 0 to 0 call and
    // not the starting state.
    f.graph.setVisibleDisplayTimeMsRange(200, 300);
    QCOMPARE(f.graph.visibleDisplayTimeMsEnd(), qint64(300));
    f.graph.setVisibleDisplayTimeMsRange(0, 0);
    QCOMPARE(f.graph.visibleDisplayTimeMsStart(), qint64(0));
    QCOMPARE(f.graph.visibleDisplayTimeMsEnd(), qint64(999));
    QVERIFY(f.graph.isDisplayingAll());
    f.graph.setVisibleDisplayTimeMsRange(-50, 5000);
    QCOMPARE(f.graph.visibleDisplayTimeMsStart(), qint64(0));
    QCOMPARE(f.graph.visibleDisplayTimeMsEnd(), qint64(999));
}

void tst_AbstractMetricViewGraph::multiplierStaysInBounds_data()
{
    QTest::addColumn<double>("asked");
    QTest::addColumn<double>("kept");
    QTest::newRow("below 1") << 0.5 << 1.0;
    QTest::newRow("negative") << -3.0 << 1.0;
    QTest::newRow("inside") << 2.5 << 2.5;
    QTest::newRow("above") << 1e9 << 20000000.0;
    // NaN compares false with everything, so a plain clamp could let it through; it has to land on
    // the lower bound.
    QTest::newRow("nan") << std::nan("") << 1.0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 20000000.0;
}

void tst_AbstractMetricViewGraph::multiplierStaysInBounds()
{
    QFETCH(double, asked);
    QFETCH(double, kept);
    Fixture f(10, 100);
    QSignalSpy changed(&f.graph, &AbstractMetricViewGraph::verticalRangeChanged);
    f.graph.setVerticalZoomMultiplier(asked);
    QCOMPARE(f.graph.verticalZoomMultiplier(), kept);
    // One signal for each call, also for the rows whose value was clamped.
    QCOMPARE(changed.count(), 1);
}

void tst_AbstractMetricViewGraph::panPastEitherEndShowsBumpLine_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("line");
    QTest::addColumn<double>("offset");
    // Values 0 .. 100 zoomed twice: the offset may lie in [0, 50].
    QTest::newRow("up") << 100000 << int(AbstractMetricViewGraph::TopBumpLine) << 50.0;
    // The huge deltas overshoot whichever end they head for, so the offset stops exactly at the
    // limit: 50 at the top, 0 at the bottom.
    QTest::newRow("down") << -100000 << int(AbstractMetricViewGraph::BottomBumpLine) << 0.0;
}

void tst_AbstractMetricViewGraph::panPastEitherEndShowsBumpLine()
{
    QFETCH(int, delta);
    QFETCH(int, line);
    QFETCH(double, offset);
    Fixture f(10, 100);
    f.graph.drawData.graphHeight = 48;
    f.graph.drawData.maxValue = 100.0;
    f.graph.drawData.valueRange = 100.0;
    // 48 pixels for the 50 values visible at a multiplier of 2, which is 0.96 pixels a value.
    f.graph.drawData.pixelsPerValue = 0.96;
    f.graph.setVerticalZoomMultiplier(2.0);
    f.graph.applyVerticalPan(delta);
    QCOMPARE(f.graph.verticalPanValueOffset(), offset);
    QCOMPARE(int(f.graph.bumpLine()), line);
    // The bump line goes away by itself after a while, so this polls instead of comparing at once.
    QTRY_COMPARE(int(f.graph.bumpLine()), int(AbstractMetricViewGraph::NoBumpLine));
}

// Zooming can also run into a limit, but unlike panning it must not flash a bump line. This is
// checked for a normal step in and for a zoom out far beyond 1.
void tst_AbstractMetricViewGraph::zoomShowsNoBumpLine()
{
    Fixture f(10, 100);
    f.graph.drawData.graphHeight = 48;
    f.graph.drawData.maxValue = 100.0;
    f.graph.drawData.valueRange = 100.0;
    f.graph.drawData.pixelsPerValue = 0.48;
    f.graph.applyVerticalZoom(1.0, 0);
    // One step multiplies the zoom by 1.3, and a tolerance is used because the factor is not exact
    // in binary. About 76.9 of the 100 values stay visible, so the offset can be at most about
    // 23.1.
    QVERIFY(qAbs(f.graph.verticalZoomMultiplier() - 1.3) < 1e-9);
    QCOMPARE(int(f.graph.bumpLine()), int(AbstractMetricViewGraph::NoBumpLine));
    QCOMPARE(f.graph.zoomFocusLineY(), 0);
    // The value under the focus row stays where it was, within the allowed range.
    QVERIFY(f.graph.verticalPanValueOffset() <= 100.0 - 100.0 / 1.3 + 1e-9);
    // A huge step out stops at 1. The focus row of -1 means no row, and the focus line is polled
    // for because it may take a moment to disappear.
    f.graph.applyVerticalZoom(-1e6, -1);
    QCOMPARE(f.graph.verticalZoomMultiplier(), 1.0);
    QCOMPARE(int(f.graph.bumpLine()), int(AbstractMetricViewGraph::NoBumpLine));
    QTRY_COMPARE(f.graph.zoomFocusLineY(), -1);
}

// Ten samples share a pixel here, so a sample's start and end both fall in column 50. The end is
// pushed to 51 to keep the cursor visible.
void tst_AbstractMetricViewGraph::narrowCursorSpansTwoColumns()
{
    Fixture f(1000, 10000);
    f.graph.setSampleCursorTimeMs(5000);
    QCOMPARE(f.graph.sampleCursorStartPx(), 50);
    QCOMPARE(f.graph.sampleCursorEndPx(), 51);
}

// The window of 400 ms on 100 pixels makes each 100 ms sample 25 pixels wide, so the cursor at 300
// covers 50 to 75. A cursor outside the window keeps its time but reports -1 for both edges.
void tst_AbstractMetricViewGraph::cursorOutsideWindowIsHidden()
{
    Fixture f(10, 1000);
    f.graph.setVisibleDisplayTimeMsRange(100, 499);
    f.graph.setSampleCursorTimeMs(300);
    QCOMPARE(f.graph.sampleCursorStartPx(), 50);
    QCOMPARE(f.graph.sampleCursorEndPx(), 75);
    f.graph.setSampleCursorTimeMs(600);
    QCOMPARE(f.graph.sampleCursorStartPx(), -1);
    QCOMPARE(f.graph.sampleCursorEndPx(), -1);
    // The window moves to the cursor: it shows again while the pointer is elsewhere.
    QCursor::setPos(f.graph.mapToGlobal(QPoint(10, 80)));
    f.graph.setVisibleDisplayTimeMsRange(500, 899);
    // The stored time of 600 was not lost while hidden: (600 - 500) * 100 / 400 = 25.
    QCOMPARE(f.graph.sampleCursorStartPx(), 25);
    // With the pointer over the row the new window's time under it is reported.
    QCursor::setPos(f.graph.mapToGlobal(QPoint(50, 20)));
    QSignalSpy moved(&f.graph, &AbstractMetricViewGraph::userChangedSampleCursorTimeMs);
    f.graph.setVisibleDisplayTimeMsRange(100, 499);
    QCOMPARE(moved.count(), 1);
    // Pixel 50 of the window 100 to 499 is 100 + 50 * 400 / 100 = 300 ms.
    QCOMPARE(moved.at(0).at(0).toLongLong(), qint64(300));
}

void tst_AbstractMetricViewGraph::cursorKeepsTimesOfLongRuns()
{
    // The cast comes first so that the whole product is 64 bits wide. The result, 2,592,000,000
    // ms, is beyond a 32-bit int, and that is why this length was chosen: a cursor time narrowed
    // to int would come back wrong.
    const qint64 thirtyDays = qint64(30) * 24 * 3600 * 1000;
    Fixture f(1000, thirtyDays);
    const qint64 late = thirtyDays - 1000;
    f.graph.setSampleCursorTimeMs(late);
    QCOMPARE(f.graph.sampleCursorTimeMs(), late);
    QCOMPARE(f.graph.sampleCursorStartPx(), 99);
}

void tst_AbstractMetricViewGraph::zoomToSelectionWidensToFullZoom_data()
{
    QTest::addColumn<qint64>("selectionStart");
    QTest::addColumn<qint64>("selectionEnd");
    QTest::addColumn<qint64>("askedStart");
    QTest::addColumn<qint64>("askedEnd");
    // 10 ms a sample; the 3 % margin widens [1017, 1582] to [1000, 1599], 60
    // samples; full zoom at 3,200 pixels is 100, so 20 samples (200 ms) go on
    // either side.
    QTest::newRow("60 samples") << qint64(1017) << qint64(1582) << qint64(800) << qint64(1798);
    // The selection is 952 ms long, so the margin is 28.56 ms and the range becomes 1000 to 2009.
    // That touches samples 100 to 200, already more than the 100 of full zoom, so nothing is
    // added.
    QTest::newRow("101 samples") << qint64(1029) << qint64(1980) << qint64(1000) << qint64(2009);
    // What is cut off at one end of the run is not added at the other, so the two clamped rows ask
    // for fewer than 100 samples.
    QTest::newRow("clamped at the start") << qint64(17) << qint64(582) << qint64(0) << qint64(798);
    QTest::newRow("clamped at the end") << qint64(9417) << qint64(9982) << qint64(9200)
                                         << qint64(9999);
}

void tst_AbstractMetricViewGraph::zoomToSelectionWidensToFullZoom()
{
    QFETCH(qint64, selectionStart);
    QFETCH(qint64, selectionEnd);
    QFETCH(qint64, askedStart);
    QFETCH(qint64, askedEnd);
    Fixture f(1000, 10000, 3200);
    // The expected numbers depend on a viewport of exactly 3200 pixels, and a window system may
    // still change the size of so wide a window until it is exposed. The width is therefore
    // checked before anything else.
    QVERIFY(QTest::qWaitForWindowExposed(&f.graph));
    QCOMPARE(f.graph.viewport()->width(), 3200);
    f.graph.setSelectedDisplayTime(selectionStart, selectionEnd);
    QSignalSpy asked(&f.graph, &AbstractMetricViewGraph::userVisibleDisplayTimeMsRangeChanged);
    f.graph.setHorizontalZoomToFitSelection();
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toLongLong(), askedStart);
    QCOMPARE(asked.at(0).at(1).toLongLong(), askedEnd);
    // The graph reports the wish; its own window is the owner's to set.
    QCOMPARE(f.graph.visibleDisplayTimeMsEnd(), qint64(9999));
}

// Selecting all is judged by time, not by samples: an end of 998 still lies in the last sample but
// does not count. The range 100 to 299 touches samples 1 and 2 and, with inclusive ends, lasts 200
// ms of 1000.
void tst_AbstractMetricViewGraph::selectingAll()
{
    Fixture f(10, 1000);
    f.graph.setSelectedDisplayTime(0, 999);
    QVERIFY(f.graph.isSelectingAll());
    QCOMPARE(f.graph.numSelectedSamples(), 10);
    f.graph.setSelectedDisplayTime(0, 998);
    QVERIFY(!f.graph.isSelectingAll());
    f.graph.setSelectedDisplayTime(100, 299);
    QCOMPARE(f.graph.numSelectedSamples(), 2);
    QCOMPARE(f.graph.timeRangeString(), QStringLiteral("0.200s, 20.0% of total"));
}

// With equal minimum and maximum there is no range to place the scroll thumb by, so it has to fall
// back to the bottom. The rightmost column shows black for the thumb and light grey for the track,
// while the middle of the graph keeps its yellow.
void tst_AbstractMetricViewGraph::flatValuesDrawThumbAtBottom()
{
    Fixture f(10, 1000);
    f.graph.drawData.graphHeight = 48;
    f.graph.drawData.minValue = 5.0;
    f.graph.drawData.maxValue = 5.0;
    f.graph.setVerticalZoomMultiplier(4.0);
    f.graph.setSelectedDisplayTime(0, 999);
    const QImage picture = f.graph.viewport()->grab().toImage();
    QCOMPARE(picture.pixelColor(99, 49), QColor(Qt::black));
    QCOMPARE(picture.pixelColor(99, 0), QColor(Qt::lightGray));
    QCOMPARE(picture.pixelColor(50, 25), QColor(Qt::yellow));
}

// The inner block destroys the alignment data while the graph is alive. The graph must notice,
// report a null pointer and answer with index 0, one selected sample and an empty string.
void tst_AbstractMetricViewGraph::lostAlignmentDataAnswersZero()
{
    QStandardItemModel model(10, 1);
    PlainGraph graph;
    graph.resize(100, 50);
    {
        LumDiffData data(10, 0, 1000, 0);
        graph.setLumDiffData(&data);
        graph.setTimeRange(0, 1000, QDateTime());
        graph.setModel(&model);
        graph.setSelectedDisplayTime(500, 999);
        QCOMPARE(graph.selectionStartIndex(), 5);
    }
    QVERIFY(!graph.lumDiffData());
    QCOMPARE(graph.selectionStartIndex(), 0);
    QCOMPARE(graph.numSelectedSamples(), 1);
    QCOMPARE(graph.timeRangeString(), QString());
}

// A move with the left button held.
static void dragTo(QWidget *target, const QPoint &position)
{
    // For a move, Qt expects the button that caused the event to be NoButton and the held ones in
    // the separate buttons argument; dragging code looks at the latter.
    QMouseEvent event(QEvent::MouseMove, position, target->mapToGlobal(position), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The selection starts at pixel 20, so a press at 22 is within 3 pixels of the edge and grabs it,
// although it is also inside the selection. Dragging to pixel 30 moves the start to 300 ms and
// leaves the end at 599.
void tst_AbstractMetricViewGraph::pressNearStartEdgeDragsIt()
{
    // One sample a pixel: the grab range is the least, 3 pixels.
    Fixture f(100, 1000);
    f.graph.setSelectedDisplayTime(200, 599);
    QCOMPARE(f.graph.currentCursorResizeRange(), 3);
    QSignalSpy changing(&f.graph, &AbstractMetricViewGraph::userSelectionChanging);
    QSignalSpy changed(&f.graph, &AbstractMetricViewGraph::userSelectionChanged);
    QWidget *port = f.graph.viewport();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, QPoint(22, 20));
    QCOMPARE(f.graph.cursor().shape(), Qt::SizeHorCursor);
    dragTo(port, QPoint(30, 20));
    QCOMPARE(changing.count(), 1);
    QCOMPARE(changing.at(0).at(0).toLongLong(), qint64(300));
    QCOMPARE(changing.at(0).at(1).toLongLong(), qint64(599));
    // Plays the owner's part: the drag only signalled the new range, and the graph takes it over
    // through this call before the button is released.
    f.graph.doUserSelectionChanging(300, 599);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toLongLong(), qint64(300));
    QCOMPARE(changed.at(0).at(1).toLongLong(), qint64(599));
}

// A drag that returns to where it was pressed is treated as cancelled. The move back is silent;
// the release first signals the earlier selection as changing and then as changed, so listeners
// end up with 200 to 599 again.
void tst_AbstractMetricViewGraph::dragBackRestoresSavedSelection()
{
    Fixture f(100, 1000);
    f.graph.setSelectedDisplayTime(200, 599);
    QWidget *port = f.graph.viewport();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, QPoint(80, 20));
    // The spies are made after the press, so they count only what the moves and the release cause.
    QSignalSpy changing(&f.graph, &AbstractMetricViewGraph::userSelectionChanging);
    QSignalSpy changed(&f.graph, &AbstractMetricViewGraph::userSelectionChanged);
    dragTo(port, QPoint(90, 20));
    QCOMPARE(changing.count(), 1);
    QCOMPARE(changing.at(0).at(0).toLongLong(), qint64(800));
    QCOMPARE(changing.at(0).at(1).toLongLong(), qint64(900));
    f.graph.doUserSelectionChanging(800, 900);
    dragTo(port, QPoint(80, 20));
    QCOMPARE(changing.count(), 1);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, QPoint(80, 20));
    QCOMPARE(changing.count(), 2);
    QCOMPARE(changing.at(1).at(0).toLongLong(), qint64(200));
    QCOMPARE(changing.at(1).at(1).toLongLong(), qint64(599));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toLongLong(), qint64(200));
    QCOMPARE(changed.at(0).at(1).toLongLong(), qint64(599));
}

// A click inside the selection normally asks for a zoom. At full zoom there is nothing left to ask
// for, so an explanation is shown and no range is signalled.
void tst_AbstractMetricViewGraph::clickInFullyZoomedSelectionExplains()
{
    // 32 pixels a sample: fully zoomed.
    Fixture f(10, 1000, 320);
    f.graph.setSelectedDisplayTime(0, 599);
    QVERIFY(f.graph.isFullyHorizontallyZoomed());
    QSignalSpy zoom(&f.graph, &AbstractMetricViewGraph::userVisibleDisplayTimeMsRangeChanged);
    QTest::mouseClick(f.graph.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
    QCOMPARE(zoom.count(), 0);
    QCOMPARE(f.graph.whatsThisTexts,
             QStringList{"<p>The maximum horizontal zoom has been reached.<p>Right click on the "
                         "graph to zoom out."});
}

// The selection is 400 ms long, so its 3 % margin is 12 ms and the range asked for is 188 to 611.
// That is far more samples than full zoom shows at 100 pixels, so it is not widened further.
void tst_AbstractMetricViewGraph::clickInSelectionAsksForZoom()
{
    Fixture f(100, 1000);
    f.graph.setSelectedDisplayTime(200, 599);
    QSignalSpy zoom(&f.graph, &AbstractMetricViewGraph::userVisibleDisplayTimeMsRangeChanged);
    QTest::mouseClick(f.graph.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
    QCOMPARE(zoom.count(), 1);
    QCOMPARE(zoom.at(0).at(0).toLongLong(), qint64(188));
    QCOMPARE(zoom.at(0).at(1).toLongLong(), qint64(611));
    QVERIFY(f.graph.whatsThisTexts.isEmpty());
}

static void sendWheel(QWidget *target, int delta, Qt::KeyboardModifiers modifiers, bool *accepted)
{
    // The vertical angle delta is in eighths of a degree, so 120 is one notch of an ordinary
    // wheel.
    QWheelEvent event(QPointF(50, 24), QPointF(target->mapToGlobal(QPoint(50, 24))), QPoint(),
                      QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    // Qt events start out accepted. Clearing the flag keeps that default from passing for a
    // handled event.
    event.setAccepted(false);
    QApplication::sendEvent(target, &event);
    *accepted = event.isAccepted();
}

// One notch with Control zooms by one step, 1.3, around the row under the pointer, y = 24. Zooming
// by hand also switches auto zoom off and says so.
void tst_AbstractMetricViewGraph::controlWheelZooms()
{
    Fixture f(10, 1000);
    f.graph.drawData.graphHeight = 48;
    f.graph.drawData.maxValue = 100.0;
    f.graph.drawData.valueRange = 100.0;
    f.graph.drawData.pixelsPerValue = 0.48;
    f.graph.setVerticalAutoZoomEnabled(true);
    // Made after auto zoom is switched on, so the single signal counted is the switching off.
    QSignalSpy autoZoom(&f.graph, &AbstractMetricViewGraph::verticalAutoZoomEnabledChanged);
    bool accepted = false;
    sendWheel(f.graph.viewport(), 120, Qt::ControlModifier, &accepted);
    QVERIFY(accepted);
    QVERIFY(qAbs(f.graph.verticalZoomMultiplier() - 1.3) < 1e-9);
    QCOMPARE(f.graph.zoomTips.value(0), QLocale::system().toString(130) + "% zoom");
    QCOMPARE(autoZoom.count(), 1);
    QCOMPARE(autoZoom.at(0).at(0).toBool(), false);
    QCOMPARE(f.graph.zoomFocusLineY(), 24);
}

// At a multiplier of 1 there is nothing to pan, so the event is left unaccepted and can go on to a
// parent widget. At 2 the same notch moves the offset to 25, inside the allowed 0 to 50, so this
// is the step itself and not a clamped value.
void tst_AbstractMetricViewGraph::shiftWheelUnzoomedDoesNothing()
{
    Fixture f(10, 1000);
    f.graph.drawData.graphHeight = 48;
    f.graph.drawData.maxValue = 100.0;
    f.graph.drawData.valueRange = 100.0;
    f.graph.drawData.pixelsPerValue = 0.48;
    QSignalSpy range(&f.graph, &AbstractMetricViewGraph::verticalRangeChanged);
    // Starts as true so that the false checked below must have been written by sendWheel().
    bool accepted = true;
    sendWheel(f.graph.viewport(), 120, Qt::ShiftModifier, &accepted);
    QVERIFY(!accepted);
    QCOMPARE(range.count(), 0);
    QCOMPARE(f.graph.verticalPanValueOffset(), 0.0);
    f.graph.setVerticalZoomMultiplier(2.0);
    sendWheel(f.graph.viewport(), 120, Qt::ShiftModifier, &accepted);
    QVERIFY(accepted);
    QCOMPARE(f.graph.verticalPanValueOffset(), 25.0);
}

void tst_AbstractMetricViewGraph::leavingClearsCursorAndText()
{
    Fixture f(10, 1000);
    QSignalSpy cursor(&f.graph, &AbstractMetricViewGraph::userChangedSampleCursorTimeMs);
    QSignalSpy details(&f.graph, &AbstractMetricViewGraph::detailsText);
    QTest::mouseMove(f.graph.viewport(), QPoint(55, 20));
    QCOMPARE(cursor.count(), 1);
    QCOMPARE(cursor.at(0).at(0).toLongLong(), qint64(550));
    QCOMPARE(details.at(0).at(0).toString(), QStringLiteral("sample 5"));
    QEvent leave(QEvent::Leave);
    // Sent to the graph itself, not to its viewport as the mouse events are.
    QApplication::sendEvent(&f.graph, &leave);
    QCOMPARE(cursor.count(), 2);
    // -1 is the time that means no cursor, and the empty details text clears what the move had
    // shown.
    QCOMPARE(cursor.at(1).at(0).toLongLong(), qint64(-1));
    QCOMPARE(details.count(), 2);
    QCOMPARE(details.at(1).at(0).toString(), QString());
}

// The graph keeps no undo history of its own here: it is told whether a step is available, and
// without one a right click signals nothing.
void tst_AbstractMetricViewGraph::rightClickAsksUndoOnlyWhenAvailable()
{
    Fixture f(10, 1000);
    QSignalSpy undo(&f.graph, &AbstractMetricViewGraph::userUndoSampleSelection);
    QTest::mouseClick(f.graph.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(50, 20));
    QCOMPARE(undo.count(), 0);
    f.graph.setSampleSelectionUndoAvailable(true);
    QTest::mouseClick(f.graph.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(50, 20));
    QCOMPARE(undo.count(), 1);
}

// One pixel is 10 ms, so x = 40 lies inside the selection of 200 to 599 and x = 80 outside it.
// Only the second double click may ask to select everything.
void tst_AbstractMetricViewGraph::doubleClickOutsideSelectsAll()
{
    Fixture f(100, 1000);
    f.graph.setSelectedDisplayTime(200, 599);
    QSignalSpy all(&f.graph, &AbstractMetricViewGraph::userSelectAll);
    QTest::mouseDClick(f.graph.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
    QCOMPARE(all.count(), 0);
    QTest::mouseDClick(f.graph.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(80, 20));
    QCOMPARE(all.count(), 1);
}

// Supplies main() with the application object that widgets need. The include after it brings in
// the generated meta-object code, which is required because the Q_OBJECT class is defined in this
// source file.
QTEST_MAIN(tst_AbstractMetricViewGraph)
#include "tst_abstractmetricviewgraph.moc"
