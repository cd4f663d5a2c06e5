#pragma once

#include <QItemDelegate>

// Paints a share (the cell's display value, 0 to 1) as a bar from the
// cell's left edge, half the cell high and centred, in the cell's
// foreground colour. No text.
class PercentageBarDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    using QItemDelegate::QItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
