#pragma once

#include "profiler/glyphs/view/timeglyphdelegate.h"
#include "profiler/timelines/graphs/abstractmetricviewgraph.h"

#include <memory>

class LUMNomenclature;
class TimeGlyphData;

// An activity row of the metrics panel: the glyph of one activity metric
// (core usage, main thread, regions, GPU kernels) drawn along the shared
// time line by the activity glyph painter, taking part in the panel's zoom,
// pan, selection, cursor and tooltips like every metric row.
class MetricViewTimeGlyph : public AbstractMetricViewGraph
{
    Q_OBJECT

public:
    MetricViewTimeGlyph(const LUMNomenclature *nomenclature, QWidget *parent, bool drawGaps);
    ~MetricViewTimeGlyph() override;

    // Shows a copy of the data as the row of the metric.
    void setTimeGlyph(const TimeGlyphData &data, const QString &metricId);
    const TimeGlyphData &timeGlyph() const { return *mTimeGlyphData; }
    const QString &metricId() const { return mMetricId; }
    const TimeGlyphDelegate &delegate() const { return mDelegate; }
    const LUMNomenclature *nomenclature() const { return mNomenclature; }

    QModelIndex indexAt(const QPoint &point) const override;
    QString dataRangeDetailString(const AbstractMetricViewGraph *baselineRow) const override;
    QString dataRangeTooltipTableRowString(const AbstractMetricViewGraph *baselineRow) const override;
    QString tooltip(const AbstractMetricViewGraph *baselineRow) const override;
    void setColourScheme(const TextEditor::ColorScheme &scheme, const QString &colourName) override;
    void setLumDiffProfile(LumDiffProfile profile) override;
    GraphDrawData graphDrawData() const override;
    int sampleAt(int x) const override;
    int histogramBinAt(int sampleIndex, int y) const override;
    int offsetOfSample(int sampleIndex, bool relative) const override;
    qint64 displayTimeAt(int x) const override;
    int offsetOfTimeMs(qint64 timeMs, bool relative) const override;
    int numSamples() const override;
    bool isEmpty() const override;
    void setLumDiffScalingFactors(double glyphFactor, double gapFactor,
                                  double perMillisecond) override;
    QString detailsString(int sampleIndex, int bin) const override;

    QString selectionDetailsString(bool asTableRows, const AbstractMetricViewGraph *baselineRow) const;
    QString overallDetailsString(bool asTableRows, const AbstractMetricViewGraph *baselineRow) const;

public slots:
    void refresh();
    void setLumDiffData(const LumDiffData *lumDiffData) override;

protected:
    void drawOffscreenGraph(QPixmap &pixmap) override;

private:
    QRect glyphRect() const;

    std::unique_ptr<TimeGlyphData> mTimeGlyphData;
    TimeGlyphDelegate mDelegate;
    QString mMetricId;
    const LUMNomenclature *mNomenclature;
};
