#pragma once

#include <QAbstractItemModel>
#include <QDockWidget>
#include <QHeaderView>
#include <QLayout>
#include <QMainWindow>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>
#include <initializer_list>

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

// Gives the dock of tree views side by side the height that shows all the
// open rows of the one that has most from the top, no more than `largest`;
// the dock's other contents keep their heights. A picture of the dock then
// shows its rows whole instead of a height an earlier scene left.
inline void fitDockToRows(QMainWindow *window, QDockWidget *dock,
                          std::initializer_list<QTreeView *> views, int largest)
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
    const int wanted = std::min(largest, around + rows);
    // A dock tabbed with others shares the height asked for with the tab
    // bar and the separators, and not always by the same pixels: ask again
    // for what they took, for as long as that brings the dock nearer.
    int asked = wanted;
    for (int tries = 0; tries < 4; ++tries) {
        const int before = dock->height();
        window->resizeDocks({dock}, {asked}, Qt::Vertical);
        if (QLayout *layout = window->layout())
            layout->activate();
        if (dock->height() >= wanted || (tries > 0 && dock->height() == before))
            break;
        asked += wanted - dock->height();
    }
    for (QTreeView *view : views)
        view->scrollToTop();
}

// The same for a dock of one tree view.
inline void fitDockToRows(QMainWindow *window, QDockWidget *dock, QTreeView *view, int largest)
{
    fitDockToRows(window, dock, {view}, largest);
}
