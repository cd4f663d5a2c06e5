#pragma once

#include "profiler/categories/datascope.h"
#include "profiler/categories/hitcounts.h"
#include "profiler/categories/samplehitcounts.h"
#include "profiler/categories/sparsearray.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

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
                         const SparseArray<SampleHitCounts> &perSampleCores,
                         const SparseArray<SampleHitCounts> &perSampleMainThreads,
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

    // Calls visit(index, hits) for every non-empty per-sample total of the
    // scope, in index order, as a walk over the array would. The arrays span
    // every sample, most of them empty for a library busy in one phase; only
    // the samples an entry frame had hits in are looked at.
    template<typename Visit>
    void forEachPerSampleTotal(DataScope::Enum scope, Visit visit) const
    {
        const SparseArray<HitCounts> &array = unscaledPerSampleTotalHitCounts(scope);
        const std::vector<quint64> &held
            = scope == DataScope::MainThreadOnly ? mHeldMainThreads : mHeldCores;
        const auto &runs = array.runs();
        size_t run = 0;
        for (size_t word = 0; word < held.size(); ++word) {
            for (quint64 bits = held[word]; bits != 0; bits &= bits - 1) {
                const qint32 index = qint32(word * 64 + size_t(__builtin_ctzll(bits)));
                while (run < runs.size() && runs[run].lastIndex() < index)
                    ++run;
                if (run == runs.size())
                    return;
                if (runs[run].start > index)
                    continue;
                const HitCounts &hits = runs[run].elements[size_t(index - runs[run].start)];
                if (!hits.isEmpty())
                    visit(index, hits);
            }
        }
    }

private:
    HitCounts mCores;
    HitCounts mMainThreads;
    SparseArray<HitCounts> mPerSampleCores;
    SparseArray<HitCounts> mPerSampleMainThreads;
    SparseArray<HitCounts> mPerSampleRegionsCores;
    SparseArray<HitCounts> mPerSampleRegionsMainThreads;
    // One bit per sample of the two total arrays: set where an entry
    // frame's hits were folded in, so every non-empty total is marked.
    std::vector<quint64> mHeldCores;
    std::vector<quint64> mHeldMainThreads;
    QSet<QString> mDirectChildLibraries;
    QSet<QString> mDirectParentLibraries;
};
