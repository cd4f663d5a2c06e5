/*
 * Checks the rows of a regions table: their tree structure, enabled states, colours, hit counts,
 * sorting and the time glyph data made from them. Most tests use a helper table whose root item
 * sends the signals and holds the capacities, while the rows hold the hits. A row needs
 * resetHits() with the number of samples before hits are added by sample index. The glyph tests
 * also set a scaling per sample on the root, because capacity decides which samples appear. The
 * last test is separate and checks the sorting proxy on a plain Qt model.
 */
#include "profiler/glyphs/regionscategoryphylum.h"
#include "profiler/glyphs/regionsmodelitem.h"
#include "profiler/glyphs/regionssortfilterproxymodel.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

namespace {

// The set drops duplicates and does not keep the list's order; the order of the rows comes from
// the sequence in which Table adds them.
QSharedPointer<RegionsCategoryPhylum> makePhylum(const QStringList &labels)
{
    return QSharedPointer<RegionsCategoryPhylum>(new RegionsCategoryPhylum(
        QSet<QString>(labels.cbegin(), labels.cend()), QStringLiteral("%1"),
        QStringLiteral("The instrumented region <tt>%1</tt>"),
        QStringLiteral("in the instrumented region <tt>%1</tt>")));
}

// A table of one row per label, in the given order.
struct Table
{
    explicit Table(const QStringList &labels)
        : phylum(makePhylum(labels))
        , root(new RegionsModelRootItem(phylum))
    {
        for (const QString &label : labels)
            root->rootRow().addChild(new RegionsModelItem(phylum->fromLabel(label), root.get()));
    }
    // Searches the top-level rows only and returns null for an unknown label.
    RegionsModelItem *row(const QString &label) const
    {
        return root->rootRow().findChildWithLabel(label);
    }
    QStringList order() const
    {
        QStringList labels;
        for (const RegionsModelItem *row : root->rootRow().getChildren())
            labels.append(row->getRegionName());
        return labels;
    }

    // Members are initialised in declaration order, so phylum has to stay ahead of root, whose
    // initialiser uses it.
    QSharedPointer<RegionsCategoryPhylum> phylum;
    std::unique_ptr<RegionsModelRootItem> root;
};

// Makes one scaling per entry; the index in the list is the sample index.
QVector<HitCountsScaling> scalings(const CategoryPhylum &phylum, const QList<qint64> &maxima)
{
    QVector<HitCountsScaling> list;
    for (qint64 maximum : maxima)
        list.append(HitCountsScaling(phylum, maximum));
    return list;
}

} // namespace

class tst_RegionsModelItem : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void children();
    void enabledQueries();
    void setEnabledAnnounces_data();
    void setEnabledAnnounces();
    void setAllEnabledAnnouncesOnce();
    void colours();
    void hits();
    void percentage_data();
    void percentage();
    void sortIsStable();
    void glyph();
    void glyphWithoutHits();
    void totalsMatchTheGlyph_data();
    void totalsMatchTheGlyph();
    void scalingKeptWhenShared();
    void proxySortsOnlyItsColumns();
};

// A row created without arguments has no root, parent or category, yet its queries must still work
// and give zeros. A new table has zero capacities and no scalings.
void tst_RegionsModelItem::construction()
{
    const RegionsModelItem plain;
    QVERIFY(plain.getRoot() == nullptr);
    QVERIFY(plain.getParent() == nullptr);
    QVERIFY(plain.regionCategory().isNull());
    QVERIFY(!plain.isEnabled());
    QCOMPARE(plain.totalHits(), qint64(0));
    QCOMPARE(plain.perSampleHits().size(), 0);
    QCOMPARE(plain.getPercentageOfTime(), 0.0f);

    const Table table({"A"});
    QCOMPARE(table.root->rootRow().getRoot(), table.root.get());
    QVERIFY(table.root->rootRow().regionCategory().isNull());
    QCOMPARE(table.root->categories(), table.phylum.data());
    QCOMPARE(table.root->categoriesSharedPointer(), table.phylum);
    QCOMPARE(table.root->maximumPotentialGlobalHits(), qint64(0));
    QCOMPARE(table.root->maximumPotentialPerSampleHits(), qint64(0));
    QCOMPARE(table.root->currentDataScopeForRegionHits(), DataScope::Threads);
    QVERIFY(table.root->currentPerSampleRegionsScaling().isEmpty());
    QCOMPARE(table.row("A")->getRegionName(), QStringLiteral("A"));
    QCOMPARE(table.row("A")->getParent(), &table.root->rootRow());
}

