/*
 * Drives a footprint-based policy through its table rows and checks the signals, hit assignments
 * and table contents that result. Most tests build a policy from four small footprints and, where
 * hits are needed, a two-sample call tree that shares the policy's categories. They then change
 * rows through flatRegionsViewModel() and read the effect back from the policy, a signal spy or
 * hit arrays. Order matters: rows are enabled before hits are assigned, and the table is filled
 * before colours are ranked. The colour scheme source is static and outlives a policy, so the test
 * that sets it also clears it.
 */
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/glyphs/regionscategoryphylum.h"
#include "profiler/glyphs/regionsmodelitem.h"
#include "testing/samplestext.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Footprints 1: (A), 2: (A,B), 3: (A,B,C), 4: (A,A).
QSharedPointer<FootprintCategoryPhylum> makeFootprints()
{
    // The number is the footprint hash that the samples name with fp=. When several labels of one
    // footprint are enabled, the later one in the list wins. Hash 4 repeats A so that a test can
    // see a repeated label counted once.
    return QSharedPointer<FootprintCategoryPhylum>(
        new FootprintCategoryPhylum(SamplesText::footprints(
            {{1, {"A"}}, {2, {"A", "B"}}, {3, {"A", "B", "C"}}, {4, {"A", "A"}}})));
}

// Two samples: f in (A), g in (A,B), h in (A,B,C), k in (A,A).
struct Tree
{
    // The categories are passed in so that the tree and the policy under test can use the same
    // objects.
    explicit Tree(const QSharedPointer<FootprintCategoryPhylum> &footprints,
                  const QSharedPointer<RegionsCategoryPhylum> &regions)
    {
        // One string per sample, one line per call path. In the counts the tests expect, ac gives
        // active hits, sc sleeping hits and am the active hits of the main array. g occurs in both
        // samples, which shows whether hits are kept apart by sample.
        const QStringList perSample
            = {"main>f ac=1 am=1 fp=1\nmain>g ac=2 sc=1 fp=2\nmain>h ac=4 fp=3",
               "main>g ac=1 fp=2\nmain>k ac=5 fp=4"};
        const QList<Sample *> list = SamplesText::samples(perSample, owner);
        root.reset(new MultiSamplePSVModelRootItem(2, list, 0, list.size() - 1, regions, footprints,
                                                   nullptr));
    }
    // Searches only the direct children of the first top-level item, which is main in both
    // samples; a more deeply nested function would not be found.
    const MultiSamplePSVModelItem &node(const QString &function) const
    {
        const PSVModelItem *main = root->childAt(0);
        for (int i = 0; i < main->childCount(); ++i) {
            // The cast on a match is unchecked: it relies on a multi-sample root having
            // multi-sample items below it.
            if (main->childAt(i)->position().function == function)
                return *static_cast<const MultiSamplePSVModelItem *>(main->childAt(i));
        }
        // qFatal() ends the program, so no return value is needed here and a mistyped function
        // name shows up at once.
        qFatal("no node %s", qPrintable(function));
    }

    // Declared before root so that it is destroyed after it: the tree is built from plain pointers
    // to these samples.
    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSamplePSVModelRootItem> root;
};

// Reads the labels in the rows' current order, so a test can see the effect of sorting.
QStringList rowOrder(RegionsCategorisationPolicy &policy)
{
    QStringList labels;
    for (const RegionsModelItem *row : policy.flatRegionsViewModel()->rootRow().getChildren())
        labels.append(row->getRegionName());
    return labels;
}

// The row still belongs to the table. A label without a row gives null, and the tests dereference
// the result unchecked, so they must ask for A, B or C only.
RegionsModelItem *row(RegionsCategorisationPolicy &policy, const QString &label)
{
    return policy.flatRegionsViewModel()->rootRow().findChildWithLabel(label);
}

// The region that the hits of a node with footprint hash h go to: the
// label, or "-" for none.
QString regionOf(const RegionsFromFootprintCategorisationPolicy &policy, const Tree &tree,
                 const QString &function)
{
    const MultiSamplePSVModelItem &node = tree.node(function);
    const int samples = tree.root->numSamples();
    // Both arrays have room for all samples but start without entries; the loop below creates
    // entries only for samples in which the node has hits of its own.
    SparseArray<HitCounts> cores(samples);
    SparseArray<HitCounts> main(samples);
    const SparseArray<SampleHitCounts> &own = node.unscaledPerSampleHitCounts(DataScope::Threads);
    // The hits are entered under the null category first, as the policy call that follows is
    // expected to move them from there to a region. Hits that stay behind are reported as "-".
    for (auto it = own.begin(); it != own.end(); ++it)
        HitCounts::addHitsAsUncategorisedChildHits(cores.findOrInsert(it.index()), it->hits(),
                                                   CategoryRef());
    policy.assignCategoriesForHitsNewToThisNode(cores, main, node);
    QStringList regions;
    for (auto it = cores.begin(); it != cores.end(); ++it) {
        for (const auto &entry : it->mActiveSelfAndChildHits) {
            // A zero entry is skipped, so a category whose hits were all moved elsewhere does not
            // appear in the result.
            if (entry.value > 0)
                regions.append(entry.category.isNull() ? QStringLiteral("-")
                                                       : entry.category.debugString());
        }
    }
    // g has hits in both samples and would give B twice, which collapses to "B". Different regions
    // in the two samples would join to something like "A+B" and fail the comparison.
    regions.removeDuplicates();
    return regions.join(QLatin1Char('+'));
}

} // namespace

