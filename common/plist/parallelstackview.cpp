/*
 * Shows a tree of call stacks and turns it into text, CSV or XML. New data enters through
 * setPsvData; the model's reset then drives the default expansion and the window title. The
 * context menu remembers the row it was opened on, and its actions work on that stored row until a
 * data change clears it. Copying and exporting walk the model recursively, but first need data for
 * all ranks: if that is lacking, an action is passed to updateModelNow and the work resumes when
 * the action completes. Derived views supply the fetching, the extra columns and the reaction to a
 * chosen row through virtual methods.
 */
#include "common/plist/parallelstackview.h"

#include "common/streams/kivtimer.h"
#include "common/utils/fileutil.h"
#include "common/utils/position.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/openmemory.h"
#include "debugger/responses/psvmodelitem.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextStream>
#include <QXmlStreamWriter>

#include <algorithm>
#include <functional>

ExportToFileAction::ExportToFileAction(ActorBase *actor, std::unique_ptr<QFileDevice> file,
                                       int format)
    : PSVActorAction(actor), mFile(std::move(file)), mFormat(format)
{
}

ExportToFileAction::~ExportToFileAction()
{
    // takeFile leaves mFile null, so an action whose file was handed over for writing ends here
    // without touching the file or emitting abandoned. The cast below matters because QSaveFile
    // does not allow close() to be called on it; cancelWriting is its way to give up.
    if (!mFile)
        return;
    // Never written: a save file discards its temporary copy, a plain file
    // is closed as it is.
    if (auto *save = qobject_cast<QSaveFile *>(mFile.get()))
        save->cancelWriting();
    else
        mFile->close();
    // The file goes before the signal, so listeners run when the temporary copy is already gone.
    mFile.reset();
    emit abandoned();
}

ParallelStackView::ParallelStackView(ParallelStackViewModel *model, QWidget *parent)
    : QTreeView(parent), mModel(model), mMemory(new OpenMemory(this, this))
{
    Morphable::init();
    // The view takes ownership of the model through the QObject parent, so the caller must not
    // delete it or share it with a view that outlives this one.
    mModel->setParent(this);

    setUniformRowHeights(true);
    // A temporary tree view supplies the style's default indentation, which is then halved to keep
    // deep stacks narrow; a default of 20 pixels becomes 10.
    setIndentation(QTreeView().indentation() / 2);
    setRootIsDecorated(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(true);
    setAutoScroll(false);
    setItemDelegate(&mDelegate);

    // The selection keeps its active colour when the view loses focus.
    QPalette palette = QApplication::palette();
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Highlight, QBrush(highlight));
    setPalette(palette);

    setModel(mModel);

    connect(mModel, &QAbstractItemModel::dataChanged, this,
            &ParallelStackView::disableItemSpecificMenuActions);
    connect(mModel, &QAbstractItemModel::modelReset, this, &ParallelStackView::updateTabTitle);
    // Qt runs slots in the order they were connected. QTreeView connected its own reset handling
    // in setModel above, so its expansion state is already cleared when this pass runs. Moving
    // this connection before setModel would let the view wipe the expansion just computed.
    connect(mModel, &QAbstractItemModel::modelReset, this,
            [this] { setSensibleExpansion(QModelIndex()); });
    // The expansion memory gets the reset signals last, after the default expansion has been
    // connected to modelReset, so that what it connects there comes after the default and can
    // override it.
    mMemory->setModel(mModel, SIGNAL(modelAboutToBeReset()), SIGNAL(modelReset()), nullptr);

    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QWidget::customContextMenuRequested, this,
            &ParallelStackView::displayContextMenuInHeader);

    const QFontMetrics metrics(font());
    for (int column = 0; column < mModel->columnCount(); ++column) {
        if (QAbstractItemDelegate *delegate = mModel->getItemDelegateForColumn(column))
            setItemDelegateForColumn(column, delegate);
        // Only a positive width fixes a column; for zero or less the column keeps the header's
        // normal resize behaviour.
        const int width = mModel->getColumnWidth(column, metrics);
        if (width > 0) {
            header()->setSectionResizeMode(column, QHeaderView::Fixed);
            header()->resizeSection(column, width);
        }
    }
    // A negative answer puts the function column last. moveSection changes only the visual order:
    // logical column numbers stay the same, and the text export below goes by those.
    const int visual = mModel->visualIndexOfFunctionColumn();
    header()->moveSection(header()->visualIndex(ParallelStackViewModel::FUNCTION_NAME_COLUMN),
                          visual < 0 ? header()->count() - 1 : visual);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(ParallelStackViewModel::FUNCTION_NAME_COLUMN,
                                   QHeaderView::ResizeToContents);

    sortByColumn(ParallelStackViewModel::FUNCTION_NAME_COLUMN, Qt::AscendingOrder);
    mLastClickMs = -1;
}

