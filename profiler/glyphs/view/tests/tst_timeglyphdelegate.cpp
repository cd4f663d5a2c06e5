/*
 * Paints table cells off screen and compares the resulting pixels, positions and texts with values
 * worked out by hand or with a plain reference painter. The helpers turn short lists of hits and
 * capacities into glyphs, put them in a one-column model and have a delegate paint them into an
 * image prefilled with a colour that nothing else uses. Bar heights are then read back from the
 * pixel columns. The last tests fill glyphs from a seeded generator and require the delegate's
 * drawing to match, pixel by pixel, a slow drawing made column by column from the same samples.
 * The comparison tests depend on the comparison data and scaling factors being set on the delegate
 * before it paints or converts positions.
 */
#include "common/utils/htmlutil.h"
#include "profiler/analysis/lumdiffdata.h"
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/cputimeglyphdata.h"
#include "profiler/categories/gpumemorytransfercategoryphylum.h"
#include "profiler/categories/gpumemorytransfertimeglyphdata.h"
#include "profiler/categories/gpumemorytransfertimeglyphdatacategoryinfo.h"
#include "profiler/categories/gpustallreasoncategoryphylum.h"
#include "profiler/categories/gputimeglyphdata.h"
#include "profiler/categories/gputimeglyphdatacategoryinfo.h"
#include "profiler/glyphs/regionscategoryphylum.h"
#include "profiler/glyphs/regionstimeglyphdata.h"
#include "profiler/glyphs/timeglyphcolumns.h"
#include "profiler/glyphs/timeglyphdatacategoryinfo.h"
#include "profiler/glyphs/view/timeglyphdelegate.h"
#include "testing/envsetting.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

const QColor compute(0x50, 0xdc, 0x50); // the CPU glyphs' "NONE" bars
const QColor cpuBackground(240, 240, 240); // and their background
const QColor regionColour(Qt::red);
const QColor regionsBackground(Qt::white);
// Images are filled with this before painting, so a pixel still holding it shows that the delegate
// left that pixel alone. It must differ from each colour a test expects to be painted.
const QColor untouched(Qt::magenta);
// Goes into the palette's Base role in optionFor, so a cell that shows it got its background
// painted but no glyph on top.
const QColor cellBase(0x12, 0x34, 0x56);

// One sample: its hits (negative: no record) and its capacity.
struct SampleHits
{
    float hits;
    float maxHits;
};

// Zero hits give a record with a capacity and no category, which is different from having no
// record. The first adds its capacity to the column and to the totals, the second adds nothing.
// Negative hits must be filtered out by the caller, as fill does.
TimeGlyphHitCounts record(const CategoryRef &category, const SampleHits &sample)
{
    TimeGlyphHitCounts r;
    if (sample.hits > 0)
        r.hits.insert(category, sample.hits);
    r.maxHits = sample.maxHits;
    r.unset = false;
    return r;
}

// Works for any glyph type with samples, maximumPotentialHits and totals. The totals are summed
// from the same records that go into the samples, so both describe the same data. Code that
// changes a sample afterwards leaves the totals as they were.
template<typename Glyph>
void fill(Glyph &glyph, const CategoryRef &category, const QVector<SampleHits> &samples,
          qint64 capacity)
{
    glyph.samples = SparseArray<TimeGlyphHitCounts>(samples.size());
    glyph.maximumPotentialHits = capacity;
    for (int i = 0; i < samples.size(); ++i) {
        // The index stays empty in the sparse array, and the skipped sample's capacity does not
        // reach the totals either. For {3, 10}, {-1, 10}, {7, 10} the totals hold 10 hits over a
        // capacity of 20.
        if (samples[i].hits < 0)
            continue;
        const TimeGlyphHitCounts r = record(category, samples[i]);
        glyph.samples.findOrInsert(i) = r;
        glyph.totals += r;
    }
}

CategoryRef computeCategory()
{
    return ApplicationActivityCategoryPhylum::instance().findCategoryWithDebugName(
        QStringLiteral("NONE"));
}

// Capacity: the samples' own unless given.
CpuTimeGlyphData cpuGlyph(const QVector<SampleHits> &samples, qint64 capacity = -1)
{
    // A negative capacity asks for the sum, so 0 remains available as a real value for the test of
    // a glyph without capacity. The sum includes samples marked as having no record: {5, 10}, {-1,
    // 10} gives 20.
    if (capacity < 0) {
        capacity = 0;
        for (const SampleHits &s : samples)
            capacity += qint64(s.maxHits);
    }
    CpuTimeGlyphData glyph;
    fill(glyph, computeCategory(), samples, capacity);
    return glyph;
}

// The glyph data is built around this shared phylum, and the category references used for its hits
// must come from the same object. Tests therefore create one phylum and pass it to each regions
// glyph they build.
QSharedPointer<RegionsCategoryPhylum> regionsPhylum()
{
    QSharedPointer<RegionsCategoryPhylum> phylum(new RegionsCategoryPhylum(
        {QStringLiteral("solve")}, QStringLiteral("%1"), QStringLiteral("region %1"),
        QStringLiteral("The region <tt>%1</tt>")));
    const CategoryRef solve = phylum->fromLabel(QStringLiteral("solve"));
    phylum->setRegionsPriorityOrder({solve});
    phylum->setBaseColours(regionsBackground, Qt::gray);
    phylum->setColourForCategory(solve, regionColour);
    return phylum;
}

RegionsTimeGlyphData regionsGlyph(const QSharedPointer<RegionsCategoryPhylum> &phylum,
                                  const QVector<SampleHits> &samples)
{
    RegionsTimeGlyphData glyph(phylum);
    qint64 capacity = 0;
    for (const SampleHits &s : samples)
        capacity += qint64(s.maxHits);
    fill(glyph, phylum->fromLabel(QStringLiteral("solve")), samples, capacity);
    return glyph;
}

// A plain delegate: no text, no padding, so the glyph fills the cell.
std::unique_ptr<TimeGlyphDelegate> bareDelegate()
{
    // With neither text nor padding a cell of 7 by 20 pixels is a glyph of 7 columns and 20 rows,
    // which lets the tests write expected heights as plain pixel counts.
    auto delegate = std::make_unique<TimeGlyphDelegate>(nullptr);
    delegate->setShowText(false);
    delegate->setUsingPadding(false);
    delegate->sampleDurationMs = 10;
    return delegate;
}

class Cells
{
public:
    // Returns the row of the new item, for use with index(). The background role is set just for a
    // valid variant, so by default the delegate finds no colour of the item's own and falls back
    // to the palette.
    int add(const QVariant &value, const QVariant &background = QVariant())
    {
        // The model takes ownership of the item in appendRow, so nothing deletes it here.
        auto *item = new QStandardItem;
        item->setData(value, Qt::DisplayRole);
        if (background.isValid())
            item->setData(background, Qt::BackgroundRole);
        model.appendRow(item);
        return model.rowCount() - 1;
    }
    QModelIndex index(int row) const { return model.index(row, 0); }
    QList<QModelIndex> all() const
    {
        QList<QModelIndex> indexes;
        for (int row = 0; row < model.rowCount(); ++row)
            indexes.append(index(row));
        return indexes;
    }

    // Indexes handed out by index() and all() point into this model, so they are usable only while
    // the Cells object lives.
    QStandardItemModel model;
};

QStyleOptionViewItem optionFor(const QSize &size, QStyle::State state = QStyle::State_Enabled)
{
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), size);
    option.state = state;
    option.palette.setColor(QPalette::Base, cellBase);
    return option;
}

// Gives the delegate a cell that covers the whole image from (0, 0), so cell coordinates and image
// coordinates are the same in the checks.
QImage paintCell(const TimeGlyphDelegate &delegate, const QModelIndex &index, const QSize &size,
                 QStyle::State state = QStyle::State_Enabled)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(untouched);
    QPainter painter(&image);
    delegate.paint(&painter, optionFor(size, state), index);
    return image;
}

QImage paintValue(const TimeGlyphDelegate &delegate, const QVariant &value, const QSize &size)
{
    // The model has to outlive the paint call, because the delegate reads the value through the
    // index.
    Cells cells;
    cells.add(value);
    return paintCell(delegate, cells.index(0), size);
}

// Pixels of the colour in a column.
int count(const QImage &image, int x, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += image.pixelColor(x, y) == colour;
    return n;
}

// Each column's bar: pixels of the colour, which must stand on the bottom
// with nothing but the background above.
QVector<int> barHeights(const QImage &image, const QColor &colour, const QColor &background)
{
    // The number of coloured pixels fixes where the bar has to begin. With 20 rows and 4 coloured
    // pixels, rows 16 to 19 must have the colour and rows 0 to 15 the background, so a bar that
    // floats, has a hole or is mixed with a third colour is rejected.
    QVector<int> heights;
    for (int x = 0; x < image.width(); ++x) {
        const int n = count(image, x, colour);
        for (int y = 0; y < image.height(); ++y) {
            const QColor expected = y >= image.height() - n ? colour : background;
            // A mismatch gives -1 and the position of the offending pixel. No expected list
            // contains a negative height, so the comparison in the caller fails and the list tells
            // where.
            if (image.pixelColor(x, y) != expected)
                return {-1, x, y};
        }
        heights.append(n);
    }
    return heights;
}

// Checks that nothing but the given colours occurs, not that each of them does. Callers that need
// two colours to be present also verify that neither one alone is enough. An empty rectangle
// passes.
bool onlyColours(const QImage &image, const QRect &rect, const QSet<QRgb> &colours)
{
    for (int x = rect.left(); x <= rect.right(); ++x) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            // Forces the alpha byte to opaque so that the value can be found among those from
            // QColor::rgb(), which carry an alpha of 255 for the opaque colours used here.
            if (!colours.contains(image.pixel(x, y) | 0xff000000u))
                return false;
        }
    }
    return true;
}

