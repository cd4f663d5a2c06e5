/*
 * Keeps one timeline row's visible window, selection, sample cursor and vertical zoom and pan, and
 * paints them over a cached picture of the graph. Subclasses supply the picture and the mappings
 * between pixels, times and values; the code here turns display times into sample indexes through
 * the LumDiff data. redrawGraph refreshes the cached pixmap, whereas selection, cursor and hint
 * lines are overlays that need a viewport repaint and no new picture. Horizontal zoom is asked for
 * by signal and takes effect when setVisibleDisplayTimeMsRange is called in answer. Vertical zoom
 * must be set before the pan, because the pan limits depend on the multiplier.
 */
#include "profiler/timelines/graphs/abstractmetricviewgraph.h"

#include "profiler/profile/words/lumdiffutil.h"
#include "profiler/profile/words/timeformat.h"

#include <QCursor>
#include <QLocale>
#include <QPainter>
#include <QPaintEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>

AbstractMetricViewGraph::AbstractMetricViewGraph(QWidget *parent)
    : QAbstractItemView(parent)
    , mUnselectedShadeColour(Qt::darkGray)
    , mLineColour(Qt::black)
{
    // Partly transparent, so that the graph stays readable under the shade laid over unselected
    // time.
    mUnselectedShadeColour.setAlpha(100);
    setAttribute(Qt::WA_MouseTracking);
    // The vertical size hint is ignored, so the layout decides the row height, while the width
    // takes whatever room there is.
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Ignored);
    // Starting a running single-shot timer begins its 100 ms again, so a run of zoom or pan steps
    // keeps its hint line until 100 ms after the last step that showed one.
    mRedrawTimer.setSingleShot(true);
    mRedrawTimer.setInterval(100);
    connect(&mRedrawTimer, &QTimer::timeout, this, &AbstractMetricViewGraph::doScheduledRedraw);
}

AbstractMetricViewGraph::~AbstractMetricViewGraph() = default;

void AbstractMetricViewGraph::setSelectedDisplayTime(qint64 startTimeMs, qint64 endTimeMs)
{
    if (startTimeMs == mSelectionStartMs && endTimeMs == mSelectionEndMs)
        return;
    mSelectionStartMs = startTimeMs;
    mSelectionEndMs = endTimeMs;
    viewport()->update();
}

void AbstractMetricViewGraph::setLumDiffProfile(LumDiffProfile profile)
{
    mLumDiffProfile = profile;
}

// Keeps a guarded pointer and takes no ownership. Neither this nor setLumDiffProfile recomputes
// the scaling factors or redraws; updateVisibleRange and resetDisplay do both.
void AbstractMetricViewGraph::setLumDiffData(const LumDiffData *lumDiffData)
{
    mLumDiffData = lumDiffData;
}

void AbstractMetricViewGraph::setLumDiffScalingFactors(double glyphFactor, double gapFactor,
                                                       double perMillisecond)
{
    mLumDiffGlyphScalingFactor = glyphFactor;
    mLumDiffGapScalingFactor = gapFactor;
    mLumDiffPerMillisecond = perMillisecond;
}

// Compares the visible window with the place where this profile's samples end. For a window of 0
// to 999 ms, samples ending at 800 and 200 ms of gaps, the glyph factor is 1 - 200/1000 = 0.8, the
// gap factor (800 - 200)/800 = 0.75 and the per-millisecond factor 0.001. The old factors stay
// when there is no data, no baseline sample or a window of 0 to 0.
void AbstractMetricViewGraph::refreshLumDiffScalingFactors()
{
    if (!mLumDiffData || mLumDiffData->getBaselineSampleCount() < 1
        || (mVisibleStartMs == 0 && mVisibleEndMs == 0))
        return;
    const int i0 = indexForTime(mVisibleStartMs);
    const int i1 = numSamples() > 0 ? indexForTime(mVisibleEndMs) : 0;
    const qint64 end = mLumDiffData->displayTimeForIndex(i1 + 1, mLumDiffProfile);
    // Both ends belong to the window, hence the + 1, which also makes the divisor 1 for a window
    // of a single millisecond.
    const double duration = double(mVisibleEndMs - mVisibleStartMs + 1);
    const double glyph = mVisibleEndMs < end ? 1.0 : 1.0 - double(mVisibleEndMs - end + 1) / duration;
    const qint64 gap = mLumDiffData->gapSizeForProfile(mLumDiffProfile, i0, i1, mVisibleStartMs);
    const qint64 drawn = end - mVisibleStartMs;
    // A window that starts where this profile's samples end has no drawn share.
    const double gapFactor = drawn != 0 ? double(drawn - gap) / double(drawn) : 1.0;
    setLumDiffScalingFactors(glyph, gapFactor, 1.0 / duration);
}