ParallelStackView::~ParallelStackView()
{
    // The model holds a pointer to our delegate member through the view;
    // detach it before the members go.
    setItemDelegate(nullptr);
}

// ---- Data ----

void ParallelStackView::setPsvData(PSVModelItem *model, bool allRanks)
{
    // The menu actions and stored indexes refer to rows of the old data, so they are retired
    // before the model is given the new data.
    disableItemSpecificMenuActions();
    mModel->setPsvData(model, allRanks, QFontMetrics(font()));
}

void ParallelStackView::clear()
{
    // Null data is passed as covering all ranks, since there is nothing left to fetch for an empty
    // tree.
    setPsvData(nullptr, true);
}

QString ParallelStackView::getTabTitle()
{
    return tr("Stacks");
}

void ParallelStackView::updateTabTitle()
{
    // The title is set on the parent widget, not on the view itself; without a parent nothing
    // happens.
    if (QWidget *parent = parentWidget())
        parent->setWindowTitle(getTabTitle());
}

void ParallelStackView::changeColumnVisibility(int column, bool visible)
{
    setColumnHidden(column, !visible);
}

void ParallelStackView::toggleColumnVisibility(int column)
{
    setColumnHidden(column, !isColumnHidden(column));
}

// ---- Expansion ----

bool ParallelStackView::hasMoreDescendantsThan(int n, QModelIndex &index)
{
    // The budget is shared by the whole recursion, so the walk stops as soon as n rows are found
    // and stays cheap on huge trees. With n = 5, a row with three children leaves 2; if the first
    // child has two children of its own, the budget reaches 0 and the result is true. With only
    // one grandchild in total, 1 is left and the result is false. Reaching exactly n is therefore
    // enough.
    int budget = n;
    // Counts rows below index into the shared budget; true once it is spent.
    std::function<bool(const QModelIndex &)> count = [&](const QModelIndex &parent) {
        if (budget <= 0)
            return true;
        const int rows = mModel->rowCount(parent);
        budget -= rows;
        if (budget <= 0)
            return true;
        for (int row = 0; row < rows; ++row) {
            if (count(mModel->index(row, 0, parent)))
                return true;
        }
        return budget <= 0;
    };
    return count(index);
}

bool ParallelStackView::debugInfoBelow(const QModelIndex &index)
{
    // The answer covers the row itself as well as everything below it. It is cached by the index's
    // internal pointer, so an entry holds only while the model keeps its items;
    // setSensibleExpansion empties the cache before and after a full pass. Without the cache, each
    // level of the expansion pass would walk its whole subtree again.
    const void *key = index.internalPointer();
    auto it = mDebugInfoBelow.constFind(key);
    if (it != mDebugInfoBelow.constEnd())
        return it.value();
    bool found = ParallelStackViewModel::hasDebugInfo(mModel->modelItem(index));
    const int rows = mModel->rowCount(index);
    for (int row = 0; row < rows && !found; ++row)
        found = debugInfoBelow(mModel->index(row, 0, index));
    mDebugInfoBelow.insert(key, found);
    return found;
}

bool ParallelStackView::anyChildHasDebugInfo(QModelIndex index)
{
    return debugInfoBelow(index);
}

