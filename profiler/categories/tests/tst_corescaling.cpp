/*
 * Checks the scaling that CoreScalingCalculator works out for one sample, by hand-made rows of
 * expected factors and by random samples taken through independent routes. Those routes are the
 * calculator's own two steps called one after the other, and plainRecount, which redoes the sum
 * straight from the count tables. Input for the random tests comes from a seeded generator through
 * randomCounts and RandomPhylum, and difference names the first place where two results part. The
 * random tests compare bit patterns and the order of entries, so even regrouped floating-point
 * arithmetic can fail them, while the hand-made rows allow a small tolerance.
 */
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/corescaling.h"
#include "profiler/categories/hitcounts.h"
#include "testing/hitcountstext.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstring>
#include <random>

// The scaling of one sample for sleeping, spare and stretched cores, as a
// table: all-threads and main-thread counts, total cores T, cores per
// process k and scope in; the factors named in the expected text (others
// are not looked at), maxHits and rescaling out.
class tst_CoreScaling : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests; a slot whose name ends in _data is not a test
    // itself but fills the rows for the slot of the same name without the ending.
    void scaling_data();
    void scaling();
    void emptySample();
    void accumulator();
    void wholeMatchesTheSteps_data();
    void wholeMatchesTheSteps();
    void wholeMatchesTheStepsFromAnyStart_data();
    void wholeMatchesTheStepsFromAnyStart();
    void changedOrdersAreFollowed();
    void wholeMatchesPlainRecount_data();
    void wholeMatchesPlainRecount();
};

