#pragma once

#include "profiler/samples/samplevalue.h"
#include "profiler/timelines/graphs/abstractmetricviewgraph.h"

#include <QColor>
#include <QVector>

#include <utility>
#include <vector>

class MetricModel;
struct MetricModelRow;

// The graph of one metric in a row of the metrics panel. Every pixel column
// shows one sample: either a band from its minimum to its maximum over the
// processes, shaded by a normal distribution around its mean, or, when the
// model holds histograms, the band as stacked cells, one per bin, coloured
// by how many processes fall into it. It keeps the statistics of the
// selected range that its texts show.
class MetricViewGraph : public AbstractMetricViewGraph
{
    Q_OBJECT

public:
    enum ColourSaturationScale { SaturationFixed = 0, SaturationLinear = 1 };
    enum ColourValueScale { ValueFixed = 0, ValueLinear = 1, ValueLinearToOneFifth = 2 };
    enum ColourNormalisation {
        NormaliseGlobal = 0,
        NormalisePerSample = 1,
        NormaliseVisible = 2,
        NormaliseSelection = 3,
    };

    static constexpr int mBorder = 1;

    explicit MetricViewGraph(QWidget *parent = nullptr);
    ~MetricViewGraph() override;

    bool isEmpty() const override;
    int numSamples() const override;
    GraphDrawData graphDrawData() const override;
    int sampleAt(int x) const override;
    qint64 displayTimeAt(int x) const override;
    int offsetOfSample(int sampleIndex, bool relative) const override;
    int offsetOfTimeMs(qint64 timeMs, bool relative) const override;
    int histogramBinAt(int sampleIndex, int y) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void setSelectedDisplayTime(qint64 startTimeMs, qint64 endTimeMs) override;
    void setColourScheme(const TextEditor::ColorScheme &scheme, const QString &colourName) override;
    void setColourScheme(const QColor &graphColour, const QColor &background);

    QString dataRangeDetailString(const AbstractMetricViewGraph *baseline) const override;
    QString dataRangeTooltipTableRowString(const AbstractMetricViewGraph *baseline) const override;
    QString tooltip(const AbstractMetricViewGraph *baseline) const override;
    QString detailsString(int sampleIndex, int bin) const override;
    QString classicalDetailsString(int sampleIndex) const;
    QString histogramDetailsString(int sampleIndex, int bin) const;
    QString constructTooltipTableRow(const QString &label, const SampleValue &current,
                                     int currentRank, const SampleValue &baseline,
                                     int baselineRank, unsigned flags,
                                     const MetricModel *currentModel,
                                     const MetricModel *baselineModel) const;

    // The half-open range of samples under column px of width columns over
    // the samples first..last.
    static std::pair<int, int> sampleRangeForPixel(int px, int width, int first, int last);
    static int sampleAt(int px, int width, int first, int last);
    static float normal_pdf(float x, float mean, float sd);
    SampleValue visibleMin() const;
    SampleValue visibleMax() const;

    void setHistogramColourSaturationScale(ColourSaturationScale scale)
    {
        mHistogramColourSaturationScale = scale;
    }
    void setHistogramColourValueScale(ColourValueScale scale) { mHistogramColourValueScale = scale; }
    void setHistogramColourNormalisation(ColourNormalisation normalisation)
    {
        mHistogramColourNormalisation = normalisation;
    }

    QColor graphColour() const { return mGraphColour; }
    QColor backgroundColour() const { return mBackgroundColour; }
    SampleValue selectionMin() const { return mSelectionMin; }
    SampleValue selectionMax() const { return mSelectionMax; }
    SampleValue selectionMean() const { return mSelectionMean; }
    SampleValue selectionPeakTotal() const { return mSelectionPeakTotal; }
    SampleValue selectionCumulativeTotal() const { return mSelectionCumulativeTotal; }
    int selectionMinRank() const { return mSelectionMinRank; }
    int selectionMaxRank() const { return mSelectionMaxRank; }
    int selectionMaxBinCount() const { return mSelectionMaxBinCount; }
    int visibleMaxBinCount() const { return mVisibleMaxBinCount; }

signals:
    void verticalRangeLabelsChanged(const QString &metricId, const QString &min,
                                    const QString &max);

public slots:
    void setVisibleDisplayTimeMsRange(qint64 startTimeMs, qint64 endTimeMs) override;
    void notifyVisibleVerticalRangeChanged();
    void refresh();

protected:
    void drawOffscreenGraph(QPixmap &pixmap) override;

private:
    // One picture being drawn: its pixels, the vertical scale and colours.
    struct Canvas;

    const MetricModel *metricModel() const;
    bool isComparison() const;
    // The row of a value: (value - offset) × pixels per value rows above the
    // base row, never above row 0; the base row for a value that is no
    // number.
    static int rowOfValue(double value, double offset, double pixelsPerValue, int baseRow);
    QVector<QPair<int, int>> drawClassic(Canvas &canvas) const;
    void drawHistograms(Canvas &canvas) const;
    // Largest bin count over the samples of [startTimeMs, endTimeMs].
    int maxBinCountForTimes(qint64 startTimeMs, qint64 endTimeMs) const;

    SampleValue mSelectionMin;
    SampleValue mSelectionMax;
    SampleValue mSelectionMean;
    SampleValue mSelectionPeakTotal;
    SampleValue mSelectionCumulativeTotal;
    int mSelectionMinRank = -1;
    int mSelectionMaxRank = -1;
    int mSelectionMaxBinCount = 0;
    int mVisibleMaxBinCount = 0;
    QColor mBackgroundColour;
    QColor mGraphColour;
    ColourSaturationScale mHistogramColourSaturationScale = SaturationLinear;
    ColourValueScale mHistogramColourValueScale = ValueLinear;
    ColourNormalisation mHistogramColourNormalisation = NormaliseVisible;
    // Colours of the graph's hue by saturation and value, made as drawn.
    std::vector<QRgb> mColourTable;
    int mColourTableHue = -2;
};
