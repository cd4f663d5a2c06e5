#pragma once

#include "profiler/categories/hitcounts.h"
#include "profiler/categories/samplehitcounts.h"
#include "profiler/categories/sparsearray.h"

// The plain hits of an element of either kind of per-sample array, packed
// ones made in the scratch.
inline const HitCounts &plainHits(const HitCounts &hits, HitCounts &)
{
    return hits;
}
inline const HitCounts &plainHits(const SampleHitCounts &hits, HitCounts &scratch)
{
    return hits.plain(scratch);
}
// Applies a change to the plain hits of an element of either kind.
template<typename Change> void changeHits(HitCounts &hits, Change change)
{
    change(hits);
}
template<typename Change> void changeHits(SampleHitCounts &hits, Change change)
{
    hits.change(change);
}

// Folds every non-empty element of one per-sample array into the element at
// the same sample of another, made where the target has none: the step every
// pass that moves hits between merged nodes takes for each of its arrays.
// The fold takes the plain hits of both, whatever kind the arrays hold.
template<typename To, typename From, typename Fold>
void foldPerSample(SparseArray<To> &target, const SparseArray<From> &source, Fold fold)
{
    HitCounts scratch;
    target.foldFrom(source, [&fold, &scratch](To &to, const From &from) {
        const HitCounts &hits = plainHits(from, scratch);
        changeHits(to, [&fold, &hits](HitCounts &into) { fold(into, hits); });
    });
}

// The same with one of HitCounts' folds that take a category.
using CategoryFold = void (*)(HitCounts &, const HitCounts &, const CategoryRef &);

template<typename To, typename From>
void foldPerSample(SparseArray<To> &target, const SparseArray<From> &source, CategoryFold fold,
                   const CategoryRef &category)
{
    foldPerSample(target, source, [fold, &category](HitCounts &to, const HitCounts &from) {
        fold(to, from, category);
    });
}
