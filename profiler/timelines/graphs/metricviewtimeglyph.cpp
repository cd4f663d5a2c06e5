/*
 * Draws one activity glyph as a row of the metrics panel by joining a base graph class to a
 * painting delegate. The widget owns a copy of the glyph data; the delegate turns it into pixels
 * and maps positions to samples and times, while the base supplies the visible range, selection,
 * zoom and pan. New data or a refresh drops the cached pixmap, which drawOffscreenGraph fills
 * again. Comparison settings go to both base and delegate, so that the two agree. The text methods
 * query the glyph data over a sample range, beside a baseline row if one is given.
 */
#include "profiler/timelines/graphs/metricviewtimeglyph.h"

#include "common/utils/htmlutil.h"
#include "profiler/categories/cputimeglyphdata.h"
#include "profiler/profile/words/lumdiffutil.h"
#include "profiler/timelines/graphs/metricviewuserguidesnippets.h"

#include <QPainter>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <cmath>

// An empty glyph is in place from the start, so isEmpty, numSamples and the drawing code can
// dereference mTimeGlyphData without a null check. The nomenclature is a plain pointer that is not
// deleted here, so its owner must keep it alive while nomenclature() is in use.
MetricViewTimeGlyph::MetricViewTimeGlyph(const LUMNomenclature *nomenclature, QWidget *parent,
                                         bool drawGaps)
    : AbstractMetricViewGraph(parent)
    , mTimeGlyphData(std::make_unique<CpuTimeGlyphData>())
    , mDelegate(nullptr, nullptr)
    , mNomenclature(nomenclature)
{
    mDelegate.setObjectName(QStringLiteral("MetricViewTimeGlyph::mDelegate"));
    mDelegate.drawInsignificant = true;
    mDelegate.setShowText(false);
    mDelegate.setUsingPadding(false);
    mDelegate.setLumDiffDrawGaps(drawGaps);
}

// Defaulted here because the header itself only forward declares TimeGlyphData, and the unique_ptr
// needs the complete type to delete it.
MetricViewTimeGlyph::~MetricViewTimeGlyph() = default;

void MetricViewTimeGlyph::setTimeGlyph(const TimeGlyphData &data, const QString &metricId)
{
    mMetricId = metricId;
    clearOffscreenGraph();
    // The clone is made before the old glyph is released, so a reference obtained from timeGlyph()
    // can be passed back in.
    TimeGlyphData *copy = data.clone();
    if (copy != mTimeGlyphData.get())
        mTimeGlyphData.reset(copy);
    updateVisibleRange();
}

void MetricViewTimeGlyph::refresh()
{
    clearOffscreenGraph();
    updateVisibleRange();
}

bool MetricViewTimeGlyph::isEmpty() const
{
    return mTimeGlyphData->isEmpty();
}

int MetricViewTimeGlyph::numSamples() const
{
    return mTimeGlyphData->numSamples();
}

QModelIndex MetricViewTimeGlyph::indexAt(const QPoint &) const
{
    return QModelIndex();
}

int MetricViewTimeGlyph::histogramBinAt(int, int) const
{
    return -3;
}

void MetricViewTimeGlyph::setColourScheme(const TextEditor::ColorScheme &, const QString &)
{
}

void MetricViewTimeGlyph::setLumDiffData(const LumDiffData *lumDiffData)
{
    AbstractMetricViewGraph::setLumDiffData(lumDiffData);
    mDelegate.setLumDiffData(lumDiffData);
}

void MetricViewTimeGlyph::setLumDiffProfile(LumDiffProfile profile)
{
    AbstractMetricViewGraph::setLumDiffProfile(profile);
    mDelegate.setLumDiffProfile(profile);
}

void MetricViewTimeGlyph::setLumDiffScalingFactors(double glyphFactor, double gapFactor,
                                                   double perMillisecond)
{
    AbstractMetricViewGraph::setLumDiffScalingFactors(glyphFactor, gapFactor, perMillisecond);
    mDelegate.setLumDiffScalingFactors(glyphFactor, gapFactor, perMillisecond);
}

