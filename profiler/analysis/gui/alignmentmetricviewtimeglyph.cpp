/*
 * Turns mouse gestures on one profile's row into signals that add, move or delete alignment
 * points, and maps between pixels and times by whole samples. A press records the grabbed or newly
 * placed sample, moves carry the point along, and the release announces the end and clears the
 * drag state. The row reads the comparison data but does not edit it, so each step of a drag
 * relies on the signal's receiver having applied the step before.
 */
#include "profiler/analysis/gui/alignmentmetricviewtimeglyph.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

AlignmentMetricViewTimeGlyph::AlignmentMetricViewTimeGlyph(const LUMNomenclature *nomenclature,
                                                           LumDiffProfile profile,
                                                           QWidget *parent)
    : MetricViewTimeGlyph(nomenclature, parent, false)
{
    setLumDiffProfile(profile);
}

int AlignmentMetricViewTimeGlyph::sampleIndexOfNearbyAlignmentPoint(int x) const
{
    const LumDiffData *data = lumDiffData();
    if (!data)
        return -1;
    const int sample = sampleAt(x);
    // A point at 41 is thus still found from sample 40 when 40 and 39 hold none.
    for (const int candidate : {sample, sample - 1, sample + 1}) {
        if (data->alignmentPointExists(candidate, lumDiffProfile()))
            return candidate;
    }
    return -1;
}

void AlignmentMetricViewTimeGlyph::updateAlignmentPointLocation(int fromSample, int toSample)
{
    const LumDiffData *data = lumDiffData();
    if (!data)
        return;
    const LumDiffProfile profile = lumDiffProfile();
    const int lower = data->alignmentPointLowerBound(fromSample, profile);
    const int upper = data->alignmentPointUpperBound(fromSample, profile);
    // Both bounds are themselves allowed targets. A refused move emits nothing and leaves
    // mDragSample unchanged.
    if (toSample < lower || toSample > upper
        || data->isAlignmentPointMovementRestricted(toSample, profile))
        return;
    emit updateAlignmentPoint(fromSample, toSample, profile);
    // The next move looks the point up at this sample, so it must follow each step.
    mDragSample = toSample;
}

qint64 AlignmentMetricViewTimeGlyph::displayTimeAt(int x) const
{
    const LumDiffData *data = lumDiffData();
    if (!data)
        return MetricViewTimeGlyph::displayTimeAt(x);
    // Snaps to the start of the sample under x.
    const qint64 t = data->displayTimeForIndex(sampleAt(x), lumDiffProfile());
    const qint64 start = visibleDisplayTimeMsStart();
    // std::clamp requires a high bound not below the low one, hence the max for a range that ends
    // before it starts.
    return std::clamp(t, start, std::max(start, visibleDisplayTimeMsEnd()));
}

int AlignmentMetricViewTimeGlyph::offsetOfTimeMs(qint64 timeMs, bool relative) const
{
    if (isEmpty())
        return 0;
    const LumDiffData *data = lumDiffData();
    if (!data)
        return MetricViewTimeGlyph::offsetOfTimeMs(timeMs, relative);
    const LumDiffProfile profile = lumDiffProfile();
    // The end of the last sample maps to one past its index, the row's right edge: with 10
    // samples, index 10 rather than 9.
    if (timeMs == data->endTimeForLastSample(profile))
        return offsetOfSample(data->getSampleCountForProfile(profile), relative);
    return offsetOfSample(data->indexForDisplayTime(timeMs, profile), relative);
}

void AlignmentMetricViewTimeGlyph::refreshLumDiffScalingFactors()
{
    // A partly visible row keeps factor 1. A whole one of 600 ms against a longest of 800 gets
    // 0.75.
    double factor = 1.0;
    const LumDiffData *data = lumDiffData();
    if (data && numVisibleSamples() == data->getSampleCountForProfile(lumDiffProfile())) {
        // The whole profile against the longer of the two.
        const qint64 longer = data->getMaxDisplayTimeWithoutAlignmentPointsMs();
        if (longer > 0)
            factor = double(data->getMaxDisplayTimeForProfileMs(lumDiffProfile()))
                / double(longer);
    }
    setLumDiffScalingFactors(factor, 1.0, 1.0);
}

