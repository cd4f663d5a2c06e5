#pragma once

#include "profiler/glyphs/timeglyphdata.h"
#include "profiler/samples/stallreasoncounts.h"

#include <QMetaType>
#include <QVariant>

// The data behind one GPU activity glyph: a node's per-sample warp states
// by stall-reason category over the samples of a merged GPU kernel tree,
// with the tool tip and detail texts the views show for it. The capacity of
// a sample is the tree's number of processes.
class GpuTimeGlyphData : public TimeGlyphData
{
public:
    GpuTimeGlyphData() = default;

    const TimeGlyphDataCategoryInfo *categoryInfo() const override;
    TimeGlyphData *clone() const override;
    // The share of each stall reason over samples first to last (a negative
    // last: the glyph's last), as one line or as table rows; no baseline.
    QString detailsString(bool tableForm, int firstSample, int lastSample,
                          const TimeGlyphData *baseline, int baselineFirstSample,
                          int baselineLastSample) const override;
    // A heading of how long the GPU (or its warps) was active, then, under
    // CUDA, one line per stall reason; empty without capacity.
    QString getToolTip(const LUMNomenclature *nomenclature, int msPerSample,
                       TimeDisplayMode::Enum mode, ToolTipSource source) const override;
    const CategoryPhylum &categories() const override;
    virtual operator QVariant() const;

    // One sample's record from a node's stall counts in that sample. The
    // root is a MultiSampleGpuPSVModelRootItem (or null: no processes), of
    // which only the number of processes is read; without processes the
    // record stays unset even when it holds counts.
    static void setHits(TimeGlyphHitCounts &out, const StallReasonCounts &stalls, const void *root);

    // The base's addition; the process counts add up, CUDA stays this
    // glyph's.
    GpuTimeGlyphData &operator+=(const GpuTimeGlyphData &other);

    qint64 processCount = 0;
    // Warp stall reasons are known.
    bool cuda = true;
};

Q_DECLARE_METATYPE(GpuTimeGlyphData)
