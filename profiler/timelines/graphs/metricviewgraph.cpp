/*
 * Draws one metric's samples into a pixmap and maps between pixels, samples, times and values.
 * Drawing and hit-testing take their vertical scale from one structure computed on demand, so they
 * agree on where a value lies. A drawing pass fills a canvas, runs either the band or the
 * histogram painter depending on whether the model has histogram counts, and then covers the gaps
 * of a comparison. Horizontally, a single run is laid out by sample index and a comparison by
 * time. Changing the selection or the visible window refreshes the cached bin maxima before the
 * base class acts on the new range.
 */
#include "profiler/timelines/graphs/metricviewgraph.h"

#include "platform/texteditor/schemes/texteditorconstants.h"
#include "profiler/profile/metricmodel.h"
#include "profiler/profile/words/lumdiffutil.h"

#include <QImage>
#include <QPainter>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Rounds halves upward into a range far beyond any picture, so that no
// infinity or NaN reaches an integer (NaN gives 0).
int roundedPixels(double value)
{
    // NaN is the one value that differs from itself.
    if (!(value == value))
        return 0;
    // The clamp has to precede the cast, as converting a double outside int's range is undefined.
    return int(std::floor(std::clamp(value, -1e9, 1e9) + 0.5));
}

int floorPixels(double value)
{
    if (!(value == value))
        return 0;
    // Floors rather than truncates, so -0.2 gives -1 and a position just left of the origin is not
    // mistaken for pixel 0.
    return int(std::floor(std::clamp(value, -1e9, 1e9)));
}

} // namespace

// One picture being drawn: its pixels with the vertical scale and a table
// of the colours of the graph's hue by saturation and value, each made once.
struct MetricViewGraph::Canvas
{
    QImage image;
    // Points into image's own buffer, so it holds only until image is detached, moved or
    // reassigned.
    QRgb *pixels = nullptr;
    // Counted in pixels, not bytes.
    int stride = 0;
    int width = 0;
    int height = 0;
    GraphDrawData draw;
    // The value that lies on baseRow; greater values lie further up, at smaller row numbers.
    double offset = 0;
    int baseRow = 0;
    int hue = 0;
    int saturation = 0;
    int value = 0;
    // The graph's table, kept between pictures of one hue.
    QRgb *colours = nullptr;

    QRgb hsv(int s, int v)
    {
        s = std::clamp(s, 0, 255);
        v = std::clamp(v, 0, 255);
        // Saturation picks a block of 256 entries and value the entry within it: 2 and 3 give 515.
        // The hue is not part of the key, so the table must be cleared when it changes.
        QRgb &c = colours[size_t(s) << 8 | size_t(v)];
        // Every colour is opaque, so 0 marks one not made yet.
        if (c == 0)
            c = QColor::fromHsv(hue, s, v, 255).rgba();
        return c;
    }
    // Does no bounds check; callers clip their rows and columns first.
    void set(int x, int y, QRgb colour) { pixels[size_t(y) * size_t(stride) + size_t(x)] = colour; }
    void fillColumn(int x, QRgb colour)
    {
        for (int y = 0; y < height; ++y)
            set(x, y, colour);
    }
    // Rows low to high of column from into column to.
    void copyColumn(int from, int to, int low, int high)
    {
        // A low above high copies nothing, which is how a column without data is repeated.
        for (int y = low; y <= high; ++y)
            pixels[size_t(y) * size_t(stride) + size_t(to)]
                = pixels[size_t(y) * size_t(stride) + size_t(from)];
    }
    // The soft edges above the top and below the bottom row of a band: paler
    // the further from the band, border rows of them.
    void softEdges(int x, int top, int bottom, int border, int s, int v)
    {
        for (int k = 1; k <= border; ++k) {
            if (bottom + k >= height && top - k < 0)
                break;
            // With a border of 3 and a saturation of 200 the three rows get 75, 50 and 25: the
            // fraction left is rounded, then halved as an integer.
            const QRgb soft = hsv(roundedPixels((1.0 - double(k) / (border + 1)) * s) / 2, v);
            if (top - k >= 0)
                set(x, top - k, soft);
            if (bottom + k < height)
                set(x, bottom + k, soft);
        }
    }
};

