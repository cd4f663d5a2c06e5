#pragma once

#include "profiler/categories/datascope.h"
#include "profiler/categories/hitcounts.h"
#include "profiler/categories/sparsearray.h"

#include <QSet>
#include <QString>
#include <QStringList>

// What one library of the library model accounts for: the hits of the
// frames through which the program enters it (its own code and everything
// it calls from there), in total and per sample, from the per-core and the
// main-thread counts, and the libraries it calls directly and that call it
// directly (by display name). The arrays take their size from the first
// frame added.
class LibraryHitCounts
{
public:
    LibraryHitCounts() = default;

    // One entry frame's hits, added as child hits under the category; the
    // region arrays under the null category.
    void addHitsForFrame(const HitCounts &cores, const HitCounts &mainThreads,
                         const SparseArray<HitCounts> &perSampleCores,
                         const SparseArray<HitCounts> &perSampleMainThreads,
                         const SparseArray<HitCounts> &perSampleRegionsCores,
                         const SparseArray<HitCounts> &perSampleRegionsMainThreads,
                         const CategoryRef &category);

    void addDirectChildLibrary(const QString &library) { mDirectChildLibraries.insert(library); }
    void addDirectParentLibrary(const QString &library) { mDirectParentLibraries.insert(library); }
    // Sorted case-sensitively: upper-case initials first.
    QStringList directChildLibraries() const;
    QStringList directParentLibraries() const;

    const SparseArray<HitCounts> &unscaledPerSampleTotalHitCounts(DataScope::Enum scope) const;
    const SparseArray<HitCounts> &
    unscaledPerSampleRegionsTotalHitCounts(DataScope::Enum scope) const;

private:
    HitCounts mCores;
    HitCounts mMainThreads;
    SparseArray<HitCounts> mPerSampleCores;
    SparseArray<HitCounts> mPerSampleMainThreads;
    SparseArray<HitCounts> mPerSampleRegionsCores;
    SparseArray<HitCounts> mPerSampleRegionsMainThreads;
    QSet<QString> mDirectChildLibraries;
    QSet<QString> mDirectParentLibraries;
};
