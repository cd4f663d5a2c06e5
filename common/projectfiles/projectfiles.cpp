/*
 * Runs the project panel: a search box, a tree of files and symbols, and a strip that shows while
 * the index is busy. The constructor makes no child widgets, so init() has to run before
 * setIndex(), which builds the models over an index and tears them down again when the index is
 * replaced or destroyed. Tree clicks, completions and the find dialog all end in requestJumpTo, so
 * the panel opens no file itself. The tree shows a filter over the source model, and toModel and
 * toView translate between the two. Changes asked for in the context menu go to the index, whose
 * signals then drive the panel.
 */
#include "common/projectfiles/projectfiles.h"

#include "common/projectfiles/findfileorfunction.h"
#include "common/projectfiles/internaldirsdialog.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/projectfiles/projectfilesmodel.h"
#include "common/projectfiles/projectfilesnode.h"
#include "common/projectfiles/sourcedirectoryselector.h"
#include "common/widgets/elidedlabel.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/toplevelwindow.h"
#include "platform/kiv-util/pathstring.h"

#include <QAction>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

// The search-button picture lives in the compiled-in resources of a static
// library.
static void initPanelResources()
{
    // The linker may leave out resources of a static library that nothing refers to; this call is
    // the reference that makes the icon path resolve. The macro has to be used outside any
    // namespace, hence the free function.
    Q_INIT_RESOURCE(resources);
}

const QString ProjectFiles::SHORTCUT = QStringLiteral("Ctrl+K");

// The dock widget may be null. The panel then counts as visible in focusOnSearchBox, and the
// floating box is not used.
ProjectFiles::ProjectFiles(QDockWidget *dockWidget)
    : QWidget(dockWidget)
    , mDockWidget(dockWidget)
{
    initPanelResources();
    setObjectName(QStringLiteral("ProjectFiles"));
    setWindowTitle(tr("Project Files"));
    if (mDockWidget)
        connect(mDockWidget, &QDockWidget::visibilityChanged, this,
                &ProjectFiles::receiveVisibilityChanged);
}

ProjectFiles::~ProjectFiles() = default;