MetricViewGraph::MetricViewGraph(QWidget *parent)
    : AbstractMetricViewGraph(parent)
{
    setColourScheme(QColor(), QColor());
    connect(this, &AbstractMetricViewGraph::verticalRangeChanged, this,
            &MetricViewGraph::notifyVisibleVerticalRangeChanged);
}

MetricViewGraph::~MetricViewGraph() = default;

const MetricModel *MetricViewGraph::metricModel() const
{
    // Null for a model of another type, although isEmpty and numSamples still count that model's
    // rows.
    return qobject_cast<const MetricModel *>(model());
}

bool MetricViewGraph::isComparison() const
{
    return lumDiffData() && lumDiffData()->getBaselineSampleCount() > 0;
}

bool MetricViewGraph::isEmpty() const
{
    return !model() || model()->rowCount() == 0;
}

int MetricViewGraph::numSamples() const
{
    return model() ? model()->rowCount() : 0;
}

GraphDrawData MetricViewGraph::graphDrawData() const
{
    GraphDrawData d;
    const QRect port = viewport()->rect();
    // QRect's bottom is the last row inside, so a viewport 100 pixels high gives 98.
    d.graphHeight = port.bottom() - port.top() - 1;
    d.border = mBorder;
    const MetricModel *m = metricModel();
    // Without a metric model the height and border are filled in and the other fields keep their
    // defaults.
    if (!m)
        return d;
    d.maxValue = m->maximumValue().to_double();
    // Percentages are scaled to at least 100, so a run peaking at 12% does not fill the whole
    // height.
    if (m->displayOptions().displayUnits.trimmed() == QLatin1String("%"))
        d.maxValue = std::max(d.maxValue, 100.0);
    const double runMin = m->minimumValue().to_double();
    // The scale starts at zero unless the run goes below it: values from 40 to 90 are drawn on a
    // range of 0 to 90.
    d.minValue = runMin < 0 ? runMin : 0.0;
    const double range = d.maxValue - d.minValue;
    d.valueRange = range > 0 ? range : 0.0;
    if (m->rowCount() > 0) {
        SampleValue low;
        SampleValue high;
        m->dataForRange(selectionStartIndex(), selectionEndIndex(), &low, &high, nullptr, nullptr,
                        nullptr, nullptr, nullptr);
        d.selectionMinValue = low.empty() ? 0.0 : low.to_double();
        d.selectionMaxValue = high.empty() ? 0.0 : high.to_double();
        const double selected = d.selectionMaxValue - d.selectionMinValue;
        d.selectionValueRange = selected > 0 ? selected : 0.0;
    }
    // A flat or undefined range leaves the default scale instead of dividing by zero. A height of
    // 98, a range of 49 and a zoom of 2 give 4 pixels per unit.
    if (d.valueRange > 0)
        d.pixelsPerValue = d.graphHeight / d.valueRange * verticalZoomMultiplier();
    return d;
}

// Turns a value into a row kept between 0 and baseRow. With baseRow 90, offset 0 and 2 pixels per
// unit, 30 lands on row 30, 60 is held at row 0, and a value below the offset stays on row 90.
// NaN, as from infinity times zero, also gives baseRow.
int MetricViewGraph::rowOfValue(double value, double offset, double pixelsPerValue, int baseRow)
{
    const double rise = (value - offset) * pixelsPerValue;
    if (!(rise == rise))
        return baseRow;
    return std::max(baseRow - std::max(roundedPixels(rise), 0), 0);
}

int MetricViewGraph::sampleAt(int px, int width, int first, int last)
{
    // Both ends are inclusive, and the count is taken in 64 bits so that the subtraction cannot
    // overflow.
    const qint64 count = qint64(last) - first + 1;
    if (count <= 0 || width <= 0)
        return 0;
    // With samples 10 to 19 over 100 pixels, pixel 55 gives 15.5 and so sample 15; pixels outside
    // the width are held at the first or last sample.
    const int sample = floorPixels(double(px) * double(count) / width + first);
    return std::clamp(sample, first, last);
}

