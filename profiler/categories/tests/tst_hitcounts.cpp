/*
 * Tests how hit counts are combined, moved between categories, scaled and printed. Most tests
 * write counts as short text, run one operation and compare the text of the result, so entry order
 * and entries left at 0 matter as well as the sums. The scaling tests then cover the factor tables
 * alone and over a phylum of 200 categories. Last, a random test runs long sequences of
 * combinations beside a plain version built from simple table calls and demands the same entries
 * and bit-identical totals.
 */
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/hitcounts.h"
#include "testing/hitcountstext.h"

#include <QtTest>

#include <algorithm>
#include <cstring>

// The algebra of hit counts and the scaled read-outs, with counts written
// as short text (testing/hitcountstext.h).
class tst_HitCounts : public QObject
{
    Q_OBJECT

private slots:
    void combine_data();
    void combine();
    void emptySourceChangesNothing_data();
    void emptySourceChangesNothing();
    void transfer_data();
    void transfer();
    void extractCategory_data();
    void extractCategory();
    void readOuts_data();
    void readOuts();
    void display();
    void texts();
    void scalingPredicates();
    void scalingAddition();
    void scalingOverManyCategories();
    void randomOperationsMatchPlainTables_data();
    void randomOperationsMatchPlainTables();

private:
    // The text form reads "A" for active and "S" for sleeping hits per category, self and child
    // hits together, then "self active/sleeping CATEGORY" for the node's own share. "nullptr"
    // stands for the null category.
    static const ApplicationActivityCategoryPhylum &p()
    {
        return ApplicationActivityCategoryPhylum::instance();
    }
    static HitCounts counts(const QString &text) { return HitCountsText::counts(p(), text); }
    static CategoryRef cat(const QString &name) { return HitCountsText::category(p(), name); }
};

using Combine = void (*)(HitCounts &, const HitCounts &, const CategoryRef &);

// Makes the function pointer usable as a test data column. It has to stand at namespace scope,
// before the first addColumn<Combine>().
Q_DECLARE_METATYPE(Combine)

