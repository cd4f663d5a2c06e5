#pragma once

#include "common/utils/position.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QStringList>

#include <functional>

class CodeEditor;
class CodeViewContainerProxy;
class EditorHost;
class NavigationHistory;
class QAction;
class QActionGroup;
class QSplitter;
class QStackedWidget;
class QWidget;

// The code view of a main window: two views in a splitter (the second shown
// only while the view is split), the editor actions and their enabled
// states, the wiring of every editor to the controller, the unsaved-changes
// question, the files saved since the list was cleared and the navigation
// history. The active editor is the current page of the active view when
// that page is an editor; every operation on it does nothing when there is
// none. GUI thread only.
class EditorManager : public QObject
{
    Q_OBJECT

public:
    enum NavigationDirection { Forwards = 0, Backwards = 1 };

    // Asks for source files to open; an empty list when cancelled.
    using OpenFileNamesAsker = std::function<QStringList()>;

    explicit EditorManager(EditorHost *gui);
    ~EditorManager() override;

    // Builds the code view inside the stack and makes it current. Once.
    void initEditor(QStackedWidget *stack);

    void registerEditor(CodeEditor *editor);
    void addEditor(CodeEditor *editor);

    CodeEditor *getActiveEditor() const;
    CodeEditor *getEditorInActiveView(const QString &debugPath) const;
    QList<CodeEditor *> getAllEditors() const;
    QStringList openFiles() const;
    bool hasOpenDocument() const;
    bool activeContainerHasOpenDocument() const;
    bool anyUnsavedChanges() const;
    // Asks about every editor with unsaved changes, offering Save All, the
    // caller's button and Cancel. True when the caller may go on; false on
    // Cancel and when a save failed (its edits are still unsaved).
    bool promptAndSaveUnsavedChanges(QMessageBox::StandardButton otherButton);
    void setShowFoldUnannotatedAction(bool show, QString text);

    bool isCodeViewSplit() const;
    bool isCodeViewSplitHorizontally() const;
    bool isCodeViewSplitVertically() const;

    void moveInNavigationHistory(NavigationDirection direction);
    void addToNavigation(const QString &debugPath, int line, int column, Position from);
    Position activeEditorDebugLocation() const;

    bool savedSinceSessionStart(const QString &localPath) const;
    // Closes every page without a question (the callers have asked theirs)
    // and empties the history.
    void endSession();
    void updateAllSourceNewerThanBanners();
    void showEditors();
    void hideEditors();

    CodeViewContainerProxy *codeViewer1() const { return mCodeViewer1; }
    CodeViewContainerProxy *codeViewer2() const { return mCodeViewer2; }
    CodeViewContainerProxy *activeViewer() const { return mActiveViewer; }
    QSplitter *codeViewSplitter() const { return mCodeViewSplitter; }
    NavigationHistory *navigationHistory() const { return mNavigationHistory; }
    // How openFile asks for files (the source-code file dialog by default).
    void setOpenFileNamesAsker(OpenFileNamesAsker asker) { mOpenFileNamesAsker = std::move(asker); }

