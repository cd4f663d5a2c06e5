/*
 * Presents a tree of file nodes through Qt's model interface, while a gatherer on its own thread
 * reads the disk. setRootPath() chooses the directory and fetchMore() queues its listing; the
 * results come back to the model's thread as posted calls that change the tree. Nothing is listed
 * until setRootPath() has been called once. Rows are counted over a node's visible names, not over
 * all its children, so a change of root or filters ends in resortAll(). The gatherer's thread must
 * have ended before the private part is destroyed, as its reports reach into it.
 */
#include "remotefilesystemmodel.h"

#include "remotefileinfogatherer.h"
#include "remotefilesystemmodel_p.h"

#include "common/utils/threadhandoff.h"

#include <QPersistentModelIndex>

typedef RemoteFileSystemModelPrivate::QFileSystemNode Node;

namespace {

// Installed once by the host program before any model exists.
RemoteFileInfoGathererHandler *g_gathererHandler = nullptr;

} // namespace

// A QDir built from an empty string reports its path as ".", which setRootPath() takes as the sign
// that no root has been set.
RemoteFileSystemModelPrivate::RemoteFileSystemModelPrivate(RemoteFileSystemModel *model)
    : q(model), rootDir(QString())
{
}

RemoteFileSystemModelPrivate::~RemoteFileSystemModelPrivate()
{
    if (sortWatcher) {
        // The worker sorts copies; its answer is no longer wanted.
        sortWatcher->disconnect();
        // Disconnected beforehand, so no finished signal can reach a model that is half gone; the
        // wait then lets the watcher be deleted with no work pending.
        sortWatcher->waitForFinished();
        delete sortWatcher;
    }
}

// Needs fileInfoGatherer to be set, since most connections start from it.
void RemoteFileSystemModelPrivate::init()
{
    qRegisterMetaType<QList<QPair<QString, QFileInfo> > >("QList<QPair<QString,QFileInfo> >");
    // The gatherer reports from its thread. Its listings and updates come
    // over as marked calls: the copies of the lists that a queued connection
    // makes inside Qt would be unordered, to the sanitizer, with the reads
    // here. They are posted to the gatherer, which lives on this thread and
    // stops its own before it goes, so that a call still posted then goes
    // with it; a report it sends on this thread is taken at once.
    RemoteFileInfoGatherer *const gatherer = fileInfoGatherer;
    // Direct, so the lambda runs on the thread that emits, the gatherer's own for its listings. It
    // may only copy and post there; the tree is touched later, on the model's thread.
    QObject::connect(
        gatherer, &RemoteFileInfoGatherer::newListOfFiles, gatherer,
        [this, gatherer](const QString &directory, const QStringList &files) {
            ThreadHandOff::invokeMethod(
                gatherer, [this, directory, files] { _q_directoryChanged(directory, files); });
        },
        Qt::DirectConnection);
    QObject::connect(
        gatherer, &RemoteFileInfoGatherer::updates, gatherer,
        [this, gatherer](const QString &path, const QList<QPair<QString, QFileInfo>> &updates) {
            ThreadHandOff::invokeMethod(
                gatherer, [this, path, updates] { _q_fileSystemChanged(path, updates); });
        },
        Qt::DirectConnection);
    QObject::connect(fileInfoGatherer, SIGNAL(nameResolved(QString,QString)),
                     q, SLOT(_q_resolvedName(QString,QString)));
    // Emitted on the gatherer's thread while the model lives on another, so the automatic
    // connection queues it.
    QObject::connect(fileInfoGatherer, SIGNAL(directoryLoaded(QString)),
                     q, SIGNAL(directoryLoaded(QString)));
    QObject::connect(&delayedSortTimer, SIGNAL(timeout()), q, SLOT(_q_performDelayedSort()),
                     Qt::QueuedConnection);
    reportTimer.setSingleShot(true);
    QObject::connect(&reportTimer, &QTimer::timeout, q, [this] { processPendingReports(); },
                     Qt::QueuedConnection);
}

RemoteFileSystemModel::RemoteFileSystemModel(QObject *parent)
    : QAbstractItemModel(parent), d_ptr(new RemoteFileSystemModelPrivate(this))
{
    Q_D(RemoteFileSystemModel);
    // A handler that returns null falls through to the built-in gatherer, so the rest of the model
    // can use the pointer without a check. The model is passed as Qt parent, which gives it the
    // ownership.
    if (g_gathererHandler)
        d->fileInfoGatherer = g_gathererHandler->createRemoteFileInfoGatherer(this);
    if (!d->fileInfoGatherer)
        d->fileInfoGatherer = new RemoteFileInfoGatherer(this);
    d->delayedSortTimer.setSingleShot(true);
    d->init();
}

