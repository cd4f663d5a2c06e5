/*
 * Checks how category hit counts are recorded per sample, summed, and turned into the rich text of
 * details lines and tooltips. Most tests take the same path: makePhylum gives the categories,
 * record fills one sample, glyph places the records in samples and totals, and the text or state
 * that comes out is compared with what is expected. The setHits and addHits tests start one step
 * earlier, from raw HitCounts and a HitCountsScaling. Expected colours are asked of the glyph
 * under test, so the comparisons are about layout, percentages and order rather than colour
 * values.
 */
#include "profiler/categories/hitcounts.h"
#include "profiler/glyphs/regionscategoryphylum.h"
#include "profiler/glyphs/regionstimeglyphdata.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cstring>

namespace {

// The list must not be empty, since its first label is the one coloured red. The priority order is
// built from the list because the QSet given to the constructor keeps no order.
QSharedPointer<RegionsCategoryPhylum> makePhylum(const QStringList &priority)
{
    QSharedPointer<RegionsCategoryPhylum> phylum(new RegionsCategoryPhylum(
        QSet<QString>(priority.cbegin(), priority.cend()), QStringLiteral("%1"),
        QStringLiteral("The instrumented region <tt>%1</tt>"),
        QStringLiteral("in the instrumented region <tt>%1</tt>")));
    QVector<CategoryRef> order;
    for (const QString &label : priority)
        order.append(phylum->fromLabel(label));
    phylum->setRegionsPriorityOrder(order);
    phylum->setBaseColours(Qt::white, Qt::gray);
    phylum->setColourForCategory(phylum->fromLabel(priority.first()), Qt::red);
    return phylum;
}

// Fills the fields directly rather than through setHits, so the capacity and the unset flag have
// to be set by hand as well.
TimeGlyphHitCounts record(const RegionsCategoryPhylum &phylum,
                          std::initializer_list<std::pair<const char *, float>> hits, float maxHits)
{
    TimeGlyphHitCounts r;
    for (const auto &hit : hits)
        r.hits.insert(phylum.fromLabel(QString::fromLatin1(hit.first)), hit.second);
    r.maxHits = maxHits;
    r.unset = false;
    return r;
}

// Samples of capacity 100 each, with the given records.
RegionsTimeGlyphData glyph(const QSharedPointer<RegionsCategoryPhylum> &phylum, int samples,
                           const QMap<int, TimeGlyphHitCounts> &records)
{
    RegionsTimeGlyphData g(phylum);
    g.samples = SparseArray<TimeGlyphHitCounts>(samples);
    // The capacity also counts samples that have no record: two samples with a single record still
    // give 200, which is the figure debugOutput expects.
    g.maximumPotentialHits = 100 * samples;
    for (auto it = records.constBegin(); it != records.constEnd(); ++it) {
        g.samples.findOrInsert(it.key(), -1) = it.value();
        // The totals have to take in the same records as the samples, because a category with hits
        // anywhere in the glyph gets a line even when the range asked for has none of them.
        g.totals += it.value();
    }
    return g;
}

QString colourOf(const RegionsTimeGlyphData &g, const QString &label)
{
    // The cast is unchecked. It holds for glyphs built on makePhylum, but a default glyph, which
    // has no phylum, must not be passed in.
    const auto *phylum = static_cast<const RegionsCategoryPhylum *>(&g.categories());
    return g.categoryInfo()->htmlColourForCategoryId(phylum->fromLabel(label));
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot whose name ends in _data
// supplies rows for its namesake, which then runs once per row.
class tst_RegionsTimeGlyphData : public QObject
{
    Q_OBJECT

private slots:
    void defaultGlyph();
    void setHits_data();
    void setHits();
    void addHitsAsTheRecord_data();
    void addHitsAsTheRecord();
    void detailsLines();
    void detailsTableAndEscaping();
    void uncategorisedShare_data();
    void uncategorisedShare();
    void detailsCategoriesChosenByTotals();
    void toolTip();
    void addingTakesPhylumOnce();
    void variantRoundTrip();
    void debugOutput();
};

void tst_RegionsTimeGlyphData::defaultGlyph()
{
    const RegionsTimeGlyphData g;
    QVERIFY(!g.hasCategories());
    QVERIFY(g.categoryInfo() == nullptr);
    // There is no phylum here, yet categories() still has to return a usable reference, to an
    // empty set.
    QVERIFY(g.categories().isEmpty());
    QCOMPARE(g.dataScope, DataScope::Threads);
    QCOMPARE(g.maximumPotentialHits, 0);
    QCOMPARE(g.numSamples(), 0);
    QVERIFY(g.totals.unset);
    // With no samples and no capacity there is nothing to take a share of, so both texts are empty
    // rather than a row of zeros.
    QCOMPARE(g.detailsString(true, 0, -1, nullptr, 0, 0), QString());
    QCOMPARE(g.getToolTip(nullptr, 10, TimeDisplayMode::Percentage, TimeGlyphData::Line),
             QString());
}

void tst_RegionsTimeGlyphData::setHits_data()
{
    QTest::addColumn<qint64>("active");
    QTest::addColumn<qint64>("sleeping");
    QTest::addColumn<bool>("categorised");
    QTest::addColumn<qint64>("maxHits");
    QTest::addColumn<bool>("unset");
    QTest::newRow("region hits") << qint64(3) << qint64(1) << true << qint64(8) << false;
    QTest::newRow("sleeping only") << qint64(0) << qint64(2) << true << qint64(8) << false;
    // Hits without a category do not make a record: 3 active and 1 sleeping still leave it unset
    // when neither belongs to a region.
    QTest::newRow("uncategorised only") << qint64(3) << qint64(1) << false << qint64(8) << true;
    QTest::newRow("zero counts") << qint64(0) << qint64(0) << true << qint64(8) << true;
    QTest::newRow("negative counts") << qint64(-2) << qint64(0) << true << qint64(8) << true;
    // Without capacity there is nothing to measure the 4 hits against, so the record is unset
    // although the hits have a category.
    QTest::newRow("no capacity") << qint64(3) << qint64(1) << true << qint64(0) << true;
}

void tst_RegionsTimeGlyphData::setHits()
{
    QFETCH(qint64, active);
    QFETCH(qint64, sleeping);
    QFETCH(bool, categorised);
    QFETCH(qint64, maxHits);
    QFETCH(bool, unset);
    const auto phylum = makePhylum({"A", "B"});
    const CategoryRef a = phylum->fromLabel("A");
    HitCounts hits;
    hits.addChildHits(active, sleeping, categorised ? a : CategoryRef());
    HitCountsScaling scaling(*phylum, maxHits);
    scaling.rescaling = true;
    // The record starts out dirty, with 5 hits for B and a capacity of 99, to show that setHits
    // replaces what it finds. For 3 active and 1 sleeping the total must be 4; it would be 9 if B
    // survived.
    TimeGlyphHitCounts out = record(*phylum, {{"B", 5}}, 99);
    RegionsTimeGlyphData::setHits(out, hits, scaling);
    QCOMPARE(out.unset, unset);
    if (unset) {
        QVERIFY(out.hits.isEmpty());
        QCOMPARE(out.maxHits, 0.0f);
        // The scaling asks for rescaling in each row, but a record left unset must not carry the
        // mark.
        QVERIFY(!out.rescaled);
        return;
    }
    QCOMPARE(out.maxHits, float(maxHits));
    QVERIFY(out.rescaled);
    QCOMPARE(out.totalHits(), float(active + sleeping));
    // Active and sleeping hits end up together under the one category, here with the scale factors
    // left at their defaults.
    QCOMPARE(out.hits.value(a), float(active + sleeping));
}

void tst_RegionsTimeGlyphData::addHitsAsTheRecord_data()
{
    QTest::addColumn<int>("regions");
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("fractional");
    // A few regions, more than the small table holds (the record's way),
    // and odd scale factors, so that another order of addition would round
    // differently.
    QTest::newRow("3 regions") << 3 << 50 << false;
    QTest::newRow("3 regions, fractional factors") << 3 << 200 << true;
    QTest::newRow("12 regions, fractional factors") << 12 << 100 << true;
    QTest::newRow("40 regions") << 40 << 30 << true;
    // The loop does not run, so two untouched totals are compared and both must still be unset.
    QTest::newRow("no samples") << 3 << 0 << false;
}

// Adding a sample's hits to the totals gives what making its record and
// adding that gives, bit for bit, over a walk of many samples.
void tst_RegionsTimeGlyphData::addHitsAsTheRecord()
{
    QFETCH(int, regions);
    QFETCH(int, samples);
    QFETCH(bool, fractional);
    QStringList labels;
    for (int r = 0; r < regions; ++r)
        labels.append(QStringLiteral("R%1").arg(r));
    const auto phylum = makePhylum(labels);
    // The fixed seed gives the same walk on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    TimeGlyphHitCounts walked;
    TimeGlyphHitCounts added;
    for (int s = 0; s < samples; ++s) {
        HitCounts hits;
        // The upper bound is exclusive: with 3 regions n is 0 to 4, so some samples get no hits
        // and others can hit one region twice.
        const int n = int(random.bounded(regions + 2));
        for (int k = 0; k < n; ++k) {
            // Now and then uncategorised hits, or none at all.
            const int r = int(random.bounded(regions + 1));
            // Active counts run from -2 to 17 and sleeping counts from 0 to 5, so negative and
            // zero counts are part of the walk. An r equal to regions has no label and stands for
            // uncategorised hits.
            hits.addChildHits(qint64(random.bounded(20)) - 2, qint64(random.bounded(6)),
                              r == regions ? CategoryRef() : phylum->fromLabel(labels.at(r)));
        }
        // Every 17th sample, starting with the first, has no capacity; the others have 8 to 12.
        // Sample 0 is also marked as rescaling, so the walk covers a mark on a sample that gives
        // no record.
        HitCountsScaling scaling(*phylum, s % 17 == 0 ? 0 : 8 + s % 5);
        scaling.rescaling = s % 7 == 0;
        if (fractional) {
            for (const QString &label : labels) {
                // Active factors are 1/1 to 1/9 and sleeping factors lie between 0 and 3. Many of
                // these, such as 1/3, have no exact binary form, which is what makes the order of
                // addition show in the last bits.
                scaling.activeHitsScaleFactor.set(phylum->fromLabel(label),
                                                  1.0 / (1 + random.bounded(9)));
                scaling.sleepingHitScaleFactor.set(phylum->fromLabel(label),
                                                   random.generateDouble() * 3);
            }
        }
        TimeGlyphHitCounts record;
        RegionsTimeGlyphData::setHits(record, hits, scaling);
        // Unset records are left out on this side, so addHits has to pass over the same samples by
        // itself.
        if (!record.unset)
            walked += record;
        RegionsTimeGlyphData::addHits(added, hits, scaling);
    }
    QCOMPARE(added.unset, walked.unset);
    QCOMPARE(added.rescaled, walked.rescaled);
    QCOMPARE(added.maxHits, walked.maxHits);
    // Comparing the keys first matters because the loop below walks one side and would miss a
    // category present only in added.
    QCOMPARE(added.hits.keys(), walked.hits.keys());
    for (auto it = walked.hits.constBegin(); it != walked.hits.constEnd(); ++it) {
        const float value = added.hits.value(it.key());
        const float expected = it.value();
        // QCOMPARE treats floats that are nearly equal as equal, so the bytes are compared to
        // catch a difference in the last bit.
        QVERIFY2(std::memcmp(&value, &expected, sizeof value) == 0,
                 qPrintable(it.key().debugString()));
    }
}

void tst_RegionsTimeGlyphData::detailsLines()
{
    const auto phylum = makePhylum({"A", "B"});
    // Two samples of 100: A 50 + 30, B 20 + 0, so 20 of 200 is uncategorised.
    const RegionsTimeGlyphData g = glyph(phylum, 2,
                                         {{0, record(*phylum, {{"A", 50}, {"B", 20}}, 100)},
                                          {1, record(*phylum, {{"A", 30}}, 100)}});
    // Shares are taken of the whole capacity of 200: A has 80 hits and shows 40.0, B has 20 and
    // shows 10.0, and the 100 left over show as 50.0.
    const QString expected
        = QStringLiteral("A <font color=%1><strong>40.0</strong></font> %,  "
                         "B <font color=%2><strong>10.0</strong></font> %,  "
                         "Uncategorized <font color=%3><strong>50.0</strong></font> %")
              .arg(colourOf(g, "A"), colourOf(g, "B"),
                   g.categoryInfo()->htmlColourForUnusedCapacity());
    // An end of -1 takes the range up to the last sample. With explicit bounds both ends are
    // included, so 1 to 1 is a single sample.
    QCOMPARE(g.detailsString(false, 0, -1, nullptr, 0, 0), expected);
    // The second sample alone: A 30 of 100; B has hits elsewhere, so 0.0.
    QCOMPARE(g.detailsString(false, 1, 1, nullptr, 0, 0),
             QStringLiteral("A <font color=%1><strong>30.0</strong></font> %,  "
                            "B <font color=%2><strong>0.0</strong></font> %,  "
                            "Uncategorized <font color=%3><strong>70.0</strong></font> %")
                 .arg(colourOf(g, "A"), colourOf(g, "B"),
                      g.categoryInfo()->htmlColourForUnusedCapacity()));
}

void tst_RegionsTimeGlyphData::detailsTableAndEscaping()
{
    const auto phylum = makePhylum({"<b>x</b>"});
    const RegionsTimeGlyphData g
        = glyph(phylum, 1, {{0, record(*phylum, {{"<b>x</b>", 100}}, 100)}});
    // The label is escaped in the text, but its colour is looked up by the unescaped label. The
    // hits fill the capacity of 100, so no uncategorised row follows.
    QCOMPARE(
        g.detailsString(true, 0, -1, nullptr, 0, 0),
        QStringLiteral("<tr><td align=\"left\">&lt;b&gt;x&lt;/b&gt; </td><td "
                       "align=\"right\"><font color=%1> <strong>100.0</strong></font> %</td></tr>")
            .arg(colourOf(g, "<b>x</b>")));
}

void tst_RegionsTimeGlyphData::uncategorisedShare_data()
{
    // The values are hits out of 100000, so one hit is 0.001 %. 99996 leaves 0.004 %, too little
    // for a line; 99995 leaves 0.005 %, which gets a line although it prints as 0.0; 99950 leaves
    // 0.05 %, printed as 0.1. An empty line column means that no uncategorised part is expected.
    QTest::addColumn<float>("covered");
    QTest::addColumn<QString>("line");
    QTest::newRow("all covered") << 100000.0f << QString();
    QTest::newRow("below 0.005 %") << 99996.0f << QString();
    QTest::newRow("0.005 % shows as 0.0") << 99995.0f << QStringLiteral("0.0");
    QTest::newRow("0.05 %") << 99950.0f << QStringLiteral("0.1");
}

void tst_RegionsTimeGlyphData::uncategorisedShare()
{
    QFETCH(float, covered);
    QFETCH(QString, line);
    const auto phylum = makePhylum({"A"});
    RegionsTimeGlyphData g = glyph(phylum, 1, {{0, record(*phylum, {{"A", covered}}, 100000)}});
    // The helper assumes 100 per sample, which would not match this record's capacity, so it is
    // overwritten before the text is made.
    g.maximumPotentialHits = 100000;
    const QString details = g.detailsString(false, 0, -1, nullptr, 0, 0);
    if (line.isEmpty()) {
        QVERIFY2(!details.contains("Uncategorized"), qPrintable(details));
    } else {
        QVERIFY2(details.endsWith(
                     QStringLiteral("Uncategorized <font color=%1><strong>%2</strong></font> %")
                         .arg(g.categoryInfo()->htmlColourForUnusedCapacity(), line)),
                 qPrintable(details));
    }
}

void tst_RegionsTimeGlyphData::detailsCategoriesChosenByTotals()
{
    const auto phylum = makePhylum({"A", "B"});
    // Priority A, B: tooltip order A, B. C-less; the lines follow that order
    // whatever the hits.
    const RegionsTimeGlyphData g
        = glyph(phylum, 1, {{0, record(*phylum, {{"B", 60}, {"A", 40}}, 100)}});
    // B has more hits and is given first, yet A must come first. The 60 and 40 fill the capacity
    // of 100, so nothing is left uncategorised.
    const QString details = g.detailsString(false, 0, 0, nullptr, 0, 0);
    QVERIFY2(details.indexOf("A <font") < details.indexOf("B <font"), qPrintable(details));
    QVERIFY(!details.contains("Uncategorized"));
    // Nothing in the range's capacity: no text.
    RegionsTimeGlyphData empty = g;
    // The copy keeps its hits and loses just the capacity, so it is the zero divisor, not a lack
    // of hits, that has to give empty text.
    empty.maximumPotentialHits = 0;
    QCOMPARE(empty.detailsString(false, 0, 0, nullptr, 0, 0), QString());
}

void tst_RegionsTimeGlyphData::toolTip()
{
    const auto phylum = makePhylum({"A"});
    const RegionsTimeGlyphData g = glyph(phylum, 2, {{0, record(*phylum, {{"A", 50}}, 100)}});
    const QString withTotal
        = g.getToolTip(nullptr, 10, TimeDisplayMode::Percentage, TimeGlyphData::Function);
    QVERIFY2(withTotal.contains("of time"), qPrintable(withTotal));
    QVERIFY2(withTotal.contains("in a selected region when this function was sampled"),
             qPrintable(withTotal));
    QVERIFY2(withTotal.contains("in the instrumented region <tt>A</tt>"), qPrintable(withTotal));
    // A stack view row gets the region lines without the sentence on the total. The text must then
    // not begin with the line break that would have separated the two.
    const QString row
        = g.getToolTip(nullptr, 10, TimeDisplayMode::Percentage, TimeGlyphData::StackViewRow);
    QVERIFY2(!row.contains("selected region"), qPrintable(row));
    QVERIFY2(row.contains("in the instrumented region <tt>A</tt>"), qPrintable(row));
    QVERIFY(!row.startsWith("<br/>"));

    RegionsTimeGlyphData noCapacity = g;
    noCapacity.maximumPotentialHits = 0;
    QCOMPARE(noCapacity.getToolTip(nullptr, 10, TimeDisplayMode::Percentage, TimeGlyphData::Line),
             QString());
    // The reverse of the case above: the capacity is 200 but no sample has hits, and the tooltip
    // is empty again.
    const RegionsTimeGlyphData noHits = glyph(phylum, 2, {});
    QCOMPARE(noHits.getToolTip(nullptr, 10, TimeDisplayMode::Percentage, TimeGlyphData::Line),
             QString());

    // A rescaled sample adds the note.
    RegionsTimeGlyphData rescaled = g;
    // The mark is set on the sample and not on the totals, so the note has to be worked out from
    // the samples: 1 of 2, hence 50.00 %.
    rescaled.samples.findOrInsert(0, -1).rescaled = true;
    const QString note
        = rescaled.getToolTip(nullptr, 10, TimeDisplayMode::Percentage, TimeGlyphData::Line);
    QVERIFY2(note.contains("<font color=red><strong>50.00</strong></font>% (<i>1 / 2</i>)"),
             qPrintable(note));
}

void tst_RegionsTimeGlyphData::addingTakesPhylumOnce()
{
    // Both phylums have the same label but are separate objects, so comparing the pointers tells
    // which one a glyph holds.
    const auto first = makePhylum({"A"});
    const auto second = makePhylum({"A"});
    RegionsTimeGlyphData empty;
    empty.dataScope = DataScope::MainThreadOnly;
    const RegionsTimeGlyphData other = glyph(first, 1, {{0, record(*first, {{"A", 5}}, 100)}});
    // A glyph without a phylum takes over the other's, but its data scope stays its own.
    empty += other;
    QCOMPARE(empty.categoriesSharedPointer(), first);
    QCOMPARE(empty.dataScope, DataScope::MainThreadOnly);
    QCOMPARE(empty.totals.totalHits(), 5.0f);

    RegionsTimeGlyphData own = glyph(second, 1, {});
    // A glyph that already has a phylum keeps it, even though the one added uses another.
    own += other;
    QCOMPARE(own.categoriesSharedPointer(), second);

    RegionsTimeGlyphData none;
    none += RegionsTimeGlyphData();
    QVERIFY(!none.hasCategories());
}

void tst_RegionsTimeGlyphData::variantRoundTrip()
{
    const auto phylum = makePhylum({"A"});
    // The record sits at index 1 of 3, so the check after the round trip also shows that positions
    // are kept.
    RegionsTimeGlyphData g = glyph(phylum, 3, {{1, record(*phylum, {{"A", 7}}, 100)}});
    g.dataScope = DataScope::OpenMP;
    const QVariant variant = g;
    QCOMPARE(QByteArray(variant.typeName()), QByteArray("RegionsTimeGlyphData"));
    const RegionsTimeGlyphData back = RegionsTimeGlyphData::fromVariant(variant);
    QCOMPARE(back.categoriesSharedPointer(), phylum);
    QCOMPARE(back.dataScope, DataScope::OpenMP);
    QCOMPARE(back.numSamples(), 3);
    QCOMPARE(back.samples.at(1).totalHits(), 7.0f);

    // A variant of another type gives a default glyph rather than a failed conversion.
    const RegionsTimeGlyphData fromText
        = RegionsTimeGlyphData::fromVariant(QVariant(QStringLiteral("glyph")));
    QVERIFY(!fromText.hasCategories());
    QCOMPARE(fromText.numSamples(), 0);

    // The caller owns the clone, hence the unique_ptr. The cast shows that the copy has the
    // derived type, and the pointer comparison that it shares the phylum instead of duplicating
    // it.
    std::unique_ptr<TimeGlyphData> copy(g.clone());
    auto *cloned = dynamic_cast<RegionsTimeGlyphData *>(copy.get());
    QVERIFY(cloned);
    QCOMPARE(cloned->categoriesSharedPointer(), phylum);
}

void tst_RegionsTimeGlyphData::debugOutput()
{
    const auto phylum = makePhylum({"A"});
    const RegionsTimeGlyphData g = glyph(phylum, 2, {{0, record(*phylum, {{"A", 7}}, 100)}});
    QString text;
    // The QDebug is a temporary, so it is destroyed and its output is complete before the text is
    // compared. The figures are total hits over capacity, and the trailing space is part of the
    // output.
    QDebug(&text).nospace() << g;
    QCOMPARE(text, QStringLiteral("RegionsTimeGlyphData(7/200) "));
}

// No application object is created for these tests. The moc include has to follow because the
// Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(tst_RegionsTimeGlyphData)
#include "tst_regionstimeglyphdata.moc"