void tst_HitCounts::combine_data()
{
    QTest::addColumn<Combine>("op");
    QTest::addColumn<QString>("h");
    QTest::addColumn<QString>("o");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("expected");
    auto row = [](const char *tag, Combine op, const char *h, const char *o, const char *c,
                  const char *expected) {
        QTest::newRow(tag) << op << QString(h) << QString(o) << QString(c) << QString(expected);
    };
    // A lambda without captures converts to the plain function pointer, which fits the operator to
    // the signature of the named functions.
    Combine plus = [](HitCounts &h, const HitCounts &o, const CategoryRef &) { h += o; };
    // An empty target takes over the category along with the hits, even with self hits of 0/0.
    row("+= into empty takes all", plus, "", "A OMP=2; self 0/0 OMP", "nullptr",
        "A OMP=2; self 0/0 OMP");
    // Self hits add up to 3/1 but stay under the target's NONE, while the source's table entries
    // keep their own categories.
    row("+= keeps set category", plus, "A NONE=1; self 1/0 NONE", "A OMP=2; S OMP=1; self 2/1 OMP",
        "nullptr", "A NONE=1 OMP=2; S OMP=1; self 3/1 NONE");
    row("+= sets null category", plus, "A NONE=1", "A OMP=2; self 0/0 OMP", "nullptr",
        "A NONE=1 OMP=2; self 0/0 OMP");
    // The source's 2 self hits move from OMP to the given NONE: OMP gets 5 - 2 = 3, NONE gets 1 +
    // 2 = 3, and the self hits become 1 + 2 = 3.
    row("addAllHits re-files self", &HitCounts::addAllHits, "A NONE=1; self 1/0 NONE",
        "A OMP=5; self 2/0 OMP", "NONE", "A NONE=3 OMP=3; self 3/0 NONE");
    // Categories collapse into the given one: 5 + 1 active hits become NONE=6 and the 2 sleeping
    // hits NONE=2. Self hits carry over as 1/1.
    row("addAllHitsAsUncategorised", &HitCounts::addAllHitsAsUncategorised, "",
        "A OMP=5 IO_READ=1; S OMP=2; self 1/1 OMP", "NONE", "A NONE=6; S NONE=2; self 1/1 NONE");
    // The same collapse, but as child hits: the source's self hit is part of the 6 and the
    // target's self hits stay 1/0. The sleeping entry appears although its value is 0.
    row("addHitsAsUncategorisedChildHits", &HitCounts::addHitsAsUncategorisedChildHits,
        "A OMP=1; self 1/0 OMP", "A OMP=5 IO_READ=1; self 1/0 OMP", "NONE",
        "A OMP=1 NONE=6; S NONE=0; self 1/0 OMP");
    // Takes just the self hits 2/1 and files them under NONE; the other 3 active OMP hits are
    // child time and stay behind.
    row("addSelfHits", &HitCounts::addSelfHits, "", "A OMP=5; S OMP=1; self 2/1 OMP", "NONE",
        "A NONE=2; S NONE=1; self 2/1 NONE");
    // The target already holds the source's 5 hits as child hits. The 2 that were self hits in the
    // source move to NONE and become the target's own, so the total remains 5.
    row("moveChildHitsToSelfHits", &HitCounts::moveChildHitsToSelfHits, "A OMP=5; self 0/0 NONE",
        "A OMP=5; self 2/0 OMP", "NONE", "A OMP=3 NONE=2; self 2/0 NONE");
    // The tables add up while self hits stay 1/0. The target already has a category, so the given
    // OMP does not replace it.
    row("addHitsAsChildHits", &HitCounts::addHitsAsChildHits, "A NONE=1; self 1/0 NONE",
        "A NONE=2 OMP=3; self 2/0 NONE", "OMP", "A NONE=3 OMP=3; self 1/0 NONE");
    // The source's category counts child time as its own, so the whole table comes over, the NONE
    // hit included. Nothing becomes self time of the target.
    row("addSelfHitsAsChildHits, library time", &HitCounts::addSelfHitsAsChildHits, "",
        "A MPI_P2P_MAIN_THREAD=4 NONE=1; self 1/0 MPI_P2P_MAIN_THREAD", "NONE",
        "A MPI_P2P_MAIN_THREAD=4 NONE=1; self 0/0 NONE");
    // OMP does not count child time as its own: of its 4 hits just the 1 self hit is added.
    row("addSelfHitsAsChildHits, own time", &HitCounts::addSelfHitsAsChildHits, "",
        "A OMP=4 NONE=1; self 1/0 OMP", "NONE", "A OMP=1; S OMP=0; self 0/0 NONE");
    row("addSelfHitsAsChildHits, null category", &HitCounts::addSelfHitsAsChildHits, "",
        "A OMP=4; self 1/0 nullptr", "NONE", "A nullptr=1; S nullptr=0; self 0/0 NONE");
    // The self hits 1/2 land in NONE and stay self hits. The target had no category yet and takes
    // NONE.
    row("addSelfHitsAsUncategorised", &HitCounts::addSelfHitsAsUncategorised, "A OMP=1",
        "A OMP=4; S OMP=2; self 1/2 OMP", "NONE", "A OMP=1 NONE=1; S NONE=2; self 1/2 NONE");
    // The child's categorised hits replace uncategorised ones instead of adding to them: 4 + 1
    // active hits come off NONE, 10 - 5 = 5, and both sleeping hits turn into OMP. The child's own
    // NONE=3 is ignored.
    row("assignCategorisedHitsFromChild", &HitCounts::assignCategorisedHitsFromChild,
        "A NONE=10; S NONE=2; self 3/0 NONE", "A NONE=3 OMP=4 IO_READ=1; S OMP=2", "NONE",
        "A NONE=5 OMP=4 IO_READ=1; S OMP=2; self 3/0 NONE");
    // Hits are added but the source's self hits are not, and here the given category does replace
    // the one the target had.
    row("addHitsToArtificalNode", &HitCounts::addHitsToArtificalNode, "A NONE=1; self 0/0 NONE",
        "A OMP=2; self 2/0 OMP", "OMP", "A NONE=1 OMP=2; self 0/0 OMP");
    Combine subtract = [](HitCounts &h, const HitCounts &o, const CategoryRef &) {
        HitCounts::subtractHitsForArtificalNode(h, o);
    };
    // Once everything is 0 the category goes, but the entries stay in the tables with value 0.
    row("subtract to zero clears category", subtract, "A OMP=2; S OMP=1; self 0/0 OMP",
        "A OMP=2; S OMP=1", "nullptr", "A OMP=0; S OMP=0");
    // A category the target lacks goes below zero, 0 - 1 = -1; nothing is clamped.
    row("subtract keeps category", subtract, "A OMP=3; self 0/0 OMP", "A OMP=1 NONE=1", "nullptr",
        "A OMP=2 NONE=-1; self 0/0 OMP");
}

