/*
 * Draws MetricViewGraph off screen over small made-up models and checks its pixels, its mapping
 * between time, samples and rows, its selection statistics and its texts. Tests describe samples
 * in a plain struct, makeModel() turns them into a MetricModel, and the fixture ties model,
 * profile data and graph together. The usual case is ten samples over 1000 ms on 100 by 52 pixels,
 * so a sample covers 100 ms and ten columns. Values run upwards from base row 51 to row 1, which
 * is 50 rows of graph.
 */
#include "platform/texteditor/schemes/texteditorconstants.h"
#include "profiler/analysis/lumdiffdata.h"
#include "profiler/profile/metricmodel.h"
#include "profiler/profile/words/lumdiffutil.h"
#include "profiler/timelines/graphs/metricviewgraph.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// One time step of a metric. It is filled by position in several tests, so the order of the fields
// must not change: min, mean, max, sd, defined, bins, low, high.
struct Sample
{
    double min = 0;
    double mean = 0;
    double max = 0;
    double sd = 0;
    bool defined = true;
    // Counts from the lowest bin upwards. Left empty, the sample has no histogram and is drawn as
    // a shaded band.
    QList<int> bins = {};
    // The histogram's bounds, which the bins share evenly: two bins over 0 to 10 cover 0 to 5 and
    // 5 to 10.
    double low = 0;
    double high = 0;
};

Sample band(double min, double mean, double max, double sd)
{
    Sample s;
    s.min = min;
    s.mean = mean;
    s.max = max;
    s.sd = sd;
    return s;
}

std::unique_ptr<MetricModel> makeModel(const QVector<Sample> &samples,
                                       const QString &units = QStringLiteral("B"),
                                       const QString &id = QStringLiteral("memory"))
{
    MetricModelDisplayOptions options;
    options.metricId = id;
    options.name = QStringLiteral("Memory");
    options.displayName = QStringLiteral("Memory");
    options.description = QStringLiteral("Memory in use");
    options.displayUnits = units;
    options.significantFigures = 3;
    options.decimalPlaces = 0;
    MetricModelCollectionDetails details;
    // The percentage flag follows from the unit, so a test gets the fixed axis to 100 and the
    // tooltip without totals just by passing "%".
    details.percentage = units == QLatin1String("%");
    auto model = std::make_unique<MetricModel>(samples.size(), options, details, 16, nullptr);
    int rank = 0;
    // Undefined samples are appended too, so that a sample's index still matches its place in
    // time.
    for (const Sample &s : samples) {
        QList<MetricHistogram::BinValue> bins;
        for (int count : s.bins) {
            MetricHistogram::BinValue bin;
            bin.count = count;
            bins.append(bin);
        }
        // Sample i has its minimum on rank i and its maximum on rank i + 1, so a reported rank
        // tells which sample it came from. The last argument, four times the maximum, is the total
        // over all ranks.
        model->appendSample(s.defined, SampleValue(s.min), SampleValue(s.max), rank, rank + 1,
                            SampleValue(s.mean), SampleValue(s.sd),
                            MetricHistogram(bins, SampleValue(s.low), SampleValue(s.high)),
                            SampleValue(s.max * 4));
        ++rank;
    }
    return model;
}

QVector<Sample> flat(int count, double min, double max)
{
    // The mean lies midway and the deviation is a quarter of the range: 2 to 6 gives mean 4 and
    // s.d. 1, and equal bounds give s.d. 0.
    return QVector<Sample>(count, band(min, (min + max) / 2, max, (max - min) / 4));
}

QVector<Sample> histograms(int count, const QList<int> &bins)
{
    // The classical values agree with the histogram bounds of 0 to 10, so both ways of drawing
    // share one vertical scale.
    return QVector<Sample>(count, Sample {0, 5, 10, 1, true, bins, 0, 10});
}

