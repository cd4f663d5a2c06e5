#pragma once

#include "profiler/categories/hitcounts.h"
#include "profiler/categories/sparsearray.h"

// Folds every non-empty element of one per-sample array into the element at
// the same sample of another, made where the target has none: the step every
// pass that moves hits between merged nodes takes for each of its arrays.
template<typename Fold>
void foldPerSample(SparseArray<HitCounts> &target, const SparseArray<HitCounts> &source, Fold fold)
{
    target.foldFrom(source, fold);
}

// The same with one of HitCounts' folds that take a category.
using CategoryFold = void (*)(HitCounts &, const HitCounts &, const CategoryRef &);

inline void foldPerSample(SparseArray<HitCounts> &target, const SparseArray<HitCounts> &source,
                          CategoryFold fold, const CategoryRef &category)
{
    foldPerSample(target, source, [fold, &category](HitCounts &to, const HitCounts &from) {
        fold(to, from, category);
    });
}
