#pragma once

#include "profiler/analysis/lumdiffdata.h"
#include "profiler/timelines/graphs/metricviewtimeglyph.h"

class LUMNomenclature;

// An activity row of one side of a comparison in which the user places,
// drags and deletes alignment points. The row only turns gestures into
// signals; the selection edits the alignment and announces the change.
class AlignmentMetricViewTimeGlyph : public MetricViewTimeGlyph
{
    Q_OBJECT

public:
    AlignmentMetricViewTimeGlyph(const LUMNomenclature *nomenclature, LumDiffProfile profile,
                                 QWidget *parent);

    // The sample of a point at x's sample, or one beside it (own sample
    // first, then left, then right); -1 when none or without a comparison.
    int sampleIndexOfNearbyAlignmentPoint(int x) const;
    // Moves the point at fromSample to toSample when the neighbours and the
    // restricted places allow it.
    void updateAlignmentPointLocation(int fromSample, int toSample);

    qint64 displayTimeAt(int x) const override;
    int offsetOfTimeMs(qint64 timeMs, bool relative) const override;
    void refreshLumDiffScalingFactors() override;
    void updateCursor(const QPoint &position, Qt::KeyboardModifiers modifiers,
                      Qt::MouseButtons buttons) override;

    int dragSample() const { return mDragSample; }
    int pressSample() const { return mPressSample; }
    bool dragStarted() const { return mDragStarted; }

signals:
    void addAlignmentPoint(int sample, LumDiffProfile indexType);
    void updateAlignmentPoint(int oldSample, int newSample, LumDiffProfile indexType);
    void deleteAlignmentPoint(int sample, LumDiffProfile indexType);
    void updateAlignmentPointFinished(int sample, LumDiffProfile indexType);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int mDragSample = -1;
    int mPressSample = -1;
    bool mDragStarted = false;
};