// A graph over a model, one profile of `durationMs` (or a comparison with a
// baseline of `baselineSamples` over `baselineMs`).
struct Fixture
{
    // Model and profile data have to be set before the selection, since its statistics are taken
    // from the samples it covers.
    Fixture(std::unique_ptr<MetricModel> m, qint64 durationMs = 1000, int width = 100,
            int height = 52, int baselineSamples = 0, qint64 baselineMs = 0)
        : model(std::move(m))
        , data(model->rowCount(), baselineSamples, durationMs, baselineMs)
    {
        // A frame would take pixels from the drawing area and shift the columns and rows that the
        // tests count on.
        graph.setFrameShape(QFrame::NoFrame);
        graph.resize(width, height);
        graph.show();
        graph.setLumDiffData(&data);
        // A comparison shares one time axis, so it ends with the longer of the two profiles and
        // not with the current one.
        const qint64 end = baselineSamples > 0 ? data.getMaxDisplayTimeMs() : durationMs;
        graph.setTimeRange(0, end, QDateTime());
        graph.setModel(model.get());
        // The end of a selection is inclusive: 0 to 999 covers the whole run of 1000 ms.
        graph.setSelectedDisplayTime(0, end - 1);
    }
    // Converts the whole graph on each call, so code that reads many pixels should keep one image.
    QImage picture() const { return graph.offscreenGraph().toImage(); }
    QColor background() const { return graph.backgroundColour(); }

    // Members are initialised in this order, and the row count for the profile data is read from
    // the model, so the model must come first. The graph is last and is destroyed first, as it was
    // given the addresses of the other two.
    std::unique_ptr<MetricModel> model;
    LumDiffData data;
    MetricViewGraph graph;
};

QRgb hsv(int h, int s, int v)
{
    // Fully opaque, in the form QImage::pixel() returns for opaque pixels.
    return QColor::fromHsv(h, s, v).rgba();
}

bool isBackground(const Fixture &f, int x, int y)
{
    // rgb() leaves out the alpha value, so a translucent background has to be checked in another
    // way.
    return f.picture().pixelColor(x, y).rgb() == f.background().rgb();
}

} // namespace

// Needed for addColumn() and QFETCH to carry the type in a QVariant. The macro specialises a Qt
// template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QVector<Sample>)

class tst_MetricViewGraph : public QObject
{
    Q_OBJECT

private slots:
    void percentageAxisReachesHundred();
    void negativeValuesPutBaseAtMinimum();
    void sampleWithoutDataKeepsBackground();
    void wideSamplesDrawAsNarrowOnes();
    void flatSampleShadesOnlyTheMean();
    void unknownColourDrawsBlue();
    void schemeStyleGivesColours();
    void translucentBackgroundKeepsItsColour();
    void histogramBinAt_data();
    void histogramBinAt();
    void histogramCellsTakeCountColours();
    void emptySelectionNormalisationCountsAsOne();
    void shorterProfileEndsInGap();
    void comparisonTimesStaySixtyFourBit();
    void sampleRanges();
    void selectionStatistics();
    void visibleBinCountFollowsWindow();
    void verticalRangeLabels();
    void badInputDrawsWithoutCrash_data();
    void badInputDrawsWithoutCrash();

    void detailsAllRanks();
    void detailsRanged();
    void histogramDetailsSingular();
    void histogramDetailsOutside();
    void tooltipOfWholeRunHasNoOverall();
    void tooltipOfPartHasOverall();
    void percentageHasNoTotals();
    void tooltipWithoutData();
    void comparisonDifference_data();
    void comparisonDifference();
    void dataRangeDetail();
};

void tst_MetricViewGraph::percentageAxisReachesHundred()
{
    Fixture f(makeModel(flat(10, 5, 5), QStringLiteral("%")));
    const GraphDrawData d = f.graph.graphDrawData();
    // The data reach only 5, yet the axis goes to 100, which gives 50 rows / 100 = 0.5 pixels per
    // unit.
    QCOMPARE(d.maxValue, 100.0);
    QCOMPARE(d.graphHeight, 50);
    QCOMPARE(d.pixelsPerValue, 0.5);
    // 5 lies round(2.5) = 3 rows above the base row 51; 100 would be row 1.
    QVERIFY(!isBackground(f, 20, 48));
    // Row 45 is 6 rows above the base and stands for 6 / 0.5 = 12, well above the data.
    QVERIFY(isBackground(f, 20, 45));
    QCOMPARE(d.maxValue * d.pixelsPerValue, 50.0);
}

void tst_MetricViewGraph::negativeValuesPutBaseAtMinimum()
{
    Fixture f(makeModel(flat(10, -10, 10)));
    const GraphDrawData d = f.graph.graphDrawData();
    // The range is 20, so a unit takes 50 / 20 = 2.5 rows, and the base row stands for -10 and not
    // for zero.
    QCOMPARE(d.minValue, -10.0);
    QCOMPARE(f.graph.verticalPanValueOffset(), -10.0);
    // The minimum lies on the base row, the maximum on row 1.
    QVERIFY(!isBackground(f, 50, 51));
    QVERIFY(!isBackground(f, 50, 1));
    QVERIFY(!isBackground(f, 50, 0)); // the soft edge above the band
}

