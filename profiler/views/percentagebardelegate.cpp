/*
 * Fills a cell's background and then a bar whose width is the share of the cell's width, rounded
 * to whole pixels.
 */
#include "profiler/views/percentagebardelegate.h"

#include <QPainter>

#include <cmath>

void PercentageBarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    bool isNumber = false;
    const double share = index.data(Qt::DisplayRole).toDouble(&isNumber);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    const QColor colour = foreground.canConvert<QColor>() ? foreground.value<QColor>() : QColor();
    // Comes before the early return, so that a cell without a bar still gets its background.
    drawBackground(painter, option, index);
    // A share of nothing (not finite) draws no bar, and none is wider than
    // its cell.
    if (!isNumber || !std::isfinite(share) || share <= 0)
        return;
    const QRect &cell = option.rect;
    // In a cell 20 high the bar is 10 high and starts 5 below the top, so it fills rows 5 to 14.
    const int height = int(cell.height() * 0.5 + 0.5);
    const int width = int(qMin(1.0, share) * cell.width() + 0.5);
    const int top = cell.top() + (cell.height() - height) / 2;
    painter->fillRect(QRect(cell.left(), top, width, height), colour);
}