// A glyph of the kind with pseudo-random records: a few categories each,
// runs broken by samples without records, records marked rescaled, and
// odd values (negative, NaN, capacity 0) where the case asks for them.
template<typename Glyph>
void fillRandomly(Glyph &glyph, const QVector<CategoryRef> &categories, int samples, int seed,
                  bool oddValues)
{
    // A fixed seed makes the sequence the same in each run, so a failing row can be repeated. The
    // order of the calls to the generator is part of the data: adding or moving one changes all
    // the records after it.
    QRandomGenerator random {quint32(seed)};
    glyph.samples = SparseArray<TimeGlyphHitCounts>(samples);
    // Matches the usual capacity of 8 per record, although samples in the gaps and odd records
    // with capacity 0 contribute less.
    glyph.maximumPotentialHits = qint64(samples) * 8;
    for (int s = 0; s < samples; ++s) {
        // Stretches of about forty samples with records, then gaps.
        if ((s / 40 + seed) % 3 == 2)
            continue;
        // The checks on oddValues come before the generator calls, so no number is drawn for them
        // when it is off. The same seed therefore gives different records with and without odd
        // values. Up to four categories with up to 4 hits each can come to more than the capacity
        // of 8, which also exercises the capping of bars.
        TimeGlyphHitCounts r;
        r.unset = random.bounded(9) == 0;
        r.maxHits = oddValues && random.bounded(20) == 0 ? 0.0f : 8.0f;
        r.rescaled = random.bounded(15) == 0;
        const int n = random.bounded(5);
        for (int k = 0; k < n; ++k) {
            // Zero is among the values, so a category can be listed in a record without having any
            // hits.
            float hits = float(random.bounded(5));
            if (oddValues && random.bounded(25) == 0)
                hits = random.bounded(2) ? -3.0f : std::numeric_limits<float>::quiet_NaN();
            r.hits.insert(categories.at(random.bounded(categories.size())), hits);
        }
        glyph.samples.findOrInsert(s) = r;
        glyph.totals += r;
    }
}

// A column's bars, each filled from the bottom, the tallest first, so that
// the ones below paint over it, but for a bar as high as the one below;
// heights scaled by the zoom when it is above 1.
void referenceBars(QPainter &painter, QStack<TimeGlyphDelegateHitsAccumulator::Bar> &bars, int x,
                   int bottom, double zoom)
{
    // Popping takes the bars from the top of the stack, the tallest first, and leaves the stack
    // empty for the next column. With heights 4, 10, 10 the last 10 is skipped, the other 10 is
    // painted, and then the 4 covers its lowest four rows.
    while (!bars.isEmpty()) {
        const TimeGlyphDelegateHitsAccumulator::Bar bar = bars.pop();
        // Heights are compared before zooming. Of two equal bars the one deeper in the stack would
        // cover the other completely, so only that one is painted. With translucent colours this
        // matters: painting both would blend twice.
        if (!bars.isEmpty() && bars.top().height == bar.height)
            continue;
        int height = bar.height;
        // The bounds of 16777216 either way keep the rounded value well inside the range of int,
        // however large the zoom is. Zoom factors up to 1 leave the height as it is, as the
        // delegate does.
        if (zoom > 1.0)
            height = qRound(qBound(-double(1 << 24), height * zoom, double(1 << 24)));
        if (height > 0)
            painter.fillRect(x, bottom - height, 1, height, bar.colour);
    }
}

// The glyph drawn column by column with the accumulator's plain walk and
// every bar of the table, each bar from the bottom, as drawGlyph did before
// it read the runs directly, left out the bars that cannot paint and
// filled each pixel once.
void referenceGlyph(QPainter &painter, const QRect &rect, const TimeGlyphData &glyph,
                    double zoom = 1.0)
{
    // The background is filled over the whole rectangle first, so columns skipped below show it.
    const TimeGlyphDataCategoryInfo &info = *glyph.categoryInfo();
    painter.fillRect(rect, info.backgroundColour());
    const int n = glyph.numSamples();
    const int columns = rect.width();
    QStack<TimeGlyphDelegateHitsAccumulator::Bar> bars;
    for (int i = 0; i < columns; ++i) {
        // Splits n samples over the columns with integer arithmetic, in 64 bits so that the
        // product cannot overflow an int. With 3 samples in 7 columns, the columns start at
        // samples 0, 0, 0, 1, 1, 2, 2.
        const int s0 = int(qint64(i) * n / columns);
        int s1 = int(qint64(i + 1) * n / columns);
        // When there are fewer samples than columns the range can come out empty, as for column 0
        // of 7 with 3 samples, where both ends are 0. The column then shows the one sample at s0.
        if (s1 == s0)
            s1 = s0 + 1;
        auto it = glyph.samples.iteratorAt(s0);
        float capacity = 0;
        TimeGlyphDelegateHitsAccumulator hits;
        // The last sample is passed inclusively, hence s1 - 1. The capacity is summed from the
        // records found in the range, so gaps within a column do not make its bars lower.
        hits.populateFrom(it, glyph.samples.end(), s1 - 1, &capacity);
        // No record in the range, or only records without capacity. There is nothing to relate the
        // hits to, so the column keeps the background.
        if (capacity == 0)
            continue;
        hits.timeGlyphBars(bars, rect.height(), capacity, info);
        referenceBars(painter, bars, rect.left() + i, rect.top() + rect.height(), zoom);
    }
}

} // namespace

// Lets lists of samples be stored in a QVariant, which is how QTest::addColumn and QFETCH carry
// them. It has to stand outside the unnamed namespace and before the first use as a test column.
Q_DECLARE_METATYPE(QVector<SampleHits>)

class tst_TimeGlyphDelegate : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests in the order of declaration. A slot with the suffix
    // _data is not a test itself: it fills the table of rows for the slot with the same name,
    // which then runs once for each row.
    void expandedParentPaintsNothing();
    void background_data();
    void background();
    void columns_data();
    void columns();
    void verticalZoom();
    void rescaledSamplesTakeRescaledColours();
    void insignificantGlyphs();
    void otherValuesDrawNoGlyph();
    void gpuKindsPaint();
    void utilisationText_data();
    void utilisationText();
    void utilisationTextOfTotals_data();
    void utilisationTextOfTotals();
    void textBesideTheGlyph();
    void suggestedWidth_data();
    void suggestedWidth();
    void textSwitchedOffForCi();
    void comparingAtHalfScale();
    void alignmentColumnShowsOnlyTheMarker();
    void gapBeforeAlignmentPoint();
    void destroyedComparisonCountsAsNone();
    void sampleCursor();
    void positions_data();
    void positions();
    void offsets_data();
    void offsets();
    void outsideTheGlyph();
    void sampleRangeForPixel();
    void paintMultipleChoosesOneKind();
    void blockToolTip();
    void narrowCellsAndHugeZoom();
    void sameAsColumnByColumnPainting_data();
    void sameAsColumnByColumnPainting();
    void barsOverBarsShowThrough_data();
    void barsOverBarsShowThrough();
};

// An open item with children leaves even the cell background unpainted. The same cell without
// State_Open is painted in full, which shows that the open state, and not merely having children,
// makes the difference.
void tst_TimeGlyphDelegate::expandedParentPaintsNothing()
{
    TimeGlyphDelegate delegate(nullptr);
    Cells cells;
    cells.add(QVariant::fromValue(cpuGlyph({{5, 10}, {10, 10}})));
    const QSize size(200, 12);

    const QImage expanded
        = paintCell(delegate, cells.index(0), size,
                    QStyle::State_Enabled | QStyle::State_Open | QStyle::State_Children);
    QVERIFY(onlyColours(expanded, expanded.rect(), {untouched.rgb()}));

    const QImage collapsed
        = paintCell(delegate, cells.index(0), size, QStyle::State_Enabled | QStyle::State_Children);
    QCOMPARE(collapsed.pixelColor(0, 0), cellBase);
    // Uses the delegate's own layout to find the glyph beside the text. The first sample has 5 of
    // 10 hits, so the left column is coloured at the bottom and background at the top; the second
    // has 10 of 10, so the right column is coloured up to the top.
    const QRect glyph
        = delegate.calculateGlyphRect(QRect(QPoint(0, 0), size), delegate.calculateTextWidth());
    QVERIFY(glyph.width() > 20);
    QCOMPARE(collapsed.pixelColor(glyph.left(), glyph.bottom()), compute);
    QCOMPARE(collapsed.pixelColor(glyph.left(), glyph.top()), cpuBackground);
    QCOMPARE(collapsed.pixelColor(glyph.right(), glyph.top()), compute);
}

// The rows set up a ranking: the selection highlight beats the item's own colour, which beats the
// window colour, which beats the base colour. The last two rows switch on a lower-ranked source as
// well, so they fail if the order is changed.
void tst_TimeGlyphDelegate::background_data()
{
    QTest::addColumn<QVariant>("role");
    QTest::addColumn<bool>("windowBackground");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QColor>("expected");

    // The window and highlight colours are repeated as numbers where the test fills the palette,
    // so both places have to be changed together.
    const QColor own(0x20, 0x40, 0x60);
    const QColor window(0x61, 0x62, 0x63);
    const QColor highlight(0x71, 0x72, 0x73);
    QTest::newRow("base") << QVariant() << false << false << cellBase;
    QTest::newRow("window") << QVariant() << true << false << window;
    QTest::newRow("own colour") << QVariant(own) << true << false << own;
    QTest::newRow("selected") << QVariant(own) << false << true << highlight;
}

void tst_TimeGlyphDelegate::background()
{
    QFETCH(QVariant, role);
    QFETCH(bool, windowBackground);
    QFETCH(bool, selected);
    QFETCH(QColor, expected);

    TimeGlyphDelegate delegate(nullptr);
    delegate.useWindowBackground = windowBackground;
    Cells cells;
    // The display value is null, so no glyph covers the background and the whole cell can be
    // checked for one colour.
    cells.add(QVariant(), role);
    const QSize size(20, 8);
    QImage image(size, QImage::Format_RGB32);
    image.fill(untouched);
    QPainter painter(&image);
    QStyleOptionViewItem option
        = optionFor(size, selected ? QStyle::State_Selected : QStyle::State_Enabled);
    option.palette.setColor(QPalette::Window, QColor(0x61, 0x62, 0x63));
    option.palette.setColor(QPalette::Highlight, QColor(0x71, 0x72, 0x73));
    delegate.paint(&painter, option, cells.index(0));
    painter.end();
    QVERIFY(onlyColours(image, image.rect(), {expected.rgb()}));
}

