/*
 * Gathers the tags of one load into a table and sends it off when the load finishes.
 * indexingStarted() opens the table, receivePartialTags() fills it with batches of the current
 * load, and receiveLoadTagsFinished() emits the names, the completions and the table, in that
 * order, or just the end of the load.
 */
#include "common/projectfiles/projectfilestagsworker.h"

#include "common/streams/logger.h"

#include <QDebug>

namespace {

const QString batchIdKey = QStringLiteral("####loadTagsIndexTaskId####");

QVariantMultiMap toMultiMap(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QVariantMultiMap>())
        return value.value<QVariantMultiMap>();
    if (value.canConvert<QVariantMultiMap>())
        return value.value<QVariantMultiMap>();
    // Anything else counts as an empty batch or result.
    return QVariantMultiMap();
}

IndexEntry toEntry(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<IndexEntry>())
        return value.value<IndexEntry>();
    if (value.canConvert<IndexEntry>())
        return value.value<IndexEntry>();
    return IndexEntry();
}

} // namespace

ProjectFilesIndexTagsWorker::ProjectFilesIndexTagsWorker() = default;

ProjectFilesIndexTagsWorker::~ProjectFilesIndexTagsWorker() = default;

void ProjectFilesIndexTagsWorker::indexingStarted(int loadTagsIndexTaskId)
{
    // A table left from an earlier load is replaced, and that load's late batches no longer match
    // the id.
    mCurrentLoadId = loadTagsIndexTaskId;
    mBuildingIndex = std::make_unique<TagsIndex>();
}

void ProjectFilesIndexTagsWorker::setFileWords(const QStringList &fileWords)
{
    mFileWords = fileWords;
    // A flag of its own, so that an empty word list also counts as given.
    mHasFileWords = true;
}

void ProjectFilesIndexTagsWorker::receivePartialTags(const QVariant &result)
{
    if (!mBuildingIndex)
        return;
    const QVariantMultiMap batch = toMultiMap(result);
    const auto id = batch.constFind(batchIdKey);
    if (id != batch.constEnd()) {
        if (id.value().toInt() != mCurrentLoadId)
            return;
    } else {
        // A batch without an id is reported but still added below.
        qWarning() << "void ProjectFilesIndexTagsWorker::receivePartialTags(QVariant)"
                   << "received message without task id";
    }
    // The map is sorted by key, so a file's entries are adjacent and the inner loop advances
    // through them: three entries of one file and two of another take two table lookups, not five.
    for (auto it = batch.constBegin(); it != batch.constEnd();) {
        const QString &file = it.key();
        if (file == batchIdKey) {
            ++it;
            continue;
        }
        QMultiMap<QString, IndexEntry> &entries = (*mBuildingIndex)[file];
        for (; it != batch.constEnd() && it.key() == file; ++it) {
            const IndexEntry entry = toEntry(it.value());
            entries.insert(entry.name.toLower(), entry);
        }
    }
}

void ProjectFilesIndexTagsWorker::receiveLoadTagsFinished(const QVariant &results, bool success)
{
    if (!success) {
        // The partial table stays until the next load starts.
        emit tagsLoadEnded(mCurrentLoadId);
        return;
    }
    const QVariantMultiMap finish = toMultiMap(results);
    const int id = finish.value(QStringLiteral("loadTagsIndexTaskId"), 0).toInt();
    // A finish with another id leaves the table alone: if load 4 ends while 5 is being built, only
    // the end of 4 is reported. A missing id reads as 0.
    if (!mBuildingIndex || mBuildingIndex->isEmpty() || id != mCurrentLoadId) {
        emit tagsLoadEnded(id);
        return;
    }
    const QStringList files = finish.value(QStringLiteral("filesInTagsIndex")).toStringList();
    const QStringList names = ProjectFilesIndex::sortedTagNames(*mBuildingIndex);
    emit tagNamesSorted(mCurrentLoadId, names);
    if (mHasFileWords)
        emit completionsMerged(mCurrentLoadId, mFileWords,
                               ProjectFilesIndex::mergedCompletions(mFileWords, names));
    emit tagsIndexComplete(mCurrentLoadId, files, *mBuildingIndex);
    // Only after the emit, which passes the table by reference. Further batches are then ignored
    // until indexingStarted().
    mBuildingIndex.reset();
}