RemoteFileSystemModel::~RemoteFileSystemModel()
{
    // The gatherer's thread may be inside an override of a handler's
    // gatherer: it ends before any of it goes. The private part goes first;
    // the gatherer follows as a child object.
    d_ptr->fileInfoGatherer->stop();
    d_ptr.reset();
}

// Read only when a model is constructed: existing models keep the gatherer they have. Null brings
// back the built-in one for later models.
void RemoteFileSystemModel::setRemoteFileInfoGathererHandler(RemoteFileInfoGathererHandler *handler)
{
    g_gathererHandler = handler;
}

RemoteFileInfoGathererHandler *RemoteFileSystemModel::remoteFileInfoGathererHandler()
{
    return g_gathererHandler;
}

// Goes from row to place in the visible names, from there to the name, and by the name to the
// child node.
QModelIndex RemoteFileSystemModel::index(int row, int column, const QModelIndex &parent) const
{
    Q_D(const RemoteFileSystemModel);
    if (row < 0 || column < 0 || row >= rowCount(parent) || column >= columnCount(parent))
        return QModelIndex();
    Node *parentNode = d->node(parent);
    // parent() uses the same call to turn a place back into a row, so the mapping must be its own
    // inverse, as a reversal of the order is.
    const int location = d->translateVisibleLocation(parentNode, row);
    Node *child = parentNode->children.value(parentNode->visibleNames().value(location));
    if (!child)
        return QModelIndex();
    // The index carries a bare pointer to the node, so it must not be used once the node has been
    // deleted.
    return createIndex(row, column, child);
}

QModelIndex RemoteFileSystemModel::index(const QString &path, int column) const
{
    Q_D(const RemoteFileSystemModel);
    const QModelIndex idx = d->index(d->node(path, false));
    // Other columns are reached as siblings in the same row; an invalid index is handed back
    // unchanged.
    if (idx.isValid() && idx.column() != column)
        return idx.sibling(idx.row(), column);
    return idx;
}

QModelIndex RemoteFileSystemModel::parent(const QModelIndex &child) const
{
    Q_D(const RemoteFileSystemModel);
    if (!child.isValid() || child.model() != this)
        return QModelIndex();
    Node *childNode = d->node(child);
    Node *parentNode = childNode->parent;
    // Children of the invisible root are top-level entries, and Qt expects an invalid parent for
    // them.
    if (!parentNode || parentNode == &d->root)
        return QModelIndex();
    Node *grandParent = parentNode->parent;
    const int location = grandParent->visibleLocation(parentNode->fileName);
    // A parent that is not among the visible names has no row, so no index can be made for it.
    if (location == -1)
        return QModelIndex();
    // Column 0, because only that column has children: rowCount() gives 0 for a parent in any
    // other.
    return createIndex(d->translateVisibleLocation(grandParent, location), 0, parentNode);
}

int RemoteFileSystemModel::rowCount(const QModelIndex &parent) const
{
    Q_D(const RemoteFileSystemModel);
    if (parent.column() > 0)
        return 0;
    return d->node(parent)->visibleNames().count();
}

int RemoteFileSystemModel::columnCount(const QModelIndex &parent) const
{
    return (parent.column() > 0) ? 0 : 4;
}

// A directory answers true even if it is empty or not listed yet, so a view can offer to open it
// without waiting for the disk.
bool RemoteFileSystemModel::hasChildren(const QModelIndex &parent) const
{
    Q_D(const RemoteFileSystemModel);
    if (parent.column() > 0)
        return false;
    if (!parent.isValid())
        return true;
    return d->node(parent)->isDir();
}

// Returns at once: the request is only queued, and rows appear when the gatherer reports.
void RemoteFileSystemModel::fetchMore(const QModelIndex &parent)
{
    Q_D(RemoteFileSystemModel);
    if (!d->setRootPathCalled)
        return;
    Node *indexNode = d->node(parent);
    if (indexNode->populatedChildren)
        return;
    // Set when the request is made, not when the answer comes, so a view that asks again meanwhile
    // does not queue a second listing.
    indexNode->populatedChildren = true;
    d->fileInfoGatherer->list(filePath(parent));
}

bool RemoteFileSystemModel::canFetchMore(const QModelIndex &parent) const
{
    Q_D(const RemoteFileSystemModel);
    return !d->node(parent)->populatedChildren;
}

