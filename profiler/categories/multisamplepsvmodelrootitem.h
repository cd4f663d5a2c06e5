#pragma once

#include "profiler/categories/libraryhitcounts.h"
#include "profiler/categories/multisamplepsvmodelitem.h"

#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QVariant>
#include <QVector>

#include <algorithm>

class CategoryPhylum;
class FootprintCategoryPhylum;
class LibraryTabModel;
struct ExternalCodeContext;
class RegionsCategorisationPolicy;
class RegionsCategoryPhylum;
class Sample;

// The root of the call tree merged over a range of samples of one profile:
// the top node, and what the whole tree shares: the numbers of samples,
// processes and cores per process, the per-sample scalings of every data
// scope, the category phyla, two switches read from the suite settings and
// the totals of the per-line metrics.
//
// Every scaled query of the tree's nodes uses the scalings of the root's
// scaling root: the root itself unless it was built to share another's.
// A root is built and used by one thread at a time.
class MultiSamplePSVModelRootItem : public MultiSamplePSVModelItem
{
public:
    // Merges the call trees of samples first to last (both included) of the
    // list. Stops after the sample it is at when the progress is cancelled,
    // unfinished (default scalings): the caller then discards the root. A
    // sample without a call tree throws Exception* (Sample::psv), and the
    // part-built root is freed on the way out.
    MultiSamplePSVModelRootItem(int numProcesses, const QList<Sample *> &samples, int first,
                                int last, QSharedPointer<RegionsCategoryPhylum> regions,
                                QSharedPointer<FootprintCategoryPhylum> footprints,
                                MultiSamplePSVModelProgress *progress,
                                MultiSamplePSVModelRootItem *scalingRoot = nullptr);
    // The same over samples held in variants, each copied out while its tree
    // is merged.
    MultiSamplePSVModelRootItem(int numProcesses, const QList<QVariant> &samples, int first,
                                int last, QSharedPointer<RegionsCategoryPhylum> regions,
                                QSharedPointer<FootprintCategoryPhylum> footprints,
                                MultiSamplePSVModelProgress *progress);
    // One sample, no processes, no data: the root of an empty model.
    MultiSamplePSVModelRootItem();
    // A new root above the given root, which becomes its only child and
    // takes the new root as its scaling root.
    explicit MultiSamplePSVModelRootItem(MultiSamplePSVModelRootItem &child);
    ~MultiSamplePSVModelRootItem() override;

    void constructionInit(MultiSamplePSVModelProgress *progress);
    void constructionFinalise(MultiSamplePSVModelProgress *progress);
    // Recomputes the six scaling vectors; only on a root that is its own
    // scaling root.
    void calculateCoreScaling();
    void setCoresPerProcess(int coresPerProcess);

    int numSamples() const { return mNumSamples; }
    int numProcesses() const { return mNumProcesses; }
    int numCoresPerProcess() const { return int(mCoresPerProcess); }
    qint64 totalAvailableCores() const { return qint64(mNumProcesses) * mCoresPerProcess; }

    qint64 maximumPotentialGlobalHits(DataScope::Enum scope) const override;
    bool isRootItem() const override { return true; }
    bool isRegionsDataEnabled() const override { return mRegionsDataEnabled; }
    bool isRootNode() const override { return parent() == nullptr; }
    MultiSamplePSVModelRootItem *getRoot() override;
    const MultiSamplePSVModelRootItem *getRoot() const override;

    bool isFrameIdentificationDisabled() const { return mFrameIdentificationDisabled; }
    bool isUseRawDisplayNamesEnabled() const { return mRawDisplayNames; }
    bool isRestructured() const { return mRestructured; }
    QSharedPointer<RegionsCategoryPhylum> regionsCategories() const { return mRegions; }
    QSharedPointer<FootprintCategoryPhylum> footprintCategories() const { return mFootprints; }

    const QVector<HitCountsScaling> &perSampleScaling(DataScope::Enum scope) const;
    const QVector<HitCountsScaling> &perSampleScalingStretchComputeAndMpi() const;
    const QVector<HitCountsScaling> &perSampleIdentityScaling() const;
    const QVector<HitCountsScaling> &perSampleRegionsScaling(DataScope::Enum scope) const;

    LineMetrics totalMainThreadLineMetrics() const { return mTotalMainThreadLineMetrics; }
    LineMetrics totalActiveCoreLineMetrics() const { return mTotalActiveCoreLineMetrics; }
    void mergeTotalMainThreadLineMetrics(const LineMetrics &metrics);
    void mergeTotalActiveCoreLineMetrics(const LineMetrics &metrics);

    void flagOmpRegionSetFromPatternMatching() { mOmpRegionSetFromPatternMatching = true; }
    bool hasOmpRegionSetFromPatternMatching() const { return mOmpRegionSetFromPatternMatching; }
    bool hasOmpHits() const;

    // Categorises the whole tree from the root down, "NONE" standing for
    // the parent's category; both arguments may be null.
    void calculateCategorisedHits(const RegionsCategorisationPolicy *policy,
                                  MultiSamplePSVModelProgress *progress);
    using MultiSamplePSVModelItem::calculateCategorisedHits;