// Zoomed in, each column of a sample is the column the sample gets drawn one
// column wide.
void tst_MetricViewGraph::wideSamplesDrawAsNarrowOnes()
{
    QVector<Sample> samples;
    // Range, mean and deviation differ from sample to sample, and two special cases are mixed in:
    // one sample without data and one with a single value.
    for (int i = 0; i < 10; ++i)
        samples << band(10 * i, 10 * i + 30, 10 * i + 60, 5 + i);
    samples[3].defined = false;
    samples[6] = band(40, 40, 40, 0);
    // Ten samples on 10 columns and on 100 columns: column x of the wide picture belongs to sample
    // x / 10, which is column x / 10 of the narrow one.
    Fixture narrow(makeModel(samples), 1000, 10);
    Fixture wide(makeModel(samples), 1000, 100);
    const QImage one = narrow.picture();
    const QImage ten = wide.picture();
    QCOMPARE(one.height(), ten.height());
    for (int x = 0; x < ten.width(); ++x) {
        for (int y = 0; y < ten.height(); ++y)
            QCOMPARE(ten.pixel(x, y), one.pixel(x / 10, y));
    }
}

void tst_MetricViewGraph::sampleWithoutDataKeepsBackground()
{
    QVector<Sample> samples = flat(10, 0, 10);
    samples[3].defined = false;
    Fixture f(makeModel(samples));
    // Column 35 lies in the middle of sample 3, which covers columns 30 to 39. Column 45 further
    // down belongs to sample 4, which has data.
    for (int y = 0; y < 52; ++y)
        QVERIFY2(isBackground(f, 35, y), qPrintable(QString::number(y)));
    QVERIFY(!isBackground(f, 45, 30));
}

void tst_MetricViewGraph::flatSampleShadesOnlyTheMean()
{
    // The deviation is 0 although the range is not. The density is then 1 at the mean and 0
    // elsewhere, so one row is strongly shaded and the rest get the least saturation.
    Fixture f(makeModel(QVector<Sample>(10, band(0, 5, 10, 0))));
    const QImage picture = f.picture();
    // Value 5 lies on row 51 - 25 = 26: the mean row; rows between carry the
    // least saturation, 16.
    QCOMPARE(picture.pixel(10, 26), hsv(200, 196, qRound(255 * 0.6)));
    // The maximum has its own outline row, darkened to 0.7 where the mean row has 0.6.
    QCOMPARE(picture.pixel(10, 1), hsv(200, 196, qRound(255 * 0.7)));
    QCOMPARE(picture.pixel(10, 10), hsv(200, 16, 255));
    QCOMPARE(picture.pixel(10, 40), hsv(200, 16, 255));
}

void tst_MetricViewGraph::unknownColourDrawsBlue()
{
    Fixture f(makeModel(flat(10, 0, 10)));
    // Must be registered before the call that warns. The text has to match exactly, and the test
    // fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg,
                         "'bogus' is not a known colour. Simple colour names such as 'red' are "
                         "supported, as are names from the colour scheme XML files in "
                         "resource/styles/ such as 'SpecialLine5'. Defaulting to blue.");
    f.graph.setColourScheme(TextEditor::ColorScheme(), QStringLiteral("bogus"));
    QCOMPARE(f.graph.graphColour(), QColor(Qt::blue));
    // Hue is compared and not the whole colour, because saturation and brightness vary with the
    // density.
    QCOMPARE(f.picture().pixelColor(50, 30).hsvHue(), QColor(Qt::blue).hsvHue());

    f.graph.setColourScheme(TextEditor::ColorScheme(), QStringLiteral("red"));
    QCOMPARE(f.graph.graphColour(), QColor(Qt::red));
}

void tst_MetricViewGraph::schemeStyleGivesColours()
{
    Fixture f(makeModel(flat(10, 0, 10)));
    TextEditor::ColorScheme scheme;
    TextEditor::Format format;
    // The foreground of the named style becomes the graph colour and its background that of the
    // graph.
    format.setForeground(QColor(10, 200, 30));
    format.setBackground(QColor(250, 250, 200));
    scheme.setFormatFor(TextEditor::Constants::styleFromName("SpecialLine5"), format);
    f.graph.setColourScheme(scheme, QStringLiteral("SpecialLine5"));
    QCOMPARE(f.graph.graphColour(), QColor(10, 200, 30));
    QCOMPARE(f.graph.backgroundColour(), QColor(250, 250, 200));
    QVERIFY(!isBackground(f, 5, 30));
}

