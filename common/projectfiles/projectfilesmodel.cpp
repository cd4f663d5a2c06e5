/*
 * Presents the index's node tree to Qt's views, sorted and filtered by a proxy. Each model index
 * carries a raw node pointer, so the index has to announce a change of the tree before and after
 * it, and the model holds a reset open in between. A parent's rows are its directories followed by
 * its other children, a numbering that rowCount(), index() and rowOf() must share. The filter
 * reads nodes straight from source indexes, while the delegate works through data roles and so can
 * paint rows of the proxy.
 */
#include "common/projectfiles/projectfilesmodel.h"

#include "common/projectfiles/filetypes.h"
#include "common/projectfiles/projectfiles.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/projectfiles/projectfilesnode.h"
#include "common/projectfiles/symbolicons.h"
#include "common/utils/singleton.h"

#include <QScrollBar>

ProjectFilesModel::ProjectFilesModel(ProjectFilesIndex *index, ProjectFiles *projectFiles)
    : QAbstractItemModel(projectFiles)
    , mIndex(index)
    , mProjectFiles(projectFiles)
{
    // The slots have to run inside the index's emits to bracket the change. The default connection
    // type calls them directly as long as the emitting thread is the one the model lives on.
    if (mIndex) {
        connect(mIndex, &ProjectFilesIndex::beginChangingTreeModel, this,
                &ProjectFilesModel::receiveBeginChangingModel);
        connect(mIndex, &ProjectFilesIndex::endChangingTreeModel, this,
                &ProjectFilesModel::receiveEndChangingModel);
    }
}

void ProjectFilesModel::receiveBeginChangingModel()
{
    // Must run while the old nodes still exist, since views may hold indexes pointing at them
    // until the reset. The row table goes too: it is keyed by node address, and a new node could
    // reuse an old address and inherit its row.
    beginResetModel();
    mRows.clear();
}

void ProjectFilesModel::receiveEndChangingModel()
{
    // Cleared a second time because a rowOf() call during the change could have stored rows again.
    // It has to happen before endResetModel(), which sets the views asking for rows at once.
    mRows.clear();
    endResetModel();
}

// Only for indexes of ProjectFilesModel itself. The internal pointer of a proxy index is not a
// node, so such an index must be mapped to the source first.
ProjectFilesNode *ProjectFilesModel::nodeOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<ProjectFilesNode *>(index.internalPointer()) : nullptr;
}

ProjectFilesNode *ProjectFilesModel::rootNode() const
{
    return mIndex ? mIndex->getTreeRoot() : nullptr;
}

ProjectFilesNode *ProjectFilesModel::parentNodeOf(const QModelIndex &parent) const
{
    return parent.isValid() ? nodeOf(parent) : rootNode();
}

int ProjectFilesModel::rowCount(const QModelIndex &parent) const
{
    const ProjectFilesNode *node = parentNodeOf(parent);
    // Counting a file's children creates its symbols the first time, so this call is not a plain
    // read for a file.
    return node ? node->dirCount() + node->childCount() : 0;
}

int ProjectFilesModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ProjectFilesModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

QModelIndex ProjectFilesModel::index(int row, int column, const QModelIndex &parent) const
{
    const ProjectFilesNode *node = parentNodeOf(parent);
    if (!node || row < 0)
        return QModelIndex();
    // With 2 directories and 3 children, rows 0 and 1 are directories, row 2 is childAt(0), row 4
    // is childAt(2), and row 5 gives an invalid index.
    const int dirs = node->dirCount();
    if (row < dirs)
        return createIndex(row, column, node->dirAt(row));
    if (row < dirs + node->childCount())
        return createIndex(row, column, node->childAt(row - dirs));
    return QModelIndex();
}