namespace {

// Comparing the bytes is stricter than == in one way and looser in another: 0.0 and -0.0 count as
// different, while a NaN equals a NaN of the same pattern. memcpy is the defined way to read the
// bytes of a double as an integer.
quint64 bits(double value)
{
    quint64 b;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

// Equal entry for entry, in order and to the bit.
QString difference(const CategoryTable<double> &a, const CategoryTable<double> &b)
{
    // The sizes have to agree before the loop, which uses the length of a to index both tables.
    if (a.size() != b.size())
        return QStringLiteral("sizes %1 and %2").arg(a.size()).arg(b.size());
    for (int k = 0; k < a.size(); ++k) {
        // 17 significant digits are enough to tell any two different doubles apart, so a mismatch
        // in the last bit is still visible in the message.
        if (a.at(k).category != b.at(k).category || bits(a.at(k).value) != bits(b.at(k).value))
            return QStringLiteral("entry %1: %2=%3 and %4=%5")
                .arg(k)
                .arg(a.at(k).category.debugString())
                .arg(a.at(k).value, 0, 'g', 17)
                .arg(b.at(k).category.debugString())
                .arg(b.at(k).value, 0, 'g', 17);
    }
    return QString();
}

// Returns an empty string for equal scalings, otherwise the first mismatch only: active factors,
// then sleeping factors, then height and rescaling flag. A wrong height therefore stays unreported
// while a factor differs.
QString difference(const HitCountsScaling &a, const HitCountsScaling &b)
{
    QString d = difference(a.activeHitsScaleFactor, b.activeHitsScaleFactor);
    if (!d.isEmpty())
        return QStringLiteral("active ") + d;
    d = difference(a.sleepingHitScaleFactor, b.sleepingHitScaleFactor);
    if (!d.isEmpty())
        return QStringLiteral("sleeping ") + d;
    if (a.maxHits != b.maxHits || a.rescaling != b.rescaling)
        return QStringLiteral("max %1/%2 and %3/%4")
            .arg(a.maxHits)
            .arg(a.rescaling)
            .arg(b.maxHits)
            .arg(b.rescaling);
    return QString();
}

// Makes from 0 to `most` additions, both ends included. A category may be drawn more than once, so
// the number of distinct categories can be smaller than the number of additions.
HitCounts randomCounts(QRandomGenerator &random, const QVector<CategoryRef> &categories,
                       int most)
{
    HitCounts h;
    const int n = int(random.bounded(quint32(most + 1)));
    for (int k = 0; k < n; ++k) {
        const CategoryRef c = categories[int(random.bounded(quint32(categories.size())))];
        // Mostly small counts, some zero, now and then a negative one.
        const qint64 active = qint64(random.bounded(12u)) - (random.bounded(10u) == 0 ? 13 : 0);
        // A third of the draws force zero, and the rest give 0 to 19. Unlike the active count, the
        // sleeping count is not made negative here.
        const qint64 sleeping = random.bounded(3u) == 0 ? 0 : qint64(random.bounded(20u));
        h.addChildHits(active, sleeping, c);
    }
    return h;
}

// The scaling of one sample worked out plainly: every category's counts
// read from the tables by value, every factor written by set, the orders
// walked whole, as the steps are described.
void plainRecount(const CategoryPhylum &phylum, const HitCounts &all, const HitCounts &main,
                  HitCountsScaling &scaling, qint64 cores, qint64 perProcess,
                  DataScope::Enum scope)
{
    const auto A = [&](CategoryRef c) { return all.mActiveSelfAndChildHits.value(c); };
    const auto S = [&](CategoryRef c) { return all.mSleepingSelfAndChildHits.value(c); };
    const auto Am = [&](CategoryRef c) { return main.mActiveSelfAndChildHits.value(c); };
    const auto Sm = [&](CategoryRef c) { return main.mSleepingSelfAndChildHits.value(c); };
    // A null category has none of the properties. The null test comes first so that the property
    // is not asked of its object.
    const auto flag = [](CategoryRef c, bool (CategoryObject::*property)() const) {
        return !c.isNull() && (c.object()->*property)();
    };

    // Clearing drops the factors of the sample before. It matters because a category reached after
    // the budget has run out gets no entry at all below, and an old factor would otherwise survive
    // there.
    scaling.sleepingHitScaleFactor.clear();
    // The budget is the number of cores that active hits leave for sleeping ones, handed out in
    // priority order. With 10 cores, 5 active hits and 20 sleeping hits of one category, the
    // budget is 5 and the factor 5 / 20 = 0.25.
    qint64 budget = cores - all.mActiveSelfAndChildHits.sum();
    for (const CategoryRef &c : phylum.sleepingHitsPriorityOrder()) {
        if (budget <= 0)
            continue;
        // The division below cannot meet a zero: it is reached only when S(c) is at least the
        // budget, which is positive here. A count of zero takes this branch and gets the factor 1.
        // A negative count does too, and raises the budget.
        if (S(c) < budget) {
            scaling.sleepingHitScaleFactor.set(c, 1.0);
            budget -= S(c);
        } else {
            scaling.sleepingHitScaleFactor.set(c, double(budget) / double(S(c)));
            budget = 0;
        }
    }
    // The factors of the first step are copied because the loops below overwrite the table while
    // still needing the old values. An order that names a category twice would otherwise scale it
    // by a factor already rewritten on the first visit.
    const CategoryTable<double> leftBySleeping = scaling.sleepingHitScaleFactor;
    const auto fs = [&](CategoryRef c) { return leftBySleeping.value(c); };

    // This table is not cleared, unlike the sleeping one, so entries for categories outside the
    // phylum stay in it and the calculator has to leave them too.
    for (const CategoryRef &c : phylum.categories())
        scaling.activeHitsScaleFactor.set(c, 1.0);
    // Spare cores are those that main-thread work may stretch into. A reclaimable category uses up
    // only the part it shares with the main thread, since the rest can be given back. With 16
    // cores, 2 active hits of NONE and 10 of a reclaimable category that the main thread lacks,
    // spare is 16 - 2 - 0 = 14.
    double spare = double(cores);
    for (const CategoryRef &c : phylum.categories()) {
        const bool sleepingCores = flag(c, &CategoryObject::includeSleepingCores);
        if (flag(c, &CategoryObject::isReclaimable)) {
            spare -= double(std::min(A(c), Am(c)));
            if (sleepingCores)
                spare -= fs(c) * double(std::min(S(c), Sm(c)));
        } else {
            spare -= double(A(c));
            if (sleepingCores)
                spare -= fs(c) * double(S(c));
        }
    }
    // More hits than cores would make spare negative, so it starts from zero: 12 hits on 10 cores
    // leave nothing to stretch into rather than -2.
    CoreScalingHitsAccumulator accumulator(perProcess, std::max(spare, 0.0));
    // The order decides the result: the accumulator remembers how far earlier categories were
    // stretched, and a reclaimable category gives up hits only for stretching that has gone before
    // it.
    for (const CategoryRef &c : phylum.timeGlyphOrder()) {
        const bool sleepingCores = flag(c, &CategoryObject::includeSleepingCores);
        const bool stretchable = flag(c, &CategoryObject::isMainThreadOnlyAndStretchable);
        const bool reclaimable = flag(c, &CategoryObject::isReclaimable);
        const double active = double(A(c));
        const double sleeping = double(S(c));
        // A category with nothing to show keeps the active factor 1 set above, and its sleeping
        // factor from the first step.
        if (active == 0 && !(sleepingCores && sleeping != 0))
            continue;
        const bool stretch = scope == DataScope::OpenMP && stretchable;
        double raw = active;
        double unpaid = 0;
        if (sleepingCores) {
            const double scaledSleeping = fs(c) * sleeping;
            // A stretchable category takes its sleeping hits whole, and the part that the first
            // step did not grant is passed on as unpaid. With 8 sleeping hits at factor 0.5, raw
            // grows by 8 and unpaid is 4; if no cores are spare the accumulator drops those 4
            // again. Other categories count only their scaled sleeping hits.
            if (stretchable) {
                raw += sleeping;
                unpaid = std::max(sleeping - scaledSleeping, 0.0);
            } else {
                raw += scaledSleeping;
            }
        }
        double hits = raw;
        bool reclaimed = false;
        if (reclaimable)
            hits = accumulator.reclaimHitsFrom(raw, reclaimed);
        // Once hits have been reclaimed from a category it is neither stretched nor charged for
        // unpaid sleeping.
        const double adjusted = accumulator.accumulateHits(hits, stretch && !reclaimed,
                                                           reclaimable, reclaimed ? 0.0 : unpaid);
        if (sleepingCores && sleeping != 0) {
            // The adjusted hits are shared between active and sleeping in the proportion they had
            // in raw. With 2 active and 6 sleeping hits adjusted from 8 to 4, the active part is 2
            // / 8 * 4 = 1, and both factors come out as 0.5. The minimum keeps the active part
            // from exceeding the adjusted hits, which would leave a negative rest for sleeping.
            const double activePart = raw == 0 ? 0.0 : std::min(adjusted, active / raw * adjusted);
            scaling.activeHitsScaleFactor.set(c, active == 0 ? 0.0 : activePart / active);
            scaling.sleepingHitScaleFactor.set(c, (adjusted - activePart) / sleeping);
        } else {
            scaling.activeHitsScaleFactor.set(c, active == 0 ? 0.0 : adjusted / active);
        }
    }
    // Sleeping hits of the remaining categories come last, when the stretching is complete and can
    // be reclaimed from them. Only hits off the main thread count: with 10 sleeping hits, 4 of
    // them on the main thread, and a first factor of 0.6, the hits are 0.6 * 6 = 3.6 and the new
    // factor is 3.6 / 10 = 0.36.
    for (const CategoryRef &c : phylum.sleepingHitsPriorityOrder()) {
        const double sleeping = double(S(c));
        if (sleeping == 0 || flag(c, &CategoryObject::includeSleepingCores) || !(fs(c) > 0))
            continue;
        bool reclaimed = false;
        double hits = fs(c) * std::max(sleeping - double(Sm(c)), 0.0);
        hits = accumulator.reclaimHitsFrom(hits, reclaimed);
        const double adjusted = accumulator.accumulateHits(hits, false, true, 0.0);
        scaling.sleepingHitScaleFactor.set(c, adjusted / sleeping);
    }
    const double total = accumulator.totalAdjustedHits();
    // Only a total strictly above the cores rescales. The height is a whole number, so it is
    // rounded up to hold the total: 10.3 hits on 10 cores give 11.
    scaling.rescaling = total > double(cores);
    scaling.maxHits = scaling.rescaling ? qint64(std::ceil(total)) : cores;
}

// A phylum of the given number of categories of every kind, its orders
// shuffled; with `gaps`, the orders also leave some categories out and
// name others twice.
struct RandomPhylum
{
    // Each property is drawn separately with a chance of one in three, so a category may have none
    // of them or several at once. The draws happen in a fixed sequence; adding or moving one
    // changes what a given seed produces.
    RandomPhylum(int count, bool gaps, QRandomGenerator &random)
    {
        QVector<CategoryObject> objects;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("c%1").arg(i);
            CategoryObject::Flags flags;
            if (random.bounded(3u) == 0)
                flags |= CategoryObject::IncludeSleepingCores;
            if (random.bounded(3u) == 0)
                flags |= CategoryObject::Reclaimable;
            if (random.bounded(3u) == 0)
                flags |= CategoryObject::MainThreadOnlyAndStretchable;
            objects.append(CategoryObject(name, name, name, name, name, flags));
        }
        phylum.reset(new CategoryPhylum({}, objects));
        // With gaps, a quarter as many edits as categories are made, alternately repeating an
        // entry and removing one. For 23 categories that is 5 edits, 3 repeats and 2 removals,
        // ending at 24 entries. Because a repeat comes first, the order does not shrink below its
        // starting size and the bound of the draw stays above zero.
        const auto shuffled = [&] {
            QVector<CategoryRef> order = phylum->categories();
            std::shuffle(order.begin(), order.end(), random);
            if (gaps) {
                for (int k = 0; k < count / 4; ++k) {
                    const int at = int(random.bounded(quint32(order.size())));
                    if (k % 2)
                        order.remove(at);
                    else
                        order.insert(int(random.bounded(quint32(order.size()))), order.at(at));
                }
            }
            return order;
        };
        // The category order is always a permutation.
        QVector<CategoryRef> order = phylum->categories();
        std::shuffle(order.begin(), order.end(), random);
        phylum->setCategoryOrder(order);
        // The two orders are drawn separately, so a category's place in one says nothing about its
        // place in the other.
        phylum->setTimeGlyphOrder(shuffled());
        phylum->setSleepingHitsPriorityOrder(shuffled());
    }
    std::unique_ptr<CategoryPhylum> phylum;
};

} // namespace

