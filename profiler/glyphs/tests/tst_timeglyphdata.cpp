/*
 * Exercises per-sample hit records, the glyphs that hold them, the colour table and the
 * accumulator that turns a glyph into stacked bars. The earlier cases build records and glyphs
 * through the helpers at the top and compare sums, capacities, flags or tool-tip text with values
 * worked out by hand. The last four cases compute one result in two ways and require both to
 * agree. A four-category phylum and one colour table are shared between cases, and initTestCase()
 * has to fill that table before the tool-tip and bar cases read it. The scaled-hits case works on
 * the activity phylum instead.
 */
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/hitcounts.h"
#include "profiler/glyphs/timeglyphdata.h"
#include "profiler/glyphs/timeglyphdatacategoryinfo.h"
#include "profiler/glyphs/timeglyphdelegatehitsaccumulator.h"
#include "profiler/profile/words/lumnomenclature.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cstring>
#include <limits>

// Lets a record be a column type for addColumn() and QFETCH(). The macro has to stand outside any
// namespace. SampleRanges needs no such line, as Qt registers vectors and pairs of known types by
// itself.
Q_DECLARE_METATYPE(TimeGlyphHitCounts)

namespace {

// Four categories, "A" and "B" in one family, and a tool-tip order with
// separators (null entries).
class TestPhylum : public CategoryPhylum
{
public:
    TestPhylum()
        : CategoryPhylum({CategoryFamilyObject("F", "Family", "in the family")},
                         {CategoryObject("A", "a", "A", "A", "in a", {}),
                          CategoryObject("B", "b", "B", "B", "in b", {}),
                          CategoryObject("C", "c", "C", "C", "in c", {}),
                          CategoryObject("D", "d", "D", "D", "in d", {})})
    {
        // Families are assigned after the base is constructed, because cat() looks names up in the
        // lists given to it. "C" and "D" stay without a family.
        assignCategoryToFamily(cat("A"), findFamilyWithDebugName("F"));
        assignCategoryToFamily(cat("B"), findFamilyWithDebugName("F"));
        // The doubled, leading and trailing separators are deliberate input for toolTip(), which
        // checks how each kind is collapsed.
        setToolTipOrder({CategoryRef(), CategoryRef(), cat("A"), cat("B"), CategoryRef(),
                         CategoryRef(), cat("C"), CategoryRef(), cat("D"), CategoryRef()});
    }
    CategoryRef cat(const char *name) const { return findCategoryWithDebugName(name); }
};

// Built on first use and kept for the whole run, so references looked up in different cases come
// from the same object.
const TestPhylum &phylum()
{
    static TestPhylum p;
    return p;
}

// Mutable and shared: a colour changed here would be seen by every later case that goes through
// TestGlyph or info(). Cases that alter colours use a table of their own.
MutableTimeGlyphDataCategoryInfo &info()
{
    static MutableTimeGlyphDataCategoryInfo table;
    return table;
}

// Supplies the virtual functions of TimeGlyphData from the shared phylum and table, so a
// default-constructed glyph already has categories and colours but no samples.
class TestGlyph : public TimeGlyphData
{
public:
    const TimeGlyphDataCategoryInfo *categoryInfo() const override { return &info(); }
    TimeGlyphData *clone() const override { return new TestGlyph(*this); }
    const CategoryPhylum &categories() const override { return phylum(); }
};

// The capacity is taken as given and is not raised to the hits, so a record may hold more than
// maxHits, for example 7 hits with capacity 4.
TimeGlyphHitCounts record(std::initializer_list<std::pair<const char *, float>> hits,
                          float maxHits, bool rescaled = false)
{
    TimeGlyphHitCounts r;
    for (const auto &hit : hits)
        r.hits.insert(phylum().cat(hit.first), hit.second);
    r.maxHits = maxHits;
    r.rescaled = rescaled;
    // Cleared even when there are no hits: record({}, 0) is a set record that happens to be empty,
    // which differs from a default-constructed one.
    r.unset = false;
    return r;
}

// A glyph of the given samples with capacity 10 per sample.
TestGlyph glyph(int samples, const QMap<int, TimeGlyphHitCounts> &records)
{
    TestGlyph g;
    g.samples = SparseArray<TimeGlyphHitCounts>(samples);
    // Depends on the sample count alone, not on the capacities of the records: 4 samples give 40
    // even if just one has a record.
    g.maximumPotentialHits = 10 * samples;
    for (auto it = records.constBegin(); it != records.constEnd(); ++it) {
        g.samples.findOrInsert(it.key(), -1) = it.value();
        // Totals are summed with the record's +=, which also adds up the capacities. With no
        // records this line does not run and the totals stay unset, a state that emptiness()
        // relies on.
        g.totals += it.value();
    }
    return g;
}

// First and last sample of each range.
using SampleRanges = QVector<QPair<int, int>>;

} // namespace

