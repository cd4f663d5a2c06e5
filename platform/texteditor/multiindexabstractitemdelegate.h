#pragma once

#include <QList>
#include <QModelIndex>
#include <QStyledItemDelegate>

namespace TextEditor {

// Draws one line annotation column: a line may carry several model rows.
// A cell of one index is painted by paint(); a cell of several by
// paintMultiple(), which subclasses override to pick what to show.
class MultiIndexAbstractItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    using QStyledItemDelegate::paint;
    using QStyledItemDelegate::sizeHint;

    // The cell of the indexes; nothing for none.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QList<QModelIndex> &indexes) const
    {
        if (indexes.size() == 1)
            paint(painter, option, indexes.first());
        else if (!indexes.isEmpty())
            paintMultiple(painter, option, indexes);
    }
    virtual QSize sizeHint(const QStyleOptionViewItem &option,
                           const QList<QModelIndex> &indexes) const
    {
        return sizeHint(option, indexes.value(0));
    }
    // The tooltip of a cell; empty for none.
    QString toolTipText(const QList<QModelIndex> &indexes) const
    {
        if (indexes.isEmpty())
            return QString();
        return indexes.size() == 1 ? indexToolTipText(indexes.first())
                                   : multipleIndexTooltipText(indexes);
    }

    virtual void paintMultiple(QPainter *painter, const QStyleOptionViewItem &option,
                               const QList<QModelIndex> &indexes) const
    {
        paint(painter, option, indexes.first());
    }
    virtual QString multipleIndexTooltipText(const QList<QModelIndex> &indexes) const
    {
        return indexToolTipText(indexes.first());
    }
    virtual QString indexToolTipText(const QModelIndex &index) const
    {
        return index.data(Qt::ToolTipRole).toString();
    }
};

} // namespace TextEditor