// Qt Test runs the private slots as test cases; a slot ending in _data supplies the rows for the
// slot it is named after. The policies are local to the tests, so enabled states do not carry
// over.
class tst_RegionsCategorisationPolicy : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void enablement_data();
    void enablement();
    void enablingAnnounces();
    void colourChangesAreRelayed();
    void tableCountsEveryRegionOfAFootprint();
    void withoutFootprints();
    void resetColoursAndOrdering();
    void functionModelHits();
};

// Checks the state before any hits arrive: three categories for the three distinct labels,
// although A occurs in all four footprints.
void tst_RegionsCategorisationPolicy::construction()
{
    RegionsFromFootprintCategorisationPolicy policy(makeFootprints());
    QCOMPARE(policy.applicationActivityHitsUsage(), 2);
    QVERIFY(policy.hasCustomFunctionModel());
    QCOMPARE(policy.policyName(), QStringLiteral("Code instrumentation"));
    QVERIFY(policy.htmlPolicyDescription().contains(">Caliper</a>)"));
    QVERIFY(!policy.isAnyRegionEnabled());
    QVERIFY(policy.footprintCategories());
    const QSharedPointer<RegionsCategoryPhylum> regions = policy.categories();
    QCOMPARE(regions->categories().size(), 3);
    QCOMPARE(regions->fromLabel("B").htmlLongTextLabel(),
             QStringLiteral("The instrumented region <tt>B</tt>"));
    QCOMPARE(regions->fromLabel("C").htmlDescription(),
             QStringLiteral("in the instrumented region <tt>C</tt>"));
    // Rows in the footprints' label order, all disabled.
    QCOMPARE(rowOrder(policy), QStringList({"A", "B", "C"}));
    QVERIFY(policy.flatRegionsViewModel()->rootRow().isAllDisabled());
}

// The expected regions are those of f, g, h and k, in that order. The last enabled label of a
// footprint wins: with A and C enabled, (A,B) falls back to A while (A,B,C) gives C. With only B
// enabled, (A) and (A,A) have no region and give "-".
void tst_RegionsCategorisationPolicy::enablement_data()
{
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("regions");
    QTest::addColumn<bool>("any");
    QTest::newRow("none") << QStringList() << QStringList({"-", "-", "-", "-"}) << false;
    QTest::newRow("B") << QStringList({"B"}) << QStringList({"-", "B", "B", "-"}) << true;
    QTest::newRow("A and C") << QStringList({"A", "C"}) << QStringList({"A", "A", "C", "A"})
                             << true;
    QTest::newRow("all") << QStringList({"A", "B", "C"}) << QStringList({"A", "B", "C", "A"})
                         << true;
}

// The tree is built before any row is enabled, so the outcome shows that the region is chosen from
// the states at the time of the assignment call.
void tst_RegionsCategorisationPolicy::enablement()
{
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, regions);
    QFETCH(bool, any);
    RegionsFromFootprintCategorisationPolicy policy(makeFootprints());
    const Tree tree(policy.footprintCategories(), policy.categories());
    for (const QString &label : enabled)
        row(policy, label)->setEnabled(true, true);
    QCOMPARE(policy.isAnyRegionEnabled(), any);
    const QStringList got = {regionOf(policy, tree, "f"), regionOf(policy, tree, "g"),
                             regionOf(policy, tree, "h"), regionOf(policy, tree, "k")};
    QCOMPARE(got, regions);
}

// A row's change must reach the policy's own signal. Enabling A a second time changes nothing and
// stays silent, so the count goes 1, 1 and then 2 when all rows are disabled in one step.
void tst_RegionsCategorisationPolicy::enablingAnnounces()
{
    RegionsFromFootprintCategorisationPolicy policy(makeFootprints());
    QSignalSpy spy(&policy, &RegionsCategorisationPolicy::regionCategorisationChanged);
    row(policy, "A")->setEnabled(true, true);
    QCOMPARE(spy.count(), 1);
    QVERIFY(policy.isAnyRegionEnabled());
    row(policy, "A")->setEnabled(true, true);
    QCOMPARE(spy.count(), 1);
    policy.flatRegionsViewModel()->rootRow().setAllEnabled(false, true);
    QCOMPARE(spy.count(), 2);
    QVERIFY(!policy.isAnyRegionEnabled());
}

