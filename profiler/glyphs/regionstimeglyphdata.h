#pragma once

#include "profiler/categories/datascope.h"
#include "profiler/glyphs/timeglyphdata.h"

#include <QMetaType>
#include <QSharedPointer>
#include <QVariant>

class HitCounts;
class HitCountsScaling;
class QDebug;
class RegionsCategoryPhylum;

// The data behind one regions activity glyph: per-sample hits of the
// enabled code regions, for a row of the regions table or a call-tree node.
// Every copy holds its own share of the region phylum it draws from.
class RegionsTimeGlyphData : public TimeGlyphData
{
public:
    RegionsTimeGlyphData() = default;
    explicit RegionsTimeGlyphData(QSharedPointer<RegionsCategoryPhylum> categories);
    RegionsTimeGlyphData(const RegionsTimeGlyphData &) = default;
    RegionsTimeGlyphData &operator=(const RegionsTimeGlyphData &) = default;
    ~RegionsTimeGlyphData() override;

    // Null without a phylum.
    const TimeGlyphDataCategoryInfo *categoryInfo() const override;
    TimeGlyphData *clone() const override;
    // The share of each region over samples first to last (a negative
    // last: the last sample), as one line or as table rows; the baseline
    // arguments belong to other kinds of glyph data.
    QString detailsString(bool tableForm, int firstSample, int lastSample,
                          const TimeGlyphData *baseline, int baselineFirstSample,
                          int baselineLastSample) const override;
    QString getToolTip(const LUMNomenclature *nomenclature, int msPerSample,
                       TimeDisplayMode::Enum mode, ToolTipSource source) const override;
    // Only to be asked of a glyph with a phylum (hasCategories).
    const CategoryPhylum &categories() const override;
    virtual operator QVariant() const;

    bool hasCategories() const { return !mCategories.isNull(); }
    QSharedPointer<RegionsCategoryPhylum> categoriesSharedPointer() const { return mCategories; }

    // A copy of the glyph the variant holds (or converts to); a default
    // glyph otherwise.
    static RegionsTimeGlyphData fromVariant(const QVariant &variant);
    // One sample's region hits scaled for display; the empty record where
    // no region has hits or the sample has no capacity.
    static void setHits(TimeGlyphHitCounts &out, const HitCounts &hits,
                        const HitCountsScaling &scaling);
    // Adds the record setHits makes of a sample to the totals, as adding it
    // with += would, bit for bit, without making it; the empty record adds
    // nothing.
    static void addHits(TimeGlyphHitCounts &totals, const HitCounts &hits,
                        const HitCountsScaling &scaling);

    // A glyph without a phylum takes the other's; the data scope stays.
    RegionsTimeGlyphData &operator+=(const RegionsTimeGlyphData &other);

    DataScope::Enum dataScope = DataScope::Threads;

private:
    QSharedPointer<RegionsCategoryPhylum> mCategories;
};

Q_DECLARE_METATYPE(RegionsTimeGlyphData)

// "RegionsTimeGlyphData(<hits>/<capacity>) ".
QDebug operator<<(QDebug debug, const RegionsTimeGlyphData &data);
