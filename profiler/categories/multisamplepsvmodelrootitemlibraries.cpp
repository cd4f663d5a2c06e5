// The root's per-library accounts, filled while the library model is built
// on its root, and the library totals asked of that root afterwards.

#include "profiler/categories/multisamplepsvmodelrootitem.h"

namespace {

// The property tag of a library total in the cache.
constexpr int LibraryTotalProperty = 6;

const HitCountsScaling &scalingAt(const QVector<HitCountsScaling> &scalings, qint32 index)
{
    static const HitCountsScaling invalid;
    return index >= 0 && index < scalings.size() ? scalings.at(index) : invalid;
}

} // namespace

void MultiSamplePSVModelRootItem::addHitsForLibrary(
    const QString &library, const HitCounts &cores, const HitCounts &mainThreads,
    const SparseArray<HitCounts> &perSampleCores, const SparseArray<HitCounts> &perSampleMainThreads,
    const SparseArray<HitCounts> &perSampleRegionsCores,
    const SparseArray<HitCounts> &perSampleRegionsMainThreads)
{
    mLibraryHitCounts[library].addHitsForFrame(cores, mainThreads, perSampleCores,
                                               perSampleMainThreads, perSampleRegionsCores,
                                               perSampleRegionsMainThreads,
                                               uncategorisedHitsCategory());
    // A total asked before this frame came would now be short of it.
    for (const DataScope::Enum scope :
         {DataScope::Threads, DataScope::OpenMP, DataScope::MainThreadOnly})
        mLibraryTotalsCache.remove(LibraryTotalsKey {library, int(scope), LibraryTotalProperty});
}

void MultiSamplePSVModelRootItem::registerDirectChildLibrary(const QString &caller,
                                                             const QString &callee)
{
    mLibraryHitCounts[caller].addDirectChildLibrary(callee);
    mLibraryHitCounts[callee].addDirectParentLibrary(caller);
}

LibraryHitCounts MultiSamplePSVModelRootItem::libraryHitCounts(const QString &library) const
{
    return mLibraryHitCounts.value(library);
}

double MultiSamplePSVModelRootItem::libraryTotalHits(const QString &library,
                                                     DataScope::Enum scope) const
{
    // The scalings are those of the top root's scaling root; a total cached
    // under earlier ones (other cores per process) no longer holds.
    const MultiSamplePSVModelRootItem *top = getRoot();
    const MultiSamplePSVModelRootItem *scaling = top->mScalingRoot ? top->mScalingRoot : top;
    if (scaling != mLibraryTotalsScalingRoot
        || scaling->mScalingGeneration != mLibraryTotalsScalingGeneration) {
        mLibraryTotalsCache.clear();
        mLibraryTotalsScalingRoot = scaling;
        mLibraryTotalsScalingGeneration = scaling->mScalingGeneration;
    }
    const LibraryTotalsKey key {library, int(scope), LibraryTotalProperty};
    const auto cached = mLibraryTotalsCache.constFind(key);
    if (cached != mLibraryTotalsCache.constEnd())
        return cached.value();

    // Summed in full precision: truncating after every sample would lose up
    // to a hit per sample. Whoever shows a whole count truncates once.
    double active = 0;
    double sleeping = 0;
    const auto counts = mLibraryHitCounts.constFind(library);
    if (counts != mLibraryHitCounts.constEnd()) {
        const SparseArray<HitCounts> &perSample = counts->unscaledPerSampleTotalHitCounts(scope);
        const QVector<HitCountsScaling> &scalings = top->perSampleScaling(scope);
        for (auto it = perSample.begin(); it != perSample.end(); ++it) {
            const HitCountsScaling &at = scalingAt(scalings, it.index());
            active += HitCounts::totalScaledActiveChildHitsWhenNotTreatChildTimeAsSelf(*it, at);
            sleeping += HitCounts::totalScaledSleepingChildHitsWhenNotTreatChildTimeAsSelf(*it, at);
        }
    }
    const double total = active + sleeping;
    mLibraryTotalsCache.insert(key, total);
    return total;
}