void ParallelStackView::setSensibleExpansion(QModelIndex index)
{
    // Only the call with the invalid root index clears the cache; the recursive calls get valid
    // indexes and share it.
    const bool outermost = !index.isValid();
    if (outermost)
        mDebugInfoBelow.clear();
    const int n = mModel->rowCount(index);
    if (n > 0) {
        const PSVModelItem *item = mModel->modelItem(index);
        // A row positioned in dmalloc is not expanded by this pass, whatever lies below it.
        const bool allocator = item && item->position().isDmalloc();
        bool expandThis = false;
        for (int row = 0; row < n; ++row) {
            QModelIndex child = mModel->index(row, 0, index);
            // Children are settled first, because the tests below ask whether the child ended up
            // expanded.
            setSensibleExpansion(child);
            // Large subtrees are folded only where there are siblings to compare. Of two children,
            // one with five or more rows below it is collapsed; an only child stays open, so a
            // long unbranched chain remains readable.
            if (n >= 2 && hasMoreDescendantsThan(5, child))
                collapse(child);
            // A child just collapsed can still open its parent if debug information lies in its
            // subtree, so the user sees the row that leads there.
            if ((isExpanded(child) || anyChildHasDebugInfo(child)) && !allocator)
                expandThis = true;
        }
        if (expandThis && index.isValid())
            expand(index);
    }
    if (outermost)
        mDebugInfoBelow.clear();
}

bool ParallelStackView::isAllNodesExpanded(QModelIndex index)
{
    // A row without children counts as expanded, otherwise a leaf would make the answer false for
    // the entire tree. The invalid root cannot be expanded itself, so only its children are
    // tested.
    const int rows = mModel->rowCount(index);
    if (rows == 0)
        return true;
    if (index.isValid() && !isExpanded(index))
        return false;
    for (int row = 0; row < rows; ++row) {
        if (!isAllNodesExpanded(mModel->index(row, 0, index)))
            return false;
    }
    return true;
}

void ParallelStackView::setAllNodesExpanded(QModelIndex index, bool expanded)
{
    // An invalid index stands for the whole tree: the root itself is skipped and its rows are
    // handled. Collapsing also reaches the descendants, so reopening a row later shows just one
    // level.
    if (index.isValid())
        setExpanded(index, expanded);
    const int rows = mModel->rowCount(index);
    for (int row = 0; row < rows; ++row)
        setAllNodesExpanded(mModel->index(row, 0, index), expanded);
}

void ParallelStackView::smoketest_storedExpandedStatus(QModelIndex index, const QString &path,
                                                       QSet<QString> &seen,
                                                       QMap<QString, bool> &expanded,
                                                       QString &selected, bool restore)
{
    mMemory->storedExpandedStatus(index, path, seen, expanded, selected,
                                  restore ? OpenMemory::Restore : OpenMemory::Save);
}

// ---- Context menu ----

void ParallelStackView::addContextMenuItemSpecificAction(QAction *action)
{
    mItemSpecificActions.append(action);
}

void ParallelStackView::contextMenuEvent(QContextMenuEvent *event)
{
    // The list is emptied before the menu, because QMenu::clear deletes the actions the menu owns
    // and the list would otherwise hold dangling pointers.
    mItemSpecificActions.clear();
    mMenu.clear();
    // A position in the header says nothing about a row, so no row is stored and the row-specific
    // entries are left out.
    if (mHeaderMenu) {
        mMenuIndex = QModelIndex();
        mMenuRowIndex = QModelIndex();
    } else {
        const QModelIndex index = indexAt(event->pos());
        mMenuIndex = index;
        // The sibling in column 0 is kept as well, since expansion and children belong to the
        // first column whichever cell was clicked.
        mMenuRowIndex = index.model() ? index.sibling(index.row(), 0) : QModelIndex();
    }
    if (mMenuIndex.isValid()) {
        const QModelIndex row = mMenuRowIndex;
        const bool children = mModel->hasChildren(row);
        QAction *show = mMenu.addAction(tr("Show Children"), this,
                                        &ParallelStackView::clickedShowChildren);
        show->setShortcut(QKeySequence());
        show->setEnabled(children && !isAllNodesExpanded(row));
        QAction *hide = mMenu.addAction(tr("Hide Children"), this,
                                        &ParallelStackView::clickedHideChildren);
        hide->setShortcut(QKeySequence());
        hide->setEnabled(children && isExpanded(row));
        addContextMenuItemSpecificAction(show);
        addContextMenuItemSpecificAction(hide);
    }
    // For a header menu the index is invalid here, so an override must cope with whatever item the
    // model gives for that.
    populateContextMenu(mMenu, mModel->modelItem(mMenuIndex));
    if (!mMenu.isEmpty())
        mMenu.addSeparator();
    mMenu.addAction(tr("Copy to clipboard"), this, &ParallelStackView::copyToClipboard)
            ->setShortcut(QKeySequence());
    mMenu.addAction(tr("Export as CSV/XML..."), this, &ParallelStackView::exportToFile)
            ->setShortcut(QKeySequence());
    if (!mMenu.isEmpty())
        mMenu.popup(event->globalPos());
}

