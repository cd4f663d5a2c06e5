/*
 * Shows SPE samples as a sortable tree or flat table, jumps to the source position of a chosen
 * row, and writes the table to the clipboard, CSV or XML. The items live in mModel and the view
 * works on mProxy, so its indexes pass through mapToSource before an item is looked up. Clicks,
 * keys and selection changes meet in itemSelected, which sends selectedPositionChanged;
 * setSelectedPosition is the way back and blocks signals so that the two do not feed each other.
 * Column visibility is shared with the config, and the writers walk the proxy, so output follows
 * the order on screen.
 */
#include "profiler/analysis/gui/spetreeview.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/streams/kivtimer.h"
#include "common/utils/fileutil.h"
#include "common/utils/wholewritedevice.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/samplewidthcolumns.h"
#include "profiler/analysis/gui/spetreeviewdelegate.h"
#include "profiler/analysis/spemodelitem.h"
#include "profiler/analysis/spesortfilterproxymodel.h"
#include "profiler/analysis/spetreeviewmodel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QTextStream>
#include <QXmlStreamWriter>

namespace {

// Null when there is no config instance, which callers have to check; the column toggles then
// still work on the view but store nothing.
LUMConfig *lumConfig()
{
    KIVConfig *config = KIVConfig::getInstance();
    return config ? config->getLUMConfig() : nullptr;
}

// The columns that can be hidden, in the order they are written to text, CSV and XML. The function
// column is not among them, as the writers put it out themselves.
constexpr int OptionalColumns[] = {
    SPETreeViewModel::PositionColumn,
    SPETreeViewModel::SourceColumn,
    SPETreeViewModel::SamplesColumn,
    SPETreeViewModel::LibraryColumn,
};

} // namespace

