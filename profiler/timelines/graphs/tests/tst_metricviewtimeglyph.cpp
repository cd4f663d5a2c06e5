/*
 * Checks one row widget that draws a metric's hits per sample: its painting, its vertical scale,
 * its tooltip texts and its mapping between pixels, samples and times. Each test builds a Fixture,
 * which joins a LumDiffData time line to a row of 100 by 40 pixels, and most then hand the row
 * synthetic data from glyphOf. The expected tooltips are put together from the same helpers and
 * from the glyph's own detailsString, so the tests pin how the parts are combined and not their
 * wording. Pixel and sample expectations follow from round numbers: by default 10 samples span
 * 1000 ms, so a sample lasts 100 ms and is 10 pixels wide.
 */
#include "profiler/analysis/lumdiffdata.h"
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/cputimeglyphdata.h"
#include "profiler/profile/words/lumdiffutil.h"
#include "profiler/timelines/graphs/metricviewgraph.h"
#include "profiler/timelines/graphs/metricviewtimeglyph.h"
#include "profiler/timelines/graphs/metricviewuserguidesnippets.h"

#include <QtTest>

namespace {

CategoryRef category(const char *name)
{
    return ApplicationActivityCategoryPhylum::instance().findCategoryWithDebugName(
        QLatin1String(name));
}

// Every sample holds `hits` MPI hits of a capacity of 16; the sample at
// `rescaledAt` is marked rescaled to a capacity of 8.
CpuTimeGlyphData glyphOf(int samples, float hits, int rescaledAt = -1)
{
    CpuTimeGlyphData glyph;
    glyph.samples = SparseArray<TimeGlyphHitCounts>(samples);
    for (int s = 0; s < samples; ++s) {
        TimeGlyphHitCounts record;
        record.unset = false;
        record.maxHits = s == rescaledAt ? 8 : 16;
        record.rescaled = s == rescaledAt;
        record.hits.insert(category("MPI_P2P_MAIN_THREAD"), hits);
        // The totals are built from the very records that are stored, so both describe the same
        // hits.
        glyph.samples.findOrInsert(s) = record;
        glyph.totals += record;
    }
    // Every sample counts with 16 here, also the rescaled one whose own maxHits is 8; 10 samples
    // give 160. The cast makes the product a 64-bit one.
    glyph.maximumPotentialHits = qint64(16) * samples;
    return glyph;
}

// Sets up a shown row whose time range and selection cover the whole run. Without baseline samples
// the run ends at durationMs, otherwise at the longest display time that the time line reports for
// the pair.
struct Fixture
{
    explicit Fixture(int samples = 10, qint64 durationMs = 1000, int baselineSamples = 0,
                     qint64 baselineMs = 0)
        : data(samples, baselineSamples, durationMs, baselineMs)
        , row(nullptr, nullptr, true)
    {
        // Without a frame the whole 100 by 40 pixels are drawing area, which the pixel positions
        // in the tests rely on.
        row.setFrameShape(QFrame::NoFrame);
        row.resize(100, 40);
        row.show();
        row.setLumDiffData(&data);
        const qint64 end = baselineSamples > 0 ? data.getMaxDisplayTimeMs() : durationMs;
        row.setTimeRange(0, end, QDateTime());
        // The end of the selection is inclusive: 1000 ms select 0 to 999. A fixture of 0 ms
        // selects 0 to -1, which is no valid range.
        row.setSelectedDisplayTime(0, end - 1);
    }
    // Declared before the row, which is given a pointer to it: members are destroyed in reverse
    // order, so the time line outlives the row.
    LumDiffData data;
    MetricViewTimeGlyph row;
};

} // namespace

class tst_MetricViewTimeGlyph : public QObject
{
    Q_OBJECT

private slots:
    void emptyUntilData();
    void paintsTheGlyph();
    void delegateIsSetUp();
    void scaleFromCapacity();
    void tooltipWithoutBaseline();
    void tooltipWithBaseline();
    void tooltipOfPart();
    void detailsPastTheLastSample();
    void positionsStayVisible();
    void selectionDetailsOfInvalidRanges();
    void comparisonStateReachesThePainter();
};