void ParallelStackView::displayContextMenuInHeader(QPoint pos)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, header()->mapToGlobal(pos));
    // The flag is needed only while the menu is being built. popup returns at once without waiting
    // for a choice, so the flag is reset while the menu is still open.
    mHeaderMenu = true;
    contextMenuEvent(&event);
    mHeaderMenu = false;
}

void ParallelStackView::disableItemSpecificMenuActions()
{
    // Runs on changed data and before new data is set, possibly while the menu is open. The
    // entries then turn grey, and the cleared indexes make the handlers return early should they
    // still be called.
    for (QAction *action : qAsConst(mItemSpecificActions))
        action->setEnabled(false);
    mMenuIndex = QModelIndex();
    mMenuRowIndex = QModelIndex();
}

void ParallelStackView::clickedShowChildren()
{
    if (!mMenuRowIndex.isValid())
        return;
    // A local copy, so that the closing signal still names the row if the stored index is cleared
    // during the expansion.
    const QModelIndex row = mMenuRowIndex;
    emit beginBatchExpand();
    setAllNodesExpanded(row, true);
    emit endBatchExpand(row);
}

void ParallelStackView::clickedHideChildren()
{
    if (!mMenuRowIndex.isValid())
        return;
    const QModelIndex row = mMenuRowIndex;
    emit beginBatchExpand();
    setAllNodesExpanded(row, false);
    emit endBatchExpand(row);
}

// ---- Choosing a row ----

qint64 ParallelStackView::clockNow()
{
    // One clock serves all views. It starts at the first call and counts milliseconds from about
    // 0, so -1 can stand for no click yet.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

void ParallelStackView::restartClickTimer()
{
    mLastClickMs = clockNow();
}

bool ParallelStackView::inClickGracePeriodAt(qint64 nowMs) const
{
    // The period is one second, end excluded: after a click at 5000, the moment 5999 is inside and
    // 6000 is outside.
    return mLastClickMs >= 0 && nowMs - mLastClickMs < 1000;
}

bool ParallelStackView::inClickGracePeriod() const
{
    return inClickGracePeriodAt(clockNow());
}

void ParallelStackView::selectionChanged(const QItemSelection &selected,
                                         const QItemSelection &deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    // Clearing the selection, for instance on a reset, is not reported as a choice.
    if (!selected.isEmpty())
        itemSelected(selected.first().topLeft());
}

void ParallelStackView::mousePressEvent(QMouseEvent *event)
{
    // The timer restarts before the base class handles the press, because that may call
    // itemSelected through selectionChanged, and the handler should already see the grace period.
    restartClickTimer();
    const QModelIndex before = currentIndex();
    QTreeView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->pos());
    // Pressing the row that is already current changes no selection, so selectionChanged stays
    // silent and the choice is reported here. For a different row this test fails, which avoids
    // reporting it twice. Rows are compared by their column 0 cell, so another cell of the same
    // row counts as the same.
    if (index.isValid() && before.isValid() && index.sibling(index.row(), 0) == before.sibling(before.row(), 0)
        && index.sibling(index.row(), 0) == currentIndex().sibling(currentIndex().row(), 0))
        itemSelected(index);
}

void ParallelStackView::keyPressEvent(QKeyEvent *event)
{
    restartClickTimer();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // With no current row this passes an invalid index, so overrides of itemSelected must
        // accept one.
        itemSelected(currentIndex());
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier)) {
        // This replaces the standard copy of QAbstractItemView, which would take only the current
        // cell, with the text of the whole tree.
        copyToClipboard();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void ParallelStackView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // Following the selection should move the view only vertically; QTreeView may also shift it
    // sideways to a cell, so the horizontal position is put back.
    const int horizontal = horizontalScrollBar()->value();
    QTreeView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(horizontal);
}