int MetricViewGraph::sampleAt(int x) const
{
    return sampleAt(x, viewport()->width(), visibleStartIndex(), visibleEndIndex());
}

// The range is half open and holds at least one sample. With samples 0 to 99 over 30 pixels, pixel
// 1 covers {3, 6}. With ten samples over 100 pixels, pixels 0 to 8 all give {0, 1}, and
// drawClassic relies on such equal ranges to copy columns.
std::pair<int, int> MetricViewGraph::sampleRangeForPixel(int px, int width, int first, int last)
{
    const qint64 count = qint64(last) - first + 1;
    if (count <= 0 || width <= 0)
        return {0, 1};
    const double perPixel = double(count) / width;
    const int start = std::clamp(floorPixels(px * perPixel + first), first, last);
    int end = std::clamp(floorPixels((px + 1.0) * perPixel + first), first, last);
    if (end == start)
        end = start + 1;
    return {start, end};
}

qint64 MetricViewGraph::displayTimeAt(int x) const
{
    const qint64 start = visibleDisplayTimeMsStart();
    const qint64 end = visibleDisplayTimeMsEnd();
    qint64 t = 0;
    // In a single run the time snaps to that of the sample under the pixel, while a comparison
    // interpolates linearly: a window of 1000 to 1999 ms over 500 pixels gives 1500 at x 250.
    if (lumDiffData() && !isComparison()) {
        t = lumDiffData()->displayTimeForIndex(sampleAt(x), lumDiffProfile());
    } else {
        const qint64 length = end - start + 1;
        const int width = viewport()->width();
        if (length <= 0 || width <= 0)
            return 0;
        t = qint64(std::floor(double(x) * double(length) / width)) + start;
    }
    // std::clamp requires its lower bound not to exceed the upper, hence the maximum.
    return std::clamp(t, start, std::max(start, end));
}

int MetricViewGraph::offsetOfSample(int sampleIndex, bool relative) const
{
    const int n = numVisibleSamples();
    if (n <= 0 || numSamples() <= 0)
        return 0;
    // A relative offset treats the index as a number of samples from the left edge. With 50
    // samples visible from 100 on and a width of 500, sample 110 lies at 100, and so does relative
    // sample 10. Samples outside the window give offsets outside the viewport.
    const qint64 base = relative ? 0 : visibleStartIndex();
    return roundedPixels(double(viewport()->width()) * double(sampleIndex - base) / n);
}

int MetricViewGraph::offsetOfTimeMs(qint64 timeMs, bool relative) const
{
    const LumDiffData *data = lumDiffData();
    if (data && !isComparison()) {
        // The end of the last sample belongs to no sample, so it becomes the index one past it and
        // yields that sample's right edge instead of its left.
        const int index = timeMs == data->endTimeForLastSample(lumDiffProfile())
            ? data->getSampleCountForProfile(lumDiffProfile())
            : data->indexForDisplayTime(timeMs, lumDiffProfile());
        return offsetOfSample(index, relative);
    }
    const qint64 start = visibleDisplayTimeMsStart();
    const qint64 length = visibleDisplayTimeMsEnd() - start + 1;
    if (length <= 0)
        return 0;
    const qint64 base = relative ? 0 : start;
    return roundedPixels(double(timeMs - base) * viewport()->width() / double(length));
}

// Gives the bin under row y, counted from the lowest value. The negative results are -1 below the
// histogram or when it has no bins, -2 above it and -3 when the model has no histogram counts.
int MetricViewGraph::histogramBinAt(int sampleIndex, int y) const
{
    const MetricModel *m = metricModel();
    if (!m || m->maxHistogramCount <= 0)
        return -3;
    const MetricHistogram histogram = m->histogramForSample(sampleIndex);
    const int bins = histogram.bins().size();
    const GraphDrawData d = graphDrawData();
    const double offset = verticalPanValueOffset();
    const int top = roundedPixels((histogram.max().to_double() - offset) * d.pixelsPerValue);
    const int bottom = roundedPixels((histogram.min().to_double() - offset) * d.pixelsPerValue);
    // Bins per row. When the histogram is one row high, the factor makes that row the top bin and
    // the rows beside it fall outside.
    const double k = top == bottom ? double(bins) : double(bins) / (top - bottom);
    // Counts down from the histogram's top row. With 10 bins over 50 rows the factor is 0.2, so 10
    // rows below the top gives 2 and therefore bin 7.
    const int u = floorPixels((y - (viewport()->height() - d.border - top)) * k);
    const int bin = bins - 1 - u;
    if (bin < 0)
        return -1;
    if (bin >= bins)
        return -2;
    return bin;
}

