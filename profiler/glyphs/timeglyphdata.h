#pragma once

#include "profiler/categories/categoryphylum.h"
#include "profiler/categories/sparsearray.h"
#include "profiler/glyphs/timeglyphcategoryhits.h"
#include "profiler/glyphs/timedisplaymode.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class HitCounts;
class HitCountsScaling;
class LUMNomenclature;
class QDebug;
class TimeGlyphColumns;
class TimeGlyphDataCategoryInfo;

// One sample's hits by category (or a glyph's totals), with the most hits
// the sample can show.
class TimeGlyphHitCounts
{
public:
    float totalHits() const;
    // Plain addition: values, capacities and flags.
    TimeGlyphHitCounts &operator+=(const TimeGlyphHitCounts &other);
    // Two rows' records of one sample: they share its cores, so the fuller
    // capacity is kept and the sample is marked rescaled when the combined
    // hits no longer fit.
    void merge(const TimeGlyphHitCounts &other);
    bool isProbablyEqual(const TimeGlyphHitCounts &other) const;
    QString toString() const;
    // The hits of HitCounts::scaledCombinedHitsForDisplay, bit for bit,
    // without its map: the glyphs make a record per sample of a node.
    void setScaledCombinedHits(const HitCounts &counts, const HitCountsScaling &scaling,
                               CategoryRef sleeping);

    TimeGlyphCategoryHits hits;
    float maxHits = 0;
    bool rescaled = false;
    bool unset = true;
};

template<>
struct SparseArrayElement<TimeGlyphHitCounts>
{
    static bool isEmpty(const TimeGlyphHitCounts &element) { return element.unset; }
    // A glyph keeps its records' layout for painting while they stay
    // unchanged.
    static constexpr bool stamped = true;
};

// The per-sample activity behind one glyph: hits by category for each
// sample, their totals and the glyph's capacity. The kinds supply the
// taxonomy, the colours and their tool tip's header.
class TimeGlyphData
{
public:
    // What kind of row a tool tip describes.
    enum ToolTipSource {
        Line = 0,
        Block = 1,
        Function = 2,
        Program = 3,
        StackViewRow = 4,
    };

    TimeGlyphData() = default;
    TimeGlyphData(const TimeGlyphData &) = default;
    TimeGlyphData &operator=(const TimeGlyphData &) = default;
    virtual ~TimeGlyphData();

    virtual const TimeGlyphDataCategoryInfo *categoryInfo() const = 0;
    virtual TimeGlyphData *clone() const = 0;
    virtual QString detailsString(bool tableForm, int firstSample, int lastSample,
                                  const TimeGlyphData *baseline, int baselineFirstSample,
                                  int baselineLastSample) const;
    virtual QString getToolTip(const LUMNomenclature *nomenclature, int msPerSample,
                               TimeDisplayMode::Enum mode, ToolTipSource source) const;
    virtual int numRescaledSamples() const;
    virtual bool isInsignificant() const;
    virtual const CategoryPhylum &categories() const = 0;
    virtual QString getToolTipTotalTimeLine(float hits, int msPerSample,
                                            TimeDisplayMode::Enum mode, const QString &format,
                                            const QString &colour) const;
    virtual QStringList getToolTipLinesForCategory(const CategoryRef &category,
                                                   QSet<CategoryFamilyRef> &familiesShown,
                                                   const LUMNomenclature *nomenclature,
                                                   int msPerSample,
                                                   TimeDisplayMode::Enum mode) const;

    int numSamples() const { return samples.size(); }
    bool isEmpty() const;
    // The share of the capacity in percent: the positive hits of all the
    // samples (their totals) over the capacity; 0 when empty. What the
    // glyph painter and the per-line colours of a file show.
    float percentageUtilisation() const;
    bool operator<(const TimeGlyphData &other) const;
    TimeGlyphData &operator+=(const TimeGlyphData &other);

    // The profiler settings live above this library: start-up tells it
    // where the insignificance threshold (a fraction of the capacity) comes
    // from. Without a source nothing is insignificant but unset totals.
    static void setInsignificantNodeThresholdSource(std::function<double()> source);

    // The samples laid out for sums over stretches of them (painting and
    // detail texts): made on first use and kept, by copies too, while the
    // samples stay unchanged; a few records written since through
    // findOrInsert are patched in rather than all laid out again. Adding a
    // glyph that is not small beside this one lays the sum out again at
    // once, on the adding thread. Null when they hold more categories than
    // the layout takes.
    std::shared_ptr<const TimeGlyphColumns> columns() const;
    // The same when it is made already, or made before and patched for
    // samples written since at a few places, null otherwise: for one count
    // that a walk gives as fast as a layout.
    std::shared_ptr<const TimeGlyphColumns> columnsIfMade() const;

    // While one lives, the glyphs a tree node makes on this thread are not
    // laid out as they are written, nor sums as they are added to: for
    // glyphs only added up into sums (the per-line sums of a file), whose
    // layout is made on first use.
    class DeferredLayout
    {
    public:
        DeferredLayout();
        DeferredLayout(const DeferredLayout &) = delete;
        DeferredLayout &operator=(const DeferredLayout &) = delete;
        ~DeferredLayout();
        static bool active();

    private:
        bool mWasActive;
    };

    qint64 maximumPotentialHits = 0;
    TimeGlyphHitCounts totals;
    SparseArray<TimeGlyphHitCounts> samples;

private:
    // Lays the samples out as it writes them.
    friend class TimeGlyphSampleWriter;
    // The layout kept, patched first when it can be (see columnsIfMade).
    std::shared_ptr<const TimeGlyphColumns> patchedColumns() const;
    // The layout kept is that of the samples as they are.
    bool hasCurrentColumns() const;
    mutable std::shared_ptr<const TimeGlyphColumns> mColumns;
};

// "TimeGlyphData(<hits>/<capacity>) ".
QDebug operator<<(QDebug debug, const TimeGlyphData &data);
