/*
 * Walks the source's elements in order and overwrites the destination element at each position
 * with one category's extract; when both arguments are the same array, it reads from a copy.
 */
#include "profiler/categories/hitcountsarray.h"

void assignCategoryHits(SparseArray<HitCounts> &destination, const SparseArray<HitCounts> &source,
                        const CategoryRef &category)
{
    if (&destination == &source) {
        // The cursor would write into the runs it walks.
        const SparseArray<HitCounts> copy = source;
        assignCategoryHits(destination, copy, category);
        return;
    }
    SparseArray<HitCounts>::Cursor cursor(destination, 0);
    for (auto it = source.begin(); it != source.end(); ++it) {
        cursor.seek(it);
        *cursor = it->extractCategory(category);
    }
}