// Call it once, before setIndex and the search functions, since these use the widgets without
// checking them for null.
void ProjectFiles::init()
{
    mFixedSearchEdit = new QLineEdit(this);
    mFloatingSearchEdit = new QLineEdit(this);
    mFixedSearchEdit->setObjectName(QStringLiteral("mFixedSearchEdit"));
    mFloatingSearchEdit->setObjectName(QStringLiteral("mFloatingSearchEdit"));
    updatePlaceholderText();
    // Queued, so the slot runs after the key press has been fully handled. If the same key press
    // also accepts a completion, that handler has cleared the text by then, and the slot returns
    // without opening the find dialog.
    connect(mFixedSearchEdit, &QLineEdit::returnPressed, this,
            &ProjectFiles::showFindFilesOrFunctionsDialog, Qt::QueuedConnection);
    connect(mFloatingSearchEdit, &QLineEdit::returnPressed, this,
            &ProjectFiles::showFindFilesOrFunctionsDialog, Qt::QueuedConnection);

    mFixedSearchButton = new QToolButton(this);
    mFloatingSearchButton = new QToolButton(this);
    configureSearchButton(*mFixedSearchButton);
    configureSearchButton(*mFloatingSearchButton);

    mTreeView = createTreeView();
    // Two slots listen to the same signal: the first opens chains of single directories, the
    // second tells the model about the new state.
    connect(mTreeView, &QTreeView::expanded, this, &ProjectFiles::fileTreeNodeExpanded);
    connect(mTreeView, &QTreeView::expanded, this, &ProjectFiles::nodeExpanded);
    connect(mTreeView, &QTreeView::collapsed, this, &ProjectFiles::nodeCollapsed);
    connect(mTreeView, &QTreeView::clicked, this, &ProjectFiles::nodeClicked);

    // Has no parent and joins no layout, so the unique_ptr owns it. The status label and the bar
    // are also made without a parent, but the strip adopts them when they enter its layout.
    mPleaseWaitLabel = std::make_unique<QLabel>();
    mPleaseWaitLabel->setWordWrap(true);
    mStatusLabel = new ElidedLabel(QString(), nullptr, Qt::WindowFlags());
    mProgressBar = new QProgressBar;
    // A range from 0 to 0 makes Qt show a busy indicator instead of a percentage; receiveProgress
    // switches between the two.
    mProgressBar->setRange(0, 0);
    mProgressBar->setTextVisible(false);

    mFixedSearchWidget = new QWidget(this);
    auto *fixedSearchLayout = new QHBoxLayout(mFixedSearchWidget);
    fixedSearchLayout->setObjectName(QStringLiteral("fixedSearchLayout"));
    fixedSearchLayout->setContentsMargins(0, 0, 0, 0);
    fixedSearchLayout->addWidget(mFixedSearchEdit);
    fixedSearchLayout->addWidget(mFixedSearchButton);
    mFloatingSearchWidget = new QWidget(this);
    auto *floatingSearchLayout = new QHBoxLayout(mFloatingSearchWidget);
    floatingSearchLayout->setObjectName(QStringLiteral("floatingSearchLayout"));
    floatingSearchLayout->setContentsMargins(0, 0, 0, 0);
    floatingSearchLayout->addWidget(mFloatingSearchEdit);
    floatingSearchLayout->addWidget(mFloatingSearchButton);
    // Stays hidden in the panel until showFloatingSearchBox moves it into the popup.
    mFloatingSearchWidget->hide();

    mProgressFrame = new QFrame(this);
    mProgressFrame->setObjectName(QStringLiteral("mProgressFrame"));
    mProgressFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    mProgressFrame->setLineWidth(2);
    mProgressFrame->setContentsMargins(2, 0, 2, 2);
    mProgressFrame->setAutoFillBackground(true);
    QPalette tip = mProgressFrame->palette();
    // All three groups get the tooltip colours, so the strip looks the same when the window is
    // inactive.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        tip.setColor(group, QPalette::Window, tip.color(QPalette::ToolTipBase));
        tip.setColor(group, QPalette::WindowText, tip.color(QPalette::ToolTipText));
    }
    mProgressFrame->setPalette(tip);
    auto *progressLayout = new QVBoxLayout(mProgressFrame);
    progressLayout->setContentsMargins(5, 5, 5, 5);
    progressLayout->addWidget(mProgressBar);
    progressLayout->addWidget(mStatusLabel);
    mProgressFrame->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(5);
    layout->addWidget(mFixedSearchWidget);
    layout->addSpacing(5);
    layout->addWidget(mTreeView);
    layout->addWidget(mProgressFrame);

    mContextMenu = std::make_unique<QMenu>();
}

QTreeView *ProjectFiles::createTreeView()
{
    auto *tree = new ProjectFilesTreeView(this);
    // The view does not own its delegate: the view's children own it.
    auto *delegate = new ProjectFilesItemDelegate(tree);
    tree->setItemDelegate(delegate);
    tree->setRootIsDecorated(true);
    // Lets the view measure one row and use that height for all, which is quicker for large trees
    // but requires the delegate to give every row the same height.
    tree->setUniformRowHeights(true);
    tree->setHeaderHidden(true);
    tree->setSortingEnabled(true);
    tree->setIndentation(20);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    return tree;
}

ProjectFilesModel *ProjectFiles::createSourceModel(ProjectFilesIndex *index)
{
    return new ProjectFilesModel(index, this);
}

ProjectFilesModelFilter *ProjectFiles::createSourceFilter(ProjectFilesIndex *index)
{
    return new ProjectFilesModelFilter(index, this);
}

// Called after the model is set, because sorting acts on the model the view holds at that moment.
void ProjectFiles::configureTreeView(QTreeView *tree)
{
    tree->sortByColumn(0, Qt::AscendingOrder);
    // The column grows with its widest row and is not stretched to the view, so long names lead to
    // a horizontal scroll bar instead of being cut off.
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(false);
}

void ProjectFiles::configureSearchButton(QToolButton &button)
{
    button.setAutoRaise(true);
    button.setIcon(QIcon(QStringLiteral(":/fileSelector/search.png")));
    button.setIconSize(QSize(16, 16));
    button.setText(tr("Find Files Or Functions"));
    button.setToolTip(tr("Find Files Or Functions"));
    button.setFocusPolicy(Qt::ClickFocus);
    connect(&button, &QToolButton::clicked, this, &ProjectFiles::showFindFilesOrFunctionsDialog);
}