// Moves the model to another directory and returns its index. An empty path means the list of
// drives, for which the index is invalid. A path that does not exist leaves the present root in
// place and returns that one's index.
QModelIndex RemoteFileSystemModel::setRootPath(const QString &newPath)
{
    Q_D(RemoteFileSystemModel);
    QString target = newPath;
    if (!newPath.isEmpty())
        target = QDir::cleanPath(QDir::fromNativeSeparators(newPath));
    // Set before the early returns, so that fetchMore() works from the first call on, even if that
    // call changes nothing.
    d->setRootPathCalled = true;

    if ((!newPath.isEmpty() && target.isEmpty()) || d->rootDir.path() == target)
        return d->index(d->node(rootPath(), true));

    const bool showDrives = target.isEmpty() || target == myComputer().toString();
    if (!showDrives && !QDir(target).exists())
        return d->index(d->node(rootPath(), true));

    const QString oldRoot = rootPath();
    // Either value means that there is no directory to leave: an empty path is the drive list, "."
    // a root never set.
    if (!oldRoot.isEmpty() && oldRoot != QLatin1String(".")) {
        d->fileInfoGatherer->removePath(oldRoot);
        // The old root is no longer watched, so its nodes may go stale. Clearing the flag makes a
        // return list it again: going from /a to /b and back to /a would otherwise stop at the
        // check in fetchMore().
        d->node(oldRoot, true)->populatedChildren = false;
    }

    d->rootDir = QDir(target);
    QModelIndex newRootIndex;
    // setPath() keeps the path empty, whereas the constructor above turned an empty target into
    // ".".
    if (showDrives)
        d->rootDir.setPath(QString());
    else
        newRootIndex = d->index(d->node(d->rootDir.path(), true));
    // For the drives the index is invalid and its file path empty, which the gatherer answers with
    // the drive list.
    fetchMore(newRootIndex);
    emit rootPathChanged(target);
    d->resortAll();
    return newRootIndex;
}

QString RemoteFileSystemModel::rootPath() const
{
    Q_D(const RemoteFileSystemModel);
    return d->rootDir.path();
}

QDir RemoteFileSystemModel::rootDirectory() const
{
    Q_D(const RemoteFileSystemModel);
    // The filters go on a copy; the model's own rootDir is used for its path alone.
    QDir dir(d->rootDir);
    dir.setNameFilters(nameFilters());
    dir.setFilter(filter());
    return dir;
}

void RemoteFileSystemModel::setIconProvider(QFileIconProvider *provider)
{
    Q_D(RemoteFileSystemModel);
    d->fileInfoGatherer->setIconProvider(provider);
}

QFileIconProvider *RemoteFileSystemModel::iconProvider() const
{
    Q_D(const RemoteFileSystemModel);
    return d->fileInfoGatherer->iconProvider();
}

void RemoteFileSystemModel::setFilter(QDir::Filters filters)
{
    Q_D(RemoteFileSystemModel);
    if (d->filters == filters)
        return;
    d->filters = filters;
    // Rebuilds the name patterns for the case sensitivity and resorts.
    setNameFilters(nameFilters());
}

QDir::Filters RemoteFileSystemModel::filter() const
{
    Q_D(const RemoteFileSystemModel);
    return d->filters;
}

void RemoteFileSystemModel::setResolveSymlinks(bool enable)
{
    Q_D(RemoteFileSystemModel);
    d->fileInfoGatherer->setResolveSymlinks(enable);
}

bool RemoteFileSystemModel::resolveSymlinks() const
{
    Q_D(const RemoteFileSystemModel);
    return d->fileInfoGatherer->resolveSymlinks();
}

// Changes no rows and sends no signal; permissions() applies the flag whenever it is asked.
void RemoteFileSystemModel::setReadOnly(bool enable)
{
    Q_D(RemoteFileSystemModel);
    d->readOnly = enable;
}

bool RemoteFileSystemModel::isReadOnly() const
{
    Q_D(const RemoteFileSystemModel);
    return d->readOnly;
}

void RemoteFileSystemModel::setNameFilterDisables(bool enable)
{
    Q_D(RemoteFileSystemModel);
    if (d->nameFilterDisables == enable)
        return;
    d->nameFilterDisables = enable;
    d->resortAll();
}

bool RemoteFileSystemModel::nameFilterDisables() const
{
    Q_D(const RemoteFileSystemModel);
    return d->nameFilterDisables;
}

// Patterns have the case sensitivity built in, which is why setFilter() comes through here too.
// The new list replaces the old one, and an empty list leaves no patterns.
void RemoteFileSystemModel::setNameFilters(const QStringList &filters)
{
    Q_D(RemoteFileSystemModel);
    if (!d->bypassFilters.isEmpty()) {
        // Keep the directories that views still point into visible.
        d->bypassFilters.clear();
        // Held as a persistent index so that the root is in the list taken next, even if no view
        // points at it.
        const QPersistentModelIndex rootIndex(index(rootPath()));
        const QModelIndexList persistent = persistentIndexList();
        for (const QModelIndex &idx : persistent) {
            Node *node = d->node(idx);
            while (node) {
                // A marked node had its ancestors marked by the same walk, so the rest can be
                // skipped: after /a/b, the walk from /a/c ends at /a.
                if (d->bypassFilters.contains(node))
                    break;
                // A file is not marked itself, but the walk goes on to the directories above it.
                if (node->isDir())
                    d->bypassFilters[node] = true;
                node = node->parent;
            }
        }
    }

    d->nameFilterWildcards = filters;
    d->nameFilters.clear();
    const QRegularExpression::PatternOptions options = (d->filters & QDir::CaseSensitive)
        ? QRegularExpression::NoPatternOption
        : QRegularExpression::CaseInsensitiveOption;
    for (const QString &wildcard : filters)
        d->nameFilters.append(QRegularExpression(
            QRegularExpression::wildcardToRegularExpression(wildcard), options));
    d->resortAll();
}

