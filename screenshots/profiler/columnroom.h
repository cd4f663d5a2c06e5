#pragma once

#include "screenshots/profiler/windowgrowth.h"

// Columns of a tree view no wider than what they show: the room a view's
// defaults keep for its figures goes to the texts beside them, so that a
// picture of the view shows them whole at a readable width.

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QList>
#include <QPointer>
#include <QScrollBar>
#include <QSize>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

// The room a header section takes for its text between the header's
// margins, and for the sort mark beside it in the sorted section: less than
// the section's size hint, which keeps room for a mark in every section.
inline int headerTextRoom(const QHeaderView *head, int column)
{
    const QString text = head->model()->headerData(column, Qt::Horizontal).toString();
    const int margin = head->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, head);
    int width = head->fontMetrics().horizontalAdvance(text) + 2 * margin;
    if (head->isSortIndicatorShown() && head->sortIndicatorSection() == column)
        width += head->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, head) + margin;
    return width;
}

// Gives each shown column of the tree the width its header's text and its
// rows in view need as its delegate draws them, no more, whatever its
// resize mode: the room the view's defaults give its figures goes to the
// source beside them. The first column's bars take the width of its header.
inline void narrowColumns(QTreeView *view)
{
    QHeaderView *head = view->header();
    const int first = head->logicalIndex(0);
    // Public in the base; the tree measures its rows in view.
    const QAbstractItemView *items = view;
    for (int column = 0; column < head->count(); ++column) {
        if (head->isSectionHidden(column))
            continue;
        const int rows = column == first ? 0 : items->sizeHintForColumn(column);
        head->resizeSection(column, std::max(headerTextRoom(head, column), rows));
    }
}

// The width the tree view needs to show its shown columns whole: each at
// its width, a stretched one (the last one too, where the header stretches
// it), which fills the room the others leave, at the width `stretched`
// gives it, and none below the width `least` gives its header; with its
// frame and a vertical scroll bar where it has one.
template <typename Stretched, typename Least>
int widthForColumns(QTreeView *view, Stretched stretched, Least least)
{
    const QHeaderView *head = view->header();
    int last = -1;
    for (int visual = 0; visual < head->count(); ++visual)
        if (!head->isSectionHidden(head->logicalIndex(visual)))
            last = head->logicalIndex(visual);
    int columns = 0;
    for (int column = 0; column < head->count(); ++column) {
        if (head->isSectionHidden(column))
            continue;
        const bool stretches = head->sectionResizeMode(column) == QHeaderView::Stretch
                || (column == last && head->stretchLastSection());
        const int width = stretches ? stretched(column) : head->sectionSize(column);
        columns += std::max(width, least(column));
    }
    const int bar = view->verticalScrollBar()->maximum() > 0
            ? view->verticalScrollBar()->sizeHint().width()
            : 0;
    return columns + bar + 2 * view->frameWidth();
}

// The width that shows the shown columns whole as a picture shows them: a
// stretched one at its rows in view, each header's text whole.
inline int widthForShownColumns(QTreeView *view)
{
    const QHeaderView *head = view->header();
    // Public in the base; the tree measures its rows in view.
    const QAbstractItemView *items = view;
    return widthForColumns(
            view, [items](int column) { return items->sizeHintForColumn(column); },
            [head](int column) { return headerTextRoom(head, column); });
}

// Makes the window wider by what the dock's tree view misses of that width;
// `settle` lets the window lay itself out.
template <typename Settle>
void fitWindowToShownColumns(QWidget *window, QTreeView *view, Settle settle)
{
    growWindowUntilWhole(
            window, [view] { return QSize(widthForShownColumns(view) - view->width(), 0); },
            settle);
}

// Holds the window at least as wide as the view's shown columns need while
// it lives, for a capture that narrows the window towards the guide's
// page: it narrows no further than the view shows them whole. Gives the
// window's own least width back.
class ShownColumnsHold : public LeastWidthHold
{
public:
    ShownColumnsHold(QWidget *window, QTreeView *view)
        : LeastWidthHold(window, leastWidth(window, view))
    {
    }

private:
    // The window's width with the view's width as its shown columns need.
    static int leastWidth(const QWidget *window, QTreeView *view)
    {
        return window && view ? window->width() + widthForShownColumns(view) - view->width() : 0;
    }
};

// Gives the dock of the tree view the guide's readable width, or what its
// shown columns need where that is more: the window narrows to the one and
// grows for the other, the columns each as wide as what they show.
// `settle` lets the window lay itself out.
template <typename Settle>
void fitDockToReadableColumns(QWidget *window, QWidget *dock, QTreeView *view, Settle settle)
{
    if (!window || !dock || !view)
        return;
    if (const int over = dock->width() - readableGrabWidth; over > 0) {
        const int least = std::max(window->minimumSizeHint().width(), window->minimumWidth());
        window->resize(std::max(least, window->width() - over), window->height());
        settle();
    }
    narrowColumns(view);
    settle();
    fitWindowToShownColumns(window, view, settle);
}

// Hides, while it lives, the given columns of the tree, or only those of
// them that show no text in any open row: a picture about the others gives
// their room to the texts beside them. Shows them again once it goes.
class ColumnsHidden
{
public:
    enum Which { Every, Empty };

    ColumnsHidden(QTreeView *view, const QList<int> &columns, Which which = Every)
        : mView(view)
    {
        const QAbstractItemModel *model = view ? view->model() : nullptr;
        if (!model)
            return;
        QHeaderView *head = view->header();
        for (int column : columns) {
            if (column < 0 || column >= head->count() || head->isSectionHidden(column))
                continue;
            bool hide = true;
            for (QModelIndex row = model->index(0, 0); which == Empty && row.isValid() && hide;
                 row = view->indexBelow(row))
                hide = row.siblingAtColumn(column).data(Qt::DisplayRole).toString().isEmpty();
            if (hide) {
                head->hideSection(column);
                mHidden << column;
            }
        }
    }
    ~ColumnsHidden()
    {
        if (mView)
            for (int column : qAsConst(mHidden))
                mView->header()->showSection(column);
    }
    ColumnsHidden(const ColumnsHidden &) = delete;
    ColumnsHidden &operator=(const ColumnsHidden &) = delete;

private:
    QPointer<QTreeView> mView;
    QList<int> mHidden;
};

// Gives the view's columns back the widths they had when it was made, once
// it goes: a picture's narrower columns are its own, and the window's views
// outlive the scene.
class ColumnWidthsBack
{
public:
    explicit ColumnWidthsBack(QTreeView *view)
        : mView(view)
    {
        if (!view)
            return;
        const QHeaderView *head = view->header();
        for (int column = 0; column < head->count(); ++column)
            mWidths << head->sectionSize(column);
    }
    ~ColumnWidthsBack()
    {
        if (!mView)
            return;
        QHeaderView *head = mView->header();
        for (int column = 0; column < head->count() && column < mWidths.size(); ++column)
            if (!head->isSectionHidden(column) && head->sectionSize(column) != mWidths.at(column))
                head->resizeSection(column, mWidths.at(column));
    }
    ColumnWidthsBack(const ColumnWidthsBack &) = delete;
    ColumnWidthsBack &operator=(const ColumnWidthsBack &) = delete;

private:
    QPointer<QTreeView> mView;
    QList<int> mWidths;
};
