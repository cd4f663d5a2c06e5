#include "profiler/analysis/spesortfilterproxymodel.h"

#include "profiler/analysis/spemodelitem.h"
#include "profiler/analysis/spetreeviewmodel.h"

namespace {

const SPEModelItem *itemOf(const QModelIndex &index)
{
    return static_cast<const SPEModelItem *>(index.internalPointer());
}

bool isNamed(const SPEModelItem &item)
{
    const QString &function = item.position().function;
    return !function.isEmpty() && function != QLatin1String("??");
}

bool hasFileAndLine(const SPEModelItem &item)
{
    return !item.position().file.isEmpty() && item.position().line > 0;
}

const SampleValue &valueOf(const SPEModelItem &item)
{
    return item.childCount() > 0 ? item.sumChildrenHits() : item.hits();
}

} // namespace

SPESortFilterProxyModel::SPESortFilterProxyModel(const QSet<int> &sortableColumns,
                                                 QObject *parent)
    : QSortFilterProxyModel(parent)
    , mSortableColumns(sortableColumns)
{
}

void SPESortFilterProxyModel::setSourceModel(QAbstractItemModel *model)
{
    if (QAbstractItemModel *old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    dropKeys();
    QSortFilterProxyModel::setSourceModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                &SPESortFilterProxyModel::dropKeys);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                &SPESortFilterProxyModel::dropKeys);
    }
}

void SPESortFilterProxyModel::dropKeys()
{
    mRanks.clear();
    mLastParent = nullptr;
    mLastColumn = -1;
    mLastRanks = nullptr;
}

void SPESortFilterProxyModel::sort(int column, Qt::SortOrder order)
{
    if (!mSortableColumns.contains(column))
        return;
    QSortFilterProxyModel::sort(column, order);
}

QString SPESortFilterProxyModel::collatedText(const SPEModelItem &item, int column)
{
    switch (column) {
    case SPETreeViewModel::FunctionColumn:
        return item.position().function;
    case SPETreeViewModel::PositionColumn:
        return item.position().file.fileName().trimmed();
    case SPETreeViewModel::SourceColumn:
        return item.sourceLine();
    default:
        return item.libraryName();
    }
}

const std::vector<int> &SPESortFilterProxyModel::ranksOf(const SPEModelItem *parent,
                                                         int column) const
{
    if (parent == mLastParent && column == mLastColumn && mLastRanks)
        return *mLastRanks;
    std::vector<int> &ranks = mRanks[column][parent];
    const int count = parent->childCount();
    if (int(ranks.size()) != count) {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(count));
        for (int row = 0; row < count; ++row)
            keys.push_back(mCollator.sortKey(collatedText(*parent->child(row), column)));
        std::vector<int> order(static_cast<size_t>(count));
        for (int row = 0; row < count; ++row)
            order[size_t(row)] = row;
        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
            return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
        });
        // Equal texts share a rank.
        ranks.assign(size_t(count), 0);
        int rank = 0;
        for (int i = 0; i < count; ++i) {
            if (i > 0 && keys[size_t(order[size_t(i - 1)])].compare(keys[size_t(order[size_t(i)])]) < 0)
                ++rank;
            ranks[size_t(order[size_t(i)])] = rank;
        }
    }
    mLastParent = parent;
    mLastColumn = column;
    mLastRanks = &ranks;
    return ranks;
}

bool SPESortFilterProxyModel::collatesBefore(const SPEModelItem &left, const SPEModelItem &right,
                                             int column) const
{
    const SPEModelItem *parent = left.getParent();
    if (!parent || parent != right.getParent()) {
        return mCollator.compare(collatedText(left, column), collatedText(right, column)) < 0;
    }
    const std::vector<int> &ranks = ranksOf(parent, column);
    return ranks[size_t(left.rowInParent())] < ranks[size_t(right.rowInParent())];
}

bool SPESortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const SPEModelItem *l = itemOf(left);
    const SPEModelItem *r = itemOf(right);
    if (!l || !r)
        return QSortFilterProxyModel::lessThan(left, right);
    const int column = left.column();
    switch (column) {
    case SPETreeViewModel::BarColumn:
    case SPETreeViewModel::SamplesColumn:
        return valueOf(*l) < valueOf(*r);
    case SPETreeViewModel::SourceColumn:
    case SPETreeViewModel::LibraryColumn:
        return collatesBefore(*l, *r, column);
    case SPETreeViewModel::FunctionColumn:
    case SPETreeViewModel::PositionColumn: {
        if (isNamed(*l) != isNamed(*r))
            return isNamed(*l);
        if (hasFileAndLine(*l) != hasFileAndLine(*r))
            return hasFileAndLine(*l);
        if (column == SPETreeViewModel::PositionColumn
            && PathString::fileNamesEqual(l->position().file, r->position().file))
            return l->position().line < r->position().line;
        return collatesBefore(*l, *r, column);
    }
    default:
        return QSortFilterProxyModel::lessThan(left, right);
    }
}
