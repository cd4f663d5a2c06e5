/*
 * Maps the one transfer category to its colour in a hash filled at construction, and takes the
 * glyph order straight from the phylum.
 */
#include "profiler/categories/gpumemorytransfertimeglyphdatacategoryinfo.h"

#include "profiler/categories/gpumemorytransfercategoryphylum.h"

GpuMemoryTransferTimeGlyphDataCategoryInfo &GpuMemoryTransferTimeGlyphDataCategoryInfo::instance()
{
    static GpuMemoryTransferTimeGlyphDataCategoryInfo info;
    return info;
}

GpuMemoryTransferTimeGlyphDataCategoryInfo::GpuMemoryTransferTimeGlyphDataCategoryInfo()
{
    const auto &phylum = GpuMemoryTransferCategoryPhylum::instance();
    // #ec4040.
    mColours.insert(phylum.memoryTransferCategory, QColor::fromHsl(0, 208, 150, 255));
    // Comes after the insert, so that the rebuild can pick up the colour.
    rebuildTimeGlyphOrderWithColours();
}

GpuMemoryTransferTimeGlyphDataCategoryInfo::~GpuMemoryTransferTimeGlyphDataCategoryInfo() = default;

QColor
GpuMemoryTransferTimeGlyphDataCategoryInfo::colourForCategoryId(const CategoryRef &category) const
{
    // A category without an entry gets light grey, where the CPU glyphs would return an invalid
    // colour.
    return mColours.value(category, QColor(Qt::lightGray));
}

QColor
GpuMemoryTransferTimeGlyphDataCategoryInfo::rescaledColourForCategoryId(const CategoryRef &) const
{
    return QColor(Qt::lightGray);
}

QVector<CategoryRef> GpuMemoryTransferTimeGlyphDataCategoryInfo::timeGlyphOrder() const
{
    return GpuMemoryTransferCategoryPhylum::instance().timeGlyphOrder();
}
