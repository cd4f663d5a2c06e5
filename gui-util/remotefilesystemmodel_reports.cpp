// How the file system model takes the gatherer's reports: updates of
// entries and complete listings of directories, a large report in slices.

#include "remotefilesystemmodel_p.h"

#include "remotefileinfogatherer.h"

#include <QElapsedTimer>
#include <QSet>

#include <algorithm>

typedef RemoteFileSystemModelPrivate::QFileSystemNode Node;

namespace {

// Updates applied in one go; a larger report is sliced.
const int reportSlice = 500;
// Updates of a queued report applied between two looks at the clock.
const int queuedSlice = 100;
// Names of a listing marked between two looks at the clock.
const int listedSlice = 2000;
// How long one pass of the event loop may spend on pending reports.
const int reportBudgetMs = 10;

// Whether a report brings nothing new about an entry: the same kind, size,
// permissions, display type and modification time (so that a file changed
// on disk is shown anew).
bool sameInformation(const Node *node, const ExtendedFileInformation &b, qint64 modified)
{
    const QFileInfo &x = node->info->fileInfo;
    const QFileInfo &y = b.fileInfo;
    return x == y && node->info->displayType == b.displayType && x.permissions() == y.permissions()
        && x.size() == y.size() && x.isDir() == y.isDir() && x.isFile() == y.isFile()
        && x.isSymLink() == y.isSymLink() && node->modifiedTime() == modified;
}

} // namespace

void RemoteFileSystemModelPrivate::_q_fileSystemChanged(const QString &path,
                                                        const QList<QPair<QString, QFileInfo> > &updates)
{
    if (!reportsWait() && updates.count() <= reportSlice) {
        applyUpdates(path, updates, 0, updates.count());
        return;
    }
    PendingReport report;
    report.path = path;
    report.updates = updates;
    pendingReports.append(report);
    scheduleReports();
}

void RemoteFileSystemModelPrivate::_q_directoryChanged(const QString &directory, const QStringList &files)
{
    if (!reportsWait() && files.count() <= listedSlice) {
        applyListing(directory, files);
        return;
    }
    PendingReport report;
    report.path = directory;
    report.listing = files;
    report.isListing = true;
    pendingReports.append(report);
    scheduleReports();
}

bool RemoteFileSystemModelPrivate::reportsWait() const
{
    return !pendingReports.isEmpty() || sortJob.active;
}

void RemoteFileSystemModelPrivate::scheduleReports()
{
    if (!sortJob.active && !reportTimer.isActive())
        reportTimer.start(0);
}

void RemoteFileSystemModelPrivate::processPendingReports()
{
    QElapsedTimer spent;
    spent.start();
    while (!pendingReports.isEmpty() && !sortJob.active && spent.elapsed() < reportBudgetMs) {
        if (pendingReports.first().isListing) {
            if (applyListingSlice(pendingReports.first()))
                pendingReports.removeFirst();
            continue;
        }
        // The report stays queued while it is applied, so that reports
        // arriving meanwhile keep their place behind it.
        const int end = qMin(queuedSlice, pendingReports.first().updates.count());
        {
            const PendingReport report = pendingReports.first();
            applyUpdates(report.path, report.updates, 0, end);
        }
        // What is applied is let go of now, a slice at a time, rather than
        // all at once with the report.
        QList<QPair<QString, QFileInfo> > &updates = pendingReports.first().updates;
        if (end == updates.count())
            pendingReports.removeFirst();
        else
            updates.erase(updates.begin(), updates.begin() + end);
    }
    if (!pendingReports.isEmpty()) {
        scheduleReports();
    } else if (sortAfterReports) {
        sortAfterReports = false;
        delayedSort();
    }
}