void tst_TimeGlyphDelegate::columns_data()
{
    QTest::addColumn<QVector<SampleHits>>("samples");
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QVector<int>>("heights");

    // Every column shows one sample, none skipped.
    QTest::newRow("3 samples in 7 columns")
        << QVector<SampleHits> {{2, 10}, {5, 10}, {10, 10}} << qint64(30) << QSize(7, 20)
        << QVector<int> {4, 4, 4, 10, 10, 20, 20};

    // Ten samples a column; its capacity is the sum of their capacities,
    // not a share of the glyph's.
    QVector<SampleHits> thousand(1000, SampleHits {0, 10});
    // Only the first and last of each column's ten samples have hits, so a range that is off by
    // one at either end changes the sum. Column 1 gets 2 + 8 = 10 hits and column 3 gets 4 + 4 =
    // 8, over a capacity of 100 in 100 rows. The glyph's capacity of 5000 would give each column
    // 50 and double the bars.
    QVector<int> expected;
    for (int column = 0; column < 100; ++column) {
        thousand[10 * column] = {float(column % 4 + 1), 10};
        thousand[10 * column + 9] = {float(10 - 2 * (column % 4)), 10};
        expected.append(11 - column % 4);
    }
    QTest::newRow("1000 samples in 100 columns")
        << thousand << qint64(5000) << QSize(100, 100) << expected;

    // The second sample has no record and the fourth has a record without hits; both columns come
    // out as plain background. The third has 5 of 10 hits, so 5 of the 10 rows.
    QTest::newRow("a sample without record shows the background")
        << QVector<SampleHits> {{10, 10}, {-1, 0}, {5, 10}, {0, 10}} << qint64(40) << QSize(4, 10)
        << QVector<int> {10, 0, 5, 0};

    // One sample stretched over two columns: 30 hits against a capacity of 10 would be 30 rows,
    // but the bar stops at the cell's 10.
    QTest::newRow("hits above the capacity are capped")
        << QVector<SampleHits> {{30, 10}} << qint64(10) << QSize(2, 10) << QVector<int> {10, 10};
}

void tst_TimeGlyphDelegate::columns()
{
    QFETCH(QVector<SampleHits>, samples);
    QFETCH(qint64, capacity);
    QFETCH(QSize, size);
    QFETCH(QVector<int>, heights);

    const auto delegate = bareDelegate();
    const QImage image
        = paintValue(*delegate, QVariant::fromValue(cpuGlyph(samples, capacity)), size);
    QCOMPARE(barHeights(image, compute, cpuBackground), heights);
}

// The sample has 5 of 20 hits in 20 rows, so the plain bar is 5 rows high and a factor of 2 makes
// it 10.
void tst_TimeGlyphDelegate::verticalZoom()
{
    const auto delegate = bareDelegate();
    const QVariant glyph = QVariant::fromValue(cpuGlyph({{5, 20}}));
    const QSize size(1, 20);
    QCOMPARE(barHeights(paintValue(*delegate, glyph, size), compute, cpuBackground),
             QVector<int> {5});
    delegate->setVerticalZoom(true, 2.0);
    QCOMPARE(barHeights(paintValue(*delegate, glyph, size), compute, cpuBackground),
             QVector<int> {10});
    // Factors below 1 count as 1.
    delegate->setVerticalZoom(true, 0.25);
    QCOMPARE(barHeights(paintValue(*delegate, glyph, size), compute, cpuBackground),
             QVector<int> {5});
    // Bars start lower by the offset.
    delegate->setVerticalZoom(false, 1.0);
    // A negative offset lifts the bar. Its 5 rows move from 15 to 19 up to 12 to 16, and the three
    // rows below it show the background. The zoom is switched off beforehand, so the offset is
    // tested on its own.
    delegate->setVerticalOffsetInPixels(-3);
    const QImage lifted = paintValue(*delegate, glyph, size);
    QCOMPARE(count(lifted, 0, compute), 5);
    QCOMPARE(lifted.pixelColor(0, 19), cpuBackground);
    QCOMPARE(lifted.pixelColor(0, 16), compute);
    QCOMPARE(lifted.pixelColor(0, 12), compute);
}

void tst_TimeGlyphDelegate::rescaledSamplesTakeRescaledColours()
{
    const auto delegate = bareDelegate();
    CpuTimeGlyphData glyph = cpuGlyph({{5, 10}, {5, 10}});
    // Changes the stored record in place after the glyph was built. The hits and the capacity stay
    // the same, so both columns keep a height of 5 rows and only the colour can differ.
    glyph.samples.findOrInsert(0).rescaled = true;
    const QImage image = paintValue(*delegate, QVariant::fromValue(glyph), QSize(2, 10));
    // Only the column of the rescaled sample.
    QCOMPARE(count(image, 0, QColor(0xee, 0x00, 0x00)), 5);
    QCOMPARE(count(image, 1, compute), 5);
}

void tst_TimeGlyphDelegate::insignificantGlyphs()
{
    const auto delegate = bareDelegate();
    // A quarter of the capacity, below a threshold of a half.
    TimeGlyphData::setInsignificantNodeThresholdSource([] { return 0.5; });
    // 5 hits of 20 are a share of 0.25. The first paint still shows the bar, because insignificant
    // glyphs are skipped only once drawInsignificant is off.
    const QVariant glyph = QVariant::fromValue(cpuGlyph({{5, 20}}));
    QCOMPARE(count(paintValue(*delegate, glyph, QSize(1, 20)), 0, compute), 5);
    delegate->drawInsignificant = false;
    const QImage skipped = paintValue(*delegate, glyph, QSize(1, 20));
    // The threshold source is static and so shared with the tests that run later. It is taken back
    // before the QVERIFY, which returns from the test at once when it fails.
    TimeGlyphData::setInsignificantNodeThresholdSource(nullptr);
    QVERIFY(onlyColours(skipped, skipped.rect(), {cellBase.rgb()}));

    // An empty glyph never draws.
    const QImage empty
        = paintValue(*delegate, QVariant::fromValue(CpuTimeGlyphData()), QSize(4, 10));
    QVERIFY(onlyColours(empty, empty.rect(), {cellBase.rgb()}));
}

// Both GPU kinds are recognised by their display values and paint their
// bars in their own colours (given in HSL, compared as the RGB pixels they paint): a full and a
// half sample, two columns.
void tst_TimeGlyphDelegate::gpuKindsPaint()
{
    const auto delegate = bareDelegate();
    const QSize size(2, 10);

    GpuTimeGlyphData gpu;
    gpu.processCount = 1;
    const CategoryRef stall = GpuStallReasonCategoryPhylum::instance().MEMORY_DEPENDENCY;
    fill(gpu, stall, {{10, 10}, {5, 10}}, 20);
    const GpuTimeGlyphDataCategoryInfo &gpuInfo = GpuTimeGlyphDataCategoryInfo::instance();
    // The colours are converted through rgb() because QColor's equality also compares the colour
    // model: an HSL colour is not equal to the RGB colour read from a pixel, even when both look
    // the same.
    QCOMPARE(barHeights(paintValue(*delegate, QVariant::fromValue(gpu), size),
                        QColor(gpuInfo.colourForCategoryId(stall).rgb()),
                        QColor(gpuInfo.backgroundColour().rgb())),
             (QVector<int> {10, 5}));

    GpuMemoryTransferTimeGlyphData transfers;
    const CategoryRef transfer = GpuMemoryTransferCategoryPhylum::instance().memoryTransferCategory;
    fill(transfers, transfer, {{5, 10}, {10, 10}}, 20);
    const auto &transferInfo = GpuMemoryTransferTimeGlyphDataCategoryInfo::instance();
    QCOMPARE(barHeights(paintValue(*delegate, QVariant::fromValue(transfers), size),
                        QColor(transferInfo.colourForCategoryId(transfer).rgb()),
                        QColor(transferInfo.backgroundColour().rgb())),
             (QVector<int> {5, 10}));
}

void tst_TimeGlyphDelegate::otherValuesDrawNoGlyph()
{
    const auto delegate = bareDelegate();
    // A null value, a number and a string all convert to no kind of glyph. The cell still gets its
    // background, so it must show the base colour and not the fill of the image.
    for (const QVariant &value : {QVariant(), QVariant(42), QVariant(QStringLiteral("glyph"))}) {
        const QImage image = paintValue(*delegate, value, QSize(6, 6));
        QVERIFY(onlyColours(image, image.rect(), {cellBase.rgb()}));
    }
}

void tst_TimeGlyphDelegate::utilisationText_data()
{
    // The mode is a plain number that the test casts to TimeDisplayMode::Enum. The rows rely on 0
    // showing a percentage and 6 showing seconds, so renumbering that enum changes what they test.
    QTest::addColumn<int>("mode");
    QTest::addColumn<float>("hits");
    QTest::addColumn<QString>("expected");

    // With a capacity of 10000, 5000 hits are 50.0%. A single hit is 0.01%, which would round to
    // 0.0%, so the text gives a bound instead. In seconds, 500 hits at 10 ms each make 5.0s.
    QTest::newRow("half") << 0 << 5000.0f << "50.0%";
    QTest::newRow("tiny share") << 0 << 1.0f << "<0.1%";
    QTest::newRow("seconds") << 6 << 500.0f << "5.0s";
}