// A row that has a time line but no glyph must answer every query here with a neutral value.
// Neither refresh() nor the paint forced by grab() may create the off-screen picture while there
// is nothing to draw.
void tst_MetricViewTimeGlyph::emptyUntilData()
{
    Fixture f;
    QVERIFY(f.row.isEmpty());
    QCOMPARE(f.row.numSamples(), 0);
    QCOMPARE(f.row.offsetOfSample(3, false), 0);
    QCOMPARE(f.row.offsetOfTimeMs(500, false), 0);
    QCOMPARE(f.row.histogramBinAt(0, 5), -3);
    QVERIFY(!f.row.indexAt(QPoint(5, 5)).isValid());
    f.row.refresh();
    QVERIFY(f.row.offscreenGraph().isNull());
    QVERIFY(f.row.grab().size().isValid());
    QVERIFY(f.row.offscreenGraph().isNull());
    // timeGlyph() returns a reference, so an object must stand behind it even before setTimeGlyph;
    // the cast checks its concrete type.
    QVERIFY(dynamic_cast<const CpuTimeGlyphData *>(&f.row.timeGlyph()));
}

void tst_MetricViewTimeGlyph::paintsTheGlyph()
{
    Fixture f;
    f.row.setTimeGlyph(glyphOf(10, 8), QStringLiteral("bigglyph_core_usage"));
    QCOMPARE(f.row.metricId(), QStringLiteral("bigglyph_core_usage"));
    QVERIFY(!f.row.isEmpty());
    QCOMPARE(f.row.numSamples(), 10);
    const QImage picture = f.row.offscreenGraph().toImage();
    QCOMPARE(picture.size(), QSize(100, 40));
    // Half the capacity: the bars fill the lower half.
    QVERIFY(picture.pixel(50, 2) != picture.pixel(50, 37));
    // 8 of 16 hits on 40 pixels put the top edge of the bars at row 20. Rows 18 and 22 lie just
    // above and below it, so a small error in the scale shows up here.
    QCOMPARE(picture.pixel(50, 18), picture.pixel(50, 2));
    QCOMPARE(picture.pixel(50, 22), picture.pixel(50, 37));
    // Columns 3 and 97 belong to samples 0 and 9; equal pixels show that the bars reach across the
    // full width.
    QCOMPARE(picture.pixel(3, 30), picture.pixel(97, 30));
    // The row keeps its own copy.
    const CpuTimeGlyphData other = glyphOf(10, 4);
    f.row.setTimeGlyph(other, QStringLiteral("bigglyph_core_usage"));
    QVERIFY(&f.row.timeGlyph() != &other);
    QCOMPARE(f.row.timeGlyph().samples.at(3).totalHits(), 4.0f);
}

void tst_MetricViewTimeGlyph::delegateIsSetUp()
{
    Fixture f;
    QCOMPARE(f.row.delegate().objectName(), QStringLiteral("MetricViewTimeGlyph::mDelegate"));
    QVERIFY(!f.row.delegate().isShowingText());
    QVERIFY(!f.row.delegate().isUsingPadding());
    QVERIFY(f.row.delegate().drawInsignificant);
}

// Only sample 6 is rescaled. Its 4 hits of 8 weigh as much as 8 of 16, so it alone sets the
// maximum for as long as it is selected.
void tst_MetricViewTimeGlyph::scaleFromCapacity()
{
    Fixture f;
    f.row.setTimeGlyph(glyphOf(10, 4, 6), QStringLiteral("bigglyph_main_thread"));
    GraphDrawData d = f.row.graphDrawData();
    QCOMPARE(d.graphHeight, 40);
    QCOMPARE(d.maxValue, 16.0);
    QCOMPARE(d.valueRange, 16.0);
    QCOMPARE(d.pixelsPerValue, 40.0 / 16);
    // The rescaled sample counts 4 × 16 / 8.
    QCOMPARE(d.selectionMaxValue, 8.0);
    // 0 to 499 ms are samples 0 to 4. Sample 6 drops out and the maximum of the selection falls
    // from 8 to 4.
    f.row.setSelectedDisplayTime(0, 499);
    d = f.row.graphDrawData();
    QCOMPARE(d.selectionMaxValue, 4.0);
    QCOMPARE(d.selectionValueRange, 4.0);
    f.row.setVerticalAutoZoomEnabled(true);
    // The full range of 16 divided by the selected range of 4.
    QCOMPARE(f.row.verticalZoomMultiplier(), 4.0);
}