// Covers the same area as the pixmap painted in drawOffscreenGraph, so that positions map to what
// is on screen.
QRect MetricViewTimeGlyph::glyphRect() const
{
    return QRect(0, 0, viewport()->width(), viewport()->height());
}

int MetricViewTimeGlyph::sampleAt(int x) const
{
    const int sample = mDelegate.sampleAt(glyphRect(), numSamples(), x);
    const int first = visibleStartIndex();
    // std::clamp is undefined when its upper bound lies below the lower one, so the upper bound is
    // raised to first: a visible range of 0 to -1 gives sample 0.
    return std::clamp(sample, first, std::max(first, visibleEndIndex()));
}

qint64 MetricViewTimeGlyph::displayTimeAt(int x) const
{
    const qint64 t = mDelegate.displayTimeAt(glyphRect(), numSamples(), x);
    const qint64 start = visibleDisplayTimeMsStart();
    return std::clamp(t, start, std::max(start, visibleDisplayTimeMsEnd()));
}

int MetricViewTimeGlyph::offsetOfSample(int sampleIndex, bool relative) const
{
    if (isEmpty())
        return 0;
    return mDelegate.offsetOfSample(glyphRect(), numSamples(), sampleIndex, relative);
}

int MetricViewTimeGlyph::offsetOfTimeMs(qint64 timeMs, bool relative) const
{
    if (isEmpty())
        return 0;
    return mDelegate.offsetOfTimeMs(glyphRect(), numSamples(), timeMs, relative);
}

GraphDrawData MetricViewTimeGlyph::graphDrawData() const
{
    GraphDrawData d;
    const TimeGlyphData &glyph = *mTimeGlyphData;
    const int samples = glyph.numSamples();
    d.graphHeight = viewport()->height();
    // Integer division gives whole hits per sample: 1000 potential hits over 8 samples make a
    // capacity of 125.
    const qint64 capacity = samples > 0 ? glyph.maximumPotentialHits / samples : 0;
    d.maxValue = double(capacity);
    d.minValue = 0;
    d.valueRange = d.maxValue > 0 ? d.maxValue : 0.0;
    float largest = 0;
    bool any = false;
    const int first = selectionStartIndex();
    const int last = selectionEndIndex();
    for (auto it = glyph.samples.iteratorAt(first);
         it != glyph.samples.end() && it.index() <= last; ++it) {
        if (it->unset)
            continue;
        // With a capacity of 100, a rescaled sample of 30 hits and a maxHits of 50 counts as 60.
        // The test for zero below avoids a division by zero.
        float total = it->totalHits();
        // A rescaled sample is shown at the sample's capacity.
        if (it->rescaled && it->maxHits != 0)
            total *= float(capacity) / it->maxHits;
        largest = any ? std::max(largest, total) : total;
        any = true;
    }
    d.selectionMaxValue = any && std::isfinite(largest) ? double(largest) : 0.0;
    d.selectionMinValue = 0;
    d.selectionValueRange = d.selectionMaxValue > 0 ? d.selectionMaxValue : 0.0;
    // A height of 200 pixels and a capacity of 125 give 1.6 pixels per hit at a zoom of 1. With a
    // capacity of 0, pixelsPerValue keeps its default.
    if (d.valueRange > 0)
        d.pixelsPerValue = d.graphHeight / d.valueRange * verticalZoomMultiplier();
    return d;
}

void MetricViewTimeGlyph::drawOffscreenGraph(QPixmap &pixmap)
{
    if (isEmpty() || viewport()->width() < 1 || viewport()->height() < 1)
        return;
    // A new QPixmap has undefined contents, so the background is painted over all of it before the
    // glyph.
    pixmap = QPixmap(viewport()->size());
    QPainter painter(&pixmap);
    QStyleOptionViewItem option;
    QPalette rowPalette = palette();
    const GraphDrawData d = graphDrawData();
    const double offset = verticalPanValueOffset() * d.pixelsPerValue;
    // Converting a double that does not fit an int is undefined, so a non-finite offset becomes 0
    // and others are limited to a billion either way. Adding 0.5 before floor rounds halves
    // upwards: 2.5 becomes 3 and -2.5 becomes -2.
    mDelegate.setVerticalOffsetInPixels(
        std::isfinite(offset) ? int(std::floor(std::clamp(offset, -1e9, 1e9) + 0.5)) : 0);
    mDelegate.setVerticalZoom(true, verticalZoomMultiplier());
    mDelegate.setVisibleRange(TimeGlyphDelegate::MetricView, visibleDisplayTimeMsStart(),
                              visibleDisplayTimeMsEnd());
    const QRect whole = pixmap.rect();
    mDelegate.paintBackground(&painter, option, QModelIndex(), whole, rowPalette, true);
    mDelegate.paintTimeGlyph(&painter, option, *mTimeGlyphData, whole, rowPalette, true);
}