void AlignmentMetricViewTimeGlyph::updateCursor(const QPoint &position, Qt::KeyboardModifiers,
                                                Qt::MouseButtons)
{
    const LumDiffData *data = lumDiffData();
    // Tested first, as in mousePressEvent, so the cursor shows that a press would grab the point
    // even where placing is restricted.
    if (sampleIndexOfNearbyAlignmentPoint(position.x()) >= 0)
        setCursor(Qt::SplitHCursor);
    else if (data
             && data->isAlignmentPointPlacementRestricted(sampleAt(position.x()), lumDiffProfile()))
        setCursor(Qt::ForbiddenCursor);
    else
        setCursor(Qt::DragCopyCursor);
}

void AlignmentMetricViewTimeGlyph::mousePressEvent(QMouseEvent *event)
{
    const int x = qRound(event->localPos().x());
    const int near = sampleIndexOfNearbyAlignmentPoint(x);
    const LumDiffData *data = lumDiffData();
    const LumDiffProfile profile = lumDiffProfile();
    if (near >= 0 && data) {
        // Right wins over left.
        if (event->buttons() & Qt::RightButton) {
            emit deleteAlignmentPoint(near, profile);
            return;
        }
        // Keeps the point's own sample, not the one under x, since the drag must start from where
        // the point is. A press beside a point adds no second one.
        if (event->buttons() & Qt::LeftButton)
            mPressSample = near;
        return;
    }
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const int sample = sampleAt(x);
    if (data && data->isAlignmentPointPlacementRestricted(sample, profile))
        return;
    emit addAlignmentPoint(sample, profile);
    // The new point counts as grabbed, so the same press can drag it on.
    mPressSample = sample;
}

void AlignmentMetricViewTimeGlyph::mouseMoveEvent(QMouseEvent *event)
{
    if (numSamples() <= 0)
        return;
    const QPoint position = event->localPos().toPoint();
    const int sample = sampleAt(position.x());
    const LumDiffData *data = lumDiffData();
    const LumDiffProfile profile = lumDiffProfile();
    if ((event->buttons() & Qt::LeftButton) && data) {
        // After a press at 40, a move to 42 takes the else branch, which moves 40 to 42 and sets
        // mDragSample to 42; a further move to 45 comes here and moves 42 to 45. Once started, a
        // drag back over the press sample comes here too.
        if (mPressSample < 0 || sample == mPressSample || mDragStarted) {
            if (data->alignmentPointExists(mDragSample, profile))
                updateAlignmentPointLocation(mDragSample, sample);
        } else {
            // The first move off the grabbed sample; a refused one leaves
            // the drag sample at -1, so the rest of the drag moves nothing.
            updateAlignmentPointLocation(mPressSample, sample);
            mDragStarted = true;
        }
    }
    if (!isEmpty()) {
        // With comparison data this time is not clamped to the visible range, unlike in
        // displayTimeAt.
        emit userChangedSampleCursorTimeMs(data ? data->displayTimeForIndex(sample, profile)
                                                : MetricViewTimeGlyph::displayTimeAt(position.x()));
        emit detailsText(detailsString(sample, histogramBinAt(sample, position.y())));
    }
    updateCursor(position, Qt::NoModifier, event->buttons());
    event->accept();
}

void AlignmentMetricViewTimeGlyph::mouseReleaseEvent(QMouseEvent *event)
{
    // A click without movement, or a drag whose first step was refused, has nothing to finish.
    if (mDragStarted && mDragSample != -1)
        emit updateAlignmentPointFinished(mDragSample, lumDiffProfile());
    mDragStarted = false;
    mDragSample = -1;
    mPressSample = -1;
    updateCursor(event->localPos().toPoint(),
                 QGuiApplication::keyboardModifiers() | event->modifiers(), event->buttons());
    event->accept();
}

void AlignmentMetricViewTimeGlyph::wheelEvent(QWheelEvent *event)
{
    // These rows neither zoom nor scroll.
    event->accept();
}