// The whole calculation against the plain recount above, on random samples
// of every scope, over the application's phylum and over random ones small
// and large, with orders that are permutations and orders with gaps and
// repeats: the same entries in the same order, to the bit.
void tst_CoreScaling::wholeMatchesPlainRecount_data()
{
    QTest::addColumn<uint>("seed");
    QTest::addColumn<int>("categories");
    QTest::addColumn<bool>("gaps");
    // Zero categories stands for the application's own phylum. Each seed gives that row and two
    // for each of the five sizes, 66 rows in total.
    for (uint seed = 1; seed <= 6; ++seed) {
        QTest::addRow("application %u", seed) << seed << 0 << false;
        for (int count : {5, 23, 64, 65, 90}) {
            QTest::addRow("%d categories %u", count, seed) << seed << count << false;
            QTest::addRow("%d categories with gaps %u", count, seed) << seed << count << true;
        }
    }
}

void tst_CoreScaling::wholeMatchesPlainRecount()
{
    QFETCH(uint, seed);
    QFETCH(int, categories);
    QFETCH(bool, gaps);
    // The seed is part of the row name, so a failing sample can be produced again by running that
    // row alone.
    QRandomGenerator random(seed);
    // Declared before the calculator so that it is destroyed after it: p and the calculator below
    // refer to the phylum it owns.
    std::unique_ptr<RandomPhylum> made;
    if (categories > 0)
        made.reset(new RandomPhylum(categories, gaps, random));
    // The cast gives both arms the base class type, so p is bound to the chosen phylum itself and
    // not to a copy.
    const CategoryPhylum &p = made ? *made->phylum
                                   : static_cast<const CategoryPhylum &>(
                                       ApplicationActivityCategoryPhylum::instance());
    const CoreScalingCalculator calculator(p);
    HitCountsScaling whole(p, 8);
    HitCountsScaling plain(p, 8);
    for (int sample = 0; sample < 300; ++sample) {
        // Unless main is the same as all, the two are drawn independently, so the main thread may
        // hold more than the total for a category. That exercises the minimum and the clamping at
        // zero in the recount.
        const HitCounts all = randomCounts(random, p.categories(), 8);
        const HitCounts main
            = random.bounded(4u) == 0 ? all : randomCounts(random, p.categories(), 4);
        // Sometimes fewer cores than the hits, sometimes plenty.
        const qint64 cores = qint64(random.bounded(random.bounded(2u) ? 48u : 400u));
        const qint64 perProcess = qint64(random.bounded(9u));
        const auto scope = DataScope::Enum(random.bounded(3u));
        // Fresh from identity (as the tree prepares them), or on top of the
        // factors of the sample before.
        if (random.bounded(3u) == 0) {
            // Both scalings have to be reset together; resetting one alone would compare results
            // that began from different factors.
            whole = HitCountsScaling(p, cores);
            plain = whole;
        }
        calculator.calculateCoreScaling(all, main, whole, cores, perProcess, scope);
        plainRecount(p, all, main, plain, cores, perProcess, scope);
        const QString d = difference(whole, plain);
        QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("sample %1 scope %2: ")
                                             .arg(sample)
                                             .arg(int(scope))
                                         + d));
    }
}