// Qt Test runs initTestCase() first and then the other private slots in the order they are
// declared. A slot ending in _data is not a case itself; it fills the rows for the slot of the
// same name, which then runs once per row.
class tst_TimeGlyphData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recordArithmetic();
    void probablyEqual_data();
    void probablyEqual();
    void emptiness();
    void insignificance_data();
    void insignificance();
    void ordering();
    void adding();
    void totalTimeLine();
    void toolTip();
    void familyLines();
    void mutableTable();
    void accumulate();
    void bars();
    void rangeWalkMatchesIterator_data();
    void rangeWalkMatchesIterator();
    void colourChangesKeepTheOrder_data();
    void colourChangesKeepTheOrder();
    void addingMatchesRecordByRecord_data();
    void addingMatchesRecordByRecord();
    void scaledHitsMatchTheMap_data();
    void scaledHitsMatchTheMap();
};

void tst_TimeGlyphData::initTestCase()
{
    // "D" is left out of the order and gets no colour, so toolTip() can expect black for it. Only
    // "A" gets a separate rescaled colour, which bars() looks for.
    info().setTimeGlyphOrder({phylum().cat("A"), phylum().cat("B"), phylum().cat("C")});
    info().setColourForCategoryId(phylum().cat("A"), QColor("#ff0000"));
    info().setColourForCategoryId(phylum().cat("B"), QColor("#00ff00"));
    info().setColourForCategoryId(phylum().cat("C"), QColor("#0000ff"));
    info().setRescaledColourForCategoryId(phylum().cat("A"), QColor("#110000"));
}

void tst_TimeGlyphData::recordArithmetic()
{
    TimeGlyphHitCounts unset;
    // Adding one unset record to another must not make the result count as set.
    unset += TimeGlyphHitCounts();
    QVERIFY(unset.unset);

    TimeGlyphHitCounts sum = record({{"A", 1}}, 4);
    // += is for records that lie side by side, so capacities add: 4 + 6 = 10. Hits add per
    // category, A 1 + 2 = 3, and one rescaled operand is enough to mark the sum.
    sum += record({{"A", 2}, {"B", 1}}, 6, true);
    QCOMPARE(sum.hits.value(phylum().cat("A")), 3.0f);
    QCOMPARE(sum.maxHits, 10.0f);
    QVERIFY(sum.rescaled);
    QCOMPARE(sum.totalHits(), 4.0f);
    QCOMPARE(sum.toString(), QStringLiteral("rescaled=true, A=3, B=1"));

    TimeGlyphHitCounts merged = record({{"A", 5}}, 8);
    merged.merge(TimeGlyphHitCounts());
    QCOMPARE(merged.totalHits(), 5.0f);
    // merge() is for records of the same sample, so the larger capacity is kept instead of the
    // sum: max(8, 6) = 8. The 5 + 2 = 7 hits fit in it, so nothing is marked rescaled.
    merged.merge(record({{"B", 2}}, 6));
    QCOMPARE(merged.maxHits, 8.0f);
    QVERIFY(!merged.rescaled);
    // Above the larger capacity: raised to the hits and marked rescaled.
    merged.merge(record({{"C", 4}}, 4));
    // Now 7 + 4 = 11 hits stand against max(8, 4) = 8, so the capacity becomes 11.
    QCOMPARE(merged.maxHits, 11.0f);
    QVERIFY(merged.rescaled);

    TimeGlyphHitCounts fromUnset;
    // Merging into an unset record takes over the other one's capacity and its rescaled flag.
    fromUnset.merge(record({{"A", 1}}, 3, true));
    QVERIFY(!fromUnset.unset);
    QCOMPARE(fromUnset.maxHits, 3.0f);
    QVERIFY(fromUnset.rescaled);
}

void tst_TimeGlyphData::probablyEqual_data()
{
    QTest::addColumn<TimeGlyphHitCounts>("a");
    QTest::addColumn<TimeGlyphHitCounts>("b");
    QTest::addColumn<bool>("equal");
    // The two rows fix the tolerance from both sides: a difference of 0.05 passes and one of 0.1
    // does not.
    QTest::newRow("close") << record({{"A", 1.0f}}, 4) << record({{"A", 1.05f}}, 4) << true;
    QTest::newRow("far") << record({{"A", 1.0f}}, 4) << record({{"A", 1.1f}}, 4) << false;
    // A stored zero still counts as an entry, so the records differ although their hits add up
    // alike.
    QTest::newRow("other sizes") << record({{"A", 1}}, 4) << record({{"A", 1}, {"B", 0}}, 4)
                                 << false;
    // One very large capacity makes the records equal whatever the hits are, here 1 against 7.
    QTest::newRow("huge capacity") << record({{"A", 1}}, 999999) << record({{"A", 7}}, 4) << true;
    // For very large hits a difference of 1 is accepted, far more than the close and far rows
    // allow.
    QTest::newRow("huge hits") << record({{"A", 500000}}, 4) << record({{"A", 499999}}, 4) << true;
    QTest::newRow("unset and set") << TimeGlyphHitCounts() << record({}, 0) << false;
}

