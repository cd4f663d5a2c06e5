#pragma once

#include "screenshots/profiler/windowgrowth.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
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
                          const QList<QTreeView *> &views,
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

// The same for a dock of one tree view.
inline void fitDockToRows(QMainWindow *window, QDockWidget *dock, QTreeView *view,
                          int largest = std::numeric_limits<int>::max())
{
    fitDockToRows(window, dock, QList<QTreeView *> {view}, largest);
}