// The whole calculation against its two steps taken one by one, on random
// samples of every scope, starting from identity and from the factors of
// the sample before: the same entries in the same order, to the bit.
void tst_CoreScaling::wholeMatchesTheSteps_data()
{
    QTest::addColumn<uint>("seed");
    QTest::addColumn<int>("scope");
    // Twelve seeds in three scopes give 36 rows.
    for (uint seed = 1; seed <= 12; ++seed) {
        for (int scope : {0, 1, 2})
            QTest::addRow("seed %u scope %d", seed, scope) << seed << scope;
    }
}

void tst_CoreScaling::wholeMatchesTheSteps()
{
    QFETCH(uint, seed);
    QFETCH(int, scope);
    const auto &p = ApplicationActivityCategoryPhylum::instance();
    const CoreScalingCalculator calculator(p);
    QRandomGenerator random(seed);
    HitCountsScaling whole(p, 8);
    HitCountsScaling steps(p, 8);
    for (int sample = 0; sample < 200; ++sample) {
        const HitCounts all = randomCounts(random, p.categories(), 8);
        const HitCounts main = random.bounded(4u) == 0 ? all : randomCounts(random, p.categories(), 4);
        const qint64 cores = qint64(random.bounded(48u));
        const qint64 perProcess = qint64(random.bounded(9u));
        // Samples 0, 50, 100 and 150 start from identity; the others build on the factors left by
        // the sample before.
        if (sample % 50 == 0) {
            whole = HitCountsScaling(p, cores);
            steps = whole;
        }
        calculator.calculateCoreScaling(all, main, whole, cores, perProcess,
                                        DataScope::Enum(scope));
        // The order of the two steps matters: the second reads the sleeping factors that the first
        // has written.
        calculator.setSleepingCoreScalingForCoresPerProcess(all, steps, cores);
        calculator.adjustForMainThreadStretching(all, main, steps, cores, perProcess,
                                                 DataScope::Enum(scope));
        const QString d = difference(whole, steps);
        QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("sample %1: ").arg(sample) + d));
    }
}