// Stores the range and leaves the visible window as it is; updateVisibleRange or resetDisplay must
// run afterwards to fit the window to the new end.
void AbstractMetricViewGraph::setTimeRange(qint64 startMs, qint64 endMs,
                                           const QDateTime &startDateTime)
{
    mDisplayTimeStartMs = startMs;
    mDisplayTimeEndMs = endMs;
    mStartDateTime = startDateTime;
}

// The display end is one past the last millisecond, while the selection end is that millisecond
// itself: in a run of 1000 ms, a selection of 0 to 999 is the whole run.
bool AbstractMetricViewGraph::isSelectingAll() const
{
    return mSelectionStartMs == 0 && mDisplayTimeEndMs == mSelectionEndMs + 1;
}

bool AbstractMetricViewGraph::isDisplayingAll() const
{
    return mVisibleStartMs == 0 && mDisplayTimeEndMs == mVisibleEndMs + 1;
}

// Without LumDiff data any time maps to index 0, so the index getters built on this give 0 and the
// two sample counts below give 1.
int AbstractMetricViewGraph::indexForTime(qint64 timeMs) const
{
    return mLumDiffData ? mLumDiffData->indexForDisplayTime(timeMs, mLumDiffProfile) : 0;
}

int AbstractMetricViewGraph::selectionStartIndex() const
{
    return indexForTime(mSelectionStartMs);
}

int AbstractMetricViewGraph::selectionEndIndex() const
{
    return numSamples() > 0 ? indexForTime(mSelectionEndMs) : 0;
}

int AbstractMetricViewGraph::visibleStartIndex() const
{
    return indexForTime(mVisibleStartMs);
}

int AbstractMetricViewGraph::visibleEndIndex() const
{
    return numSamples() > 0 ? indexForTime(mVisibleEndMs) : 0;
}

int AbstractMetricViewGraph::numSelectedSamples() const
{
    if (!mLumDiffData)
        return 1;
    return indexForTime(mSelectionEndMs) + 1 - indexForTime(mSelectionStartMs);
}

int AbstractMetricViewGraph::numVisibleSamples() const
{
    if (!mLumDiffData)
        return 1;
    return indexForTime(mVisibleEndMs) + 1 - indexForTime(mVisibleStartMs);
}

// Width of one sample in pixels, from the time of sample 1 taken as a relative offset. With no
// baseline samples it falls back on the graph's own sample mapping.
int AbstractMetricViewGraph::offsetOfOneSample() const
{
    if (mLumDiffData && mLumDiffData->getBaselineSampleCount() >= 1)
        return offsetOfTimeMs(mLumDiffData->timeForSampleWithoutAlignment(1, mLumDiffProfile), true);
    return offsetOfSample(1, true);
}

int AbstractMetricViewGraph::minNumSamplesForViewportWidth() const
{
    return viewport()->width() / mMaxPixelsPerSample;
}

bool AbstractMetricViewGraph::isFullyHorizontallyZoomed() const
{
    return isFullyHorizontallyZoomed(mVisibleStartMs, mVisibleEndMs);
}

// A viewport of 640 pixels at 32 pixels per sample gives a limit of 20 samples, so a range that
// spans 20 or fewer counts as fully zoomed.
bool AbstractMetricViewGraph::isFullyHorizontallyZoomed(qint64 startTimeMs, qint64 endTimeMs) const
{
    return minNumSamplesForViewportWidth() >= indexForTime(endTimeMs) + 1 - indexForTime(startTimeMs);
}