QString MetricViewTimeGlyph::selectionDetailsString(bool asTableRows,
                                                    const AbstractMetricViewGraph *baselineRow) const
{
    const int s = selectionStartIndex();
    const int e = selectionEndIndex();
    // A row of another class casts to null and is then treated as no baseline.
    const auto *baseline = qobject_cast<const MetricViewTimeGlyph *>(baselineRow);
    const int bs = baseline ? baseline->selectionStartIndex() : -1;
    const int be = baseline ? baseline->selectionEndIndex() : -1;
    const bool valid = 0 <= s && s <= e && e < numSamples();
    const bool baselineValid = baseline && 0 <= bs && bs <= be && be < baseline->numSamples();
    // With a baseline, one valid range is enough to go on, so a selection beyond the end of the
    // shorter profile still has text for the longer one.
    if (baseline && !valid && !baselineValid)
        return QString();
    return mTimeGlyphData->detailsString(asTableRows, s, e,
                                         baseline ? baseline->mTimeGlyphData.get() : nullptr, bs,
                                         be);
}

QString MetricViewTimeGlyph::overallDetailsString(bool asTableRows,
                                                  const AbstractMetricViewGraph *baselineRow) const
{
    const auto *baseline = qobject_cast<const MetricViewTimeGlyph *>(baselineRow);
    return mTimeGlyphData->detailsString(asTableRows, 0, numSamples() - 1,
                                         baseline ? baseline->mTimeGlyphData.get() : nullptr, 0,
                                         baseline ? baseline->numSamples() - 1 : -1);
}

QString MetricViewTimeGlyph::dataRangeDetailString(const AbstractMetricViewGraph *baselineRow) const
{
    return selectionDetailsString(false, baselineRow);
}

QString MetricViewTimeGlyph::dataRangeTooltipTableRowString(
    const AbstractMetricViewGraph *baselineRow) const
{
    return selectionDetailsString(true, baselineRow);
}

QString MetricViewTimeGlyph::tooltip(const AbstractMetricViewGraph *baselineRow) const
{
    // With an empty description, a snippet marked for appending comes back alone and a metric
    // without a snippet adds nothing.
    QString text = MetricViewUserguideSnippets::instance()->snippetForMetric(mMetricId, QString());
    if (baselineRow)
        text += HtmlUtil::BR;
    text += LUMDiffUtil::tooltipTableStartElement(baselineRow != nullptr, palette());
    // When everything is selected, both sections would cover the same samples, so a single set of
    // rows without headers is written.
    if (!isSelectingAll()) {
        text += LUMDiffUtil::tooltipTableSectionHeaderRow(tr("Overall:"));
        text += overallDetailsString(true, baselineRow);
        text += QStringLiteral("<tr/>");
        text += LUMDiffUtil::tooltipTableSectionHeaderRow(tr("Selection:"));
    }
    text += dataRangeTooltipTableRowString(baselineRow);
    text += LUMDiffUtil::tooltipTableEndElement();
    return text;
}

QString MetricViewTimeGlyph::detailsString(int sampleIndex, int) const
{
    QString text = timeOfSampleString(sampleIndex);
    // A sample outside the data has the time alone.
    if (sampleIndex >= 0 && sampleIndex < numSamples())
        text += QStringLiteral(": ")
            + mTimeGlyphData->detailsString(false, sampleIndex, sampleIndex, nullptr, 0, -1);
    return text;
}
