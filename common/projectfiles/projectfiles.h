#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class ElidedLabel;
class FindFileOrFunction;
class ProjectFilesIndex;
class ProjectFilesModel;
class ProjectFilesModelFilter;
class QDockWidget;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QProgressBar;
class QToolButton;
class QTreeView;

// The "Project Files" panel: a search box, the tree of application and
// external code, and while the index works a progress strip whose context
// menu offers only Cancel. Clicking a file or symbol asks to jump to it.
class ProjectFiles : public QWidget
{
    Q_OBJECT

public:
    // The shortcut the main window binds to focusOnSearchBox.
    static const QString SHORTCUT;

    explicit ProjectFiles(QDockWidget *dockWidget);
    ~ProjectFiles() override;

    virtual void init();
    void setIndex(ProjectFilesIndex *index);
    void selectFile(const QString &path, bool expand);
    void configureSearchButton(QToolButton &button);
    bool isExpanded(const QModelIndex &modelIndex) const;
    QTreeView *getTreeView() const { return mTreeView; }
    ProjectFilesModel *getProjectFilesModel() const { return mProjectFilesModel; }
    ProjectFilesModelFilter *getModelFilter() const { return mModelFilter; }
    // Made on first use, over the index set last; null without an index.
    FindFileOrFunction *getFindDialog() const;
    QMenu *getContextMenu() const { return mContextMenu.get(); }
    QFrame *getProgressFrame() const { return mProgressFrame; }

signals:
    void requestJumpTo(const QString &canonicalDebuggerPath, int line);
    void launchAssistant(const QString &page);

public slots:
    void focusOnSearchBox();
    void showInternalDirsDialog(bool allowCancel = true);
    void closeFloatingSearchBox();
    void showFloatingSearchBox();
    void clearSearchText();
    virtual void doModelReset();
    void updatePlaceholderText();
    void showFindFilesOrFunctionsDialog();
    void receiveFilesOrFunctionsCompleterActivated(const QString &text);
    void receiveVisibilityChanged(bool visible);
    void nodeCollapsed(const QModelIndex &index);
    void nodeExpanded(const QModelIndex &index);
    void nodeClicked(const QModelIndex &index);
    void fileTreeNodeExpanded(const QModelIndex &index);
    void clickedAddSourceDirectory();
    void clickedAddSourceFile();
    void clickedRemoveSourceFile();
    void clickedScanForFiles();
    void clickedRebuildIndex();
    void receiveCleared();
    void receiveProgress(int percent);
    void receiveStatusText(const QString &text);
    void receivePleaseWaitText(const QString &text);
    void setShowProgressPage(bool show);

protected:
    virtual QTreeView *createTreeView();
    virtual ProjectFilesModel *createSourceModel(ProjectFilesIndex *index);
    virtual ProjectFilesModelFilter *createSourceFilter(ProjectFilesIndex *index);
    virtual void configureTreeView(QTreeView *tree);
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Fills the context menu for a row of the model (invalid: empty space).
    void fillContextMenu(const QModelIndex &modelIndex);
    // The chosen file, added under the debugger path that shares most
    // trailing directories with it; a seam for tests in place of the dialog.
    virtual QString chooseSourceFile();
    void addSourceFile(const QString &chosen, bool external);

private:
    QModelIndex toModel(const QModelIndex &viewIndex) const;
    QModelIndex toView(const QModelIndex &modelIndex) const;

    QTreeView *mTreeView = nullptr;
    QToolButton *mFloatingSearchButton = nullptr;
    QToolButton *mFixedSearchButton = nullptr;
    QLineEdit *mFloatingSearchEdit = nullptr;
    QLineEdit *mFixedSearchEdit = nullptr;
    QWidget *mFloatingSearchWidget = nullptr;
    QWidget *mFixedSearchWidget = nullptr;
    ProjectFilesModel *mProjectFilesModel = nullptr;
    ProjectFilesModelFilter *mModelFilter = nullptr;
    QPointer<ProjectFilesIndex> mIndex;
    QDockWidget *mDockWidget = nullptr;
    QString mSelectedFile;
    QFrame *mFloatingSearchBox = nullptr;
    std::unique_ptr<QMenu> mContextMenu;
    std::unique_ptr<QLabel> mPleaseWaitLabel;
    ElidedLabel *mStatusLabel = nullptr;
    QProgressBar *mProgressBar = nullptr;
    QFrame *mProgressFrame = nullptr;
    FindFileOrFunction *mFindDialog = nullptr;
    bool mDockVisible = true;
};
