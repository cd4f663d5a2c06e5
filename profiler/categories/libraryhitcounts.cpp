#include "profiler/categories/libraryhitcounts.h"

#include "profiler/categories/persamplefold.h"

#include <algorithm>

namespace {

void addPerSample(SparseArray<HitCounts> &to, const SparseArray<HitCounts> &from,
                  const CategoryRef &category)
{
    to.foldFrom(from, [&category](HitCounts &target, const HitCounts &source) {
        HitCounts::addHitsAsChildHits(target, source, category);
    });
}

// As addPerSample, marking the sample of every element folded into: the
// fold touches each one anyway, a walk of its own over the source would
// fetch them twice. The array spans its samples in one run from the start
// (coverAllIndices), so an element's sample is its place in that run (any
// run is looked in all the same); the elements past the array's end land
// elsewhere and are not marked.
void addPerSampleMarked(SparseArray<HitCounts> &to, const SparseArray<SampleHitCounts> &from,
                        const CategoryRef &category, std::vector<quint64> &held)
{
    if (held.empty() && to.size() > 0)
        held.assign(size_t((qint64(to.size()) + 63) / 64), 0);
    HitCounts scratch;
    to.foldFrom(from, [&](HitCounts &target, const SampleHitCounts &source) {
        HitCounts::addHitsAsChildHits(target, source.plain(scratch), category);
        const auto at = reinterpret_cast<quintptr>(&target);
        for (const auto &run : to.runs()) {
            const auto first = reinterpret_cast<quintptr>(run.elements.data());
            if (at < first || at >= first + run.elements.size() * sizeof(HitCounts))
                continue;
            const size_t index = size_t(run.start) + size_t((at - first) / sizeof(HitCounts));
            if (index / 64 < held.size())
                held[index / 64] |= quint64(1) << (index % 64);
            return;
        }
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
                                       const SparseArray<SampleHitCounts> &perSampleCores,
                                       const SparseArray<SampleHitCounts> &perSampleMainThreads,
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
    // So do the region arrays, once region hits come.
    if (!perSampleRegionsCores.runs().empty())
        mPerSampleRegionsCores.coverAllIndices();
    if (!perSampleRegionsMainThreads.runs().empty())
        mPerSampleRegionsMainThreads.coverAllIndices();
    HitCounts::addHitsAsChildHits(mCores, cores, category);
    HitCounts::addHitsAsChildHits(mMainThreads, mainThreads, category);
    addPerSampleMarked(mPerSampleCores, perSampleCores, category, mHeldCores);
    addPerSampleMarked(mPerSampleMainThreads, perSampleMainThreads, category, mHeldMainThreads);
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