void RemoteFileSystemModelPrivate::applyUpdates(const QString &path,
                                                const QList<QPair<QString, QFileInfo> > &allUpdates,
                                                int begin, int end)
{
    QStringList rowsToUpdate;
    QStringList newFiles;
    QSet<QString> newFileSet; // a report may name an entry twice
    Node *parentNode = node(path, false);
    const QModelIndex parentIndex = index(parentNode);
    const bool caseSensitive = parentNode->caseSensitive();

    for (int i = begin; i < end; ++i) {
        const auto &update = allUpdates.at(i);
        QString fileName = update.first;
        qint64 modified = 0;
        const ExtendedFileInformation info = fileInfoGatherer->takeInfo(update.second, &modified);
        Node *child = parentNode->children.value(fileName);
        if (!child && !caseSensitive) {
            const QString lower = fileName.toLower();
            for (auto it = parentNode->children.constBegin(); it != parentNode->children.constEnd(); ++it) {
                if (it.key().toLower() == lower) {
                    child = it.value();
                    break;
                }
            }
            if (child && child->fileName != fileName) {
                // Take the name as reported; the key follows the entry name.
                const int location = parentNode->visibleLocation(child->fileName);
                parentNode->children.remove(child->fileName);
                child->fileName = fileName;
                parentNode->children.insert(fileName, child);
                if (location >= 0)
                    parentNode->replaceVisibleAt(location, fileName);
            }
        }
        if (!child)
            child = addNode(parentNode, fileName, info.fileInfo);

        if (RemoteFileSystemModelPrivate::entrySize(info.fileInfo) == -1 && !info.fileInfo.isSymLink()) {
            if (newFileSet.remove(fileName))
                newFiles.removeOne(fileName);
            removeNode(parentNode, fileName);
            continue;
        }
        if (!child->hasInformation() || !sameInformation(child, info, modified)) {
            child->populate(info, modified);
            ++treeGeneration;
            bypassFilters.remove(child);
            if (filtersAcceptsNode(child)) {
                if (!child->isVisible) {
                    if (!newFileSet.contains(fileName)) {
                        newFileSet.insert(fileName);
                        newFiles.append(fileName);
                    }
                } else {
                    rowsToUpdate.append(fileName);
                }
            } else if (child->isVisible) {
                removeVisibleFile(parentNode, parentNode->visibleLocation(fileName));
            } else if (newFileSet.remove(fileName)) {
                newFiles.removeOne(fileName);
            }
        }
    }

    std::sort(rowsToUpdate.begin(), rowsToUpdate.end());
    if (!isHiddenByFilter(parentNode, parentIndex)) {
        QString previous;
        for (const QString &name : qAsConst(rowsToUpdate)) {
            if (name == previous)
                continue;
            previous = name;
            const int location = parentNode->visibleLocation(name);
            if (location >= 0 && parentNode->visibleNames().at(location) == name) {
                const int row = translateVisibleLocation(parentNode, location);
                emit q->dataChanged(q->index(row, 0, parentIndex), q->index(row, 3, parentIndex));
            }
        }
    }

    if (!newFiles.isEmpty())
        addVisibleFiles(parentNode, newFiles);
    if (!newFiles.isEmpty() || (sortColumn != 0 && !rowsToUpdate.isEmpty())) {
        forceSort = true;
        delayedSort();
    }
}

void RemoteFileSystemModelPrivate::applyListing(const QString &directory, const QStringList &files)
{
    PendingReport listing;
    listing.path = directory;
    listing.listing = files;
    listing.isListing = true;
    while (!applyListingSlice(listing)) {
    }
}

bool RemoteFileSystemModelPrivate::applyListingSlice(PendingReport &listing)
{
    Node *parentNode = node(listing.path, false);
    if (parentNode->children.isEmpty())
        return true;
    // Every listed child is marked; the unmarked ones are gone.
    if (listing.stamp == 0)
        listing.stamp = ++listingStamp;
    // The names marked are let go of at once, a slice at a time.
    const int end = qMin(listedSlice, listing.listing.count());
    for (int i = 0; i < end; ++i) {
        Node *child = parentNode->children.value(listing.listing.at(i));
        if (child && child->listingStamp != listing.stamp) {
            child->listingStamp = listing.stamp;
            ++listing.marked;
        }
    }
    listing.listing.erase(listing.listing.begin(), listing.listing.begin() + end);
    if (!listing.listing.isEmpty())
        return false;
    if (listing.marked == parentNode->children.count())
        return true;
    QStringList toRemove;
    for (auto it = parentNode->children.constBegin(); it != parentNode->children.constEnd(); ++it) {
        if (it.value()->listingStamp != listing.stamp)
            toRemove.append(it.value()->fileName);
    }
    for (const QString &name : qAsConst(toRemove))
        removeNode(parentNode, name);
    return true;
}
