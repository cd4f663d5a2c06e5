/*
 * Fills each cell with the window background and, while the drawing flag is on, lays a stippled
 * shadow-coloured strip over it, whatever the item's state.
 */
#include "profiler/timelines/graphs/metricviewhandledelegate.h"

#include <QPainter>

MetricViewHandleDelegate::MetricViewHandleDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void MetricViewHandleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    painter->save();
    // Rows are dragged, never shown as selected.
    painter->fillRect(cell.rect, cell.palette.window());
    // The strip stops one pixel short at top and bottom, so strips in adjacent rows stay apart.
    if (mDrawingHandle)
        painter->fillRect(cell.rect.adjusted(0, 1, 0, -1),
                          QBrush(cell.palette.color(QPalette::Shadow), Qt::Dense3Pattern));
    painter->restore();
}

QSize MetricViewHandleDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(5, 10);
}
