#pragma once

#include "screenshots/cellroom.h"
#include "screenshots/profiler/columnroom.h"
#include "screenshots/profiler/windowgrowth.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QMainWindow>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <initializer_list>
#include <limits>

// The height a tree view needs to show every row it has open, with its
// header, its frame and a horizontal scroll bar where it has one.
inline int heightForAllRows(QTreeView *view)
{
    int rows = 0;
    const QAbstractItemModel *model = view->model();
    if (model)
        for (QModelIndex index = model->index(0, 0); index.isValid();
             index = view->indexBelow(index))
            rows += view->visualRect(index).height() > 0 ? view->visualRect(index).height()
                                                         : view->sizeHintForRow(0);
    const int header = view->header()->isHidden() ? 0 : view->header()->sizeHint().height();
    const int bar = view->horizontalScrollBar()->maximum() > 0
            ? view->horizontalScrollBar()->sizeHint().height()
            : 0;
    return rows + header + bar + 2 * view->frameWidth();
}

// Lays the window out at once rather than at the next turn of the loop.
inline void layOutNow(QMainWindow *window)
{
    if (QLayout *layout = window->layout())
        layout->activate();
}

// Asks the window for the dock's height. A dock tabbed with others shares
// the height asked for with the tab bar and the separators, and not always
// by the same pixels, and comes no lower than the least height of the docks
// it is tabbed with: ask again for what they took, a few times, until the
// dock has the height.
inline void askDockHeight(QMainWindow *window, QDockWidget *dock, int wanted)
{
    int asked = wanted;
    for (int tries = 0; tries < 8; ++tries) {
        window->resizeDocks({dock}, {asked}, Qt::Vertical);
        layOutNow(window);
        if (dock->height() >= wanted)
            return;
        asked += wanted - dock->height();
    }
}

// Gives the dock of tree views side by side the height that shows all the
// open rows of the one that has most from the top, no more than `largest`;
// the dock's other contents keep their heights. A picture of the dock then
// shows its rows whole instead of a height an earlier scene left. A window
// too low for that height grows by what the dock still misses.
inline void fitDockToRows(QMainWindow *window, QDockWidget *dock,
                          std::initializer_list<QTreeView *> views,
                          int largest = std::numeric_limits<int>::max())
{
    if (!window || !dock || views.size() == 0)
        return;
    int rows = 0;
    int around = 0;
    for (QTreeView *view : views) {
        if (!view)
            return;
        view->scrollToTop();
        rows = std::max(rows, heightForAllRows(view));
        around = std::max(around, dock->height() - view->height());
    }
    const int wanted = int(std::min<qint64>(largest, qint64(around) + rows));
    askDockHeight(window, dock, wanted);
    if (dock->height() < wanted) {
        // Asked for the window's whole height, the dock gets the most the
        // window has for it, the other docks and the central area at their
        // least heights; only what it misses then does the window add. A
        // dock held short by the least height of those it is tabbed with
        // is no sign of a window without the room.
        window->resizeDocks({dock}, {window->height()}, Qt::Vertical);
        layOutNow(window);
        if (dock->height() < wanted) {
            window->resize(window->width(), window->height() + wanted - dock->height());
            layOutNow(window);
        }
        askDockHeight(window, dock, wanted);
    }
    for (QTreeView *view : views)
        view->scrollToTop();
}

// The room the view's delegate takes for the cell's display text: its
// widest line in the cell's font between the text's margins, after the
// icon and the check box where the cell has them.
inline int cellTextRoom(const QTreeView *view, const QModelIndex &cell)
{
    const QString text = cell.data(Qt::DisplayRole).toString();
    return text.isEmpty() ? 0 : cellroom::textWidth(view, cell, text);
}

// The width that shows the column's header text and the texts of the
// view's open rows whole: the delegate's own measure, and the texts' where
// it falls short (a font of the cells' own).
inline int columnRoom(QTreeView *view, int column)
{
    const QHeaderView *head = view->header();
    // Public as an item view's, the tree's own measure all the same.
    const QAbstractItemView *items = view;
    int width = std::max(head->sectionSizeHint(column), items->sizeHintForColumn(column));
    const QAbstractItemModel *model = view->model();
    if (!model)
        return width;
    for (QModelIndex index = model->index(0, 0); index.isValid(); index = view->indexBelow(index)) {
        int room = cellTextRoom(view, index.siblingAtColumn(column));
        // The column of the tree's branches indents each row by its depth.
        if (column == std::max(0, view->treePosition())) {
            int depth = view->rootIsDecorated() ? 1 : 0;
            for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
                ++depth;
            room += depth * view->indentation();
        }
        width = std::max(width, room);
    }
    return width;
}

// The width a tree view needs to show every column at its width with its
// header whole, as its size hint has it, and a stretched column with the
// texts of all its open rows whole too.
inline int widthForAllColumns(QTreeView *view)
{
    const QHeaderView *head = view->header();
    return widthForColumns(
            view, [view](int column) { return columnRoom(view, column); },
            [head](int column) { return head->sectionSizeHint(column); });
}

// Widens each column of the tree view that is narrower than its header
// text; a column that the header sizes itself (stretched or to its
// contents) keeps its mode.
inline void fitColumnsToHeaders(QTreeView *view)
{
    if (!view)
        return;
    QHeaderView *head = view->header();
    for (int column = 0; column < head->count(); ++column) {
        if (head->isSectionHidden(column))
            continue;
        const QHeaderView::ResizeMode mode = head->sectionResizeMode(column);
        if (mode == QHeaderView::Stretch || mode == QHeaderView::ResizeToContents)
            continue;
        if (head->sectionSize(column) < head->sectionSizeHint(column))
            head->resizeSection(column, head->sectionSizeHint(column));
    }
}

// Gives each column of the tree view the width that shows the texts of
// its open rows and its header whole, no more: the room that the view's
// defaults or an earlier layout left a column goes to the others, and the
// window need not grow for it. A column that the header sizes itself
// (stretched, to its contents, or the last one where that stretches)
// keeps its width, and so does the first, whose figures are drawn as bars
// beside the tree's branches.
inline void fitColumnsToContents(QTreeView *view)
{
    if (!view || !view->model())
        return;
    QHeaderView *head = view->header();
    int first = -1;
    int last = -1;
    for (int visual = 0; visual < head->count(); ++visual)
        if (!head->isSectionHidden(head->logicalIndex(visual))) {
            first = first < 0 ? head->logicalIndex(visual) : first;
            last = head->logicalIndex(visual);
        }
    for (int column = 0; column < head->count(); ++column) {
        if (column == first || head->isSectionHidden(column)
            || head->sectionResizeMode(column) != QHeaderView::Interactive
            || (column == last && head->stretchLastSection()))
            continue;
        head->resizeSection(column, columnRoom(view, column));
    }
}

// Makes the window wider by what the dock's tree view misses of the width
// that shows all its columns whole; a dock with the room keeps its width.
inline void fitDockToColumns(QMainWindow *window, QDockWidget *dock, QTreeView *view)
{
    if (!window || !dock || !view)
        return;
    // The columns take their widths in the layout's pass after a resize.
    growWindowUntilWhole(
            window, [view] { return QSize(widthForAllColumns(view) - view->width(), 0); },
            [window] {
                layOutNow(window);
                QCoreApplication::processEvents();
            });
}

// The same for a dock of one tree view.
inline void fitDockToRows(QMainWindow *window, QDockWidget *dock, QTreeView *view,
                          int largest = std::numeric_limits<int>::max())
{
    fitDockToRows(window, dock, {view}, largest);
}