void tst_TimeGlyphData::probablyEqual()
{
    QFETCH(TimeGlyphHitCounts, a);
    QFETCH(TimeGlyphHitCounts, b);
    QFETCH(bool, equal);
    QCOMPARE(a.isProbablyEqual(b), equal);
}

void tst_TimeGlyphData::emptiness()
{
    TestGlyph none;
    QVERIFY(none.isEmpty());
    QCOMPARE(none.numRescaledSamples(), 0);
    // The capacity is 40 here, so it is the unset totals that make this glyph empty and
    // insignificant.
    TestGlyph unsetTotals = glyph(4, {});
    QVERIFY(unsetTotals.isEmpty());
    QVERIFY(unsetTotals.isInsignificant());
    // Both records are marked rescaled, but the one at sample 2 has no hits and is not counted,
    // hence the 1 below.
    TestGlyph g = glyph(4, {{1, record({{"A", 2}}, 10, true)}, {2, record({}, 10, true)}});
    QVERIFY(!g.isEmpty());
    QCOMPARE(g.numRescaledSamples(), 1);
    g.maximumPotentialHits = 0;
    QVERIFY(g.isEmpty());
    // Capacity 0 with set totals is not insignificant.
    QVERIFY(!g.isInsignificant());
}

void tst_TimeGlyphData::insignificance_data()
{
    QTest::addColumn<float>("hits");
    QTest::addColumn<bool>("insignificant");
    QTest::newRow("below") << 0.39f << true;
    QTest::newRow("equal") << 0.4f << false;
    QTest::newRow("above") << 1.0f << false;
}

void tst_TimeGlyphData::insignificance()
{
    QFETCH(float, hits);
    QFETCH(bool, insignificant);
    // The threshold is a share of the capacity, which is 40 for four samples. Deriving it from
    // 0.4f instead of 0.4 makes the "equal" row meet the threshold exactly, and the comparison is
    // strict: 0.39 is below, 0.4 is not.
    TimeGlyphData::setInsignificantNodeThresholdSource([] { return double(0.4f) / 40.0; });
    const TestGlyph g = glyph(4, {{0, record({{"A", hits}}, 10)}});
    QCOMPARE(g.isInsignificant(), insignificant);
    // The source is static, so it outlives the glyph and would affect later cases if left in
    // place. Without a source even the 0.39 row is no longer insignificant.
    TimeGlyphData::setInsignificantNodeThresholdSource({});
    QVERIFY(!g.isInsignificant());
}

void tst_TimeGlyphData::ordering()
{
    const TestGlyph small = glyph(2, {{0, record({{"A", 1}}, 10)}});
    const TestGlyph large = glyph(2, {{0, record({{"A", 3}}, 10)}});
    // Glyphs are ordered by hits over capacity, here 1/20 against 3/20, not by hits alone.
    QVERIFY(small < large);
    QVERIFY(!(large < small));
    TestGlyph wide = glyph(8, {{0, record({{"A", 3}}, 10)}});
    QVERIFY(wide < large); // 3/80 below 3/20
    TestGlyph zero = glyph(2, {{0, record({{"A", 3}}, 10)}});
    zero.maximumPotentialHits = 0;
    // With capacity 0 there is no ratio to form, and such a glyph does not sort below one that has
    // hits.
    QVERIFY(!(zero < large));
    QString text;
    QDebug(&text) << large;
    QVERIFY2(text.startsWith(QStringLiteral("TimeGlyphData(3/20) ")), qPrintable(text));
}

void tst_TimeGlyphData::adding()
{
    TestGlyph empty;
    const TestGlyph g = glyph(4, {{1, record({{"A", 6}}, 10)}, {3, record({{"B", 2}}, 10)}});
    // A glyph without samples takes over the other's sample count and capacity.
    empty += g;
    QCOMPARE(empty.maximumPotentialHits, qint64(40));
    QCOMPARE(empty.numSamples(), 4);
    QCOMPARE(empty.totals.totalHits(), 8.0f);
    QCOMPARE(empty.samples.at(3).hits.value(phylum().cat("B")), 2.0f);

    TestGlyph same = g;
    // Adding a glyph without samples changes nothing.
    same += TestGlyph();
    QCOMPARE(same.totals.totalHits(), 8.0f);

    // Twice as many samples, with a potential of 80. The left side keeps its own 4 samples and 40,
    // as the sum describes the same stretch.
    TestGlyph other = glyph(8, {{1, record({{"C", 7}}, 10)}, {2, record({{"C", 1}}, 10)}});
    same += other;
    QCOMPARE(same.maximumPotentialHits, qint64(40));
    QCOMPARE(same.numSamples(), 4);
    // Samples are merged, not added with the record's +=. Sample 1 gets 6 + 7 = 13 hits against
    // capacity 10, so its capacity rises to 13 and it is marked rescaled; += would have given 20.
    // Sample 2 had no record and takes the other's single hit.
    QCOMPARE(same.samples.at(1).maxHits, 13.0f);
    QVERIFY(same.samples.at(1).rescaled);
    QCOMPARE(same.samples.at(2).totalHits(), 1.0f);
    QCOMPARE(same.numRescaledSamples(), 1);
}

