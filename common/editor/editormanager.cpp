/*
 * Runs the source editors of a main window: two tabbed views in a splitter, the second hidden
 * until the view is split, and the menu actions that work on them. Commands go to the editor on
 * the current page of mActiveViewer, which focus, activation and splitting can change. The
 * constructor makes the actions, while initEditor() makes the views and the navigation history
 * later, so other methods must bear null pointers to these. Cursor moves, page changes and saves
 * lead to updateActionsEnabled(), which works out afresh what can be done.
 */
#include "editormanager.h"

#include "codeeditor.h"
#include "codeviewcontainerproxy.h"
#include "editorresources_p.h"
#include "navigationhistory.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/utils/htmlutil.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/utils/zorvaneglobals.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/toplevelwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QMimeData>
#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>

namespace {

// Steps from the normal zoom land exactly on the menu's bounds: six down from 100 reach 40, twelve
// up reach 220.
constexpr int ZoomStep = 10;
constexpr int MinimumMenuZoom = 40;
constexpr int MaximumMenuZoom = 220;
constexpr int NormalZoom = 100;

// Null while there is no KIVConfig instance, so callers test the result before they use it.
EditorConfig *editorConfig()
{
    KIVConfig *config = KIVConfig::getInstance();
    return config ? config->getEditorConfig() : nullptr;
}

// A platform may bind several keys to a standard action, or none. The first is taken; for none the
// result is empty, and make() then sets no shortcut.
QKeySequence standardKey(QKeySequence::StandardKey key)
{
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    return bindings.isEmpty() ? QKeySequence() : bindings.first();
}

} // namespace

// The host may be null. Editing then counts as not allowed, and the actions that depend on it stay
// disabled.
EditorManager::EditorManager(EditorHost *gui)
    : QObject(gui)
    , mMainGUI(gui)
{
    if (KIVConfig *config = KIVConfig::getInstance())
        connect(config, &KIVConfig::changed, this, &EditorManager::configChanged);
    if (gui)
        connect(gui, &EditorHost::editingAllowed, this, &EditorManager::updateActionsEnabled);
    createActions();
    // This already calls the host's isEditingAllowed(), so a host must be able to answer while its
    // manager is still being constructed.
    updateActionsEnabled();
}

EditorManager::~EditorManager() = default;

