#pragma once

#include "profiler/categories/categoryphylum.h"
#include "profiler/categories/categorytable.h"

#include <QMap>
#include <QString>

class HitCountsScaling;

// The per-node, per-sample tally of the merged call tree: active and
// sleeping hits of the node and everything below it, by category, plus the
// node's own hits and category. The call-tree builder combines these for
// every node and sample, so the combining functions are static and take
// references, to be applied through function pointers without copies.
class HitCounts
{
public:
    HitCounts() = default;

    // Every value of both tables is 0 (self hits and category not looked at).
    bool isEmpty() const
    {
        return mActiveSelfAndChildHits.allZero() && mSleepingSelfAndChildHits.allZero();
    }

    // Inline: the merge adds one sample node's hits with it, millions of
    // times, to tables that mostly hold their one entry in place.
    void addHits(qint64 activeTotal, qint64 sleepingTotal, qint64 activeSelf, qint64 sleepingSelf,
                 CategoryRef c)
    {
        category = c;
        mActiveSelfAndChildHits.add(c, activeTotal);
        mSleepingSelfAndChildHits.add(c, sleepingTotal);
        activeSelfHits += activeSelf;
        sleepingSelfHits += sleepingSelf;
    }
    void addChildHits(qint64 active, qint64 sleeping, CategoryRef c);
    HitCounts &operator+=(const HitCounts &other);
    void assignCategory(CategoryRef to, CategoryRef from);
    void assignActiveChildHits(CategoryRef to, CategoryRef from, qint64 n);
    void assignSleepingChildHits(CategoryRef to, CategoryRef from, qint64 n);
    HitCounts extractCategory(CategoryRef k) const;
    bool assertSanity() const { return true; }
    QString toString() const;

    // For the glyphs and tool tips: sleeping hits of a category that does
    // not include sleeping cores are shown under the sleeping category.
    QMap<CategoryRef, float> scaledSelfHitsForDisplay(const HitCountsScaling &scaling,
                                                      CategoryRef sleeping) const;
    QMap<CategoryRef, float> scaledCombinedHitsForDisplay(const HitCountsScaling &scaling,
                                                          CategoryRef sleeping) const;
    QMap<CategoryRef, qint64> unscaledCombinedHitsForDisplay(CategoryRef sleeping) const;
    // The entries of scaledCombinedHitsForDisplay, each value made as the
    // map's, in the order their categories are first met, without the map
    // (for sums over many samples): their count, or -1 when there are more
    // than `room`.
    int scaledCombinedHitsForDisplay(const HitCountsScaling &scaling, CategoryRef sleeping,
                                     CategoryRef *categories, float *hits, int room) const;

    double scaledActiveHitsOf(CategoryRef k, const HitCountsScaling &scaling) const;
    double scaledSleepingHitsOf(CategoryRef k, const HitCountsScaling &scaling) const;
    double scaledTotalHitsOf(CategoryRef k, const HitCountsScaling &scaling) const;

    static void addAllHits(HitCounts &h, const HitCounts &o, const CategoryRef &c);
    static void addAllHitsAsUncategorised(HitCounts &h, const HitCounts &o, const CategoryRef &c);
    static void addHitsAsUncategorisedChildHits(HitCounts &h, const HitCounts &o,
                                                const CategoryRef &c);
    static void addSelfHits(HitCounts &h, const HitCounts &o, const CategoryRef &c);
    static void moveChildHitsToSelfHits(HitCounts &h, const HitCounts &o, const CategoryRef &c);
    static void addHitsAsChildHits(HitCounts &h, const HitCounts &o, const CategoryRef &c);
    static void addSelfHitsAsChildHits(HitCounts &h, const HitCounts &o, const CategoryRef &c);
    static void addSelfHitsAsUncategorised(HitCounts &h, const HitCounts &o, const CategoryRef &c);
    static void assignCategorisedHitsFromChild(HitCounts &h, const HitCounts &child,
                                               const CategoryRef &c);
    static void addHitsToArtificalNode(HitCounts &h, const HitCounts &o, const CategoryRef &c);
    static void subtractHitsForArtificalNode(HitCounts &h, const HitCounts &o);
    static void increment(HitCounts &h, const HitCounts &o) { h += o; }

