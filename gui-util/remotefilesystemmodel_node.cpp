// Entries of the file system model: the node tree, its visible names, and
// the private lookups, filters and sorting that work on it.

#include "remotefilesystemmodel_p.h"

#include "remotefileinfogatherer.h"

#include <QCoreApplication>

#include <algorithm>

#ifdef Q_OS_MACOS
#include <unistd.h>
#endif

typedef RemoteFileSystemModelPrivate::QFileSystemNode Node;

Node::~QFileSystemNode()
{
    qDeleteAll(children);
    delete info;
}

bool Node::isDir() const
{
    if (info)
        return facts().dir;
    return !children.isEmpty();
}

const Node::Facts &Node::facts() const
{
    if (!factsKnown) {
        const QFileInfo &fi = info->fileInfo;
        cachedFacts = {fi.isDir(), fi.isFile(), fi.isSymLink(), fi.isHidden(),
                       RemoteFileSystemModelPrivate::entrySize(fi)};
        factsKnown = true;
    }
    return cachedFacts;
}

qint64 RemoteFileSystemModelPrivate::entrySize(const QFileInfo &fi)
{
    qint64 result = -1;
    if (fi.isDir())
        result = 0;
    else if (fi.isFile())
        result = fi.size();
    if (!fi.exists() && !fi.isSymLink())
        result = -1;
    return result;
}

QFile::Permissions Node::permissions() const
{
    return info ? info->fileInfo.permissions() : QFile::Permissions();
}

QDateTime Node::lastModified() const
{
    return info ? info->fileInfo.lastModified() : QDateTime();
}

bool Node::caseSensitive() const
{
    if (!info)
        return false;
#ifdef Q_OS_MACOS
    const QByteArray native = QFile::encodeName(info->fileInfo.absoluteFilePath());
    return pathconf(native.constData(), _PC_CASE_SENSITIVE) == 1;
#else
    return true;
#endif
}

void Node::populate(const ExtendedFileInformation &fileInfo)
{
    if (!info)
        info = new ExtendedFileInformation(fileInfo);
    else
        *info = fileInfo;
    factsKnown = false;
    modifiedKnown = false;
}

void Node::populate(const ExtendedFileInformation &fileInfo, qint64 modifiedTime)
{
    populate(fileInfo);
    modified = modifiedTime;
    modifiedKnown = true;
}

qint64 Node::modifiedTime() const
{
    if (!modifiedKnown) {
        modified = info ? info->fileInfo.lastModified().toMSecsSinceEpoch() : 0;
        modifiedKnown = true;
    }
    return modified;
}

int Node::visibleLocation(const QString &childName) const
{
    if (!positionsValid) {
        visiblePositions.clear();
        visiblePositions.reserve(visibleChildren.count());
        for (int i = 0; i < visibleChildren.count(); ++i)
            visiblePositions.insert(visibleChildren.at(i), i);
        positionsValid = true;
    }
    return visiblePositions.value(childName, -1);
}

void Node::appendVisible(const QString &childName)
{
    if (positionsValid && !visiblePositions.contains(childName))
        visiblePositions.insert(childName, visibleChildren.count());
    else
        positionsValid = false;
    visibleChildren.append(childName);
}

void Node::insertVisible(int position, const QString &childName)
{
    visibleChildren.insert(position, childName);
    positionsValid = false;
}

void Node::removeVisibleAt(int position)
{
    visibleChildren.removeAt(position);
    positionsValid = false;
    // Keep the descending-order row mapping consistent with the rows left.
    if (dirtyChildrenIndex > position)
        --dirtyChildrenIndex;
}

void Node::replaceVisibleAt(int position, const QString &childName)
{
    visibleChildren[position] = childName;
    positionsValid = false;
}

void Node::setVisibleChildren(const QStringList &names)
{
    visibleChildren = names;
    positionsValid = false;
}

void Node::setVisibleChildren(const QStringList &names, const QHash<QString, int> &positions,
                              QStringList *replacedNames, QHash<QString, int> *replacedPositions)
{
    *replacedNames = names;
    visibleChildren.swap(*replacedNames);
    *replacedPositions = positions;
    visiblePositions.swap(*replacedPositions);
    positionsValid = true;
}

Node *RemoteFileSystemModelPrivate::node(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != q)
        return const_cast<Node *>(&root);
    return static_cast<Node *>(index.internalPointer());
}

