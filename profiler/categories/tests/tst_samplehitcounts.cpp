/*
 * Applies the same operations to a SampleHitCounts and to a plain HitCounts and demands that the
 * two agree after each step. same() is the shared judge: it compares their text, their emptiness,
 * whether the element has spilled and its plain view. One test takes hand-written values from
 * text, one runs random operations on a single pair, and one folds whole sparse arrays sample by
 * sample. The random generators have fixed seeds, so a failing round can be repeated.
 */
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/hitcounts.h"
#include "profiler/categories/persamplefold.h"
#include "profiler/categories/samplehitcounts.h"
#include "profiler/categories/sparsearray.h"
#include "testing/hitcountstext.h"

#include <QRandomGenerator>
#include <QtTest>

#include <limits>
#include <utility>

// The packed per-sample element against the plain HitCounts it stands for:
// every change made to both, the element must read as the plain value, be
// empty when it is, and spill exactly when the value does not pack.
class tst_SampleHitCounts : public QObject
{
    Q_OBJECT

private slots:
    void packs_data();
    void packs();
    void randomOperationsMatchPlain_data();
    void randomOperationsMatchPlain();
    void foldsMatchPlainArrays_data();
    void foldsMatchPlainArrays();

private:
    static const ApplicationActivityCategoryPhylum &p()
    {
        return ApplicationActivityCategoryPhylum::instance();
    }
    // Reads the notation of the data rows: the A table, the S table, then the two self counts and
    // their category. A table that is left out is empty, which differs from a table holding an
    // entry of zero.
    static HitCounts counts(const QString &text) { return HitCountsText::counts(p(), text); }
};

namespace {

// The element agrees with the plain value in all it tells.
bool same(const SampleHitCounts &packed, const HitCounts &plain, QString &why)
{
    const QString got = HitCountsText::text(packed);
    const QString expected = HitCountsText::text(plain);
    if (got != expected) {
        why = QStringLiteral("reads \"%1\", plain \"%2\"").arg(got, expected);
        return false;
    }
    if (packed.isEmpty() != plain.isEmpty()) {
        why = QStringLiteral("empty %1, plain %2 (%3)")
                  .arg(packed.isEmpty())
                  .arg(plain.isEmpty())
                  .arg(expected);
        return false;
    }
    // Equal flags are the error here: either the element spilled although the value packs, or it
    // did not spill although the value does not pack. The check works in both directions, so a
    // value that becomes simple again has to return to the packed form.
    if (packed.isSpilled() == SampleHitCounts::packs(plain)) {
        why = QStringLiteral("spilled %1 for \"%2\"").arg(packed.isSpilled()).arg(expected);
        return false;
    }
    // Working space for plain(). Its result is turned into text in the same expression, while
    // scratch is still alive.
    HitCounts scratch;
    if (HitCountsText::text(packed.plain(scratch)) != expected) {
        why = QStringLiteral("its plain view differs for \"%1\"").arg(expected);
        return false;
    }
    return true;
}

} // namespace

// A value packs if it is entirely empty, or if both tables hold exactly one entry, the self hits
// have that same category and all four counts fit into signed 32 bits. Each false row breaks one
// of these conditions.
void tst_SampleHitCounts::packs_data()
{
    QTest::addColumn<QString>("hits");
    QTest::addColumn<bool>("packed");
    QTest::newRow("nothing") << QString() << true;
    QTest::newRow("one category") << QString("A NONE=3; S NONE=1; self 2/1 NONE") << true;
    // Entries of zero are not the same as no entries, so the packed form has to keep them and must
    // not read as empty.
    QTest::newRow("zeros kept") << QString("A OMP=0; S OMP=0; self 0/0 OMP") << true;
    QTest::newRow("null category") << QString("A nullptr=2; S nullptr=1") << true;
    QTest::newRow("two categories") << QString("A NONE=3 OMP=1; S NONE=1; self 2/1 NONE") << false;
    QTest::newRow("other category than the tables")
        << QString("A NONE=3; S NONE=1; self 2/1 OMP") << false;
    QTest::newRow("tables of two categories")
        << QString("A NONE=3; S OMP=1; self 0/0 NONE") << false;
    // A packed element stands for one entry in each table, so it could not tell a missing S entry
    // from one of zero.
    QTest::newRow("sleeping table empty") << QString("A NONE=3; self 0/0 NONE") << false;
    QTest::newRow("self hits only") << QString("self 1/0 nullptr") << false;
    // No hits at all, but the category differs from that of an empty value. Packing it as empty
    // would lose NONE.
    QTest::newRow("category only") << QString("self 0/0 NONE") << false;
    // Both ends of the signed 32-bit range, which still pack. The rows below go just past them:
    // 2147483648 is one too many and -2147483649 one too few.
    QTest::newRow("largest counts")
        << QString("A NONE=2147483647; S NONE=-2147483648; self -2147483648/2147483647 NONE")
        << true;
    QTest::newRow("count past 32 bits")
        << QString("A NONE=2147483648; S NONE=0; self 0/0 NONE") << false;
    QTest::newRow("count below 32 bits")
        << QString("A NONE=0; S NONE=-2147483649; self 0/0 NONE") << false;
    // 4294967296 is 2 to the power of 32, so its low 32 bits are all zero. A check on the
    // truncated number would take it for 0 and pack it.
    QTest::newRow("self past 32 bits")
        << QString("A NONE=1; S NONE=0; self 4294967296/0 NONE") << false;
}

