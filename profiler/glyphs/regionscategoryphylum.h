#pragma once

// ---- h83a ----
// The least of the region categories that the merged call-tree root needs
// (a phylum it can hold, ask whether it is empty and scale over); the
// region categories proper are built beside this.
#include "profiler/categories/categoryphylum.h"

class RegionsCategoryPhylum : public CategoryPhylum
{
public:
    using CategoryPhylum::CategoryPhylum;
};
// ---- end of h83a ----
