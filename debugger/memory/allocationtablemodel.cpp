// The allocation table of the "Current Memory Usage" window.
#include "debugger/memory/memoryusagedialog.h"

#include "common/config/nomenclature.h"
#include "common/utils/threadhandoff.h"
#include "common/widgets/humanbytes.h"

#include <QFutureWatcher>
#include <QHash>
#include <QtConcurrent>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

QString AllocationTableModel::otherAllocationsText()
{
    return MemoryUsageDialog::tr("Other allocations");
}

QString AllocationTableModel::memoryTypeText(const QString &memkind)
{
    return memkind.isEmpty() ? QStringLiteral("Default") : memkind;
}

AllocationTableModel::AllocationTableModel(bool cumulativeColumns, QObject *parent)
    : QAbstractTableModel(parent)
    , mItems(std::make_shared<std::vector<AllocationTableItem>>())
    , mColumns(cumulativeColumns ? ColumnCount : SizeColumn + 1)
{
}

void AllocationTableModel::setCumulativeColumns(bool cumulativeColumns)
{
    const int columns = cumulativeColumns ? ColumnCount : SizeColumn + 1;
    if (columns == mColumns)
        return;
    beginResetModel();
    mColumns = columns;
    endResetModel();
}

void AllocationTableModel::clear()
{
    outdateSort();
    if (mItems->empty())
        return;
    beginResetModel();
    // An export may still be writing the old rows.
    mItems = std::make_shared<std::vector<AllocationTableItem>>();
    mOrder.clear();
    endResetModel();
}

int AllocationTableModel::append(std::vector<AllocationTableItem> items)
{
    const int first = int(mItems->size());
    if (items.empty())
        return first;
    // A text sort still on a worker orders rows without these.
    outdateSort();
    beginInsertRows(QModelIndex(), mOrder.size(), mOrder.size() + int(items.size()) - 1);
    // Rows an export still writes are left to it: the table goes on with a
    // copy of its own.
    if (mItems.use_count() > 1)
        mItems = std::make_shared<std::vector<AllocationTableItem>>(*mItems);
    mItems->reserve(mItems->size() + items.size());
    for (AllocationTableItem &item : items) {
        mOrder.append(int(mItems->size()));
        mItems->push_back(std::move(item));
    }
    endInsertRows();
    return first;
}

int AllocationTableModel::positionOf(int number) const
{
    return mOrder.indexOf(number);
}

int AllocationTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mOrder.size();
}

int AllocationTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mColumns;
}

QString AllocationTableModel::displayText(const AllocationTableItem &item, int column)
{
    switch (column) {
    case ProcessColumn:
        return QString::number(item.process);
    case AllocatedByColumn:
        return item.prettyAddress.isEmpty() ? otherAllocationsText() : item.prettyAddress;
    case CountColumn:
        return QString::number(item.numPointers);
    case SizeColumn:
        return humanBytes(item.size);
    case CumulativeCountColumn:
        return QString::number(item.cumulativeNumPointers);
    case CumulativeSizeColumn:
        return humanBytes(item.cumulativeSize);
    case MemoryTypeColumn:
        return memoryTypeText(item.memkindName);
    default:
        return QString();
    }
}

QVariant AllocationTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= mOrder.size()
        || index.column() >= mColumns)
        return QVariant();
    return displayText(itemAt(index.row()), index.column());
}

QVariant AllocationTableModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= mColumns)
        return QVariant();
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case ProcessColumn:
            return MemoryUsageDialog::tr("The process that made this allocation.");
        case AllocatedByColumn:
            return MemoryUsageDialog::tr("The location from which the allocation was made.");
        case CountColumn:
            return MemoryUsageDialog::tr("The current number of heap allocations for this location.");
        case SizeColumn:
            return MemoryUsageDialog::tr("The total size of heap allocations for this location.");
        case CumulativeCountColumn:
            return MemoryUsageDialog::tr("The number of heap allocations from this location "
                                         "(including called functions).");
        case CumulativeSizeColumn:
            return MemoryUsageDialog::tr("The total size of heap allocations from this location "
                                         "(including called functions).");
        default:
            return MemoryUsageDialog::tr("The kind of memory in use.");
        }
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ProcessColumn:
        return Nomenclature::rank(true, false, false, true);
    case AllocatedByColumn:
        return MemoryUsageDialog::tr("Allocated by");
    case CountColumn:
        return MemoryUsageDialog::tr("Count");
    case SizeColumn:
        return MemoryUsageDialog::tr("Total Size");
    case CumulativeCountColumn:
        return MemoryUsageDialog::tr("Count (including called functions)");
    case CumulativeSizeColumn:
        return MemoryUsageDialog::tr("Total Size (including called functions)");
    default:
        return MemoryUsageDialog::tr("Memory Type");
    }
}