void tst_SampleHitCounts::packs()
{
    QFETCH(QString, hits);
    QFETCH(bool, packed);
    const HitCounts plain = counts(hits);
    QCOMPARE(SampleHitCounts::packs(plain), packed);
    // Built directly from the plain value, so the constructor has to choose between packing and
    // spilling.
    const SampleHitCounts element(plain);
    QString why;
    QVERIFY2(same(element, plain, why), qPrintable(why));
    // Copies and moves keep the value, and the source of a move is empty.
    SampleHitCounts copy(element);
    QVERIFY2(same(copy, plain, why), qPrintable(why));
    SampleHitCounts moved(std::move(copy));
    QVERIFY2(same(moved, plain, why), qPrintable(why));
    // Reads the moved-from object on purpose: being empty after a move is part of what the element
    // promises here.
    QVERIFY2(same(copy, HitCounts(), why), qPrintable(why));
    SampleHitCounts assigned;
    assigned = moved;
    QVERIFY2(same(assigned, plain, why), qPrintable(why));
    // Puts an empty element over one that, in the false rows, has spilled, so nothing of the old
    // value may remain.
    assigned = SampleHitCounts();
    QVERIFY2(same(assigned, HitCounts(), why), qPrintable(why));
}

// The categories column says how many entries at the start of the pool are used, from 1 to 4, and
// the null category takes part only with 4. The largest column sets how near to the 32-bit limit
// the counts come.
void tst_SampleHitCounts::randomOperationsMatchPlain_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("categories");
    QTest::addColumn<qint64>("largest");
    QTest::newRow("one category, small counts") << quint32(1) << 1 << qint64(20);
    QTest::newRow("two categories, small counts") << quint32(2) << 2 << qint64(20);
    QTest::newRow("four categories") << quint32(3) << 4 << qint64(1000);
    // With 2 to the power of 31 as the largest, count() can return 2147483648, which does not fit,
    // or 2147483647, which does. The shift is done on a qint64 because an int is too narrow for
    // it.
    QTest::newRow("near 32 bits") << quint32(4) << 2 << (qint64(1) << 31);
    QTest::newRow("past 32 bits") << quint32(5) << 1 << (qint64(1) << 33);
    QTest::newRow("mixed") << quint32(6) << 3 << (qint64(1) << 32);
}

