#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

class LumDiffData;

// The thin strip between the two alignment rows: a line from each point's
// baseline sample to its current sample, scaled as the rows are.
class AlignmentGlyphLineConnector : public QWidget
{
    Q_OBJECT

public:
    explicit AlignmentGlyphLineConnector(QWidget *parent);

    void updateMaximumDurationScalingFactors();
    // True unless both whole profiles are visible.
    bool inSelection() const;
    // The smaller of the two rows' widths of one sample, in pixels.
    int calculateAlignmentPointWidth(int baselineVisibleCount, int currentVisibleCount) const;

    // Per drawn point at the last paint: x of its baseline and its current
    // sample.
    const QList<QPair<int, int>> &connections() const { return mConnections; }
    double baselineScalingFactor() const { return mBaselineScalingFactor; }
    double currentScalingFactor() const { return mCurrentScalingFactor; }

public slots:
    void setLumDiffData(const LumDiffData *lumDiffData);
    void setVisibleSamples(int baselineStartIndex, int baselineEndIndex, int currentStartIndex,
                           int currentEndIndex, bool redrawConnections);
    void resetVisibleSamples();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void drawConnections();

    float mLineWidthFactor = 0.65f;
    QPointer<const LumDiffData> mLumDiffData;
    QList<QPair<int, int>> mConnections;
    int mWidth = 0;
    int mBaselineStartIndex = -1;
    int mBaselineEndIndex = -1;
    int mCurrentStartIndex = -1;
    int mCurrentEndIndex = -1;
    double mBaselineScalingFactor = 1.0;
    double mCurrentScalingFactor = 1.0;
};