QModelIndex MetricViewGraph::indexAt(const QPoint &point) const
{
    if (!model() || model()->rowCount() == 0 || viewport()->width() == 0)
        return QModelIndex();
    return model()->index(sampleAt(point.x()), 0);
}

int MetricViewGraph::maxBinCountForTimes(qint64 startTimeMs, qint64 endTimeMs) const
{
    const MetricModel *m = metricModel();
    if (!m || m->maxHistogramCount <= 0)
        return 0;
    const int first = lumDiffData() ? indexForTime(startTimeMs) : 0;
    const int last = lumDiffData() ? indexForTime(endTimeMs) : 1;
    // Holds the range inside the model: with 10 rows, a last index of 12 becomes 9.
    return m->maxHistogramCountForRange(std::max(first, 0),
                                        std::min(last + 1, m->rowCount()) - 1);
}

void MetricViewGraph::setSelectedDisplayTime(qint64 startTimeMs, qint64 endTimeMs)
{
    // An unchanged range leaves before the statistics, so calling this again with the same times
    // does not recompute them.
    if (startTimeMs == selectionDisplayTimeMsStart() && endTimeMs == selectionDisplayTimeMsEnd())
        return;
    mSelectionMaxBinCount = 0;
    if (const MetricModel *m = metricModel()) {
        const int first = lumDiffData() ? indexForTime(startTimeMs) : 0;
        const int last = lumDiffData() ? indexForTime(endTimeMs) : 0;
        m->dataForRange(first, last, &mSelectionMin, &mSelectionMax, &mSelectionMinRank,
                        &mSelectionMaxRank, &mSelectionMean, nullptr, &mSelectionPeakTotal);
        if (const MetricModel *integral = m->getIntegralModel())
            integral->totalForRange(first, last, &mSelectionCumulativeTotal);
        // A selection of a single sample leaves the maximum at the 0 set above.
        if (first != last && m->maxHistogramCount > 0) {
            mSelectionMaxBinCount = m->maxHistogramCountForRange(
                std::max(first, 0), std::min(last + 1, m->rowCount()) - 1);
            // Raised here but not lowered; setting the visible window computes it afresh.
            mVisibleMaxBinCount = std::max(mVisibleMaxBinCount, mSelectionMaxBinCount);
        }
    }
    // Called last, so whatever the base class sets off already finds the new statistics.
    AbstractMetricViewGraph::setSelectedDisplayTime(startTimeMs, endTimeMs);
}

void MetricViewGraph::setVisibleDisplayTimeMsRange(qint64 startTimeMs, qint64 endTimeMs)
{
    // A window of [0, 0] stands for the whole run, as the base resolves it.
    const bool wholeRun = startTimeMs == 0 && endTimeMs == 0 && numSamples() > 0;
    // The window's end is inclusive: a run ending at 5000 ms counts up to 4999, and an empty one
    // up to 0. The base class still receives the original pair.
    const qint64 end = wholeRun ? std::max<qint64>(mDisplayTimeEndMs, 1) - 1 : endTimeMs;
    mVisibleMaxBinCount = maxBinCountForTimes(startTimeMs, end);
    AbstractMetricViewGraph::setVisibleDisplayTimeMsRange(startTimeMs, endTimeMs);
}

SampleValue MetricViewGraph::visibleMin() const
{
    return SampleValue(verticalPanValueOffset());
}

SampleValue MetricViewGraph::visibleMax() const
{
    // The visible top is the pan offset plus the height in value units, capped at the scale's
    // maximum. With an offset of 20, a height of 98 and 2 pixels per unit it is 69. A scale of
    // zero makes the quotient infinite, and the cap is returned.
    const GraphDrawData d = graphDrawData();
    return SampleValue(
        std::min(d.maxValue, verticalPanValueOffset() + d.graphHeight / d.pixelsPerValue));
}