void tst_SampleHitCounts::randomOperationsMatchPlain()
{
    QFETCH(quint32, seed);
    QFETCH(int, categories);
    QFETCH(qint64, largest);
    const CategoryRef pool[] = {p().NONE, p().OMP, p().MPI_P2P_MAIN_THREAD, CategoryRef()};
    QRandomGenerator random(seed);
    const auto pick = [&] { return pool[random.bounded(categories)]; };
    // Counts mostly small, some near the largest, some negative (what a
    // subtraction leaves).
    const auto count = [&]() -> qint64 {
        switch (random.bounded(6)) {
        case 0:
            return largest - qint64(random.bounded(3));
        case 1:
            return -qint64(random.bounded(3));
        default:
            return qint64(random.bounded(5));
        }
    };
    // A random operand made of zero to two addHits calls and, one time in four, child hits on top.
    // It may be empty, and it may hold several categories.
    const auto other = [&] {
        HitCounts o;
        const int n = int(random.bounded(3));
        for (int i = 0; i < n; ++i)
            o.addHits(count(), count(), count(), count(), pick());
        if (random.bounded(4) == 0)
            o.addChildHits(count(), count(), pick());
        return o;
    };
    using Fold = void (*)(HitCounts &, const HitCounts &, const CategoryRef &);
    // The functions share one signature, so the step below can pick any of them by index.
    // subtractHitsForArtificalNode takes no category and therefore has its own step.
    const Fold folds[] = {
        &HitCounts::addAllHits,
        &HitCounts::addAllHitsAsUncategorised,
        &HitCounts::addHitsAsUncategorisedChildHits,
        &HitCounts::addSelfHits,
        &HitCounts::moveChildHitsToSelfHits,
        &HitCounts::addHitsAsChildHits,
        &HitCounts::addSelfHitsAsChildHits,
        &HitCounts::addSelfHitsAsUncategorised,
        &HitCounts::assignCategorisedHitsFromChild,
        &HitCounts::addHitsToArtificalNode,
    };
    // Derived from the array, so a function added above is drawn without further changes.
    constexpr int foldCount = int(sizeof(folds) / sizeof(folds[0]));
    // Each round starts from two empty values and makes 12 changes, so the change from empty to
    // filled is tried 200 times per row.
    for (int round = 0; round < 200; ++round) {
        HitCounts plain;
        SampleHitCounts packed;
        for (int step = 0; step < 12; ++step) {
            const int op = int(random.bounded(8));
            QString what;
            if (op == 0) {
                // The merge's own steps: a sample node's hits, then its self
                // hits.
                const qint64 a = count(), z = count(), as = count(), zs = count();
                const CategoryRef c = pick();
                plain.addHits(a, z, as, zs, c);
                packed.addHits(a, z, as, zs, c);
                what = QStringLiteral("addHits");
            } else if (op == 1) {
                // The plain side changes just the two self counters and leaves the category alone.
                // On an empty value with a = 1 and z = 0 this gives "self 1/0 nullptr", which does
                // not pack, so the element has to spill.
                const qint64 a = count(), z = count();
                plain.activeSelfHits += a;
                plain.sleepingSelfHits += z;
                packed.addSelfHits(a, z);
                what = QStringLiteral("addSelfHits");
            } else if (op == 2) {
                const HitCounts o = other();
                plain += o;
                packed += o;
                what = QStringLiteral("+=");
            } else if (op == 3) {
                // Re-filing categories.
                const CategoryRef to = pick(), from = pick();
                plain.assignCategory(to, from);
                // change() lets the function edit a plain HitCounts. Afterwards the element must
                // have chosen its form anew, because merging two categories into one can make a
                // spilled value pack again.
                packed.change([&](HitCounts &h) { h.assignCategory(to, from); });
                what = QStringLiteral("assignCategory");
            } else if (op == 4) {
                const CategoryRef to = pick(), from = pick();
                const qint64 n = count();
                plain.assignActiveChildHits(to, from, n);
                plain.assignSleepingChildHits(from, to, n);
                // The sleeping call gets the two categories in the opposite order to the active
                // one. Both edits sit in one change(), so only their combined result has to be
                // stored.
                packed.change([&](HitCounts &h) {
                    h.assignActiveChildHits(to, from, n);
                    h.assignSleepingChildHits(from, to, n);
                });
                what = QStringLiteral("assignChildHits");
            } else if (op == 5) {
                const HitCounts o = other();
                const Fold fold = folds[random.bounded(foldCount)];
                const CategoryRef c = pick();
                fold(plain, o, c);
                packed.change([&](HitCounts &h) { fold(h, o, c); });
                what = QStringLiteral("fold");
            } else if (op == 6) {
                // Taking an artificial node's hits back out, and one
                // category's hits alone: values that spilled come back.
                const HitCounts o = other();
                HitCounts::subtractHitsForArtificalNode(plain, o);
                packed.change([&](HitCounts &h) { HitCounts::subtractHitsForArtificalNode(h, o); });
                const CategoryRef k = pick();
                plain = plain.extractCategory(k);
                // Assigns a plain HitCounts to the element, so this path too has to decide whether
                // the value packs.
                packed = packed.hits().extractCategory(k);
                what = QStringLiteral("subtract and extract");
            } else {
                // A copy taken, changed and assigned back.
                SampleHitCounts copy = packed;
                copy.addHits(1, 0, 1, 0, p().NONE);
                plain.addHits(1, 0, 1, 0, p().NONE);
                packed = std::move(copy);
                what = QStringLiteral("copy");
            }
            QString why;
            // Checked after each step and not just at the end of the round, so the message names
            // the first operation after which the two differ.
            QVERIFY2(same(packed, plain, why),
                     qPrintable(QStringLiteral("round %1 step %2 (%3): %4")
                                    .arg(round)
                                    .arg(step)
                                    .arg(what, why)));
        }
    }
}

