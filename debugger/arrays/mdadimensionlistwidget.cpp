/*
 * Lets the user reorder list rows by drag and drop while holding some rows in place. startDrag()
 * runs the drag and removes rows that went to another widget; the move and drop handlers both ask
 * acceptsDropAt(), so a place refused while hovering is refused on release too.
 */
#include "debugger/arrays/mdadimensionlistwidget.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPersistentModelIndex>

MdaDimensionListWidget::MdaDimensionListWidget(QWidget *parent)
    : FixedHeightListWidget(parent)
{
    // The rows show their own frames; a selection colour would only hide
    // them.
    QPalette palette = this->palette();
    // A brush without a style paints nothing, so selected rows get no highlight.
    palette.setBrush(QPalette::Active, QPalette::Highlight, QBrush());
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, QBrush());
    setPalette(palette);
    viewport()->setAutoFillBackground(false);
}

void MdaDimensionListWidget::startDrag(Qt::DropActions supportedActions)
{
    const QModelIndexList indexes = selectedIndexes();
    if (indexes.isEmpty())
        return;
    QMimeData *data = model()->mimeData(indexes);
    if (!data)
        return;
    // Persistent indexes follow their rows while the drag or an earlier removal shifts them; plain
    // ones could then name a different row.
    QList<QPersistentModelIndex> dragged;
    for (const QModelIndex &index : indexes)
        dragged.append(index);
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // Moves inside the list are completed by the list and do not end as
    // MoveAction; only a move to another widget removes the rows here.
    if (drag->exec(supportedActions, Qt::IgnoreAction) == Qt::MoveAction) {
        for (const QPersistentModelIndex &index : qAsConst(dragged)) {
            if (index.isValid())
                model()->removeRows(index.row(), 1, index.parent());
        }
    }
}

bool MdaDimensionListWidget::acceptsDropAt(const QPoint &position) const
{
    if (count() == 0)
        return false;
    const QModelIndex index = indexAt(position);
    // Free space counts as the last row, so a last row that cannot be dragged closes the space
    // behind it too.
    const QListWidgetItem *target = index.isValid() ? item(index.row()) : item(count() - 1);
    return target && (target->flags() & Qt::ItemIsDragEnabled);
}

void MdaDimensionListWidget::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptsDropAt(event->pos())) {
        event->ignore();
        return;
    }
    QListView::dragMoveEvent(event);
}

void MdaDimensionListWidget::dropEvent(QDropEvent *event)
{
    if (!acceptsDropAt(event->pos())) {
        event->ignore();
        return;
    }
    QListWidget::dropEvent(event);
}