SPETreeView::SPETreeView(QWidget *parent, ProjectFilesIndex *projectFilesIndex, TableType type)
    : QTreeView(parent)
    , mProjectFilesIndex(projectFilesIndex)
    , mTableType(type)
{
    mModel = new SPETreeViewModel(this);
    mProxy = new SPESortFilterProxyModel({0, 1, 2, 3, 4, 5}, this);
    mProxy->setSourceModel(mModel);
    setModel(mProxy);

    // Lets the view take one row's height for all, which keeps large tables quick; the delegate
    // must therefore not give rows different heights.
    setUniformRowHeights(true);
    setSortingEnabled(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // A flat table gets neither expanding nor branch marks, although both types share the model
    // and the proxy.
    setItemsExpandable(type == Tree);
    setRootIsDecorated(type == Tree);

    // setItemDelegate does not take ownership, so the delegate is deleted through its parent, this
    // view.
    mDelegate = new SPETreeViewDelegate(this);
    setItemDelegate(mDelegate);

    QHeaderView *head = header();
    // Collects the widths of the text columns for SampleWidthColumns, while the bar column gets
    // its width at once. A column whose width is not positive is left out of both.
    QHash<int, int> textWidths;
    for (int column = 0; column < SPETreeViewModel::ColumnCount; ++column) {
        const int width = SPETreeViewModel::getColumnWidth(column, fontMetrics());
        if (width > 0) {
            head->setSectionResizeMode(column, QHeaderView::Interactive);
            if (column == SPETreeViewModel::BarColumn)
                head->resizeSection(column, width);
            else
                textWidths.insert(column, width);
        }
    }
    head->setStretchLastSection(false);
    // Set after the loop, which may have made this column interactive. The last section must not
    // stretch as well, or the two would share the spare room.
    head->setSectionResizeMode(SPETreeViewModel::SourceColumn, QHeaderView::Stretch);
    // Only the place on screen changes. The logical numbers stay, so the column constants remain
    // valid for hiding, sorting and the model.
    head->moveSection(head->visualIndex(SPETreeViewModel::FunctionColumn), 1);
    // The columns of text give way where the source lines need the room.
    new SampleWidthColumns(this, textWidths);
    head->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(head, &QHeaderView::customContextMenuRequested, this,
            &SPETreeView::displayContextMenuInHeader);

    if (KIVConfig *config = KIVConfig::getInstance())
        config->addConfigListener(LUMConfig::PROFILER_SPE_TABLE, this,
                                  SLOT(configChanged(QString)));
    // The listener hears of later changes, so the stored visibility is applied once by hand.
    configChanged(LUMConfig::PROFILER_SPE_TABLE);

    // Largest values first, until the user or updateSortColumn chooses another order.
    sortByColumn(SPETreeViewModel::BarColumn, Qt::DescendingOrder);

    // One menu serves the rows and the header. It has to exist before addColumnAction is called,
    // which adds to it.
    mContextMenu = new QMenu(this);
    mShowChildrenAction = mContextMenu->addAction(tr("Show Children"));
    connect(mShowChildrenAction, &QAction::triggered, this, &SPETreeView::showChildren);
    mHideChildrenAction = mContextMenu->addAction(tr("Hide Children"));
    connect(mHideChildrenAction, &QAction::triggered, this, &SPETreeView::hideChildren);
    mContextMenu->addSeparator();
    mShowPositionColumnAction
        = addColumnAction(tr("Show Position column"), &SPETreeView::togglePositionColumn);
    mShowSourceColumnAction
        = addColumnAction(tr("Show Source column"), &SPETreeView::toggleSourceColumn);
    mShowHitsColumnAction = addColumnAction(tr("Show Hits column"), &SPETreeView::toggleHitsColumn);
    mShowLibraryColumnAction
        = addColumnAction(tr("Show Library column"), &SPETreeView::toggleLibraryColumn);
    mContextMenu->addSeparator();
    mCopyAction = mContextMenu->addAction(tr("Copy to clipboard"));
    connect(mCopyAction, &QAction::triggered, this, &SPETreeView::copyToClipboard);
    mExportAction = mContextMenu->addAction(tr("Export as CSV/XML..."));
    connect(mExportAction, &QAction::triggered, this, &SPETreeView::exportToFile);
}

SPETreeView::~SPETreeView() = default;

QAction *SPETreeView::addColumnAction(const QString &text, void (SPETreeView::*toggle)())
{
    QAction *action = mContextMenu->addAction(text);
    action->setCheckable(true);
    // triggered comes from the user's choice and not from setChecked, so contextMenuEvent can
    // refresh the check marks without toggling any column.
    connect(action, &QAction::triggered, this, toggle);
    return action;
}

void SPETreeView::setTreeModel(SPEModelRootItem *root)
{
    // Kept besides the model's copy of the pointer because itemSelected needs to know where to
    // stop when it climbs the parents.
    mRoot = root;
    mModel->setSPEModel(root);
}

void SPETreeView::updateSortColumn(int column, Qt::SortOrder order)
{
    // A request for the order already shown returns early, so the rows are not sorted again.
    if (header()->sortIndicatorSection() == column && header()->sortIndicatorOrder() == order)
        return;
    sortByColumn(column, order);
}

void SPETreeView::configChanged(const QString &group)
{
    // The listener is called with a group name, and other groups do not concern this table.
    if (group != LUMConfig::PROFILER_SPE_TABLE)
        return;
    const LUMConfig *config = lumConfig();
    if (!config)
        return;
    setColumnHidden(SPETreeViewModel::PositionColumn, !config->getSPEPositionColumnVisible());
    setColumnHidden(SPETreeViewModel::SourceColumn, !config->getSPESourceColumnVisible());
    setColumnHidden(SPETreeViewModel::SamplesColumn, !config->getSPEHitsColumnVisible());
    setColumnHidden(SPETreeViewModel::LibraryColumn, !config->getSPELibraryColumnVisible());
}

void SPETreeView::toggleColumnVisibility(int column)
{
    // The callers store the state the column has after this call, so what is saved is what is
    // shown.
    setColumnHidden(column, !isColumnHidden(column));
}

void SPETreeView::togglePositionColumn()
{
    toggleColumnVisibility(SPETreeViewModel::PositionColumn);
    if (LUMConfig *config = lumConfig())
        config->setSPEPositionColumnVisible(!isColumnHidden(SPETreeViewModel::PositionColumn));
}

void SPETreeView::toggleSourceColumn()
{
    toggleColumnVisibility(SPETreeViewModel::SourceColumn);
    if (LUMConfig *config = lumConfig())
        config->setSPESourceColumnVisible(!isColumnHidden(SPETreeViewModel::SourceColumn));
}

void SPETreeView::toggleHitsColumn()
{
    toggleColumnVisibility(SPETreeViewModel::SamplesColumn);
    if (LUMConfig *config = lumConfig())
        config->setSPEHitsColumnVisible(!isColumnHidden(SPETreeViewModel::SamplesColumn));
}

void SPETreeView::toggleLibraryColumn()
{
    toggleColumnVisibility(SPETreeViewModel::LibraryColumn);
    if (LUMConfig *config = lumConfig())
        config->setSPELibraryColumnVisible(!isColumnHidden(SPETreeViewModel::LibraryColumn));
}

void SPETreeView::displayContextMenuInHeader(const QPoint &point)
{
    // The point is in header coordinates, and contextMenuEvent would take it for a place among the
    // rows. The flag tells it not to look for one. It can be reset straight away, since
    // contextMenuEvent has read it by the time it returns and popup does not wait for a choice.
    mMenuFromHeader = true;
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, header()->mapToGlobal(point));
    contextMenuEvent(&event);
    mMenuFromHeader = false;
}