void tst_HitCounts::combine()
{
    QFETCH(Combine, op);
    QFETCH(QString, h);
    QFETCH(QString, o);
    QFETCH(QString, c);
    QFETCH(QString, expected);
    // The target is a fresh object built from the row's text, so the operation can change it in
    // place.
    HitCounts target = counts(h);
    op(target, counts(o), cat(c));
    QCOMPARE(HitCountsText::text(target), expected);
}

void tst_HitCounts::emptySourceChangesNothing_data()
{
    QTest::addColumn<Combine>("op");
    Combine plus = [](HitCounts &h, const HitCounts &o, const CategoryRef &) { h += o; };
    Combine subtract = [](HitCounts &h, const HitCounts &o, const CategoryRef &) {
        HitCounts::subtractHitsForArtificalNode(h, o);
    };
    QTest::newRow("+=") << plus;
    // The cast gives the value the column's exact type, which Qt Test checks when a row is filled.
    QTest::newRow("addAllHits") << Combine(&HitCounts::addAllHits);
    QTest::newRow("addAllHitsAsUncategorised") << Combine(&HitCounts::addAllHitsAsUncategorised);
    QTest::newRow("addHitsAsUncategorisedChildHits")
        << Combine(&HitCounts::addHitsAsUncategorisedChildHits);
    QTest::newRow("addSelfHits") << Combine(&HitCounts::addSelfHits);
    QTest::newRow("moveChildHitsToSelfHits") << Combine(&HitCounts::moveChildHitsToSelfHits);
    QTest::newRow("addHitsAsChildHits") << Combine(&HitCounts::addHitsAsChildHits);
    QTest::newRow("addSelfHitsAsChildHits") << Combine(&HitCounts::addSelfHitsAsChildHits);
    QTest::newRow("addSelfHitsAsUncategorised") << Combine(&HitCounts::addSelfHitsAsUncategorised);
    QTest::newRow("addHitsToArtificalNode") << Combine(&HitCounts::addHitsToArtificalNode);
    QTest::newRow("subtractHitsForArtificalNode") << subtract;
}

void tst_HitCounts::emptySourceChangesNothing()
{
    QFETCH(Combine, op);
    // Entries whose values are all 0 make an empty source, whatever its
    // self hits and category.
    const HitCounts empty = counts("A OMP=0 NONE=0; S IO_READ=0; self 4/2 OMP");
    QVERIFY(empty.isEmpty());
    // The given category PTHREAD_SYNC is in neither start text, so an operation that sets the
    // category or adds an entry in spite of the empty source is noticed. The first start covers a
    // target without a category.
    for (const char *start : {"", "A NONE=2; S NONE=1; self 1/1 NONE"}) {
        HitCounts target = counts(start);
        op(target, empty, cat("PTHREAD_SYNC"));
        QCOMPARE(HitCountsText::text(target), QString(start));
    }
}

void tst_HitCounts::transfer_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("after");
    // Asking for 5 moves the 3 there are. The entry is renamed where it stands, so the order of
    // the table holds.
    QTest::newRow("all to a new category relabels in place") << "A NONE=1 OMP=3 IO_READ=2" << 5
                                                             << "A NONE=1 PTHREAD_SYNC=3 IO_READ=2";
    // 2 of 3 move. The source entry stays, so the new category goes to the end.
    QTest::newRow("part leaves the rest and appends") << "A NONE=1 OMP=3" << 2
                                                      << "A NONE=1 OMP=1 PTHREAD_SYNC=2";
    // 1 + 3 = 4 go into the existing entry, and the emptied OMP entry is taken out, not left at 0.
    QTest::newRow("all into an existing entry removes it") << "A PTHREAD_SYNC=1 OMP=3 NONE=2" << 3
                                                           << "A PTHREAD_SYNC=4 NONE=2";
    // With nothing to move, no entry for the target category is made either.
    QTest::newRow("nothing from a missing category") << "A NONE=1" << 2 << "A NONE=1";
}

void tst_HitCounts::transfer()
{
    QFETCH(QString, before);
    QFETCH(int, n);
    QFETCH(QString, after);
    HitCounts h = counts(before);
    // The target category comes first, the source second.
    h.assignActiveChildHits(cat("PTHREAD_SYNC"), cat("OMP"), n);
    QCOMPARE(HitCountsText::text(h), after);
}

