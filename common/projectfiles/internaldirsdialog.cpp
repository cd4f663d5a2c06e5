/*
 * Shows the index's directory tree with check boxes and hands the ticked set to the index when OK
 * is pressed. The model works on its own set of absolute paths, so ticking, Select All, Select
 * None and Restore Defaults leave the index as it is until applyChanges runs. Rows reach the view
 * through a sorting proxy, which means that an index coming from the view has to be mapped to the
 * source before the model can read its node. Model indexes carry raw node pointers, so the model
 * resets itself around each change of the tree that the index announces.
 */
#include "common/projectfiles/internaldirsdialog.h"

#include "common/projectfiles/projectfilesindex.h"
#include "common/projectfiles/projectfilesnode.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

InternalDirsDialogModel::InternalDirsDialogModel(ProjectFilesIndex *index,
                                                 const ProjectFilesNode *root, QObject *parent)
    : QAbstractItemModel(parent)
    , mIndex(index)
    , mRoot(root)
{
    // Without an index there is nothing to listen to, and with a null root as well the model
    // simply has no rows.
    if (index) {
        connect(index, &ProjectFilesIndex::beginChangingInternalDirsModel, this,
                &InternalDirsDialogModel::receiveBeginChangingModel);
        connect(index, &ProjectFilesIndex::endChangingInternalDirsModel, this,
                &InternalDirsDialogModel::receiveEndChangingModel);
    }
}

// Has to run before the index touches its tree: the reset makes views and the proxy drop their
// indexes, whose internal pointers lead to the old nodes.
void InternalDirsDialogModel::receiveBeginChangingModel()
{
    beginResetModel();
}

// The ticked set is kept across the reset. It holds paths rather than nodes, so a directory that
// is still in the new tree keeps its tick.
void InternalDirsDialogModel::receiveEndChangingModel()
{
    // The index may have replaced its tree: never read the old root again.
    mRoot = mIndex ? mIndex->getInternalDirsRoot() : nullptr;
    endResetModel();
}

const ProjectFilesNode *InternalDirsDialogModel::nodeOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<const ProjectFilesNode *>(index.internalPointer())
                           : nullptr;
}

// An invalid parent stands for the hidden root, so the top-level rows are the root's directories.
// The files of a directory are not counted.
int InternalDirsDialogModel::rowCount(const QModelIndex &parent) const
{
    const ProjectFilesNode *node = parent.isValid() ? nodeOf(parent) : mRoot;
    return node ? node->dirCount() : 0;
}

int InternalDirsDialogModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QModelIndex InternalDirsDialogModel::index(int row, int column, const QModelIndex &parent) const
{
    const ProjectFilesNode *node = parent.isValid() ? nodeOf(parent) : mRoot;
    if (!node || row < 0 || row >= node->dirCount())
        return QModelIndex();
    return createIndex(row, column, node->dirAt(row));
}

// The root itself has no index, so its direct children report an invalid parent. For deeper nodes
// the row is the parent's position among its own siblings, found in the grandparent's mDirs; it
// has to agree with the order dirAt uses in index().
QModelIndex InternalDirsDialogModel::parent(const QModelIndex &child) const
{
    const ProjectFilesNode *node = nodeOf(child);
    if (!node || node->mType == ProjectFilesNode::Root)
        return QModelIndex();
    const ProjectFilesNode *parent = node->mParent;
    if (!parent || parent->mType == ProjectFilesNode::Root || !parent->mParent)
        return QModelIndex();
    const int row = parent->mParent->mDirs.indexOf(const_cast<ProjectFilesNode *>(parent));
    if (row < 0)
        return QModelIndex();
    return createIndex(row, 0, const_cast<ProjectFilesNode *>(parent));
}

Qt::ItemFlags InternalDirsDialogModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return QAbstractItemModel::flags(index);
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable
        | Qt::ItemIsAutoTristate;
}

QVariant InternalDirsDialogModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

// True for partly checked rows too, since it asks about this directory alone and not about those
// below it.
bool InternalDirsDialogModel::isInternal(const QModelIndex &index) const
{
    const ProjectFilesNode *node = nodeOf(index);
    return node && mInternalDirs.contains(node->mAbsolutePath);
}

// Stops at the first directory below that is not in the set. With /src and /src/app in the set but
// /src/lib not, /src yields false, and data() shows it as partly checked.
bool InternalDirsDialogModel::isAllInternal(const ProjectFilesNode *node) const
{
    if (!node || !mInternalDirs.contains(node->mAbsolutePath))
        return false;
    for (int i = 0; i < node->dirCount(); ++i) {
        if (!isAllInternal(node->dirAt(i)))
            return false;
    }
    return true;
}

