#include "profiler/categories/corescaling.h"

#include "profiler/categories/categoryphylum.h"
#include "profiler/categories/hitcounts.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

CoreScalingHitsAccumulator::CoreScalingHitsAccumulator(qint64 coresPerProcess, double spareHits)
    : mCoresPerProcess(coresPerProcess)
    , mSpareHits(spareHits)
{
}

double CoreScalingHitsAccumulator::reclaimHitsFrom(double hits, bool &reclaimed)
{
    // A NaN would poison the ledger for every later category of the sample.
    if (std::isnan(hits))
        hits = 0;
    if (mReclaimableHits > 0) {
        const double take = std::min(hits, mReclaimableHits);
        mReclaimableHits = std::max(mReclaimableHits - take, 0.0);
        reclaimed = true;
        const double left = hits - take;
        // Also catches a NaN.
        return left > 0 ? left : 0.0;
    }
    reclaimed = false;
    return hits;
}

double CoreScalingHitsAccumulator::accumulateHits(double hits, bool stretch, bool reclaimable,
                                                  double unpaidSleepingHits)
{
    double result = hits;
    if (unpaidSleepingHits > 0 && !reclaimable) {
        const double pay = std::min(unpaidSleepingHits, mSpareHits);
        result = std::max(hits - (unpaidSleepingHits - pay), 0.0);
        mSpareHits = std::max(mSpareHits - pay, 0.0);
        mReclaimableHits += pay;
    }
    if (stretch) {
        const double available = reclaimable ? std::max(mSpareHits - hits, 0.0) : mSpareHits;
        // Stretching only ever adds: fewer than one core per process, or a
        // negative count, would otherwise take hits away.
        const qint64 otherCores = std::max<qint64>(mCoresPerProcess - 1, 0);
        const double added = std::max(std::min(double(otherCores) * hits, available), 0.0);
        result += added;
        mReclaimableHits += added;
        mSpareHits = std::max(mSpareHits - added, 0.0);
    } else if (reclaimable) {
        const double left = mSpareHits - hits;
        mSpareHits = left > 0 ? left : 0.0;
    }
    mTotalAdjustedHits += result;
    return result;
}