void tst_TimeGlyphDelegate::utilisationText()
{
    QFETCH(int, mode);
    QFETCH(float, hits);
    QFETCH(QString, expected);

    TimeGlyphDelegate delegate(nullptr);
    delegate.sampleDurationMs = 10;
    delegate.timeDisplayMode = TimeDisplayMode::Enum(mode);
    const CpuTimeGlyphData glyph = cpuGlyph({{hits, 10000}});
    QCOMPARE(delegate.timeUtilisationString(glyph), expected);
    // From the totals and capacity alone, without the glyph.
    QCOMPARE(delegate.timeUtilisationString(glyph.totals, glyph.maximumPotentialHits), expected);
    // A glyph without data gives an empty text and a share of 0, although its capacity offers
    // nothing to divide by.
    QCOMPARE(delegate.percentageUtilisation(glyph), hits * 100.0f / 10000.0f);
    QCOMPARE(delegate.timeUtilisationString(CpuTimeGlyphData()), QString());
    QCOMPARE(delegate.percentageUtilisation(CpuTimeGlyphData()), 0.0f);
}

void tst_TimeGlyphDelegate::utilisationTextOfTotals_data()
{
    QTest::addColumn<QVector<SampleHits>>("samples");
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<bool>("empty");
    // Emptiness depends on records and capacity, not on hits. Records with zero hits still count
    // as data and get a text, while 3 hits over a capacity of 0 count as empty.
    QTest::newRow("hits") << QVector<SampleHits> {{3, 10}, {-1, 10}, {7, 10}} << qint64(40)
                          << false;
    QTest::newRow("records without hits") << QVector<SampleHits> {{0, 10}, {0, 10}} << qint64(20)
                                          << false;
    QTest::newRow("no records") << QVector<SampleHits> {{-1, 10}, {-1, 10}} << qint64(20) << true;
    QTest::newRow("no capacity") << QVector<SampleHits> {{3, 10}} << qint64(0) << true;
}

// The text from a glyph's totals is the glyph's: empty just when the glyph
// is.
void tst_TimeGlyphDelegate::utilisationTextOfTotals()
{
    QFETCH(QVector<SampleHits>, samples);
    QFETCH(qint64, capacity);
    QFETCH(bool, empty);
    QSharedPointer<RegionsCategoryPhylum> phylum(new RegionsCategoryPhylum(
        {"r"}, QStringLiteral("%1"), QStringLiteral("%1"), QStringLiteral("%1")));
    RegionsTimeGlyphData glyph(phylum);
    fill(glyph, phylum->fromLabel("r"), samples, capacity);
    QCOMPARE(glyph.isEmpty(), empty);
    TimeGlyphDelegate delegate(nullptr);
    // Both the percentage and the seconds must be empty for the same glyphs, and the overload that
    // takes totals and capacity must give the same text as the one that takes the glyph.
    for (const int mode : {0, 6}) {
        delegate.timeDisplayMode = TimeDisplayMode::Enum(mode);
        delegate.sampleDurationMs = 10;
        const QString text = delegate.timeUtilisationString(glyph);
        QCOMPARE(text.isEmpty(), empty);
        QCOMPARE(delegate.timeUtilisationString(glyph.totals, glyph.maximumPotentialHits), text);
    }
}

void tst_TimeGlyphDelegate::textBesideTheGlyph()
{
    TimeGlyphDelegate delegate(nullptr);
    // The expected width is measured with the same font object that the delegate gets, so the
    // check does not depend on which font the system really provides for this name.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    delegate.setFont(font, 100);
    const int textWidth = QFontMetrics(font).horizontalAdvance(QStringLiteral("9999.0%"));
    QCOMPARE(delegate.calculateTextWidth(), textWidth);

    // The cell spans x from 10 to 309 and y from 20 to 35, since QRect's right and bottom edges
    // are inclusive. Padding takes 2 pixels at each side, 2 more between text and glyph, and 1 at
    // the top and bottom, which leaves rows 21 to 34.
    const QRect cell(10, 20, 300, 16);
    QCOMPARE(delegate.calculateGlyphRect(cell, textWidth),
             QRect(QPoint(10 + 2 + textWidth + 2, 21), QPoint(309 - 2, 34)));
    delegate.textOnRight = true;
    QCOMPARE(delegate.calculateGlyphRect(cell, textWidth),
             QRect(QPoint(12, 21), QPoint(309 - 2 - textWidth - 2, 34)));

    // The text stands right of the glyph, in the text colour.
    Cells cells;
    cells.add(QVariant::fromValue(cpuGlyph({{10, 10}})));
    const QSize size(200, 16);
    QStyleOptionViewItem option = optionFor(size);
    option.palette.setColor(QPalette::Text, Qt::black);
    QImage image(size, QImage::Format_RGB32);
    image.fill(untouched);
    QPainter painter(&image);
    delegate.paint(&painter, option, cells.index(0));
    painter.end();
    const QRect glyph = delegate.calculateGlyphRect(option.rect, textWidth);
    // Counts pixels right of the glyph that differ from the background. The exact shapes depend on
    // the font, so the test asks for more than a few instead of comparing an image.
    int text = 0;
    for (int x = glyph.right() + 1; x < size.width(); ++x) {
        for (int y = 0; y < size.height(); ++y)
            text += image.pixelColor(x, y) != cellBase;
    }
    QVERIFY(text > 10);
    QCOMPARE(image.pixelColor(glyph.left() + 5, glyph.bottom()), compute);
}

void tst_TimeGlyphDelegate::suggestedWidth_data()
{
    QTest::addColumn<QByteArray>("forced");
    QTest::addColumn<bool>("showText");
    QTest::addColumn<int>("expected");

    // The offscreen screen is 800 pixels wide: a quarter of it caps the
    // computed width at 200.
    QTest::newRow("forced") << QByteArray("250") << true << 250;
    // A forced width is used as it is: it is not capped at 200 and does not depend on the text.
    // Values that are not a positive number are ignored, and the width is then 4 pixels of padding
    // plus 170 for the glyph, 174.
    QTest::newRow("forced without text") << QByteArray("250") << false << 250;
    QTest::newRow("not a number") << QByteArray("250x") << false << 174;
    QTest::newRow("zero") << QByteArray("0") << false << 174;
    QTest::newRow("unset") << QByteArray() << false << 174;
    // The width with text depends on the font, so -1 tells the test to work out the expected value
    // itself.
    QTest::newRow("with text, capped") << QByteArray() << true << -1;
}

void tst_TimeGlyphDelegate::suggestedWidth()
{
    QFETCH(QByteArray, forced);
    QFETCH(bool, showText);
    QFETCH(int, expected);

    // In place before the delegate is constructed and for as long as it is used, so it makes no
    // difference when the variable is read.
    const EnvSetting setting("STRIX_FORCE_TIMEGLYPH_WIDTH", forced);
    TimeGlyphDelegate delegate(nullptr);
    delegate.setShowText(showText);
    if (expected < 0) {
        const int computed
            = QFontMetrics(delegate.font()).horizontalAdvance(TimeGlyphDelegate::WIDEST_TEXT_STRING)
            + 4 + 170;
        expected = std::min(computed, 200);
    }
    QCOMPARE(delegate.suggestedWidth(), expected);
    // The font zoom scales the glyph part.
    if (forced.isNull() && !showText) {
        // The second argument is a zoom in percent. At 50 the glyph's 170 pixels become 85, while
        // the 4 pixels of padding keep their size. A forced width or text would hide this, so
        // those rows skip the check.
        delegate.setFont(delegate.font(), 50);
        QCOMPARE(delegate.suggestedWidth(), 4 + 85);
    }
}

void tst_TimeGlyphDelegate::textSwitchedOffForCi()
{
    // The environment setting outranks the property: asking for text afterwards has no effect, and
    // the width reserved for it stays 0.
    const EnvSetting setting("STRIX_CI_NO_TEXT_IN_TIMEGLYPHS", "1");
    TimeGlyphDelegate delegate(nullptr);
    QVERIFY(!delegate.isShowingText());
    delegate.setShowText(true);
    QVERIFY(!delegate.isShowingText());
    QCOMPARE(delegate.calculateTextWidth(), 0);
}

void tst_TimeGlyphDelegate::comparingAtHalfScale()
{
    const auto delegate = bareDelegate();
    // The arguments are the sample counts of the current and the baseline profile, then their
    // durations in milliseconds. Here the current profile has 4 samples in 40 ms and the baseline
    // 8 in 80 ms.
    LumDiffData diff(4, 8, 40, 80);
    delegate->setLumDiffData(&diff);
    delegate->setVisibleRange(TimeGlyphDelegate::StackView, 0, 80);
    // The first factor is the share of the glyph's width that the samples take. With 0.5 the four
    // full samples fill columns 0 to 19 of 40, and the rest of the cell is drawn as a gap.
    delegate->setLumDiffScalingFactors(0.5, 1.0, 1.0 / 80);
    QVERIFY(delegate->useLumDiff());

    const QSize size(40, 10);
    const QImage image = paintValue(
        *delegate, QVariant::fromValue(cpuGlyph({{10, 10}, {10, 10}, {10, 10}, {10, 10}})), size);
    QVERIFY(onlyColours(image, QRect(0, 0, 20, 10), {compute.rgb()}));
    const QRect gap(20, 0, 20, 10);
    QVERIFY(onlyColours(image, gap, {QColor("#D1D1D1").rgb(), QColor("#B8B8B8").rgb()}));
    // The gap is a pattern of two greys. The check before allows both colours, so these two make
    // sure that each of them really occurs.
    QVERIFY(!onlyColours(image, gap, {QColor("#D1D1D1").rgb()}));
    QVERIFY(!onlyColours(image, gap, {QColor("#B8B8B8").rgb()}));
}

