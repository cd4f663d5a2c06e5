#pragma once

#include "profiler/categories/datascope.h"
#include "profiler/glyphs/timeglyphdata.h"

#include <QMetaType>
#include <QVariant>

class CpuTimeGlyphDataCategoryInfo;
class HitCounts;
class HitCountsScaling;

// The data behind one CPU activity glyph: a node's per-sample hits by
// activity category, scaled for display, with its child and self time, and
// the tool tip and detail texts that the views show for it.
class CpuTimeGlyphData : public TimeGlyphData
{
public:
    CpuTimeGlyphData() = default;

    const TimeGlyphDataCategoryInfo *categoryInfo() const override;
    TimeGlyphData *clone() const override;
    // The share of each category over a range of samples, as one line or as
    // table rows, beside the same range of a baseline when there is one.
    QString detailsString(bool tableForm, int firstSample, int lastSample,
                          const TimeGlyphData *baseline, int baselineFirstSample,
                          int baselineLastSample) const override;
    QString getToolTip(const LUMNomenclature *nomenclature, int msPerSample,
                       TimeDisplayMode::Enum mode, ToolTipSource source) const override;
    const CategoryPhylum &categories() const override;
    virtual operator QVariant() const;

    // One sample's category hits from a node's counts and the sample's
    // scaling; an empty record where there is nothing to show.
    static void setHits(TimeGlyphHitCounts &out, const HitCounts &hits,
                        const HitCountsScaling &scaling, TimeGlyphMode::Enum mode);
    static void setSelfHits(TimeGlyphHitCounts &out, const HitCounts &hits,
                            const HitCountsScaling &scaling)
    {
        setHits(out, hits, scaling, TimeGlyphMode::SelfHits);
    }
    static void setSelfAndChildHits(TimeGlyphHitCounts &out, const HitCounts &hits,
                                    const HitCountsScaling &scaling)
    {
        setHits(out, hits, scaling, TimeGlyphMode::SelfAndChildHits);
    }

    CpuTimeGlyphData &operator+=(const CpuTimeGlyphData &other);

    DataScope::Enum dataScope = DataScope::Threads;
    // 0 after adding data of different thread types.
    int threadType = 0;
    float totalChildHits = 0;
    // Active and sleeping together.
    float selfHits = 0;
};

Q_DECLARE_METATYPE(CpuTimeGlyphData)