// Adding a child sets its parent, and adding the same child again neither duplicates nor moves it.
// Searches return null, and indexOfChild() returns -1, when there is no match.
void tst_RegionsModelItem::children()
{
    Table table({"A", "B"});
    RegionsModelItem &top = table.root->rootRow();
    RegionsModelItem *a = table.row("A");
    QCOMPARE(top.childCount(), 2);
    QCOMPARE(top.indexOfChild(a), 0);
    // Adding it again keeps it where it is.
    top.addChild(a);
    QCOMPARE(top.childCount(), 2);
    QCOMPARE(a->getParent(), &top);
    // Only looked up and never added, since it lives on the stack and must not become owned by the
    // tree.
    RegionsModelItem stranger;
    QCOMPARE(top.indexOfChild(&stranger), -1);
    QVERIFY(top.findChild(CategoryRef()) == nullptr);
    QVERIFY(top.findChildWithLabel("C") == nullptr);
    QCOMPARE(top.findChild(table.phylum->fromLabel("B")), table.row("B"));
    // Nested rows are owned and found one level at a time.
    auto *nested = new RegionsModelItem(table.phylum->fromLabel("B"), table.root.get());
    // B now exists below the top row and below A. A search from A must find the nested one, as it
    // looks at its own children only.
    a->addChild(nested);
    QCOMPARE(a->findChildWithLabel("B"), nested);
    QCOMPARE(nested->getParent(), a);
}

// With one of two rows enabled, neither "all" query holds and isAnyEnabled() does.
void tst_RegionsModelItem::enabledQueries()
{
    Table table({"A", "B"});
    RegionsModelItem &top = table.root->rootRow();
    // Sets a known starting state, so the checks do not depend on how new rows begin.
    top.setAllEnabled(false, false);
    QVERIFY(top.isAllDisabled());
    QVERIFY(!top.isAnyEnabled());
    table.row("A")->setEnabled(true, false);
    QVERIFY(!top.isAllDisabled());
    QVERIFY(!top.isAllEnabled());
    QVERIFY(top.isAnyEnabled());
    top.setAllEnabled(true, false);
    QVERIFY(top.isAllEnabled());
    table.row("B")->setEnabled(false, false);
    QVERIFY(!top.isAllEnabled());
    QVERIFY(top.isAnyEnabled());
}

// A signal needs both a real change and the request to announce it.
void tst_RegionsModelItem::setEnabledAnnounces_data()
{
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    QTest::addColumn<bool>("announce");
    QTest::addColumn<int>("announcements");
    QTest::newRow("change") << false << true << true << 1;
    QTest::newRow("same value") << true << true << true << 0;
    QTest::newRow("quiet change") << false << true << false << 0;
}

void tst_RegionsModelItem::setEnabledAnnounces()
{
    QFETCH(bool, before);
    QFETCH(bool, after);
    QFETCH(bool, announce);
    QFETCH(int, announcements);
    Table table({"A"});
    // The starting value is set quietly and before the spy exists, so only the second call can be
    // counted.
    table.row("A")->setEnabled(before, false);
    QSignalSpy spy(table.root.get(), &RegionsModelRootItem::modelItemEnabledStatusChanged);
    table.row("A")->setEnabled(after, announce);
    QCOMPARE(table.row("A")->isEnabled(), after);
    QCOMPARE(spy.count(), announcements);
    // A row without a root never announces.
    RegionsModelItem loose;
    loose.setEnabled(true, true);
    QVERIFY(loose.isEnabled());
}

// Changing all rows sends one signal for the whole call, not one per row. In contrast to
// setEnabled() on a single row, it is sent even when no state changes.
void tst_RegionsModelItem::setAllEnabledAnnouncesOnce()
{
    Table table({"A", "B", "C"});
    QSignalSpy spy(table.root.get(), &RegionsModelRootItem::modelItemEnabledStatusChanged);
    table.root->rootRow().setAllEnabled(true, true);
    QCOMPARE(spy.count(), 1);
    QVERIFY(table.root->rootRow().isAllEnabled());
    // Nothing changes, still one announcement.
    table.root->rootRow().setAllEnabled(true, true);
    QCOMPARE(spy.count(), 2);
    table.root->rootRow().setAllEnabled(false, false);
    QCOMPARE(spy.count(), 2);
    QVERIFY(table.root->rootRow().isAllDisabled());
}