QVariant InternalDirsDialogModel::data(const QModelIndex &index, int role) const
{
    const ProjectFilesNode *node = nodeOf(index);
    if (!node || index.column() != 0)
        return QVariant();
    if (role == Qt::CheckStateRole) {
        if (!mInternalDirs.contains(node->mAbsolutePath))
            return int(Qt::Unchecked);
        // The directory itself is in the set here, so a gap somewhere below it is what separates a
        // partial tick from a full one.
        return int(isAllInternal(node) ? Qt::Checked : Qt::PartiallyChecked);
    }
    if (role == Qt::DisplayRole)
        return node->mName;
    return QVariant();
}

// Inserts the node and everything below it without notifying views; callers follow up with
// allDataChanged() once they are done.
void InternalDirsDialogModel::addAll(const ProjectFilesNode *node)
{
    mInternalDirs.insert(node->mAbsolutePath);
    for (int i = 0; i < node->dirCount(); ++i)
        addAll(node->dirAt(i));
}

void InternalDirsDialogModel::addAllToInternalDirs(const QModelIndex &index)
{
    if (const ProjectFilesNode *node = nodeOf(index))
        addAll(node);
}

// Ticking or unticking applies to the whole subtree. A partial state converts to true as well, so
// it is handled like a tick.
bool InternalDirsDialogModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const ProjectFilesNode *node = nodeOf(index);
    if (role != Qt::CheckStateRole || !node)
        return false;
    if (value.toBool()) {
        addAll(node);
    } else {
        const QString path = node->mAbsolutePath;
        // The trailing slash limits the removal to real descendants: unticking /src/app also drops
        // /src/app/ui but leaves /src/application alone. Ancestors stay in the set and turn from
        // checked to partly checked.
        const QString below = path + QLatin1Char('/');
        mInternalDirs.remove(path);
        for (auto it = mInternalDirs.begin(); it != mInternalDirs.end();) {
            if (it->startsWith(below))
                it = mInternalDirs.erase(it);
            else
                ++it;
        }
    }
    // One tick can alter the state of ancestors as well as descendants, so the whole tree is
    // announced as changed, not just this row.
    allDataChanged();
    return true;
}

void InternalDirsDialogModel::setInternalDirs(const QSet<QString> &dirs)
{
    mInternalDirs = dirs;
    allDataChanged();
}

void InternalDirsDialogModel::selectAll()
{
    for (int row = 0; row < rowCount(); ++row)
        addAllToInternalDirs(index(row, 0));
    allDataChanged();
}

void InternalDirsDialogModel::selectNone()
{
    mInternalDirs.clear();
    allDataChanged();
}

// Walks the tree because dataChanged covers one range of siblings under one parent, so each level
// needs a signal of its own. The early return for no rows ends the recursion and avoids building
// an index for row -1.
void InternalDirsDialogModel::allDataChanged(const QModelIndex &parent)
{
    const int rows = rowCount(parent);
    if (rows == 0)
        return;
    emit dataChanged(index(0, 0, parent), index(rows - 1, 0, parent));
    for (int row = 0; row < rows; ++row)
        allDataChanged(index(row, 0, parent));
}