    // The settings and the project files index's answers of the external
    // code grouping come taken on the GUI thread (ExternalCodeContext::take).
    void restructure(double insignificantFraction, const ExternalCodeContext &external,
                     DataScope::Enum scope,
                     MultiSamplePSVModelRootItem **ompRegionTree,
                     MultiSamplePSVModelRootItem **functionsModel,
                     LibraryTabModel **libraryTabModel, const RegionsCategorisationPolicy *policy,
                     MultiSamplePSVModelProgress *progress);
    // The insignificance fraction as the percentage text the restructuring
    // shows, and the hits a node needs to count as significant.
    static QString insignificanceText(double fraction);
    static qint64 insignificanceThreshold(double totalChildHits, double fraction);
    // Makes this root the program's main entry point (older profiles name
    // none): the entry point itself when it has a file and line, else the
    // busiest child's function and file at the entry point's line.
    void legacySetAsEntryPoint(const Position &entryPoint);

private:
    // An empty root over the same processes, samples, phyla and cores per
    // process, for a model derived from this tree.
    MultiSamplePSVModelRootItem *newDerivedRoot() const;
    // Steps shared by the constructors from samples, before any is merged.
    void initialise(int numProcesses, int numSamples, QSharedPointer<RegionsCategoryPhylum> regions,
                    QSharedPointer<FootprintCategoryPhylum> footprints,
                    MultiSamplePSVModelRootItem *scalingRoot);
    // Merges the call trees of the range in order; false when the progress
    // was cancelled. Trees that stay for the whole build are told apart by
    // their address, so that a repeated one is merged from a plan, and
    // consecutive ones met for the first time are merged in blocks.
    template<typename TreeOf>
    bool addSamples(int count, MultiSamplePSVModelProgress *progress, bool treesStay,
                    TreeOf treeOf);

    const CategoryPhylum *mPhylum = nullptr;
    qint32 mNumSamples = 0;
    qint32 mNumProcesses = 0;
    qint64 mCoresPerProcess = 1;
    MultiSamplePSVModelRootItem *mScalingRoot = nullptr;
    QVector<HitCountsScaling> mThreadsScaling;
    QVector<HitCountsScaling> mOpenMPScaling;
    QVector<HitCountsScaling> mMainThreadScaling;
    QVector<HitCountsScaling> mRegionsThreadsScaling;
    QVector<HitCountsScaling> mRegionsOpenMPScaling;
    QVector<HitCountsScaling> mRegionsMainThreadScaling;
    bool mRestructured = false;
    bool mFrameIdentificationDisabled = false;
    bool mRawDisplayNames = false;
    LineMetrics mTotalActiveCoreLineMetrics;
    LineMetrics mTotalMainThreadLineMetrics;
    bool mOmpRegionSetFromPatternMatching = false;
    bool mRegionsDataEnabled = false;
    QSharedPointer<RegionsCategoryPhylum> mRegions;
    QSharedPointer<FootprintCategoryPhylum> mFootprints;

    // ---- library accounts ----
public:
    // Books one entry frame's hits into the library's account (made on
    // first use) under the uncategorised category.
    void addHitsForLibrary(const QString &library, const HitCounts &cores,
                           const HitCounts &mainThreads,
                           const SparseArray<SampleHitCounts> &perSampleCores,
                           const SparseArray<SampleHitCounts> &perSampleMainThreads,
                           const SparseArray<HitCounts> &perSampleRegionsCores,
                           const SparseArray<HitCounts> &perSampleRegionsMainThreads);
    void registerDirectChildLibrary(const QString &caller, const QString &callee);
    // A copy; an empty account for a library without one.
    LibraryHitCounts libraryHitCounts(const QString &library) const;
    // The library's scaled child hits from its entry points, summed in full
    // precision under the current scalings of the top root's scaling root;
    // cached until those scalings are computed again.
    double libraryTotalHits(const QString &library, DataScope::Enum scope) const;

private:
    struct LibraryTotalsKey
    {
        QString library;
        int scope;
        int property;
        friend bool operator<(const LibraryTotalsKey &a, const LibraryTotalsKey &b)
        {
            if (a.library != b.library)
                return a.library < b.library;
            if (a.scope != b.scope)
                return a.scope < b.scope;
            return a.property < b.property;
        }
    };
    // One scope's per-sample scale factors laid out by sample and category
    // storage index, so that sums over many libraries read them in order
    // instead of searching each sample's tables.
    struct DenseScalings
    {
        QVector<double> active;
        QVector<double> sleeping;
        int categories = 0;
        int samples = 0;
    };
    // Of the top root's scalings of the scope, made on first use.
    const DenseScalings &denseScalings(const MultiSamplePSVModelRootItem &top,
                                       DataScope::Enum scope) const;

    QHash<QString, LibraryHitCounts> mLibraryHitCounts;
    mutable QMap<LibraryTotalsKey, double> mLibraryTotalsCache;
    mutable QHash<int, DenseScalings> mLibraryTotalsScalings;
    // The scalings the cache was filled under: whose, and which of their
    // computations.
    mutable const MultiSamplePSVModelRootItem *mLibraryTotalsScalingRoot = nullptr;
    mutable quint64 mLibraryTotalsScalingGeneration = 0;
    // Counts this root's computations of its scalings.
    quint64 mScalingGeneration = 0;
};