void MetricViewGraph::notifyVisibleVerticalRangeChanged()
{
    const MetricModel *m = metricModel();
    if (!m)
        return;
    emit verticalRangeLabelsChanged(m->displayOptions().metricId,
                                    m->displayMetricLegendValue(visibleMin(), 0),
                                    m->displayMetricLegendValue(visibleMax(), 0));
}

void MetricViewGraph::refresh()
{
    // Comes before the redraw, because the painters read these factors for the widths of data and
    // gaps.
    refreshLumDiffScalingFactors();
    if (model())
        redrawGraph();
    update();
}

void MetricViewGraph::setColourScheme(const QColor &graphColour, const QColor &background)
{
    // An invalid colour selects the default, which the constructor uses by passing two of them;
    // the background then comes from the palette.
    mGraphColour = graphColour.isValid() ? graphColour : QColor::fromHsv(200, 196, 255, 255);
    mBackgroundColour = background.isValid()
        ? background
        : palette().brush(palette().currentColorGroup(), QPalette::Base).color();
    if (model())
        redrawGraph();
    update();
}

void MetricViewGraph::setColourScheme(const TextEditor::ColorScheme &scheme,
                                      const QString &colourName)
{
    // The name is tried as a style of the scheme first, then as a plain colour name, and falls
    // back to blue with a warning.
    const TextEditor::TextStyle style = TextEditor::Constants::styleFromName(colourName.toLatin1());
    if (style != 0 && scheme.contains(style)) {
        const TextEditor::Format format = scheme.formatFor(style);
        setColourScheme(format.foreground(), format.background());
        return;
    }
    QColor colour(colourName);
    if (!colour.isValid()) {
        qWarning().noquote()
            << tr("'%2' is not a known colour. Simple colour names such as 'red' are supported, "
                  "as are names from the colour scheme XML files in resource/styles/ such as "
                  "'SpecialLine5'. Defaulting to blue.")
                   .arg(colourName);
        colour = QColor(Qt::blue);
    }
    setColourScheme(colour, TextEditor::Format().background());
}

float MetricViewGraph::normal_pdf(float x, float mean, float sd)
{
    // Without deviation the curve becomes a single spike of 1 at the mean, which avoids dividing
    // by zero.
    if (sd == 0.0f)
        return x == mean ? 1.0f : 0.0f;
    const float z = (x - mean) / sd;
    return 0.3989423f / sd * std::exp(-0.5f * z * z);
}

void MetricViewGraph::drawOffscreenGraph(QPixmap &pixmap)
{
    const QWidget *port = viewport();
    // Returns with the pixmap as the caller passed it, not cleared.
    if (!model() || model()->rowCount() == 0 || port->width() < 1 || port->height() < 1)
        return;
    const MetricModel *m = metricModel();

    Canvas canvas;
    canvas.width = port->width();
    canvas.height = port->height();
    // The data colours are opaque, so each is its own premultiplied form:
    // the picture becomes a pixmap without a conversion.
    canvas.image = QImage(canvas.width, canvas.height, QImage::Format_ARGB32_Premultiplied);
    canvas.image.fill(mBackgroundColour);
    // bits() detaches the image, so the pointer is taken once, after the fill, and the image is
    // not copied while the painters write through it.
    canvas.pixels = reinterpret_cast<QRgb *>(canvas.image.bits());
    canvas.stride = canvas.image.bytesPerLine() / int(sizeof(QRgb));
    canvas.draw = graphDrawData();
    canvas.offset = verticalPanValueOffset();
    canvas.baseRow = canvas.height - canvas.draw.border;
    mGraphColour.getHsv(&canvas.hue, &canvas.saturation, &canvas.value);
    // Saturation and value are the table's keys, so a new shade of the same hue keeps the colours
    // made so far.
    if (mColourTable.empty() || mColourTableHue != canvas.hue) {
        mColourTable.assign(256 * 256, 0);
        mColourTableHue = canvas.hue;
    }
    // Taken after the table is assigned, since assigning may move its storage.
    canvas.colours = mColourTable.data();

    QVector<QPair<int, int>> gaps;
    if (m) {
        if (m->maxHistogramCount < 1)
            gaps = drawClassic(canvas);
        else
            drawHistograms(canvas);
    }

    if (isComparison()) {
        // Opened after the direct pixel writes, and destroyed at the end of this block, before the
        // image is moved into the pixmap.
        QPainter painter(&canvas.image);
        const auto fillColumns = [&](int first, int last) {
            if (last < first)
                return;
            const QRect columns(QPoint(first, 0), QPoint(last, canvas.height - 1));
            painter.fillRect(columns, LUMDiffUtil::gapBackgroundSolid());
            painter.fillRect(columns, LUMDiffUtil::gapBackgroundPattern());
        };
        // Columns past the scaled data width count as a gap: a factor of 0.8 on 500 pixels covers
        // columns 400 to 499.
        fillColumns(roundedPixels(lumDiffGlyphScalingFactor() * canvas.width), canvas.width - 1);
        for (const QPair<int, int> &gap : qAsConst(gaps))
            fillColumns(gap.first, std::min(gap.first + gap.second - 1, canvas.width - 1));
    }
    pixmap = QPixmap::fromImage(std::move(canvas.image));
}

