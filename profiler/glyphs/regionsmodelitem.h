#pragma once

#include "profiler/categories/categoryphylum.h"
#include "profiler/categories/datascope.h"
#include "profiler/categories/hitcounts.h"
#include "profiler/categories/sparsearray.h"
#include "profiler/glyphs/regionstimeglyphdata.h"

#include <QColor>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVector>

class RegionsCategoryPhylum;
class RegionsModelRootItem;

// One row of the regions table: a code region with its enabled state, its
// hits per sample (the colour lives in the root's phylum), and the rows
// nested in it. Rows own their children.
class RegionsModelItem
{
public:
    RegionsModelItem() = default;
    RegionsModelItem(const CategoryRef &regionCategory, RegionsModelRootItem *root);
    ~RegionsModelItem();

    RegionsModelItem(const RegionsModelItem &) = delete;
    RegionsModelItem &operator=(const RegionsModelItem &) = delete;

    RegionsModelRootItem *getRoot() const { return mRoot; }
    RegionsModelItem *getParent() const { return mParent; }
    QVector<RegionsModelItem *> getChildren() const { return mChildren; }
    int childCount() const { return mChildren.size(); }
    int indexOfChild(const RegionsModelItem *child) const;
    // A row already among the children is left where it is.
    void addChild(RegionsModelItem *child);
    RegionsModelItem *findChild(const CategoryRef &category) const;
    RegionsModelItem *findChildWithLabel(const QString &label) const;

    CategoryRef regionCategory() const { return mRegionCategory; }
    QString getRegionName() const { return mRegionCategory.htmlTextLabel(); }
    QColor getColour() const;
    // Stores the colour in the phylum; announces only a change.
    void setColour(const QColor &colour, bool announce);

    bool isEnabled() const { return mEnabled; }
    bool isAllEnabled() const;
    bool isAllDisabled() const;
    bool isAnyEnabled() const;
    // Announces only a change.
    void setEnabled(bool enabled, bool announce);
    // Every row below quietly, then this one; announces once when asked,
    // changed or not.
    void setAllEnabled(bool enabled, bool announce);

    void resetHits(int numSamples);
    void incrementActiveHits(int sample, int hits);
    // Sleeping time counts in the glyph like active time; only the totals
    // keep the split.
    void incrementSleepingHits(int sample, int hits);
    const SparseArray<HitCounts> &perSampleHits() const { return mPerSampleHits; }
    qint64 activeHits() const { return mActiveHits; }
    qint64 sleepingHits() const { return mSleepingHits; }
    qint64 totalHits() const { return mActiveHits + mSleepingHits; }
    // Share of the root's maximum potential global hits, 0 without any.
    float getPercentageOfTime() const;
    // Built afresh from the current hits on every call.
    RegionsTimeGlyphData getTimeGlyphData() const;
    // The totals of getTimeGlyphData, added up without making its records
    // or the glyph: with the root's capacity, all that the glyph's
    // utilisation text reads, which an export writes for every row. Unset
    // without a root.
    TimeGlyphHitCounts timeGlyphTotals() const;
    // What a walk over many rows asks the memory for ahead of reading a
    // row, as the rows and their records lie anywhere and each row would
    // wait for its own otherwise. Each step reads what the one before asked
    // for, so they are taken some rows apart, in this order.
    enum class Prefetch {
        // The row itself.
        Row,
        // Its table of runs of samples and its region.
        Runs,
        // The records timeGlyphTotals reads and their samples' scalings.
        Records,
    };
    void prefetch(Prefetch step) const;
    // Children by total hits, largest first; equal totals keep their order.
    void sortChildren();

private:
    void addHitsAt(int sample, int hits);

    RegionsModelRootItem *mRoot = nullptr;
    RegionsModelItem *mParent = nullptr;
    QVector<RegionsModelItem *> mChildren;
    SparseArray<HitCounts> mPerSampleHits;
    qint64 mActiveHits = 0;
    qint64 mSleepingHits = 0;
    bool mEnabled = false;
    CategoryRef mRegionCategory;

    friend class RegionsModelRootItem;
};

// The regions table: its invisible top row, whose children are the table's
// rows, and what every row shares: the region phylum, the capacity the
// percentages and glyphs refer to, and the per-sample scaling of the last
// refill. Announces the rows' enabled and colour changes.
class RegionsModelRootItem : public QObject
{
    Q_OBJECT

public:
    explicit RegionsModelRootItem(QSharedPointer<RegionsCategoryPhylum> categories);
    ~RegionsModelRootItem() override;

    RegionsModelItem &rootRow() { return mRootRow; }
    const RegionsModelItem &rootRow() const { return mRootRow; }

    RegionsCategoryPhylum *categories() const { return mCategories.data(); }
    QSharedPointer<RegionsCategoryPhylum> categoriesSharedPointer() const { return mCategories; }

    qint64 maximumPotentialPerSampleHits() const { return mMaximumPotentialPerSampleHits; }
    void setMaximumPotentialPerSampleHits(qint64 hits) { mMaximumPotentialPerSampleHits = hits; }
    qint64 maximumPotentialGlobalHits() const { return mMaximumPotentialGlobalHits; }
    void setMaximumPotentialGlobalHits(qint64 hits) { mMaximumPotentialGlobalHits = hits; }
    DataScope::Enum currentDataScopeForRegionHits() const { return mDataScope; }
    void setCurrentDataScopeForRegionHits(DataScope::Enum scope) { mDataScope = scope; }
    QVector<HitCountsScaling> currentPerSampleRegionsScaling() const { return mScaling; }
    void setCurrentPerSampleRegionsScaling(const QVector<HitCountsScaling> &scaling);

    void announceModelItemEnabledStatusChanged() { emit modelItemEnabledStatusChanged(); }
    void announceModelItemColourChanged() { emit modelItemColourChanged(); }

signals:
    void modelItemEnabledStatusChanged();
    void modelItemColourChanged();

private:
    RegionsModelItem mRootRow;
    QSharedPointer<RegionsCategoryPhylum> mCategories;
    qint64 mMaximumPotentialPerSampleHits = 0;
    qint64 mMaximumPotentialGlobalHits = 0;
    QVector<HitCountsScaling> mScaling;
    DataScope::Enum mDataScope = DataScope::Threads;
};