// A row's colour is also written to the phylum, where it can be read by category. Repeating a
// colour sends no signal, and a quiet change still takes effect.
void tst_RegionsModelItem::colours()
{
    Table table({"A"});
    RegionsModelItem *a = table.row("A");
    QVERIFY(!a->getColour().isValid());
    QSignalSpy spy(table.root.get(), &RegionsModelRootItem::modelItemColourChanged);
    a->setColour(Qt::red, true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(a->getColour(), QColor(Qt::red));
    QCOMPARE(table.phylum->colourForCategory(a->regionCategory()), QColor(Qt::red));
    a->setColour(Qt::red, true);
    QCOMPARE(spy.count(), 1);
    a->setColour(Qt::blue, false);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(a->getColour(), QColor(Qt::blue));
}

// Keeps active and sleeping totals apart in the row, here 3 + 1 = 4 and 2, but merges them in the
// per-sample counts.
void tst_RegionsModelItem::hits()
{
    Table table({"A"});
    RegionsModelItem *a = table.row("A");
    a->resetHits(5);
    a->incrementActiveHits(1, 3);
    a->incrementSleepingHits(1, 2);
    a->incrementActiveHits(4, 1);
    QCOMPARE(a->activeHits(), qint64(4));
    QCOMPARE(a->sleepingHits(), qint64(2));
    QCOMPARE(a->totalHits(), qint64(6));
    QCOMPARE(a->perSampleHits().size(), 5);
    // Sleeping time enters the samples as active hits of the region.
    const HitCounts &one = a->perSampleHits().at(1);
    // Sample 1 got 3 active and 2 sleeping hits, so it shows 5 active and 0 sleeping.
    QCOMPARE(one.mActiveSelfAndChildHits.value(a->regionCategory()), qint64(5));
    QCOMPARE(one.mSleepingSelfAndChildHits.value(a->regionCategory()), qint64(0));
    // A reset clears the totals as well as the samples and changes the number of samples from 5 to
    // 3.
    a->resetHits(3);
    QCOMPARE(a->totalHits(), qint64(0));
    QCOMPARE(a->perSampleHits().size(), 3);
    // The array has a size but no entries: samples without hits are not stored.
    QVERIFY(a->perSampleHits().begin() == a->perSampleHits().end());
}

// The row has 4 active and 6 sleeping hits in all, and 10 of 40 is 25 percent. A capacity of zero
// must give 0 and not a division by zero.
void tst_RegionsModelItem::percentage_data()
{
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<float>("percentage");
    QTest::newRow("no capacity") << qint64(0) << 0.0f;
    QTest::newRow("quarter") << qint64(40) << 25.0f;
}

void tst_RegionsModelItem::percentage()
{
    QFETCH(qint64, maximum);
    QFETCH(float, percentage);
    Table table({"A"});
    table.root->setMaximumPotentialGlobalHits(maximum);
    RegionsModelItem *a = table.row("A");
    a->resetHits(2);
    a->incrementActiveHits(0, 4);
    a->incrementSleepingHits(1, 6);
    QCOMPARE(a->getPercentageOfTime(), percentage);
}

// The totals are A 1, B 3, C 3 and D 5. Rows are sorted by falling total with sleeping hits
// included, and B stays before C because it was added first.
void tst_RegionsModelItem::sortIsStable()
{
    Table table({"A", "B", "C", "D"});
    const QList<QPair<QString, QPair<int, int>>> hits
        = {{"A", {1, 0}}, {"B", {2, 1}}, {"C", {0, 3}}, {"D", {5, 0}}};
    for (const auto &entry : hits) {
        RegionsModelItem *row = table.row(entry.first);
        row->resetHits(1);
        row->incrementActiveHits(0, entry.second.first);
        row->incrementSleepingHits(0, entry.second.second);
    }
    table.root->rootRow().sortChildren();
    QCOMPARE(table.order(), QStringList({"D", "B", "C", "A"}));
}

// Sample 0 has 3 hits, sample 1 has 2 hits but no capacity, sample 2 has 4 sleeping hits and
// sample 3 has none. Samples 0 and 2 alone count towards the totals.
void tst_RegionsModelItem::glyph()
{
    Table table({"A"});
    table.root->setMaximumPotentialGlobalHits(40);
    table.root->setCurrentDataScopeForRegionHits(DataScope::MainThreadOnly);
    table.root->setCurrentPerSampleRegionsScaling(scalings(*table.phylum, {10, 0, 10, 10}));
    RegionsModelItem *a = table.row("A");
    a->resetHits(4);
    a->incrementActiveHits(0, 3);
    a->incrementSleepingHits(1, 2);
    a->incrementSleepingHits(2, 4);
    const RegionsTimeGlyphData g = a->getTimeGlyphData();
    QCOMPARE(g.categoriesSharedPointer(), table.phylum);
    QCOMPARE(g.numSamples(), 4);
    // This is the root's global capacity of 40, not a sum over the samples.
    QCOMPARE(g.maximumPotentialHits, qint64(40));
    QCOMPARE(g.dataScope, DataScope::MainThreadOnly);
    QCOMPARE(g.samples.at(0).hits.value(a->regionCategory()), 3.0f);
    QCOMPARE(g.samples.at(0).maxHits, 10.0f);
    // Sample 1 has no capacity and looks like a sample without hits.
    QVERIFY(g.samples.at(1).unset);
    QCOMPARE(g.samples.at(2).hits.value(a->regionCategory()), 4.0f);
    QVERIFY(g.samples.at(3).unset);
    QVERIFY(!g.totals.unset);
    // 3 + 4 hits against 10 + 10 capacity: sample 1 adds no hits, and sample 3 adds no capacity
    // although its scaling allows 10.
    QCOMPARE(g.totals.totalHits(), 7.0f);
    QCOMPARE(g.totals.maxHits, 20.0f);

    // Hits beyond the scaling's samples get no capacity, not a crash.
    table.root->setCurrentPerSampleRegionsScaling(scalings(*table.phylum, {10}));
    const RegionsTimeGlyphData shorter = a->getTimeGlyphData();
    // Only sample 0 still has a scaling, so its 3 hits are all that remains.
    QCOMPARE(shorter.totals.totalHits(), 3.0f);
}

// The glyph still reports all six samples though none has an entry, and its totals stay unset. A
// row without a root gives a glyph of zero samples.
void tst_RegionsModelItem::glyphWithoutHits()
{
    Table table({"A"});
    table.row("A")->resetHits(6);
    const RegionsTimeGlyphData g = table.row("A")->getTimeGlyphData();
    QCOMPARE(g.numSamples(), 6);
    QVERIFY(g.samples.begin() == g.samples.end());
    QVERIFY(g.totals.unset);
    QVERIFY(g.totals.hits.isEmpty());
    QCOMPARE(RegionsModelItem().getTimeGlyphData().numSamples(), 0);
}

// The maxima are repeated over the samples, step is the distance between samples with hits, and a
// step of 0 means no hits. noRoot selects a row outside the table.
void tst_RegionsModelItem::totalsMatchTheGlyph_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<QList<qint64>>("maxima");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("noRoot");
    QTest::newRow("every sample") << 50 << QList<qint64> {7} << 1 << false;
    QTest::newRow("every third, some without capacity")
        << 90 << QList<qint64> {10, 0, 16, 3} << 3 << false;
    QTest::newRow("hits beyond the scaling") << 40 << QList<qint64> {} << 2 << false;
    QTest::newRow("no hits") << 30 << QList<qint64> {8} << 0 << false;
    QTest::newRow("no table") << 30 << QList<qint64> {8} << 1 << true;
}

