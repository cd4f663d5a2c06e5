#pragma once

#include "profiler/categories/hitcounts.h"
#include "profiler/categories/persamplefold.h"
#include "profiler/categories/sparsearray.h"

// Replaces each destination element where the source holds hits by the
// source element's hits of one category; elements where the source holds
// nothing keep their value. Either array may hold either kind of element.
template<typename To, typename From>
void assignCategoryHits(SparseArray<To> &destination, const SparseArray<From> &source,
                        const CategoryRef &category)
{
    if constexpr (std::is_same<To, From>::value) {
        if (&destination == &source) {
            // The cursor would write into the runs it walks.
            const SparseArray<From> copy = source;
            assignCategoryHits(destination, copy, category);
            return;
        }
    }
    HitCounts scratch;
    typename SparseArray<To>::Cursor cursor(destination, 0);
    for (auto it = source.begin(); it != source.end(); ++it) {
        cursor.seek(it);
        *cursor = plainHits(*it, scratch).extractCategory(category);
    }
}
