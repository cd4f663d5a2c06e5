#pragma once

#include "profiler/categories/categoryphylum.h"
#include "profiler/glyphs/timeglyphdatacategoryinfo.h"

#include <QColor>
#include <QHash>
#include <QVector>

// The colours of the GPU stall-reason glyphs: memory-side stalls in reds
// (instruction fetch darkest), execution, barrier, pipe and sleep stalls in
// blues, issuing and not-selected warps in purple. Fixed; one per process.
class GpuTimeGlyphDataCategoryInfo : public TimeGlyphDataCategoryInfo
{
public:
    // Made on first use, safely against a concurrent first use.
    static GpuTimeGlyphDataCategoryInfo &instance();

    GpuTimeGlyphDataCategoryInfo();
    ~GpuTimeGlyphDataCategoryInfo() override;

    // Red for a category without a colour of its own.
    QColor colourForCategoryId(const CategoryRef &category) const override;
    // Red throughout: GPU per-sample records are never rescaled.
    QColor rescaledColourForCategoryId(const CategoryRef &category) const override;
    QVector<CategoryRef> timeGlyphOrder() const override;

private:
    QHash<CategoryRef, QColor> colours;
};
