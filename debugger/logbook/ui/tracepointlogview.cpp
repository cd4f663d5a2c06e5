/*
 * Shows the tracepoint log as a table and turns clicks and menu choices into signals, leaving the
 * hits themselves to whoever receives them. Model changes reach measureShownRows, which queues
 * values cells with the delegate; the delegate's sizeHintChanged then resizes that column.
 * Selection decides whether a group can be created and which ranks it gets. The delegate keeps
 * size hints between calls, so reset must drop them together with the rows they were measured
 * from.
 */
#include "debugger/logbook/ui/tracepointlogview.h"

#include "common/utils/htmlutil.h"
#include "common/widgets/filedialog.h"
#include "debugger/logbook/ui/tracepointlogmodel.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/variables/variablelistdelegate.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

TracepointLogView::TracepointLogView(QWidget *parent)
    : QTableView(parent)
    , mDelegate(new VariableListDelegate(this))
    , mMenu(new QMenu(this))
{
    // addGroup names its rank set so; queued connections need the name.
    qRegisterMetaType<CompactSet<int>>("ProcessRankSet");
    mCreateGroup = mMenu->addAction(tr("&Create Group"), this, &TracepointLogView::createGroup);
    // Disabled until selectionChanged sees a selection, since a group is made from the ranks of
    // the selected rows.
    mCreateGroup->setEnabled(false);
    mMenu->addAction(tr("C&lear"), this, &TracepointLogView::clear);
    mMenu->addSeparator();
    mMenu->addAction(tr("&Save as HTML..."), this,
                     static_cast<void (TracepointLogView::*)()>(&TracepointLogView::exportToFile));

    connect(mDelegate, &QAbstractItemDelegate::sizeHintChanged, this,
            &TracepointLogView::updateVariableListColumnWidth);
    connect(this, &QAbstractItemView::doubleClicked, this, &TracepointLogView::jumpToCode);
    setItemDelegateForColumn(TracepointLogModel::ValuesColumn, mDelegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView *header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->hide();
    connect(mDelegate, &VariableListDelegate::variableClicked, this,
            &TracepointLogView::variableClicked);
    // Tool tip events for the cells arrive at the viewport, not at the table, so eventFilter has
    // to watch it.
    viewport()->installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            static_cast<void (TracepointLogView::*)()>(&TracepointLogView::measureShownRows));
}

void TracepointLogView::setModel(QAbstractItemModel *model)
{
    // Without this a replaced model that lives on would keep triggering measurements of the new
    // one.
    disconnect(mLayoutChanged);
    QTableView::setModel(model);
    if (model) {
        mLayoutChanged = connect(
            model, &QAbstractItemModel::layoutChanged, this,
            static_cast<void (TracepointLogView::*)()>(&TracepointLogView::measureShownRows));
        // A table made for a log that already has hits measures them as
        // it would have had they come in after it.
        measureShownRows();
    }
}

int TracepointLogView::sizeHintForRow(int row) const
{
    return mDelegate->sizeHintForRow(row);
}

int TracepointLogView::sizeHintForColumn(int column) const
{
    if (column == TracepointLogModel::ValuesColumn)
        return mDelegate->sizeHintForColumn(column);
    return QTableView::sizeHintForColumn(column);
}

void TracepointLogView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                    const QVector<int> &)
{
    const int values = TracepointLogModel::ValuesColumn;
    // The changed range need only include the values column: the model reports columns 1 to 2 for
    // a merged hit, which qualifies.
    if (model() && topLeft.column() <= values && bottomRight.column() >= values)
        measureShownRows(topLeft.row(), bottomRight.row());
    QTableView::dataChanged(topLeft, bottomRight, {});
}

void TracepointLogView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    // The base class goes first so that the measuring below works on a table that already knows
    // the new rows.
    QTableView::rowsInserted(parent, start, end);
    measureShownRows(start, end);
}

// Only the values cells in sight are measured: a filter change can insert
// every row of a large log at once, and the column's width is the widest
// cell measured, so rows scrolled to later are measured as they come.
void TracepointLogView::measureShownRows(int start, int end)
{
    if (!model())
        return;
    const int rows = model()->rowCount();
    if (rows <= 0)
        return;
    // Row heights are taken as the default one, at least 1 to keep the division valid. A 300 pixel
    // viewport with rows of 30 gives 300 / 30 + 1 = 11, the extra one covering a row cut off at
    // the edge. rowAt gives -1 when no row is there, which becomes row 0.
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    const int shown = viewport()->height() / rowHeight + 1;
    const int top = qMax(0, rowAt(0));
    // Clips each stretch to the rows the caller named, so an insert or change outside the visible
    // part queues nothing.
    const auto queue = [&](int from, int to) {
        for (int row = qMax(from, start); row <= qMin(to, end); ++row)
            mDelegate->addIndexToSizeHintBatch(
                model()->index(row, TracepointLogModel::ValuesColumn));
    };
    queue(top, qMin(top + shown, rows - 1));
    // A table that follows the bottom shows the newest rows next.
    const QScrollBar *bar = verticalScrollBar();
    // Being one step short of the maximum still counts as the bottom, as in updateGeometries. The
    // second stretch starts after the first, so no row is queued twice: with 100 rows, top 0 and
    // shown 11, the first is 0 to 11 and the second 88 to 99.
    if (bar->value() + 1 >= bar->maximum())
        queue(qMax(top + shown + 1, rows - 1 - shown), rows - 1);
}

