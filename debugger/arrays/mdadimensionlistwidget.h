#pragma once

#include "gui-util/fixedheightlistwidget.h"

// The editor's row of dimensions, side by side. Non-distributed rows are
// reordered by dragging; distributed rows stay where they are and take no
// drop onto them or after them.
class MdaDimensionListWidget : public FixedHeightListWidget
{
    Q_OBJECT

public:
    explicit MdaDimensionListWidget(QWidget *parent = nullptr);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Whether the row under the position (the last row below them all)
    // takes a drop.
    bool acceptsDropAt(const QPoint &position) const;
};