void tst_MetricViewTimeGlyph::tooltipWithoutBaseline()
{
    Fixture f;
    f.row.setTimeGlyph(glyphOf(10, 8), QStringLiteral("bigglyph_regions"));
    const QString text = f.row.tooltip(nullptr);
    // An empty description makes the lookup return the snippet text alone, which the tooltip must
    // start with.
    const QString snippet = MetricViewUserguideSnippets::instance()->snippetForMetric(
        QStringLiteral("bigglyph_regions"), QString());
    QVERIFY(!snippet.isEmpty());
    QVERIFY(text.startsWith(snippet + LUMDiffUtil::tooltipTableStartElement(false, f.row.palette())));
    QVERIFY(!text.contains(QStringLiteral("<br/>")));
    // The whole run is selected: the selection part only.
    QVERIFY(!text.contains(QStringLiteral("Overall:")));
    QVERIFY(!text.contains(QStringLiteral("Selection:")));
    QVERIFY(text.endsWith(f.row.dataRangeTooltipTableRowString(nullptr)
                          + LUMDiffUtil::tooltipTableEndElement()));
    QCOMPARE(f.row.dataRangeDetailString(nullptr),
             f.row.timeGlyph().detailsString(false, 0, 9, nullptr, -1, -1));
}

void tst_MetricViewTimeGlyph::tooltipWithBaseline()
{
    Fixture f;
    f.row.setTimeGlyph(glyphOf(10, 8), QStringLiteral("bigglyph_regions"));
    // The second fixture only supplies the row to compare with; both fixtures have a time line
    // without baseline samples.
    Fixture b;
    b.row.setTimeGlyph(glyphOf(10, 4), QStringLiteral("bigglyph_regions"));
    const QString comparing = LUMDiffUtil::tooltipTableStartElement(true, f.row.palette());
    QString text = f.row.tooltip(&b.row);
    QVERIFY(text.contains(QStringLiteral("<br/>") + comparing));
    QCOMPARE(f.row.dataRangeTooltipTableRowString(&b.row),
             f.row.timeGlyph().detailsString(true, 0, 9, &b.row.timeGlyph(), 0, 9));

    // Another kind of row still makes a comparison table, without its values.
    MetricViewGraph graph;
    text = f.row.tooltip(&graph);
    QVERIFY(text.contains(QStringLiteral("<br/>") + comparing));
    QCOMPARE(f.row.dataRangeTooltipTableRowString(&graph),
             f.row.timeGlyph().detailsString(true, 0, 9, nullptr, -1, -1));
}

void tst_MetricViewTimeGlyph::tooltipOfPart()
{
    Fixture f;
    f.row.setTimeGlyph(glyphOf(10, 8), QStringLiteral("bigglyph_regions"));
    // At 100 ms a sample, 200 to 499 ms cover samples 2 to 4. A partial selection makes the
    // tooltip show the overall part first and the selection after it.
    f.row.setSelectedDisplayTime(200, 499);
    const QString text = f.row.tooltip(nullptr);
    const QString overall = LUMDiffUtil::tooltipTableSectionHeaderRow(QStringLiteral("Overall:"))
        + f.row.overallDetailsString(true, nullptr) + QStringLiteral("<tr/>")
        + LUMDiffUtil::tooltipTableSectionHeaderRow(QStringLiteral("Selection:"))
        + f.row.timeGlyph().detailsString(true, 2, 4, nullptr, -1, -1);
    QVERIFY(text.contains(overall));
}