// Follows a row's colour change to the policy's signal; setting the same green again must not
// cause another one.
void tst_RegionsCategorisationPolicy::colourChangesAreRelayed()
{
    RegionsFromFootprintCategorisationPolicy policy(makeFootprints());
    QSignalSpy spy(&policy, &RegionsCategorisationPolicy::glyphColoursChanged);
    row(policy, "B")->setColour(Qt::green, true);
    QCOMPARE(spy.count(), 1);
    row(policy, "B")->setColour(Qt::green, true);
    QCOMPARE(spy.count(), 1);
}

// Unlike hit assignment, filling the table ignores the enabled states: only C is enabled here, yet
// A and B get their full counts. A hit is counted for each distinct label of its footprint, so the
// rows' sums overlap.
void tst_RegionsCategorisationPolicy::tableCountsEveryRegionOfAFootprint()
{
    RegionsFromFootprintCategorisationPolicy policy(makeFootprints());
    const Tree tree(policy.footprintCategories(), policy.categories());
    row(policy, "C")->setEnabled(true, true);
    QSignalSpy spy(&policy, &RegionsCategorisationPolicy::regionsDataChanged);
    policy.updateRegionsModelData(*tree.root, DataScope::Threads);
    QCOMPARE(spy.count(), 1);
    // The signal carries the table's root item, the same object that the policy hands out.
    QCOMPARE(spy.at(0).at(0).value<RegionsModelRootItem *>(), policy.flatRegionsViewModel());
    RegionsModelRootItem *regions = policy.flatRegionsViewModel();
    QCOMPARE(regions->maximumPotentialGlobalHits(),
             tree.root->maximumPotentialGlobalHits(DataScope::Threads));
    QCOMPARE(regions->maximumPotentialPerSampleHits(), tree.root->totalAvailableCores());
    QCOMPARE(regions->currentDataScopeForRegionHits(), DataScope::Threads);
    // One scaling for each of the two samples.
    QCOMPARE(regions->currentPerSampleRegionsScaling().size(), 2);
    // A: 1 + (2 + 1) + 4 + 1 + 5 (once for (A,A)); B: (2 + 1) + 4 + 1; C: 4.
    QCOMPARE(row(policy, "A")->activeHits(), qint64(13));
    // The single sleeping hit is that of g in the first sample; its footprint (A,B) puts it in
    // both A and B.
    QCOMPARE(row(policy, "A")->sleepingHits(), qint64(1));
    QCOMPARE(row(policy, "B")->activeHits(), qint64(7));
    QCOMPARE(row(policy, "B")->sleepingHits(), qint64(1));
    QCOMPARE(row(policy, "C")->totalHits(), qint64(4));
    QCOMPARE(row(policy, "A")->perSampleHits().size(), 2);
    // The totals including sleeping hits are 14, 8 and 4, so descending order is A, B, C.
    QCOMPARE(rowOrder(policy), QStringList({"A", "B", "C"}));

    // A refill starts the counts again.
    policy.updateRegionsModelData(*tree.root, DataScope::Threads);
    // If the refill added to the old counts, A would now have 26.
    QCOMPARE(row(policy, "A")->activeHits(), qint64(13));
    QVERIFY(row(policy, "C")->isEnabled());
}

// A policy without footprints still has a category object and a table, both empty. Filling and
// assigning then do nothing, whereas a reset still announces the table data.
void tst_RegionsCategorisationPolicy::withoutFootprints()
{
    // The braces matter: with parentheses this line would declare a function instead of a
    // variable.
    RegionsFromFootprintCategorisationPolicy policy {QSharedPointer<FootprintCategoryPhylum>()};
    QVERIFY(policy.categories()->isEmpty());
    QCOMPARE(policy.flatRegionsViewModel()->rootRow().childCount(), 0);
    QVERIFY(!policy.isAnyRegionEnabled());
    // The policy has no footprints to share, so the tree gets its own set.
    const Tree tree(makeFootprints(), policy.categories());
    QSignalSpy data(&policy, &RegionsCategorisationPolicy::regionsDataChanged);
    QSignalSpy categorisation(&policy, &RegionsCategorisationPolicy::regionCategorisationChanged);
    policy.updateRegionsModelData(*tree.root, DataScope::Threads);
    QCOMPARE(data.count(), 0);
    SparseArray<HitCounts> cores(2);
    SparseArray<HitCounts> main(2);
    policy.assignCategoriesForHitsNewToThisNode(cores, main, tree.node("g"));
    // The array started empty and must stay so; the assignment may not add entries of its own.
    QVERIFY(cores.begin() == cores.end());
    policy.resetColoursAndOrdering();
    // The one announcement comes from the reset, since the count was still 0 after the update.
    QCOMPARE(data.count(), 1);
    QCOMPARE(categorisation.count(), 0);
}