void EditorManager::createActions()
{
    // Comes before the actions, whose icons are given as resource paths.
    initEditorResources();
    const auto make = [this](const QString &text, void (EditorManager::*slot)(),
                             const QKeySequence &shortcut = QKeySequence(),
                             const QString &icon = QString()) {
        auto *action = new QAction(text, this);
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        if (!icon.isEmpty())
            action->setIcon(QIcon(icon));
        // Only slots without arguments fit here. An action that needs another kind passes null and
        // is connected by hand.
        if (slot)
            connect(action, &QAction::triggered, this, slot);
        return action;
    };

    mOpenFileAction = make(tr("&Open Source File..."), &EditorManager::openFile,
                           standardKey(QKeySequence::Open), QStringLiteral(":open.png"));
    mSaveFileAction = make(tr("&Save Source File"), &EditorManager::saveFile,
                           standardKey(QKeySequence::Save), QStringLiteral(":save.png"));
    mSaveFileAsAction = make(tr("Save Source File &As..."), &EditorManager::saveFileAs,
                             standardKey(QKeySequence::SaveAs), QStringLiteral(":save-as.png"));
    mSaveAllFilesAction = make(tr("Save All Source Files"), &EditorManager::saveAllFiles,
                               QKeySequence(), QStringLiteral(":save-all.png"));
    mRevertFileAction = make(tr("Rever&t to Saved Source File"), &EditorManager::revertFile,
                             QKeySequence(), QStringLiteral(":revert.png"));
    mCloseFileAction = make(tr("&Close Source File"), &EditorManager::closeFile,
                            standardKey(QKeySequence::Close));
    mCloseAllAction = make(tr("Close All Source Files"), nullptr);
    // closeAll() takes a bool, so a direct connection would hand it the checked flag of
    // triggered() as force. From the menu, the question about unsaved changes must not be skipped.
    connect(mCloseAllAction, &QAction::triggered, this, [this] { closeAll(false); });
    mUndoAction = make(tr("&Undo"), &EditorManager::undo, standardKey(QKeySequence::Undo));
    mRedoAction = make(tr("&Redo"), &EditorManager::redo, standardKey(QKeySequence::Redo));
    mCutAction = make(tr("Cu&t"), &EditorManager::cut, standardKey(QKeySequence::Cut));
    mCopyAction = make(tr("&Copy"), &EditorManager::copy, standardKey(QKeySequence::Copy));
    mPasteAction = make(tr("&Paste"), &EditorManager::paste, standardKey(QKeySequence::Paste));
    mSelectAllAction = make(tr("Select &All"), &EditorManager::selectAll,
                            standardKey(QKeySequence::SelectAll));
    mFoldAllAction = make(tr("&Fold all"), &EditorManager::doFoldAllInActiveEditor);
    mUnfoldAllAction = make(tr("&Unfold all"), &EditorManager::doUnfoldAllInActiveEditor);
    mFoldUnannotatedAction = make(tr("Auto-fold to show annotated code"),
                                  &EditorManager::doFoldUnannotatedInActiveEditor);
    // Stays out of the menus until setShowFoldUnannotatedAction() asks for it.
    mFoldUnannotatedAction->setVisible(false);
    mSplitOffAction = make(tr("&No split"), &EditorManager::splitCodeViewOff);
    // Labels and slots cross on purpose: the label names the dividing line, the slot the
    // splitter's orientation. Qt::Horizontal puts the views side by side, which leaves a vertical
    // line between them.
    mSplitHorizontalAction = make(tr("&Vertical split"), &EditorManager::splitCodeViewHorizontal);
    mSplitVerticalAction = make(tr("&Horizontal split"), &EditorManager::splitCodeViewVertical);
    mSplitActionGroup = new QActionGroup(this);
    // Checking one split action unchecks the other two, so the code elsewhere only ever checks the
    // one that matches the current state.
    mSplitActionGroup->setExclusive(true);
    for (QAction *action : {mSplitOffAction, mSplitHorizontalAction, mSplitVerticalAction}) {
        action->setCheckable(true);
        mSplitActionGroup->addAction(action);
    }
    mIncreaseZoomAction = make(tr("&Increase code zoom"), &EditorManager::increaseEditorZoom);
    // Ctrl+= is added to the platform's own key, so that zooming in also works without Shift on
    // keyboards where plus and equals share a key.
    mIncreaseZoomAction->setShortcuts(
        {standardKey(QKeySequence::ZoomIn),
         QKeySequence(tr("Ctrl+="), QKeySequence::NativeText)});
    mDecreaseZoomAction = make(tr("&Decrease code zoom"), &EditorManager::decreaseEditorZoom,
                               standardKey(QKeySequence::ZoomOut));
    mResetZoomAction = make(tr("&Reset code zoom"), &EditorManager::resetEditorZoom,
                            QKeySequence(tr("Ctrl+0"), QKeySequence::NativeText));
    mShowWhitespaceAction = make(tr("Show &whitespace"), nullptr,
                                 QKeySequence(tr("Alt+."), QKeySequence::NativeText));
    mShowWhitespaceAction->setCheckable(true);
    // Done before toggled is connected, so that reading the setting does not write it straight
    // back.
    if (EditorConfig *config = editorConfig())
        mShowWhitespaceAction->setChecked(config->getShowWhitespace());
    connect(mShowWhitespaceAction, &QAction::toggled, this, [](bool show) {
        if (EditorConfig *config = editorConfig())
            config->setShowWhitespace(show);
    });
    mNavigateBackAction = make(tr("Navigate backwards in source code history"),
                               &EditorManager::goBackInNavigationHistory,
                               QKeySequence(tr("Ctrl+Alt+Left"), QKeySequence::NativeText),
                               QStringLiteral(":back.png"));
    mNavigateForwardAction = make(tr("Navigate forwards in source code history"),
                                  &EditorManager::goForwardsInNavigationHistory,
                                  QKeySequence(tr("Ctrl+Alt+Right"), QKeySequence::NativeText),
                                  QStringLiteral(":forward.png"));
}

void EditorManager::initEditor(QStackedWidget *stack)
{
    // A second call finds the splitter and does nothing, so the views and their connections are
    // made once.
    if (mCodeViewSplitter || !stack)
        return;
    mNavigationHistory = new NavigationHistory(this);

    mCodeViewSplitter = new QSplitter(Qt::Horizontal, stack);
    mCodeViewSplitter->setObjectName(QStringLiteral("EditorManager::mCodeViewSplitter"));
    stack->addWidget(mCodeViewSplitter);
    stack->setCurrentWidget(mCodeViewSplitter);
    mCodeViewSplitter->setOpaqueResize(true);

    mCodeViewer1 = new CodeViewContainerProxy(mCodeViewSplitter);
    mCodeViewer1->setObjectName(QStringLiteral("EditorManager::mCodeViewer1"));
    mCodeViewSplitter->addWidget(mCodeViewer1);
    mCodeViewer2 = new CodeViewContainerProxy(mCodeViewSplitter);
    mCodeViewer2->setObjectName(QStringLiteral("EditorManager::mCodeViewer2"));
    mCodeViewSplitter->addWidget(mCodeViewer2);
    // The explicit hide() is what makes isCodeViewSplit() answer false from the start.
    mCodeViewer2->hide();

    if (mMainGUI) {
        connect(mCodeViewer1, &QStackedWidget::currentChanged, mMainGUI,
                &EditorHost::setVariablesOnLine);
    }
    for (CodeViewContainerProxy *viewer : {mCodeViewer1, mCodeViewer2}) {
        if (mMainGUI)
            connect(viewer, &QStackedWidget::currentChanged, mMainGUI, &EditorHost::updateDocs);
        connect(viewer, &CodeViewContainerProxy::activated, this, &EditorManager::setActiveViewer);
        connect(viewer, &CodeViewContainerProxy::lastDocClosed, this,
                &EditorManager::lastEditorClosed);
        connect(viewer, &CodeViewContainerProxy::currentWidgetChanged, this,
                &EditorManager::currentEditorChanged);
    }
    // Assigned directly, because setActiveViewer() would also move the focus and emit signals
    // during set-up.
    mActiveViewer = mCodeViewer1;

    if (!isCodeViewSplit())
        mSplitOffAction->setChecked(true);
    else if (mCodeViewSplitter->orientation() == Qt::Horizontal)
        mSplitHorizontalAction->setChecked(true);
    else
        mSplitVerticalAction->setChecked(true);

    mCodeViewSplitter->setMinimumHeight(160);
    // These are weights rather than pixels: the splitter scales the equal values to its real size.
    mCodeViewSplitter->setSizes({1, 1});

    CodeEditor::initHighlighter(Singleton<ZorvaneGlobals>::instance()->resourcesPath()
                                + QStringLiteral("/syntax"));
    // The constructor's call had neither an active view nor a history to look at; now both exist.
    updateActionsEnabled();
}