void tst_TimeGlyphData::totalTimeLine()
{
    const TestGlyph g = glyph(4, {{0, record({{"A", 10}}, 10)}});
    // Zero and negative hits give no line at all, not a line that reads 0.00%.
    QCOMPARE(g.getToolTipTotalTimeLine(0, 1000, TimeDisplayMode::Percentage, "%1 (%2)", QString()),
             QString());
    QCOMPARE(g.getToolTipTotalTimeLine(-1, 1000, TimeDisplayMode::Percentage, "%1 (%2)", QString()),
             QString());
    // 10 hits of a potential 40 are 25%, and at 1000 they read as 10.00s. An empty colour leaves
    // out the font element.
    QCOMPARE(g.getToolTipTotalTimeLine(10, 1000, TimeDisplayMode::Percentage, "%1 (%2)", QString()),
             QStringLiteral("<span style=\"white-space: nowrap\"><strong>25.00%</strong> "
                            "(<strong>10.00s</strong>)</span><br/>"));
    // Seconds mode swaps the two placeholders, so the time fills %1 and the percentage %2. The
    // plain hyphen of the pattern turns into a non-breaking one, so that the line cannot wrap
    // there.
    QCOMPARE(g.getToolTipTotalTimeLine(10, 1000, TimeDisplayMode::Seconds, "x%1-%2", "#ff0000"),
             QStringLiteral("<span style=\"white-space: nowrap\">x<font color=#ff0000><strong>"
                            "10.00s</strong></font>&#8209;<font color=#ff0000><strong>25.00%"
                            "</strong></font></span><br/>"));
}

void tst_TimeGlyphData::toolTip()
{
    const TestGlyph g = glyph(4, {{0, record({{"C", 4}, {"D", 2}}, 10)}});
    const QString tip = g.getToolTip(nullptr, 1000, TimeDisplayMode::Percentage,
                                     TimeGlyphData::StackViewRow);
    // A leading separator stays, repeats and a trailing one go.
    const QString c = QStringLiteral("<span style=\"white-space: nowrap\"><font color=#0000ff>"
                                     "<strong>10.00%</strong></font> of the time (<font "
                                     "color=#0000ff><strong>4.00s</strong></font>) was in c</span>");
    const QString d = QStringLiteral("<span style=\"white-space: nowrap\"><font color=#000000>"
                                     "<strong>5.00%</strong></font> of the time (<font "
                                     "color=#000000><strong>2.00s</strong></font>) was in d</span>");
    // "A" and "B" have no hits, so the separators before and after them run together and leave one
    // empty line at the top. Joined by line breaks the lines are: empty, C, empty, D. The
    // separator after "D" is dropped. The shares are 4/40 and 2/40.
    QCOMPARE(tip, QString("<br/>" + c + "<br/><br/>" + d));
    LUMNomenclature words;
    // Without words the text says "of the time"; with a run that is only partly selected it says
    // "of the selected time".
    words.setWholeRunSelected(false);
    QVERIFY(g.getToolTip(&words, 1000, TimeDisplayMode::Percentage, TimeGlyphData::Line)
                .contains("of the selected time"));
    QCOMPARE(glyph(4, {}).getToolTip(nullptr, 1000, TimeDisplayMode::Percentage,
                                     TimeGlyphData::Line),
             QString());
}

void tst_TimeGlyphData::familyLines()
{
    const QString indent = QStringLiteral("&nbsp;").repeated(8);
    const TestGlyph one = glyph(4, {{0, record({{"A", 4}}, 10)}});
    // Carried from call to call to remember which families already have their line.
    QSet<CategoryFamilyRef> shown;
    QStringList lines = one.getToolTipLinesForCategory(phylum().cat("A"), shown, nullptr, 1000,
                                                       TimeDisplayMode::Percentage);
    // With just one family member present, a family line would repeat the same number, so the
    // category stands alone and without indent.
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].contains("was in a"));

    const TestGlyph two = glyph(4, {{0, record({{"A", 4}, {"B", 2}}, 10)}});
    // Starts a new tool tip, so that the family line is due again.
    shown.clear();
    lines = two.getToolTipLinesForCategory(phylum().cat("A"), shown, nullptr, 1000,
                                           TimeDisplayMode::Percentage);
    QCOMPARE(lines.size(), 2);
    // The family line sums its members: 4 + 2 = 6 of 40 is 15%.
    QVERIFY(lines[0].contains("<strong>15.00%</strong></font> of the time"));
    QVERIFY(lines[0].contains("was in the family"));
    QVERIFY(lines[1].startsWith("<span style=\"white-space: nowrap\">" + indent + "<font"));
    QVERIFY(lines[1].contains("was in a"));
    // Passes the same set again, so the family line is not repeated and "B" gets just its own
    // indented line.
    lines = two.getToolTipLinesForCategory(phylum().cat("B"), shown, nullptr, 1000,
                                           TimeDisplayMode::Percentage);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].contains(indent));
    QVERIFY(lines[0].contains("was in b"));
    // A null reference shows what is stored under it: nothing.
    QCOMPARE(two.getToolTipLinesForCategory(CategoryRef(), shown, nullptr, 1000,
                                            TimeDisplayMode::Percentage),
             QStringList{QString()});
}

