#include "profiler/timelines/panel/metricview.h"

#include "profiler/timelines/profilerdataselection.h"
#include "profiler/timelines/sampleselectionundohistory.h"

MetricView::MetricView(const LUMNomenclature *nomenclature, QWidget *parent)
    : QFrame(parent)
    , mNomenclature(nomenclature)
    , mSampleSelectionUndoHistory(new SampleSelectionUndoHistory(this))
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(1);
    connect(mSampleSelectionUndoHistory, &SampleSelectionUndoHistory::changeVisibleRange, this,
            &MetricView::setVisibleDisplayTimeMsRange);
    connect(this, &MetricView::userVisibleDisplayTimeMsRangeChanged, mSampleSelectionUndoHistory,
            &SampleSelectionUndoHistory::pushVisibleRange);
    connect(this, &MetricView::userSelectionChanged, this,
            &MetricView::userTimeRangeMsSelectionChanged);
}

MetricView::~MetricView() = default;

void MetricView::setVisibleDisplayTimeMsRange(qint64 startTimeMs, qint64 endTimeMs)
{
    mVisibleDisplayTimeMsStart = startTimeMs;
    mVisibleDisplayTimeMsEnd = endTimeMs;
    // The panel never converts times itself: the shared time line knows the
    // sample of each side at a display time.
    if (mProfilerDataSelection && mProfilerDataSelection->lumDiffData()) {
        const LumDiffData *diff = mProfilerDataSelection->lumDiffData();
        mCurrentStartIndex = diff->currentSampleIndexAtDisplayTime(startTimeMs);
        mCurrentEndIndex = diff->currentSampleIndexAtDisplayTime(endTimeMs);
        mBaselineStartIndex = diff->baselineSampleIndexAtDisplayTime(startTimeMs);
        mBaselineEndIndex = diff->baselineSampleIndexAtDisplayTime(endTimeMs);
    }
    emit userVisibleDisplayTimeMsRangeChanged(startTimeMs, endTimeMs);
    emit signalVisibleSamplesChanged(mBaselineStartIndex, mBaselineEndIndex, mCurrentStartIndex,
                                     mCurrentEndIndex, true);
}