// Connects an editor's signals to the host and to this manager. Call it once for an editor: only
// the last connection is a unique one, so a second call would make the other slots run twice for
// each signal.
void EditorManager::registerEditor(CodeEditor *editor)
{
    if (!editor)
        return;
    if (mMainGUI) {
        connect(editor, &CodeEditor::localPathChanged, mMainGUI, &EditorHost::addMissingFile);
        connect(editor, &CodeEditor::showEditorOptions, mMainGUI, &EditorHost::showEditorOptions);
        connect(editor, &CodeEditor::updateFakeVimCommandBuffer, mMainGUI,
                &EditorHost::updateFakeVimCommandBuffer);
        // Signal and slot are both overloaded, so qOverload names the pair: this one carries just
        // a path, the next a path and a line.
        connect(editor, qOverload<QString>(&CodeEditor::requestJumpTo), mMainGUI,
                qOverload<const QString &>(&EditorHost::jumpTo));
        connect(editor, qOverload<const QString &, int>(&CodeEditor::requestJumpTo), mMainGUI,
                qOverload<const QString &, int>(&EditorHost::jumpTo));
        connect(editor, &CodeEditor::requestFindInFiles, mMainGUI, &EditorHost::findInFiles);
        connect(editor, &CodeEditor::launchAssistant, mMainGUI, &EditorHost::launchAssistant);
    }
    connect(editor, &CodeEditor::editorGainedFocus, this, &EditorManager::setActiveViewerFromChild);
    connect(editor, &CodeEditor::goBackInNavigationHistory, this,
            &EditorManager::goBackInNavigationHistory);
    connect(editor, &CodeEditor::goForwardInNavigationHistory, this,
            &EditorManager::goForwardsInNavigationHistory);
    // Queued: the asking editor finishes its own handling before pages are
    // deleted or moved.
    connect(editor, &CodeEditor::pleaseCloseAllEditors, this, &EditorManager::closeAll,
            Qt::QueuedConnection);
    connect(editor, &CodeEditor::splitNone, this, &EditorManager::splitCodeViewOff,
            Qt::QueuedConnection);
    // Direct, unlike splitNone: splitting adds a copy or turns the splitter, but removes no page
    // from under the asking editor.
    connect(editor, &CodeEditor::splitHorizontal, this, &EditorManager::splitCodeViewHorizontal);
    connect(editor, &CodeEditor::splitVertical, this, &EditorManager::splitCodeViewVertical);
    connect(editor, &CodeEditor::focusOnOtherSplit, this,
            &EditorManager::splitCodeViewToggleActiveView);
    connect(editor, &CodeEditor::switchToSiblingEditor, this, &EditorManager::selectAdjacentEditor);
    connect(editor, &CodeEditor::selectionChanged, this, &EditorManager::updateActionsEnabled);
    // The navigation actions depend on where the cursor stands, so a mere cursor move can change
    // them.
    connect(editor, &CodeEditor::cursorPositionChanged, this,
            &EditorManager::updateActionsEnabled);
    // Copies made for the second view are registered but not added through
    // addEditor; their saves count as well.
    connect(editor, &CodeEditor::modificationChanged, this,
            &EditorManager::onEditorModificationChanged, Qt::UniqueConnection);
}

