#pragma once

#include <QHash>
#include <QStyledItemDelegate>

// Draws an item's display text as rich text, in the colours the view gives
// plain text.
class HtmlItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // Laying out rich text is slow and a filtered list asks again for every
    // row it shows; the sizes are kept by text (bounded).
    mutable QHash<QString, QSize> m_sizes;
};
