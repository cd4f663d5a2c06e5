#pragma once

#include <QCollator>
#include <QSet>
#include <QSortFilterProxyModel>

#include <unordered_map>
#include <vector>

class SPEModelItem;

// Sorts SPE table rows: values by a group's sum, names and texts by the
// locale's collation, named positions with a file and line first. The
// collation order of a column's texts is worked out once per set of
// siblings (from one collation key each) and kept as ranks until the
// source model changes, so that a sort compares integers.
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
    // The collation rank of each child of a parent, by row.
    using Ranks = std::unordered_map<const SPEModelItem *, std::vector<int>>;
    // The text a column collates by.
    static QString collatedText(const SPEModelItem &item, int column);
    bool collatesBefore(const SPEModelItem &left, const SPEModelItem &right, int column) const;
    const std::vector<int> &ranksOf(const SPEModelItem *parent, int column) const;
    // Per child of the parent a number shared by the children whose files
    // are one path.
    const std::vector<int> &pathClassesOf(const SPEModelItem *parent) const;
    void dropKeys();

    QSet<int> mSortableColumns;
    QCollator mCollator;
    mutable std::unordered_map<int, Ranks> mRanks;
    // The last ranks asked for: a sort asks for one parent's many times.
    mutable const SPEModelItem *mLastParent = nullptr;
    mutable int mLastColumn = -1;
    mutable const std::vector<int> *mLastRanks = nullptr;
    mutable Ranks mPathClasses;
    mutable const SPEModelItem *mLastPathParent = nullptr;
    mutable const std::vector<int> *mLastPathClasses = nullptr;
};