// Puts an editor into the active view, shows it and gives it the focus. Before initEditor() there
// is no view; the editor is then left as it is and not taken in.
void EditorManager::addEditor(CodeEditor *editor)
{
    // Kept in a local variable, so that the calls below address one view even if a slot changes
    // mActiveViewer in between.
    CodeViewContainerProxy *viewer = mActiveViewer;
    if (!editor || !viewer)
        return;
    const bool disassembly = editor->getLocalPath() == CodeEditor::DisassemblyPath;
    // With a split and no page in either view, the editor goes to the first view and a clone to
    // the second, so that neither half stays blank.
    if (isCodeViewSplit() && mCodeViewer1->count() == 0 && mCodeViewer2->count() == 0) {
        mCodeViewer1->addEditor(editor);
        addCopy(editor, mCodeViewer2);
    } else {
        viewer->addEditor(editor);
    }
    // A disassembly page is not handed to the host, so it goes without whatever bookkeeping the
    // host does for source files.
    if (!disassembly && mMainGUI)
        mMainGUI->registerEditor(editor);
    // Needed for pages that were not registered. For those that were, UniqueConnection keeps
    // onEditorModificationChanged() from running twice for one change.
    connect(editor, &CodeEditor::modificationChanged, this,
            &EditorManager::onEditorModificationChanged, Qt::UniqueConnection);
    viewer->showPage(editor);
    // The view's focus proxy passes this on to its tab container.
    viewer->setFocus(Qt::OtherFocusReason);
}

// Opens a clone of the editor in the given view. An editor that gives no clone leaves the view
// unchanged, and docsChanged is not emitted.
void EditorManager::addCopy(CodeEditor *editor, CodeViewContainerProxy *viewer)
{
    CodeEditor *copy = editor->clone(viewer);
    if (!copy)
        return;
    if (mMainGUI)
        mMainGUI->registerEditor(copy);
    viewer->addEditor(copy);
    emit docsChanged(copy);
}

// Null before initEditor(), when the active view holds no tab, and when its current page is not a
// CodeEditor. Callers must test for it.
CodeEditor *EditorManager::getActiveEditor() const
{
    return mActiveViewer ? qobject_cast<CodeEditor *>(mActiveViewer->currentPage()) : nullptr;
}

CodeEditor *EditorManager::getEditorInActiveView(const QString &debugPath) const
{
    return mActiveViewer ? mActiveViewer->find(debugPath) : nullptr;
}

// Lists the first view's editors before the second's. A file open in both views has an editor in
// each and so appears twice, in openFiles() as well.
QList<CodeEditor *> EditorManager::getAllEditors() const
{
    QList<CodeEditor *> editors;
    if (mCodeViewer1)
        editors += mCodeViewer1->allCodeDocs();
    if (mCodeViewer2)
        editors += mCodeViewer2->allCodeDocs();
    return editors;
}

QStringList EditorManager::openFiles() const
{
    QStringList names;
    for (CodeEditor *editor : getAllEditors())
        names.append(editor->getFileName());
    return names;
}

bool EditorManager::hasOpenDocument() const
{
    return (mCodeViewer1 && mCodeViewer1->count() > 0)
        || (mCodeViewer2 && mCodeViewer2->count() > 0);
}

bool EditorManager::activeContainerHasOpenDocument() const
{
    return mActiveViewer && mActiveViewer->count() > 0;
}

// Stops at the first modified editor, which matters because cursor moves can bring
// updateActionsEnabled() here.
bool EditorManager::anyUnsavedChanges() const
{
    for (CodeViewContainerProxy *viewer : {mCodeViewer1, mCodeViewer2}) {
        if (!viewer)
            continue;
        for (CodeEditor *editor : viewer->allCodeDocs()) {
            if (editor->hasUnsavedChanges())
                return true;
        }
    }
    return false;
}

// True means that the caller may go on: nothing was unsaved, everything was saved, or the user
// chose to ignore or discard the edits. Cancel and a failed save give false. The other button
// should therefore be Ignore or Discard, since any different one would count as a refusal.
bool EditorManager::promptAndSaveUnsavedChanges(QMessageBox::StandardButton otherButton)
{
    // Guarded pointers, because the box below runs an event loop in which an editor can be
    // deleted.
    QList<QPointer<CodeEditor>> unsaved;
    for (CodeEditor *editor : getAllEditors()) {
        if (editor->hasUnsavedChanges())
            unsaved.append(editor);
    }
    if (unsaved.isEmpty())
        return true;

    QString text = tr("<p>The following files have unsaved changes. Would you like to "
                      "save?</p><p><ul type=square>");
    for (const QPointer<CodeEditor> &editor : qAsConst(unsaved))
        text += tr("<li><tt>%1</tt></li>").arg(HtmlUtil::h(editor->getFileName()));
    text += tr("</ul></p>");

    QMessageBox box(QMessageBox::Question, tr("Unsaved Changes"), text,
                    QMessageBox::SaveAll | otherButton | QMessageBox::Cancel,
                    TopLevelWindow::get());
    // The callers (quit, end of session, build) wait for the answer.
    const int answer = box.exec();
    if (answer == QMessageBox::SaveAll) {
        bool allSaved = true;
        for (const QPointer<CodeEditor> &editor : qAsConst(unsaved)) {
            // The editor went away while the box was open, so there is nothing left to save.
            if (!editor)
                continue;
            editor->save();
            // A failed save has said so and kept its edits: the caller must
            // not go on to lose them.
            if (editor && editor->hasUnsavedChanges())
                allSaved = false;
        }
        return allSaved;
    }
    return answer == QMessageBox::Ignore || answer == QMessageBox::Discard;
}

