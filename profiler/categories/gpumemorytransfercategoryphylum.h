#pragma once

#include "profiler/categories/categoryphylum.h"

#include <QVector>

// The activity vocabulary of the GPU memory-transfer glyphs: one category,
// memory transfer, in no family. One per process.
class GpuMemoryTransferCategoryPhylum : public CategoryPhylum
{
public:
    // Made on first use, safely against a concurrent first use; lives until
    // exit.
    static GpuMemoryTransferCategoryPhylum &instance();

    // No families.
    static QVector<CategoryFamilyObject> createFamilyObjects();
    // "MEMORY_TRANSFER" alone.
    static QVector<CategoryObject> createCategoryObjects();

    GpuMemoryTransferCategoryPhylum();
    ~GpuMemoryTransferCategoryPhylum() override;

    CategoryRef memoryTransferCategory;
};