void tst_TimeGlyphData::mutableTable()
{
    MutableTimeGlyphDataCategoryInfo table;
    QVERIFY(table.timeGlyphOrderWithColours().isEmpty());
    QVERIFY(!table.backgroundColour().isValid());
    QVERIFY(!table.unusedCapacityColour().isValid());
    // A colour may be set before there is an order. It is remembered and picked up by
    // setTimeGlyphOrder() below, but adds no entry by itself.
    table.setColourForCategoryId(phylum().cat("D"), Qt::red);
    QVERIFY(table.timeGlyphOrderWithColours().isEmpty());
    table.setTimeGlyphOrder({phylum().cat("D"), phylum().cat("A"), phylum().cat("D")});
    const auto &entries = table.timeGlyphOrderWithColours();
    // A category named twice keeps both places, each with its colour.
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0].colour, QColor(Qt::red));
    QVERIFY(!entries[1].colour.isValid());
    // "A" is in the order without a colour: its entry holds an invalid QColor, which reads as
    // black in HTML.
    QCOMPARE(table.htmlColourForCategoryId(phylum().cat("A")), QStringLiteral("#000000"));
    // Validity depends on the reference, not on the table: "C" has neither a place nor a colour
    // here.
    QVERIFY(table.isValidCategoryId(phylum().cat("C")));
    QVERIFY(!table.isValidCategoryId(CategoryRef()));
    QCOMPARE(table.htmlColourForUnusedCapacity(), QStringLiteral("#000000"));
    QCOMPARE(table.textColourForCategoryId(phylum().cat("D")), QColor(Qt::red));
}

void tst_TimeGlyphData::accumulate()
{
    const TestGlyph g = glyph(4, {{0, record({{"A", 2}}, 10)},
                                  {2, record({{"A", 1}, {"B", -5}}, 10, true)},
                                  {3, record({{"C", std::numeric_limits<float>::quiet_NaN()}}, 10)}});
    TimeGlyphDelegateHitsAccumulator all;
    float capacity = -1;
    // An end of -1 means up to the last sample.
    all.populate(g, 0, -1, &capacity);
    // This is the glyph's own potential. The three records together hold a capacity of just 30.
    QCOMPARE(capacity, 40.0f);
    QCOMPARE(all.allAccumulatedHitsFromCategory(phylum().cat("A")), 3.0f);
    // The negative hits at sample 2 count as 0 instead of lowering the sum, and the NaN at sample
    // 3 is left out; otherwise the total below would be NaN and not 2 + 1 = 3.
    QCOMPARE(all.allAccumulatedHitsFromCategory(phylum().cat("B")), 0.0f);
    QCOMPARE(all.allAccumulatedHits(), 3.0f);
    QVERIFY(all.useRescaledColours());

    TimeGlyphDelegateHitsAccumulator range;
    // Both ends are inclusive, so this is one sample, with a 40 / 4 = 10 share of the potential.
    // It has no record, and the rescaled one at sample 2 lies outside the range.
    range.populate(g, 1, 1, &capacity);
    QCOMPARE(capacity, 10.0f);
    QCOMPARE(range.allAccumulatedHits(), 0.0f);
    QVERIFY(!range.useRescaledColours());

    // No samples: capacity 0, not 0/0.
    TimeGlyphDelegateHitsAccumulator none;
    none.populate(TestGlyph(), 0, -1, &capacity);
    QCOMPARE(capacity, 0.0f);
    QCOMPARE(none.allAccumulatedHits(), 0.0f);
}