    QList<QAction *> fileActions() const
    {
        return {mOpenFileAction,   mSaveFileAction,  mSaveFileAsAction,
                mRevertFileAction, mCloseFileAction, mCloseAllAction};
    }
    QList<QAction *> undoRedoActions() const { return {mUndoAction, mRedoAction}; }
    QList<QAction *> clipboardActions() const { return {mCutAction, mCopyAction, mPasteAction}; }
    QList<QAction *> selectActions() const { return {mSelectAllAction}; }
    QList<QAction *> navigationActions() const
    {
        return {mNavigateBackAction, mNavigateForwardAction};
    }
    QList<QAction *> foldActions() const
    {
        return {mFoldAllAction, mUnfoldAllAction, mFoldUnannotatedAction};
    }
    QList<QAction *> zoomActions() const
    {
        return {mIncreaseZoomAction, mDecreaseZoomAction, mResetZoomAction};
    }
    QList<QAction *> whitespaceActions() const { return {mShowWhitespaceAction}; }
    QList<QAction *> splitActions() const
    {
        return {mSplitOffAction, mSplitVerticalAction, mSplitHorizontalAction};
    }

signals:
    void editorChanged(CodeEditor *editor);
    void docsChanged(CodeEditor *editor);
    void fileSaved(const QString &filePath);

public slots:
    // Without force, the unsaved-changes question comes first and Cancel
    // keeps everything; then every page is closed without further question.
    void closeAll(bool force = false);
    void reloadEditorsDisplayingMissingFiles();
    void goBackInNavigationHistory();
    void goForwardsInNavigationHistory();
    void clearSavedFilesList();
    void refreshMarksOnActiveEditor();

private slots:
    void configChanged();
    void onEditorModificationChanged(bool modified);
    void updateActionsEnabled();
    void doFoldAllInActiveEditor();
    void doUnfoldAllInActiveEditor();
    void doFoldUnannotatedInActiveEditor();
    void setActiveViewer(CodeViewContainerProxy *viewer);
    void setActiveViewerFromChild(QWidget *widget);
    void increaseEditorZoom();
    void decreaseEditorZoom();
    void resetEditorZoom();
    void selectAdjacentEditor(int num);
    void currentEditorChanged(QWidget *widget);
    void lastEditorClosed();
    void openFile();
    void saveFile();
    void saveFileAs();
    void saveAllFiles();
    void revertFile();
    void closeFile();
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    void splitCodeViewOff();
    void splitCodeViewHorizontal();
    void splitCodeViewVertical();
    void toggleSplitCodeView();
    void splitCodeViewToggleActiveView();
    void toggleSplitCodeViewOrientation();

private:
    void createActions();
    void setEditorZoom(int zoom);
    // Puts a copy of the editor into the view, registered with the controller.
    void addCopy(CodeEditor *editor, CodeViewContainerProxy *viewer);
    void closeAllPages(CodeViewContainerProxy *viewer);

public:
    EditorHost *mMainGUI;
    NavigationHistory *mNavigationHistory = nullptr;
    QSplitter *mCodeViewSplitter = nullptr;
    CodeViewContainerProxy *mCodeViewer1 = nullptr;
    CodeViewContainerProxy *mCodeViewer2 = nullptr;
    CodeViewContainerProxy *mActiveViewer = nullptr;

    QAction *mUndoAction = nullptr;
    QAction *mRedoAction = nullptr;
    QAction *mCutAction = nullptr;
    QAction *mCopyAction = nullptr;
    QAction *mPasteAction = nullptr;
    QAction *mSelectAllAction = nullptr;
    QAction *mOpenFileAction = nullptr;
    QAction *mSaveFileAction = nullptr;
    QAction *mSaveFileAsAction = nullptr;
    QAction *mSaveAllFilesAction = nullptr;
    QAction *mRevertFileAction = nullptr;
    QAction *mCloseFileAction = nullptr;
    QAction *mCloseAllAction = nullptr;
    QAction *mSplitOffAction = nullptr;
    QAction *mSplitHorizontalAction = nullptr;
    QAction *mSplitVerticalAction = nullptr;
    QActionGroup *mSplitActionGroup = nullptr;
    QAction *mShowWhitespaceAction = nullptr;
    QAction *mFoldAllAction = nullptr;
    QAction *mUnfoldAllAction = nullptr;
    QAction *mFoldUnannotatedAction = nullptr;
    QAction *mIncreaseZoomAction = nullptr;
    QAction *mDecreaseZoomAction = nullptr;
    QAction *mResetZoomAction = nullptr;
    QAction *mNavigateBackAction = nullptr;
    QAction *mNavigateForwardAction = nullptr;

private:
    QStringList mSavedFiles;
    OpenFileNamesAsker mOpenFileNamesAsker;
};
