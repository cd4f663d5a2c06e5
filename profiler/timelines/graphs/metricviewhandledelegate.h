#pragma once

#include <QStyledItemDelegate>

// Paints the drag handle of a metric table's first column, and the spacer
// of its last, as a stippled strip on the window background.
class MetricViewHandleDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit MetricViewHandleDelegate(QObject *parent = nullptr);

    void setDrawingHandle(bool drawing) { mDrawingHandle = drawing; }
    bool isDrawingHandle() const { return mDrawingHandle; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool mDrawingHandle = true;
};