int ProjectFilesModel::rowOf(const ProjectFilesNode *node) const
{
    const auto known = mRows.constFind(node);
    if (known != mRows.constEnd())
        return known.value();
    // A miss records the rows of all siblings, so the next question about the same parent is a
    // hash lookup. A node without a parent has no row and gets -1.
    const ProjectFilesNode *parent = node->mParent;
    if (!parent)
        return -1;
    const int dirs = parent->dirCount();
    for (int i = 0; i < dirs; ++i)
        mRows.insert(parent->dirAt(i), i);
    // Children are numbered after the directories, matching index(): with 2 directories,
    // childAt(0) is stored as row 2.
    const int keys = parent->childCount();
    for (int i = 0; i < keys; ++i)
        mRows.insert(parent->childAt(i), dirs + i);
    // Still -1 if the parent does not list the node; callers must check before making an index.
    return mRows.value(node, -1);
}

QModelIndex ProjectFilesModel::parent(const QModelIndex &child) const
{
    ProjectFilesNode *node = nodeOf(child);
    if (!node || node->mType == ProjectFilesNode::Root)
        return QModelIndex();
    ProjectFilesNode *parent = node->mParent;
    // The root is never shown, so its children are top-level rows and report an invalid parent. A
    // parent that has no parent of its own is treated alike, as it would have no row.
    if (!parent || parent->mType == ProjectFilesNode::Root || !parent->mParent)
        return QModelIndex();
    const int row = rowOf(parent);
    if (row < 0)
        return QModelIndex();
    // Column 0, because by Qt's convention only first-column indexes have children.
    return createIndex(row, 0, parent);
}

QVariant ProjectFilesModel::data(const QModelIndex &index, int role) const
{
    const ProjectFilesNode *node = nodeOf(index);
    if (!node)
        return QVariant();
    if (index.column() != 0)
        return role == Qt::ToolTipRole ? QVariant(getToolTipText(index, node)) : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return node->mName;
    case Qt::ToolTipRole:
        return getToolTipText(index, node);
    // Read by ProjectFilesItemDelegate::paint() to choose between normal and greyed text.
    case Qt::UserRole:
        return node->mHasLocalFile;
    // Leaves the switch for the icon choice below; the other roles have returned by then.
    case Qt::DecorationRole:
        break;
    default:
        return QVariant();
    }
    const FileTypes *types = Singleton<FileTypes>::instance();
    switch (node->mType) {
    case ProjectFilesNode::Structural:
        // Groups share the type Structural, so they are told apart by comparing with the index's
        // own node pointers.
        if (mIndex && (node == mIndex->mApplicationHeadersNode || node == mIndex->mExternalHeadersNode))
            return types->headerPixmap;
        if (mIndex && (node == mIndex->mApplicationSourcesNode || node == mIndex->mExternalSourcesNode))
            return types->sourcePixmap;
        return types->projectPixmap;
    case ProjectFilesNode::Directory:
        // The model keeps no expansion state and asks the panel on each call, which is why
        // nodeExpandedOrCollapsed() has to announce a change.
        return mProjectFiles && mProjectFiles->isExpanded(index) ? types->folderOpenPixmap
                                                                 : types->folderPixmap;
    case ProjectFilesNode::File:
        return types->getIcon(node->mName, true);
    case ProjectFilesNode::Symbol:
        return SymbolIcons::getIcon(node->mSymbolType);
    case ProjectFilesNode::Root:
        break;
    }
    return QVariant();
}

QString ProjectFilesModel::getToolTipText(const QModelIndex &, const ProjectFilesNode *node) const
{
    if (!node)
        return QString();
    switch (node->mType) {
    case ProjectFilesNode::Directory:
    case ProjectFilesNode::File:
        return node->mAbsolutePath;
    case ProjectFilesNode::Symbol:
        return QStringLiteral("%1: %2").arg(IndexEntry::typeToString(node->mSymbolType),
                                            node->mName);
    case ProjectFilesNode::Structural:
        if (!mIndex)
            return QString();
        if (node == mIndex->mApplicationHeadersNode)
            return tr("All header files flagged as user code");
        if (node == mIndex->mApplicationSourcesNode)
            return tr("All source files flagged as user code");
        if (node == mIndex->mExternalHeadersNode)
            return tr("All header files flagged as external code (i.e. system libraries)");
        if (node == mIndex->mExternalSourcesNode)
            return tr("All source files flagged as external code (i.e. system libraries)");
        if (node == mIndex->mApplicationCodeNode)
            return tr("All headers and source files considered user code (your code, as "
                      "opposed to external libraries)");
        if (node == mIndex->mExternalCodeNode)
            return tr("All headers and source files considered external code (libraries and "
                      "resources, as opposed to your code)");
        return QString();
    case ProjectFilesNode::Root:
        break;
    }
    return QString();
}