// Widens a range that holds too few samples. With a limit of 20 and a range of 10 samples, half is
// 5, so the time of sample 5 is added on both sides, cut at 0 and at the end of the run.
// setHorizontalZoomToFitSelection checks isFullyHorizontallyZoomed first, which keeps half from
// being negative.
void AbstractMetricViewGraph::limitToFullHorizontalZoom(qint64 &startTimeMs, qint64 &endTimeMs) const
{
    if (!mLumDiffData)
        return;
    const int i0 = indexForTime(startTimeMs);
    const int i1 = indexForTime(endTimeMs);
    const int half = (minNumSamplesForViewportWidth() - (i1 - i0 + 1)) / 2;
    const qint64 pad = mLumDiffData->timeForSampleWithoutAlignment(half, mLumDiffProfile);
    startTimeMs = std::max<qint64>(startTimeMs - pad, 0);
    endTimeMs = std::min<qint64>(endTimeMs + pad, std::max<qint64>(mDisplayTimeEndMs, 1)) - 1;
}

// Gives the selection plus 3% on either side: 1000 to 1999 ms has a margin of 30 and becomes 970
// to 2029, cut to the run. A run of at most one millisecond gives 0 to 0.
void AbstractMetricViewGraph::getVisibleDisplayTimeMsRangeForHorizontalZoom(qint64 &startTimeMs,
                                                                            qint64 &endTimeMs) const
{
    const qint64 margin = std::llrint(double(mSelectionEndMs - mSelectionStartMs + 1) * 0.03);
    const qint64 total = std::max<qint64>(mDisplayTimeEndMs, 1);
    if (total - 1 == 0) {
        startTimeMs = 0;
        endTimeMs = 0;
        return;
    }
    startTimeMs = std::max<qint64>(mSelectionStartMs - margin, 0);
    endTimeMs = std::min<qint64>(mSelectionEndMs + margin, total - 1);
}

// Leaves this row's own window alone and sends the wanted one out. If the cuts put the end before
// the start, the whole run is asked for instead.
void AbstractMetricViewGraph::setHorizontalZoomToFitSelection()
{
    if (numSamples() == 0)
        return;
    qint64 start = 0;
    qint64 end = 0;
    getVisibleDisplayTimeMsRangeForHorizontalZoom(start, end);
    if (isFullyHorizontallyZoomed(start, end))
        limitToFullHorizontalZoom(start, end);
    if (end < start)
        emit userVisibleDisplayTimeMsRangeChanged(mDisplayTimeStartMs,
                                                  std::max<qint64>(mDisplayTimeEndMs, 1) - 1);
    else
        emit userVisibleDisplayTimeMsRangeChanged(start, end);
}

// Compares with 1 under a tolerance of 1e-12, since zooming in and dividing back out may not land
// on exactly 1.
bool AbstractMetricViewGraph::isVerticallyZoomed() const
{
    return std::abs(mVerticalZoomMultiplier - 1.0) * 1e12
           > std::min(std::abs(mVerticalZoomMultiplier), 1.0);
}

// Zooming out stops where the whole value range fits: 0.5 becomes 1, and 50000000 becomes
// 20000000.
static double clampedMultiplier(double multiplier)
{
    // NaN falls to the lower bound.
    if (!(multiplier >= AbstractMetricViewGraph::mMinVerticalZoom))
        return AbstractMetricViewGraph::mMinVerticalZoom;
    return std::min(multiplier, AbstractMetricViewGraph::mMaxVerticalZoom);
}

// Emits even if clamping left the value unchanged, and neither draws nor clamps the pan again; the
// callers here set the pan straight afterwards.
void AbstractMetricViewGraph::setVerticalZoomMultiplier(double multiplier)
{
    mVerticalZoomMultiplier = clampedMultiplier(multiplier);
    emit verticalRangeChanged();
}

