#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTreeView>

class ProjectFiles;
class ProjectFilesIndex;
class ProjectFilesNode;

// The index's files tree as an item model: one column, each index carrying
// its node. The whole model is reset around every change of the tree.
class ProjectFilesModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The panel owns the model and answers which rows are expanded; both
    // may be null.
    ProjectFilesModel(ProjectFilesIndex *index, ProjectFiles *projectFiles);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    virtual QString getToolTipText(const QModelIndex &index, const ProjectFilesNode *node) const;

    static ProjectFilesNode *nodeOf(const QModelIndex &index);
    bool isSymbol(const QModelIndex &index) const;
    bool isFile(const QModelIndex &index) const;
    bool isDirectory(const QModelIndex &index) const;
    bool isExternal(const QModelIndex &index) const;
    QString absolutePath(const QModelIndex &index) const;
    QString canonicalDebuggerPath(const QModelIndex &index) const;
    // Asks the views again for a directory's folder picture.
    void nodeExpandedOrCollapsed(const QModelIndex &index);
    // The file's row in its flat group, or in the directory tree.
    QModelIndex indexForFile(const QString &canonicalDebuggerPath, bool inDirectoryTree) const;

public slots:
    void receiveBeginChangingModel();
    void receiveEndChangingModel();

private:
    ProjectFilesNode *rootNode() const;
    ProjectFilesNode *parentNodeOf(const QModelIndex &parent) const;
    // The row of a node in its parent, from a table filled one parent at a
    // time so that no sibling list is searched per call.
    int rowOf(const ProjectFilesNode *node) const;

    ProjectFilesIndex *mIndex;
    ProjectFiles *mProjectFiles;
    mutable QHash<const ProjectFilesNode *, int> mRows;
};

// Between the model and the view: hides empty groups and keeps Application
// Code above External Code, directories above Headers above Sources.
class ProjectFilesModelFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    ProjectFilesModelFilter(ProjectFilesIndex *index, QObject *parent);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    bool acceptsNode(const ProjectFilesNode *node) const;

    ProjectFilesIndex *mIndex;
};

// Greys the rows of files without a local copy, and their symbols.
class ProjectFilesItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

// Reveals an item by scrolling vertically only.
class ProjectFilesTreeView : public QTreeView
{
    Q_OBJECT

public:
    using QTreeView::QTreeView;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
};