// ---- Selected frame ----

QString ParallelStackView::selectedFunction() const
{
    if (!selectionModel())
        return QString();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    for (const QModelIndex &index : selected) {
        const QVariant value = index.data(Qt::DisplayRole);
        if (!value.canConvert<QString>())
            continue;
        const QString text = value.toString();
        const int paren = text.indexOf(QLatin1Char('('));
        if (paren <= 0)
            return text.trimmed();
        return text.left(paren - 1).trimmed();
    }
    return QString();
}

QString ParallelStackView::selectedPosition() const
{
    if (!selectionModel())
        return QString();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return QString();
    const PSVModelItem *item = mModel->modelItem(selected.first());
    if (!item)
        return QString();
    return QStringLiteral("%1:%2").arg(item->position().file.fileName()).arg(item->position().line);
}

int ParallelStackView::getDepthOfCurrentSelection() const
{
    // The result is -1 without data, with an empty tree or without a selection. hasPsvData must be
    // asked first, as the next test dereferences the data.
    if (!mModel->hasPsvData() || mModel->getPsvData()->childCount() == 0 || !selectionModel())
        return -1;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return -1;
    return mModel->depthOf(selected.first());
}

// ---- Groups ----

void ParallelStackView::createGroupFromCurrentItem()
{
    if (!selectionModel())
        return;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // The selected row is stored as if the menu had been opened on it, so both ways share
    // createGroupFromMenuItem.
    mMenuIndex = selected.first();
    mMenuRowIndex = selected.first().sibling(selected.first().row(), 0);
    createGroupFromMenuItem();
}

void ParallelStackView::createGroupFromMenuItem()
{
    // qFatal ends the program, so a view that offers grouping must override this method.
    qFatal("ParallelStackView::createGroupFromMenuItem not implemented");
}

// ---- Text ----

QString ParallelStackView::rankString(const QModelIndex &index)
{
    return mModel->stringAt(index.sibling(index.row(), indexOfRankColumn()));
}