// Scalings that start otherwise than as a copy of the identity, their
// active table in another order, missing a category, holding one twice or
// one of another phylum, or empty; or a copy that shares the identity's
// tables with a scaling kept aside: the whole calculation gives what its
// steps and the plain recount give, to the bit, and the scaling kept aside
// stays the identity.
void tst_CoreScaling::wholeMatchesTheStepsFromAnyStart_data()
{
    QTest::addColumn<uint>("seed");
    QTest::addColumn<int>("start");
    // The position in this list is the number that the test branches on, so the list, those
    // branches and the bound of 7 below have to change together.
    const char *const starts[]
        = {"identity", "shared with a kept copy", "reversed", "first missing",
           "a repeat", "a foreign one",           "empty"};
    for (uint seed = 1; seed <= 4; ++seed) {
        for (int k = 0; k < 7; ++k)
            QTest::addRow("%s, seed %u", starts[k], seed) << seed << k;
    }
}

void tst_CoreScaling::wholeMatchesTheStepsFromAnyStart()
{
    QFETCH(uint, seed);
    QFETCH(int, start);
    const auto &p = ApplicationActivityCategoryPhylum::instance();
    const QVector<CategoryRef> categories = p.categories();
    const QString x = QStringLiteral("x");
    // One category that p does not contain, to be planted in the active table. It is declared
    // outside the loop so that it outlives the scalings holding a reference to its category.
    const CategoryPhylum other({}, {CategoryObject(x, x, x, x, x, CategoryObject::Flags())});
    const CoreScalingCalculator calculator(p);
    QRandomGenerator random(seed);
    for (int sample = 0; sample < 150; ++sample) {
        const HitCounts all = randomCounts(random, categories, 8);
        const HitCounts main = random.bounded(4u) == 0 ? all : randomCounts(random, categories, 4);
        const qint64 cores = qint64(random.bounded(48u));
        const qint64 perProcess = qint64(random.bounded(9u));
        const auto scope = DataScope::Enum(random.bounded(3u));
        const HitCountsScaling identity(p, cores);
        HitCountsScaling whole = identity;
        // Taken before the active table is altered, so that a write reaching the tables of this
        // copy shows up in the last comparison of the loop.
        const HitCountsScaling kept = whole;
        auto &active = whole.activeHitsScaleFactor;
        if (start == 2) {
            active.clear();
            // Goes from the last category to the first, with factors that differ from one another
            // and mostly from 1, so that a value left in place or put under the wrong category is
            // noticed.
            for (int k = categories.size() - 1; k >= 0; --k)
                active.appendNew(categories[k], 0.5 * k);
        } else if (start == 3) {
            active.clear();
            for (int k = 1; k < categories.size(); ++k)
                active.appendNew(categories[k], 2.0);
        } else if (start == 4) {
            active.appendNew(categories[int(random.bounded(quint32(categories.size())))], 3.0);
        } else if (start == 5) {
            active.appendNew(other.categories().first(), 4.0);
        } else if (start == 6) {
            active.clear();
        }
        // Copied only after the start has been applied, so that the three calculations begin from
        // the same table.
        HitCountsScaling steps = whole;
        HitCountsScaling plain = whole;
        calculator.calculateCoreScaling(all, main, whole, cores, perProcess, scope);
        calculator.setSleepingCoreScalingForCoresPerProcess(all, steps, cores);
        calculator.adjustForMainThreadStretching(all, main, steps, cores, perProcess, scope);
        plainRecount(p, all, main, plain, cores, perProcess, scope);
        QString d = difference(whole, steps);
        QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("steps, sample %1: ").arg(sample) + d));
        d = difference(whole, plain);
        QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("plain, sample %1: ").arg(sample) + d));
        d = difference(kept, identity);
        QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("kept, sample %1: ").arg(sample) + d));
    }
}