// The offset is the value at the bottom edge, so the upper limit lies one visible span below the
// maximum. For values 0 to 100 at zoom 4 the span is 25: an offset of 90 becomes 75 with the top
// line, and -5 becomes 0 with the bottom line.
double AbstractMetricViewGraph::clampedPanOffset(double offset, const GraphDrawData &drawData,
                                                 VerticalPanBumpLine *clampedTo) const
{
    const double upper = drawData.maxValue - drawData.valueRange / mVerticalZoomMultiplier;
    VerticalPanBumpLine line = NoBumpLine;
    if (offset > upper) {
        offset = upper;
        line = TopBumpLine;
    }
    // Tested last, so the minimum wins if the two limits cross; the negated comparison also
    // catches a NaN offset.
    if (!(offset >= drawData.minValue)) {
        offset = drawData.minValue;
        line = BottomBumpLine;
    }
    if (clampedTo)
        *clampedTo = line;
    return offset;
}

void AbstractMetricViewGraph::setVerticalPan(double offset, const GraphDrawData &drawData,
                                             VerticalPanDisplayBumpLine display)
{
    VerticalPanBumpLine line = NoBumpLine;
    mVerticalPanValueOffset = clampedPanOffset(offset, drawData, &line);
    if (line != NoBumpLine && display == DisplayBumpLine)
        showVerticalPanBumpLine(line);
    emit verticalRangeChanged();
}

// Makes the selected values fill the height. With values 0 to 100 and 40 to 60 selected, the
// multiplier is 100/20 = 5 and the pan 40. If the pan were set first, at a multiplier of 1, it
// would be clamped back to 0.
void AbstractMetricViewGraph::applyVerticalAutoZoomFit()
{
    const GraphDrawData d = graphDrawData();
    // A flat selection has no range to divide by, so the full value range is shown.
    if (d.selectionValueRange == 0.0) {
        setVerticalZoomMultiplier(1.0);
        setVerticalPan(d.minValue, d, DontDisplayBumpLine);
    } else {
        setVerticalZoomMultiplier(d.valueRange / d.selectionValueRange);
        setVerticalPan(d.selectionMinValue, d, DontDisplayBumpLine);
    }
}

void AbstractMetricViewGraph::setVerticalZoomToFitSelection()
{
    applyVerticalAutoZoomFit();
}

void AbstractMetricViewGraph::resetVerticalZoomAndPan()
{
    setVerticalZoomMultiplier(1.0);
    setVerticalPan(graphDrawData().minValue, graphDrawData(), DontDisplayBumpLine);
}

// Turns automatic fitting off but keeps the current zoom and pan, unlike
// setVerticalAutoZoomEnabled(false), which resets both.
void AbstractMetricViewGraph::userCustomisedZoomOrPan()
{
    if (!mVerticalAutoZoom)
        return;
    mVerticalAutoZoom = false;
    emit verticalAutoZoomEnabledChanged(false);
}

// Records the line and starts the timer that removes it, without asking for a repaint;
// applyVerticalPan follows with redrawGraph, which puts the line on screen.
void AbstractMetricViewGraph::showVerticalPanBumpLine(VerticalPanBumpLine line)
{
    mBumpLine = line;
    if (line != NoBumpLine)
        mRedrawTimer.start();
}

void AbstractMetricViewGraph::showVerticalZoomFocusLine(int y)
{
    mZoomFocusLineY = y;
    if (y >= 0)
        mRedrawTimer.start();
}

// Zooms about the value under focusY, or about the middle for a negative focusY, so that this
// value keeps its pixel. With graph height 100, border 0, 1 pixel per value, zoom 1, pan 0 and
// focusY 25, the focus value is 75; one step makes the zoom 1.3 and the pan 75 - 75/1.3, about
// 17.3.
void AbstractMetricViewGraph::applyVerticalZoom(double steps, int focusY)
{
    const GraphDrawData d = graphDrawData();
    const double base = d.border + d.graphHeight;
    const double focus = base - (focusY >= 0 ? focusY : d.graphHeight / 2 + d.border);
    const double value = focus / d.pixelsPerValue + mVerticalPanValueOffset;
    const double factor = 1.0 + 0.3 * std::abs(steps);
    const double oldMultiplier = mVerticalZoomMultiplier;
    setVerticalZoomMultiplier(steps >= 0 ? oldMultiplier * factor : oldMultiplier / factor);
    // Taken from the clamped multiplier rather than from factor, so a step against a zoom limit
    // gives 1 and leaves the pan in place.
    const double ratio = mVerticalZoomMultiplier / oldMultiplier;
    mVerticalPanValueOffset =
        clampedPanOffset(value - focus / (d.pixelsPerValue * ratio), d, nullptr);
    emit verticalRangeChanged();
    showVerticalZoomFocusLine(focusY);
    redrawGraph();
    const int percent = int(std::lround(mVerticalZoomMultiplier * 100.0));
    showZoomToolTip(QLocale::system().toString(percent) + tr("% zoom"));
}

