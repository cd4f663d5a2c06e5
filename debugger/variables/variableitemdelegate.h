#pragma once

#include <QStyledItemDelegate>

// Paints a variable view's cells: values that changed in bold, values that
// differ across processes in italic, and the selection on the name column
// only.
class VariableItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit VariableItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