// The native form of the shortcut follows the platform: Ctrl+K on Windows and Linux, the Command
// key symbol on macOS.
void ProjectFiles::updatePlaceholderText()
{
    const QString text = tr("Search (%0)").replace(
        QLatin1String("%0"), QKeySequence(SHORTCUT).toString(QKeySequence::NativeText));
    mFixedSearchEdit->setPlaceholderText(text);
    mFloatingSearchEdit->setPlaceholderText(text);
}

// Accepts null, which leaves the panel without models. The teardown goes from the outside in: the
// view lets go of the filter and the filter of the source model before either is deleted, so
// neither can call into an object that is gone.
void ProjectFiles::setIndex(ProjectFilesIndex *index)
{
    mTreeView->setModel(nullptr);
    if (mModelFilter)
        mModelFilter->setSourceModel(nullptr);
    delete mModelFilter;
    mModelFilter = nullptr;
    delete mProjectFilesModel;
    mProjectFilesModel = nullptr;
    if (mIndex)
        disconnect(mIndex, nullptr, this, nullptr);
    // The dialog was built over the old index, so it cannot be reused. The deferred delete lets it
    // finish an event it may be handling, and the cleared pointer makes getFindDialog build a new
    // one.
    if (mFindDialog) {
        mFindDialog->deleteLater();
        mFindDialog = nullptr;
    }
    mIndex = index;
    if (!index)
        return;

    // The index may go first (with the window's logic that owns it): the
    // models over it go with it, before the view asks them anything more.
    connect(index, &QObject::destroyed, this, [this] { setIndex(nullptr); });
    connect(index, &ProjectFilesIndex::cleared, this, &ProjectFiles::receiveCleared);
    // The find dialog is made by its first use.
    connect(index, &ProjectFilesIndex::busy, this, &ProjectFiles::setShowProgressPage);
    connect(index, &ProjectFilesIndex::busyPleaseWaitText, this,
            &ProjectFiles::receivePleaseWaitText);
    connect(index, &ProjectFilesIndex::busyStatusText, this, &ProjectFiles::receiveStatusText);
    connect(index, &ProjectFilesIndex::busyProgress, this, &ProjectFiles::receiveProgress);

    mStatusLabel->clear();
    mPleaseWaitLabel->clear();
    mProgressBar->setRange(0, 0);
    // The index may have become busy before the signals were connected, so its present state is
    // read once here.
    setShowProgressPage(index->isBusy());

    mProjectFilesModel = createSourceModel(index);
    mModelFilter = createSourceFilter(index);
    mModelFilter->setDynamicSortFilter(true);
    mModelFilter->setSortCaseSensitivity(Qt::CaseInsensitive);
    // Queued, so that the filter and the view have dealt with the reset first. The view forgets
    // its expanded rows on a reset, and rows opened before that would be folded again.
    connect(mProjectFilesModel, &QAbstractItemModel::modelReset, this,
            &ProjectFiles::doModelReset, Qt::QueuedConnection);
    mModelFilter->setSourceModel(mProjectFilesModel);
    mTreeView->setModel(mModelFilter);
    configureTreeView(mTreeView);
    // Setting a model on the view emits no modelReset from the source, so the first expansion is
    // done directly.
    doModelReset();

    // One completer serves both search boxes, so a single connection covers choices made in
    // either.
    QCompleter *completer = index->createFileAndFunctionCompleter(mProjectFilesModel);
    connect(completer, QOverload<const QString &>::of(&QCompleter::activated), this,
            &ProjectFiles::receiveFilesOrFunctionsCompleterActivated);
    mFixedSearchEdit->setCompleter(completer);
    mFloatingSearchEdit->setCompleter(completer);
}

void ProjectFiles::focusOnSearchBox()
{
    // The remembered flag is needed besides isVisible because the dock reports through
    // visibilityChanged when it lies behind another tab.
    if (!mDockWidget || (mDockWidget->isVisible() && mDockVisible)) {
        mFixedSearchEdit->setFocus(Qt::OtherFocusReason);
        mFixedSearchEdit->selectAll();
        return;
    }
    showFloatingSearchBox();
}