void SPETreeView::contextMenuEvent(QContextMenuEvent *event)
{
    if (mMenuFromHeader) {
        // Cleared so that a row from an earlier menu is not kept as the target of the child
        // actions.
        mMenuIndex = QModelIndex();
        mShowChildrenAction->setVisible(false);
        mHideChildrenAction->setVisible(false);
    } else {
        mMenuIndex = indexAt(event->pos());
        // Children hang from column 0, so a click in another column is first moved to that cell of
        // the same row. The same step is needed for isExpanded, expand and collapse.
        const bool group = mMenuIndex.isValid() && mProxy->hasChildren(mMenuIndex.sibling(mMenuIndex.row(), 0));
        mShowChildrenAction->setVisible(group);
        mHideChildrenAction->setVisible(group);
        const bool open = group && isExpanded(mMenuIndex.sibling(mMenuIndex.row(), 0));
        // Both actions are visible on a group, but just the one that would change something is
        // enabled: an open group can be hidden, a closed one shown.
        mShowChildrenAction->setEnabled(group && !open);
        mHideChildrenAction->setEnabled(open);
    }
    // Read from the view each time the menu opens, because configChanged may have altered the
    // columns since the last time.
    mShowPositionColumnAction->setChecked(!isColumnHidden(SPETreeViewModel::PositionColumn));
    mShowSourceColumnAction->setChecked(!isColumnHidden(SPETreeViewModel::SourceColumn));
    mShowHitsColumnAction->setChecked(!isColumnHidden(SPETreeViewModel::SamplesColumn));
    mShowLibraryColumnAction->setChecked(!isColumnHidden(SPETreeViewModel::LibraryColumn));
    if (!mContextMenu->isEmpty())
        mContextMenu->popup(event->globalPos());
}

void SPETreeView::showChildren()
{
    const QModelIndex row = mMenuIndex.sibling(mMenuIndex.row(), 0);
    if (row.isValid() && mProxy->hasChildren(row))
        expand(row);
}

void SPETreeView::hideChildren()
{
    const QModelIndex row = mMenuIndex.sibling(mMenuIndex.row(), 0);
    if (row.isValid() && mProxy->hasChildren(row))
        collapse(row);
}

void SPETreeView::itemSelected(const QModelIndex &index)
{
    // Expects an index of the source model, not of the proxy. A row with children is a group and
    // does not jump.
    const SPEModelItem *item = mModel->modelItem(index);
    if (!item || item->childCount() > 0)
        return;
    // The row's file when it is found locally, else its group's, else the
    // file as stored when the row has a line.
    for (const SPEModelItem *candidate = item; candidate; candidate = candidate->getParent()) {
        // The root stands above the groups, so its position is not tried.
        if (candidate == mRoot)
            break;
        const Position &p = candidate->position();
        const QString local = mProjectFilesIndex
            ? mProjectFilesIndex->getLocalPath(p.file, ProjectFilesIndex::DoNotAdd,
                                               ProjectFilesIndex::SearchFilesystem)
            : QString();
        if (!local.isNull()) {
            emit selectedPositionChanged(p.function, p.file, p.line,
                                         LUM::SpeTableSelection);
            return;
        }
    }
    const Position &own = item->position();
    // Reached when neither the row nor a group above it was found locally. Without a line above 0
    // and a file name, nothing is sent.
    if (own.line > 0 && !own.file.isEmpty())
        emit selectedPositionChanged(own.function, own.file, own.line, LUM::SpeTableSelection);
}

void SPETreeView::selectionChanged(const QItemSelection &selected,
                                   const QItemSelection &deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    // selected holds just what was newly added, so clearing the selection jumps nowhere. The first
    // cell is enough, because whole rows are selected one at a time.
    const QModelIndexList indexes = selected.indexes();
    if (!indexes.isEmpty())
        itemSelected(mProxy->mapToSource(indexes.first()));
}