QStringList RemoteFileSystemModel::nameFilters() const
{
    Q_D(const RemoteFileSystemModel);
    return d->nameFilterWildcards;
}

QString RemoteFileSystemModel::filePath(const QModelIndex &index) const
{
    Q_D(const RemoteFileSystemModel);
    const QString path = d->filePath(index);
    if (d->fileInfoGatherer->resolveSymlinks() && !path.isEmpty() && isDir(index)) {
        const Node *node = d->node(index);
        if (node->isSymLink() && d->resolvedSymLinks.contains(path)) {
            const QString canonical = QFileInfo(path).canonicalFilePath();
            if (!canonical.isEmpty())
                return canonical;
        }
    }
    return path;
}

// Joins the node names from the top down. As the top node is itself named "/", a local path gets a
// doubled slash: "/", "home", "u" gives "//home/u". Code that compares paths has to allow for
// this.
QString RemoteFileSystemModelPrivate::filePath(const QModelIndex &index) const
{
    if (!index.isValid())
        return QString();
    QStringList path;
    QModelIndex idx = index;
    while (idx.isValid()) {
        path.prepend(node(idx)->fileName);
        idx = q->parent(idx);
    }
    return QDir::fromNativeSeparators(path.join(QLatin1Char('/')));
}

bool RemoteFileSystemModel::isDir(const QModelIndex &index) const
{
    Q_D(const RemoteFileSystemModel);
    // The invalid index is the invisible root, which holds the top-level entries and so counts as
    // a directory.
    if (!index.isValid())
        return true;
    const Node *n = d->node(index);
    if (n->hasInformation())
        return n->isDir();
    // With no report from the gatherer yet, the file system is asked here, on the caller's thread,
    // which can block on a slow disk.
    return QFileInfo(filePath(index)).isDir();
}

qint64 RemoteFileSystemModel::size(const QModelIndex &index) const
{
    Q_D(const RemoteFileSystemModel);
    if (!index.isValid())
        return 0;
    return d->node(index)->size();
}

QString RemoteFileSystemModel::type(const QModelIndex &index) const
{
    Q_D(const RemoteFileSystemModel);
    if (!index.isValid())
        return QString();
    return d->node(index)->type();
}

QDateTime RemoteFileSystemModel::lastModified(const QModelIndex &index) const
{
    Q_D(const RemoteFileSystemModel);
    if (!index.isValid())
        return QDateTime();
    return d->node(index)->lastModified();
}

QFile::Permissions RemoteFileSystemModelPrivate::readOnlyPermissions(QFile::Permissions permissions)
{
    // A read-only model never offers writing, whatever the disk says.
    return permissions & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup
                           | QFile::WriteOther);
}

// Only the write bits are masked, so in a read-only model rw-r--r-- is given as r--r--r--.
QFile::Permissions RemoteFileSystemModel::permissions(const QModelIndex &index) const
{
    Q_D(const RemoteFileSystemModel);
    const QFile::Permissions p = d->node(index)->permissions();
    return d->readOnly ? RemoteFileSystemModelPrivate::readOnlyPermissions(p) : p;
}

QString RemoteFileSystemModel::fileName(const QModelIndex &index) const
{
    Q_D(const RemoteFileSystemModel);
    return d->name(index);
}

// Goes through data(), so a caller gets the icon that a view shows for the same index.
QIcon RemoteFileSystemModel::fileIcon(const QModelIndex &index) const
{
    return qvariant_cast<QIcon>(data(index, Qt::DecorationRole));
}

QFileInfo RemoteFileSystemModel::fileInfo(const QModelIndex &index) const
{
    Q_D(const RemoteFileSystemModel);
    const Node *node = d->node(index);
    // A node that has not been reported on yet gives an empty QFileInfo; the disk is not asked.
    return node->info ? node->info->fileInfo : QFileInfo();
}

// A later report for the same path replaces the earlier one. filePath() tests only whether the
// path is present and works out the target itself.
void RemoteFileSystemModelPrivate::_q_resolvedName(const QString &fileName, const QString &resolvedName)
{
    resolvedSymLinks[fileName] = resolvedName;
}

#include "moc_remotefilesystemmodel.cpp"
