#pragma once

#include <QCollator>
#include <QSet>
#include <QSortFilterProxyModel>

#include <unordered_map>

class SPEModelItem;

// Sorts SPE table rows: values by a group's sum, names and texts by the
// locale's collation, named positions with a file and line first. The
// collation keys of a column are made once per tree and kept until the
// source model changes.
class SPESortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    SPESortFilterProxyModel(const QSet<int> &sortableColumns, QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override;
    // Only the sortable columns sort; any other (also -1) does nothing.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    using Keys = std::unordered_map<const SPEModelItem *, QCollatorSortKey>;
    // The text a column collates by.
    static QString collatedText(const SPEModelItem &item, int column);
    bool collatesBefore(const SPEModelItem &left, const SPEModelItem &right, int column) const;
    void dropKeys();

    QSet<int> mSortableColumns;
    QCollator mCollator;
    mutable std::unordered_map<int, Keys> mKeys;
};