void SPETreeView::mousePressEvent(QMouseEvent *event)
{
    // A click on the row that was chosen already jumps again; a click on
    // another row jumps once, through the selection change.
    QItemSelectionModel *selection = selectionModel();
    // Has to be read before the base class handles the press, since that moves the current index
    // and the selection.
    const QModelIndex before = selection ? selection->currentIndex() : QModelIndex();
    const bool wasChosen = before.isValid() && selection->isRowSelected(before.row(), before.parent());
    QTreeView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->pos());
    // Row and parent are both compared because row numbers repeat under different parents. The
    // column may differ: another cell of the chosen row jumps again too.
    if (wasChosen && index.isValid() && index.row() == before.row()
        && index.parent() == before.parent())
        itemSelected(mProxy->mapToSource(index));
}

void SPETreeView::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        copyToClipboard();
        return;
    }
    // Jumps again for the current row without a change of selection. Returning here keeps the key
    // from the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        itemSelected(mProxy->mapToSource(currentIndex()));
        return;
    }
    QTreeView::keyPressEvent(event);
}

void SPETreeView::setSelectedPosition(const QString &function, const QString &file, int line,
                                      LUM::PositionChangeReason reason)
{
    // A change with this reason began in such a table's own selection, so following it would move
    // the view the user has just clicked in.
    if (reason == LUM::SpeTableSelection)
        return;
    const QModelIndex found = mModel->findItem(Position(function, file, line, -1, 0));
    // The row is invalid when the model has no such position or the proxy filters it out; it is
    // then not scrolled to.
    const QModelIndex row = mProxy->mapFromSource(found);
    {
        // With the signals blocked, selectionChanged does not run and no jump is sent back for a
        // position that came from outside. The block ends before the update, which is needed
        // because the view was not told to repaint either.
        const QSignalBlocker blocker(selectionModel());
        selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect
                                                   | QItemSelectionModel::Current
                                                   | QItemSelectionModel::Rows);
    }
    viewport()->update();
    if (row.isValid())
        scrollTo(row, QAbstractItemView::PositionAtCenter);
}

void SPETreeView::copyToClipboard()
{
    // Plain text with tabs for depth, and without the columns hidden at the moment.
    QApplication::clipboard()->setText(toString(false, false));
}

QList<int> SPETreeView::writtenColumns(bool includeHidden) const
{
    QList<int> columns;
    for (int column : OptionalColumns) {
        if (includeHidden || !isColumnHidden(column))
            columns.append(column);
    }
    return columns;
}

// Walks the proxy depth first, so the rows come sorted and filtered as in the view. Whether a
// group is expanded is not asked, so the children of closed groups are written too.
void SPETreeView::appendRows(QList<QStringList> &rows, const QModelIndex &parent, int depth,
                             bool csv, const QList<int> &columns) const
{
    const int count = mProxy->rowCount(parent);
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = mProxy->index(row, 0, parent);
        const SPEModelItem *item = mModel->modelItem(mProxy->mapToSource(index));
        if (!item)
            continue;
        QStringList cells;
        const QString function = item->position().function;
        // The same row f at depth 2 becomes the cells 2 and f in CSV, and a single cell of two
        // tabs followed by f in plain text.
        if (csv)
            cells << QString::number(depth) << function;
        else
            cells << QString(depth, QLatin1Char('\t')) + function;
        const bool group = item->childCount() > 0;
        // A group's row ends after its function, so it has fewer cells than the heading.
        if (!group) {
            for (int column : columns)
                cells << SPETreeViewModel::cellText(*item, column);
        }
        rows.append(cells);
        if (group)
            appendRows(rows, index, depth + 1, csv, columns);
    }
}

QString SPETreeView::toString(bool csv, bool includeHidden) const
{
    const QList<int> columns = writtenColumns(includeHidden);
    QList<QStringList> rows;
    QStringList head;
    // The heading must match the cells of appendRows: a depth cell in CSV alone, then the
    // function, then the given columns in the same order.
    if (csv)
        head << QStringLiteral("depth");
    head << mModel->headerData(SPETreeViewModel::FunctionColumn, Qt::Horizontal).toString();
    for (int column : columns)
        head << mModel->headerData(column, Qt::Horizontal).toString();
    rows.append(head);
    appendRows(rows, QModelIndex(), 0, csv, columns);
    return FileUtil::flatten(rows, csv);
}

