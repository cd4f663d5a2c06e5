#pragma once

#include <QAbstractItemDelegate>
#include <QList>
#include <QModelIndex>

namespace TextEditor {

// Draws one line annotation column: a line may carry several model rows.
class MultiIndexAbstractItemDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    using QAbstractItemDelegate::QAbstractItemDelegate;

    virtual void paint(QPainter *painter, const QStyleOptionViewItem &option,
                       const QList<QModelIndex> &indexes) const = 0;
    virtual QSize sizeHint(const QStyleOptionViewItem &option,
                           const QList<QModelIndex> &indexes) const = 0;

    // The one-index forms hand over to the list forms.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        paint(painter, option, QList<QModelIndex>{index});
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return sizeHint(option, QList<QModelIndex>{index});
    }
};

} // namespace TextEditor
