#pragma once

#include "profiler/categories/categoryphylum.h"
#include "profiler/categories/categorytable.h"
#include "profiler/categories/datascope.h"

#include <QVector>
#include <QtGlobal>

#include <vector>

class HitCounts;
class HitCountsScaling;

// The running ledger of spare, reclaimable and adjusted hits that the
// spare-core and stretching steps of one sample share.
class CoreScalingHitsAccumulator
{
public:
    CoreScalingHitsAccumulator(qint64 coresPerProcess, double spareHits);

    // Books one category's hits and returns its adjusted hits.
    double accumulateHits(double hits, bool stretch, bool reclaimable, double unpaidSleepingHits);
    // Takes reclaimable hits back out of a category's hits.
    double reclaimHitsFrom(double hits, bool &reclaimed);
    double totalAdjustedHits() const { return mTotalAdjustedHits; }

private:
    qint64 mCoresPerProcess;
    double mReclaimableHits = 0;
    double mSpareHits;
    double mTotalAdjustedHits = 0;
};

// Turns one sample's raw counts into the factors with which every view
// scales that sample's hits, in three steps: sleeping threads fill the
// cores that active ones leave free; spare cores are handed out, and in the
// OpenMP scope main-thread-only work is stretched over its process's idle
// cores; stretched hits are given back out of later reclaimable categories.
class CoreScalingCalculator
{
public:
    // The phylum must outlive the calculator.
    explicit CoreScalingCalculator(const CategoryPhylum &phylum);

    void calculateCoreScaling(const HitCounts &allThreads, const HitCounts &mainThreads,
                              HitCountsScaling &scaling, qint64 totalCores,
                              qint64 coresPerProcess, DataScope::Enum scope) const;
    void setSleepingCoreScalingForCoresPerProcess(const HitCounts &allThreads,
                                                  HitCountsScaling &scaling,
                                                  qint64 totalCores) const;
    void calculateScalingForCoresPerProcess(const HitCounts &allThreads, HitCountsScaling &scaling,
                                            qint64 &budget, const CategoryRef &category) const;
    void adjustForMainThreadStretching(const HitCounts &allThreads, const HitCounts &mainThreads,
                                       HitCountsScaling &scaling, qint64 totalCores,
                                       qint64 coresPerProcess, DataScope::Enum scope) const;

private:
    // What the steps read of the phylum for every sample, by storage index
    // and in the orders they walk, taken once: the calculator scales every
    // sample of a run. The orders are held as shared copies, so that the
    // phylum's lists are known unchanged while they share the same data.
    struct Facts
    {
        enum Flag : quint8 {
            Reclaimable = 1,
            IncludesSleeping = 2,
            Stretchable = 4,
        };
        QVector<CategoryRef> categories;
        QVector<CategoryRef> timeGlyphOrder;
        QVector<CategoryRef> sleepingPriority;
        std::vector<CategoryRef> byStorage;
        std::vector<quint8> flags;
        std::vector<int> categoryIndex;
        std::vector<int> glyphIndex;
        std::vector<int> glyphHint;
        std::vector<int> sleepingIndex;
        // The priority order, each factor 1.0: every sample's sleeping
        // table starts from it and shares its categories (and their hash).
        CategoryTable<double> sleepingOnes;
        bool usable = false;
        // For a phylum of at most 64 categories whose two other orders hold
        // each category at most once: each category's place in the three
        // orders by storage index (-1: not in it), so that a sample's few
        // categories with hits are visited in each order by the bits of one
        // word, and the others, which add nothing, are passed over.
        std::vector<int> categoryRank;
        std::vector<int> glyphRank;
        std::vector<int> sleepingRank;
        bool few = false;
    };
    static Facts factsOf(const CategoryPhylum &phylum);
    bool factsHold() const;
    void stretchFromDense(const Facts &facts, const double *a, const double *s,
                          const double *am, const double *sm, const double *fs, int *at,
                          HitCountsScaling &scaling, qint64 totalCores, qint64 coresPerProcess,
                          DataScope::Enum scope) const;
    void calculateFew(const HitCounts &allThreads, const HitCounts &mainThreads,
                      HitCountsScaling &scaling, qint64 totalCores, qint64 coresPerProcess,
                      DataScope::Enum scope) const;
    void calculateFromFacts(const HitCounts &allThreads, const HitCounts &mainThreads,
                            HitCountsScaling &scaling, qint64 totalCores, qint64 coresPerProcess,
                            DataScope::Enum scope) const;

    const CategoryPhylum &mPhylum;
    Facts mFacts;
};