namespace {

// The rows' numbers of `order` in the order of their texts (`texts[n]` is
// the text of row n), stable. Many rows share a text (a location in every
// rank): the distinct texts are ordered once, and the rows by their text's
// place. Reads nothing but its arguments, so it runs on a worker.
QVector<int> orderByText(const std::vector<QString> &texts, const QVector<int> &order,
                         bool descending)
{
    QHash<QString, int> idOf;
    std::vector<const QString *> distinct;
    std::vector<std::pair<int, int>> byText;
    byText.reserve(size_t(order.size()));
    for (int n : order) {
        const QString &text = texts[size_t(n)];
        auto found = idOf.find(text);
        if (found == idOf.end()) {
            found = idOf.insert(text, int(distinct.size()));
            distinct.push_back(&found.key());
        }
        byText.emplace_back(*found, n);
    }
    std::vector<int> ids(distinct.size());
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = int(i);
    std::sort(ids.begin(), ids.end(), [&distinct](int a, int b) {
        return QString::compare(*distinct[size_t(a)], *distinct[size_t(b)], Qt::CaseSensitive) < 0;
    });
    std::vector<int> place(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        place[size_t(ids[i])] = descending ? int(ids.size() - 1 - i) : int(i);
    for (auto &entry : byText)
        entry.first = place[size_t(entry.first)];
    std::stable_sort(byText.begin(), byText.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QVector<int> sorted;
    sorted.reserve(int(byText.size()));
    for (const auto &entry : byText)
        sorted.append(entry.second);
    return sorted;
}

} // namespace

void AllocationTableModel::outdateSort()
{
    ++mSortGeneration;
    mSorting = false;
    mOrderedColumn = -1;
}

void AllocationTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= mColumns)
        return;
    // Already in this order and unchanged since: a stable sort would keep
    // it (a view asks twice for one header click).
    if (!mSorting && column == mOrderedColumn && order == mOrderedOrder)
        return;
    const bool descending = order == Qt::DescendingOrder;

    if (column == AllocatedByColumn || column == MemoryTypeColumn) {
        // A worker sort of the same column and order over the same rows
        // gives what this one would (a view may ask twice for one click).
        if (mSorting && column == mSortColumn && order == mSortOrder)
            return;
        // The texts as shown, taken here in row order (sharing the rows'
        // strings), so the worker reads nothing the window may change.
        const QString other = otherAllocationsText();
        const QString defaultText = QStringLiteral("Default");
        std::vector<QString> texts;
        texts.reserve(mItems->size());
        for (const AllocationTableItem &item : *mItems) {
            texts.push_back(column == MemoryTypeColumn
                                ? (item.memkindName.isEmpty() ? defaultText : item.memkindName)
                                : (item.prettyAddress.isEmpty() ? other : item.prettyAddress));
        }
        if (mOrder.size() < mBackgroundSortRows) {
            outdateSort();
            applyOrder(orderByText(texts, mOrder, descending));
            mOrderedColumn = column;
            mOrderedOrder = order;
            return;
        }
        // A large table is ordered on a worker; its order is applied in a
        // later turn unless a newer sort, a clear or new rows outdated it.
        outdateSort();
        mSorting = true;
        mSortColumn = column;
        mSortOrder = order;
        const quint64 generation = mSortGeneration;
        const ThreadHandOff::Answer<QVector<int>> sorted;
        auto *watcher = new QFutureWatcher<void>(this);
        connect(watcher, &QFutureWatcher<void>::finished, this,
                [this, watcher, generation, sorted] {
                    watcher->deleteLater();
                    if (generation != mSortGeneration)
                        return;
                    mSorting = false;
                    applyOrder(std::move(sorted.take()));
                    mOrderedColumn = mSortColumn;
                    mOrderedOrder = mSortOrder;
                });
        // Held by pointer: the task copies what it is given, and the texts
        // are as many as the rows.
        auto snapshot = std::make_shared<std::pair<std::vector<QString>, QVector<int>>>(
            std::move(texts), mOrder);
        watcher->setFuture(QtConcurrent::run(sorted.call([snapshot, descending] {
            return orderByText(snapshot->first, snapshot->second, descending);
        })));
        return;
    }

    // Whatever this sort gives outdates a text sort still on a worker.
    outdateSort();
    QVector<int> sorted = mOrder;
    if (column == ProcessColumn) {
        std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
            const int pa = (*mItems)[size_t(a)].process;
            const int pb = (*mItems)[size_t(b)].process;
            return descending ? pb < pa : pa < pb;
        });
    } else {
        // Keys side by side with the row numbers: the sort reads no rows.
        std::vector<std::pair<quint64, int>> byKey;
        byKey.reserve(size_t(mOrder.size()));
        for (int n : qAsConst(mOrder)) {
            const AllocationTableItem &item = (*mItems)[size_t(n)];
            const quint64 key = column == CountColumn ? item.numPointers
                    : column == SizeColumn            ? item.size
                    : column == CumulativeCountColumn ? item.cumulativeNumPointers
                                                      : item.cumulativeSize;
            byKey.emplace_back(key, n);
        }
        std::stable_sort(byKey.begin(), byKey.end(), [descending](const auto &a, const auto &b) {
            return descending ? b.first < a.first : a.first < b.first;
        });
        for (size_t i = 0; i < byKey.size(); ++i)
            sorted[int(i)] = byKey[i].second;
    }
    applyOrder(std::move(sorted));
    mOrderedColumn = column;
    mOrderedOrder = order;
}

void AllocationTableModel::applyOrder(QVector<int> order)
{
    if (order.size() != mOrder.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QVector<int> numbers;
    numbers.reserve(before.size());
    for (const QModelIndex &index : before)
        numbers.append(mOrder.at(index.row()));
    mOrder = std::move(order);
    if (!before.isEmpty()) {
        // Each row's new position, found once rather than by a search per index.
        std::vector<int> position(mItems->size(), -1);
        for (int i = 0; i < mOrder.size(); ++i)
            position[size_t(mOrder.at(i))] = i;
        QModelIndexList after;
        after.reserve(before.size());
        for (int i = 0; i < before.size(); ++i)
            after.append(index(position[size_t(numbers.at(i))], before.at(i).column()));
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