void tst_TimeGlyphData::bars()
{
    TimeGlyphDelegateHitsAccumulator hits;
    hits.accumulateHits(phylum().cat("A"), 2);
    hits.accumulateHits(phylum().cat("B"), 3);
    hits.accumulateHits(phylum().cat("C"), 10);
    QStack<TimeGlyphDelegateHitsAccumulator::Bar> bars;
    // Heights are cumulative, each bar reaching from the base to the top of its category: 2/10 of
    // 20 is 4, (2 + 3)/10 gives 10, and (2 + 3 + 10)/10 would give 30. Bars are pushed in table
    // order, so popping yields the last and tallest first.
    hits.timeGlyphBars(bars, 20, 10, info());
    QCOMPARE(bars.size(), 3);
    QCOMPARE(bars.pop().height, 20); // capped at the height
    QCOMPARE(bars.pop().height, 10);
    const auto bottom = bars.pop();
    QCOMPARE(bottom.height, 4);
    QCOMPARE(bottom.colour, QColor("#ff0000"));
    hits.setUseRescaledColours(true);
    // With capacity 0 the bars still exist, with their colours, but have no height.
    hits.timeGlyphBars(bars, 20, 0, info());
    QCOMPARE(bars.first().height, 0);
    QCOMPARE(bars.first().colour, QColor("#110000"));
    // The stack still holds the bars of the call before, so an empty result shows that the
    // function clears it even when there is nothing to draw.
    hits.timeGlyphBars(bars, 0, 10, info());
    QVERIFY(bars.isEmpty());
}

// The range walk over the runs gives what the iterator walk gives: the
// same sums (in the same order, so to the bit), capacity and colours flag.
void tst_TimeGlyphData::rangeWalkMatchesIterator_data()
{
    QTest::addColumn<SampleRanges>("ranges");
    QTest::newRow("whole") << SampleRanges {{0, 39}};
    QTest::newRow("columns") << SampleRanges {{0, 4}, {5, 9}, {10, 17}, {18, 39}};
    // Going back to the same start must work although the cursor has already been used there.
    QTest::newRow("repeated starts")
        << SampleRanges {{3, 3}, {3, 3}, {3, 4}, {4, 4}, {11, 12}, {11, 30}};
    // Samples 13 to 15 lie between two runs. 36-60 begins after the last record and crosses the
    // end of the 40 samples; 70-80 is wholly beyond it.
    QTest::newRow("in gaps and past the end")
        << SampleRanges {{13, 14}, {15, 15}, {36, 60}, {70, 80}};
    // The first range ends before sample 0; the second begins before it and still has to pick up
    // samples 0 to 2.
    QTest::newRow("before the start") << SampleRanges {{-5, -1}, {-5, 2}};
}

void tst_TimeGlyphData::rangeWalkMatchesIterator()
{
    QFETCH(SampleRanges, ranges);
    // Runs at 0-4, 10-12 and 16-35 (written out of order, with a hint),
    // records unset, rescaled, negative and NaN inside them.
    TestGlyph g;
    g.samples = SparseArray<TimeGlyphHitCounts>(40);
    g.maximumPotentialHits = 400;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int s : {16, 0, 1, 2, 3, 4, 10, 11, 12}) {
        // Gives "B" negative hits at multiples of 3, marks multiples of 5 rescaled and varies the
        // capacity from 0 to 3, so that a sample skipped or read twice shows up in some compared
        // value.
        g.samples.findOrInsert(s, s == 16 ? 19 : -1)
            = record({{"A", 0.1f * float(s)}, {"B", s % 3 == 0 ? -1.0f : 2.5f}, {"C", 1}},
                     float(s % 4), s % 5 == 0);
    }
    for (int s = 17; s < 36; ++s) {
        // Samples 18, 24 and 30 are not written, and 21, 28 and 35 get a NaN.
        if (s % 6 == 0)
            continue;
        g.samples.findOrInsert(s) = s % 7 == 0 ? record({{"D", nan}}, 3)
                                               : record({{"C", 0.3f}, {"A", 1.7f}}, 10);
    }
    // Sets the flag on a record that still has hits, so both walks have to decide by the flag and
    // not by the contents.
    g.samples.findOrInsert(12).unset = true;
    QVERIFY(g.samples.runs().size() >= 3);

    // One cursor serves all ranges of a row, and within each row no range starts before the one
    // ahead of it. Keep that order when adding rows. The accumulators are new for each range, so
    // that sums do not carry over.
    TimeGlyphDelegateHitsAccumulator::RunCursor cursor;
    for (const auto &range : ranges) {
        TimeGlyphDelegateHitsAccumulator walked;
        float walkedCapacity = -1;
        walked.populateRange(g.samples, cursor, range.first, range.second, &walkedCapacity);
        TimeGlyphDelegateHitsAccumulator iterated;
        float iteratedCapacity = -1;
        auto it = g.samples.iteratorAt(range.first);
        iterated.populateFrom(it, g.samples.end(), range.second, &iteratedCapacity);
        QCOMPARE(walkedCapacity, iteratedCapacity);
        QCOMPARE(walked.useRescaledColours(), iterated.useRescaledColours());
        for (const char *name : {"A", "B", "C", "D"}) {
            const CategoryRef c = phylum().cat(name);
            QCOMPARE(walked.allAccumulatedHitsFromCategory(c),
                     iterated.allAccumulatedHitsFromCategory(c));
        }
    }
}