void tst_MetricViewGraph::translucentBackgroundKeepsItsColour()
{
    QVector<Sample> samples = flat(10, 0, 10);
    // Sample 5 covers columns 50 to 59, so column 55 shows the bare background.
    samples[5].defined = false;
    Fixture f(makeModel(samples));
    f.graph.setColourScheme(QColor(Qt::red), QColor(0, 0, 255, 128));
    const QColor shown = f.picture().pixelColor(55, 20);
    // Alpha stays at 128 and blue at 255: the picture has to start out transparent, as drawing on
    // an opaque ground would mix the two colours.
    QCOMPARE(shown.alpha(), 128);
    QCOMPARE(shown.blue(), 255);
    QCOMPARE(shown.red(), 0);
}

void tst_MetricViewGraph::histogramBinAt_data()
{
    QTest::addColumn<bool>("withHistograms");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("bin");
    // Values 0..10 over rows 51..1 (5 pixels per unit); two bins of 25 rows.
    QTest::newRow("above the maximum") << true << 0 << -2;
    // Row 5 stands for (51 - 5) / 5 = 9.2, in the bin from 5 to 10; row 40 stands for 2.2, in the
    // bin from 0 to 5.
    QTest::newRow("top bin") << true << 5 << 1;
    QTest::newRow("bottom bin") << true << 40 << 0;
    QTest::newRow("below the minimum") << true << 51 << -1;
    QTest::newRow("no histograms") << false << 20 << -3;
}

void tst_MetricViewGraph::histogramBinAt()
{
    QFETCH(bool, withHistograms);
    QFETCH(int, y);
    QFETCH(int, bin);
    Fixture f(makeModel(withHistograms ? histograms(10, {3, 5}) : flat(10, 0, 10)));
    QCOMPARE(f.graph.histogramBinAt(2, y), bin);
}

void tst_MetricViewGraph::histogramCellsTakeCountColours()
{
    Fixture f(makeModel(histograms(10, {3, 5})));
    const QImage picture = f.picture();
    // Normalised by the run's largest count, 5: the full bin is the graph
    // colour's saturation 255, the other lighter.
    QCOMPARE(picture.pixel(10, 10), hsv(200, 255, 255));
    // Saturation grows linearly from 20 to 255 with the count: 235 / 5 * 3 + 20 = 161 for a count
    // of 3.
    QCOMPARE(picture.pixel(10, 40), hsv(200, qRound(235.0 / 5 * 3 + 20), 255));
    // The outline of the maximum is drawn over the top bin, so row 1 has the outline's colour.
    QCOMPARE(picture.pixel(10, 1), hsv(200, 196, qRound(255 * 0.7)));
}

void tst_MetricViewGraph::emptySelectionNormalisationCountsAsOne()
{
    Fixture f(makeModel(histograms(10, {3, 5})));
    // A selection of one sample has no selection bin count: a reference of
    // 0 counts as 1.
    f.graph.setSelectedDisplayTime(0, 50);
    // 0 to 50 ms touches sample 0 alone, and the count for such a selection is 0. Taken as it is,
    // that would be a division by zero.
    QCOMPARE(f.graph.selectionMaxBinCount(), 0);
    f.graph.setHistogramColourNormalisation(MetricViewGraph::NormaliseSelection);
    f.graph.setVerticalAutoZoomEnabled(true);
    QCOMPARE(f.graph.verticalZoomMultiplier(), 1.0);
    const QImage picture = f.picture();
    // Measured against 1, the counts 3 and 5 are both over the reference, and the saturation stops
    // at 255 for either.
    QCOMPARE(picture.pixel(10, 10), hsv(200, 255, 255));
    QCOMPARE(picture.pixel(10, 40), hsv(200, 255, 255));
}