void tst_TimeGlyphDelegate::alignmentColumnShowsOnlyTheMarker()
{
    const auto delegate = bareDelegate();
    LumDiffData diff(4, 4, 40, 40);
    // The point pairs sample 2 of the current profile with sample 2 of the baseline. With one
    // sample per column its marker takes the whole of column 2, in place of that sample's bar.
    diff.addAlignmentPointWithoutTransaction(LumDiffData::AlignmentPointPtr::create(2, 2));
    delegate->setLumDiffData(&diff);
    delegate->setVisibleRange(TimeGlyphDelegate::StackView, 0, 40);

    const QImage image = paintValue(
        *delegate, QVariant::fromValue(cpuGlyph({{10, 10}, {10, 10}, {10, 10}, {10, 10}})),
        QSize(4, 10));
    QVERIFY(onlyColours(image, QRect(2, 0, 1, 10), {QColor("#FF0000").rgb()}));
    QVERIFY(onlyColours(image, QRect(0, 0, 2, 10), {compute.rgb()}));
    QVERIFY(onlyColours(image, QRect(3, 0, 1, 10), {compute.rgb()}));

    // The baseline's point is elsewhere; it waits 20 ms there, which this
    // column-by-column check leaves out.
    delegate->setLumDiffProfile(LumDiffProfile::Baseline);
    delegate->setLumDiffDrawGaps(false);
    // The comparison data is changed in place and not set on the delegate again; the next paint
    // must pick up the new point. From the pair (2, 0) the baseline uses the second number, so the
    // marker moves to column 0.
    diff.removeAlignmentPointWithoutTransaction(2, 2);
    diff.addAlignmentPointWithoutTransaction(LumDiffData::AlignmentPointPtr::create(2, 0));
    const QImage baseline = paintValue(
        *delegate, QVariant::fromValue(cpuGlyph({{10, 10}, {10, 10}, {10, 10}, {10, 10}})),
        QSize(4, 10));
    QVERIFY(onlyColours(baseline, QRect(0, 0, 1, 10), {QColor("#FF0000").rgb()}));
    QVERIFY(onlyColours(baseline, QRect(1, 0, 3, 10), {compute.rgb()}));
}

void tst_TimeGlyphDelegate::gapBeforeAlignmentPoint()
{
    // 20 samples in 20 of the 40 columns; the current profile waits 20 ms
    // at sample 10 (10 ms against the baseline's 30), which takes the other
    // 20 columns.
    const auto delegate = bareDelegate();
    LumDiffData diff(20, 20, 20, 60);
    diff.addAlignmentPointWithoutTransaction(LumDiffData::AlignmentPointPtr::create(10, 10));
    delegate->setLumDiffData(&diff);
    delegate->setVisibleRange(TimeGlyphDelegate::StackView, 0, 40);
    // The second factor puts the 20 samples in half of the 40 columns. The third is the share of
    // the width for one millisecond, so a wait of 20 ms takes 20 / 40 of 40 columns, which is 20.
    delegate->setLumDiffScalingFactors(1.0, 0.5, 1.0 / 40);

    const QImage image = paintValue(
        *delegate, QVariant::fromValue(cpuGlyph(QVector<SampleHits>(20, SampleHits {10, 10}))),
        QSize(40, 10));
    // Samples 0 to 9 fill columns 0 to 9, the gap columns 10 to 29. The marker stands in column 30
    // in place of sample 10, and samples 11 to 19 follow in columns 31 to 39.
    const QSet<QRgb> gap = {QColor("#D1D1D1").rgb(), QColor("#B8B8B8").rgb()};
    QVERIFY(onlyColours(image, QRect(0, 0, 10, 10), {compute.rgb()}));
    QVERIFY(onlyColours(image, QRect(10, 0, 20, 10), gap));
    QVERIFY(onlyColours(image, QRect(30, 0, 1, 10), {QColor("#FF0000").rgb()}));
    QVERIFY(onlyColours(image, QRect(31, 0, 9, 10), {compute.rgb()}));

    // Without gaps the marker stands in its own column.
    delegate->setLumDiffDrawGaps(false);
    const QImage plain = paintValue(
        *delegate, QVariant::fromValue(cpuGlyph(QVector<SampleHits>(20, SampleHits {10, 10}))),
        QSize(40, 10));
    QVERIFY(onlyColours(plain, QRect(10, 0, 1, 10), {QColor("#FF0000").rgb()}));
    QVERIFY(onlyColours(plain, QRect(11, 0, 9, 10), {compute.rgb()}));
    // The samples end at column 19. The columns that the gap would have used now show the glyph's
    // background, not the gap pattern.
    QVERIFY(onlyColours(plain, QRect(20, 0, 20, 10), {cpuBackground.rgb()}));
}

void tst_TimeGlyphDelegate::destroyedComparisonCountsAsNone()
{
    const auto delegate = bareDelegate();
    auto diff = std::make_unique<LumDiffData>(4, 8, 40, 80);
    diff->addAlignmentPointWithoutTransaction(LumDiffData::AlignmentPointPtr::create(1, 1));
    delegate->setLumDiffData(diff.get());
    delegate->setLumDiffScalingFactors(0.5, 1.0, 1.0);
    delegate->setVisibleRange(TimeGlyphDelegate::MetricView, 0, 39);
    QVERIFY(delegate->useLumDiff());
    // Destroys the comparison data while the delegate still has it set. The delegate has to notice
    // this by itself, as nobody calls setLumDiffData again.
    diff.reset();

    QVERIFY(!delegate->useLumDiff());
    const QRect cell(0, 0, 40, 10);
    // Without comparison data there is no time scale, so both conversions answer 0. The scaling
    // factor of 0.5 also loses its effect: below, the samples fill all 40 columns, with no gap and
    // no marker.
    QCOMPARE(delegate->displayTimeAt(cell, 4, 30), qint64(0));
    QCOMPARE(delegate->offsetOfTimeMs(cell, 4, 30, false), 0);
    delegate->setVisibleRange(TimeGlyphDelegate::StackView, 0, 39);
    const QImage image = paintValue(
        *delegate, QVariant::fromValue(cpuGlyph({{10, 10}, {10, 10}, {10, 10}, {10, 10}})),
        QSize(40, 10));
    QVERIFY(onlyColours(image, image.rect(), {compute.rgb()}));
}

void tst_TimeGlyphDelegate::sampleCursor()
{
    const auto delegate = bareDelegate();
    delegate->setLumDiffScalingFactors(1.0, 1.0, 1.0 / 100);
    // At a hundredth of the width per millisecond, 25 ms falls on column 40 * 25 / 100 = 10. The
    // cursor covers that column from top to bottom, and the bars on both sides keep their 5 rows.
    delegate->setRelativeSampleCursorTimeMs(25);
    const QImage image
        = paintValue(*delegate, QVariant::fromValue(cpuGlyph({{5, 10}, {5, 10}})), QSize(40, 10));
    QVERIFY(onlyColours(image, QRect(10, 0, 1, 10), {QColor(Qt::black).rgb()}));
    QCOMPARE(count(image, 9, compute), 5);
    QCOMPARE(count(image, 11, compute), 5);
}

// Cell 104 pixels wide with padding and no text: the glyph is 100 pixels
// from x = 2. The compared profiles have 200 samples of 10 ms each.
struct CoordinateFixture
{
    explicit CoordinateFixture(TimeGlyphDelegate::Location location, bool gaps = true)
        : delegate(nullptr)
    {
        delegate.setShowText(false);
        delegate.setLumDiffData(&diff);
        delegate.setLumDiffDrawGaps(gaps);
        // The metric view shows samples 50 to 99.
        delegate.setVisibleRange(location, 500, 999);
    }

    // Declared before the delegate, so it is constructed first and destroyed last, and the
    // delegate has valid comparison data for its whole life.
    LumDiffData diff {200, 200, 2000, 2000};
    TimeGlyphDelegate delegate;
    // Changing the width changes the scale behind the expected values. At 100 glyph pixels the
    // metric view shows half a sample, or 5 ms, per pixel, and the stack view 2 samples, or 20 ms.
    const QRect cell {0, 0, 104, 10};
};

void tst_TimeGlyphDelegate::positions_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<bool>("gaps");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("sample");
    QTest::addColumn<qint64>("time");

    const int metric = TimeGlyphDelegate::MetricView;
    const int stack = TimeGlyphDelegate::StackView;
    // Pixels are counted from the glyph's left edge at x = 2. At x = 52 that makes 50 pixels, so
    // sample 50 + 25 = 75 at 750 ms.
    QTest::newRow("metric, left edge") << metric << true << 2 << 50 << qint64(500);
    QTest::newRow("metric, middle") << metric << true << 52 << 75 << qint64(750);
    // The time is finer than the sample: 99 pixels at 5 ms give 500 + 495 = 995, which lies
    // halfway through sample 99.
    QTest::newRow("metric, right edge") << metric << true << 101 << 99 << qint64(995);
    // Positions in the padding are not clamped to the visible range. Two pixels left of the glyph
    // is one sample earlier, 49.
    QTest::newRow("metric, left of the glyph") << metric << true << 0 << 49 << qint64(490);
    QTest::newRow("metric, no gaps") << metric << false << 52 << 75 << qint64(750);
    QTest::newRow("stack, left edge") << stack << true << 2 << 0 << qint64(0);
    QTest::newRow("stack, middle") << stack << true << 52 << 100 << qint64(1000);
    // The stack view ignores the visible range and covers the whole profile, so pixel 99 is sample
    // 198 at 1980 ms.
    QTest::newRow("stack, right edge") << stack << true << 101 << 198 << qint64(1980);
    QTest::newRow("stack, no gaps") << stack << false << 53 << 102 << qint64(1020);
}

void tst_TimeGlyphDelegate::positions()
{
    QFETCH(int, location);
    QFETCH(bool, gaps);
    QFETCH(int, x);
    QFETCH(int, sample);
    QFETCH(qint64, time);

    CoordinateFixture f(TimeGlyphDelegate::Location(location), gaps);
    QCOMPARE(f.delegate.sampleAt(f.cell, 200, x), sample);
    QCOMPARE(f.delegate.displayTimeAt(f.cell, 200, x), time);
}