// Draws each sample as a band from minimum to maximum, shaded by a normal curve around its mean,
// and returns the gaps as pairs of first column and width. The caller paints them afterwards, so
// their columns keep the background here.
QVector<QPair<int, int>> MetricViewGraph::drawClassic(Canvas &canvas) const
{
    QVector<QPair<int, int>> gaps;
    const MetricModel *m = metricModel();
    const LumDiffData *data = lumDiffData();
    if (!m || !data)
        return gaps;
    const int s = canvas.saturation;
    const int v = canvas.value;
    // At least 64, so that the span of 48 less used for the shading stays positive.
    const int s64 = std::max(s, 64);
    const int v07 = roundedPixels(v * 0.7);
    const int v06 = roundedPixels(v * 0.6);
    const QRgb edgeColour = canvas.hsv(s, v07);
    const QRgb meanColour = canvas.hsv(s, v06);
    const QRgb pointColour = LUMDiffUtil::alignmentPointColour().rgb() | 0xff000000u;
    const int border = canvas.draw.border;
    const double ppv = canvas.draw.pixelsPerValue;
    const double offset = canvas.offset;
    const int baseRow = canvas.baseRow;
    const LumDiffProfile profile = lumDiffProfile();

    const int first = visibleStartIndex();
    const int last = visibleEndIndex();
    const LumDiffData::AlignmentPoints &points = data->getAllAlignmentPointsSortedByCurrentSample();
    LumDiffData::AlignmentPoints::const_iterator point = points.constEnd();
    qint64 gapMs = 0;
    data->findFirstRelevantAlignmentPoint(profile, visibleDisplayTimeMsStart(), first, point, gapMs);

    const int width = canvas.width;
    const int drawn = roundedPixels(lumDiffGlyphScalingFactor() * width);
    if (drawn < 1)
        return gaps;
    // Columns left for samples once the gaps are taken out: 400 drawn columns with a factor of 0.9
    // leave 360.
    const int dataWidth =
        lumDiffGapScalingFactor() > 0 ? roundedPixels(lumDiffGapScalingFactor() * drawn) : 1;
    const double pixelsPerMs = lumDiffPerMillisecond() * width;
    int gapped = 0;
    // A column shows its sample range alone: zoomed in, neighbours of one
    // range copy the rows the first of them wrote.
    std::pair<int, int> lastRange(-1, -1);
    int lastX = -1;
    int lastLow = 0;
    int lastHigh = -1;

    for (int x = 0; x < drawn; ++x) {
        // Sample ranges are counted in data columns, so the gap pixels passed so far are
        // subtracted.
        const std::pair<int, int> range = sampleRangeForPixel(x - gapped, dataWidth, first, last);
        // Several alignment points may fall into one column's range, and each adds its own gap
        // here.
        while (point != points.constEnd()) {
            const int sample = (*point)->getSample(profile);
            if (sample < range.first || sample >= range.second)
                break;
            const int g = std::max(roundedPixels(double(gapMs) * pixelsPerMs), 0);
            gaps.append(qMakePair(x, g));
            // Both counters grow together, so the range computed above stays right for the column
            // after the gap. A gap of 15 at column 40 takes columns 40 to 54, and column 55 still
            // shows data column 40.
            x += g;
            gapped += g;
            data->findNextRelevantAlignmentPoint(profile, point, gapMs);
        }
        // The gap may have run past the drawn width, and writing a column there would leave the
        // picture.
        if (x >= drawn)
            break;
        if (range == lastRange && lastX >= 0) {
            canvas.copyColumn(lastX, x, lastLow, lastHigh);
            continue;
        }
        lastRange = range;
        lastX = x;
        // An empty span until something is drawn, so neighbours of an undefined sample copy no
        // rows.
        lastLow = 0;
        lastHigh = -1;
        if (data->alignmentPointInSampleRange(range.first, range.second, profile)) {
            canvas.fillColumn(x, pointColour);
            lastHigh = canvas.height - 1;
            continue;
        }
        // A column covering several samples shows the first of them.
        const MetricModelRow *row = m->sampleRow(range.first);
        if (!row || !row->defined)
            continue;
        const double minimum = row->minimum.to_double();
        const double mean = row->mean.to_double();
        const double maximum = row->maximum.to_double();
        const float sd = float(row->deviation.to_double());
        const int yTop = rowOfValue(maximum, offset, ppv, baseRow);
        const int yMin = rowOfValue(minimum, offset, ppv, baseRow);
        const int yMean = rowOfValue(mean, offset, ppv, baseRow);
        if (yTop <= yMin) {
            // Dividing by the density at the mean scales the weight to 1 there, whatever the
            // deviation.
            const float peak = normal_pdf(float(mean), float(mean), sd);
            for (int r = std::max(yTop, border); r <= yMin; ++r) {
                QRgb colour;
                if (r == yMean) {
                    colour = meanColour;
                } else if (r == yTop || r == yMin) {
                    colour = edgeColour;
                } else {
                    // The reverse of rowOfValue: the row is turned back into the value it stands
                    // for.
                    const double value = ppv != 0 ? (baseRow - r) / ppv + offset : 0.0;
                    float w = normal_pdf(float(value), float(mean), sd) / peak;
                    if (!std::isfinite(w))
                        w = 0;
                    // The weight is squared, so the colour fades quickly away from the mean. One
                    // deviation out it is about 0.607, squared 0.368; with s64 at 200 that gives
                    // 56, and a saturation of 72.
                    colour = canvas.hsv(roundedPixels(double(w) * w * (s64 - 48)) + 16, v);
                }
                canvas.set(x, r, colour);
            }
        }
        canvas.softEdges(x, yTop, yMin, border, s, v);
        // The rows to copy include the soft edges on both sides, held inside the picture.
        lastLow = std::max(std::min(yTop, yMin) - border, 0);
        lastHigh = std::min(std::max(yTop, yMin) + border, canvas.height - 1);
    }
    return gaps;
}

