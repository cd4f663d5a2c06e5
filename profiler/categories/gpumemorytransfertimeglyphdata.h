#pragma once

#include "profiler/glyphs/timeglyphdata.h"

#include <QMetaType>
#include <QVariant>

// The data behind one GPU memory-transfer glyph: a node's per-sample
// transfer hits under the one memory-transfer category, with the tool tip
// sentence of that activity. The records, totals and capacity are the
// base's.
class GpuMemoryTransferTimeGlyphData : public TimeGlyphData
{
public:
    GpuMemoryTransferTimeGlyphData() = default;

    const TimeGlyphDataCategoryInfo *categoryInfo() const override;
    TimeGlyphData *clone() const override;
    // One no-wrap paragraph: the share (or time) of the range in which
    // transfers were active, worded for the source; an empty paragraph for a
    // stack view row; the empty string for a glyph without capacity.
    QString getToolTip(const LUMNomenclature *nomenclature, int msPerSample,
                       TimeDisplayMode::Enum mode, ToolTipSource source) const override;
    const CategoryPhylum &categories() const override;
    // A variant of the meta-type "GpuMemoryTransferTimeGlyphData" holding a
    // copy.
    virtual operator QVariant() const;
};

Q_DECLARE_METATYPE(GpuMemoryTransferTimeGlyphData)