// The totals added up alone are the full glyph's.
void tst_RegionsModelItem::totalsMatchTheGlyph()
{
    QFETCH(int, samples);
    QFETCH(QList<qint64>, maxima);
    QFETCH(int, step);
    QFETCH(bool, noRoot);
    Table table({"A"});
    table.root->setMaximumPotentialGlobalHits(qint64(samples) * 8);
    table.root->setCurrentDataScopeForRegionHits(DataScope::MainThreadOnly);
    QList<qint64> perSample;
    // An empty list stops the loop before its body runs, which also avoids a modulo by zero; the
    // scaling list then stays empty.
    for (int s = 0; s < samples && !maxima.isEmpty(); ++s)
        perSample.append(maxima.at(s % maxima.size()));
    // With a single maximum the last five samples lose their scaling: 50 samples get 45 entries,
    // so hits beyond the end are covered here too.
    if (maxima.size() == 1 && samples > 10)
        perSample = perSample.mid(0, samples - 5);
    table.root->setCurrentPerSampleRegionsScaling(scalings(*table.phylum, perSample));
    RegionsModelItem detached;
    // The detached row gets the same hits but has no root to take capacities from.
    RegionsModelItem *a = noRoot ? &detached : table.row("A");
    a->resetHits(samples);
    // The check on step keeps a step of 0 from looping forever. With a step of 3, sample 9 gets 1
    // + 9 % 5 = 5 active hits but has a capacity of 0, and sample 12 gets 3 active and 2 sleeping
    // hits with a capacity of 10.
    for (int s = 0; step > 0 && s < samples; s += step) {
        a->incrementActiveHits(s, 1 + s % 5);
        if (s % 4 == 0)
            a->incrementSleepingHits(s, 2);
    }
    // Both results come from the same unchanged row, so a difference can only lie in how they are
    // added up.
    const RegionsTimeGlyphData full = a->getTimeGlyphData();
    const TimeGlyphHitCounts totals = a->timeGlyphTotals();
    QCOMPARE(totals.unset, full.totals.unset);
    QCOMPARE(totals.rescaled, full.totals.rescaled);
    QCOMPARE(totals.maxHits, full.totals.maxHits);
    QVERIFY(totals.hits == full.totals.hits);
    QCOMPARE(totals.toString(), full.totals.toString());
}