// Changing one colour refreshes the cached order in place; the result is
// what a rebuild of the whole order gives.
void tst_TimeGlyphData::colourChangesKeepTheOrder_data()
{
    QTest::addColumn<QStringList>("order");
    QTest::newRow("each once") << QStringList {"C", "A", "D"};
    // Both places of "D" have to receive a later colour change, not just the first.
    QTest::newRow("a repeat") << QStringList {"D", "A", "D"};
    QTest::newRow("none") << QStringList {};
}

void tst_TimeGlyphData::colourChangesKeepTheOrder()
{
    QFETCH(QStringList, order);
    QVector<CategoryRef> categories;
    for (const QString &name : order)
        categories.append(phylum().cat(qPrintable(name)));
    MutableTimeGlyphDataCategoryInfo table;
    table.setColourForCategoryId(phylum().cat("A"), Qt::yellow);
    table.setTimeGlyphOrder(categories);
    // These changes come after the order is set, so they go through the cached entries. "B" is in
    // none of the orders and must not gain an entry; "C" gets a rescaled colour without a plain
    // one.
    table.setColourForCategoryId(phylum().cat("D"), Qt::red);
    table.setRescaledColourForCategoryId(phylum().cat("D"), Qt::darkRed);
    table.setColourForCategoryId(phylum().cat("B"), Qt::green);
    table.setColourForCategoryId(phylum().cat("A"), Qt::blue);
    table.setRescaledColourForCategoryId(phylum().cat("C"), Qt::cyan);

    // Has to be a copy: a reference would show the rebuilt list too, and the comparison would
    // check the list against itself.
    const QVector<GlyphCategoryColours> cached = table.timeGlyphOrderWithColours();
    table.rebuildTimeGlyphOrderWithColours();
    const QVector<GlyphCategoryColours> &rebuilt = table.timeGlyphOrderWithColours();
    QCOMPARE(cached.size(), order.size());
    QCOMPARE(rebuilt.size(), cached.size());
    for (int i = 0; i < cached.size(); ++i) {
        QCOMPARE(cached[i].category, rebuilt[i].category);
        QCOMPARE(cached[i].colour, rebuilt[i].colour);
        QCOMPARE(cached[i].rescaledColour, rebuilt[i].rescaledColour);
    }
    // Places are known only where every category has one.
    const bool unique = QSet<QString>(order.begin(), order.end()).size() == order.size();
    // A repeated category has no single place, so positions are off for the whole table. The empty
    // order counts as unique, and looking up "B" there gives -1.
    QCOMPARE(table.hasTimeGlyphPositions(), unique);
    if (unique) {
        for (int i = 0; i < categories.size(); ++i)
            QCOMPARE(table.timeGlyphPosition(categories[i]), i);
        QCOMPARE(table.timeGlyphPosition(phylum().cat("B")), -1);
    }
}

// Adding a glyph gives what merging its records one by one into the
// elements at their samples gives.
void tst_TimeGlyphData::addingMatchesRecordByRecord_data()
{
    // Each glyph as its records' samples: "a-b" a stretch, "a" one sample.
    QTest::addColumn<QStringList>("glyphs");
    QTest::newRow("disjoint") << QStringList {"0-4 10-12", "20-25 30"};
    QTest::newRow("overlapping") << QStringList {"0-9", "5-14", "3 8 13"};
    // The second glyph fills the gap 5-9 exactly, and the third continues right after 14 while
    // also hitting a sample that already has a record.
    QTest::newRow("touching and inside gaps") << QStringList {"0-4 10-14", "5-9", "15-19 2"};
    QTest::newRow("many small") << QStringList {"1 3 5", "2 4 6", "0 7", "1-7", "30-39"};
    QTest::newRow("up to the end") << QStringList {"0-3", "38-45"};
}