// Draws each sample as a column of its histogram bins, coloured by count relative to a reference,
// with edge rows at its maximum and minimum. Unlike the band painter it uses the full width and
// reports no gaps.
void MetricViewGraph::drawHistograms(Canvas &canvas) const
{
    const MetricModel *m = metricModel();
    const int s = canvas.saturation;
    const int v = canvas.value;
    const int s20 = std::max(s, 20);
    const int v07 = roundedPixels(v * 0.7);
    const QRgb edgeColour = canvas.hsv(s20, v07);
    const QRgb white = canvas.hsv(0, 255);
    const int border = canvas.draw.border;
    const double ppv = canvas.draw.pixelsPerValue;
    const double offset = canvas.offset;
    const int baseRow = canvas.baseRow;

    double reference = 0;
    bool perSample = false;
    switch (mHistogramColourNormalisation) {
    case NormaliseGlobal:
        reference = m->maxHistogramCount;
        break;
    case NormalisePerSample:
        perSample = true;
        break;
    case NormaliseVisible:
        // Without automatic vertical zoom the visible and selection modes both fall back to the
        // maximum of the whole run.
        reference = isVerticalAutoZoomEnabled() ? mVisibleMaxBinCount : m->maxHistogramCount;
        break;
    case NormaliseSelection:
        reference = isVerticalAutoZoomEnabled() ? mSelectionMaxBinCount : m->maxHistogramCount;
        break;
    default:
        // The reference stays 0 here, and the lower bound on n below turns it into 1.
        qWarning("Normalisation method not recognised.");
        break;
    }

    const int first = visibleStartIndex();
    const int last = visibleEndIndex();
    std::vector<QRgb> binColours;
    for (int x = 0; x < canvas.width; ++x) {
        const int i = sampleAt(x, canvas.width, first, last);
        const MetricModelRow *row = m->sampleRow(i);
        if (!row || !row->defined)
            continue;
        // No counts seen yet count as one, so that no quotient is infinite.
        const double n = std::max(perSample ? double(m->histogramMaxima.value(i, 0)) : reference,
                                  1.0);
        const int y0 = baseRow - roundedPixels((row->maximum.to_double() - offset) * ppv);
        const int y1 = baseRow - roundedPixels((row->minimum.to_double() - offset) * ppv);
        // The clamped rows limit what is drawn, while y0 and y1 stay unclamped to keep the bins at
        // their true height when zoomed in.
        const int yTop = std::clamp(y0, 0, baseRow);
        const int yBottom = std::clamp(y1, 0, baseRow);
        const QList<MetricHistogram::BinValue> &bins = row->histogram.bins();
        const int binCount = bins.size();
        // Bins per row; a histogram one row high has no rows between its edges, so 0 is never used
        // to pick a bin there.
        const double k = y1 == y0 ? 0.0 : double(binCount) / (y1 - y0);
        // Saturation runs from 20 to 255 as the count nears n: with n at 50, a count of 10 gives
        // 67.
        const double saturationFactor = 235.0 / n;
        double valueFactor = 0;
        if (mHistogramColourValueScale == ValueLinear)
            valueFactor = (v - 255) / n;
        else if (mHistogramColourValueScale == ValueLinearToOneFifth)
            valueFactor = (v - 255) / (n * 0.2);
        if (yTop <= yBottom) {
            // Each bin's colour once, then its rows.
            binColours.resize(size_t(binCount));
            for (int b = 0; b < binCount; ++b) {
                const int count = bins.at(b).count;
                if (count == 0) {
                    binColours[size_t(b)] = white;
                    continue;
                }
                const int saturation = mHistogramColourSaturationScale == SaturationLinear
                    ? std::clamp(roundedPixels(saturationFactor * count + 20), 0, 255)
                    : s20;
                const int value =
                    mHistogramColourValueScale == ValueLinear || count <= n * 0.2
                    ? std::clamp(roundedPixels(count * valueFactor + 255), 0, 255)
                    : v;
                binColours[size_t(b)] = canvas.hsv(saturation, value);
            }
            // Rows from y0 on, so the bin's quotient is not negative and
            // truncates as it floors; at most the bin count.
            QRgb *column = canvas.pixels + x;
            const size_t stride = size_t(canvas.stride);
            // Starts one row below the top and stops before the bottom, as those two rows take the
            // edge colour.
            for (int r = std::max(yTop + 1, border); r < yBottom; ++r) {
                // The top row holds the highest bin, so the index runs backwards. With y0 at -20,
                // y1 at 80 and 50 bins, row 10 gives 15 and so bin 34.
                const int bin = binCount - 1 - int((r - y0) * k);
                // As an unsigned number -1 becomes huge, so one comparison catches an index off
                // either end.
                column[size_t(r) * stride] =
                    unsigned(bin) < unsigned(binCount) ? binColours[size_t(bin)] : white;
            }
            if (yTop >= border)
                canvas.set(x, yTop, edgeColour);
            if (yBottom >= border)
                canvas.set(x, yBottom, edgeColour);
        }
        canvas.softEdges(x, yTop, yBottom, border, s20, v);
    }
}
