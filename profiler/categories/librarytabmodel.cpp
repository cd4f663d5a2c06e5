/*
 * Holds one tree of libraries and, by library name, a tree for each library's entry points, and
 * answers which library weighs most in total or self time. Both questions run through one search
 * over the library items under the root, differing only in the measure passed in. A change of the
 * core count goes to every tree, and the sums cached in its nodes are then dropped. The model owns
 * the trees and deletes them.
 */
#include "profiler/categories/librarytabmodel.h"

#include "profiler/categories/multisamplepsvmodelrootitem.h"

#include <QSet>

#include <vector>

namespace {

// The library items, in their order under the library model's root.
std::vector<const MultiSamplePSVModelItem *> libraryItems(const MultiSamplePSVModelRootItem *root)
{
    // The pointers are borrowed from the tree, so the list must not outlive it. A null root gives
    // an empty list.
    std::vector<const MultiSamplePSVModelItem *> items;
    if (!root)
        return items;
    for (int i = 0, n = root->childCount(); i < n; ++i) {
        const PSVModelItem *child = root->childAt(i);
        // This test must come before the cast below: the static_cast checks nothing at run time
        // and is valid only for items that aren't plain.
        if (child->isPlainPSVModelItem())
            continue;
        const LUMPSVModelItem *item
            = static_cast<const BaseLUMPSVModelItem *>(child)->asLUMPSVModelItem();
        if (item && item->isMultiSamplePSVModelItem())
            items.push_back(static_cast<const MultiSamplePSVModelItem *>(item));
    }
    return items;
}

// The library of the first item with the greatest measure.
template<typename Measure>
QString mostSignificant(const MultiSamplePSVModelRootItem *root, Measure measure)
{
    const MultiSamplePSVModelItem *best = nullptr;
    double bestHits = 0;
    for (const MultiSamplePSVModelItem *item : libraryItems(root)) {
        const double hits = measure(*item);
        // The first item is taken whatever its measure, so a library is named even if all are 0.
        // Ties keep the earlier item: measures 3, 7, 7 pick the second.
        if (!best || hits > bestHits) {
            best = item;
            bestHits = hits;
        }
    }
    return best ? best->library() : QString();
}

// Cached sums of every node below the root were scaled with the factors of
// before.
void dropCachedHits(const MultiSamplePSVModelItem *root)
{
    // An explicit stack replaces recursion, so a deep call tree can't exhaust the thread's stack.
    // The root's own cache is cleared too.
    std::vector<const MultiSamplePSVModelItem *> work {root};
    while (!work.empty()) {
        const MultiSamplePSVModelItem *node = work.back();
        work.pop_back();
        node->clearCachedHits();
        for (int i = 0, n = node->childCount(); i < n; ++i) {
            const PSVModelItem *child = node->childAt(i);
            if (child->isPlainPSVModelItem())
                continue;
            const LUMPSVModelItem *item
                = static_cast<const BaseLUMPSVModelItem *>(child)->asLUMPSVModelItem();
            if (item && item->isMultiSamplePSVModelItem())
                work.push_back(static_cast<const MultiSamplePSVModelItem *>(item));
        }
    }
}

} // namespace

LibraryTabModel::LibraryTabModel()
    : mLibraryModel(new MultiSamplePSVModelRootItem())
{
}

LibraryTabModel::LibraryTabModel(MultiSamplePSVModelRootItem *libraryModel,
                                 QHash<QString, MultiSamplePSVModelRootItem *> entryPointModels)
    : mLibraryModel(libraryModel)
    , mEntryPointModels(std::move(entryPointModels))
{
}

LibraryTabModel::~LibraryTabModel()
{
    // A root handed in under two names is still deleted once.
    QSet<MultiSamplePSVModelRootItem *> roots;
    for (MultiSamplePSVModelRootItem *root : qAsConst(mEntryPointModels))
        roots.insert(root);
    mEntryPointModels.clear();
    qDeleteAll(roots);
    mLibraryModel.reset();
}

MultiSamplePSVModelRootItem *LibraryTabModel::libraryEntryPointModel(const QString &library) const
{
    // Null for a library without an entry; a tree returned here stays owned by this model.
    return mEntryPointModels.value(library);
}

QString LibraryTabModel::mostSignificantTotalTimeLibrary(DataScope::Enum scope) const
{
    const MultiSamplePSVModelRootItem *root = mLibraryModel.get();
    // A null root is never dereferenced here, since the search then has no items to measure.
    return mostSignificant(root, [root, scope](const MultiSamplePSVModelItem &item) {
        return root->libraryTotalHits(item.library(), scope);
    });
}

QString LibraryTabModel::mostSignificantSelfTimeLibrary(DataScope::Enum scope) const
{
    return mostSignificant(mLibraryModel.get(), [scope](const MultiSamplePSVModelItem &item) {
        return item.getTotalCombinedHits(scope);
    });
}

void LibraryTabModel::setCoresPerProcess(int coresPerProcess)
{
    // Roots that share another root's scalings are rescaled with it; their
    // nodes' cached sums go here all the same.
    if (mLibraryModel) {
        mLibraryModel->setCoresPerProcess(coresPerProcess);
        // Dropped after the new count is set, so sums cached up to then don't survive it.
        dropCachedHits(mLibraryModel.get());
    }
    for (MultiSamplePSVModelRootItem *root : qAsConst(mEntryPointModels)) {
        if (!root)
            continue;
        root->setCoresPerProcess(coresPerProcess);
        dropCachedHits(root);
    }
}

int LibraryTabModel::numCoresPerProcess() const
{
    return mLibraryModel ? mLibraryModel->numCoresPerProcess() : 0;
}