void tst_TimeGlyphData::addingMatchesRecordByRecord()
{
    QFETCH(QStringList, glyphs);
    // The salt is the glyph's place in the row plus one, so overlapping glyphs differ at the same
    // sample. In "overlapping", sample 5 has 4.5 hits with capacity 3 and then 6 hits with
    // capacity 4; the merged 10.5 exceed 4, so the raising of capacities is covered as well.
    const auto make = [](const QString &stretches, int salt) {
        QMap<int, TimeGlyphHitCounts> records;
        for (const QString &stretch : stretches.split(QLatin1Char(' '))) {
            // A single number splits into one part, which is then both first and last.
            const QStringList ends = stretch.split(QLatin1Char('-'));
            const int first = ends.first().toInt();
            const int last = ends.last().toInt();
            for (int s = first; s <= last; ++s) {
                records.insert(s, record({{"A", float((s + salt) % 4)}, {"C", 0.5f * float(salt)},
                                          {"D", float(s % 3)}},
                                         float(2 + (s + salt) % 5), (s + salt) % 7 == 0));
            }
        }
        // Records past the end of the 40 samples are refused by the array.
        TestGlyph g = glyph(40, {});
        for (auto it = records.constBegin(); it != records.constEnd(); ++it) {
            g.samples.findOrInsert(it.key(), -1) = it.value();
            // Counts refused records too, so in "up to the end" the totals hold more than the
            // samples do. Both sides start from the same glyphs, so this does not upset the
            // comparison.
            g.totals += it.value();
        }
        return g;
    };
    TestGlyph sum;
    TestGlyph reference;
    for (int i = 0; i < glyphs.size(); ++i) {
        const TestGlyph g = make(glyphs[i], i + 1);
        sum += g;
        if (i == 0) {
            // The first glyph is copied, because adding to an empty glyph takes everything over;
            // merging starts with the second.
            reference = g;
            continue;
        }
        reference.totals.merge(g.totals);
        for (auto it = g.samples.begin(); it != g.samples.end(); ++it)
            reference.samples.findOrInsert(it.index(), -1).merge(*it);
    }
    QCOMPARE(sum.totals.toString(), reference.totals.toString());
    QCOMPARE(sum.totals.maxHits, reference.totals.maxHits);
    for (int s = 0; s < 40; ++s) {
        const TimeGlyphHitCounts &a = sum.samples.at(s);
        const TimeGlyphHitCounts &b = reference.samples.at(s);
        // Compared apart from the text, since toString() lists the rescaled flag and the hits but
        // not the capacity.
        QCOMPARE(a.unset, b.unset);
        QCOMPARE(a.toString(), b.toString());
        QCOMPARE(a.maxHits, b.maxHits);
    }
}

void tst_TimeGlyphData::scaledHitsMatchTheMap_data()
{
    QTest::addColumn<int>("owner");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("fractional");
    // Owners of every kind in the activity phylum (some take their
    // children's time as their own, some count sleeping cores), a null
    // owner, few and all categories, plain and odd scale factors.
    const ApplicationActivityCategoryPhylum &p = ApplicationActivityCategoryPhylum::instance();
    // Starts at -1, which stands for the null owner.
    for (int owner = -1; owner < p.categories().size(); ++owner) {
        QTest::addRow("owner %d, 3 entries", owner) << owner << 3 << false;
        QTest::addRow("owner %d, all entries, fractional", owner) << owner << 40 << true;
    }
}

// Made without the map, a record's hits are the map's: the same
// categories in the same order, the same values bit for bit.
void tst_TimeGlyphData::scaledHitsMatchTheMap()
{
    QFETCH(int, owner);
    QFETCH(int, entries);
    QFETCH(bool, fractional);
    const ApplicationActivityCategoryPhylum &p = ApplicationActivityCategoryPhylum::instance();
    const QVector<CategoryRef> &all = p.categories();
    // A fixed seed per owner makes a failing row repeatable. The offset keeps the seed positive
    // for owner -1.
    QRandomGenerator random(quint32(owner + 100));
    for (int round = 0; round < 20; ++round) {
        HitCounts counts;
        for (int e = 0; e < entries; ++e) {
            // The first count ranges from -3 to 46 and the second from -1 to 7, so zero and
            // negative counts occur. Categories are drawn at random and may repeat.
            counts.addChildHits(qint64(random.bounded(50)) - 3, qint64(random.bounded(9)) - 1,
                                all.at(int(random.bounded(all.size()))));
        }
        counts.category = owner < 0 ? CategoryRef() : all.at(owner);
        HitCountsScaling scaling(p, 64);
        if (fractional) {
            for (CategoryRef c : all) {
                // Active factors lie from 0 up to 2, sleeping ones between 1/7 and 1. Many of them
                // have no exact binary form, so a different order of operations would show in the
                // last bits.
                scaling.activeHitsScaleFactor.set(c, random.generateDouble() * 2);
                scaling.sleepingHitScaleFactor.set(c, 1.0 / (1 + random.bounded(7)));
            }
        }
        const TimeGlyphCategoryHits expected
            = counts.scaledCombinedHitsForDisplay(scaling, p.UNSPECIFIED_SLEEPING);
        TimeGlyphHitCounts record;
        // A leftover entry: setScaledCombinedHits() has to replace earlier hits, not add to them.
        record.hits.insert(p.NONE, 5);
        record.setScaledCombinedHits(counts, scaling, p.UNSPECIFIED_SLEEPING);
        // Checked first, so that index i below means the same category on both sides and stays in
        // range.
        QCOMPARE(record.hits.keys(), expected.keys());
        for (int i = 0; i < expected.size(); ++i) {
            const float a = record.hits.values().at(i);
            const float b = expected.values().at(i);
            // Compares bytes because QCOMPARE() on floats allows a small difference, and == would
            // treat 0.0 and -0.0 as equal.
            QVERIFY(std::memcmp(&a, &b, sizeof a) == 0);
        }
    }
}

// Runs the cases without creating an application object. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(tst_TimeGlyphData)
#include "tst_timeglyphdata.moc"