void SPETreeView::writeEntries(QXmlStreamWriter &writer, const QModelIndex &parent,
                               const QList<int> &columns) const
{
    // The attribute names are the model's column headings, so a change to a heading also changes
    // the XML.
    const QString functionName
        = mModel->headerData(SPETreeViewModel::FunctionColumn, Qt::Horizontal).toString();
    const int count = mProxy->rowCount(parent);
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = mProxy->index(row, 0, parent);
        const SPEModelItem *item = mModel->modelItem(mProxy->mapToSource(index));
        if (!item)
            continue;
        writer.writeStartElement(QStringLiteral("spe_table_entry"));
        writer.writeAttribute(QStringLiteral("numChildren"), QString::number(item->childCount()));
        writer.writeAttribute(functionName, item->position().function);
        if (item->childCount() == 0) {
            for (int column : columns)
                writer.writeAttribute(mModel->headerData(column, Qt::Horizontal).toString(),
                                      SPETreeViewModel::cellText(*item, column));
        } else {
            // Called while the group's element is still open, which is what nests the children
            // inside it.
            writeEntries(writer, index, columns);
        }
        writer.writeEndElement();
    }
}

// <?xml version="1.0" encoding="UTF-8"?>
// <!DOCTYPE spetable SYSTEM "spetable.dtd">
// <spetable tabletype="flat|tree" numChildren="N">
//   <spe_table_entry numChildren="K" Function=".." [Position=".." Source=".."
//                    Samples=".." Library=".."]>  nested entries of a group
// </spetable>
void SPETreeView::writeXml(QXmlStreamWriter &writer, bool includeHidden) const
{
    writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeDTD(QStringLiteral("<!DOCTYPE spetable SYSTEM \"spetable.dtd\">"));
    writer.writeStartElement(QStringLiteral("spetable"));
    writer.writeAttribute(QStringLiteral("tabletype"),
                          mTableType == Tree ? QStringLiteral("tree") : QStringLiteral("flat"));
    writer.writeAttribute(QStringLiteral("numChildren"),
                          QString::number(mProxy->rowCount(QModelIndex())));
    // Starts from the invalid index, the proxy's top level; each deeper level is reached through
    // writeEntries itself.
    writeEntries(writer, QModelIndex(), writtenColumns(includeHidden));
    writer.writeEndElement();
    writer.writeEndDocument();
}

bool SPETreeView::writeExport(const QString &fileName, bool xml) const
{
    // Written beside the target and put in its place only when all of it
    // was written: a full disk leaves the old file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    WholeWriteDevice whole(file);
    if (xml) {
        QXmlStreamWriter writer(&whole);
        writer.setAutoFormatting(true);
        // Hidden columns are left out here as in the CSV branch, so a file shows the columns on
        // screen.
        writeXml(writer, false);
        // The writer keeps an error until the end, so one check after the whole document is
        // enough. A cancelled file makes commit return false and leaves the target untouched.
        if (writer.hasError())
            file.cancelWriting();
    } else {
        QTextStream stream(&whole);
        stream << toString(true, false);
        // The stream buffers its text, so its status tells of a failed write only after the flush.
        stream.flush();
        if (stream.status() != QTextStream::Ok)
            file.cancelWriting();
    }
    // Has to come before commit, because a failure reported here can still cancel the replacement.
    if (!whole.finish(nullptr))
        file.cancelWriting();
    return file.commit();
}

void SPETreeView::exportToFile()
{
    QString filter;
    const QString fileName = FileDialog::getLocalSaveFileName(
        this, tr("Export Data"), QString(),
        tr("Comma Separated Values (*.csv);;Extensible Markup Language (*.xml)"), &filter);
    if (fileName.isEmpty())
        return;
    // The chosen filter decides the format, not the name: data.csv saved under the XML filter
    // holds XML.
    const bool xml = filter.contains(QLatin1String("*.xml"));
    KIVTimer::masterTimer.eventStart(QStringLiteral("spe-export"));
    const bool written = writeExport(fileName, xml);
    // Ended before the result is looked at, so the time the user spends on the error message is
    // not counted and a failed export closes its event too.
    KIVTimer::masterTimer.eventEnd(QStringLiteral("spe-export"), true);
    if (!written) {
        // The file is named, and the folder when that is what is missing.
        const QString folder = QFileInfo(fileName).absolutePath();
        QMessageBox::critical(
            this, tr("Export Error"),
            QFileInfo(folder).isDir()
                ? tr("Could not open file for writing:\n%1\nMake sure you have write access.")
                      .arg(fileName)
                : tr("Could not open file for writing:\n%1\nThe folder %2 does not exist.")
                      .arg(fileName, folder),
            QMessageBox::Ok);
    }
}
