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
    mKeys.clear();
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

bool SPESortFilterProxyModel::collatesBefore(const SPEModelItem &left, const SPEModelItem &right,
                                             int column) const
{
    Keys &keys = mKeys[column];
    const auto key = [&](const SPEModelItem &item) -> const QCollatorSortKey & {
        auto found = keys.find(&item);
        if (found == keys.end())
            found = keys.emplace(&item, mCollator.sortKey(collatedText(item, column))).first;
        return found->second;
    };
    const QCollatorSortKey &a = key(left);
    const QCollatorSortKey &b = key(right);
    return a.compare(b) < 0;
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