// Ranks the rows by hits, then checks that the ranks decide both the colours and the category
// orders.
void tst_RegionsCategorisationPolicy::resetColoursAndOrdering()
{
    TextEditor::ColorScheme scheme;
    // The red part repeats the style number, so a row's colour tells which style it was given.
    for (int style = 70; style <= 85; ++style) {
        TextEditor::Format format;
        format.setForeground(QColor(style, 1, 2));
        scheme.setFormatFor(TextEditor::TextStyle(style), format);
    }
    // The function captures its own copy of the scheme. It is set before the policy is created, so
    // that the policy can use it from the start.
    RegionsCategorisationPolicy::setColourSchemeSource([scheme] { return scheme; });
    RegionsFromFootprintCategorisationPolicy policy(makeFootprints());
    const Tree tree(policy.footprintCategories(), policy.categories());
    // Filling the table first gives A, B and C the totals 14, 8 and 4, and so the ranks that the
    // reset works from.
    policy.updateRegionsModelData(*tree.root, DataScope::Threads);
    QSignalSpy data(&policy, &RegionsCategorisationPolicy::regionsDataChanged);
    QSignalSpy colours(&policy, &RegionsCategorisationPolicy::glyphColoursChanged);
    policy.resetColoursAndOrdering();
    // Clears the static source so that later policies do not get these colours. It comes before
    // the checks because a failing QCOMPARE leaves the function.
    RegionsCategorisationPolicy::setColourSchemeSource({});
    QCOMPARE(data.count(), 1);
    // The reset sets colours quietly; its single regionsDataChanged signal covers them.
    QCOMPARE(colours.count(), 0);
    QCOMPARE(row(policy, "A")->getColour(), QColor(70, 1, 2));
    QCOMPARE(row(policy, "B")->getColour(), QColor(71, 1, 2));
    QCOMPARE(row(policy, "C")->getColour(), QColor(72, 1, 2));
    const RegionsCategoryPhylum &regions = *policy.categories();
    const QVector<CategoryRef> priority
        = {regions.fromLabel("A"), regions.fromLabel("B"), regions.fromLabel("C")};
    // Tooltips list the top-ranked region first, while the time glyph order is the exact reverse.
    QCOMPARE(regions.toolTipOrder(), priority);
    QCOMPARE(regions.timeGlyphCategoryInfo()->timeGlyphOrder(),
             QVector<CategoryRef>({priority.at(2), priority.at(1), priority.at(0)}));
    QVERIFY(regions.timeGlyphCategoryInfo()->backgroundColour().isValid());
}

// Adds two nodes to the same arrays. The hits of g go to B and those of f to the null region, so
// the two calls do not mix and can be checked separately.
void tst_RegionsCategorisationPolicy::functionModelHits()
{
    RegionsFromFootprintCategorisationPolicy policy(makeFootprints());
    const Tree tree(policy.footprintCategories(), policy.categories());
    row(policy, "B")->setEnabled(true, true);
    SparseArray<HitCounts> cores(2);
    SparseArray<HitCounts> main(2);
    policy.addHitsToFunctionOrLibraryModel(cores, main, tree.node("g"), true);
    const CategoryRef b = policy.categories()->fromLabel("B");
    // g has 2 active and 1 sleeping hits in the first sample and 1 active hit in the second; here
    // sleeping hits keep their own count.
    QCOMPARE(cores.at(0).mActiveSelfAndChildHits.value(b), qint64(2));
    QCOMPARE(cores.at(0).mSleepingSelfAndChildHits.value(b), qint64(1));
    QCOMPARE(cores.at(1).mActiveSelfAndChildHits.value(b), qint64(1));
    // (A) has no enabled region: its hits count under the null region.
    policy.addHitsToFunctionOrLibraryModel(cores, main, tree.node("f"), false);
    QCOMPARE(cores.at(0).mActiveSelfAndChildHits.value(CategoryRef()), qint64(1));
    QCOMPARE(main.at(0).mActiveSelfAndChildHits.value(CategoryRef()), qint64(1));
}

// Runs the tests without creating an application object. The .moc include that follows is needed
// because a Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(tst_RegionsCategorisationPolicy)
#include "tst_regionscategorisationpolicy.moc"