void EditorManager::setShowFoldUnannotatedAction(bool show, QString text)
{
    mFoldUnannotatedAction->setText(text);
    mFoldUnannotatedAction->setVisible(show);
}

bool EditorManager::isCodeViewSplit() const
{
    // Judged against the splitter, so that the state holds while the code
    // view itself is off screen (behind the welcome page, say).
    return mCodeViewer2 && mCodeViewer2->isVisibleTo(mCodeViewSplitter);
}

bool EditorManager::isCodeViewSplitHorizontally() const
{
    return isCodeViewSplit() && mCodeViewSplitter->orientation() == Qt::Horizontal;
}

bool EditorManager::isCodeViewSplitVertically() const
{
    return isCodeViewSplit() && mCodeViewSplitter->orientation() == Qt::Vertical;
}

// Sets each action from the present state and changes nothing else, so it may be called as often
// as needed once createActions() has run. File, fold, split and zoom actions need permission to
// edit, while undo, redo and the clipboard actions look at the editor alone.
void EditorManager::updateActionsEnabled()
{
    CodeEditor *editor = getActiveEditor();
    const bool editing = mMainGUI && mMainGUI->isEditingAllowed();
    const bool hasEditor = editor;
    const bool editable = hasEditor && editing;
    const bool unsaved = editable && editor->hasUnsavedChanges();

    mOpenFileAction->setEnabled(editing);
    mSaveFileAction->setEnabled(unsaved);
    mSaveFileAsAction->setEnabled(editable);
    // The walk over both views is left out when the first condition already fails.
    mSaveAllFilesAction->setEnabled(editable && anyUnsavedChanges());
    mRevertFileAction->setEnabled(unsaved);
    mCloseFileAction->setEnabled(editable);
    mCloseAllAction->setEnabled(editable);
    mUndoAction->setEnabled(hasEditor && editor->isUndoAvailable());
    mRedoAction->setEnabled(hasEditor && editor->isRedoAvailable());
    const bool selection = hasEditor && editor->hasSelection();
    mCutAction->setEnabled(selection);
    mCopyAction->setEnabled(selection);
    bool clipboardText = false;
    // The clipboard is asked only when there is an editor to paste into, and it may return no data
    // at all.
    if (hasEditor) {
        const QMimeData *data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
        clipboardText = data && data->hasText();
    }
    mPasteAction->setEnabled(clipboardText);
    mSelectAllAction->setEnabled(hasEditor);
    for (QAction *action :
         {mFoldAllAction, mUnfoldAllAction, mFoldUnannotatedAction, mSplitOffAction,
          mSplitHorizontalAction, mSplitVerticalAction, mIncreaseZoomAction, mDecreaseZoomAction,
          mResetZoomAction, mShowWhitespaceAction})
        action->setEnabled(editable);
    // Without an active editor this is an empty position, and the history decides from that.
    const Position here = activeEditorDebugLocation();
    mNavigateBackAction->setEnabled(mNavigationHistory
                                    && mNavigationHistory->canGoBackwardsFrom(here));
    mNavigateForwardAction->setEnabled(mNavigationHistory
                                       && mNavigationHistory->canGoForwardsFrom(here));
}

// ---- The active view ----

void EditorManager::setActiveViewer(CodeViewContainerProxy *viewer)
{
    // Choosing the view that is already active must stay without effect, or focus changes and
    // signals would set each other off again.
    if (!viewer || viewer == mActiveViewer)
        return;
    // Set before setFocus(): the focus change can come back through setActiveViewerFromChild(),
    // which then finds this view active and returns.
    mActiveViewer = viewer;
    viewer->setFocus(Qt::OtherFocusReason);
    updateActionsEnabled();
    // A page that is not a CodeEditor is announced as a null editor, and an empty view emits only
    // docsChanged.
    if (QWidget *page = viewer->currentPage())
        emit editorChanged(qobject_cast<CodeEditor *>(page));
    emit docsChanged(getActiveEditor());
}

// Finds the view that holds a newly focused widget by walking up its parents. Unlike
// setActiveViewer() it does not set the focus, which the child already has.
void EditorManager::setActiveViewerFromChild(QWidget *widget)
{
    if (!widget)
        return;
    CodeViewContainerProxy *found = nullptr;
    for (QWidget *ancestor = widget->parentWidget(); ancestor;
         ancestor = ancestor->parentWidget()) {
        // Matching one of the two known pointers proves the type, so the static cast is enough.
        if (ancestor == mCodeViewer1 || ancestor == mCodeViewer2)
            found = static_cast<CodeViewContainerProxy *>(ancestor);
    }
    if (!found || found == mActiveViewer)
        return;
    mActiveViewer = found;
    emit docsChanged(qobject_cast<CodeEditor *>(found->currentPage()));
}