// A phylum whose orders change after the calculator was made is scaled by
// its new orders.
void tst_CoreScaling::changedOrdersAreFollowed()
{
    QVector<CategoryObject> objects;
    // With eight categories and four kinds, each kind occurs twice, so the order within a kind can
    // change as well.
    const CategoryObject::Flags kinds[] = {CategoryObject::Flags(),
                                           CategoryObject::IncludeSleepingCores,
                                           CategoryObject::Reclaimable,
                                           CategoryObject::MainThreadOnlyAndStretchable};
    for (int i = 0; i < 8; ++i) {
        const QString name = QStringLiteral("c%1").arg(i);
        objects.append(CategoryObject(name, name, name, name, name, kinds[i % 4]));
    }
    CategoryPhylum phylum({}, objects);
    // Made once, before the loop sets any order. A calculator that kept the orders it found here
    // would scale the later rounds by stale ones.
    const CoreScalingCalculator calculator(phylum);
    QRandomGenerator random(7);
    for (int round = 0; round < 4; ++round) {
        QVector<CategoryRef> glyph = phylum.categories();
        QVector<CategoryRef> sleeping = phylum.categories();
        std::shuffle(glyph.begin(), glyph.end(), random);
        std::shuffle(sleeping.begin(), sleeping.end(), random);
        phylum.setTimeGlyphOrder(glyph);
        phylum.setSleepingHitsPriorityOrder(sleeping);
        for (int sample = 0; sample < 50; ++sample) {
            const HitCounts all = randomCounts(random, phylum.categories(), 6);
            const HitCounts main = randomCounts(random, phylum.categories(), 3);
            HitCountsScaling whole(phylum, 16);
            HitCountsScaling steps(phylum, 16);
            // The OpenMP scope with 4 cores per process lets stretchable categories stretch, which
            // makes the result depend on the glyph order.
            calculator.calculateCoreScaling(all, main, whole, 16, 4, DataScope::OpenMP);
            calculator.setSleepingCoreScalingForCoresPerProcess(all, steps, 16);
            calculator.adjustForMainThreadStretching(all, main, steps, 16, 4, DataScope::OpenMP);
            const QString d = difference(whole, steps);
            QVERIFY2(d.isEmpty(), qPrintable(QStringLiteral("round %1 sample %2: ")
                                                 .arg(round)
                                                 .arg(sample)
                                             + d));
        }
    }
}