bool ProjectFilesModel::isSymbol(const QModelIndex &index) const
{
    const ProjectFilesNode *node = nodeOf(index);
    return node && node->mType == ProjectFilesNode::Symbol;
}

bool ProjectFilesModel::isFile(const QModelIndex &index) const
{
    const ProjectFilesNode *node = nodeOf(index);
    return node && node->mType == ProjectFilesNode::File;
}

bool ProjectFilesModel::isDirectory(const QModelIndex &index) const
{
    const ProjectFilesNode *node = nodeOf(index);
    return node && node->mType == ProjectFilesNode::Directory;
}

bool ProjectFilesModel::isExternal(const QModelIndex &index) const
{
    if (!mIndex)
        return false;
    // The walk starts at the node itself, so the External Code row counts as external too, and a
    // symbol is reached through its file.
    for (const ProjectFilesNode *node = nodeOf(index); node; node = node->mParent) {
        if (node == mIndex->mExternalCodeNode)
            return true;
    }
    return false;
}

QString ProjectFilesModel::absolutePath(const QModelIndex &index) const
{
    const ProjectFilesNode *node = nodeOf(index);
    return node ? node->mAbsolutePath : QString();
}

QString ProjectFilesModel::canonicalDebuggerPath(const QModelIndex &index) const
{
    const ProjectFilesNode *node = nodeOf(index);
    return node ? node->canonicalDebuggerPath() : QString();
}

void ProjectFilesModel::nodeExpandedOrCollapsed(const QModelIndex &index)
{
    // Only directories have a picture that depends on expansion, so other rows need no repaint.
    if (isDirectory(index))
        emit dataChanged(index, index);
}

QModelIndex ProjectFilesModel::indexForFile(const QString &canonicalDebuggerPath,
                                            bool inDirectoryTree) const
{
    if (!mIndex)
        return QModelIndex();
    // One file can have several nodes, for example one in a flat group and one in the directory
    // tree.
    const QList<ProjectFilesNode *> nodes = mIndex->getNodesForFile(canonicalDebuggerPath);
    for (ProjectFilesNode *node : nodes) {
        if (!node || node->mType != ProjectFilesNode::File || !node->mParent)
            continue;
        // Equal flags mean the wrong place: a node in a group has inGroup true and is skipped when
        // inDirectoryTree is true, but taken when it is false.
        const bool inGroup = node->mParent->mType == ProjectFilesNode::Structural;
        if (inGroup == inDirectoryTree)
            continue;
        const int row = rowOf(node);
        if (row >= 0)
            return createIndex(row, 0, node);
    }
    return QModelIndex();
}

