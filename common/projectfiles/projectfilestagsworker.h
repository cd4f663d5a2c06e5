#pragma once

#include "common/projectfiles/projectfilesindex.h"

#include <QObject>
#include <QVariant>

#include <memory>

// Assembles the tags of one load on the index's tags thread, batch by batch
// as the load task reads the tags file, so that the GUI thread only swaps
// in the finished table.
//
// Batches are QVariantMultiMaps: file path -> IndexEntry, one per symbol,
// plus the load's id under "####loadTagsIndexTaskId####". The final result
// holds "loadTagsIndexTaskId" and "filesInTagsIndex".
class ProjectFilesIndexTagsWorker : public QObject
{
    Q_OBJECT

public:
    ProjectFilesIndexTagsWorker();
    ~ProjectFilesIndexTagsWorker() override;

    int currentLoadId() const { return mCurrentLoadId; }
    // The table under construction; null when none.
    const TagsIndex *buildingIndex() const { return mBuildingIndex.get(); }

public slots:
    void indexingStarted(int loadTagsIndexTaskId);
    // The index's file completion words as they stand now: a finished load
    // merges its names with the last words sent.
    void setFileWords(const QStringList &fileWords);
    void receivePartialTags(const QVariant &result);
    void receiveLoadTagsFinished(const QVariant &results, bool success);

signals:
    // Sent just before tagsIndexComplete: the load's names for the
    // completers, sorted here rather than on the GUI thread.
    void tagNamesSorted(int loadTagsIndexTaskId, const QStringList &names);
    // Sent between tagNamesSorted and tagsIndexComplete once file words
    // were given: the combined completions of those words (as sent) and
    // the load's names, so that the GUI thread only swaps them in.
    void completionsMerged(int loadTagsIndexTaskId, const QStringList &fileWords,
                           const QStringList &fileAndFunctions);
    void tagsIndexComplete(int loadTagsIndexTaskId, const QStringList &filesInTagsIndex,
                           const TagsIndex &tagsIndex);
    // Every other end of a load: nothing is sent for it, so the index
    // learns here that the load is over.
    void tagsLoadEnded(int loadTagsIndexTaskId);

private:
    std::unique_ptr<TagsIndex> mBuildingIndex;
    int mCurrentLoadId = -1;
    QStringList mFileWords;
    bool mHasFileWords = false;
};