void tst_CoreScaling::scaling_data()
{
    QTest::addColumn<QString>("all");
    QTest::addColumn<QString>("main");
    QTest::addColumn<int>("cores");
    QTest::addColumn<int>("perProcess");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("expected");
    // 10 - 10 leaves no budget, so no sleeping category gets an entry, and the missing entries are
    // expected to read as 0.
    QTest::newRow("active at T: no sleeping factor")
        << "A NONE=10; S OMP=3" << "A NONE=10" << 10 << 1 << 0
        << "A NONE=1; S OMP=0 NONE=0 UNSPECIFIED_SLEEPING=0; max 10";
    // The budget is 10 - 6 = 4. OMP takes 4 / 4 = 1 of it, and nothing is left for
    // PYTHON_INTERPRETER.
    QTest::newRow("sleeping equal to the budget takes it all")
        << "A NONE=6; S OMP=4 PYTHON_INTERPRETER=2" << "A NONE=6" << 10 << 1 << 0
        << "S OMP=1 PYTHON_INTERPRETER=0; max 10";
    QTest::newRow("sleeping beyond the budget is scaled down")
        << "A NONE=5; S OMP=20" << "A NONE=5" << 10 << 1 << 0 << "A NONE=1; S OMP=0.25; max 10";
    QTest::newRow("k = 1 never stretches")
        << "A NONE=1" << "A NONE=1" << 4 << 1 << 1 << "A NONE=1; max 4";
    QTest::newRow("scope 0 never stretches")
        << "A NONE=1" << "A NONE=1" << 16 << 4 << 0 << "A NONE=1; max 16";
    // NONE is stretched by (4 - 1) * 2 = 6 to 8 hits, a factor of 4. MPI_MONITOR then gives up
    // those 6 and keeps 4 of its 10. The total of 12 still fits into 16 cores.
    QTest::newRow("stretch 4h, later reclaimable loses 3h")
        << "A NONE=2 MPI_MONITOR=10" << "A NONE=2" << 16 << 4 << 1
        << "A NONE=4 MPI_MONITOR=0.4; max 16";
    QTest::newRow("reclaimable smaller than the stretch")
        << "A NONE=2 MPI_MONITOR=3" << "A NONE=2" << 16 << 4 << 1
        << "A NONE=4 MPI_MONITOR=0; max 16";
    // Stretching asks for 3 * 4 = 12 more hits, but only 10 - 4 - 4 = 2 cores are spare, so 4 hits
    // become 6.
    QTest::newRow("stretch limited by spare cores")
        << "A NONE=4 PTHREAD_COMPUTE=4" << "A NONE=4" << 10 << 4 << 1
        << "A NONE=1.5 PTHREAD_COMPUTE=1; max 10";
    QTest::newRow("unpaid main-thread sleeping in scope 0")
        << "A NONE=6; S MPI_P2P_MAIN_THREAD=8" << "A NONE=6; S MPI_P2P_MAIN_THREAD=8"
        << 10 << 1 << 0 << "A NONE=1; S MPI_P2P_MAIN_THREAD=0.5; max 10";
    QTest::newRow("off-main sleeping of a plain category")
        << "A NONE=4; S OMP=10" << "A NONE=4; S OMP=4" << 10 << 1 << 0
        << "S OMP=0.36; max 10";
    QTest::newRow("more than T rescales")
        << "A NONE=11" << "A NONE=11" << 10 << 1 << 0 << "A NONE=1; max 11 rescaled";
    QTest::newRow("exactly T does not")
        << "A NONE=5; S OMP=25" << "A NONE=5" << 10 << 1 << 0 << "S OMP=0.2; max 10";
    // The active sum is 2, so the budget is 2 and OMP first gets the factor 1. Its -2 sleeping
    // hits are then clamped to 0, which brings the factor to 0. Negative hits of NONE are not
    // stretched.
    QTest::newRow("negative counts give defined factors")
        << "A NONE=-3 OMP=5; S OMP=-2" << "A NONE=-3" << 4 << 2 << 1
        << "A NONE=1 OMP=1; S OMP=0; max 4";
    QTest::newRow("no cores")
        << "A NONE=2; S OMP=1" << "A NONE=2" << 0 << 0 << 1 << "A NONE=1; S OMP=0; max 2 rescaled";
    QTest::newRow("negative spare starts at zero")
        << "A NONE=12" << "A NONE=12" << 10 << 4 << 1 << "A NONE=1; max 12 rescaled";
}

