#pragma once

#include <QSet>
#include <QSortFilterProxyModel>

// The regions view's sorting: only the columns given sort; a click on any
// other leaves the rows in their order.
class RegionsSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit RegionsSortFilterProxyModel(const QSet<int> &sortableColumns,
                                         QObject *parent = nullptr);

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QSet<int> mSortableColumns;
};