void EditorManager::currentEditorChanged(QWidget *widget)
{
    updateActionsEnabled();
    // The widget is null when the last tab has gone, and then no editorChanged is emitted. A page
    // of another kind is announced as a null editor.
    if (widget)
        emit editorChanged(qobject_cast<CodeEditor *>(widget));
}

void EditorManager::lastEditorClosed()
{
    // Either view may have run empty. If it was the first, joining moves the second view's pages
    // into it, so the remaining files stay on screen.
    if (isCodeViewSplit())
        toggleSplitCodeView();
    emit docsChanged(getActiveEditor());
}

void EditorManager::selectAdjacentEditor(int num)
{
    if (mActiveViewer)
        mActiveViewer->selectAdjacentEditor(num);
}

// ---- Split view ----

void EditorManager::toggleSplitCodeView()
{
    if (!mCodeViewer2)
        return;
    // Hidden before a join, so that the second view emptying itself
    // meanwhile does not join again.
    mCodeViewer2->setVisible(!isCodeViewSplit());
    // Asked again after the flip, so true now means that the view has just been split.
    if (isCodeViewSplit()) {
        setActiveViewer(mCodeViewer2);
        // Only the first view's current page is copied; its other tabs stay in that view alone. If
        // the page is not an editor, the second view starts blank.
        if (auto *editor = qobject_cast<CodeEditor *>(mCodeViewer1->currentPage()))
            addCopy(editor, mCodeViewer2);
        if (isCodeViewSplitHorizontally())
            mSplitHorizontalAction->setChecked(true);
        else
            mSplitVerticalAction->setChecked(true);
    } else if (!mCodeViewer1->stealDocsFrom(mCodeViewer2, mMainGUI)) {
        // A page of the second view stays (its question was cancelled or
        // its save failed): so does the split.
        mCodeViewer2->setVisible(true);
        (isCodeViewSplitHorizontally() ? mSplitHorizontalAction : mSplitVerticalAction)
            ->setChecked(true);
    } else {
        // The second view is hidden by now, so it must not stay active, or commands would go to a
        // view nobody can see.
        setActiveViewer(mCodeViewer1);
        mSplitOffAction->setChecked(true);
    }
    // Showing, hiding and moving pages can leave the focus elsewhere, so the active editor takes
    // it back in all three cases.
    if (CodeEditor *editor = getActiveEditor())
        editor->grabFocus();
}

void EditorManager::splitCodeViewOff()
{
    // Without a split there is nothing to join, and toggling would open one instead.
    if (isCodeViewSplit())
        toggleSplitCodeView();
}

// Splits first if needed, then turns the splitter if it lies the other way. For example, when
// joined with a vertical splitter, toggleSplitCodeView() checks the vertical action, and the turn
// that follows makes the splitter horizontal and checks the horizontal one.
void EditorManager::splitCodeViewHorizontal()
{
    if (!mCodeViewSplitter)
        return;
    if (!isCodeViewSplit())
        toggleSplitCodeView();
    if (!isCodeViewSplitHorizontally())
        toggleSplitCodeViewOrientation();
}

void EditorManager::splitCodeViewVertical()
{
    if (!mCodeViewSplitter)
        return;
    if (!isCodeViewSplit())
        toggleSplitCodeView();
    // There are just two orientations, so one toggle always reaches the wanted one.
    if (!isCodeViewSplitVertically())
        toggleSplitCodeViewOrientation();
}

void EditorManager::toggleSplitCodeViewOrientation()
{
    if (!mCodeViewSplitter)
        return;
    QAction *matching;
    if (mCodeViewSplitter->orientation() == Qt::Horizontal) {
        mCodeViewSplitter->setOrientation(Qt::Vertical);
        matching = mSplitVerticalAction;
    } else {
        mCodeViewSplitter->setOrientation(Qt::Horizontal);
        matching = mSplitHorizontalAction;
    }
    // While the views are joined, the splitter keeps the new orientation for the next split, but
    // "No split" must stay the checked action.
    if (isCodeViewSplit())
        matching->setChecked(true);
}

void EditorManager::splitCodeViewToggleActiveView()
{
    // Without a split there is no other view, and the call merely returns the focus to the active
    // editor.
    if (isCodeViewSplit())
        setActiveViewer(mActiveViewer == mCodeViewer1 ? mCodeViewer2 : mCodeViewer1);
    if (CodeEditor *editor = getActiveEditor())
        editor->grabFocus();
}

// ---- Closing, saving, reverting ----

void EditorManager::closeFile()
{
    // The cast limits this to editors: a current page of another kind is not closed from here.
    if (mActiveViewer && qobject_cast<CodeEditor *>(mActiveViewer->currentPage()))
        mActiveViewer->closeWindow();
}