void tst_HitCounts::extractCategory_data()
{
    QTest::addColumn<QString>("h");
    QTest::addColumn<QString>("k");
    QTest::addColumn<QString>("expected");
    // Keeps the entries of one category. Self hits stay when that category is the node's own, and
    // the next row shows them as 0/0 when it is not.
    QTest::newRow("own category keeps self hits") << "A OMP=3 NONE=1; S OMP=1; self 2/1 OMP" << "OMP"
                                                  << "A OMP=3; S OMP=1; self 2/1 OMP";
    QTest::newRow("other category") << "A OMP=3 NONE=1; self 2/0 OMP" << "NONE"
                                    << "A NONE=1; self 0/0 NONE";
    // Active and sleeping hits are judged by their sum: 3 - 3 = 0 gives a wholly empty result,
    // without self hits or category.
    QTest::newRow("sum zero or less") << "A OMP=3; S OMP=-3; self 1/0 OMP" << "OMP" << "";
    QTest::newRow("empty") << "A OMP=0; self 1/0 OMP" << "OMP" << "";
}

void tst_HitCounts::extractCategory()
{
    QFETCH(QString, h);
    QFETCH(QString, k);
    QFETCH(QString, expected);
    QCOMPARE(HitCountsText::text(counts(h).extractCategory(cat(k))), expected);
}

