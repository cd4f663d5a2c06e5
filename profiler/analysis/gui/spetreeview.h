#pragma once

#include "profiler/mainwindow/timedisplay/positionchangereason.h"

#include <QModelIndex>
#include <QTreeView>

class ProjectFilesIndex;
class QAction;
class QMenu;
class QXmlStreamWriter;
class SPEModelRootItem;
class SPESortFilterProxyModel;
class SPETreeViewDelegate;
class SPETreeViewModel;

// One SPE table in a sortable view, flat or grouped by function and file:
// a selected row jumps to its source, a position chosen elsewhere selects
// its row, and the rows (in the order shown, hidden columns left out) copy
// as text and export as CSV or XML. The roots are not owned.
class SPETreeView : public QTreeView
{
    Q_OBJECT

public:
    enum TableType { Flat = 0, Tree = 1 };

    SPETreeView(QWidget *parent, ProjectFilesIndex *projectFilesIndex, TableType type);
    ~SPETreeView() override;

    void writeXml(QXmlStreamWriter &writer, bool includeHidden) const;
    SPETreeViewModel *itemModel() const { return mModel; }
    QMenu *contextMenu() const { return mContextMenu; }

signals:
    void selectedPositionChanged(const QString &function, const QString &file, int line,
                                 LUM::PositionChangeReason reason);

public slots:
    void setSelectedPosition(const QString &function, const QString &file, int line,
                             LUM::PositionChangeReason reason);
    void setTreeModel(SPEModelRootItem *root);
    void updateSortColumn(int column, Qt::SortOrder order);
    void copyToClipboard();
    void exportToFile();
    QString toString(bool csv = false, bool includeHidden = false) const;
    void configChanged(const QString &group);
    void displayContextMenuInHeader(const QPoint &point);
    void showChildren();
    void hideChildren();
    void togglePositionColumn();
    void toggleSourceColumn();
    void toggleHitsColumn();
    void toggleLibraryColumn();
    void toggleColumnVisibility(int column);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void selectionChanged(const QItemSelection &selected,
                          const QItemSelection &deselected) override;

private:
    // A source index of the item model.
    void itemSelected(const QModelIndex &index);
    // The columns written, in order, after the function.
    QList<int> writtenColumns(bool includeHidden) const;
    void appendRows(QList<QStringList> &rows, const QModelIndex &parent, int depth, bool csv,
                    const QList<int> &columns) const;
    void writeEntries(QXmlStreamWriter &writer, const QModelIndex &parent,
                      const QList<int> &columns) const;
    // Writes the export; false, the old file kept, when any step fails.
    bool writeExport(const QString &fileName, bool xml) const;
    QAction *addColumnAction(const QString &text, void (SPETreeView::*toggle)());

    SPETreeViewModel *mModel = nullptr;
    SPEModelRootItem *mRoot = nullptr;
    SPESortFilterProxyModel *mProxy = nullptr;
    SPETreeViewDelegate *mDelegate = nullptr;
    ProjectFilesIndex *mProjectFilesIndex = nullptr;
    TableType mTableType = Flat;
    QMenu *mContextMenu = nullptr;
    QAction *mShowChildrenAction = nullptr;
    QAction *mHideChildrenAction = nullptr;
    QAction *mShowPositionColumnAction = nullptr;
    QAction *mShowSourceColumnAction = nullptr;
    QAction *mShowHitsColumnAction = nullptr;
    QAction *mShowLibraryColumnAction = nullptr;
    QAction *mCopyAction = nullptr;
    QAction *mExportAction = nullptr;
    bool mMenuFromHeader = false;
    QModelIndex mMenuIndex;
};
