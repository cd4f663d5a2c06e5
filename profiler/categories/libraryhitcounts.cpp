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

// Marks the samples where the source holds a non-empty element, within the
// target's size (a fold puts the others nowhere).
void markHeld(std::vector<quint64> &held, const SparseArray<HitCounts> &source, qint32 size)
{
    if (held.empty() && size > 0)
        held.assign(size_t((qint64(size) + 63) / 64), 0);
    for (const auto &run : source.runs()) {
        const HitCounts *in = run.elements.data();
        const qint32 count
            = qint32(std::min<qint64>(qint64(run.elements.size()), qint64(size) - run.start));
        for (qint32 i = 0; i < count; ++i) {
            if (!in[i].isEmpty()) {
                const size_t index = size_t(run.start + i);
                held[index / 64] |= quint64(1) << (index % 64);
            }
        }
    }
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
    // So do the region arrays, once region hits come.
    if (!perSampleRegionsCores.runs().empty())
        mPerSampleRegionsCores.coverAllIndices();
    if (!perSampleRegionsMainThreads.runs().empty())
        mPerSampleRegionsMainThreads.coverAllIndices();
    HitCounts::addHitsAsChildHits(mCores, cores, category);
    HitCounts::addHitsAsChildHits(mMainThreads, mainThreads, category);
    markHeld(mHeldCores, perSampleCores, mPerSampleCores.size());
    markHeld(mHeldMainThreads, perSampleMainThreads, mPerSampleMainThreads.size());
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