// The root keeps the list it is given as a shared copy, without duplicating the data.
void tst_RegionsModelItem::scalingKeptWhenShared()
{
    Table table({"A"});
    const QVector<HitCountsScaling> list = scalings(*table.phylum, {4, 5});
    table.root->setCurrentPerSampleRegionsScaling(list);
    QVERIFY(table.root->currentPerSampleRegionsScaling().isSharedWith(list));
    // Passes the root its own list; the setter must not clear the stored list before taking the
    // new one.
    table.root->setCurrentPerSampleRegionsScaling(table.root->currentPerSampleRegionsScaling());
    QCOMPARE(table.root->currentPerSampleRegionsScaling().size(), 2);
    QCOMPARE(table.root->currentPerSampleRegionsScaling().at(1).maxHits, qint64(5));
}

// The proxy is told to sort by column 0 only, so requests for column 1 must leave the current
// order alone.
void tst_RegionsModelItem::proxySortsOnlyItsColumns()
{
    QStandardItemModel source(3, 2);
    const QStringList names = {"b", "c", "a"};
    for (int row = 0; row < 3; ++row) {
        // The model takes ownership of the items. The rows are b 3, c 2 and a 1, so sorting by
        // column 1 would visibly change the order.
        source.setItem(row, 0, new QStandardItem(names.at(row)));
        source.setItem(row, 1, new QStandardItem(QString::number(3 - row)));
    }
    RegionsSortFilterProxyModel proxy({0});
    proxy.setSourceModel(&source);
    // Reads through the proxy, and so sees its row order and not that of the source.
    const auto column = [&proxy](int c) {
        QStringList values;
        for (int row = 0; row < proxy.rowCount(); ++row)
            values.append(proxy.index(row, c).data().toString());
        return values;
    };
    // Had this request been followed, the order would be a, c, b.
    proxy.sort(1, Qt::AscendingOrder);
    QCOMPARE(column(0), QStringList({"b", "c", "a"}));
    proxy.sort(0, Qt::AscendingOrder);
    QCOMPARE(column(0), QStringList({"a", "b", "c"}));
    // The earlier sort by name must survive; sorting by falling numbers would bring back b, c, a.
    proxy.sort(1, Qt::DescendingOrder);
    QCOMPARE(column(0), QStringList({"a", "b", "c"}));
}

QTEST_APPLESS_MAIN(tst_RegionsModelItem)
#include "tst_regionsmodelitem.moc"