// The popup is built on first use and then reused.
void ProjectFiles::showFloatingSearchBox()
{
    auto *window = qobject_cast<QMainWindow *>(TopLevelWindow::get());
    if (!mFloatingSearchBox) {
        mFloatingSearchBox = new QFrame(this, Qt::Popup);
        mFloatingSearchBox->setObjectName(QStringLiteral("mFloatingSearchBox"));
        mFloatingSearchBox->hide();
        // Taken from the window's size at first use: a window 1200 pixels wide gives a minimum of
        // 600, and later resizing does not alter it.
        mFloatingSearchBox->setMinimumWidth(window ? window->width() / 2 : 0);
        // Emitted on Return and when the field loses the focus, so both dismiss the popup.
        connect(mFloatingSearchEdit, &QLineEdit::editingFinished, this,
                &ProjectFiles::closeFloatingSearchBox);
        auto *layout = new QHBoxLayout(mFloatingSearchBox);
        layout->setContentsMargins(5, 5, 5, 5);
        layout->addWidget(new QLabel(tr("Find file/function: "), mFloatingSearchBox));
        mFloatingSearchWidget->setParent(mFloatingSearchBox);
        layout->addWidget(mFloatingSearchWidget);
        // Changing a widget's parent hides it, and init() had hidden it too, so it has to be shown
        // explicitly.
        mFloatingSearchWidget->show();
    }
    mFloatingSearchBox->show();
    // The popup is a top-level window and is placed in screen coordinates, here at the top left
    // corner of the central widget.
    if (window && window->centralWidget())
        mFloatingSearchBox->move(window->centralWidget()->mapToGlobal(QPoint(0, 0)));
    mFloatingSearchBox->activateWindow();
    mFloatingSearchEdit->setFocus(Qt::OtherFocusReason);
    mFloatingSearchEdit->selectAll();
}

void ProjectFiles::closeFloatingSearchBox()
{
    if (mFloatingSearchBox)
        mFloatingSearchBox->hide();
}

void ProjectFiles::clearSearchText()
{
    mFixedSearchEdit->clear();
    mFloatingSearchEdit->clear();
}

// Relies on sender() to tell which search box the request came from. A direct call from ordinary
// code has no matching sender, so the text stays empty and nothing opens.
void ProjectFiles::showFindFilesOrFunctionsDialog()
{
    const QObject *from = sender();
    QString text;
    if (from == mFixedSearchEdit || from == mFixedSearchButton)
        text = mFixedSearchEdit->text();
    else if (from == mFloatingSearchEdit || from == mFloatingSearchButton)
        text = mFloatingSearchEdit->text();
    FindFileOrFunction *dialog = text.isEmpty() ? nullptr : getFindDialog();
    if (!dialog)
        return;
    dialog->setSearchText(text);
    // Results may be incomplete while the index is still being filled, and the dialog tells the
    // user so.
    dialog->setIndexingInProgressWarning(mIndex && mIndex->isBusy());
    dialog->show();
    // Queued, so the dialog is shown before the search starts. The slot is looked up by name at
    // run time: renaming it would still compile, but the call would fail.
    QMetaObject::invokeMethod(dialog, "search", Qt::QueuedConnection);
}

// Creates the dialog on first demand and returns null while there is no index. The dialog keeps
// the index it was made with, which is why setIndex discards it.
FindFileOrFunction *ProjectFiles::getFindDialog() const
{
    if (mFindDialog || !mIndex)
        return mFindDialog;
    auto *self = const_cast<ProjectFiles *>(this);
    self->mFindDialog = new FindFileOrFunction(mIndex, self);
    connect(mFindDialog, &FindFileOrFunction::requestJumpTo, self, &ProjectFiles::requestJumpTo);
    connect(mFindDialog, &FindFileOrFunction::launchAssistant, self,
            &ProjectFiles::launchAssistant);
    return mFindDialog;
}

// The lookup may return more than the chosen entry, so the first one whose display text or bare
// file name equals the text wins: choosing main.c accepts an entry named /src/main.c. Without a
// match the text stays in the boxes.
void ProjectFiles::receiveFilesOrFunctionsCompleterActivated(const QString &text)
{
    if (!mIndex)
        return;
    const QVector<IndexEntry> entries = mIndex->findFilesOrFunctions(text);
    for (const IndexEntry &entry : entries) {
        if (entry.displayText == text || PathString(entry.name).fileName() == text) {
            emit requestJumpTo(entry.name, entry.line);
            // Also keeps a queued Return press from opening the find dialog for the same text.
            clearSearchText();
            return;
        }
    }
}

