#pragma once

#include "profiler/categories/hitcounts.h"
#include "profiler/categories/sparsearray.h"

// Replaces each destination element where the source holds hits by the
// source element's hits of one category; elements where the source holds
// nothing keep their value.
void assignCategoryHits(SparseArray<HitCounts> &destination, const SparseArray<HitCounts> &source,
                        const CategoryRef &category);