void tst_HitCounts::readOuts_data()
{
    QTest::addColumn<QString>("h");
    QTest::addColumn<QString>("f");
    QTest::addColumn<QList<double>>("values");
    // Per row: scaledActiveHitsOf, scaledSleepingHitsOf, scaledTotalHitsOf
    // of MPI_P2P_MAIN_THREAD (includes sleeping cores) and of OMP (does
    // not), then the seven totals in their declared order.
    QTest::newRow("mixed")
        << "A MPI_P2P_MAIN_THREAD=4 OMP=2; S MPI_P2P_MAIN_THREAD=2 OMP=4; self 1/1 OMP"
        << "A MPI_P2P_MAIN_THREAD=0.5 OMP=2; S MPI_P2P_MAIN_THREAD=0.25 OMP=0.5"
        << QList<double>{2.5, 0, 2.5, 4, 2, 6, 8.5, 6.5, 2, 4.5, 1.5, 2, 0.5};
    // A category without a factor counts as 0, not as unscaled.
    QTest::newRow("no factors read 0") << "A OMP=2; S OMP=2; self 1/1 OMP" << ""
                                       << QList<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

void tst_HitCounts::readOuts()
{
    QFETCH(QString, h);
    QFETCH(QString, f);
    QFETCH(QList<double>, values);
    const HitCounts hits = counts(h);
    const HitCountsScaling scaling = HitCountsText::scaling(p(), f);
    const CategoryRef mpi = p().MPI_P2P_MAIN_THREAD;
    const CategoryRef omp = p().OMP;
    // The order must follow the rows of readOuts_data(), as values are matched by position. The
    // inputs are binary fractions, so the results are exact and need no tolerance.
    const QList<double> got{hits.scaledActiveHitsOf(mpi, scaling),
                            hits.scaledSleepingHitsOf(mpi, scaling),
                            hits.scaledTotalHitsOf(mpi, scaling),
                            hits.scaledActiveHitsOf(omp, scaling),
                            hits.scaledSleepingHitsOf(omp, scaling),
                            hits.scaledTotalHitsOf(omp, scaling),
                            HitCounts::totalScaledHits(hits, scaling),
                            HitCounts::totalScaledActiveHits(hits, scaling),
                            HitCounts::totalScaledSleepingHits(hits, scaling),
                            HitCounts::totalScaledActiveChildHitsWhenNotTreatChildTimeAsSelf(hits, scaling),
                            HitCounts::totalScaledSleepingChildHitsWhenNotTreatChildTimeAsSelf(hits, scaling),
                            HitCounts::totalScaledActiveSelfHitsWhereNotTreatChildTimeAsSelf(hits, scaling),
                            HitCounts::totalScaledSleepingSelfHitsWhereNotTreatChildTimeAsSelf(hits, scaling)};
    QCOMPARE(got, values);
}

void tst_HitCounts::display()
{
    const CategoryRef sleeping = p().UNSPECIFIED_SLEEPING;
    const HitCountsScaling f = HitCountsText::scaling(p(), "A NONE=1 OMP=2 MPI_P2P_MAIN_THREAD=1; S NONE=0.5 OMP=1 MPI_P2P_MAIN_THREAD=1");
    // A category without sleeping cores shows its sleeping self hits under
    // the sleeping category.
    const HitCounts omp = counts("A OMP=3 NONE=1; S OMP=2 NONE=2; self 1/2 OMP");
    QMap<CategoryRef, float> self = omp.scaledSelfHitsForDisplay(f, sleeping);
    // The self hits are 1/2: 1 * 2 under OMP, and 2 * 1 under the sleeping category, scaled by
    // OMP's factor. The sleeping category has no factor in f, so its own would give 0.
    QCOMPARE(self, (QMap<CategoryRef, float>{{p().OMP, 2.0f}, {sleeping, 2.0f}}));
    QMap<CategoryRef, float> combined = omp.scaledCombinedHitsForDisplay(f, sleeping);
    // OMP shows 3 * 2 = 6. The sleeping hits gather from both categories, each with its own
    // factor: 2 * 1 + 2 * 0.5 = 3.
    QCOMPARE(combined, (QMap<CategoryRef, float>{{p().OMP, 6.0f}, {p().NONE, 1.0f}, {sleeping, 3.0f}}));
    QCOMPARE(omp.unscaledCombinedHitsForDisplay(sleeping),
             (QMap<CategoryRef, qint64>{{p().OMP, 3}, {p().NONE, 1}, {sleeping, 4}}));
    // Child time as self: everything under the node's own category.
    const HitCounts mpi = counts("A MPI_P2P_MAIN_THREAD=2 NONE=1; S NONE=2; self 1/0 MPI_P2P_MAIN_THREAD");
    // Active hits 2 * 1 + 1 * 1 and the sleeping NONE hits 2 * 0.5 make 4.
    QCOMPARE(mpi.scaledSelfHitsForDisplay(f, sleeping),
             (QMap<CategoryRef, float>{{p().MPI_P2P_MAIN_THREAD, 4.0f}}));
}

void tst_HitCounts::texts()
{
    QCOMPARE(HitCounts().toString(),
             QStringLiteral("HitCounts(activeSelfHits=0, sleepingSelfHits=0, category=nullptr, "
                            "mActiveSelfAndChildHits={}, mSleepingSelfAndChildHits={})"));
    // The OMP=0 entry does not appear in the text.
    QCOMPARE(counts("A NONE=3 OMP=0 MPI_P2P_MAIN_THREAD=2; S UNSPECIFIED_SLEEPING=1; self 1/0 NONE")
                 .toString(),
             QStringLiteral("HitCounts(activeSelfHits=1, sleepingSelfHits=0, category=NONE, "
                            "mActiveSelfAndChildHits={NONE=3, MPI_P2P_MAIN_THREAD=2}, "
                            "mSleepingSelfAndChildHits={UNSPECIFIED_SLEEPING=1})"));
    // A scaling made from a phylum starts with a factor of 1 for its categories, which is why the
    // text below shows 1 except for OMP.
    HitCountsScaling f(p(), 10);
    f.activeHitsScaleFactor.set(p().OMP, 0.5);
    const QString text = f.toString();
    QVERIFY2(text.startsWith("HitCountsScaling(maxHits=10, rescaling=0, activeHitsScaleFactor={"
                             "NONE=1, MPI_P2P_MAIN_THREAD=1, "),
             qPrintable(text));
    QVERIFY(text.contains("OMP=0.5, PTHREAD_COMPUTE=1"));
    QVERIFY(text.endsWith("CALLSITE_TRACING_OVERHEAD=1})"));
    QCOMPARE(HitCountsScaling().toString(),
             QStringLiteral("HitCountsScaling(maxHits=0, rescaling=0, activeHitsScaleFactor={}, "
                            "sleepingHitScaleFactor={})"));
}

void tst_HitCounts::scalingPredicates()
{
    const HitCountsScaling none;
    // A default scaling is not valid and has no factors, yet it counts as identity and not as
    // zero. Its empty tables mean something else than those of a valid scaling, whose cleared
    // table below counts as zero.
    QVERIFY(!none.isValid());
    QVERIFY(none.isIdentity());
    QVERIFY(!none.isZeroForActiveHits());

    HitCountsScaling f(p(), 8);
    QVERIFY(f.isValid());
    QVERIFY(f.isIdentity());
    QVERIFY(!f.isZeroForActiveHits());
    f.activeHitsScaleFactor.clear();
    QVERIFY(!f.isIdentity());
    QVERIFY(!f.isIdentityForActiveHits());
    QVERIFY(f.isIdentityForSleepingHits());
    QVERIFY(f.isZeroForActiveHits());
    QVERIFY(!f.isZeroForSleepingHits());
    // Differs from 1.0 as a double but still passes as identity, so the check allows for rounding
    // errors.
    f.sleepingHitScaleFactor.set(p().OMP, 1.0 + 1e-14);
    QVERIFY(f.isIdentityForSleepingHits());
}

void tst_HitCounts::scalingAddition()
{
    HitCountsScaling a(p(), 4);
    HitCountsScaling b(p(), 6);
    b.rescaling = true;
    a += b;
    QCOMPARE(a.maxHits, qint64(10));
    QVERIFY(a.rescaling);
    // Factors are added, not averaged: 1 + 1 = 2.
    QCOMPARE(a.activeHitsScaleFactor.value(p().OMP), 2.0);
    HitCountsScaling empty = HitCountsText::scaling(p(), "");
    empty += b;
    // Adding to a scaling without factors brings in one entry for each of the phylum's 23
    // categories.
    QCOMPARE(empty.activeHitsScaleFactor.size(), 23);
    // The flag sticks: adding a scaling that is not rescaled leaves it set.
    a += HitCountsScaling(p(), 0);
    QVERIFY(a.rescaling);
}

// Scalings over a phylum of one category per region hold far more entries
// than the CPU phylum; their read-outs must not change with the size.
void tst_HitCounts::scalingOverManyCategories()
{
    QVector<CategoryObject> objects;
    // Odd indices include sleeping cores, even ones do not, so r[3] and r[150] below are treated
    // differently.
    for (int i = 0; i < 200; ++i) {
        const QString name = QStringLiteral("r%1").arg(i);
        objects.append(CategoryObject(name, name, name, name, name,
                                      i % 2 ? CategoryObject::IncludeSleepingCores
                                            : CategoryObject::Flags()));
    }
    const CategoryPhylum regions({}, objects);
    const QVector<CategoryRef> &r = regions.categories();
    // The order of the categories is not their storage order.
    CategoryPhylum reordered({}, objects);
    // A copy, so reversing it leaves the phylum alone until setCategoryOrder().
    QVector<CategoryRef> order = reordered.categories();
    std::reverse(order.begin(), order.end());
    reordered.setCategoryOrder(order);

    HitCountsScaling f(regions, 16);
    QVERIFY(f.isIdentity());
    QCOMPARE(f.activeHitsScaleFactor.size(), 200);
    f.activeHitsScaleFactor.set(r[150], 0.5);
    f.sleepingHitScaleFactor.set(r[3], 0.25);
    QVERIFY(!f.isIdentityForActiveHits());
    QVERIFY(!f.isIdentityForSleepingHits());
    // set() changed existing entries; a second entry for a category would raise the size.
    QCOMPARE(f.activeHitsScaleFactor.size(), 200);

    HitCounts h;
    h.addHits(4, 0, 4, 0, r[150]);
    h.addChildHits(2, 8, r[3]);
    h.addChildHits(1, 2, r[198]);
    const CategoryRef sleeping = r[0];
    // r[150] gives 4 * 0.5 = 2. r[3] includes sleeping cores: 2 + 8 * 0.25 = 4. r[198] does not,
    // so its 1 active hit stays there and its 2 sleeping hits go to the sleeping category.
    QCOMPARE(h.scaledCombinedHitsForDisplay(f, sleeping),
             (QMap<CategoryRef, float>{{r[150], 2.0f}, {r[3], 4.0f}, {r[198], 1.0f},
                                       {sleeping, 2.0f}}));
    QCOMPARE(HitCounts::totalScaledHits(h, f), 9.0);

    HitCountsScaling g(reordered, 16);
    // The factor table follows the phylum's set order, so its first entry is the category stored
    // last.
    QCOMPARE(g.activeHitsScaleFactor.at(0).category, order.first());
    g.activeHitsScaleFactor.clear();
    QVERIFY(g.isZeroForActiveHits());
    // A single factor that is not 0 is enough to end the zero state.
    g.activeHitsScaleFactor.set(order[7], 1.0);
    QVERIFY(!g.isZeroForActiveHits());
}

namespace {

// A table combined the plain way, through add() and value() only: what the
// faster combinations and read-outs must give, entry order included.
using Plain = QVector<QPair<CategoryRef, qint64>>;

Plain plain(const CategoryTable<qint64> &table)
{
    // Copies the entries out in table order, so a snapshot does not change with the table and
    // comparing two of them also compares the order.
    Plain entries;
    for (const auto &entry : table)
        entries.append({entry.category, entry.value});
    return entries;
}

void addPlain(CategoryTable<qint64> &h, const Plain &o, qint64 sign)
{
    // The sign lets one helper add and subtract.
    for (const auto &entry : o)
        h.add(entry.first, sign * entry.second);
}

// Adds to the running total in the table's order, as the read-outs sum.
void scaledPlain(double &total, const CategoryTable<qint64> &table,
                 const CategoryTable<double> &factors, bool sleepingOnly)
{
    for (const auto &entry : table) {
        // With the flag set, sleeping hits count just for categories that include sleeping cores;
        // a null category is skipped before it can be dereferenced.
        if (sleepingOnly && !(!entry.category.isNull() && entry.category->includeSleepingCores()))
            continue;
        total += factors.value(entry.category) * double(entry.value);
    }
}

quint64 bits(double value)
{
    quint64 b;
    // QCOMPARE on doubles allows a small difference, which would hide a sum taken in another
    // order. Comparing the raw bits does not, and memcpy reads them without breaking the aliasing
    // rules.
    std::memcpy(&b, &value, sizeof b);
    return b;
}

} // namespace

// Sequences of combinations between tables whose categories stand in the
// same, in other or in no common order, each step beside the same done
// through add() and value() alone; the scalings in the phylum's order, in
// another order and with entries missing.
void tst_HitCounts::randomOperationsMatchPlainTables_data()
{
    QTest::addColumn<uint>("seed");
    QTest::addColumn<int>("categories");
    QTest::addColumn<int>("scalingKind");
    for (uint seed = 1; seed <= 24; ++seed) {
        // Category count and scaling kind both follow from the seed, so there are six pairs with
        // four seeds each: seeds 1, 7, 13 and 19 run 2 categories with scaling 1.
        const int categories = 1 + int(seed % 6);
        const int kind = int(seed % 3);
        QTest::addRow("seed %u, %d categories, scaling %d", seed, categories, kind)
            << seed << categories << kind;
    }
}

void tst_HitCounts::randomOperationsMatchPlainTables()
{
    QFETCH(uint, seed);
    QFETCH(int, categories);
    QFETCH(int, scalingKind);
    // A fixed seed repeats the draws, so a failing row can be run again by its tag.
    QRandomGenerator random(seed);
    const QVector<CategoryRef> &all = p().categories();
    // The bound is exclusive, so a row of n categories draws from the first n + 1 of the phylum.
    const auto pick = [&] { return all[int(random.bounded(quint32(categories + 1)))]; };

    HitCountsScaling scaling(p(), 64);
    if (scalingKind == 1) {
        // Another order: every read misses its place in the phylum.
        QVector<CategoryRef> order = all;
        std::reverse(order.begin(), order.end());
        // The tables must be emptied first: set() on an existing entry would change it in place
        // and keep the phylum's order.
        scaling.activeHitsScaleFactor.clear();
        scaling.sleepingHitScaleFactor.clear();
        for (const CategoryRef &c : order) {
            scaling.activeHitsScaleFactor.set(c, 0.25 + random.bounded(4.0));
            scaling.sleepingHitScaleFactor.set(c, random.bounded(2.0));
        }
    } else if (scalingKind == 2) {
        // Entries missing, others changed in place.
        scaling.sleepingHitScaleFactor.clear();
        // Every second category gets a sleeping factor and the others have none, which reads as 0.
        // The active table stays complete, with every third factor changed.
        for (int k = 0; k < all.size(); k += 2)
            scaling.sleepingHitScaleFactor.set(all[k], random.bounded(3.0));
        for (int k = 0; k < all.size(); k += 3)
            scaling.activeHitsScaleFactor.set(all[k], random.bounded(3.0));
    }

    // Within this function the name hides the static counts() helper. The draws below can give no
    // hits at all or hits of 0, so empty tables and zero entries are among the starting states.
    HitCounts counts[3];
    for (HitCounts &h : counts) {
        const int n = int(random.bounded(quint32(categories + 1)));
        for (int k = 0; k < n; ++k)
            h.addChildHits(qint64(random.bounded(7u)), qint64(random.bounded(3u)), pick());
    }
    for (int step = 0; step < 300; ++step) {
        // Both draws can pick the same object, so a table may be combined with itself. For that
        // reason the snapshots and otherEmpty are taken before the operation runs.
        HitCounts &h = counts[random.bounded(3u)];
        const HitCounts &o = counts[random.bounded(3u)];
        const Plain active = plain(h.mActiveSelfAndChildHits);
        const Plain sleeping = plain(h.mSleepingSelfAndChildHits);
        const Plain otherActive = plain(o.mActiveSelfAndChildHits);
        const Plain otherSleeping = plain(o.mSleepingSelfAndChildHits);
        CategoryTable<qint64> wantActive;
        CategoryTable<qint64> wantSleeping;
        addPlain(wantActive, active, 1);
        addPlain(wantSleeping, sleeping, 1);
        // True as well when entries exist but all hold 0, unlike isEmpty() on a snapshot below,
        // which asks whether there are entries. An empty source has to leave the target as it was.
        const bool otherEmpty = o.isEmpty();
        switch (random.bounded(4u)) {
        case 0:
            HitCounts::addHitsAsChildHits(h, o, p().NONE);
            if (!otherEmpty) {
                // A target table without entries is expected to become a copy of the source's
                // table; otherwise the source is added entry by entry. Active and sleeping tables
                // are decided separately.
                if (active.isEmpty())
                    wantActive = CategoryTable<qint64>(o.mActiveSelfAndChildHits);
                else
                    addPlain(wantActive, otherActive, 1);
                if (sleeping.isEmpty())
                    wantSleeping = CategoryTable<qint64>(o.mSleepingSelfAndChildHits);
                else
                    addPlain(wantSleeping, otherSleeping, 1);
            }
            break;
        case 1:
            HitCounts::subtractHitsForArtificalNode(h, o);
            if (!otherEmpty) {
                // No special case for an empty target: its entries become negative, and later
                // steps carry on with them.
                addPlain(wantActive, otherActive, -1);
                addPlain(wantSleeping, otherSleeping, -1);
            }
            break;
        case 2: {
            // Both may be the same category, and n may be 0 or more than there is to move.
            const CategoryRef from = pick();
            const CategoryRef to = pick();
            const qint64 n = qint64(random.bounded(5u));
            h.assignActiveChildHits(to, from, n);
            // The argument order is reversed here: transfer() takes the source first,
            // assignActiveChildHits() the target.
            wantActive.transfer(from, to, n);
            break;
        }
        default:
            // Draws -1 to 3 active hits. The cast comes before the subtraction, because an
            // unsigned 0 minus 1 would wrap round.
            h.addChildHits(qint64(random.bounded(5u)) - 1, qint64(random.bounded(3u)), pick());
            // The expected tables are taken from the result, so this step does not check the
            // tables. It brings new hits into the sequence and feeds the read-outs below.
            wantActive = h.mActiveSelfAndChildHits;
            wantSleeping = h.mSleepingSelfAndChildHits;
            break;
        }
        QCOMPARE(plain(h.mActiveSelfAndChildHits), plain(wantActive));
        QCOMPARE(plain(h.mSleepingSelfAndChildHits), plain(wantSleeping));

        // One running total goes through both tables, active first. Two partial sums added at the
        // end could round differently and fail the bit comparison.
        double scaledActive = 0;
        scaledPlain(scaledActive, h.mActiveSelfAndChildHits, scaling.activeHitsScaleFactor, false);
        scaledPlain(scaledActive, h.mSleepingSelfAndChildHits, scaling.sleepingHitScaleFactor,
                    true);
        QCOMPARE(bits(HitCounts::totalScaledActiveHits(h, scaling)), bits(scaledActive));
        double scaledAll = 0;
        scaledPlain(scaledAll, h.mActiveSelfAndChildHits, scaling.activeHitsScaleFactor, false);
        scaledPlain(scaledAll, h.mSleepingSelfAndChildHits, scaling.sleepingHitScaleFactor, false);
        QCOMPARE(bits(HitCounts::totalScaledHits(h, scaling)), bits(scaledAll));
        for (const CategoryRef &c : all) {
            // The quick factor look-ups must agree with a plain search of the table, including the
            // 0 for a missing entry and tables in another order.
            QCOMPARE(bits(scaling.activeFactor(c)), bits(scaling.activeHitsScaleFactor.value(c)));
            QCOMPARE(bits(scaling.sleepingFactor(c)),
                     bits(scaling.sleepingHitScaleFactor.value(c)));
        }
    }
}

// These tests need no application object. The moc file below supplies the meta-object code for the
// class defined in this source file.
QTEST_APPLESS_MAIN(tst_HitCounts)
#include "tst_hitcounts.moc"