void tst_MetricViewGraph::shorterProfileEndsInGap()
{
    // The current profile lasts 1 s, the baseline 2 s: the right half of the
    // current graph is past its end.
    Fixture f(makeModel(flat(10, 0, 10)), 1000, 100, 52, 20, 2000);
    // 1 s out of 2 s gives a factor of 0.5; the bound leaves a little room for rounding.
    QVERIFY(f.graph.lumDiffGlyphScalingFactor() < 0.51);
    QImage expected(100, 52, QImage::Format_ARGB32);
    expected.fill(f.background().rgba());
    {
        // The fills are in the order in which they must lie on top of each other: background,
        // solid gap colour, pattern.
        QPainter painter(&expected);
        painter.fillRect(expected.rect(), LUMDiffUtil::gapBackgroundSolid());
        painter.fillRect(expected.rect(), LUMDiffUtil::gapBackgroundPattern());
    }
    const QImage picture = f.picture();
    // Starts at 60 to keep clear of the profile's end near column 50. The steps take a grid of
    // points, enough to meet the pattern in different places.
    for (int x = 60; x < 100; x += 7) {
        for (int y = 0; y < 52; y += 5)
            QCOMPARE(picture.pixel(x, y), expected.pixel(x, y));
    }
    QVERIFY(!isBackground(f, 20, 30));
}

void tst_MetricViewGraph::comparisonTimesStaySixtyFourBit()
{
    // 30 days are 2,592,000,000 ms, more than a 32-bit int can hold. The first factor is made
    // 64-bit so that the product does not overflow on the way.
    const qint64 month = qint64(30) * 24 * 3600 * 1000;
    Fixture f(makeModel(flat(10, 0, 10)), month, 100, 52, 10, month);
    QVERIFY(f.graph.displayTimeAt(99) > std::numeric_limits<int>::max());
    // Positions outside the graph are clamped: past the right edge to the end of the visible time,
    // left of the edge to 0.
    QCOMPARE(f.graph.displayTimeAt(1000), f.graph.visibleDisplayTimeMsEnd());
    QCOMPARE(f.graph.displayTimeAt(-5), qint64(0));
    QCOMPARE(f.graph.offsetOfTimeMs(month / 2, false), 50);
}

void tst_MetricViewGraph::sampleRanges()
{
    // The result is first and one past last. A width of 0 and a range that ends before it starts
    // both still give one sample, so a caller always has something to read in these cases.
    QCOMPARE(MetricViewGraph::sampleRangeForPixel(0, 0, 0, 9), std::make_pair(0, 1));
    QCOMPARE(MetricViewGraph::sampleRangeForPixel(0, 10, 5, 4), std::make_pair(0, 1));
    QCOMPARE(MetricViewGraph::sampleRangeForPixel(3, 100, 0, 9), std::make_pair(0, 1));
    // Ten samples on 5 pixels are 2 per pixel, so pixel 3 covers the samples 6 and 7.
    QCOMPARE(MetricViewGraph::sampleRangeForPixel(3, 5, 0, 9), std::make_pair(6, 8));
    QCOMPARE(MetricViewGraph::sampleAt(99, 100, 0, 9), 9);
    // A position beyond the width gives the last sample, and a width of 0 the first.
    QCOMPARE(MetricViewGraph::sampleAt(150, 100, 0, 9), 9);
    QCOMPARE(MetricViewGraph::sampleAt(5, 0, 0, 9), 0);
    // A deviation of 0 would divide by zero. It is treated as a spike instead: 1 at the mean, 0
    // anywhere else.
    QCOMPARE(MetricViewGraph::normal_pdf(1, 1, 0), 1.0f);
    QCOMPARE(MetricViewGraph::normal_pdf(2, 1, 0), 0.0f);
    QVERIFY(qAbs(MetricViewGraph::normal_pdf(0, 0, 1) - 0.3989423f) < 1e-6f);
}

void tst_MetricViewGraph::selectionStatistics()
{
    QVector<Sample> samples = flat(10, 1, 3);
    samples[4] = band(0.5, 2, 9, 1);
    Fixture f(makeModel(samples));
    // Covers the samples 3, 4 and 5. Sample 4 has both extremes, so the ranks are its own 4 and 5,
    // and its total is 9 * 4 = 36.
    f.graph.setSelectedDisplayTime(300, 599);
    QCOMPARE(f.graph.selectionMin().to_double(), 0.5);
    QCOMPARE(f.graph.selectionMinRank(), 4);
    QCOMPARE(f.graph.selectionMax().to_double(), 9.0);
    QCOMPARE(f.graph.selectionMaxRank(), 5);
    QCOMPARE(f.graph.selectionPeakTotal().to_double(), 36.0);
    const GraphDrawData d = f.graph.graphDrawData();
    QCOMPARE(d.selectionMinValue, 0.5);
    QCOMPARE(d.selectionMaxValue, 9.0);
    QCOMPARE(d.selectionValueRange, 8.5);
}

