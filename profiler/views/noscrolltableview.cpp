/*
 * Sizes a table to the sum of its sections, so that a layout can give it room for its whole
 * content; setModel() ties the model's shape changes to geometryChanged(), after which the layout
 * asks minimumSizeHint() again.
 */
#include "profiler/views/noscrolltableview.h"

#include <QHeaderView>

QSize NoScrollTableView::sizeHint() const
{
    return minimumSizeHint();
}

QSize NoScrollTableView::minimumSizeHint() const
{
    const QHeaderView *columns = horizontalHeader();
    const QHeaderView *rows = verticalHeader();
    // With columns of 150, 70 and a stretched 300 and a least size of 30, the width becomes 520 +
    // 30 - 300 = 250. Counting the 300 would feed the stretched width back into the hint.
    int width = columns->length();
    int height = rows->length();
    // Without a model the count is 0, which keeps sectionSize() from being asked for section -1.
    const int columnCount = model() ? model()->columnCount() : 0;
    const int rowCount = model() ? model()->rowCount() : 0;
    // A stretched last section asks only for its least size.
    if (columnCount > 0 && columns->stretchLastSection())
        width += columns->minimumSectionSize() - columns->sectionSize(columnCount - 1);
    if (rowCount > 0 && rows->stretchLastSection())
        height += rows->minimumSectionSize() - rows->sectionSize(rowCount - 1);
    return QSize(qMax(0, width), qMax(0, height));
}

void NoScrollTableView::setModel(QAbstractItemModel *newModel)
{
    if (QAbstractItemModel *old = model())
        disconnect(old, nullptr, this, nullptr);
    QTableView::setModel(newModel);
    if (!newModel)
        return;
    updateGeometry();
    connect(newModel, &QAbstractItemModel::modelReset, this, &NoScrollTableView::geometryChanged);
    connect(newModel, &QAbstractItemModel::columnsInserted, this,
            &NoScrollTableView::geometryChanged);
    connect(newModel, &QAbstractItemModel::columnsRemoved, this,
            &NoScrollTableView::geometryChanged);
    connect(newModel, &QAbstractItemModel::rowsInserted, this, &NoScrollTableView::geometryChanged);
    connect(newModel, &QAbstractItemModel::rowsRemoved, this, &NoScrollTableView::geometryChanged);
}

void NoScrollTableView::geometryChanged()
{
    updateGeometry();
}