// Deletes the pages without asking about unsaved edits, so callers ask beforehand or mean to drop
// them. Page 0 is taken each time, because the remaining pages move down as it leaves.
void EditorManager::closeAllPages(CodeViewContainerProxy *viewer)
{
    while (viewer->count() > 0) {
        QWidget *page = viewer->page(0);
        viewer->removePage(page);
        delete page;
    }
}

void EditorManager::closeAll(bool force)
{
    // Both views are made together in initEditor(), so one test covers the two.
    if (!mCodeViewer1)
        return;
    // A cancelled question or a failed save leaves all pages open. With force, unsaved edits are
    // dropped without a word.
    if (!force && !promptAndSaveUnsavedChanges(QMessageBox::Discard))
        return;
    // The second view first: emptying it joins the views with nothing to
    // move, so no page is asked about a second time.
    if (isCodeViewSplit())
        closeAllPages(mCodeViewer2);
    closeAllPages(mCodeViewer1);
    closeAllPages(mCodeViewer2);
}

void EditorManager::saveFile()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->save();
}

void EditorManager::saveFileAs()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->saveAs();
}

void EditorManager::saveAllFiles()
{
    // Only the modified ones: writing an unchanged second view of a file
    // after its edited twin would put the old text back.
    for (CodeEditor *editor : getAllEditors()) {
        if (editor->hasUnsavedChanges())
            editor->save();
    }
}

void EditorManager::revertFile()
{
    CodeEditor *editor = getActiveEditor();
    if (!editor)
        return;
    // The question runs an event loop, so the editor may be gone by the time the answer comes.
    QPointer<CodeEditor> guard(editor);
    const auto answer = QMessageBox::question(
        TopLevelWindow::get(), tr("Revert to Saved"),
        tr("All unsaved changes will be lost. Do you want to revert the file?"),
        QMessageBox::Apply | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::Apply && guard)
        guard->revert();
}

void EditorManager::onEditorModificationChanged(bool modified)
{
    updateActionsEnabled();
    // The editor is known only as the signal's sender, so this slot does nothing beyond refreshing
    // the actions when it is called directly.
    auto *editor = qobject_cast<CodeEditor *>(sender());
    if (!editor || modified)
        return;
    if (!editor->hasUnsavedChanges())
        emit fileSaved(editor->getDebugPath());
    const QString localPath = editor->getLocalPath();
    // Two editors can show the same file and both report it, so the path is entered only once.
    if (!mSavedFiles.contains(localPath))
        mSavedFiles.append(localPath);
}

bool EditorManager::savedSinceSessionStart(const QString &localPath) const
{
    // The match is exact, case included, so the path must be spelled as the editor's
    // getLocalPath() gave it.
    return mSavedFiles.contains(localPath, Qt::CaseSensitive);
}

void EditorManager::clearSavedFilesList()
{
    mSavedFiles.clear();
}

// Closes everything without asking, so a caller that wants to keep edits calls
// promptAndSaveUnsavedChanges() first. The actions are refreshed last, when the history is already
// empty.
void EditorManager::endSession()
{
    closeAll(true);
    if (mNavigationHistory)
        mNavigationHistory->clear();
    updateActionsEnabled();
}

void EditorManager::updateAllSourceNewerThanBanners()
{
    for (CodeEditor *editor : getAllEditors())
        editor->updateNewerThanBinary();
}

void EditorManager::showEditors()
{
    if (mCodeViewSplitter)
        mCodeViewSplitter->show();
}

void EditorManager::hideEditors()
{
    // Hides the splitter and not the views inside it, so isCodeViewSplit() gives the same answer
    // as before.
    if (mCodeViewSplitter)
        mCodeViewSplitter->hide();
}

// ---- Zoom, whitespace, folding, editing ----

void EditorManager::setEditorZoom(int zoom)
{
    // Takes the value as it is; only the two stepping methods below keep to the menu's range.
    if (EditorConfig *config = editorConfig())
        config->setFontZoom(zoom);
}

void EditorManager::increaseEditorZoom()
{
    // The result is bounded, not the step: 215 goes to 220 rather than 225, and a zoom of 300 set
    // elsewhere drops to 220.
    if (EditorConfig *config = editorConfig())
        setEditorZoom(qBound(MinimumMenuZoom, config->getFontZoom() + ZoomStep, MaximumMenuZoom));
}

void EditorManager::decreaseEditorZoom()
{
    // Bounded in the same way: 45 goes to 40, and a zoom of 30 set elsewhere rises to 40.
    if (EditorConfig *config = editorConfig())
        setEditorZoom(qBound(MinimumMenuZoom, config->getFontZoom() - ZoomStep, MaximumMenuZoom));
}

void EditorManager::resetEditorZoom()
{
    setEditorZoom(NormalZoom);
}