void ProjectFiles::receiveVisibilityChanged(bool visible)
{
    mDockVisible = visible;
}

// Indexes from the view belong to the filter and mean nothing to the source model, so they have to
// pass through here before any call on mProjectFilesModel or nodeOf.
QModelIndex ProjectFiles::toModel(const QModelIndex &viewIndex) const
{
    return mModelFilter ? mModelFilter->mapToSource(viewIndex) : QModelIndex();
}

// The result is invalid when the filter hides the row, so callers have to check it.
QModelIndex ProjectFiles::toView(const QModelIndex &modelIndex) const
{
    return mModelFilter ? mModelFilter->mapFromSource(modelIndex) : QModelIndex();
}

void ProjectFiles::nodeCollapsed(const QModelIndex &index)
{
    if (mProjectFilesModel)
        mProjectFilesModel->nodeExpandedOrCollapsed(toModel(index));
}

void ProjectFiles::nodeExpanded(const QModelIndex &index)
{
    if (mProjectFilesModel)
        mProjectFilesModel->nodeExpandedOrCollapsed(toModel(index));
}

// A file row sends -1 where a symbol row sends its line. Clicks on other kinds of row, such as
// directories, emit nothing.
void ProjectFiles::nodeClicked(const QModelIndex &index)
{
    const ProjectFilesNode *node = ProjectFilesModel::nodeOf(toModel(index));
    if (!node)
        return;
    if (node->mType == ProjectFilesNode::File)
        emit requestJumpTo(node->canonicalDebuggerPath(), -1);
    else if (node->mType == ProjectFilesNode::Symbol)
        emit requestJumpTo(node->canonicalDebuggerPath(), node->mLine);
}

// Expanding the lone child emits expanded again, so the chain continues by itself. If src holds
// just app and app holds two directories, opening src opens app and stops there. A lone file ends
// the chain, which keeps its symbols folded.
void ProjectFiles::fileTreeNodeExpanded(const QModelIndex &index)
{
    if (!mModelFilter || mModelFilter->rowCount(index) != 1)
        return;
    const QModelIndex only = mModelFilter->index(0, 0, index);
    if (mProjectFilesModel->isFile(toModel(only)))
        return;
    mTreeView->expand(only);
}

// Takes an index of the source model, not of the view.
bool ProjectFiles::isExpanded(const QModelIndex &modelIndex) const
{
    if (!mModelFilter)
        return false;
    return mTreeView->isExpanded(toView(modelIndex));
}