void tst_TimeGlyphDelegate::offsets_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("sample");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<int>("offset");

    const int metric = TimeGlyphDelegate::MetricView;
    const int stack = TimeGlyphDelegate::StackView;
    QTest::newRow("metric, first visible") << metric << 50 << qint64(500) << false << 2;
    // The inverse of the positions: sample 75 is 25 samples into the range at 2 pixels each, so 2
    // + 50 = 52. A relative value already counts from the start of the range, which is why 25
    // gives the same offset.
    QTest::newRow("metric, middle") << metric << 75 << qint64(750) << false << 52;
    // Samples and times before the start are clamped to the glyph's left edge, unlike in the
    // conversion from pixels.
    QTest::newRow("metric, before the range") << metric << 10 << qint64(100) << false << 2;
    QTest::newRow("metric, relative start") << metric << 0 << qint64(0) << true << 2;
    QTest::newRow("metric, relative middle") << metric << 25 << qint64(250) << true << 52;
    QTest::newRow("stack, start") << stack << 0 << qint64(0) << false << 2;
    QTest::newRow("stack, middle") << stack << 100 << qint64(1000) << false << 52;
    // One past the last sample gives 102, one pixel beyond the glyph's last column at 101.
    QTest::newRow("stack, end") << stack << 200 << qint64(2000) << false << 102;
    QTest::newRow("stack, negative") << stack << -5 << qint64(-50) << false << 2;
}

void tst_TimeGlyphDelegate::offsets()
{
    QFETCH(int, location);
    QFETCH(int, sample);
    QFETCH(qint64, time);
    QFETCH(bool, relative);
    QFETCH(int, offset);

    CoordinateFixture f {TimeGlyphDelegate::Location(location)};
    QCOMPARE(f.delegate.offsetOfSample(f.cell, 200, sample, relative), offset);
    QCOMPARE(f.delegate.offsetOfTimeMs(f.cell, 200, time, relative), offset);
    // Without gaps the time goes through its sample.
    f.delegate.setLumDiffDrawGaps(false);
    // Both sides must agree for any time in the table, so the expected value is worked out from
    // the delegate's own offset for the sample that the comparison data finds at that time.
    QCOMPARE(f.delegate.offsetOfTimeMs(f.cell, 200, time, relative),
             f.delegate.offsetOfSample(
                 f.cell, 200, f.diff.indexForDisplayTime(time, LumDiffProfile::Current), relative));
}

void tst_TimeGlyphDelegate::outsideTheGlyph()
{
    CoordinateFixture f(TimeGlyphDelegate::StackView);
    // Far to the left both answers are clamped to 0; far to the right they are clamped to the last
    // sample, 199, and to the longest display time.
    QCOMPARE(f.delegate.sampleAt(f.cell, 200, -50), 0);
    QCOMPARE(f.delegate.displayTimeAt(f.cell, 200, -50), qint64(0));
    QCOMPARE(f.delegate.sampleAt(f.cell, 200, 5000), 199);
    QCOMPARE(f.delegate.displayTimeAt(f.cell, 200, 5000), f.diff.getMaxDisplayTimeMs());

    // Half the cell holds all the samples.
    f.delegate.setLumDiffScalingFactors(0.5, 1.0, 1.0);
    // Half of the 100 pixels hold 200 samples, so one pixel is 4 samples. At x = 51 that is 49 * 4
    // = 196; at x = 52 it would be 200 and is clamped to 199. Sample 100 and x = 27 convert into
    // each other.
    QCOMPARE(f.delegate.sampleAt(f.cell, 200, 51), 196);
    QCOMPARE(f.delegate.sampleAt(f.cell, 200, 52), 199);
    QCOMPARE(f.delegate.sampleAt(f.cell, 200, 27), 100);
    QCOMPARE(f.delegate.offsetOfSample(f.cell, 200, 100, false), 27);

    // Without comparison data no time is known.
    TimeGlyphDelegate plain(nullptr);
    plain.setShowText(false);
    QCOMPARE(plain.sampleAt(f.cell, 200, 5000), 199);
    QCOMPARE(plain.displayTimeAt(f.cell, 200, 40), qint64(0));
    QCOMPARE(plain.offsetOfTimeMs(f.cell, 200, 40, false), 0);
    // A glyph without samples answers 0, although no sample with that index exists.
    QCOMPARE(plain.sampleAt(f.cell, 0, 40), 0);
}

void tst_TimeGlyphDelegate::sampleRangeForPixel()
{
    // The last three arguments are the glyph's left edge, its width and the number of samples. The
    // end is exclusive, and the range holds at least one sample.
    TimeGlyphDelegate delegate(nullptr);
    QVector<int> firsts;
    for (int x = 10; x < 17; ++x) {
        int first = -1;
        int end = -1;
        delegate.sampleRangeForPixel(first, end, x, 10, 7, 3);
        QCOMPARE(end, first + 1);
        firsts.append(first);
    }
    // The sample is the pixel offset times 3 divided by 7, rounded down: offsets 0 to 6 give 0, 0,
    // 0, 1, 1, 2, 2.
    QCOMPARE(firsts, (QVector<int> {0, 0, 0, 1, 1, 2, 2}));

    int first = -1;
    int end = -1;
    delegate.sampleRangeForPixel(first, end, 13, 10, 7, 70);
    // Offset 3 with 10 samples per pixel covers samples 30 to 39.
    QCOMPARE(first, 30);
    QCOMPARE(end, 40);
    // With no samples, or with a width of 0, the range still is not empty, and the division by the
    // width must not take place.
    delegate.sampleRangeForPixel(first, end, 3, 0, 10, 0);
    QCOMPARE(end, first + 1);
    delegate.sampleRangeForPixel(first, end, 3, 0, 0, 10);
    QVERIFY(end > first);
}

void tst_TimeGlyphDelegate::paintMultipleChoosesOneKind()
{
    const auto delegate = bareDelegate();
    const auto phylum = regionsPhylum();
    const QSize size(2, 10);
    // Starts from a fresh image each time, so a pixel from an earlier call cannot make a later
    // check pass.
    const auto paintRows = [&](Cells &cells) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(untouched);
        QPainter painter(&image);
        delegate->paintMultiple(&painter, optionFor(size), cells.all());
        return image;
    };

    // Two CPU rows add up; the regions row is not shown.
    Cells mixed;
    mixed.add(QVariant::fromValue(cpuGlyph({{2, 10}, {0, 10}})));
    mixed.add(QVariant::fromValue(regionsGlyph(phylum, {{10, 10}, {10, 10}})));
    mixed.add(QVariant::fromValue(cpuGlyph({{3, 10}, {4, 10}})));
    mixed.add(QVariant::fromValue(CpuTimeGlyphData()));
    // The hits of the CPU rows add up to 2 + 3 = 5 and 0 + 4 = 4. They make bars of 5 and 4 in 10
    // rows, so the merged sample is still measured against 10 and not 20. The empty glyph in the
    // last row changes nothing.
    QCOMPARE(barHeights(paintRows(mixed), compute, cpuBackground), (QVector<int> {5, 4}));

    Cells regions;
    // The first row holds a plain number, so the kind has to be taken from the first row that has
    // a glyph.
    regions.add(QVariant(7));
    regions.add(QVariant::fromValue(regionsGlyph(phylum, {{10, 10}, {5, 10}})));
    QCOMPARE(barHeights(paintRows(regions), regionColour, regionsBackground),
             (QVector<int> {10, 5}));

    Cells none;
    // An empty list of indexes still paints the cell's background.
    const QImage empty = paintRows(none);
    QVERIFY(onlyColours(empty, empty.rect(), {cellBase.rgb()}));
}

void tst_TimeGlyphDelegate::blockToolTip()
{
    TimeGlyphDelegate delegate(nullptr);
    delegate.sampleDurationMs = 10;
    const auto phylum = regionsPhylum();
    const CpuTimeGlyphData first = cpuGlyph({{2, 10}, {0, 10}});
    const CpuTimeGlyphData second = cpuGlyph({{3, 10}, {4, 10}});
    // The expected tip comes from the sum of both glyphs, built here with the same operator that
    // merges glyphs. This checks how the delegate collects and arranges the rows, not the wording
    // of the tip itself.
    CpuTimeGlyphData both = first;
    both += second;
    const RegionsTimeGlyphData regions = regionsGlyph(phylum, {{5, 10}, {5, 10}});
    const QString cpuTip
        = both.getToolTip(nullptr, 10, TimeDisplayMode::Percentage, TimeGlyphData::Block);
    const QString regionsTip
        = regions.getToolTip(nullptr, 10, TimeDisplayMode::Percentage, TimeGlyphData::Block);
    QVERIFY(!cpuTip.isEmpty());
    QVERIFY(!regionsTip.isEmpty());

    Cells cpuOnly;
    cpuOnly.add(QVariant::fromValue(first));
    cpuOnly.add(QVariant::fromValue(CpuTimeGlyphData()));
    cpuOnly.add(QVariant::fromValue(second));
    cpuOnly.add(QVariant(QStringLiteral("text")));
    // Rows with an empty glyph or with text are passed over. With a single kind left, the tip
    // stands alone without a heading.
    QCOMPARE(delegate.multipleIndexTooltipText(cpuOnly.all()), cpuTip);
    QVERIFY(!delegate.multipleIndexTooltipText(cpuOnly.all()).contains(QLatin1String("Host:")));

    Cells mixed;
    mixed.add(QVariant::fromValue(regions));
    mixed.add(QVariant::fromValue(first));
    mixed.add(QVariant::fromValue(second));
    // The sections have a fixed order: the regions row comes first in the model, but the host's
    // section comes first in the tip. The two CPU rows are merged into one section.
    QCOMPARE(delegate.multipleIndexTooltipText(mixed.all()),
             HtmlUtil::strong(QStringLiteral("Host:")) + HtmlUtil::BR + cpuTip + HtmlUtil::BR
                 + HtmlUtil::BR + HtmlUtil::strong(QStringLiteral("Regions:")) + HtmlUtil::BR
                 + regionsTip);

    // The GPU kinds take their own section, after the host's.
    GpuTimeGlyphData gpu;
    gpu.processCount = 1;
    fill(gpu, GpuStallReasonCategoryPhylum::instance().MEMORY_DEPENDENCY, {{1, 1}, {1, 1}}, 2);
    const QString gpuTip
        = gpu.getToolTip(nullptr, 10, TimeDisplayMode::Percentage, TimeGlyphData::Block);
    QVERIFY(!gpuTip.isEmpty());
    Cells withGpu;
    withGpu.add(QVariant::fromValue(first));
    withGpu.add(QVariant::fromValue(gpu));
    const QString hostAndGpu = delegate.multipleIndexTooltipText(withGpu.all());
    QVERIFY2(hostAndGpu.startsWith(HtmlUtil::strong(QStringLiteral("Host:"))),
             qPrintable(hostAndGpu));
    QVERIFY2(hostAndGpu.contains(HtmlUtil::strong(QStringLiteral("GPU:")) + HtmlUtil::BR + gpuTip),
             qPrintable(hostAndGpu));
    Cells gpuOnly;
    gpuOnly.add(QVariant::fromValue(gpu));
    QCOMPARE(delegate.multipleIndexTooltipText(gpuOnly.all()), gpuTip);

    Cells nothing;
    nothing.add(QVariant::fromValue(CpuTimeGlyphData()));
    nothing.add(QVariant(3));
    // No usable row gives an empty string, and so does an empty list.
    QCOMPARE(delegate.multipleIndexTooltipText(nothing.all()), QString());
    QCOMPARE(delegate.multipleIndexTooltipText({}), QString());
}