void AbstractMetricViewGraph::showZoomToolTip(const QString &text)
{
    QToolTip::showText(QCursor::pos(), text, this, rect());
}

// A delta of 480 moves by one visible height of values and 120 by a quarter of it; positive deltas
// move towards larger values.
void AbstractMetricViewGraph::applyVerticalPan(int delta)
{
    if (delta == 0)
        return;
    const GraphDrawData d = graphDrawData();
    const double offset = mVerticalPanValueOffset
                          + double(delta) * d.graphHeight / (d.pixelsPerValue * 480.0);
    VerticalPanBumpLine line = NoBumpLine;
    mVerticalPanValueOffset = clampedPanOffset(offset, d, &line);
    if (line != NoBumpLine)
        showVerticalPanBumpLine(line);
    emit verticalRangeChanged();
    redrawGraph();
}

void AbstractMetricViewGraph::doUserSelectionChanging(qint64 startTimeMs, qint64 endTimeMs)
{
    setSelectedDisplayTime(startTimeMs, endTimeMs);
}

// Ignores its arguments: the final selection has to be set already, because the fit reads it
// through graphDrawData().
void AbstractMetricViewGraph::doUserSelectionChanged(qint64, qint64)
{
    if (!mVerticalAutoZoom)
        return;
    applyVerticalAutoZoomFit();
    redrawGraph();
}

// Enabling fits again even if fitting was on already. Disabling resets zoom and pan just when it
// was on, so a zoom the user chose survives a repeated switch-off. With no samples, nothing is
// fitted or drawn.
void AbstractMetricViewGraph::setVerticalAutoZoomEnabled(bool enabled)
{
    const bool wasEnabled = mVerticalAutoZoom;
    mVerticalAutoZoom = enabled;
    if (numSamples() > 0) {
        if (enabled) {
            applyVerticalAutoZoomFit();
            redrawGraph();
        } else if (wasEnabled) {
            resetVerticalZoomAndPan();
            redrawGraph();
        }
    }
    if (wasEnabled != enabled)
        emit verticalAutoZoomEnabledChanged(enabled);
}

// Shows the whole run again and forgets a drag in progress, while the selection itself stays. The
// window end comes from the display end, so setTimeRange has to be called first.
void AbstractMetricViewGraph::resetDisplay()
{
    resetVerticalZoomAndPan();
    mVerticalAutoZoom = false;
    mDragAnchorTimeMs = 0;
    mSelectionStartBeforeDragMs = -1;
    mSelectionEndBeforeDragMs = -1;
    mSelectionDragged = false;
    mVisibleStartMs = 0;
    mVisibleEndMs = std::max<qint64>(mDisplayTimeEndMs, 1) - 1;
    refreshLumDiffScalingFactors();
    redrawGraph();
}

void AbstractMetricViewGraph::setSampleSelectionUndoAvailable(bool available)
{
    mSampleSelectionUndoAvailable = available;
}

void AbstractMetricViewGraph::setVisibleDisplayTimeMsRange(qint64 startTimeMs, qint64 endTimeMs)
{
    if (startTimeMs == mVisibleStartMs && endTimeMs == mVisibleEndMs)
        return;
    mVisibleStartMs = startTimeMs;
    mVisibleEndMs = endTimeMs;
    updateVisibleRange();
}