void tst_MetricViewGraph::visibleBinCountFollowsWindow()
{
    QVector<Sample> samples = histograms(10, {1, 2});
    // Sample 8 begins at 800 ms, outside the window of 0 to 499 set below, so its count of 7 must
    // drop out of the maximum.
    samples[8].bins = {7, 1};
    Fixture f(makeModel(samples));
    QCOMPARE(f.graph.visibleMaxBinCount(), 7);
    f.graph.setVisibleDisplayTimeMsRange(0, 499);
    QCOMPARE(f.graph.visibleMaxBinCount(), 2);
    // Through the base, too.
    static_cast<AbstractMetricViewGraph &>(f.graph).setVisibleDisplayTimeMsRange(0, 0);
    // After a range of 0 to 0 the whole run counts again, which brings back the 7.
    QCOMPARE(f.graph.visibleMaxBinCount(), 7);
}

void tst_MetricViewGraph::verticalRangeLabels()
{
    Fixture f(makeModel(flat(10, 0, 10)));
    QSignalSpy labels(&f.graph, &MetricViewGraph::verticalRangeLabelsChanged);
    // Twice the zoom shows half the range, so the top label falls from 10 to 5 while the bottom
    // stays at 0. The signal carries the metric id, then the bottom and the top label.
    f.graph.setVerticalZoomMultiplier(2);
    QCOMPARE(labels.count(), 1);
    QCOMPARE(labels.at(0).at(0).toString(), QStringLiteral("memory"));
    QCOMPARE(labels.at(0).at(1).toString(), QStringLiteral("0"));
    QCOMPARE(labels.at(0).at(2).toString(), QStringLiteral("5"));
}

void tst_MetricViewGraph::badInputDrawsWithoutCrash_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QVector<Sample>>("samples");
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("zoom");
    QTest::newRow("one sample") << flat(1, 0, 10) << 100 << 1.0;
    QTest::newRow("NaN values") << QVector<Sample>(5, band(nan, nan, nan, nan)) << 100 << 1.0;
    QTest::newRow("infinite values")
        << QVector<Sample>(5, band(-inf, 0, inf, inf)) << 100 << 1.0;
    QTest::newRow("no bins") << QVector<Sample>(5, Sample {0, 1, 2, 1, true, {}, 0, 2}) << 100
                             << 1.0;
    // Lowest and highest value are equal, so neither the axis nor the bins have any height to
    // divide by.
    QTest::newRow("equal bounds")
        << QVector<Sample>(5, Sample {2, 2, 2, 0, true, {4, 4}, 2, 2}) << 100 << 1.0;
    QTest::newRow("NaN histogram")
        << QVector<Sample>(5, Sample {nan, nan, nan, 0, true, {4}, nan, nan}) << 100 << 1.0;
    QTest::newRow("one pixel") << flat(50, 0, 10) << 1 << 1.0;
    QTest::newRow("no pixels") << flat(50, 0, 10) << 0 << 1.0;
    // At 5 rows per unit this zoom puts the value 10 about 5 * 10^10 rows up, far outside the
    // range of an int.
    QTest::newRow("zoom of 10^9") << flat(50, 0, 10) << 100 << 1e9;
    QTest::newRow("histograms zoomed") << histograms(50, {1, 9}) << 100 << 1e9;
}

void tst_MetricViewGraph::badInputDrawsWithoutCrash()
{
    QFETCH(QVector<Sample>, samples);
    QFETCH(int, width);
    QFETCH(double, zoom);
    Fixture f(makeModel(samples), 1000, width);
    f.graph.setVerticalZoomMultiplier(zoom);
    // Drawing is asked for directly, so it runs with the zoomed values whatever the event loop
    // does.
    f.graph.redrawGraph();
    f.graph.setSelectedDisplayTime(100, 400);
    // Goes two columns past either edge, so even a graph of width 0 is probed at four positions.
    for (int x = -2; x < width + 2; ++x) {
        const int sample = f.graph.sampleAt(x);
        // The sample has to be a usable index wherever the mouse is, as callers pass it straight
        // on to the model.
        QVERIFY(sample >= 0 && sample < samples.size());
        f.graph.histogramBinAt(sample, 20);
        f.graph.detailsString(sample, f.graph.histogramBinAt(sample, 20));
        QVERIFY(f.graph.displayTimeAt(x) >= 0);
    }
    // Rows out of range.
    for (int sample : {-5, -1, int(samples.size()), 1000}) {
        // These texts are not compared; the calls just have to return for rows before the first
        // and from one past the last.
        f.graph.detailsString(sample, 0);
        f.graph.classicalDetailsString(sample);
        f.graph.histogramDetailsString(sample, 0);
        QVERIFY(f.graph.histogramBinAt(sample, 20) >= -3);
    }
    QVERIFY(!f.graph.tooltip(nullptr).isEmpty());
    f.graph.dataRangeDetailString(nullptr);
    // Grabbing the widget runs its paint code as well, which the off-screen picture alone need not
    // do.
    QVERIFY(f.graph.grab().size().isValid());
}

