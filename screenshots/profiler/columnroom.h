#pragma once

#include "screenshots/cellroom.h"
#include "screenshots/profiler/windowgrowth.h"

// Columns of a tree view no wider than what they show: the room a view's
// defaults keep for its figures goes to the texts beside them, so that a
// picture of the view shows them whole at a readable width. One measure of
// a column's texts, which the scenes' fit and the tests' reading of the
// pictures share.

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

// Whether the header sizes the column itself, stretched over the room the
// others leave.
inline bool columnStretches(const QTreeView *view, int column)
{
    const QHeaderView *head = view->header();
    int last = -1;
    for (int visual = 0; visual < head->count(); ++visual)
        if (!head->isSectionHidden(head->logicalIndex(visual)))
            last = head->logicalIndex(visual);
    return head->sectionResizeMode(column) == QHeaderView::Stretch
            || (column == last && head->stretchLastSection());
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
// tree's open rows whole, as its delegate draws them and as their own
// fonts lay them out.
inline int columnTextsRoom(QTreeView *view, int column)
{
    const QHeaderView *head = view->header();
    // Public as an item view's; the tree's own measure of its rows in view.
    const QAbstractItemView *items = view;
    int width = std::max(headerTextRoom(head, column), items->sizeHintForColumn(column));
    const QAbstractItemModel *model = view->model();
    if (!model)
        return width;
    const bool branches = column == std::max(0, view->treePosition());
    for (QModelIndex row = model->index(0, 0); row.isValid(); row = view->indexBelow(row)) {
        int room = cellTextRoom(view, row.siblingAtColumn(column));
        // The column of the tree's branches indents each row by its depth.
        if (branches) {
            int depth = view->rootIsDecorated() ? 1 : 0;
            for (QModelIndex parent = row.parent(); parent.isValid(); parent = parent.parent())
                ++depth;
            room += depth * view->indentation();
        }
        width = std::max(width, room);
    }
    return width;
}

// Gives each shown column of the tree that the header does not stretch the
// width its texts need, no more, whatever its resize mode: the room a
// view's defaults keep for its figures goes to the texts beside them. The
// columns kept keep their widths (bars whose length is their scale).
inline void sizeColumnsToTexts(QTreeView *view, const QList<int> &kept = {})
{
    QHeaderView *head = view->header();
    for (int column = 0; column < head->count(); ++column)
        if (!head->isSectionHidden(column) && !columnStretches(view, column)
            && !kept.contains(column))
            head->resizeSection(column, columnTextsRoom(view, column));
}

// The width the tree needs to show its shown columns' texts whole, each
// at the width its texts need whatever width it stands at (a view may
// widen a column into room it has): a stretched one at its header's where
// its texts may give up their ends, a column kept at its width; with its
// frame and a vertical scroll bar where it has one.
inline int widthForColumnTexts(QTreeView *view, int endsGiveWay = -1,
                               const QList<int> &kept = {})
{
    const QHeaderView *head = view->header();
    int columns = 0;
    for (int column = 0; column < head->count(); ++column) {
        if (head->isSectionHidden(column))
            continue;
        int width = 0;
        if (kept.contains(column))
            width = head->sectionSize(column);
        else if (column != endsGiveWay || !columnStretches(view, column))
            width = columnTextsRoom(view, column);
        columns += std::max(width, headerTextRoom(head, column));
    }
    const int bar = view->verticalScrollBar()->maximum() > 0
            ? view->verticalScrollBar()->sizeHint().width()
            : 0;
    return columns + bar + 2 * view->frameWidth();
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
