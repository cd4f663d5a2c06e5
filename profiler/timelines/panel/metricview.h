#pragma once

#include "profiler/analysis/lumdiffdata.h"

#include <QFrame>
#include <QPointer>

class LUMNomenclature;
class ProfilerDataSelection;
class SampleSelectionUndoHistory;

// The metrics panel: the hub between the graph rows and the profile
// selection. A row never tells another row what the user did; it relays
// the gesture through the panel's signals, which broadcast the result back
// to every graph of every row. The panel keeps the visible range itself.
class MetricView : public QFrame
{
    Q_OBJECT

public:
    MetricView(const LUMNomenclature *nomenclature, QWidget *parent);
    ~MetricView() override;

    const LUMNomenclature *lumNomenclature() const { return mNomenclature; }
    bool isVerticalAutoZoomEnabled() const { return mVerticalAutoZoomEnabled; }
    bool isSelectingAllSamples() const { return mSelectingAllSamples; }
    qint64 visibleDisplayTimeMsStart() const { return mVisibleDisplayTimeMsStart; }
    qint64 visibleDisplayTimeMsEnd() const { return mVisibleDisplayTimeMsEnd; }
    int currentStartIndex() const { return mCurrentStartIndex; }
    int currentEndIndex() const { return mCurrentEndIndex; }
    int baselineStartIndex() const { return mBaselineStartIndex; }
    int baselineEndIndex() const { return mBaselineEndIndex; }
    SampleSelectionUndoHistory *sampleSelectionUndoHistory() const
    {
        return mSampleSelectionUndoHistory;
    }

signals:
    void metricVisibilityChanged();
    void refreshTimeGlyphs();
    void refreshMetricViewGraphs();
    void userTimeRangeMsSelectionChanged(qint64 startTimeMs, qint64 endTimeMs);
    void userSelectionChanged(qint64 startTimeMs, qint64 endTimeMs);
    void userSelectionChanging(qint64 startTimeMs, qint64 endTimeMs);
    void userSelectAll();
    void userResetZoom();
    void userChangedCursorTimeMs(int timeMs);
    void userSelectedZoomVertical(bool enabled);
    void userVisibleDisplayTimeMsRangeChanged(qint64 startTimeMs, qint64 endTimeMs);
    void requestAdjustHeight(int delta);
    void signalVisibleSamplesChanged(int baselineStartIndex, int baselineEndIndex,
                                     int currentStartIndex, int currentEndIndex,
                                     bool redrawConnections);
    void signalSampleSelectionUndoAvailable(bool available);
    void signalModifierKeyChanged();
    void alignmentPointsChanged(const LumDiffData *lumDiffData);
    void addAlignmentPoint(int sample, LumDiffProfile profile);
    void updatingAlignmentPoint(int oldSample, int newSample, LumDiffProfile profile);
    void updateAlignmentPointFinished(int sample, LumDiffProfile profile);
    void deleteAlignmentPoint(int sample, LumDiffProfile profile);
    void deleteAllAlignmentPoints();
    void undoLastAlignmentPointAlteration();
    void redoLastAlignmentPointAlteration();

public slots:
    void setVisibleDisplayTimeMsRange(qint64 startTimeMs, qint64 endTimeMs);

private:
    QPointer<ProfilerDataSelection> mProfilerDataSelection;
    bool mVerticalAutoZoomEnabled = false;
    bool mSelectingAllSamples = false;
    const LUMNomenclature *mNomenclature = nullptr;
    SampleSelectionUndoHistory *mSampleSelectionUndoHistory = nullptr;
    qint64 mVisibleDisplayTimeMsStart = -1;
    qint64 mVisibleDisplayTimeMsEnd = -1;
    int mCurrentStartIndex = -1;
    int mCurrentEndIndex = -1;
    int mBaselineStartIndex = -1;
    int mBaselineEndIndex = -1;
};
