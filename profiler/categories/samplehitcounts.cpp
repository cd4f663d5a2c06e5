/*
 * Converts one sample's counts between the plain HitCounts and the word-and-four-numbers form.
 * packs() alone decides which form a value takes, both assign() overloads act on its answer, and
 * hits() rebuilds the plain value from either form.
 */
#include "profiler/categories/samplehitcounts.h"

#include <limits>
#include <utility>

namespace {

bool fits32(qint64 value)
{
    return value >= std::numeric_limits<qint32>::min()
        && value <= std::numeric_limits<qint32>::max();
}

} // namespace

bool SampleHitCounts::packs(const HitCounts &h)
{
    const auto &active = h.mActiveSelfAndChildHits;
    const auto &sleeping = h.mSleepingSelfAndChildHits;
    // With both tables empty, only a value without category or self hits packs, since word 0
    // records nothing: activeSelfHits of 3 alone spills.
    if (!active.hasEntries() && !sleeping.hasEntries())
        return h.category.isNull() && h.activeSelfHits == 0 && h.sleepingSelfHits == 0;
    if (active.size() != 1 || sleeping.size() != 1)
        return false;
    const auto a = active.at(0);
    const auto z = sleeping.at(0);
    return a.category == h.category && z.category == h.category && fits32(a.value)
        && fits32(z.value) && fits32(h.activeSelfHits) && fits32(h.sleepingSelfHits);
}

HitCounts SampleHitCounts::hits() const
{
    if (isSpilled())
        return *spilled();
    HitCounts h;
    if (isPacked()) {
        const CategoryRef c = packedCategory();
        h.category = c;
        h.mActiveSelfAndChildHits.appendNew(c, mActive);
        h.mSleepingSelfAndChildHits.appendNew(c, mSleeping);
        h.activeSelfHits = mActiveSelf;
        h.sleepingSelfHits = mSleepingSelf;
    }
    return h;
}

void SampleHitCounts::setPacked(const HitCounts &h)
{
    // Frees a spilled value before h is read, so h must not refer to that value; change() passes a
    // copy.
    release();
    if (!h.mActiveSelfAndChildHits.hasEntries()) {
        mWord = 0;
        mActive = mSleeping = mActiveSelf = mSleepingSelf = 0;
        return;
    }
    mWord = tagged(h.category);
    // The narrowing loses nothing, as packs() has checked the ranges.
    mActive = qint32(h.mActiveSelfAndChildHits.at(0).value);
    mSleeping = qint32(h.mSleepingSelfAndChildHits.at(0).value);
    mActiveSelf = qint32(h.activeSelfHits);
    mSleepingSelf = qint32(h.sleepingSelfHits);
}

void SampleHitCounts::assign(const HitCounts &h)
{
    // A spilling value is copied once here, then moved.
    if (packs(h))
        setPacked(h);
    else
        assign(HitCounts(h));
}

void SampleHitCounts::assign(HitCounts &&h)
{
    if (packs(h)) {
        setPacked(h);
        return;
    }
    // Reuses the HitCounts already owned instead of allocating another.
    if (isSpilled()) {
        *spilled() = std::move(h);
        return;
    }
    mWord = reinterpret_cast<quintptr>(new HitCounts(std::move(h)));
    mActive = mSleeping = mActiveSelf = mSleepingSelf = 0;
}
