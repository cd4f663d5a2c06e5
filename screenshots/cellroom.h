#pragma once

// The room a cell of an item view needs to show its text whole, as the
// default delegate lays it out: the scenes size their columns by it and
// the tests read the pictures' cells by it.

#include <QAbstractItemView>
#include <QFont>
#include <QFontMetrics>
#include <QModelIndex>
#include <QPixmap>
#include <QStyle>
#include <QVariant>

#include <algorithm>

namespace cellroom {

// The room a cell's display text takes as an item delegate lays it out:
// the text's widest line in the cell's font between the text's margins,
// after the check box and the icon where the cell has them.
inline int textWidth(const QAbstractItemView *view, const QModelIndex &cell,
                     const QString &text)
{
    const QVariant font = cell.data(Qt::FontRole);
    const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view->font());
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    int width = widest + 2 * margin;
    const QVariant decoration = cell.data(Qt::DecorationRole);
    if (decoration.isValid() && !decoration.isNull()) {
        int icon = view->iconSize().isValid()
                ? view->iconSize().width()
                : view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
        if (decoration.userType() == QMetaType::QPixmap) {
            const QPixmap pixmap = decoration.value<QPixmap>();
            icon = int(pixmap.width() / pixmap.devicePixelRatio());
        }
        width += icon + 2 * margin;
    }
    if (cell.data(Qt::CheckStateRole).isValid())
        width += view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) + 2 * margin;
    return width;
}

} // namespace cellroom