void tst_TimeGlyphDelegate::narrowCellsAndHugeZoom()
{
    TimeGlyphDelegate delegate(nullptr);
    // At (20, 25) the current profile waits 50 ms.
    LumDiffData diff(50, 60, 500, 600);
    diff.addAlignmentPointWithoutTransaction(LumDiffData::AlignmentPointPtr::create(20, 25));
    delegate.setVerticalZoom(true, 1000);
    delegate.setRelativeSampleCursorTimeMs(100);
    // 7 hits of 10 in each sample and a zoom of 1000 ask for bars of thousands of rows in a cell
    // of 12. Together with the narrow widths this tests the limits of the arithmetic more than the
    // picture.
    const QVariant glyph = QVariant::fromValue(cpuGlyph(QVector<SampleHits>(50, {7, 10})));
    for (bool comparing : {false, true}) {
        delegate.setLumDiffData(comparing ? &diff : nullptr);
        delegate.setVisibleRange(
            comparing ? TimeGlyphDelegate::MetricView : TimeGlyphDelegate::StackView, 0, 599);
        delegate.setLumDiffScalingFactors(comparing ? 0.8 : 1.0, 0.7, 1.0 / 600);
        // Padding alone takes 4 pixels, so the smaller widths leave no room for a glyph, and with
        // text the wider ones do not either.
        for (int width = 1; width <= 6; ++width) {
            for (bool text : {false, true}) {
                delegate.setShowText(text);
                const QSize size(width, 12);
                const QImage image = paintValue(delegate, glyph, size);
                QCOMPARE(image.size(), size);
                const QRect cell(QPoint(0, 0), size);
                // Goes two pixels beyond the cell on both sides. The sample found must be a valid
                // index for 50 samples, and the time must not be negative.
                for (int x = -2; x <= width + 2; ++x) {
                    const int sample = delegate.sampleAt(cell, 50, x);
                    QVERIFY(sample >= 0 && sample < 50);
                    QVERIFY(delegate.displayTimeAt(cell, 50, x) >= 0);
                    // The results of these two calls are not checked; the test is that they return
                    // for such cells at all.
                    delegate.offsetOfSample(cell, 50, sample, false);
                    delegate.offsetOfTimeMs(cell, 50, x * 100, false);
                }
            }
        }
    }
    // Zoomed bars fill their column and are cut at the cell.
    delegate.setLumDiffData(nullptr);
    delegate.setShowText(false);
    delegate.setUsingPadding(false);
    const QImage zoomed = paintValue(delegate, glyph, QSize(50, 12));
    // Black is allowed because the sample cursor set to 100 ms above is still on and covers one
    // column.
    QVERIFY(onlyColours(zoomed, QRect(0, 0, 50, 12), {compute.rgb(), QColor(Qt::black).rgb()}));
}


void tst_TimeGlyphDelegate::sameAsColumnByColumnPainting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("seed");
    QTest::addColumn<bool>("oddValues");
    QTest::addColumn<double>("zoom");
    // Many samples per column, a few, and fewer samples than columns.
    QTest::newRow("cpu, 5000 samples") << "cpu" << 5000 << 170 << 1 << false << 1.0;
    QTest::newRow("cpu, 400 samples") << "cpu" << 400 << 170 << 2 << false << 1.0;
    QTest::newRow("cpu, 60 samples") << "cpu" << 60 << 170 << 3 << false << 1.0;
    QTest::newRow("cpu, odd values") << "cpu" << 3000 << 97 << 4 << true << 1.0;
    QTest::newRow("cpu, zoomed") << "cpu" << 3000 << 120 << 5 << false << 3.5;
    QTest::newRow("cpu, zoomed 1000 times") << "cpu" << 3000 << 64 << 10 << true << 1000.0;
    QTest::newRow("cpu, 1-pixel cell") << "cpu" << 5000 << 1 << 11 << true << 1.0;
    // With a single sample the seed must not leave a remainder of 2 when divided by 3.
    // fillRandomly would then put sample 0 in a gap and leave nothing to draw; 21 and 22 leave 0
    // and 1.
    QTest::newRow("cpu, 1-pixel cell, 1 sample") << "cpu" << 1 << 1 << 21 << false << 1.0;
    QTest::newRow("cpu, 1 sample in 9 columns") << "cpu" << 1 << 9 << 22 << false << 1.0;
    // Three hundred regions: only the few with hits are looked at.
    QTest::newRow("regions, 5000 samples") << "regions" << 5000 << 170 << 6 << false << 1.0;
    QTest::newRow("regions, 50 samples") << "regions" << 50 << 170 << 7 << false << 1.0;
    QTest::newRow("regions, odd values") << "regions" << 3000 << 101 << 8 << true << 1.0;
    QTest::newRow("regions, zoomed") << "regions" << 2000 << 150 << 9 << false << 2.0;
    // More regions with hits than a glyph's layout takes: the records are
    // walked.
    QTest::newRow("regions, twenty with hits") << "many regions" << 4000 << 170 << 13 << true << 1.0;
    QTest::newRow("gpu, odd values") << "gpu" << 4000 << 170 << 14 << true << 1.0;
    QTest::newRow("gpu, 1-pixel cell") << "gpu" << 700 << 1 << 15 << false << 1.0;
    QTest::newRow("memory transfers") << "transfers" << 3000 << 130 << 16 << true << 1.0;
    QTest::newRow("memory transfers, zoomed 1000 times")
        << "transfers" << 3000 << 130 << 17 << false << 1000.0;
}