// Brings the window back into the run. A window of 0 to 0 stands for one not yet chosen and
// becomes the whole run; otherwise the start is raised to at least 0 and the end cut to the last
// millisecond.
void AbstractMetricViewGraph::updateVisibleRange()
{
    if (numSamples() <= 0) {
        mVisibleStartMs = 0;
        mVisibleEndMs = 0;
    } else {
        const qint64 last = std::max<qint64>(mDisplayTimeEndMs, 1) - 1;
        if (mVisibleStartMs == 0 && mVisibleEndMs == 0)
            mVisibleEndMs = last;
        mVisibleStartMs = std::max<qint64>(mVisibleStartMs, 0);
        mVisibleEndMs = std::min(mVisibleEndMs, last);
    }
    refreshLumDiffScalingFactors();
    redrawGraph();
    // The window may have moved under a resting mouse: a visible row below it reports the time now
    // at that pixel, and any other row recomputes the cursor's pixels for the time it holds.
    const QPoint pos = mapFromGlobal(QCursor::pos());
    if (isVisible() && rect().contains(pos))
        emit userChangedSampleCursorTimeMs(displayTimeAt(pos.x()));
    else
        setSampleCursorTimeMs(mSampleCursorTimeMs);
}

// Stores the time even when it lies outside the window, so that updateVisibleRange can bring the
// cursor back once the window reaches it again.
void AbstractMetricViewGraph::setSampleCursorTimeMs(qint64 timeMs)
{
    if (isEmpty())
        return;
    mSampleCursorTimeMs = timeMs;
    // Saved before they are overwritten, so that the last update can repaint the columns the old
    // cursor covered.
    const int oldStart = mSampleCursorStartPx;
    const int oldEnd = mSampleCursorEndPx;
    if (timeMs < mVisibleStartMs || timeMs > mVisibleEndMs) {
        mSampleCursorStartPx = -1;
        mSampleCursorEndPx = -1;
    } else {
        const int start = offsetOfTimeMs(timeMs, false);
        int end = start + offsetOfOneSample();
        if (mLumDiffData)
            end = std::min(end, offsetOfTimeMs(mLumDiffData->endTimeForLastSample(mLumDiffProfile),
                                               false));
        // A sample narrower than one pixel still gets a cursor one pixel wide.
        if (end == start)
            end = start + 1;
        mSampleCursorStartPx = start;
        mSampleCursorEndPx = end;
        viewport()->update(QRect(QPoint(start - 1, 0), QPoint(end, viewport()->height() - 1)));
    }
    viewport()->update(QRect(QPoint(oldStart - 1, 0), QPoint(oldEnd, viewport()->height() - 1)));
}

void AbstractMetricViewGraph::redrawOffscreenGraph()
{
    drawOffscreenGraph(mOffscreenGraph);
}

namespace {

// Whether some of the widget lies inside every parent up to its window;
// only the parents are asked, never the siblings, so that a table of many
// rows answers as fast as a table of few.
bool isInsideItsWindow(const QWidget *widget)
{
    if (!widget->isVisible())
        return false;
    QRect area = widget->rect();
    for (const QWidget *child = widget; !child->isWindow() && child->parentWidget();
         child = child->parentWidget()) {
        // Moves the area into the parent's coordinates before cutting it: a row 40 pixels high
        // that sits at y = -50 has nothing left inside its parent.
        area.translate(child->pos());
        area &= child->parentWidget()->rect();
        if (area.isEmpty())
            return false;
    }
    return true;
}

} // namespace

void AbstractMetricViewGraph::redrawGraph()
{
    // A row that cannot be seen (hidden, on a hidden page, scrolled out of
    // its table) keeps its state and draws when it shows: the paint finds a
    // picture of the wrong size and draws it then.
    if (!isInsideItsWindow(this)) {
        clearOffscreenGraph();
        return;
    }
    drawOffscreenGraph(mOffscreenGraph);
    viewport()->update();
}

void AbstractMetricViewGraph::clearOffscreenGraph()
{
    mOffscreenGraph = QPixmap();
}

// Clears both hint lines together, whichever of them started the timer; the cached picture is
// reused.
void AbstractMetricViewGraph::doScheduledRedraw()
{
    mBumpLine = NoBumpLine;
    mZoomFocusLineY = -1;
    viewport()->update();
}