void tst_SampleHitCounts::foldsMatchPlainArrays_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::newRow("seed 11") << quint32(11);
    QTest::newRow("seed 12") << quint32(12);
    QTest::newRow("seed 13") << quint32(13);
}

// The per-sample folds give packed arrays what they give plain ones.
void tst_SampleHitCounts::foldsMatchPlainArrays()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const CategoryRef pool[] = {p().NONE, p().OMP, p().MPI_P2P_MAIN_THREAD};
    const int samples = 40;
    // Gives both arrays the same hits. About a third of the samples are skipped, which leaves
    // gaps, so the folds meet samples present on one side only.
    const auto fill = [&](SparseArray<HitCounts> &plain, SparseArray<SampleHitCounts> &packed) {
        for (int i = 0; i < samples; ++i) {
            if (random.bounded(3) == 0)
                continue;
            const qint64 a = random.bounded(5), z = random.bounded(3), s = random.bounded(2);
            // Three times out of four the bound is 1, which selects NONE. Otherwise all three
            // categories are possible, so the arrays mix packed and spilled elements.
            const CategoryRef c = pool[random.bounded(random.bounded(4) == 0 ? 3 : 1)];
            plain.findOrInsert(i).addHits(a, z, s, 0, c);
            packed.findOrInsert(i).addHits(a, z, s, 0, c);
        }
    };
    SparseArray<HitCounts> plainTarget(samples);
    SparseArray<SampleHitCounts> packedTarget(samples);
    fill(plainTarget, packedTarget);
    // The targets are kept over all six rounds, so the differences of one fold would carry on into
    // the next. Even rounds add and odd rounds subtract.
    for (int round = 0; round < 6; ++round) {
        SparseArray<HitCounts> plainSource(samples);
        SparseArray<SampleHitCounts> packedSource(samples);
        fill(plainSource, packedSource);
        const CategoryRef c = pool[random.bounded(3)];
        if (round % 2 == 0) {
            foldPerSample(plainTarget, plainSource, &HitCounts::addHitsToArtificalNode, c);
            foldPerSample(packedTarget, packedSource, &HitCounts::addHitsToArtificalNode, c);
        } else {
            // Subtracts a newly filled source and not the one added before, so counts can drop
            // below zero and categories can appear that the target did not have.
            foldPerSample(plainTarget, plainSource, &HitCounts::subtractHitsForArtificalNode);
            foldPerSample(packedTarget, packedSource, &HitCounts::subtractHitsForArtificalNode);
        }
        // A packed source into a plain target, as the region arrays take
        // the hits.
        SparseArray<HitCounts> fromPacked(samples);
        SparseArray<HitCounts> fromPlain(samples);
        foldPerSample(fromPacked, packedTarget, &HitCounts::addHitsAsUncategorisedChildHits, c);
        foldPerSample(fromPlain, plainTarget, &HitCounts::addHitsAsUncategorisedChildHits, c);
        // Goes through all 40 samples, including those that fill() skipped, so a fold that wrongly
        // creates or loses a sample is noticed too.
        for (int i = 0; i < samples; ++i) {
            QString why;
            QVERIFY2(
                same(packedTarget.at(i), plainTarget.at(i), why),
                qPrintable(QStringLiteral("round %1 sample %2: %3").arg(round).arg(i).arg(why)));
            // Both arrays are plain here, so comparing the text is enough and the spill check of
            // same() does not apply.
            QCOMPARE(HitCountsText::text(fromPacked.at(i)), HitCountsText::text(fromPlain.at(i)));
        }
    }
}

// These tests need no event loop, so no application object is created.
QTEST_APPLESS_MAIN(tst_SampleHitCounts)
#include "tst_samplehitcounts.moc"
