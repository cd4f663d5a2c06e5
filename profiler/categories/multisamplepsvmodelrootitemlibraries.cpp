// The root's per-library accounts, filled while the library model is built
// on its root, and the library totals asked of that root afterwards.

#include "profiler/categories/multisamplepsvmodelrootitem.h"

namespace {

// The property tag of a library total in the cache.
constexpr int LibraryTotalProperty = 6;

bool includesSleeping(const CategoryRef &category)
{
    return !category.isNull() && category->includeSleepingCores();
}

} // namespace

void MultiSamplePSVModelRootItem::addHitsForLibrary(
    const QString &library, const HitCounts &cores, const HitCounts &mainThreads,
    const SparseArray<SampleHitCounts> &perSampleCores,
    const SparseArray<SampleHitCounts> &perSampleMainThreads,
    const SparseArray<HitCounts> &perSampleRegionsCores,
    const SparseArray<HitCounts> &perSampleRegionsMainThreads)
{
    mLibraryHitCounts[library].addHitsForFrame(
        cores, mainThreads, perSampleCores, perSampleMainThreads, perSampleRegionsCores,
        perSampleRegionsMainThreads, uncategorisedHitsCategory());
    // A total asked before this frame came would now be short of it.
    if (mLibraryTotalsCache.isEmpty())
        return;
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
        mLibraryTotalsScalings.clear();
        mLibraryTotalsScalingRoot = scaling;
        mLibraryTotalsScalingGeneration = scaling->mScalingGeneration;
    }
    const LibraryTotalsKey key {library, int(scope), LibraryTotalProperty};
    const auto cached = mLibraryTotalsCache.constFind(key);
    if (cached != mLibraryTotalsCache.constEnd())
        return cached.value();

    // Summed in full precision: truncating after every sample would lose up
    // to a hit per sample. Whoever shows a whole count truncates once. Per
    // sample the sums are those of the hit counts' scaled child hits
    // (HitCounts::totalScaled...ChildHitsWhenNotTreatChildTimeAsSelf), with
    // the factors read from the dense layout.
    double active = 0;
    double sleeping = 0;
    const auto counts = mLibraryHitCounts.constFind(library);
    if (counts != mLibraryHitCounts.constEnd()) {
        const QVector<HitCountsScaling> &scalings = top->perSampleScaling(scope);
        const DenseScalings &factors = denseScalings(*top, scope);
        const CategoryPhylum *phylum = top->mPhylum;
        const int n = factors.categories;
        counts->forEachPerSampleTotal(scope, [&](qint32 i, const HitCounts &h) {
            if (i < 0 || i >= factors.samples)
                return; // no scaling for the sample: its hits count 0
            const double *activeFactors = factors.active.constData() + qint64(i) * n;
            const double *sleepingFactors = factors.sleeping.constData() + qint64(i) * n;
            double sampleActive = 0;
            double sampleSleeping = 0;
            for (const auto &entry : h.mActiveSelfAndChildHits) {
                const qint64 hits
                    = entry.category == h.category ? entry.value - h.activeSelfHits : entry.value;
                const int k = phylum ? phylum->storageIndexOf(entry.category) : -1;
                const double factor = k >= 0
                    ? activeFactors[k]
                    : scalings.at(i).activeHitsScaleFactor.value(entry.category);
                sampleActive += factor * double(hits);
            }
            for (const auto &entry : h.mSleepingSelfAndChildHits) {
                const qint64 hits
                    = entry.category == h.category ? entry.value - h.sleepingSelfHits : entry.value;
                const int k = phylum ? phylum->storageIndexOf(entry.category) : -1;
                const double factor = k >= 0
                    ? sleepingFactors[k]
                    : scalings.at(i).sleepingHitScaleFactor.value(entry.category);
                const double scaled = factor * double(hits);
                if (includesSleeping(entry.category))
                    sampleActive += scaled;
                else
                    sampleSleeping += scaled;
            }
            active += sampleActive;
            sleeping += sampleSleeping;
        });
    }
    const double total = active + sleeping;
    mLibraryTotalsCache.insert(key, total);
    return total;
}

const MultiSamplePSVModelRootItem::DenseScalings &
MultiSamplePSVModelRootItem::denseScalings(const MultiSamplePSVModelRootItem &top,
                                           DataScope::Enum scope) const
{
    const auto found = mLibraryTotalsScalings.constFind(int(scope));
    if (found != mLibraryTotalsScalings.constEnd())
        return found.value();
    DenseScalings dense;
    const QVector<HitCountsScaling> &scalings = top.perSampleScaling(scope);
    const CategoryPhylum *phylum = top.mPhylum;
    dense.categories = phylum ? phylum->categories().size() : 0;
    dense.samples = scalings.size();
    dense.active.fill(0.0, dense.categories * dense.samples);
    dense.sleeping.fill(0.0, dense.categories * dense.samples);
    for (int i = 0; i < dense.samples && phylum; ++i) {
        // A category without a factor counts 0, as in the scalings' tables;
        // of two entries of one category the first holds, as there.
        const auto spread = [&](const CategoryTable<double> &table, QVector<double> &to) {
            double *row = to.data() + qint64(i) * dense.categories;
            for (int e = table.size() - 1; e >= 0; --e) {
                const int k = phylum->storageIndexOf(table.at(e).category);
                if (k >= 0)
                    row[k] = table.at(e).value;
            }
        };
        spread(scalings.at(i).activeHitsScaleFactor, dense.active);
        spread(scalings.at(i).sleepingHitScaleFactor, dense.sleeping);
    }
    return mLibraryTotalsScalings.insert(int(scope), dense).value();
}