namespace {

Node *findChild(Node *parent, const QString &element)
{
    Node *child = parent->children.value(element);
    if (child || parent->caseSensitive())
        return child;
    const QString lower = element.toLower();
    for (auto it = parent->children.constBegin(); it != parent->children.constEnd(); ++it) {
        if (it.key().toLower() == lower)
            return it.value();
    }
    return nullptr;
}

} // namespace

Node *RemoteFileSystemModelPrivate::node(const QString &path, bool fetch) const
{
    auto *self = const_cast<RemoteFileSystemModelPrivate *>(this);
    Node *rootNode = const_cast<Node *>(&root);
    if (path.isEmpty() || path == q->myComputer().toString() || path.startsWith(QLatin1Char(':')))
        return rootNode;

    const QString absolutePath = (path == rootDir.path()) ? rootDir.absolutePath()
                                                          : QDir(path).absolutePath();
    QStringList elements = absolutePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // "/" is the local top-level entry, not the invisible root node: the
    // listing of "/" must land on that entry, or it would drop every other
    // top-level entry with its whole subtree.
    if (elements.isEmpty() && absolutePath != QLatin1String("/"))
        return rootNode;
    if (absolutePath.startsWith(QLatin1Char('/')))
        elements.prepend(QStringLiteral("/"));

    Node *parent = rootNode;
    for (const QString &element : qAsConst(elements)) {
        Node *child = findChild(parent, element);
        const bool alreadyExisted = child != nullptr;
        if (!child) {
            const QFileInfo info(absolutePath);
            if (!info.exists())
                return rootNode;
            child = self->addNode(parent, element, info);
            child->populate(fileInfoGatherer->getInfo(info));
        }
        if (!child->isVisible) {
            if (alreadyExisted && !fetch)
                return rootNode;
            self->addVisibleFiles(parent, QStringList(child->fileName));
            self->bypassFilters[child] = true;
        }
        parent = child;
    }
    return parent;
}

QModelIndex RemoteFileSystemModelPrivate::index(const Node *node) const
{
    Node *parentNode = node ? node->parent : nullptr;
    if (!node || node == &root || !parentNode || !node->isVisible)
        return QModelIndex();
    const int location = parentNode->visibleLocation(node->fileName);
    if (location < 0)
        return QModelIndex();
    const int row = translateVisibleLocation(parentNode, location);
    return q->createIndex(row, 0, const_cast<Node *>(node));
}

bool RemoteFileSystemModelPrivate::isHiddenByFilter(Node *indexNode, const QModelIndex &index) const
{
    return indexNode != &root && !index.isValid();
}

int RemoteFileSystemModelPrivate::translateVisibleLocation(Node *parent, int row) const
{
    if (sortOrder != Qt::DescendingOrder)
        return row;
    if (parent->dirtyChildrenIndex == -1)
        return parent->visibleNames().count() - row - 1;
    if (row < parent->dirtyChildrenIndex)
        return parent->dirtyChildrenIndex - row - 1;
    return row;
}

Node *RemoteFileSystemModelPrivate::addNode(Node *parentNode, const QString &fileName,
                                            const QFileInfo &info)
{
    auto *node = new Node(fileName, parentNode);
    node->populate(ExtendedFileInformation(info));
    parentNode->children.insert(fileName, node);
    ++treeGeneration;
    return node;
}

void RemoteFileSystemModelPrivate::addVisibleFiles(Node *parentNode, const QStringList &newFiles)
{
    if (newFiles.isEmpty())
        return;
    ++treeGeneration;
    const QModelIndex parent = index(parentNode);
    const bool indexHidden = isHiddenByFilter(parentNode, parent);
    const int count = parentNode->visibleNames().count();
    if (!indexHidden)
        q->beginInsertRows(parent, count, count + newFiles.count() - 1);
    if (parentNode->dirtyChildrenIndex == -1)
        parentNode->dirtyChildrenIndex = count;
    for (const QString &name : newFiles) {
        parentNode->appendVisible(name);
        if (Node *child = parentNode->children.value(name))
            child->isVisible = true;
    }
    if (!indexHidden)
        q->endInsertRows();
}

void RemoteFileSystemModelPrivate::forgetSubtree(Node *node)
{
    bypassFilters.remove(node);
    for (Node *child : qAsConst(node->children))
        forgetSubtree(child);
}