    static double totalScaledHits(const HitCounts &h, const HitCountsScaling &scaling);
    static double totalScaledActiveHits(const HitCounts &h, const HitCountsScaling &scaling);
    static double totalScaledSleepingHits(const HitCounts &h, const HitCountsScaling &scaling);
    static double totalScaledActiveChildHitsWhenNotTreatChildTimeAsSelf(
        const HitCounts &h, const HitCountsScaling &scaling);
    static double totalScaledSleepingChildHitsWhenNotTreatChildTimeAsSelf(
        const HitCounts &h, const HitCountsScaling &scaling);
    static double totalScaledActiveSelfHitsWhereNotTreatChildTimeAsSelf(
        const HitCounts &h, const HitCountsScaling &scaling);
    static double totalScaledSleepingSelfHitsWhereNotTreatChildTimeAsSelf(
        const HitCounts &h, const HitCountsScaling &scaling);

    CategoryTable<qint64> mActiveSelfAndChildHits;
    CategoryTable<qint64> mSleepingSelfAndChildHits;
    qint64 activeSelfHits = 0;
    qint64 sleepingSelfHits = 0;
    CategoryRef category;

private:
    void setCategoryIfNull(CategoryRef c)
    {
        if (category.isNull())
            category = c;
    }
    void addTables(const HitCounts &o)
    {
        mActiveSelfAndChildHits.addTable(o.mActiveSelfAndChildHits);
        mSleepingSelfAndChildHits.addTable(o.mSleepingSelfAndChildHits);
    }
    void addSelfHitsOf(const HitCounts &o)
    {
        activeSelfHits += o.activeSelfHits;
        sleepingSelfHits += o.sleepingSelfHits;
    }
};

// Its tables are two words each with no pointer into themselves, so arrays
// of hit counts may move them by their bytes.
Q_DECLARE_TYPEINFO(HitCounts, Q_MOVABLE_TYPE);

// The per-sample factors that scale hit counts for display, with the
// sample's height in hits. The core scaling fills them.
class HitCountsScaling
{
public:
    // No phylum: not valid.
    HitCountsScaling() = default;
    // The identity over the phylum's categories.
    HitCountsScaling(const CategoryPhylum &phylum, qint64 maxHits);

    bool isValid() const { return mPhylum != nullptr; }
    bool isIdentity() const;
    bool isIdentityForActiveHits() const;
    bool isIdentityForSleepingHits() const;
    bool isZeroForActiveHits() const;
    bool isZeroForSleepingHits() const;
    HitCountsScaling &operator+=(const HitCountsScaling &other);
    QString toString() const;
    const CategoryPhylum *categoryPhylum() const { return mPhylum; }

    // A category's factors (0 where it has no entry), tried at
    // its place in the phylum first: the tables are made in the phylum's
    // order, and read for every entry of every hit count, so most reads
    // need no search.
    double activeFactor(CategoryRef c) const
    {
        return activeHitsScaleFactor.valueHinted(hintFor(c), c);
    }
    double sleepingFactor(CategoryRef c) const
    {
        return sleepingHitScaleFactor.valueHinted(hintFor(c), c);
    }

    CategoryTable<double> activeHitsScaleFactor;
    CategoryTable<double> sleepingHitScaleFactor;
    qint64 maxHits = 0;
    bool rescaling = false;

private:
    int hintFor(CategoryRef c) const { return mPhylum ? mPhylum->storageIndexOf(c) : -1; }
    bool tableIsIdentity(const CategoryTable<double> &table) const;
    bool tableIsZero(const CategoryTable<double> &table) const;

    const CategoryPhylum *mPhylum = nullptr;
};