const QImage &AbstractMetricViewGraph::inGraphAutoVerticalZoomIcon()
{
    static const QImage icon(QStringLiteral(":/zoom/autozoom-vertical.png"));
    return icon;
}

// The pixmaps load on first use and are then shared; QPixmap needs a QGuiApplication, so this must
// not be called before one exists.
const QPixmap &AbstractMetricViewGraph::horizontalZoomCursor(bool zoomIn)
{
    static const QPixmap in(QStringLiteral(":/zoom/viewmag+horizontal.png"));
    static const QPixmap out(QStringLiteral(":/zoom/viewmag-horizontal.png"));
    return zoomIn ? in : out;
}

QString AbstractMetricViewGraph::colourBaselineText(const QString &text) const
{
    return LUMDiffUtil::colourBaselineText(text, palette());
}

// The end time is the start of the sample after the last selected one, so the duration covers that
// last sample too. The share is left out when the whole run is selected.
QString AbstractMetricViewGraph::timeRangeString() const
{
    if (isEmpty() || !mLumDiffData)
        return QString();
    const qint64 t0 = mLumDiffData->timeForSampleWithoutAlignment(selectionStartIndex(),
                                                                  mLumDiffProfile);
    const qint64 t1 = mLumDiffData->timeForSampleWithoutAlignment(selectionEndIndex() + 1,
                                                                  mLumDiffProfile);
    QString clock;
    // The remainder of one day fits an int, and QTime wraps at midnight: 90000000 ms, or 25 hours,
    // shows the clock one hour after the start.
    if (mStartDateTime.isValid())
        clock = mStartDateTime.time().addMSecs(int(t0 % 86400000)).toString(Qt::TextDate)
                + QLatin1Char('-')
                + mStartDateTime.time().addMSecs(int(t1 % 86400000)).toString(Qt::TextDate);
    const QString duration = msTimeToString(t1 - t0);
    QString share;
    if (!isSelectingAll() && numSamples() > 0)
        share = QStringLiteral(", ")
                + QString::number(numSelectedSamples() * 100.0 / numSamples(), 'f', 1)
                + tr("% of total");
    if (!clock.isEmpty())
        return clock + QStringLiteral(" (") + duration + share + QLatin1Char(')');
    return duration + share;
}

// The share counts the sample itself, so among 200 samples index 0 gives 0.5% and the last one
// 100%.
QString AbstractMetricViewGraph::timeOfSampleString(int sampleIndex) const
{
    if (!mLumDiffData || numSamples() <= 0)
        return QString();
    const qint64 t = mLumDiffData->timeForSampleWithoutAlignment(sampleIndex, mLumDiffProfile);
    const QString share = QStringLiteral(", ")
                          + QString::number((sampleIndex + 1) * 100.0 / numSamples(), 'f', 1)
                          + QLatin1Char('%');
    if (mStartDateTime.isValid())
        return mStartDateTime.time().addMSecs(int(t % 86400000)).toString(Qt::TextDate)
               + QStringLiteral(" (+") + msTimeToString(t) + share + QLatin1Char(')');
    return msTimeToString(t) + share;
}

// Splits the width without gaps or overlaps: 3 samples in 100 pixels take the columns 0 to 32, 33
// to 65 and 66 to 99. The 64-bit width keeps the product from overflowing an int.
QRect AbstractMetricViewGraph::visualRect(const QModelIndex &index) const
{
    const QRect whole = viewport()->rect();
    const int n = numSamples();
    if (isEmpty() || n <= 0)
        return whole;
    const qint64 width = whole.width();
    const int left = int(index.row() * width / n);
    const int right = int((index.row() + 1) * width / n) - 1;
    return QRect(QPoint(left, 0), QPoint(right, whole.height() - 1));
}

// The old picture goes first, so that it cannot be painted for the new model. The pan is read
// after the base class has taken the model, so that the minimum can come from the new samples.
void AbstractMetricViewGraph::setModel(QAbstractItemModel *model)
{
    clearOffscreenGraph();
    QAbstractItemView::setModel(model);
    mVerticalPanValueOffset = graphDrawData().minValue;
    updateVisibleRange();
}