void tst_MetricViewGraph::detailsAllRanks()
{
    Fixture f(makeModel(flat(10, 4, 4)));
    // The time is the start of sample 2 and the percentage its end, (2 + 1) / 10. Minimum and
    // maximum are equal, so one value is given for all ranks; the bin code -3 selects this text
    // without a histogram.
    QCOMPARE(f.graph.detailsString(2, -3),
             QStringLiteral("0.200s, 30.0%: Memory <strong>4</strong> B (all ranks)"));
}

void tst_MetricViewGraph::detailsRanged()
{
    Fixture f(makeModel(flat(10, 2, 6)));
    // s.d. is (6 - 2) / 4 = 1, and the ranks 0 and 1 are those makeModel() gives to the first
    // sample.
    QCOMPARE(f.graph.classicalDetailsString(0),
             QStringLiteral("0.000s, 10.0%: Memory ranged from <strong>2</strong> B (rank 0) to "
                            "<strong>6</strong> B (rank 1) with mean <strong>4</strong> B and "
                            "s.d. <strong>1</strong> B"));
}

void tst_MetricViewGraph::histogramDetailsSingular()
{
    // The counts 1 and 5 bring out both forms of the word, "rank" and "ranks". The bounds in the
    // text are those of the bin and not of the sample.
    Fixture f(makeModel(histograms(10, {1, 5})));
    const QString text = f.graph.detailsString(1, 0);
    QVERIFY2(text.endsWith(QStringLiteral(
                 " | <strong>1</strong> rank from <strong>0</strong> B to <strong>5</strong> B")),
             qPrintable(text));
    QVERIFY(text.startsWith(QStringLiteral("0.100s, 20.0%: Memory: mean <strong>5</strong> B, "
                                           "range <strong>0</strong> B (rank 1) to")));
    QVERIFY(f.graph.detailsString(1, 1).endsWith(QStringLiteral(
        " | <strong>5</strong> ranks from <strong>5</strong> B to <strong>10</strong> B")));
}

void tst_MetricViewGraph::histogramDetailsOutside()
{
    Fixture f(makeModel(histograms(10, {1, 5})));
    // Outside the histogram the text names the bound that was passed and counts 0 ranks there.
    QVERIFY(f.graph.detailsString(1, -1).endsWith(
        QStringLiteral(" | <strong>0</strong> ranks less than <strong>0</strong> B")));
    QVERIFY(f.graph.detailsString(1, -2).endsWith(
        QStringLiteral(" | <strong>0</strong> ranks greater than <strong>10</strong> B")));
}

void tst_MetricViewGraph::tooltipOfWholeRunHasNoOverall()
{
    Fixture f(makeModel(flat(10, 2, 6)));
    // The fixture selects the whole run. Overall and selection would then be the same, so the
    // tooltip has one table without headings.
    QVERIFY(f.graph.isSelectingAll());
    const QString text = f.graph.tooltip(nullptr);
    QVERIFY(text.startsWith(QStringLiteral("<nobr>Memory in use</nobr><table")));
    QVERIFY(!text.contains(QStringLiteral("Overall:")));
    QVERIFY(!text.contains(QStringLiteral("Selection:")));
    QVERIFY(text.contains(QStringLiteral("Peak total summed over all ranks")));
    QVERIFY(!text.contains(QStringLiteral("<br/>")));
    QVERIFY(text.endsWith(QStringLiteral("</table>")));
}

void tst_MetricViewGraph::tooltipOfPartHasOverall()
{
    Fixture f(makeModel(flat(10, 2, 6)));
    // Half the run is selected, so the overall values come first, then an empty row, then those of
    // the selection.
    f.graph.setSelectedDisplayTime(0, 499);
    const QString text = f.graph.tooltip(nullptr);
    QVERIFY(text.contains(QStringLiteral("<strong>Overall:</strong>")));
    QVERIFY(text.indexOf(QStringLiteral("Overall:")) < text.indexOf(QStringLiteral("Selection:")));
    QVERIFY(text.contains(QStringLiteral("<tr/>")));
    // The minimum of 2 occurs in all ten samples on different ranks; the earliest one, on rank 0,
    // is named.
    QVERIFY(text.contains(QStringLiteral("<strong>2</strong> B (rank 0)")));
}

