#pragma once

#include "profiler/categories/datascope.h"

#include <QHash>
#include <QString>

#include <memory>

class MultiSamplePSVModelRootItem;

// What the library view shows: the library model (one item per library
// under its root) and, per library display name, the root of the
// library's entry points. It owns all of these roots.
class LibraryTabModel
{
public:
    // An empty library model and no entry points.
    LibraryTabModel();
    LibraryTabModel(MultiSamplePSVModelRootItem *libraryModel,
                    QHash<QString, MultiSamplePSVModelRootItem *> entryPointModels);
    ~LibraryTabModel();

    LibraryTabModel(const LibraryTabModel &) = delete;
    LibraryTabModel &operator=(const LibraryTabModel &) = delete;

    MultiSamplePSVModelRootItem *libraryModel() const { return mLibraryModel.get(); }
    // Null for a library without entry points.
    MultiSamplePSVModelRootItem *libraryEntryPointModel(const QString &library) const;
    // The library with the most time from its entry points on, and the one
    // with the most time in its own code; on a tie the one met first among
    // the library model's items; null without items.
    QString mostSignificantTotalTimeLibrary(DataScope::Enum scope) const;
    QString mostSignificantSelfTimeLibrary(DataScope::Enum scope) const;

    // Rescales every owned root.
    void setCoresPerProcess(int coresPerProcess);
    // 0 without a library model.
    int numCoresPerProcess() const;

private:
    std::unique_ptr<MultiSamplePSVModelRootItem> mLibraryModel;
    QHash<QString, MultiSamplePSVModelRootItem *> mEntryPointModels;
};