void tst_CoreScaling::scaling()
{
    QFETCH(QString, all);
    QFETCH(QString, main);
    QFETCH(int, cores);
    QFETCH(int, perProcess);
    QFETCH(int, scope);
    QFETCH(QString, expected);
    const auto &p = ApplicationActivityCategoryPhylum::instance();
    HitCountsScaling scaling(p, cores);
    CoreScalingCalculator(p).calculateCoreScaling(HitCountsText::counts(p, all),
                                                  HitCountsText::counts(p, main), scaling, cores,
                                                  perProcess, DataScope::Enum(scope));
    const HitCountsScaling want = HitCountsText::scaling(p, expected);
    // The tolerance is needed because expected values such as 0.36 have no exact binary form.
    for (const auto &entry : want.activeHitsScaleFactor) {
        QVERIFY2(qAbs(scaling.activeHitsScaleFactor.value(entry.category) - entry.value) < 1e-9,
                 qPrintable(entry.category.debugString() + " " + scaling.toString()));
    }
    for (const auto &entry : want.sleepingHitScaleFactor) {
        QVERIFY2(qAbs(scaling.sleepingHitScaleFactor.value(entry.category) - entry.value) < 1e-9,
                 qPrintable(entry.category.debugString() + " " + scaling.toString()));
    }
    QCOMPARE(scaling.maxHits, want.maxHits);
    QCOMPARE(scaling.rescaling, want.rescaling);
}

// With no hits the whole budget remains, so the sleeping factors are 1 as well, and a scope that
// stretches has nothing to stretch.
void tst_CoreScaling::emptySample()
{
    const auto &p = ApplicationActivityCategoryPhylum::instance();
    for (int scope : {0, 1, 2}) {
        HitCountsScaling scaling(p, 8);
        CoreScalingCalculator(p).calculateCoreScaling(HitCounts(), HitCounts(), scaling, 8, 4,
                                                      DataScope::Enum(scope));
        QVERIFY(scaling.isIdentity());
        QCOMPARE(scaling.maxHits, qint64(8));
        QVERIFY(!scaling.rescaling);
    }
}

void tst_CoreScaling::accumulator()
{
    CoreScalingHitsAccumulator accumulator(4, 10);
    // Starts as true to show that the call clears the flag when there is nothing to reclaim.
    bool reclaimed = true;
    QCOMPARE(accumulator.reclaimHitsFrom(5, reclaimed), 5.0);
    QVERIFY(!reclaimed);
    // Stretched by 3 times its hits, as far as spare cores go.
    QCOMPARE(accumulator.accumulateHits(2, true, false, 0), 8.0);
    // The first call used 6 of the 10 spare cores. This one asks for 6 again and gets the
    // remaining 4, so 2 becomes 6.
    QCOMPARE(accumulator.accumulateHits(2, true, false, 0), 6.0);
    // The two stretches add up to 6 + 4 = 10, more than the 7 hits offered, so all 7 are taken.
    QCOMPARE(accumulator.reclaimHitsFrom(7, reclaimed), 0.0);
    QVERIFY(reclaimed);
    QCOMPARE(accumulator.reclaimHitsFrom(std::numeric_limits<double>::quiet_NaN(), reclaimed),
             0.0);
    // Only accumulated hits count, 8 + 6; the calls to reclaimHitsFrom add nothing to the total.
    QCOMPARE(accumulator.totalAdjustedHits(), 14.0);
    // Unpaid sleeping hits beyond the spare cores are dropped.
    CoreScalingHitsAccumulator poor(1, 1);
    // Of the 5 hits 3 are unpaid. The one spare core pays for one of them, and the other 2 are
    // dropped.
    QCOMPARE(poor.accumulateHits(5, false, false, 3), 3.0);
}

// The tests need no application object. The moc output is included below because the class with
// Q_OBJECT is defined in this source file.
QTEST_APPLESS_MAIN(tst_CoreScaling)
#include "tst_corescaling.moc"