void tst_MetricViewGraph::percentageHasNoTotals()
{
    Fixture f(makeModel(flat(10, 2, 6), QStringLiteral("%")));
    // Part of the run is selected so that both sections are built, and neither may show a total.
    f.graph.setSelectedDisplayTime(0, 499);
    const QString text = f.graph.tooltip(nullptr);
    QVERIFY(!text.contains(QStringLiteral("Peak total")));
    QVERIFY(!text.contains(QStringLiteral("Cumulative total")));
    QVERIFY(text.contains(QStringLiteral("Minimum")));
}

void tst_MetricViewGraph::tooltipWithoutData()
{
    QVector<Sample> samples(3, Sample());
    for (Sample &s : samples)
        s.defined = false;
    // The samples still take up three rows, but none is defined, so the graph counts as empty.
    // With this metric id the tooltip leaves out the description given to the model.
    Fixture f(makeModel(samples, QStringLiteral("B"), QStringLiteral("rapl_power")));
    QVERIFY(f.graph.isEmpty());
    const QString text = f.graph.tooltip(nullptr);
    QVERIFY(text.endsWith(QStringLiteral("<br/><br/>No data is available for this metric.")));
    QVERIFY(!text.contains(QStringLiteral("Memory in use")));
    QCOMPARE(f.graph.dataRangeDetailString(nullptr), QString());
    QCOMPARE(f.graph.classicalDetailsString(0), QString());
}

void tst_MetricViewGraph::comparisonDifference_data()
{
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("baseline");
    QTest::addColumn<QString>("difference");
    // Equal values leave the difference empty instead of showing a zero. Otherwise the sign stands
    // outside the bold number.
    QTest::newRow("alike") << 4.0 << 4.0 << QString();
    QTest::newRow("current larger") << 6.0 << 4.0 << QStringLiteral("+<strong>2</strong>");
    QTest::newRow("baseline larger") << 4.0 << 7.0 << QStringLiteral("-<strong>3</strong>");
}

void tst_MetricViewGraph::comparisonDifference()
{
    QFETCH(double, current);
    QFETCH(double, baseline);
    QFETCH(QString, difference);
    Fixture f(makeModel(flat(10, 1, 1)));
    Fixture b(makeModel(flat(10, 1, 1)));
    // A rank of -1 leaves the rank out of the cell, so the expected cells hold just the value.
    const QString row = f.graph.constructTooltipTableRow(
        QStringLiteral("Mean"), SampleValue(current), -1, SampleValue(baseline), -1, 0,
        f.model.get(), b.model.get());
    // The expected row is built with the same helper, so the test is about the values and the
    // difference handed to it and not about the layout of the table.
    const QString expected = LUMDiffUtil::tooltipTableRow(
        QStringLiteral("Mean"), QStringLiteral("<strong>%1</strong>").arg(current), false, true,
        QStringLiteral("<strong>%1</strong>").arg(baseline), difference, f.graph.palette());
    QCOMPARE(row, expected);
}

void tst_MetricViewGraph::dataRangeDetail()
{
    Fixture f(makeModel(flat(10, 2, 6)));
    Fixture b(makeModel(flat(10, 1, 3)));
    QCOMPARE(f.graph.dataRangeDetailString(nullptr),
             QStringLiteral("Memory <strong>4</strong> B"));
    // The means are 4 and 2, so the difference is +2. It is measured from the graph passed in to
    // the one asked.
    QCOMPARE(f.graph.dataRangeDetailString(&b.graph),
             QStringLiteral("Memory <strong>4</strong> B (+<strong>2</strong> B)"));
    // Compared with itself the difference is 0, and the brackets are left out as they are without
    // a second graph.
    QCOMPARE(f.graph.dataRangeDetailString(&f.graph), QStringLiteral("Memory <strong>4</strong> B"));
    const QString row = f.graph.dataRangeTooltipTableRowString(&b.graph);
    QVERIFY(row.contains(QStringLiteral("Memory:")));
}

QTEST_MAIN(tst_MetricViewGraph)
#include "tst_metricviewgraph.moc"
