/*
 * Passes a sort on to QSortFilterProxyModel only for the columns given, so column -1, Qt's way
 * back to the source order, is dropped unless listed.
 */
#include "profiler/glyphs/regionssortfilterproxymodel.h"

RegionsSortFilterProxyModel::RegionsSortFilterProxyModel(const QSet<int> &sortableColumns,
                                                         QObject *parent)
    : QSortFilterProxyModel(parent)
    , mSortableColumns(sortableColumns)
{
}

void RegionsSortFilterProxyModel::sort(int column, Qt::SortOrder order)
{
    if (mSortableColumns.contains(column))
        QSortFilterProxyModel::sort(column, order);
}