void ProjectFiles::selectFile(const QString &path, bool expand)
{
    if (!mIndex)
        return;
    const QString canonical = mIndex->getCanonicalDebuggerPath(path);
    // Stored before the early returns below, so that doModelReset can select the file later if its
    // row does not exist yet.
    mSelectedFile = canonical;
    if (!mProjectFilesModel || !mModelFilter)
        return;
    // If a selected row already has this path, the selection, the expanded rows and the scroll
    // position are all left as they are.
    const QModelIndexList selected = mTreeView->selectionModel()->selectedRows();
    for (const QModelIndex &row : selected) {
        if (mProjectFilesModel->canonicalDebuggerPath(toModel(row)) == canonical)
            return;
    }
    const QModelIndex view = toView(mProjectFilesModel->indexForFile(canonical, false));
    if (!view.isValid())
        return;
    mTreeView->selectionModel()->setCurrentIndex(
        view, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Opens every ancestor up to the top level; the file's own symbols are unfolded only when the
    // caller asks for it.
    for (QModelIndex up = view.parent(); up.isValid(); up = up.parent())
        mTreeView->expand(up);
    if (expand)
        mTreeView->expand(view);
    mTreeView->scrollTo(view, QAbstractItemView::EnsureVisible);
}

// Restores what a reset of the tree loses. As it may arrive through a queued call, the filter or
// the index can be gone by the time it runs, hence the check.
void ProjectFiles::doModelReset()
{
    if (!mModelFilter || !mIndex)
        return;
    for (int row = 0; row < mModelFilter->rowCount(); ++row) {
        const QModelIndex top = mModelFilter->index(row, 0);
        if (!ProjectFilesModel::nodeOf(toModel(top)))
            continue;
        // External files are unfolded only when the project has no internal ones; otherwise they
        // start folded, and the other groups are opened.
        if (mProjectFilesModel->isExternal(toModel(top)))
            mTreeView->setExpanded(top, !mIndex->hasInternalFiles());
        else
            mTreeView->expand(top);
    }
    // Comes last, so that the selected file ends up visible even inside a group that was just
    // folded.
    if (!mSelectedFile.isEmpty())
        selectFile(mSelectedFile, true);
}

void ProjectFiles::fillContextMenu(const QModelIndex &modelIndex)
{
    mContextMenu->clear();
    // The strip shows while the index works.
    if (!mProgressFrame->isHidden()) {
        // While the index is busy, Cancel is the only entry. The strip's own hidden flag is
        // tested, so the answer does not depend on whether the panel is on screen.
        QAction *cancel = mContextMenu->addAction(tr("Cancel"));
        connect(cancel, &QAction::triggered, this, [this] {
            // The menu does not block, so the index may disappear between opening it and the
            // click; the pointer is therefore checked again.
            if (mIndex)
                mIndex->cancelBackgroundTasks();
        });
        return;
    }
    const QString path = mProjectFilesModel ? mProjectFilesModel->absolutePath(modelIndex)
                                            : QString();
    if (modelIndex.isValid() && mIndex && mIndex->getAdditionalLocalFiles().contains(path)) {
        QAction *remove = mContextMenu->addAction(tr("&Remove manually added file"));
        // The path travels with the action, and clickedRemoveSourceFile reads it back through
        // sender().
        remove->setData(path);
        connect(remove, &QAction::triggered, this, &ProjectFiles::clickedRemoveSourceFile);
    }
    if (!mContextMenu->isEmpty())
        mContextMenu->addSeparator();
    QAction *add = mContextMenu->addAction(tr("&Add file..."));
    // Records whether the clicked row was external, so that a file added from there is filed under
    // the same kind.
    add->setData(mProjectFilesModel && mProjectFilesModel->isExternal(modelIndex));
    connect(add, &QAction::triggered, this, &ProjectFiles::clickedAddSourceFile);
    connect(mContextMenu->addAction(tr("A&dd/view source directories...")), &QAction::triggered,
            this, &ProjectFiles::clickedAddSourceDirectory);
    connect(mContextMenu->addAction(tr("Choose a&pplication/external directories...")),
            &QAction::triggered, this, [this] { showInternalDirsDialog(false); });
    mContextMenu->addSeparator();
    connect(mContextMenu->addAction(tr("&Scan for more files")), &QAction::triggered, this,
            &ProjectFiles::clickedScanForFiles);
    connect(mContextMenu->addAction(tr("Re&build Index")), &QAction::triggered, this,
            &ProjectFiles::clickedRebuildIndex);
}

// The view looks rows up in viewport coordinates, so the position is mapped from the screen and
// not taken relative to the panel. Empty space gives an invalid index, and the menu then lacks the
// Remove entry.
void ProjectFiles::contextMenuEvent(QContextMenuEvent *event)
{
    const QPoint inView = mTreeView->viewport()->mapFromGlobal(event->globalPos());
    fillContextMenu(toModel(mTreeView->indexAt(inView)));
    mContextMenu->popup(event->globalPos());
}

void ProjectFiles::clickedRemoveSourceFile()
{
    const auto *action = qobject_cast<QAction *>(sender());
    if (mIndex)
        mIndex->removeAdditionalLocalFile(action ? action->data().toString() : QString());
}

QString ProjectFiles::chooseSourceFile()
{
    return FileDialog::getSourceCodeFileName(this, tr("Choose Source File"), QString(), QString(),
                                             nullptr, {});
}

void ProjectFiles::clickedAddSourceFile()
{
    // The action's data has to be read before the chooser opens, while sender() still refers to
    // this click.
    const auto *action = qobject_cast<QAction *>(sender());
    const bool external = action && action->data().toBool();
    const QString chosen = chooseSourceFile();
    if (chosen.isNull())
        return;
    addSourceFile(chosen, external);
}

// Maps the chosen file to the debugger path that shares the most trailing components with it. For
// /home/me/src/util/list.c, the candidate /build/src/util/list.c shares three and
// /build/lib/list.c one, so the first is taken. Paths with a different file name are skipped.
void ProjectFiles::addSourceFile(const QString &chosen, bool external)
{
    if (!mIndex)
        return;
    const QStringList chosenParts = PathString::splitPath(chosen);
    if (chosenParts.isEmpty())
        return;
    QString best;
    int bestCount = -1;
    const QSet<QString> debugFiles = mIndex->getDebugFileSet();
    for (const QString &debugPath : debugFiles) {
        if (debugPath.isEmpty())
            continue;
        const QStringList parts = PathString::splitPath(debugPath);
        if (parts.isEmpty() || parts.last() != chosenParts.last())
            continue;
        // The shorter path sets the limit, which keeps the backward walk from running past the
        // start of either list.
        const int most = std::min(parts.size(), chosenParts.size());
        int common = 0;
        while (common < most
               && parts.at(parts.size() - 1 - common)
                   == chosenParts.at(chosenParts.size() - 1 - common))
            ++common;
        // Only a strictly longer match replaces the best one. Between equals the first one met
        // stays, and a QSet gives no fixed order.
        if (common > bestCount) {
            bestCount = common;
            best = debugPath;
        }
    }
    // If the debugger knows no file of that name, the bare file name serves as its path.
    const QString debugPath = best.isEmpty() ? chosenParts.last() : best;
    mIndex->addAdditionalLocalFile(debugPath, chosen,
                                   external ? ProjectFilesIndex::External
                                            : ProjectFilesIndex::Internal);
}

void ProjectFiles::clickedAddSourceDirectory()
{
    if (!mIndex)
        return;
    // Opens with the directories and the recursive setting now in use. The index is checked again
    // after exec(), because the nested event loop can deliver its destruction, and
    // setIndex(nullptr) then clears the pointer.
    auto selector = std::make_unique<SourceDirectorySelector>(nullptr, nullptr, false,
                                                              Qt::WindowFlags());
    selector->setModal(true);
    selector->addStringList(mIndex->getManualSourceDirs());
    selector->setRecursive(mIndex->getRecursiveSourceDirs());
    connect(selector.get(), &SourceDirectorySelector::launchAssistant, this,
            &ProjectFiles::launchAssistant);
    // The dialog is modal by design: its answer decides the directories.
    if (selector->exec() == QDialog::Accepted && mIndex)
        mIndex->setManualSourceDirs(selector->getDirectories(), selector->isRecursive());
}

void ProjectFiles::showInternalDirsDialog(bool allowCancel)
{
    if (!mIndex)
        return;
    auto dialog = std::make_unique<InternalDirsDialog>(mIndex, this);
    connect(dialog.get(), &InternalDirsDialog::launchAssistant, this,
            &ProjectFiles::launchAssistant);
    dialog->setAllowCancel(allowCancel);
    // The result is not needed, since the dialog passes the choice to the index itself when OK is
    // clicked.
    dialog->exec();
}

void ProjectFiles::clickedScanForFiles()
{
    if (mIndex)
        mIndex->scheduleSearchForFilesTask(true);
}

void ProjectFiles::clickedRebuildIndex()
{
    if (mIndex)
        mIndex->scheduleRebuildIndexTask(true);
}

// The listed matches came from the index before it was cleared, so the dialog is closed. The
// object stays and is used again for the next search.
void ProjectFiles::receiveCleared()
{
    if (mFindDialog)
        mFindDialog->close();
}

// A negative value means that the amount of work is unknown and brings back the busy indicator.
// After that, 40 first restores the range 0 to 100 and then sets the value, while a following 60
// just moves the bar.
void ProjectFiles::receiveProgress(int percent)
{
    if (percent < 0) {
        if (mProgressBar->maximum() != 0)
            mProgressBar->setRange(0, 0);
        mProgressBar->setValue(0);
        return;
    }
    if (mProgressBar->maximum() <= 0)
        mProgressBar->setRange(0, 100);
    mProgressBar->setValue(percent);
}

void ProjectFiles::receiveStatusText(const QString &text)
{
    mStatusLabel->setText(text);
}

void ProjectFiles::receivePleaseWaitText(const QString &text)
{
    mPleaseWaitLabel->setText(text);
}

void ProjectFiles::setShowProgressPage(bool show)
{
    if (show) {
        mProgressFrame->show();
        return;
    }
    // Texts and range are reset on hiding, so the next task does not start with the last one's
    // message or percentage.
    mStatusLabel->clear();
    mPleaseWaitLabel->clear();
    mProgressBar->setRange(0, 0);
    mProgressFrame->hide();
}