void TracepointLogView::measureShownRows()
{
    if (model())
        measureShownRows(0, model()->rowCount() - 1);
}

void TracepointLogView::updateGeometries()
{
    QScrollBar *bar = verticalScrollBar();
    // Both are read before the base class recomputes the scroll range; afterwards it could no
    // longer be told whether the table stood at its end. A table at the bottom, or one too short
    // to scroll, thus follows new rows, while one scrolled up stays where it is.
    const int value = bar->value();
    const int maximum = bar->maximum();
    QTableView::updateGeometries();
    if (value + 1 >= maximum)
        bar->setValue(bar->maximum());
}

void TracepointLogView::updateVariableListColumnWidth()
{
    resizeColumnToContents(TracepointLogModel::ValuesColumn);
}

QString TracepointLogView::uniqueGroupName() const
{
    // Takes the lowest free number: with 1 and 2 in use the result ends in 3.
    for (int n = 1;; ++n) {
        const QString name = tr("User Defined %0").arg(n);
        if (!VProcessGroup::getGroup(name))
            return name;
    }
}

CompactSet<int> TracepointLogView::selectedRanks() const
{
    CompactSet<int> ranks;
    if (!selectionModel())
        return ranks;
    // The selection lists cells, so one row turns up once per selected column; uniting its ranks
    // again changes nothing.
    for (const QModelIndex &index : selectionModel()->selectedIndexes()) {
        const QModelIndex processes = index.siblingAtColumn(TracepointLogModel::ProcessesColumn);
        const CompactSet<int> rowRanks = processes.data(Qt::UserRole).value<CompactSet<int>>();
        if (!rowRanks.isEmpty())
            ranks.unite(rowRanks);
    }
    return ranks;
}

void TracepointLogView::reset()
{
    // Resetting a selection model emits no signals, so selectionChanged would not disable the
    // action here.
    mCreateGroup->setEnabled(false);
    mDelegate->resetCachedSizeHints();
    QTableView::reset();
}

void TracepointLogView::exportToFile()
{
    const QString filename = FileDialog::getLocalSaveFileName(this, tr("Save Tracepoint Log"),
                                                              QString(), tr("HTML (*.html)"));
    if (!filename.isEmpty())
        emit exportToFile(filename);
}

// "function (file:line)" or "file:line".
void TracepointLogView::jumpToCode(const QModelIndex &clickedIndex)
{
    QString text = clickedIndex.siblingAtColumn(TracepointLogModel::TracepointColumn)
                       .data(Qt::DisplayRole)
                       .toString();
    if (text.contains(QLatin1Char('(')) && text.contains(QLatin1Char(')'))) {
        const int open = text.indexOf(QLatin1Char('('));
        const int close = text.indexOf(QLatin1Char(')'));
        text = close > open ? text.mid(open + 1, close - open - 1) : text.mid(open + 1);
    }
    // The last colon is the one before the line number, so a path with a colon of its own, as in
    // "C:/a.c:10", stays in one piece. A tracepoint shown by its bare id has no colon and leads
    // nowhere.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    bool ok = false;
    const int line = text.mid(colon + 1).toInt(&ok, 10);
    if (ok)
        emit jumpTo(text.left(colon), line);
}

void TracepointLogView::createGroup()
{
    emit addGroup(uniqueGroupName(), selectedRanks());
}

void TracepointLogView::clear()
{
    // The hits are dropped by the signal's receiver; the reset afterwards clears this view's own
    // state.
    emit clearTracepoints();
    reset();
}

void TracepointLogView::selectionChanged(const QItemSelection &selected,
                                         const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
    mCreateGroup->setEnabled(selectionModel() && selectionModel()->hasSelection());
}

void TracepointLogView::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid() || index.column() != TracepointLogModel::ValuesColumn)
        return;
    // The delegate gets the position relative to the cell, because it has to find which variable
    // inside the cell was hit.
    const QRect cell = visualRect(index);
    mDelegate->mousePressed(cell, index, event->pos().x() - cell.left(),
                            event->pos().y() - cell.top());
}

void TracepointLogView::contextMenuEvent(QContextMenuEvent *event)
{
    mMenu->popup(event->globalPos());
}

bool TracepointLogView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != viewport() || event->type() != QEvent::ToolTip)
        return QTableView::eventFilter(watched, event);
    const auto *help = static_cast<QHelpEvent *>(event);
    // Beside the rows the index is invalid and its data empty, which hides a tool tip still
    // showing from another cell.
    const QString text = indexAt(help->pos()).data(Qt::ToolTipRole).toString();
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        // The program's values, shown as written, never read as markup.
        QToolTip::showText(help->globalPos(), HtmlUtil::para(text), viewport());
    }
    // Handled in both cases, so the table's own tool tip code does not run as well.
    return true;
}