void tst_TimeGlyphDelegate::sameAsColumnByColumnPainting()
{
    QFETCH(QString, kind);
    QFETCH(int, samples);
    QFETCH(int, width);
    QFETCH(int, seed);
    QFETCH(bool, oddValues);
    QFETCH(double, zoom);

    // Held through the base class, so the painting and the checks below are the same for each
    // kind. The phylum is declared apart from the glyph because the categories are looked up in
    // it.
    std::unique_ptr<TimeGlyphData> glyph;
    QSharedPointer<RegionsCategoryPhylum> phylum;
    QVector<CategoryRef> categories;
    // Matches both "regions" and "many regions", which differ only in how many categories get hits
    // and in whether a layout is made.
    if (kind.endsWith(QLatin1String("regions"))) {
        QSet<QString> labels;
        for (int r = 0; r < 300; ++r)
            labels.insert(QStringLiteral("r%1").arg(r));
        phylum.reset(new RegionsCategoryPhylum(labels, QStringLiteral("%1"),
                                               QStringLiteral("%1"), QStringLiteral("%1")));
        for (int r = 0; r < 300; ++r) {
            const CategoryRef c = phylum->fromLabel(QStringLiteral("r%1").arg(r));
            categories.append(c);
            phylum->setColourForCategory(c, QColor::fromHsv((r * 7) % 360, 200, 50 + r % 200));
            phylum->setRescaledColourForCategory(c, QColor::fromHsv((r * 11) % 360, 90, 200));
        }
        // Must come before the list is cut down below, as the priority order covers all 300
        // regions.
        phylum->setRegionsPriorityOrder(categories);
        phylum->setBaseColours(regionsBackground, Qt::gray);
        // A handful of the regions hold all the hits.
        categories = categories.mid(40, kind == QLatin1String("many regions") ? 20 : 6);
        auto regionsGlyph = std::make_unique<RegionsTimeGlyphData>(phylum);
        fillRandomly(*regionsGlyph, categories, samples, seed, oddValues);
        // Makes sure that this row really tests the path without a layout. If the limit on
        // categories were raised above 20, the painting could still match while the path went
        // untested.
        if (kind == QLatin1String("many regions"))
            QVERIFY(!regionsGlyph->columns());
        glyph = std::move(regionsGlyph);
    } else if (kind == QLatin1String("gpu")) {
        const GpuStallReasonCategoryPhylum &gpuPhylum = GpuStallReasonCategoryPhylum::instance();
        categories = {gpuPhylum.NONE, gpuPhylum.INST_FETCH, gpuPhylum.EXEC_DEPENDENCY,
                      gpuPhylum.MEMORY_DEPENDENCY, gpuPhylum.SYNC, gpuPhylum.INVALID};
        auto gpuGlyph = std::make_unique<GpuTimeGlyphData>();
        gpuGlyph->processCount = 1;
        fillRandomly(*gpuGlyph, categories, samples, seed, oddValues);
        glyph = std::move(gpuGlyph);
    } else if (kind == QLatin1String("transfers")) {
        categories = {GpuMemoryTransferCategoryPhylum::instance().memoryTransferCategory};
        auto transferGlyph = std::make_unique<GpuMemoryTransferTimeGlyphData>();
        fillRandomly(*transferGlyph, categories, samples, seed, oddValues);
        glyph = std::move(transferGlyph);
    } else {
        for (const char *name : {"NONE", "OMP", "MPI_COLLECTIVE_MAIN_THREAD", "IO_READ", "UNSPECIFIED_SLEEPING"})
            categories.append(
                ApplicationActivityCategoryPhylum::instance().findCategoryWithDebugName(
                    QLatin1String(name)));
        auto cpuGlyph = std::make_unique<CpuTimeGlyphData>();
        fillRandomly(*cpuGlyph, categories, samples, seed, oddValues);
        glyph = std::move(cpuGlyph);
    }

    const auto delegate = bareDelegate();
    delegate->setVerticalZoom(zoom > 1.0, zoom);
    // Leaves a margin of 3 pixels at the sides and 2 at the top and bottom. The images are
    // compared as a whole, so anything painted into the margin that the reference does not paint
    // there counts as a difference.
    const QRect rect(3, 2, width, 24);
    // Returns an empty string when both images agree, otherwise a description of the first
    // difference. Comparing the result with QString() makes Qt Test print that description. Each
    // painter is in its own block, so it has finished before the pixels are read.
    const auto paintedAsTheReference = [&] {
        QImage painted(width + 6, 28, QImage::Format_RGB32);
        painted.fill(untouched);
        QImage reference = painted;
        {
            QPainter painter(&painted);
            painter.setClipRect(QRect(QPoint(0, 0), painted.size()));
            delegate->drawGlyph(painter, rect.left(), rect.top(), rect.width(), rect.height(),
                                *glyph);
        }
        {
            QPainter painter(&reference);
            painter.setClipRect(QRect(QPoint(0, 0), reference.size()));
            referenceGlyph(painter, rect, *glyph, zoom);
        }
        // Bars were drawn, not just the background.
        const QRgb background = glyph->categoryInfo()->backgroundColour().rgb();
        // Guards against a match between two images without bars. There must be more bar pixels
        // than the glyph has columns.
        int barPixels = 0;
        for (int x = rect.left(); x <= rect.right(); ++x) {
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                barPixels += painted.pixel(x, y) != background;
        }
        if (barPixels <= rect.width())
            return QStringLiteral("only %1 bar pixels").arg(barPixels);
        for (int x = 0; x < painted.width(); ++x) {
            for (int y = 0; y < painted.height(); ++y) {
                if (painted.pixel(x, y) != reference.pixel(x, y))
                    return QStringLiteral("pixel %1,%2: %3 instead of %4")
                        .arg(x)
                        .arg(y)
                        .arg(QColor(painted.pixel(x, y)).name(),
                             QColor(reference.pixel(x, y)).name());
            }
        }
        return QString();
    };
    QCOMPARE(paintedAsTheReference(), QString());
    // Again, with what the first paint kept.
    QCOMPARE(paintedAsTheReference(), QString());

    // Records written directly after the paint, of every kind: the next
    // paint patches the layout (a glyph laid out) and paints the same.
    const bool laidOut = bool(glyph->columnsIfMade());
    QRandomGenerator random {quint32(seed + 100)};
    for (int w = 0; w < 12; ++w) {
        // Covers the special records at fixed steps: unset at 3, rescaled at 1, 5 and 9 and, with
        // odd values, capacity 0 at 5 and NaN at 7. Each record has one to three draws of a
        // category.
        TimeGlyphHitCounts r;
        r.unset = w == 3;
        r.maxHits = oddValues && w == 5 ? 0.0f : 8.0f;
        r.rescaled = w % 4 == 1;
        for (int k = 0; k < 1 + w % 3; ++k) {
            float hits = float(1 + random.bounded(4));
            if (oddValues && w == 7)
                hits = std::numeric_limits<float>::quiet_NaN();
            r.hits.insert(categories.at(random.bounded(categories.size())), hits);
        }
        // The sample is chosen at random, so a write can replace a record or fill a gap. With a
        // single sample all twelve go to index 0, and the last one stands. The totals are not
        // updated, as the drawing compared here is made from the samples.
        glyph->samples.findOrInsert(qint32(random.bounded(samples))) = r;
    }
    // Checked before painting again: the writes must have kept the layout and marked it as
    // patched, not dropped it.
    if (laidOut)
        QVERIFY(glyph->columnsIfMade() && glyph->columnsIfMade()->isPatched());
    QCOMPARE(paintedAsTheReference(), QString());
    QCOMPARE(paintedAsTheReference(), QString());
    // A record written through a cursor, which tells no sample: laid out
    // afresh.
    const SparseArray<TimeGlyphHitCounts> before = glyph->samples;
    // Without any record the cursor would have nothing to stand on. The first record is made a
    // plain one with 5 of 8 hits, so the change affects what is drawn.
    if (before.constBegin() != before.constEnd()) {
        SparseArray<TimeGlyphHitCounts>::Cursor cursor(glyph->samples, 0);
        cursor.seek(before.constBegin());
        cursor->unset = false;
        cursor->maxHits = 8.0f;
        cursor->hits.insert(categories.at(0), 5.0f);
        // The layout must be gone right after the write. If it stayed, the next paint would show
        // the old record.
        if (laidOut)
            QVERIFY(!glyph->columnsIfMade());
        QCOMPARE(paintedAsTheReference(), QString());
    }
}

// Bars that let the ones under them show through, or a painter that does
// not paint over what is there, fill every bar from the bottom, as the
// column-by-column painting does.
void tst_TimeGlyphDelegate::barsOverBarsShowThrough_data()
{
    QTest::addColumn<bool>("translucent");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("antialiased");
    QTest::addColumn<double>("scale");
    // Each row but the last changes something that makes overpainting visible: translucent
    // colours, the painter's opacity, a mode that adds colours, or edges that fall between pixels.
    // The last one is the plain case for comparison.
    const int over = int(QPainter::CompositionMode_SourceOver);
    QTest::newRow("translucent colours") << true << 1.0 << over << false << 1.0;
    QTest::newRow("painter opacity") << false << 0.5 << over << false << 1.0;
    QTest::newRow("adding colours")
        << false << 1.0 << int(QPainter::CompositionMode_Plus) << false << 1.0;
    // Edges between pixels blend.
    QTest::newRow("antialiased, scaled") << false << 1.0 << over << true << 1.25;
    QTest::newRow("antialiased") << false << 1.0 << over << true << 1.0;
    QTest::newRow("scaled") << false << 1.0 << over << false << 1.5;
    QTest::newRow("opaque") << false << 1.0 << over << false << 1.0;
}

void tst_TimeGlyphDelegate::barsOverBarsShowThrough()
{
    QFETCH(bool, translucent);
    QFETCH(double, opacity);
    QFETCH(int, mode);
    QFETCH(bool, antialiased);
    QFETCH(double, scale);
    QSet<QString> labels;
    for (int r = 0; r < 5; ++r)
        labels.insert(QStringLiteral("r%1").arg(r));
    QSharedPointer<RegionsCategoryPhylum> phylum(new RegionsCategoryPhylum(
        labels, QStringLiteral("%1"), QStringLiteral("%1"), QStringLiteral("%1")));
    QVector<CategoryRef> categories;
    for (int r = 0; r < 5; ++r) {
        const CategoryRef c = phylum->fromLabel(QStringLiteral("r%1").arg(r));
        categories.append(c);
        // An alpha of 120 lets the bars below show through. The rescaled colours stay opaque in
        // each row, so the translucent row mixes both sorts.
        phylum->setColourForCategory(c, QColor::fromHsv(r * 60, 200, 200, translucent ? 120 : 255));
        phylum->setRescaledColourForCategory(c, QColor::fromHsv(r * 60, 90, 120));
    }
    phylum->setRegionsPriorityOrder(categories);
    phylum->setBaseColours(regionsBackground, Qt::gray);
    RegionsTimeGlyphData glyph(phylum);
    // 6000 samples in 150 columns are 40 per column, the same as the stretches in fillRandomly.
    // Seed 41 puts the gaps at columns 0, 3, 6 and so on, which show only the background, while
    // the columns between are filled from complete stretches.
    fillRandomly(glyph, categories, 6000, 41, false);

    const auto delegate = bareDelegate();
    const QRect rect(3, 2, 150, 24);
    QImage painted(rect.width() + 6, 28, QImage::Format_RGB32);
    painted.fill(untouched);
    QImage reference = painted;
    // The second round paints over the result of the first. With blending, a pixel filled once too
    // often or too seldom adds up, and the glyph is drawn again with whatever the first paint
    // kept.
    for (int round = 0; round < 2; ++round) {
        QPainter painter(&painted);
        painter.setOpacity(opacity);
        painter.setCompositionMode(QPainter::CompositionMode(mode));
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        painter.scale(scale, scale);
        delegate->drawGlyph(painter, rect.left(), rect.top(), rect.width(), rect.height(), glyph);
    }
    // The painter settings must be the same as in the loop above, and so must the number of
    // rounds, or the images differ for reasons that have nothing to do with the bars.
    for (int round = 0; round < 2; ++round) {
        QPainter painter(&reference);
        painter.setOpacity(opacity);
        painter.setCompositionMode(QPainter::CompositionMode(mode));
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        painter.scale(scale, scale);
        referenceGlyph(painter, rect, glyph);
    }
    // Compares the whole images, including the margin. With a scale above 1 the glyph runs past
    // the right edge of the image and is cut there in both.
    QCOMPARE(painted, reference);
}

// Provides main() with the application object that fonts, palettes and painting need. The moc
// output is included after the class because Q_OBJECT is used in a source file and not in a
// header.
QTEST_MAIN(tst_TimeGlyphDelegate)
#include "tst_timeglyphdelegate.moc"