void RemoteFileSystemModelPrivate::removeNode(Node *parentNode, const QString &name)
{
    ++treeGeneration;
    const QModelIndex parent = index(parentNode);
    const bool indexHidden = isHiddenByFilter(parentNode, parent);
    const int location = parentNode->visibleLocation(name);
    const bool announce = location >= 0 && !indexHidden;
    if (announce) {
        const int row = translateVisibleLocation(parentNode, location);
        q->beginRemoveRows(parent, row, row);
    }
    if (Node *node = parentNode->children.take(name)) {
        forgetSubtree(node);
        delete node;
    }
    if (location >= 0)
        parentNode->removeVisibleAt(location);
    if (announce)
        q->endRemoveRows();
}

void RemoteFileSystemModelPrivate::removeVisibleFile(Node *parentNode, int location)
{
    if (location == -1)
        return;
    ++treeGeneration;
    const QModelIndex parent = index(parentNode);
    const bool indexHidden = isHiddenByFilter(parentNode, parent);
    if (!indexHidden) {
        const int row = translateVisibleLocation(parentNode, location);
        q->beginRemoveRows(parent, row, row);
    }
    const QString name = parentNode->visibleNames().at(location);
    if (Node *child = parentNode->children.value(name))
        child->isVisible = false;
    parentNode->removeVisibleAt(location);
    if (!indexHidden)
        q->endRemoveRows();
}

bool RemoteFileSystemModelPrivate::filtersAcceptsNode(const Node *node) const
{
    if (node->parent == &root || bypassFilters.contains(node))
        return true;
    if (!node->hasInformation())
        return false;

    const bool filterPermissions = (filters & QDir::PermissionMask)
        && (filters & QDir::PermissionMask) != QDir::PermissionMask;
    const bool hideDirs = !(filters & (QDir::Dirs | QDir::AllDirs));
    const bool hideFiles = !(filters & QDir::Files);
    const bool hideReadable = filterPermissions && !(filters & QDir::Readable);
    const bool hideWritable = filterPermissions && !(filters & QDir::Writable);
    const bool hideExecutable = filterPermissions && !(filters & QDir::Executable);
    const bool hideHidden = !(filters & QDir::Hidden);
    const bool hideSystem = !(filters & QDir::System);
    const bool hideSymlinks = (filters & QDir::NoSymLinks);
    const bool hideDot = (filters & QDir::NoDot) || (filters & QDir::NoDotDot);

    const bool isDot = node->fileName == QLatin1String(".");
    const bool isDotDot = node->fileName == QLatin1String("..");
    const QFileInfo &fi = node->info->fileInfo;
    if ((hideHidden && !(isDot || isDotDot) && node->isHidden())
        || (hideSystem && node->isSystem())
        || (hideDirs && node->isDir())
        || (hideFiles && node->isFile())
        || (hideSymlinks && node->isSymLink())
        || (hideReadable && fi.isReadable())
        || (hideWritable && fi.isWritable())
        || (hideExecutable && fi.isExecutable())
        || (hideDot && (isDot || isDotDot)))
        return false;

    return nameFilterDisables || passNameFilters(node);
}

bool RemoteFileSystemModelPrivate::passNameFilters(const Node *node) const
{
    if (nameFilters.isEmpty())
        return true;
    if ((filters & QDir::AllDirs) && node->isDir())
        return true;
    for (const QRegularExpression &re : nameFilters) {
        if (re.match(node->fileName).hasMatch())
            return true;
    }
    return false;
}

void RemoteFileSystemModelPrivate::delayedSort()
{
    // While reports are still being taken, one sort after the last does.
    if (!pendingReports.isEmpty()) {
        sortAfterReports = true;
        return;
    }
    if (!delayedSortTimer.isActive())
        delayedSortTimer.start(0);
}

void RemoteFileSystemModelPrivate::resortAll()
{
    ++treeGeneration;
    forceSort = true;
    delayedSort();
}

void RemoteFileSystemModelPrivate::_q_performDelayedSort()
{
    // A sort on the worker thread sorts again when it finds the tree changed.
    if (sortJob.active)
        return;
    if (!pendingReports.isEmpty()) {
        sortAfterReports = true;
        return;
    }
    q->sort(sortColumn, sortOrder);
}