InternalDirsDialog::InternalDirsDialog(ProjectFilesIndex *index, QWidget *parent)
    : QDialog(parent)
    , mIndex(index)
{
    setObjectName(QStringLiteral("InternalDirsDialog"));
    resize(435, 392);
    setWindowTitle(tr("Application Directory Selector"));
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    mLabel = new QLabel(tr("Place a tick by all directories containing your application code. "
                           "Untick any directories containing only libraries or resources used "
                           "by your program."),
                        this);
    mLabel->setObjectName(QStringLiteral("label"));
    mLabel->setWordWrap(true);
    verticalLayout->addWidget(mLabel);
    mTreeView = new QTreeView(this);
    mTreeView->setObjectName(QStringLiteral("treeView"));
    verticalLayout->addWidget(mTreeView);
    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    mButtonSelectNone = new QPushButton(tr("Select None"), this);
    mButtonSelectNone->setObjectName(QStringLiteral("buttonSelectNone"));
    mButtonSelectAll = new QPushButton(tr("Select All"), this);
    mButtonSelectAll->setObjectName(QStringLiteral("buttonSelectAll"));
    horizontalLayout->addWidget(mButtonSelectNone);
    horizontalLayout->addWidget(mButtonSelectAll);
    horizontalLayout->addSpacerItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout);
    mButtonBox = new QDialogButtonBox(Qt::Horizontal, this);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    mButtonBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    mButtonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel
                                   | QDialogButtonBox::Help
                                   | QDialogButtonBox::RestoreDefaults);
    verticalLayout->addWidget(mButtonBox);

    mModel = new InternalDirsDialogModel(index, index ? index->getInternalDirsRoot() : nullptr,
                                         this);
    mProxy = new QSortFilterProxyModel(this);
    mProxy->setSortCaseSensitivity(Qt::CaseInsensitive);
    // Keeps the rows sorted when the source changes, so no new sort call is needed after the model
    // resets.
    mProxy->setDynamicSortFilter(true);
    mProxy->setSourceModel(mModel);
    mProxy->sort(0, Qt::AscendingOrder);
    // The dialog starts from the set in use now, which may differ from the automatic one that
    // Restore Defaults brings in.
    if (index)
        mModel->setInternalDirs(index->getInternalDirs());
    mTreeView->setModel(mProxy);
    mTreeView->header()->hide();

    connect(mTreeView, &QTreeView::expanded, this, &InternalDirsDialog::nodeExpanded);
    connect(mButtonBox->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            &InternalDirsDialog::restoreDefaultInternalDirs);
    // Bound to the OK button's own click, so that rejecting the dialog never reaches applyChanges.
    connect(mButtonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this,
            &InternalDirsDialog::applyChanges);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected by hand although the slot has the name that Qt's connectSlotsByName looks for;
    // calling that function as well would run the slot twice.
    connect(mButtonBox, &QDialogButtonBox::helpRequested, this,
            &InternalDirsDialog::on_buttonBox_helpRequested);
    connect(mButtonSelectAll, &QPushButton::clicked, mModel, &InternalDirsDialogModel::selectAll);
    connect(mButtonSelectNone, &QPushButton::clicked, mModel,
            &InternalDirsDialogModel::selectNone);

    expandFirstInternalNodes();
}

InternalDirsDialog::~InternalDirsDialog() = default;

// Affects the button alone. Escape still rejects the dialog, and the index then stays unchanged.
void InternalDirsDialog::setAllowCancel(bool allow)
{
    mButtonBox->button(QDialogButtonBox::Cancel)->setVisible(allow);
}

// Collects the topmost ticked directories of each branch, in the order shown. It does not look
// below a hit: with /src and /src/app both ticked, just /src is found. The invalid index that
// starts the search is the hidden root and is never tested itself.
void InternalDirsDialog::findFirstInternalNodes(const QModelIndex &proxyIndex,
                                                QList<QModelIndex> &found)
{
    if (proxyIndex.isValid() && mModel->isInternal(mProxy->mapToSource(proxyIndex))) {
        found.append(proxyIndex);
        return;
    }
    for (int row = 0; row < mProxy->rowCount(proxyIndex); ++row)
        findFirstInternalNodes(mProxy->index(row, 0, proxyIndex), found);
}

void InternalDirsDialog::expandFirstInternalNodes()
{
    QList<QModelIndex> found;
    findFirstInternalNodes(QModelIndex(), found);
    bool expandedAny = false;
    for (const QModelIndex &index : qAsConst(found)) {
        // Opens the ancestors but not the found directory, which brings it into view while its own
        // contents stay folded.
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) {
            mTreeView->expand(up);
            expandedAny = true;
        }
    }
    // Reached when nothing is ticked, and also when every directory found is at the top level and
    // so has no ancestor to open.
    if (!expandedAny)
        mTreeView->expandAll();
}

// Opens chains of single directories in one go: expanding the lone child emits expanded again,
// which brings control back here until a level has no child or several.
void InternalDirsDialog::nodeExpanded(const QModelIndex &index)
{
    if (index.isValid() && mProxy->rowCount(index) == 1)
        mTreeView->expand(mProxy->index(0, 0, index));
}

// Replaces the ticks in the dialog only; the index takes them over on OK. Rows opened earlier stay
// open.
void InternalDirsDialog::restoreDefaultInternalDirs()
{
    if (mIndex)
        mModel->setInternalDirs(mIndex->getAutomaticInternalDirs());
    expandFirstInternalNodes();
}

void InternalDirsDialog::applyChanges()
{
    if (!mIndex)
        return;
    const QSet<QString> chosen = mModel->getInternalDirs();
    // A choice equal to the automatic set puts the index back in automatic mode instead of storing
    // the same directories as a manual choice.
    if (chosen == mIndex->getAutomaticInternalDirs())
        mIndex->setUseAutomaticInternalDirs(true);
    else
        mIndex->setInternalDirs(chosen);
}

void InternalDirsDialog::on_buttonBox_helpRequested()
{
    emit launchAssistant(
        QStringLiteral("kiv/source_code/project_files.html#application-code-and-external-code"));
}
