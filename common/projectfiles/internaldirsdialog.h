#pragma once

#include <QAbstractItemModel>
#include <QDialog>
#include <QPointer>
#include <QSet>

class ProjectFilesIndex;
class ProjectFilesNode;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTreeView;

// The index's source directories as a checkable tree over a private copy of
// the set of application directories. A directory is checked when it and
// every directory below it are in the set, partly checked when only some
// below it are, unchecked when it is not in the set.
class InternalDirsDialogModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The root is the index's directory tree for this choice (may be null);
    // after every rebuild of that tree the model takes the index's new root.
    InternalDirsDialogModel(ProjectFilesIndex *index, const ProjectFilesNode *root,
                            QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    bool isInternal(const QString &path) const { return mInternalDirs.contains(path); }
    bool isInternal(const QModelIndex &index) const;
    bool isAllInternal(const ProjectFilesNode *node) const;
    void setInternalDirs(const QSet<QString> &dirs);
    QSet<QString> getInternalDirs() const { return mInternalDirs; }
    void addAllToInternalDirs(const QModelIndex &index);

public slots:
    void selectAll();
    void selectNone();
    void allDataChanged(const QModelIndex &parent = QModelIndex());
    void receiveBeginChangingModel();
    void receiveEndChangingModel();

private:
    static const ProjectFilesNode *nodeOf(const QModelIndex &index);
    void addAll(const ProjectFilesNode *node);

    QPointer<ProjectFilesIndex> mIndex;
    const ProjectFilesNode *mRoot;
    QSet<QString> mInternalDirs;
};

// "Application Directory Selector": the user ticks the directories that
// hold application code; the index changes only on OK.
class InternalDirsDialog : public QDialog
{
    Q_OBJECT

public:
    InternalDirsDialog(ProjectFilesIndex *index, QWidget *parent);
    ~InternalDirsDialog() override;

    void setAllowCancel(bool allow);
    void expandFirstInternalNodes();
    void findFirstInternalNodes(const QModelIndex &proxyIndex, QList<QModelIndex> &found);
    InternalDirsDialogModel *model() const { return mModel; }
    QTreeView *treeView() const { return mTreeView; }

signals:
    void launchAssistant(const QString &page);

public slots:
    void nodeExpanded(const QModelIndex &index);
    void restoreDefaultInternalDirs();
    void applyChanges();
    void on_buttonBox_helpRequested();

private:
    QPointer<ProjectFilesIndex> mIndex;
    QLabel *mLabel;
    QTreeView *mTreeView;
    QPushButton *mButtonSelectNone;
    QPushButton *mButtonSelectAll;
    QDialogButtonBox *mButtonBox;
    InternalDirsDialogModel *mModel;
    QSortFilterProxyModel *mProxy;
};
