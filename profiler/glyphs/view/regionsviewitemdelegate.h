#pragma once

#include <QItemDelegate>

// Paints the regions table's share of time as a percentage and its colour
// as a swatch, and opens the colour chooser when a colour cell is clicked.
// The check box and the label are QItemDelegate's.
class RegionsViewItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    using QItemDelegate::QItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
