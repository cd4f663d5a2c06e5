#include "profiler/categories/libraryhitcounts.h"

#include <algorithm>

namespace {

void addPerSample(SparseArray<HitCounts> &to, const SparseArray<HitCounts> &from,
                  const CategoryRef &category)
{
    to.foldFrom(from, [&category](HitCounts &target, const HitCounts &source) {
        HitCounts::addHitsAsChildHits(target, source, category);
    });
}

QStringList sorted(const QSet<QString> &names)
{
    QStringList list = names.values();
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

void LibraryHitCounts::addHitsForFrame(const HitCounts &cores, const HitCounts &mainThreads,
                                       const SparseArray<HitCounts> &perSampleCores,
                                       const SparseArray<HitCounts> &perSampleMainThreads,
                                       const SparseArray<HitCounts> &perSampleRegionsCores,
                                       const SparseArray<HitCounts> &perSampleRegionsMainThreads,
                                       const CategoryRef &category)
{
    if (perSampleCores.size() != 0 && mPerSampleCores.size() == 0) {
        const qint32 size = perSampleCores.size();
        mPerSampleCores = SparseArray<HitCounts>(size);
        mPerSampleMainThreads = SparseArray<HitCounts>(size);
        mPerSampleRegionsCores = SparseArray<HitCounts>(size);
        mPerSampleRegionsMainThreads = SparseArray<HitCounts>(size);
        // Every entry frame of the library folds into these two.
        mPerSampleCores.coverAllIndices();
        mPerSampleMainThreads.coverAllIndices();
    }
    HitCounts::addHitsAsChildHits(mCores, cores, category);
    HitCounts::addHitsAsChildHits(mMainThreads, mainThreads, category);
    addPerSample(mPerSampleCores, perSampleCores, category);
    addPerSample(mPerSampleMainThreads, perSampleMainThreads, category);
    addPerSample(mPerSampleRegionsCores, perSampleRegionsCores, CategoryRef());
    addPerSample(mPerSampleRegionsMainThreads, perSampleRegionsMainThreads, CategoryRef());
}

QStringList LibraryHitCounts::directChildLibraries() const
{
    return sorted(mDirectChildLibraries);
}

QStringList LibraryHitCounts::directParentLibraries() const
{
    return sorted(mDirectParentLibraries);
}

const SparseArray<HitCounts> &
LibraryHitCounts::unscaledPerSampleTotalHitCounts(DataScope::Enum scope) const
{
    return scope == DataScope::MainThreadOnly ? mPerSampleMainThreads : mPerSampleCores;
}

const SparseArray<HitCounts> &
LibraryHitCounts::unscaledPerSampleRegionsTotalHitCounts(DataScope::Enum scope) const
{
    return scope == DataScope::MainThreadOnly ? mPerSampleRegionsMainThreads
                                              : mPerSampleRegionsCores;
}
