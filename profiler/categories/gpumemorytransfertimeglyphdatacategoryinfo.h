#pragma once

#include "profiler/glyphs/timeglyphdatacategoryinfo.h"

#include <QColor>
#include <QHash>
#include <QVector>

// The colours and order of the GPU memory-transfer glyphs: memory transfer
// in red, anything else (and every rescaled sample) in light grey. One per
// process, never changed after construction.
class GpuMemoryTransferTimeGlyphDataCategoryInfo : public TimeGlyphDataCategoryInfo
{
public:
    // Made on first use, safely against a concurrent first use. It makes
    // the phylum first, so the phylum outlives it at exit.
    static GpuMemoryTransferTimeGlyphDataCategoryInfo &instance();

    GpuMemoryTransferTimeGlyphDataCategoryInfo();
    ~GpuMemoryTransferTimeGlyphDataCategoryInfo() override;

    QColor colourForCategoryId(const CategoryRef &category) const override;
    QColor rescaledColourForCategoryId(const CategoryRef &category) const override;
    // The phylum's time-glyph order.
    QVector<CategoryRef> timeGlyphOrder() const override;

private:
    QHash<CategoryRef, QColor> mColours;
};