void tst_MetricViewTimeGlyph::detailsPastTheLastSample()
{
    Fixture f;
    f.row.setTimeGlyph(glyphOf(10, 8), QStringLiteral("bigglyph_core_usage"));
    // Valid indices are 0 to 9. For 10 and -1 only the time is given, and no sample is read from
    // the glyph.
    QCOMPARE(f.row.detailsString(10, 0), f.row.timeOfSampleString(10));
    QCOMPARE(f.row.detailsString(-1, 0), f.row.timeOfSampleString(-1));
    QCOMPARE(f.row.detailsString(3, 5),
             f.row.timeOfSampleString(3) + QStringLiteral(": ")
                 + f.row.timeGlyph().detailsString(false, 3, 3, nullptr, 0, -1));
}

void tst_MetricViewTimeGlyph::positionsStayVisible()
{
    Fixture f(100, 10000);
    f.row.setTimeGlyph(glyphOf(100, 8), QStringLiteral("bigglyph_core_usage"));
    // 100 samples over 10000 ms last 100 ms each, so this range shows samples 20 to 49.
    f.row.setVisibleDisplayTimeMsRange(2000, 4999);
    QCOMPARE(f.row.visibleStartIndex(), 20);
    QCOMPARE(f.row.visibleEndIndex(), 49);
    // The row is only 100 pixels wide, so most of these positions lie outside it, as in a drag
    // that leaves the widget. They must be clamped to the visible samples and times.
    for (int x = -300; x < 400; x += 7) {
        const int sample = f.row.sampleAt(x);
        QVERIFY2(sample >= 20 && sample <= 49, qPrintable(QString::number(x)));
        const qint64 t = f.row.displayTimeAt(x);
        QVERIFY(t >= 2000 && t <= 4999);
    }
    QCOMPARE(f.row.sampleAt(0), 20);
    QCOMPARE(f.row.sampleAt(99), 49);
    // 30 visible samples share 100 pixels, and sample 35 is 15 past the first: 15 / 30 × 100 = 50.
    QCOMPARE(f.row.offsetOfSample(35, false), 50);
}

void tst_MetricViewTimeGlyph::selectionDetailsOfInvalidRanges()
{
    // Two rows without samples: neither range is valid.
    Fixture f(0, 0);
    Fixture b(0, 0);
    QCOMPARE(f.row.selectionDetailsString(false, &b.row), QString());
    QCOMPARE(f.row.selectionDetailsString(true, &b.row), QString());
    // Without a baseline row the glyph is asked even so.
    QCOMPARE(f.row.selectionDetailsString(false, nullptr),
             f.row.timeGlyph().detailsString(false, 0, 0, nullptr, -1, -1));
}

void tst_MetricViewTimeGlyph::comparisonStateReachesThePainter()
{
    // The current profile lasts half as long as the baseline.
    Fixture f(10, 1000, 20, 2000);
    // The profile is switched to the baseline and back before the glyph is set, so the rest of the
    // test runs on the current side.
    f.row.setLumDiffProfile(LumDiffProfile::Baseline);
    QCOMPARE(f.row.lumDiffProfile(), LumDiffProfile::Baseline);
    f.row.setLumDiffProfile(LumDiffProfile::Current);
    f.row.setTimeGlyph(glyphOf(10, 8), QStringLiteral("bigglyph_core_usage"));
    QVERIFY(f.row.delegate().useLumDiff());
    // 1000 ms of 2000 ms is a factor of 0.5; the bound leaves room for rounding.
    QVERIFY(f.row.lumDiffGlyphScalingFactor() < 0.51);
    // The painter lays the samples out over the drawn half.
    QCOMPARE(f.row.offsetOfSample(10, false), 50);
    const QImage picture = f.row.offscreenGraph().toImage();
    QVERIFY(!picture.isNull());
}

// The rows are widgets and need the application object that this macro creates. The moc file is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_MetricViewTimeGlyph)
#include "tst_metricviewtimeglyph.moc"