QList<QStringList> ParallelStackView::toStringLines(bool allColumns, bool csv, bool useRankString,
                                                    bool offline)
{
    QList<QStringList> lines;
    QStringList head;
    if (csv)
        head << QStringLiteral("depth");
    const int sections = header()->count();
    // Columns run in logical order from 1, and column 0, the function, is added last. The
    // recursive overload must use the same order and the same hidden-column test, or the cells no
    // longer match their headings. The function column is written even when hidden.
    for (int column = 1; column < sections; ++column) {
        if (!allColumns && isColumnHidden(column))
            continue;
        head << mModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    head << mModel->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString();
    lines << head;
    const int rows = mModel->rowCount();
    for (int row = 0; row < rows; ++row)
        toStringLines(mModel->index(row, 0), lines, 0, allColumns, csv, useRankString, offline);
    return lines;
}

void ParallelStackView::toStringLines(QModelIndex index, QList<QStringList> &lines, int depth,
                                      bool allColumns, bool csv, bool useRankString, bool offline)
{
    QStringList line;
    if (csv)
        line << QString::number(depth);
    const int sections = header()->count();
    // A view without a rank column returns -1 from indexOfRankColumn; as the loop starts at 1,
    // rankString is then never used.
    const int rankColumn = useRankString ? indexOfRankColumn() : -1;
    for (int column = 1; column < sections; ++column) {
        if (!allColumns && isColumnHidden(column))
            continue;
        if (useRankString && column == rankColumn)
            line << rankString(index);
        else
            line << mModel->stringAt(index.sibling(index.row(), column));
    }
    const QString function = offline ? mModel->offlineLogStringAt(index) : mModel->stringAt(index);
    // CSV carries the depth as a number in its first cell, so the name stays unindented. Plain
    // text shows it with two spaces per level: "main" at depth 3 becomes 6 + 4 = 10 characters.
    if (csv || depth <= 0) {
        line << function;
    } else {
        // The indented text in one allocation.
        QString indented(2 * depth + function.size(), Qt::Uninitialized);
        std::fill_n(indented.data(), 2 * depth, QLatin1Char(' '));
        std::copy(function.constBegin(), function.constEnd(), indented.data() + 2 * depth);
        line << indented;
    }
    lines << line;
    const int rows = mModel->rowCount(index);
    for (int row = 0; row < rows; ++row)
        toStringLines(mModel->index(row, 0, index), lines, depth + 1, allColumns, csv,
                      useRankString, offline);
}

void ParallelStackView::writeStringLines(bool allColumns, bool csv, bool useRankString,
                                         bool offline, const LineSink &sink)
{
    // This version builds the complete list first and then passes it on, heading line first.
    for (const QStringList &line : toStringLines(allColumns, csv, useRankString, offline))
        sink(line);
}

void ParallelStackView::writeText(QString &text, bool csv, bool allColumns)
{
    writeStringLines(allColumns, csv, false, false,
                     [&text, csv](const QStringList &line) { FileUtil::appendRow(text, line, csv); });
}

QString ParallelStackView::toString(bool csv, bool all_columns)
{
    QString text;
    writeText(text, csv, all_columns);
    return text;
}

QList<QVariant> ParallelStackView::toOfflineLines()
{
    QList<QVariant> lines;
    // Visible columns only, with the depth shown by indentation, ranks taken from rankString and
    // functions from the model's offline text.
    const QList<QStringList> text = toStringLines(false, false, true, true);
    for (const QStringList &line : text)
        lines << QVariant(line);
    return lines;
}

// ---- Clipboard ----

void ParallelStackView::copyToClipboard()
{
    if (hasAllRanks()) {
        copyToClipboardNow();
        return;
    }
    // The connection must be made before updateModelNow, which takes over the action and may
    // finish with it before returning.
    auto *action = new PSVActorAction(this);
    connect(action, &Action::actionCompleted, this, &ParallelStackView::copyToClipboardNow);
    updateModelNow(true, action);
}

void ParallelStackView::copyToClipboardNow()
{
    QApplication::clipboard()->setText(toString(false, false));
}

void ParallelStackView::updateModelNow(bool, PSVActorAction *action)
{
    qWarning("ParallelStackView::updateModelNow() is not a supported operation");
    // The action belongs to this method from the call on, and an override must likewise see that
    // it is deleted. For an export, deleting it discards the open file and emits abandoned, which
    // shows the user an error.
    delete action;
}

// ---- Export ----

void ParallelStackView::exportToFile()
{
    QString filter;
    const QString fileName = FileDialog::getLocalSaveFileName(
            this, tr("Export Data"), QString(),
            tr("Comma Separated Values (*.csv);;Extensible Markup Language (*.xml)"), &filter);
    if (fileName.isEmpty())
        return;
    exportToPath(fileName, filter);
}

void ParallelStackView::showExportError(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Critical, tr("Export Error"), text, QMessageBox::Ok,
                                this);
    // open() returns immediately, so the box cannot live on the stack; it deletes itself when
    // closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// The export goes to a temporary file that replaces the chosen one only
// once it is complete, so a failed export leaves no empty file behind.
void ParallelStackView::exportToPath(const QString &fileName, const QString &selectedFilter)
{
    auto file = std::make_unique<QSaveFile>(fileName);
    if (!file->open(QIODevice::WriteOnly)) {
        file.reset();
        // The file is named, and the folder when that is what is missing.
        const QString folder = QFileInfo(fileName).absolutePath();
        showExportError(QFileInfo(folder).isDir()
                                ? tr("Could not open file for writing:\n%1\nMake sure you have "
                                     "write access.")
                                          .arg(fileName)
                                : tr("Could not open file for writing:\n%1\nThe folder %2 does "
                                     "not exist.")
                                          .arg(fileName, folder));
        return;
    }
    // The chosen filter decides the format, not the file name's extension: "(*.xml)" in the filter
    // gives XML, and anything else, including an empty filter, gives CSV.
    const ExportFormat format =
            selectedFilter.contains(QLatin1String("*.xml")) ? XML : CSV;
    // Timing starts only once the file is open. It ends in exportToFileNow or, if the fetch comes
    // to nothing, in the abandoned handler below.
    KIVTimer::masterTimer.eventStart("psv-export");
    if (hasAllRanks()) {
        exportToFileNow(file.get(), format, false);
        return;
    }
    auto *action = new ExportToFileAction(this, std::move(file), format);
    connect(action, &Action::actionCompleted, this, &ParallelStackView::delayedExportToFile);
    // Must be connected before updateModelNow, because the base version deletes the action at once
    // and the signal would go unheard.
    connect(action, &ExportToFileAction::abandoned, &mActionReceiver, [this] {
        KIVTimer::masterTimer.eventEnd("psv-export", false);
        showExportError(tr("The stacks could not be fetched, so nothing was exported."));
    });
    updateModelNow(true, action);
}

void ParallelStackView::delayedExportToFile()
{
    // sender() identifies the action, so this slot works only when invoked by a signal. A second
    // completion finds the file already taken and does nothing.
    auto *action = qobject_cast<ExportToFileAction *>(sender());
    if (!action || !action->file())
        return;
    // Taking the file keeps the action's destructor from cancelling it and reporting a failed
    // export; the file is released when this method returns.
    const std::unique_ptr<QFileDevice> file = action->takeFile();
    exportToFileNow(file.get(), ExportFormat(action->format()), false);
}

void ParallelStackView::exportToFileNow(QFileDevice *file, ExportFormat format, bool allColumns)
{
    if (!file)
        return;
    if (format == XML) {
        QXmlStreamWriter writer(file);
        writer.setAutoFormatting(true);
        writeXml(writer, allColumns);
    } else {
        QTextStream stream(file);
        stream << toString(true, allColumns);
        // The stream buffers its text, so it must be flushed before the error state is read and
        // the file committed.
        stream.flush();
    }
    bool ok = file->error() == QFileDevice::NoError;
    if (auto *save = qobject_cast<QSaveFile *>(file))
        ok = save->commit() && ok;
    else
        file->close();
    KIVTimer::masterTimer.eventEnd("psv-export", false);
    if (!ok)
        showExportError(tr("Could not write the file:\n%1").arg(file->errorString()));
}

void ParallelStackView::writeXml(QXmlStreamWriter &writer, bool allColumns)
{
    // <!DOCTYPE stacks SYSTEM "stacks.dtd">
    // stacks: frame*
    // frame: (row's own XML) position frame* (extra XML)
    // position: function? (file line)?
    writer.writeStartDocument();
    writer.writeDTD(QStringLiteral("<!DOCTYPE stacks SYSTEM \"stacks.dtd\">"));
    writer.writeStartElement(QStringLiteral("stacks"));
    const int rows = mModel->rowCount();
    for (int row = 0; row < rows; ++row)
        writeXml(mModel->index(row, 0), writer, allColumns);
    writer.writeEndElement();
    writer.writeEndDocument();
}

void ParallelStackView::writeXml(QModelIndex index, QXmlStreamWriter &writer, bool allColumns)
{
    // The item may be null; the position element is then written empty, and writePsvRowAsXml has
    // to accept the null pointer.
    const PSVModelItem *item = mModel->modelItem(index);
    writer.writeStartElement(QStringLiteral("frame"));
    writePsvRowAsXml(item, writer);
    writer.writeStartElement(QStringLiteral("position"));
    if (item) {
        const Position &position = item->position();
        if (!position.function.isEmpty())
            writer.writeTextElement(QStringLiteral("function"), position.function);
        // The line is written only together with a file, since a line number alone locates
        // nothing.
        if (!position.file.isEmpty()) {
            writer.writeTextElement(QStringLiteral("file"), position.file.toString());
            writer.writeTextElement(QStringLiteral("line"), QString::number(position.line));
        }
    }
    writer.writeEndElement();
    const int rows = mModel->rowCount(index);
    for (int row = 0; row < rows; ++row)
        writeXml(mModel->index(row, 0, index), writer, allColumns);
    // Comes after the child frames, matching the element order given above for the DTD; allColumns
    // matters only to this hook.
    writeExtraXml(index, writer, allColumns);
    writer.writeEndElement();
}
