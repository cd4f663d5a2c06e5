/*
 * Paints the lines that join each alignment point's place in the baseline row to its place in the
 * current row. The inclusive sample ranges decide which points are drawn and feed the two scaling
 * factors; every paint clears the strip and works the lines out afresh from them and from the
 * width cached at the last resize. Ranges passed in before there is data are ignored, so the data
 * must be set first.
 */
#include "profiler/analysis/gui/alignmentglyphlineconnector.h"

#include "profiler/analysis/lumdiffdata.h"
#include "profiler/profile/words/lumdiffutil.h"

#include <QPainter>
#include <QPaintEvent>

#include <algorithm>

AlignmentGlyphLineConnector::AlignmentGlyphLineConnector(QWidget *parent)
    : QWidget(parent)
{
    // The rows beneath show through, and mouse events pass to them rather than stopping here.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AlignmentGlyphLineConnector::setLumDiffData(const LumDiffData *lumDiffData)
{
    // The ranges and factors keep their values until setVisibleSamples or resetVisibleSamples
    // runs.
    mLumDiffData = lumDiffData;
    update();
}

void AlignmentGlyphLineConnector::setVisibleSamples(int baselineStartIndex, int baselineEndIndex,
                                                    int currentStartIndex, int currentEndIndex,
                                                    bool redrawConnections)
{
    if (!mLumDiffData)
        return;
    mBaselineStartIndex = baselineStartIndex;
    mBaselineEndIndex = baselineEndIndex;
    mCurrentStartIndex = currentStartIndex;
    mCurrentEndIndex = currentEndIndex;
    // Reads the four indices through inSelection, so it must come after they are stored.
    updateMaximumDurationScalingFactors();
    if (redrawConnections)
        update();
}

void AlignmentGlyphLineConnector::resetVisibleSamples()
{
    if (mLumDiffData) {
        mBaselineStartIndex = 0;
        mBaselineEndIndex = mLumDiffData->getBaselineSampleCount() - 1;
        mCurrentStartIndex = 0;
        mCurrentEndIndex = mLumDiffData->getCurrentSampleCount() - 1;
        updateMaximumDurationScalingFactors();
    }
    update();
}

void AlignmentGlyphLineConnector::updateMaximumDurationScalingFactors()
{
    // Both factors stay 1 for a partial range. With whole profiles of 800 and 1000 ms and a
    // longest time of 1000, they become 0.8 and 1.
    mBaselineScalingFactor = 1.0;
    mCurrentScalingFactor = 1.0;
    if (!mLumDiffData || inSelection())
        return;
    const double longer = double(mLumDiffData->getMaxDisplayTimeWithoutAlignmentPointsMs());
    if (longer <= 0)
        return;
    mBaselineScalingFactor = double(mLumDiffData->getMaxBaselineTimeMs()) / longer;
    mCurrentScalingFactor = double(mLumDiffData->getMaxCurrentTimeMs()) / longer;
}

bool AlignmentGlyphLineConnector::inSelection() const
{
    if (!mLumDiffData)
        return true;
    return !(mBaselineStartIndex == 0
             && mBaselineEndIndex == mLumDiffData->getBaselineSampleCount() - 1
             && mCurrentStartIndex == 0
             && mCurrentEndIndex == mLumDiffData->getCurrentSampleCount() - 1);
}

int AlignmentGlyphLineConnector::calculateAlignmentPointWidth(int baselineVisibleCount,
                                                              int currentVisibleCount) const
{
    // An empty range counts as one sample rather than dividing by zero.
    const double baseline = std::max(1, baselineVisibleCount);
    const double current = std::max(1, currentVisibleCount);
    // With a width of 1000, factors 0.8 and 1, and 100 and 50 visible samples, min(8, 20) gives 8.
    return std::min(qRound(mBaselineScalingFactor * mWidth / baseline),
                    qRound(mWidth * mCurrentScalingFactor / current));
}

void AlignmentGlyphLineConnector::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    mWidth = width();
    update();
}

void AlignmentGlyphLineConnector::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Source mode overwrites the pixels with transparency; the default mode would blend it in and
    // change nothing. The painter ends before drawConnections opens its own on the same widget.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), Qt::transparent);
    painter.end();
    drawConnections();
}

void AlignmentGlyphLineConnector::drawConnections()
{
    // Above the rows it overlaps; raising a widget already on top would
    // only ask for another paint.
    if (parentWidget()) {
        const QObjectList &siblings = parentWidget()->children();
        if (!siblings.isEmpty() && siblings.last() != this)
            raise();
    }
    if (!mLumDiffData || mLumDiffData->count() == 0)
        return;
    mConnections.clear();
    const int baselineVisible = mBaselineEndIndex - mBaselineStartIndex + 1;
    const int currentVisible = mCurrentEndIndex - mCurrentStartIndex + 1;
    const double bv = std::max(1, baselineVisible);
    const double cv = std::max(1, currentVisible);
    const double w = mWidth;
    for (const auto &point : mLumDiffData->getAllAlignmentPointsSortedByUserSelection()) {
        const int b = point->getBaselineSample();
        const int c = point->getCurrentSample();
        // Both ends must be visible; a point with one end outside gets no line.
        if (b < mBaselineStartIndex || b > mBaselineEndIndex || c < mCurrentStartIndex
            || c > mCurrentEndIndex)
            continue;
        // Left edge of the sample: 25 samples into 100 visible, at width 1000 and factor 0.8,
        // gives 200.
        const int xb = qRound((b - mBaselineStartIndex) / bv * w * mBaselineScalingFactor);
        const int xc = qRound((c - mCurrentStartIndex) / cv * w * mCurrentScalingFactor);
        // Prepending reverses the order, so the points that come first in the sort are painted
        // last, on top.
        mConnections.prepend(qMakePair(xb, xc));
    }
    const int sampleWidth = std::max(2, calculateAlignmentPointWidth(baselineVisible,
                                                                      currentVisible));
    // Shifts both ends from the sample's left edge to its middle: a width of 8 gives a shift of 4
    // and, at the factor 0.65, a pen 5.2 wide.
    const int half = qRound(sampleWidth * 0.5);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QBrush(LUMDiffUtil::alignmentPointColour()),
                        float(sampleWidth) * mLineWidthFactor, Qt::SolidLine, Qt::SquareCap,
                        Qt::BevelJoin));
    for (const auto &connection : qAsConst(mConnections))
        painter.drawLine(QPointF(half + connection.first, 0),
                         QPointF(half + connection.second, height()));
}