void EditorManager::configChanged()
{
    // setChecked() emits toggled only when the state differs, so a change that began with the
    // action itself is not written to the config again.
    if (EditorConfig *config = editorConfig())
        mShowWhitespaceAction->setChecked(config->getShowWhitespace());
}

void EditorManager::doFoldAllInActiveEditor()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->foldAll();
}

void EditorManager::doUnfoldAllInActiveEditor()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->unfoldAll();
}

void EditorManager::doFoldUnannotatedInActiveEditor()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->foldUnannotated();
}

void EditorManager::undo()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->undo();
}

void EditorManager::redo()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->redo();
}

void EditorManager::cut()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->cut();
}

void EditorManager::copy()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->copy();
}

void EditorManager::paste()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->paste();
}

void EditorManager::selectAll()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->selectAll();
}

// ---- Opening and missing files ----

void EditorManager::openFile()
{
    // An asker, if one is set, takes the place of the file dialog. An empty answer opens nothing.
    const QStringList paths = mOpenFileNamesAsker
        ? mOpenFileNamesAsker()
        : FileDialog::getSourceCodeFileNames(TopLevelWindow::get(), tr("Open Source Files"),
                                             QString(), QString(), nullptr, {});
    if (!mMainGUI)
        return;
    for (const QString &path : paths)
        mMainGUI->jumpTo(path, 0, 0, false);
}

void EditorManager::reloadEditorsDisplayingMissingFiles()
{
    ProjectFilesIndex *index = mMainGUI ? mMainGUI->getFileIndex() : nullptr;
    if (!index)
        return;
    // The list is a separate one, so reopening an editor does not disturb the loop even if tabs
    // change.
    for (CodeEditor *editor : getAllEditors()) {
        if (!editor->isMissingLocal())
            continue;
        const QString localPath =
            index->getLocalPath(editor->getDebugPath(), ProjectFilesIndex::AddFoundToIndex,
                                ProjectFilesIndex::UseTheFilesystem);
        // Reopens only when the index now knows a different path; an editor whose file is still
        // missing is left alone.
        if (!localPath.isEmpty() && localPath != editor->getLocalPath())
            editor->reopenWithNewLocalPath(localPath, false);
    }
}

void EditorManager::refreshMarksOnActiveEditor()
{
    if (CodeEditor *editor = getActiveEditor())
        editor->refreshMarks();
}

// ---- Navigation ----

Position EditorManager::activeEditorDebugLocation() const
{
    CodeEditor *editor = getActiveEditor();
    // Callers recognise the missing editor by the empty file of this position.
    if (!editor)
        return Position();
    return Position(QString(), editor->getDebugPath(), editor->getLine(),
                    editor->getCursorColumn(), 0);
}

void EditorManager::addToNavigation(const QString &debugPath, int line, int column,
                                    Position from)
{
    if (!mNavigationHistory)
        return;
    // No origin was given, so the place where the cursor stands now is used. The call must
    // therefore come before the jump, or the target would be recorded as its own origin.
    if (from.function.isEmpty() && from.file.isEmpty())
        from = activeEditorDebugLocation();
    // An origin that names a function but no file is neither replaced above nor stored here.
    if (!from.file.isEmpty() && from.line > 0)
        mNavigationHistory->putLocation(from);
    mNavigationHistory->putLocation(Position(debugPath, line, column));
    updateActionsEnabled();
}

void EditorManager::moveInNavigationHistory(NavigationDirection direction)
{
    if (!mNavigationHistory)
        return;
    const Position current = activeEditorDebugLocation();
    const Position target = mNavigationHistory->moveInNavigationHistory(direction, current);
    // An empty file means that the history has nothing in this direction.
    if (target.file.isEmpty())
        return;
    const QString debugPath = target.file.toString();
    ProjectFilesIndex *index = mMainGUI ? mMainGUI->getFileIndex() : nullptr;
    const QString localPath = index
        ? index->getLocalPath(debugPath, ProjectFilesIndex::AddFoundToIndex,
                              ProjectFilesIndex::UseTheFilesystem)
        : QString();
    // With the environment flag set, no file is loaded, and the move works only for files already
    // open in the active view.
    if (mMainGUI && !suiteEnvFlag("DISABLE_AUTO_FILE_LOADING"))
        mMainGUI->displayFile(debugPath, localPath, true);
    // Looked up after displayFile(), which may have just opened the editor. If there is none, the
    // cursor stays where it is.
    if (CodeEditor *editor = getEditorInActiveView(debugPath)) {
        editor->jumpTo(target.line, target.column, true);
        editor->grabFocus();
    }
}

void EditorManager::goBackInNavigationHistory()
{
    moveInNavigationHistory(Backwards);
    // Both navigation actions depend on the place reached, so they are worked out again after the
    // move.
    updateActionsEnabled();
}

void EditorManager::goForwardsInNavigationHistory()
{
    moveInNavigationHistory(Forwards);
    updateActionsEnabled();
}