namespace {

// Takes a category's cores off the spare ones as the glyph step will count
// them: only what the main threads left of a reclaimable category.
void takeSpareCores(double &spare, bool reclaimable, bool includesSleeping, double a, double s,
                    double am, double sm, double fs)
{
    if (reclaimable) {
        spare -= std::min(a, am);
        if (includesSleeping)
            spare -= fs * std::min(s, sm);
    } else {
        spare -= a;
        if (includesSleeping)
            spare -= fs * s;
    }
}

// The factors of one category of the time-glyph order, counted into the
// accumulator; false for a category with nothing to scale. The sleeping
// factor is given only where the category's sleeping hits count with it.
struct GlyphFactors
{
    double active;
    double sleeping;
    bool hasSleeping;
};
bool scaleGlyphCategory(CoreScalingHitsAccumulator &accumulator, bool reclaimable,
                        bool includesSleeping, bool stretchable, bool openMP, double active,
                        double sleeping, double fs, GlyphFactors &factors)
{
    if (active == 0 && !(includesSleeping && sleeping != 0))
        return false;
    const bool stretch = openMP && stretchable;

    double raw = active;
    double unpaid = 0;
    if (includesSleeping) {
        const double scaledSleeping = fs * sleeping;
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
    const double adjusted = accumulator.accumulateHits(hits, stretch && !reclaimed, reclaimable,
                                                       reclaimed ? 0.0 : unpaid);

    factors.hasSleeping = includesSleeping && sleeping != 0;
    if (factors.hasSleeping) {
        const double activePart = raw == 0 ? 0.0 : std::min(adjusted, active / raw * adjusted);
        const double sleepingPart = adjusted - activePart;
        factors.active = active == 0 ? 0.0 : activePart / active;
        factors.sleeping = sleepingPart / sleeping;
    } else {
        factors.active = active == 0 ? 0.0 : adjusted / active;
        factors.sleeping = 0.0;
    }
    return true;
}

// The factor of a category's sleeping hits that do not count with its
// active ones, counted into the accumulator; false when it takes none.
bool scaleSleepingCategory(CoreScalingHitsAccumulator &accumulator, bool includesSleeping,
                           double sleeping, double sm, double fs, double &factor)
{
    if (sleeping == 0 || includesSleeping)
        return false;
    if (!(fs > 0))
        return false;
    double hits = fs * std::max(sleeping - sm, 0.0);
    bool reclaimed = false;
    hits = accumulator.reclaimHitsFrom(hits, reclaimed);
    factor = accumulator.accumulateHits(hits, false, true, 0.0) / sleeping;
    return true;
}

// The sample's height: its cores, or more where the scaled hits overflow.
void setMaxHits(HitCountsScaling &scaling, double total, qint64 totalCores)
{
    if (total > double(totalCores)) {
        scaling.maxHits = qint64(std::ceil(total));
        scaling.rescaling = true;
    } else {
        scaling.maxHits = totalCores;
        scaling.rescaling = false;
    }
}

} // namespace

CoreScalingCalculator::CoreScalingCalculator(const CategoryPhylum &phylum)
    : mPhylum(phylum)
    , mFacts(factsOf(phylum))
{
}

CoreScalingCalculator::Facts CoreScalingCalculator::factsOf(const CategoryPhylum &phylum)
{
    Facts facts;
    facts.categories = phylum.categories();
    facts.timeGlyphOrder = phylum.timeGlyphOrder();
    facts.sleepingPriority = phylum.sleepingHitsPriorityOrder();
    const int n = facts.categories.size();
    facts.byStorage.assign(size_t(n), CategoryRef());
    facts.flags.assign(size_t(n), 0);
    // The steps keep their per-category values by storage index in arrays
    // as long as the category order: only a phylum whose order holds every
    // stored category once, and whose other orders hold only those, is
    // walked from the facts; any other takes the steps one by one.
    for (int k = 0; k < n; ++k) {
        const CategoryRef c = facts.categories.at(k);
        const int i = phylum.storageIndexOf(c);
        if (i < 0 || i >= n || !facts.byStorage[size_t(i)].isNull())
            return facts;
        facts.byStorage[size_t(i)] = c;
        facts.categoryIndex.push_back(i);
        facts.flags[size_t(i)] = quint8((c->isReclaimable() ? Facts::Reclaimable : 0)
                                        | (c->includeSleepingCores() ? Facts::IncludesSleeping : 0)
                                        | (c->isMainThreadOnlyAndStretchable() ? Facts::Stretchable
                                                                               : 0));
    }
    for (const CategoryRef &c : qAsConst(facts.timeGlyphOrder)) {
        const int i = phylum.storageIndexOf(c);
        if (i < 0 || i >= n)
            return facts;
        facts.glyphIndex.push_back(i);
        facts.glyphHint.push_back(facts.categories.at(i) == c ? i : -1);
    }
    for (const CategoryRef &c : qAsConst(facts.sleepingPriority)) {
        const int i = phylum.storageIndexOf(c);
        if (i < 0 || i >= n)
            return facts;
        facts.sleepingIndex.push_back(i);
    }
    facts.usable = true;
    facts.sleepingOnes.assignEach(facts.sleepingPriority.constData(),
                                  facts.sleepingPriority.size(), 1.0);
    if (n <= 64) {
        facts.categoryRank.assign(size_t(n), -1);
        facts.glyphRank.assign(size_t(n), -1);
        facts.sleepingRank.assign(size_t(n), -1);
        for (int k = 0; k < n; ++k)
            facts.categoryRank[size_t(facts.categoryIndex[size_t(k)])] = k;
        const auto rank = [](const std::vector<int> &order, std::vector<int> &ranks) {
            for (size_t p = 0; p < order.size(); ++p) {
                int &r = ranks[size_t(order[p])];
                if (r >= 0)
                    return false;
                r = int(p);
            }
            return true;
        };
        facts.few = rank(facts.glyphIndex, facts.glyphRank)
            && rank(facts.sleepingIndex, facts.sleepingRank);
    }
    return facts;
}

bool CoreScalingCalculator::factsHold() const
{
    // The copies share their data with the phylum's lists until either
    // changes, and keep it alive, so equal data means unchanged lists
    // (the copies are only ever read through const access, which shares).
    return mFacts.usable && mPhylum.categories().constData() == mFacts.categories.constData()
        && mPhylum.categories().size() == mFacts.categories.size()
        && mPhylum.timeGlyphOrder().constData() == mFacts.timeGlyphOrder.constData()
        && mPhylum.timeGlyphOrder().size() == mFacts.timeGlyphOrder.size()
        && mPhylum.sleepingHitsPriorityOrder().constData()
        == mFacts.sleepingPriority.constData()
        && mPhylum.sleepingHitsPriorityOrder().size() == mFacts.sleepingPriority.size();
}

void CoreScalingCalculator::calculateCoreScaling(const HitCounts &allThreads,
                                                 const HitCounts &mainThreads,
                                                 HitCountsScaling &scaling, qint64 totalCores,
                                                 qint64 coresPerProcess,
                                                 DataScope::Enum scope) const
{
    if (factsHold()) {
        if (mFacts.few)
            calculateFew(allThreads, mainThreads, scaling, totalCores, coresPerProcess, scope);
        else
            calculateFromFacts(allThreads, mainThreads, scaling, totalCores, coresPerProcess,
                               scope);
        return;
    }
    setSleepingCoreScalingForCoresPerProcess(allThreads, scaling, totalCores);
    adjustForMainThreadStretching(allThreads, mainThreads, scaling, totalCores, coresPerProcess,
                                  scope);
}

void CoreScalingCalculator::setSleepingCoreScalingForCoresPerProcess(const HitCounts &allThreads,
                                                                     HitCountsScaling &scaling,
                                                                     qint64 totalCores) const
{
    auto &factors = scaling.sleepingHitScaleFactor;
    factors.clear();
    qint64 budget = totalCores - allThreads.mActiveSelfAndChildHits.sum();
    if (budget <= 0)
        return;
    // The sleeping counts by storage index, and where each category's
    // factor went in the table, so that the table is written without a
    // search per category.
    const int n = mPhylum.categories().size();
    QVarLengthArray<qint64, 32> sleeping(n);
    QVarLengthArray<int, 32> at(n);
    std::fill(sleeping.begin(), sleeping.end(), 0);
    std::fill(at.begin(), at.end(), -1);
    for (const auto &entry : allThreads.mSleepingSelfAndChildHits) {
        const int i = mPhylum.storageIndexOf(entry.category);
        if (i >= 0)
            sleeping[i] += entry.value;
    }
    for (const CategoryRef &category : mPhylum.sleepingHitsPriorityOrder()) {
        if (budget <= 0)
            break;
        const int i = mPhylum.storageIndexOf(category);
        if (i < 0) {
            calculateScalingForCoresPerProcess(allThreads, scaling, budget, category);
            continue;
        }
        double factor;
        if (sleeping[i] < budget) {
            factor = 1.0;
            budget -= sleeping[i];
        } else {
            factor = double(budget) / double(sleeping[i]);
            budget = 0;
        }
        if (at[i] < 0) {
            at[i] = factors.size();
            factors.appendNew(category, factor);
        } else {
            factors.setHinted(at[i], category, factor);
        }
    }
}

void CoreScalingCalculator::calculateScalingForCoresPerProcess(const HitCounts &allThreads,
                                                               HitCountsScaling &scaling,
                                                               qint64 &budget,
                                                               const CategoryRef &category) const
{
    if (budget <= 0)
        return;
    const qint64 sleeping = allThreads.mSleepingSelfAndChildHits.value(category);
    if (sleeping < budget) {
        scaling.sleepingHitScaleFactor.set(category, 1.0);
        budget -= sleeping;
    } else {
        scaling.sleepingHitScaleFactor.set(category, double(budget) / double(sleeping));
        budget = 0;
    }
}

namespace {

// Per-category values of one sample by the phylum's storage index: the
// steps below read each many times, and a table look-up is a search.
using Dense = QVarLengthArray<double, 32>;

void spread(Dense &out, const CategoryTable<qint64> &table, const CategoryPhylum &phylum)
{
    for (const auto &entry : table) {
        const int i = phylum.storageIndexOf(entry.category);
        if (i >= 0)
            out[i] = double(entry.value);
    }
}

} // namespace

void CoreScalingCalculator::adjustForMainThreadStretching(const HitCounts &allThreads,
                                                          const HitCounts &mainThreads,
                                                          HitCountsScaling &scaling,
                                                          qint64 totalCores,
                                                          qint64 coresPerProcess,
                                                          DataScope::Enum scope) const
{
    const int n = mPhylum.categories().size();
    Dense a(n), s(n), am(n), sm(n), fs(n);
    for (Dense *values : {&a, &s, &am, &sm, &fs})
        std::fill(values->begin(), values->end(), 0.0);
    spread(a, allThreads.mActiveSelfAndChildHits, mPhylum);
    spread(s, allThreads.mSleepingSelfAndChildHits, mPhylum);
    spread(am, mainThreads.mActiveSelfAndChildHits, mPhylum);
    spread(sm, mainThreads.mSleepingSelfAndChildHits, mPhylum);
    // Sleeping factors as step 1 left them (0 without an entry), and where
    // each stands in the table.
    QVarLengthArray<int, 32> at(n);
    std::fill(at.begin(), at.end(), -1);
    for (int k = 0; k < scaling.sleepingHitScaleFactor.size(); ++k) {
        const auto &entry = scaling.sleepingHitScaleFactor.at(k);
        const int i = mPhylum.storageIndexOf(entry.category);
        if (i >= 0) {
            fs[i] = entry.value;
            at[i] = k;
        }
    }
    if (factsHold()) {
        stretchFromDense(mFacts, a.constData(), s.constData(), am.constData(), sm.constData(),
                         fs.constData(), at.data(), scaling, totalCores, coresPerProcess, scope);
        return;
    }
    const Facts facts = factsOf(mPhylum);
    stretchFromDense(facts, a.constData(), s.constData(), am.constData(), sm.constData(),
                     fs.constData(), at.data(), scaling, totalCores, coresPerProcess, scope);
}

// Both steps in one, each value made by the same operations in the same
// order as setSleepingCoreScalingForCoresPerProcess and then
// adjustForMainThreadStretching make it, with the sleeping factors of the
// first step kept at hand instead of read back from the table; the second
// step is the one both take.
void CoreScalingCalculator::calculateFromFacts(const HitCounts &allThreads,
                                               const HitCounts &mainThreads,
                                               HitCountsScaling &scaling, qint64 totalCores,
                                               qint64 coresPerProcess,
                                               DataScope::Enum scope) const
{
    const Facts &facts = mFacts;
    const int n = facts.categories.size();
    const CategoryRef *byStorage = facts.byStorage.data();

    Dense a(n), s(n), am(n), sm(n), fs(n);
    QVarLengthArray<qint64, 32> sleepingSum(n);
    QVarLengthArray<int, 32> at(n);
    std::fill(a.begin(), a.end(), 0.0);
    std::fill(s.begin(), s.end(), 0.0);
    std::fill(am.begin(), am.end(), 0.0);
    std::fill(sm.begin(), sm.end(), 0.0);
    std::fill(fs.begin(), fs.end(), 0.0);
    std::fill(sleepingSum.begin(), sleepingSum.end(), 0);
    std::fill(at.begin(), at.end(), -1);
    for (const auto &entry : allThreads.mSleepingSelfAndChildHits) {
        const int i = mPhylum.storageIndexOf(entry.category);
        if (i >= 0) {
            sleepingSum[i] += entry.value;
            s[i] = double(entry.value);
        }
    }

    // The sleeping factors of the first step.
    auto &sleepingTable = scaling.sleepingHitScaleFactor;
    sleepingTable.assignFirst(facts.sleepingOnes, 0);
    qint64 budget = totalCores - allThreads.mActiveSelfAndChildHits.sum();
    if (budget > 0) {
        for (const int i : facts.sleepingIndex) {
            if (budget <= 0)
                break;
            double factor;
            if (sleepingSum[i] < budget) {
                factor = 1.0;
                budget -= sleepingSum[i];
            } else {
                factor = double(budget) / double(sleepingSum[i]);
                budget = 0;
            }
            const CategoryRef category = byStorage[i];
            if (at[i] < 0) {
                at[i] = sleepingTable.size();
                sleepingTable.appendNew(category, factor);
            } else {
                sleepingTable.setHinted(at[i], category, factor);
            }
            fs[i] = factor;
        }
    }

    spread(a, allThreads.mActiveSelfAndChildHits, mPhylum);
    spread(am, mainThreads.mActiveSelfAndChildHits, mPhylum);
    spread(sm, mainThreads.mSleepingSelfAndChildHits, mPhylum);
    stretchFromDense(facts, a.constData(), s.constData(), am.constData(), sm.constData(),
                     fs.constData(), at.data(), scaling, totalCores, coresPerProcess, scope);
}

// The stretching step over one sample's values by storage index: the
// active and sleeping hits of all and of main threads, the sleeping factors
// of the first step and where each stands in the scaling's table (-1: not
// there). Categories the facts cannot place are left as they are.
void CoreScalingCalculator::stretchFromDense(const Facts &facts, const double *a,
                                             const double *s, const double *am,
                                             const double *sm, const double *fs, int *at,
                                             HitCountsScaling &scaling, qint64 totalCores,
                                             qint64 coresPerProcess, DataScope::Enum scope) const
{
    const int n = facts.categories.size();
    const quint8 *flags = facts.flags.data();
    auto &sleepingTable = scaling.sleepingHitScaleFactor;
    auto setSleeping = [&](int i, const CategoryRef &c, double factor) {
        if (at[i] < 0) {
            at[i] = sleepingTable.size();
            sleepingTable.appendNew(c, factor);
        } else {
            sleepingTable.setHinted(at[i], c, factor);
        }
    };

    const QVector<CategoryRef> &categories = facts.categories;
    auto &activeTable = scaling.activeHitsScaleFactor;
    for (int k = 0; k < n; ++k)
        activeTable.setHinted(k, categories[k], 1.0);

    double spare = double(totalCores);
    for (const int i : facts.categoryIndex) {
        const quint8 f = flags[i];
        takeSpareCores(spare, f & Facts::Reclaimable, f & Facts::IncludesSleeping, a[i], s[i],
                       am[i], sm[i], fs[i]);
    }

    CoreScalingHitsAccumulator accumulator(coresPerProcess, std::max(spare, 0.0));

    for (size_t p = 0, count = facts.glyphIndex.size(); p < count; ++p) {
        const int i = facts.glyphIndex[p];
        const quint8 f = flags[i];
        GlyphFactors factors;
        if (!scaleGlyphCategory(accumulator, f & Facts::Reclaimable, f & Facts::IncludesSleeping,
                                f & Facts::Stretchable, scope == DataScope::OpenMP, a[i], s[i],
                                fs[i], factors))
            continue;
        const CategoryRef &c = facts.timeGlyphOrder[int(p)];
        activeTable.setHinted(facts.glyphHint[p], c, factors.active);
        if (factors.hasSleeping)
            setSleeping(i, c, factors.sleeping);
    }

    for (size_t p = 0, count = facts.sleepingIndex.size(); p < count; ++p) {
        const int i = facts.sleepingIndex[p];
        double factor;
        if (scaleSleepingCategory(accumulator, flags[i] & Facts::IncludesSleeping, s[i], sm[i],
                                  fs[i], factor))
            setSleeping(i, facts.sleepingPriority[int(p)], factor);
    }

    setMaxHits(scaling, accumulator.totalAdjustedHits(), totalCores);
}

namespace {

// The places of the bits of a word, lowest first.
template<typename F>
void forEachBit(quint64 bits, F &&f)
{
    while (bits) {
        f(__builtin_ctzll(bits));
        bits &= bits - 1;
    }
}

// The set bits of a word by storage index, moved to their places in an
// order (a place of -1 drops the bit).
quint64 byRank(quint64 present, const int *rank)
{
    quint64 ranks = 0;
    forEachBit(present, [&](int i) {
        if (rank[i] >= 0)
            ranks |= quint64(1) << rank[i];
    });
    return ranks;
}

} // namespace

// Both steps in one, as calculateFromFacts takes them, visiting only the
// categories with an entry in one of the four tables. Any other category
// has no hits, and in every step such a category adds nothing (a sum loses
// an exact zero, the per-category loops pass it over) except in two
// places, both written here as a whole: the first step gives it a sleeping
// factor of 1.0 while cores are left, and the second an active factor of
// 1.0.
void CoreScalingCalculator::calculateFew(const HitCounts &allThreads,
                                         const HitCounts &mainThreads,
                                         HitCountsScaling &scaling, qint64 totalCores,
                                         qint64 coresPerProcess, DataScope::Enum scope) const
{
    const Facts &facts = mFacts;
    const int n = facts.categories.size();
    const CategoryRef *byStorage = facts.byStorage.data();
    const quint8 *flags = facts.flags.data();

    // The values of the categories with an entry, by storage index; the
    // places of the others are never read.
    double a[64], s[64], am[64], sm[64], fs[64];
    qint64 sleepingSum[64];
    int at[64];
    quint64 present = 0;
    const auto place = [&](CategoryRef category) {
        const int i = mPhylum.storageIndexOf(category);
        if (i >= 0 && !(present & (quint64(1) << i))) {
            present |= quint64(1) << i;
            a[i] = s[i] = am[i] = sm[i] = fs[i] = 0.0;
            sleepingSum[i] = 0;
        }
        return i;
    };
    for (const auto &entry : allThreads.mSleepingSelfAndChildHits) {
        const int i = place(entry.category);
        if (i >= 0) {
            sleepingSum[i] += entry.value;
            s[i] = double(entry.value);
        }
    }
    for (const auto &entry : allThreads.mActiveSelfAndChildHits) {
        const int i = place(entry.category);
        if (i >= 0)
            a[i] = double(entry.value);
    }
    for (const auto &entry : mainThreads.mActiveSelfAndChildHits) {
        const int i = place(entry.category);
        if (i >= 0)
            am[i] = double(entry.value);
    }
    for (const auto &entry : mainThreads.mSleepingSelfAndChildHits) {
        const int i = place(entry.category);
        if (i >= 0)
            sm[i] = double(entry.value);
    }

    // The first step: the priority order gets factors from its start for
    // as long as cores are left, 1.0 for every category without sleeping
    // hits of its own.
    const quint64 bySleeping = byRank(present, facts.sleepingRank.data());
    auto &sleepingTable = scaling.sleepingHitScaleFactor;
    int filled = 0;
    qint64 budget = totalCores - allThreads.mActiveSelfAndChildHits.sum();
    if (budget > 0) {
        filled = int(facts.sleepingIndex.size());
        for (quint64 bits = bySleeping; bits; bits &= bits - 1) {
            const int r = __builtin_ctzll(bits);
            const int i = facts.sleepingIndex[size_t(r)];
            if (sleepingSum[i] < budget) {
                fs[i] = 1.0;
                budget -= sleepingSum[i];
            } else {
                fs[i] = double(budget) / double(sleepingSum[i]);
                budget = 0;
                filled = r + 1;
                break;
            }
        }
    }
    sleepingTable.assignFirst(facts.sleepingOnes, filled);
    forEachBit(present, [&](int i) {
        const int r = facts.sleepingRank[size_t(i)];
        if (r >= 0 && r < filled) {
            sleepingTable.setValueAt(r, fs[i]);
            at[i] = r;
        } else {
            fs[i] = 0.0;
            at[i] = -1;
        }
    });
    auto setSleeping = [&](int i, double factor) {
        if (at[i] < 0) {
            at[i] = sleepingTable.size();
            sleepingTable.appendNew(byStorage[i], factor);
        } else {
            sleepingTable.setValueAt(at[i], factor);
        }
    };

    // The second step.
    auto &activeTable = scaling.activeHitsScaleFactor;
    activeTable.setEach(facts.categories.constData(), n, 1.0);

    double spare = double(totalCores);
    forEachBit(byRank(present, facts.categoryRank.data()), [&](int k) {
        const int i = facts.categoryIndex[size_t(k)];
        const quint8 f = flags[i];
        takeSpareCores(spare, f & Facts::Reclaimable, f & Facts::IncludesSleeping, a[i], s[i],
                       am[i], sm[i], fs[i]);
    });

    CoreScalingHitsAccumulator accumulator(coresPerProcess, std::max(spare, 0.0));

    forEachBit(byRank(present, facts.glyphRank.data()), [&](int p) {
        const int i = facts.glyphIndex[size_t(p)];
        const quint8 f = flags[i];
        GlyphFactors factors;
        if (!scaleGlyphCategory(accumulator, f & Facts::Reclaimable, f & Facts::IncludesSleeping,
                                f & Facts::Stretchable, scope == DataScope::OpenMP, a[i], s[i],
                                fs[i], factors))
            return;
        activeTable.setHinted(facts.categoryRank[size_t(i)], byStorage[i], factors.active);
        if (factors.hasSleeping)
            setSleeping(i, factors.sleeping);
    });

    forEachBit(bySleeping, [&](int r) {
        const int i = facts.sleepingIndex[size_t(r)];
        double factor;
        if (scaleSleepingCategory(accumulator, flags[i] & Facts::IncludesSleeping, s[i], sm[i],
                                  fs[i], factor))
            setSleeping(i, factor);
    });

    setMaxHits(scaling, accumulator.totalAdjustedHits(), totalCores);
}
