#include "profiler/categories/corescaling.h"

#include "profiler/categories/categoryphylum.h"
#include "profiler/categories/hitcounts.h"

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
        const double added = std::min(double(mCoresPerProcess - 1) * hits, available);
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

CoreScalingCalculator::CoreScalingCalculator(const CategoryPhylum &phylum)
    : mPhylum(phylum)
{
}

void CoreScalingCalculator::calculateCoreScaling(const HitCounts &allThreads,
                                                 const HitCounts &mainThreads,
                                                 HitCountsScaling &scaling, qint64 totalCores,
                                                 qint64 coresPerProcess,
                                                 DataScope::Enum scope) const
{
    setSleepingCoreScalingForCoresPerProcess(allThreads, scaling, totalCores);
    adjustForMainThreadStretching(allThreads, mainThreads, scaling, totalCores, coresPerProcess,
                                  scope);
}

void CoreScalingCalculator::setSleepingCoreScalingForCoresPerProcess(const HitCounts &allThreads,
                                                                     HitCountsScaling &scaling,
                                                                     qint64 totalCores) const
{
    scaling.sleepingHitScaleFactor.clear();
    qint64 budget = totalCores - allThreads.mActiveSelfAndChildHits.sum();
    for (CategoryRef category : mPhylum.sleepingHitsPriorityOrder())
        calculateScalingForCoresPerProcess(allThreads, scaling, budget, category);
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

void CoreScalingCalculator::adjustForMainThreadStretching(const HitCounts &allThreads,
                                                          const HitCounts &mainThreads,
                                                          HitCountsScaling &scaling,
                                                          qint64 totalCores,
                                                          qint64 coresPerProcess,
                                                          DataScope::Enum scope) const
{
    const auto &a = allThreads.mActiveSelfAndChildHits;
    const auto &s = allThreads.mSleepingSelfAndChildHits;
    const auto &am = mainThreads.mActiveSelfAndChildHits;
    const auto &sm = mainThreads.mSleepingSelfAndChildHits;
    // Sleeping factors as step 1 left them.
    const CategoryTable<double> sleepingFactors = scaling.sleepingHitScaleFactor;

    for (CategoryRef c : mPhylum.categories())
        scaling.activeHitsScaleFactor.set(c, 1.0);

    double spare = double(totalCores);
    for (CategoryRef c : mPhylum.categories()) {
        const bool includesSleeping = c->includeSleepingCores();
        if (c->isReclaimable()) {
            spare -= double(std::min(a.value(c), am.value(c)));
            if (includesSleeping)
                spare -= sleepingFactors.value(c) * double(std::min(s.value(c), sm.value(c)));
        } else {
            spare -= double(a.value(c));
            if (includesSleeping)
                spare -= sleepingFactors.value(c) * double(s.value(c));
        }
    }

    CoreScalingHitsAccumulator accumulator(coresPerProcess, std::max(spare, 0.0));

    for (CategoryRef c : mPhylum.timeGlyphOrder()) {
        const qint64 active = a.value(c);
        const qint64 sleeping = s.value(c);
        const bool includesSleeping = c->includeSleepingCores();
        if (active == 0 && !(includesSleeping && sleeping != 0))
            continue;
        const bool reclaimable = c->isReclaimable();
        const bool stretchable = c->isMainThreadOnlyAndStretchable();
        const bool stretch = scope == DataScope::OpenMP && stretchable;

        double raw = double(active);
        double unpaid = 0;
        if (includesSleeping) {
            const double scaledSleeping = sleepingFactors.value(c) * double(sleeping);
            if (stretchable) {
                raw += double(sleeping);
                unpaid = std::max(double(sleeping) - scaledSleeping, 0.0);
            } else {
                raw += scaledSleeping;
            }
        }

        double hits = raw;
        bool reclaimed = false;
        if (reclaimable)
            hits = accumulator.reclaimHitsFrom(raw, reclaimed);
        const double adjusted = accumulator.accumulateHits(hits, stretch && !reclaimed,
                                                           reclaimable, reclaimed ? 0.0 : unpaid);

        if (includesSleeping && sleeping != 0) {
            const double activePart
                = raw == 0 ? 0.0 : std::min(adjusted, double(active) / raw * adjusted);
            const double sleepingPart = adjusted - activePart;
            scaling.activeHitsScaleFactor.set(c, active == 0 ? 0.0 : activePart / double(active));
            scaling.sleepingHitScaleFactor.set(c, sleepingPart / double(sleeping));
        } else {
            scaling.activeHitsScaleFactor.set(c, active == 0 ? 0.0 : adjusted / double(active));
        }
    }

    for (CategoryRef c : mPhylum.sleepingHitsPriorityOrder()) {
        const qint64 sleeping = s.value(c);
        if (sleeping == 0 || c->includeSleepingCores())
            continue;
        const double factor = sleepingFactors.value(c);
        if (!(factor > 0))
            continue;
        double hits = factor * double(std::max<qint64>(sleeping - sm.value(c), 0));
        bool reclaimed = false;
        hits = accumulator.reclaimHitsFrom(hits, reclaimed);
        const double adjusted = accumulator.accumulateHits(hits, false, true, 0.0);
        scaling.sleepingHitScaleFactor.set(c, adjusted / double(sleeping));
    }

    const double total = accumulator.totalAdjustedHits();
    if (total > double(totalCores)) {
        scaling.maxHits = qint64(std::ceil(total));
        scaling.rescaling = true;
    } else {
        scaling.maxHits = totalCores;
        scaling.rescaling = false;
    }
}