ProjectFilesModelFilter::ProjectFilesModelFilter(ProjectFilesIndex *index, QObject *parent)
    : QSortFilterProxyModel(parent)
    , mIndex(index)
{
    // lessThan() reads this setting back for its name comparison, so main.cpp sorts before
    // Zoo.cpp.
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

// Needs a non-null node and a non-null mIndex; filterAcceptsRow() checks both first.
bool ProjectFilesModelFilter::acceptsNode(const ProjectFilesNode *node) const
{
    // Asked only of groups and directories: a file's symbols are made when
    // first counted, and filtering a file's row must not make them.
    const auto empty = [node] { return node->dirCount() == 0 && node->childCount() == 0; };
    // The proxy does not hide a parent because its children are rejected, so the two top groups
    // ask about their children here. One holding nothing but empty Headers and Sources groups
    // disappears.
    if (node == mIndex->mApplicationCodeNode || node == mIndex->mExternalCodeNode) {
        for (int i = 0; i < node->dirCount(); ++i) {
            if (acceptsNode(node->dirAt(i)))
                return true;
        }
        for (int i = 0; i < node->childCount(); ++i) {
            if (acceptsNode(node->childAt(i)))
                return true;
        }
        return false;
    }
    if (node->mType == ProjectFilesNode::Structural) {
        const bool group = node == mIndex->mApplicationHeadersNode
            || node == mIndex->mApplicationSourcesNode || node == mIndex->mExternalHeadersNode
            || node == mIndex->mExternalSourcesNode;
        // A Structural node other than these four stays visible even when empty.
        return !(group && empty());
    }
    // Just the directories directly below the two top groups are checked; deeper ones are accepted
    // without a look at their contents.
    if (node->mType == ProjectFilesNode::Directory
        && (node->mParent == mIndex->mApplicationCodeNode
            || node->mParent == mIndex->mExternalCodeNode))
        return !empty();
    return true;
}

bool ProjectFilesModelFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // The source model must be a ProjectFilesModel, because nodeOf() casts the index's internal
    // pointer without checking.
    const QModelIndex source = sourceModel()->index(sourceRow, 0, sourceParent);
    const ProjectFilesNode *node = ProjectFilesModel::nodeOf(source);
    if (!node || !mIndex)
        return true;
    return acceptsNode(node);
}

bool ProjectFilesModelFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const ProjectFilesNode *a = ProjectFilesModel::nodeOf(left);
    const ProjectFilesNode *b = ProjectFilesModel::nodeOf(right);
    if (!a || !b || !mIndex)
        return QSortFilterProxyModel::lessThan(left, right);
    // For descending order Qt calls this with the two rows swapped. The group rules invert their
    // answer to cancel that and keep a fixed order, while the name comparison does not, so names
    // do reverse.
    const bool ascending = sortOrder() == Qt::AscendingOrder;
    const bool aGroup = a->mType == ProjectFilesNode::Structural;
    const bool bGroup = b->mType == ProjectFilesNode::Structural;
    if (aGroup && bGroup) {
        // Qt compares siblings only, so looking at the left node is enough: against External Code,
        // Application Code gives true when ascending and false when descending.
        const bool first = a == mIndex->mApplicationCodeNode || a == mIndex->mExternalHeadersNode
            || a == mIndex->mApplicationHeadersNode;
        return ascending ? first : !first;
    }
    if (aGroup != bGroup) {
        // Directories stay above the groups in either order.
        if (ascending)
            return a->mType == ProjectFilesNode::Directory;
        // When descending, lessThan(group, directory) returns true, and with the sides swapped
        // that puts the directory first.
        return b->mType == ProjectFilesNode::Directory;
    }
    // The display texts, compared as the base class would, without a
    // variant per call: this runs for every pair a large group's sort looks at.
    return QString::compare(a->mName, b->mName, sortCaseSensitivity()) < 0;
}

void ProjectFilesItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    if (!index.parent().isValid()) {
        QStyleOptionViewItem elided(option);
        // Cutting long text on the left keeps its end readable. These top-level rows return before
        // the local file test, so they are never greyed.
        elided.textElideMode = Qt::ElideLeft;
        QStyledItemDelegate::paint(painter, elided, index);
        return;
    }
    if (index.data(Qt::UserRole).toBool()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem greyed(option);
    greyed.palette.setCurrentColorGroup(QPalette::Disabled);
    // Set for all colour groups, since a style may pick the group from the row's state instead of
    // the palette's current one.
    greyed.palette.setBrush(QPalette::All, QPalette::Text,
                            QBrush(option.palette.color(QPalette::Disabled, QPalette::Text)));
    // Keeps a selected row grey as well, as selected text is drawn with this role.
    greyed.palette.setBrush(
        QPalette::All, QPalette::HighlightedText,
        QBrush(option.palette.color(QPalette::Disabled, QPalette::HighlightedText)));
    QStyledItemDelegate::paint(painter, greyed, index);
}

void ProjectFilesTreeView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // The base class may also move the view sideways, so the position is saved before its call and
    // put back afterwards.
    const int horizontal = horizontalScrollBar()->value();
    QTreeView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(horizontal);
}