void AbstractMetricViewGraph::paintEvent(QPaintEvent *)
{
    if (isEmpty())
        return;
    QWidget *port = viewport();
    const QRect area = port->rect();
    if (mOffscreenGraph.size() != area.size())
        drawOffscreenGraph(mOffscreenGraph);
    QPainter painter(port);
    painter.drawPixmap(area, mOffscreenGraph);
    const int width = area.width();
    const int height = area.height();

    if (mSelectionStartMs > mVisibleStartMs) {
        const int x = offsetOfTimeMs(mSelectionStartMs, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(mUnselectedShadeColour);
        painter.drawRect(QRect(0, 0, x, height));
        painter.setPen(mLineColour);
        painter.drawLine(x, 0, x, height - 1);
    }
    if (mSelectionEndMs < mVisibleEndMs) {
        // The selection includes its last millisecond, so the shade starts at the one after it.
        const int x = offsetOfTimeMs(mSelectionEndMs + 1, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(mUnselectedShadeColour);
        painter.drawRect(QRect(QPoint(x, 0), QPoint(width - 1, height - 1)));
        painter.setPen(mLineColour);
        painter.drawLine(x, 0, x, height - 1);
    }
    if (mBumpLine == TopBumpLine)
        painter.fillRect(QRect(0, 0, width, 1), Qt::darkBlue);
    else if (mBumpLine == BottomBumpLine)
        painter.fillRect(QRect(0, height - 1, width, 1), Qt::darkBlue);
    if (mZoomFocusLineY >= 0) {
        painter.setPen(QColor(Qt::darkBlue));
        painter.drawLine(0, mZoomFocusLineY, width - 1, mZoomFocusLineY);
    }
    if (isVerticallyZoomed()) {
        const GraphDrawData d = graphDrawData();
        painter.fillRect(QRect(width - 3, 0, 3, height), Qt::lightGray);
        // The thumb's length is the visible share of the values: a height of 200 at zoom 4 gives
        // 50. A pan of a quarter of the range lifts it by 50, so it covers the pixel rows 100 to
        // 149.
        const int thumb = std::max(int(std::ceil(height / mVerticalZoomMultiplier)), 1);
        // A value range of 0 puts the thumb at the bottom rather than divide by it.
        const double share = d.valueRange > 0.0 ? mVerticalPanValueOffset / d.valueRange : 0.0;
        const double rise = std::isfinite(share) ? std::floor(share * height) : 0.0;
        // Limited before the cast, because converting a double outside the range of int is
        // undefined.
        const int bottom = height - 1 - int(std::clamp(rise, -1e9, 1e9));
        painter.fillRect(QRect(QPoint(width - 3, bottom - thumb + 1), QPoint(width - 1, bottom)),
                         Qt::black);
    }
    if (mVerticalAutoZoom) {
        const QImage &icon = inGraphAutoVerticalZoomIcon();
        painter.drawImage(QPoint(width - 1 - icon.width() - 7, 0), icon);
    }
    if (mSampleCursorStartPx >= 0 && mSampleCursorEndPx >= 0) {
        painter.setPen(mLineColour);
        // A narrower cursor has no room for two edges and a filled inside, so it is a single line
        // in the full line colour.
        if (mSampleCursorEndPx - mSampleCursorStartPx >= 3) {
            QColor fill = mLineColour;
            fill.setAlphaF(0.1);
            painter.fillRect(QRect(QPoint(mSampleCursorStartPx + 1, 0),
                                   QPoint(mSampleCursorEndPx - 1, height - 1)),
                             fill);
            QColor edge = mLineColour;
            edge.setAlphaF(0.2);
            // This pen stays set for the end line below, so both edges of a wide cursor are faint.
            painter.setPen(edge);
            painter.drawLine(mSampleCursorStartPx, 0, mSampleCursorStartPx, height - 1);
        }
        painter.drawLine(mSampleCursorEndPx, 0, mSampleCursorEndPx, height - 1);
    }
}
